#pragma once
// TfraInrChart: the INR chart `chrtINR` of the Demographics page with its figures. The chart
// draws the session's merged series `serINR` (black line, small square points, a mark with the
// value texts at each point, points outside the axis range still drawn), the left axis 0 to 7
// (raised by outside results above 7), the bottom axis with dated ticks as many as its width
// holds, and the goal in the title (no goal band); TInrChartView keeps the marks legible and
// every value reachable. Beside it: percent in goal with "&Switch" (stable visits or all), the
// show rate, and the time in therapeutic range over the last 12 months, recomputed when the goal
// changes.
//
// The data and rules live in the session (TInrChart, TGoalFigures, TShowRate, TTimeInRange);
// "&Switch" asks the server again through the call layer (broker errors propagate). When a screen
// reader runs, the chart's focus and "&Switch" speak their texts. User-interface thread only; the
// session outlives the frame.

#include <QWidget>

class QChart;
class QChartView;
class QCategoryAxis;
class QGroupBox;
class QLabel;
class QLineSeries;
class QAreaSeries;
class QPushButton;
class QValueAxis;
class TPatientSession;
class TInrChartView;

class TfraInrChart : public QWidget {
    Q_OBJECT
public:
    TfraInrChart(TPatientSession& session, QWidget* parent = nullptr);

    // Draws the session's chart and figures (once, after start-up).
    void LoadFromSession();
    // The session's goal changed (TPatientSession::SetGoal): the title and the time in range
    // show the new goal, and the percent in goal, computed for the old one, is greyed out.
    void GoalChanged();

    // Handlers.
    void btnSwitchClick();
    void chrtINREnter();

private:
    void BuildWidgets();
    void DrawSeries();
    void updateWidgets();

    TPatientSession& FSession;

    QChart* FChart;
    TInrChartView* chrtINR;
    QLineSeries* serINR;
    QValueAxis* FLeftAxis;
    QCategoryAxis* FBottomAxis;

    QGroupBox* gbxPCgoal;
    QLabel* lblPCcount;
    QLabel* lblPCgoal;
    QPushButton* btnSwitch;
    QGroupBox* gbxShowRate;
    QLabel* lblSRcount;
    QLabel* lblShowRate;
    QGroupBox* gbxTTR;
    QLabel* lblTTRin;
    QLabel* lblTTRbelow;
    QLabel* lblTTRabove;
    QLabel* lblTTRused;
};
