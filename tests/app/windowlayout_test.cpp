// The main window's size against the real server's demo patients: its least size fits the work
// area of a small screen, and at that size every text on every page shows whole, also for a user
// whose font is half as large again or twice as large.

#include "pagescroller.h"
#include "testboxes.h"
#include "textfit.h"
#include "toppanel.h"
#include "windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

using namespace TextFit;

// Room the frame and title bar of a top-level window take, in device-independent pixels.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

struct TWorkArea {
    double Scale;
    QSize Size; // in device pixels
};

// The smallest work areas the window must fit in at each display scaling: 1280 x 720, and the
// 1920 x 1080 and 2560 x 1440 screens less a task bar of 48 device-independent pixels.
const TWorkArea kWorkAreas[] = {{1.0, {1280, 720}}, {1.5, {1920, 1008}}, {2.0, {2560, 1344}}};

class WindowLayoutTest : public WindowTest {
protected:
    // Opens the window for `patientSwitch` with the application's font at `fontScale` times its
    // size, shown at its least size. The patient's boxes of start-up and activation are answered.
    TfrmPellinor& OpenAtLeastSize(const QString& patientSwitch, double fontScale) {
        WindowTest::TearDown();
        QFont font = FFont;
        font.setPointSizeF(FFont.pointSizeF() * fontScale);
        QApplication::setFont(font);
        TTestMessageBoxes& boxes = FBoxes;
        if (patientSwitch == u"D=1002") ExpectNewPatientQuestion(boxes, MsgBox::IdYes);
        if (patientSwitch == u"D=1005")
            boxes.ExpectContaining(u"Bad Address Indicator"_s, QString(),
                                   MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
        TfrmPellinor& w = Open(patientSwitch);
        EXPECT_TRUE(w.StartupCompleted());
        if (patientSwitch == u"D=1001")
            boxes.ExpectContaining(u"Reminder"_s, QString(), MsgBox::IconInformation | MsgBox::Ok,
                                   MsgBox::IdOk);
        w.show();
        w.FormActivate();
        // A page's layout knows what it needs once it has been shown.
        for (int i = 0; i < w.pcMain->count(); ++i)
            ShowPage(w, i);
        w.pcMain->setCurrentIndex(0);
        w.layout()->activate();
        w.resize(w.minimumSize());
        QApplication::processEvents();
        boxes.Verify();
        return w;
    }
    // Brings page `index` to the front; a patient without entries hears why the Flowsheet page
    // cannot edit.
    void ShowPage(TfrmPellinor& w, int index) {
        if (w.pcMain->widget(index) == w.tsFlow && w.Session().NewPatient)
            FBoxes.ExpectContaining(u"No Flowsheet Entries"_s, QString(),
                                    MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk);
        w.pcMain->setCurrentIndex(index);
        QApplication::processEvents();
    }
    void TearDown() override {
        WindowTest::TearDown();
        QApplication::setFont(FFont);
    }

    const QFont FFont = QApplication::font();
    TTestMessageBoxes FBoxes;
};

TEST_F(WindowLayoutTest, LeastSizeFitsTheSmallestWorkAreas) {
    for (const QString& patient : {u"D=1001"_s, u"D=1002"_s, u"D=1003"_s, u"D=1005"_s}) {
        TfrmPellinor& w = OpenAtLeastSize(patient, 1.0);
        const QSize least = w.minimumSize().expandedTo(w.minimumSizeHint());
        EXPECT_EQ(w.size(), w.minimumSize()) << patient.toStdString();
        for (const TWorkArea& area : kWorkAreas) {
            const QSize room(int(area.Size.width() / area.Scale) - kFrameWidth,
                             int(area.Size.height() / area.Scale) - kFrameHeight);
            EXPECT_LE(least.width(), room.width()) << patient.toStdString() << " at " << area.Scale;
            EXPECT_LE(least.height(), room.height())
                << patient.toStdString() << " at " << area.Scale;
        }
        // The window's own scaling: the least size in device pixels fits as well.
        const double dpr = w.devicePixelRatioF();
        for (const TWorkArea& area : kWorkAreas)
            if (area.Scale == dpr) {
                EXPECT_LE(least.width() * dpr, area.Size.width() - kFrameWidth * dpr);
                EXPECT_LE(least.height() * dpr, area.Size.height() - kFrameHeight * dpr);
            }
        w.close();
    }
}

TEST_F(WindowLayoutTest, EveryTextShowsWholeAtTheLeastSize) {
    for (const double fontScale : {1.0, 1.5, 2.0})
        for (const QString& patient : {u"D=1001"_s, u"D=1002"_s, u"D=1005"_s}) {
            TfrmPellinor& w = OpenAtLeastSize(patient, fontScale);
            const std::string where = patient.toStdString() + " font x" + std::to_string(fontScale);
            EXPECT_EQ(ClippedTexts(*w.pnlTop).join(u'\n').toStdString(), "") << where;
            for (int i = 0; i < w.pcMain->count(); ++i) {
                ShowPage(w, i);
                EXPECT_EQ(ClippedTexts(*w.pcMain->widget(i)).join(u'\n').toStdString(), "")
                    << where << " " << w.pcMain->widget(i)->objectName().toStdString();
            }
            FBoxes.Verify();
            w.close();
        }
}

TEST_F(WindowLayoutTest, EveryControlScrollsIntoViewAtTheLeastSize) {
    TfrmPellinor& w = OpenAtLeastSize(u"D=1001"_s, 1.0);
    bool scrolled = false;
    for (int i = 0; i < w.pcMain->count(); ++i) {
        ShowPage(w, i);
        auto* page = qobject_cast<TPageScroller*>(w.pcMain->widget(i));
        ASSERT_NE(page, nullptr) << i;
        // The page never scrolls sideways: it is as wide as its frame needs.
        EXPECT_GE(page->viewport()->width(), page->Frame()->minimumSizeHint().width());
        scrolled = scrolled || page->verticalScrollBar()->maximum() > 0;
        for (QWidget* control : page->Frame()->findChildren<QWidget*>()) {
            if (!Shows(control) ||
                !(qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control)))
                continue;
            page->ensureWidgetVisible(control, 0, 0);
            EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect())
                << Describe(control).toStdString();
        }
    }
    // The record's Pt Preferences page is taller than the least window: it scrolls.
    EXPECT_TRUE(scrolled);
}

} // namespace
