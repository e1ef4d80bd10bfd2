// The INR chart at 1,000 and 10,000 points, timed in turn within one run (../interleaved.h).
// The answers have the server's shapes: "KXPL INR" latest first, with every tenth result sent
// twice (plain and with ">": one merged point), and one result in eight from an outside lab in
// "KXPL1 OUTINR", oldest first, some of them on the day and value of a clinic result.
//
// BM_ChartCore: the chart built from the answers (merging, ordering) and the points the frame
// draws with their marks. BM_ChartPage: the same through the Demographics page's chart frame, up
// to its painted picture (series, axes, mark layout). Both should cost about 10 × at 10 times the
// points: every point is read, put in order and drawn once. The page also has a cost of its own
// (the chart's frame, axes and ticks), timed without points and taken off for the marginal ratio,
// and the marks it draws are as many as the plot's area holds, not one per point (counted as
// marks_small and marks_large), so its ratio may come out below 10.

#include "../interleaved.h"
#include "chartseries.h"
#include "inrchart.h"
#include "inrchartframe.h"
#include "inrchartview.h"
#include "patientsession.h"

#include <QCoreApplication>
#include <QDate>
#include <QPixmap>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct TChartAnswers {
    QStringList Clinic, Outside;
};

// A day serial number with the time as the fraction, as "KXPL INR" sends it.
QString Serial(const QDate& day, int hour) {
    return QString::number(double(QDate(1899, 12, 30).daysTo(day)) + hour / 24.0, 'f', 6);
}

TChartAnswers ChartAnswers(int points) {
    TChartAnswers a;
    const QDate first(1990, 1, 1);
    for (int i = 0; i < points; ++i) {
        const QDate day = first.addDays(i);
        const QString value = QString::number(1.2 + (i * 37 % 41) / 10.0, 'f', 1);
        const QString date = day.toString(QStringLiteral("MM/dd/yyyy"));
        const QString x = Serial(day, 10);
        if (i % 8 == 7) {
            a.Outside << QStringLiteral("%1^%2^%3").arg(value, x, date);
            continue;
        }
        a.Clinic.prepend(QStringLiteral("%1^INR^%2^%3").arg(value, date, x));
        if (i % 10 == 3) a.Clinic.prepend(QStringLiteral(">%1^INR^%2^%3").arg(value, date, x));
        if (i % 16 == 5) a.Outside << QStringLiteral("%1^%2^%3").arg(value, x, date);
    }
    return a;
}

void BuildChart(TInrChart& chart, const TChartAnswers& answers) {
    chart.Clear();
    chart.AddInrPoints(answers.Clinic);
    chart.AddOutsidePoints(answers.Outside);
}

void BM_ChartCore(benchmark::State& state) {
    const TChartAnswers small = ChartAnswers(1000), large = ChartAnswers(10000);
    TInrChart chart;
    const auto task = [&chart](const TChartAnswers& answers) {
        return [&chart, &answers] {
            BuildChart(chart, answers);
            const QList<TChartDrawPoint> points = TChartSeries::DrawPoints(chart);
            benchmark::DoNotOptimize(points.size());
        };
    };
    Interleaved::Run(state, task(small), task(large), 10);
}
BENCHMARK(BM_ChartCore)->UseManualTime()->Iterations(21)->Unit(benchmark::kMillisecond);

// A chart frame as the Demographics page shows it, with its own session.
struct TPage {
    TPatientSession Session;
    std::unique_ptr<TfraInrChart> Frame;
    TPage() {
        Session.NoteDate = QStringLiteral("03/02/2026");
        Session.Record.Goal = QStringLiteral("2.0-3.0");
        Frame = std::make_unique<TfraInrChart>(Session);
        Frame->resize(820, 360);
        Frame->show();
    }
    void Draw(const TChartAnswers& answers) {
        BuildChart(Session.Chart, answers);
        Frame->LoadFromSession();
        QCoreApplication::sendPostedEvents();
        const QPixmap picture = Frame->grab();
        benchmark::DoNotOptimize(picture.cacheKey());
    }
    qsizetype DrawnMarks() const {
        return Frame->findChild<TInrChartView*>(QStringLiteral("chrtINR"))->DrawnMarks().size();
    }
};

void BM_ChartPage(benchmark::State& state) {
    const TChartAnswers none, small = ChartAnswers(1000), large = ChartAnswers(10000);
    TPage empty, smallPage, largePage;
    Interleaved::Run(
        state, [&] { smallPage.Draw(small); }, [&] { largePage.Draw(large); }, 10,
        [&] { empty.Draw(none); });
    // The marks that fit the plot: at most what its area holds, however many points there are.
    state.counters["marks_small"] = double(smallPage.DrawnMarks());
    state.counters["marks_large"] = double(largePage.DrawnMarks());
}
BENCHMARK(BM_ChartPage)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

} // namespace
