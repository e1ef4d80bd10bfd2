// Captions are exactly the window's and the boxes' own: the program names itself and sets no
// display name, which the platform would append to every caption ("No Results — Pellinor").

#include "messageboxui.h"
#include "testboxes.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// Shows `caption` in the desktop's own message box and returns the caption its window carries.
QString ShownCaption(const QString& caption) {
    TWidgetMessageBoxHandler desktop;
    TMessageBoxHandler* previous = SetMessageBoxHandler(&desktop);
    const auto restore = qScopeGuard([previous] { SetMessageBoxHandler(previous); });
    QString shown;
    QTimer::singleShot(0, qApp, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                shown = box->windowHandle() ? box->windowHandle()->title() : box->windowTitle();
                box->button(QMessageBox::Ok)->click();
            }
    });
    TopMessageBox(u"No results for this entry"_s, caption, MsgBox::IconWarning | MsgBox::Ok);
    return shown;
}

TEST_F(WindowTest, CaptionsCarryNoApplicationSuffix) {
    const QString name = QCoreApplication::applicationName();
    const auto restore = qScopeGuard([&name] { QCoreApplication::setApplicationName(name); });
    TfrmPellinor::SetApplicationTitle();
    EXPECT_EQ(QCoreApplication::applicationName(), u"Pellinor"_s);
    // No display name is pinned: it follows the application's name.
    QCoreApplication::setApplicationName(u"probe"_s);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"probe"_s);
    TfrmPellinor::SetApplicationTitle();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"Pellinor"_s);

    {
        TTestMessageBoxes boxes;
        TfrmPellinor& w = Open(u"D=1003"_s);
        ASSERT_TRUE(w.StartupCompleted());
        w.show();
        EXPECT_EQ(w.windowTitle(), u"Pellinor"_s);
        ASSERT_NE(w.windowHandle(), nullptr);
        EXPECT_EQ(w.windowHandle()->title(), u"Pellinor"_s);
        w.close();
    }
    EXPECT_EQ(ShownCaption(u"No Results"_s), u"No Results"_s);
}

} // namespace
