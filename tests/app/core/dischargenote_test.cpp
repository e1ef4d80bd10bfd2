// The discharge note's texts and submit rules, the reminder's checks and the treatment fields
// that may not be left empty: what the Pt Preferences and Demographics pages leave to plain
// functions.

#include "dischargenote.h"
#include "preferenceapply.h"
#include "reminder.h"
#include "testboxes.h"

namespace {

using namespace Qt::StringLiterals;
using namespace DischargeNoteText;

// Checks the rules for discharge notes, reminders and treatment fields through what each function
// returns and which warning it raises. Where a box is due, the test names its caption, text,
// buttons and answer with Expect before the call that raises it. LeaveFieldWarning differs: it
// hands its caption and text back as a value, empty when the field may be left.
constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;

// Fills only what the reasons share. Destination, DischargedBy and ReasonLines stay empty, so a
// test that uses the result unchanged is also testing the missing-field case for that reason.
TDischargeInput Reason(TDischargeReason reason) {
    TDischargeInput in;
    in.Reason = reason;
    in.ClinicName = u"HALDEN ANTICOAGULATION CLINIC"_s;
    in.DateText = u"12/21/26"_s;
    return in;
}

TEST(DischargeNoteTest, EachReasonWritesItsText) {
    TDischargeInput moved = Reason(TDischargeReason::Moved);
    moved.Destination = u"Bergen VA"_s;
    EXPECT_EQ(DischargeText(moved),
              u"Patient has moved from the HALDEN ANTICOAGULATION CLINIC service area and will be "
              "transferring anticoagulation management to Bergen VA"_s);
    EXPECT_EQ(DischargeText(Reason(TDischargeReason::Violated)),
              u"Patient has not maintained conditions of Anticoagulation Treatment Agreement.  "
              "He/she has been notified that they have been discharged from this clinic, and will "
              "no longer receive warfarin from this facility."_s);
    TDischargeInput by = Reason(TDischargeReason::DischargedBy);
    by.DischargedBy = u"Dr. Okafor"_s;
    by.ReasonLines = {u"Bleeding risk too high"_s, u"Started apixaban"_s};
    // Each reason line ends in its own CR LF, the last one included, and the lead-in sentence
    // breaks before the first. DateText goes into the sentence as it was given, without being
    // reformatted.
    EXPECT_EQ(DischargeText(by),
              u"Anticoagulation discontinued on 12/21/26 by Dr. Okafor for the following reason: "
              "\r\nBleeding risk too high\r\nStarted apixaban\r\n"_s);
    // Other is the one reason that both raises a box and still returns text: the box asks for
    // more, and the text is only the heading that the user has to complete.
    TTestMessageBoxes boxes;
    boxes.Expect(OtherReasonCaption, OtherReason, Warning, MsgBox::IdOk);
    EXPECT_EQ(
        DischargeText(Reason(TDischargeReason::Other)),
        u"Patient discharged from Anticoagulation Clinic for the following reason(s): \r\n"_s);
}

TEST(DischargeNoteTest, AMissingFieldOrReasonWarnsAndWritesNothing) {
    struct TCase {
        TDischargeInput Input;
        QString Caption, Text;
    };
    TDischargeInput byWithoutReason = Reason(TDischargeReason::DischargedBy);
    byWithoutReason.DischargedBy = u"Dr. Okafor"_s;
    // The discharger is named here and only the reason is blank, yet the expected warning is the
    // one for the discharger: a single box covers both fields. Lines of nothing but spaces count
    // as no reason.
    byWithoutReason.ReasonLines = {u"  "_s};
    const TCase cases[] = {
        {Reason(TDischargeReason::Moved), NoDestinationCaption, NoDestination},
        {byWithoutReason, NoDischargerCaption, NoDischarger},
        {Reason(TDischargeReason::None), NoReasonCaption, NoReason},
    };
    for (const TCase& c : cases) {
        // A new set of boxes for each case keeps one case's expected box from answering for
        // another.
        TTestMessageBoxes boxes;
        boxes.Expect(c.Caption, c.Text, Warning, MsgBox::IdOk);
        EXPECT_FALSE(DischargeText(c.Input)) << c.Caption.toStdString();
    }
}

TEST(DischargeNoteTest, SubmittingFollowsTheReasonsFieldsAndTheOtherNotesText) {
    TDischargeInput moved = Reason(TDischargeReason::Moved);
    EXPECT_FALSE(DischargeSubmitAllowed(moved)) << "a blank destination";
    moved.Destination = u"Bergen VA"_s;
    EXPECT_TRUE(DischargeSubmitAllowed(moved));
    EXPECT_TRUE(DischargeSubmitAllowed(Reason(TDischargeReason::Violated)));
    // Other is refused here even though DischargeText gives it a text, because that text is only a
    // heading; OtherNoteSubmittable decides on the edited note instead.
    EXPECT_FALSE(DischargeSubmitAllowed(Reason(TDischargeReason::Other)));
    EXPECT_FALSE(DischargeSubmitAllowed(Reason(TDischargeReason::None)));

    const QString generated = u"Patient discharged ... reason(s): \r\n"_s;
    // The generated text ends in CR LF and the edited one in LF alone. That difference must not
    // count as an edit, or the untouched heading could be submitted.
    EXPECT_FALSE(OtherNoteSubmittable(u"Patient discharged ... reason(s): \n"_s, generated));
    EXPECT_FALSE(OtherNoteSubmittable(u"   "_s, generated));
    EXPECT_TRUE(
        OtherNoteSubmittable(u"Patient discharged ... reason(s): \nMoved abroad"_s, generated));
}

TEST(ReminderTest, ATextAndADateAfterTodayAreNeeded) {
    const QDate today(2026, 12, 21);
    TTestMessageBoxes boxes;
    boxes.Expect(ReminderText::NoTextCaption, ReminderText::NoText, Warning, MsgBox::IdOk);
    // The date is valid here, so only the blank text can be the cause of the refusal.
    EXPECT_EQ(CheckReminder({u" "_s}, today.addDays(1), today), TReminderCheck::NoText);
    boxes.Expect(ReminderText::NotInFutureCaption, ReminderText::NotInFuture, Warning,
                 MsgBox::IdOk);
    // Today itself is refused; the first accepted day is tomorrow, as the next check shows with no
    // further box expected.
    EXPECT_EQ(CheckReminder({u"Recheck CBC"_s}, today, today), TReminderCheck::NotInFuture);
    EXPECT_EQ(CheckReminder({u"Recheck CBC"_s}, today.addDays(1), today), TReminderCheck::Accepted);
}

TEST(TreatmentFieldTest, TheStartDateAlwaysTheOthersForANewPatient) {
    using enum TTreatmentField;
    // The last argument is false for a patient who is not new. The start date still warns then,
    // while the orientation date below does so only when it is true.
    EXPECT_EQ(LeaveFieldWarning(StartDate, u" "_s, false)->Caption, u"Start Date Required"_s);
    EXPECT_TRUE(
        LeaveFieldWarning(StartDate, u" "_s, false)->Text.contains(u"\u201Cpending,\u201D"));
    EXPECT_FALSE(LeaveFieldWarning(OrientationDate, QString(), false));
    EXPECT_EQ(LeaveFieldWarning(OrientationDate, QString(), true)->Caption,
              u"Orientation Date Required"_s);
    EXPECT_EQ(LeaveFieldWarning(Duration, QString(), true)->Caption, u"Duration Required"_s);
    EXPECT_FALSE(LeaveFieldWarning(Duration, u"Indefinite"_s, true));
}

} // namespace
