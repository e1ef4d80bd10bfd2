// The sign-on routes that need no dialog, against a scripted peer.

#include "brokerfixture.h"
#include "brokerhooks.h"
#include "signon.h"

namespace {

// Hands out a sign-on token and counts the notification windows.
class TRecordingUi : public TBrokerUi {
public:
    // A test that sets a token also clears AccessVerifyCodes, so that the token is the only
    // credential the broker has to offer.
    QString Token;
    int SignonMessages = 0;

    QString RequestSignOnToken(TRPCBroker&) override { return Token; }
    void ShowSignonMessage(TRPCBroker&) override { ++SignonMessages; }
};

class SignonTest : public BrokerTest {
protected:
    // The body runs once FUi is constructed, so the hook gets a live object. The destructor takes
    // it back before FUi is destroyed; otherwise the global hook would point at a dead member.
    SignonTest() { SetBrokerUi(&FUi); }
    ~SignonTest() override { SetBrokerUi(nullptr); }

    // Connects expecting the sign-on to fail; returns the error raised.
    EBrokerError FailedConnect() {
        // Raised yields an optional error. The expectations after it do not stop the function, so
        // it goes on even when nothing was raised.
        const auto raised = Raised([&] { FBroker.SetConnected(true); });
        EXPECT_TRUE(raised);
        EXPECT_FALSE(FBroker.Connected());
        // With no error to return, the stand-by carries code -1, which makes the callers'
        // comparison with 20004 fail instead of reading an empty optional.
        return raised.value_or(EBrokerError({}, {}, -1, {}));
    }

    TRecordingUi FUi;
};

// Message() of a failed sign-on. Nothing follows "Function was: " because the error's Action is
// empty. RPCBError holds this same text, then a line feed and the reason for the refusal.
const QString kNotCompleted =
    QStringLiteral("Error encountered.\r\nFunction was: \r\nError was: Sign-on was not completed.");

TEST_F(SignonTest, GivenCodesSignOnWithoutDialog) {
    FBroker.SetConnected(true);
    ASSERT_TRUE(FBroker.Connected());
    EXPECT_EQ(FBroker.LogIn.DUZ, QStringLiteral("42"));
    EXPECT_EQ(FBroker.LogIn.DomainName, QStringLiteral("TEST.DOMAIN"));
    EXPECT_FALSE(FBroker.LogIn.IsProductionAccount);
    EXPECT_EQ(FBroker.User.Name, QStringLiteral("CLINICIAN,ANNA"));
    EXPECT_EQ(FBroker.User.DTime, QStringLiteral("300"));
    EXPECT_TRUE(FBroker.User.Vpid.isEmpty());
    const TPeerRequest setup = FPeer.RequestsNamed(QStringLiteral("ZKS SIGNON SETUP"))[0];
    // Stops the test here if the count is off, since the two Literal calls below index into these
    // parameters.
    ASSERT_EQ(setup.Request.Params.size(), 2u);
    EXPECT_EQ(setup.Literal(0), QString());
    EXPECT_EQ(setup.Literal(1), QStringLiteral("1"));
}

TEST_F(SignonTest, CallerSettingsAreRestored) {
    // Sign-on makes calls of its own through the same broker, so each property gets a recognisable
    // value first. Any one that the sign-on borrowed and did not put back shows up below.
    FBroker.SetClearParameters(false);
    FBroker.SetClearResults(false);
    FBroker.RemoteProcedure = QStringLiteral("KXPL MINE");
    FBroker.RpcVersion = QStringLiteral("3");
    FBroker.Param[1].PType = TParamType::literal;
    FBroker.Param[1].Value = QStringLiteral("v");
    FBroker.Results = {QStringLiteral("previous")};
    FBroker.SetConnected(true);
    EXPECT_FALSE(FBroker.ClearParameters());
    EXPECT_FALSE(FBroker.ClearResults());
    EXPECT_EQ(FBroker.RemoteProcedure, QStringLiteral("KXPL MINE"));
    EXPECT_EQ(FBroker.RpcVersion, QStringLiteral("3"));
    // Only Param[1] was assigned, but indexes start at 0, so the list counts 2.
    EXPECT_EQ(FBroker.Param.Count(), 2);
    EXPECT_EQ(FBroker.Param[1].Value, QStringLiteral("v"));
    EXPECT_TRUE(FBroker.StratumLogIn);
}

TEST_F(SignonTest, ServerThatSignedTheUserOnAlready) {
    // Without codes, the connection can succeed only through what the setup answer says.
    FBroker.AccessVerifyCodes.clear();
    FBroker.StratumLogIn = false;
    // The sixth line, "1", reports a user who is signed on already, the seventh is the domain name
    // and the eighth marks a production account. The order matters because the lines carry no
    // names.
    FPeer.On(QStringLiteral("ZKS SIGNON SETUP"),
             TPeerReply::Lines({QStringLiteral("S"), QStringLiteral("V"), QStringLiteral("U"),
                                QString(), QString(), QStringLiteral("1"),
                                QStringLiteral("PROD.DOMAIN"), QStringLiteral("1")}));
    FBroker.SetConnected(true);
    EXPECT_TRUE(FBroker.Connected());
    // The user's details are still fetched although no codes were sent.
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS AV CODE")), 0);
    EXPECT_EQ(FBroker.User.Name, QStringLiteral("CLINICIAN,ANNA"));
    EXPECT_EQ(FBroker.LogIn.DomainName, QStringLiteral("PROD.DOMAIN"));
    EXPECT_TRUE(FBroker.LogIn.IsProductionAccount);
}

TEST_F(SignonTest, RefusedCodesEndTheSignOn) {
    struct Case {
        QStringList answer;
        QString text;
    };
    // The first line is the user number, the second flags a lock-out, the third a verify code that
    // has to be changed, and the fourth is the server's message. The first two cases replace that
    // message with a fixed text of the broker; the lock-out passes the server's own words on.
    const Case cases[] = {
        {{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("Not a valid ACCESS CODE/VERIFY CODE pair.")},
         QStringLiteral("Invalid Access/Verify Codes")},
        {{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
          QStringLiteral("VERIFY CODE must be changed.")},
         QStringLiteral("Expired Verify Code")},
        {{QString(), QStringLiteral("1"), QStringLiteral("0"),
          QStringLiteral("Device/user locked out.")},
         QStringLiteral("Device/user locked out.")},
    };
    for (const Case& c : cases) {
        FPeer.On(QStringLiteral("ZKS AV CODE"), TPeerReply::Lines(c.answer));
        // The peer counts over the whole test, so each round compares with the number it started
        // from.
        const int byes = FPeer.CountOf(QStringLiteral("#BYE#"));
        const EBrokerError e = FailedConnect();
        EXPECT_EQ(e.Code, 20004);
        EXPECT_EQ(e.Action, QString());
        EXPECT_EQ(e.Message(), kNotCompleted);
        EXPECT_EQ(FBroker.RPCBError, kNotCompleted + u'\n' + c.text);
        EXPECT_EQ(FBroker.LogIn.ErrorText, c.text);
        // Every round reconnects the same broker, so a refusal has to leave it fully closed: no
        // socket, and exactly one more goodbye.
        EXPECT_EQ(FBroker.Socket(), 0);
        EXPECT_EQ(FPeer.CountOf(QStringLiteral("#BYE#")), byes + 1) << "the connection is closed";
    }
}

TEST_F(SignonTest, Divisions) {
    struct Case {
        const char* label;
        QStringList divisions;
        QString chosenStation; // empty: none set
        bool signedOn;
        QString errorText;
    };
    // The first line is the number of divisions; each further line has the station number as its
    // third piece and the default flag as its fourth. A single division is chosen even with flag
    // 0, and with two the flagged one wins, here 600. Two without a flag leave nothing to choose,
    // so the sign-on fails.
    const Case cases[] = {
        {"none", {QStringLiteral("0")}, {}, true, {}},
        {"one",
         {QStringLiteral("1"), QStringLiteral("5^MAIN^500^0")},
         QStringLiteral("500"),
         true,
         {}},
        {"two with a default",
         {QStringLiteral("2"), QStringLiteral("5^ALPHA^500^0"), QStringLiteral("6^BETA^600^1")},
         QStringLiteral("600"),
         true,
         {}},
        {"two without a default",
         {QStringLiteral("2"), QStringLiteral("5^ALPHA^500^0"), QStringLiteral("6^BETA^600^0")},
         {},
         false,
         QStringLiteral("Invalid Division")},
    };
    for (const Case& c : cases) {
        FPeer.On(QStringLiteral("ZKS DIVISION GET"), TPeerReply::Lines(c.divisions));
        const int sets = FPeer.CountOf(QStringLiteral("ZKS DIVISION SET"));
        if (c.signedOn) {
            FBroker.SetConnected(true);
            EXPECT_TRUE(FBroker.Connected()) << c.label;
            // Any division line counts: "1" plus one line is a list of size 2 and gives true,
            // while the lone "0" has size 1 and gives false.
            EXPECT_EQ(FBroker.LogIn.MultiDivision, c.divisions.size() > 1) << c.label;
            EXPECT_EQ(FBroker.LogIn.DivList, c.divisions) << c.label;
        } else {
            EXPECT_EQ(FailedConnect().Code, 20004) << c.label;
            EXPECT_EQ(FBroker.LogIn.ErrorText, c.errorText) << c.label;
        }
        const auto setRequests = FPeer.RequestsNamed(QStringLiteral("ZKS DIVISION SET"));
        if (c.chosenStation.isEmpty()) {
            // No station may be sent when there was none to choose, in the failed case as well.
            EXPECT_EQ(int(setRequests.size()), sets) << c.label;
        } else {
            ASSERT_EQ(int(setRequests.size()), sets + 1) << c.label;
            EXPECT_EQ(setRequests.back().Literal(0), c.chosenStation) << c.label;
        }
        // Setting Connected to true again has to start a new sign-on with the next answer, so the
        // connection is closed between rounds.
        FBroker.SetConnected(false);
    }
}

// A refused station number does not undo the sign-on.
TEST_F(SignonTest, RefusedDivisionStillSignsOn) {
    FPeer.On(QStringLiteral("ZKS DIVISION GET"),
             TPeerReply::Lines({QStringLiteral("1"), QStringLiteral("5^MAIN^500^1")}));
    FPeer.On(QStringLiteral("ZKS DIVISION SET"), TPeerReply::Data(QStringLiteral("0")));
    FBroker.SetConnected(true);
    EXPECT_TRUE(FBroker.Connected());
    // Shows that the station was really sent, so the "0" was met and ignored rather than never
    // asked for.
    EXPECT_EQ(FPeer.RequestsNamed(QStringLiteral("ZKS DIVISION SET")).back().Literal(0),
              QStringLiteral("500"));
}

TEST_F(SignonTest, PulseIntervalFromTheServerTimeOut) {
    // The interval is 450 ms for each second of the server's time-out: 600 gives 270000 and 15
    // gives 6750. The answer 14, an empty one and one that is no number all give 81000, which is
    // what 180 seconds would give.
    const std::pair<const char*, int> cases[] = {
        {"600", 270000}, {"15", 6750}, {"14", 81000}, {"", 81000}, {"soon", 81000},
    };
    for (const auto& [answer, interval] : cases) {
        FPeer.On(QStringLiteral("QJN GET BROKER INFO"),
                 TPeerReply::Data(QString::fromLatin1(answer)));
        // Undoes the interval set by the round before; without this, a 6750 left from "15" could
        // hide how "14" is treated.
        FBroker.SetPulseInterval(TRPCBroker::DefaultPulseMs);
        FBroker.SetConnected(true);
        EXPECT_EQ(FBroker.PulseInterval(), interval) << answer;
        FBroker.SetConnected(false);
    }
}

TEST_F(SignonTest, BrokerInfoFailureIsShownAndSignOnSucceeds) {
    // The leading character 0x18 makes the reply an M error. The text after it ends up behind
    // "Function was: " in the message box.
    FPeer.On(QStringLiteral("QJN GET BROKER INFO"), TPeerReply::Data(QStringLiteral("\x18"
                                                                                    "no info")));
    // The box opens during SetConnected, so its expected text and answer have to be registered
    // before connecting.
    FBoxes.Expect(
        QStringLiteral("Error"),
        QStringLiteral(
            "A problem was encountered getting Broker information.  Error encountered.\r\n"
            "Function was: no info\r\nError was: M Error - Use ^QTRAP"),
        MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    FBroker.SetConnected(true);
    EXPECT_TRUE(FBroker.Connected());
    FBoxes.Verify();
}

TEST_F(SignonTest, TokenIsSentInPiecesOf200) {
    QString token;
    // The letters repeat every 26 characters, which does not divide 200. The pieces therefore
    // start with different letters, A, S and K, and a repeated or swapped piece would be noticed.
    for (int i = 0; i < 450; ++i)
        token += QChar(u'A' + i % 26);
    FUi.Token = token;
    FBroker.AccessVerifyCodes.clear();
    FPeer.On(QStringLiteral("ZKS ESSO VALIDATE"),
             TPeerReply::Lines({QStringLiteral("42"), QStringLiteral("0"), QStringLiteral("0")}));
    FBroker.SetConnected(true);
    ASSERT_TRUE(FBroker.Connected());
    EXPECT_EQ(FUi.SignonMessages, 1);
    EXPECT_EQ(FBroker.LogIn.DUZ, QStringLiteral("42"));
    const auto sent = FPeer.RequestsNamed(QStringLiteral("ZKS ESSO VALIDATE"));
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].Request.Params.size(), 1u);
    const Wire::TWireParam& p = sent[0].Request.Params[0];
    EXPECT_EQ(p.Type, TParamType::global);
    // 450 characters make 200 + 200 + 50, under the subscripts 0, 1 and 2.
    ASSERT_EQ(p.Pairs.size(), 3u);
    const int sizes[] = {200, 200, 50};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.Pairs[size_t(i)].first, QString::number(i));
        EXPECT_EQ(p.Pairs[size_t(i)].second, token.mid(i * 200, 200));
        EXPECT_EQ(p.Pairs[size_t(i)].second.size(), sizes[i]);
    }
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS AV CODE")), 0);
}

TEST_F(SignonTest, RefusedTokenEndsWithoutDialog) {
    FUi.Token = QStringLiteral("TOKEN");
    FBroker.AccessVerifyCodes.clear();
    // A user number of "0" is a refusal, so the notification window counted by FUi must not
    // appear.
    FPeer.On(QStringLiteral("ZKS ESSO VALIDATE"),
             TPeerReply::Lines({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(FailedConnect().Code, 20004);
    EXPECT_EQ(FBroker.LogIn.ErrorText, QStringLiteral("Invalid 2-Factor Authentication"));
    EXPECT_EQ(FUi.SignonMessages, 0);
}

TEST_F(SignonTest, LoginHandleIsSentAsItIs) {
    // An ordinary sign-on comes first because SignOnWithHandle is then called on a connection that
    // is already open.
    FBroker.SetConnected(true);
    struct Case {
        QStringList answer;
        bool signedOn;
        QString errorText;
    };
    // A lone user number is enough to succeed. "0" gives the fixed text even with no message line,
    // while "x1" is no number and is refused with the server's fourth line.
    const Case cases[] = {
        {{QStringLiteral("77")}, true, {}},
        {{QStringLiteral("0")}, false, QStringLiteral("Invalid Access/Verify Codes")},
        {{QStringLiteral("x1"), QStringLiteral("0"), QStringLiteral("0"),
          QStringLiteral("Handle expired")},
         false,
         QStringLiteral("Handle expired")},
    };
    for (const Case& c : cases) {
        FPeer.On(QStringLiteral("ZKS AV CODE"), TPeerReply::Lines(c.answer));
        FBroker.LogIn.LogInHandle = QStringLiteral("HANDLE-123");
        // Cleared so that a text left by the round before cannot satisfy this one.
        FBroker.LogIn.ErrorText.clear();
        EXPECT_EQ(SignOnWithHandle(FBroker), c.signedOn);
        EXPECT_EQ(FPeer.RequestsNamed(QStringLiteral("ZKS AV CODE")).back().Literal(0),
                  QStringLiteral("HANDLE-123"));
        EXPECT_EQ(FBroker.LogIn.ErrorText, c.errorText);
        if (c.signedOn) {
            EXPECT_EQ(FBroker.LogIn.DUZ, c.answer[0]);
        }
    }
}

TEST(DivisionChoicesTest, LinesSortedWithTheDefault) {
    // The input order is 900, 100, 500 and the lines come back sorted. The third entry has no
    // fourth piece, which reads as not being the default.
    const TDivisionChoices c =
        DivisionChoices({QStringLiteral("3"), QStringLiteral("1^ZULU^900^0"),
                         QStringLiteral("2^ALPHA^100^1"), QStringLiteral("3^MIKE^500")});
    EXPECT_EQ(c.Lines, (QStringList{QStringLiteral("(100) ALPHA"), QStringLiteral("(500) MIKE"),
                                    QStringLiteral("(900) ZULU")}));
    // The index refers to the sorted list: ALPHA came second from the server but stands first
    // here.
    EXPECT_EQ(c.Preselected, 0);
    EXPECT_EQ(StationOf(c.Lines[1]), QStringLiteral("500"));
    // A count larger than the lines that follow is cut to them; garbage reads as none.
    EXPECT_EQ(DivisionChoices({QStringLiteral("5"), QStringLiteral("1^A^1^0")}).Lines.size(), 1);
    EXPECT_TRUE(DivisionChoices({QStringLiteral("many")}).Lines.isEmpty());
    // With no choices there is no line to preselect, which is expressed as -1.
    EXPECT_EQ(DivisionChoices({}).Preselected, -1);
    EXPECT_EQ(StationOf(QStringLiteral("no station")), QString());
}

} // namespace
