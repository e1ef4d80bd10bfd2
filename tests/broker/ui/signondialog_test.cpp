// The interactive sign-on against a real halden-server: the dialog with typed codes, both codes
// in the access box, invalid codes, an expired code, Cancel, the division choice, a workstation
// the server has signed on already, and the start-up connection with the server choice. Codes
// never reach the call history or the server's journal in the clear.

#include "brokerui.h"
#include "exceptions.h"
#include "frmsignon.h"
#include "frmsignonmsg.h"
#include "frmvcedit.h"
#include "haldenserverprocess.h"
#include "kxnet.h"
#include "registry.h"
#include "rpcbroker.h"
#include "rpcconfig.h"
#include "scrambler.h"
#include "scriptedpeer.h"
#include "seldivform.h"
#include "signondialogroute.h"
#include "testdialogs.h"
#include "testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSizeGrip>
#include <QStyle>
#include <QTextBrowser>

namespace {

using namespace DialogInput;

// Signs on through the real windows and checks what the broker holds afterwards and what was sent
// or logged. The fixture starts a halden-server and points FBroker at it; a test queues its
// answers in FBoxes and FDialogs, then calls Connect, and the windows open from inside that call.
// Connect hands back the broker's error as a value, so an empty result means the user is signed
// on. The last test puts a TScriptedPeer in the server's place to read the requests themselves.
const QString kSignon = QStringLiteral("TfrmSignon");
const QString kDivision = QStringLiteral("TSelDivForm");

// Types the codes and presses OK.
TModalScript::TAction SignOnWith(const QString& access, const QString& verify) {
    // The codes are captured by value because the action runs later, when the caller's temporary
    // strings are gone.
    return [access, verify](QDialog& d) {
        Type(d, "accessCode", access);
        // An empty verify code leaves the box untouched, for the test that types both codes into
        // the access box.
        if (!verify.isEmpty()) Type(d, "verifyCode", verify);
        Click(d, "btnOk");
    };
}

// Accepts whichever row the dialog has chosen beforehand.
TModalScript::TAction TakeDivision() {
    return [](QDialog& d) { Click(d, "btnOK"); };
}

class SignonDialogTest : public ::testing::Test {
protected:
    // Kept apart from StartServer so that a derived fixture can start the server with other
    // arguments, and start it only once.
    void SetUp() override { StartServer({}); }
    // The broker windows are installed for the whole process, so they are taken out again before
    // the next test.
    void TearDown() override { SetBrokerUi(nullptr); }

    void StartServer(const QStringList& arguments) {
        InstallWidgetBrokerUi();
        QString error;
        // A failed assertion leaves only this function, which must return void for that. The host
        // and port are read after the start, once the server has them.
        ASSERT_TRUE(FServer.StartDemo(
            QStringList{QStringLiteral("--journal"), FServer.JournalPath()} + arguments, &error))
            << error.toStdString();
        FBroker.SetServer(FServer.Host());
        FBroker.SetListenerPort(FServer.Port());
    }

    // Connects and returns the sign-on failure, if any.
    std::optional<EBrokerError> Connect() {
        try {
            FBroker.SetConnected(true);
        } catch (const EBrokerError& e) {
            // Only broker errors become a result; any other exception goes on to the test
            // framework.
            return e;
        }
        return std::nullopt;
    }

    QByteArray Journal() const {
        QFile f(FServer.JournalPath());
        // A journal that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are destroyed in reverse order, so the broker goes first, while the dialog scripts
    // and the server are still there.
    THaldenServerProcess FServer;
    TMessageBoxScript FBoxes{FailTest};
    TTestDialogs FDialogs;
    TRPCBroker FBroker;
};

// The sign-on windows resize by their border; no grip sits in an empty strip under the status
// line or the button.
TEST(SignonWindowsTest, CarryNoSizeGrip) {
    TRPCBroker broker;
    TfrmSignon signon(broker);
    TfrmSignonMsg message;
    // The list type is spelled out because the two windows have different classes and share only
    // the base QDialog.
    for (QDialog* d : std::initializer_list<QDialog*>{&signon, &message}) {
        d->show();
        EXPECT_FALSE(d->isSizeGripEnabled()) << d->objectName().toStdString();
        // isSizeGripEnabled speaks only for the dialog's own grip. A status bar can bring one of
        // its own, so the children are searched too.
        EXPECT_TRUE(d->findChildren<QSizeGrip*>().isEmpty()) << d->objectName().toStdString();
        d->close();
    }
}

TEST_F(SignonDialogTest, TypedCodesSignOn) {
    FDialogs
        .Expect(kSignon,
                [this](QDialog& d) {
                    auto& signon = static_cast<TfrmSignon&>(d);
                    EXPECT_EQ(d.windowTitle(), QStringLiteral("Halden Sign-on"));
                    EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
                    EXPECT_EQ(signon.lblServer->text(), QStringLiteral("halden-server"));
                    EXPECT_EQ(signon.lblPort->text(), QString::number(FServer.Port()));
                    EXPECT_TRUE(signon.introText->toPlainText().contains(
                        QStringLiteral("Halden reference server")));
                    EXPECT_TRUE(signon.btnOk->isDefault());
                    EXPECT_EQ(signon.accessCode->echoMode(), QLineEdit::Password);
                    // The masking character comes from the widget's style, so the style is asked
                    // for it; the platform's default may be a bullet.
                    EXPECT_EQ(
                        signon.accessCode->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                              nullptr, signon.accessCode),
                        int('*'));
                    Type(d, "accessCode", QStringLiteral("pln1demo"));
                    Type(d, "verifyCode", QStringLiteral("pln1demo!!"));
                    // Codes typed in lower case stand in the box in capitals.
                    EXPECT_EQ(signon.accessCode->text(), QStringLiteral("PLN1DEMO"));
                    Click(d, "btnOk");
                    // The click returns after the server has answered, and by then both boxes are
                    // empty even though the codes were right.
                    EXPECT_TRUE(signon.accessCode->text().isEmpty());
                    EXPECT_TRUE(signon.verifyCode->text().isEmpty());
                })
        .Expect(kDivision, [](QDialog& d) {
            // One division: the dialog is still shown, the default chosen.
            auto& divisions = static_cast<TSelDivForm&>(d);
            ASSERT_EQ(divisions.DivListBox->count(), 1);
            EXPECT_EQ(divisions.DivListBox->item(0)->text(), QStringLiteral("(500) HALDEN MAIN"));
            EXPECT_EQ(divisions.DivListBox->currentRow(), 0);
            Click(d, "btnOK");
        });
    ASSERT_FALSE(Connect());
    EXPECT_TRUE(FBroker.Connected());
    EXPECT_EQ(FBroker.LogIn.DUZ, QStringLiteral("101"));
    EXPECT_EQ(FBroker.User.Name, QStringLiteral("PRAXIS,ANNA"));
    // Only the number is kept, not the name shown beside it in the list.
    EXPECT_EQ(FBroker.User.Division, QStringLiteral("500"));
    EXPECT_EQ(FBroker.LogIn.DomainName, QStringLiteral("HALDEN.TEST"));
    const QByteArray journal = Journal();
    // Finding the call's name first proves that the journal was read; with an empty one the next
    // check would pass without meaning anything.
    EXPECT_TRUE(journal.contains("ZKS AV CODE"));
    EXPECT_FALSE(journal.contains("PLN1DEMO"));
}

// A semicolon parts the two codes when both are typed into the access box, and the verify box
// stays empty.
TEST_F(SignonDialogTest, BothCodesInTheAccessBox) {
    FDialogs.Expect(kSignon, SignOnWith(QStringLiteral("PLN2DEMO;PLN2DEMO!!"), QString()))
        .Expect(kDivision, TakeDivision());
    ASSERT_FALSE(Connect());
    EXPECT_EQ(FBroker.LogIn.DUZ, QStringLiteral("102"));
}

TEST_F(SignonDialogTest, InvalidCodesEmptyTheBoxesAndReturnTheFocus) {
    FBoxes.Expect(QStringLiteral("Halden Sign-on"),
                  QStringLiteral("Not a valid ACCESS CODE/VERIFY CODE pair."),
                  MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    FDialogs.Expect(kSignon, [](QDialog& d) {
        auto& signon = static_cast<TfrmSignon&>(d);
        Type(d, "accessCode", QStringLiteral("PLN1DEMO"));
        Type(d, "verifyCode", QStringLiteral("WRONG!!1"));
        // The error box is answered inside this click. The dialog then stays open for another try,
        // and it takes the Cancel below to end the call.
        Click(d, "btnOk");
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(signon.accessCode->text().isEmpty());
        EXPECT_TRUE(signon.verifyCode->text().isEmpty());
        // This asks for the focus within the dialog, which does not depend on its window being the
        // active one.
        EXPECT_EQ(d.focusWidget(), signon.accessCode);
        Click(d, "btnCancel");
    });
    const auto error = Connect();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, 20004);
    EXPECT_FALSE(FBroker.Connected());
    // The reason for the failure is the last line of the error text. The mistyped code must not
    // turn up anywhere in it.
    EXPECT_TRUE(FBroker.RPCBError.endsWith(QStringLiteral("\nUser Cancelled Login Process")))
        << FBroker.RPCBError.toStdString();
    EXPECT_FALSE(FBroker.RPCBError.contains(QStringLiteral("WRONG")));
}

// The two message boxes and the three dialogs wait in separate queues, so each queue fixes its own
// order but not the order between them.
TEST_F(SignonDialogTest, ExpiredCodeMustBeChanged) {
    FBoxes
        .Expect(QStringLiteral("Halden Sign-on"),
                QStringLiteral("You must change your VERIFY CODE at this time."),
                MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk)
        .Expect(QStringLiteral("Change Halden Verify Code"),
                QStringLiteral("Your VERIFY CODE has been changed"), MsgBox::IconNone | MsgBox::Ok,
                MsgBox::IdOk);
    FDialogs.Expect(kSignon, SignOnWith(QStringLiteral("PLN4DEMO"), QStringLiteral("PLN4DEMO!!")))
        .Expect(QStringLiteral("TfrmVCEdit"),
                [](QDialog& d) {
                    auto& vc = static_cast<TfrmVCEdit&>(d);
                    // The old code is carried over from the sign-on and locked, since the user has
                    // just proved to know it.
                    EXPECT_EQ(vc.edtOldVC->text(), QStringLiteral("PLN4DEMO!!"));
                    EXPECT_FALSE(vc.edtOldVC->isEnabled());
                    // The new code and its confirmation differ only in case and are still accepted
                    // as equal; the second sign-on below uses the capitals.
                    Type(d, "edtNewVC", QStringLiteral("fresh4code!"));
                    Type(d, "edtConfirmVC", QStringLiteral("FRESH4CODE!"));
                    Click(d, "btnOK");
                })
        .Expect(kDivision, TakeDivision());
    ASSERT_FALSE(Connect());
    EXPECT_EQ(FBroker.User.DUZ, QStringLiteral("104"));
    FBroker.SetConnected(false);

    // The new code is the one the server keeps now.
    TRPCBroker again;
    // The codes are given in advance, so no sign-on dialog is queued for this broker, only the
    // division choice.
    FServer.Prepare(again, QStringLiteral("PLN4DEMO;FRESH4CODE!"));
    FDialogs.Expect(kDivision, TakeDivision());
    again.SetConnected(true);
    EXPECT_EQ(again.User.DUZ, QStringLiteral("104"));
}

TEST_F(SignonDialogTest, TwoDivisionsSortedWithTheDefaultChosen) {
    FDialogs.Expect(kSignon, SignOnWith(QStringLiteral("PLN3DEMO"), QStringLiteral("PLN3DEMO!!")))
        .Expect(kDivision, [](QDialog& d) {
            auto& divisions = static_cast<TSelDivForm&>(d);
            ASSERT_EQ(divisions.DivListBox->count(), 2);
            EXPECT_EQ(divisions.DivListBox->item(0)->text(), QStringLiteral("(500) HALDEN MAIN"));
            EXPECT_EQ(divisions.DivListBox->item(1)->text(), QStringLiteral("(501) HALDEN NORTH"));
            // The default is the second row here, so the chosen row follows the user's default and
            // not simply the top of the list. Taking row 0 then shows that the user's choice wins
            // over it.
            EXPECT_EQ(divisions.DivListBox->currentRow(), 1);
            divisions.DivListBox->setCurrentRow(0);
            Click(d, "btnOK");
        });
    ASSERT_FALSE(Connect());
    EXPECT_EQ(FBroker.User.Division, QStringLiteral("500"));
}

TEST_F(SignonDialogTest, NothingSelectedIsRefusedThenCancelFailsTheSignOn) {
    FBoxes.Expect(QStringLiteral("Select Division"), QStringLiteral("A Division was not selected!"),
                  MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    FDialogs.Expect(kSignon, SignOnWith(QStringLiteral("PLN3DEMO"), QStringLiteral("PLN3DEMO!!")))
        .Expect(kDivision, [](QDialog& d) {
            auto& divisions = static_cast<TSelDivForm&>(d);
            // Clearing the selection leaves the current row as it was, so the refusal has to come
            // from the selection and not from currentRow.
            divisions.DivListBox->clearSelection();
            Click(d, "btnOK");
            EXPECT_TRUE(d.isVisible());
            Click(d, "btnCancel");
        });
    const auto error = Connect();
    ASSERT_TRUE(error);
    // Cancelling the division fails the whole sign-on with the same code as cancelling the first
    // dialog, although the codes were accepted. The text tells the two apart.
    EXPECT_EQ(error->Code, 20004);
    EXPECT_TRUE(FBroker.RPCBError.endsWith(QStringLiteral("\nFailed to select Division")));
}

TEST_F(SignonDialogTest, CancelEndsTheSignOn) {
    FDialogs.Expect(kSignon, [](QDialog& d) { Click(d, "btnCancel"); });
    const auto error = Connect();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, 20004);
    EXPECT_EQ(FBroker.LogIn.ErrorText, QStringLiteral("User Cancelled Login Process"));
}

TEST_F(SignonDialogTest, ChangeVerifyCodeAfterSigningOnMayBeCancelled) {
    FBoxes.Expect(
        QStringLiteral("Change Halden Verify Code"),
        QStringLiteral("Your VERIFY code was not changed.\rYou chose to cancel the change.\r"),
        MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    FDialogs
        .Expect(kSignon,
                [](QDialog& d) {
                    Find<QCheckBox>(d, "cbxChangeVerifyCode")->setChecked(true);
                    // SignOnWith only builds an action; the trailing call runs it at once on this
                    // dialog.
                    SignOnWith(QStringLiteral("PLN1DEMO"), QStringLiteral("PLN1DEMO!!"))(d);
                })
        .Expect(QStringLiteral("TfrmVCEdit"),
                [](QDialog& d) {
                    // Here the old code has to be typed, unlike after an expired code, where it is
                    // filled in and locked.
                    EXPECT_TRUE(static_cast<TfrmVCEdit&>(d).edtOldVC->isEnabled());
                    Click(d, "btnCancel");
                })
        .Expect(kDivision, TakeDivision());
    ASSERT_FALSE(Connect()); // the sign-on stands
    EXPECT_EQ(FBroker.LogIn.DUZ, QStringLiteral("101"));
}

class SignedOnWorkstationTest : public SignonDialogTest {
protected:
    // Replaces the inherited SetUp, so the server is started once, with user 101 already signed on
    // for this workstation.
    void SetUp() override { StartServer({QStringLiteral("--signed-on"), QStringLiteral("101")}); }
};

// Sees every event of a sign-on dialog, from its building on.
class TSignonDialogSeen : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent*) override {
        // The dialog is known by its object name alone; if that were renamed, the test would pass
        // without checking anything.
        if (watched->objectName() == u"frmSignon") Seen = true;
        return false;
    }
    bool Seen = false;
};

TEST_F(SignedOnWorkstationTest, SignsOnWithoutTheDialog) {
    FDialogs.Expect(kDivision, TakeDivision());
    // Not even built: its widgets would be work between the connect and the first call.
    TSignonDialogSeen dialog;
    // A filter on the application sees the events of all objects in this thread. It is in place
    // only around Connect, so no other window can set the flag.
    qApp->installEventFilter(&dialog);
    const auto failure = Connect();
    qApp->removeEventFilter(&dialog);
    EXPECT_FALSE(dialog.Seen);
    ASSERT_FALSE(failure);
    EXPECT_TRUE(FBroker.Connected());
    EXPECT_EQ(FBroker.User.DUZ, QStringLiteral("101"));
    EXPECT_EQ(FBroker.User.Name, QStringLiteral("PRAXIS,ANNA"));
}

// The start-up connection: the server comes from the one registry entry, the user signs on
// in the dialog, and the call history keeps no code.
TEST_F(SignonDialogTest, StartUpConnectionWithTheServerChoice) {
    // Both roots are emptied first, so the entry written next is the only one and ChooseServer
    // answers without its dialog.
    for (const TRegistryRoot root : {TRegistryRoot::LocalMachine, TRegistryRoot::CurrentUser})
        for (const QString& line : ReadRegistryValueList(root, RegistryKey::Servers))
            if (!line.isEmpty())
                DeleteRegistryValue(root, RegistryKey::Servers, line.section(u'=', 0, 0));
    WriteRegistryValue(TRegistryRoot::CurrentUser, RegistryKey::Servers,
                       FServer.Host() + u',' + QString::number(FServer.Port()), QString());
    SetServerChooser([]() -> std::optional<TServerChoice> {
        QString server, port, ssh;
        // Any result but 1 means that no server was chosen, and the strings are then not to be
        // used.
        if (ChooseServer(&server, &port, &ssh) != 1) return std::nullopt;
        return TServerChoice{server, port, ssh};
    });
    FDialogs.Expect(kSignon, SignOnWith(QStringLiteral("PLN1DEMO"), QStringLiteral("PLN1DEMO!!")))
        .Expect(kDivision, TakeDivision());
    // This connection belongs to the call layer; FBroker takes no part, and the fixture supplies
    // only the server.
    EXPECT_TRUE(ConnectBroker(QStringLiteral("KXPL ANTICOAGULATION CONTEXT"), {}));
    for (int i = 0; i < CallHistoryCount(); ++i) {
        QStringList entry;
        CopyCallHistoryEntry(i, entry);
        EXPECT_FALSE(entry.join(u'\n').contains(QStringLiteral("PLN1DEMO")))
            << entry.join(u'\n').toStdString();
    }
    // The chooser is not tied to this test's objects and would stay in force for later tests.
    SetServerChooser(nullptr);
    ShutdownCallLayer();
}

// The dialog's setup call and the codes, as a scripted server receives them.
TEST(SignonDialogWireTest, SetupIdentityCodesAndNoDivisions) {
    InstallWidgetBrokerUi();
    TMessageBoxScript boxes{FailTest};
    TTestDialogs dialogs;
    TScriptedPeer peer;
    TRPCBroker broker;
    broker.SetServer(QStringLiteral("127.0.0.1"));
    broker.SetListenerPort(peer.Port());
    dialogs.Expect(kSignon, SignOnWith(QStringLiteral("acc1"), QStringLiteral("ver1!")));
    broker.SetConnected(true); // no division dialog: the server lists none
    EXPECT_TRUE(broker.Connected());
    const auto setup = peer.RequestsNamed(QStringLiteral("ZKS SIGNON SETUP"));
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(UnscrambleText(setup[0].Literal(0)), WorkstationIdentity());
    // Two empty texts would also be equal, so this makes the comparison above count.
    EXPECT_FALSE(WorkstationIdentity().isEmpty());
    EXPECT_EQ(setup[0].Literal(1), QStringLiteral("1"));
    const auto codes = peer.RequestsNamed(QStringLiteral("ZKS AV CODE"));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_FALSE(codes[0].Literal(0).contains(QStringLiteral("ACC1")));
    // The codes travel as one scrambled text, in capitals and joined by a semicolon, just as they
    // can be typed into the access box.
    EXPECT_EQ(UnscrambleText(codes[0].Literal(0)), QStringLiteral("ACC1;VER1!"));
    broker.SetConnected(false);
    SetBrokerUi(nullptr);

    TRPCBroker withPhrase;
    withPhrase.SecurityPhrase = QStringLiteral("clinic phrase");
    // The parameter can be built without a connection, so this broker never gets a server.
    const QString parameter = SignonSetupParameter(withPhrase);
    // The prefix is four characters long, and what follows it from position 4 is the scrambled
    // phrase. Without the prefix the next check would cut in the wrong place, so the test stops
    // here.
    ASSERT_TRUE(parameter.startsWith(QStringLiteral("-35^")));
    EXPECT_EQ(UnscrambleText(parameter.mid(4)), QStringLiteral("clinic phrase"));
}

} // namespace
