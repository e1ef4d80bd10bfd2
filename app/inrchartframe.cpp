/*
 * Builds the INR panel and copies the session's results into it. The constructor creates the
 * widgets and fills in the figures, so texts show before any line is drawn; LoadFromSession then
 * adds the points and axis ranges. Only DrawSeries touches the line, while updateWidgets rewrites
 * the title and figures from the session, so a new goal or a press of the switch button leaves the
 * line as it is. The frame keeps no copy of the results, so the session must be up to date before
 * a refresh is called.
 */
#include "inrchartframe.h"

#include "chartseries.h"
#include "datetext.h"
#include "goalrange.h"
#include "inrchartview.h"
#include "named.h"
#include "patientsession.h"
#include "recordloader.h"
#include "screenreader.h"
#include "spokentext.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

// Expects a value already in percent, not a fraction: 62.54 gives "62.5%", with the decimal sign
// of the default locale.
QString Percent(double value) {
    return QLocale().toString(value, 'f', 1) + u'%';
}

} // namespace

TfraInrChart::TfraInrChart(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("fraInrChart"));
    // Must run before updateWidgets: the widget pointers have no value until they are assigned
    // here.
    BuildWidgets();
    updateWidgets();
}

void TfraInrChart::BuildWidgets() {
    FChart = new QChart;
    FChart->legend()->hide();
    FChart->setBackgroundRoundness(0);
    FChart->setMargins(QMargins(4, 4, 4, 4));

    serINR = Named<QLineSeries>("serINR");
    serINR->setPen(QPen(Qt::black, 1));
    // The chart's own point markers stay off because the view paints the squares itself.
    serINR->setPointsVisible(false);
    FChart->addSeries(serINR);

    FLeftAxis = new QValueAxis;
    // Dynamic ticks stand at the anchor plus whole steps of the interval, so raising the axis
    // maximum adds ticks instead of stretching their spacing. Labels are printed without decimals.
    FLeftAxis->setTickType(QValueAxis::TicksDynamic);
    FLeftAxis->setTickAnchor(TInrChart::AxisMinimum);
    FLeftAxis->setTickInterval(TInrChart::AxisIncrement);
    FLeftAxis->setLabelFormat(QStringLiteral("%.0f"));
    // Dated labels at ticks the chart view chooses for its width.
    FBottomAxis = new QCategoryAxis;
    // Puts each label at its category's end value instead of the middle of the category. The view
    // relies on this when it appends a tick with its moment as the end value.
    FBottomAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    FBottomAxis->setTruncateLabels(false);
    // The series and both axes must belong to the chart before attachAxis can join them. The chart
    // owns them from then on, and the view created below takes over the chart.
    FChart->addAxis(FLeftAxis, Qt::AlignLeft);
    FChart->addAxis(FBottomAxis, Qt::AlignBottom);
    serINR->attachAxis(FLeftAxis);
    serINR->attachAxis(FBottomAxis);

    chrtINR = Named<TInrChartView>("chrtINR", FChart, this);
    chrtINR->setMinimumSize(360, 220);
    chrtINR->OnEnter = [this] { chrtINREnter(); };

    gbxPCgoal = Named<QGroupBox>("gbxPCgoal", this);
    lblPCcount = Named<QLabel>("lblPCcount", gbxPCgoal);
    lblPCgoal = Named<QLabel>("lblPCgoal", gbxPCgoal);
    btnSwitch = Named<QPushButton>("btnSwitch", QStringLiteral("&Switch"), gbxPCgoal);
    connect(btnSwitch, &QPushButton::clicked, this, &TfraInrChart::btnSwitchClick);
    auto* pcLayout = new QGridLayout(gbxPCgoal);
    pcLayout->addWidget(lblPCcount, 0, 0);
    pcLayout->addWidget(lblPCgoal, 0, 1, Qt::AlignRight);
    pcLayout->addWidget(btnSwitch, 1, 0, 1, 2, Qt::AlignLeft);

    gbxTTR = Named<QGroupBox>("gbxTTR", QStringLiteral("Time in Therapeutic Range:"), this);
    gbxTTR->setToolTip(QStringLiteral(
        "Interpolated between INR values over the last 12 months; gaps over 56 days are left out"));
    lblTTRin = Named<QLabel>("lblTTRin", gbxTTR);
    lblTTRbelow = Named<QLabel>("lblTTRbelow", gbxTTR);
    lblTTRabove = Named<QLabel>("lblTTRabove", gbxTTR);
    lblTTRused = Named<QLabel>("lblTTRused", gbxTTR);
    auto* ttrLayout = new QVBoxLayout(gbxTTR);
    for (QLabel* l : {lblTTRin, lblTTRbelow, lblTTRabove, lblTTRused})
        ttrLayout->addWidget(l);

    gbxShowRate = Named<QGroupBox>("gbxShowRate", QStringLiteral("Show Rate:"), this);
    lblSRcount = Named<QLabel>("lblSRcount", gbxShowRate);
    lblShowRate = Named<QLabel>("lblShowRate", gbxShowRate);
    auto* srLayout = new QHBoxLayout(gbxShowRate);
    srLayout->addWidget(lblSRcount);
    srLayout->addWidget(lblShowRate, 0, Qt::AlignRight);

    auto* figures = new QVBoxLayout;
    figures->addWidget(gbxPCgoal);
    figures->addWidget(gbxTTR);
    figures->addWidget(gbxShowRate);
    figures->addStretch();

    // Only the chart has a stretch factor, so extra width goes to it and the figures column stays
    // narrow.
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(chrtINR, 1);
    frame->addLayout(figures);
}

void TfraInrChart::LoadFromSession() {
    DrawSeries();
    updateWidgets();
}

void TfraInrChart::GoalChanged() {
    updateWidgets();
}

void TfraInrChart::DrawSeries() {
    const QList<TChartDrawPoint> points = TChartSeries::DrawPoints(FSession.Chart);
    QList<QPointF> xy;
    xy.reserve(points.size());
    for (const auto& p : points)
        xy << QPointF(double(p.Msecs), p.Value);
    // Swaps the whole line in one step, so the chart is not updated once per point; an empty list
    // clears it.
    serINR->replace(xy);
    // The bottom axis is laid out from the note's date; text that gives no valid date falls back
    // to the computer's current date.
    QDate today = ReadDateText(FSession.NoteDate);
    if (!today.isValid()) today = QDate::currentDate();
    chrtINR->SetBottomAxis(FBottomAxis, TChartSeries::BottomAxis(points, today));
    FLeftAxis->setRange(TInrChart::AxisMinimum, FSession.Chart.AxisMaximum());
    // The view refers to points by their index and finds their places through this series, so it
    // must get the same list the line was made from.
    chrtINR->SetPoints(serINR, points);
}

void TfraInrChart::btnSwitchClick() {
    // Comes first because it can throw: the labels then keep their old texts and nothing is
    // spoken.
    TRecordLoader(FSession).SwitchGoalFigures();
    updateWidgets();
    if (ScreenReaderRunning())
        TSpokenText::Say(btnSwitch, FSession.GoalFigures.ScreenReaderTexts());
}

void TfraInrChart::chrtINREnter() {
    if (ScreenReaderRunning()) TSpokenText::Say(chrtINR, FSession.Chart.ScreenReaderTexts());
}

void TfraInrChart::updateWidgets() {
    chrtINR->SetTitle(FSession.Record.ChartTitle());
    const TGoalFigures& goal = FSession.GoalFigures;
    gbxPCgoal->setTitle(goal.Caption());
    gbxPCgoal->setToolTip(goal.Hint());
    lblPCcount->setText(goal.CountText());
    lblPCgoal->setText(goal.PercentText());
    // A figure computed for another goal is greyed out until asked again.
    lblPCgoal->setEnabled(!goal.Stale());
    lblPCcount->setEnabled(!goal.Stale());

    lblSRcount->setText(FSession.ShowRate.CountText);
    lblShowRate->setText(FSession.ShowRate.PercentText);

    const TTimeInRange& ttr = FSession.TimeInRange;
    // Picks the reason shown when there is no result. With 5 values and an unreadable goal it is
    // "No goal range"; with 1 value it is the not-enough text, whatever the goal.
    const bool noGoal = !ReadGoalRange(FSession.Record.Goal).Valid && ttr.ValuesUsed() >= 2;
    if (ttr.HasResult()) {
        lblTTRin->setText(QStringLiteral("In range: ") + Percent(ttr.PercentIn()));
        lblTTRbelow->setText(QStringLiteral("Below: ") + Percent(ttr.PercentBelow()));
        lblTTRabove->setText(QStringLiteral("Above: ") + Percent(ttr.PercentAbove()));
        lblTTRused->setText(QStringLiteral("%1 INR values, %2 days")
                                .arg(ttr.ValuesUsed())
                                .arg(qRound(ttr.DaysUsed())));
    } else {
        lblTTRin->setText(noGoal ? QStringLiteral("No goal range") : TimeInRangeText::NotEnough);
        lblTTRbelow->clear();
        lblTTRabove->clear();
        lblTTRused->clear();
    }
    // The first label stays visible without a result, since it then carries the reason.
    for (QLabel* l : {lblTTRbelow, lblTTRabove, lblTTRused})
        l->setVisible(ttr.HasResult());
}
