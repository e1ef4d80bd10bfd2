// The clinical procedures over TCP against a real halden-server with the demo clinic: the shape
// of every answer as the client reads it, and the record write-back.

#include "clinical_client.h"

#include <QDate>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Pieces are counted from 1, as the tests speak of them, while section() counts from 0, hence n -
// 1 for both ends. A piece past the end comes back empty instead of failing, so an empty result
// means either a blank piece or a line that is too short.
QString PieceOf(const QString& line, int n, QChar delimiter = QLatin1Char('^')) {
    return line.section(delimiter, n - 1, n - 1);
}

// Today in the server's seven-digit form: the year less 1700 in three digits, then month and day
// in two each. 21 December 2026 gives 326, 12 and 21, so "3261221". The zero fill keeps the length
// fixed, which the left(7) comparisons below depend on.
QString ServerToday() {
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1%2%3")
        .arg(d.year() - 1700, 3, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// Checks the form only: seven digits, then optionally a point and one to six digits of time. Month
// and day are not judged, so "3261399" passes.
bool IsServerDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{7}(\\.\\d{1,6})?$"));
    return form.match(text).hasMatch();
}

// Both month and day need two digits: "1/2/2026" fails. As above, this tests the form, and
// "13/45/2026" would pass.
bool IsDateText(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    return form.match(text).hasMatch();
}

// One flowsheet entry as the client walks the answer.
struct TWalkedEntry {
    // Kept whole, with the counts still in front, so the tests can take pieces from it by their
    // position in the answer.
    QString Line;
    QStringList Comments, Complications;
};

std::vector<TWalkedEntry> WalkFlowsheet(const QStringList& lines) {
    std::vector<TWalkedEntry> entries;
    for (qsizetype k = 0; k < lines.size();) {
        TWalkedEntry e{lines[k], {}, {}};
        const QString counts = PieceOf(lines[k], 1).section(QLatin1Char('|'), 0, 0);
        const int m = counts.section(QLatin1Char(','), 0, 0).toInt();
        const int c = counts.section(QLatin1Char(','), 1, 1).toInt();
        // mid() stops at the end of the list, so a count that is too large gives a shorter list
        // here, and the check below reports it.
        e.Comments = lines.mid(k + 1, m);
        e.Complications = lines.mid(k + 1 + m, c);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns the entries.
        EXPECT_LE(k + 1 + m + c, lines.size()) << "counts run past the answer";
        // The 1 for the entry line itself moves the walk on even when both counts are 0, which is
        // also what toInt() gives for text that is no number.
        k += 1 + m + c;
        entries.push_back(e);
    }
    return entries;
}

// The reads, on the demo as seeded.
using ClinicalReadTest = ClinicalServerTest;

TEST_F(ClinicalReadTest, PatientLineCarriesTheRunValues) {
    // An empty argument asks for the patient the signed-on user has selected, which is 1001 for
    // the fixture's user.
    const QStringList selected = Call("KXPL PATIENT", {QString()});
    ASSERT_EQ(selected.size(), 1);
    const QString& line = selected[0];
    EXPECT_EQ(PieceOf(line, 1), QStringLiteral("1001")) << "the user's selected patient";
    EXPECT_EQ(PieceOf(line, 2), QStringLiteral("HALVORSEN,INGRID M"));
    EXPECT_EQ(PieceOf(line, 3), QStringLiteral("F"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{9}$")).match(PieceOf(line, 6)).hasMatch());
    // Only the first eight characters are compared, the date with a two-digit year; whatever
    // follows in the piece is left open.
    EXPECT_EQ(PieceOf(line, 7).left(8), QDate::currentDate().toString(QStringLiteral("MM/dd/yy")));
    // Piece 8 is itself made of pieces, clinic number and name parted by a semicolon, so it is
    // split a second time.
    EXPECT_EQ(PieceOf(PieceOf(line, 8), 1, QLatin1Char(';')), QStringLiteral("512"));
    EXPECT_EQ(PieceOf(line, 9), QStringLiteral("900"));
    EXPECT_TRUE(IsServerDate(PieceOf(line, 10))) << line.toStdString();
    // Dropping the time leaves the day, the only part the test can know beforehand.
    EXPECT_EQ(PieceOf(line, 10).left(7), ServerToday());

    // value(0) gives an empty string when the answer has no lines, so an empty answer fails the
    // comparison instead of reading past the list.
    EXPECT_EQ(PieceOf(Call("KXPL PATIENT", {QStringLiteral("1002")}).value(0), 8),
              QStringLiteral("512;HALDEN ANTICOAG"))
        << "a new patient starts in the main clinic";
    // An unknown patient is answered with a plain "0" here, whereas KXPL1 PTCHECK below raises an
    // error for the same number.
    EXPECT_EQ(Call("KXPL PATIENT", {QStringLiteral("9999")}), QStringList{QStringLiteral("0")});
    // A second user with no selected patient sends the same empty argument. It must get "0", which
    // shows that the selection belongs to the user and is not shared across the server.
    TClinicalClient nobodySelected(FServer->Port(), QStringLiteral("PLN2DEMO"),
                                   QStringLiteral("PLN2DEMO!!"));
    ASSERT_TRUE(nobodySelected.Ready);
    EXPECT_EQ(nobodySelected.Call(QStringLiteral("KXPL PATIENT"), {QString()}),
              QStringList{QStringLiteral("0")});
}

TEST_F(ClinicalReadTest, PatientCheckTellsNewFromKnownPatients) {
    // Only 1002 answers "1", for a patient without a record. The write tests rely on this, as
    // their first ADDTOP for 1002 turns the answer to "0".
    const std::pair<const char*, const char*> cases[] = {
        {"1001", "0"}, {"1002", "1"}, {"1003", "0"}, {"1004", "0"}, {"1005", "0"}};
    for (const auto& [dfn, answer] : cases)
        EXPECT_EQ(Call("KXPL1 PTCHECK", {QString::fromLatin1(dfn)}),
                  QStringList{QString::fromLatin1(answer)})
            << dfn;
    // The third text starts with a number that does exist, so the server has to judge the whole
    // argument and not just its leading digits.
    for (const char* bad : {"", "abc", "1001; DROP TABLE patients", "9999"})
        EXPECT_THROW(Call("KXPL1 PTCHECK", {QString::fromLatin1(bad)}), EBrokerError) << bad;
}

TEST_F(ClinicalReadTest, ProviderAndClinicList) {
    EXPECT_EQ(Call("KXPL PROVIDER"), QStringList{QStringLiteral("101^PRAXIS,ANNA^AP")});
    const QStringList clinics = Call("KXPLSET GETCLINS");
    ASSERT_EQ(clinics.size(), 3);
    // The first line is the number of clinics that follow, so two clinics make three lines, and
    // callers skip it with mid(1).
    EXPECT_EQ(clinics[0], QStringLiteral("2"));
    for (const QString& line : clinics.mid(1)) {
        EXPECT_FALSE(PieceOf(line, 1).isEmpty());
        // This "number;name" piece is passed on unchanged as the clinic argument of KXPLSET GET in
        // the next test.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+;")).match(PieceOf(line, 2)).hasMatch())
            << line.toStdString();
    }
}

TEST_F(ClinicalReadTest, ClinicConfigurationHasFourLinesAtTheReadPositions) {
    for (const QString& clinic : Call("KXPLSET GETCLINS").mid(1)) {
        // The clinic comes straight from the list, so each clinic the server offers must also have
        // a configuration. The date decides piece 11 of the third line.
        const QStringList config = Call("KXPLSET GET", {PieceOf(clinic, 2), ServerToday()});
        ASSERT_EQ(config.size(), 4);
        EXPECT_EQ(PieceOf(config[0], 1), PieceOf(clinic, 1));
        EXPECT_FALSE(PieceOf(config[0], 5).isEmpty()) << "interim note title";
        EXPECT_FALSE(PieceOf(config[1], 5).isEmpty()) << "letter heading: configured";
        EXPECT_EQ(PieceOf(config[1], 4).count(QLatin1Char('|')), 1) << "phone|fax";
        EXPECT_EQ(PieceOf(config[2], 1).count(QLatin1Char('|')), 2) << "three encounter locations";
        EXPECT_EQ(PieceOf(config[2], 11), QStringLiteral("1"));
        bool ok = false;
        PieceOf(config[1], 6).toDouble(&ok);
        EXPECT_TRUE(ok) << "default pill strength";
    }
    const QStringList unknown = Call("KXPLSET GET", {QStringLiteral("999;NOWHERE"), ServerToday()});
    ASSERT_GE(unknown.size(), 2);
    // An unknown clinic raises no error. Its first line is 17 carets, that is 18 empty pieces, so
    // a reader that goes by position finds blanks.
    EXPECT_EQ(unknown[0], QString(17, QLatin1Char('^')));
    const QString halden = QStringLiteral("512;HALDEN ANTICOAG");
    // Piece 11 changes between 30 September and 1 October 2015, the day the United States moved
    // from ICD-9 to ICD-10. The first date carries a time, .1 for 10:00, and must still count as
    // the earlier day.
    EXPECT_EQ(PieceOf(Call("KXPLSET GET", {halden, QStringLiteral("3150930.1")}).value(2), 11),
              QStringLiteral("0"));
    EXPECT_EQ(PieceOf(Call("KXPLSET GET", {halden, QStringLiteral("3151001")}).value(2), 11),
              QStringLiteral("1"));
}

TEST_F(ClinicalReadTest, IndicationsAreCodedByTheEncounterDate) {
    const QStringList icd10 = Call("KXPLSET INDICS", {ServerToday()});
    // 1 June 2014 at 10:00, well before the change of code sets.
    const QStringList icd9 = Call("KXPLSET INDICS", {QStringLiteral("3140601.1")});
    ASSERT_GE(icd10.size(), 9);
    // Both dates must list the same number of indications; the first row then shows that the label
    // stays while its code changes from 427.31 to I48.91.
    ASSERT_EQ(icd9.size(), icd10.size());
    EXPECT_EQ(icd10[0], QStringLiteral("A Fib^I48.91"));
    EXPECT_EQ(icd9[0], QStringLiteral("A Fib^427.31"));
}

TEST_F(ClinicalReadTest, LabResultsAndContactData) {
    // One line comes back, and its third piece names which of the two tests it holds: 1001 has a
    // hemoglobin, 1004 a hematocrit.
    const QStringList hgb = Call("KXPL HCT", {QStringLiteral("1001")});
    ASSERT_EQ(hgb.size(), 1);
    EXPECT_TRUE(IsDateText(PieceOf(hgb[0], 2)));
    EXPECT_EQ(PieceOf(hgb[0], 3), QStringLiteral("HEMOGLOBIN"));
    EXPECT_EQ(PieceOf(Call("KXPL HCT", {QStringLiteral("1004")}).value(0), 3),
              QStringLiteral("HEMATOCRIT"));

    const QStringList inrs = Call("KXPL INR", {QStringLiteral("1001")});
    ASSERT_GT(inrs.size(), 3);
    // Higher than the positions the server sends, so the first line passes the strict comparison
    // without a special case.
    double previous = 1e12;
    for (const QString& line : inrs) {
        bool ok = false;
        PieceOf(line, 1).toDouble(&ok);
        EXPECT_TRUE(ok) << line.toStdString();
        EXPECT_TRUE(IsDateText(PieceOf(line, 3))) << line.toStdString();
        // Piece 4 must fall strictly from line to line, so two results with the same position
        // would fail as well. The ASSERT after it stops the test before an unreadable position,
        // read as 0, spoils the following comparisons.
        const double position = PieceOf(line, 4).toDouble(&ok);
        ASSERT_TRUE(ok) << line.toStdString();
        EXPECT_LT(position, previous) << "latest first";
        previous = position;
        EXPECT_LE(QDate::fromString(PieceOf(line, 3), QStringLiteral("MM/dd/yyyy"))
                      .daysTo(QDate::currentDate()),
                  365);
    }

    const QStringList official = Call("KXPL3 PTADR", {QStringLiteral("1001")});
    EXPECT_EQ(official, QStringList{QStringLiteral("14 Fjord Street^^^Halden^ME^04101^0^.111")});
    // The temporary address of 1005 takes the place of the permanent one in the same pieces. For
    // 1002, whose temporary address is over, the permanent one is expected again.
    const QStringList temporary = Call("KXPL3 PTADR", {QStringLiteral("1005")});
    ASSERT_EQ(temporary.size(), 1);
    EXPECT_EQ(PieceOf(temporary[0], 7), QStringLiteral("1")) << "bad address flag";
    EXPECT_EQ(PieceOf(temporary[0], 8), QStringLiteral(".121"));
    EXPECT_EQ(PieceOf(temporary[0], 1), QStringLiteral("c/o Lake Cottage"));
    EXPECT_EQ(Call("KXPL3 PTADR", {QStringLiteral("1002")}),
              QStringList{QStringLiteral("88 Pine Hill Road^^^Northfield^ME^04062^0^.111")})
        << "a temporary address that has ended";
    EXPECT_EQ(Call("KXPL3 PTFONE", {QStringLiteral("1001")}),
              QStringList{QStringLiteral("207-555-0111^207-555-0112")});
}

TEST_F(ClinicalReadTest, RecordHasSixLinesAndTheMainRecordOnLineFour) {
    // Index 3 is the main record, read by piece number. The lines around it start with a count or
    // flag, so their text begins at piece 2.
    const QStringList record = Call("KXPL1 ACDATA", {QStringLiteral("1001"), ServerToday()});
    ASSERT_EQ(record.size(), 6);
    const QString& main = record[3];
    EXPECT_EQ(PieceOf(main, 1), QStringLiteral("1001"));
    EXPECT_EQ(PieceOf(main, 2), QStringLiteral("2.0-3.0"));
    EXPECT_EQ(PieceOf(main, 3), QStringLiteral("A Fib=I48.91"));
    EXPECT_TRUE(IsDateText(PieceOf(main, 4)));
    EXPECT_EQ(PieceOf(main, 6), QStringLiteral("Indefinite"));
    EXPECT_EQ(PieceOf(main, 8), QStringLiteral("Y"));
    EXPECT_EQ(PieceOf(main, 10), QStringLiteral("0"));
    EXPECT_EQ(PieceOf(main, 19), QStringLiteral("0")) << "not locked by anyone else";
    const QDate reminder = QDate::fromString(PieceOf(main, 18), QStringLiteral("MM/dd/yyyy"));
    // Needed before the comparison below, because an invalid QDate orders before valid ones and
    // would pass as a reminder that is due.
    ASSERT_TRUE(reminder.isValid());
    EXPECT_LE(reminder, QDate::currentDate()) << "the reminder is due";
    EXPECT_FALSE(PieceOf(record[4], 2).isEmpty()) << "reminder text";
    EXPECT_EQ(PieceOf(record[5], 1), QStringLiteral("1")) << "eligible for bridging";
    for (int line : {0, 1, 2})
        EXPECT_FALSE(PieceOf(record[line], 2).isEmpty()) << line;

    // Piece 13 marks a record with an unfinished entry; the flowsheet test finds the matching
    // "ENTRY IN PROGRESS" line for the same patient.
    EXPECT_EQ(PieceOf(Call("KXPL1 ACDATA", {QStringLiteral("1003"), ServerToday()}).value(3), 13),
              QStringLiteral("TEMPSAVE"));
    const QString discharged =
        Call("KXPL1 ACDATA", {QStringLiteral("1004"), ServerToday()}).value(3);
    EXPECT_EQ(PieceOf(discharged, 6), QStringLiteral("Inactive"));
    // The same piece is "0" for 1001 above, so 2 goes together with the status Inactive; the
    // discharge in the write test sends the same pair.
    EXPECT_EQ(PieceOf(discharged, 10), QStringLiteral("2"));
    // An inactive patient has no date in piece 4, where 1001 has one.
    EXPECT_EQ(PieceOf(discharged, 4), QString());
    EXPECT_EQ(PieceOf(Call("KXPL1 ACDATA", {QStringLiteral("1005"), ServerToday()}).value(3), 21),
              QStringLiteral("24"));
}

TEST_F(ClinicalReadTest, FlowsheetListsEntriesOldestFirstWithTheirLines) {
    const QStringList lines = Call("KXPL1 FLOWTT", {QStringLiteral("1001")});
    const auto entries = WalkFlowsheet(lines);
    ASSERT_GT(entries.size(), 90u);
    int previous = 0, withComplications = 0, outside = 0;
    QDate previousDate;
    for (const auto& e : entries) {
        // Entry numbers must rise strictly, and since previous starts at 0 the first has to be at
        // least 1.
        const int number = PieceOf(e.Line, 2).toInt();
        EXPECT_GT(number, previous) << "entered order";
        previous = number;
        // The date stands after the bar in piece 1, behind the two counts that WalkFlowsheet
        // reads: "2,1|12/21/2026" gives 12/21/2026.
        const QDate date = QDate::fromString(PieceOf(PieceOf(e.Line, 1), 2, QLatin1Char('|')),
                                             QStringLiteral("MM/dd/yyyy"));
        ASSERT_TRUE(date.isValid()) << e.Line.toStdString();
        // The first entry has nothing to be compared with. From then on the dates must rise
        // strictly, so two entries on one day would fail.
        if (previousDate.isValid()) {
            EXPECT_GT(date, previousDate) << "oldest first";
        }
        previousDate = date;
        // Seven doses are parted by six bars.
        EXPECT_EQ(PieceOf(e.Line, 7).count(QLatin1Char('|')), 6) << "seven daily doses";
        EXPECT_FALSE(PieceOf(e.Line, 10).isEmpty()) << "entered by";
        // Fatal on purpose, as last() must not be called on an empty list.
        ASSERT_FALSE(e.Comments.isEmpty());
        EXPECT_TRUE(e.Comments.last().startsWith(QLatin1String("Next draw: ")) ||
                    e.Comments.last().startsWith(QLatin1String("Missed Appt; return: ")))
            << e.Comments.last().toStdString();
        if (!e.Complications.isEmpty()) ++withComplications;
        // An entry counts as outside when it names a lab other than "VOZA"; an entry without a lab
        // is not counted.
        const QString lab = PieceOf(PieceOf(e.Line, 4), 1, QLatin1Char('|'));
        if (!lab.isEmpty() && lab != QLatin1String("VOZA")) ++outside;
    }
    EXPECT_GT(withComplications, 0);
    EXPECT_GT(outside, 0);
    // After the loop previousDate holds the date of the newest entry, which must lie within the
    // last 60 days.
    EXPECT_LE(previousDate.daysTo(QDate::currentDate()), 60);

    const auto temp = WalkFlowsheet(Call("KXPL1 FLOWTT", {QStringLiteral("1003")}));
    ASSERT_FALSE(temp.empty());
    // The unfinished entry of 1003 comes last, and its closing comment line says so in place of a
    // next draw.
    EXPECT_TRUE(temp.back().Comments.last().startsWith(QLatin1String("ENTRY IN PROGRESS - ")));
    EXPECT_TRUE(Call("KXPL1 FLOWTT", {QStringLiteral("1002")}).isEmpty())
        << "a new patient has no entries";
}

TEST_F(ClinicalReadTest, ChartFiguresCountTheLastYearOfTheFlowsheet) {
    const QDate today = QDate::currentDate();
    // The expected count is worked out again from the flowsheet answer, so this test fails if
    // KXPL1 PCGOAL and KXPL1 FLOWTT draw on different entries.
    const auto entries = WalkFlowsheet(Call("KXPL1 FLOWTT", {QStringLiteral("1005")}));
    int numeric = 0;
    for (const auto& e : entries) {
        const QDate date = QDate::fromString(PieceOf(PieceOf(e.Line, 1), 2, QLatin1Char('|')),
                                             QStringLiteral("MM/dd/yyyy"));
        bool ok = false;
        PieceOf(e.Line, 3).toDouble(&ok);
        // An entry 364 days old counts and one 365 days old does not, the same edge that the chart
        // rules test checks. An entry without a plain number is left out.
        if (ok && date.daysTo(today) < 365) ++numeric;
    }
    // The answer is percent, then count. The empty second argument takes in all visits, while "1"
    // leaves out the complex ones.
    const QString all = Call("KXPL1 PCGOAL", {QStringLiteral("1005"), QString()}).value(0);
    EXPECT_EQ(PieceOf(all, 2).toInt(), numeric);
    const int percent = PieceOf(all, 1).toInt();
    EXPECT_GE(percent, 0);
    EXPECT_LE(percent, 100);
    EXPECT_EQ(Call("KXPL1 PCGOAL", {QStringLiteral("1005"), QStringLiteral("1")}),
              QStringList{QStringLiteral("^0")})
        << "every visit of 1005 was complex";

    const QString rate = Call("KXPL2 SHOWRATE", {QStringLiteral("1001")}).value(0);
    // Same layout as KXPL1 PCGOAL. With nothing to count the percent is empty and not 0, so "no
    // visits" stays apart from "never came".
    EXPECT_GT(PieceOf(rate, 2).toInt(), 5);
    EXPECT_FALSE(PieceOf(rate, 1).isEmpty());
    EXPECT_EQ(Call("KXPL2 SHOWRATE", {QStringLiteral("1002")}), QStringList{QStringLiteral("^0")});
}

TEST_F(ClinicalReadTest, OutsideResultsComeOldestFirstOnePerDayAndValue) {
    // Close to today, so this result still sorts last once the other facilities' results join it.
    const QDate recent = QDate::currentDate().addDays(-10);
    // As the workstation builds it: "^", then "^" value "^" date per result.
    const QString list = QStringLiteral("^^2.6^%1^>2.6^%1^3.1^not a date")
                             .arg(recent.toString(QStringLiteral("MM/dd/yyyy")));
    // Three results go in: 2.6 and >2.6 on the same day, and 3.1 with an unreadable date. The
    // first two count as one value despite the sign, so a single line is left.
    const QStringList unlocked = Call("KXPL1 OUTINR", {list});
    ASSERT_EQ(unlocked.size(), 1) << "the same day and value once; an unreadable date dropped";
    EXPECT_EQ(PieceOf(unlocked[0], 1), QStringLiteral("2.6"));
    EXPECT_EQ(PieceOf(unlocked[0], 3), recent.toString(QStringLiteral("MM/dd/yyyy")));

    // With the chart of 1001 open, the results other facilities reported in the last six months
    // join.
    Call("KXPL1 LOCK", {QStringLiteral("1001^101")});
    // The call names no patient; the server takes the chart from the lock that this connection
    // holds.
    const QStringList locked = Call("KXPL1 OUTINR", {list});
    // Released before the assertions, since a failing ASSERT leaves the test at once and would
    // keep the chart of 1001 locked.
    Call("KXPL1 UNLOCK", {QStringLiteral("1001")});
    // One result from the list and two from other facilities.
    ASSERT_EQ(locked.size(), 3);
    EXPECT_EQ(locked.last(), unlocked[0]) << "the latest last";
    // Piece 2 must rise strictly from line to line, starting above 0.
    double previous = 0;
    for (const QString& line : locked) {
        EXPECT_GT(PieceOf(line, 2).toDouble(), previous);
        previous = PieceOf(line, 2).toDouble();
    }
    EXPECT_TRUE(Call("KXPL1 OUTINR", {QStringLiteral("^")}).isEmpty());
}

TEST_F(ClinicalReadTest, AppointmentMatchAndPatientList) {
    // The appointment is at 9:30, written .093 because the trailing zero of 0930 is dropped.
    EXPECT_EQ(
        Call("KXPL APPTMTCH", {QStringLiteral("1001"), QStringLiteral("512;HALDEN ANTICOAG")}),
        QStringList{ServerToday() + QStringLiteral(".093")})
        << "today's appointment";
    // At the other clinic no fixed time can be expected, so only the form and today's date are
    // checked.
    const QString now =
        Call("KXPL APPTMTCH", {QStringLiteral("1001"), QStringLiteral("613;NORTHFIELD ANTICOAG")})
            .value(0);
    EXPECT_TRUE(IsServerDate(now));
    EXPECT_EQ(now.left(7), ServerToday());

    const QStringList patients = Call("KXPL1 GETPT");
    // The named patients among the generated population (numbers from 2001).
    QStringList numbers;
    for (const QString& line : patients)
        if (PieceOf(line, 1).toInt() < 2000) numbers << PieceOf(line, 1);
    // Ordering is by name, so DAHL (1003) comes before HALVORSEN (1001), and the numbers do not
    // rise.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1003"), QStringLiteral("1004"),
                                    QStringLiteral("1005"), QStringLiteral("1001")}))
        << "by name; the new patient is not in the clinic";
    EXPECT_TRUE(patients.contains(QStringLiteral("2001^AALTO,ANDERS^2001^")));
    EXPECT_TRUE(patients.contains(QStringLiteral("1003^DAHL,KAREN^1003^"))) << "last 4 of the SSN";
}

TEST_F(ClinicalReadTest, OnlyTheAuthorDeletesAnUnsignedNote) {
    // The refusal has to be tried first, because the author's deletion that follows really removes
    // note 5001. A later test on the same server could not count on that note.
    TClinicalClient other(FServer->Port(), QStringLiteral("PLN2DEMO"),
                          QStringLiteral("PLN2DEMO!!"));
    ASSERT_TRUE(other.Ready);
    // A refusal is "1^reason", which the workstation shows; a deletion "0".
    EXPECT_EQ(other.Call(QStringLiteral("NTQ DELETE RECORD"), {QStringLiteral("5001")}),
              QStringList{QStringLiteral("1^Only the author may delete an unsigned note.")});
    EXPECT_EQ(Call("NTQ DELETE RECORD", {QStringLiteral("5001")}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Call("NTQ DELETE RECORD", {QStringLiteral("5001")}),
              QStringList{QStringLiteral("1^Note 5001 does not exist.")})
        << "gone";
}

// The write-back, on a server of its own so the read tests see the demo as seeded.
class ClinicalWriteTest : public ClinicalServerTest {
protected:
    // Builds the keyed list that KXPL1 ADDTOP takes, always for patient 1002: "0" is the patient,
    // "1" the main line, and the rest follow from "2". With seven values in rest, the reminder
    // text gets key "5", the bridging flag "6", its comments "7" and the clinic "8".
    static std::vector<std::pair<QString, QString>> Elements(const QString& mainLine,
                                                             const QStringList& rest) {
        std::vector<std::pair<QString, QString>> e{{QStringLiteral("0"), QStringLiteral("1002")},
                                                   {QStringLiteral("1"), mainLine}};
        for (qsizetype i = 0; i < rest.size(); ++i)
            e.push_back({QString::number(i + 2), rest[i]});
        return e;
    }
};

TEST_F(ClinicalWriteTest, AddTopWritesWhatRecordDataReadsBack) {
    const QString main =
        QStringLiteral("1002^2.5-3.5^DVT=I82.409^01/15/2027@10:30 AM^12/21/2026^Indefinite^6 "
                       "months^Y^12/21/2026^1^2^1^^0^^101^^01/10/2027^0^1");
    EXPECT_EQ(FClient->CallList(QStringLiteral("KXPL1 ADDTOP"),
                                Elements(main, {QStringLiteral("Call before 3 PM^Lives alone"),
                                                QStringLiteral("CKD 3"),
                                                QStringLiteral("Daughter Ada^Neighbour Per"),
                                                QStringLiteral("Recheck CBC"), QStringLiteral("1"),
                                                QStringLiteral("Enoxaparin bridge^per cardiology"),
                                                QStringLiteral("613;NORTHFIELD ANTICOAG")})),
              QStringList{QStringLiteral("1")});
    // The answer for 1002 was "1" before the write.
    EXPECT_EQ(Call("KXPL1 PTCHECK", {QStringLiteral("1002")}), QStringList{QStringLiteral("0")});
    const QStringList record = Call("KXPL1 ACDATA", {QStringLiteral("1002"), ServerToday()});
    ASSERT_EQ(record.size(), 6);
    // The memo went in without a number; the server puts the count of its caret-parted lines in
    // front.
    EXPECT_EQ(record[0], QStringLiteral("2^Call before 3 PM^Lives alone"));
    EXPECT_EQ(record[1], QStringLiteral("1^CKD 3"));
    EXPECT_EQ(record[2], QStringLiteral("2^Daughter Ada^Neighbour Per"));
    // The line reads back as sent, with two differences: piece 16 went in as 101 and returns as
    // the clinic from key "8", and an empty piece 21 is added at the end.
    EXPECT_EQ(record[3],
              QStringLiteral(
                  "1002^2.5-3.5^DVT=I82.409^01/15/2027@10:30 AM^12/21/2026^Indefinite^6 months^Y^"
                  "12/21/2026^1^2^1^^0^^613;NORTHFIELD ANTICOAG^^01/10/2027^0^1^"));
    EXPECT_EQ(record[4], QStringLiteral("1^Recheck CBC"));
    EXPECT_EQ(record[5], QStringLiteral("1^Enoxaparin bridge^per cardiology"));
    // The write also moves the patient to the clinic from key "8", so the patient line no longer
    // shows the starting clinic 512.
    EXPECT_EQ(PieceOf(Call("KXPL PATIENT", {QStringLiteral("1002")}).value(0), 8),
              QStringLiteral("613;NORTHFIELD ANTICOAG"));

    // Unchanged memos arrive empty and keep what is stored; the bridging comments are replaced.
    const QString discharged = QStringLiteral(
        "1002^2.5-3.5^DVT=I82.409^^12/21/2026^Inactive^6 months^N^12/21/2026^2^0^0^^0^^101^^^0^0");
    // The clinic is sent as its bare number this time, and the bridging flag as "0" with empty
    // comments.
    FClient->CallList(
        QStringLiteral("KXPL1 ADDTOP"),
        Elements(discharged, {QString(), QString(), QString(), QString(), QStringLiteral("0"),
                              QString(), QStringLiteral("613")}));
    const QStringList after = Call("KXPL1 ACDATA", {QStringLiteral("1002"), ServerToday()});
    EXPECT_EQ(after[0], record[0]);
    EXPECT_EQ(after[2], record[2]);
    // Empty reminder text alone would keep what is stored. What clears it is the empty piece 18 of
    // the main line, the reminder date.
    EXPECT_EQ(after[4], QStringLiteral("0"))
        << "no reminder date: the workstation cleared the reminder";
    EXPECT_EQ(after[5], QStringLiteral("0"));
    EXPECT_EQ(PieceOf(after[3], 4), QString());
    EXPECT_EQ(PieceOf(after[3], 6), QStringLiteral("Inactive"));
    EXPECT_EQ(PieceOf(after[3], 8), QStringLiteral("N"));
    EXPECT_EQ(PieceOf(after[3], 10), QStringLiteral("2"));
}

TEST_F(ClinicalWriteTest, RemindStoresTheReminderAndRefusesWhatIsNotOne) {
    // A caret in the text separates lines, so this reminder is stored as two and reads back with
    // the count 2 in front.
    EXPECT_EQ(Call("KXPL2 REMIND", {QStringLiteral("1003"), QStringLiteral("01/20/2027"),
                                    QStringLiteral("Recheck CBC^Ask about the bruise")}),
              QStringList{QStringLiteral("1")});
    const QStringList record = Call("KXPL1 ACDATA", {QStringLiteral("1003"), ServerToday()});
    ASSERT_GE(record.size(), 5);
    EXPECT_EQ(record[4], QStringLiteral("2^Recheck CBC^Ask about the bruise"));
    EXPECT_EQ(PieceOf(record[3], 18), QStringLiteral("01/20/2027"));
    // Each set breaks one argument and leaves the other two usable: text that is blank on all its
    // lines, a date that cannot be read, and an unknown patient.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("1003"), QStringLiteral("01/21/2027"), QStringLiteral("^ ")},
          QStringList{QStringLiteral("1003"), QStringLiteral("someday"), QStringLiteral("Text")},
          QStringList{QStringLiteral("999999"), QStringLiteral("01/21/2027"),
                      QStringLiteral("Text")}})
        EXPECT_THROW(Call("KXPL2 REMIND", bad), EBrokerError) << bad.join(u'|').toStdString();
    // The refused calls carry 01/21/2027 or other text than the stored reminder, so even a partial
    // write would show in this comparison.
    EXPECT_EQ(Call("KXPL1 ACDATA", {QStringLiteral("1003"), ServerToday()}), record)
        << "a refused reminder writes nothing";
}

TEST_F(ClinicalWriteTest, AddTopRefusesBadValuesAndWritesNothing) {
    // The whole record is kept, so a change in whichever line would be noticed at the end.
    const QStringList before = Call("KXPL1 ACDATA", {QStringLiteral("1003"), ServerToday()});
    // Sends keys "0", "1", "2" and "8" only. The memo under "2" is valid and differs from the
    // stored one, so a server that wrote it before checking the rest would be caught.
    const auto send = [&](const QString& main, const QString& clinic) {
        std::vector<std::pair<QString, QString>> e{
            {QStringLiteral("0"), QStringLiteral("1003")},
            {QStringLiteral("1"), main},
            {QStringLiteral("2"), QStringLiteral("Should not be stored")},
            {QStringLiteral("8"), clinic}};
        return FClient->CallList(QStringLiteral("KXPL1 ADDTOP"), e);
    };
    const QString good = QStringLiteral("1003^2.0-3.0^PE=I26.99^^^^^Y^^0^0^0^^0^^101^^^0^0");
    // Same as the good line except for piece 10, which must be a number.
    const QString badComplexity =
        QStringLiteral("1003^2.0-3.0^PE=I26.99^^^^^Y^^complex^0^0^^0^^101^^^0^0");
    // The main line names 1001 while key "0" says 1003, and the two must agree.
    const QString otherPatient =
        QStringLiteral("1001^2.0-3.0^PE=I26.99^^^^^Y^^0^0^0^^0^^101^^^0^0");
    EXPECT_THROW(send(badComplexity, QStringLiteral("512")), EBrokerError);
    EXPECT_THROW(send(otherPatient, QStringLiteral("512")), EBrokerError);
    // The main line is acceptable here, so the refusal can only come from the clinic.
    EXPECT_THROW(send(good, QStringLiteral("999;NOWHERE")), EBrokerError);
    EXPECT_EQ(Call("KXPL1 ACDATA", {QStringLiteral("1003"), ServerToday()}), before);
}

} // namespace
