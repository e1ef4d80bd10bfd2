/*
 * Runs the main window against one journaling server shared by the suite, and reports which calls
 * a test caused. SetUp notes the journal's length before the test acts. OurCalls passes that mark
 * on and drops two groups of procedures by prefix.
 */
#include "windowfixture.h"

#include "inactivitytimer.h"
#include "journalcalls.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "screenreader.h"

THaldenServerProcess* WindowTest::FServer = nullptr;
bool WindowTest::FReady = false;

void WindowTest::SetUpTestSuite() {
    FServer = new THaldenServerProcess();
    FReady = FServer->StartDemo({QStringLiteral("--journal"), FServer->JournalPath()});
    SetScreenReaderRunningForTesting(false);
}

void WindowTest::TearDownTestSuite() {
    delete FServer;
    FServer = nullptr;
    SetScreenReaderRunningForTesting(std::nullopt);
}

void WindowTest::SetUp() {
    // A failed assertion here skips the test body, but TearDown still runs, so it must cope with a
    // null FWindow.
    ASSERT_TRUE(FReady) << FServer->StandardError().toStdString();
    FJournalStart = ReadJournal(FServer->JournalPath()).size();
}

void WindowTest::TearDown() {
    if (FWindow) FWindow->close();
    FWindow.reset();
    StopTimeoutTimer();
    ShutdownCallLayer();
}

TfrmPellinor& WindowTest::Open(const QString& patientSwitch, const QString& codes) {
    // Set before the window is built, because its constructor already runs the start-up.
    ProvideBroker().AccessVerifyCodes = codes;
    FWindow = std::make_unique<TfrmPellinor>(QStringList{
        QStringLiteral("S=127.0.0.1"), QStringLiteral("P=") + QString::number(FServer->Port()), patientSwitch});
    return *FWindow;
}

QList<TJournalCall> WindowTest::OurCalls() const {
    QList<TJournalCall> ours;
    // The prefixes end in a space, so a name like "ZKSA" would stay.
    for (const auto& c : PatientSessionCalls(ReadJournal(FServer->JournalPath()), FJournalStart))
        if (!c.Procedure.startsWith(u"ZKS ") && !c.Procedure.startsWith(u"QJN ")) ours << c;
    return ours;
}

QStringList WindowTest::OurProcedures() const {
    QStringList names;
    for (const auto& c : OurCalls()) names << c.Procedure;
    return names;
}
