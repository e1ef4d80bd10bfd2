// Where the chart's marks go: above their point, else below, else left out; never over another
// mark or a point, never out of the bounds.

#include "chartmarks.h"

#include <gtest/gtest.h>

namespace {

constexpr double kGap = 4;
const QSizeF kMark(30, 14);
const QRectF kBounds(0, 0, 400, 200);

QRectF Square(double x, double y) {
    return QRectF(x - 2.5, y - 2.5, 5, 5);
}

TEST(ChartMarksTest, MarksGoAboveThenBelowThenAreLeftOut) {
    using P = TMarkPlace;
    struct Case {
        const char* Name;
        QList<QRectF> Points;
        QList<P> Expected;
    } cases[] = {
        {"apart", {Square(50, 100), Square(150, 100)}, {P::Above, P::Above}},
        // The second mark above would touch the first: it goes below.
        {"close", {Square(50, 100), Square(70, 100)}, {P::Above, P::Below}},
        // Three close: the third finds both places taken.
        {"crowded",
         {Square(50, 100), Square(65, 100), Square(80, 100)},
         {P::Above, P::Below, P::Dropped}},
        // Clear of the crowd, a mark stands above again.
        {"crowded then apart",
         {Square(50, 100), Square(65, 100), Square(80, 100), Square(140, 100)},
         {P::Above, P::Below, P::Dropped, P::Above}},
        // The mark above would cover the next point, higher up.
        {"over a point", {Square(50, 100), Square(55, 85)}, {P::Below, P::Above}},
        // At the top edge there is no room above, at the bottom none below.
        {"top edge", {Square(50, 2)}, {P::Below}},
        {"bottom edge", {Square(50, 195), Square(60, 195)}, {P::Above, P::Dropped}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QList<QSizeF> sizes(c.Points.size(), kMark);
        const QList<TMarkSpot> spots = TMarkLayout::Place(c.Points, sizes, kBounds, kGap);
        ASSERT_EQ(spots.size(), c.Points.size());
        QList<P> places;
        for (const TMarkSpot& s : spots)
            places << s.Place;
        EXPECT_EQ(places, c.Expected);
        for (qsizetype i = 0; i < spots.size(); ++i) {
            if (spots[i].Place == P::Dropped) {
                EXPECT_TRUE(spots[i].Rect.isNull());
                continue;
            }
            const QRectF& r = spots[i].Rect;
            EXPECT_EQ(r.size(), kMark);
            EXPECT_TRUE(kBounds.contains(r));
            EXPECT_EQ(spots[i].Place == P::Above, r.bottom() <= c.Points[i].top());
            for (const QRectF& point : c.Points)
                EXPECT_FALSE(point.intersects(r));
            for (qsizetype j = 0; j < i; ++j) {
                if (spots[j].Place == P::Dropped) continue;
                EXPECT_FALSE(r.adjusted(-kGap, -1, kGap, 1).intersects(spots[j].Rect));
            }
        }
    }
}

TEST(ChartMarksTest, MarksKeepInsideTheBoundsSideways) {
    const QList<TMarkSpot> spots =
        TMarkLayout::Place({Square(3, 100), Square(398, 100)}, {kMark, kMark}, kBounds, kGap);
    EXPECT_EQ(spots[0].Rect.left(), 0);
    EXPECT_EQ(spots[1].Rect.right(), 400);
    EXPECT_EQ(spots[0].Place, TMarkPlace::Above);
    EXPECT_EQ(spots[1].Place, TMarkPlace::Above);
}

// The rule read plainly: each mark against every point and every mark placed before it.
QList<TMarkSpot> EveryPair(const QList<QRectF>& points, const QList<QSizeF>& sizes,
                           const QRectF& bounds, double gap) {
    const auto clear = [&](const QRectF& mark, const QList<TMarkSpot>& placed) {
        if (mark.top() < bounds.top() || mark.bottom() > bounds.bottom()) return false;
        for (const QRectF& point : points)
            if (point.intersects(mark)) return false;
        for (const TMarkSpot& spot : placed)
            if (spot.Place != TMarkPlace::Dropped &&
                mark.adjusted(-gap, -1, gap, 1).intersects(spot.Rect))
                return false;
        return true;
    };
    QList<TMarkSpot> placed;
    for (qsizetype i = 0; i < points.size() && i < sizes.size(); ++i) {
        const double left = qMax(bounds.left(), qMin(points[i].center().x() - sizes[i].width() / 2,
                                                     bounds.right() - sizes[i].width()));
        QRectF above(QPointF(left, points[i].top() - gap - sizes[i].height()), sizes[i]);
        above.moveTop(qMax(above.top(), bounds.top()));
        const QRectF below(QPointF(left, points[i].bottom() + gap), sizes[i]);
        if (clear(above, placed))
            placed << TMarkSpot{TMarkPlace::Above, above};
        else if (clear(below, placed))
            placed << TMarkSpot{TMarkPlace::Below, below};
        else
            placed << TMarkSpot{};
    }
    return placed;
}

TEST(ChartMarksTest, ManyPointsGetTheMarksEveryPairWouldGive) {
    // Sparse to crowded, marks of several widths (one wider than the bounds), points beyond the
    // bounds on every side, and more points than marks.
    struct Case {
        const char* Name;
        int Points;
        double Spread; // how far beyond the bounds points may lie
    } cases[] = {{"sparse", 40, 0}, {"crowded", 300, 0}, {"beyond", 600, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        quint32 seed = 12345;
        const auto next = [&seed](double range) {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24) * range;
        };
        QList<QRectF> points;
        QList<QSizeF> sizes;
        for (int i = 0; i < c.Points; ++i) {
            points << Square(next(kBounds.width() + 2 * c.Spread) - c.Spread,
                             next(kBounds.height() + 2 * c.Spread) - c.Spread);
            if (i % 7 != 6) sizes << (i == 3 ? QSizeF(450, 14) : QSizeF(18 + next(40), 14));
        }
        const QList<TMarkSpot> expected = EveryPair(points, sizes, kBounds, kGap);
        const QList<TMarkSpot> spots = TMarkLayout::Place(points, sizes, kBounds, kGap);
        ASSERT_EQ(spots.size(), expected.size());
        int shown = 0;
        for (qsizetype i = 0; i < spots.size(); ++i) {
            EXPECT_EQ(spots[i].Place, expected[i].Place) << i;
            EXPECT_EQ(spots[i].Rect, expected[i].Rect) << i;
            shown += spots[i].Place != TMarkPlace::Dropped;
        }
        EXPECT_GT(shown, 0);
    }
}

} // namespace
