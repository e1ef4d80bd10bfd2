/*
 * Checks that the splash window is a single shared one: Splash() hands back the window
 * ShowSplash() put up, a second ShowSplash() keeps it, and CloseSplash() leaves Splash() returning
 * null, with every step relying on the state the step before it left.
 */
#include "frmsplash.h"
#include "testenv.h"
#include "versioninfo.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SplashTest, ShowsTitleVersionAndAccessibleTitle) {
    ShowSplash();
    TfrmSplashPLN* splash = Splash();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(386, 412));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    const QString version = ProgramVersionValue(u"FileVersion"_s);
    // An empty version would let the two comparisons below pass with nothing after the word
    // "version".
    ASSERT_FALSE(version.isEmpty());
    EXPECT_EQ(splash->lblTitle->text(), u"Pellinor Flow Sheet"_s);
    EXPECT_EQ(splash->lblVersion->text(), u"version "_s + version);
    EXPECT_EQ(splash->lblTitle->accessibleName(), u"Pellinor Flow Sheet version "_s + version);
    EXPECT_EQ(splash->focusWidget(), splash->lblTitle);
    EXPECT_FALSE(splash->lblAccessibility->text().isEmpty());

    ShowSplash(); // already shown: the same window
    EXPECT_EQ(Splash(), splash);
    CloseSplash();
    EXPECT_EQ(Splash(), nullptr);
    CloseSplash(); // the second call, at activation, finds it gone
    EXPECT_EQ(Splash(), nullptr);
}

} // namespace
