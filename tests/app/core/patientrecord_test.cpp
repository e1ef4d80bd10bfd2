// The record's six lines with every piece of line 4 and their display effects, the address with
// its close-up rule, the phones and the labs.

#include "contactinfo.h"
#include "fixturelines.h"
#include "labsummary.h"
#include "patientrecord.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// The main line is the fourth of the six, index 3. The other five are null strings, so what a test
// sees comes from the pieces it puts between the carets.
TPatientRecord RecordWithMain(const QString& main) {
    TPatientRecord r;
    r.Read({QString(), QString(), QString(), main, QString(), QString()});
    return r;
}

// The expected values mirror the fixture file record-1001.txt, so the two have to be changed
// together.
TEST(PatientRecordTest, ReadsAllSixLinesAndEveryPieceOfTheMainLine) {
    TPatientRecord r;
    r.Read(FixtureLines(QStringLiteral("record-1001.txt")));
    EXPECT_EQ(r.SpecialInstructions,
              (QStringList{QStringLiteral("Takes warfarin at 5 PM."),
                           QStringLiteral("Prefers phone contact after 3 PM.")}));
    EXPECT_EQ(r.Risks.size(), 2);
    EXPECT_EQ(r.MessagePeople, QStringList{QStringLiteral("Husband Olav Halvorsen, 207-555-0113")});
    EXPECT_EQ(r.ReminderText.size(), 2);
    EXPECT_TRUE(r.Bridging);
    EXPECT_EQ(r.BridgingComments.size(), 2);
    EXPECT_TRUE(r.BridgingCommentsShown());

    EXPECT_EQ(r.Goal, u"2.0-3.0");
    EXPECT_EQ(r.ChartTitle(), u"INR  (Goal: 2.0-3.0)");
    EXPECT_EQ(r.IndicationName, u"A Fib");
    EXPECT_EQ(r.IndicationCode, u"I48.91");
    EXPECT_EQ(r.NextAppointmentDate(), u"12/21/2026");
    EXPECT_EQ(r.NextAppointmentTime(), u"10:30 AM");
    // The same time is shown or hidden by the argument alone, so a valid time is necessary but not
    // enough.
    EXPECT_TRUE(r.NextAppointmentTimeShown(true));
    EXPECT_FALSE(r.NextAppointmentTimeShown(false));
    EXPECT_EQ(r.StartDate, u"12/21/2016");
    EXPECT_TRUE(r.Undetermined());
    EXPECT_EQ(r.Duration, u"Lifelong");
    EXPECT_TRUE(r.SignedAgreementTicked());
    EXPECT_EQ(r.SignedAgreementText(), u"Pt has a signed agreement.");
    EXPECT_EQ(r.OrientationDate, u"12/23/2016");
    EXPECT_EQ(r.Complexity, 0);
    EXPECT_TRUE(r.StandardSelected());
    EXPECT_FALSE(r.ComplexityLabelShown());
    EXPECT_TRUE(r.MessageMachineTicked());
    EXPECT_TRUE(r.MorningMedsTicked());
    EXPECT_TRUE(r.MessagePeopleTicked());
    EXPECT_EQ(r.EntryStatus, u"");
    EXPECT_EQ(r.FeeBasis, 1);
    EXPECT_EQ(r.FeeExpiration, u"03/31/2027");
    EXPECT_EQ(r.StandingOrderExpiration, u"06/30/2027");
    EXPECT_EQ(r.ReminderDate, u"12/18/2026");
    EXPECT_FALSE(r.Locked);
    EXPECT_EQ(r.NoDrawText(), u" Wed");
}

// The stop text and the complexity piece act together. Complexity 2 hides the next appointment, a
// stop text of "Inactive" does not, and either one makes the patient discharged. With "Inactive"
// and 1 the caption changes to "Inactive Patient" while the complex choice stays selected. A 0
// selects the standard choice, but an empty piece or "x" selects nothing, so a missing value must
// stay distinct from 0.
TEST(PatientRecordTest, ComplexityAndStopDateDecideTheLabelAndChoices) {
    const struct {
        const char16_t* Stop;
        const char16_t* Complexity;
        bool LabelShown;
        const char16_t* Caption;
        bool Standard, Complex, Hidden, Discharged;
    } cases[] = {
        {u"", u"0", false, u"Complex Patient", true, false, false, false},
        {u"", u"1", true, u"Complex Patient", false, true, false, false},
        {u"Inactive", u"1", true, u"Inactive Patient", false, true, false, true},
        {u"", u"2", true, u"Inactive Patient", false, false, true, true},
        {u"Inactive", u"", true, u"Inactive Patient", false, false, false, true},
        {u"", u"", false, u"Complex Patient", false, false, false, false},
        {u"", u"x", false, u"Complex Patient", false, false, false, false},
    };
    for (const auto& c : cases) {
        // Counting carets places the values: "1" and five carets put the stop text in piece 6, and
        // four more put the complexity in piece 10.
        const auto r = RecordWithMain(QStringLiteral("1^^^^^") + QString::fromUtf16(c.Stop) +
                                      QStringLiteral("^^^^") + QString::fromUtf16(c.Complexity));
        SCOPED_TRACE(QString::fromUtf16(c.Stop).toStdString() + "/" +
                     QString::fromUtf16(c.Complexity).toStdString());
        EXPECT_EQ(r.ComplexityLabelShown(), c.LabelShown);
        EXPECT_EQ(r.ComplexityLabelCaption(), QString::fromUtf16(c.Caption));
        EXPECT_EQ(r.StandardSelected(), c.Standard);
        EXPECT_EQ(r.ComplexSelected(), c.Complex);
        EXPECT_EQ(r.NextAppointmentHidden(), c.Hidden);
        EXPECT_EQ(r.DischargedFromClinic(), c.Discharged);
    }
}

// Seven carets make the flag piece 8. An explicit N and an empty piece give different sentences,
// so "not recorded" must not be folded into "no".
TEST(PatientRecordTest, SignedAgreementTexts) {
    EXPECT_EQ(RecordWithMain(QStringLiteral("1^^^^^^^N")).SignedAgreementText(),
              u"NO signed agreement.");
    EXPECT_EQ(RecordWithMain(QStringLiteral("1^^^^^^^")).SignedAgreementText(),
              u"Pt does not have a signed agreement.");
}

// The digits 1 to 5 stand for Monday to Friday, and a 9 adds nothing. The text starts with a blank
// unless Monday is in it: "24" gives " Tues Thur" but "1" gives "Mon". The blank is part of the
// expected result.
TEST(PatientRecordTest, NoDrawDaysText) {
    const struct {
        const char16_t* Digits;
        const char16_t* Text;
    } cases[] = {{u"24", u" Tues Thur"},
                 {u"1", u"Mon"},
                 {u"12345", u"Mon Tues Wed Thur Fri"},
                 {u"", u""},
                 {u"9", u""}};
    for (const auto& c : cases) {
        // Twenty carets with nothing before them put the digits in piece 21.
        const auto r = RecordWithMain(QString(20, u'^') + QString::fromUtf16(c.Digits));
        EXPECT_EQ(r.NoDrawText(), QString::fromUtf16(c.Text));
        // The restriction follows the text, so the unknown digit 9 leaves the patient
        // unrestricted, just as an empty piece does.
        EXPECT_EQ(r.NoDrawRestricted(), !QString::fromUtf16(c.Text).isEmpty());
    }
    // The array index is the digit less one: 2 sets index 1 (Tuesday) and 4 sets index 3
    // (Thursday).
    const auto days = RecordWithMain(QString(20, u'^') + QStringLiteral("24")).NoDrawWeekdays();
    EXPECT_EQ(days, (std::array<bool, 5>{false, true, false, true, false}));
}

TEST(PatientRecordTest, LockStateNamesTheOtherUser) {
    // Eighteen carets lead to piece 19, which holds the lock flag and, after a bar, the name of
    // the user holding the chart.
    const auto r = RecordWithMain(QString(18, u'^') + QStringLiteral("1|BRANDT,JONAS"));
    EXPECT_TRUE(r.Locked);
    EXPECT_EQ(r.ChartInUseText(QStringLiteral("HALVORSEN,INGRID M")),
              u"Chart for HALVORSEN,INGRID M not accessible; in use by BRANDT,JONAS.");
    EXPECT_FALSE(RecordWithMain(QString(18, u'^') + QStringLiteral("0")).Locked);
}

// One line stands where six are expected. Reading has to cope with the five absent lines and leave
// their values empty, and the chart title then drops its goal part altogether instead of showing
// empty brackets.
TEST(PatientRecordTest, AShortAnswerReadsAsAnEmptyRecord) {
    TPatientRecord r;
    r.Read({QStringLiteral("1^only")});
    EXPECT_EQ(r.SpecialInstructions, QStringList{QStringLiteral("only")});
    EXPECT_TRUE(r.Goal.isEmpty());
    EXPECT_EQ(r.ChartTitle(), u"INR");
    EXPECT_FALSE(r.Complexity);
    EXPECT_EQ(r.FeeBasis, 0);
    EXPECT_FALSE(r.HasReminder());
    // The date lies far ahead, so the answer is false because there is no reminder, not because
    // its day has yet to come.
    EXPECT_FALSE(r.ReminderDue(QDate(2030, 1, 1)));
}

// Midnight counts as "no time given", in the 12-hour and the 24-hour form alike. Passing true
// leaves the time itself as the sole reason to hide it, and the noon check guards against treating
// any 12:00 as midnight.
TEST(PatientRecordTest, MidnightHidesTheAppointmentTime) {
    for (const char16_t* t : {u"12:00 AM", u"00:00", u""})
        EXPECT_FALSE(RecordWithMain(QStringLiteral("1^^^12/21/2026@") + QString::fromUtf16(t))
                         .NextAppointmentTimeShown(true));
    EXPECT_TRUE(
        RecordWithMain(QStringLiteral("1^^^12/21/2026@12:00 PM")).NextAppointmentTimeShown(true));
}

TEST(PatientRecordTest, TheAppointmentTimeReadsAsAClockTimeInEitherForm) {
    // The argument becomes piece 4, where the date and the time are parted by an at sign.
    const auto at = [](const char* next) {
        return RecordWithMain(QStringLiteral("1001^2.0-3.0^A Fib=I48.91^") +
                              QString::fromLatin1(next))
            .NextAppointmentClockTime();
    };
    EXPECT_EQ(at("12/21/2026@10:30 AM"), QTime(10, 30));
    EXPECT_EQ(at("12/21/2026@2:05 PM"), QTime(14, 5));
    // Twelve in the morning is hour 0, so 12:15 am reads as 0:15, and the lower-case marker is
    // accepted too.
    EXPECT_EQ(at("12/21/2026@12:15 am"), QTime(0, 15));
    EXPECT_EQ(at("12/21/2026@14:05"), QTime(14, 5));
    // A missing time and an unreadable one both give an invalid QTime, so callers have to test
    // isValid before using the result.
    EXPECT_FALSE(at("12/21/2026").isValid());
    EXPECT_FALSE(at("12/21/2026@soon").isValid());
}

TEST(ContactInfoTest, EmptyStreetLinesCloseUp) {
    const struct {
        const char16_t* Line;
        const char16_t* L1;
        const char16_t* L2;
        const char16_t* L3;
        const char16_t* L4;
    } cases[] = {
        {u"14 Fjord Street^^^Halden^ME^04101", u"14 Fjord Street ", u"Halden,  ME  04101 ", u"",
         u""},
        {u"c/o Cottage^Route 9^^Bridgton^ME^04009", u"c/o Cottage ", u"Route 9 ", u" ",
         u"Bridgton,  ME  04009 "},
        {u"A^^Apt 3^Halden^ME^04101", u"A ", u"Apt 3 ", u"Halden,  ME  04101 ", u""},
        {u"A^B^C^^^", u"A ", u"B ", u"C ", u""},
    };
    for (const auto& c : cases) {
        TContactInfo info;
        info.ReadAddress(QString::fromUtf16(c.Line));
        EXPECT_EQ(info.AddressLine(0), QString::fromUtf16(c.L1));
        EXPECT_EQ(info.AddressLine(1), QString::fromUtf16(c.L2));
        EXPECT_EQ(info.AddressLine(2), QString::fromUtf16(c.L3));
        EXPECT_EQ(info.AddressLine(3), QString::fromUtf16(c.L4));
    }
}

TEST(ContactInfoTest, BadAndTemporaryAddressesAndPhones) {
    TContactInfo info;
    info.ReadAddress(QStringLiteral("c/o Lake Cottage^Route 9^^Bridgton^ME^04009^1^.121"));
    EXPECT_TRUE(info.BadAddress);
    EXPECT_EQ(info.GroupCaption(), u"TEMPORARY address:");
    // The same object is read twice, so the second reading must reset the bad-address flag and the
    // caption left by the first.
    info.ReadAddress(QStringLiteral("14 Fjord Street^^^Halden^ME^04101^0^.111"));
    EXPECT_FALSE(info.BadAddress);
    EXPECT_EQ(info.GroupCaption(), u"Official Contact Information");
    info.ReadPhones(QStringLiteral("207-555-0111^207-555-0112"));
    EXPECT_EQ(info.HomePhoneText(), u"Home Phone: 207-555-0111 ");
    EXPECT_EQ(info.WorkPhoneText(), u"Work Phone: 207-555-0112 ");
    // The instruction line joins the two phones with a semicolon and two blanks and carries no
    // trailing blank, unlike the single texts above.
    EXPECT_EQ(info.NewPatientInstructionLine(),
              u"Home Phone: 207-555-0111;  Work Phone: 207-555-0112");
    // An empty line must clear the numbers read before. The label keeps the blank on each side of
    // the missing number, which makes two.
    info.ReadPhones(QString());
    EXPECT_EQ(info.HomePhoneText(), u"Home Phone:  ");
}

// The test name decides between haemoglobin and haematocrit. "HEMOGLOBIN" and "Blood hgb" both
// count as haemoglobin, so the match ignores case and may sit inside a longer name.
TEST(LabSummaryTest, HaemoglobinCaptionsTheGroupAndTheFirstInrIsTheLast) {
    TLabSummary labs;
    labs.ReadHct(QStringLiteral("12.9^06/01/2026^HEMOGLOBIN"));
    EXPECT_TRUE(labs.HgbShown);
    EXPECT_EQ(labs.HctGroupCaption(), u"Last Hgb");
    // Reading again has to undo the haemoglobin caption set by the previous line.
    labs.ReadHct(QStringLiteral("38^06/01/2026^hct"));
    EXPECT_EQ(labs.HctGroupCaption(), u"Last HCT");
    labs.ReadHct(QStringLiteral("12^06/01/2026^Blood hgb"));
    EXPECT_TRUE(labs.HgbShown);

    // The list is expected newest first: the first entry supplies the last value and date, with no
    // sorting by date here. The value is kept as text, since ">8.0" is not a number.
    labs.ReadInr({QStringLiteral(">8.0^INR^10/19/2026^46314.6"),
                  QStringLiteral("2.0^INR^09/21/2026^46286.5")});
    EXPECT_EQ(labs.LastInrValue, u">8.0");
    EXPECT_EQ(labs.LastInrDate, u"10/19/2026");
    EXPECT_TRUE(labs.InrDateTabStop());
    // An empty list is a valid answer, and the date field then stops being a tab stop.
    labs.ReadInr({});
    EXPECT_FALSE(labs.InrDateTabStop());
}

} // namespace
