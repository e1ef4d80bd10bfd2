// The frames over a session that the real start-up filled from halden-server's demo clinic:
// "&Switch" asking for the other percent in goal, the record unlock utility freeing another
// user's lock, and the long-history patient's flowsheet and chart. With PELLINOR_PAGE_SHOTS=DIR
// each frame is also written there as a PNG file.

#include "demoserversuite.h"
#include "demostartup.h"
#include "enterinfopage.h"
#include "flowsheetpage.h"
#include "inrchartframe.h"
#include "inrchartview.h"
#include "kxcombobox.h"
#include "kxnet.h"
#include "otherworkstation.h"
#include "recordunlock.h"
#include "rpcbroker.h"
#include "screenreader.h"
#include "spokentext.h"
#include "startup.h"
#include "testboxes.h"
#include "testenv.h"
#include "utilitiespage.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds frames on a patient session filled over a live server connection, drives them with mouse
// clicks or direct calls, and checks both the widgets and the newest entry in the server's
// journal. SetUp needs the running server first, because the start-up connects to its port, and
// TearDown shuts down the call layer so that no connection stays open into the next test. The
// session is a member of the fixture while the frames are locals of the test bodies, so it
// outlives each frame that was built on it.
class PagesServerTest : public TDemoServerSuite {
protected:
    void SetUp() override {
        TDemoServerSuite::SetUp();
        // A failed ASSERT leaves only the function it stands in, so a failure in the base set-up
        // has to be asked for here, before the server's port is used.
        if (HasFatalFailure()) return;
        RunDemoStartup(FSession, FServer->Port());
        if (HasFatalFailure()) return;
    }
    void TearDown() override { ShutdownCallLayer(); }

    // An empty journal gives index -1, for which value() returns a default-constructed call, so
    // the comparison fails without reading out of range.
    static TJournalCall LastCall() {
        return ReadJournal(FServer->JournalPath())
            .value(ReadJournal(FServer->JournalPath()).size() - 1);
    }
    // Does nothing when the variable is unset or empty; once a folder is given, a picture that
    // can't be saved fails the test.
    static void Shot(QWidget& frame, const QString& name) {
        const QString dir = qEnvironmentVariable("PELLINOR_PAGE_SHOTS");
        if (dir.isEmpty()) return;
        QDir().mkpath(dir);
        EXPECT_TRUE(frame.grab().save(dir + u'/' + name + QStringLiteral(".png")));
    }
    // ASSERT needs a void function, so a missing child is reported by name and the null pointer is
    // still returned to the caller.
    template <typename T> static T* Find(QWidget& frame, const char* name) {
        T* w = frame.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    TPatientSession FSession;
};

// The second parameter of the call follows the group's title: empty for ALL, "1" for stable. The
// patient stays the first parameter both times.
TEST_F(PagesServerTest, SwitchAsksForAllVisitsAndBack) {
    TfraInrChart frame(FSession);
    frame.resize(900, 340);
    frame.LoadFromSession();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    Shot(frame, QStringLiteral("inrchart"));
    auto* group = Find<QGroupBox>(frame, "gbxPCgoal");
    EXPECT_EQ(group->title(), u"Percent in Goal (stable):");

    TTestMessageBoxes boxes;
    SetScreenReaderRunningForTesting(true);
    // Emptied just before the click, so that the log compared below holds only what the switch
    // itself speaks.
    TSpokenText::ClearLog();
    QTest::mouseClick(Find<QPushButton>(frame, "btnSwitch"), Qt::LeftButton);
    EXPECT_EQ(group->title(), u"Percent in Goal (ALL):");
    EXPECT_EQ(LastCall().Procedure, u"KXPL1 PCGOAL");
    EXPECT_EQ(LastCall().Params, (QStringList{QStringLiteral("1001"), QString()}));
    const QString percent = Find<QLabel>(frame, "lblPCgoal")->text();
    EXPECT_TRUE(percent.endsWith(u'%')) << percent.toStdString();
    // The count and percent are taken from the labels after the click, so no demo figures are
    // fixed here, only the order: title, count, percent.
    EXPECT_EQ(TSpokenText::Log(),
              (QStringList{QStringLiteral("Percent in Goal (ALL):"),
                           Find<QLabel>(frame, "lblPCcount")->text(), percent}));
    SetScreenReaderRunningForTesting(std::nullopt);

    QTest::mouseClick(Find<QPushButton>(frame, "btnSwitch"), Qt::LeftButton);
    EXPECT_EQ(group->title(), u"Percent in Goal (stable):");
    EXPECT_EQ(LastCall().Params, (QStringList{QStringLiteral("1001"), QStringLiteral("1")}));
}

TEST_F(PagesServerTest, UnlockUtilityFreesTheChosenPatientsRecord) {
    // The lock is taken over a second connection, so that the utility has a record to free which
    // this session didn't lock.
    TOtherWorkstation other(*FServer);
    ASSERT_TRUE(other.Ready);
    ASSERT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1005^102")), u"1");

    TfraUtilities frame(FSession);
    frame.resize(820, 420);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    TTestMessageBoxes boxes;
    SetScreenReaderRunningForTesting(true);
    TSpokenText::ClearLog();
    QTest::mouseClick(Find<QPushButton>(frame, "btnUnlock"), Qt::LeftButton);
    SetScreenReaderRunningForTesting(std::nullopt);
    EXPECT_TRUE(Find<QWidget>(frame, "pnlUnlock")->isVisible());
    EXPECT_EQ(TSpokenText::Log(), QStringList{TRecordUnlock::ScreenReaderPrompt});
    EXPECT_EQ(LastCall().Procedure, u"KXPL1 GETPT");
    auto* choice = Find<TKXComboBox>(frame, "cbxLocked");
    ASSERT_GT(choice->ListBox()->Count(), 1);
    // Entering the choice selects its first line.
    EXPECT_EQ(choice->ItemIndex(), 0);
    // The hover is put on for the picture only and taken off again before the clicks go on.
    frame.LabelMouseEnter(TUtilityPanels::TLabel::PercentInGoal);
    Shot(frame, QStringLiteral("utilities"));
    frame.LabelMouseLeave(TUtilityPanels::TLabel::PercentInGoal);

    // "&Cancel" sends nothing.
    QTest::mouseClick(Find<QPushButton>(frame, "btnUnlockCancel"), Qt::LeftButton);
    EXPECT_FALSE(Find<QWidget>(frame, "pnlUnlock")->isVisible());
    EXPECT_EQ(LastCall().Procedure, u"KXPL1 GETPT");

    QTest::mouseClick(Find<QPushButton>(frame, "btnUnlock"), Qt::LeftButton);
    // The row is found by its "1005^" prefix, because its place in the list depends on the data;
    // -1 means no match and is stopped by the ASSERT before it can serve as an index.
    int locked = -1;
    for (int i = 0; i < choice->ListBox()->Count(); ++i)
        if (choice->Items()[i].startsWith(u"1005^")) locked = i;
    ASSERT_GE(locked, 0);
    EXPECT_TRUE(choice->Items()[locked].contains(u"BRANDT,JONAS"));
    choice->SetItemIndex(locked);
    QTest::mouseClick(Find<QPushButton>(frame, "btnUnlockOK"), Qt::LeftButton);
    EXPECT_FALSE(Find<QWidget>(frame, "pnlUnlock")->isVisible());
    EXPECT_EQ(LastCall().Procedure, u"KXPL1 UNLOCK");
    // Only the id in front of the caret is sent, not the whole list line.
    EXPECT_EQ(LastCall().Params, QStringList{QStringLiteral("1005")});

    // The server no longer names a holder, and the other user could lock it again.
    TRecordUnlock unlock;
    unlock.Load();
    EXPECT_TRUE(unlock.Patients().filter(QStringLiteral("BRANDT,JONAS")).isEmpty());
    EXPECT_EQ(other.Call(QStringLiteral("KXPL1 LOCK"), QStringLiteral("1005^102")), u"1");
    other.Call(QStringLiteral("KXPL1 UNLOCK"), QStringLiteral("1005"));
}

TEST_F(PagesServerTest, TheLongHistoryPatientShowsItsLastEntriesAndChart) {
    TfraFlowsheet flowsheet(FSession);
    flowsheet.resize(900, 420);
    // Loaded before it is shown, so the scroll to the end must still hold once the window has its
    // real size.
    flowsheet.LoadFromSession();
    flowsheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&flowsheet));
    auto* grid = Find<QTableWidget>(flowsheet, "stgAC");
    const int entries = FSession.Flowsheet.EntryCount();
    // A history this long can't fit the view, and without scrolling the checks below would prove
    // nothing.
    ASSERT_GT(entries, 100);
    // The last entry on the bottom row of the view, no empty rows below it.
    const QRect view = grid->viewport()->rect();
    EXPECT_TRUE(view.contains(grid->visualRect(grid->model()->index(entries - 1, 0))));
    // rowAt gives -1 for a point below the last row, so a blank strip at the bottom would fail
    // here.
    EXPECT_EQ(grid->rowAt(view.bottom()), entries - 1);
    // The scroll bar counts rows, and its value is the first row shown. With 120 entries, a view
    // 300 high and rows of 20, 15 rows fit and the value is 120 - 15 = 105.
    EXPECT_EQ(grid->verticalScrollBar()->value(), entries - view.height() / grid->rowHeight(0));
    Shot(flowsheet, QStringLiteral("flowsheet"));
    {
        TTestMessageBoxes boxes;
        boxes.ExpectContaining(QStringLiteral("Select Row"), QStringLiteral("Select row"),
                               MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        // No row is selected yet, although the last entry is in view, so Edit has to answer with
        // the box.
        flowsheet.btnEditClick();
    }
    // visualRect is in viewport coordinates, which is why the click goes to the viewport and not
    // to the table.
    const QRect last = grid->visualRect(grid->model()->index(entries - 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, last.center());
    EXPECT_TRUE(Find<QWidget>(flowsheet, "gbxEdit")->isVisible());
    Shot(flowsheet, QStringLiteral("flowsheet-edit"));
    flowsheet.btnEditCanClick();

    TfraEnterInfo info(FSession);
    info.resize(760, 360);
    info.LoadFromSession();
    info.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&info));
    Shot(info, QStringLiteral("enterinfo"));
    info.PageSet()->setCurrentIndex(1);
    Shot(info, QStringLiteral("enterinfo-newentry"));

    // Never shown: loading alone has to build the series.
    TfraInrChart chart(FSession);
    chart.LoadFromSession();
    const QList<QAbstractSeries*> series = Find<TInrChartView>(chart, "chrtINR")->chart()->series();
    ASSERT_EQ(series.size(), 1);
    EXPECT_EQ(series[0]->objectName(), u"serINR");
    EXPECT_EQ(qobject_cast<QLineSeries*>(series[0])->count(), FSession.Chart.Points().size());
    EXPECT_TRUE(FSession.TimeInRange.HasResult());
}

} // namespace
