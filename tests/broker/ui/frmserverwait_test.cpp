// Waiting for the server with windows: the box appears only after two seconds of waiting, shows
// the seconds, takes the input in place of the other windows, and its Cancel ends the call as a
// time-out; against a real halden-server that never answers "KXPL1 FLOWTT".

#include "brokerui.h"
#include "exceptions.h"
#include "frmserverwait.h"
#include "haldenserverprocess.h"
#include "rpcbroker.h"
#include "thrown.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace std::chrono_literals;

// A main window with one button that counts its clicks.
struct TMainWindow {
    TMainWindow() {
        Button = new QPushButton(QStringLiteral("Work"), &Window);
        QObject::connect(Button, &QPushButton::clicked, [this] { ++Clicks; });
        Window.resize(300, 200);
        Window.show();
        Window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    QWidget Window;
    QPushButton* Button = nullptr;
    int Clicks = 0;

    // A click as the window system delivers it, subject to modal windows.
    void ClickButton() {
        QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, {}, Button->geometry().center());
    }
};

TEST(ServerWaitBoxTest, ShownAfterTwoSecondsWithTheSecondsAndCancel) {
    TMainWindow main;
    TWidgetBrokerUi ui;
    EXPECT_FALSE(ui.CallWaiting(50ms));
    EXPECT_FALSE(ui.CallWaiting(1999ms));
    EXPECT_EQ(ui.WaitBox(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_FALSE(ui.CallWaiting(2000ms));
    TfrmServerWait* box = ui.WaitBox();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Halden Server"));
    EXPECT_EQ(box->lblWaiting->text(), QStringLiteral("Waiting for the server…"));
    EXPECT_EQ(box->lblElapsed->text(), QStringLiteral("2 seconds"));

    // The main window takes no input while the box is up: nothing there starts another call.
    main.ClickButton();
    EXPECT_FALSE(ui.CallWaiting(5400ms));
    EXPECT_EQ(main.Clicks, 0);
    EXPECT_EQ(ui.WaitBox(), box);
    EXPECT_EQ(box->lblElapsed->text(), QStringLiteral("5 seconds"));

    QTest::mouseClick(box->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(box->btnCancel->isEnabled());
    EXPECT_TRUE(ui.CallWaiting(5450ms));
    ui.CallWaitEnded();
    EXPECT_EQ(ui.WaitBox(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next wait starts afresh; the main window takes input again once the call is over.
    EXPECT_FALSE(ui.CallWaiting(100ms));
    EXPECT_EQ(ui.WaitBox(), nullptr);
    ui.CallWaitEnded();
    main.ClickButton();
    EXPECT_EQ(main.Clicks, 1);
}

TEST(ServerWaitBoxTest, EscapeCancelsAndTheCursorIsTheCallsAgainAfter) {
    TMainWindow main;
    TWidgetBrokerUi ui;
    QApplication::setOverrideCursor(Qt::WaitCursor); // the call's busy cursor
    EXPECT_FALSE(ui.CallWaiting(2500ms));
    ASSERT_TRUE(ui.WaitBox());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QTest::keyClick(ui.WaitBox(), Qt::Key_Escape);
    EXPECT_TRUE(ui.CallWaiting(2550ms));
    ui.CallWaitEnded();
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The real waiting box, shown by a real wait: pressing its Cancel as soon as it is up.
class TCancellingUi : public TWidgetBrokerUi {
public:
    bool CallWaiting(std::chrono::milliseconds elapsed) override {
        const bool cancelled = TWidgetBrokerUi::CallWaiting(elapsed);
        if (WaitBox() && !ShownAt) {
            ShownAt = elapsed;
            QTest::mouseClick(WaitBox()->btnCancel, Qt::LeftButton);
        }
        return cancelled;
    }
    std::optional<std::chrono::milliseconds> ShownAt;
};

TEST(ServerWaitBoxTest, CancelEndsAHungCallAsATimeOut) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(
        server.StartDemo({QStringLiteral("--fault-hang"), QStringLiteral("KXPL1 FLOWTT")}, &error))
        << error.toStdString();
    TRPCBroker broker;
    server.Prepare(broker);
    broker.SetConnected(true);
    ASSERT_TRUE(broker.Connected());
    ASSERT_TRUE(broker.CreateContext(QStringLiteral("KXPL ANTICOAGULATION CONTEXT")));
    broker.SetRPCTimeLimit(300);

    TMainWindow main;
    TCancellingUi ui;
    SetBrokerUi(&ui);
    broker.RemoteProcedure = QStringLiteral("KXPL1 FLOWTT");
    broker.Param[0].PType = TParamType::literal;
    broker.Param[0].Value = QStringLiteral("1001");
    const auto started = std::chrono::steady_clock::now();
    const auto raised = Thrown<EBrokerError>([&] { broker.Call(); }, "the call returned");
    const auto took = std::chrono::steady_clock::now() - started;
    SetBrokerUi(nullptr);

    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->Code, 10060);
    EXPECT_EQ(raised->Message(), EBrokerError::ForCode(QStringLiteral("recv"), 10060).Message());
    ASSERT_TRUE(ui.ShownAt);
    EXPECT_GE(*ui.ShownAt, TWidgetBrokerUi::WaitBoxDelay);
    EXPECT_LT(took, 30s); // sanity: ended by the Cancel, far from the 300 s limit
    EXPECT_EQ(ui.WaitBox(), nullptr);
    EXPECT_TRUE(broker.Connected());
    EXPECT_TRUE(broker.Connection().xFlush); // the next call drains the late answer first
    EXPECT_TRUE(broker.Results.isEmpty());
}

} // namespace
