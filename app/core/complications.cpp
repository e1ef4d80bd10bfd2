/*
 * Tracks a complication code as boxes are clicked, and builds the texts that describe the ticked
 * boxes for filing and for the progress note. The code and the texts come from separate inputs:
 * TComplicationCode sees only clicks, while the text functions read a TComplicationBoxes snapshot,
 * so the caller must keep the two in step. ComplicationItems is the common source of the filed
 * text and the note's items. Filing appends who entered the report and when, then sends it through
 * TFilingCalls.
 */
#include "complications.h"

#include "filingcalls.h"
#include "filinglist.h"
#include "rpcnames.h"
#include "visitentry.h"

using namespace ComplicationText;

namespace {

// The major bleeds in the order the text names them.
constexpr std::array<TComplicationBox, 5> kMajorOrder{
    TComplicationBox::Death, TComplicationBox::Critical, TComplicationBox::Hospitalization,
    TComplicationBox::Hemoglobin, TComplicationBox::Transfusion};

// Each kind counts in its own decimal digit. Death, Other and Minor together give 1 + 1 + 10 = 12,
// and the six boxes worth 1 can reach only 6, so they do not spill into the tens.
int Step(TComplicationBox box) {
    switch (box) {
    case TComplicationBox::Minor:
        return 10;
    case TComplicationBox::Thrombotic:
        return 100;
    default:
        return 1;
    }
}

} // namespace

QString ComplicationBoxCaption(TComplicationBox box) {
    switch (box) {
    case TComplicationBox::Hospitalization:
        return QStringLiteral("Resulting in hospitalization");
    case TComplicationBox::Transfusion:
        return QStringLiteral("Requiring transfusion of 2 or more units");
    case TComplicationBox::Hemoglobin:
        return QStringLiteral("Drop in hemoglobin of 2gm/dl or more");
    case TComplicationBox::Critical:
        return QStringLiteral("Bleed into critical area or organ");
    case TComplicationBox::Death:
        return QStringLiteral("Death");
    case TComplicationBox::Other:
        return QStringLiteral("Other (add comment)");
    case TComplicationBox::Minor:
        return QString(); // the memo beside it says what a minor bleed is
    case TComplicationBox::Thrombotic:
        return QStringLiteral("Thrombotic event: EXPLAIN");
    }
    return {};
}

TCommentBoxChange TComplicationCode::BoxClicked(TComplicationBox box, bool ticked,
                                                bool commentEmpty) {
    // The code moves first: a comment box ticked after it finds something to comment on.
    if (ticked)
        FCode += Step(box);
    else if (FCode > 0)
        FCode -= Step(box);
    // Only these two boxes call for an explanation, so the others leave the comment box as it is.
    if (box != TComplicationBox::Other && box != TComplicationBox::Thrombotic)
        return TCommentBoxChange::None;
    if (ticked) return TCommentBoxChange::Tick;
    // A comment already written keeps its box ticked, so unticking the cause does not drop the
    // text from the report.
    return commentEmpty ? TCommentBoxChange::Untick : TCommentBoxChange::None;
}

QStringList ComplicationItems(const TComplicationBoxes& boxes) {
    QStringList items;
    // Other is absent from kMajorOrder, so it adds to the code but yields no item.
    for (TComplicationBox box : kMajorOrder)
        if (boxes.IsTicked(box)) items << MajorMarker + ComplicationBoxCaption(box);
    if (boxes.IsTicked(TComplicationBox::Minor)) items << MinorCaption;
    if (boxes.IsTicked(TComplicationBox::Thrombotic)) items << ThromboticCaption;
    if (boxes.CommentTicked)
        for (QString line : CommentLines(boxes.CommentText))
            items << CommentMarker + line.replace(QLatin1Char('^'), QLatin1Char(' '));
    return items;
}

QString ComplicationsText(const TComplicationBoxes& boxes) {
    QString text;
    // The last item gets its caret too: Death and a minor bleed give "MB:Death^Minor Bleed^".
    for (const QString& item : ComplicationItems(boxes))
        text += item + QLatin1Char('^');
    return text;
}

qsizetype CommentItemsLength(const QString& commentText) {
    qsizetype length = 0;
    // Counts marker, line and closing caret, so the line "ab" takes 2 + 2 + 1 = 5. Carets inside a
    // line need no care, since ComplicationItems replaces them one for one.
    for (const QString& line : CommentLines(commentText))
        length += CommentMarker.size() + line.size() + 1;
    return length;
}

QStringList NoteComplicationItems(int code, const TComplicationBoxes& boxes) {
    // The code decides, not the boxes: at 0 even a ticked comment is not quoted.
    return code > 0 ? ComplicationItems(boxes) : QStringList();
}

QString EnteredText(const TComplicationReport& r) {
    return r.Text + EnteredMarker + TVisitEntry::DateText(r.Today) + QStringLiteral(" -") +
           r.UserShortName;
}

void FileComplicationReport(TFilingCalls& calls, const TComplicationReport& r) {
    // Two dates go out: the complication's own as the last parameter, and the day of entry inside
    // the text.
    calls.Remote(Rpc::Kxpl3Compent, {r.PatientId, r.UserId, QString::number(r.Code), EnteredText(r),
                                     TVisitEntry::DateText(r.Date)});
}

void ReleaseRecord(TFilingCalls& calls, const QString& patientId) {
    calls.Remote(Rpc::Kxpl1Unlock, {patientId});
}
