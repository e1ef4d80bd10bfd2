/*
 * Turns a patient session and the completion's input into the ordered label and value rows of a
 * visit summary. Build makes the rows in one pass: the schedule is rebuilt from the input's
 * milligrams, and its weekly total then goes to ChangeText, which compares it with the last weekly
 * dose on the session's flowsheet. The small text helpers each word one row and store nothing.
 * Value and DoseChanged only search the finished rows, so they depend on the labels and the
 * emphasis mark that Build gave them.
 */
#include "visitsummary.h"

#include "dosingschedule.h"
#include "filinglist.h"
#include "patientsession.h"
#include "visitcompletion.h"
#include "weeklychange.h"

#include <QStringList>
#include <cmath>

namespace SummaryText {

// Days run from 0 for Sunday to 6 for Saturday; a number outside that range gives an empty label
// instead of reading past the table.
QString DayLabel(int day) {
    static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};
    return day < 0 || day > 6 ? QString() : QString::fromLatin1(names[day]);
}

} // namespace SummaryText

namespace {

using namespace SummaryText;

// The singular is kept for a value of exactly 1, so "1" gives "1 tablet" while "0.5" and "1.5"
// take "tablets".
QString TabletsText(const QString& tablets) {
    return tablets + (TScheduleDisplay::DayValue(tablets) == 1 ? QStringLiteral(" tablet")
                                                               : QStringLiteral(" tablets"));
}

QString DoseText(const QString& tablets, const QString& mg) {
    return TabletsText(tablets) + QStringLiteral(", ") + mg + QStringLiteral(" mg");
}

QString InrText(const TVisitEntry& entry, const TVisitCompletionInput& input) {
    // Without a shown INR there is no date or laboratory to add, so this returns first; visit code
    // 3 alone adds the missed appointment.
    if (entry.ShownInr.isEmpty())
        return entry.VisitCode == 3 ? NoInr + QStringLiteral(" (missed appointment)") : NoInr;
    QString text = entry.ShownInr + QStringLiteral(" on ") + FiledEntryDate(entry, input.DateDrawn);
    // The historical mark is tested first, so an entry with both marks reads as historical only.
    if (entry.HistoricalEntry)
        text += QStringLiteral(", historical entry from ") + input.LabLocation;
    else if (entry.OutsideLabEntered)
        text += QStringLiteral(", outside lab ") + input.LabLocation;
    return text;
}

// The weekly milligrams against the last visit's, the difference in milligrams before the
// percentage; `changed` tells whether the dose differs.
QString ChangeText(float weekMg, const TPatientSession& session, bool& changed) {
    // Set before the early return below, so the caller's flag has a value on every path.
    changed = false;
    const auto change =
        WeeklyChange(double(weekMg), LastWeeklyDose(session.Flowsheet), session.NewPatient);
    if (!change)
        return session.NewPatient ? QStringLiteral("New patient: no earlier weekly dose")
                                  : QStringLiteral("No weekly dose filed at the last visit");
    // Rounding hundredths absorbs the tiny error of a float total: 0.004 mg gives 0.4 and rounds
    // to 0, no change, while 0.006 mg gives 0.6 and rounds to 1, a change.
    const double difference = double(weekMg) - change->LastMg;
    // Day fields keep two decimals; less than that is no change.
    changed = std::round(std::fabs(difference) * 100) != 0;
    if (!changed)
        return QStringLiteral("No change from ") + TScheduleDisplay::WeekTotalText(change->LastMg) +
               QStringLiteral(" mg last visit");
    // Zero has already returned, so one of the two signs fits, and the amount is passed without
    // its own. For 38.5 against 35 the difference is 3.5, and the percentage part reads "+10 % vs
    // 35 mg last visit".
    const QString sign = difference > 0 ? QStringLiteral("+") : QStringLiteral("-");
    return sign + TScheduleDisplay::WeekTotalText(std::fabs(difference)) + QStringLiteral(" mg, ") +
           change->Text();
}

QString OrdersText(const TVisitCompletionInput& input, bool temporary) {
    const TOrdersToPlace orders = OrdersToPlace(input, temporary);
    QStringList placed;
    if (orders.Inr) placed << QStringLiteral("Local INR draw");
    if (orders.Cbc) placed << QStringLiteral("Local CBC");
    return placed.isEmpty() ? NoOrders : placed.join(QStringLiteral(", "));
}

QString VisitTypeText(TVisitType type) {
    // Without a default case, a compiler can warn when a new visit type is not handled here; None
    // leaves the switch and gives an empty text.
    switch (type) {
    case TVisitType::PhoneSimple:
        return QStringLiteral("Phone: simple");
    case TVisitType::PhoneComplex:
        return QStringLiteral("Phone: complex");
    case TVisitType::InitialOffice:
        return QStringLiteral("Visit: initial office");
    case TVisitType::SubsequentOffice:
        return QStringLiteral("Visit: subsequent office");
    case TVisitType::OrientationClass:
        return QStringLiteral("Visit: orientation class");
    case TVisitType::LetterSent:
        return QStringLiteral("Letter: letter sent");
    case TVisitType::None:
        break;
    }
    return QString();
}

} // namespace

TVisitSummary TVisitSummary::Build(const TPatientSession& session,
                                   const TVisitCompletionInput& input) {
    // Decides both the lab orders and the "Filing" row, so the two rows speak of the same kind of
    // save.
    const bool temporary = session.SaveMode == SaveModes::TempSave;
    const bool appointmentTimes = session.Clinic && session.Clinic->AppointmentTimeEnabled;
    TVisitSummary s;
    if (!session.PatientName.isEmpty()) s.Add(Patient, session.PatientName);
    s.Add(Inr, InrText(session.Entry, input));

    // The milligrams are what is filed; the tablets follow them at the strength filed with them.
    TScheduleFields fields;
    // Only milligrams and strength go in, so the tablet texts below come from the conversion: 7.5
    // mg at a strength of 5 mg is 1.5 tablets.
    fields.DayMg = input.DayMg;
    fields.PillStrength = float(input.PillStrength);
    TDosingSchedule schedule(fields);
    schedule.SumMg();
    schedule.MgToTablets();
    s.Add(Strength, TScheduleDisplay::PlainText(input.PillStrength) + QStringLiteral(" mg"));
    for (int d = 0; d < 7; ++d)
        s.Add(DayLabel(d),
              DoseText(schedule.DayText(TDayKind::Tablets, d), schedule.DayText(TDayKind::Mg, d)));
    QString total = DoseText(schedule.WeekTabletsText(), schedule.WeekMgText());
    // Not recording the total only adds this remark; the total and its change are still shown.
    if (!input.RecordWeeklyDose) total += QStringLiteral(" (total not recorded)");
    s.Add(WeeklyTotal, total);
    bool changed = false;
    // Kept apart from the Add call because `changed` is filled by ChangeText, and C++ does not fix
    // the order in which arguments of one call are evaluated.
    const QString change = ChangeText(schedule.WeekMg(), session, changed);
    s.Add(Change, change, changed);

    const QString draw =
        NextDrawTextFor(input.NextDraw, appointmentTimes,
                        input.AppointmentTime.toString(QStringLiteral("HH:mm")), input.Discharged);
    // An empty draw text stands for a discharged patient, so the row is never blank.
    s.Add(NextDraw, draw.isEmpty() ? Discharged : draw);
    s.Add(Orders, OrdersText(input, temporary));
    const QString location = session.Encounter.EncounterLocation;
    s.Add(Encounter, input.DoNotFile
                         ? NoEncounter
                         : VisitTypeText(input.VisitType) +
                               (location.isEmpty() ? QString() : QStringLiteral(", ") + location));
    s.Add(Kind, temporary ? TemporarySave : Complete);
    s.Add(Note, session.NoteId.isEmpty() ? NoNote : NoteSigned);
    return s;
}

// The match is exact and the first one wins; an absent row and a row with an empty value look the
// same to the caller.
QString TVisitSummary::Value(const QString& label) const {
    for (const TSummaryRow& r : FRows)
        if (r.Label == label) return r.Value;
    return QString();
}

// Build emphasises the change row alone, so any emphasised row means a changed dose; emphasising
// another row would alter this answer.
bool TVisitSummary::DoseChanged() const {
    for (const TSummaryRow& r : FRows)
        if (r.Emphasised) return true;
    return false;
}
