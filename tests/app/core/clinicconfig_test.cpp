// The clinic list, the configuration with every field and its display effects, and the
// indications with the automatic diagnoses and the broken-parameter fallback.

#include "clinicconfig.h"
#include "cliniclist.h"
#include "fixturelines.h"
#include "indicationlist.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// One list object is read four times in a row, so a later answer has to replace what an earlier
// one left. The first line of an answer is the count, and each line after it is a name and a key
// parted by the first caret.
TEST(ClinicListTest, SortsTheClinicsAndTakesTheOnlyOnesKey) {
    TClinicList list;
    list.Read({QStringLiteral("2"), QStringLiteral("NORTHFIELD^613;NORTH"),
               QStringLiteral("HALDEN^512;HALDEN")});
    EXPECT_FALSE(list.Missing());
    EXPECT_EQ(list.Items(), (QStringList{QStringLiteral("HALDEN^512;HALDEN"),
                                         QStringLiteral("NORTHFIELD^613;NORTH")}));
    EXPECT_EQ(list.SingleClinicKey(), u"");
    // The index is that of the sorted list: NORTHFIELD came first in the answer but stands at 1,
    // after HALDEN. An unknown name gives -1.
    EXPECT_EQ(list.IndexOfName(QStringLiteral("NORTHFIELD")), 1);
    EXPECT_EQ(list.IndexOfName(QStringLiteral("ELSEWHERE")), -1);

    list.Read({QStringLiteral("1"), QStringLiteral("HALDEN^512;HALDEN")});
    // The key is all that follows the caret, with its semicolon: "HALDEN^512;HALDEN" gives
    // "512;HALDEN". With two clinics, as above, the key stays empty because there is a choice to
    // make.
    EXPECT_EQ(list.SingleClinicKey(), u"512;HALDEN");

    // A count of 0 marks the list as missing, while an answer without lines does not. Callers can
    // tell the two apart only through Missing().
    list.Read({QStringLiteral("0")});
    EXPECT_TRUE(list.Missing());
    EXPECT_TRUE(list.Items().isEmpty());
    list.Read({});
    EXPECT_FALSE(list.Missing());
}

TEST(ClinicConfigurationTest, ReadsEveryFieldAtItsPosition) {
    const auto c = TClinicConfiguration::Read(FixtureLines(QStringLiteral("clinic-halden.txt")));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ClinicName, u"HALDEN ANTICOAGULATION CLINIC");
    EXPECT_EQ(c->IntakeNoteTitle, u"ANTICOAGULATION INTAKE NOTE");
    EXPECT_EQ(c->InterimNoteTitle, u"ANTICOAGULATION INTERIM NOTE");
    EXPECT_EQ(c->DischargeNoteTitle, u"ANTICOAGULATION DISCHARGE NOTE");
    EXPECT_EQ(c->PhoneSimpleCode, u"99441");
    EXPECT_EQ(c->SubsequentOfficeCode, u"99212");
    EXPECT_EQ(c->PhoneComplexCode, u"99442");
    EXPECT_EQ(c->OrientationClassCode, u"99078");
    EXPECT_EQ(c->InitialOfficeCode, u"99202");
    // Compared as a number and not as a flag, because a consult field without a number reads as
    // 999.
    EXPECT_EQ(c->ConsultEnabled, 1);
    EXPECT_TRUE(c->EncounterEnabled);
    EXPECT_EQ(c->LetterSentCode, u"99080");
    EXPECT_EQ(c->LetterSiteAddress1, u"Halden Medical Center");
    EXPECT_EQ(c->LetterSiteAddress3, u"Halden, ME 04101");
    EXPECT_EQ(c->LetterSignerName, u"Anna Lindqvist, PharmD");
    EXPECT_EQ(c->LetterSignerTitle, u"Clinical Pharmacist Practitioner");
    EXPECT_EQ(c->LetterClinicName, u"Anticoagulation Clinic");
    EXPECT_EQ(c->LetterPhone, u"207-555-0100");
    EXPECT_EQ(c->LetterFax, u"207-555-0101");
    EXPECT_EQ(c->LetterHeading, u"HALDEN MEDICAL CENTER");
    EXPECT_EQ(c->DefaultPillStrength, 5);
    EXPECT_TRUE(c->AppointmentTimeEnabled);
    EXPECT_EQ(c->LetterTollFree, u"1-800-555-0199");
    EXPECT_EQ(c->FaceToFaceLocation, u"ANTICOAG CLINIC");
    EXPECT_EQ(c->PhoneLocation, u"ANTICOAG PHONE");
    EXPECT_EQ(c->NoFileLocation, u"ANTICOAG NO COUNT");
    EXPECT_EQ(c->InrOrderItem, u"PROTIME/INR");
    EXPECT_EQ(c->CbcOrderItem, u"CBC");
    EXPECT_EQ(c->EncounterExtra, u"1");
    EXPECT_EQ(c->ConsultService, u"ANTICOAGULATION CONSULT");
    EXPECT_EQ(c->ReportFolder, u"reports/");
    EXPECT_EQ(c->AutoPrimaryCode, u"Z79.01");
    EXPECT_EQ(c->AutoPrimaryText, u"Long term (current) use of anticoagulants");
    EXPECT_TRUE(c->FICD10Active);
    EXPECT_EQ(c->AutoSecondaryCode, u"");
    // The fixture has an automatic primary diagnosis, Z79.01, so an indication chosen by the user
    // is an additional one. Passing true only puts the star before the same caption.
    EXPECT_EQ(c->IndicationCaption(false), u"Add'l Indication:");
    EXPECT_EQ(c->IndicationCaption(true), u"* Add'l Indication:");
    EXPECT_EQ(c->IcdCaption(), u"Add'l Indication:");
}

TEST(ClinicConfigurationTest, AllCaretsOrAnEmptyLetterHeadingIsMissing) {
    // The second line has a heading here, so the seventeen carets of the first line are the sole
    // reason for the refusal.
    EXPECT_FALSE(
        TClinicConfiguration::Read({QString(17, u'^'), QStringLiteral("a^b^c^d^HEADING"), {}, {}}));
    // The heading is the fifth caret piece of the second line. In "a^b^c^d^^5" that piece is
    // empty, and the 5 behind it does not count as one.
    EXPECT_FALSE(TClinicConfiguration::Read(
        {QStringLiteral("CLINIC"), QStringLiteral("a^b^c^d^^5"), {}, {}}));
    EXPECT_FALSE(TClinicConfiguration::Read({QStringLiteral("CLINIC")}));
    EXPECT_FALSE(TClinicConfiguration::Read({}));
    // The least that is accepted: some text in the first line and a fifth piece in the second,
    // with no further lines.
    EXPECT_TRUE(TClinicConfiguration::Read({QStringLiteral("CLINIC"), QStringLiteral("^^^^H")}));
}

TEST(ClinicConfigurationTest, DefaultsAndEffectsOfAnAlmostEmptyConfiguration) {
    const auto c =
        TClinicConfiguration::Read({QStringLiteral("C^^^^^^^^^^^x^0"), QStringLiteral("^^^^H^^^"),
                                    QStringLiteral("F2F|PHONE|NOCOUNT^0|^^^^SVC")});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ConsultEnabled, 999);
    // The third line ends in SVC, yet no consult service is kept for this configuration.
    EXPECT_EQ(c->ConsultService, u"");
    EXPECT_FALSE(c->EncounterEnabled);
    EXPECT_TRUE(c->DoNotFileTicked());
    // The third line names NOCOUNT, but the location for a visit that is not filed comes out as
    // the face-to-face one.
    EXPECT_EQ(c->NoFileLocation, u"F2F");
    // The second line holds nothing after the heading, so 5 is the strength taken for an empty
    // field.
    EXPECT_EQ(c->DefaultPillStrength, 5);
    EXPECT_FALSE(c->AppointmentTimeEnabled);
    EXPECT_FALSE(c->InrOrderEnabled());
    EXPECT_FALSE(c->CbcOrderEnabled());
    EXPECT_FALSE(c->AutoPrimaryShown());
    // Without an automatic primary diagnosis the user's indication is the primary one, so both
    // captions change from "Add'l" to "Primary".
    EXPECT_EQ(c->IndicationCaption(false), u"Primary Indication:");
    EXPECT_EQ(c->IcdCaption(), u"Primary ICD-9:");
    EXPECT_EQ(c->CodingSystem(), u"ICD-9-CM");
}

TEST(IndicationListTest, LeavesOutTheAutomaticDiagnosesAndEndsWithOther) {
    TIndicationList list;
    const QStringList lines{QStringLiteral("A Fib^I48.91"), QStringLiteral("Long term use^Z79.01"),
                            QStringLiteral("DVT^I82.409"), QStringLiteral("PE^I26.99")};
    // The automatic diagnoses are matched by their codes, not their names. Of four lines Z79.01
    // and I26.99 drop out and "Other" is added, which leaves three.
    ASSERT_TRUE(list.Read(lines, QStringLiteral("Z79.01"), QStringLiteral("I26.99")));
    EXPECT_EQ(list.Items(), (QStringList{QStringLiteral("A Fib^I48.91"),
                                         QStringLiteral("DVT^I82.409"), QStringLiteral("Other")}));
    EXPECT_EQ(list.IndexOfName(QStringLiteral("DVT")), 1);
    // Empty codes leave nothing out: the four lines and "Other" make five.
    ASSERT_TRUE(list.Read(lines, QString(), QString()));
    EXPECT_EQ(list.Items().size(), 5);
}

TEST(IndicationListTest, ABrokenParameterKeepsTheListItHeld) {
    TIndicationList list;
    // A new list already holds ten entries before anything is read. Its last is "other" in lower
    // case, while a list that was read ends with "Other".
    const QStringList design = list.Items();
    EXPECT_EQ(design.size(), 10);
    EXPECT_EQ(design.last(), u"other");
    EXPECT_FALSE(list.Read({QStringLiteral("0")}, QString(), QString()));
    EXPECT_EQ(list.Items(), design);
    ASSERT_TRUE(list.Read({QStringLiteral("CVA^I63.9")}, QString(), QString()));
    // A first line of "0" refuses the whole answer, even when a usable indication follows it. The
    // list then keeps the last good answer, not the ten entries it began with.
    EXPECT_FALSE(
        list.Read({QStringLiteral("0"), QStringLiteral("CVA^I63.9")}, QString(), QString()));
    EXPECT_EQ(list.Items(), (QStringList{QStringLiteral("CVA^I63.9"), QStringLiteral("Other")}));
}

} // namespace
