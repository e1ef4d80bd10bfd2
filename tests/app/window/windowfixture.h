#pragma once
// A real halden-server with the demo clinic for the whole suite, and the real main window built
// against it the way the program builds it (signed on with the demo clinician's codes).

#include "frmpellinor.h"
#include "haldenserverprocess.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

struct TJournalCall;

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Builds the window for `patientSwitch` ("D=1001"); the start-up runs inside.
    TfrmPellinor& Open(const QString& patientSwitch,
                       const QString& codes = QStringLiteral("PLN1DEMO;PLN1DEMO!!"));
    // The procedures this test's patient session called, without sign-on and keep-alive calls.
    QStringList OurProcedures() const;
    QList<TJournalCall> OurCalls() const;

    static THaldenServerProcess* FServer;
    static bool FReady;
    qsizetype FJournalStart = 0;
    std::unique_ptr<TfrmPellinor> FWindow;
};
