/*
 * Paints the title, points and marks over a Qt chart and answers mouse and keyboard for them.
 * Painting and hit testing both call Arrange, which works out all places anew from the current
 * layout, so a tooltip finds a point where it was drawn and no cached places can go stale. Points
 * are passed around as indexes into FPoints, which is why new points reset the highlight. The
 * bottom ticks are kept instead, and are chosen again when the range or the plot area changes.
 */
#include "inrchartview.h"

#include "chartmarks.h"

#include <QAccessible>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QPainter>
#include <QToolTip>

namespace {
// Used both as the gap given to the mark layout and as the strip kept free beside the outermost
// date labels.
constexpr int kMarkGap = 4;
constexpr int kMarkPadding = 2;
// Added on each side when testing for a hit, so a 5 wide square answers over a width of 11.
constexpr int kHitSlack = 3;
const QColor kMarkBack(255, 255, 225);
const QColor kMarkBorder(128, 128, 128);

// Puts dates on the same millisecond scale as the x values of the points; the axis and the line
// must share it.
double Msecs(const QDateTime& when) {
    return double(when.toMSecsSinceEpoch());
}
} // namespace

// The squares of the points inside the chart and where their marks go, in scene coordinates.
struct TInrChartView::TArrangement {
    QRectF Bounds;
    // The four lists run in parallel: entry k of each describes one square. Since points off the
    // chart are skipped, k is not the point's own index: if points 0 and 1 are skipped, Index[0]
    // is 2.
    QList<int> Index; // the point of each square
    QList<QRectF> Squares;
    QList<QSizeF> Sizes; // of the marks
    QList<TMarkSpot> Spots;
};

TInrChartView::TInrChartView(QChart* chart, QWidget* parent)
    : QChartView(chart, parent)
    , FMargins(chart->margins()) {
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    // Besides resizing, a title that changes the top margin moves the plot area and so leads here
    // too.
    connect(chart, &QChart::plotAreaChanged, this, &TInrChartView::UpdateBottomTicks);
}

void TInrChartView::SetTitle(const QString& title) {
    FTitle = title;
    // The chart's own title is rich text and would fold the blanks; this view draws it plainly
    // in room kept free at the top.
    chart()->setTitle(QString());
    // Starts from the margins the chart had when the view was created, so repeated calls do not
    // add up. With a top margin of 4 and a title height of 14.2 the new top is 4 + 15 = 19; an
    // empty title brings back 4.
    QMargins margins = FMargins;
    if (!FTitle.isEmpty())
        margins.setTop(margins.top() + qCeil(QFontMetricsF(chart()->titleFont()).height()));
    chart()->setMargins(margins);
    setAccessibleName(FTitle);
    viewport()->update();
}

void TInrChartView::SetPoints(QLineSeries* series, const QList<TChartDrawPoint>& points) {
    FSeries = series;
    FPoints = points;
    // The old index would point into the replaced list.
    FHighlighted = -1;
    viewport()->update();
}

void TInrChartView::SetBottomAxis(QCategoryAxis* axis, const TBottomAxis& range) {
    FBottomAxis = axis;
    FBottomRange = range;
    // Forgetting the old ticks makes UpdateBottomTicks rewrite the categories for the new range;
    // equal ticks would otherwise end it early and leave the old start value on the axis.
    FTicks.clear();
    axis->setRange(Msecs(range.From), Msecs(range.To));
    UpdateBottomTicks();
}

void TInrChartView::UpdateBottomTicks() {
    if (!FBottomAxis) return;
    const QRectF plot = chart()->plotArea();
    const QRectF whole = chart()->rect();
    const QFontMetricsF metrics(FBottomAxis->labelsFont());
    TTickRequest request;
    request.From = FBottomRange.From;
    request.To = FBottomRange.To;
    request.Anchor = FBottomRange.Anchor;
    request.PlotWidth = plot.width();
    // Labels are centred on their ticks, so the outer ones may reach past the plot. This is the
    // room they have there: a plot starting 40 right of the chart's edge leaves 40 - 4 = 36.
    request.LeftRoom = qMax(0.0, plot.left() - whole.left() - kMarkGap);
    request.RightRoom = qMax(0.0, whole.right() - plot.right() - kMarkGap);
    request.Gap = metrics.height();
    // Refers to the local `metrics`, so it may be called only while this method runs.
    request.LabelWidth = [&metrics](const QString& text) {
        return metrics.horizontalAdvance(text);
    };
    const QList<TBottomTick> ticks = TBottomTicks::Choose(request);
    // New labels can change the plot area and so bring control back here; stopping on an unchanged
    // choice ends that round.
    if (ticks == FTicks && FBottomAxis->count() == ticks.size()) return;
    // Stored before the axis is touched, so a nested call compares with the new ticks.
    FTicks = ticks;
    for (const QString& label : FBottomAxis->categoriesLabels())
        FBottomAxis->remove(label);
    // Each category ends where its label stands; the first starts before every tick.
    FBottomAxis->setStartValue(Msecs(FBottomRange.From) - 1);
    // The axis accepts a category only if its label is new and its end lies after the previous
    // one, so the ticks must come in time order with distinct labels.
    for (const TBottomTick& tick : ticks)
        FBottomAxis->append(tick.Label, Msecs(tick.At));
    FBottomAxis->setRange(Msecs(FBottomRange.From), Msecs(FBottomRange.To));
}

QString TInrChartView::PointText(int index) const {
    if (index < 0 || index >= FPoints.size()) return {};
    // One call fills both places, so a percent sign followed by a digit in the mark is not taken
    // for a placeholder.
    return QStringLiteral("INR %1 on %2").arg(FPoints[index].Mark, FPoints[index].Label);
}

TInrChartView::TArrangement TInrChartView::Arrange() const {
    TArrangement a;
    QChart* c = chart();
    // Before SetPoints there is no series to map through; callers then get empty lists and draw or
    // find nothing.
    if (!c || !FSeries) return a;
    const QRectF whole = c->mapToScene(c->rect()).boundingRect();
    const QPointF plot = c->mapToScene(c->plotArea().topLeft());
    // Marks keep below the title and clear of the left axis's labels.
    a.Bounds = whole;
    if (!FTitle.isEmpty()) a.Bounds.setTop(TitleRect().bottom());
    a.Bounds.setLeft(plot.x());
    // Must be the font drawForeground paints the marks with, or the texts would not fit their
    // boxes.
    const QFontMetricsF metrics(font());
    for (int i = 0; i < FPoints.size(); ++i) {
        const TChartDrawPoint& p = FPoints[i];
        const QPointF at =
            c->mapToScene(c->mapToPosition(QPointF(double(p.Msecs), p.Value), FSeries));
        // A point above the chart (a clinic result over the fixed maximum) shows at its top edge.
        const QRectF square(at.x() - PointSize / 2.0, qMax(at.y(), plot.y()) - PointSize / 2.0,
                            PointSize, PointSize);
        // Tests against the whole chart, not the plot, so a point slightly outside the axis range
        // is kept.
        if (!whole.intersects(square)) continue;
        a.Index << i;
        a.Squares << square;
        a.Sizes << QSizeF(metrics.horizontalAdvance(p.Mark) + 2 * kMarkPadding, metrics.height());
    }
    a.Spots = TMarkLayout::Place(a.Squares, a.Sizes, a.Bounds, kMarkGap);
    return a;
}

QRectF TInrChartView::TitleRect() const {
    const QRectF bounds = chart()->mapToScene(chart()->rect()).boundingRect();
    // Uses the original margins, not the enlarged ones, and so covers the strip that SetTitle
    // added.
    return QRectF(bounds.left() + FMargins.left(), bounds.top() + FMargins.top(),
                  bounds.width() - FMargins.left() - FMargins.right(),
                  QFontMetricsF(chart()->titleFont()).height());
}

void TInrChartView::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    FDrawnMarks.clear();
    if (!chart()) return;
    painter->save();
    if (!FTitle.isEmpty()) {
        const QRectF title = TitleRect();
        const QFontMetricsF metrics(chart()->titleFont());
        painter->setFont(chart()->titleFont());
        painter->setPen(chart()->titleBrush().color());
        painter->drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
                          metrics.elidedText(FTitle, Qt::ElideRight, title.width()));
    }
    const TArrangement a = Arrange();
    painter->setFont(font());
    const auto drawMark = [painter](const QRectF& mark, const QString& text, const QColor& border) {
        painter->setPen(border);
        painter->setBrush(kMarkBack);
        painter->drawRect(mark);
        painter->setPen(Qt::black);
        painter->drawText(mark, Qt::AlignCenter, text);
    };
    // A position in the arrangement, not a point index. It stays -1 when the highlighted point
    // lies off the chart, and no ring is drawn.
    int highlighted = -1;
    for (int k = 0; k < a.Squares.size(); ++k) {
        painter->fillRect(a.Squares[k], Qt::black);
        if (a.Index[k] == FHighlighted) highlighted = k;
        if (a.Spots[k].Place == TMarkPlace::Dropped) continue;
        const QString& mark = FPoints[a.Index[k]].Mark;
        drawMark(a.Spots[k].Rect, mark, kMarkBorder);
        FDrawnMarks << mark;
    }
    // The highlighted point: a ring, and its mark in front, where it would stand alone.
    if (highlighted >= 0) {
        const QRectF square = a.Squares[highlighted];
        QRectF mark = a.Spots[highlighted].Rect;
        // A dropped mark has no rectangle, so it is placed again with its own square as the only
        // one to avoid. If that fails too, only the ring is drawn.
        if (mark.isNull())
            mark = TMarkLayout::Place({square}, {a.Sizes[highlighted]}, a.Bounds, kMarkGap)
                       .value(0)
                       .Rect;
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(palette().highlight().color(), 2));
        painter->drawRect(square.adjusted(-3, -3, 3, 3));
        if (!mark.isNull()) {
            drawMark(mark, FPoints[FHighlighted].Mark, Qt::black);
            // A highlighted mark that also had its own spot is now listed twice, once from the
            // loop and once from here.
            FDrawnMarks << FPoints[FHighlighted].Mark;
        }
    }
    painter->restore();
}

int TInrChartView::PointAt(const QPoint& viewportPos) const {
    const QPointF at = mapToScene(viewportPos);
    const TArrangement a = Arrange();
    int found = -1;
    double nearest = 0;
    for (int k = 0; k < a.Squares.size(); ++k) {
        const bool onSquare =
            a.Squares[k].adjusted(-kHitSlack, -kHitSlack, kHitSlack, kHitSlack).contains(at);
        // A hit on a mark counts for its point; a dropped mark's empty rectangle contains nothing.
        if (!onSquare && !a.Spots[k].Rect.contains(at)) continue;
        const QPointF d = a.Squares[k].center() - at;
        const double distance = QPointF::dotProduct(d, d);
        // Where hit areas overlap, the square with the nearest centre wins, even if the mouse is
        // on another point's mark. Squared distances are enough to compare: 2 against 4 away is 4
        // against 16. On a tie the earlier point stays.
        if (found < 0 || distance < nearest) {
            found = a.Index[k];
            nearest = distance;
        }
    }
    return found;
}

void TInrChartView::Highlight(int index) {
    if (index < 0 || index >= FPoints.size()) return;
    FHighlighted = index;
    viewport()->update();
    const QString text = PointText(index);
    // Set before the event is sent, so that a screen reader asking in response gets the new text.
    setAccessibleDescription(text);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
    const QPointF at = chart()->mapToScene(chart()->mapToPosition(
        QPointF(double(FPoints[index].Msecs), FPoints[index].Value), FSeries));
    QToolTip::showText(viewport()->mapToGlobal(mapFromScene(at)), text, viewport());
}

void TInrChartView::keyPressEvent(QKeyEvent* event) {
    const int last = int(FPoints.size()) - 1;
    // Highlight maps through the series, so without points or series the keys go to the base
    // class.
    if (last < 0 || !FSeries) return QChartView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Right:
        // Stops at the end instead of wrapping: with 5 points, Right goes 0, 1, 2, 3, 4 and then
        // stays at 4.
        Highlight(FHighlighted < 0 ? 0 : qMin(FHighlighted + 1, last));
        break;
    case Qt::Key_Left:
        Highlight(FHighlighted < 0 ? last : qMax(FHighlighted - 1, 0));
        break;
    case Qt::Key_Home:
        Highlight(0);
        break;
    case Qt::Key_End:
        Highlight(last);
        break;
    default:
        return QChartView::keyPressEvent(event);
    }
    event->accept();
}

bool TInrChartView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const int index = PointAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), PointText(index), viewport());
        else
            QToolTip::hideText();
        // Handled here even when no point is hit, so the base class does not show a tooltip of its
        // own.
        return true;
    }
    return QChartView::viewportEvent(event);
}

void TInrChartView::focusInEvent(QFocusEvent* event) {
    QChartView::focusInEvent(event);
    // Calling an empty std::function throws, so the view also works without a handler.
    if (OnEnter) OnEnter();
}
