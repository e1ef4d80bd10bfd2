// The single sign-on end to end: a real halden-sts authenticates the user by a client
// certificate and issues a signed assertion, the real broker asks for it (TQJNSSOiFrm) and signs
// on with it at a real halden-server. Tokens that are tampered with, expired, signed by another
// key, meant for another server, wrapped or replayed are refused, and the broker falls back to
// the dialog; a dialog sign-on after a refused token binds the identity for next time.

#include "brokerui.h"
#include "exceptions.h"
#include "frmssoi.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "rpcbroker.h"
#include "samlassertion.h"
#include "signondialogroute.h"
#include "stsfixture.h"
#include "stsserver.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The server reads this from a file and the broker from its settings. A dialog sign-on binds an
// identity only when the two agree.
const QString kBindCredential = QStringLiteral("pellinor-test-bind-credential");

// The desktop side with the real token request; the dialog types the given codes (none:
// cancelled) and the notification window only counts.
class TTokenRouteUi : public TWidgetBrokerUi {
public:
    std::function<QString()> Token; // unset: the real request
    // Access and verify code joined by a semicolon, as in "PLN2DEMO;PLN2DEMO!!".
    QString DialogCodes;
    int Dialogs = 0;
    int Messages = 0;

    QString RequestSignOnToken(TRPCBroker& b) override {
        return Token ? Token() : TWidgetBrokerUi::RequestSignOnToken(b);
    }
    void ShowSignonMessage(TRPCBroker&) override { ++Messages; }
    // Goes past TWidgetBrokerUi to the version in TBrokerUi, so the widget version of the choice
    // is not used in the tests.
    QString ChooseDivision(const QStringList& lines, int preselected) override {
        return TBrokerUi::ChooseDivision(lines, preselected);
    }
    bool RunSignonDialog(TRPCBroker& b, bool* shown) override {
        // Counted before the codes are looked at, so a cancelled dialog counts too. The tests read
        // this number to tell whether the token was enough.
        ++Dialogs;
        *shown = true;
        if (DialogCodes.isEmpty()) return false;
        PrepareSignonDialog(b);
        // section(';', 0, 0) is the text before the first semicolon and section(';', 1) all of the
        // rest, so a verify code may itself contain a semicolon.
        return SubmitCodes(b, DialogCodes.section(u';', 0, 0), DialogCodes.section(u';', 1))
                   .Outcome == TSignonOutcome::SignedOn;
    }
};

// The certificates, the token service and the server are made once and shared by the tests of the
// suite. What the server remembers, such as bound identities and used assertions, therefore
// carries over, and a new test must not assume an untouched server. The settings and the UI are
// set anew for each test.
class SingleSignOnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QString error;
        // Comes first because both processes are given paths to these files.
        gCerts = new TTestCertificates;
        ASSERT_TRUE(gCerts->Make(&error)) << error.toStdString();
        QFile credential(gCerts->Dir() + QStringLiteral("/bind-credential"));
        ASSERT_TRUE(credential.open(QIODevice::WriteOnly));
        credential.write(kBindCredential.toUtf8() + '\n');
        credential.close();
        gSts = new THaldenStsProcess;
        ASSERT_TRUE(
            gSts->Start({QStringLiteral("--certificate"), gCerts->Pem(QStringLiteral("sts")),
                         QStringLiteral("--key"), gCerts->Key(QStringLiteral("sts")),
                         QStringLiteral("--client-ca"), gCerts->Pem(QStringLiteral("ca"))},
                        &error))
            << error.toStdString();
        gServer = new THaldenServerProcess;
        // The server accepts assertions signed with the sts certificate and starts with one
        // binding, identity 1010001 to user 101. Anna can therefore sign on by token from the
        // start, while the other identities are unknown until they are bound.
        ASSERT_TRUE(gServer->StartDemo(
            {QStringLiteral("--iam-certificate"), gCerts->Pem(QStringLiteral("sts")),
             QStringLiteral("--iam-user"), QStringLiteral("1010001=101"),
             QStringLiteral("--iam-bind-credential-file"), credential.fileName(),
             QStringLiteral("--journal"), gServer->JournalPath()},
            &error))
            << error.toStdString();
    }
    static void TearDownTestSuite() {
        // The processes go before the certificates, whose directory holds the files they were
        // started with.
        delete gServer;
        delete gSts;
        delete gCerts;
        gServer = nullptr;
        gSts = nullptr;
        gCerts = nullptr;
    }
    void SetUp() override {
        // If the suite set-up stopped early, a later pointer is still null, and the test ends here
        // before it is dereferenced.
        ASSERT_TRUE(gServer && gSts && gCerts);
        As(QStringLiteral("anna"));
        // The broker code keeps a pointer to this member, so TearDown resets it before the fixture
        // is destroyed.
        SetBrokerUi(&FUi);
    }
    void TearDown() override {
        SetBrokerUi(nullptr);
        ClearIdentityServiceSettings();
    }

    // The identity service's settings for the user of client certificate `name`.
    static void As(const QString& name, const QString& ca = QStringLiteral("ca"),
                   const QString& credential = kBindCredential) {
        // These settings are shared by the whole test process, so a later call replaces the
        // earlier user.
        SetIdentityServiceSettings(gSts->Url(), gCerts->Pem(ca), gCerts->Pem(name),
                                   gCerts->Key(name), credential);
    }
    // Asks the running service for a token with the current settings, without a broker. The result
    // is empty when no token is issued.
    static QString RealToken() {
        TQJNSSOiFrm window;
        return window.GetMyToken();
    }
    // Signs with the named key. "sts" gives an assertion the shared server can verify, while
    // "othersts" gives the same content under a key the server does not accept.
    static QString Signed(const TAssertionFields& fields, const QString& keyName) {
        QFile key(gCerts->Key(keyName));
        EXPECT_TRUE(key.open(QIODevice::ReadOnly));
        QString error;
        const QByteArray xml = SignAssertion(AssertionXml(fields), key.readAll(), &error);
        EXPECT_FALSE(xml.isEmpty()) << error.toStdString();
        return QString::fromUtf8(xml);
    }
    // A valid assertion for the identity in Anna's certificate, good for 300 seconds from now.
    // Tests change a field or the signing key, so that a refusal has one cause.
    static TAssertionFields AnnaFields() {
        TAssertionFields f;
        f.Issuer = QStringLiteral("https://localhost/Issuer/smtoken/SAML2");
        f.Audience = QStringLiteral("halden-server");
        f.Upn = QStringLiteral("anna.praxis@halden.test");
        f.SubjectId = QStringLiteral("PRAXIS.ANNA");
        f.SecId = QStringLiteral("1010001");
        f.IssueInstant = QDateTime::currentDateTimeUtc();
        f.NotBefore = f.IssueInstant;
        f.NotOnOrAfter = f.IssueInstant.addSecs(300);
        return f;
    }

    // Why the server refused the last token, from its journal.
    static QString LastTokenNote() {
        QString note;
        // Each matching call overwrites the note, so the last one in the journal wins. The result
        // is empty if no token was ever validated.
        for (const TJournalCall& call : ReadJournal(gServer->JournalPath()))
            if (call.Procedure == u"ZKS ESSO VALIDATE") note = call.Note;
        return note;
    }

    // Connects; true when signed on. EBrokerError 20004 is the sign-on not completed.
    bool Connect(TRPCBroker& b) {
        b.SetServer(gServer->Host());
        b.SetListenerPort(gServer->Port());
        try {
            // Only the error for an uncompleted sign-on is expected. Another code fails the test,
            // and an exception of another type leaves this function.
            b.SetConnected(true);
        } catch (const EBrokerError& e) {
            EXPECT_EQ(e.Code, 20004) << e.Message().toStdString();
        }
        return b.Connected();
    }

    static inline TTestCertificates* gCerts = nullptr;
    static inline THaldenStsProcess* gSts = nullptr;
    static inline THaldenServerProcess* gServer = nullptr;
    TTokenRouteUi FUi;
};

TEST_F(SingleSignOnTest, TokenSignsOnWithoutTheDialog) {
    TRPCBroker b;
    ASSERT_TRUE(Connect(b)) << b.RPCBError.toStdString();
    EXPECT_EQ(b.User.DUZ, QStringLiteral("101"));
    EXPECT_EQ(b.SSOiADUPN, QStringLiteral("anna.praxis@halden.test"));
    EXPECT_EQ(b.SSOiLogonName, QStringLiteral("PRAXIS.ANNA"));
    EXPECT_EQ(b.SSOiSECID, QStringLiteral("1010001"));
    // The token must be a single line with neither line feeds nor carriage returns.
    EXPECT_FALSE(b.SSOiToken.contains(u'\n') || b.SSOiToken.contains(u'\r'));
    EXPECT_EQ(FUi.Dialogs, 0);
    // A sign-on by token skips the dialog but still shows the notification once.
    EXPECT_EQ(FUi.Messages, 1);
}

TEST_F(SingleSignOnTest, NoTokenWithoutATrustedCertificateOnBothSides) {
    struct TCase {
        const char* Name;
        const char* Client; // client certificate, "" none
        const char* Ca;     // the CA the broker trusts for the service
    };
    // Each case spoils one side of the mutual TLS: a client certificate from the wrong CA, none at
    // all, or a service certificate the broker does not trust. The stranger's certificate has the
    // same subject as Anna's, so only its issuer differs.
    for (const TCase& c : {TCase{"client certificate of another CA", "stranger", "ca"},
                           TCase{"no client certificate", "", "ca"},
                           TCase{"service not trusted", "anna", "otherca"}}) {
        const QString client = QString::fromLatin1(c.Client);
        SetIdentityServiceSettings(gSts->Url(), gCerts->Pem(QString::fromLatin1(c.Ca)),
                                   client.isEmpty() ? QString() : gCerts->Pem(client),
                                   client.isEmpty() ? QString() : gCerts->Key(client));
        EXPECT_EQ(RealToken(), QString()) << c.Name;
    }
    // The broker then offers the dialog.
    As(QStringLiteral("stranger"));
    // No token can be had and DialogCodes is empty, so the dialog opens once, is cancelled, and
    // the connection fails.
    TRPCBroker b;
    EXPECT_FALSE(Connect(b));
    EXPECT_EQ(FUi.Dialogs, 1);
}

TEST_F(SingleSignOnTest, RefusedTokensFallBackToTheDialog) {
    As(QStringLiteral("jonas"));
    const QString jonas = RealToken();
    // Makes sure the number is in the token. Without it the replacement in the tampered case would
    // change nothing and that case would prove nothing.
    ASSERT_TRUE(jonas.contains(QStringLiteral("1020002")));
    TAssertionFields expired = AnnaFields();
    // Moves the validity to an hour that ended an hour ago, from 7200 to 3600 seconds before now.
    expired.NotBefore = expired.IssueInstant.addSecs(-7200);
    expired.NotOnOrAfter = expired.IssueInstant.addSecs(-3600);
    TAssertionFields otherServer = AnnaFields();
    otherServer.Audience = QStringLiteral("another-server");
    const QString valid = Signed(AnnaFields(), QStringLiteral("sts"));
    // The valid assertion kept inside a forged one that names it in an Advice.
    const QString forged = Signed(AnnaFields(), QStringLiteral("othersts"));
    QString wrapped = QString(forged).replace(QStringLiteral("<saml:Subject>"),
                                              QStringLiteral("<saml:Advice>") + valid +
                                                  QStringLiteral("</saml:Advice><saml:Subject>"));
    struct TCase {
        const char* Name;
        QString Token;
        const char* Why; // in the server's journal note
    };
    // Each token is paired with a piece of the server's reason, so a token refused for some other
    // fault fails the test as well.
    const TCase cases[] = {
        // Jonas's real assertion made to name Anna's identity.
        {"tampered", QString(jonas).replace(QStringLiteral("1020002"), QStringLiteral("1010001")),
         "does not verify"},
        {"expired", Signed(expired, QStringLiteral("sts")), "has expired"},
        {"signed with another service's key", forged, "does not verify"},
        {"for another server", Signed(otherServer, QStringLiteral("sts")), "not meant for"},
        {"wrapped", wrapped, "carry an ID"},
        {"with a DTD", QStringLiteral("<!DOCTYPE a [<!ENTITY x \"1010001\">]>") + valid,
         "has a DTD"},
        {"not XML", QStringLiteral("<saml:Assertion"), "not well-formed"},
    };
    for (const TCase& c : cases) {
        // The UI object is shared by all the cases, so the count starts again each time.
        // DialogCodes stays empty, which turns each refused token into a cancelled dialog.
        FUi.Dialogs = 0;
        FUi.Token = [&] { return c.Token; };
        TRPCBroker b;
        EXPECT_FALSE(Connect(b)) << c.Name;
        EXPECT_EQ(FUi.Dialogs, 1) << c.Name;
        EXPECT_TRUE(LastTokenNote().contains(QString::fromLatin1(c.Why)))
            << c.Name << ": " << LastTokenNote().toStdString();
    }
    // The untouched assertion signs on, once.
    FUi.Dialogs = 0;
    // This assertion already reached the server inside the wrapped and the DTD cases. That it
    // still signs on shows those refusals did not use it up. The assignment also replaces the last
    // lambda, which referred to a case of the loop.
    FUi.Token = [&] { return valid; };
    TRPCBroker first;
    EXPECT_TRUE(Connect(first));
    EXPECT_EQ(FUi.Dialogs, 0);
    // The same assertion is still within its 300 seconds, so only the record of its first use can
    // refuse it.
    TRPCBroker replay;
    EXPECT_FALSE(Connect(replay));
    EXPECT_EQ(FUi.Dialogs, 1);
    EXPECT_TRUE(LastTokenNote().contains(QStringLiteral("used already")));
}

TEST_F(SingleSignOnTest, DialogSignOnAfterARefusedTokenBindsTheIdentity) {
    struct TCase {
        const char* Name;
        const char* Cert;
        const char* Codes;
        QString Credential;
        bool Bound;
    };
    // Both identities start unbound, as only 1010001 is given to the server at start. A different
    // person in each case keeps one result from affecting the other.
    for (const TCase& c : {TCase{"wrong client credential", "chidi", "PLN3DEMO;PLN3DEMO!!",
                                 QStringLiteral("guess"), false},
                           TCase{"right client credential", "jonas", "PLN2DEMO;PLN2DEMO!!",
                                 kBindCredential, true}}) {
        As(QString::fromLatin1(c.Cert), QStringLiteral("ca"), c.Credential);
        FUi.Dialogs = 0;
        FUi.DialogCodes = QString::fromLatin1(c.Codes);
        {
            TRPCBroker b;
            // The service issues a token, but the server knows no user for it, so the dialog opens
            // and the codes complete the sign-on. Whether the identity is bound then depends on
            // the credential.
            ASSERT_TRUE(Connect(b)) << c.Name << ": " << b.RPCBError.toStdString();
            EXPECT_EQ(FUi.Dialogs, 1) << c.Name;
        }
        FUi.Dialogs = 0;
        // Without codes the next connection can succeed only by token, which makes its result a
        // test of the binding.
        FUi.DialogCodes.clear();
        TRPCBroker next;
        // Chidi's identity was not bound, so his dialog opens once more and is cancelled. Jonas's
        // was, so he is signed on with no dialog.
        EXPECT_EQ(Connect(next), c.Bound) << c.Name;
        EXPECT_EQ(FUi.Dialogs, c.Bound ? 0 : 1) << c.Name;
    }
}

} // namespace

namespace {

TEST_F(SingleSignOnTest, ServerPinnedToAnotherCertificateRefusesRealTokens) {
    // A separate server with the same identity binding but pinned to the othersts certificate. The
    // signer is the only reason left to refuse Anna's token.
    THaldenServerProcess other;
    QString error;
    ASSERT_TRUE(other.StartDemo({QStringLiteral("--iam-certificate"),
                                 gCerts->Pem(QStringLiteral("othersts")),
                                 QStringLiteral("--iam-user"), QStringLiteral("1010001=101")},
                                &error))
        << error.toStdString();
    TRPCBroker b;
    b.SetServer(other.Host());
    b.SetListenerPort(other.Port());
    // Connect() would go to the shared server, so this test sets the address itself and expects
    // the error directly.
    EXPECT_THROW(b.SetConnected(true), EBrokerError);
    EXPECT_FALSE(b.Connected());
    EXPECT_EQ(FUi.Dialogs, 1);
    EXPECT_EQ(b.SSOiSECID, QStringLiteral("1010001")); // a token was obtained, and refused
}

TEST_F(SingleSignOnTest, ServerDoesNotStartWithUnusableSettings) {
    // A private key is a readable file but not a certificate, so this case differs from the
    // missing file in the next one.
    const QString notACertificate = gCerts->Key(QStringLiteral("sts"));
    for (const QStringList& args :
         {QStringList{QStringLiteral("--iam-certificate"), notACertificate},
          QStringList{QStringLiteral("--iam-certificate"), gCerts->Dir() + QStringLiteral("/none")},
          QStringList{QStringLiteral("--iam-user"), QStringLiteral("1010001")},
          QStringList{QStringLiteral("--iam-bind-credential-file"),
                      gCerts->Dir() + QStringLiteral("/none")}}) {
        // Start must return false for each bad setting: a wrong file, a missing file, or a user
        // binding without its "=user" part.
        THaldenServerProcess server;
        QString error;
        EXPECT_FALSE(server.Start(args, &error)) << args.join(u' ').toStdString();
        // The first argument is the option's name, so the message has to say which setting is at
        // fault.
        EXPECT_TRUE(error.contains(args.first())) << error.toStdString();
    }
}

TEST(StsRequest, OnlyAWellFormedValidateRequestIsAnswered) {
    // The one accepted request. The cases below are made from it by a single change each, apart
    // from the empty body, so each refusal points to one rule.
    const QByteArray validate =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:t=\"http://docs.oasis-open.org/ws-sx/ws-trust/200512\"><s:Body>"
        "<t:RequestSecurityToken><t:RequestType>"
        "http://schemas.xmlsoap.org/ws/2005/02/trust/Validate</t:RequestType>"
        "</t:RequestSecurityToken></s:Body></s:Envelope>";
    struct TCase {
        const char* Name;
        QByteArray Body;
        bool Answered;
    };
    // The RequestType case keeps the element names and changes only the namespace, so matching by
    // local name would wrongly accept it. Cutting five characters leaves the last tag as
    // "</s:Enve", which is no longer well-formed.
    const TCase cases[] = {
        {"validate", validate, true},
        {"issue", QByteArray(validate).replace("trust/Validate", "trust/Issue"), false},
        {"RequestType of another namespace",
         QByteArray(validate).replace("ws-sx/ws-trust/200512", "example/other"), false},
        {"with a DTD", "<!DOCTYPE s:Envelope [<!ENTITY v \"x\">]>" + validate, false},
        {"cut short", validate.left(validate.size() - 5), false},
        {"empty", QByteArray(), false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TStsServer::IsValidateRequest(c.Body), c.Answered) << c.Name;
}

} // namespace
