/*
 * Splits the goal at "-" and orders its two limits, so "3-2" gives Low 2 and High 3, while "2"
 * alone gives a range with Valid false.
 */
#include "goalrange.h"

#include "kxfn.h"

#include <QLocale>
#include <cmath>
#include <optional>
#include <utility>

namespace {

std::optional<double> ReadLimit(const QString& piece) {
    const QString text = piece.trimmed();
    bool ok = false;
    double value = QLocale().toDouble(text, &ok);
    if (!ok) value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

} // namespace

TGoalRange ReadGoalRange(const QString& goal) {
    const auto low = ReadLimit(PieceAt(goal, u'-', 1));
    const auto high = ReadLimit(PieceAt(goal, u'-', 2));
    if (!low || !high) return {};
    TGoalRange range{true, *low, *high};
    if (range.Low > range.High) std::swap(range.Low, range.High);
    return range;
}
