// The verify-code change against a real halden-server: mismatched confirmations (three keep the
// new code, the fourth clears it), the same code, the server's refusal, the help text fetched
// once, the default button, and a successful change.

#include "brokerui.h"
#include "frmvcedit.h"
#include "haldenserverprocess.h"
#include "rpcbroker.h"
#include "testdialogs.h"
#include "testenv.h"
#include "vcedit.h"

#include <QApplication>
#include <QFile>

namespace {

using namespace DialogInput;

// Serves both as the title of the message boxes and as the window title of the dialog itself.
const QString kCaption = QStringLiteral("Change Halden Verify Code");
// Builds the whole box text, as the script compares it in full: the fixed sentence and the reason
// each end in a bare carriage return.
QString NotChanged(const char* text) {
    return QStringLiteral("Your VERIFY code was not changed.\r") + QString::fromLatin1(text) +
           u'\r';
}

class VerifyCodeTest : public ::testing::Test {
protected:
    // Signs on a demo user against a freshly started server, so each test begins with the original
    // verify code. The ASSERTs matter: a fatal failure here makes gtest skip the test body, which
    // could do nothing useful without a connection.
    void SetUp() override {
        InstallWidgetBrokerUi();
        QString error;
        ASSERT_TRUE(FServer.StartDemo({QStringLiteral("--journal"), FServer.JournalPath()}, &error))
            << error.toStdString();
        FServer.Prepare(FBroker, QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
        // Has to be queued before SetConnected, since the division dialog opens during sign-on and
        // the call does not return until it is answered.
        FDialogs.Expect(QStringLiteral("TSelDivForm"), [](QDialog& d) { Click(d, "btnOK"); });
        FBroker.SetConnected(true);
        ASSERT_TRUE(FBroker.Connected());
    }
    // Uninstalls what SetUp installed, so that no later test inherits the widget UI.
    void TearDown() override { SetBrokerUi(nullptr); }

    void ExpectBox(const QString& text, int icon = MsgBox::IconWarning) {
        FBoxes.Expect(kCaption, text, icon | MsgBox::Ok, MsgBox::IdOk);
    }

    // Counts calls by searching the journal's raw text. The needle includes the closing quote, so
    // a longer procedure name with the same beginning is not counted. An unreadable file gives -1,
    // which cannot pass for a real count.
    int JournalCount(const char* procedure) const {
        QFile f(FServer.JournalPath());
        if (!f.open(QIODevice::ReadOnly)) return -1;
        const QByteArray needle =
            QByteArray("\"procedure\":\"") + QByteArray(procedure) + QByteArray("\"");
        return int(f.readAll().count(needle));
    }

    // Members are destroyed in reverse order, so the broker goes first, while the scripts and the
    // server it talks to still exist. Keep the server at the top.
    THaldenServerProcess FServer;
    TMessageBoxScript FBoxes{FailTest};
    TTestDialogs FDialogs;
    TRPCBroker FBroker;
};

TEST_F(VerifyCodeTest, MismatchesCountUpToThreeThenClearTheNewCode) {
    // The boxes are queued in the order they must appear: three that invite another try, a fourth
    // without "Try again.", then the success box, which carries no icon.
    for (int i = 0; i < 3; ++i)
        ExpectBox(NotChanged("The confirmation code does not match.  Try again."));
    ExpectBox(NotChanged("The confirmation code does not match."));
    ExpectBox(QStringLiteral("Your VERIFY CODE has been changed"), MsgBox::IconNone);
    FDialogs.Expect(QStringLiteral("TfrmVCEdit"), [](QDialog& d) {
        auto& vc = static_cast<TfrmVCEdit&>(d);
        EXPECT_EQ(d.windowTitle(), kCaption);
        EXPECT_FALSE(vc.btnOK->isDefault());
        Type(d, "edtOldVC", QStringLiteral("PLN2DEMO!!"));
        Type(d, "edtNewVC", QStringLiteral("SECOND2CODE!"));
        // A new code alone does not make OK the default button; that happens once the confirmation
        // is typed, as the loop checks.
        EXPECT_FALSE(vc.btnOK->isDefault());
        // Each wrong confirmation empties only its own box and takes the focus back there, so the
        // new code need not be typed again.
        for (int i = 1; i <= 3; ++i) {
            Type(d, "edtConfirmVC", QStringLiteral("OTHER%1CODE!").arg(i));
            EXPECT_TRUE(vc.btnOK->isDefault());
            Click(d, "btnOK");
            EXPECT_EQ(vc.edtNewVC->text(), QStringLiteral("SECOND2CODE!")) << i;
            EXPECT_TRUE(vc.edtConfirmVC->text().isEmpty()) << i;
            EXPECT_EQ(d.focusWidget(), vc.edtConfirmVC) << i;
        }
        // The fourth mismatch also drops the new code and moves the focus to its box.
        Type(d, "edtConfirmVC", QStringLiteral("OTHER4CODE!"));
        Click(d, "btnOK");
        EXPECT_TRUE(vc.edtNewVC->text().isEmpty());
        EXPECT_TRUE(vc.edtConfirmVC->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), vc.edtNewVC);
        // Typing a new code and leaving the box starts the count again.
        Type(d, "edtNewVC", QStringLiteral("third3code!"));
        Type(d, "edtConfirmVC", QStringLiteral("third3code!"));
        // Typed in lower case, shown in upper case; the later sign-on therefore uses the
        // upper-case form.
        EXPECT_EQ(vc.edtConfirmVC->text(), QStringLiteral("THIRD3CODE!"));
        Click(d, "btnOK");
    });
    EXPECT_TRUE(TVCEdit(FBroker).ChangeVC());
    EXPECT_TRUE(FBroker.User.VerifyCodeChngd);

    // A second broker signs on with the new code, which proves that the server stored it and not
    // merely that the client reported success. This sign-on asks for the division again, hence
    // another expectation.
    TRPCBroker again;
    FServer.Prepare(again, QStringLiteral("PLN2DEMO;THIRD3CODE!"));
    FDialogs.Expect(QStringLiteral("TSelDivForm"), [](QDialog& d) { Click(d, "btnOK"); });
    again.SetConnected(true);
    EXPECT_EQ(again.User.DUZ, QStringLiteral("102"));
}

TEST_F(VerifyCodeTest, SameCodeAndTheServersRefusal) {
    // One box for each of the three steps below: the same code, a code of three characters, and
    // Cancel.
    ExpectBox(NotChanged("The new code is the same as the current one."));
    ExpectBox(NotChanged("The verify code must have 8 to 20 characters."));
    ExpectBox(NotChanged("You chose to cancel the change."));
    FDialogs.Expect(QStringLiteral("TfrmVCEdit"), [](QDialog& d) {
        auto& vc = static_cast<TfrmVCEdit&>(d);
        Type(d, "edtOldVC", QStringLiteral("PLN2DEMO!!"));
        // Differs from the current code only in case, and still counts as the same.
        Type(d, "edtNewVC", QStringLiteral("pln2demo!!"));
        Type(d, "edtConfirmVC", QStringLiteral("PLN2DEMO!!"));
        Click(d, "btnOK");
        EXPECT_TRUE(vc.edtNewVC->text().isEmpty());
        EXPECT_TRUE(vc.edtConfirmVC->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), vc.edtNewVC);
        // The current code is not typed again here: after a refusal only the new code and its
        // confirmation have to be entered.
        Type(d, "edtNewVC", QStringLiteral("A1!"));
        Type(d, "edtConfirmVC", QStringLiteral("A1!"));
        Click(d, "btnOK");
        EXPECT_TRUE(vc.edtNewVC->text().isEmpty());
        EXPECT_EQ(d.focusWidget(), vc.edtNewVC);
        Click(d, "btnCancel");
    });
    EXPECT_FALSE(TVCEdit(FBroker).ChangeVC());
    EXPECT_FALSE(FBroker.User.VerifyCodeChngd);
}

TEST_F(VerifyCodeTest, HelpIsFetchedOncePerDialog) {
    // A baseline, so the checks below measure only the calls made by the dialogs and not whatever
    // the journal already held.
    const int before = JournalCount("ZKS AV HELP");
    const QString help = QStringLiteral("Enter a new verify code and then confirm it.\r\r");
    const QString cancelled = NotChanged("You chose to cancel the change.");
    // Only the start of the help is matched, since the rest of the text follows it. The first
    // three boxes belong to the first dialog, the last two to the second, where the current code
    // is not known and the help begins by asking for it.
    FBoxes.ExpectContaining(kCaption, help, MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk)
        .ExpectContaining(kCaption, help, MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk)
        .Expect(kCaption, cancelled, MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk)
        .ExpectContaining(kCaption,
                          QStringLiteral("Enter your current verify code first.\r\n") + help,
                          MsgBox::IconInformation | MsgBox::Ok, MsgBox::IdOk)
        .Expect(kCaption, cancelled, MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    const auto helpTwiceThenCancel = [](QDialog& d) {
        Click(d, "btnHelp");
        Click(d, "btnHelp");
        Click(d, "btnCancel");
    };
    FDialogs.Expect(QStringLiteral("TfrmVCEdit"), helpTwiceThenCancel);
    EXPECT_FALSE(TVCEdit(FBroker).ChangeVCKnowOldVC(QStringLiteral("PLN2DEMO!!")));
    // Two clicks, one call: the second help box reuses the text fetched for the first.
    EXPECT_EQ(JournalCount("ZKS AV HELP"), before + 1);
    // The longer help of the second dialog also contains the expected text, so a containing match
    // could not tell them apart; the start of the text does.
    EXPECT_TRUE(FBoxes.Shown()[0].Text.startsWith(QStringLiteral("Enter a new verify code")));

    FDialogs.Expect(QStringLiteral("TfrmVCEdit"), [](QDialog& d) {
        Click(d, "btnHelp");
        Click(d, "btnCancel");
    });
    EXPECT_FALSE(TVCEdit(FBroker).ChangeVC());
    // A new dialog fetches the help anew, so the text is kept per dialog and not across them.
    EXPECT_EQ(JournalCount("ZKS AV HELP"), before + 2);
}

} // namespace
