#pragma once
// The next weekly dose the clinic's protocol suggests for this visit's INR: the band the INR
// falls in, the weekly milligram range the band's percentage change gives from the last filed
// weekly dose, a concrete schedule at the patient's one strength, the recheck date, the doses to
// hold and a one-line reason. When the protocol cannot answer, the reason says why instead.
// Never applied by itself: the window offers it, the clinician decides. Plain functions.
//
// The schedule is spread in half-tablet steps: every day gets the same number of half tablets or
// one more, the larger days spread evenly over the week, so no two days differ by more than half
// a tablet, and no day goes above the daily maximum. When no such schedule lands in the range,
// the achievable total nearest to it is suggested and flagged.

#include "doseprotocol.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TFlowsheet;

struct TSuggestionInput {
    QString Inr;            // as the last-INR panel shows it
    QString Goal;           // the record's goal text, "2.0-3.0"
    QString LastWeeklyDose; // the last filed entry's weekly dose as filed
    bool NewPatient = false;
    double PillStrength = 0; // mg per tablet in force
    QStringList EarlierInrs; // the filed INRs before this visit's, latest first
    // The shown INR is the last filed entry's own: that entry's dose already answered it.
    bool InrDosedAlready = false;
    QDate Today;
    // The tablets the day fields show, Sunday first: a suggested total equal to theirs keeps
    // their arrangement (no change means no day changes). Unset: none shown.
    std::optional<std::array<double, 7>> ShownTablets;
};

struct TWeekSchedule {
    double Strength = 0;
    std::array<double, 7> Tablets{}; // Sunday first, in halves
    double DayMg(int day) const { return Tablets[size_t(day)] * Strength; }
    double WeekMg() const;
    // The day's tablets as a day field takes them: "1", "1.5", "0".
    QString TabletText(int day) const;
};

struct TDoseSuggestion {
    TProtocolBand Band;
    QString BandText; // "above 3.0, below 4.0"
    double CurrentMg = 0;
    double LeastChange = 0, MostChange = 0; // signed percent
    double LeastMg = 0, MostMg = 0;
    TWeekSchedule Schedule;
    bool Nearest = false; // no half-tablet schedule lands in the range
    int HoldDoses = 0;
    QString Instruction;
    bool Stable = false; // kept by the rule for a single slightly-out-of-range INR
    int RecheckDays = 0;
    QDate Recheck;
    QString Reason; // "INR 3.4 with goal 2.0–3.0: reduce weekly dose 5–15 %"
    // "Hold 1 dose, then give the new schedule." or empty.
    QString HoldText() const;
};

struct TSuggestionResult {
    std::optional<TDoseSuggestion> Suggestion;
    QString NoSuggestion; // "No suggestion: ..." when there is none
};

TSuggestionResult SuggestDose(const TDoseProtocols& protocols, const TSuggestionInput& input);

// The total in half tablets for a weekly range at `strength`: inside the range, nearest its
// middle (ties: nearer the current dose, then the smaller); otherwise the achievable total
// nearest the range, `inRange` false. At least one half tablet a week.
struct TChosenTotal {
    int HalfTablets = 0;
    bool InRange = false;
};
TChosenTotal ChooseWeekTotal(double leastMg, double mostMg, double currentMg, double strength);
// `halfTablets` over the week as evenly as possible; the days with one half more spread evenly.
TWeekSchedule SpreadWeek(int halfTablets, double strength);
// The shown days when they are a schedule the suggestion could give (whole half tablets, no day
// above 30 mg) with this total; nullopt otherwise.
std::optional<TWeekSchedule> KeptWeek(const std::array<double, 7>& tablets, int halfTablets,
                                      double strength);

// The last filed entry (the highest entry number) holds the shown result: same INR and date.
bool LastEntryHoldsInr(const TFlowsheet& flowsheet, const QString& shownInr,
                       const QString& shownDate);
// The latest `count` filed INRs before the shown one, latest entry first; the last entry is left
// out when it holds the shown result itself.
QStringList EarlierInrs(const TFlowsheet& flowsheet, const QString& shownInr,
                        const QString& shownDate, int count = TStableRule::MostResults);

// The interim note's line: what was suggested, and "used" when the day fields hold the suggested
// milligrams, else "overridden" with the weekly dose entered.
QString SuggestionNoteLine(const TDoseSuggestion& suggestion, const std::array<double, 7>& dayMg);

namespace DoseSuggestionText {
inline const QString NoProtocol =
    QStringLiteral("No suggestion: the clinic's protocol could not be read (");
inline const QString NoTable =
    QStringLiteral("No suggestion: the clinic keeps no dose protocol on the server.");
inline const QString NewPatient =
    QStringLiteral("No suggestion: a new patient has no dose history to change from.");
inline const QString NoDose =
    QStringLiteral("No suggestion: no weekly dose has been filed to change from.");
inline const QString NoInr = QStringLiteral("No suggestion: there is no INR for this visit.");
inline const QString NoStrength =
    QStringLiteral("No suggestion: there is no pill strength to build a schedule with.");
} // namespace DoseSuggestionText
