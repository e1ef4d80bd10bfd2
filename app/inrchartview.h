#pragma once
// TInrChartView: the chart view of the INR chart. On top of the chart it draws the title as plain
// text (so "INR  (Goal: …)" keeps both blanks), each point as a small black square and its mark
// (the value texts): above the point, else below it, else left out, so that no mark covers
// another mark or a point (TMarkLayout). A point beyond the axis range still shows; above the
// axis maximum it sits at the plot's top edge. The dated ticks of the bottom axis follow the
// plot's width and the measured label texts (TBottomTicks) and are chosen again whenever the
// plot area changes, so labels never run together.
//
// Every value stays reachable, also one whose mark is left out: resting the mouse on a point or
// its mark shows "INR value on date" as a tooltip. With the focus, Right and Left move a
// highlighted point (Right starts at the first, Left at the last; Home and End jump to the
// ends): the point is ringed, its mark drawn in front of the others, its text shown as a tooltip
// and made the view's accessible description, announced as a description change. Focus-in is
// reported to the owner. User-interface thread only.

#include "chartseries.h"
#include "chartticks.h"

#include <QChartView>
#include <functional>

class QCategoryAxis;
class QLineSeries;
struct TMarkSpot;

class TInrChartView : public QChartView {
    Q_OBJECT
public:
    static constexpr int PointSize = 5;

    TInrChartView(QChart* chart, QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    const QString& Title() const { return FTitle; }
    void SetPoints(QLineSeries* series, const QList<TChartDrawPoint>& points);
    // The axis whose labels this view chooses, and its range.
    void SetBottomAxis(QCategoryAxis* axis, const TBottomAxis& range);

    // The marks drawn at the last paint, left to right, then the highlighted point's drawn in
    // front (tests read them).
    const QStringList& DrawnMarks() const { return FDrawnMarks; }
    const QList<TBottomTick>& BottomTicks() const { return FTicks; }
    int Highlighted() const { return FHighlighted; }
    // "INR " + the mark + " on " + the label; empty for no point.
    QString PointText(int index) const;
    // The point under a place in the viewport (its square or its drawn mark), or -1.
    int PointAt(const QPoint& viewportPos) const;

    std::function<void()> OnEnter;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct TArrangement;
    TArrangement Arrange() const;
    void Highlight(int index);
    void UpdateBottomTicks();
    QRectF TitleRect() const;

    QLineSeries* FSeries = nullptr;
    QList<TChartDrawPoint> FPoints;
    QString FTitle;
    QMargins FMargins;
    QCategoryAxis* FBottomAxis = nullptr;
    TBottomAxis FBottomRange;
    QList<TBottomTick> FTicks;
    int FHighlighted = -1;
    QStringList FDrawnMarks;
};
