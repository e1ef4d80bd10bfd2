/*
 * Runs one demo server process for a whole test suite and narrows its shared call journal to a
 * single test: SetUp records the journal's length, and OurCalls passes that index on to pick the
 * test's own calls.
 */
#include "demoserversuite.h"

THaldenServerProcess* TDemoServerSuite::FServer = nullptr;
bool TDemoServerSuite::FReady = false;

void TDemoServerSuite::SetUpTestSuite() {
    FServer = new THaldenServerProcess();
    FReady = FServer->StartDemo({QStringLiteral("--journal"), FServer->JournalPath()});
}

void TDemoServerSuite::TearDownTestSuite() {
    delete FServer;
    FServer = nullptr;
}

void TDemoServerSuite::SetUp() {
    ASSERT_TRUE(FReady) << FServer->StandardError().toStdString();
    FJournalStart = ReadJournal(FServer->JournalPath()).size();
}

QList<TJournalCall> TDemoServerSuite::OurCalls() const {
    QList<TJournalCall> ours;
    // The prefixes end in a space, so ZKS CVC is dropped while KXPL SIGCHECK stays.
    for (const auto& c : PatientSessionCalls(ReadJournal(FServer->JournalPath()), FJournalStart))
        if (!c.Procedure.startsWith(u"ZKS ") && !c.Procedure.startsWith(u"QJN ")) ours << c;
    return ours;
}

QStringList TDemoServerSuite::OurProcedures() const {
    QStringList names;
    for (const auto& c : OurCalls())
        names << c.Procedure;
    return names;
}
