#pragma once
// TInrChartView: the chart view of the INR chart. On top of the chart it draws each point as a
// small black square and its mark (the value texts) above it, also where the point lies beyond
// the axis range, so a result above the axis maximum still shows; a mark that would overlap the
// one drawn before it is left out, so a long history stays readable. Focus-in is reported to
// the owner. User-interface thread only.

#include "chartseries.h"

#include <QChartView>
#include <functional>

class QLineSeries;

class TInrChartView : public QChartView {
    Q_OBJECT
public:
    static constexpr int PointSize = 5;

    TInrChartView(QChart* chart, QWidget* parent = nullptr);

    void SetPoints(QLineSeries* series, const QList<TChartDrawPoint>& points);
    // The marks drawn at the last paint, left to right (tests read them).
    const QStringList& DrawnMarks() const { return FDrawnMarks; }

    std::function<void()> OnEnter;

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QLineSeries* FSeries = nullptr;
    QList<TChartDrawPoint> FPoints;
    QStringList FDrawnMarks;
};
