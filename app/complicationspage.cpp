/*
 * Builds the complication entry page and turns its ticks into what is filed. A toggled box runs a
 * handler that has FCode work out the new code and then ticks or unticks the comment box as FCode
 * answers; the filing, the note and the refusals all read that code. Each box is held twice, by
 * its own pointer and in FBoxes under its TComplicationBox value, and both must name the same
 * widget. A complication leaves the page with the visit, through FillCompletionInput, or alone,
 * through btnFileCClick.
 */
#include "complicationspage.h"

#include "datepicker.h"
#include "filingcalls.h"
#include "messagebox.h"
#include "named.h"
#include "notetext.h"
#include "patientsession.h"
#include "pellinorapplication.h"
#include "visitcompletion.h"
#include "visitentry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace ComplicationText;

namespace {

// A read-only memo as tall as its lines.
void FitToLines(QPlainTextEdit& memo, int lines) {
    // The memo needs room for more than its text: the frame and the document margin count at top
    // and bottom, and two pixels are spare. With a line spacing of 15, three lines, a frame of 1
    // and a margin of 4, the height is 45 + 2 + 8 + 2 = 57. The font is measured once, so a later
    // font change does not refit the memo.
    const QFontMetrics metrics(memo.font());
    memo.setFixedHeight(metrics.lineSpacing() * lines + 2 * memo.frameWidth() +
                        int(2 * memo.document()->documentMargin()) + 2);
}

} // namespace

TfraComplications::TfraComplications(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsComplications"));
    lblCompDate = Named<QLabel>("lblCompDate", QStringLiteral("Date of complication:"), this);
    dtpComp = Named<QDateEdit>("dtpComp", this);
    dtpComp->setCalendarPopup(true);
    UseWindowDateFormat(*dtpComp);
    dtpComp->setDate(QDate::currentDate());
    lblCompDate->setBuddy(dtpComp);
    ckbCC = Named<QCheckBox>("ckbCC", QStringLiteral("Complication Comment:"), this);
    gbxComments = Named<QGroupBox>("gbxComments", QStringLiteral("Comments:"), this);
    memMCother = Named<QPlainTextEdit>("memMCother", gbxComments);
    (new QVBoxLayout(gbxComments))->addWidget(memMCother);
    // Hidden to match the unticked ckbCC; from here on ckbCCClick shows and hides the group.
    gbxComments->hide();
    lblReminder = Named<QLabel>("lblReminder", Reminder, this);
    lblReminder->setWordWrap(true);

    auto* date = new QHBoxLayout;
    date->addWidget(lblCompDate);
    date->addWidget(dtpComp);
    date->addStretch();
    // The date and the comment box beside the thrombosis, to keep the page short.
    auto* when = new QVBoxLayout;
    when->addLayout(date);
    when->addWidget(ckbCC, 0, Qt::AlignLeft);
    when->addStretch();
    auto* middle = new QHBoxLayout;
    // The Build functions create their widgets while the layout is put together. The tab order and
    // the connections below use those widgets, so they have to come after all three calls.
    middle->addWidget(BuildThrombosis());
    middle->addSpacing(12);
    middle->addLayout(when);
    middle->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildBleeding());
    layout->addLayout(middle);
    layout->addWidget(gbxComments);
    layout->addWidget(BuildButtons(), 0, Qt::AlignLeft);
    layout->addWidget(lblReminder);
    layout->addStretch();
    // Reading order: the boxes, the date, the comment, the buttons.
    QList<QWidget*> order{ckbMCH,     ckbMCtran, ckbMChgb, ckbMCR,  ckbMCDeath,
                          ckbMCother, ckbMinorC, ckbTT,    dtpComp, ckbCC,
                          memMCother, btnFileC,  btnCCom,  btnXComp};
    // Each call puts one widget behind the one before it, so the chain is laid from the front: 14
    // widgets make 13 pairs, starting at index 1.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The boxes run their handlers on every change, also the page's own.
    for (size_t i = 0; i < FBoxes.size(); ++i) {
        // The index in FBoxes is the enum value itself. The handler captures `box` by value
        // because the loop has moved on by the time a box is toggled.
        const auto box = TComplicationBox(i);
        if (box == TComplicationBox::Thrombotic)
            connect(FBoxes[i], &QCheckBox::toggled, this, &TfraComplications::ckbTTClick);
        else
            connect(FBoxes[i], &QCheckBox::toggled, this, [this, box] { ckbMCDeathClick(box); });
    }
    connect(ckbCC, &QCheckBox::toggled, this, &TfraComplications::ckbCCClick);
    // A comment too long to file is not taken: the memo keeps what it had.
    connect(memMCother, &QPlainTextEdit::textChanged, this, [this] {
        // The text is judged as a whole after the change, so a paste that makes it too long is
        // dropped entirely, not cut to fit.
        const QString text = memMCother->toPlainText();
        if (CommentFits(text)) {
            FComment = text;
            return;
        }
        // setPlainText would emit textChanged and run this handler again. It also puts the cursor
        // at the start, hence the move to the end, where typing can go on.
        const QSignalBlocker blocker(memMCother);
        memMCother->setPlainText(FComment);
        memMCother->moveCursor(QTextCursor::End);
    });
    // A server error of the filing is shown here rather than unwinding through the toolkit.
    connect(btnFileC, &QPushButton::clicked, this, [this] {
        DeliverShowingErrors([this] {
            btnFileCClick();
            return true;
        });
    });
    connect(btnCCom, &QPushButton::clicked, this, &TfraComplications::btnCComClick);
    connect(btnXComp, &QPushButton::clicked, this, &TfraComplications::btnXCompClick);
}

QWidget* TfraComplications::BuildBleeding() {
    gbxBleeding = Named<QGroupBox>("gbxBleeding", QStringLiteral("Bleeding"), this);
    gbxMajor = Named<QGroupBox>("gbxMajor", QStringLiteral("Major"), gbxBleeding);
    // Creates a box and enters it in FBoxes in one step, so that the named pointer and the array
    // cannot come to differ.
    const auto box = [this](const char* name, TComplicationBox b, QWidget* parent) {
        auto* check = Named<QCheckBox>(name, ComplicationBoxCaption(b), parent);
        FBoxes[size_t(b)] = check;
        return check;
    };
    ckbMCH = box("ckbMCH", TComplicationBox::Hospitalization, gbxMajor);
    ckbMCtran = box("ckbMCtran", TComplicationBox::Transfusion, gbxMajor);
    ckbMChgb = box("ckbMChgb", TComplicationBox::Hemoglobin, gbxMajor);
    ckbMCR = box("ckbMCR", TComplicationBox::Critical, gbxMajor);
    ckbMCDeath = box("ckbMCDeath", TComplicationBox::Death, gbxMajor);
    ckbMCother = box("ckbMCother", TComplicationBox::Other, gbxMajor);
    auto* major = new QVBoxLayout(gbxMajor);
    for (QCheckBox* c : {ckbMCH, ckbMCtran, ckbMChgb, ckbMCR, ckbMCDeath, ckbMCother})
        major->addWidget(c);

    gbxMinor = Named<QGroupBox>("gbxMinor", QStringLiteral("Minor"), gbxBleeding);
    ckbMinorC = box("ckbMinorC", TComplicationBox::Minor, gbxMinor);
    // Screen readers announce the box by this name; the lines beside it belong to a separate memo.
    ckbMinorC->setAccessibleName(MinorCaption);
    memMinorC = Named<QPlainTextEdit>("memMinorC", gbxMinor);
    memMinorC->setReadOnly(true);
    memMinorC->setPlainText(MinorLines.join(QLatin1Char('\n')));
    memMinorC->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMinorC->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memMinorC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The third line sets the least width, so MinorLines needs at least three entries. With
    // wrapping and both scroll bars off, text beyond the memo's width is not seen.
    memMinorC->setMinimumWidth(memMinorC->fontMetrics().horizontalAdvance(MinorLines[2]) + 24);
    FitToLines(*memMinorC, int(MinorLines.size()));
    auto* minor = new QHBoxLayout(gbxMinor);
    minor->addWidget(ckbMinorC, 0, Qt::AlignTop);
    minor->addWidget(memMinorC);

    auto* bleeding = new QHBoxLayout(gbxBleeding);
    bleeding->addWidget(gbxMajor);
    bleeding->addWidget(gbxMinor, 0, Qt::AlignTop);
    bleeding->addStretch();
    return gbxBleeding;
}

QWidget* TfraComplications::BuildThrombosis() {
    gbxThrombosis = Named<QGroupBox>("gbxThrombosis", QStringLiteral("Thrombosis"), this);
    ckbTT = Named<QCheckBox>("ckbTT", ComplicationBoxCaption(TComplicationBox::Thrombotic),
                             gbxThrombosis);
    // Entered by hand, since the helper that does it for the bleeding boxes is local to
    // BuildBleeding. The constructor's loop and Boxes() use every slot without a null check.
    FBoxes[size_t(TComplicationBox::Thrombotic)] = ckbTT;
    lblThrombosis = Named<QLabel>("lblThrombosis", ThrombosisText, gbxThrombosis);
    auto* v = new QVBoxLayout(gbxThrombosis);
    v->addWidget(ckbTT);
    v->addWidget(lblThrombosis);
    return gbxThrombosis;
}

QWidget* TfraComplications::BuildButtons() {
    auto* row = new QWidget(this);
    btnFileC = Named<QPushButton>("btnFileC", QStringLiteral("File complication and &EXIT"), row);
    btnCCom = Named<QPushButton>("btnCCom", QStringLiteral("&File on completion"), row);
    btnXComp = Named<QPushButton>("btnXComp", QStringLiteral("&Cancel"), row);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : {btnFileC, btnCCom, btnXComp})
        h->addWidget(b);
    return row;
}

void TfraComplications::LoadFromSession() {
    // The constructor leaves the button alone, so this has to run once NewPatient is known, and
    // again whenever another patient is loaded.
    btnFileC->setEnabled(!FSession.NewPatient);
}

void TfraComplications::VisitFiled() {
    // Lasts until LoadFromSession runs again, which sets the button from NewPatient alone.
    btnFileC->setEnabled(false);
}

TComplicationBoxes TfraComplications::Boxes() const {
    TComplicationBoxes b;
    for (size_t i = 0; i < FBoxes.size(); ++i)
        b.Ticked[i] = FBoxes[i]->isChecked();
    // Unticking ckbCC only hides the memo and keeps its text, so the text can be filled while
    // CommentTicked is false. Both are handed over to let the reader tell the cases apart.
    b.CommentTicked = ckbCC->isChecked();
    b.CommentText = memMCother->toPlainText();
    return b;
}

void TfraComplications::FillCompletionInput(TVisitCompletionInput& in) const {
    // All three fields are cleared, so an input filled earlier does not keep a complication that
    // has since been unticked.
    if (Code() <= 0) {
        in.ComplicationCode.clear();
        in.ComplicationDate.clear();
        in.ComplicationText.clear();
        return;
    }
    in.ComplicationCode = QString::number(Code());
    in.ComplicationDate = TVisitEntry::DateText(dtpComp->date());
    in.ComplicationText = ComplicationsText(Boxes());
}

void TfraComplications::FillNoteInput(TNoteInput& in) const {
    in.Complications = NoteComplicationItems(Code(), Boxes());
}

void TfraComplications::ApplyToComment(TCommentBoxChange change) {
    // setChecked emits toggled only on a real change, and then ckbCCClick runs before the call
    // returns: a Tick shows the comments group and moves the focus into the memo. Any other change
    // value leaves the box as it is.
    if (change == TCommentBoxChange::Tick) ckbCC->setChecked(true);
    if (change == TCommentBoxChange::Untick) ckbCC->setChecked(false);
}

void TfraComplications::ckbMCDeathClick(TComplicationBox box) {
    // BoxClicked is told the state after the toggle and whether the memo is empty. It runs before
    // ApplyToComment, so when that ticks ckbCC, the CommentAllowed check in ckbCCClick already
    // sees the updated FCode.
    ApplyToComment(
        FCode.BoxClicked(box, Box(box)->isChecked(), memMCother->toPlainText().isEmpty()));
}

void TfraComplications::ckbTTClick() {
    ckbMCDeathClick(TComplicationBox::Thrombotic);
}

void TfraComplications::ckbCCClick() {
    if (!ckbCC->isChecked()) {
        gbxComments->hide();
        return;
    }
    if (!FCode.CommentAllowed()) {
        TopMessageBox(NoComplication, NoComplicationCaption, MsgBox::IconWarning | MsgBox::Ok);
        // Unticking runs this handler a second time through toggled; that inner run takes the
        // first branch and hides the group.
        ckbCC->setChecked(false);
        return;
    }
    gbxComments->show();
    memMCother->setFocus();
}

void TfraComplications::btnCComClick() {
    if (Code() <= 0) {
        TopMessageBox(NothingToFile, NothingToFileCaption, MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    // Nothing is filed here. The ticks, date and comment stay on the page for FillCompletionInput
    // to read when the visit is filed.
    emit EntryCompleted();
}

void TfraComplications::btnFileCClick() {
    if (Code() <= 0) {
        TopMessageBox(NothingToFile, NothingToFileExitCaption,
                      MsgBox::IconInformation | MsgBox::Ok);
        return;
    }
    // Any answer but OK returns before a server call is made, with the entries untouched.
    if (TopMessageBox(FileOnly, FileOnlyCaption, MsgBox::IconInformation | MsgBox::OkCancel) !=
        MsgBox::IdOk)
        return;
    TComplicationReport report;
    report.PatientId = FSession.PatientId;
    report.UserId = FSession.UserId;
    report.UserShortName = FSession.UserShortName;
    report.Code = Code();
    report.Text = ComplicationsText(Boxes());
    report.Date = dtpComp->date();
    report.Today = QDate::currentDate();
    // If the filing throws, neither the release nor Filed() below is reached; the button's
    // connection catches the error and shows it.
    TFilingCalls& calls = BrokerFilingCalls();
    // An error here has filed nothing: the page stays as it is.
    FileComplicationReport(calls, report);
    // Filed, the program ends whatever the release answers; the window's closing releases the
    // record once more.
    DeliverShowingErrors([&] {
        // The release has an error guard of its own, so a failure in it is shown and the emit
        // below still happens.
        ReleaseRecord(calls, report.PatientId);
        return true;
    });
    emit Filed();
}

void TfraComplications::btnXCompClick() {
    // The code is reset first, but each ticked box still runs its handler when it is unticked, and
    // that may change the comment box. So ckbCC is unticked after them, which also hides the
    // group. dtpComp keeps its date.
    FCode.Reset();
    for (QCheckBox* box : FBoxes)
        box->setChecked(false);
    memMCother->clear();
    ckbCC->setChecked(false);
    emit EntryCompleted();
}
