/*
 * Shows a dose suggestion worked out from the session and the dosing frame, and on request types
 * it into that frame. The first showEvent fetches the protocols; without them Refresh and the
 * button do nothing. Refresh collects the current values in Input, has SuggestDose compute FResult
 * and lets Show render it. FResult is therefore what the user sees, and the button handler and
 * FillNoteInput both work from it.
 */
#include "dosesuggestionpanel.h"

#include "dailydosing.h"
#include "datetext.h"
#include "named.h"
#include "notetext.h"
#include "patientsession.h"
#include "scheduledisplay.h"
#include "visitentry.h"
#include "weeklychange.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Day 0 is Sunday, the same index that the schedule's tablets use.
constexpr std::array<const char*, 7> kDays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const QChar kDash(0x2013);

// Rounds to hundredths before formatting, so a sum such as 32.4999 is shown as 32.5.
QString Mg(double value) {
    return TScheduleDisplay::WeekTotalText(std::round(value * 100) / 100);
}

// Lists the seven days and adds up their tablets on the way: one tablet on five days and a half on
// two gives 6 tablets.
QString ScheduleText(const TWeekSchedule& week) {
    QStringList days;
    double tablets = 0;
    for (int d = 0; d < 7; ++d) {
        days << QString::fromLatin1(kDays[size_t(d)]) + QLatin1Char(' ') + week.TabletText(d);
        tablets += week.Tablets[size_t(d)];
    }
    return QStringLiteral("Tablets of %1 mg: %2 = %3 tablets, %4 mg")
        .arg(TScheduleDisplay::PlainText(week.Strength), days.join(QStringLiteral(", ")),
             TScheduleDisplay::PlainText(tablets), Mg(week.WeekMg()));
}

// The figures are compared exactly, so even a tiny difference counts as a new suggestion and stops
// the button from filling.
bool SameSuggestion(const TDoseSuggestion& a, const TDoseSuggestion& b) {
    return a.Reason == b.Reason && a.Schedule.Strength == b.Schedule.Strength &&
           a.Schedule.Tablets == b.Schedule.Tablets && a.Recheck == b.Recheck;
}

QLabel* WrappedLabel(const char* name, QWidget* parent) {
    auto* label = Named<QLabel>(name, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TfraDoseSuggestion::TfraDoseSuggestion(TPatientSession& session, TfraDailyDosing& dosing,
                                       TFilingCalls& calls, QWidget* parent)
    : QGroupBox(QStringLiteral("Dose suggestion (clinic protocol):"), parent)
    , FSession(session)
    , FDosing(dosing)
    , FCalls(calls) {
    setObjectName(QStringLiteral("gbxDoseSuggestion"));
    lblReason = WrappedLabel("lblSuggestReason", this);
    QFont bold = lblReason->font();
    bold.setBold(true);
    lblReason->setFont(bold);
    lblBand = WrappedLabel("lblSuggestBand", this);
    lblRange = WrappedLabel("lblSuggestRange", this);
    lblSchedule = WrappedLabel("lblSuggestSchedule", this);
    lblRecheck = WrappedLabel("lblSuggestRecheck", this);
    lblHold = WrappedLabel("lblSuggestHold", this);
    lblHold->setFont(bold);
    btnUseSuggestion =
        Named<QPushButton>("btnUseSuggestion", QStringLiteral("U&se suggestion"), this);
    // Stays disabled until Show has a suggestion to offer.
    btnUseSuggestion->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* label : {lblReason, lblBand, lblRange, lblSchedule, lblRecheck, lblHold})
        layout->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnUseSuggestion);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(btnUseSuggestion, &QPushButton::clicked, this,
            &TfraDoseSuggestion::btnUseSuggestionClick);
}

void TfraDoseSuggestion::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // Later showings reuse the protocols; while FProtocols is empty, another showing asks again.
    if (!FProtocols) FProtocols = FetchDoseProtocols(FCalls);
    Refresh();
}

// Reads everything afresh on each call. Strength and tablets come from the dosing frame, so
// changes made there count before anything is filed. Schedule() dereferences an optional, so the
// frame must hold a schedule by now.
TSuggestionInput TfraDoseSuggestion::Input() const {
    TSuggestionInput in;
    const TVisitEntry& entry = FSession.Entry;
    in.Inr = entry.ShownInr;
    in.Goal = FSession.Record.Goal;
    in.LastWeeklyDose = LastWeeklyDose(FSession.Flowsheet);
    in.NewPatient = FSession.NewPatient;
    in.PillStrength = double(FDosing.Schedule().PillStrength());
    in.EarlierInrs = EarlierInrs(FSession.Flowsheet, entry.ShownInr, entry.ShownInrDate);
    in.InrDosedAlready = LastEntryHoldsInr(FSession.Flowsheet, entry.ShownInr, entry.ShownInrDate);
    std::array<double, 7> shown{};
    for (int d = 0; d < 7; ++d)
        shown[size_t(d)] = double(FDosing.Schedule().DayTablets(d));
    in.ShownTablets = shown;
    in.Today = ReadDateText(FSession.NoteDate);
    // A note date that cannot be read falls back to the computer's current date.
    if (!in.Today.isValid()) in.Today = QDate::currentDate();
    return in;
}

void TfraDoseSuggestion::Refresh() {
    // Callers may refresh before the panel was ever shown; nothing happens until the protocols are
    // there.
    if (!FProtocols) return;
    FResult = SuggestDose(*FProtocols, Input());
    Show();
}

void TfraDoseSuggestion::Show() {
    const std::optional<TDoseSuggestion>& s = FResult.Suggestion;
    btnUseSuggestion->setEnabled(s.has_value());
    for (QLabel* label : {lblBand, lblRange, lblSchedule, lblRecheck, lblHold})
        label->setVisible(s.has_value());
    // Without a suggestion the reason label alone stays visible and says why.
    if (!s) {
        lblReason->setText(FResult.NoSuggestion);
        return;
    }
    lblReason->setText(s->Reason);
    lblBand->setText(QStringLiteral("INR band: ") + s->BandText);
    QString range = QStringLiteral("Weekly dose: ") + Mg(s->LeastMg);
    // Ends closer than a millionth count as one figure: 35 and 35 print one number, 33.25 and
    // 36.75 print both with a dash between.
    if (std::fabs(s->MostMg - s->LeastMg) > 1e-6) range += kDash + Mg(s->MostMg);
    range += QStringLiteral(" mg (last filed ") + Mg(s->CurrentMg) + QStringLiteral(" mg)");
    lblRange->setText(range);
    QString schedule = ScheduleText(s->Schedule);
    if (s->Nearest)
        schedule += QStringLiteral("\nNearest achievable: no schedule of half tablets at this "
                                   "strength lands in the range.");
    lblSchedule->setText(schedule);
    lblRecheck->setText(QStringLiteral("Recheck INR: ") + TVisitEntry::DateText(s->Recheck) +
                        QStringLiteral(" (in %1 days)").arg(s->RecheckDays));
    QStringList hold;
    if (!s->HoldText().isEmpty()) hold << s->HoldText();
    if (!s->Instruction.isEmpty()) hold << s->Instruction;
    lblHold->setText(hold.join(QLatin1Char(' ')));
    // Overrides the visibility set in the loop above, so a suggestion with neither hold text nor
    // instruction leaves no empty label.
    lblHold->setVisible(!hold.isEmpty());
}

void TfraDoseSuggestion::btnUseSuggestionClick() {
    if (!FProtocols) return;
    // This has to be a copy, because Refresh overwrites FResult; the reference taken afterwards
    // sees the new result.
    const std::optional<TDoseSuggestion> before = FResult.Suggestion;
    Refresh();
    const std::optional<TDoseSuggestion>& now = FResult.Suggestion;
    // What was shown is no longer what the entry gives: the new one is shown, nothing filled.
    if (!now || !before || !SameSuggestion(*before, *now)) return;
    // The texts are copied out before typing starts, so a Refresh during TypeDays could not change
    // them halfway.
    std::array<QString, 7> tablets;
    for (int d = 0; d < 7; ++d)
        tablets[size_t(d)] = now->Schedule.TabletText(d);
    FDosing.TypeDays(TDayKind::Tablets, tablets);
}

// Leaves the input untouched when there is no suggestion. The daily milligrams are those of the
// dosing frame as it stands, not of the suggestion, so the note line is given both.
void TfraDoseSuggestion::FillNoteInput(TNoteInput& input) const {
    if (!FResult.Suggestion) return;
    std::array<double, 7> dayMg{};
    for (int d = 0; d < 7; ++d)
        dayMg[size_t(d)] = double(FDosing.Schedule().DayMg(d));
    input.DoseSuggestion = SuggestionNoteLine(*FResult.Suggestion, dayMg);
}
