#include "inrchartview.h"

#include <QChart>
#include <QFontMetrics>
#include <QLineSeries>
#include <QPainter>

namespace {
constexpr int kMarkGap = 4;
constexpr int kMarkPadding = 2;
const QColor kMarkBack(255, 255, 225);
} // namespace

TInrChartView::TInrChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent) {
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
}

void TInrChartView::SetPoints(QLineSeries* series, const QList<TChartDrawPoint>& points) {
    FSeries = series;
    FPoints = points;
    viewport()->update();
}

void TInrChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    FDrawnMarks.clear();
    QChart* c = chart();
    if (!c || !FSeries) return;
    painter->save();
    const QRectF bounds = c->mapToScene(c->rect()).boundingRect();
    const QFontMetrics metrics(font());
    painter->setFont(font());
    QRectF previous;
    for (const TChartDrawPoint& p : FPoints) {
        const QPointF at = c->mapToScene(
            c->mapToPosition(QPointF(double(p.When.toMSecsSinceEpoch()), p.Value), FSeries));
        const QSizeF textSize(metrics.horizontalAdvance(p.Mark) + 2 * kMarkPadding,
                              metrics.height());
        // A point above the chart (a clinic result over the fixed maximum) shows at its top edge.
        const double top = bounds.top() + textSize.height() + kMarkGap + PointSize / 2.0;
        const QRectF square(at.x() - PointSize / 2.0, qMax(at.y(), top) - PointSize / 2.0,
                            PointSize, PointSize);
        if (!bounds.intersects(square)) continue;
        painter->fillRect(square, Qt::black);

        QRectF mark(
            QPointF(at.x() - textSize.width() / 2, square.top() - kMarkGap - textSize.height()),
            textSize);
        // Keep the mark inside the chart, also for a point above the axis maximum.
        mark.moveTop(qMax(mark.top(), bounds.top()));
        mark.moveLeft(qBound(bounds.left(), mark.left(), bounds.right() - mark.width()));
        if (!previous.isNull() && previous.adjusted(-kMarkGap, 0, kMarkGap, 0).intersects(mark))
            continue;
        painter->setPen(QColor(128, 128, 128));
        painter->setBrush(kMarkBack);
        painter->drawRect(mark);
        painter->setPen(Qt::black);
        painter->drawText(mark, Qt::AlignCenter, p.Mark);
        previous = mark;
        FDrawnMarks << p.Mark;
    }
    painter->restore();
}

void TInrChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    if (OnEnter) OnEnter();
}
