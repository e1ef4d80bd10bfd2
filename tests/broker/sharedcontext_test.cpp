// The broker's side of the shared context against an in-memory context: what the token read
// sets, when the user counts as cleared or changing, the items a sign-on publishes and in what
// order, and the sign-on through a token found in the context.

#include "brokerfixture.h"
#include "contextor.h"
#include "sharedcontext.h"
#include "socketio.h"

#include <memory>

namespace {

// A context held in memory, shared by every control made from the first.
class TMemoryContextor : public TContextor {
public:
    // The state behind the controls. Log holds the calls in their order, Published the items of
    // the last change whether it was committed or not, and the two flags make Run or the read
    // throw.
    struct TShared {
        TContextItemCollection Context;
        QStringList Log;
        QList<TContextItem> Published;
        bool FailRun = false;
        bool FailRead = false;
    };
    std::shared_ptr<TShared> S = std::make_shared<TShared>();

    // The new control drops its own state and points at this one's, so a test sees in FContext
    // what the broker did through a control it made for itself, and the flags set there work on
    // that control too.
    std::unique_ptr<TContextor> CreateControl() const override {
        auto control = std::make_unique<TMemoryContextor>();
        control->S = S;
        return control;
    }
    void Run(const QString& label, const QString& passcode, const QString& filter,
             bool survey) override {
        // Logged before the failure is raised, so an empty log proves that Run was not even tried.
        S->Log << QStringLiteral("Run %1 %2 %3 %4")
                      .arg(label, passcode, filter, survey ? u"true"_qs : u"false"_qs);
        if (S->FailRun) throw Exception(QStringLiteral("refused"));
    }
    // Leaves no entry in the log: a test that expects an empty log says nothing about reads.
    TContextItemCollection GetCurrentContext() override {
        if (S->FailRead) throw Exception(QStringLiteral("gone"));
        return S->Context;
    }
    void StartContextChange() override { S->Log << QStringLiteral("Start"); }
    // A cancelled change is still recorded in Published, but only a commit replaces the context
    // that later reads return.
    void EndContextChange(bool commit, const TContextItemCollection& items) override {
        S->Log << (commit ? QStringLiteral("End commit") : QStringLiteral("End cancel"));
        S->Published = items.Items();
        if (commit) S->Context = items;
    }
};

// Builds a context from pairs, adding them in the order given. An empty value is passed on as an
// item of its own, which is not the same input as leaving the item out.
TContextItemCollection Items(const QList<TContextItem>& items) {
    TContextItemCollection c;
    for (const TContextItem& i : items)
        c.Add(i.Name, i.Value);
    return c;
}

// The login token belongs to the process and not to a broker, so it is cleared before and after
// each test; a token left over would keep a later sign-on from publishing.
class SharedContextTest : public BrokerTest {
protected:
    SharedContextTest() {
        ClearContextLoginToken();
        // The first line is the token and the second the logon id; a sign-on publishes both.
        FPeer.On(QStringLiteral("ZKS GET CCOW TOKEN"),
                 TPeerReply::Lines({QStringLiteral("~TOKEN42"), QStringLiteral("42@SITE")}));
        // The passcode comes in two lines which are joined: "PASS" and "CODE" reach Run as
        // "PASSCODE".
        FPeer.On(QStringLiteral("ZKS CCOW VAULT PARAM"),
                 TPeerReply::Lines({QStringLiteral("PASS"), QStringLiteral("CODE")}));
        // Replaces the standard script's answer. The position of a line gives its meaning: the
        // second is the name that gets published and the ninth, "V-0042", the VPID, so the four
        // empty lines between must stay.
        FPeer.On(
            QStringLiteral("ZKS GET USER INFO"),
            TPeerReply::Lines({QStringLiteral("42"), QStringLiteral("CLINICIAN,ANNA"),
                               QStringLiteral("Anna Clinician"), QString(), QString(), QString(),
                               QString(), QStringLiteral("300"), QStringLiteral("V-0042")}));
    }
    ~SharedContextTest() override { ClearContextLoginToken(); }
    TMemoryContextor FContext;
};

// The context holds three items and no logon name. The name property is filled beforehand with
// "kept" to show that an absent item leaves the old value alone instead of emptying it, while the
// property with the item's name is set all the same.
TEST_F(SharedContextTest, TheTokenReadFillsThePropertiesOfTheItemsPresent) {
    FContext.S->Context = Items({{CcowItem::LogonToken, QStringLiteral("~T")},
                                 {CcowItem::LogonId, QStringLiteral("7@A")},
                                 {CcowItem::Vpid, QStringLiteral("V7")}});
    FBroker.CCOWLogonNameValue = QStringLiteral("kept");
    EXPECT_EQ(GetCCOWtoken(FBroker, FContext), QStringLiteral("~T"));
    EXPECT_TRUE(WasUserDefined(FBroker));
    EXPECT_EQ(FBroker.CCOWLogonIDName, CcowItem::LogonId);
    EXPECT_EQ(FBroker.CCOWLogonName, CcowItem::LogonName);
    EXPECT_EQ(FBroker.CCOWLogonVpid, CcowItem::Vpid);
    EXPECT_EQ(FBroker.CCOWLogonIDValue, QStringLiteral("7@A"));
    EXPECT_EQ(FBroker.CCOWLogonNameValue, QStringLiteral("kept")); // the item is absent
    EXPECT_EQ(FBroker.CCOWLogonVpidValue, QStringLiteral("V7"));
}

// A logon id alone is not enough: the read returns an empty token and does not mark the user as
// defined.
TEST_F(SharedContextTest, AContextWithoutATokenLeavesTheUserUndefined) {
    FContext.S->Context = Items({{CcowItem::LogonId, QStringLiteral("7@A")}});
    EXPECT_TRUE(GetCCOWtoken(FBroker, FContext).isEmpty());
    EXPECT_FALSE(WasUserDefined(FBroker));
}

// With a contextor, a missing logon item and an empty one both count as cleared; without one the
// answer is no. WasUserDefined is asked after IsUserCleared on a new broker, so the last row
// expects the user to count as defined although no token was read before.
TEST_F(SharedContextTest, IsUserClearedByTheLogonItem) {
    const struct {
        const char* Why;
        bool WithContextor;
        QList<TContextItem> Context;
        bool Cleared, Defined;
    } cases[] = {
        {"no contextor", false, {{CcowItem::LogonId, QStringLiteral("7@A")}}, false, false},
        {"no logon item", true, {{CcowItem::UserName, QStringLiteral("X")}}, true, false},
        {"a present but empty logon item", true, {{CcowItem::LogonId, QString()}}, true, false},
        {"a logon value", true, {{CcowItem::LogonId, QStringLiteral("7@A")}}, false, true},
    };
    for (const auto& c : cases) {
        TRPCBroker broker;
        TMemoryContextor context;
        context.S->Context = Items(c.Context);
        if (c.WithContextor) broker.Contextor = &context;
        EXPECT_EQ(IsUserCleared(broker), c.Cleared) << c.Why;
        EXPECT_EQ(WasUserDefined(broker), c.Defined) << c.Why;
    }
}

// The rows differ from the broker's user in one item at a time, so each comparison is tested by
// itself. The second row has another logon but a broker whose user never came from the context,
// and so nothing is pending.
TEST_F(SharedContextTest, IsUserContextPendingWhenAnyUserItemDiffers) {
    const QList<TContextItem> same{{CcowItem::LogonId, QStringLiteral("7@A")},
                                   {CcowItem::LogonName, QStringLiteral("DOE,JO")},
                                   {CcowItem::Vpid, QStringLiteral("V7")},
                                   {CcowItem::UserName, QStringLiteral("DOE,JO")}};
    // Copies the matching items without the named one, then adds it again with the new value, or
    // leaves it out when given nullopt. The changed item ends up last, so the result must not
    // depend on the order.
    const auto with = [&](const QString& name, const std::optional<QString>& value) {
        QList<TContextItem> items;
        for (const TContextItem& i : same)
            if (i.Name != name) items << i;
        if (value) items << TContextItem{name, *value};
        return Items(items);
    };
    // Makes a broker whose properties equal the items in "same". The common name is compared with
    // User.Name, not with one of the context properties, so both have to be set.
    const auto broker = [](bool defined) {
        auto b = std::make_unique<TRPCBroker>();
        b->CCOWLogonIDValue = QStringLiteral("7@A");
        b->CCOWLogonNameValue = QStringLiteral("DOE,JO");
        b->CCOWLogonVpidValue = QStringLiteral("V7");
        b->User.Name = QStringLiteral("DOE,JO");
        if (defined) b->MarkUserDefined();
        return b;
    };
    const struct {
        const char* Why;
        bool Defined;
        TContextItemCollection Pending;
        bool Expected;
    } cases[] = {
        {"the same user", true, Items(same), false},
        {"the user never came from the context", false,
         with(CcowItem::LogonId, QStringLiteral("8@A")), false},
        {"another logon", true, with(CcowItem::LogonId, QStringLiteral("8@A")), true},
        {"another name", true, with(CcowItem::LogonName, QStringLiteral("ROE,AL")), true},
        {"another VPID", true, with(CcowItem::Vpid, QStringLiteral("V8")), true},
        {"another common name", true, with(CcowItem::UserName, QStringLiteral("ROE,AL")), true},
        {"the logon item gone", true, with(CcowItem::LogonId, std::nullopt), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsUserContextPending(*broker(c.Defined), c.Pending), c.Expected) << c.Why;
}

// The names are written out here instead of taken from CcowItem, so a changed constant fails the
// test. The user's name goes out twice, as the logon name and as the common name. The log shows a
// single change, and no Run, as joining is not part of publishing.
TEST_F(SharedContextTest, PublishingCommitsTheFiveItemsInTheirOrder) {
    PublishUserContext(QStringLiteral("DOE,JO"), QStringLiteral("~T"), FContext,
                       QStringLiteral("V7"), QStringLiteral("7@A"));
    EXPECT_EQ(FContext.S->Log,
              (QStringList{QStringLiteral("Start"), QStringLiteral("End commit")}));
    QStringList published;
    for (const TContextItem& i : FContext.S->Published)
        published << i.Name + u'=' + i.Value;
    EXPECT_EQ(published, (QStringList{QStringLiteral("user.id.logon.haldenlogon=7@A"),
                                      QStringLiteral("user.id.logon.haldentoken=~T"),
                                      QStringLiteral("user.id.logon.haldenname=DOE,JO"),
                                      QStringLiteral("user.id.logon.vpid=V7"),
                                      QStringLiteral("user.co.name=DOE,JO")}));
}

TEST_F(SharedContextTest, ASignOnWithCodesPublishesTheUserAndKeepsTheCallersCall) {
    FBroker.Contextor = &FContext;
    // A call prepared by the application before it connects. The sign-on makes calls of its own on
    // the same broker and has to put the procedure and its parameter back.
    FBroker.RemoteProcedure = QStringLiteral("CALLER PROC");
    FBroker.Param[0].PType = TParamType::literal;
    FBroker.Param[0].Value = QStringLiteral("kept");
    FBroker.SetConnected(true);
    ASSERT_TRUE(FBroker.Connected());
    // The first entry is the join: the label, the passcode put together from the two lines of the
    // server's answer, the filter and the survey flag.
    EXPECT_EQ(FContext.S->Log.value(0), QStringLiteral("Run BrokerLoginModule# PASSCODE * true"));
    EXPECT_EQ(FContext.S->Context.Present(CcowItem::LogonToken)->Value, u"~TOKEN42");
    EXPECT_EQ(FContext.S->Context.Present(CcowItem::LogonId)->Value, u"42@SITE");
    EXPECT_EQ(FContext.S->Context.Present(CcowItem::Vpid)->Value, u"V-0042");
    EXPECT_EQ(ContextLoginToken(), u"~TOKEN42");
    EXPECT_EQ(FBroker.CCOWLogonNameValue, u"CLINICIAN,ANNA");
    EXPECT_EQ(FBroker.CCOWLogonIDValue, u"42@SITE");
    EXPECT_TRUE(WasUserDefined(FBroker));
    EXPECT_EQ(FBroker.RemoteProcedure, u"CALLER PROC");
    EXPECT_EQ(FBroker.Param[0].Value, u"kept");

    // The process holds a token now: a second connect publishes nothing more.
    FBroker.SetConnected(false);
    // Emptied so that only the second connect is judged. The peer's record is not emptied, so the
    // count of 1 below covers both connects and means that the second asked for no token.
    FContext.S->Log.clear();
    FBroker.SetConnected(true);
    EXPECT_TRUE(FContext.S->Log.isEmpty());
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS GET CCOW TOKEN")), 1);
}

// A context that cannot be joined must not cost the user the connection. The error box is
// announced before the connect, together with the answer it gets, and afterwards the broker is
// connected but the user does not count as coming from the context.
TEST_F(SharedContextTest, AFailingManagerIsReportedAndTheConnectGoesOn) {
    FContext.S->FailRun = true;
    FBroker.Contextor = &FContext;
    FBoxes.Expect(QStringLiteral("Error"), QStringLiteral("Problem with Contextor.Run"),
                  MsgBox::IconError | MsgBox::Ok, MsgBox::IdOk);
    FBroker.SetConnected(true);
    EXPECT_TRUE(FBroker.Connected());
    EXPECT_FALSE(WasUserDefined(FBroker));
}

TEST_F(SharedContextTest, AnEmptyTokenFromTheServerPublishesNothing) {
    // Takes the place of the fixture's answer. With an empty token the sign-on stops before Run,
    // which the empty log shows, and the process keeps no token.
    FPeer.On(QStringLiteral("ZKS GET CCOW TOKEN"), TPeerReply::Lines({QString()}));
    FBroker.Contextor = &FContext;
    FBroker.SetConnected(true);
    EXPECT_TRUE(FBroker.Connected());
    EXPECT_TRUE(FContext.S->Log.isEmpty());
    EXPECT_TRUE(ContextLoginToken().isEmpty());
}

TEST_F(SharedContextTest, ATokenInTheContextSignsOnAsTheLoginHandle) {
    // Without codes the sign-on has to find another way in, and the token in the context is the
    // one on offer.
    FBroker.AccessVerifyCodes.clear();
    FContext.S->Context = Items({{CcowItem::LogonToken, QStringLiteral("~FROMCONTEXT")}});
    FBroker.Contextor = &FContext;
    FBroker.SetConnected(true);
    ASSERT_TRUE(FBroker.Connected());
    const auto avCode = FPeer.RequestsNamed(QStringLiteral("ZKS AV CODE"));
    // Stops here if the call was not made exactly once, since front on an empty list would be
    // undefined.
    ASSERT_EQ(avCode.size(), 1u);
    EXPECT_EQ(avCode.front().Literal(0), u"~FROMCONTEXT"); // as it is, not scrambled
    // The token found in the context becomes the process's own, just like one fetched from the
    // server.
    EXPECT_EQ(ContextLoginToken(), u"~FROMCONTEXT");
    EXPECT_TRUE(WasUserDefined(FBroker));
    // The user came from the context: nothing is published and no division is loaded.
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS GET CCOW TOKEN")), 0);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS DIVISION GET")), 0);
    // The caller's login settings are put back after the sign-on.
    EXPECT_EQ(FBroker.LogIn.Mode, TLoginMode::lmAVCodes);
    EXPECT_TRUE(FBroker.StratumLogIn);
}

// A failed read must not end the connect with the context's own exception. The sign-on moves on to
// the next route, which ends in the broker's error 20004, and no codes or token are sent to the
// server on the way.
TEST_F(SharedContextTest, AContextThatCannotBeReadLeavesTheSignOnToTheOtherRoutes) {
    FBroker.AccessVerifyCodes.clear();
    FContext.S->FailRead = true;
    FBroker.Contextor = &FContext;
    // Planted so that the empty token at the end shows that the sign-on cleared it; otherwise it
    // would have been empty from the start.
    SetContextLoginToken(QStringLiteral("~OLD"));
    // Headless: no dialog can be shown, so the sign-on is not completed.
    const auto error = Raised([&] { FBroker.SetConnected(true); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, 20004);
    EXPECT_EQ(FPeer.CountOf(QStringLiteral("ZKS AV CODE")), 0);
    EXPECT_TRUE(ContextLoginToken().isEmpty());
}

// The same clearing with no contextor at all: it belongs to the dialog route and does not depend
// on a failed read.
TEST_F(SharedContextTest, TheDialogRouteClearsTheProcessToken) {
    FBroker.AccessVerifyCodes.clear();
    SetContextLoginToken(QStringLiteral("~OLD"));
    EXPECT_TRUE(Raised([&] { FBroker.SetConnected(true); }));
    EXPECT_TRUE(ContextLoginToken().isEmpty());
}

// The server's answer turns the token down with a message. The broker then lets go of the
// contextor, so a later connect does not find the same token there and fail on it again.
TEST_F(SharedContextTest, ARefusedContextTokenDropsTheContextor) {
    FBroker.AccessVerifyCodes.clear();
    FPeer.On(QStringLiteral("ZKS AV CODE"),
             TPeerReply::Lines({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                QStringLiteral("Not valid.")}));
    FContext.S->Context = Items({{CcowItem::LogonToken, QStringLiteral("~USED")}});
    FBroker.Contextor = &FContext;
    EXPECT_TRUE(Raised([&] { FBroker.SetConnected(true); }));
    EXPECT_EQ(FBroker.Contextor, nullptr);
}

// The first two addresses name other hosts. The last two are on loopback but are refused as well,
// one for its https scheme and one because it gives no port.
TEST(HttpContextorTest, TheManagerMustBeOnLoopback) {
    // The passcode and the token travel in plain HTTP; nothing is sent to these addresses.
    for (const char* address : {"http://clinic.example:2116/", "http://10.0.0.5:2116/",
                                "https://127.0.0.1:2116/", "http://127.0.0.1/"}) {
        // Built outside the try block: an address that cannot be used is accepted here and refused
        // only by Run.
        THttpContextor contextor{QUrl(QString::fromLatin1(address))};
        try {
            contextor.Run(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("*"), false);
            ADD_FAILURE() << address;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(u"loopback")) << address;
        }
    }
}

TEST(HttpContextorTest, ASilentManagerEndsInItsTimeOut) {
    int port = 0;
    // A listener that never accepts. The system completes the connection from the backlog, so the
    // contextor connects and sends but gets no answer, and only its own limit of 200 ms can end
    // the wait.
    const SocketIo::Handle listener = SocketIo::Listen(QStringLiteral("127.0.0.1"), 0, 4, &port);
    ASSERT_NE(listener, SocketIo::InvalidHandle);
    THttpContextor contextor(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port)),
                             std::chrono::milliseconds(200));
    EXPECT_THROW(
        contextor.Run(QStringLiteral("a"), QStringLiteral("p"), QStringLiteral("*"), false),
        Exception);
    // A join that timed out must not leave the contextor believing that it takes part in the
    // context.
    EXPECT_FALSE(contextor.Joined());
    SocketIo::Close(listener);
}

// The first value holds the characters that separate items and form fields, the percent sign and
// the plus used in escaping, a space and a letter outside ASCII. It goes through both layers,
// items inside a form, and must come back unchanged. The second item has no value and must still
// be there.
TEST(ContextWireTest, ItemsWithTheFieldSeparatorsRoundTrip) {
    const QList<TContextItem> items{{QStringLiteral("user.co.name"), QStringLiteral("A|B&C=D%+ é")},
                                    {QStringLiteral("patient.id.mrn"), QString()}};
    const QByteArray form = ContextWire::EncodeForm(
        {{QStringLiteral("itemValues"), QString::fromLatin1(ContextWire::EncodeItems(items))}});
    QList<TContextItem> back;
    ASSERT_TRUE(ContextWire::DecodeItems(
        ContextWire::FormValue(ContextWire::DecodeForm(form), QStringLiteral("itemValues"))
            .toLatin1(),
        &back));
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0].Value, items[0].Value);
    EXPECT_TRUE(back[1].Value.isEmpty());
    // Names and values come in pairs, so three fields leave one without a partner and the text is
    // refused as a whole.
    EXPECT_FALSE(ContextWire::DecodeItems("name|value|odd", &back));
}

} // namespace
