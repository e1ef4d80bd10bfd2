// The time-out warning's texts and its count-down: 20 for five seconds, then one a second.

#include "frmtimeout.h"
#include "testenv.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(TimeoutWarning, TextsAndButton) {
    TfrmTimeout form;
    EXPECT_EQ(form.windowTitle(), u"PLR Timeout"_s);
    EXPECT_EQ(form.lblHeading->text(), u"Halden PLR has been idle and will close!"_s);
    EXPECT_TRUE(form.lblHeading->font().bold());
    EXPECT_EQ(form.lblText->text(), u"Press the button to continue working with PLR."_s);
    EXPECT_EQ(form.btnContinue->text(), u"Don't Close PLR"_s);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_GT(form.lblCount->font().pointSizeF(), form.lblText->font().pointSizeF() * 2);
}

TEST(TimeoutWarning, CountsDownFromTwentyAfterFiveSeconds) {
    TfrmTimeout form;
    form.show();
    EXPECT_EQ(form.lblCount->text(), u"20"_s);
    ASSERT_TRUE(form.timCountDown.isActive());
    EXPECT_EQ(form.timCountDown.interval(), 5000);

    form.timCountDownTimer();
    EXPECT_EQ(form.lblCount->text(), u"19"_s);
    EXPECT_EQ(form.timCountDown.interval(), 1000);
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

TEST(TimeoutWarning, EscapeOrTheButtonContinues) {
    {
        TfrmTimeout form;
        form.show();
        form.timCountDownTimer();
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

} // namespace
