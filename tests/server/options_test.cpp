// The command line: --help documents every option; whatever keeps the server from starting is
// a clear message and exit code 2, never a crash. A --config file gives the same options as
// KEY=VALUE lines, and the command line has the last word.

#include "options.h"
#include "servertestutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ExitCode stays -1 unless the process ended by itself in the normal way, so a timeout or a crash
// cannot be mistaken for the 0 or 2 that the tests expect.
struct TRun {
    int ExitCode = -1;
    QString Out, Err;
};

// Runs the server program to its end and collects what it printed. It suits only runs that end by
// themselves: a server that starts after all and keeps listening is killed after 60 seconds, and
// the untouched TRun then fails the caller's exit code check instead of hanging the test.
TRun RunServer(const QStringList& args) {
    QProcess p;
    p.start(THaldenServerProcess::ProgramPath(), args);
    TRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        // Waits for the killed process to be gone, since destroying a QProcess whose process still
        // runs makes Qt warn and block.
        p.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(OptionsTest, HelpDocumentsEveryOption) {
    const TRun r = RunServer({QStringLiteral("--help")});
    EXPECT_EQ(r.ExitCode, 0);
    // This list is kept by hand, so a new option has to be added here.
    // TheShippedConfigurationHoldsEveryOption works the other way round and takes its names from
    // the help text.
    for (const char* option : {"--config",
                               "--port",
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
                               "--ccow-passcode",
                               "--ccow-token-seconds",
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

// Each case is a full run of the program with one thing wrong. A case passes if the program exits
// with 2, names the problem on stderr and leaves stdout empty. A bad value that the server
// accepted would show up as exit code -1, after RunServer's timeout.
TEST(OptionsTest, WhatKeepsTheServerFromStartingIsExitCodeTwo) {
    QTemporaryDir dir;
    const QString db = dir.path() + QStringLiteral("/x.db");
    // A readable table with one short line, so that the case fails on the table's form ("must have
    // 20 rows") and not on reading it, which the missing.txt case covers.
    QFile bad(dir.path() + QStringLiteral("/bad-table.txt"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("too short\n");
    bad.close();
    struct TCase {
        QStringList Args;
        // A piece of the expected message, looked for anywhere in stderr. The rest of the wording
        // is free to change.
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
        {{QStringLiteral("--ccow-passcode"), QString()}, "--ccow-passcode needs a text"},
        {{QStringLiteral("--ccow-token-seconds"), QStringLiteral("0")}, "--ccow-token-seconds"},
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
        // Cases that don't test --db get a usable path in the temporary folder, so the database is
        // not what stops them.
        if (!args.contains(QStringLiteral("--db"))) args << QStringLiteral("--db") << db;
        args << QStringLiteral("--port") << QStringLiteral("0");
        // The --port case is built anew without the added "--port 0": {--port, 70000} becomes
        // "--port 70000 --db <dir>/x.db", which leaves the value under test as the only port
        // given.
        if (c.Args.first() == u"--port") args = c.Args + QStringList{QStringLiteral("--db"), db};
        const TRun r = RunServer(args);
        EXPECT_EQ(r.ExitCode, 2) << args.join(u' ').toStdString() << "\n" << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Says))) << c.Says << "\n"
                                                                 << r.Err.toStdString();
        // Nothing may reach stdout when the start fails. A script that waits there for the
        // listening line must not see anything it could take for one.
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    }
}

// Makes a file unwritable for as long as it lives: read-only for an ordinary user; for root,
// whom file modes do not stop, immutable (as a read-only file system would be).
class TUnwritableFile {
public:
    // Creates the file first, because both chmod and the immutable flag need an existing file. The
    // temporary QFile closes it again at the end of the statement, before the mode changes.
    explicit TUnwritableFile(const QString& path)
        : FPath(QFile::encodeName(path)) {
        QFile(path).open(QIODevice::WriteOnly);
        if (::geteuid() != 0) {
            ::chmod(FPath.constData(), 0444);
            // The system's text for EACCES, which a mode without write permission gives. The
            // immutable flag gives EPERM instead, hence the other text below. Tests put Reason
            // into the message they expect.
            Reason = QStringLiteral("permission denied");
            return;
        }
        FImmutable = SetImmutable(true);
        Reason = QStringLiteral("operation not permitted");
    }
    // The flag must be cleared before the folder is removed, as not even root can delete an
    // immutable file. An object of this class therefore has to be declared after its
    // QTemporaryDir, so that it is destroyed first.
    ~TUnwritableFile() {
        if (FImmutable) SetImmutable(false);
    }
    // For root this tells whether the flag could be set. Some file systems don't support it, and
    // root may lack the capability for it, for example in a container. Check it before relying on
    // the file.
    bool Ready() const { return ::geteuid() != 0 || FImmutable; }
    QString Reason;

private:
    // Sets or clears the immutable flag and returns whether that worked. The file is opened
    // read-only because an immutable file cannot be opened for writing, which would make clearing
    // the flag impossible.
    bool SetImmutable(bool on) {
        const int fd = ::open(FPath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit and keeps the file's other attributes as they were read. If reading them
        // failed, ok is already false and the next line skips the write, so a made-up value of 0
        // plus the flag is never stored.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    QByteArray FPath;
    // True only while the flag is set by this object, so the destructor leaves a file alone that
    // was made read-only through its mode.
    bool FImmutable = false;
};

// Here the whole message is compared, not a piece of it: the program's name, the path as given and
// the reason. The cases run from a path that doesn't exist, through things that are not a
// database, to a file that can be read but not written.
TEST(OptionsTest, ADatabaseThatCannotBeOpenedOrWrittenNamesTheFileAndTheReason) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    QDir(folder).mkdir(QStringLiteral("a-folder"));
    QFile junk(folder + QStringLiteral("/junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The file needs content that no database begins with. The reason then comes from looking into
    // the file, not from the file system as in the folder cases.
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    // An ordinary file that one case uses as if it were a folder: for /plain/x.db the system
    // reports "not a directory" instead of "no such file or directory".
    QFile plain(folder + QStringLiteral("/plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Has to live until the loop is over, since its destructor makes the file writable again for
    // root.
    TUnwritableFile locked(folder + QStringLiteral("/locked.db"));
    ASSERT_TRUE(locked.Ready()) << "the file could not be made unwritable";
    struct TCase {
        QString Db;
        QString Says; // after "halden-server: "
    };
    // %1 stands for the path and is filled in by the loop, so the first case expects
    // "halden-server: cannot open <dir>/missing/x.db: no such file or directory".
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
        // Only the white space around the message is dropped. A second line on stderr, such as a
        // warning from a library, makes the case fail.
        EXPECT_EQ(r.Err.trimmed().toStdString(),
                  QString(QStringLiteral("halden-server: ") + c.Says.arg(c.Db)).toStdString())
            << r.Err.toStdString();
        EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
    }
}

// The first server holds its port until the end of the test. The second run gets a database of its
// own, so that the port is the only thing the two compete for.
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
    // The banner comes after the listening line, so it may still be on its way when the start is
    // reported. Once the server has stopped, nothing more is added to its output.
    server.Stop();
    const QString banner = server.OutputLines().join(u'\n');
    for (const char* expected :
         {"PLN1DEMO / PLN1DEMO!! / DEMOSIG1", "PLN2DEMO / PLN2DEMO!! / DEMOSIG2", "PLN3DEMO"})
        EXPECT_TRUE(banner.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                    << banner.toStdString();
    EXPECT_FALSE(server.StandardError().contains(QStringLiteral("PLN1DEMO")))
        << "codes are printed only once, on stdout";
}

// Writes the text to one fixed name in the folder and returns the path, or an empty string if the
// file cannot be opened. A second call with the same folder replaces the first text, so each file
// has to be parsed before the next is written.
QString WriteConfig(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.path() + QStringLiteral("/halden-server.conf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(text);
    return path;
}

TEST(OptionsTest, AConfigFileGivesOptionsAndTheCommandLineHasTheLastWord) {
    QTemporaryDir dir;
    // Each line tries one rule of the format: comments and empty lines are skipped, spaces around
    // keys and values are dropped, a switch stands alone, a line may end in CR LF, and a value may
    // hold "=", start with "-" or be empty.
    const QString conf = WriteConfig(dir, "# a comment\n"
                                          "\n"
                                          "port = 9300\n"
                                          "db=/srv/halden/halden.db\n"
                                          "  demo  \n"
                                          "lexicon=/a.txt\n"
                                          "fault-answer=KXPL PATIENT=1^X\r\n"
                                          "fault-hang=-X\n"
                                          "journal=\n"
                                          "bind=0.0.0.0\n");
    TServerOptions o;
    QString error;
    // --port stands before --config here and still wins over the file's 9300, so precedence does
    // not depend on the order of the arguments.
    ASSERT_EQ(ParseServerOptions({QStringLiteral("--port"), QStringLiteral("0"),
                                  QStringLiteral("--config=") + conf, QStringLiteral("--lexicon"),
                                  QStringLiteral("/b.txt")},
                                 &o, &error),
              TParseOutcome::Run)
        << error.toStdString();
    EXPECT_EQ(o.Port, 0);
    EXPECT_EQ(o.DbPath, QStringLiteral("/srv/halden/halden.db"));
    EXPECT_TRUE(o.Demo);
    EXPECT_EQ(o.Bind, QStringLiteral("0.0.0.0"));
    // An option that may be repeated is not overridden but added to: the file's entries come
    // first, then those of the command line.
    EXPECT_EQ(o.LexiconFiles, (QStringList{QStringLiteral("/a.txt"), QStringLiteral("/b.txt")}));
    // Only the first "=" ends the key. The rest, "KXPL PATIENT=1^X", is split again into procedure
    // and answer, and the CR at the line's end is not part of the answer.
    EXPECT_EQ(o.Faults.Answer.value(QStringLiteral("KXPL PATIENT")),
              QStringList{QStringLiteral("1^X")});
    EXPECT_EQ(o.Faults.Hang, QStringList{QStringLiteral("-X")});
    EXPECT_TRUE(o.JournalPath.isEmpty());
    EXPECT_EQ(o.MaxSessions, 64) << "an option the file leaves out keeps its default";
}

// Faults of form are reported with their line. Faults that concern an option's value are reported
// with the option's name, as on the command line: port=99999 gives "--port needs a whole number".
TEST(OptionsTest, AFaultyConfigFileStopsTheStartNamingTheLine) {
    QTemporaryDir dir;
    struct TCase {
        QByteArray Text;
        QStringList Extra;
        const char* Expected;
    };
    const TCase cases[] = {
        {"port=9200\nlistening=1\n", {}, "line 2: unknown option \"listening\""},
        {"demo=yes\n", {}, "line 1: demo is a switch and takes no value"},
        {"\n#x\nport\n", {}, "line 3: port needs KEY=VALUE"},
        {"config=/etc/other.conf\n", {}, "line 1: unknown option \"config\""},
        {"help\n", {}, "line 1: unknown option \"help\""},
        {"port=99999\n", {}, "--port needs a whole number"},
        {"port=1\n", {QStringLiteral("--config"), QStringLiteral("x")}, "--config is given twice"},
    };
    for (const TCase& c : cases) {
        const QString conf = WriteConfig(dir, c.Text);
        TServerOptions o;
        QString error;
        EXPECT_EQ(
            ParseServerOptions(QStringList{QStringLiteral("--config"), conf} + c.Extra, &o, &error),
            TParseOutcome::Error)
            << c.Expected;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.Expected))) << error.toStdString();
    }
    TServerOptions o;
    QString error;
    // WriteConfig uses another name, so there is no file "none" in this folder.
    EXPECT_EQ(ParseServerOptions({QStringLiteral("--config"), dir.path() + QStringLiteral("/none")},
                                 &o, &error),
              TParseOutcome::Error);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot read the configuration")))
        << error.toStdString();
    EXPECT_EQ(ParseServerOptions({QStringLiteral("--config")}, &o, &error), TParseOutcome::Error);
}

// The shipped configuration names every option of --help, and with every line taken in (the
// commented ones too) it is a valid configuration.
TEST(OptionsTest, TheShippedConfigurationHoldsEveryOption) {
    QFile shipped(QStringLiteral(HALDEN_SERVER_CONF));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(shipped.readAll());
    QStringList keys;
    QByteArray uncommented;
    // Takes "port=1", "#port=1" and a bare "demo", but not "# some text", because a key must
    // follow the "#" directly. A comment of a single lower-case word without that space would be
    // read as a switch.
    static const QRegularExpression keyLine(QStringLiteral("^#?([a-z0-9-]+)(=.*)?$"));
    for (const QString& line : text.split(u'\n')) {
        const auto m = keyLine.match(line);
        if (!m.hasMatch()) continue;
        keys << m.captured(1);
        // Drops the "#" of a commented option, so "#port=1" is taken in as "port=1".
        uncommented += m.captured(0).mid(line.startsWith(u'#') ? 1 : 0).toUtf8() + '\n';
    }
    static const QRegularExpression optionName(QStringLiteral("--([a-z0-9-]+)"));
    for (const auto& m : optionName.globalMatch(ServerHelpText())) {
        const QString name = m.captured(1);
        // These are for the command line only and cannot stand in a configuration file.
        if (name == u"help" || name == u"help-all" || name == u"version" || name == u"config")
            continue;
        EXPECT_TRUE(keys.contains(name)) << name.toStdString();
    }
    QTemporaryDir dir;
    TServerOptions o;
    QString error;
    // The lines are parsed together, so the commented examples must also be valid side by side,
    // for instance without giving a single-valued option twice. No server is started with them.
    EXPECT_EQ(
        ParseServerOptions({QStringLiteral("--config"), WriteConfig(dir, uncommented)}, &o, &error),
        TParseOutcome::Run)
        << error.toStdString();
}

} // namespace
