// The first activation of the shown window against a real halden-server with the demo clinic:
// its reminder box opens over the record already painted, not in front of an empty window.

#include "testboxes.h"
#include "windowfixture.h"

#include <QApplication>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

// Notes the window's paint events.
class TPaintWatch : public QObject {
public:
    explicit TPaintWatch(QWidget& window)
        : FWindow(window) {
        window.installEventFilter(this);
    }
    bool Painted() const { return FPainted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &FWindow && event->type() == QEvent::Paint) FPainted = true;
        return false;
    }

private:
    QWidget& FWindow;
    bool FPainted = false;
};

// The script of the boxes, noting at each box whether the window had painted.
class TBoxesAfterPaint : public TTestMessageBoxes {
public:
    explicit TBoxesAfterPaint(const TPaintWatch& watch)
        : FWatch(watch) {}
    int Show(const TMessageBoxRequest& request) override {
        PaintedAtBox << FWatch.Painted();
        return TTestMessageBoxes::Show(request);
    }
    QList<bool> PaintedAtBox;

private:
    const TPaintWatch& FWatch;
};

using ActivationPaintTest = WindowTest;

TEST_F(ActivationPaintTest, TheFirstActivationsReminderOpensAfterTheWindowHasPainted) {
    TfrmPellinor& w = Open(u"1001"_s);
    ASSERT_TRUE(w.StartupCompleted());
    ASSERT_EQ(w.Session().ReminderState, 2);
    TPaintWatch watch(w);
    TBoxesAfterPaint boxes(watch);
    boxes.ExpectContaining(u"Reminder"_s, u"Anticoagulation Reminder message for HALVORSEN"_s,
                           MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
    // Activated as soon as it is shown, before the toolkit has delivered any paint.
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.PaintedAtBox.isEmpty(); }, 10000));
    EXPECT_EQ(boxes.PaintedAtBox, QList<bool>{true});
    boxes.Verify();
    // The activation's page choice was made as well.
    EXPECT_EQ(w.Session().ReminderState, 1);
}

} // namespace
