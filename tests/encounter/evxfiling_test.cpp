// The eight parameters of the encounter filing call, byte for byte.

#include "evxfiling.h"
#include "testenv.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A complete visit for the tests to vary. The co-signer and the secondary diagnosis are left
// empty, so the rows that need them fill them in.
TEncounterFiling Visit() {
    TEncounterFiling f;
    f.PatientId = u"1001"_s;
    f.UserId = u"101"_s;
    f.EncounterExtra = u"ANTICOAG"_s;
    f.VisitTypeCode = u"99212"_s;
    f.IndicationCode = u"I48.91"_s;
    f.EncounterLocation = u"42"_s;
    f.EncounterDateTime = u"3260614.093015"_s;
    f.ServiceCategory = u"A"_s;
    f.IndicationText = u"A Fib"_s;
    f.AutoPrimaryCode = u"Z79.01"_s;
    f.AutoPrimaryText = u"Long term (current) use of anticoagulants"_s;
    return f;
}

// Unpacks the parameters to plain texts and checks that each is passed as a Unicode string. A
// wrong kind is reported by its position, counted from 1, and the rest are still unpacked.
QStringList Texts(const TypedValues& values) {
    QStringList texts;
    for (const TypedValue& v : values) {
        EXPECT_EQ(v.Kind, ValueKind::UnicodeString) << texts.size() + 1;
        texts << v.Text;
    }
    return texts;
}

TEST(EvxSetParametersTest, EightTextsInFilingOrder) {
    TEVXData answers;
    answers.SetSCRelated(0);
    answers.SetCVRelated(1);
    // The second parameter joins user, extra text, visit type, indication code and answers with
    // bars. The last two are diagnosis pairs of code, caret and text; with no secondary diagnosis
    // just the caret remains. The outer parentheses keep the macro from splitting the braced list
    // at its commas.
    EXPECT_EQ(Texts(EvxSetParameters(answers, Visit())),
              (QStringList{u"1001"_s,
                           u"101|ANTICOAG|99212|I48.91|^SC~0^AO~^IR~^EC~^MST~^HNC~^CV~1^SHAD~"_s,
                           u"42"_s, u"3260614.093015"_s, u"A"_s, u"A Fib"_s,
                           u"Z79.01^Long term (current) use of anticoagulants"_s, u"^"_s}));
}

TEST(EvxSetParametersTest, EncounterTextAndDiagnosisPairs) {
    struct TCase {
        const char* Name;
        // Edits a fresh copy of Visit(), so rows do not affect one another.
        std::function<void(TEncounterFiling&)> Change;
        QString EncounterText;
        QString Primary;
        QString Secondary;
    };
    const QString answers = u"^SC~^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~"_s;
    const QString primary = u"Z79.01^Long term (current) use of anticoagulants"_s;
    // Empty pieces keep their separators, so later pieces hold their positions: with nothing
    // known, four bars still stand before the answers. A co-signer goes in front of the user with
    // a tilde, as in 202~101.
    const TCase cases[] = {
        {"co-signer first", [](TEncounterFiling& f) { f.CosignerId = u"202"_s; },
         u"202~101|ANTICOAG|99212|I48.91|"_s + answers, primary, u"^"_s},
        {"indication code trimmed",
         [](TEncounterFiling& f) { f.IndicationCode = u"  I26.99 \t"_s; },
         u"101|ANTICOAG|99212|I26.99|"_s + answers, primary, u"^"_s},
        {"not filed, no extra, no indication",
         [](TEncounterFiling& f) {
             // The code "0" is sent as it stands, not blanked.
             f.VisitTypeCode = u"0"_s;
             f.EncounterExtra.clear();
             // Blanks alone trim to an empty piece, which leaves two bars in a row before the
             // answers.
             f.IndicationCode = u"   "_s;
         },
         u"101||0||"_s + answers, primary, u"^"_s},
        {"both automatic diagnoses",
         [](TEncounterFiling& f) {
             f.AutoSecondaryCode = u"Z86.718"_s;
             f.AutoSecondaryText = u"History of DVT"_s;
         },
         u"101|ANTICOAG|99212|I48.91|"_s + answers, primary, u"Z86.718^History of DVT"_s},
        {"a code without text and a text without code",
         [](TEncounterFiling& f) {
             // Half a pair is still sent, with the caret showing which half is absent: "Z79.01^"
             // against "^History of DVT".
             f.AutoPrimaryText.clear();
             f.AutoSecondaryText = u"History of DVT"_s;
         },
         u"101|ANTICOAG|99212|I48.91|"_s + answers, u"Z79.01^"_s, u"^History of DVT"_s},
        {"nothing known", [](TEncounterFiling& f) { f = TEncounterFiling{}; }, u"||||"_s + answers,
         u"^"_s, u"^"_s},
    };
    for (const TCase& c : cases) {
        TEncounterFiling f = Visit();
        c.Change(f);
        const QStringList texts = Texts(EvxSetParameters(TEVXData{}, f));
        // Fatal, because the lines below index up to 7.
        ASSERT_EQ(texts.size(), 8) << c.Name;
        EXPECT_EQ(texts[1], c.EncounterText) << c.Name;
        // The text built on its own has to match the one inside the parameters.
        EXPECT_EQ(EncounterText(f, TEVXData{}), c.EncounterText) << c.Name;
        EXPECT_EQ(texts[6], c.Primary) << c.Name;
        EXPECT_EQ(texts[7], c.Secondary) << c.Name;
    }
}

// The indication text goes as the box shows it; only the code is trimmed.
TEST(EvxSetParametersTest, OtherTextsGoAsTheyAre) {
    TEncounterFiling f = Visit();
    // The blanks around the text and the location are there to show that neither gets trimmed.
    f.IndicationText = u" Valve-Mech "_s;
    f.EncounterLocation = u" 42"_s;
    f.ServiceCategory = u"T"_s;
    const QStringList texts = Texts(EvxSetParameters(TEVXData{}, f));
    // Indexes count from 0, so 2, 4 and 5 are the third, fifth and sixth parameters: location,
    // service category and indication text.
    EXPECT_EQ(texts[2], u" 42"_s);
    EXPECT_EQ(texts[4], u"T"_s);
    EXPECT_EQ(texts[5], u" Valve-Mech "_s);
}

} // namespace
