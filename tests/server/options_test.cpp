// The command line: --help documents every option; whatever keeps the server from starting is
// a clear message and exit code 2, never a crash.

#include "servertestutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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
                               "--connect-timeout",
                               "--signon-timeout",
                               "--max-unauthenticated-per-address",
                               "--signon-delay-ms",
                               "--signon-lockout-failures",
                               "--signon-address-failures",
                               "--signon-lockout-seconds",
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
        {{QStringLiteral("--connect-timeout"), QStringLiteral("0")}, "--connect-timeout"},
        {{QStringLiteral("--signon-timeout"), QStringLiteral("-5")}, "--signon-timeout"},
        {{QStringLiteral("--max-unauthenticated-per-address"), QStringLiteral("0")},
         "--max-unauthenticated-per-address"},
        {{QStringLiteral("--signon-delay-ms"), QStringLiteral("-1")}, "--signon-delay-ms"},
        {{QStringLiteral("--signon-lockout-failures"), QStringLiteral("0")},
         "--signon-lockout-failures"},
        {{QStringLiteral("--signon-address-failures"), QStringLiteral("x")},
         "--signon-address-failures"},
        {{QStringLiteral("--signon-lockout-seconds"), QStringLiteral("0")},
         "--signon-lockout-seconds"},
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
         "cannot open "},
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

// Makes a file unwritable for as long as it lives: read-only for an ordinary user; for root,
// whom file modes do not stop, immutable (as a read-only file system would be).
class TUnwritableFile {
public:
    explicit TUnwritableFile(const QString& path)
        : FPath(QFile::encodeName(path)) {
        QFile(path).open(QIODevice::WriteOnly);
        if (::geteuid() != 0) {
            ::chmod(FPath.constData(), 0444);
            Reason = QStringLiteral("permission denied");
            return;
        }
        FImmutable = SetImmutable(true);
        Reason = QStringLiteral("operation not permitted");
    }
    ~TUnwritableFile() {
        if (FImmutable) SetImmutable(false);
    }
    bool Ready() const { return ::geteuid() != 0 || FImmutable; }
    QString Reason;

private:
    bool SetImmutable(bool on) {
        const int fd = ::open(FPath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    QByteArray FPath;
    bool FImmutable = false;
};

TEST(OptionsTest, ADatabaseThatCannotBeOpenedOrWrittenNamesTheFileAndTheReason) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QDir(folder).mkdir(QStringLiteral("a-folder"));
    QFile junk(folder + QStringLiteral("/junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    QFile plain(folder + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    TUnwritableFile locked(folder + QStringLiteral("/locked.db"));
    ASSERT_TRUE(locked.Ready()) << "the file could not be made unwritable";
    struct TCase {
        QString Db;
        QString Says; // after "halden-server: "
    };
    const TCase cases[] = {
        {folder + QStringLiteral("/missing/x.db"),
         QStringLiteral("cannot open %1: no such file or directory")},
        {folder + QStringLiteral("/plain/x.db"), QStringLiteral("cannot open %1: not a directory")},
        {folder + QStringLiteral("/a-folder"), QStringLiteral("cannot open %1: is a directory")},
        {junk.fileName(), QStringLiteral("cannot open %1: file is not a database")},
        {folder + QStringLiteral("/locked.db"),
         QStringLiteral("cannot write %1: ") + locked.Reason},
    };
    for (const TCase& c : cases) {
        const TRun r = RunServer(
            {QStringLiteral("--db"), c.Db, QStringLiteral("--port"), QStringLiteral("0")});
        EXPECT_EQ(r.ExitCode, 2) << c.Db.toStdString();
        EXPECT_EQ(r.Err.trimmed().toStdString(),
                  QString(QStringLiteral("halden-server: ") + c.Says.arg(c.Db)).toStdString())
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
