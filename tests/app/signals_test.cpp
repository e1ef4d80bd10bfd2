// SIGTERM, SIGINT and SIGHUP against the real main window and the demo clinic: after start-up
// the window closes as the user's close does (the chart is given back); during a start-up box
// the run ends without the window.

#include "kxnet.h"
#include "terminationsignals.h"
#include "testboxes.h"
#include "windowfixture.h"

#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Answers every box (the due reminder of the first activation among them) with its first button.
class TAnyBoxAnswered : public TMessageBoxHandler {
public:
    TAnyBoxAnswered()
        : FPrevious(SetMessageBoxHandler(this)) {}
    ~TAnyBoxAnswered() override { SetMessageBoxHandler(FPrevious); }
    int Show(const TMessageBoxRequest& request) override { return request.Answers().first(); }

private:
    TMessageBoxHandler* FPrevious;
};

class WindowSignalTest : public WindowEndingRunTest, public ::testing::WithParamInterface<int> {
protected:
    TTerminationSignals FSignals;
};

TEST_P(WindowSignalTest, ClosesTheWindowAsTheUsersCloseDoes) {
    TAnyBoxAnswered boxes;
    TfrmPellinor& w = Open(u"D=1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    w.show();
    ASSERT_EQ(::raise(GetParam()), 0);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 10000));
    EXPECT_EQ(OurProcedures().last(), u"KXPL1 UNLOCK");
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

TEST_F(WindowSignalTest, DuringAStartUpBoxEndsTheRunWithoutTheWindow) {
    class TSignalInBox : public TTestMessageBoxes {
    public:
        int Show(const TMessageBoxRequest& request) override {
            ::raise(SIGTERM);
            // The box's own loop would deliver it.
            EXPECT_TRUE(QTest::qWaitFor([] { return TerminationRequested(); }, 10000));
            return TTestMessageBoxes::Show(request);
        }
    } boxes;
    boxes.ExpectContaining(u"Bad Address Indicator"_s, QString(), MsgBox::IconWarning | MsgBox::Ok,
                           MsgBox::IdOk);
    TfrmPellinor& w = Open(u"D=1005"_s);
    EXPECT_FALSE(w.StartupCompleted());
    EXPECT_FALSE(OurProcedures().contains(u"KXPL1 ACDATA"_s));
}

} // namespace
