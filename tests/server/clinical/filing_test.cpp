// Filing a visit against a real halden-server with the demo clinic: what "KXPL1 COMPTEST" files
// is what the flowsheet, the results, the record and the chart figures read back, a list that
// does not read writes nothing, and a filed visit survives a restart. Also the new patient,
// the erase of pending follow-ups, lab orders and the co-signer lists.

#include "clinical.h"
#include "clinical_client.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "store.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using TList = std::vector<std::pair<QString, QString>>;

// Pieces count from 1, as in the line formats used here: PieceOf("50^2", 2) gives "2". A piece
// past the end comes back as an empty string, so a check against QString() holds for an empty
// field and also for a line too short to have it.
QString PieceOf(const QString& line, int n, QChar delimiter = QLatin1Char('^')) {
    return line.section(delimiter, n - 1, n - 1);
}

// Month and day are zero-padded, as in 03/16/2026. The server returns these dates as text, and the
// tests compare them character by character.
QString DateText(const QDate& d) {
    return d.toString(QStringLiteral("MM/dd/yyyy"));
}

// Reads the clock at each call, so filed and expected values rest on both falling on the same
// calendar day.
QString Today() {
    return DateText(QDate::currentDate());
}

// The year is written as years since 1700 in three digits, then month and day in two each: March
// 16, 2026 becomes 326, 03, 16, so "3260316". The fixed width lets such days be compared and
// sorted as text up to the year 2699. A time follows after a point, as in ".1015".
QString ServerDay(const QDate& d) {
    return QStringLiteral("%1%2%3")
        .arg(d.year() - 1700, 3, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// The 13 fields of the entry line, as the workstation fills them.
struct TEntryLine {
    QString InrDate = Today();
    QString Inr = QStringLiteral("2.4");
    QString Lab = QStringLiteral("VOZA");
    QString Strength = QStringLiteral("5");
    QString WeeklyMg = QStringLiteral("35");
    // One dose for each of seven days, separated by bars. The defaults agree with each other:
    // seven times 5 is the 35 in WeeklyMg. A list of six is refused.
    QString DailyMg = QStringLiteral("5|5|5|5|5|5|5");
    QString Notice = QStringLiteral("Phone");
    // Today at 10:15, in the server's form of date, point and time. The appointment test replaces
    // it with the value the server matched to the booked visit.
    QString Encounter = ServerDay(QDate::currentDate()) + QStringLiteral(".1015");
    QString Indication = QStringLiteral("DVT");
    QString Goal = QStringLiteral("2.0-3.0");
    QString VisitCode = QStringLiteral("0");
    // Position is the only thing that names a field, so the order here is the format. Piece 2 goes
    // out empty, and the flowsheet returns the entry's number there. Piece 10 goes out as user
    // number 101 and comes back as the name PRAXIS,ANNA. The empty second piece must stay, or
    // everything after it moves up by one.
    QString Text() const {
        return QStringList{InrDate,    QString(), Inr,      Lab,       Strength,
                           WeeklyMg,   DailyMg,   Notice,   Encounter, QStringLiteral("101"),
                           Indication, Goal,      VisitCode}
            .join(QLatin1Char('^'));
    }
};

// The default values form a list the server accepts for a patient with a record, so a test states
// just what it changes. The patient must already be in the clinic's database, which 1002 is not
// until "KXPL1 PTENTER" has run.
struct TFilingList {
    QString Patient = QStringLiteral("1002");
    TEntryLine Entry;
    QString Mode = QStringLiteral("SAVE");
    // Piece 1 holds the no-draw days, piece 2 the clinic number and piece 4 an HCT as value, date
    // and lab separated by bars. The default names clinic 512 and leaves the others empty.
    QString ClinicElement = QStringLiteral("^512^^");
    // Empty for none. Otherwise the first piece is a code and a date separated by a bar, and the
    // pieces after it are the texts, as in "1|date^C:x".
    QString Complication;
    QStringList Comments{QStringLiteral("Doing well."),
                         QStringLiteral("Next draw: ") +
                             DateText(QDate::currentDate().addDays(14)) + QStringLiteral(" -AP")};
    QStringList Letter;
    // Elements 0 to 4 are single values, element 5 is the number of comment lines, and the
    // comments start at 6. The letter's line count and its lines follow. With the defaults,
    // element 5 is "2", the comments are 6 and 7, and element 8 is "0", nine elements in all. Both
    // counts come from the lists, so they agree with what is sent until a test changes an element
    // by hand.
    TList Elements() const {
        QStringList values{Patient,       Entry.Text(), Mode,
                           ClinicElement, Complication, QString::number(Comments.size())};
        values << Comments << QString::number(Letter.size()) << Letter;
        TList list;
        // Subscripts are taken from the position, so they run from 0 without a gap. The refusal
        // cases break this afterwards, on the finished list.
        for (qsizetype i = 0; i < values.size(); ++i)
            list.push_back({QString::number(i), values[i]});
        return list;
    }
};

// One flowsheet entry taken out of the flat reply: its own line with the counts still in front,
// then the lines that those counts cover.
struct TWalkedEntry {
    QString Line;
    QStringList Comments, Complications;
};

// An entry line starts with "comments,complications|date", and the lines it counts follow
// directly. For "2,1|..." the next two lines are comments, the one after is a complication, and
// the walk moves on by 4. A count that is not a number reads as 0, and mid() stops at the end of
// the list, so a reply that is too short gives short lists instead of reading past the end.
std::vector<TWalkedEntry> Walk(const QStringList& lines) {
    std::vector<TWalkedEntry> entries;
    for (qsizetype k = 0; k < lines.size();) {
        const QString counts = PieceOf(lines[k], 1).section(QLatin1Char('|'), 0, 0);
        const int m = counts.section(QLatin1Char(','), 0, 0).toInt();
        const int c = counts.section(QLatin1Char(','), 1, 1).toInt();
        entries.push_back({lines[k], lines.mid(k + 1, m), lines.mid(k + 1 + m, c)});
        k += 1 + m + c;
    }
    return entries;
}

// GoogleTest builds a new fixture for each test, so each one starts a demo server of its own and
// signs in afresh. What one test files does not reach the next, and a test has to set up any
// record it needs itself.
class FilingTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies can use FServer and
    // FClient without checking them again.
    void SetUp() override {
        FServer = StartDemoServer();
        ASSERT_TRUE(FServer) << "the server did not start";
        FClient = Client("PLN1DEMO");
        ASSERT_TRUE(FClient->Ready);
    }
    // The second sign-in text is the access code with "!!" added. The connection may have failed,
    // so callers check Ready before the first call. The port is asked for anew each time, which
    // matters after a restart.
    std::unique_ptr<TClinicalClient> Client(const char* access) {
        const QString a = QString::fromLatin1(access);
        return std::make_unique<TClinicalClient>(FServer->Port(), a, a + QStringLiteral("!!"));
    }
    // Goes through whatever FClient currently holds. After a restart the test replaces FClient,
    // and Call, File, Record and Snapshot then use the new connection.
    QStringList Call(const char* name, const QStringList& literals = {}) {
        return FClient->Call(QString::fromLatin1(name), literals);
    }
    // An accepted list answers with the single line "1". A refused one raises EBrokerError instead
    // of giving an answer, so the two outcomes are tested in different ways.
    QStringList File(const TList& list) {
        return FClient->CallList(QStringLiteral("KXPL1 COMPTEST"), list);
    }
    // The record is the fourth line of the reply. With fewer lines value(3) gives an empty string,
    // so a lost reply shows up as a failed comparison and not as a crash. The tests read piece 13,
    // the entry status, and piece 21, the no-draw days.
    QString Record(const QString& patient) {
        return Call("KXPL1 ACDATA", {patient, ServerDay(QDate::currentDate())}).value(3);
    }
    // What a restart or a refusal must leave as it was.
    QStringList Snapshot(const QString& patient) {
        // Six replies joined in a fixed order, so one comparison notices a changed, missing, added
        // or reordered line in any of them. Letter lines, appointments and orders are checked
        // through the store instead.
        QStringList all;
        for (const char* name : {"KXPL1 FLOWTT", "KXPL INR", "KXPL HCT"})
            all << Call(name, {patient});
        all << Record(patient) << Call("KXPL1 PCGOAL", {patient, QString()})
            << Call("KXPL2 SHOWRATE", {patient});
        return all;
    }
    // The header the workstation files just before the entry.
    void FileHeader(const QString& patient, const QString& nextDraw) {
        // Twenty pieces identified by position alone, so the empty ones must stay. Piece 4 is the
        // next draw, which may carry a time, as in "@10:30 AM"; the appointment test relies on the
        // server booking it.
        const QString main = QStringList{patient,
                                         QStringLiteral("2.0-3.0"),
                                         QStringLiteral("DVT=I82.409"),
                                         nextDraw,
                                         Today(),
                                         QStringLiteral("Indefinite"),
                                         QString(),
                                         QStringLiteral("Y"),
                                         QString(),
                                         QStringLiteral("0"),
                                         QStringLiteral("0"),
                                         QStringLiteral("0"),
                                         QString(),
                                         QStringLiteral("0"),
                                         QString(),
                                         QStringLiteral("101"),
                                         QString(),
                                         QString(),
                                         QStringLiteral("0"),
                                         QStringLiteral("0")}
                                 .join(QLatin1Char('^'));
        // Unlike the filing list, this one skips subscripts: 0, 1 and 8. A failed ASSERT leaves
        // just this helper, so the calling test records the failure and still runs on.
        ASSERT_EQ(FClient->CallList(QStringLiteral("KXPL1 ADDTOP"),
                                    {{QStringLiteral("0"), patient},
                                     {QStringLiteral("1"), main},
                                     {QStringLiteral("8"), QStringLiteral("512")}}),
                  QStringList{QStringLiteral("1")});
    }
    // Declared before the client so that it is destroyed after it: members go in reverse order,
    // and the connection is closed before its server goes away.
    std::unique_ptr<THaldenServerProcess> FServer;
    std::unique_ptr<TClinicalClient> FClient;
};

// The figures are running totals for one patient after all cases so far, not the effect of this
// case alone. Adding, removing or moving a case changes the expected values of those after it.
struct TFilingCase {
    const char* Name;
    TFilingList List;
    size_t Entries;     // flowsheet entries afterwards
    QString Status;     // the record's entry status afterwards
    QString LatestInr;  // "KXPL INR" line 1 piece 1
    qsizetype InrCount; // "KXPL INR" lines
    // Both read as percent^count. "67^3" is two of three, rounded to the whole percent.
    QString PercentInGoal, ShowRate;
    QStringList Complications;
};

// Starts from a fresh set of defaults each time, so a change made for one case does not carry over
// into the next.
TFilingList With(const std::function<void(TFilingList&)>& change) {
    TFilingList list;
    change(list);
    return list;
}

// Files nine lists for one patient and reads back the flowsheet, record, INR list and both
// percentages after each. The cases depend on their order: the second leaves an entry in progress,
// and the third must find it.
TEST_F(FilingTest, EachFilingReadsBackAsTheWorkstationFiledIt) {
    const QString complicationDay = DateText(QDate::currentDate().addDays(-2));
    const QString outsideLab = QStringLiteral("PINE RIDGE HOSPITAL|207-555-0160|207-555-0161");
    // The goal is 2.0-3.0. In-goal figures go 2.4 yes (100^1), 3.1 no (50^2), >8 no (33^3), 2.5
    // yes (50^4), 2.0 yes (60^5), 2.8 yes (67^6), 2.2 yes (71^7). The show rate counts completed
    // entries: visit codes 0 and 1 count as shown, 2 and 3 add to the total alone, so the missed
    // visit gives 67^3 and the outside lab 50^4.
    const TFilingCase cases[] = {
        {"a plain save",
         With([](TFilingList& l) { l.ClinicElement = QStringLiteral("24^512^^"); }),
         1,
         QString(),
         QStringLiteral("2.4"),
         1,
         QStringLiteral("100^1"),
         QStringLiteral("100^1"),
         {}},
        {"a temporary save",
         With([](TFilingList& l) {
             // The entry and its INR of 3.6 are readable at once, but both percentages stay at
             // 100^1: an entry in progress is not counted until it is completed.
             l.Mode = QStringLiteral("TEMPSAVE");
             l.Entry.Inr = QStringLiteral("3.6");
             l.Comments = QStringList{QString(), QStringLiteral("ENTRY IN PROGRESS - ap")};
         }),
         2,
         QStringLiteral("TEMPSAVE"),
         QStringLiteral("3.6"),
         2,
         QStringLiteral("100^1"),
         QStringLiteral("100^1"),
         {}},
        {"its completion replaces it",
         With([](TFilingList& l) {
             // The mode is back to the default SAVE. Entries and INR lines both stay at 2, since
             // 3.1 takes the place of 3.6, and now the visit enters the percentages.
             l.Entry.Inr = QStringLiteral("3.1");
             l.Entry.VisitCode = QStringLiteral("1");
         }),
         2,
         QString(),
         QStringLiteral("3.1"),
         2,
         QStringLiteral("50^2"),
         QStringLiteral("100^2"),
         {}},
        {"a missed appointment",
         With([](TFilingList& l) {
             // No INR was drawn, so the flowsheet gains an entry while the INR list and the
             // in-goal figure stay as they were.
             l.Entry.Inr.clear();
             l.Entry.Lab.clear();
             l.Entry.Notice = QStringLiteral("Letter");
             l.Entry.VisitCode = QStringLiteral("3");
             l.Comments = QStringList{QString(), QStringLiteral("Missed Appt; return: ") +
                                                     DateText(QDate::currentDate().addDays(7)) +
                                                     QStringLiteral(" -AP")};
         }),
         3,
         QString(),
         QStringLiteral("3.1"),
         2,
         QStringLiteral("50^2"),
         QStringLiteral("67^3"),
         {}},
        {"an outside lab",
         With([&](TFilingList& l) {
             // The sign must come before the number; "8>" is refused elsewhere. The result counts
             // in the in-goal figure, yet the INR list keeps its two lines with 3.1 on top. It is
             // read back through "KXPL1 OUTINR" after the loop.
             l.Entry.Inr = QStringLiteral(">8");
             l.Entry.Lab = outsideLab;
             l.Entry.VisitCode = QStringLiteral("2");
         }),
         4,
         QString(),
         QStringLiteral("3.1"),
         2,
         QStringLiteral("33^3"),
         QStringLiteral("50^4"),
         {}},
        {"an HCT",
         With([](TFilingList& l) {
             // The HCT travels in piece 4 of the clinic element, not in the entry line, so it is
             // checked after the loop through its own call.
             l.Entry.Inr = QStringLiteral("2.5");
             l.ClinicElement = QStringLiteral("^512^^38.5|") + Today() + QStringLiteral("|VOZA");
         }),
         5,
         QString(),
         QStringLiteral("2.5"),
         3,
         QStringLiteral("50^4"),
         QStringLiteral("60^5"),
         {}},
        {"a complication",
         With([&](TFilingList& l) {
             // 2.0 is the lower edge of the goal and counts as in range: three of five, 60^5. The
             // complication's date is put in front of each text, giving two lines, and the closing
             // caret adds no third, empty one.
             l.Entry.Inr = QStringLiteral("2.0");
             l.Complication = QStringLiteral("110|") + complicationDay +
                              QStringLiteral("^MB:Death^C:Nosebleed at home^");
         }),
         6,
         QString(),
         QStringLiteral("2.0"),
         4,
         QStringLiteral("60^5"),
         QStringLiteral("67^6"),
         {complicationDay + QStringLiteral(" - MB:Death"),
          complicationDay + QStringLiteral(" - C:Nosebleed at home")}},
        {"letter instructions",
         With([](TFilingList& l) {
             // The comments expected from the flowsheet are the same two as by default: letter
             // lines are not among them. They are looked up in the store at the end.
             l.Entry.Inr = QStringLiteral("2.8");
             l.Letter = QStringList{QStringLiteral("Take 1 tablet every day."),
                                    QStringLiteral("Call if you notice bleeding.")};
         }),
         7,
         QString(),
         QStringLiteral("2.8"),
         5,
         QStringLiteral("67^6"),
         QStringLiteral("71^7"),
         {}},
        {"the weekly dose not recorded",
         With([](TFilingList& l) {
             // Three dashes are accepted as a dose not recorded and come back unchanged, whereas a
             // word such as "lots" is refused.
             l.Entry.Inr = QStringLiteral("2.2");
             l.Entry.WeeklyMg = QStringLiteral("---");
         }),
         8,
         QString(),
         QStringLiteral("2.2"),
         6,
         QStringLiteral("71^7"),
         QStringLiteral("75^8"),
         {}},
    };
    // Has to come first: a filing for a patient without a record in the clinic's database is
    // refused.
    ASSERT_EQ(Call("KXPL1 PTENTER", {QStringLiteral("1002")}), QStringList{QStringLiteral("1")});
    FileHeader(QStringLiteral("1002"), DateText(QDate::currentDate().addDays(14)));
    QString inProgressNumber;
    for (const TFilingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // ASSERT rather than EXPECT, because the totals of the later cases would all be off once
        // one filing is lost.
        ASSERT_EQ(File(c.List.Elements()), QStringList{QStringLiteral("1")});
        const auto entries = Walk(Call("KXPL1 FLOWTT", {QStringLiteral("1002")}));
        ASSERT_EQ(entries.size(), c.Entries);
        // The flowsheet runs oldest to newest, so the entry just filed is at the end. The size
        // check above ensures there is one, as no case expects zero entries.
        const TWalkedEntry& last = entries.back();
        const TEntryLine& e = c.List.Entry;
        EXPECT_EQ(PieceOf(last.Line, 1).section(QLatin1Char('|'), 1), e.InrDate);
        // The comparison starts at the third piece because the first two are the server's own: the
        // counts with the date, and the entry number. The user number that was sent is expected
        // back as a name.
        EXPECT_EQ(
            last.Line.section(QLatin1Char('^'), 2),
            QStringList({e.Inr, e.Lab, e.Strength, e.WeeklyMg, e.DailyMg, e.Notice, e.Encounter,
                         QStringLiteral("PRAXIS,ANNA"), e.Indication, e.Goal, e.VisitCode})
                .join(QLatin1Char('^')));
        EXPECT_EQ(last.Comments, c.List.Comments);
        EXPECT_EQ(last.Complications, c.Complications);
        if (c.List.Mode == QLatin1String("TEMPSAVE")) inProgressNumber = PieceOf(last.Line, 2);
        if (QLatin1String(c.Name) == QLatin1String("its completion replaces it")) {
            EXPECT_EQ(PieceOf(last.Line, 2), inProgressNumber) << "the entry keeps its number";
        }

        const QString record = Record(QStringLiteral("1002"));
        EXPECT_EQ(PieceOf(record, 13), c.Status);
        // Each filing replaces the days. The first case sets "24", and the second, sent with an
        // empty piece, must leave them empty again.
        EXPECT_EQ(PieceOf(record, 21), PieceOf(c.List.ClinicElement, 1)) << "no-draw days";
        const QStringList inrs = Call("KXPL INR", {QStringLiteral("1002")});
        EXPECT_EQ(inrs.size(), c.InrCount);
        // This list runs the other way from the flowsheet: its newest result is the first line.
        EXPECT_EQ(PieceOf(inrs.value(0), 1), c.LatestInr);
        EXPECT_EQ(PieceOf(inrs.value(0), 3), Today());
        EXPECT_EQ(Call("KXPL1 PCGOAL", {QStringLiteral("1002"), QString()}),
                  QStringList{c.PercentInGoal});
        EXPECT_EQ(Call("KXPL2 SHOWRATE", {QStringLiteral("1002")}), QStringList{c.ShowRate});
    }
    // Filed as value, date and lab, but read back as value, date and test name. One line shows
    // that the other filings added no HCT.
    EXPECT_EQ(Call("KXPL HCT", {QStringLiteral("1002")}),
              QStringList{QStringLiteral("38.5^") + Today() + QStringLiteral("^HEMATOCRIT")});
    // The outside result reaches the chart with the patient's chart open.
    Call("KXPL1 LOCK", {QStringLiteral("1002^101")});
    const QStringList outside = Call("KXPL1 OUTINR", {QStringLiteral("^")});
    Call("KXPL1 UNLOCK", {QStringLiteral("1002")});
    ASSERT_EQ(outside.size(), 1);
    EXPECT_EQ(PieceOf(outside[0], 1), QStringLiteral(">8"));
    EXPECT_EQ(PieceOf(outside[0], 3), Today());

    auto store = OpenClinicalStore(FServer->DbPath());
    QStringList letter;
    for (const auto& r : store->Query("SELECT l.text FROM flowsheet_letter_lines l JOIN "
                                      "flowsheet_entries e ON e.id = l.entry_id WHERE "
                                      "e.patient_id = 1002 ORDER BY l.entry_id, l.seq"))
        letter << r[0].toString();
    // Index 7 is the case "letter instructions", counted from 0, so it must follow if cases are
    // moved. The query takes in all the patient's entries, so equality also shows that the other
    // visits stored no letter lines.
    EXPECT_EQ(letter, cases[7].List.Letter);
}

// The entry in progress here comes with the demo data, not from a filing in the same session.
// Completing it must keep the number of entries, the entry number and the number of INR lines,
// while the comments become the new ones and the status is cleared.
TEST_F(FilingTest, CompletingTheDemoEntryInProgressReplacesItAndItsResult) {
    const auto before = Walk(Call("KXPL1 FLOWTT", {QStringLiteral("1003")}));
    ASSERT_FALSE(before.empty());
    // Without an entry in progress the filing would add a new entry, and the comparisons below
    // would mean nothing.
    ASSERT_EQ(PieceOf(Record(QStringLiteral("1003")), 13), QStringLiteral("TEMPSAVE"));
    const qsizetype inrsBefore = Call("KXPL INR", {QStringLiteral("1003")}).size();
    TFilingList list;
    list.Patient = QStringLiteral("1003");
    list.Entry.Inr = QStringLiteral("2.3");
    list.Entry.Goal = QStringLiteral("2.5-3.5");
    ASSERT_EQ(File(list.Elements()), QStringList{QStringLiteral("1")});
    const auto after = Walk(Call("KXPL1 FLOWTT", {QStringLiteral("1003")}));
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(PieceOf(after.back().Line, 2), PieceOf(before.back().Line, 2));
    EXPECT_EQ(after.back().Comments, list.Comments);
    EXPECT_EQ(PieceOf(Record(QStringLiteral("1003")), 13), QString());
    EXPECT_EQ(Call("KXPL INR", {QStringLiteral("1003")}).size(), inrsBefore)
        << "today's INR is filed once";
}

// Takes a list the server accepts, spoils one thing at a time and expects EBrokerError. Snapshots
// from before and after the whole run then show that no refused list left anything behind in what
// the server reports.
TEST_F(FilingTest, AListThatDoesNotReadIsRefusedAndWritesNothing) {
    const QString patient = QStringLiteral("1001");
    const auto valid = [&] {
        TFilingList l;
        l.Patient = patient;
        return l;
    };
    const auto changed = [&](const std::function<void(TFilingList&)>& change) {
        TFilingList l = valid();
        change(l);
        return l.Elements();
    };
    // Replaces the value at a subscript and leaves the subscript itself alone. This works by index
    // because Elements() numbers by position.
    const auto element = [&](qsizetype i, const QString& value) {
        TList l = valid().Elements();
        l[size_t(i)].second = value;
        return l;
    };
    TList gap = valid().Elements();
    // Removes the first comment line without renumbering, so the subscripts go from 5 straight to
    // 7.
    gap.erase(gap.begin() + 6);
    TList extra = valid().Elements();
    extra.push_back({QString::number(extra.size()), QStringLiteral("a line no count covers")});
    TList named = valid().Elements();
    named[3].first = QStringLiteral("CLINIC");
    TList shortCount = valid().Elements();
    // Claims three comments where two were sent. Elements 6, 7 and 8 would then be the comments,
    // which uses up the letter count "0" and leaves none to read.
    shortCount[5].second = QStringLiteral("3");
    const std::pair<const char*, TList> cases[] = {
        {"no elements", {}},
        {"a gap in the subscripts", gap},
        {"a subscript that is not a number", named},
        {"more comment lines counted than sent", shortCount},
        {"a line no count covers", extra},
        {"a count that is not a number", element(5, QStringLiteral("two"))},
        {"an unknown patient", element(0, QStringLiteral("9999"))},
        {"a malformed patient", element(0, QStringLiteral("1001 OR 1=1"))},
        {"a patient not in the clinic's database", element(0, QStringLiteral("1002"))},
        {"12 fields", element(1, valid().Entry.Text().section(QLatin1Char('^'), 0, 11))},
        {"14 fields", element(1, valid().Entry.Text() + QStringLiteral("^"))},
        {"an INR that is no value", changed([](auto& l) { l.Entry.Inr = QStringLiteral("high"); })},
        {"a sign after the INR", changed([](auto& l) { l.Entry.Inr = QStringLiteral("8>"); })},
        {"an unreadable INR date",
         changed([](auto& l) { l.Entry.InrDate = QStringLiteral("13/45/2026"); })},
        {"an unreadable encounter date",
         changed([](auto& l) { l.Entry.Encounter = QStringLiteral("today"); })},
        {"a visit code out of range",
         changed([](auto& l) { l.Entry.VisitCode = QStringLiteral("4"); })},
        {"a weekly dose that is no dose",
         changed([](auto& l) { l.Entry.WeeklyMg = QStringLiteral("lots"); })},
        {"six daily doses",
         changed([](auto& l) { l.Entry.DailyMg = QStringLiteral("5|5|5|5|5|5"); })},
        {"no pill strength", changed([](auto& l) { l.Entry.Strength = QStringLiteral("0"); })},
        {"an unknown save mode", changed([](auto& l) { l.Mode = QStringLiteral("KEEP"); })},
        {"a no-draw Saturday",
         changed([](auto& l) { l.ClinicElement = QStringLiteral("6^512^^"); })},
        {"an unknown clinic", changed([](auto& l) { l.ClinicElement = QStringLiteral("^999^^"); })},
        {"an HCT that is no value",
         changed([](auto& l) { l.ClinicElement = QStringLiteral("^512^^high|") + Today(); })},
        {"an HCT without a date",
         changed([](auto& l) { l.ClinicElement = QStringLiteral("^512^^38.5||VOZA"); })},
        {"a complication without a code", changed([](auto& l) {
             l.Complication = QStringLiteral("|") + Today() + QStringLiteral("^C:x");
         })},
        {"a complication with an unreadable date",
         changed([](auto& l) { l.Complication = QStringLiteral("1|soon^C:x"); })},
    };
    const size_t entries = Walk(Call("KXPL1 FLOWTT", {patient})).size();
    const QStringList before = Snapshot(patient);
    // 1002 is the target of the case with a patient outside the clinic's database, so that patient
    // must be shown unchanged too.
    const QStringList newPatient = Snapshot(QStringLiteral("1002"));
    for (const auto& [name, list] : cases)
        EXPECT_THROW(File(list), EBrokerError) << name;
    EXPECT_EQ(Snapshot(patient), before);
    EXPECT_EQ(Snapshot(QStringLiteral("1002")), newPatient);
    // "1" means still to be entered: the refused filing has not created a record on the way.
    EXPECT_EQ(Call("KXPL1 PTCHECK", {QStringLiteral("1002")}), QStringList{QStringLiteral("1")});

    // The counter-check: the unspoiled list is accepted and adds one entry, so the refusals above
    // come from the changes and not from a flaw shared by all the lists.
    ASSERT_EQ(File(valid().Elements()), QStringList{QStringLiteral("1")})
        << "the list each case changed";
    EXPECT_EQ(Walk(Call("KXPL1 FLOWTT", {patient})).size(), entries + 1);
}

TEST_F(FilingTest, EnteringANewPatientIsIdempotent) {
    const QString patient = QStringLiteral("1002");
    EXPECT_EQ(Call("KXPL1 PTCHECK", {patient}), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Call("KXPL1 PTENTER", {patient}), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Call("KXPL1 PTCHECK", {patient}), QStringList{QStringLiteral("0")});
    // Gives the new record some content, so that the second "KXPL1 PTENTER" would be noticed if it
    // reset the record to an empty one.
    FileHeader(patient, DateText(QDate::currentDate().addDays(14)));
    const QString record = Record(patient);
    EXPECT_EQ(Call("KXPL1 PTENTER", {patient}), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Record(patient), record) << "an existing record stays as it is";
    // The last one has the letter O in place of a zero, so it is not a number at all, while 9999
    // is a number with no patient behind it.
    for (const char* bad : {"", "9999", "10O2"})
        EXPECT_THROW(Call("KXPL1 PTENTER", {QString::fromLatin1(bad)}), EBrokerError) << bad;
}

TEST_F(FilingTest, ACompletedVisitKeepsItsAppointmentAndTheEraseCancelsPendingFollowUps) {
    auto store = OpenClinicalStore(FServer->DbPath());
    // Lists the appointments from today on as "time status", in time order, so a position in the
    // list can stand for a certain appointment. It reads the store directly and sees what the
    // server wrote.
    const auto appointments = [&](qint64 patient) {
        QStringList rows;
        for (const auto& r :
             store->Query("SELECT appointment_dt, status FROM appointments WHERE patient_id = ? "
                          "AND appointment_dt >= ? ORDER BY appointment_dt",
                          {patient, ServerDay(QDate::currentDate())}))
            rows << r[0].toString() + QLatin1Char(' ') + r[1].toString();
        return rows;
    };
    const QStringList before = appointments(1001);
    ASSERT_EQ(before.size(), 3) << "today's visit, a follow-up, a review beyond the window";
    EXPECT_TRUE(before[0].endsWith(QLatin1String(" SCHEDULED")));

    EXPECT_EQ(Call("KXPL1 TERASE",
                   {QStringLiteral("1001"), QStringLiteral("HALDEN ANTICOAGULATION CLINIC")}),
              QStringList{QStringLiteral("1")});
    // The expectation is built from the rows found before, so the demo data's exact days need not
    // be repeated here. Index 1 is the follow-up; today's visit and the later review must stay as
    // they were.
    QStringList erased = before;
    erased[1].replace(QLatin1String("SCHEDULED"), QLatin1String("CANCELLED"));
    EXPECT_EQ(appointments(1001), erased) << "only the follow-up inside the erase window";

    // The visit is today's appointment; the header books the next draw, the entry keeps the
    // appointment and schedules that draw.
    const QDate next = QDate::currentDate().addDays(28);
    FileHeader(QStringLiteral("1001"), DateText(next) + QStringLiteral("@10:30 AM"));
    TFilingList visit;
    visit.Patient = QStringLiteral("1001");
    // The encounter is what the server matched for today's visit at this clinic. It ties the
    // filing to the booked appointment, which is then marked KEPT.
    visit.Entry.Encounter =
        Call("KXPL APPTMTCH", {QStringLiteral("1001"), QStringLiteral("512;HALDEN ANTICOAG")})
            .value(0);
    ASSERT_EQ(File(visit.Elements()), QStringList{QStringLiteral("1")});
    QStringList filed = erased;
    filed[0].replace(QLatin1String("SCHEDULED"), QLatin1String("KEPT"));
    // 10:30 is stored as ".103", without the trailing zero. Position 2 puts the new draw, 28 days
    // out, after the cancelled follow-up and before the review.
    filed.insert(2, ServerDay(next) + QStringLiteral(".103 SCHEDULED"));
    EXPECT_EQ(appointments(1001), filed);

    // A clinic without an erase setting and an unknown clinic both get an answer starting with
    // "0^" and a reason, and the appointments stay. An unknown patient raises an error instead.
    const QStringList north = appointments(1005);
    EXPECT_EQ(
        Call("KXPL1 TERASE", {QStringLiteral("1005"), QStringLiteral("NORTHFIELD CBOC ANTICOAG")}),
        QStringList{
            QStringLiteral("0^No erase parameter defined for clinic NORTHFIELD CBOC ANTICOAG")});
    EXPECT_EQ(appointments(1005), north);
    EXPECT_EQ(Call("KXPL1 TERASE", {QStringLiteral("1005"), QStringLiteral("NOWHERE CLINIC")}),
              QStringList{QStringLiteral("0^Unknown clinic NOWHERE CLINIC")});
    EXPECT_THROW(Call("KXPL1 TERASE", {QStringLiteral("9999"), QStringLiteral("NOWHERE")}),
                 EBrokerError);
}

TEST_F(FilingTest, AnOrderNeedsSomeoneWhoMayOrderAndAnItemOfTheClinic) {
    auto brandt = Client("PLN2DEMO"); // KXELSE only
    ASSERT_TRUE(brandt->Ready);
    const QString draw = DateText(QDate::currentDate().addDays(14));
    // The draw is a date, optionally with "@" and a time. By is borrowed: the clients belong to
    // the fixture and to the test, and both outlive the table.
    struct TOrderCase {
        const char* Name;
        TClinicalClient* By;
        const char* Provider;
        const char* Location;
        const char* Item;
        QString Draw;
        const char* Answer; // first piece
        const char* Reason; // contained in the second piece
    };
    // Three things decide the answer: whether the signed-in user may order alone, whether the
    // named person is a provider, and whether the clinic offers the item. The last case names a
    // location that matches no clinic; the patient's own clinic then applies, and the order goes
    // through.
    const TOrderCase cases[] = {
        {"own name, every key", FClient.get(), "101", "ANTICOAG CLINIC", "PROTIME/INR",
         draw + QStringLiteral("@10:30"), "1", ""},
        {"a CBC by phone", FClient.get(), "101", "ANTICOAG PHONE", "CBC", draw, "1", ""},
        {"own name without the keys", brandt.get(), "102", "ANTICOAG CLINIC", "PROTIME/INR", draw,
         "0", "may not place lab orders alone"},
        {"in a provider's name", brandt.get(), "103", "ANTICOAG CLINIC", "PROTIME/INR", draw, "1",
         ""},
        {"in the name of someone who is no provider", brandt.get(), "104", "ANTICOAG CLINIC",
         "PROTIME/INR", draw, "0", "LUND,EVA is not a provider"},
        {"an unknown provider", FClient.get(), "9999", "ANTICOAG CLINIC", "PROTIME/INR", draw, "0",
         "Unknown provider"},
        {"an item the clinic does not order", FClient.get(), "101", "NF ANTICOAG", "CBC", draw, "0",
         "CBC is not a lab order item of NORTHFIELD CBOC ANTICOAG"},
        {"a location of no clinic, the record's clinic", FClient.get(), "101", "SOMEWHERE",
         "PROTIME/INR", draw, "1", ""},
    };
    qint64 lastOrder = 0;
    for (const TOrderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList answer =
            c.By->Call(QStringLiteral("KXPL ORDER"),
                       {QStringLiteral("1001"), QString::fromLatin1(c.Provider),
                        QString::fromLatin1(c.Location), QString::fromLatin1(c.Item), c.Draw});
        ASSERT_EQ(answer.size(), 1);
        EXPECT_EQ(PieceOf(answer[0], 1), QLatin1String(c.Answer));
        if (QLatin1String(c.Answer) == QLatin1String("1")) {
            // Order numbers must grow from one accepted order to the next. A piece that is not a
            // number reads as 0 and fails as well.
            EXPECT_GT(PieceOf(answer[0], 2).toLongLong(), lastOrder) << "the order number";
            lastOrder = PieceOf(answer[0], 2).toLongLong();
        } else {
            EXPECT_TRUE(PieceOf(answer[0], 2).contains(QLatin1String(c.Reason)))
                << answer[0].toStdString();
        }
    }
    auto store = OpenClinicalStore(FServer->DbPath());
    QStringList orders;
    for (const auto& r : store->Query("SELECT item, provider, entered_by, status, draw_dt FROM "
                                      "orders WHERE patient_id = 1001 ORDER BY id"))
        orders << QStringList{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(),
                              r[4].toString()}
                      .join(QLatin1Char(' '));
    const QString day = ServerDay(QDate::currentDate().addDays(14));
    // Four of the eight requests were accepted, and the refused ones left no row. User 102
    // ordering in the name of provider 103 is stored as UNSIGNED, the others as ACTIVE. A draw
    // given with 10:30 ends in ".103", one without a time is the bare day.
    EXPECT_EQ(orders, (QStringList{QStringLiteral("PROTIME/INR 101 101 ACTIVE ") + day +
                                       QStringLiteral(".103"),
                                   QStringLiteral("CBC 101 101 ACTIVE ") + day,
                                   QStringLiteral("PROTIME/INR 103 102 UNSIGNED ") + day,
                                   QStringLiteral("PROTIME/INR 101 101 ACTIVE ") + day}));

    // Unlike the rule-based refusals above, which answer "0^reason", these raise an error: an
    // unknown patient, an unreadable date, an hour of 25 and an empty item.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("9999"), QStringLiteral("101"), QStringLiteral("X"),
                      QStringLiteral("CBC"), draw},
          QStringList{QStringLiteral("1001"), QStringLiteral("101"), QStringLiteral("X"),
                      QStringLiteral("CBC"), QStringLiteral("next week")},
          QStringList{QStringLiteral("1001"), QStringLiteral("101"), QStringLiteral("X"),
                      QStringLiteral("CBC"), draw + QStringLiteral("@25:00")},
          QStringList{QStringLiteral("1001"), QStringLiteral("101"), QStringLiteral("X"), QString(),
                      draw}})
        EXPECT_THROW(Call("KXPL ORDER", bad), EBrokerError) << bad.join(u',').toStdString();
    // Counts the whole table, not one patient's rows, so an order stored under a wrong patient
    // would show here as well.
    EXPECT_EQ(store->Query("SELECT 1 FROM orders").size(), 4u);
}

TEST_F(FilingTest, CosignersAreProvidersByNameFromTheStartText) {
    auto brandt = Client("PLN2DEMO");
    ASSERT_TRUE(brandt->Ready);
    EXPECT_EQ(brandt->Call(QStringLiteral("KXWTPP GETDCOS")),
              QStringList{QStringLiteral("103^OKAFOR,CHIDI")});
    EXPECT_EQ(Call("KXWTPP GETDCOS"), QStringList{QString()}) << "none: one empty line";

    const QString okafor = QStringLiteral("103^OKAFOR,CHIDI^PHYSICIAN");
    const QString praxis = QStringLiteral("101^PRAXIS,ANNA^CLINICAL PHARMACIST");
    // The start text is a place in the alphabet, not a filter: names from there on are listed,
    // ignoring case, and an exact match is included. "OKAFOR,D" sorts after OKAFOR,CHIDI, so
    // PRAXIS,ANNA alone remains, and "Q" lies beyond both.
    const std::pair<const char*, QStringList> cases[] = {
        {"", {okafor, praxis}},
        {"OKAFOR,CHIDI", {okafor, praxis}},
        {"okaf", {okafor, praxis}},
        {"OKAFOR,D", {praxis}},
        {"P", {praxis}},
        {"Q", {}},
    };
    for (const auto& [from, expected] : cases)
        EXPECT_EQ(brandt->Call(QStringLiteral("KXWTPP GETCOS"),
                               {QString::fromLatin1(from), QStringLiteral("1"), QString()}),
                  expected)
            << from;
    // The same request from the user who is PRAXIS,ANNA: that name drops out of the list that the
    // other user was given in full.
    EXPECT_EQ(Call("KXWTPP GETCOS", {QString(), QStringLiteral("1"), QString()}),
              QStringList{okafor})
        << "nobody co-signs their own work";
    EXPECT_THROW(Call("KXWTPP GETCOS", {QString(), QStringLiteral("-1"), QString()}), EBrokerError);
}

// Takes a snapshot after a filing, ends the server in two ways, and expects the same snapshot from
// the restarted one.
TEST_F(FilingTest, AFiledVisitSurvivesAnOrderlyRestartAndACrash) {
    TFilingList first;
    first.Patient = QStringLiteral("1001");
    first.Entry.Inr = QStringLiteral("2.7");
    ASSERT_EQ(File(first.Elements()), QStringList{QStringLiteral("1")});
    const QStringList filed = Snapshot(QStringLiteral("1001"));
    // The client goes first so that its connection is closed before the server is asked to stop. A
    // new one is needed after each start.
    FClient.reset();
    ASSERT_TRUE(FServer->Stop());
    QString error;
    ASSERT_TRUE(FServer->Start({}, &error)) << error.toStdString();
    FClient = Client("PLN1DEMO");
    ASSERT_TRUE(FClient->Ready);
    EXPECT_EQ(Snapshot(QStringLiteral("1001")), filed);

    // A copy that differs in the INR alone, so the new top result, 3.3, shows that the second
    // filing is what was read back.
    TFilingList second = first;
    second.Entry.Inr = QStringLiteral("3.3");
    ASSERT_EQ(File(second.Elements()), QStringList{QStringLiteral("1")});
    const QStringList refiled = Snapshot(QStringLiteral("1001"));
    FClient.reset();
    // No orderly shutdown this time, so nothing can be saved on the way out: a visit answered with
    // "1" must already be stored by then.
    FServer->Kill();
    ASSERT_TRUE(FServer->Start({}, &error)) << error.toStdString();
    FClient = Client("PLN1DEMO");
    ASSERT_TRUE(FClient->Ready);
    EXPECT_EQ(Snapshot(QStringLiteral("1001")), refiled);
    EXPECT_EQ(PieceOf(Call("KXPL INR", {QStringLiteral("1001")}).value(0), 1),
              QStringLiteral("3.3"));
}

} // namespace
