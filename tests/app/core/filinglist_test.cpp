// The filing's builders byte for byte: the entry line, the disposition and where it goes in the
// comments, the filing list, the visit type's encounter fields, the next draw's rules and the
// visit code an INR date gives.

#include "drawdate.h"
#include "filinglist.h"
#include "testboxes.h"
#include "visittype.h"

#include <gtest/gtest.h>

namespace {

// A complete entry that the line test changes field by field, so each difference in the text comes
// from a known change.
TEntryLine SampleEntry() {
    TEntryLine e;
    e.NoteDate = QStringLiteral("01/04/27");
    e.Inr = QStringLiteral("2.4");
    e.Lab = QStringLiteral("VOZA");
    e.PillStrength = 2.5;
    e.WeekMg = QStringLiteral("35");
    e.DayMg = {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"),
               QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5")};
    e.PatientNotice = QStringLiteral("Call if bleeding");
    e.EncounterDateTime = QStringLiteral("3270104.0930");
    e.UserId = QStringLiteral("101");
    e.IndicationText = QStringLiteral("A Fib");
    e.GoalText = QStringLiteral("2.0-3.0");
    e.VisitCode = 1;
    return e;
}

TEST(FilingListTest, EntryLineHasItsThirteenFields) {
    TEntryLine e = SampleEntry();
    // The second piece is empty in both expected lines but must stay, or the later fields would
    // move up one. The seven daily doses share a single piece, joined by bars.
    EXPECT_EQ(EntryLineText(e), u"01/04/27^^2.4^VOZA^2.5^35^5|5|5|5|5|5|5^Call if bleeding^"
                                u"3270104.0930^101^A Fib^2.0-3.0^1");
    // A whole pill strength prints as "5" without decimals, the weekly dose goes through as text
    // even when it is dashes, and a cleared INR leaves an empty piece.
    e.PillStrength = 5;
    e.WeekMg = QStringLiteral("---");
    e.Inr.clear();
    e.Lab = LabField(true, QStringLiteral("QUEST"), QStringLiteral("555-0101"),
                     QStringLiteral("555-0102"));
    e.VisitCode = 3;
    EXPECT_EQ(EntryLineText(e), u"01/04/27^^^QUEST|555-0101|555-0102^5^---^5|5|5|5|5|5|5^Call if "
                                u"bleeding^3270104.0930^101^A Fib^2.0-3.0^3");
    // With the first argument false, the lab name passed in is ignored.
    EXPECT_EQ(LabField(false, QStringLiteral("QUEST"), {}, {}), u"VOZA");
}

// The first and last cases set the complex, missed-visit and callback inputs as well, showing that
// a discharge or a temporary save overrides them. The temporary save also writes the initials in
// lower case.
TEST(FilingListTest, DispositionTexts) {
    const QDate draw(2027, 1, 4);
    const struct {
        bool Discharged;
        QString SaveMode;
        bool Complex;
        int VisitCode;
        QString NextDraw;
        bool Callback;
        QString Expected;
    } cases[] = {
        {true, SaveModes::Save, true, 3, QStringLiteral("01/04/27"), true,
         QStringLiteral("Patient d/c'd from clinic - AP")},
        {false, SaveModes::Save, false, 0, QStringLiteral("01/04/27"), false,
         QStringLiteral("Next draw: 01/04/27 -AP")},
        {false, SaveModes::Save, false, 1, QStringLiteral("01/04/27@10:30"), false,
         QStringLiteral("Next draw: 01/04/27@10:30 -AP")},
        {false, SaveModes::Save, true, 0, QStringLiteral("01/04/27"), true,
         QStringLiteral("COMPLEX PATIENT\r\nNext draw: 01/04/27\r\nCallback: 01/05/27 -AP")},
        {false, SaveModes::Save, false, 3, QStringLiteral("01/04/27"), false,
         QStringLiteral("Missed Appt; return: 01/04/27 -AP")},
        {false, SaveModes::TempSave, true, 3, QStringLiteral("01/04/27"), true,
         QStringLiteral("ENTRY IN PROGRESS - ap")},
    };
    for (const auto& c : cases) {
        TDisposition d;
        d.Discharged = c.Discharged;
        d.SaveMode = c.SaveMode;
        d.Complex = c.Complex;
        d.VisitCode = c.VisitCode;
        // Shown as given, including a time such as "@10:30"; the callback day is not worked out
        // from this text.
        d.NextDrawText = c.NextDraw;
        d.NextDayCallback = c.Callback;
        // The callback is the day after this date: 01/04/27 gives 01/05/27.
        d.DrawDate = draw;
        d.UserShortName = QStringLiteral("AP");
        EXPECT_EQ(DispositionText(d), c.Expected) << c.Expected.toStdString();
    }
}

TEST(FilingListTest, DispositionContinuesTheComments) {
    const QString disposition = QStringLiteral("Next draw: 01/04/27\r\nCallback: 01/05/27 -AP");
    // The closing line break does not produce a third, empty line.
    const QStringList two = CommentLines(QStringLiteral("Feels well.\r\nNo bleeding.\r\n"));
    EXPECT_EQ(two.size(), 2);
    // A disposition of several lines is split at its breaks, so each line gets its own subscript
    // when the comments are filed.
    const QStringList lines = WithDisposition(two, disposition);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Feels well."), QStringLiteral("No bleeding."),
                                  QStringLiteral("Next draw: 01/04/27"),
                                  QStringLiteral("Callback: 01/05/27 -AP")}));
    // With no comment text, an empty line still stands before the disposition.
    EXPECT_EQ(WithDisposition(CommentLines(QString()), QStringLiteral("Next draw: 01/04/27 -AP")),
              (QStringList{QString(), QStringLiteral("Next draw: 01/04/27 -AP")}));
    // A bare line feed splits as well, and a blank line inside the text is kept.
    EXPECT_EQ(CommentLines(QStringLiteral("a\n\nb")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}));
}

// Subscripts 0 to 4 are fixed. Subscript 5 counts the comments, which start at 6, and the letter
// lines come after them behind a count of their own. Four comments fill 6 to 9, so the letter
// count lands on 10.
TEST(FilingListTest, FilingListSubscriptsInOrder) {
    TFilingList f;
    f.PatientId = QStringLiteral("1001");
    f.EntryLine = QStringLiteral("ENTRY");
    f.SaveMode = SaveModes::Save;
    f.NoDrawDays = QStringLiteral("24");
    // Only the part before the semicolon is filed, as "512" in subscript 3.
    f.ClinicId = QStringLiteral("512;HALDEN ANTICOAG");
    f.Hct = QStringLiteral("38");
    f.HctDate = QStringLiteral("01/02/27");
    f.HctLab = QStringLiteral("QUEST");
    f.ComplicationCode = QStringLiteral("MB");
    f.ComplicationDate = QStringLiteral("01/01/27");
    f.ComplicationText = QStringLiteral("Nose bleed");
    f.Comments = {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("Next draw: x"),
                  QStringLiteral("Callback: y -AP")};
    f.LetterInstructions = {QStringLiteral("Take 1 tablet"), QStringLiteral("Return Monday")};
    const TListElements expected{
        {QStringLiteral("0"), QStringLiteral("1001")},
        {QStringLiteral("1"), QStringLiteral("ENTRY")},
        {QStringLiteral("2"), QStringLiteral("SAVE")},
        {QStringLiteral("3"), QStringLiteral("24^512^^38|01/02/27|QUEST")},
        {QStringLiteral("4"), QStringLiteral("MB|01/01/27^Nose bleed")},
        {QStringLiteral("5"), QStringLiteral("4")},
        {QStringLiteral("6"), QStringLiteral("c1")},
        {QStringLiteral("7"), QStringLiteral("c2")},
        {QStringLiteral("8"), QStringLiteral("Next draw: x")},
        {QStringLiteral("9"), QStringLiteral("Callback: y -AP")},
        {QStringLiteral("10"), QStringLiteral("2")},
        {QStringLiteral("11"), QStringLiteral("Take 1 tablet")},
        {QStringLiteral("12"), QStringLiteral("Return Monday")},
    };
    // The elements are compared as an ordered list of pairs, so a right subscript in the wrong
    // position fails too.
    EXPECT_EQ(FilingListElements(f), expected);

    // Only the value and the code are cleared; their dates, lab and text stay set, to show that
    // these are not filed on their own.
    f.Hct.clear();
    f.ComplicationCode.clear();
    // An empty string and "0" both stand for no restricted days and leave the first piece empty.
    for (const QString& none : {QString(), QStringLiteral("0")}) {
        f.NoDrawDays = none;
        EXPECT_EQ(RestrictionsAndHct(f), u"^512^^");
    }
    EXPECT_EQ(ComplicationItem(f), u"");
    f.LetterInstructions.clear();
    // Without letter lines the count is still filed, as "0", and closes the list.
    EXPECT_EQ(FilingListElements(f).last(),
              (QPair<QString, QString>{QStringLiteral("10"), QStringLiteral("0")}));
}

// The first flag decides whether the time is appended; the last one empties the text whatever the
// date and time.
TEST(FilingListTest, NextDrawTextCarriesTheTimeOnlyWhenTimesAreUsed) {
    const QDate draw(2027, 1, 4);
    EXPECT_EQ(NextDrawTextFor(draw, true, QStringLiteral("10:30"), false), u"01/04/27@10:30");
    EXPECT_EQ(NextDrawTextFor(draw, false, QStringLiteral("10:30"), false), u"01/04/27");
    EXPECT_EQ(NextDrawTextFor(draw, true, QStringLiteral("10:30"), true), u"");
}

// Runs both setters for each visit type. Not filing replaces the code with "0" and the location
// with the no-file one, while the category still follows the type.
TEST(FilingListTest, VisitTypeSetsCodeCategoryAndLocation) {
    TClinicConfiguration c;
    c.PhoneSimpleCode = QStringLiteral("99441");
    c.PhoneComplexCode = QStringLiteral("99442");
    c.InitialOfficeCode = QStringLiteral("99201");
    c.SubsequentOfficeCode = QStringLiteral("99211");
    c.OrientationClassCode = QStringLiteral("99078");
    c.LetterSentCode = QStringLiteral("99371");
    c.FaceToFaceLocation = QStringLiteral("F2F");
    c.PhoneLocation = QStringLiteral("PHONE");
    c.NoFileLocation = QStringLiteral("NOFILE");
    const struct {
        TVisitType Type;
        bool DoNotFile;
        const char* Code;
        const char* CategoryBySetVisitType; // from "A"
        const char* Location;
        // Differs from the other category for a sent letter: SetVisitType leaves "A", but
        // SetEClinic gives "T" along with the phone location.
        const char* CategoryBySetEClinic;
    } cases[] = {
        {TVisitType::PhoneSimple, false, "99441", "T", "PHONE", "T"},
        {TVisitType::PhoneComplex, false, "99442", "T", "PHONE", "T"},
        {TVisitType::InitialOffice, false, "99201", "A", "F2F", "A"},
        {TVisitType::SubsequentOffice, false, "99211", "A", "F2F", "A"},
        {TVisitType::OrientationClass, false, "99078", "A", "F2F", "A"},
        {TVisitType::LetterSent, false, "99371", "A", "PHONE", "T"},
        {TVisitType::None, false, "", "A", "F2F", "A"},
        {TVisitType::PhoneSimple, true, "0", "T", "NOFILE", "T"},
        {TVisitType::InitialOffice, true, "0", "A", "NOFILE", "A"},
    };
    for (const auto& k : cases) {
        TEncounterClass e;
        SetVisitType(e, k.Type, k.DoNotFile, c);
        EXPECT_EQ(e.VisitTypeCode, QString::fromLatin1(k.Code)) << k.Code;
        EXPECT_EQ(e.ServiceCategory, QString::fromLatin1(k.CategoryBySetVisitType)) << k.Code;
        // The location is left alone by SetVisitType and filled in only by SetEClinic.
        EXPECT_EQ(e.EncounterLocation, u"");
        // A value neither setter writes, so the check below proves that SetEClinic sets the
        // category in every case, where SetVisitType changes it only for the phone types.
        e.ServiceCategory = QStringLiteral("X");
        SetEClinic(e, k.Type, k.DoNotFile, c);
        EXPECT_EQ(e.EncounterLocation, QString::fromLatin1(k.Location)) << k.Code;
        EXPECT_EQ(e.ServiceCategory, QString::fromLatin1(k.CategoryBySetEClinic)) << k.Code;
    }
    // A telephone category stays when an office button is chosen later.
    TEncounterClass e;
    SetVisitType(e, TVisitType::PhoneSimple, false, c);
    SetVisitType(e, TVisitType::SubsequentOffice, false, c);
    EXPECT_EQ(e.ServiceCategory, u"T");
}

// The code grows with the delay: the planned day or earlier gives 0, one day late 1, three days
// late 2. Without an INR date or a planned draw there is no code, which is not the same as 0.
TEST(FilingListTest, VisitCodeFromTheDaysAfterThePlannedDraw) {
    // The time after the @ must not disturb the reading of the date.
    const QString planned = QStringLiteral("01/04/27@10:30 AM");
    const struct {
        const char* Inr;
        std::optional<int> Code;
    } cases[] = {
        {"01/04/27", 0}, {"01/05/27", 1}, {"01/07/27", 2}, {"01/02/27", 0}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisitCodeForInrDate(QString::fromLatin1(c.Inr), planned), c.Code) << c.Inr;
    EXPECT_EQ(VisitCodeForInrDate(QStringLiteral("01/05/27"), QString()), std::nullopt);
}

// The prompts are scripted in the order of the three checks below: Saturday No, Sunday No,
// Saturday Yes.
TEST(DrawDateTest, WeekendAnsweredNoMovesToMonday) {
    const QDate saturday(2027, 1, 2), sunday(2027, 1, 3), monday(2027, 1, 4);
    TTestMessageBoxes boxes;
    boxes.Expect(DrawDateText::SaturdayCaption, DrawDateText::Saturday,
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
    boxes.Expect(DrawDateText::SundayCaption, DrawDateText::Sunday,
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
    boxes.Expect(DrawDateText::SaturdayCaption, DrawDateText::Saturday,
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdYes);
    // No moves Saturday on by two days and Sunday by one, both to Monday 4 January; Yes keeps the
    // weekend day.
    const TDrawDayCheck sat = CheckDrawDay(saturday, false, QString());
    EXPECT_EQ(sat.Date, monday);
    EXPECT_TRUE(sat.MayStay);
    EXPECT_EQ(CheckDrawDay(sunday, false, QString()).Date, monday);
    EXPECT_EQ(CheckDrawDay(saturday, false, QString()).Date, saturday);
    boxes.Verify();
}

TEST(DrawDateTest, NoDrawDayIsRefusedOnlyWhileRestrictionsShow) {
    const QDate wednesday(2027, 1, 6), sunday(2027, 1, 3);
    TTestMessageBoxes boxes;
    boxes.Expect(DrawDateText::NoDrawDayCaption, DrawDateText::NoDrawDay,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    // Days are digits counted from Monday as 1, so "3" bars this Wednesday. The next two calls
    // pass without a prompt: one has restrictions switched off, the other's "125" does not contain
    // 3.
    EXPECT_FALSE(CheckDrawDay(wednesday, true, QStringLiteral("3")).MayStay);
    EXPECT_TRUE(CheckDrawDay(wednesday, false, QStringLiteral("3")).MayStay);
    EXPECT_TRUE(CheckDrawDay(wednesday, true, QStringLiteral("125")).MayStay);
    // The Monday a Sunday moves to is checked as well.
    boxes.Expect(DrawDateText::SundayCaption, DrawDateText::Sunday,
                 MsgBox::IconQuestion | MsgBox::YesNo, MsgBox::IdNo);
    boxes.Expect(DrawDateText::NoDrawDayCaption, DrawDateText::NoDrawDay,
                 MsgBox::IconWarning | MsgBox::Ok, MsgBox::IdOk);
    const TDrawDayCheck moved = CheckDrawDay(sunday, true, QStringLiteral("1"));
    // A refusal still returns the date that was refused, here the Monday barred by "1".
    EXPECT_EQ(moved.Date, QDate(2027, 1, 4));
    EXPECT_FALSE(moved.MayStay);
    boxes.Verify();
}

TEST(DrawDateTest, PlusDaysAndTheRefusedDate) {
    const QDate today(2027, 1, 4);
    // The base date is already past, but 14 days on gives 15 January, after today, so it is used.
    EXPECT_EQ(PlusDays(QStringLiteral("01/01/27"), 14, today), QDate(2027, 1, 15));
    // An empty base counts from today: 4 January plus 28 days is 1 February.
    EXPECT_EQ(PlusDays(QString(), 28, today), QDate(2027, 2, 1));
    // Fourteen days from 11/01/26 would be 11/15/26, already past, so the days are counted from
    // today instead.
    EXPECT_EQ(PlusDays(QStringLiteral("11/01/26"), 14, today), QDate(2027, 1, 18));
    // The time after the @ is dropped and a four-digit year is read; an empty text falls back to
    // today.
    EXPECT_EQ(RefusedDrawDate(QStringLiteral("01/11/2027@10:30 AM"), today), QDate(2027, 1, 11));
    EXPECT_EQ(RefusedDrawDate(QString(), today), today);
}

// 7:00 is accepted and 18:00 is not. A refused time is replaced by the last one kept, with SetBack
// telling the caller; 17:59:30 only loses its seconds, which does not count as set back.
TEST(DrawDateTest, AppointmentTimeKeepsToSevenUntilSix) {
    const QTime last(9, 15);
    const struct {
        QTime Chosen;
        QTime Kept;
        bool SetBack;
    } cases[] = {
        {QTime(18, 0), last, true},
        {QTime(6, 59), last, true},
        {QTime(7, 0), QTime(7, 0), false},
        {QTime(17, 59, 30), QTime(17, 59), false},
        {QTime(10, 30), QTime(10, 30), false},
    };
    for (const auto& c : cases) {
        const TAppointmentTime t = AcceptAppointmentTime(c.Chosen, last);
        EXPECT_EQ(t.Time, c.Kept) << c.Chosen.toString().toStdString();
        EXPECT_EQ(t.SetBack, c.SetBack);
    }
    EXPECT_EQ(AcceptAppointmentTime(QTime(10, 30), last).Text(), u"10:30");
}

TEST(DrawDateTest, RestrictionDigitsAndLabel) {
    // The flags run Monday to Friday, so the second and fourth give "24".
    EXPECT_EQ(NoDrawDaysFrom({false, true, false, true, false}), u"24");
    EXPECT_EQ(NoDrawDaysFrom({}), u"");
    // Tuesday to Friday bring their own leading space, so the label starts with one when Monday is
    // not restricted.
    EXPECT_EQ(NoDrawLabelText(QStringLiteral("24")), u" Tues Thurs");
    EXPECT_EQ(NoDrawLabelText(QStringLiteral("12345")), u"Mon Tues Wed Thurs Fri");
}

} // namespace
