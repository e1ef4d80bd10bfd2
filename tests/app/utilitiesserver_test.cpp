// The Utilities page's clinic queries against a real halden-server: the demo clinic's answers
// shown in the scroll box with the texts of each query, the day counts sent as typed, and a
// clinic of our own without patients for the answers that say there is nothing.

#include "demoserversuite.h"
#include "demostartup.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "patientsession.h"
#include "pdftext.h"
#include "reportsystem.h"
#include "rpcbroker.h"
#include "startup.h"
#include "testboxes.h"
#include "testenv.h"
#include "utilitiespage.h"
#include "utilityreports.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Runs the demo start-up against the suite's server, then works the page through its widgets and
// compares the last call in the server's journal with what the page shows.
class UtilitiesServerTest : public TDemoServerSuite {
protected:
    void SetUp() override {
        TDemoServerSuite::SetUp();
        // A fatal assertion in a called function returns from that function only. Without this
        // check the start-up would go on against a server that failed to come up; the check after
        // RunDemoStartup does the same for the page.
        if (HasFatalFailure()) return;
        RunDemoStartup(FSession, FServer->Port());
        if (HasFatalFailure()) return;
        FPage = std::make_unique<TfraUtilities>(FSession);
        FPage->resize(900, 700);
        FPage->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
    }
    void TearDown() override {
        // The page goes first, so that no page is left that could make a call once the call layer
        // is shut down.
        FPage.reset();
        ShutdownCallLayer();
    }

    template <typename T> T* Find(const char* name) const {
        T* w = FPage->findChild<T*>(QString::fromLatin1(name));
        // Reports by name a widget that is missing or is not a T, as findChild returns null for
        // both.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString Text(const char* label) const { return Find<QLabel>(label)->text(); }
    // Splitting an empty memo gives a list with one empty string, not an empty list, so the size
    // is one more than the number of line breaks.
    QStringList Memo(const char* memo) const {
        return Find<QPlainTextEdit>(memo)->toPlainText().split(u'\n');
    }
    bool Shown(const char* name) const { return Find<QWidget>(name)->isVisible(); }
    void Type(const char* edit, const QString& text) {
        // Keys are added to what the field already holds, so a value left in it would take up part
        // of its three characters.
        Find<QLineEdit>(edit)->clear();
        QTest::keyClicks(Find<QLineEdit>(edit), text);
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    // Reads the journal again each time, so it has to be asked right after the click under test,
    // before another click adds a call.
    static TJournalCall LastCall() { return ReadJournal(FServer->JournalPath()).last(); }
    QString ClinicName() const { return FSession.Clinic->ClinicName; }

    TPatientSession FSession;
    std::unique_ptr<TfraUtilities> FPage;
};

TEST_F(UtilitiesServerTest, PercentInGoalShowsTheFigureAndThePatientsNotAtGoal) {
    EXPECT_FALSE(Shown("sbxXPC")) << "hidden until the first query";
    EXPECT_EQ(Find<QLineEdit>("edtXDays")->text(), u"30");
    Click("btnXPC");
    EXPECT_EQ(LastCall().Procedure, u"KXPL2 ALLGOAL");
    // The day count goes as the text of the field, then the clinic's number.
    EXPECT_EQ(LastCall().Params, (QStringList{QStringLiteral("30"), QStringLiteral("512")}));
    EXPECT_TRUE(Shown("sbxXPC"));
    EXPECT_TRUE(Shown("pnlPC"));
    EXPECT_FALSE(Shown("pnlTWeek"));
    const QString label = Text("lblXPC");
    EXPECT_TRUE(label.startsWith(ClinicName() + u": ")) << label.toStdString();
    EXPECT_TRUE(label.endsWith(u"% Last 30 days.")) << label.toStdString();
    EXPECT_EQ(Text("lblXPCCaption"), u"Patients not at goal at last visit (or no last INR):");
    EXPECT_GT(Memo("memXPC").size(), 5);
    EXPECT_TRUE(Find<QLabel>("lblXPC")->hasFocus());
    // Entering the memo puts its caret at the start.
    auto* memo = Find<QPlainTextEdit>("memXPC");
    // Moves the caret away first; it could be at 0 already, and the check would then pass without
    // the focus doing anything.
    memo->moveCursor(QTextCursor::End);
    memo->setFocus();
    EXPECT_EQ(memo->textCursor().position(), 0);
}

TEST_F(UtilitiesServerTest, DayCountsAreSentAsTypedAtMostThreeCharacters) {
    // Five keys are typed and the field keeps the first three. The count stays text all the way to
    // the server, so the leading zero survives: 045, not 45.
    Type("edtLTF", QStringLiteral("04512"));
    EXPECT_EQ(Find<QLineEdit>("edtLTF")->text(), u"045");
    Click("btnLost");
    EXPECT_EQ(LastCall().Procedure, u"KXPL2 NOACT");
    EXPECT_EQ(LastCall().Params, (QStringList{QStringLiteral("045"), QStringLiteral("512")}));
    EXPECT_TRUE(Shown("pnlPC"));
    EXPECT_TRUE(Shown("pnlTWeek"));
    // The percent query shows only pnlPC, this one both panels, so the figure label has to be
    // empty here while the list goes to memTWeek.
    EXPECT_TRUE(Text("lblXPC").isEmpty());
    EXPECT_EQ(Text("lblBOX"), ClinicName() + u": Patients Lost to Follow-Up");
    EXPECT_GT(Memo("memTWeek").size(), 2);
}

TEST_F(UtilitiesServerTest, ClinicLoadFillsTheDatePanel) {
    EXPECT_EQ(Text("lblBOX"), u"Date / Total Patients");
    Click("btnTWeek");
    EXPECT_EQ(LastCall().Procedure, u"KXPL2 PTAPPT");
    // The clinic is the only parameter: no day count is sent with this query.
    EXPECT_EQ(LastCall().Params, QStringList{QStringLiteral("512")});
    EXPECT_FALSE(Shown("pnlPC"));
    EXPECT_TRUE(Shown("pnlTWeek"));
    EXPECT_EQ(Text("lblBOX"), ClinicName() + u": Forty-five Day Clinic Load");
    EXPECT_GT(Memo("memTWeek").size(), 20);
    EXPECT_TRUE(Find<QLabel>("lblBOX")->hasFocus());
}

TEST_F(UtilitiesServerTest, ClinicTimeInRangeShowsThePooledFigureAndTheBands) {
    Click("btnTTR");
    EXPECT_EQ(LastCall().Procedure, u"KXPL3 CLINTTR");
    // Nothing is typed before the click, so 90 is the count the page starts with.
    EXPECT_EQ(LastCall().Params, (QStringList{QStringLiteral("90"), QStringLiteral("512")}));
    EXPECT_TRUE(Shown("pnlTTR"));
    EXPECT_FALSE(Shown("pnlPC"));
    EXPECT_EQ(Text("lblTTR"), ClinicName() + u": Time in Therapeutic Range Last 90 days");
    const QStringList text = Memo("memTTR");
    // value(0) gives an empty string for an empty list, so a missing report fails the check
    // instead of reading out of range.
    EXPECT_TRUE(text.value(0).startsWith(u"Pooled time in therapeutic range: "))
        << text.value(0).toStdString();
    EXPECT_TRUE(text.contains(u"Patients under 65%, lowest first:"));
}

// The printout carries the title, the bands and every line of the report, the whole list of
// patients under 65 % however many pages it takes.
TEST_F(UtilitiesServerTest, ClinicTimeInRangePrintsThroughTheReportLayer) {
    // There is nothing to print until a query has filled the report, so the button only comes
    // alive after the click on btnTTR.
    EXPECT_FALSE(Find<QPushButton>("btnTTRPrint")->isEnabled());
    Click("btnTTR");
    ASSERT_TRUE(Find<QPushButton>("btnTTRPrint")->isEnabled());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("ttr.pdf"));
    // Answers the choice of output in code, so the report goes to the PDF file without a dialog.
    // The lambda holds pdf by reference, which is still alive when the print button is clicked
    // below.
    FPage->ReportSystem().ChooseOutput = [&](const TReportSystem&) {
        return std::optional<TReportOutput>(TReportOutput{TReportDestination::PdfFile, pdf});
    };
    Click("btnTTRPrint");
    // The temporary folder is deleted when the test ends, so the PDF is copied out if a path is
    // given. QFile::copy does not overwrite: a file already at that path stays as it is.
    if (!qEnvironmentVariableIsEmpty("PELLINOR_TTR_SHOT"))
        QFile::copy(pdf, qEnvironmentVariable("PELLINOR_TTR_SHOT"));
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isNull()) << "pdftotext failed";
    const QString flat = Flat(text);
    EXPECT_TRUE(flat.contains(Text("lblTTR"))) << flat.left(300).toStdString();
    EXPECT_TRUE(flat.contains(u"Printed "));
    for (int b = 0; b < TClinicTtr::BandCount; ++b)
        EXPECT_TRUE(flat.contains(TClinicTtr::BandLabel(b))) << b;
    const QStringList memo = Memo("memTTR");
    // The loop below would pass on an almost empty memo, so a minimum length is demanded first.
    ASSERT_GT(memo.size(), 8);
    // Each line goes through Flat like the printed text did, so both sides are compared in the
    // same form.
    for (const QString& line : memo)
        EXPECT_TRUE(flat.contains(Flat(line))) << line.toStdString();
}

TEST_F(UtilitiesServerTest, AClinicWithoutPatientsHasNoActivityAndNobodyLost) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(FServer->DbPath().toUtf8().constData(), &db), SQLITE_OK);
    // The server has the same database open; a lock it holds is waited for up to five seconds
    // instead of failing the insert at once.
    sqlite3_busy_timeout(db, 5000);
    // OR IGNORE makes a row that is already there no error, so the insert can be repeated on the
    // same database.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT OR IGNORE INTO clinics (id, name, location, clinic_key) VALUES "
                           "(3, 'EMPTY CLINIC', '700', '700;EMPTY ANTICOAG')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Only the id is switched. The test leaves FSession.Clinic alone, and the caption below is
    // compared with the name held there.
    FSession.ClinicId = QStringLiteral("700;EMPTY ANTICOAG");
    Click("btnXPC");
    // Just the part of the id before the semicolon is sent: 700 out of "700;EMPTY ANTICOAG".
    EXPECT_EQ(LastCall().Params, (QStringList{QStringLiteral("30"), QStringLiteral("700")}));
    EXPECT_EQ(Text("lblXPC"), ClinicName() + u": No Activity Last 30 days.");
    EXPECT_EQ(Memo("memXPC"), QStringList{QString()});
    Click("btnLost");
    EXPECT_EQ(Memo("memTWeek"), QStringList{UtilityReports::NoneLost});
    EXPECT_EQ(UtilityReports::NoneLost, u"No patient lost to follow-up noted");
}

} // namespace
