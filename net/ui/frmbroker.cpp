/*
 * Shows the recorded broker calls one at a time in a modal dialog and lets the user set how many
 * are kept. The number of calls at construction fixes the cursor's range; Prev and Next move the
 * cursor, copy that entry from the shared history and refresh the position label. The capacity
 * typed in the edit is applied once, when the dialog finishes through done(). A further button
 * times a single server call.
 */
#include "frmbroker.h"

#include "captionedit.h"
#include "exceptions.h"
#include "formscaling.h"
#include "kxautopanel.h"
#include "kxnet.h"
#include "messagebox.h"
#include "modalrunner.h"
#include "screenreader.h"
#include "updown.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <chrono>

namespace {

// The width is a minimum: BuildTopPanel widens the window when the font needs more room.
constexpr int kClientWidth = 427;
constexpr int kClientHeight = 273;
constexpr int kMaxRetained = 32767;

// One entry's lines as the text box shows them; a timing line carries its own line break.
QString EntryText(const QStringList& lines) {
    QString text = lines.join(u'\n');
    // Pairs are replaced before lone carriage returns; the other way round, each pair would become
    // two line breaks and show an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

TfrmBroker::TfrmBroker(QWidget* parent)
    : QDialog(parent)
    , FCursor(CallHistoryCount()) {
    setObjectName(QStringLiteral("frmBroker"));
    setWindowTitle(QStringLiteral("Broker Calls"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // Must come first: it creates pnlTop, which the layout takes, and works out FDesignWidth,
    // which resize() uses.
    BuildTopPanel();
    memData = new QPlainTextEdit(this);
    memData->setObjectName(QStringLiteral("memData"));
    memData->setReadOnly(true);
    memData->setLineWrapMode(QPlainTextEdit::NoWrap);
    memData->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memData->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlTop);
    layout->addWidget(memData, 1);
    resize(FDesignWidth, kClientHeight);

    udMax->SetPosition(CallHistoryCapacity());
    // With no calls recorded the index is -1, so the text box stays empty and the label reads
    // "Last Call Minus: 0".
    ShowEntry(FCursor.Current());
    // The label can be reached with Tab only while a screen reader runs, so that its position text
    // can be read out. This is decided once, at construction.
    lblCallID->setFocusPolicy(ScreenReaderRunning() ? Qt::TabFocus : Qt::NoFocus);
    updateWidgets();
    // Installed after all controls exist, because the filter covers just the widgets found here;
    // one added later would handle Escape in its own way.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// The top panel keeps its controls in proportion; they are placed once here, from the font's
// measures, and the panel scales them from then on.
void TfrmBroker::BuildTopPanel() {
    pnlTop = new TKXAutoPanel(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));

    lblMaxCalls = new QLabel(QStringLiteral("Max Calls Retained"), pnlTop);
    lblMaxCalls->setObjectName(QStringLiteral("lblMaxCalls"));
    txtMaxCalls = new TCaptionEdit(pnlTop);
    txtMaxCalls->setObjectName(QStringLiteral("txtMaxCalls"));
    txtMaxCalls->SetCaption(QStringLiteral("Max Calls Retained"));
    txtMaxCalls->setToolTip(QStringLiteral(
        "Enter the number of calls to be retained, or use up or down cursor keys to adjust."));
    lblMaxCalls->setBuddy(txtMaxCalls);
    udMax = new TUpDown(pnlTop);
    udMax->setObjectName(QStringLiteral("udMax"));
    udMax->SetAssociate(txtMaxCalls);
    udMax->SetRange(1, kMaxRetained);
    udMax->setToolTip(QStringLiteral(
        "Use up- or down-cursor keys to increase or decrease the number of calls to be retained."));
    btnRLT = new QPushButton(QStringLiteral("RLT"), pnlTop);
    btnRLT->setObjectName(QStringLiteral("btnRLT"));
    btnRLT->setToolTip(QStringLiteral("Click to measure Relative Lapsed Time for a Standard RPC"));
    lblCallID = new QLabel(QStringLiteral("Last Broker Call - 0"), pnlTop);
    lblCallID->setObjectName(QStringLiteral("lblCallID"));
    btnPrev = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("Prev"),
                              pnlTop);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setToolTip(QStringLiteral("Click to see results of previous RPC in call stack."));
    btnNext = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Next"),
                              pnlTop);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setToolTip(QStringLiteral("Click to see results of next RPC in call stack."));
    btnNext->setLayoutDirection(Qt::RightToLeft); // the arrow after the text
    // Otherwise Enter in the number field would press one of these buttons, as a dialog does with
    // auto-default buttons.
    for (QPushButton* b : {btnRLT, btnPrev, btnNext})
        b->setAutoDefault(false);

    connect(btnPrev, &QPushButton::clicked, this, &TfrmBroker::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmBroker::btnNextClick);
    connect(btnRLT, &QPushButton::clicked, this, &TfrmBroker::btnRLTClick);

    // Design placement: one row at the window's design width, or wider when the font needs it.
    const QFontMetrics fm(font());
    const int margin = 8, gap = 6;
    const int row =
        std::max({txtMaxCalls->sizeHint().height(), btnRLT->sizeHint().height(), fm.height()});
    const int iconSide = style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, btnPrev);
    // Text, icon with 4 pixels beside it, and padding of two average characters plus 8: text 24,
    // icon 16 and average 6 give 24 + 20 + 12 + 8 = 64.
    const auto buttonWidth = [&](QPushButton* b) {
        return fm.horizontalAdvance(b->text()) + (b->icon().isNull() ? 0 : iconSide + 4) +
               2 * fm.averageCharWidth() + 8;
    };
    const int labelWidth = fm.horizontalAdvance(lblMaxCalls->text()) + 2;
    // Five digits are enough for kMaxRetained, 32767.
    const int editWidth = fm.horizontalAdvance(QStringLiteral("00000")) + 12;
    const int upDownWidth = udMax->sizeHint().width();
    const int rltWidth = buttonWidth(btnRLT);
    const int stepWidth = std::max(buttonWidth(btnPrev), buttonWidth(btnNext));
    const int callIdWidth = fm.horizontalAdvance(QStringLiteral("Last Call Minus: 0000"));
    // The sum of one row in placing order, with a double gap on both sides of the position label.
    // A change to the placing below must be made here too, or controls can overlap.
    const int needed = margin + labelWidth + gap + editWidth + upDownWidth + gap + rltWidth +
                       2 * gap + callIdWidth + 2 * gap + 2 * stepWidth + gap + margin;
    FDesignWidth = std::max(kClientWidth, needed);

    int x = margin;
    // Centres the control in the row and moves x past it: with row 24 and height 16, y is 8 + 4 =
    // 12. Gaps are added by the caller, which is why the edit and its up-down touch.
    const auto place = [&](QWidget* w, int width, int height) {
        w->setGeometry(x, margin + (row - height) / 2, width, height);
        x += width;
    };
    place(lblMaxCalls, labelWidth, fm.height());
    x += gap;
    place(txtMaxCalls, editWidth, txtMaxCalls->sizeHint().height());
    place(udMax, upDownWidth, txtMaxCalls->sizeHint().height());
    x += gap;
    place(btnRLT, rltWidth, row);
    // Prev and Next are placed from the right edge: at width 427 with buttons of 64, Prev starts
    // at 427 - 8 - 128 - 6 = 285.
    const int stepsLeft = FDesignWidth - margin - 2 * stepWidth - gap;
    x += (stepsLeft - x - callIdWidth) / 2; // the position label in the middle of the room left
    place(lblCallID, callIdWidth, fm.height());
    x = stepsLeft;
    place(btnPrev, stepWidth, row);
    x += gap;
    place(btnNext, stepWidth, row);
    pnlTop->setFixedHeight(row + 2 * margin);
    pnlTop->resize(FDesignWidth, row + 2 * margin);
    // Comes last, once the controls are placed and the panel has its design size, since this
    // placement is what later scaling starts from.
    pnlTop->Loaded();
}

void TfrmBroker::ShowEntry(int index) {
    // The cursor's range dates from opening, so the index is checked against the present count;
    // one outside it leaves the text box as it was.
    if (index < 0 || index >= CallHistoryCount()) return;
    QStringList lines;
    CopyCallHistoryEntry(index, lines);
    memData->setPlainText(EntryText(lines));
    memData->moveCursor(QTextCursor::Start);
}

void TfrmBroker::updateWidgets() {
    lblCallID->setText(FCursor.PositionText());
    lblCallID->setAccessibleName(FCursor.PositionText());
}

// With 12 calls the cursor starts at 11; one step back shows entry 10 and "Last Call Minus: 1". At
// the oldest entry it stays on 0.
void TfrmBroker::btnPrevClick() {
    FCursor.Prev();
    ShowEntry(FCursor.Current());
    updateWidgets();
}

void TfrmBroker::btnNextClick() {
    FCursor.Next();
    ShowEntry(FCursor.Current());
    updateWidgets();
}

void TfrmBroker::btnRLTClick() {
    using Clock = std::chrono::steady_clock;
    QString answer;
    // A steady clock is not disturbed when the system time is changed during the call.
    const auto started = Clock::now();
    try {
        answer = CallRemoteLine(QStringLiteral("KXWU HASKEY"),
                                {TypedValue(QStringLiteral("ZKPROGMODE"))});
    } catch (const Exception& e) {
        TopMessageBox(e.Message(), QStringLiteral("Error"), MsgBox::IconError | MsgBox::Ok);
        return;
    }
    // Taken before any message box opens, so the user's reading time is not counted. Fractions are
    // cut off: 12.9 milliseconds show as 12.
    const auto lapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    // An answer other than "1" only adds a message; the time is still reported.
    if (answer != u"1")
        TopMessageBox(QStringLiteral("How'd you get in here, anyway?!"),
                      QStringLiteral("It's a Miracle!"), MsgBox::Ok);
    TopMessageBox(QStringLiteral("Lapsed time (milliseconds) = ") +
                      QString::number(lapsed.count()) + u'.',
                  QStringLiteral("NOTE: Strictly relative indicator:"), MsgBox::Ok);
}

// The flag makes a repeated call harmless, so the capacity is set once per window. Text that is
// not a whole number, or an empty field, gives 5.
void TfrmBroker::FormClose() {
    if (FClosed) return;
    FClosed = true;
    SetCallHistoryCapacity(RetainedCallsFromText(txtMaxCalls->text()));
}

// Accepting, rejecting and the close button of the visible dialog all end here, so the capacity is
// stored whichever way the user leaves.
void TfrmBroker::done(int result) {
    FormClose();
    QDialog::done(result);
}

// Escape closes the window when it is released, not when it goes down, whichever control has
// the focus: the window sees its controls' keys first.
bool TfrmBroker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // The press is swallowed, or QDialog would close on it. Releases made by auto-repeat
            // are ignored, so holding the key down closes nothing until it is let go.
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()) reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowCallHistory() {
    TfrmBroker form(QApplication::activeWindow());
    // Scaled before it is shown, so the window appears at its final size.
    ScaleFormAndChildren(form);
    RunModal(form);
}
