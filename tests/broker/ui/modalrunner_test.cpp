// The modal-dialog seam: queued actions run with the dialog they were meant for; a dialog
// nobody expected is rejected and reported, and so is an action never used.

#include "modalrunner.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {

class TNamedDialog : public QDialog {
    Q_OBJECT
};

TEST(ModalRunnerTest, ActionsRunInOrderInsideTheirDialogs) {
    QStringList faults;
    TModalScript script([&](const QString& m) { faults << m; });
    QStringList seen;
    script.Expect(QStringLiteral("TNamedDialog"), [&](QDialog& d) {
        seen << QStringLiteral("outer");
        EXPECT_TRUE(d.isVisible());
        TNamedDialog inner;
        RunModal(inner); // a nested dialog takes the next action
        d.accept();
    });
    script.Expect(QStringLiteral("TNamedDialog"), [&](QDialog& d) {
        seen << QStringLiteral("inner");
        d.reject();
    });
    TNamedDialog outer;
    EXPECT_EQ(RunModal(outer), QDialog::Accepted);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
    EXPECT_TRUE(faults.isEmpty());
}

TEST(ModalRunnerTest, UnexpectedAndUnusedAreReported) {
    QStringList faults;
    {
        TModalScript script([&](const QString& m) { faults << m; });
        script.Expect(QStringLiteral("QDialog"), [](QDialog& d) { d.accept(); });
        TNamedDialog surprise;
        surprise.setWindowTitle(QStringLiteral("Surprise"));
        EXPECT_EQ(RunModal(surprise), QDialog::Rejected);
    }
    ASSERT_EQ(faults.size(), 2);
    EXPECT_TRUE(faults[0].contains(QStringLiteral("Unexpected dialog TNamedDialog \"Surprise\"")));
    EXPECT_TRUE(faults[1].contains(QStringLiteral("QDialog was never shown")));
}

} // namespace

#include "modalrunner_test.moc"
