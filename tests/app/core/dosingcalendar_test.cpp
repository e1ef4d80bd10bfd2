// The dosing calendar: a cell a day from the letter's date to the draw with that weekday's dose,
// hold days and the adjustment dose, its check, its lines for the report; the colour table.
// And the check on every demo patient's schedule at each of the nine strengths, from the real
// halden-server's demo clinic.

#include "demoserversuite.h"
#include "dosingcalendar.h"
#include "kxnet.h"
#include "letterparams.h"
#include "rpcbroker.h"
#include "scheduledisplay.h"
#include "startup.h"
#include "tabletcolours.h"
#include "testboxes.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The tests build a calendar from a small input record, read its cells and pass them to
// CalendarFault, which returns an empty text when tablets times strength match the milligrams.
// Fixed dates and doses pin the cell texts, the report lines and the limits, and short table texts
// pin the colour parser. The last test takes its doses from patient records read through a running
// server, so startup must succeed and the record must be read before a schedule is used.
const QDate kMonday(2026, 12, 21);

// The dose lists run from Sunday, so index 1 is Monday's 1.5 tablets and index 3 is Wednesday's 0.
// Milligrams are tablets times 5 throughout, so a test that changes only one of the lists or the
// strength makes the two disagree.
TCalendarInput Input() {
    TCalendarInput in;
    in.From = kMonday;
    in.To = kMonday.addDays(7);
    in.DayTablets = {QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("1"),
                     QStringLiteral("0"), QStringLiteral("1"),   QStringLiteral("1.5"),
                     QStringLiteral("1")};
    in.DayMg = {QStringLiteral("5"), QStringLiteral("7.5"), QStringLiteral("5"),
                QStringLiteral("0"), QStringLiteral("5"),   QStringLiteral("7.5"),
                QStringLiteral("5")};
    in.Strength = 5;
    return in;
}

TEST(DosingCalendarTest, ACellADayToTheDrawWithThatWeekdaysDose) {
    const QList<TCalendarCell> cells = BuildDosingCalendar(Input());
    // Both ends count: Monday to the next Monday is 7 days apart but gives 8 cells, and index 7 is
    // the draw.
    ASSERT_EQ(cells.size(), 8);
    EXPECT_EQ(cells[0].Day, kMonday);
    EXPECT_EQ(cells[0].FirstText(), QString::fromUtf8("1½ tablets"));
    EXPECT_EQ(cells[0].SecondText(), u"= 7.5 mg");
    EXPECT_EQ(cells[1].FirstText(), u"1 tablet");
    EXPECT_TRUE(cells[2].Hold); // Wednesday has no warfarin in the schedule
    EXPECT_EQ(cells[2].FirstText(), u"NO warfarin");
    EXPECT_TRUE(cells[7].DrawDay);
    EXPECT_FALSE(cells[6].DrawDay);
    EXPECT_EQ(CalendarFault(cells, 5), QString());
}

TEST(DosingCalendarTest, HoldDaysAndTheAdjustmentDose) {
    TCalendarInput hold = Input();
    hold.HoldDays = 2;
    const QList<TCalendarCell> held = BuildDosingCalendar(hold);
    EXPECT_TRUE(held[0].Hold && held[1].Hold);
    // Index 2 would prove nothing here, as Wednesday is a hold day by its zero dose. Thursday is
    // the first day that shows the hold has ended.
    EXPECT_FALSE(held[3].Hold);
    EXPECT_EQ(held[0].FirstText(), u"NO warfarin");
    TCalendarInput take = Input();
    take.TakeTablets = QStringLiteral("2.5");
    const QList<TCalendarCell> taken = BuildDosingCalendar(take);
    EXPECT_EQ(taken[0].TabletsText, QString::fromUtf8("2½"));
    // The adjustment replaces the first day's dose in both units, 2.5 x 5 = 12.5, and Tuesday is
    // back at the schedule's 5 mg.
    EXPECT_EQ(taken[0].MgText, u"12.5");
    EXPECT_EQ(taken[1].MgText, u"5");
    EXPECT_EQ(CalendarFault(taken, 5), QString());
}

TEST(DosingCalendarTest, NoCalendarWithoutAFutureDrawOrForAFarOne) {
    TCalendarInput in = Input();
    in.To = in.From;
    EXPECT_TRUE(BuildDosingCalendar(in).isEmpty());
    // As both ends count, this range would need MostDays + 1 cells, one more than the name allows.
    in.To = in.From.addDays(CalendarText::MostDays);
    EXPECT_TRUE(BuildDosingCalendar(in).isEmpty());
}

TEST(DosingCalendarTest, TheCheckFindsCellsThatDoNotAddUp) {
    const struct {
        const char* Tablets;
        const char* Mg;
        const char* Fault;
    } cases[] = {{"1.5", "7.5", ""},
                 {"1.67", "5", ""} /* 3 mg: 1.67 as the table prints it */,
                 {"1", "7.5", "are not"},
                 {"0", "5", "milligrams without tablets"},
                 {"1", "0", "tablets without"}};
    for (const auto& c : cases) {
        TCalendarInput in = Input();
        // Only the 1.67 row uses 3 mg tablets: 1.67 x 3 = 5.01, which the check must accept as 5
        // after rounding. At 5 mg the same row would give 8.35 and fail.
        in.Strength =
            QString::fromLatin1(c.Mg) == u"5" && QString::fromLatin1(c.Tablets) == u"1.67" ? 3 : 5;
        // All weekdays get the same pair, so the result doesn't depend on which day the range
        // starts.
        in.DayTablets.fill(QString::fromLatin1(c.Tablets));
        in.DayMg.fill(QString::fromLatin1(c.Mg));
        const QString fault = CalendarFault(BuildDosingCalendar(in), in.Strength);
        // An empty expectation needs its own branch, because contains() is true for an empty text
        // whatever the fault says.
        if (*c.Fault == 0)
            EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
        else
            EXPECT_TRUE(fault.contains(QString::fromLatin1(c.Fault)))
                << c.Tablets << " " << fault.toStdString();
    }
}

TEST(DosingCalendarTest, LinesForTheReport) {
    TCalendarInput in = Input();
    // Three days are enough to cover a half tablet, a whole one, and a draw that falls on a hold
    // day. That last line has an empty milligram entry but keeps the colour.
    in.To = kMonday.addDays(2);
    const QString lines = CalendarLines(BuildDosingCalendar(in), QStringLiteral("#ffcc99"));
    EXPECT_EQ(lines, QString::fromUtf8("2026-12-21^1.5^1½ tablets^= 7.5 mg^#ffcc99^^\r\n"
                                       "2026-12-22^1^1 tablet^= 5 mg^#ffcc99^^\r\n"
                                       "2026-12-23^0^NO warfarin^^#ffcc99^draw^INR test"));
}

TEST(TabletColoursTest, TheShippedTableHasTheNineStrengths) {
    QString fault;
    const auto table = TTabletColours::Read(
        QStringLiteral(PELLINOR_REPORT_TEMPLATES "/tablet-colours.txt"), &fault);
    // A fatal check, since the lines below dereference the table.
    ASSERT_TRUE(table) << fault.toStdString();
    EXPECT_EQ(table->Items().size(), 9);
    EXPECT_EQ(table->ColourFor(5), u"#ffcc99");
    EXPECT_EQ(table->ColourFor(7.5), u"#f2e05c");
    // A strength missing from the table gives the Unlisted colour and not an empty text.
    EXPECT_EQ(table->ColourFor(12), TTabletColours::Unlisted);
}

TEST(TabletColoursTest, ABadLineIsNamed) {
    const struct {
        const char* Text;
        const char* Fault;
    } cases[] = {{"5 peach #ffcc99\n5 peach\n", "t.txt, line 2: three entries"},
                 {"# strengths\nfive peach #ffcc99\n", "t.txt, line 2: \"five\" is not a strength"},
                 {"5 peach ffcc99\n", "t.txt, line 1: \"ffcc99\" is not a colour"},
                 {"-1 peach #ffcc99\n", "line 1: \"-1\" is not a strength"}};
    for (const auto& c : cases) {
        QString fault;
        EXPECT_FALSE(
            TTabletColours::Parse(QStringLiteral("t.txt"), QString::fromUtf8(c.Text), &fault));
        EXPECT_TRUE(fault.startsWith(QString::fromUtf8(c.Fault)) ||
                    fault.contains(QString::fromUtf8(c.Fault)))
            << fault.toStdString();
    }
}

// Every demo patient whose record loads, at each strength warfarin comes in: the schedule as the
// day fields show it (milligrams kept, tablets following the strength) gives a calendar whose
// every cell's tablets times the strength are that weekday's milligrams.
class DemoCalendarTest : public TDemoServerSuite {
protected:
    // Closes the call layer once more after the test, whichever way its body ended.
    void TearDown() override { ShutdownCallLayer(); }
};

TEST_F(DemoCalendarTest, EveryDemoPatientAtEveryStrength) {
    const double strengths[] = {1, 2, 2.5, 3, 4, 5, 6, 7.5, 10};
    int checked = 0;
    for (const char* patient : {"1001", "1002", "1003", "1004", "1005"}) {
        // The patients' own boxes (bad address, new patient) are answered with their first
        // button; they are not what this test is about.
        TMessageBoxScript boxes([](const QString&) {});
        TPatientSession session;
        TStartupHooks hooks;
        // Empty hooks keep startup from running a real timeout timer during the test.
        hooks.StartTimeoutTimer = [] {};
        hooks.SetTimeoutInterval = [](int) {};
        ProvideBroker().AccessVerifyCodes = QStringLiteral("PLN1DEMO;PLN1DEMO!!");
        TStartup startup(session, hooks);
        const bool started = startup.Run({QStringLiteral("S=127.0.0.1"),
                                          QStringLiteral("P=") + QString::number(FServer->Port()),
                                          QStringLiteral("D=") + QString::fromLatin1(patient)});
        // Closed before the next patient's startup, and before the fatal check below could leave
        // the loop. The schedule is read from the session, which outlives the connection.
        ShutdownCallLayer();
        if (!started || !session.RecordRead) continue; // the patient ends the run (new, discharged)
        TScheduleFields fields = TScheduleDisplay::Start(session.HandOver.Schedule);
        for (const double strength : strengths) {
            fields.PillStrength = float(strength);
            // Tablets are worked out afresh from the kept milligrams at each strength, so rounding
            // doesn't build up: 5 mg is 1.67 tablets of 3 mg, then 1.25 of 4 mg.
            TScheduleDisplay::MgToTablets(fields);
            TCalendarInput in;
            in.From = kMonday;
            // 28 cells cover each weekday four times.
            in.To = kMonday.addDays(27);
            in.DayTablets = fields.DayTablets;
            in.DayMg = fields.DayMg;
            in.Strength = strength;
            const QList<TCalendarCell> cells = BuildDosingCalendar(in);
            ASSERT_EQ(cells.size(), 28);
            EXPECT_EQ(CalendarFault(cells, strength), QString())
                << patient << " at " << strength << " mg: " << fields.DayMg[0].toStdString();
            // Catches a dose that turned into zero tablets without the day being marked as a hold.
            for (const TCalendarCell& c : cells)
                EXPECT_FALSE(!c.Hold && c.TabletsText == u"0") << patient << " " << strength;
            ++checked;
        }
    }
    // Guards against an empty pass: patients that don't load are skipped above, so without a
    // minimum the test could succeed having checked nothing.
    EXPECT_GE(checked, 3 * 9) << "at least three demo patients load";
}

} // namespace
