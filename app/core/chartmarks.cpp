#include "chartmarks.h"

#include <cmath>
#include <vector>

namespace {

// The rectangles of one kind (point squares or placed marks) by the cells of a grid over the
// bounds, so a test looks only at those near it. A rectangle is filed in every cell it touches;
// beyond the bounds, the cells at the edge take it. Two rectangles that overlap share a cell.
class TRectGrid {
public:
    TRectGrid(const QRectF& bounds, const QSizeF& cell, qsizetype expected)
        : FOrigin(bounds.topLeft())
        , FCell(cell) {
        // Enough cells to spread the rectangles, never more than a few per rectangle.
        const double limit = double(qMax<qsizetype>(16, 4 * expected));
        FColumns = Count(bounds.width() / cell.width(), limit);
        FRows = Count(bounds.height() / cell.height(), limit / FColumns);
        FCells.resize(size_t(FColumns) * size_t(FRows));
    }

    void Add(const QRectF& rect) {
        const int id = int(FRects.size());
        FRects.push_back(rect);
        const TSpan span = Span(rect);
        for (int row = span.Top; row <= span.Bottom; ++row)
            for (int column = span.Left; column <= span.Right; ++column)
                FCells[size_t(row) * size_t(FColumns) + size_t(column)].push_back(id);
    }

    // Whether `rect` meets a filed rectangle (QRectF::intersects).
    bool Meets(const QRectF& rect) const {
        const TSpan span = Span(rect);
        for (int row = span.Top; row <= span.Bottom; ++row)
            for (int column = span.Left; column <= span.Right; ++column)
                for (int id : FCells[size_t(row) * size_t(FColumns) + size_t(column)])
                    if (FRects[size_t(id)].intersects(rect)) return true;
        return false;
    }

private:
    struct TSpan {
        int Left = 0, Right = 0, Top = 0, Bottom = 0;
    };

    static int Count(double cells, double limit) {
        if (!(cells >= 1)) return 1;
        return int(qMax(1.0, std::ceil(qMin(cells, qMax(1.0, limit)))));
    }

    static int Index(double at, double origin, double size, int count) {
        const double index = std::floor((at - origin) / size);
        if (!(index >= 0)) return 0;
        return index >= count ? count - 1 : int(index);
    }

    // The cells `rect` touches; a rectangle without finite corners touches every cell.
    TSpan Span(const QRectF& rect) const {
        const double x1 = rect.left(), x2 = rect.right(), y1 = rect.top(), y2 = rect.bottom();
        if (!std::isfinite(x1) || !std::isfinite(x2) || !std::isfinite(y1) || !std::isfinite(y2))
            return {0, FColumns - 1, 0, FRows - 1};
        return {Index(qMin(x1, x2), FOrigin.x(), FCell.width(), FColumns),
                Index(qMax(x1, x2), FOrigin.x(), FCell.width(), FColumns),
                Index(qMin(y1, y2), FOrigin.y(), FCell.height(), FRows),
                Index(qMax(y1, y2), FOrigin.y(), FCell.height(), FRows)};
    }

    QPointF FOrigin;
    QSizeF FCell;
    int FColumns = 1, FRows = 1;
    std::vector<QRectF> FRects;
    std::vector<std::vector<int>> FCells;
};

// A cell about the size of an average mark with its gap.
QSizeF CellSize(const QList<QSizeF>& sizes, qsizetype count, double gap) {
    double width = 0, height = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::isfinite(sizes[i].width())) width += qAbs(sizes[i].width());
        if (std::isfinite(sizes[i].height())) height += qAbs(sizes[i].height());
    }
    const double n = double(qMax<qsizetype>(1, count));
    const double pad = std::isfinite(gap) ? qAbs(gap) : 0;
    return QSizeF(qMax(8.0, width / n + 2 * pad), qMax(8.0, height / n + 2));
}

bool Clear(const QRectF& mark, const TRectGrid& points, const TRectGrid& placed,
           const QRectF& bounds, double gap) {
    if (mark.top() < bounds.top() || mark.bottom() > bounds.bottom()) return false;
    if (points.Meets(mark)) return false;
    // Side by side marks keep the gap; one over the other may come as close as a pixel.
    return !placed.Meets(mark.adjusted(-gap, -1, gap, 1));
}

} // namespace

QList<TMarkSpot> TMarkLayout::Place(const QList<QRectF>& points, const QList<QSizeF>& sizes,
                                    const QRectF& bounds, double gap) {
    const qsizetype count = qMin(points.size(), sizes.size());
    const QSizeF cell = CellSize(sizes, count, gap);
    // Every point square counts, also one without a mark.
    TRectGrid squares(bounds, cell, points.size());
    for (const QRectF& point : points)
        squares.Add(point);
    TRectGrid marks(bounds, cell, count);
    QList<TMarkSpot> placed;
    placed.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QRectF& point = points[i];
        const QSizeF& size = sizes[i];
        // A mark wider than the bounds starts at their left edge.
        const double left = qMax(bounds.left(), qMin(point.center().x() - size.width() / 2,
                                                     bounds.right() - size.width()));
        QRectF above(QPointF(left, point.top() - gap - size.height()), size);
        above.moveTop(qMax(above.top(), bounds.top()));
        const QRectF below(QPointF(left, point.bottom() + gap), size);
        if (Clear(above, squares, marks, bounds, gap))
            placed << TMarkSpot{TMarkPlace::Above, above};
        else if (Clear(below, squares, marks, bounds, gap))
            placed << TMarkSpot{TMarkPlace::Below, below};
        else
            placed << TMarkSpot{};
        if (placed.last().Place != TMarkPlace::Dropped) marks.Add(placed.last().Rect);
    }
    return placed;
}
