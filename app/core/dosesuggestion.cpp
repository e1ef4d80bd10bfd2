/*
 * Turns an INR and the clinic's band table into a concrete week of tablets, or into a sentence
 * saying why there is none. SuggestDose goes through its refusals first, then makes a milligram
 * range from the band's percentages, lets ChooseWeekTotal pick a total in half tablets and
 * SpreadWeek lay it over the days, unless KeptWeek finds that the shown days already make that
 * total. EarlierInrs and LastEntryHoldsInr read the flowsheet for facts of the kind its input
 * carries, and SuggestionNoteLine later sets the suggestion against the doses entered. No state is
 * kept between calls.
 */
#include "dosesuggestion.h"

#include "datetext.h"
#include "dosingschedule.h"
#include "flowsheet.h"
#include "kxfn.h"
#include "scheduledisplay.h"
#include "visitentry.h"
#include "weeklychange.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Slack for binary rounding in the comparisons: 3.1 - 3.0 comes out slightly above 0.1, so without
// it an INR of 3.1 would miss a margin of 0.1 over a goal ending at 3.0.
constexpr double kEps = 1e-6;
const QChar kDash(0x2013); // en dash

// Tries the user's locale first and the C locale second, so "2.5" still reads under a decimal
// comma. Negative, infinite and not-a-number values count as unreadable.
std::optional<double> ReadInr(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(t, &ok);
    if (!ok) value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

// The sign is dropped because the verb in ChangeText carries the direction.
QString Percent(double value) {
    return QString::number(std::fabs(value));
}

QString Mg(double value) {
    return TScheduleDisplay::WeekTotalText(std::round(value * 100) / 100);
}

// "reduce weekly dose 5–15 %", "increase weekly dose 10 %", "no change".
QString ChangeText(double least, double most) {
    if (least == 0 && most == 0) return QStringLiteral("no change");
    const QString verb =
        most <= 0 ? QStringLiteral("reduce weekly dose ") : QStringLiteral("increase weekly dose ");
    // The smaller change is written first. For -15 to -5 the near end is -5 and the far end -15,
    // which gives "5–15"; for 5 to 10 the order is already right.
    const double near = most <= 0 ? most : least, far = most <= 0 ? least : most;
    const QString range = near == far ? Percent(near) : Percent(near) + kDash + Percent(far);
    return verb + range + QStringLiteral(" %");
}

QString HoldPhrase(int doses) {
    return QStringLiteral("hold %1 dose%2")
        .arg(doses)
        .arg(doses == 1 ? QString() : QStringLiteral("s"));
}

// The last `count` earlier results are numbers inside the goal.
bool StableBefore(const TGoalProtocol& goal, const QStringList& earlier, int count) {
    if (earlier.size() < count) return false;
    for (int i = 0; i < count; ++i) {
        // One unreadable result, such as "<1.0", breaks the run just as one outside the goal does.
        const auto inr = ReadInr(earlier[i]);
        if (!inr || *inr < goal.GoalLow - kEps || *inr > goal.GoalHigh + kEps) return false;
    }
    return true;
}

bool StableRuleApplies(const TGoalProtocol& goal, const TProtocolBand& band, double inr,
                       const QStringList& earlier) {
    // A band that holds doses overrides the stable rule, however small the deviation.
    if (!goal.Stable || band.HoldDoses > 0) return false;
    // Distance past the nearer limit. With goal 2.0-3.0, INR 3.4 gives 0.4, while 2.5 gives -0.5
    // and is turned away below because it is not outside at all.
    const double outside = inr < goal.GoalLow ? goal.GoalLow - inr : inr - goal.GoalHigh;
    if (outside <= kEps || outside > goal.Stable->Margin + kEps) return false;
    return StableBefore(goal, earlier, goal.Stable->Results);
}

// Piece n (from 1) of a line, as a view, reading only up to it.
QStringView LeadingPiece(const QString& line, int n) {
    // The view points into the line's own characters, so the line must outlive it. For "a^b^c" and
    // n = 2 the piece starts at 2 and ends before the caret at 3, giving "b"; a line with too few
    // pieces gives an empty view.
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        from = line.indexOf(u'^', from);
        if (from < 0) return {};
        ++from;
    }
    const qsizetype to = line.indexOf(u'^', from);
    return QStringView(line).mid(from, to < 0 ? line.size() - from : to - from);
}

// Half tablets that fit under the daily maximum: at 30 mg and 5 mg tablets, 30 * 2 / 5 = 12. The
// strength must be above zero, which SuggestDose checks before it gets here.
int MaxHalvesPerDay(double strength) {
    return int(std::floor(TDosingSchedule::DailyMaximumMg * 2 / strength + kEps));
}

} // namespace

double TWeekSchedule::WeekMg() const {
    double total = 0;
    for (int d = 0; d < 7; ++d)
        total += DayMg(d);
    return total;
}

QString TWeekSchedule::TabletText(int day) const {
    return TScheduleDisplay::PlainText(Tablets[size_t(day)]);
}

QString TDoseSuggestion::HoldText() const {
    if (HoldDoses <= 0) return {};
    QString text = HoldPhrase(HoldDoses);
    text[0] = text[0].toUpper();
    return text + QStringLiteral(", then give the new schedule.");
}

// Tries each total from one half tablet up to the weekly limit and keeps the best. For 29.75 to
// 33.25 mg with 5 mg tablets, both 30 and 32.5 mg lie inside; the middle is 31.5, so 32.5 mg wins
// (1.0 away against 1.5) and the result is 13 half tablets.
TChosenTotal ChooseWeekTotal(double leastMg, double mostMg, double currentMg, double strength) {
    const double half = strength / 2;
    // Seven full days is the ceiling, so SpreadWeek can share out whatever is chosen without a day
    // passing the maximum.
    const int most = 7 * MaxHalvesPerDay(strength);
    const double middle = (leastMg + mostMg) / 2;
    TChosenTotal best;
    double bestOff = 0, bestMiddle = 0, bestCurrent = 0;
    for (int k = 1; k <= most; ++k) {
        const double total = k * half;
        // Distance outside the range, 0 anywhere inside it.
        const double off = std::max({leastMg - total, total - mostMg, 0.0});
        const double fromMiddle = std::fabs(total - middle);
        const double fromCurrent = std::fabs(total - currentMg);
        // Ranked by distance from the range, then from its middle, then from the current dose.
        // HalfTablets is 0 only until the first candidate is taken, since k starts at 1.
        const bool better =
            best.HalfTablets == 0 || off < bestOff - kEps ||
            (std::fabs(off - bestOff) <= kEps &&
             (fromMiddle < bestMiddle - kEps ||
              (std::fabs(fromMiddle - bestMiddle) <= kEps && fromCurrent < bestCurrent - kEps)));
        // A full tie is not better, so the smaller total, met first, stays.
        if (!better) continue;
        best = {k, off <= kEps};
        bestOff = off;
        bestMiddle = fromMiddle;
        bestCurrent = fromCurrent;
    }
    return best;
}

TWeekSchedule SpreadWeek(int halfTablets, double strength) {
    TWeekSchedule week;
    week.Strength = strength;
    // 13 half tablets give base 1 and larger 6: every day starts at half a tablet and six days
    // gain another half. The formula below picks days 0, 1, 2, 4, 5 and 6, leaving Wednesday the
    // smaller one. When larger is 0 the loop with the division does not run.
    const int base = halfTablets / 7, larger = halfTablets % 7;
    for (int d = 0; d < 7; ++d)
        week.Tablets[size_t(d)] = base / 2.0;
    // The i-th larger day sits in the middle of the i-th of `larger` equal stretches of the week.
    for (int i = 0; i < larger; ++i)
        week.Tablets[size_t((2 * i + 1) * 7 / (2 * larger))] += 0.5;
    return week;
}

std::optional<TWeekSchedule> KeptWeek(const std::array<double, 7>& tablets, int halfTablets,
                                      double strength) {
    TWeekSchedule week;
    week.Strength = strength;
    int halves = 0;
    for (size_t d = 0; d < tablets.size(); ++d) {
        const double twice = tablets[d] * 2;
        // Doubling makes half tablets whole numbers: 1.5 becomes 3 and passes, 0.75 becomes 1.5
        // and is refused.
        if (twice < 0 || std::abs(twice - std::round(twice)) > kEps) return std::nullopt;
        if (tablets[d] * strength > TDosingSchedule::DailyMaximumMg + kEps) return std::nullopt;
        halves += int(std::lround(twice));
        week.Tablets[d] = tablets[d];
    }
    // Compared as whole counts, so no rounding of milligrams can make two different totals look
    // equal.
    if (halves != halfTablets) return std::nullopt;
    return week;
}

// The first refusal that applies supplies the message, so the order of the checks decides what the
// clinician reads. The later steps also rely on them: the goal, band and current dose are used
// without a further test.
TSuggestionResult SuggestDose(const TDoseProtocols& protocols, const TSuggestionInput& in) {
    using namespace DoseSuggestionText;
    const auto none = [](const QString& why) { return TSuggestionResult{std::nullopt, why}; };
    if (protocols.Empty())
        return none(protocols.Fault().isEmpty()
                        ? NoTable
                        : NoProtocol + protocols.Fault() + QStringLiteral(")."));
    if (in.NewPatient) return none(NewPatient);
    const auto change = WeeklyChange(0, in.LastWeeklyDose, false);
    if (!change) return none(NoDose);
    const QString inrText = in.Inr.trimmed();
    if (inrText.isEmpty()) return none(NoInr);
    // Tested before ReadInr, so that ">8.0" is explained as beyond the measured range and not as
    // text that is no number.
    if (inrText.contains(QLatin1Char('>')) || inrText.contains(QLatin1Char('<')))
        return none(QStringLiteral("No suggestion: INR %1 lies beyond the measured range, and "
                                   "the protocol needs a measured value.")
                        .arg(inrText));
    const auto inr = ReadInr(inrText);
    if (!inr)
        return none(QStringLiteral("No suggestion: INR \"%1\" is not a number.").arg(inrText));
    if (in.InrDosedAlready)
        return none(QStringLiteral("No suggestion: INR %1 was dosed at the last visit, and the "
                                   "protocol needs this visit's INR.")
                        .arg(inrText));
    const TGoalProtocol* goal = protocols.ForGoal(in.Goal);
    if (!goal)
        return none(QStringLiteral("No suggestion: the clinic's protocol has no table for goal "
                                   "\"%1\".")
                        .arg(in.Goal));
    // Written as a negation so that a not-a-number strength is refused too. ChooseWeekTotal
    // divides by it.
    if (!(in.PillStrength > 0)) return none(NoStrength);
    const TProtocolBand* band = goal->BandFor(*inr);
    if (!band)
        return none(
            QStringLiteral("No suggestion: no band of the protocol holds INR %1.").arg(inrText));

    TDoseSuggestion s;
    s.Band = *band;
    s.BandText = band->Inr.Text();
    s.CurrentMg = change->LastMg;
    s.Stable = StableRuleApplies(*goal, *band, *inr, in.EarlierInrs);
    // Under the stable rule both percentages are 0, so the range shrinks to the current dose
    // alone.
    s.LeastChange = s.Stable ? 0 : band->LeastChange;
    s.MostChange = s.Stable ? 0 : band->MostChange;
    // With 35 mg a week and -15 to -5 %, the limits are 29.75 and 33.25 mg.
    s.LeastMg = s.CurrentMg * (1 + s.LeastChange / 100);
    s.MostMg = s.CurrentMg * (1 + s.MostChange / 100);
    const TChosenTotal total = ChooseWeekTotal(s.LeastMg, s.MostMg, s.CurrentMg, in.PillStrength);
    s.Schedule = SpreadWeek(total.HalfTablets, in.PillStrength);
    // Only the arrangement can change here: KeptWeek insists on the total already chosen.
    if (in.ShownTablets)
        if (auto kept = KeptWeek(*in.ShownTablets, total.HalfTablets, in.PillStrength))
            s.Schedule = *kept;
    s.Nearest = !total.InRange;
    s.HoldDoses = s.Stable ? 0 : band->HoldDoses;
    s.Instruction = s.Stable ? QString() : band->Instruction;
    s.RecheckDays = s.Stable ? goal->Stable->RecheckDays : band->RecheckDays;
    s.Recheck = in.Today.addDays(s.RecheckDays);

    QString goalText = goal->Goal;
    // For display only; the lookup by goal text is already done. SuggestionNoteLine turns the dash
    // back into a hyphen.
    goalText.replace(QLatin1Char('-'), kDash);
    QString action = ChangeText(s.LeastChange, s.MostChange);
    if (s.Stable)
        action = QStringLiteral("one result slightly out of range after %1 in range: no change")
                     .arg(goal->Stable->Results);
    else if (s.HoldDoses > 0)
        action = HoldPhrase(s.HoldDoses) + QStringLiteral(", then ") + action;
    // The three texts are filled in by one call, so a percent sign inside one of them is not taken
    // for a place marker.
    s.Reason = QStringLiteral("INR %1 with goal %2: %3").arg(inrText, goalText, action);
    return {s, {}};
}

bool LastEntryHoldsInr(const TFlowsheet& flowsheet, const QString& shownInr,
                       const QString& shownDate) {
    const int last = flowsheet.LastEntryIndex();
    if (last < 0) return false;
    const QString line = flowsheet.FlowsheetEntries().value(last);
    const QDate shown = ReadDateText(shownDate);
    // The INRs are compared as trimmed text, so "2.5" and "2.50" differ. An empty INR or an
    // unreadable shown date never matches.
    return !shownInr.trimmed().isEmpty() &&
           PieceAt(line, u'^', 3).trimmed() == shownInr.trimmed() && shown.isValid() &&
           ReadDateText(PieceAt(line, u'^', 1).section(u'|', 1, 1)) == shown;
}

QStringList EarlierInrs(const TFlowsheet& flowsheet, const QString& shownInr,
                        const QString& shownDate, int count) {
    // Long histories hold thousands of entries: only each entry's number is read, and the INRs
    // of the latest few.
    const QStringList& entries = flowsheet.FlowsheetEntries();
    // -1 equals no index, so nothing is left out when the last entry holds another result.
    const int skipped =
        LastEntryHoldsInr(flowsheet, shownInr, shownDate) ? flowsheet.LastEntryIndex() : -1;
    QList<std::pair<int, int>> numbers; // entry number, index
    numbers.reserve(entries.size());
    // An entry number that does not read becomes 0 and sorts behind the positive ones.
    for (int e = 0; e < int(entries.size()); ++e)
        if (e != skipped) numbers.append({LeadingPiece(entries[e], 2).toInt(), e});
    // Latest means highest entry number, not position in the list; the stable sort keeps list
    // order among equal numbers.
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList inrs;
    for (const auto& [number, e] : numbers) {
        if (inrs.size() >= count) break;
        const QString inr = LeadingPiece(entries[e], 3).trimmed().toString();
        // Entries without an INR do not use up the count, so the search goes further back to fill
        // it.
        if (!inr.isEmpty()) inrs << inr;
    }
    return inrs;
}

QString SuggestionNoteLine(const TDoseSuggestion& s, const std::array<double, 7>& dayMg) {
    bool used = true;
    double entered = 0;
    for (int d = 0; d < 7; ++d) {
        entered += dayMg[size_t(d)];
        // Every day must match, not just the total: the same weekly milligrams on other days count
        // as overridden. The loop runs on after a mismatch because the sum entered is still
        // needed.
        if (std::fabs(dayMg[size_t(d)] - s.Schedule.DayMg(d)) > 1e-3) used = false;
    }
    // The note goes to the server in the workstation's code page: plain hyphens only.
    QString reason = s.Reason;
    reason.replace(kDash, QLatin1Char('-'));
    QString line = QStringLiteral("Dose suggestion (clinic protocol): ") + Mg(s.Schedule.WeekMg()) +
                   QStringLiteral(" mg/week");
    if (s.Nearest) line += QStringLiteral(" (nearest achievable)");
    line += QStringLiteral(", recheck ") + TVisitEntry::DateText(s.Recheck) + QStringLiteral(" (") +
            reason + QStringLiteral("): ");
    line +=
        used ? QStringLiteral("used.")
             : QStringLiteral("overridden, ") + Mg(entered) + QStringLiteral(" mg/week entered.");
    return line;
}
