// The time-out warning's texts and its count-down: 20 for five seconds, then one a second.

#include "formscaling.h"
#include "frmtimeout.h"
#include "testenv.h"
#include "textfit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TimeoutWarningTest, TextsAndButton) {
    TfrmTimeout form;
    EXPECT_EQ(form.windowTitle(), u"PLR Timeout"_s);
    EXPECT_EQ(form.lblHeading->text(), u"Halden PLR has been idle and will close!"_s);
    EXPECT_TRUE(form.lblHeading->font().bold());
    EXPECT_EQ(form.lblText->text(), u"Press the button to continue working with PLR."_s);
    EXPECT_EQ(form.btnContinue->text(), u"Don't Close PLR"_s);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    // With 10 pt text the count must be larger than 20 pt. pointSizeF() returns -1 for a font set
    // in pixels, so the comparison only means something while both labels use point sizes.
    EXPECT_GT(form.lblCount->font().pointSizeF(), form.lblText->font().pointSizeF() * 2);
}

TEST(TimeoutWarningTest, IsADialogWithATitleAndNoSystemButtons) {
    TfrmTimeout form;
    // As the time-out shows it: scaled to the main window's font, then shown.
    ScaleFormToFont(form);
    form.show();
    // A widget has no window handle until its native window exists, so the form has to be shown
    // before this point.
    ASSERT_NE(form.windowHandle(), nullptr);
    for (const Qt::WindowFlags flags : {form.windowFlags(), form.windowHandle()->flags()}) {
        // The type is a value in the masked bits, not a single flag: Qt::Tool contains the bits of
        // Qt::Dialog, so testFlag(Qt::Dialog) would accept a tool window too.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        for (const Qt::WindowType button :
             {Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint,
              Qt::WindowMaximizeButtonHint, Qt::WindowContextHelpButtonHint})
            EXPECT_FALSE(flags.testFlag(button)) << Qt::WindowFlags(button).toInt();
    }
    EXPECT_EQ(form.windowHandle()->title(), u"PLR Timeout"_s);
    // A dialog border: the warning keeps its size.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // A window manager that closes it anyway has someone at the desk.
    form.close();
    EXPECT_TRUE(form.Continued());
}

TEST(TimeoutWarningTest, CountsDownFromTwentyAfterFiveSeconds) {
    TfrmTimeout form;
    form.show();
    EXPECT_EQ(form.lblCount->text(), u"20"_s);
    ASSERT_TRUE(form.timCountDown.isActive());
    EXPECT_EQ(form.timCountDown.interval(), 5000);

    // Calls the timer's handler directly, so the whole count-down runs without waiting. This first
    // tick ends the five-second step and shortens the interval.
    form.timCountDownTimer();
    EXPECT_EQ(form.lblCount->text(), u"19"_s);
    EXPECT_EQ(form.timCountDown.interval(), 1000);
    // Eighteen ticks with the window still open. With the one before and the one after the loop
    // that makes twenty, so an untouched warning closes after 5 + 19 x 1 = 24 seconds.
    for (int expected = 18; expected >= 1; --expected) {
        form.timCountDownTimer();
        EXPECT_EQ(form.lblCount->text(), QString::number(expected));
        EXPECT_EQ(form.timCountDown.interval(), 1000);
        EXPECT_TRUE(form.isVisible());
    }
    form.timCountDownTimer();
    EXPECT_EQ(form.lblCount->text(), u"0"_s);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.timCountDown.isActive());
    EXPECT_FALSE(form.Continued());
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST(TimeoutWarningTest, EscapeOrTheButtonContinues) {
    {
        TfrmTimeout form;
        form.show();
        form.timCountDownTimer();
        // QDialog turns Escape into a rejection by default, but here it shows that someone is
        // present, so Continued() must be true without the button.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_TRUE(form.Continued());
        EXPECT_FALSE(form.isVisible());
        EXPECT_FALSE(form.timCountDown.isActive());
    }
    TfrmTimeout form;
    form.show();
    QTest::mouseClick(form.btnContinue, Qt::LeftButton);
    EXPECT_TRUE(form.Continued());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST(TimeoutWarningTest, EveryTextShowsWholeInLargerFonts) {
    TextFit::AtLargerFonts([](double scale) {
        TfrmTimeout form;
        ScaleFormToFont(form);
        form.show();
        // Joining the clipped texts makes a failure print them; an empty string means that none
        // was cut off.
        EXPECT_EQ(TextFit::ClippedTexts(form).join(u'\n').toStdString(), "") << "font x" << scale;
    });
}

} // namespace
