// The inactivity timer: which input counts, what an expiry does with the condition, the
// warning and the action, that activity during the warning does not restart it, and that it
// does not run out while a call waits for the server.

#include "brokerhooks.h"
#include "exceptions.h"
#include "frmtimeout.h"
#include "inactivitytimer.h"
#include "modalrunner.h"
#include "qjnwinsock.h"
#include "testenv.h"
#include "timeoutrules.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

class InactivityTimerTest : public ::testing::Test {
protected:
    void TearDown() override { StopTimeoutTimer(); }
    void Start(std::function<bool()> condition = {}) {
        StartTimeoutTimer([this] { ++FActions; }, std::move(condition));
        ASSERT_TRUE(TimeoutTimer());
    }
    TModalScript FDialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
    int FActions = 0;
};

TEST(ActivityEventsTest, KeyReleasesAndButtonsCountMovesDoNot) {
    const QPointF at(5, 5);
    struct Case {
        std::unique_ptr<QEvent> Event;
        bool Counts;
    };
    std::vector<Case> cases;
    cases.push_back(
        {std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier), true});
    cases.push_back(
        {std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier), true});
    cases.push_back(
        {std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier), false});
    for (QEvent::Type t :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick})
        cases.push_back({std::make_unique<QMouseEvent>(t, at, at, Qt::LeftButton, Qt::LeftButton,
                                                       Qt::NoModifier),
                         true});
    cases.push_back({std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, at, at, Qt::XButton1,
                                                   Qt::XButton1, Qt::NoModifier),
                     true});
    cases.push_back({std::make_unique<QWheelEvent>(at, at, QPoint(), QPoint(0, 120), Qt::NoButton,
                                                   Qt::NoModifier, Qt::NoScrollPhase, false),
                     true});
    cases.push_back({std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton,
                                                   Qt::NoButton, Qt::NoModifier),
                     false});
    cases.push_back({std::make_unique<QMouseEvent>(QEvent::MouseMove, at, at, Qt::NoButton,
                                                   Qt::LeftButton, Qt::NoModifier),
                     false});
    cases.push_back({std::make_unique<QEvent>(QEvent::HoverMove), false});
    cases.push_back({std::make_unique<QEvent>(QEvent::Paint), false});
    for (const Case& c : cases)
        EXPECT_EQ(IsActivityEvent(*c.Event), c.Counts) << int(c.Event->type());
}

TEST_F(InactivityTimerTest, StartsWithTwoMinutesOnce) {
    Start();
    TACTimeoutTimer* first = TimeoutTimer();
    EXPECT_EQ(first->Interval(), 120000u);
    EXPECT_TRUE(first->IsRunning());
    StartTimeoutTimer({}, {});
    EXPECT_EQ(TimeoutTimer(), first);
    SetTimeoutInterval(TimeoutRules::IntervalMs(300));
    EXPECT_EQ(first->Interval(), 300000u);
    EXPECT_TRUE(first->IsRunning());
    StopTimeoutTimer();
    EXPECT_EQ(TimeoutTimer(), nullptr);
    SetTimeoutInterval(1000); // nothing to set: no crash
    ResetTimeout();
}

TEST_F(InactivityTimerTest, AKeyReleasePostponesAMouseMoveDoesNot) {
    QLineEdit edit;
    edit.show();
    Start();
    TACTimeoutTimer* timer = TimeoutTimer();

    int before = timer->RestartCount();
    QTest::mouseMove(&edit, QPoint(10, 5));
    QTest::mouseMove(&edit, QPoint(20, 8));
    QTest::keyPress(&edit, Qt::Key_A);
    EXPECT_EQ(timer->RestartCount(), before);

    QTest::keyRelease(&edit, Qt::Key_A);
    EXPECT_GT(timer->RestartCount(), before);
    before = timer->RestartCount();
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_GT(timer->RestartCount(), before);
    EXPECT_TRUE(timer->IsRunning());

    StopTimeoutTimer();
    QTest::keyRelease(&edit, Qt::Key_A); // no longer watched: nothing happens
}

TEST_F(InactivityTimerTest, DuringStartUpTheTimeOutSkipsTheWarning) {
    int progress = 50;
    Start([&progress] { return TimeoutRules::TimeoutCondition(progress); });
    TimeoutTimer()->Expire(); // FDialogs expects no dialog: a warning would fail the test
    EXPECT_TRUE(TimedOut());
    EXPECT_EQ(FActions, 1);
    EXPECT_FALSE(TimeoutTimer()->IsRunning());
}

// The desktop side of a call's wait: the window's events go on (timers included) for `waitFor`,
// then the wait is cancelled.
class TWaitingDesktop : public TBrokerUi {
public:
    explicit TWaitingDesktop(std::chrono::milliseconds waitFor)
        : FWaitFor(waitFor)
        , FPrevious(&BrokerUi()) {
        SetBrokerUi(this);
    }
    ~TWaitingDesktop() override { SetBrokerUi(FPrevious); }
    std::chrono::milliseconds WaitSlice() override { return std::chrono::milliseconds(10); }
    bool CallWaiting(std::chrono::milliseconds elapsed) override {
        QCoreApplication::processEvents();
        return elapsed >= FWaitFor;
    }

private:
    std::chrono::milliseconds FWaitFor;
    TBrokerUi* FPrevious;
};

// The user waiting for the server is not idle: the interval running out while a call waits
// starts it again, and nothing closes the program in the middle of the call.
TEST_F(InactivityTimerTest, RunningOutWhileACallWaitsStartsTheIntervalAgain) {
    Start([] { return true; }); // a time-out would come at once, without the warning
    SetTimeoutInterval(5);
    const int restarts = TimeoutTimer()->RestartCount();
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); // a server that never answers
    {
        TWaitingDesktop desktop(std::chrono::milliseconds(300));
        TQJNWinsock connection;
        TParams params;
        QString application, security;
        EXPECT_THROW(connection.tCall(ends[0], u"KXPL1 FLOWTT"_s, u"0"_s, params, 300, &application,
                                      &security),
                     EBrokerError);
    }
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_EQ(FActions, 0);
    EXPECT_GT(TimeoutTimer()->RestartCount(), restarts);
    EXPECT_TRUE(TimeoutTimer()->IsRunning());
    // Once the call is over, the interval runs out as before.
    EXPECT_TRUE(QTest::qWaitFor([this] { return FActions == 1; }, 5000));
}

TEST_F(InactivityTimerTest, ContinuingTheWarningRestartsTheFullInterval) {
    int progress = 100;
    Start([&progress] { return TimeoutRules::TimeoutCondition(progress); });
    SetTimeoutInterval(60000);
    const auto dismissals = {
        std::function<void(QDialog&)>([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }),
        std::function<void(QDialog&)>([](QDialog& d) {
            QTest::mouseClick(d.findChild<QPushButton*>(u"btnContinue"_s), Qt::LeftButton);
        })};
    for (const auto& dismiss : dismissals) {
        FDialogs.Expect(u"TfrmTimeout"_s, [&dismiss](QDialog& d) {
            // Activity while the warning is up does not restart the timer; the answer decides.
            QTest::keyRelease(&d, Qt::Key_Space);
            EXPECT_FALSE(TimeoutTimer()->IsRunning());
            dismiss(d);
        });
        TimeoutTimer()->Expire();
        EXPECT_EQ(FDialogs.Pending(), 0);
        EXPECT_FALSE(TimedOut());
        EXPECT_EQ(FActions, 0);
        EXPECT_TRUE(TimeoutTimer()->IsRunning());
        EXPECT_EQ(TimeoutTimer()->Interval(), 60000u);
    }
}

TEST_F(InactivityTimerTest, AWarningLeftAloneTimesOut) {
    Start([] { return false; });
    FDialogs.Expect(u"TfrmTimeout"_s, [](QDialog& d) {
        auto& warning = static_cast<TfrmTimeout&>(d);
        while (warning.isVisible())
            warning.timCountDownTimer();
    });
    TimeoutTimer()->Expire();
    EXPECT_TRUE(TimedOut());
    EXPECT_EQ(FActions, 1);
    EXPECT_FALSE(TimeoutTimer()->IsRunning());
}

TEST_F(InactivityTimerTest, WithoutAConditionTheWarningDecides) {
    Start();
    int warnings = 0;
    bool answer = false;
    TimeoutTimer()->SetWarning([&] {
        ++warnings;
        return answer;
    });
    TimeoutTimer()->Expire();
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(TimedOut());
    answer = true;
    TimeoutTimer()->Expire();
    EXPECT_EQ(warnings, 2);
    EXPECT_TRUE(TimedOut());
    EXPECT_EQ(FActions, 1);
}

TEST_F(InactivityTimerTest, TheIntervalRunningOutExpires) {
    Start([] { return true; });
    SetTimeoutInterval(5); // waiting for the expiry is the behaviour under test
    EXPECT_TRUE(QTest::qWaitFor([this] { return FActions == 1; }, 5000));
    EXPECT_TRUE(TimedOut());
}

} // namespace
