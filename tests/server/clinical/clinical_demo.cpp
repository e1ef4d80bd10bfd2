// The demo clinic as stored: deterministic, and shaped the way the demo promises.

#include "clinical.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "serverdate.h"
#include "store.h"
#include "testenv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Seeds the demo clinic straight into database files and reads the tables back with SQL, with no
// server running. The clinical schema is registered once, before a store is opened, and each test
// then makes its own database through Seeded. Two tests compare the flowsheet as text through
// Dump, once across two databases and once before and after a second seeding. The other two check
// the long history of patient 1001 and the situations of the remaining demo patients.
class DemoClinicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterClinicalSchema(); }
    std::unique_ptr<TStore> Seeded(const QString& name) {
        auto store = TStore::Open(FDir.filePath(name));
        SeedDemoClinic(*store);
        return store;
    }
    // Gives one caret-joined line per flowsheet entry in id order. The left join keeps entries
    // without comments, and grouping by entry id folds several comments into one last piece joined
    // by ~.
    static QStringList Dump(TStore& store) {
        QStringList lines;
        for (const auto& r :
             store.Query("SELECT e.id, e.patient_id, e.inr_date, e.inr, e.lab, e.weekly_dose, "
                         "e.daily_mg, e.visit_code, "
                         "e.complex, e.status, group_concat(c.text, '~') FROM flowsheet_entries e "
                         "LEFT JOIN flowsheet_comments c ON c.entry_id = e.id GROUP BY e.id ORDER "
                         "BY e.id")) {
            QStringList pieces;
            for (const auto& v : r)
                pieces << v.toString();
            lines << pieces.join(QLatin1Char('^'));
        }
        return lines;
    }
    // The fixture is built anew for each test, so the a.db of one test is not the a.db of another.
    QTemporaryDir FDir;
};

TEST_F(DemoClinicTest, IsTheSameEveryTimeItIsSeeded) {
    auto first = Seeded(QStringLiteral("a.db"));
    auto second = Seeded(QStringLiteral("b.db"));
    const QStringList dump = Dump(*first);
    // Guards the comparison below: two empty dumps would also be equal.
    EXPECT_GT(dump.size(), 100);
    EXPECT_EQ(dump, Dump(*second));
}

TEST_F(DemoClinicTest, SeedingAgainChangesNothing) {
    auto store = Seeded(QStringLiteral("a.db"));
    const QStringList before = Dump(*store);
    // Seeded has already run the seeding once, so this is the second run on the same store. Its
    // returned lines must still name all five patients although the flowsheet stays as it was.
    const QStringList lines = SeedDemoClinic(*store);
    EXPECT_EQ(Dump(*store), before);
    for (const char* dfn : {"1001", "1002", "1003", "1004", "1005"})
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QString::fromLatin1(dfn))) << dfn;
}

TEST_F(DemoClinicTest, LongHistoryPatientHasTenYearsOfRealisticVisits) {
    auto store = Seeded(QStringLiteral("a.db"));
    const QDate today = ServerDate::Now().date();
    const auto rows = store->Query("SELECT inr_day, inr, lab, visit_code, (SELECT count(*) FROM "
                                   "flowsheet_complications WHERE entry_id = e.id) "
                                   "FROM flowsheet_entries e WHERE patient_id = 1001 ORDER BY id");
    ASSERT_GT(rows.size(), 90u);
    QDate previous;
    int outside = 0, complications = 0, missed = 0, numeric = 0, inGoal = 0;
    for (const auto& r : rows) {
        const QDate day = ServerDate::ToDateTime(r[0].toString()).date();
        ASSERT_TRUE(day.isValid());
        ASSERT_LE(day.dayOfWeek(), 5) << "no weekend visits";
        if (previous.isValid()) {
            // A gap of 7 to 49 days also proves the order: a later id with an earlier day gives a
            // negative gap and fails.
            EXPECT_GE(previous.daysTo(day), 7);
            EXPECT_LE(previous.daysTo(day), 49);
        }
        previous = day;
        const QString lab = r[2].toString();
        // A visit counts as outside when it names a lab other than VOZA; a blank lab does not
        // count.
        if (!lab.isEmpty() && lab != QLatin1String("VOZA")) ++outside;
        complications += int(r[4].toLongLong());
        if (r[3].toString() == QLatin1String("3")) ++missed;
        bool ok = false;
        // The value is stored as text. One that does not parse as a number is left out of the
        // range check and of the share computed below.
        const double inr = r[1].toString().toDouble(&ok);
        if (ok) {
            ++numeric;
            EXPECT_GE(inr, 1.0);
            EXPECT_LE(inr, 7.0);
            if (inr >= 2.0 && inr <= 3.0) ++inGoal;
        }
    }
    const QDate first = ServerDate::ToDateTime(rows.front()[0].toString()).date();
    // Ten years are about 3652 days, so 3640 leaves some twelve days of slack. After the loop,
    // previous holds the day of the last visit.
    EXPECT_GE(first.daysTo(today), 3640);
    EXPECT_LE(previous.daysTo(today), 60);
    EXPECT_GT(outside, 5);
    EXPECT_GT(complications, 2);
    EXPECT_GT(missed, 0);
    // Integer division drops the fraction: 559 of 1000 gives 55 and fails, so at least 56 percent
    // must lie in 2.0 to 3.0.
    EXPECT_GT(inGoal * 100 / numeric, 55);
    EXPECT_LT(inGoal, numeric) << "some values out of range";
    const auto reminder = store->QueryOne("SELECT due_day FROM reminders WHERE patient_id = 1001");
    ASSERT_TRUE(reminder);
    EXPECT_LE(ServerDate::ToDateTime((*reminder)[0].toString()).date(), today)
        << "the reminder is due";
}

TEST_F(DemoClinicTest, EachDemoPatientShowsItsSituation) {
    auto store = Seeded(QStringLiteral("a.db"));
    // No anticoagulation record may exist, while the next check proves that the patient does;
    // without it a missing patient would pass too.
    EXPECT_FALSE(store->QueryOne("SELECT 1 FROM ac_records WHERE patient_id = 1002"));
    EXPECT_TRUE(store->QueryOne("SELECT 1 FROM patients WHERE dfn = 1002"));
    EXPECT_TRUE(store->QueryOne(
        "SELECT 1 FROM ac_records WHERE patient_id = 1003 AND entry_status = 'TEMPSAVE'"));
    // Descending ids put the newest entry first, so this reads the status of the last visit.
    const auto last1003 = store->QueryOne(
        "SELECT status FROM flowsheet_entries WHERE patient_id = 1003 ORDER BY id DESC");
    ASSERT_TRUE(last1003);
    EXPECT_EQ((*last1003)[0].toString(), QStringLiteral("TEMPSAVE"));
    EXPECT_TRUE(store->QueryOne("SELECT 1 FROM ac_records WHERE patient_id = 1004 AND complexity = "
                                "2 AND stop_date = 'Inactive' AND next_appointment = ''"));
    EXPECT_TRUE(store->QueryOne("SELECT 1 FROM patients WHERE dfn = 1005 AND bad_address = 1 AND "
                                "temp_street1 <> '' AND temp_start_day <> ''"));
    EXPECT_EQ(store->Query("SELECT 1 FROM clinics WHERE letter_heading <> ''").size(), 2u);
}

} // namespace
