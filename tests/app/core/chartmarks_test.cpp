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

} // namespace
