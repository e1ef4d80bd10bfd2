/*
 * Routes message boxes to the one installed handler, or to standard error when there is none. The
 * flags travel unchanged in a request, whose methods split them into buttons and icon and derive
 * the possible answers; the fallback and the script both rely on these. A script installs itself
 * as the handler when constructed, queues expectations and consumes them from the front as
 * matching boxes arrive. Whatever is left is reported on destruction, before the previous handler
 * is put back.
 */
#include "messagebox.h"

#include <cstdio>

namespace {

TMessageBoxHandler* gHandler = nullptr;

QString Describe(const QString& caption, const QString& text, int flags) {
    return u"caption \"" + caption + u"\", text \"" + text + u"\", flags " + QString::number(flags);
}

QString Describe(const TMessageBoxRequest& r) {
    return Describe(r.Caption, r.Text, r.Flags);
}

} // namespace

// The low four bits pick the set: 36 & 0x0F is 4, YesNo. A value such as 2 matches no set and
// falls to Ok, so Answers() is never empty and its callers may take constFirst() unchecked.
int TMessageBoxRequest::Buttons() const {
    const int buttons = Flags & MsgBox::ButtonMask;
    switch (buttons) {
    case MsgBox::OkCancel:
    case MsgBox::YesNoCancel:
    case MsgBox::YesNo:
        return buttons;
    default:
        return MsgBox::Ok;
    }
}

int TMessageBoxRequest::Icon() const {
    const int icon = Flags & MsgBox::IconMask;
    switch (icon) {
    case MsgBox::IconError:
    case MsgBox::IconQuestion:
    case MsgBox::IconWarning:
    case MsgBox::IconInformation:
        return icon;
    default:
        return MsgBox::IconNone;
    }
}

QList<int> TMessageBoxRequest::Answers() const {
    switch (Buttons()) {
    case MsgBox::OkCancel:
        return {MsgBox::IdOk, MsgBox::IdCancel};
    case MsgBox::YesNoCancel:
        return {MsgBox::IdYes, MsgBox::IdNo, MsgBox::IdCancel};
    case MsgBox::YesNo:
        return {MsgBox::IdYes, MsgBox::IdNo};
    default:
        return {MsgBox::IdOk};
    }
}

TMessageBoxHandler* SetMessageBoxHandler(TMessageBoxHandler* handler) {
    TMessageBoxHandler* previous = gHandler;
    gHandler = handler;
    return previous;
}

TMessageBoxHandler* MessageBoxHandler() {
    return gHandler;
}

int TopMessageBox(const QString& text, const QString& caption, int flags) {
    return TopMessageBox(text, caption, flags, {});
}

int TopMessageBox(const QString& text, const QString& caption, int flags,
                  const QStringList& buttonTexts) {
    const TMessageBoxRequest request{text, caption, flags, buttonTexts};
    if (gHandler) return gHandler->Show(request);
    const QString line = caption + u": " + text + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    return request.Answers().constFirst();
}

TMessageBoxScript::TMessageBoxScript(std::function<void(const QString&)> onMismatch)
    : FOnMismatch(std::move(onMismatch))
    , FPrevious(SetMessageBoxHandler(this)) {}

TMessageBoxScript::~TMessageBoxScript() {
    Verify();
    // Scripts may nest, but must be destroyed in reverse order of creation, or a handler already
    // destroyed would be installed again.
    SetMessageBoxHandler(FPrevious);
}

TMessageBoxScript& TMessageBoxScript::Expect(const QString& caption, const QString& text, int flags,
                                             int answer) {
    const TExpectedBox box{caption, text, TMatch::Exact, flags, answer};
    // Checks the answer against the buttons these flags decode to: IdCancel (2) with YesNo is
    // reported, since that set answers only 6 or 7. The expectation is queued all the same.
    if (!TMessageBoxRequest{text, caption, flags, {}}.Answers().contains(answer))
        FOnMismatch(u"expected box has no button for answer " + QString::number(answer) + u": " +
                    Describe(caption, text, flags));
    FExpected.append(box);
    return *this;
}

TMessageBoxScript& TMessageBoxScript::ExpectContaining(const QString& caption,
                                                       const QString& textPart, int flags,
                                                       int answer) {
    Expect(caption, textPart, flags, answer);
    // Expect() has just appended the box as an exact match, so the last element is the one to
    // relax.
    FExpected.last().TextMatch = TMatch::Contains;
    return *this;
}

void TMessageBoxScript::Verify() {
    for (const TExpectedBox& box : std::as_const(FExpected))
        FOnMismatch(u"expected box never shown: " + Describe(box.Caption, box.Text, box.Flags));
    FExpected.clear();
}

int TMessageBoxScript::Show(const TMessageBoxRequest& request) {
    FShown.append(request);
    if (FExpected.isEmpty()) {
        FOnMismatch(u"unexpected box: " + Describe(request));
        return request.Answers().constFirst();
    }
    const TExpectedBox& next = FExpected.constFirst();
    const TMessageBoxRequest wanted{next.Text, next.Caption, next.Flags, {}};
    const bool textMatches = next.TextMatch == TMatch::Exact ? request.Text == next.Text
                                                             : request.Text.contains(next.Text);
    // Icon and buttons are compared as decoded, so flag bits outside the two masks cannot cause a
    // mismatch: 0x124 matches 0x24.
    if (request.Caption != next.Caption || !textMatches || request.Icon() != wanted.Icon() ||
        request.Buttons() != wanted.Buttons()) {
        FOnMismatch(u"unexpected box: " + Describe(request) + u"; expected " +
                    (next.TextMatch == TMatch::Contains ? u"text containing, " : u"") +
                    Describe(next.Caption, next.Text, next.Flags));
        return request.Answers().constFirst();
    }
    // The answer is copied first because `next` refers into the list and dangles once the element
    // is removed.
    const int answer = next.Answer;
    FExpected.removeFirst();
    return answer;
}
