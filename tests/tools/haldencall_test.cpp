// halden-call as a user runs it: codes from the environment, parameters in their four forms,
// the history entry, and the exit status of each failure.

#include "haldenserverprocess.h"
#include "testenv.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Status keeps -1 for a run that did not end normally, which none of the tests accept since they
// look for 0, 1 or 2.
struct TRun {
    int Status = -1;
    QStringList Out;
    QString Err;
};

// Each test gets its own demo server. The ASSERT in SetUp skips the test body when the server does
// not come up, so Run can rely on a host and port.
class HaldenCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(FServer.StartDemo({}, &error)) << error.toStdString();
    }
    // The codes travel only through the environment and never on the command line, so a test that
    // finds them in the output knows the program itself printed them.
    TRun Run(const QStringList& args, const QString& access = QStringLiteral("PLN1DEMO"),
             const QString& verify = QStringLiteral("PLN1DEMO!!")) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HALDEN_ACCESS"), access);
        env.insert(QStringLiteral("HALDEN_VERIFY"), verify);
        p.setProcessEnvironment(env);
        p.start(TestEnv::BinDir() + QStringLiteral("/halden-call"),
                QStringList{QStringLiteral("--server"), FServer.Host(), QStringLiteral("--port"),
                            QString::number(FServer.Port())} +
                    args);
        // Ends standard input at once, so a program that reads it sees end of file and does not
        // wait for the test.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        TRun r;
        // exitCode() means something only after a normal exit, so a crash is mapped to -1.
        r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // SkipEmptyParts drops blank lines and the empty piece after the last newline, so "1\n"
        // becomes the single entry "1".
        r.Out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.Err = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }
    THaldenServerProcess FServer;
};

TEST_F(HaldenCallTest, PrintsTheResultLines) {
    const TRun r = Run({QStringLiteral("KXWU HASKEY"), QStringLiteral("literal:ZKPROGMODE")});
    EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringList{QStringLiteral("1")});
}

TEST_F(HaldenCallTest, HistoryShowsTheEntryWithoutTheCodes) {
    const TRun r = Run({QStringLiteral("--history"), QStringLiteral("KXWU HASKEY"),
                        QStringLiteral("literal:KXES")});
    ASSERT_EQ(r.Status, 0) << r.Err.toStdString();
    ASSERT_FALSE(r.Out.isEmpty());
    EXPECT_EQ(r.Out.first(), QStringLiteral("KXWU HASKEY"));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("literal\tKXES")));
    // Both streams are searched together. The verify code PLN1DEMO!! begins with the access code,
    // so one search finds either.
    const QString all = r.Out.join(u'\n') + r.Err;
    EXPECT_FALSE(all.contains(u"PLN1DEMO"));
}

TEST_F(HaldenCallTest, FailuresExitWithStatusOneOrTwo) {
    const TRun badCodes = Run({QStringLiteral("KXWU HASKEY"), QStringLiteral("literal:KXES")},
                              QStringLiteral("NOPE"), QStringLiteral("NOPE"));
    EXPECT_EQ(badCodes.Status, 1);
    EXPECT_TRUE(badCodes.Err.contains(u"Sign-on was not completed.")) << badCodes.Err.toStdString();
    EXPECT_FALSE(badCodes.Err.contains(u"NOPE"));

    const TRun unknown = Run({QStringLiteral("NO SUCH PROCEDURE")});
    EXPECT_EQ(unknown.Status, 1);
    EXPECT_FALSE(unknown.Err.isEmpty());

    // "bogus" is no known parameter form. Status 2 keeps such a usage error apart from status 1
    // for a failed sign-on or call.
    const TRun usage = Run({QStringLiteral("KXWU HASKEY"), QStringLiteral("bogus:1")});
    EXPECT_EQ(usage.Status, 2);
}

TEST_F(HaldenCallTest, ListAndEmptyParametersReachTheServer) {
    // A list parameter with its own subscripts and an empty parameter are accepted and sent;
    // the procedure's answer is whatever the server gives for them.
    const TRun r = Run({QStringLiteral("--history"), QStringLiteral("KXWU HASKEY"),
                        QStringLiteral("list:A=1;B=two"), QStringLiteral("empty")});
    EXPECT_EQ(r.Status, 0) << r.Err.toStdString();
    // contains() on a list compares whole lines, so the list entry must show an empty value after
    // its tab, with each subscript on a line of its own.
    EXPECT_TRUE(r.Out.contains(QStringLiteral("list\t")));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("\t(A)=1")));
    EXPECT_TRUE(r.Out.contains(QStringLiteral("\t(B)=two")));
}

} // namespace
