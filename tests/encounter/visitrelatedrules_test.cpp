// The linking rules of the visit-related question boxes, as sequences of clicks and the states
// of all sixteen boxes they leave, the presets from the answers record, the answers read back,
// and that the nested runs settle from every state the boxes can reach.

#include "scconditions.h"
#include "testenv.h"
#include "visitrelatedrules.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace {

using R = TVisitRelatedRules;

// The order must follow the question numbers: question q has its key at index q - 1, so SC is
// question 1 and SHAD question 8. TagOf looks the names up here, and the States texts list their
// pairs in the same order.
const char* const kKeys[] = {"SC", "AO", "IR", "EC", "MST", "HNC", "CV", "SHAD"};

// All sixteen boxes, one pair per question in question order ("SC AO IR EC MST HNC CV SHAD"),
// Yes then No: "x" checked, "." unchecked, upper case ("X", "-") when disabled.
QString States(const R& rules) {
    QStringList pairs;
    for (int q = 1; q <= R::Questions; ++q) {
        QString pair;
        for (const int tag : {R::YesTag(q), R::NoTag(q)}) {
            const bool on = rules.Checked(tag);
            // A disabled box still shows whether it is checked, so a pair that keeps a hidden
            // answer ("X-") can be told from an empty one ("--").
            pair += rules.Enabled(tag) ? (on ? u'x' : u'.') : (on ? u'X' : u'-');
        }
        pairs << pair;
    }
    return pairs.join(u' ');
}

// "SCYes", "AONo" … as Tags.
int TagOf(const QString& name) {
    for (int q = 1; q <= R::Questions; ++q) {
        const QString key = QString::fromLatin1(kKeys[q - 1]);
        if (name == key + u"Yes") return R::YesTag(q);
        if (name == key + u"No") return R::NoTag(q);
    }
    ADD_FAILURE() << "no box " << name.toStdString();
    return 0;
}

// A user's click turns an enabled box over.
void ClickBox(R& rules, const QString& name) {
    const int tag = TagOf(name);
    // ASSERT_TRUE returns from ClickBox alone. The caller's loop goes on with its next click, so
    // one refused click can also make the state compared afterwards differ.
    ASSERT_TRUE(rules.Enabled(tag)) << name.toStdString() << " is disabled";
    rules.SetChecked(tag, !rules.Checked(tag));
}

// Answers are 1 for Yes, 0 for No and -1 for none. A list shorter than the number of questions is
// filled up with -1, so {-1, -1, -1, 1} answers EC alone and {} answers nothing.
TEVXData Record(const QList<int>& answers) {
    TEVXData d;
    for (int q = 1; q <= R::Questions; ++q)
        SetQuestionAnswer(d, q, answers.value(q - 1, -1));
    return d;
}

QList<int> Answers(const TEVXData& d) {
    QList<int> a;
    for (int q = 1; q <= R::Questions; ++q)
        a << QuestionAnswer(d, q);
    return a;
}

// The Allow flags have to be in place before the record is read: InitRelated presets the questions
// that are asked, applies the linking rules, and gives CV its Yes when it is asked and the record
// has no answer for it.
R Prepared(const QString& reply, const QList<int>& answers = {}) {
    R rules;
    rules.InitAllow(ReadSCConditions(reply));
    rules.InitRelated(Record(answers));
    return rules;
}

// A reply holds one piece per question in question order, split by ';'. The first flag of a piece
// says whether the question is asked. The second is its default, which sets no box: SHAD has 1^1
// in kExposuresOnly and still starts as "..".
const QString kAll = u"1^0;1^0;1^0;1^0;1^0;1^0;1^0;1^0"_s;
const QString kNone = u"0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"_s;
const QString kSCAndCV = u"1^0;0^0;0^0;0^0;0^0;0^0;1^0;0^0"_s;
const QString kExposuresOnly = u"0^0;1^0;1^0;1^0;0^0;0^0;0^0;1^1"_s;
const QString kAllButSC = u"0^1;1^0;1^0;1^0;1^0;1^0;1^0;1^0"_s;

TEST(VisitRelatedRulesTest, ClickSequencesLeaveTheBoxesInTheirStates) {
    struct TCase {
        const char* Name;
        QString Reply;
        QList<int> Record;
        QStringList Clicks;
        QString States;
    };
    // Example, "SC Yes disables and unchecks the exposures": AONo gives ".x" for AO, SHADYes gives
    // "x." for SHAD and makes SC No, then SCYes unchecks SC No and turns AO, IR, EC and SHAD into
    // "--". MST and HNC are not linked to SC and stay "..", and CV keeps its preset Yes.
    const TCase cases[] = {
        {"everything asked, nothing answered: combat preset to Yes",
         kAll,
         {},
         {},
         u".. .. .. .. .. .. x. .."_s},
        {"only SC and CV asked", kSCAndCV, {}, {}, u".. -- -- -- -- -- x. --"_s},
        {"nothing asked: every pair disabled, nothing preset",
         kNone,
         {},
         {},
         u"-- -- -- -- -- -- -- --"_s},
        {"SC Yes disables and unchecks the exposures",
         kAll,
         {},
         {u"AONo"_s, u"SHADYes"_s, u"SCYes"_s},
         u"x. -- -- -- .. .. x. --"_s},
        {"SC Yes taken back re-enables the exposures, unchecked",
         kAll,
         {},
         {u"AONo"_s, u"SCYes"_s, u"SCYes"_s},
         u".. .. .. .. .. .. x. .."_s},
        {"unchecking SC Yes enables only the exposures that are asked",
         kSCAndCV,
         {},
         {u"SCYes"_s, u"SCYes"_s},
         u".. -- -- -- -- -- x. --"_s},
        {"SC No after SC Yes re-enables the exposures (nested run)",
         kAll,
         {},
         {u"SCYes"_s, u"SCNo"_s},
         u".x .. .. .. .. .. x. .."_s},
        {"an exposure Yes makes SC No", kAll, {}, {u"AOYes"_s}, u".x x. .. .. .. .. x. .."_s},
        {"each exposure Yes makes SC No",
         kAll,
         {},
         {u"SCYes"_s, u"SCNo"_s, u"IRYes"_s},
         u".x .. x. .. .. .. x. .."_s},
        {"SHAD Yes makes SC No", kAll, {}, {u"SHADYes"_s}, u".x .. .. .. .. .. x. x."_s},
        {"EC Yes takes SC Yes back",
         kAll,
         {},
         {u"ECYes"_s, u"SCYes"_s},
         u"x. -- -- -- .. .. x. --"_s},
        {"SC Yes over checked exposures clears them all",
         kAll,
         {},
         {u"AOYes"_s, u"IRYes"_s, u"ECYes"_s, u"SHADYes"_s, u"SCYes"_s},
         u"x. -- -- -- .. .. x. --"_s},
        {"an exposure Yes with SC not asked leaves SC alone",
         kExposuresOnly,
         {},
         {u"AOYes"_s},
         u"-- x. .. .. -- -- -- .."_s},
        {"No unchecks Yes", kAll, {}, {u"MSTYes"_s, u"MSTNo"_s}, u".. .. .. .. .x .. x. .."_s},
        {"Yes unchecks No", kAll, {}, {u"HNCNo"_s, u"HNCYes"_s}, u".. .. .. .. .. x. x. .."_s},
        {"CV No unchecks the preset CV Yes", kAll, {}, {u"CVNo"_s}, u".. .. .. .. .. .. .x .."_s},
        {"unchecking leaves the partner unchecked",
         kAll,
         {},
         {u"MSTYes"_s, u"MSTYes"_s},
         u".. .. .. .. .. .. x. .."_s},
        {"answers of other questions stay",
         kAll,
         {},
         {u"MSTYes"_s, u"HNCNo"_s, u"CVNo"_s, u"AONo"_s, u"IRNo"_s},
         u".. .x .x .. x. .x .x .."_s},
        {"the record presets the pairs",
         kAll,
         {0, 0, 1, -1, 1, 0, 0, -1},
         {},
         u".x .x x. .. x. .x .x .."_s},
        {"a preset SC Yes disables the exposures before they are preset",
         kAll,
         {1, 1, 0, 1, -1, -1, 1, 0},
         {},
         u"x. -- -- -- .. .. x. --"_s},
        {"a preset exposure Yes turns a preset SC No on",
         kAll,
         {-1, -1, -1, 1},
         {},
         u".x .. .. x. .. .. x. .."_s},
        {"answers of questions not asked are not shown",
         kSCAndCV,
         {1, 1, 1, 1, 1, 1, 0, 1},
         {},
         u"x. -- -- -- -- -- .x --"_s},
        {"a combat answer of No is kept",
         kAll,
         {-1, -1, -1, -1, -1, -1, 0},
         {},
         u".. .. .. .. .. .. .x .."_s},
        {"SC not asked: its default flag presets nothing",
         kAllButSC,
         {},
         {},
         u"-- .. .. .. .. .. x. .."_s},
        {"combat not asked is not preset", kExposuresOnly, {}, {}, u"-- .. .. .. -- -- -- .."_s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        R rules = Prepared(c.Reply, c.Record);
        for (const QString& click : c.Clicks)
            ClickBox(rules, click);
        EXPECT_EQ(States(rules), c.States) << c.Name;
    }
}

// The record answers SC Yes, MST No and HNC Yes, and CV gets its preset. The new reply asks SC and
// CV alone, so MST and HNC become disabled with their checks kept ("-X" and "X-"), and GetRelated
// then gives -1 for both.
TEST(VisitRelatedRulesTest, AllowFlagsEnableAndKeepTheCheckStates) {
    R rules = Prepared(kAll, {1, -1, -1, -1, 0, 1});
    ASSERT_EQ(States(rules), u"x. -- -- -- .x x. x. --"_s);
    rules.InitAllow(ReadSCConditions(kSCAndCV));
    EXPECT_EQ(States(rules), u"x. -- -- -- -X X- x. --"_s)
        << "only the Allow flags change; the rules do not run";
    TEVXData read;
    rules.GetRelated(read);
    EXPECT_EQ(Answers(read), (QList<int>{1, -1, -1, -1, -1, -1, 1, -1}))
        << "a disabled pair reads -1 whatever it shows";
}

TEST(VisitRelatedRulesTest, ReadingBackGivesTheShownAnswersThroughTheSetters) {
    R rules = Prepared(kAll);
    // SC No is already checked when AOYes comes, so that click changes AO alone. CVNo takes back
    // the preset Yes.
    for (const QString& click : {u"SCNo"_s, u"AOYes"_s, u"MSTNo"_s, u"CVNo"_s})
        ClickBox(rules, click);
    TEVXData read;
    ASSERT_FALSE(read.SCChanged());
    rules.GetRelated(read);
    EXPECT_EQ(Answers(read), (QList<int>{0, 1, -1, -1, 0, -1, 0, -1}));
    EXPECT_TRUE(read.SCChanged());
    // An unanswered question keeps its key with nothing after the tilde, so -1 is written as no
    // text and No as 0.
    EXPECT_EQ(read.GetSCString(), u"^SC~0^AO~1^IR~^EC~^MST~0^HNC~^CV~0^SHAD~"_s);

    TEVXData unanswered;
    Prepared(kNone).GetRelated(unanswered);
    EXPECT_FALSE(unanswered.SCChanged()) << "every -1 written over -1 changes nothing";
}

TEST(VisitRelatedRulesTest, ARunWithoutASenderAppliesTheLinkingSteps) {
    // New conditions enable the pairs without running the rules; a run without a sender then
    // puts the links back.
    R rules = Prepared(kAll);
    ClickBox(rules, u"SCYes"_s);
    rules.InitAllow(ReadSCConditions(kAll));
    // SC Yes beside enabled exposures is a state that a click does not leave behind; it arises
    // here because InitAllow enables the boxes by the flags alone.
    ASSERT_EQ(States(rules), u"x. .. .. .. .. .. x. .."_s);
    rules.Click(R::NoSender);
    EXPECT_EQ(States(rules), u"x. -- -- -- .. .. x. --"_s);

    R exposure = Prepared(kExposuresOnly);
    ClickBox(exposure, u"AOYes"_s);
    ASSERT_EQ(States(exposure), u"-- x. .. .. -- -- -- .."_s);
    exposure.InitAllow(ReadSCConditions(kAll));
    exposure.Click(R::NoSender);
    // CV stays unchecked although it is asked now: its preset to Yes belongs to InitRelated, not
    // to a run of the rules.
    EXPECT_EQ(States(exposure), u".x x. .. .. .. .. .. .."_s)
        << "SC becomes No; the exposure's Yes stays";

    EXPECT_FALSE(R::IsBoxTag(R::NoSender));
    EXPECT_FALSE(R::IsBoxTag(9));
    EXPECT_FALSE(rules.Enabled(9));
    EXPECT_FALSE(rules.Checked(19));
}

// Every state reachable from a fresh frame by clicks, by new conditions and by presets from a
// record: each change settles (a run that did not would never return) and leaves the boxes as
// the rules hold them.
TEST(VisitRelatedRulesTest, NestedRunsSettleFromEveryReachableState) {
    const QString replies[] = {kAll, kSCAndCV, kExposuresOnly};
    const QList<int> records[] = {{}, {1, 1, 1, 1, 1, 1, 1, 1}};
    // Three rules are tested: an enabled pair does not have both boxes checked; SC Yes leaves no
    // exposure enabled or checked; and a checked exposure Yes, with SC asked, goes with SC No.
    // Disabled pairs are left out of the first rule.
    const auto holds = [](const R& r) {
        for (int q = 1; q <= R::Questions; ++q)
            if (r.Checked(R::YesTag(q)) && r.Checked(R::NoTag(q)) && r.Enabled(R::YesTag(q)))
                return false;
        bool exposure = false;
        for (const int q : {R::AO, R::IR, R::EC, R::SHAD}) {
            exposure = exposure || r.Checked(R::YesTag(q));
            if (r.Checked(R::YesTag(R::SC)) && (r.Enabled(R::YesTag(q)) || r.Checked(R::YesTag(q))))
                return false;
        }
        return !(exposure && r.Conditions().SCAllow && !r.Checked(R::NoTag(R::SC)));
    };
    // The boxes' states and the Allow flags, one bit each.
    const auto key = [](const R& r) {
        // Each question takes five bits, two for each box and one for its Allow flag, so eight
        // questions fill 40 of the 64 bits and different states get different keys.
        qint64 k = 0;
        for (int q = 1; q <= R::Questions; ++q) {
            for (const int tag : {R::YesTag(q), R::NoTag(q)})
                k = (k << 2) | (qint64(r.Checked(tag)) << 1) | qint64(r.Enabled(tag));
            // The flag is part of the state because the boxes do not show it: under SC Yes an
            // exposure is disabled whether it is asked or not, but unchecking SC Yes enables just
            // the asked ones.
            k = (k << 1) | qint64(QuestionAllowed(r.Conditions(), q));
        }
        return k;
    };
    std::unordered_set<qint64> seen;
    std::deque<R> queue{R()};
    int changes = 0;
    while (!queue.empty()) {
        const R state = queue.front();
        queue.pop_front();
        std::vector<R> next;
        for (int q = 1; q <= R::Questions; ++q)
            for (const int tag : {R::YesTag(q), R::NoTag(q)})
                if (state.Enabled(tag)) {
                    // Each change works on its own copy, so the changes tried from one state do
                    // not build on each other.
                    R r = state;
                    r.SetChecked(tag, !r.Checked(tag));
                    EXPECT_TRUE(holds(r)) << States(state).toStdString() << " click " << tag;
                    next.push_back(r);
                }
        for (const QString& reply : replies) {
            // New conditions alone run no rules, so holds is not asked of this state. It is queued
            // as it is, and later clicks and presets have to settle it.
            R r = state;
            r.InitAllow(ReadSCConditions(reply));
            next.push_back(r);
            for (const auto& record : records) {
                R preset = r;
                preset.InitRelated(Record(record));
                EXPECT_TRUE(holds(preset)) << States(r).toStdString();
                next.push_back(preset);
            }
        }
        for (const R& r : next) {
            ++changes;
            // insert reports true just for a new key, so known states are not queued again and the
            // walk ends once no change gives a new one.
            if (seen.insert(key(r)).second) queue.push_back(r);
        }
    }
    // A walk that stopped early would pass the checks above without testing much; the lower bound
    // catches that.
    EXPECT_GT(seen.size(), 100) << "the walk reached " << seen.size() << " states";
    EXPECT_GT(changes, 0);
}

} // namespace
