/*
 * Shows and edits a patient's standing choices: instructions, risks, message permissions,
 * complexity, treatment dates, bridging and days without draws. LoadFromSession copies the
 * session's record into the widgets. Apply sends Input through ApplyPreferences and puts the
 * outcome into the session's record, while the texts and dates stay in the widgets until
 * FillHeader and FillBridging collect them for a write-back. No-draw days and bridging comments go
 * to the session from their own handlers. updateWidgets derives what is enabled or shown from
 * three check boxes and follows changes to them.
 */
#include "preferencespage.h"

#include "addtoplist.h"
#include "bridgecommentdlg.h"
#include "datetext.h"
#include "memolines.h"
#include "messagebox.h"
#include "modalrunner.h"
#include "named.h"
#include "patientsession.h"
#include "requiredfield.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// "&Revise" is at least this wide.
constexpr int kReviseButtonWidth = 50;

// Without wrapping, a row on screen is one line of the text, which suits lists that are loaded and
// read back line by line. The height leaves room for about four rows.
QPlainTextEdit* Memo(const char* name, QWidget* parent) {
    auto* m = Named<QPlainTextEdit>(name, parent);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setMinimumHeight(m->fontMetrics().height() * 4);
    return m;
}

// The record's dates as the page's 8-character fields hold them; a text that is no date is
// shown as sent, whole.
void ShowDate(QLineEdit* field, const QString& text) {
    const QDate date = ReadDateText(text);
    // A date read as 5 March 2024 shows as 03/05/24, exactly the 8 characters of the field.
    const QString shown = date.isValid() ? date.toString(QStringLiteral("MM/dd/yy")) : text;
    // The limit is set before the text because setText cuts at the current limit. An unreadable
    // text of 12 characters raises it to 12; the next readable date brings it back to 8.
    field->setMaxLength(std::max(8, int(shown.size())));
    field->setText(shown);
}

} // namespace

TfraPreferences::TfraPreferences(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsUp"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    // The columns are built before the connections below, which need their widgets; this also
    // means that the starting values set while building run no handler.
    row->addWidget(BuildTextColumn(), 3);
    row->addWidget(BuildChoiceColumn(), 2);
    // clicked is raised by the user's action and not by setChecked, so loading a record opens no
    // bridging dialog, empties no list of people and stamps no stop date. ckbRestrict uses toggled
    // instead, so its panel follows changes made in code as well.
    connect(ckbPmsg, &QCheckBox::clicked, this, &TfraPreferences::ckbPmsgClick);
    connect(ckbBridging, &QCheckBox::clicked, this, &TfraPreferences::ckbBridgingClick);
    connect(ckbBridgeComments, &QCheckBox::clicked, this, &TfraPreferences::ckbBridgeCommentsClick);
    connect(btnCUpdate, &QPushButton::clicked, this, &TfraPreferences::btnCUpdateClick);
    connect(ckbRestrict, &QCheckBox::toggled, this, &TfraPreferences::updateWidgets);
    connect(btnROK, &QPushButton::clicked, this, &TfraPreferences::btnROKClick);
    connect(btnRCan, &QPushButton::clicked, this, &TfraPreferences::btnRCanClick);
    // A memo is written back only when the user changed it (LoadFromSession clears the flags).
    connect(memSpInE, &QPlainTextEdit::textChanged, this, [this] { FInstructionsChanged = true; });
    connect(memRisk, &QPlainTextEdit::textChanged, this, [this] { FRisksChanged = true; });
    connect(memPeople, &QPlainTextEdit::textChanged, this, [this] { FPeopleChanged = true; });
    connect(ckbDC, &QCheckBox::clicked, this, &TfraPreferences::ckbDCClick);
    connect(btnSExit, &QPushButton::clicked, this, &TfraPreferences::SaveExitPressed);
    for (QLineEdit* field : {edtSDate, edtODate, edtDur})
        field->installEventFilter(this);
    updateWidgets();
}

// Watches the two date fields and the duration. The filter sees a key before the edit does, so the
// length tested is the one without the new character. At DurationWarnLength the user is warned,
// the text is cut to DurationCutLength, and returning true keeps the key from reaching the edit.
bool TfraPreferences::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtDur && event->type() == QEvent::KeyPress &&
        edtDur->text().size() >= DurationWarnLength) {
        TopMessageBox(PreferenceText::DurationLimit, PreferenceText::DurationLimitCaption,
                      MsgBox::IconWarning | MsgBox::Ok);
        edtDur->setText(edtDur->text().left(DurationCutLength));
        return true;
    }
    // The check runs after the focus has moved, so its box does not open inside the change;
    // opening a box or going to another window is not leaving the field.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return QWidget::eventFilter(watched, event);
        // The duration is the remaining case because the filter is installed on just these three
        // fields; a fourth one would need its own branch here.
        const TTreatmentField field = watched == edtSDate   ? TTreatmentField::StartDate
                                      : watched == edtODate ? TTreatmentField::OrientationDate
                                                            : TTreatmentField::Duration;
        // The field is captured by value, as the event is gone when the call runs. With this page
        // as the context object, a call still waiting is dropped if the page is destroyed.
        QMetaObject::invokeMethod(
            this, [this, field] { TreatmentFieldExit(field); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Runs from the event loop after the focus has moved. A warning brings the focus back to the
// field, so leaving it again repeats the check.
void TfraPreferences::TreatmentFieldExit(TTreatmentField field) {
    QLineEdit* edit = field == TTreatmentField::StartDate         ? edtSDate
                      : field == TTreatmentField::OrientationDate ? edtODate
                                                                  : edtDur;
    // A discharged patient's duration is not asked for: the field is disabled.
    if (!edit->isEnabled() || !isVisible()) return;
    const auto warning = LeaveFieldWarning(field, edit->text(), FSession.NewPatient);
    if (!warning) return;
    TopMessageBox(warning->Text, warning->Caption, MsgBox::IconWarning | MsgBox::Ok);
    edit->setFocus();
}

// Ticking puts today in the stop date and takes the level away. Unticking empties the stop date
// and selects Standard, even if Complex was chosen before the discharge.
void TfraPreferences::ckbDCClick() {
    const bool discharged = ckbDC->isChecked();
    if (discharged) {
        edtStop->setText(TVisitEntry::DateText(QDate::currentDate()));
        // Neither level applies to a discharged patient.
        rbStand->setAutoExclusive(false);
        // Qt refuses to uncheck the checked button of an auto-exclusive set. With rbStand taken
        // out, rbComp is alone in its set and can be unchecked as well, so one switch frees both.
        // Exclusivity returns once both are off.
        rbStand->setChecked(false);
        rbComp->setChecked(false);
        rbStand->setAutoExclusive(true);
    } else {
        edtStop->clear();
        rbStand->setChecked(true);
    }
    updateWidgets();
    // Emitted after the widgets are settled, so a slot that reads Input gets the new state.
    emit DischargeChanged(discharged);
}

// The three groups have equal stretch and share the column's height between them.
QWidget* TfraPreferences::BuildTextColumn() {
    auto* column = new QWidget(this);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    gbxSpIn = Named<QGroupBox>("gbxSpIn", QStringLiteral("Special Instructions"), column);
    memSpInE = Memo("memSpInE", gbxSpIn);
    (new QVBoxLayout(gbxSpIn))->addWidget(memSpInE);
    gbxRisk = Named<QGroupBox>("gbxRisk", QStringLiteral("Secondary Indications/Risks"), column);
    memRisk = Memo("memRisk", gbxRisk);
    ckbIncludeRisksInNote =
        Named<QCheckBox>("ckbIncludeRisksInNote", QStringLiteral("Include in Note?"), gbxRisk);
    // Starts ticked, and LoadFromSession leaves it as it is.
    ckbIncludeRisksInNote->setChecked(true);
    auto* r = new QVBoxLayout(gbxRisk);
    r->addWidget(memRisk);
    r->addWidget(ckbIncludeRisksInNote);
    gbxMessages = Named<QGroupBox>("gbxMessages", QStringLiteral("Messages"), column);
    ckbMsg = Named<QCheckBox>(
        "ckbMsg", QStringLiteral("Pt has given permission to leave anticoag msg on msg machine"),
        gbxMessages);
    ckbPmsg = Named<QCheckBox>(
        "ckbPmsg",
        QStringLiteral("Pt has given permission to leave msg with person(s) listed below:"),
        gbxMessages);
    memPeople = Memo("memPeople", gbxMessages);
    auto* m = new QVBoxLayout(gbxMessages);
    m->addWidget(ckbMsg);
    m->addWidget(ckbPmsg);
    m->addWidget(memPeople);
    v->addWidget(gbxSpIn, 1);
    v->addWidget(gbxRisk, 1);
    v->addWidget(gbxMessages, 1);
    return column;
}

QWidget* TfraPreferences::BuildChoiceColumn() {
    auto* column = new QWidget(this);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    ckbAMmeds = Named<QCheckBox>("ckbAMmeds", QStringLiteral("Takes meds in A.M."), column);
    ckbSA = Named<QCheckBox>("ckbSA", QStringLiteral("Signed Agreement"), column);
    gbxComplexity =
        Named<QGroupBox>("gbxComplexity", QStringLiteral("Level of Complexity"), column);
    rbStand = Named<QRadioButton>("rbStand", QStringLiteral("Standard"), gbxComplexity);
    rbComp = Named<QRadioButton>("rbComp", QStringLiteral("Complex"), gbxComplexity);
    // One level is selected from the start, so a record that names neither still shows Standard.
    rbStand->setChecked(true);
    auto* c = new QHBoxLayout(gbxComplexity);
    c->addWidget(rbStand);
    c->addWidget(rbComp);
    c->addStretch(1);
    ckbBridging =
        Named<QCheckBox>("ckbBridging", QStringLiteral("Eligible for LMWH Bridging"), column);
    ckbBridgeComments = Named<QCheckBox>("ckbBridgeComments",
                                         QStringLiteral("View/Edit Bridging Comments"), column);
    // Stays hidden until LoadFromSession finds that the record's bridging comments are to be
    // shown.
    ckbBridgeComments->hide();
    ckbDC = Named<QCheckBox>("ckbDC", QStringLiteral("d/c from clinic"), column);
    btnCUpdate = Named<QPushButton>("btnCUpdate", QStringLiteral("&Apply"), column);
    btnSExit = Named<QPushButton>("btnSExit", QStringLiteral("&Save/Exit"), column);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(btnCUpdate);
    buttons->addWidget(btnSExit);
    v->addWidget(ckbAMmeds);
    v->addWidget(ckbSA);
    v->addWidget(gbxComplexity);
    // The group is created under the page and moves under the column when the layout takes it; the
    // restriction box below does the same.
    v->addWidget(BuildDatesGroup());
    v->addWidget(ckbBridging);
    v->addWidget(ckbBridgeComments);
    v->addWidget(BuildRestrictPanel());
    v->addWidget(ckbDC);
    v->addStretch(1);
    v->addLayout(buttons);
    return column;
}

QWidget* TfraPreferences::BuildDatesGroup() {
    gbxDates = Named<QGroupBox>("gbxDates", QStringLiteral("Treatment"), this);
    auto* g = new QGridLayout(gbxDates);
    const auto field = [&](const char* name, int maxLength) {
        auto* e = Named<QLineEdit>(name, gbxDates);
        e->setMaxLength(maxLength);
        // The width is four average characters more than the limit: 12 for the 8-character dates
        // and 16 for the 12-character duration. It is fixed, so a longer text let in by a raised
        // limit scrolls inside the field.
        e->setFixedWidth(e->fontMetrics().averageCharWidth() * (maxLength + 4));
        return e;
    };
    const auto caption = [&](const char* name, const QString& text, QWidget* buddy) {
        auto* l = Named<QLabel>(name, text, gbxDates);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };
    // The edits come before the captions because a caption needs its buddy. With no tab order set,
    // the order of creation here is also the order in which Tab visits them.
    edtSDate = field("edtSDate", 8);
    edtStop = field("edtStop", 8);
    edtODate = field("edtODate", 8);
    edtDur = field("edtDur", 12);
    lblSDate = caption("lblSDate", QStringLiteral("Start Date:"), edtSDate);
    lblStop = caption("lblStop", QStringLiteral("Stop Date:"), edtStop);
    lblODate = caption("lblODate", QStringLiteral("Orientation Date:"), edtODate);
    lblDur = caption("lblDur", QStringLiteral("Duration:"), edtDur);
    ckbUndetermined = Named<QCheckBox>("ckbUndetermined", QStringLiteral("Undetermined"), gbxDates);
    g->addWidget(lblSDate, 0, 0);
    g->addWidget(edtSDate, 0, 1);
    g->addWidget(lblStop, 1, 0);
    g->addWidget(edtStop, 1, 1);
    g->addWidget(ckbUndetermined, 1, 2);
    g->addWidget(lblODate, 2, 0);
    g->addWidget(edtODate, 2, 1);
    g->addWidget(lblDur, 3, 0);
    g->addWidget(edtDur, 3, 1, 1, 2, Qt::AlignLeft);
    // The empty fourth column takes the spare width and keeps captions and fields together at the
    // left.
    g->setColumnStretch(3, 1);
    return gbxDates;
}

QWidget* TfraPreferences::BuildRestrictPanel() {
    auto* box = new QWidget(this);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    ckbRestrict = Named<QCheckBox>("ckbRestrict", QStringLiteral("Restrict draw days"), box);
    // The day boxes and both buttons sit inside this group, so they appear and vanish with it when
    // ckbRestrict changes.
    pnlRestrict = Named<QGroupBox>("pnlRestrict", QStringLiteral("No draws on:"), box);
    auto* h = new QHBoxLayout(pnlRestrict);
    ckbM = Named<QCheckBox>("ckbM", QStringLiteral("M"), pnlRestrict);
    ckbT = Named<QCheckBox>("ckbT", QStringLiteral("T"), pnlRestrict);
    ckbW = Named<QCheckBox>("ckbW", QStringLiteral("W"), pnlRestrict);
    ckbTh = Named<QCheckBox>("ckbTh", QStringLiteral("Th"), pnlRestrict);
    ckbF = Named<QCheckBox>("ckbF", QStringLiteral("F"), pnlRestrict);
    for (QCheckBox* day : {ckbM, ckbT, ckbW, ckbTh, ckbF})
        h->addWidget(day);
    btnROK = Named<QPushButton>("btnROK", QStringLiteral("&OK"), pnlRestrict);
    btnRCan = Named<QPushButton>("btnRCan", QStringLiteral("X"), pnlRestrict);
    h->addStretch(1);
    h->addWidget(btnROK);
    h->addWidget(btnRCan);
    v->addWidget(ckbRestrict);
    v->addWidget(pnlRestrict);
    return box;
}

// A new patient has no record to show: the instruction line and the note date, used for both start
// and orientation, are filled in and the other widgets keep their starting values. For other
// patients the fields come from the record, while the tick for message people is the caller's
// decision.
void TfraPreferences::LoadFromSession(bool messagePeopleTicked) {
    const TPatientSession& s = FSession;
    if (s.NewPatient) {
        const QString line = s.Contact.NewPatientInstructionLine();
        memSpInE->setPlainText(line);
        edtSDate->setText(s.NoteDate);
        edtODate->setText(s.NoteDate);
        // Set after setPlainText, whose textChanged handler writes the same flag. A line that is
        // not empty counts as a change, so it is written back without the user touching it.
        FInstructionsChanged = !line.isEmpty();
        updateWidgets();
        return;
    }
    const TPatientRecord& r = s.Record;
    memSpInE->setPlainText(r.SpecialInstructions.join(u'\n'));
    memRisk->setPlainText(r.Risks.join(u'\n'));
    memPeople->setPlainText(r.MessagePeople.join(u'\n'));
    ckbPmsg->setChecked(messagePeopleTicked);
    ckbMsg->setChecked(r.MessageMachineTicked());
    ckbAMmeds->setChecked(r.MorningMedsTicked());
    // If the record selects neither level, the buttons stay as they are.
    if (r.StandardSelected()) rbStand->setChecked(true);
    if (r.ComplexSelected()) rbComp->setChecked(true);
    ckbSA->setChecked(r.SignedAgreementTicked());
    ShowDate(edtSDate, r.StartDate);
    ShowDate(edtStop, r.StopDate);
    ckbUndetermined->setChecked(r.Undetermined());
    ShowDate(edtODate, r.OrientationDate);
    // A longer duration loaded with the record is kept whole.
    edtDur->setMaxLength(std::max(12, int(r.Duration.size())));
    edtDur->setText(r.Duration);
    ckbBridging->setChecked(r.Bridging);
    ckbBridgeComments->setVisible(r.BridgingCommentsShown());
    const auto days = r.NoDrawWeekdays();
    // Matched by position: days[0] goes to M and days[4] to F, so this list has to keep the order
    // of NoDrawWeekdays.
    const QList<QCheckBox*> boxes{ckbM, ckbT, ckbW, ckbTh, ckbF};
    for (int d = 0; d < 5; ++d)
        boxes[d]->setChecked(days[size_t(d)]);
    ckbRestrict->setChecked(r.NoDrawRestricted());
    // Days already on record are revised rather than entered, hence the other caption.
    if (r.NoDrawRestricted()) ShowReviseCaption(true);
    ckbDC->setChecked(r.DischargedFromClinic());
    if (r.NextAppointmentHidden()) {
        // Discharged: neither level applies.
        rbStand->setAutoExclusive(false);
        // Unchecking both needs exclusivity off, as in ckbDCClick. That handler does not run here,
        // because setChecked raises no clicked, so the stop date loaded above is kept.
        rbStand->setChecked(false);
        rbComp->setChecked(false);
        rbStand->setAutoExclusive(true);
    }
    updateWidgets();
}

// Marks the fields a new patient must have and turns off Save/Exit. Standard is selected, so the
// required level has an answer even if nobody touches it.
void TfraPreferences::MarkNewPatient() {
    for (QWidget* field : std::initializer_list<QWidget*>{edtODate, edtDur, rbStand, rbComp})
        PaintRequired(*field);
    MarkRequiredLabel(*lblODate);
    MarkRequiredLabel(*lblDur);
    MarkRequiredGroup(*gbxComplexity);
    rbStand->setChecked(true);
    btnSExit->setEnabled(false);
}

// Takes the widgets' state as it stands and judges nothing; ApplyPreferences draws the
// conclusions.
TPreferenceInput TfraPreferences::Input() const {
    TPreferenceInput in;
    in.MorningMeds = ckbAMmeds->isChecked();
    in.MessageMachine = ckbMsg->isChecked();
    in.Standard = rbStand->isChecked();
    in.Complex = rbComp->isChecked();
    in.Discharged = ckbDC->isChecked();
    in.SignedAgreement = ckbSA->isChecked();
    in.MessagePeopleTicked = ckbPmsg->isChecked();
    in.MessagePeople = MemoLines(*memPeople);
    return in;
}

// Changes the session's record in memory and leaves further steps to the receiver of Applied. The
// record is updated before the warning opens, and the signal follows once the box is closed.
void TfraPreferences::btnCUpdateClick() {
    const TPreferenceResult result = ApplyPreferences(Input());
    TPatientRecord& r = FSession.Record;
    r.MorningMeds = result.MorningMeds;
    r.MessagePermission = result.MessagePermission;
    // A result without a level keeps the one in the record instead of erasing it.
    if (result.Complexity) r.Complexity = result.Complexity;
    r.SignedAgreement = result.SignedAgreement;
    // setChecked raises no clicked, so ckbPmsgClick does not run and the names typed stay in the
    // memo; updateWidgets below just disables it.
    if (result.UntickPeople) ckbPmsg->setChecked(false);
    if (result.PeopleWarning)
        TopMessageBox(PreferenceText::PeopleNeeded, PreferenceText::PeopleCaption,
                      MsgBox::IconWarning | MsgBox::Ok);
    updateWidgets();
    emit Applied(result);
}

// Unticking empties the list at once, so ticking again starts with no names.
void TfraPreferences::ckbPmsgClick() {
    if (!ckbPmsg->isChecked()) memPeople->clear();
    updateWidgets();
}

// Call this once the session's record is loaded, as its comments are handed to the dialog here.
// Null is accepted: the two bridging handlers then do nothing and FillBridging falls back on the
// record.
void TfraPreferences::SetBridgeCommentDialog(TBridgeCommentDlg* dialog) {
    FBridgeDlg = dialog;
    // The memo is what the write-back sends: it holds the record's comments from the start, or
    // a write-back without the dialog ever opened would erase them.
    if (FBridgeDlg) FBridgeDlg->SetLines(FSession.Record.BridgingComments);
}

void TfraPreferences::FillBridging(TAddTopInput& input) const {
    input.Bridging = ckbBridging->isChecked();
    // With a dialog, its lines are sent even if the record still holds older ones; without it the
    // record's comments go back unchanged.
    input.BridgingComments = FBridgeDlg ? FBridgeDlg->Lines() : FSession.Record.BridgingComments;
}

void TfraPreferences::ckbBridgingClick() {
    if (!FBridgeDlg) return;
    // Comments belong to an eligible patient: declining to write them, or unticking, drops them.
    if (!ckbBridging->isChecked() || RunModal(*FBridgeDlg) != QDialog::Accepted)
        FBridgeDlg->Clear();
}

// The check box works like a button: ticking it opens the dialog, and it is unticked again at the
// end, ready for the next use.
void TfraPreferences::ckbBridgeCommentsClick() {
    if (!FBridgeDlg || !ckbBridgeComments->isChecked()) return;
    // A reference, so accepting the dialog writes straight into the session's record.
    QStringList& kept = FSession.Record.BridgingComments;
    // An empty record does not overwrite the dialog, which may hold comments just entered through
    // ckbBridgingClick.
    if (!kept.isEmpty()) FBridgeDlg->SetLines(kept);
    if (RunModal(*FBridgeDlg) == QDialog::Accepted)
        kept = FBridgeDlg->Lines();
    else
        FBridgeDlg->SetLines(kept);
    ckbBridgeComments->setChecked(false);
}

// Texts and lines are passed as they stand, with flags beside them; the lines are filled in even
// when their flag is false, so the receiver has to look at the flags.
void TfraPreferences::FillHeader(TAddTopInput& input) const {
    input.StartDate = edtSDate->text();
    input.StopDate = edtStop->text();
    input.Duration = edtDur->text();
    input.OrientationDate = edtODate->text();
    input.SpecialInstructions = MemoLines(*memSpInE);
    input.Risks = MemoLines(*memRisk);
    input.MessagePeople = MemoLines(*memPeople);
    input.InstructionsChanged = FInstructionsChanged;
    input.RisksChanged = FRisksChanged;
    // People who may take a message belong to a permission given.
    input.PeopleChanged = FPeopleChanged && ckbPmsg->isChecked();
    FillBridging(input);
}

TNoDrawBoxes TfraPreferences::NoDrawBoxes() const {
    // Matched by position, Monday to Friday, in the same order as the boxes in LoadFromSession.
    return {ckbM->isChecked(), ckbT->isChecked(), ckbW->isChecked(), ckbTh->isChecked(),
            ckbF->isChecked()};
}

void TfraPreferences::ShowReviseCaption(bool revise) {
    if (revise) {
        btnROK->setText(RecordText::ReviseCaption);
        // Measured after the new caption is set. A size hint of 40 gives a width of 50, and one of
        // 64 gives 64.
        btnROK->setFixedWidth(std::max(kReviseButtonWidth, btnROK->sizeHint().width()));
        return;
    }
    btnROK->setText(QStringLiteral("&OK"));
    // setFixedWidth set both the minimum and the maximum, so both are released to let the button
    // fit "OK" again.
    btnROK->setMinimumWidth(0);
    btnROK->setMaximumWidth(QWIDGETSIZE_MAX);
}

// The days are in the session before the message opens, and listeners get the label text made from
// those same days. The panel stays open with the button now reading as a revision.
void TfraPreferences::btnROKClick() {
    FSession.NoDrawDays = NoDrawDaysFrom(NoDrawBoxes());
    TopMessageBox(DrawDateText::ChangesOnCompletion, DrawDateText::ChangesOnCompletionCaption,
                  MsgBox::IconInformation | MsgBox::Ok);
    ShowReviseCaption(true);
    emit NoDrawDaysChanged(true, NoDrawLabelText(FSession.NoDrawDays));
}

void TfraPreferences::btnRCanClick() {
    // Unticking ckbRestrict raises toggled, which hides the panel before the days are cleared.
    for (QCheckBox* box : {ckbRestrict, ckbM, ckbT, ckbW, ckbTh, ckbF})
        box->setChecked(false);
    // No restriction is filed any more; the record's old days would come back otherwise.
    FSession.NoDrawDays.clear();
    ShowReviseCaption(false);
    updateWidgets();
    emit NoDrawDaysChanged(false, QString());
}

// Works from the current state of ckbPmsg, ckbRestrict and ckbDC, so repeated calls do no harm.
// Code that changes ckbPmsg or ckbDC with setChecked must call it afterwards, since those two are
// connected through clicked.
void TfraPreferences::updateWidgets() {
    const bool people = ckbPmsg->isChecked();
    memPeople->setEnabled(people);
    memPeople->setReadOnly(!people);
    pnlRestrict->setVisible(ckbRestrict->isChecked());
    const bool discharged = ckbDC->isChecked();
    // The stop date is the opposite of the duration and the level: it is open for a discharged
    // patient, they are open for one still in care.
    lblStop->setEnabled(discharged);
    edtStop->setEnabled(discharged);
    edtDur->setEnabled(!discharged);
    rbStand->setEnabled(!discharged);
    rbComp->setEnabled(!discharged);
}
