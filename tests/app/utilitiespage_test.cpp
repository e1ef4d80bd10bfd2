// The Utilities page's explanatory panels: the mouse resting on a query label shows its panel.

#include "patientsession.h"
#include "testenv.h"
#include "utilitiespage.h"

#include <QEnterEvent>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Puts a page with a default session on screen and plays the mouse by sending enter and leave
// events straight to the labels, so the position of the real pointer is not needed.
class UtilitiesPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        FPage = std::make_unique<TfraUtilities>(FSession);
        FPage->LoadFromSession();
        FPage->show();
        // isVisible() is false for any child of a hidden page, so the page must be up before a
        // test asks which panels show.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FPage.get()));
    }
    void Enter(const char* label) {
        QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // sendEvent delivers at once: the label has handled the event when the helper returns, and
        // the panels can be checked without waiting.
        QCoreApplication::sendEvent(FPage->findChild<QLabel*>(QString::fromLatin1(label)), &event);
    }
    void Leave(const char* label) {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(FPage->findChild<QLabel*>(QString::fromLatin1(label)), &event);
    }
    // Lists the visible hint panels in a fixed order. Comparing the result with a one-element list
    // therefore also proves that the other two are hidden.
    QStringList Shown() const {
        QStringList names;
        for (const char* p : {"pnlPCLastHint", "pnlClinicLoadHint", "pnlLostFUHint"})
            if (FPage->findChild<QFrame*>(QString::fromLatin1(p))->isVisible())
                names << QString::fromLatin1(p);
        return names;
    }
    QString PanelText(const char* panel) const {
        return FPage->findChild<QFrame*>(QString::fromLatin1(panel))->findChild<QLabel*>()->text();
    }

    // Declared before the page that is built with it: members are destroyed in reverse order, so
    // the session outlives the page.
    TPatientSession FSession;
    std::unique_ptr<TfraUtilities> FPage;
};

TEST_F(UtilitiesPageTest, RestingOnAQueryLabelShowsItsPanel) {
    EXPECT_EQ(FPage->findChild<QLabel*>(QStringLiteral("lblPCLast"))->text(),
              u"Percent in Goal last");
    EXPECT_EQ(FPage->findChild<QLabel*>(QStringLiteral("lblClinicLoad"))->text(),
              u"45 day clinic load: ");
    EXPECT_EQ(FPage->findChild<QLabel*>(QStringLiteral("lblLostFU"))->text(),
              u"Pts lost to follow up");
    EXPECT_TRUE(Shown().isEmpty());
    Enter("lblPCLast");
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pnlPCLastHint")});
    EXPECT_TRUE(PanelText("pnlPCLastHint")
                    .startsWith(u"This looks for the last patient visit within the specified"));
    Leave("lblPCLast");
    Enter("lblClinicLoad");
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pnlClinicLoadHint")});
    EXPECT_EQ(PanelText("pnlClinicLoadHint"),
              u"Displays date and number of patients scheduled over the next 45 days.  Missing "
              u"days have no scheduled patients");
    // Entering the lost-to-follow-up label hides the clinic-load panel it would overlap.
    Enter("lblLostFU");
    // No leave event was sent for lblClinicLoad, so hiding its panel has to come from entering
    // this label.
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("pnlLostFUHint")});
    Leave("lblLostFU");
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(UtilitiesPageTest, TheUnlockLookupIsHiddenUntilAsked) {
    EXPECT_EQ(FPage->findChild<QLabel*>(QStringLiteral("lblUnlock"))->text(), u"Unlock Record:");
    // The page itself is on screen, so false here means that the panel is hidden, not its parent.
    EXPECT_FALSE(FPage->findChild<QFrame*>(QStringLiteral("pnlUnlock"))->isVisible());
}

} // namespace
