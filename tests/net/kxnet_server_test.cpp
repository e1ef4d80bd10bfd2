// The call layer against a real halden-server: the start-up connection from the command line,
// what each call records in the history, contexts, and the lost-connection path.

#include "haldenserverprocess.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "testboxes.h"
#include "testenv.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

namespace {

const QString kContext = QStringLiteral("KXPL ANTICOAGULATION CONTEXT");

// Each test gets its own server process. The termination handler is replaced by a counter, so a
// lost connection can be tested without ending the test program.
class CallLayerOnServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(FServer.StartDemo(FExtraArgs, &error)) << error.toStdString();
        SetTerminationHandler([this] { ++FTerminations; });
    }
    void TearDown() override {
        ShutdownCallLayer();
        // The handler holds a pointer to this fixture and must not outlive it.
        SetTerminationHandler({});
    }
    bool Connect(const QString& codes = QStringLiteral("PLN1DEMO;PLN1DEMO!!")) {
        // Set before connecting, as the sign-on uses these codes; a test passes others to make it
        // fail.
        ProvideBroker().AccessVerifyCodes = codes;
        return ConnectBroker(kContext, {QStringLiteral("s=") + FServer.Host(),
                                        QStringLiteral("PORT=") + QString::number(FServer.Port())});
    }
    QStringList LastEntry() {
        QStringList entry;
        CopyCallHistoryEntry(CallHistoryCount() - 1, entry);
        return entry;
    }

    // Read in SetUp, so a derived fixture has to fill it in its constructor.
    QStringList FExtraArgs;
    THaldenServerProcess FServer;
    int FTerminations = 0;
};

TEST_F(CallLayerOnServerTest, ConnectsSignsOnAndOpensTheContext) {
    ASSERT_TRUE(Connect());
    EXPECT_TRUE(ProvideBroker().Connected());
    EXPECT_EQ(BaseContext(), kContext);
    EXPECT_EQ(ActiveContext(), kContext);
    EXPECT_EQ(ProvideBroker().RPCTimeLimit(), 300);
    EXPECT_EQ(ProvideBroker().User.DUZ, QStringLiteral("101"));
}

TEST_F(CallLayerOnServerTest, InvalidCodesEndTheConnectWithoutAMessage) {
    TTestMessageBoxes boxes; // none expected: a sign-on that was not completed shows nothing here
    EXPECT_FALSE(Connect(QStringLiteral("WRONG;CODES")));
    EXPECT_FALSE(ProvideBroker().Connected());
    EXPECT_TRUE(ProvideBroker().RPCBError.contains(u"Sign-on was not completed."));
}

TEST_F(CallLayerOnServerTest, UnreachableServerShowsTheBrokerError) {
    TTestMessageBoxes boxes;
    boxes.ExpectContaining(QStringLiteral("Error"),
                           QStringLiteral("Function was: WSAConnectByName"),
                           MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    // With the server gone nothing answers the connect, and the box has to name the function that
    // failed.
    FServer.Stop();
    EXPECT_FALSE(Connect());
}

TEST_F(CallLayerOnServerTest, EachCallIsRecordedWithParametersAndResults) {
    ASSERT_TRUE(Connect());
    const QString answer =
        CallRemoteLine(QStringLiteral("KXWU HASKEY"), {TypedValue(QStringLiteral("ZKPROGMODE"))});
    EXPECT_EQ(answer, QStringLiteral("1"));
    const QStringList entry = LastEntry();
    // This entry has no Context line, because the call ran under the base context, so its one
    // parameter stands at index 4; with a Context line it would be at 5. Name, timing, blank,
    // heading, parameter, blank, heading and one result make the eight lines.
    ASSERT_GE(entry.size(), 8);
    EXPECT_EQ(entry[0], QStringLiteral("KXWU HASKEY"));
    EXPECT_TRUE(entry[1].startsWith(u"Ran at:")) << entry[1].toStdString();
    EXPECT_TRUE(entry[1].contains(u"\r\nRun time:"));
    EXPECT_EQ(entry[4], QStringLiteral("literal\tZKPROGMODE"));
    EXPECT_EQ(entry.last(), QStringLiteral("1"));
    EXPECT_EQ(ProvideBroker().Param.Count(), 0); // cleared after the call
}

TEST_F(CallLayerOnServerTest, HistoryHoldsItsCapacity) {
    ASSERT_TRUE(Connect());
    SetCallHistoryCapacity(5);
    // Eight calls with the numbers 0 to 7 go into five places, so earlier entries fall out and the
    // last one shows 7.
    for (int i = 0; i < 8; ++i)
        CallRemote(QStringLiteral("KXWU HASKEY"), {TypedValue(QString::number(i))});
    EXPECT_EQ(CallHistoryCount(), 5);
    EXPECT_EQ(LastEntry()[4], QStringLiteral("literal\t7"));
}

TEST_F(CallLayerOnServerTest, ContextIsRestoredBeforeEachCall) {
    ASSERT_TRUE(Connect());
    EXPECT_FALSE(RestoreContext(QStringLiteral("NO SUCH OPTION")));
    EXPECT_EQ(ActiveContext(), kContext); // fell back to the base context
    CallRemote(QStringLiteral("KXWU HASKEY"), {TypedValue(QStringLiteral("PROVIDER"))});
    EXPECT_EQ(ProvideBroker().Results.value(0), QStringLiteral("1"));
    // A Context line is written for a call made under a context other than the base, so its
    // absence shows that this call went out under the base one.
    for (const QString& line : LastEntry())
        EXPECT_FALSE(line.startsWith(u"Context: "));
}

class CallLayerLosingServerTest : public CallLayerOnServerTest {
protected:
    CallLayerLosingServerTest() {
        // Makes the server drop the connection during the test. The loops below make up to 40
        // calls, so they do not depend on which call meets the drop and still end if none does.
        FExtraArgs = {QStringLiteral("--fault-drop-after"), QStringLiteral("12")};
    }
};

TEST_F(CallLayerLosingServerTest, LostConnectionShowsServerErrorAndEndsTheProgram) {
    ASSERT_TRUE(Connect());
    TTestMessageBoxes boxes;
    boxes.Expect(QStringLiteral("Server Error"),
                 QStringLiteral("Application must shutdown due to lost Halden Connection."),
                 MsgBox::Ok, MsgBox::IdOk);
    const int before = CallHistoryCount();
    for (int i = 0; i < 40 && !TerminationRequested(); ++i)
        CallRemote(QStringLiteral("KXWU HASKEY"), {TypedValue(QStringLiteral("KXES"))});
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(FTerminations, 1);
    EXPECT_FALSE(ProvideBroker().Connected());
    EXPECT_GT(CallHistoryCount(), before); // the failed call is still recorded
    const int after = CallHistoryCount();
    CallRemote(QStringLiteral("KXWU HASKEY"), {TypedValue(QStringLiteral("KXES"))});
    EXPECT_EQ(CallHistoryCount(), after); // disconnected: nothing called, nothing recorded
}

// The "Server Error" box, answered once the user has read it for a while.
class TSlowServerErrorBox : public TMessageBoxHandler {
public:
    // Long enough to stand out from the time of a call: the test below fails if the wait for the
    // box is counted in.
    static constexpr auto Reading = std::chrono::milliseconds(600);

    // Installs itself and keeps the handler it replaces, which the destructor puts back, so nested
    // handlers have to be destroyed in reverse order.
    TSlowServerErrorBox()
        : FPrevious(SetMessageBoxHandler(this)) {}
    ~TSlowServerErrorBox() override { SetMessageBoxHandler(FPrevious); }
    int Show(const TMessageBoxRequest& request) override {
        Captions << request.Caption;
        std::this_thread::sleep_for(Reading);
        return MsgBox::IdOk;
    }
    QStringList Captions;

private:
    TMessageBoxHandler* FPrevious;
};

// "Run time:hh:nn:ss.z" as milliseconds; -1 when the line has none.
qint64 RunTimeMs(const QString& timing) {
    // Milliseconds are written without leading zeros, so the last part is added as a plain number:
    // 01:02:03.42 gives ((1 * 60 + 2) * 60 + 3) * 1000 + 42 = 3723042. Without "Run time:" the
    // text is empty, the split does not give four parts and the result is -1.
    const QString text = timing.section(QStringLiteral("Run time:"), 1);
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[:.]")));
    if (parts.size() != 4) return -1;
    return ((parts[0].toLongLong() * 60 + parts[1].toLongLong()) * 60 + parts[2].toLongLong()) *
               1000 +
           parts[3].toLongLong();
}

// The call that lost the connection reports what happened to it: no answer of an earlier call,
// and its own run time, without the box that follows.
TEST_F(CallLayerLosingServerTest, TheLostCallRecordsItselfOnly) {
    ASSERT_TRUE(Connect());
    TSlowServerErrorBox box;
    QString answer;
    // The loop ends with the call that lost the connection, so answer, Results and the last
    // history entry all belong to that call.
    for (int i = 0; i < 40 && !TerminationRequested(); ++i)
        answer =
            CallRemoteLine(QStringLiteral("KXWU HASKEY"), {TypedValue(QStringLiteral("KXES"))});
    ASSERT_TRUE(TerminationRequested());
    EXPECT_EQ(box.Captions, QStringList{QStringLiteral("Server Error")});
    EXPECT_EQ(answer, QString());
    EXPECT_TRUE(ProvideBroker().Results.isEmpty());
    const QStringList entry = LastEntry();
    ASSERT_GE(entry.size(), 2);
    // The heading is the last line, so no result lines follow it.
    EXPECT_EQ(entry.last(), QStringLiteral("Results ") + QString(65, u'-'));
    const qint64 runTime = RunTimeMs(entry[1]);
    EXPECT_GE(runTime, 0) << entry[1].toStdString();
    EXPECT_LT(runTime, TSlowServerErrorBox::Reading.count()) << entry[1].toStdString();
}

} // namespace
