// The record write-back's nine elements and its 20-piece main line.

#include "addtoplist.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {

// Checks how TAddTopList turns a TAddTopInput into numbered text elements. Input() returns a
// filled-in patient, and each test changes its own copy before building a list from it, so nothing
// carries over between tests. Results are read by element number through Value(), or by caret
// piece of MainLine(). The expected strings repeat the literals set here, so changing one means
// changing both.
TAddTopInput Input() {
    TAddTopInput in;
    in.PatientId = QStringLiteral("1001");
    in.Goal = QStringLiteral("2.0-3.0");
    in.IndicationText = QStringLiteral("A Fib");
    in.IcdField = QStringLiteral("I48.91");
    in.NextDrawText = QStringLiteral("01/04/2027@10:30 AM");
    in.StartDate = QStringLiteral("12/21/2016");
    in.StopDate = QStringLiteral("Indefinite");
    in.Duration = QStringLiteral("Lifelong");
    in.SignedAgreement = true;
    in.OrientationDate = QStringLiteral("12/23/2016");
    in.Complexity = 1;
    in.MessagePermission = 2;
    in.MorningMeds = 1;
    in.FeeBasis = 2;
    in.UserId = QStringLiteral("101");
    in.ReminderState = 1;
    in.ReminderDate = QStringLiteral("01/02/2027");
    in.NextDayCallback = true;
    in.SpecialInstructions = {QStringLiteral("a"), QStringLiteral("b")};
    in.Risks = {QStringLiteral("r")};
    in.MessagePeople = {QStringLiteral("p")};
    in.ReminderLines = {QStringLiteral("x"), QStringLiteral("y")};
    in.BridgingComments = {QStringLiteral("c1"), QStringLiteral("c2")};
    in.Bridging = true;
    in.ClinicId = QStringLiteral("512;HALDEN ANTICOAG");
    return in;
}

TEST(AddTopListTest, BuildsTheNineElementsInOrder) {
    TAddTopInput in = Input();
    // Input() leaves the change flags unset. With these two set, the instructions and people are
    // written out, while the risk "r" still yields an empty element 3.
    in.InstructionsChanged = true;
    in.PeopleChanged = true;
    const TAddTopList list(in);
    ASSERT_EQ(list.Elements().size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(list.Elements()[i].first, QString::number(i));
    EXPECT_EQ(list.Value(0), u"1001");
    EXPECT_EQ(list.MainLine(),
              u"1001^2.0-3.0^A Fib=I48.91^01/04/2027@10:30 AM^12/21/2016^Indefinite^Lifelong^Y^"
              u"12/23/2016^1^2^1^^2^^101^^01/02/2027^0^1");
    EXPECT_EQ(list.MainLine().count(u'^'), 19);
    EXPECT_EQ(list.Value(2), u"a^b");
    EXPECT_EQ(list.Value(3), u""); // risks unchanged
    EXPECT_EQ(list.Value(4), u"p");
    EXPECT_EQ(list.Value(5), u"x^y");
    EXPECT_EQ(list.Value(6), u"1");
    EXPECT_EQ(list.Value(7), u"c1^c2");
    // Only the part of ClinicId before the semicolon is kept: "512;HALDEN ANTICOAG" gives 512.
    EXPECT_EQ(list.Value(8), u"512");
}

TEST(AddTopListTest, DischargedPatientHasNoNextAppointmentAndComplexityTwo) {
    TAddTopInput in = Input();
    in.DischargedFromClinic = true;
    in.SignedAgreement = false;
    in.Bridging = false;
    in.NextDayCallback = false;
    in.EntryStatus = QStringLiteral("TEMPSAVE");
    // split() keeps empty pieces, so the piece numbers hold even where fields are blank. Piece 3
    // is empty although Input() has a draw time, and piece 9 is 2 although Complexity is still 1.
    const QStringList pieces = TAddTopList(in).MainLine().split(u'^');
    ASSERT_EQ(pieces.size(), 20);
    EXPECT_EQ(pieces[3], u"");
    EXPECT_EQ(pieces[7], u"N");
    EXPECT_EQ(pieces[9], u"2");
    EXPECT_EQ(pieces[12], u"TEMPSAVE");
    EXPECT_EQ(pieces[19], u"0");
    EXPECT_EQ(TAddTopList(in).Value(6), u"0");
}

TEST(AddTopListTest, WithoutAReminderNeitherItsTextNorItsDateIsSent) {
    TAddTopInput in = Input();
    in.ReminderState = 0;
    const TAddTopList list(in);
    EXPECT_EQ(list.Value(5), u"");
    EXPECT_EQ(list.MainLine().split(u'^')[17], u"");
    // The opposite case: the reminder is on but has no lines, and element 5 is empty again.
    in.ReminderState = 1;
    in.ReminderLines.clear();
    EXPECT_EQ(TAddTopList(in).Value(5), u"");
}

} // namespace
