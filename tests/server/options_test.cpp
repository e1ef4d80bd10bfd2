// The command line: --help documents every option; whatever keeps the server from starting is
// a clear message and exit code 2, never a crash.

#include "servertestutil.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Out, Err;
};

TRun RunServer(const QStringList& args) {
    QProcess p;
    p.start(THaldenServerProcess::ProgramPath(), args);
    TRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(OptionsTest, HelpDocumentsEveryOption) {
    const TRun r = RunServer({QStringLiteral("--help")});
    EXPECT_EQ(r.ExitCode, 0);
    for (const char* option : {"--port",
                               "--bind",
                               "--db",
                               "--demo",
                               "--journal",
                               "--signed-on",
                               "--scramble-table",
                               "--code-page",
                               "--max-message-bytes",
                               "--max-params",
                               "--max-list-entries",
                               "--max-sessions",
                               "--idle-timeout",
                               "--hash-iterations",
                               "--max-signon-attempts",
                               "--fault-delay-ms",
                               "--fault-drop-after",
                               "--fault-u411",
                               "--fault-hang",
                               "--fault-error",
                               "--fault-answer"})
        EXPECT_TRUE(r.Out.contains(QString::fromLatin1(option))) << option;
}

TEST(OptionsTest, WhatKeepsTheServerFromStartingIsExitCodeTwo) {
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/x.db");
    QFile bad(dir.path() + QStringLiteral("/bad-table.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("too short\n");
    bad.close();
    struct TCase {
        QStringList Args;
        const char* Says;
    };
    const TCase cases[] = {
        {{QStringLiteral("--no-such-option")}, "no-such-option"},
        {{QStringLiteral("--port"), QStringLiteral("70000")}, "--port"},
        {{QStringLiteral("--max-sessions"), QStringLiteral("many")}, "--max-sessions"},
        {{QStringLiteral("--scramble-table"), dir.path() + QStringLiteral("/missing.txt")},
         "cannot read the scrambler's table"},
        {{QStringLiteral("--scramble-table"), bad.fileName()}, "must have 20 rows"},
        {{QStringLiteral("--code-page"), QStringLiteral("klingon")}, "unknown code page"},
        {{QStringLiteral("--fault-answer"), QStringLiteral("KXWU HASKEY")}, "PROCEDURE=TEXT"},
        {{QStringLiteral("--fault-answer"), QStringLiteral("=1")}, "PROCEDURE=TEXT"},
        {{QStringLiteral("--fault-answer"), QStringLiteral("KXWU HASKEY=1"),
          QStringLiteral("--fault-answer"), QStringLiteral("KXWU HASKEY=0")},
         "given twice"},
        {{QStringLiteral("--signed-on"), QStringLiteral("NOBODY,AT ALL")}, "no user"},
        {{QStringLiteral("--db"), dir.path() + QStringLiteral("/no/such/folder/x.db")},
         "cannot open the database"},
        {{QStringLiteral("--journal"), dir.path() + QStringLiteral("/no/such/folder/j")},
         "cannot open the journal"},
    };
    for (const TCase& c : cases) {
        QStringList args = c.Args;
        if (!args.contains(QStringLiteral("--db"))) args << QStringLiteral("--db") << db;
        args << QStringLiteral("--port") << QStringLiteral("0");
        if (c.Args.first() == u"--port") args = c.Args + QStringList{QStringLiteral("--db"), db};
        const TRun r = RunServer(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(u' ').toStdString() << "\n" << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Says))) << c.Says << "\n"
                                                                 << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    }
}

TEST(OptionsTest, APortInUseIsExitCodeTwo) {
    THaldenServerProcess first;
    QString error;
    ASSERT_TRUE(first.Start({}, &error)) << error.toStdString();
    QTemporaryDir dir;
    const TRun r = RunServer({QStringLiteral("--port"), QString::number(first.Port()),
                              QStringLiteral("--db"), dir.path() + QStringLiteral("/y.db")});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_TRUE(r.Err.contains(QStringLiteral("cannot listen"))) << r.Err.toStdString();
}

TEST(OptionsTest, TheDemoBannerFollowsTheListeningLine) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({}, &error)) << error.toStdString();
    server.Stop();
    const QString banner = server.OutputLines().join(u'\n');
    for (const char* expected :
         {"PLN1DEMO / PLN1DEMO!! / DEMOSIG1", "PLN2DEMO / PLN2DEMO!! / DEMOSIG2", "PLN3DEMO"})
        EXPECT_TRUE(banner.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                    << banner.toStdString();
    EXPECT_FALSE(server.StandardError().contains(QStringLiteral("PLN1DEMO")))
        << "codes are printed only once, on stdout";
}

} // namespace
