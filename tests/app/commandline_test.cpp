// --help and --version answer on standard output and end the program without a window: they work
// where no display can be opened, and the help names every switch the start-up reads.

#include "commandline.h"
#include "testenv.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int ExitCode = -1;
    QString Out;
};

// Runs the real program on a platform that cannot open a window here.
TRun RunPellinor(const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(TestEnv::BinDir() + QStringLiteral("/pellinor"), args);
    TRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return r;
}

TEST(CommandLineTest, VersionAndHelpPrintWithoutADisplay) {
    const TRun version = RunPellinor({QStringLiteral("--version")});
    EXPECT_EQ(version.ExitCode, 0);
    EXPECT_EQ(version.Out, QStringLiteral("pellinor " PELLINOR_VERSION "\n"));

    const TRun help = RunPellinor({QStringLiteral("S=127.0.0.1"), QStringLiteral("--help")});
    EXPECT_EQ(help.ExitCode, 0);
    for (const char* word : {"S=SERVER", "P=PORT", "D=PATIENT", "DEBUG", "SHOWRPCS", "--version"})
        EXPECT_TRUE(help.Out.contains(QString::fromLatin1(word))) << word;
}

TEST(CommandLineTest, OnlyTheInformationSwitchesStopTheStart) {
    struct TCase {
        QStringList Args;
        std::optional<QString> Text;
    };
    const TCase cases[] = {
        {{}, std::nullopt},
        {{QStringLiteral("S=host"), QStringLiteral("P=9200"), QStringLiteral("D=1001")},
         std::nullopt},
        // A patient or server value that happens to read "--help" is still a switch's value.
        {{QStringLiteral("D=--help"), QStringLiteral("S=--version")}, std::nullopt},
        {{QStringLiteral("-h")}, PellinorHelpText()},
        {{QStringLiteral("--version"), QStringLiteral("--help")}, PellinorVersionText()},
        {{QStringLiteral("D=1001"), QStringLiteral("--help")}, PellinorHelpText()},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(InformationRequest(c.Args), c.Text) << c.Args.join(u' ').toStdString();
}

} // namespace
