/*
 * Shows a week of dosing as linked rows of tablets and milligrams, and lets the user change them.
 * FSchedule holds the figures: a text change goes through DayChanged to the schedule, a key
 * release converts the typed row into the other one and refreshes the totals, and losing focus
 * tells the schedule that the day was left. FWriting is raised while the code itself fills day
 * fields, so those writes do not come back as edits. FEditing decides whether the day fields or
 * the strength box can be used, never both at once.
 */
#include "dailydosing.h"

#include "comboleave.h"
#include "keyfilter.h"
#include "kxcombobox.h"
#include "kxfn.h"
#include "messagebox.h"
#include "named.h"
#include "patientsession.h"
#include "presets.h"
#include "screenreader.h"
#include "weeklychange.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// These short names also end the object names of the day fields, as in "edtCTSun", so changing one
// renames its widgets as well as its heading.
constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
// Used for the width of the fields only; it does not limit what can be typed.
constexpr int kDayFieldChars = 6;
const QString kStrengthLabel = QStringLiteral("Pill Strength (mg):");
const QString kRequiredMark = QStringLiteral("* ");
const QString kChangeCaption = QStringLiteral("Change &daily dosing");
const QString kAcceptCaption = QStringLiteral("&OK");
const QString kNewCaption = QStringLiteral("New Daily Dosing");

// The schedule's figures are disabled while it is only viewed; they keep the text colour of an
// enabled field so they read as clearly as the rest of the page, on the disabled background.
void ReadableWhenDisabled(QLineEdit* field) {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text,
                     palette.color(QPalette::Active, QPalette::Text));
    field->setPalette(palette);
}

} // namespace

// FSchedule starts from default fields, so the handlers can use it before LoadFromSession supplies
// the real one. The widgets must exist before updateWidgets touches them.
TfraDailyDosing::TfraDailyDosing(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session)
    , FSchedule(TDosingSchedule(TScheduleFields())) {
    setObjectName(QStringLiteral("fraDailyDosing"));
    BuildWidgets();
    updateWidgets();
}

void TfraDailyDosing::BuildWidgets() {
    gbxDailyDosing = Named<QGroupBox>("gbxDailyDosing", this);
    auto* grid = new QGridLayout(gbxDailyDosing);
    grid->addWidget(new QLabel(QStringLiteral("Tablets:"), gbxDailyDosing), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("mg:"), gbxDailyDosing), 2, 0);
    const int fieldWidth = fontMetrics().horizontalAdvance(QString(kDayFieldChars, u'0')) + 12;
    // Column 0 holds the row captions, so day d sits in column d + 1 and Saturday in column 7,
    // which leaves column 8 for the totals.
    for (size_t d = 0; d < kDays.size(); ++d) {
        const QString day = QString::fromLatin1(kDays[d]);
        auto* heading = new QLabel(day, gbxDailyDosing);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, int(d) + 1);
        edtCT[d] = Named<QLineEdit>(QStringLiteral("edtCT") + day, gbxDailyDosing);
        edtCM[d] = Named<QLineEdit>(QStringLiteral("edtCM") + day, gbxDailyDosing);
        const QString weekday = QString::fromLatin1(kWeekdays[d]);
        edtCT[d]->setAccessibleName(weekday + QStringLiteral(" tablets"));
        edtCM[d]->setAccessibleName(weekday + QStringLiteral(" milligrams"));
        grid->addWidget(edtCT[d], 1, int(d) + 1);
        grid->addWidget(edtCM[d], 2, int(d) + 1);
        for (const auto& [kind, field] :
             {std::pair{TDayKind::Tablets, edtCT[d]}, std::pair{TDayKind::Mg, edtCM[d]}}) {
            field->setFixedWidth(fieldWidth);
            ReadableWhenDisabled(field);
            field->installEventFilter(this);
            TKeyFilter::Install(*field, NumericKeys::DayFieldKey);
            // The signal is textChanged, not textEdited, because TypeDays fills fields with
            // setText and still needs DayChanged to run. The price is that writes made by this
            // class arrive too, which is why FWriting exists.
            connect(field, &QLineEdit::textChanged, this,
                    [this, kind, d](const QString& text) { DayChanged(kind, int(d), text); });
        }
    }
    auto* total = new QLabel(QStringLiteral("Total"), gbxDailyDosing);
    total->setAlignment(Qt::AlignCenter);
    grid->addWidget(total, 0, 8);
    edtTotT = Named<QLineEdit>("edtTotT", gbxDailyDosing);
    edtTotM = Named<QLineEdit>("edtTotM", gbxDailyDosing);
    edtTotT->setAccessibleName(QStringLiteral("Weekly total tablets"));
    edtTotM->setAccessibleName(QStringLiteral("Weekly total milligrams"));
    grid->addWidget(edtTotT, 1, 8);
    grid->addWidget(edtTotM, 2, 8);
    // Read-only keeps the user from typing a total, whether or not updateWidgets enables the
    // field.
    for (QLineEdit* e : {edtTotT, edtTotM}) {
        e->setReadOnly(true);
        e->setFixedWidth(fieldWidth + fieldWidth / 3);
        ReadableWhenDisabled(e);
    }
    lblWeekChange = Named<QLabel>("lblWeekChange", gbxDailyDosing);
    btnDD = Named<QPushButton>("btnDD", kChangeCaption, gbxDailyDosing);
    btnCanDose = Named<QPushButton>("btnCanDose", QStringLiteral("&Cancel"), gbxDailyDosing);
    // Shown while "Takes meds in A.M." is applied on Pt Preferences.
    lblAMmeds = Named<QLabel>("lblAMmeds", QStringLiteral("Takes AM meds"), gbxDailyDosing);
    QFont bold = lblAMmeds->font();
    bold.setBold(true);
    lblAMmeds->setFont(bold);
    lblAMmeds->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDD);
    buttons->addWidget(btnCanDose);
    buttons->addSpacing(16);
    buttons->addWidget(lblAMmeds);
    buttons->addStretch();
    // The change against the last weekly dose, under the totals.
    buttons->addWidget(lblWeekChange);
    grid->addLayout(buttons, 3, 1, 1, 8);
    // Column 9 holds nothing and takes the spare width, so the day columns stay together on the
    // left.
    grid->setColumnStretch(9, 1);
    connect(btnDD, &QPushButton::clicked, this, &TfraDailyDosing::btnDDClick);
    connect(btnCanDose, &QPushButton::clicked, this, &TfraDailyDosing::btnCanDoseClick);

    lblPS = Named<QLabel>("lblPS", kStrengthLabel, this);
    cboPS = MakePillStrengthCombo(this);
    cboPS->setFixedWidth(2 * fieldWidth);
    lblPS->setBuddy(cboPS->Edit());
    // The strength is taken when the box is left, not at each change, so a half-finished choice is
    // not judged.
    WhenComboLeft(*cboPS, [this] { cboPSExit(); });
    ckbTWD = Named<QCheckBox>("ckbTWD", QStringLiteral("Record total weekly dose"), this);
    ckbTWD->setChecked(true);

    auto* strength = new QHBoxLayout;
    strength->addWidget(lblPS);
    strength->addWidget(cboPS);
    strength->addSpacing(16);
    strength->addWidget(ckbTWD);
    strength->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gbxDailyDosing);
    layout->addLayout(strength);
}

// The schedule is replaced first, since both ShowSchedule and the check box read from it. Any edit
// in progress is dropped, and the fields come back in viewing mode.
void TfraDailyDosing::LoadFromSession() {
    FSchedule.emplace(TScheduleDisplay::Start(FSession.HandOver.Schedule));
    ShowSchedule();
    ckbTWD->setChecked(FSchedule->Fields().RecordWeeklyDose);
    SetEditing(false);
    FSchedule->SetReady();
}

void TfraDailyDosing::ClinicChanged() {
    // An existing patient keeps the strength already in the schedule. While editing nothing is
    // replaced, because a new schedule would take the place of the one being typed into.
    if (!FSession.NewPatient || !FSession.Clinic || FEditing) return;
    // A copy, not a reference: emplace destroys the schedule these fields came from.
    TScheduleFields fields = FSchedule->Fields();
    TScheduleDisplay::FollowClinicStrength(fields, FSession.Clinic->DefaultPillStrength);
    FSchedule.emplace(fields);
    FSchedule->SetReady();
    ShowSchedule();
}

QLineEdit* TfraDailyDosing::Field(TDayKind kind, int day) const {
    return kind == TDayKind::Tablets ? edtCT[size_t(day)] : edtCM[size_t(day)];
}

// Passes the typed text to the schedule and shows what it makes of it, which may be a corrected
// text, a selection or a warning. The other row and the totals wait for KeyReleased.
void TfraDailyDosing::DayChanged(TDayKind kind, int day, const QString& text) {
    if (FWriting) return;
    QLineEdit* field = Field(kind, day);
    const TDayFieldChange change = FSchedule->ChangeDay(kind, day, text, field->hasFocus());
    {
        // Without the guard, setText would emit textChanged and enter this method again with the
        // corrected text. The rollback restores the flag at the end of the block.
        const QScopedValueRollback writing(FWriting, true);
        if (change.Text != field->text()) field->setText(change.Text);
    }
    // Must follow setText, which clears the selection and moves the cursor to the end.
    if (change.SelectionLength > 0)
        field->setSelection(change.SelectionStart, change.SelectionLength);
    else
        field->setCursorPosition(int(field->text().size()));
    // Comes last, so the field behind the message already shows its final text and selection.
    if (change.Warning) ShowWarning(*change.Warning);
}

// Converts the row just typed in and rewrites the seven fields of the other row. The typed row is
// not written, so the user's text and cursor stay as they are.
void TfraDailyDosing::KeyReleased(TDayKind kind) {
    const TConversionResult result = FSchedule->KeyReleased(kind);
    const TDayKind other = kind == TDayKind::Tablets ? TDayKind::Mg : TDayKind::Tablets;
    {
        // These writes are results of the conversion; unguarded, each would be taken as an edit of
        // the other row.
        const QScopedValueRollback writing(FWriting, true);
        for (int d = 0; d < 7; ++d)
            Field(other, d)->setText(FSchedule->DayText(other, d));
    }
    ShowTotals();
    // A negative day names no field to point at, so nothing is selected and no message appears;
    // the totals are already up to date by then.
    if (!result.Warning || result.WarnedDay < 0) return;
    QLineEdit* warned = Field(other, result.WarnedDay);
    warned->setSelection(result.WarnedField.SelectionStart, result.WarnedField.SelectionLength);
    ShowWarning(*result.Warning);
}

void TfraDailyDosing::ShowWarning(const TDosingWarning& warning) {
    TopMessageBox(warning.Text, warning.Title, MsgBox::IconWarning | MsgBox::Ok);
}

// Only watches the day fields: it returns false in every case, so the field still handles the key
// or focus event itself. One field leads to a whole row, since the conversion works by kind and
// not by day.
bool TfraDailyDosing::eventFilter(QObject* watched, QEvent* event) {
    for (int d = 0; d < 7; ++d) {
        for (const TDayKind kind : {TDayKind::Tablets, TDayKind::Mg}) {
            if (watched != Field(kind, d)) continue;
            if (event->type() == QEvent::KeyRelease)
                KeyReleased(kind);
            else if (event->type() == QEvent::FocusOut)
                FSchedule->LeaveDay(kind);
            return false;
        }
    }
    return false;
}

// Fills one row by the same path as typing: setText reaches DayChanged, then the key release and
// the leaving of the field are called directly, as no real events occur. Each day is finished
// before the next, so the other row and totals are right after every step.
void TfraDailyDosing::TypeDays(TDayKind kind, const std::array<QString, 7>& texts) {
    // Editing is switched on only when it is off, so a row typed during an edit continues that
    // edit.
    if (!FEditing) SetEditing(true);
    for (int d = 0; d < 7; ++d) {
        Field(kind, d)->setText(texts[size_t(d)]);
        KeyReleased(kind);
        FSchedule->LeaveDay(kind);
    }
}

// One button both starts and accepts an edit. Accepting only ends the editing mode: the figures
// are already in FSchedule, and nothing is written to the session here.
void TfraDailyDosing::btnDDClick() {
    SetEditing(!FEditing);
    if (FEditing) edtCT[0]->setFocus();
}

void TfraDailyDosing::btnCanDoseClick() {
    // With no clinic in the session the strength falls back to 5 mg.
    const double defaultStrength = FSession.Clinic ? FSession.Clinic->DefaultPillStrength : 5;
    // Cancel has to come before ShowSchedule, which then replaces the rejected figures and the
    // editing title with those of the schedule.
    FSchedule->Cancel(FSession.HandOver.Schedule, float(defaultStrength), FSession.NewPatient);
    ShowSchedule();
    SetEditing(false);
}

void TfraDailyDosing::cboPSExit() {
    // The box is disabled during an edit, so a leave reported then is no choice of strength.
    if (FEditing) return;
    const auto warning = FSchedule->LeaveStrength(cboPS->Text(), FSession.NewPatient);
    // A refused strength stays in the box and takes the focus back. Returning here matters,
    // because ShowSchedule would overwrite it with the schedule's own.
    if (warning) {
        ShowWarning(*warning);
        cboPS->Edit()->setFocus();
        return;
    }
    ShowSchedule();
}

// Redraws everything from FSchedule, so it must run after the schedule has changed. The guard
// covers the day fields alone, the only ones connected to DayChanged.
void TfraDailyDosing::ShowSchedule() {
    {
        const QScopedValueRollback writing(FWriting, true);
        for (int d = 0; d < 7; ++d) {
            edtCT[size_t(d)]->setText(FSchedule->DayText(TDayKind::Tablets, d));
            edtCM[size_t(d)]->setText(FSchedule->DayText(TDayKind::Mg, d));
        }
    }
    gbxDailyDosing->setTitle(FSchedule->Fields().Caption);
    ShowTotals();
    ShowStrength();
}

// Needs no guard, as the total fields have no textChanged handler. The change label is rewritten
// each time and goes empty when there is nothing to compare with.
void TfraDailyDosing::ShowTotals() {
    edtTotT->setText(FSchedule->WeekTabletsText());
    edtTotM->setText(FSchedule->WeekMgText());
    lblWeekChange->setText(WeeklyChangeText(
        double(FSchedule->WeekMg()), LastWeeklyDose(FSession.Flowsheet), FSession.NewPatient));
}

void TfraDailyDosing::ShowStrength() {
    // A strength outside the list leaves the list-only box empty; the schedule keeps its value.
    const QString text = FSchedule->Fields().StrengthText;
    // Looks for the exact text, so a strength written differently from its list entry counts as
    // outside the list.
    const int strength = cboPS->Items().IndexOf(text);
    if (strength >= 0)
        cboPS->SetItemIndex(strength);
    else
        cboPS->SetText(text);
    cboPS->Edit()->deselect();
}

// The title is set only on entering an edit; it stays until ShowSchedule writes the schedule's own
// caption.
void TfraDailyDosing::SetEditing(bool editing) {
    FEditing = editing;
    if (editing) gbxDailyDosing->setTitle(kNewCaption);
    updateWidgets();
}

void TfraDailyDosing::updateWidgets() {
    // The day fields and the strength box are enabled in opposition, so the strength cannot change
    // under a half-typed schedule.
    for (int d = 0; d < 7; ++d) {
        edtCT[size_t(d)]->setEnabled(FEditing);
        edtCM[size_t(d)]->setEnabled(FEditing);
    }
    // The totals stay read-only; a screen reader reads them only from enabled fields.
    const bool totals = FEditing && ScreenReaderRunning();
    edtTotT->setEnabled(totals);
    edtTotM->setEnabled(totals);
    cboPS->setEnabled(!FEditing);
    btnDD->setText(FEditing ? kAcceptCaption : kChangeCaption);
    btnCanDose->setVisible(FEditing);
    const bool required = FSession.NewPatient;
    // Built from the plain caption each time, so repeated calls do not pile up marks and the
    // asterisk goes once the patient is no longer new.
    lblPS->setText(required ? kRequiredMark + kStrengthLabel : kStrengthLabel);
    // Every field a new patient must fill is yellow.
    if (required && !FStrengthMarked) {
        // FStrengthMarked lets this run once, however often the widgets are updated.
        cboPS->SetColor(Qt::yellow);
        FStrengthMarked = true;
    }
}
