#pragma once
// A real halden-server with the demo clinic for the whole suite, and the real main window built
// against it the way the program builds it (signed on with the demo clinician's codes).

#include "demoserversuite.h"
#include "frmpellinor.h"
#include "messagebox.h"

#include <QList>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// Shows the window and makes it active as the program does, its first activation done; a due
// reminder is announced on `boxes`, which are verified.
void ShowAsTheProgramDoes(TfrmPellinor& w, TMessageBoxScript& boxes);

class WindowTest : public TDemoServerSuite {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void TearDown() override;

    // The start-up's question for a patient not in the clinic's database (demo patient 1002),
    // answered with `answer`.
    static void ExpectNewPatientQuestion(TMessageBoxScript& boxes, int answer);
    // Builds the window for `patientSwitch` ("D=1001"); the start-up runs inside.
    TfrmPellinor& Open(const QString& patientSwitch,
                       const QString& codes = QStringLiteral("PLN1DEMO;PLN1DEMO!!"));
    std::unique_ptr<TfrmPellinor> FWindow;
};

// The same for endings that ask the program to end (a time-out, a signal): the request is taken
// and the suite's loop goes on.
class WindowEndingRunTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;
};
