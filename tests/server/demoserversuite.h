#pragma once
// One real halden-server with the demo clinic and a call journal for all tests of a suite: it
// starts before the suite's first test and stops after its last. Each test sees the journal from
// where it began, so it can check the calls its own client session made.

#include "haldenserverprocess.h"
#include "journalcalls.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>

class TDemoServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Fails the test when the server did not start; notes where this test's journal begins.
    void SetUp() override;

    // The calls of the session that asked for a patient since this test began, without the
    // broker's own sign-on and context calls.
    QList<TJournalCall> OurCalls() const;
    QStringList OurProcedures() const;

    static THaldenServerProcess* FServer;
    static bool FReady;
    qsizetype FJournalStart = 0;
};
