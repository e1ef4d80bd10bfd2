// The INR chart frame from captured "KXPL INR" and "KXPL1 OUTINR" answers: merged marks, the
// axis maximum, ascending points, the goal in the title and as a band, the figures beside the
// chart, the time in therapeutic range and the screen-reader texts.

#include "inrchartframe.h"
#include "inrchartview.h"
#include "screenreader.h"
#include "sessionfixture.h"
#include "spokentext.h"
#include "testboxes.h"
#include "testenv.h"

#include <QAreaSeries>
#include <QChart>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <QValueAxis>
#include <gtest/gtest.h>

namespace {

// The frame is tested without the main window or a server: a test fills the session by hand, calls
// Show() and reads the widgets. Points must be added before Show(), which loads them into the
// chart.
class InrChartFrameTest : public ::testing::Test {
protected:
    // The figures arrive as text with a caret: "72^25" is shown as 72% of 25 INR values and
    // "88^40" as 88% of 40 visits. The fixed note date keeps the one-year limit independent of
    // today's date.
    void SetUp() override {
        FSession.NoteDate = QStringLiteral("03/02/2026");
        FSession.Record.Goal = QStringLiteral("2.0-3.0");
        FSession.GoalFigures.Read(QStringLiteral("72^25"));
        FSession.ShowRate.Read(QStringLiteral("88^40"));
    }
    // Each call builds a new frame and destroys the former one, so pointers obtained from Find()
    // before a second Show() must not be used afterwards. Waiting for exposure makes the later
    // visibility checks and grabs meaningful.
    void Show() {
        FFrame = std::make_unique<TfraInrChart>(FSession);
        FFrame->resize(820, 360);
        FFrame->LoadFromSession();
        FFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FFrame.get()));
    }
    template <typename T> T* Find(const char* name) const {
        T* w = FFrame->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    TInrChartView* View() const { return Find<TInrChartView>("chrtINR"); }
    // The chart's series live in its scene, not below the frame.
    template <typename T> T* FindSeries(const char* name) const {
        for (QAbstractSeries* s : View()->chart()->series())
            if (s->objectName() == QLatin1String(name)) return qobject_cast<T*>(s);
        // A missing series is reported with its name, and null is returned; a test that uses the
        // result directly depends on the series being there.
        ADD_FAILURE() << name;
        return nullptr;
    }
    QLineSeries* Series() const { return FindSeries<QLineSeries>("serINR"); }
    // Takes the first vertical axis and expects it to be a value axis; its maximum is the figure
    // the axis test compares.
    double AxisMaximum() const {
        return qobject_cast<QValueAxis*>(View()->chart()->axes(Qt::Vertical).value(0))->max();
    }
    QStringList Marks() const {
        // Grabbing renders the frame, so the marks are asked for only after a paint has taken
        // place.
        FFrame->grab();
        return View()->DrawnMarks();
    }

    // Declared before the frame on purpose: members are destroyed in reverse order, so the session
    // outlives the frame that works on it.
    TPatientSession FSession;
    std::unique_ptr<TfraInrChart> FFrame;
};

TEST_F(InrChartFrameTest, EqualDateAndValueMergeIntoOneMarkedPoint) {
    // Walked last to first: the plain text comes first in the mark.
    FSession.Chart.AddInrPoints({QStringLiteral(">2.4^^01/05/2026^3260105.1"),
                                 QStringLiteral("2.4^^01/05/2026^3260105.1"),
                                 QStringLiteral("2.9^^12/22/2025^3251222.1")});
    Show();
    // Three lines give two points, since the two results of 01/05/2026 fall together although one
    // of them carries a ">".
    EXPECT_EQ(Series()->count(), 2);
    // The marks follow the dates, so December's 2.9 comes before January's merged pair, although
    // it was added last.
    EXPECT_EQ(Marks(), (QStringList{QStringLiteral("2.9"), QStringLiteral("2.4 / >2.4")}));
}

TEST_F(InrChartFrameTest, OnlyOutsideResultsAboveSevenRaiseTheAxis) {
    // The cases cover a clinic value that leaves the maximum at 7, an outside value that raises it
    // to exactly 8.2, the higher of two outside values, and ">9.5", which counts as 9.5. Note the
    // line formats: clinic lines put the written date before the numeric one, outside lines after
    // it.
    struct Case {
        QStringList Clinic, Outside;
        double Maximum;
    } cases[] = {
        {{QStringLiteral("8.2^^01/05/2026^3260105.1")}, {}, 7},
        {{}, {QStringLiteral("8.2^3260105.1^01/05/2026")}, 8.2},
        {{},
         {QStringLiteral("9.1^3260105.1^01/05/2026"), QStringLiteral("8.3^3260112.1^01/12/2026")},
         9.1},
        {{}, {QStringLiteral(">9.5^3260105.1^01/05/2026")}, 9.5},
    };
    for (const Case& c : cases) {
        // Without clearing, the points of one case would carry over and raise the axis in the
        // next.
        FSession.Chart.Clear();
        FSession.Chart.AddInrPoints(c.Clinic);
        FSession.Chart.AddOutsidePoints(c.Outside);
        Show();
        EXPECT_DOUBLE_EQ(AxisMaximum(), c.Maximum);
        // No case repeats a date with its value, so nothing merges and every line must appear as a
        // point.
        EXPECT_EQ(Series()->count(), c.Clinic.size() + c.Outside.size());
    }
    // The clinic's 8.2 above the axis still shows its point and mark.
    FSession.Chart.Clear();
    FSession.Chart.AddInrPoints({QStringLiteral("8.2^^01/05/2026^3260105.1")});
    Show();
    EXPECT_EQ(Marks(), QStringList{QStringLiteral("8.2")});
}

TEST_F(InrChartFrameTest, PointsAreDrawnInAscendingOrderOfTheirDates) {
    // Both lists are given out of order, and their dates interleave, so the order can come out
    // right only if the two kinds of result are sorted together.
    FSession.Chart.AddInrPoints(
        {QStringLiteral("2.1^^02/02/2026^3260202.1"), QStringLiteral("2.6^^01/05/2026^3260105.1")});
    FSession.Chart.AddOutsidePoints(
        {QStringLiteral("3.4^3260119.1^01/19/2026"), QStringLiteral("-1^3251201.1^12/01/2025")});
    Show();
    const QList<QPointF> points = Series()->points();
    ASSERT_EQ(points.size(), 4); // a negative outside value is plotted
    // The comparison is strict: each point must lie to the right of the one before it.
    for (int i = 1; i < points.size(); ++i)
        EXPECT_LT(points[i - 1].x(), points[i].x());
    // The ends confirm the sorting: -1 belongs to 12/01/2025, the earliest date, and 2.1 to
    // 02/02/2026, the latest.
    EXPECT_EQ(points.first().y(), -1);
    EXPECT_EQ(points.last().y(), 2.1);
}

TEST_F(InrChartFrameTest, TheGoalIsInTheTitleAndNoBandIsDrawn) {
    Show();
    EXPECT_EQ(View()->chart()->title(), u"INR  (Goal: 2.0-3.0)");
    EXPECT_EQ(View()->chart()->series().size(), 1); // the INR line only
    // SetGoal() changes the title at once, without the session being loaded again.
    FFrame->SetGoal(QStringLiteral("2.5-3.5"));
    EXPECT_EQ(View()->chart()->title(), u"INR  (Goal: 2.5-3.5)");
    // An empty goal removes the whole bracket, not just the figures in it.
    FFrame->SetGoal(QString());
    EXPECT_EQ(View()->chart()->title(), u"INR");
}

TEST_F(InrChartFrameTest, FiguresShowBesideTheChartAndGreyWhenTheGoalChanges) {
    Show();
    EXPECT_EQ(Find<QGroupBox>("gbxPCgoal")->title(), u"Percent in Goal (stable):");
    EXPECT_EQ(Find<QGroupBox>("gbxPCgoal")->toolTip(),
              u"Excludes visits in which the patient was considered COMPLEX");
    EXPECT_EQ(Find<QLabel>("lblPCgoal")->text(), u"72%");
    EXPECT_EQ(Find<QLabel>("lblPCcount")->text(), u"of 25 INR values:");
    EXPECT_EQ(Find<QLabel>("lblShowRate")->text(), u"88%");
    EXPECT_EQ(Find<QLabel>("lblSRcount")->text(), u"of 40 visits:");
    EXPECT_TRUE(Find<QLabel>("lblPCgoal")->isEnabled());
    // The 72% was supplied for the former goal and is not worked out anew, so it stays readable
    // but is greyed.
    FFrame->SetGoal(QStringLiteral("2.5-3.5"));
    EXPECT_FALSE(Find<QLabel>("lblPCgoal")->isEnabled());

    // An empty percentage with a count of 0 means that there are no visits to rate: the figure
    // reads "None" and the count line stays empty instead of showing "of 0 visits:".
    FSession.ShowRate.Read(QStringLiteral("^0"));
    Show();
    EXPECT_EQ(Find<QLabel>("lblShowRate")->text(), u"None");
    EXPECT_EQ(Find<QLabel>("lblSRcount")->text(), u"");
}

TEST_F(InrChartFrameTest, TimeInRangeFollowsTheGoal) {
    // 2.0 on 01/05, 3.0 on 02/04 (30 days, in 2.0-3.0), 4.0 on 02/14 (10 days above 3.0).
    FSession.Chart.AddInrPoints({QStringLiteral("4.0^^02/14/2026^3260214.1"),
                                 QStringLiteral("3.0^^02/04/2026^3260204.1"),
                                 QStringLiteral("2.0^^01/05/2026^3260105.1")});
    Show();
    // The value is taken to change evenly between two results. The first 30 of the 40 days lie
    // within 2.0-3.0, giving 75%, and the last 10 lie above it, giving 25%.
    EXPECT_EQ(Find<QLabel>("lblTTRin")->text(), u"In range: 75.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRbelow")->text(), u"Below: 0.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRabove")->text(), u"Above: 25.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRused")->text(), u"3 INR values, 40 days");
    // 2.5-3.5: 15 days below, 5 above.
    FFrame->SetGoal(QStringLiteral("2.5-3.5"));
    // The rise from 2.0 to 3.0 passes 2.5 after 15 of its 30 days, and the rise from 3.0 to 4.0
    // passes 3.5 after 5 of its 10. That leaves 15 + 5 = 20 of 40 days in range, 15 below (37.5%)
    // and 5 above (12.5%).
    EXPECT_EQ(Find<QLabel>("lblTTRin")->text(), u"In range: 50.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRbelow")->text(), u"Below: 37.5%");
    EXPECT_EQ(Find<QLabel>("lblTTRabove")->text(), u"Above: 12.5%");
}

TEST_F(InrChartFrameTest, FewerThanTwoValuesAreNotEnough) {
    // No value, one value, and two of which only one is recent enough to count: a period needs a
    // result at both ends, so none of them yields a percentage.
    for (const QStringList& lines :
         {QStringList{}, QStringList{QStringLiteral("2.4^^01/05/2026^3260105.1")},
          // over a year before the note date
          QStringList{QStringLiteral("2.4^^01/05/2026^3260105.1"),
                      QStringLiteral("2.2^^12/01/2024^3241201.1")}}) {
        FSession.Chart.Clear();
        FSession.Chart.AddInrPoints(lines);
        Show();
        EXPECT_EQ(Find<QLabel>("lblTTRin")->text(), u"Not enough INR values");
        // The line with the number of values and days is hidden altogether, not left empty; the
        // check relies on the frame having been shown.
        EXPECT_FALSE(Find<QLabel>("lblTTRused")->isVisible());
    }
}

TEST_F(InrChartFrameTest, AScreenReaderHearsThePointsWhenTheChartTakesTheFocus) {
    FSession.Chart.AddInrPoints({QStringLiteral("2.4^^01/05/2026^3260105.1")});
    Show();
    // The log is shared by the whole program, so anything spoken earlier must be dropped before
    // the exact comparison.
    TSpokenText::ClearLog();
    // Sets the answer by hand, so the result does not depend on whether a screen reader runs on
    // the test machine.
    SetScreenReaderRunningForTesting(false);
    FFrame->chrtINREnter();
    EXPECT_TRUE(TSpokenText::Log().isEmpty());
    SetScreenReaderRunningForTesting(true);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // The event is sent straight to the view, so the test exercises the view's own focus handling
    // without needing an active window.
    QCoreApplication::sendEvent(View(), &focusIn);
    EXPECT_EQ(
        TSpokenText::Log(),
        (QStringList{QStringLiteral("This chart plots INR as a function of time."),
                     QStringLiteral("The INR value was 2.4"), QStringLiteral("on 01/05/2026")}));
    // The description holds the last text spoken, so after the whole sequence it is the date.
    EXPECT_EQ(View()->accessibleDescription(), u"on 01/05/2026");
    TSpokenText::ClearLog();
    FSession.Chart.Clear();
    // The session is emptied without another Show(): the spoken texts come from the session's
    // present points, not from those drawn earlier. Entry 0 of the log is the introduction, so the
    // message is entry 1.
    FFrame->chrtINREnter();
    EXPECT_EQ(TSpokenText::Log().value(1), u"There are no INR values to report.");
    // Removes the override, which would otherwise stay in force for the tests that run after this
    // one.
    SetScreenReaderRunningForTesting(std::nullopt);
}

} // namespace
