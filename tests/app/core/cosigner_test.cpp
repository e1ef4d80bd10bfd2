// The co-signer choice without the dialog: the list's start text while typing, what "&OK"
// accepts and warns in each mode, whether the choice is needed (the note's title, the ordering
// keys) and what it then loads, the note's co-signer update, the orders in the provider's name and
// the note deleted on Cancel. Scripted answers stand in for the server, so every answer form is
// reached; the demo users' keys and default co-signer are read from a real halden-server.

#include "cosigner.h"
#include "haldenserverprocess.h"
#include "kxnet.h"
#include "params.h"
#include "patientsession.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "testboxes.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The box of a refused co-signer and of a refused deletion. A failed order has its own flags, an
// error icon with OK and Cancel.
constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;

// Answers each procedure from a table (no entry: no lines) and records the calls, with the
// subscripts and values of a list parameter.
class TScriptedCalls : public TFilingCalls {
public:
    // One recorded call. List is filled only when a parameter fills itself in as a list; the plain
    // ones go to Params.
    struct TCall {
        QString Procedure;
        QStringList Params;
        TListElements List;
    };
    // An entry answers every call of its procedure until a test replaces it; it is not used up.
    QHash<QString, QStringList> Answers;
    QList<TCall> Calls;

    QStringList Remote(const QString& procedure, const TypedValues& params) override {
        TCall call{procedure, {}, {}};
        for (const TypedValue& v : params) {
            // A parameter with a filler writes its content into a record, the way it would for a
            // real call, and the entries are copied from there.
            if (v.Filler) {
                TParamRecord p;
                v.Filler->FillParam(p);
                EXPECT_EQ(p.PType, TParamType::list);
                for (const TMult::Entry& e : p.Mult.Entries())
                    call.List.append({e.Subscript, e.Value});
                // The mark keeps the list's place among the parameters, so a test can compare the
                // positions here and the content through List.
                call.Params << u"<list>"_s;
            } else if (v.Kind == ValueKind::Pointer) {
                continue; // no parameters
            } else {
                // Numbers are kept as text, so an expected "0" matches the integer 0 as well as
                // the string.
                call.Params << (v.Kind == ValueKind::Integer ? QString::number(v.Int) : v.Text);
            }
        }
        Calls << call;
        return Answers.value(procedure);
    }
    // The code under test sends its list as a parameter of Remote, so a call that arrives here is
    // a failure.
    void List(const QString& procedure, const TListElements&) override {
        ADD_FAILURE() << "unexpected list call " << procedure.toStdString();
    }
    QStringList Procedures() const {
        QStringList names;
        for (const TCall& c : Calls)
            names << c.Procedure;
        return names;
    }
};

// The last two characters are cut and the rest is put in capitals; a blank counts as a character,
// so "o'b x" gives "O'B". Two characters or fewer leave an empty text.
TEST(CosignerStartText, IsTheTypedTextInCapitalsWithoutItsLastTwoCharacters) {
    const struct {
        QString Typed, Start;
    } cases[] = {
        {u"ABCDE"_s, u"ABC"_s}, {u"abcde"_s, u"ABC"_s}, {u"Okafor,Chidi"_s, u"OKAFOR,CHI"_s},
        {u"abc"_s, u"A"_s},     {u"ab"_s, QString()},   {u"a"_s, QString()},
        {QString(), QString()}, {u"o'b x"_s, u"O'B"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CosignerStartText(c.Typed), c.Start) << c.Typed.toStdString();
}

// The edit field is looked at first: when it is empty, even a chosen 103 is refused. After that
// the chosen id goes before the selected line, 103 before 101, and the line counts only when
// nothing was chosen. An empty id, 0 and -1 are unusable, and a chosen -1 is not replaced by a
// good selected line.
TEST(CheckCosignOk, AcceptsAUsableChoiceAndOtherwiseWarnsWithTheModesTexts) {
    const QString noteNone = u"No cosigner is selected."_s;
    const QString noteBad =
        u"Unrecognized selection.\r\nPlease click on the provider who will cosign your note."_s;
    const QString orderNone = u"No Pharmacist selected."_s;
    const QString orderBad =
        u"Unrecognized selection.\r\nPlease click on the pharmacist who will sign the lab order."_s;
    // Text and Caption are empty for an accepted choice, and Id is empty for a refused one. The
    // caption for orders depends on the reason, "Need Pharmacist" or "Select Pharmacist", while a
    // note has one caption for both.
    const struct {
        const char* Name;
        TCosignMode Mode;
        QString Chosen, Edit, Selected;
        QString Id, Text, Caption;
    } cases[] = {
        {"chosen", TCosignMode::Note, u"103"_s, u"OKAFOR,CHIDI"_s, u"101"_s, u"103"_s, {}, {}},
        {"selected line when nothing chosen",
         TCosignMode::Note,
         {},
         u"OK"_s,
         u"101"_s,
         u"101"_s,
         {},
         {}},
        {"empty edit, nothing chosen",
         TCosignMode::Note,
         {},
         {},
         u"101"_s,
         {},
         noteNone,
         u"Select Cosigner"_s},
        {"empty edit after a choice",
         TCosignMode::Note,
         u"103"_s,
         {},
         u"103"_s,
         {},
         noteNone,
         u"Select Cosigner"_s},
        {"no line selected",
         TCosignMode::Note,
         {},
         u"OKA"_s,
         {},
         {},
         noteBad,
         u"Select Cosigner"_s},
        {"line 0", TCosignMode::Note, {}, u"OKA"_s, u"0"_s, {}, noteBad, u"Select Cosigner"_s},
        {"chosen -1",
         TCosignMode::Note,
         u"-1"_s,
         u"OKA"_s,
         u"103"_s,
         {},
         noteBad,
         u"Select Cosigner"_s},
        {"orders chosen", TCosignMode::OrderProvider, u"103"_s, u"OKAFOR"_s, {}, u"103"_s, {}, {}},
        {"orders empty edit",
         TCosignMode::OrderProvider,
         {},
         {},
         {},
         {},
         orderNone,
         u"Need Pharmacist"_s},
        {"orders line -1",
         TCosignMode::OrderProvider,
         {},
         u"X"_s,
         u"-1"_s,
         {},
         orderBad,
         u"Select Pharmacist"_s},
    };
    for (const auto& c : cases) {
        const TCosignOkCheck check = CheckCosignOk(c.Mode, c.Chosen, c.Edit, c.Selected);
        // Accepted() has to agree with the absence of a warning text, so a caller may go by
        // either.
        EXPECT_EQ(check.Accepted(), c.Text.isEmpty()) << c.Name;
        EXPECT_EQ(check.CosignerId, c.Id) << c.Name;
        EXPECT_EQ(check.WarningText, c.Text) << c.Name;
        EXPECT_EQ(check.WarningCaption, c.Caption) << c.Name;
    }
}

TEST(CosignText, TheTwoModesHaveTheirCaptionsTopPanelsAndCancelButtons) {
    const CosignText::TModeTexts& note = CosignText::ForMode(TCosignMode::Note);
    EXPECT_EQ(note.Caption, u"Choose a Co-signer:"_s);
    EXPECT_EQ(note.Top, u"You must choose a co-signer before signing this document."_s);
    EXPECT_EQ(note.Cancel, u"&Cancel Note"_s);
    const CosignText::TModeTexts& orders = CosignText::ForMode(TCosignMode::OrderProvider);
    EXPECT_EQ(orders.Caption, u"Choose a Provider for the Order(s)."_s);
    EXPECT_EQ(orders.Top, u"You must choose a Provider before placing order(s)."_s);
    EXPECT_EQ(orders.Cancel, u"&Cancel Order"_s);
}

class CosignerScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        FSession.UserId = u"102"_s;
        // The check has to clear this id before anything else is decided; otherwise an earlier
        // co-signer could be taken for the new document.
        FSession.CosignerId = u"999"_s; // left from an earlier choice
        // The default's name is in mixed case here, so the test can see that it is put in capitals
        // only to ask for the list.
        FCalls.Answers[Rpc::KxwtppGetdcos] = {u"103^Okafor,Chidi"_s};
        FCalls.Answers[Rpc::KxwtppGetcos] = {u"103^OKAFOR,CHIDI^PHYSICIAN"_s, u"104^PAGE,ANN^NP"_s};
    }
    TTestMessageBoxes FBoxes;
    TPatientSession FSession;
    TScriptedCalls FCalls;
};

TEST_F(CosignerScriptTest, ANoteAsksTheServerAboutItsTitleAndLoadsThePresetWhenNeeded) {
    FCalls.Answers[Rpc::NtqRequiresCosignature] = {u"1"_s};
    const TCosignCheck check =
        CheckCosigner(FSession, TCosignMode::Note, u"ANTICOAGULATION NOTE"_s, FCalls);
    EXPECT_TRUE(check.Needed);
    EXPECT_TRUE(FSession.CosignerId.isEmpty());
    // A note sets 1 in the session and orders set 2.
    EXPECT_EQ(FSession.CosignMode, 1);
    // The order matters: the list is asked for from the default co-signer's name, so the default
    // has to be known first.
    ASSERT_EQ(FCalls.Procedures(),
              (QStringList{Rpc::NtqRequiresCosignature, Rpc::KxwtppGetdcos, Rpc::KxwtppGetcos}));
    EXPECT_EQ(FCalls.Calls[0].Params, (QStringList{u"ANTICOAGULATION NOTE"_s, u"0"_s, u"102"_s}));
    // The call for the default co-signer passes a pointer filler, which the recorder skips, so no
    // parameters remain.
    EXPECT_EQ(FCalls.Calls[1].Params, QStringList());
    // The list starts at the default's name in capitals, while the preset below keeps the name as
    // the server wrote it.
    EXPECT_EQ(FCalls.Calls[2].Params, (QStringList{u"OKAFOR,CHIDI"_s, u"1"_s, QString()}));
    EXPECT_EQ(check.Preset.DefaultId, u"103"_s);
    EXPECT_EQ(check.Preset.DefaultName, u"Okafor,Chidi"_s);
    EXPECT_EQ(check.Preset.Lines, FCalls.Answers[Rpc::KxwtppGetcos]);
}

// An empty title settles the question without a call, although the scripted answer would be "1".
// No answer at all counts as not required.
TEST_F(CosignerScriptTest, NoNeedLoadsNothing) {
    const struct {
        const char* Name;
        QString Title;
        QStringList Answer;
        QStringList Called;
    } cases[] = {
        {"no title", QString(), {u"1"_s}, {}},
        {"not required", u"NOTE"_s, {u"0"_s}, {Rpc::NtqRequiresCosignature}},
        {"no answer", u"NOTE"_s, {}, {Rpc::NtqRequiresCosignature}},
    };
    for (const auto& c : cases) {
        FCalls.Calls.clear();
        FCalls.Answers[Rpc::NtqRequiresCosignature] = c.Answer;
        // Set again for each case, because the check clears it even when no co-signer is needed.
        FSession.CosignerId = u"999"_s;
        const TCosignCheck check = CheckCosigner(FSession, TCosignMode::Note, c.Title, FCalls);
        EXPECT_FALSE(check.Needed) << c.Name;
        EXPECT_TRUE(FSession.CosignerId.isEmpty()) << c.Name;
        EXPECT_EQ(FCalls.Procedures(), c.Called) << c.Name;
    }
}

TEST_F(CosignerScriptTest, OrdersNeedAProviderUnlessTheUserHoldsTheOrderingKeys) {
    // KXES alone is enough, or KXELSE together with PROVIDER. Either of those two without the
    // other still needs a provider.
    const struct {
        QStringList Held;
        bool Needed;
    } cases[] = {
        {{u"KXES"_s}, false},
        {{u"KXELSE"_s, u"PROVIDER"_s}, false},
        {{u"KXES"_s, u"KXELSE"_s, u"PROVIDER"_s}, false},
        {{}, true},
        {{u"KXELSE"_s}, true},
        {{u"PROVIDER"_s}, true},
    };
    for (const auto& c : cases) {
        // The answer follows the key asked about.
        struct TKeyCalls : TScriptedCalls {
            // The keys this user holds; any other key asked about is answered with "0".
            QStringList Held;
            QStringList Remote(const QString& procedure, const TypedValues& params) override {
                if (procedure == Rpc::KxwuHaskey) {
                    // Called only to record the question; the table's answer is dropped in favour
                    // of the one for the key.
                    TScriptedCalls::Remote(procedure, params);
                    return {!params.isEmpty() && Held.contains(params.first().Text) ? u"1"_s
                                                                                    : u"0"_s};
                }
                return TScriptedCalls::Remote(procedure, params);
            }
        } calls;
        calls.Held = c.Held;
        // The cases that need a provider go on to load the preset, so the fixture's answers must
        // be there too.
        calls.Answers = FCalls.Answers;
        const TCosignCheck check =
            CheckCosigner(FSession, TCosignMode::OrderProvider, QString(), calls);
        EXPECT_EQ(check.Needed, c.Needed) << c.Held.join(u' ').toStdString();
        EXPECT_EQ(FSession.CosignMode, 2);
        // The default co-signer is asked for exactly when a provider is needed.
        EXPECT_EQ(calls.Procedures().contains(Rpc::KxwtppGetdcos), c.Needed);
    }
}

TEST_F(CosignerScriptTest, WithoutADefaultCosignerTheListStartsEmpty) {
    // One empty line, not an answer without lines: the server replied but names nobody.
    FCalls.Answers[Rpc::KxwtppGetdcos] = {QString()};
    const TCosignerPreset preset = LoadCosignerPreset(FCalls);
    EXPECT_TRUE(preset.DefaultId.isEmpty());
    EXPECT_TRUE(preset.Lines.isEmpty());
    // Without a name to start from, the list is not asked for at all.
    EXPECT_EQ(FCalls.Procedures(), QStringList{Rpc::KxwtppGetdcos});
}

TEST_F(CosignerScriptTest, TheNoteNamesItsAuthorAndExpectedCosignerAndARefusalIsShown) {
    // The note is accepted when the first caret piece is a number above 0. 12345678901 is beyond
    // 32 bits, so reading the answer as an int would turn a good reply into a refusal. Text, 0,
    // negative numbers and no answer are refused.
    const struct {
        QStringList Answer;
        bool Accepted;
    } cases[] = {
        {{u"4711"_s}, true}, {{u"12345678901^"_s}, true}, {{u"0^no"_s}, false}, {{u"-1"_s}, false},
        {{}, false},         {{u"x"_s}, false},
    };
    for (const auto& c : cases) {
        FCalls.Calls.clear();
        FCalls.Answers[Rpc::NtqUpdateRecord] = c.Answer;
        // The box has to be announced before the call that shows it; Verify() then closes the
        // case, so one case's box cannot pass for another's.
        if (!c.Accepted)
            FBoxes.Expect(u"Problem Identifying Cosigner"_s,
                          u"Unrecognized co-signer.\r\nPlease check in Tollan for the status of "
                          u"this note."_s,
                          Warning, MsgBox::IdOk);
        EXPECT_EQ(AssignNoteCosigner(u"4711"_s, u"102"_s, u"103"_s, FCalls), c.Accepted)
            << c.Answer.value(0).toStdString();
        FBoxes.Verify();
        ASSERT_EQ(FCalls.Calls.size(), 1);
        EXPECT_EQ(FCalls.Calls[0].Procedure, Rpc::NtqUpdateRecord);
        EXPECT_EQ(FCalls.Calls[0].Params, (QStringList{u"4711"_s, u"<list>"_s}));
        // The author goes under (1202) and the co-signer under (1208). Swapped ids would still
        // look like a well formed call, so the values are compared with their subscripts.
        EXPECT_EQ(FCalls.Calls[0].List,
                  (TListElements{{u"(1202)"_s, u"102"_s}, {u"(1208)"_s, u"103"_s}}));
    }
}

TEST_F(CosignerScriptTest, OrdersArePlacedInTheProvidersNameInrFirst) {
    FCalls.Answers[Rpc::KxplOrder] = {u"1^77"_s};
    // The inner braces hold the patient, the location, the INR item, the CBC item and the time of
    // the draw; the two flags after them say which of the tests to order, INR first.
    TLabOrderRequest request{
        {u"1001"_s, u"ANTICOAG CLINIC"_s, u"INR ITEM"_s, u"CBC ITEM"_s, u"01/02/2030@10:30"_s},
        true,
        true};
    EXPECT_TRUE(PlaceLabOrders(request, u"103"_s, FCalls));
    ASSERT_EQ(FCalls.Calls.size(), 2);
    // The provider's id is put in second place, after the patient. Each test is a call of its own,
    // with its item in fourth place.
    EXPECT_EQ(FCalls.Calls[0].Params, (QStringList{u"1001"_s, u"103"_s, u"ANTICOAG CLINIC"_s,
                                                   u"INR ITEM"_s, u"01/02/2030@10:30"_s}));
    EXPECT_EQ(FCalls.Calls[1].Params.value(3), u"CBC ITEM"_s);

    // Only the CBC, and refused: the server's reason is shown and nothing counts as placed.
    FCalls.Calls.clear();
    // A first piece of 0 is a refusal, and the text after the caret is what the box shows.
    FCalls.Answers[Rpc::KxplOrder] = {u"0^Not a provider."_s};
    request.Inr = false;
    FBoxes.Expect(u"Order Failed!"_s, u"Not a provider."_s, MsgBox::IconError | MsgBox::OkCancel,
                  MsgBox::IdOk);
    EXPECT_FALSE(PlaceLabOrders(request, u"103"_s, FCalls));
    ASSERT_EQ(FCalls.Calls.size(), 1);
    EXPECT_EQ(FCalls.Calls[0].Params.value(3), u"CBC ITEM"_s);
}

TEST_F(CosignerScriptTest, ACancelledCosignerDeletesTheNoteAndARefusalIsShown) {
    // Deletion answers the other way round from an order: 0 or no answer means done, and 1 is a
    // refusal with the reason after the caret. A refusal without a reason still shows the box,
    // with nothing after the colon.
    const struct {
        QStringList Answer;
        QString Shown; // empty: no box
    } cases[] = {
        {{u"0"_s}, QString()},
        {{}, QString()},
        {{u"1^Note is signed."_s}, u"Unable to delete note: Note is signed."_s},
        {{u"1"_s}, u"Unable to delete note: "_s},
    };
    for (const auto& c : cases) {
        FCalls.Calls.clear();
        // Each pass needs the id again, because the call clears it.
        FSession.NoteId = u"4711"_s;
        FCalls.Answers[Rpc::NtqDeleteRecord] = c.Answer;
        if (!c.Shown.isEmpty())
            FBoxes.Expect(u"Deletion not Permitted"_s, c.Shown, Warning, MsgBox::IdOk);
        DeleteCancelledNote(FSession, FCalls);
        FBoxes.Verify();
        // The session lets go of the note even when the server refused to delete it, so later
        // steps do not work on it.
        EXPECT_TRUE(FSession.NoteId.isEmpty());
        ASSERT_EQ(FCalls.Calls.size(), 1);
        EXPECT_EQ(FCalls.Calls[0].Params, QStringList{u"4711"_s});
    }
}

// The demo users against the real server: the keys decide, and the default co-signer opens the
// list from its name.
class CosignerServerTest : public ::testing::Test {
protected:
    // One server serves the whole suite. Whether it started is only stored here; SetUp fails each
    // test on it and shows the server's error output.
    static void SetUpTestSuite() {
        FServer = new THaldenServerProcess();
        FReady = FServer->StartDemo();
    }
    static void TearDownTestSuite() {
        delete FServer;
        FServer = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(FReady) << FServer->StandardError().toStdString(); }
    // The tests sign on as different users, so the call layer is shut down after each one.
    void TearDown() override { ShutdownCallLayer(); }
    void SignOn(const QString& codes) {
        // The codes have to be in place before the connection is made, as the sign-on uses them.
        ProvideBroker().AccessVerifyCodes = codes;
        ASSERT_TRUE(ConnectBroker(u"KXPL ANTICOAGULATION CONTEXT"_s,
                                  {u"S=127.0.0.1"_s, u"P="_s + QString::number(FServer->Port())}));
    }
    static THaldenServerProcess* FServer;
    static bool FReady;
    TPatientSession FSession;
};

THaldenServerProcess* CosignerServerTest::FServer = nullptr;
bool CosignerServerTest::FReady = false;

TEST_F(CosignerServerTest, AClinicianWithoutTheProviderKeyChoosesFromTheDefaultCosigner) {
    SignOn(u"PLN2DEMO;PLN2DEMO!!"_s);
    // No calls object is passed, so the check goes through the connection that SignOn opened.
    const TCosignCheck check = CheckCosigner(FSession, TCosignMode::OrderProvider, QString());
    ASSERT_TRUE(check.Needed);
    EXPECT_EQ(check.Preset.DefaultId, u"103"_s);
    EXPECT_EQ(check.Preset.DefaultName, u"OKAFOR,CHIDI"_s);
    ASSERT_FALSE(check.Preset.Lines.isEmpty());
    // The default co-signer is the first line of the list, so the start name itself is included.
    EXPECT_EQ(CosignerLineId(check.Preset.Lines.first()), u"103"_s);
    // No line may sort before the start name. The names are put in capitals first, because the
    // comparison of strings is case sensitive.
    for (const QString& line : check.Preset.Lines)
        EXPECT_GE(CosignerLineName(line).toUpper(), u"OKAFOR,CHIDI"_s) << line.toStdString();
}

TEST_F(CosignerServerTest, AClinicianWithEveryKeyOrdersAlone) {
    SignOn(u"PLN1DEMO;PLN1DEMO!!"_s);
    // Title and server are the same kind as in the test before; only the keys of the signed-on
    // user change the outcome.
    EXPECT_FALSE(CheckCosigner(FSession, TCosignMode::OrderProvider, QString()).Needed);
}

} // namespace
