/*
 * Parses the dosing protocols sent by the server into goals, each with INR bands and an optional
 * rule for stable patients, and finds the protocol for a goal and the band for an INR. Read is all
 * or nothing: a helper that meets a bad line throws EFault, and Read catches it, drops all goals
 * and keeps the message. Within a goal the bands must arrive in ascending order, as each is
 * checked against the one before. FetchDoseProtocols puts the server call in front and turns most
 * server errors into the same kind of empty result with a fault text.
 */
#include "doseprotocol.h"

#include "brokererrors.h"
#include "exceptions.h"
#include "filingcalls.h"
#include "rpcnames.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace {

// Bounds are parsed from decimal text, so they are compared with this slack and not for exact
// equality.
constexpr double kSame = 1e-9;
const QChar kDash(0x2013); // en dash

// Private to the parser: thrown by the helpers through Fail and caught in Read, so callers see the
// fault text and not the exception.
struct EFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// As it never returns, code after a failed check may rely on the check, such as the use of
// `limits` in Read.
[[noreturn]] void Fail(int line, const QString& why) {
    throw EFault(QStringLiteral("line %1: %2").arg(line).arg(why).toStdString());
}

// The C locale fixes the decimal point whatever the user's settings are. The isfinite test keeps
// infinity and NaN out of the later comparisons.
double Number(int line, const QString& text, const char* what) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        Fail(line, QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(what), text));
    return value;
}

int Whole(int line, const QString& text, const char* what, int least, int most) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < least || value > most)
        Fail(line, QStringLiteral("%1 \"%2\" is not a whole number from %3 to %4")
                       .arg(QLatin1String(what), text)
                       .arg(least)
                       .arg(most));
    return value;
}

TInrInterval Interval(int line, const QString& text) {
    const QString t = text.trimmed();
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // Five characters is the shortest valid form, as in "[2,3)". The size is tested first because
    // front() and back() need a text that is not empty.
    if (t.size() < 5 || comma < 0 || !QStringLiteral("[(").contains(t.front()) ||
        !QStringLiteral("])").contains(t.back()))
        Fail(line, QStringLiteral("interval \"%1\" is not written like [2.0,3.0)").arg(text));
    TInrInterval inr;
    inr.LowIncluded = t.front() == QLatin1Char('[');
    inr.HighIncluded = t.back() == QLatin1Char(']');
    inr.Low = Number(line, t.mid(1, comma - 1), "lower bound");
    // In "[2.0,3.0)" the comma is at index 4 and the size is 9, so 9 - 4 - 2 = 3 characters are
    // taken and the closing bracket is left out.
    const QString high = t.mid(comma + 1, t.size() - comma - 2).trimmed();
    // Has to be caught before Number, which refuses infinity. High is not set in this case, so
    // readers must look at Unbounded first.
    if (high == QLatin1String("inf")) {
        inr.Unbounded = true;
        if (inr.HighIncluded) Fail(line, QStringLiteral("an unbounded interval ends with \")\""));
    } else {
        inr.High = Number(line, high, "upper bound");
        if (inr.High <= inr.Low) Fail(line, QStringLiteral("interval \"%1\" is empty").arg(text));
    }
    if (inr.Low < 0) Fail(line, QStringLiteral("an INR is never below 0"));
    return inr;
}

// Each band starts where the one before ends, the shared bound in exactly one of them.
void CheckCover(int line, const TGoalProtocol& goal, const TInrInterval& next) {
    if (goal.Bands.isEmpty()) {
        if (next.Low != 0 || !next.LowIncluded)
            Fail(line, QStringLiteral("the first band of goal %1 starts at [0").arg(goal.Goal));
        return;
    }
    const TInrInterval& last = goal.Bands.last().Inr;
    // After "[0,2.0)" the next band must start with "[2.0", after "[0,2.0]" with "(2.0". Equal
    // flags would put 2.0 in both bands or in neither. Nothing may follow an unbounded band.
    if (last.Unbounded || std::fabs(last.High - next.Low) > kSame ||
        last.HighIncluded == next.LowIncluded)
        Fail(line, QStringLiteral("the band does not start where the one before ends"));
}

QString Bound(double value) {
    return QString::number(value, 'f', 1);
}

} // namespace

bool TInrInterval::Contains(double inr) const {
    const bool above = LowIncluded ? inr >= Low : inr > Low;
    const bool below = Unbounded || (HighIncluded ? inr <= High : inr < High);
    return above && below;
}

// Words the interval with one decimal: "[2.0,3.0]" is joined by the dash, "[0,1.5)" becomes "below
// 1.5", "[2.0,3.0)" becomes "2.0 to below 3.0" and "(3.0,4.0]" becomes "above 3.0, up to 4.0".
QString TInrInterval::Text() const {
    if (LowIncluded && HighIncluded && !Unbounded) return Bound(Low) + kDash + Bound(High);
    const bool fromZero = LowIncluded && Low == 0;
    QString low = fromZero      ? QString()
                  : LowIncluded ? Bound(Low)
                                : QStringLiteral("above ") + Bound(Low);
    if (Unbounded) return low;
    const QString high =
        (HighIncluded ? QStringLiteral("up to ") : QStringLiteral("below ")) + Bound(High);
    if (low.isEmpty()) return high;
    return low + (LowIncluded ? QStringLiteral(" to ") : QStringLiteral(", ")) + high;
}

// Bands accepted by Read meet without overlapping, so at most one matches; a negative INR gets
// nullptr. The pointer leads into Bands and is valid only while that list is unchanged.
const TProtocolBand* TGoalProtocol::BandFor(double inr) const {
    for (const TProtocolBand& band : Bands)
        if (band.Inr.Contains(inr)) return &band;
    return nullptr;
}

std::optional<std::pair<double, double>> GoalLimits(const QString& goal) {
    const QStringList parts = goal.split(QLatin1Char('-'));
    // A minus sign adds a part, so "-1-3" is refused here, as is a single number.
    if (parts.size() != 2) return std::nullopt;
    bool lowOk = false, highOk = false;
    const double low = QLocale::c().toDouble(parts[0].trimmed(), &lowOk);
    const double high = QLocale::c().toDouble(parts[1].trimmed(), &highOk);
    if (!lowOk || !highOk || !(low < high) || low < 0) return std::nullopt;
    return std::pair{low, high};
}

TDoseProtocols TDoseProtocols::Read(const QStringList& lines) {
    TDoseProtocols protocols;
    try {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Blank lines are skipped but still counted, so a fault names the line's position in
            // the server's reply, starting at 1.
            const int n = int(i) + 1;
            const QString& line = lines[i];
            if (line.trimmed().isEmpty()) continue;
            const QStringList p = line.split(QLatin1Char('^'));
            const QString kind = p[0].trimmed();
            const QString goalText = p.value(1).trimmed();
            // Looked up anew for each line, because appending to FGoals can move its elements. It
            // also lets the lines of several goals be mixed, as long as each goal's PROTOCOL comes
            // first.
            TGoalProtocol* goal = nullptr;
            for (TGoalProtocol& g : protocols.FGoals)
                if (g.Goal == goalText) goal = &g;
            if (kind == QLatin1String("PROTOCOL")) {
                if (goal) Fail(n, QStringLiteral("goal %1 has a second PROTOCOL").arg(goalText));
                const auto limits = GoalLimits(goalText);
                if (!limits) Fail(n, QStringLiteral("goal \"%1\" is not a range").arg(goalText));
                // value() yields an empty text for a field that is absent, so a PROTOCOL line may
                // end after the goal. The bands and the stable rule are filled in by later lines.
                protocols.FGoals.append({goalText,
                                         limits->first,
                                         limits->second,
                                         p.value(2),
                                         p.value(3),
                                         std::nullopt,
                                         {}});
                continue;
            }
            if (!goal) Fail(n, QStringLiteral("goal \"%1\" has no PROTOCOL before").arg(goalText));
            if (kind == QLatin1String("STABLE")) {
                // Checked before p[2] to p[4] are read, since indexing past the end of the list is
                // not allowed.
                if (p.size() < 5) Fail(n, QStringLiteral("STABLE needs 5 fields"));
                TStableRule rule{Number(n, p[2], "margin"),
                                 Whole(n, p[3], "results", 1, TStableRule::MostResults),
                                 Whole(n, p[4], "recheck days", 1, 91)};
                if (rule.Margin <= 0 || rule.Margin > 1)
                    Fail(n, QStringLiteral("the margin is above 0 and at most 1"));
                // A further STABLE line for the same goal replaces the rule.
                goal->Stable = rule;
            } else if (kind == QLatin1String("BAND")) {
                if (p.size() < 7) Fail(n, QStringLiteral("BAND needs at least 7 fields"));
                TProtocolBand band;
                band.Inr = Interval(n, p[2]);
                band.LeastChange = Number(n, p[3], "least change");
                band.MostChange = Number(n, p[4], "most change");
                // The changes are signed, so -10 to -5 passes and -5 to -10 is refused.
                if (band.LeastChange > band.MostChange || band.LeastChange < -50 ||
                    band.MostChange > 50)
                    Fail(n, QStringLiteral("the change runs from least to most within 50 %"));
                band.HoldDoses = Whole(n, p[5], "doses to hold", 0, 7);
                band.RecheckDays = Whole(n, p.value(6), "recheck days", 1, 91);
                // The instruction is free text and may itself contain "^", so the pieces from the
                // eighth on are joined again. Without them it is empty.
                band.Instruction = p.mid(7).join(QLatin1Char('^')).trimmed();
                // Must run before the append, as it takes the last band in the list for the
                // preceding one.
                CheckCover(n, *goal, band.Inr);
                goal->Bands.append(band);
            } else {
                Fail(n, QStringLiteral("\"%1\" is not PROTOCOL, STABLE or BAND").arg(kind));
            }
        }
        // Can be tested only after the last line, since a band may follow at any point. A goal
        // without bands fails too, and the fault carries the number of the last line.
        for (const TGoalProtocol& goal : protocols.FGoals)
            if (goal.Bands.isEmpty() || !goal.Bands.last().Inr.Unbounded)
                Fail(int(lines.size()),
                     QStringLiteral("the bands of goal %1 do not reach every INR").arg(goal.Goal));
    } catch (const EFault& fault) {
        // Goals read before the bad line are dropped as well, so a partly read protocol is never
        // used for dosing.
        protocols.FGoals.clear();
        protocols.FFault = QString::fromStdString(fault.what());
    }
    return protocols;
}

// Compares the limits as numbers, so "2-3" finds a goal written "2.0-3.0". The result points into
// this object and must not outlive it; an unreadable goal gives nullptr.
const TGoalProtocol* TDoseProtocols::ForGoal(const QString& goal) const {
    const auto limits = GoalLimits(goal);
    if (!limits) return nullptr;
    for (const TGoalProtocol& g : FGoals)
        if (std::fabs(g.GoalLow - limits->first) < kSame &&
            std::fabs(g.GoalHigh - limits->second) < kSame)
            return &g;
    return nullptr;
}

TDoseProtocols FetchDoseProtocols(TFilingCalls& calls) {
    try {
        return TDoseProtocols::Read(calls.Remote(Rpc::Kxpl3Doseprot, {}));
    } catch (const EBrokerError& e) {
        // A lost connection goes on to the caller. Other broker errors end here as a result
        // without goals, their message reduced to single blanks.
        if (IsDroppedConnection(e.Code, e.Action)) throw;
        TDoseProtocols none;
        none.FFault = e.Message().simplified();
        return none;
    }
}
