// The SSH tunnel's two questions as the broker asks them through the desktop: their texts, the
// password echoed as "*", and the typed text (empty included) as the answer.

#include "brokerui.h"
#include "sshdialogs.h"
#include "testdialogs.h"

#include <QLabel>
#include <QStyle>

namespace {

using namespace DialogInput;

// Find already records the failure when the label is missing, so the empty string only lets the
// test run on instead of dereferencing null.
QString LabelText(QWidget& dialog, const char* name) {
    auto* label = Find<QLabel>(dialog, name);
    return label ? label->text() : QString();
}

// One row per question: the class name the script waits for, the texts to compare, the box to type
// into, and the member function that opens the dialog.
struct TQuestion {
    const char* ClassName;
    const char *Caption, *Line1, *Line2, *Edit;
    QString (TWidgetBrokerUi::*Ask)();
};

TEST(SshDialogsTest, AskWithTheirTextsAndGiveWhatWasTyped) {
    // The double spaces inside the texts are part of what is compared.
    const TQuestion questions[] = {
        {"TSSHUsername", "Enter SSH username", "Enter the username for the SSH connection:",
         "Or Enter it on the  command line as  SSHUser=username", "edtUsername",
         &TWidgetBrokerUi::AskSSHUsername},
        {"TfPlinkPassword", "Enter Plink Password",
         "Enter your Plink Password - or enter it on the ", "Command Line as  SSHpw=password",
         "edtPassword", &TWidgetBrokerUi::AskPlinkPassword},
    };
    TWidgetBrokerUi ui;
    for (const TQuestion& q : questions) {
        // The first text mixes case and holds a space, so trimming or case folding would show; the
        // second presses OK on an untouched box.
        for (const QString& typed : {QStringLiteral("ann.lee Pw1"), QString()}) {
            TTestDialogs dialogs;
            // Registered before the question is asked, because Ask returns only once the dialog
            // has closed. The lambda may capture by reference since it runs inside that call.
            dialogs.Expect(QString::fromLatin1(q.ClassName), [&](QDialog& d) {
                EXPECT_EQ(d.windowTitle(), QString::fromUtf8(q.Caption));
                EXPECT_EQ(LabelText(d, "Label1"), QString::fromUtf8(q.Line1));
                EXPECT_EQ(LabelText(d, "Label2"), QString::fromUtf8(q.Line2));
                Type(d, q.Edit, typed);
                Click(d, "btnOK");
            });
            // QString's == treats null and empty alike, so for the second text this proves an
            // empty answer, not which of the two it is.
            EXPECT_EQ((ui.*q.Ask)(), typed) << q.ClassName;
            dialogs.Verify();
        }
    }
}

TEST(SshDialogsTest, ThePasswordIsEchoedAsStars) {
    TfPlinkPassword password;
    TSSHUsername user;
    EXPECT_EQ(password.edtPassword->echoMode(), QLineEdit::Password);
    // The echo mode only says that the text is masked; which character masks it comes from the
    // style, asked with the box itself because a style may answer differently per widget.
    EXPECT_EQ(password.edtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                       nullptr, password.edtPassword),
              '*');
    EXPECT_EQ(user.edtUsername->echoMode(), QLineEdit::Normal);
}

} // namespace
