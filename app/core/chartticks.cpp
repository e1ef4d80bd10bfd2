/*
 * Finds the dates to label on a time axis by trying steps from narrow to wide and keeping the
 * first whose labels fit. Choose reduces the request to a first and a last day, StepDays lists one
 * step's days between them, and Place measures their labels and reports whether they clear one
 * another. The steps must stay in ascending order, because the search stops at the first fit and
 * treats the last entry as the fallback.
 */
#include "chartticks.h"

#include "inrchart.h"

#include <cmath>

namespace {

struct TStep {
    int Days = 0;
    int Months = 0;
    // A mean month (365.25 / 12 days) is enough here: the length only feeds Choose's rough
    // estimate, while StepDays counts real calendar months.
    double Length() const { return Days ? Days : Months * 30.4375; }
};

constexpr TStep kSteps[] = {{7, 0},  {14, 0}, {0, 1},   {0, 2},   {0, 3},   {0, 6},   {0, 12},
                            {0, 24}, {0, 60}, {0, 120}, {0, 240}, {0, 600}, {0, 1200}};

// The days of one step's ticks from `first` to `last`.
QList<QDate> StepDays(const TStep& step, const QDate& first, const QDate& last,
                      const QDate& anchor) {
    QList<QDate> days;
    if (step.Days) {
        const qint64 offset = anchor.daysTo(first);
        // Rounds up to the first multiple of the step on or after `first`, on either side of the
        // anchor. With a step of 7, an offset of 10 gives k = 2 (day 14), and an offset of -10
        // gives k = -1 (day -7).
        const qint64 k =
            offset >= 0 ? (offset + step.Days - 1) / step.Days : -(-offset / step.Days);
        for (QDate d = anchor.addDays(k * step.Days); d <= last; d = d.addDays(step.Days))
            days << d;
        return days;
    }
    // Months are counted from year 0, and a start after the 1st moves on to the next month. 15
    // March 2024 gives 24291, which is April; a 12-month step then adds 9 to reach 24300, January
    // 2025.
    int index = first.year() * 12 + first.month() - 1 + (first.day() == 1 ? 0 : 1);
    index += (step.Months - index % step.Months) % step.Months;
    for (;; index += step.Months) {
        const QDate d(index / 12, index % 12 + 1, 1);
        if (!d.isValid() || d > last) break;
        days << d;
    }
    return days;
}

struct TPlaced {
    TBottomTick Tick;
    double Left = 0, Right = 0;
};

// The ticks whose labels stay inside the room; `fits` tells whether no two of them come closer
// than the gap. With `thin`, a label too close to the one before is left out instead.
QList<TPlaced> Place(const TTickRequest& r, const QList<QDate>& days, bool thin, bool* fits) {
    const double span = double(r.From.msecsTo(r.To));
    QList<TPlaced> placed;
    *fits = true;
    for (const QDate& day : days) {
        const QDateTime at(day, QTime(0, 0));
        const QString label = day.toString(TInrChart::BottomDateFormat);
        const double x = double(r.From.msecsTo(at)) / span * r.PlotWidth;
        const double width = r.LabelWidth(label);
        const TPlaced p{{at, label}, x - width / 2, x + width / 2};
        if (p.Left < -r.LeftRoom || p.Right > r.PlotWidth + r.RightRoom) continue;
        // The gap is measured from the last label kept, so when thinning, a dropped label does not
        // push out the next one.
        if (!placed.isEmpty() && p.Left - placed.last().Right < r.Gap) {
            *fits = false;
            if (!thin) return placed;
            continue;
        }
        placed << p;
    }
    return placed;
}

} // namespace

QList<TBottomTick> TBottomTicks::Choose(const TTickRequest& request) {
    if (!request.LabelWidth || !request.From.isValid() || !(request.To > request.From) ||
        !(request.PlotWidth > 0))
        return {};
    QDate first = request.From.date();
    // Ticks stand at midnight, so a range that starts later in the day has its first possible tick
    // on the next day.
    if (QDateTime(first, QTime(0, 0)) < request.From) first = first.addDays(1);
    const QDate last = request.To.date();
    const QDate anchor = request.Anchor.isValid() ? request.Anchor : first;
    const double spanDays = double(request.From.msecsTo(request.To)) / 86400000.0;
    const double room = request.PlotWidth + request.LeftRoom + request.RightRoom;

    QList<TPlaced> placed;
    const qsizetype count = qsizetype(std::size(kSteps));
    for (qsizetype i = 0; i < count; ++i) {
        const TStep& step = kSteps[i];
        const bool widest = i + 1 == count;
        // So many ticks cannot fit however short their labels: skip without listing them.
        if (!widest && std::floor(spanDays / step.Length()) * request.Gap > room) continue;
        bool fits = false;
        placed = Place(request, StepDays(step, first, last, anchor), widest, &fits);
        if (fits) break;
    }
    QList<TBottomTick> ticks;
    ticks.reserve(placed.size());
    for (const TPlaced& p : placed)
        ticks << p.Tick;
    return ticks;
}
