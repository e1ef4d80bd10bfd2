#pragma once
// The clinic's warfarin maintenance dosing protocol as the server answers it ("KXPL3 DOSEPROT"):
// per INR goal range a table of INR bands, each with a signed percentage range for the change of
// the weekly dose, the doses to hold first and the recheck interval, and the rule that keeps the
// dose for a single INR slightly outside the goal after stable results. Lines:
//   PROTOCOL^goal^name^sources
//   STABLE^goal^margin^results^recheck days
//   BAND^goal^interval^least %^most %^doses to hold^recheck days^instruction
// The interval is written "[2.0,3.0]", "(3.0,4.0)", "(9.0,inf)": a bracket includes its bound, a
// parenthesis excludes it. A goal's bands must cover every INR from 0 up exactly once, in order;
// an answer that breaks a rule is refused whole (a suggestion from a faulty table is worse than
// none). Plain values, no server access.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class TFilingCalls;

struct TInrInterval {
    double Low = 0, High = 0;
    bool LowIncluded = true, HighIncluded = false;
    bool Unbounded = false; // no upper bound
    bool Contains(double inr) const;
    // "below 1.5", "1.5 to below 2.0", "2.0–3.0", "above 3.0, below 4.0", "above 9.0".
    QString Text() const;
};

struct TProtocolBand {
    TInrInterval Inr;
    double LeastChange = 0, MostChange = 0; // signed percent, least <= most
    int HoldDoses = 0;
    int RecheckDays = 0;
    QString Instruction;
};

struct TStableRule {
    static constexpr int MostResults = 20;
    double Margin = 0;
    int Results = 0;
    int RecheckDays = 0;
};

struct TGoalProtocol {
    QString Goal; // as written, "2.0-3.0"
    double GoalLow = 0, GoalHigh = 0;
    QString Name, Sources;
    std::optional<TStableRule> Stable;
    QList<TProtocolBand> Bands;
    const TProtocolBand* BandFor(double inr) const;
};

// A goal text "2.0-3.0" (or "2-3") as its two limits; nullopt unless both read and low < high.
std::optional<std::pair<double, double>> GoalLimits(const QString& goal);

class TDoseProtocols {
public:
    // Reads the answer; Fault() says what was wrong (with the line) when it is refused, and then
    // no protocol is held.
    static TDoseProtocols Read(const QStringList& lines);
    const QString& Fault() const { return FFault; }
    bool Empty() const { return FGoals.isEmpty(); }
    const QList<TGoalProtocol>& Goals() const { return FGoals; }
    // The table for a goal text with the same limits; nullptr when the clinic has none.
    const TGoalProtocol* ForGoal(const QString& goal) const;

private:
    friend TDoseProtocols FetchDoseProtocols(TFilingCalls& calls);
    QList<TGoalProtocol> FGoals;
    QString FFault;
};

// "KXPL3 DOSEPROT" read into the protocol. A server that answers with an error gives a protocol
// whose fault is the error's message (the suggestion says so); a dropped connection goes on up.
TDoseProtocols FetchDoseProtocols(TFilingCalls& calls);
