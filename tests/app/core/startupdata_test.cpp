// Start-up against a demo database changed for one case while the server is stopped: a clinic
// setting the demo does not have.

#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "startup.h"
#include "testboxes.h"
#include "testenv.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Runs one statement on a database file and reports whether both opening and executing worked. The
// handle is closed even after a failed open, because SQLite can return one then too.
bool Execute(const QString& dbPath, const char* statement) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(dbPath.toUtf8().constData(), &db) == SQLITE_OK &&
              sqlite3_exec(db, statement, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Blanks every clinic's letter heading, which leaves start-up without a configured clinic, and
// expects the run to end with one box.
TEST(StartupDataTest, NoConfiguredClinicEndsWithConfigurationRequired) {
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo()) << server.StandardError().toStdString();
    ASSERT_TRUE(server.Stop());
    ASSERT_TRUE(Execute(server.DbPath(), "UPDATE clinics SET letter_heading = ''"));
    // The second start asks for the journal explicitly, since the calls are read from it below.
    ASSERT_TRUE(server.Start({QStringLiteral("--journal"), server.JournalPath()}));

    TTestMessageBoxes boxes;
    boxes.Expect(
        QStringLiteral("Configuration Required"),
        QStringLiteral("Pellinor parameters must be set\r\nbefore patient data can be added"),
        MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    TPatientSession session;
    TStartup startup(session);
    ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
    EXPECT_FALSE(startup.Run({QStringLiteral("S=127.0.0.1"),
                              QStringLiteral("P=") + QString::number(server.Port()),
                              QStringLiteral("D=1001")}));
    EXPECT_EQ(startup.End(), TStartupEnd::ParametersMissing);
    const auto calls = PatientSessionCalls(ReadJournal(server.JournalPath()));
    // last() needs at least one element.
    ASSERT_FALSE(calls.isEmpty());
    // The run goes no further than the patient check, so no record is read or locked.
    EXPECT_EQ(calls.last().Procedure, u"KXPL1 PTCHECK");
    // There is no fixture here to shut the call layer down.
    ShutdownCallLayer();
}

} // namespace
