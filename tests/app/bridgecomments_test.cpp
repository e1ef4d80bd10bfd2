// The two bridging boxes of the Pt Preferences page with the bridging comments dialog: what the
// dialog's memo (the source of the comments the record sends) and the kept copy hold from the
// record's load on and after OK and Cancel.

#include "addtoplist.h"
#include "bridgecommentdlg.h"
#include "modalrunner.h"
#include "patientsession.h"
#include "preferencespage.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QStringList kKept{u"Enoxaparin 1 mg/kg twice daily."_s, u"Hold warfarin 5 days before."_s};

class BridgeCommentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSession.ReadRecord({QString(), QString(), QString(), u"1001^2.0-3.0^A Fib=I48.91"_s,
                             QString(), u"1^"_s + kKept.join(u'^')},
                            QDate(2026, 12, 14));
        FPage = std::make_unique<TfraPreferences>(FSession, nullptr);
        FPage->LoadFromSession(false);
        FPage->SetBridgeCommentDialog(&FDialog);
    }
    // Ticks `box` as the user does, with the dialog answered by `write` then OK or Cancel.
    void Click(QCheckBox* box, bool ok, const QString& write = QString()) {
        FDialogs.Expect(u"TBridgeCommentDlg"_s, [ok, write](QDialog& d) {
            auto& dialog = static_cast<TBridgeCommentDlg&>(d);
            if (!write.isNull()) dialog.memBridgeComments->setPlainText(write);
            ok ? dialog.accept() : dialog.reject();
        });
        box->click();
        FDialogs.Verify();
    }

    TModalScript FDialogs{[](const QString& m) { ADD_FAILURE() << m.toStdString(); }};
    TPatientSession FSession;
    TBridgeCommentDlg FDialog;
    std::unique_ptr<TfraPreferences> FPage;
};

TEST_F(BridgeCommentsTest, TheRecordsCommentsAreInTheMemoTheWriteBackSendsBeforeItIsOpened) {
    EXPECT_EQ(FDialog.Lines(), kKept);
    TAddTopInput in;
    FPage->FillBridging(in);
    EXPECT_TRUE(in.Bridging);
    EXPECT_EQ(in.BridgingComments, kKept);
}

TEST_F(BridgeCommentsTest, EligibilityAsksForCommentsAndCancelLeavesNone) {
    FPage->ckbBridging->setChecked(false);
    Click(FPage->ckbBridging, false, u"typed, then cancelled"_s);
    EXPECT_TRUE(FPage->ckbBridging->isChecked());
    EXPECT_EQ(FDialog.Lines(), QStringList());

    FPage->ckbBridging->setChecked(false);
    Click(FPage->ckbBridging, true, u"Dalteparin\nper cardiology"_s);
    EXPECT_EQ(FDialog.Lines(), (QStringList{u"Dalteparin"_s, u"per cardiology"_s}));
    // Unticking drops them without asking.
    FPage->ckbBridging->click();
    EXPECT_EQ(FDialog.Lines(), QStringList());
}

TEST_F(BridgeCommentsTest, ViewEditKeepsWhatOkAcceptedAndCancelRestores) {
    ASSERT_FALSE(FPage->ckbBridgeComments->isHidden());
    Click(FPage->ckbBridgeComments, false, u"thrown away"_s);
    EXPECT_EQ(FDialog.Lines(), kKept);
    EXPECT_EQ(FSession.Record.BridgingComments, kKept);
    EXPECT_FALSE(FPage->ckbBridgeComments->isChecked());

    Click(FPage->ckbBridgeComments, true, u"New plan"_s);
    EXPECT_EQ(FSession.Record.BridgingComments, QStringList{u"New plan"_s});
    EXPECT_EQ(FDialog.Lines(), QStringList{u"New plan"_s});
    EXPECT_FALSE(FPage->ckbBridgeComments->isChecked());
}

} // namespace
