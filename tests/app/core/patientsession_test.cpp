// The run values read from the patient and provider lines, the letter name, the patient switch
// and the reminder announced once.

#include "fixturelines.h"
#include "patientsession.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Ten pieces parted by carets. Piece 7 joins a date and a time with an at sign, and piece 8 joins
// a number and a name with a semicolon, so both need a second split.
const QString kPatient =
    QStringLiteral("1001^HALVORSEN,INGRID M^F^04/12/1951^75^666121001^12/21/26@08:00^512;HALDEN "
                   "ANTICOAG^900^3261221.093");

// The note date is the part of piece 7 before the at sign. The clinic id keeps piece 8 whole,
// while LocationNumber takes the 512 before its semicolon. The nine digits of piece 6 come out
// with hyphens.
TEST(PatientSessionTest, ReadsEveryRunValueOfThePatientLine) {
    TPatientSession s;
    s.ReadPatientLine(kPatient);
    EXPECT_EQ(s.PatientId, u"1001");
    EXPECT_EQ(s.PatientName, u"HALVORSEN,INGRID M");
    EXPECT_EQ(s.PatientSex, u"F");
    EXPECT_EQ(s.PatientSSN, u"666-12-1001");
    EXPECT_EQ(s.NoteDate, u"12/21/26");
    EXPECT_EQ(s.ClinicId, u"512;HALDEN ANTICOAG");
    EXPECT_EQ(s.LocationNumber(), u"512");
    EXPECT_EQ(s.TimeoutSeconds, 900);
    EXPECT_EQ(s.EncounterDateTime, u"3261221.093");
    EXPECT_EQ(s.ReminderHeading(), u"Anticoagulation Reminder message for HALVORSEN,INGRID M");
}

// Zero, negative, fractional and non-numeric values all fall back to 300 seconds, so a bad piece
// can never yield a zero or negative timeout. Blanks around a valid number are ignored.
TEST(PatientSessionTest, TimeoutIs300UnlessPieceNineIsAPositiveWholeNumber) {
    const struct {
        const char16_t* Piece;
        int Seconds;
    } cases[] = {{u"", 300},   {u"abc", 300}, {u"12.5", 300}, {u"0", 300},
                 {u"-5", 300}, {u"45", 45},   {u" 600 ", 600}};
    for (const auto& c : cases) {
        TPatientSession s;
        // Six carets after the M put the tested value in piece 9, and a tenth piece follows to
        // show that an empty one does not shift its neighbours.
        s.ReadPatientLine(QStringLiteral("7^A,B^M^^^^^^") + QString::fromUtf16(c.Piece) +
                          QStringLiteral("^3261221"));
        EXPECT_EQ(s.TimeoutSeconds, c.Seconds) << QString::fromUtf16(c.Piece).toStdString();
    }
    // A line with one piece must read like one whose other pieces are empty.
    TPatientSession shortLine;
    shortLine.ReadPatientLine(QStringLiteral("7"));
    EXPECT_EQ(shortLine.TimeoutSeconds, 300);
    EXPECT_TRUE(shortLine.PatientName.isEmpty());
}

// The length alone is not enough: "12345678P" has nine characters but one is a letter, so it comes
// back unchanged, as does a number that is too short.
TEST(PatientSessionTest, SsnGetsHyphensOnlyWhenItIsNineDigits) {
    EXPECT_EQ(TPatientSession::FormatSsn(QStringLiteral("123456789")), u"123-45-6789");
    EXPECT_EQ(TPatientSession::FormatSsn(QStringLiteral("12345678")), u"12345678");
    EXPECT_EQ(TPatientSession::FormatSsn(QStringLiteral("12345678P")), u"12345678P");
    EXPECT_EQ(TPatientSession::FormatSsn(QString()), u"");
}

// The name is turned round at its comma, and a sex other than F or M gives no title. "CHER" has no
// comma, so the given-name part is empty and the blanks on both sides of it remain: "Ms.", two
// blanks, "CHER".
TEST(PatientSessionTest, LetterNameHasATitleOnlyForMaleAndFemale) {
    const QString name = QStringLiteral("HALVORSEN,INGRID M");
    EXPECT_EQ(TPatientSession::LetterNameFor(name, QStringLiteral("F")), u"Ms. INGRID M HALVORSEN");
    EXPECT_EQ(TPatientSession::LetterNameFor(name, QStringLiteral("M")), u"Mr. INGRID M HALVORSEN");
    EXPECT_EQ(TPatientSession::LetterNameFor(name, QStringLiteral("U")), u"INGRID M HALVORSEN");
    EXPECT_EQ(TPatientSession::LetterNameFor(name, QString()), u"INGRID M HALVORSEN");
    EXPECT_EQ(TPatientSession::LetterNameFor(QStringLiteral("CHER"), QStringLiteral("F")),
              u"Ms.  CHER");
}

TEST(PatientSessionTest, PatientSwitchIgnoresCaseStopsAtASecondEqualsAndTheLastWins) {
    using S = TPatientSession;
    EXPECT_EQ(S::PatientSwitch({QStringLiteral("d=1001")}), u"1001");
    EXPECT_EQ(S::PatientSwitch({QStringLiteral("D=1001=x")}), u"1001");
    EXPECT_EQ(
        S::PatientSwitch({QStringLiteral("D=1"), QStringLiteral("S=host"), QStringLiteral("d=2")}),
        u"2");
    // An empty value still counts as a given switch and differs from no switch at all, which tests
    // as false below. "DFN=1001" does not match, as the whole name before the equals sign has to
    // be D.
    EXPECT_EQ(S::PatientSwitch({QStringLiteral("D=")}), u"");
    EXPECT_FALSE(S::PatientSwitch(
        {QStringLiteral("DFN=1001"), QStringLiteral("D"), QStringLiteral("P=9200")}));
}

// State 2 means a reminder is due and not yet announced, and state 1 that there is one with
// nothing to announce. TakeDueReminder returns the message and moves 2 to 1, so a second call
// gives an empty text.
TEST(PatientSessionTest, ReminderDueTodayIsAnnouncedOnceAndTomorrowsIsNot) {
    QStringList record = FixtureLines(QStringLiteral("record-1001.txt"));
    ASSERT_EQ(record.size(), 6);
    TPatientSession s;
    // The message opens with the patient's name, which comes from the session and not from the
    // record lines.
    s.PatientName = QStringLiteral("HALVORSEN,INGRID M");
    // The current day is passed in, so the test does not depend on the clock. The fixture's
    // reminder date is 12/18/2026: that day gives state 2, the day before gives state 1.
    s.ReadRecord(record, QDate(2026, 12, 18));
    EXPECT_EQ(s.ReminderState, 2);
    EXPECT_EQ(s.Record.ReminderButtonCaption(), u"View &Reminder");
    const QString expected = QStringLiteral("Anticoagulation Reminder message for HALVORSEN,INGRID "
                                            "M: \r\n Check CBC with the next draw. Ask about the "
                                            "colonoscopy date for a bridging plan.");
    EXPECT_EQ(s.TakeDueReminder(), expected);
    EXPECT_EQ(s.ReminderState, 1);
    EXPECT_EQ(s.TakeDueReminder(), u"");

    TPatientSession early;
    early.ReadRecord(record, QDate(2026, 12, 17));
    EXPECT_EQ(early.ReminderState, 1);
    EXPECT_EQ(early.Record.ReminderButtonCaption(), u"View &Reminder");
    EXPECT_EQ(early.TakeDueReminder(), u"");
}

} // namespace

#include "activation.h"
#include "editmenu.h"

namespace {

// The reminder state is set by hand, so no record needs to be read. Both calls share one session,
// because the first has to use up the reminder for the second to find none. The page choice
// depends on the lab name passed in and is made afresh at each call.
TEST(ActivationTest, AnnouncesADueReminderOnceAndPrefersTheOutsideLabPage) {
    TPatientSession s;
    s.ReminderState = 2;
    s.ReminderMessage = QStringLiteral("due");
    const TActivation first = Activate(s, QStringLiteral("NORTHFIELD MEDICAL LAB"));
    EXPECT_EQ(first.Reminder, u"due");
    EXPECT_TRUE(first.ShowOutsideLabPage);
    const TActivation second = Activate(s, QStringLiteral("VOZA"));
    EXPECT_EQ(second.Reminder, u"");
    EXPECT_FALSE(second.ShowOutsideLabPage);
    EXPECT_FALSE(Activate(s, QString()).ShowOutsideLabPage);
}

// The five flags are positional. The first two rows differ in the first flag alone, which is
// enough to switch Paste off. The read-only row still allows Copy but neither Undo nor Paste.
TEST(EditMenuTest, ItemsFollowTheFocusedControl) {
    EXPECT_FALSE(EditMenuState({false, true, true, false, true}).Paste);
    const TEditMenuState editable = EditMenuState({true, true, true, false, true});
    EXPECT_TRUE(editable.Undo && editable.Cut && editable.Copy && editable.Paste);
    const TEditMenuState readOnly = EditMenuState({true, false, true, true, true});
    EXPECT_FALSE(readOnly.Undo);
    EXPECT_TRUE(readOnly.Copy);
    EXPECT_FALSE(readOnly.Paste);
    EXPECT_FALSE(EditMenuState({true, false, false, false, false}).Cut);
}

} // namespace
