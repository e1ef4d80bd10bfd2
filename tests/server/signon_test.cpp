// Every sign-on route with the real broker against a real server, and the answer
// lines of each sign-on procedure.

#include "coreprocedures.h"
#include "qjnwinsock.h"
#include "scrambler.h"
#include "servertestutil.h"
#include "thrown.h"

#include <gtest/gtest.h>

namespace {

// One server process serves all tests of this fixture, so a test that changes a stored code has to
// start a server of its own. The start happens once in SetUpTestSuite, which only records the
// outcome; SetUp then fails each test with the recorded error if the server did not come up.
class SignOnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        FServer = std::make_unique<THaldenServerProcess>();
        QString error;
        FStarted = FServer->StartDemo({}, &error);
        FError = error;
    }
    static void TearDownTestSuite() { FServer.reset(); }
    void SetUp() override { ASSERT_TRUE(FStarted) << FError.toStdString(); }

    static inline std::unique_ptr<THaldenServerProcess> FServer;
    static inline bool FStarted = false;
    static inline QString FError;
};

// A connection without the broker's sign-on: each procedure called as the test says.
class TWire {
public:
    explicit TWire(int port) {
        FSocket = FConnection.NetworkConnect(false, QStringLiteral("127.0.0.1"), 30, port);
    }
    // Ends the connection with the object's scope, so a test can close a session by closing a
    // block.
    ~TWire() { FConnection.NetworkDisconnect(FSocket); }
    QStringList Call(const QString& name, const QStringList& literals = {}) {
        TParams params;
        for (qsizetype i = 0; i < literals.size(); ++i) {
            params[int(i)].PType = TParamType::literal;
            params[int(i)].Value = literals[i];
        }
        QString app, security;
        const QString data =
            FConnection.tCall(FSocket, name, QStringLiteral("0"), params, 30, &app, &security);
        // Holds the security segment of the latest call only; the application segment is read but
        // not kept.
        Security = security;
        return SplitResultLines(data);
    }
    QString Security;

private:
    TQJNWinsock FConnection;
    SocketIo::Handle FSocket = 0;
};

TEST_F(SignOnTest, ValidCodesSignOnWithoutADialogAndFillTheUser) {
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    EXPECT_EQ(broker->LogIn.DUZ, QStringLiteral("101"));
    const THaldenUser& u = broker->User;
    EXPECT_EQ(u.DUZ, QStringLiteral("101"));
    EXPECT_EQ(u.Name, QStringLiteral("PRAXIS,ANNA"));
    EXPECT_EQ(u.StandardName, QStringLiteral("Anna Praxis"));
    EXPECT_EQ(u.Division, QStringLiteral("500"));
    EXPECT_EQ(u.Title, QStringLiteral("CLINICAL PHARMACIST"));
    EXPECT_EQ(u.ServiceSection, QStringLiteral("ANTICOAGULATION CLINIC"));
    EXPECT_EQ(u.DTime, QStringLiteral("900"));
    EXPECT_FALSE(u.Vpid.isEmpty());
    EXPECT_EQ(broker->LogIn.DomainName, QStringLiteral("HALDEN.TEST"));
    EXPECT_FALSE(broker->LogIn.IsProductionAccount);
    // "QJN GET BROKER INFO" gave the user's time-out: the pulse runs at 45 % of it.
    EXPECT_EQ(broker->PulseInterval(), 900 * 10 * 45);
}

TEST_F(SignOnTest, InvalidCodesDoNotSignOn) {
    TRPCBroker broker;
    // The access code is a valid one and only the verify code is wrong, yet the message names both
    // and does not tell which one failed.
    FServer->Prepare(broker, QStringLiteral("PLN1DEMO;WRONG1!!"));
    if (const auto e = Thrown<EBrokerError>([&] { broker.SetConnected(true); },
                                            "signed on with a wrong verify code")) {
        EXPECT_EQ(e->Code, 20004);
    }
    EXPECT_FALSE(broker.Connected());
    EXPECT_TRUE(broker.RPCBError.contains(QStringLiteral("Invalid Access/Verify Codes")))
        << broker.RPCBError.toStdString();
}

TEST_F(SignOnTest, AnExpiredVerifyCodeIsReportedInLineThree) {
    TRPCBroker broker;
    FServer->Prepare(broker, QStringLiteral("PLN4DEMO;PLN4DEMO!!"));
    EXPECT_THROW(broker.SetConnected(true), EBrokerError);
    EXPECT_TRUE(broker.RPCBError.contains(QStringLiteral("Expired Verify Code")))
        << broker.RPCBError.toStdString();

    // The broker turns the answer into an exception, so a plain connection is used to see the
    // lines themselves.
    TWire wire(FServer->Port());
    wire.Call(QStringLiteral("ZKS SIGNON SETUP"), {QString(), QStringLiteral("1")});
    const QStringList answer = wire.Call(QStringLiteral("ZKS AV CODE"),
                                         {ScrambleText(QStringLiteral("PLN4DEMO;PLN4DEMO!!"))});
    // Line one is "0", so nobody is signed on, and line three is "1", which sets an expired code
    // apart from a wrong one, where it is "0". Line four carries the text.
    EXPECT_EQ(answer, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                                   CoreText::ExpiredVerifyCode(), QStringLiteral("0"),
                                   QStringLiteral("0")}));
    // Not signed on until the code is changed.
    EXPECT_EQ(wire.Call(QStringLiteral("ZKS GET USER INFO")), QStringList{QStringLiteral("0")});
}

TEST_F(SignOnTest, TheAnswerLinesOfValidAndInvalidCodes) {
    // All steps share this connection and their order matters: line six of the setup answer is "0"
    // before the sign-on and "1" after it. The two failed attempts in between are fewer than the
    // five that lock a connection out.
    TWire wire(FServer->Port());
    const QStringList setup =
        wire.Call(QStringLiteral("ZKS SIGNON SETUP"), {QString(), QStringLiteral("1")});
    ASSERT_EQ(setup.size(), 8);
    EXPECT_EQ(setup[0], QStringLiteral("halden-server"));
    EXPECT_EQ(setup[5], QStringLiteral("0")) << "not signed on yet";
    EXPECT_EQ(setup[6], QStringLiteral("HALDEN.TEST"));
    EXPECT_EQ(setup[7], QStringLiteral("0"));
    EXPECT_EQ(wire.Call(QStringLiteral("ZKS AV CODE"),
                        {ScrambleText(QStringLiteral("PLN1DEMO;NOT1RIGHT!"))}),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                           CoreText::InvalidCodes(), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(
        wire.Call(QStringLiteral("ZKS AV CODE"), {QStringLiteral("PLN1DEMO;PLN1DEMO!!")}).value(0),
        QStringLiteral("0"))
        << "codes that are not scrambled are not accepted";
    // Both codes are sent in lower case and still accepted, so case does not matter. Line one now
    // holds the user's number instead of "0".
    EXPECT_EQ(wire.Call(QStringLiteral("ZKS AV CODE"),
                        {ScrambleText(QStringLiteral("pln1demo;pln1demo!!"))}),
              (QStringList{QStringLiteral("101"), QStringLiteral("0"), QStringLiteral("0"),
                           QString(), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(
        wire.Call(QStringLiteral("ZKS SIGNON SETUP"), {QString(), QStringLiteral("1")}).value(5),
        QStringLiteral("1"));
}

TEST_F(SignOnTest, TooManyInvalidAttemptsAreRefusedInLineTwo) {
    TWire wire(FServer->Port());
    // Five different wrong codes, BAD0BAD! to BAD4BAD!, on one connection.
    for (int i = 0; i < 5; ++i)
        wire.Call(QStringLiteral("ZKS AV CODE"),
                  {ScrambleText(QStringLiteral("PLN1DEMO;BAD%1BAD!").arg(i))});
    // The sixth attempt carries the right codes and is refused all the same, so the count decides
    // before the codes do. Line two is "1" here, while it is "0" for codes that are merely wrong.
    const QStringList refused = wire.Call(QStringLiteral("ZKS AV CODE"),
                                          {ScrambleText(QStringLiteral("PLN1DEMO;PLN1DEMO!!"))});
    // value() gives an empty string for a missing line, so a short answer fails the comparison
    // instead of stopping the test program.
    EXPECT_EQ(refused.value(0), QStringLiteral("0"));
    EXPECT_EQ(refused.value(1), QStringLiteral("1"));
    EXPECT_EQ(refused.value(3), CoreText::TooManyAttempts());
}

TEST_F(SignOnTest, AnExpiredCodeIsChangedWithCvcAndTheUserIsSignedOn) {
    THaldenServerProcess own; // the change must not disturb the other tests' user 104
    QString error;
    ASSERT_TRUE(own.StartDemo({}, &error)) << error.toStdString();
    {
        TWire wire(own.Port());
        // Does not sign the user on, but has to come first: the change below names no user and
        // applies to the one whose expired codes were just given on this connection.
        wire.Call(QStringLiteral("ZKS AV CODE"),
                  {ScrambleText(QStringLiteral("PLN4DEMO;PLN4DEMO!!"))});
        const QString old = ScrambleText(QStringLiteral("PLN4DEMO!!"));
        // "SHORT" has five characters. The refusal is "1" with the reason in line two, and the old
        // code stays valid, as the successful change further down shows.
        EXPECT_EQ(wire.Call(QStringLiteral("ZKS CVC"),
                            {old + u'^' + ScrambleText(QStringLiteral("SHORT")) + u'^' +
                             ScrambleText(QStringLiteral("SHORT"))}),
                  (QStringList{QStringLiteral("1"),
                               QStringLiteral("The verify code must have 8 to 20 characters.")}));
        // The new code is acceptable here, so the "1" can only come from the wrong old code.
        EXPECT_EQ(wire.Call(QStringLiteral("ZKS CVC"),
                            {ScrambleText(QStringLiteral("WRONG4!!X")) + u'^' +
                             ScrambleText(QStringLiteral("NEW4CODE!!")) + u'^' +
                             ScrambleText(QStringLiteral("NEW4CODE!!"))})
                      .value(0),
                  QStringLiteral("1"));
        EXPECT_EQ(wire.Call(QStringLiteral("ZKS CVC"),
                            {ScrambleText(QStringLiteral("PLN4DEMO!!")) + u'^' +
                             ScrambleText(QStringLiteral("NEW4CODE!!")) + u'^' +
                             ScrambleText(QStringLiteral("NEW4CODE!!"))}),
                  QStringList{QStringLiteral("0")});
        // The change itself completed the sign-on: no second "ZKS AV CODE" was sent, and the
        // user's number is known now.
        EXPECT_EQ(wire.Call(QStringLiteral("ZKS GET USER INFO")).value(0), QStringLiteral("104"));
    }
    EXPECT_TRUE(SignedOnBroker(own, QStringLiteral("PLN4DEMO;NEW4CODE!!")));
    EXPECT_FALSE(SignedOnBroker(own, QStringLiteral("PLN4DEMO;PLN4DEMO!!")));
}

// A scrambled code can contain a caret, the character that also separates the three pieces, so
// cutting the text at each caret would give wrong pieces. The test makes such messages and checks
// that the change still works.
TEST_F(SignOnTest, CvcReadsScrambledCodesThatContainCarets) {
    THaldenServerProcess own;
    QString error;
    ASSERT_TRUE(own.StartDemo({}, &error)) << error.toStdString();
    auto broker = SignedOnBroker(own, QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    ASSERT_TRUE(broker);
    // Keep scrambling until the pieces hold carets, then change the code back and forth.
    QString current = QStringLiteral("PLN2DEMO!!");
    int withCarets = 0;
    for (int round = 0; round < 400 && withCarets < 3; ++round) {
        // A different code for each round, from 10 characters in NEXT0CODE! to 12 in NEXT399CODE!,
        // inside the allowed 8 to 20.
        const QString next = QStringLiteral("NEXT%1CODE!").arg(round);
        // The new code is scrambled twice, on its own each time, so the two pieces need not look
        // alike although they mean the same.
        const QString a = ScrambleText(current), b = ScrambleText(next), c = ScrambleText(next);
        const bool carets = QString(a + b + c).contains(u'^');
        // Rounds without a caret are skipped, except each twentieth, beginning with round 0, so
        // plain messages are sent now and then too.
        if (!carets && round % 20 != 0) continue;
        const QStringList answer =
            CallLines(*broker, QStringLiteral("ZKS CVC"), {a + u'^' + b + u'^' + c});
        ASSERT_EQ(answer, QStringList{QStringLiteral("0")})
            << "round " << round << ": " << answer.join(u'|').toStdString();
        // Follows only after the server confirmed the change, because the next message must name
        // the code that is now stored as the old one.
        current = next;
        if (carets) ++withCarets;
    }
    // Fails if 400 rounds did not bring three messages with carets, so the test cannot pass
    // without having tried the case.
    EXPECT_EQ(withCarets, 3);
    broker->SetConnected(false);
    // Signing on again shows that the server stored exactly the last code and not a piece cut at
    // the wrong caret.
    EXPECT_TRUE(SignedOnBroker(own, QStringLiteral("PLN2DEMO;") + current));
}

TEST_F(SignOnTest, OneDivisionIsChosenAndSent) {
    auto broker = SignedOnBroker(*FServer, QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    ASSERT_TRUE(broker);
    EXPECT_TRUE(broker->LogIn.MultiDivision);
    // The first entry is the number of divisions, and each further one holds position, name,
    // station number and a flag. The flag is "1" here, and 500 becomes the user's division.
    EXPECT_EQ(broker->LogIn.DivList,
              (QStringList{QStringLiteral("1"), QStringLiteral("1^HALDEN MAIN^500^1")}));
    EXPECT_EQ(broker->User.Division, QStringLiteral("500"));
}

TEST_F(SignOnTest, TwoDivisionsWithADefault) {
    auto broker = SignedOnBroker(*FServer, QStringLiteral("PLN3DEMO;PLN3DEMO!!"));
    ASSERT_TRUE(broker);
    // The flag is on the second entry, and the user lands in 501: the default is chosen by the
    // flag and not by the order of the list.
    EXPECT_EQ(broker->LogIn.DivList,
              (QStringList{QStringLiteral("2"), QStringLiteral("1^HALDEN MAIN^500^0"),
                           QStringLiteral("2^HALDEN NORTH^501^1")}));
    EXPECT_EQ(broker->User.Division, QStringLiteral("501"));
    EXPECT_EQ(CallLines(*broker, QStringLiteral("ZKS DIVISION SET"), {QStringLiteral("500")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(CallLines(*broker, QStringLiteral("ZKS GET USER INFO")).value(3),
              QStringLiteral("500"));
    // A division outside the user's list is answered with "0", and the next check shows that the
    // earlier choice of 500 is kept.
    EXPECT_EQ(CallLines(*broker, QStringLiteral("ZKS DIVISION SET"), {QStringLiteral("999")}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(CallLines(*broker, QStringLiteral("ZKS GET USER INFO")).value(3),
              QStringLiteral("500"));
}

TEST_F(SignOnTest, TheOtherSignOnProceduresAnswerTheirShapes) {
    auto broker = SignedOnBroker(*FServer);
    ASSERT_TRUE(broker);
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN IM HERE")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(CallLines(*broker, QStringLiteral("QJN GET BROKER INFO")),
              QStringList{QStringLiteral("900")});
    EXPECT_FALSE(CallLines(*broker, QStringLiteral("ZKS INTRO MSG")).isEmpty());
    EXPECT_TRUE(CallLines(*broker, QStringLiteral("ZKS AV HELP"))
                    .value(0)
                    .contains(QStringLiteral("8 to 20")));
    const QStringList info = CallLines(*broker, QStringLiteral("ZKS GET USER INFO"));
    EXPECT_EQ(info.size(), 9);
    EXPECT_EQ(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("ZKPROGMODE")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(CallLines(*broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("NOSUCHKEY")}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(CallLines(*broker, QStringLiteral("KXWU HASKEY"),
                        {QStringLiteral("PROVIDER"), QStringLiteral("102")}),
              QStringList{QStringLiteral("0")});

    // The first broker stays connected meanwhile. The same key, ZKPROGMODE, gives "1" there and
    // "0" here, so the answer follows the user of each connection. KXELSE answers "1", which shows
    // that this user's zeros are not a general refusal.
    auto second = SignedOnBroker(*FServer, QStringLiteral("PLN2DEMO;PLN2DEMO!!"));
    ASSERT_TRUE(second);
    EXPECT_EQ(CallLines(*second, QStringLiteral("KXWU HASKEY"), {QStringLiteral("PROVIDER")}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(CallLines(*second, QStringLiteral("KXWU HASKEY"), {QStringLiteral("KXELSE")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(CallLines(*second, QStringLiteral("KXWU HASKEY"), {QStringLiteral("ZKPROGMODE")}),
              QStringList{QStringLiteral("0")});
}

TEST_F(SignOnTest, BeforeSignOnTheServersTimeOutIsReported) {
    TWire wire(FServer->Port());
    // 300 is what the server reports while no user is known; after the sign-on PLN1DEMO gets 900
    // from the same procedure.
    EXPECT_EQ(wire.Call(QStringLiteral("QJN GET BROKER INFO")), QStringList{QStringLiteral("300")});
    EXPECT_EQ(wire.Call(QStringLiteral("ZKS DIVISION GET")), QStringList{QStringLiteral("0")});
    // Division 500 exists, but without a signed-on user there is nobody to set it for.
    EXPECT_EQ(wire.Call(QStringLiteral("ZKS DIVISION SET"), {QStringLiteral("500")}),
              QStringList{QStringLiteral("0")});
    // Three pieces in the right form, but no user has given codes on this connection, so the
    // change is refused with "1".
    EXPECT_EQ(wire.Call(QStringLiteral("ZKS CVC"), {QStringLiteral("a^b^c")}).value(0),
              QStringLiteral("1"));
}

TEST(SignedOnSwitchTest, TheWorkstationIsAlreadySignedOn) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(
        server.StartDemo({QStringLiteral("--signed-on"), QStringLiteral("PRAXIS,ANNA")}, &error))
        << error.toStdString();
    TRPCBroker broker;
    // No codes are handed over, so the sign-on below can only come from the user named on the
    // server's command line.
    server.Prepare(broker, QString());
    broker.StratumLogIn = false; // the silent route: "ZKS SIGNON SETUP" line 6 decides
    broker.SetConnected(true);
    ASSERT_TRUE(broker.Connected());
    EXPECT_EQ(broker.User.DUZ, QStringLiteral("101"));
    EXPECT_EQ(broker.User.Name, QStringLiteral("PRAXIS,ANNA"));
    // "KXWU HASKEY" is a context procedure, so the context has to be created before it is called.
    ASSERT_TRUE(broker.CreateContext(AnticoagulationContext));
    EXPECT_EQ(CallLines(broker, QStringLiteral("KXWU HASKEY"), {QStringLiteral("ZKPROGMODE")}),
              QStringList{QStringLiteral("1")});
}

} // namespace
