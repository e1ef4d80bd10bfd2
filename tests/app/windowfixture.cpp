/*
 * Opens the main window on the suite's server and takes it down after each test. Open runs the
 * start-up, and ShowAsTheProgramDoes carries the window through its first activation. Message
 * boxes are scripted before the step that raises them.
 */
#include "windowfixture.h"

#include "inactivitytimer.h"
#include "kxnet.h"
#include "rpcbroker.h"
#include "screenreader.h"

#include <QApplication>
#include <QTest>

void WindowTest::SetUpTestSuite() {
    // This static method hides the base's, so the base's must be called by name.
    TDemoServerSuite::SetUpTestSuite();
    SetScreenReaderRunningForTesting(false);
}

void WindowTest::TearDownTestSuite() {
    TDemoServerSuite::TearDownTestSuite();
    SetScreenReaderRunningForTesting(std::nullopt);
}

void WindowTest::TearDown() {
    if (FWindow) FWindow->close();
    FWindow.reset();
    StopTimeoutTimer();
    ShutdownCallLayer();
}

TfrmPellinor& WindowTest::Open(const QString& patientSwitch, const QString& codes) {
    ProvideBroker().AccessVerifyCodes = codes;
    // A second Open builds the new window before the old one is destroyed; call TearDown first to
    // avoid the overlap.
    FWindow = std::make_unique<TfrmPellinor>(
        QStringList{QStringLiteral("S=127.0.0.1"),
                    QStringLiteral("P=") + QString::number(FServer->Port()), patientSwitch});
    return *FWindow;
}

void WindowEndingRunTest::SetUp() {
    WindowTest::SetUp();
    SetTerminationHandler([] {});
}

void WindowEndingRunTest::TearDown() {
    // The window closes while the empty handler is still in place, so a request to end made during
    // closing is also swallowed.
    WindowTest::TearDown();
    SetTerminationHandler({});
}

void ShowAsTheProgramDoes(TfrmPellinor& w, TMessageBoxScript& boxes) {
    if (w.Session().ReminderState == 2)
        boxes.ExpectContaining(QStringLiteral("Reminder"), QString(),
                               MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.FormActivate();
    QApplication::setActiveWindow(&w);
    boxes.Verify();
}

void WindowTest::ExpectNewPatientQuestion(TMessageBoxScript& boxes, int answer) {
    boxes.Expect(
        QStringLiteral("New Anticoagulation Patient"),
        QStringLiteral(
            "Patient is NOT in Anticoagulation database.\r\nAdd patient to file and continue?"),
        MsgBox::IconQuestion | MsgBox::YesNo, answer);
}
