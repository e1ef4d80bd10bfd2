#include "chartmarks.h"

namespace {

bool Clear(const QRectF& mark, const QList<QRectF>& points, const QList<TMarkSpot>& placed,
           const QRectF& bounds, double gap) {
    if (mark.top() < bounds.top() || mark.bottom() > bounds.bottom()) return false;
    for (const QRectF& point : points)
        if (point.intersects(mark)) return false;
    // Side by side marks keep the gap; one over the other may come as close as a pixel.
    const QRectF padded = mark.adjusted(-gap, -1, gap, 1);
    for (const TMarkSpot& spot : placed)
        if (spot.Place != TMarkPlace::Dropped && padded.intersects(spot.Rect)) return false;
    return true;
}

} // namespace

QList<TMarkSpot> TMarkLayout::Place(const QList<QRectF>& points, const QList<QSizeF>& sizes,
                                    const QRectF& bounds, double gap) {
    QList<TMarkSpot> placed;
    placed.reserve(points.size());
    for (qsizetype i = 0; i < points.size() && i < sizes.size(); ++i) {
        const QRectF& point = points[i];
        const QSizeF& size = sizes[i];
        // A mark wider than the bounds starts at their left edge.
        const double left = qMax(bounds.left(), qMin(point.center().x() - size.width() / 2,
                                                     bounds.right() - size.width()));
        QRectF above(QPointF(left, point.top() - gap - size.height()), size);
        above.moveTop(qMax(above.top(), bounds.top()));
        const QRectF below(QPointF(left, point.bottom() + gap), size);
        if (Clear(above, points, placed, bounds, gap))
            placed << TMarkSpot{TMarkPlace::Above, above};
        else if (Clear(below, points, placed, bounds, gap))
            placed << TMarkSpot{TMarkPlace::Below, below};
        else
            placed << TMarkSpot{};
    }
    return placed;
}
