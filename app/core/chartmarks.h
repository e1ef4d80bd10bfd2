#pragma once
// Where the INR chart puts the marks of its points: each mark, in the order given, goes above
// its point, else below it, else is left out, so that no mark comes closer than the gap sideways
// (a pixel up or down) to a mark placed before it and none covers a point. A mark keeps inside
// the bounds sideways; above, it moves down to the top edge when there is no room over its point
// (a point pinned to the top), below, it must end above the bottom edge. Plain geometry in one
// coordinate system.

#include <QList>
#include <QRectF>
#include <QSizeF>

enum class TMarkPlace { Above, Below, Dropped };

struct TMarkSpot {
    TMarkPlace Place = TMarkPlace::Dropped;
    QRectF Rect; // empty when dropped
};

class TMarkLayout {
public:
    // `points` and `sizes` run in parallel: the point squares and their marks' sizes.
    static QList<TMarkSpot> Place(const QList<QRectF>& points, const QList<QSizeF>& sizes,
                                  const QRectF& bounds, double gap);
};
