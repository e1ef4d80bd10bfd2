// The INR chart frame from captured "KXPL INR" and "KXPL1 OUTINR" answers: merged marks, the
// axis maximum, ascending points at their horizontal values, the goal in the title, the figures
// beside the chart, the time in therapeutic range and the screen-reader texts; and legibility:
// bottom labels apart at any width, the title's two blanks, every value reachable by tooltip and
// keyboard. With PELLINOR_PAGE_SHOTS=DIR the legibility tests write their frames there as PNG.

#include "inrchartframe.h"
#include "inrchartview.h"
#include "screenreader.h"
#include "sessionfixture.h"
#include "spokentext.h"
#include "testboxes.h"
#include "testenv.h"

#include <QAccessible>
#include <QChart>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolTip>
#include <QValueAxis>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A "KXPL INR" line as the server writes it: the position is a day serial with the time.
QString InrLine(double value, const QDate& day, const QTime& time = QTime(10, 0)) {
    const double serial =
        double(QDate(1899, 12, 30).daysTo(day)) + time.msecsSinceStartOfDay() / 86400000.0;
    return QStringLiteral("%1^INR^%2^%3")
        .arg(QString::number(value, 'f', 1), day.toString(QStringLiteral("MM/dd/yyyy")),
             QString::number(serial, 'f', 6));
}

// A year of results every nine days, latest first, and a crowded week whose marks cannot all
// stand above their points.
QStringList YearOfResults() {
    QStringList lines;
    const QDate first(2025, 3, 3);
    for (int i = 0; i < 40; ++i)
        lines.prepend(InrLine(1.8 + (i * 7 % 13) / 10.0, first.addDays(i * 9)));
    for (int i = 0; i < 4; ++i)
        lines.prepend(InrLine(2.4, QDate(2026, 2, 2).addDays(i)));
    return lines;
}

// The bottom axis's visible labels as the chart drew them, in scene coordinates.
QList<std::pair<QString, QRectF>> BottomLabels(TInrChartView* view) {
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4}$"));
    QList<std::pair<QString, QRectF>> labels;
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (!text || !text->isVisible() || text->toPlainText().isEmpty()) continue;
        const QRectF at = text->sceneBoundingRect();
        if (at.top() < view->chart()->plotArea().bottom()) continue; // the left axis
        labels.append({text->toPlainText(), at});
    }
    for (const auto& [label, at] : labels)
        EXPECT_TRUE(date.match(label).hasMatch()) << label.toStdString(); // not cut short
    return labels;
}

void Shot(QWidget* widget, const QString& name) {
    const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    EXPECT_TRUE(widget->grab().save(dir + u'/' + name + QStringLiteral(".png")));
}

class InrChartFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSession.NoteDate = QStringLiteral("03/02/2026");
        FSession.Record.Goal = QStringLiteral("2.0-3.0");
        FSession.GoalFigures.Read(QStringLiteral("72^25"));
        FSession.ShowRate.Read(QStringLiteral("88^40"));
    }
    void Show() {
        // As start-up leaves it: the time in range over the points loaded.
        FSession.LoadTimeInRange(QDate(2026, 3, 2));
        FFrame = std::make_unique<TfraInrChart>(FSession);
        FFrame->resize(820, 360);
        FFrame->LoadFromSession();
        FFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FFrame.get()));
    }
    // The goal choice of the window: the session takes it, the frame shows it.
    void SetGoal(const QString& goal) {
        FSession.SetGoal(goal);
        FFrame->GoalChanged();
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
        ADD_FAILURE() << name;
        return nullptr;
    }
    QLineSeries* Series() const { return FindSeries<QLineSeries>("serINR"); }
    double AxisMaximum() const {
        return qobject_cast<QValueAxis*>(View()->chart()->axes(Qt::Vertical).value(0))->max();
    }
    QStringList Marks() const {
        FFrame->grab();
        return View()->DrawnMarks();
    }

    TPatientSession FSession;
    std::unique_ptr<TfraInrChart> FFrame;
};

TEST_F(InrChartFrameTest, EqualDateAndValueMergeIntoOneMarkedPoint) {
    // Walked last to first: the plain text comes first in the mark.
    FSession.Chart.AddInrPoints({QStringLiteral(">2.4^^01/05/2026^3260105.1"),
                                 QStringLiteral("2.4^^01/05/2026^3260105.1"),
                                 QStringLiteral("2.9^^12/22/2025^3251222.1")});
    Show();
    EXPECT_EQ(Series()->count(), 2);
    EXPECT_EQ(Marks(), (QStringList{QStringLiteral("2.9"), QStringLiteral("2.4 / >2.4")}));
}

TEST_F(InrChartFrameTest, OnlyOutsideResultsAboveSevenRaiseTheAxis) {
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
        FSession.Chart.Clear();
        FSession.Chart.AddInrPoints(c.Clinic);
        FSession.Chart.AddOutsidePoints(c.Outside);
        Show();
        EXPECT_DOUBLE_EQ(AxisMaximum(), c.Maximum);
        EXPECT_EQ(Series()->count(), c.Clinic.size() + c.Outside.size());
    }
    // The clinic's 8.2 above the axis still shows its point and mark.
    FSession.Chart.Clear();
    FSession.Chart.AddInrPoints({QStringLiteral("8.2^^01/05/2026^3260105.1")});
    Show();
    EXPECT_EQ(Marks(), QStringList{QStringLiteral("8.2")});
}

TEST_F(InrChartFrameTest, PointsAreDrawnInAscendingOrderOfTheirDates) {
    FSession.Chart.AddInrPoints(
        {QStringLiteral("2.1^^02/02/2026^3260202.1"), QStringLiteral("2.6^^01/05/2026^3260105.1")});
    FSession.Chart.AddOutsidePoints(
        {QStringLiteral("3.4^3260119.1^01/19/2026"), QStringLiteral("-1^3251201.1^12/01/2025")});
    Show();
    const QList<QPointF> points = Series()->points();
    ASSERT_EQ(points.size(), 4); // a negative outside value is plotted
    for (int i = 1; i < points.size(); ++i)
        EXPECT_LT(points[i - 1].x(), points[i].x());
    EXPECT_EQ(points.first().y(), -1);
    EXPECT_EQ(points.last().y(), 2.1);
}

TEST_F(InrChartFrameTest, TheGoalIsInTheTitleAndNoBandIsDrawn) {
    Show();
    EXPECT_EQ(View()->Title(), u"INR  (Goal: 2.0-3.0)");
    EXPECT_EQ(View()->chart()->series().size(), 1); // the INR line only
    SetGoal(QStringLiteral("2.5-3.5"));
    EXPECT_EQ(View()->Title(), u"INR  (Goal: 2.5-3.5)");
    SetGoal(QString());
    EXPECT_EQ(View()->Title(), u"INR");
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
    SetGoal(QStringLiteral("2.5-3.5"));
    EXPECT_FALSE(Find<QLabel>("lblPCgoal")->isEnabled());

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
    EXPECT_EQ(Find<QLabel>("lblTTRin")->text(), u"In range: 75.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRbelow")->text(), u"Below: 0.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRabove")->text(), u"Above: 25.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRused")->text(), u"3 INR values, 40 days");
    // 2.5-3.5: 15 days below, 5 above.
    SetGoal(QStringLiteral("2.5-3.5"));
    EXPECT_EQ(Find<QLabel>("lblTTRin")->text(), u"In range: 50.0%");
    EXPECT_EQ(Find<QLabel>("lblTTRbelow")->text(), u"Below: 37.5%");
    EXPECT_EQ(Find<QLabel>("lblTTRabove")->text(), u"Above: 12.5%");
}

TEST_F(InrChartFrameTest, FewerThanTwoValuesAreNotEnough) {
    for (const QStringList& lines :
         {QStringList{}, QStringList{QStringLiteral("2.4^^01/05/2026^3260105.1")},
          // over a year before the note date
          QStringList{QStringLiteral("2.4^^01/05/2026^3260105.1"),
                      QStringLiteral("2.2^^12/01/2024^3241201.1")}}) {
        FSession.Chart.Clear();
        FSession.Chart.AddInrPoints(lines);
        Show();
        EXPECT_EQ(Find<QLabel>("lblTTRin")->text(), u"Not enough INR values");
        EXPECT_FALSE(Find<QLabel>("lblTTRused")->isVisible());
    }
}

TEST_F(InrChartFrameTest, AScreenReaderHearsThePointsWhenTheChartTakesTheFocus) {
    FSession.Chart.AddInrPoints({QStringLiteral("2.4^^01/05/2026^3260105.1")});
    Show();
    TSpokenText::ClearLog();
    SetScreenReaderRunningForTesting(false);
    FFrame->chrtINREnter();
    EXPECT_TRUE(TSpokenText::Log().isEmpty());
    SetScreenReaderRunningForTesting(true);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(View(), &focusIn);
    EXPECT_EQ(
        TSpokenText::Log(),
        (QStringList{QStringLiteral("This chart plots INR as a function of time."),
                     QStringLiteral("The INR value was 2.4"), QStringLiteral("on 01/05/2026")}));
    EXPECT_EQ(View()->accessibleDescription(), u"on 01/05/2026");
    TSpokenText::ClearLog();
    FSession.Chart.Clear();
    FFrame->chrtINREnter();
    EXPECT_EQ(TSpokenText::Log().value(1), u"There are no INR values to report.");
    SetScreenReaderRunningForTesting(std::nullopt);
}

TEST_F(InrChartFrameTest, PointsSitAtTheirHorizontalValue) {
    const QDateTime afternoon(QDate(2026, 1, 5), QTime(14, 30));
    struct Case {
        QString Line;
        QDateTime When;
    } cases[] = {
        {QStringLiteral("2.4^INR^01/05/2026^46027.604167"), afternoon}, // a day serial
        {QStringLiteral("2.4^INR^01/05/2026^3260105.143"), afternoon},  // a server date number
        // The position, not the label, says where the point goes.
        {QStringLiteral("2.4^INR^01/05/2026^46028.25"), QDateTime(QDate(2026, 1, 6), QTime(6, 0))},
    };
    for (const Case& c : cases) {
        FSession.Chart.Clear();
        FSession.Chart.AddInrPoints({c.Line});
        Show();
        ASSERT_EQ(Series()->count(), 1);
        EXPECT_EQ(Series()->at(0).x(), double(c.When.toMSecsSinceEpoch())) << c.Line.toStdString();
    }
    // Two results of one day keep their order in time.
    FSession.Chart.Clear();
    FSession.Chart.AddInrPoints({InrLine(2.8, QDate(2026, 1, 5), QTime(16, 0)),
                                 InrLine(2.2, QDate(2026, 1, 5), QTime(8, 0))});
    Show();
    ASSERT_EQ(Series()->count(), 2);
    EXPECT_DOUBLE_EQ(Series()->at(1).x() - Series()->at(0).x(), 8 * 3600 * 1000.0);
}

TEST_F(InrChartFrameTest, BottomLabelsStayApartAndWholeAtAnyWidth) {
    FSession.Chart.AddInrPoints(YearOfResults());
    Show();
    qsizetype narrowCount = 0;
    // 560 is the frame with the chart at its least width, as "View Reminder" leaves it.
    for (int width : {560, 820, 1400}) {
        SCOPED_TRACE(width);
        FFrame->resize(width, 360);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        Shot(FFrame.get(), QStringLiteral("inrchart-%1").arg(width));
        const auto labels = BottomLabels(View());
        const QRectF visible = View()->mapToScene(View()->viewport()->rect()).boundingRect();
        EXPECT_GE(labels.size(), 3);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            EXPECT_TRUE(visible.contains(labels[i].second)) << labels[i].first.toStdString();
            for (qsizetype j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(labels[i].second.intersects(labels[j].second))
                    << labels[i].first.toStdString() << " and " << labels[j].first.toStdString();
        }
        if (width == 560) narrowCount = labels.size();
        if (width == 1400) {
            EXPECT_GT(labels.size(), narrowCount); // a wider chart shows more dates
        }
    }
}

TEST_F(InrChartFrameTest, TheTitleKeepsBothBlanks) {
    Show();
    const QImage image = View()->grab().toImage();
    const double ratio = image.devicePixelRatio();
    QChart* chart = View()->chart();
    const QRect plot = View()->mapFromScene(chart->mapToScene(chart->plotArea())).boundingRect();
    // The ink above the plot, between its sides (clear of the left axis labels).
    int left = image.width(), right = -1;
    for (int y = 0; y < (plot.top() - 2) * ratio; ++y)
        for (int x = int((plot.left() + 2) * ratio); x < (plot.right() - 2) * ratio; ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    ASSERT_GE(right, left);
    const double ink = (right - left + 1) / ratio;
    const QFontMetricsF metrics(chart->titleFont());
    const double both = metrics.tightBoundingRect(QStringLiteral("INR  (Goal: 2.0-3.0)")).width();
    const double one = metrics.tightBoundingRect(QStringLiteral("INR (Goal: 2.0-3.0)")).width();
    EXPECT_LT(qAbs(ink - both), qAbs(ink - one)) << ink << " " << both << " " << one;
}

TEST_F(InrChartFrameTest, AValueWithoutRoomForItsMarkIsReachableByTooltipAndKeyboard) {
    // A year wide, and four results on four days in a row: not every mark can stand.
    FSession.Chart.AddInrPoints({InrLine(2.9, QDate(2026, 12, 1)), InrLine(2.4, QDate(2026, 6, 4)),
                                 InrLine(2.3, QDate(2026, 6, 3)), InrLine(2.2, QDate(2026, 6, 2)),
                                 InrLine(2.1, QDate(2026, 6, 1)), InrLine(1.9, QDate(2026, 1, 5))});
    Show();
    const QStringList drawn = Marks();
    EXPECT_LT(drawn.size(), 6);
    EXPECT_FALSE(drawn.contains(u"2.3"_s)) << drawn.join(u' ').toStdString();

    // The mouse resting on the point.
    const auto viewportPos = [this](int index) {
        QChart* c = View()->chart();
        return View()->mapFromScene(c->mapToScene(c->mapToPosition(Series()->at(index), Series())));
    };
    const auto rest = [this](const QPoint& at) {
        QHelpEvent help(QEvent::ToolTip, at, View()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(View()->viewport(), &help);
    };
    rest(viewportPos(3));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), u"INR 2.3 on 06/03/2026");
    rest(viewportPos(5));
    EXPECT_EQ(QToolTip::text(), u"INR 2.9 on 12/01/2026");
    EXPECT_EQ(View()->PointAt(viewportPos(3) + QPoint(0, 60)), -1); // no point, no tooltip

    // The keyboard: Right from the first point on, Left back, End and Home.
    View()->setFocus();
    const auto description = [this] {
        return QAccessible::queryAccessibleInterface(View())->text(QAccessible::Description);
    };
    struct Step {
        Qt::Key Key;
        int Index;
        QString Text;
    } steps[] = {
        {Qt::Key_Right, 0, u"INR 1.9 on 01/05/2026"_s},
        {Qt::Key_Right, 1, u"INR 2.1 on 06/01/2026"_s},
        {Qt::Key_Right, 2, u"INR 2.2 on 06/02/2026"_s},
        {Qt::Key_Right, 3, u"INR 2.3 on 06/03/2026"_s},
        {Qt::Key_End, 5, u"INR 2.9 on 12/01/2026"_s},
        {Qt::Key_Right, 5, u"INR 2.9 on 12/01/2026"_s},
        {Qt::Key_Left, 4, u"INR 2.4 on 06/04/2026"_s},
        {Qt::Key_Home, 0, u"INR 1.9 on 01/05/2026"_s},
    };
    for (const Step& s : steps) {
        QTest::keyClick(View(), s.Key);
        EXPECT_EQ(View()->Highlighted(), s.Index);
        EXPECT_EQ(description(), s.Text);
        EXPECT_EQ(QToolTip::text(), s.Text);
    }
    // The highlighted point's mark is drawn in front, also where it had no room.
    QTest::keyClick(View(), Qt::Key_End);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(View(), Qt::Key_Left);
    ASSERT_EQ(View()->Highlighted(), 3);
    EXPECT_EQ(Marks().last(), u"2.3");
    Shot(FFrame.get(), QStringLiteral("inrchart-highlight"));
}

} // namespace
