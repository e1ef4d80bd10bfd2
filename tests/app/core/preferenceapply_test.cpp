// The "&Apply" rules of the Pt Preferences page: the record values and the top panel's texts.

#include "preferenceapply.h"

#include <gtest/gtest.h>

namespace {

// The ampersands are doubled because a single one in a label marks the next letter as its shortcut
// and is not shown.
TEST(MessagePeopleLabelTest, JoinsLinesAsOneSentence) {
    struct TCase {
        QStringList Lines;
        QString Label;
    };
    const QString head = QStringLiteral("OK to leave anticoag message with ");
    // The last line is joined with an ampersand, earlier ones with a comma. A comma or full stop
    // already typed is not doubled: "A,", "B", "C." gives "A, B,  && C.", while "Wife." keeps its
    // single stop. The two blanks before the ampersand are part of the expected text.
    const QList<TCase> cases{
        {{QStringLiteral("A"), QStringLiteral("B")}, head + QStringLiteral("A,  && B.")},
        {{QStringLiteral("Jon & Ann")}, head + QStringLiteral("Jon && Ann.")},
        {{QStringLiteral("Wife.")}, head + QStringLiteral("Wife.")},
        {{QStringLiteral("A,"), QStringLiteral("B"), QStringLiteral("C.")},
         head + QStringLiteral("A, B,  && C.")},
        // A last line that starts with an ampersand joins without another.
        {{QStringLiteral("A"), QStringLiteral("& B")}, head + QStringLiteral("A, && B.")},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MessagePeopleLabel(c.Lines), c.Label) << c.Lines.join(u'|').toStdString();
}

// Three inputs run through one result variable. Each run starts from a default input, so no tick
// of the run before carries over.
TEST(ApplyPreferencesTest, BoxesBecomeRecordValuesAndLabels) {
    TPreferenceInput in;
    in.MorningMeds = true;
    in.MessageMachine = true;
    in.Complex = true;
    in.SignedAgreement = false;
    TPreferenceResult r = ApplyPreferences(in);
    EXPECT_EQ(r.MorningMeds, 1);
    EXPECT_EQ(r.MessagePermission, 2);
    EXPECT_EQ(r.Complexity, 1);
    EXPECT_EQ(r.ComplexLabelShown, true);
    EXPECT_EQ(r.SignedAgreement, u"N");
    EXPECT_EQ(r.SignedAgreementLabel, u"NO signed agreement");
    EXPECT_EQ(r.MessageMachineLabel, u"OK to leave anticoag information on answering machine. ");
    // The people box is not ticked in this input, and that alone asks for its changed mark to be
    // cleared.
    EXPECT_TRUE(r.ClearPeopleChanged);

    in = {};
    in.Standard = true;
    in.Discharged = true;
    in.SignedAgreement = true;
    r = ApplyPreferences(in);
    EXPECT_EQ(r.MessagePermission, 1);
    EXPECT_EQ(r.MessageMachineLabel,
              u"Pt has not given permission to leave anticoag messages on answering machine. ");
    EXPECT_EQ(r.Complexity, 2); // discharged wins over the level
    // Discharged sets the complexity value to 2, yet the label still follows the standard box. The
    // two results are decided separately.
    EXPECT_EQ(r.ComplexLabelShown, false);
    EXPECT_EQ(r.SignedAgreementLabel, u"Pt has a signed agreement.");

    in = {};
    r = ApplyPreferences(in);
    // With no level chosen both results are empty optionals, so a caller has to test them before
    // reading a value.
    EXPECT_FALSE(r.Complexity.has_value());
    EXPECT_FALSE(r.ComplexLabelShown.has_value());
}

// A ticked box needs a name in the first line. No lines at all untick the box, while an empty
// first line gives a warning and leaves it ticked, even though "Son" stands in the second line.
// The changed mark is cleared when the box is unticked or gets unticked, and it stays for the
// warning so that the entry remains open.
TEST(ApplyPreferencesTest, MessagePeopleNeedSomeoneNamed) {
    struct TCase {
        bool Ticked;
        QStringList Lines;
        bool Shown, Untick, Warning, ClearChanged;
    };
    const QList<TCase> cases{
        {true, {QStringLiteral("Son")}, true, false, false, false},
        {true, {}, false, true, false, true},
        {true, {QString(), QStringLiteral("Son")}, false, false, true, false},
        {false, {QStringLiteral("Son")}, false, false, false, true},
    };
    for (const TCase& c : cases) {
        TPreferenceInput in;
        in.MessagePeopleTicked = c.Ticked;
        in.MessagePeople = c.Lines;
        const TPreferenceResult r = ApplyPreferences(in);
        EXPECT_EQ(r.PeopleLabelShown, c.Shown);
        EXPECT_EQ(r.UntickPeople, c.Untick);
        EXPECT_EQ(r.PeopleWarning, c.Warning);
        EXPECT_EQ(r.ClearPeopleChanged, c.ClearChanged);
    }
}

} // namespace
