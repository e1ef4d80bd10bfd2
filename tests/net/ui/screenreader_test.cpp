#include "screenreader.h"
#include "testenv.h"

#include <QAccessible>
#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ScreenReaderTest, ProcessListRule) {
    struct Case {
        QStringList Processes;
        QString Variable;
        bool Running;
    };
    const Case cases[] = {
        {{u"explorer.exe"_s, u"jfw.exe"_s}, {}, true},
        {{u"JFW.EXE"_s}, {}, true},
        {{u"C:\\Program Files\\Freedom Scientific\\JAWS\\jfw.exe"_s}, {}, true},
        {{u"/opt/jaws/jfw.exe"_s}, {}, true},
        {{u"jfw"_s, u"notjfw.exe"_s}, {}, false},
        {{u"nvda.exe"_s}, u"nvda.exe"_s, true},
        {{u"nvda.exe"_s}, u"  NVDA.exe \t"_s, true},
        {{u"orca"_s}, u"nvda.exe"_s, false},
        // An empty or blank variable names nothing, even with an unnamed process in the list.
        {{QString()}, {}, false},
        {{QString()}, u"   "_s, false},
        {{}, u"nvda.exe"_s, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenReaderInProcessList(c.Processes, c.Variable), c.Running)
            << c.Processes.join(u',').toStdString() << " / " << c.Variable.toStdString();
}

TEST(ScreenReaderTest, TheProcessListIncludesThisProgram) {
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_TRUE(RunningProcesses().contains(self)) << self.toStdString();
    EXPECT_TRUE(ScreenReaderInProcessList(RunningProcesses(), self));
}

TEST(ScreenReaderTest, DecidedOnceAndRemembered) {
    SetScreenReaderRunningForTesting(std::nullopt);
    const bool first = ScreenReaderRunning();
    qputenv("SCREADER", QCoreApplication::applicationFilePath().toLocal8Bit());
    EXPECT_EQ(ScreenReaderRunning(), first); // the variable is read only on first use
    SetScreenReaderRunningForTesting(std::nullopt);
    EXPECT_TRUE(ScreenReaderRunning()); // this program is now the named reader
    qunsetenv("SCREADER");
    SetScreenReaderRunningForTesting(std::nullopt);
}

TEST(ScreenReaderTest, TheCheckBegunEarlyGivesTheAnswerOfItsStart) {
    SetScreenReaderRunningForTesting(std::nullopt);
    qputenv("SCREADER", QCoreApplication::applicationFilePath().toLocal8Bit());
    StartScreenReaderCheck();
    StartScreenReaderCheck(); // once begun, not begun again
    EXPECT_TRUE(ScreenReaderRunning());
    qunsetenv("SCREADER");
    EXPECT_TRUE(ScreenReaderRunning()); // remembered
    // Decided again: the list read now names no reader, and the early check is used up.
    SetScreenReaderRunningForTesting(std::nullopt);
    EXPECT_EQ(ScreenReaderRunning(),
              QAccessible::isActive() || ScreenReaderInProcessList(RunningProcesses(), {}));
    SetScreenReaderRunningForTesting(std::nullopt);
}

} // namespace
