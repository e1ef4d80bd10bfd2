// The clinic reports of the Utilities page against a real server: a small clinic of our own,
// written into the demo server's database, with every answer worked out by hand; and the demo
// clinic's generated population, whose answers must look like a clinic's.

#include "clinical_client.h"

#include <QDate>
#include <sqlite3.h>

namespace {

// Checks clinic reports line by line against a small clinic at location 700, and by plausible
// ranges against the demo clinic at 512. The suite setup writes patients, flowsheet entries and
// appointments straight into the server's database file, and the tests then read them back through
// the server's procedures. Rows are placed by their distance in days from today: Day gives the
// stored form of such a date, Shown the form the reports print. The tests share these rows, so one
// row added or moved can change the expected answer of several of them.
QString Day(int offset) {
    const QDate d = QDate::currentDate().addDays(offset);
    // 2 March 2026 becomes (2026 - 1700) * 10000 + 3 * 100 + 2 = 3260302.
    return QString::number((d.year() - 1700) * 10000 + d.month() * 100 + d.day());
}

QString Shown(int offset) {
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("MM/dd/yyyy"));
}

class ClinicReportsTest : public ClinicalServerTest {
protected:
    // The base setup has to run first because the database path comes from FServer; without a
    // server there is nowhere to write and the setup ends.
    static void SetUpTestSuite() {
        ClinicalServerTest::SetUpTestSuite();
        if (!FServer) return;
        QStringList sql{
            QStringLiteral("INSERT INTO clinics (id, name, location, clinic_key) VALUES (3, "
                           "'TEST CLINIC', '700', '700;TEST ANTICOAG')")};
        // Each patient stands for a case: ECHO's "Inactive" stop date takes it out of the active
        // patients, and DELTA gets no flowsheet entry below.
        const struct {
            int Dfn;
            const char *Name, *Goal, *Stop;
        } patients[] = {{9001, "ALPHA,ONE", "2.0-3.0", "Indefinite"},
                        {9002, "BRAVO,TWO", "2.0-3.0", "Indefinite"},
                        {9003, "CHARLIE,THREE", "2.5-3.5", "Indefinite"},
                        {9004, "DELTA,FOUR", "2.0-3.0", "Indefinite"},
                        {9005, "ECHO,FIVE", "2.0-3.0", "Inactive"},
                        {9006, "FOX,SIX", "2.0-3.0", "Indefinite"}};
        for (const auto& p : patients) {
            // One arg call fills both places of %1, so patient 9001 gets the ssn 666009001.
            sql << QStringLiteral("INSERT INTO patients (dfn, name, ssn) VALUES (%1, '%2', "
                                  "'66600%1')")
                       .arg(p.Dfn)
                       .arg(QString::fromLatin1(p.Name));
            sql << QStringLiteral("INSERT INTO ac_records (patient_id, clinic_id, goal, "
                                  "stop_date) VALUES (%1, 3, '%2', '%3')")
                       .arg(p.Dfn)
                       .arg(QString::fromLatin1(p.Goal), QString::fromLatin1(p.Stop));
        }
        // Offsets count days from today. BRAVO's TEMPSAVE entry, CHARLIE's ">8" and FOX's empty
        // INR are the cases the reports treat differently from a plain completed reading.
        const struct {
            int Dfn, Offset;
            const char *Inr, *Status;
        } entries[] = {{9001, -40, "2.0", "COMPLETE"},  {9001, -20, "3.0", "COMPLETE"},
                       {9001, -10, "2.5", "COMPLETE"},  {9002, -50, "1.5", "COMPLETE"},
                       {9002, -25, "3.5", "COMPLETE"},  {9002, -2, "2.5", "TEMPSAVE"},
                       {9003, -100, "3.0", "COMPLETE"}, {9003, -60, ">8", "COMPLETE"},
                       {9005, -5, "1.0", "COMPLETE"},   {9006, -3, "", "COMPLETE"}};
        // %3 is used twice, so inr_day and the date part of encounter_dt are the same day, the
        // latter with ".09" after it.
        for (const auto& e : entries)
            sql << QStringLiteral("INSERT INTO flowsheet_entries (patient_id, clinic_id, "
                                  "inr_date, inr_day, inr, encounter_dt, status) VALUES (%1, 3, "
                                  "'%2', '%3', '%4', '%3.09', '%5')")
                       .arg(e.Dfn)
                       .arg(Shown(e.Offset), Day(e.Offset), QString::fromLatin1(e.Inr),
                            QString::fromLatin1(e.Status));
        // The rows stand on both sides of the load report's limits: days 44 and 45, yesterday and
        // today, and a cancelled visit on a day that has scheduled ones.
        const struct {
            int Dfn, Offset;
            const char *Time, *Status;
        } appointments[] = {{9001, 7, "09", "SCHEDULED"},  {9002, 7, "1", "SCHEDULED"},
                            {9003, 7, "11", "CANCELLED"},  {9004, 44, "09", "SCHEDULED"},
                            {9004, 45, "09", "SCHEDULED"}, {9001, -1, "09", "SCHEDULED"},
                            {9002, 0, "08", "KEPT"}};
        for (const auto& a : appointments)
            sql << QStringLiteral("INSERT INTO appointments (patient_id, clinic_id, "
                                  "appointment_dt, status) VALUES (%1, 3, '%2.%3', '%4')")
                       .arg(a.Dfn)
                       .arg(Day(a.Offset), QString::fromLatin1(a.Time),
                            QString::fromLatin1(a.Status));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(FServer->DbPath().toUtf8().constData(), &db), SQLITE_OK);
        // The running server has the same file open, so a statement that meets its lock waits up
        // to five seconds instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        for (const QString& s : sql)
            ASSERT_EQ(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << s.toStdString() << ": " << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // The clinic is named by its location, 700, and not by its id, 3. It goes last, so a report
    // without a day count gets it as its one parameter.
    QStringList Test(const char* name, const QStringList& days) {
        return Call(name, days + QStringList{QStringLiteral("700")});
    }
};

TEST_F(ClinicReportsTest, PercentInGoalTakesEachActivePatientsLastCompletedVisit) {
    // Within 30 days: ALPHA in goal (2.5), BRAVO out (3.5; its temporary entry does not count),
    // FOX missed the visit; CHARLIE was last seen 60 days ago; ECHO is discharged.
    EXPECT_EQ(Test("KXPL2 ALLGOAL", {QStringLiteral("30")}),
              (QStringList{QStringLiteral("33"),
                           QStringLiteral("BRAVO,TWO   INR 3.5 (goal 2.0-3.0)   ") + Shown(-25),
                           QStringLiteral("FOX,SIX   no INR   ") + Shown(-3)}));
    // Five days leave FOX alone, so 0 of 1. ECHO's entry of day -5 and BRAVO's temporary one of
    // day -2 would show up here if they were counted.
    EXPECT_EQ(
        Test("KXPL2 ALLGOAL", {QStringLiteral("5")}),
        (QStringList{QStringLiteral("0"), QStringLiteral("FOX,SIX   no INR   ") + Shown(-3)}));
    EXPECT_EQ(Test("KXPL2 ALLGOAL", {QStringLiteral("0")}), QStringList{QString()})
        << "no activity: an empty first line";
}

TEST_F(ClinicReportsTest, ClinicLoadCountsScheduledPatientsPerDayOverTheNext45Days) {
    // Today is day 0, so day 44 is the last of the 45 and day 45 falls outside. Day 7 counts ALPHA
    // and BRAVO but not CHARLIE's cancelled visit.
    EXPECT_EQ(Test("KXPL2 PTAPPT", {}),
              (QStringList{Shown(7) + QStringLiteral("   2"), Shown(44) + QStringLiteral("   1")}));
}

TEST_F(ClinicReportsTest, LostToFollowUpListsActivePatientsWithoutRecentEntries) {
    EXPECT_EQ(Test("KXPL2 NOACT", {QStringLiteral("30")}),
              (QStringList{QStringLiteral("CHARLIE,THREE (9003)   last entry ") + Shown(-60),
                           QStringLiteral("DELTA,FOUR (9004)   no flowsheet entries")}));
    // BRAVO's last completed visit is 25 days old, yet it is not listed: here its temporary entry
    // of day -2 counts as activity, unlike in the percent in goal.
    EXPECT_EQ(Test("KXPL2 NOACT", {QStringLiteral("5")}),
              (QStringList{QStringLiteral("ALPHA,ONE (9001)   last entry ") + Shown(-10),
                           QStringLiteral("CHARLIE,THREE (9003)   last entry ") + Shown(-60),
                           QStringLiteral("DELTA,FOUR (9004)   no flowsheet entries")}));
}

TEST_F(ClinicReportsTest, ClinicTimeInRangePoolsTheInterpolatedDays) {
    // ALPHA: counted from day -26 (first INR -40 + 14): 2.7 to 3.0 over 6 days and 3.0 to 2.5
    // over 10, all in range. BRAVO: from day -36, 2.62 to 3.5 over 11 days, in range while
    // below 3.0: 0.38/0.88 of 11 = 4.75 days. Pooled 20.75 of 27 days. CHARLIE's ">8" is the
    // one value above 5 and above 8 of the six in the period.
    EXPECT_EQ(Test("KXPL3 CLINTTR", {QStringLiteral("90")}),
              (QStringList{QStringLiteral("76.9^21^27^2^6^16.7^16.7^56^14"),
                           QStringLiteral("0^1^0^1"), QStringLiteral("9002^BRAVO,TWO^43.2^2^11")}));
}

TEST_F(ClinicReportsTest, DayCountsAndClinicsThatDoNotReadAreServerErrors) {
    for (const char* days : {"abc", "1000", "", "-5"})
        EXPECT_ANY_THROW(Test("KXPL2 ALLGOAL", {QString::fromLatin1(days)})) << days;
    EXPECT_ANY_THROW(Call("KXPL2 NOACT", {QStringLiteral("30"), QStringLiteral("999")}));
    // The count is read without its blanks, and the two lines are CHARLIE and DELTA, as for a
    // plain 30.
    EXPECT_EQ(Test("KXPL2 NOACT", {QStringLiteral(" 30 ")}).size(), 2) << "blanks around";
}

TEST_F(ClinicReportsTest, TheDemoPopulationGivesAClinicsAnswers) {
    const QStringList goal = Call("KXPL2 ALLGOAL", {QStringLiteral("30"), QStringLiteral("512")});
    ASSERT_FALSE(goal.isEmpty());
    // An empty first line, the answer for no activity, reads as 0 and fails here too.
    EXPECT_GE(goal[0].toInt(), 30);
    EXPECT_LE(goal[0].toInt(), 90);
    EXPECT_GT(goal.size(), 10);
    const QStringList load = Call("KXPL2 PTAPPT", {QStringLiteral("512")});
    EXPECT_GT(load.size(), 20) << "most weekdays of the next 45 have patients";
    const QStringList lost = Call("KXPL2 NOACT", {QStringLiteral("30"), QStringLiteral("512")});
    EXPECT_GT(lost.size(), 5);
    EXPECT_LT(lost.size(), 60);
    const QStringList ttr = Call("KXPL3 CLINTTR", {QStringLiteral("365"), QStringLiteral("512")});
    ASSERT_GE(ttr.size(), 2);
    const double pooled = ttr[0].section(QLatin1Char('^'), 0, 0).toDouble();
    EXPECT_GT(pooled, 40);
    EXPECT_LT(pooled, 90);
    // Each counted patient falls in exactly one band, so the bands must add up to the patient
    // count in the fourth piece of the first line; in the small clinic that is 0 + 1 + 0 + 1 = 2.
    int banded = 0;
    for (const QString& n : ttr[1].split(QLatin1Char('^')))
        banded += n.toInt();
    EXPECT_EQ(banded, ttr[0].section(QLatin1Char('^'), 3, 3).toInt());
    EXPECT_GT(banded, 100);
}

} // namespace
