// The clinic's dosing calendar setting in the store: a database made before the setting existed
// takes it on with the calendar on for every clinic it holds, and only 0 or 1 is stored; the
// demo's second clinic prints its letters without it.

#include "clinical.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The step of the clinical part that adds `clinics.dosing_calendar`.
constexpr qint64 kDosingCalendarStep = 7;

TEST(DosingCalendarSchemaTest, AnEarlierDatabaseKeepsTheCalendarOnForItsClinics) {
    RegisterClinicalSchema();
    QTemporaryDir dir;
    const QString older = dir.filePath(u"older.db"_s);
    {
        auto before = TStore::OpenAtVersion(older, u"2-clinical"_s, kDosingCalendarStep - 1);
        EXPECT_THROW(before->Query("SELECT dosing_calendar FROM clinics"), EStoreError);
        before->ExecScript("INSERT INTO clinics (id, name, location, clinic_key) "
                           "VALUES (7, 'EARLIER CLINIC', '700', '700;EARLIER');");
    }
    auto store = TStore::Open(older);
    const auto kept = store->QueryOne("SELECT dosing_calendar FROM clinics WHERE id = 7");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)[0].toLongLong(), 1);
    store->Exec("UPDATE clinics SET dosing_calendar = 0 WHERE id = 7");
    EXPECT_THROW(store->Exec("UPDATE clinics SET dosing_calendar = 2 WHERE id = 7"), EStoreError);
}

TEST(DosingCalendarSchemaTest, TheDemoClinicsSettings) {
    RegisterClinicalSchema();
    QTemporaryDir dir;
    auto store = OpenClinicalStore(dir.filePath(u"demo.db"_s));
    SeedDemoClinic(*store);
    const auto rows = store->Query("SELECT id, dosing_calendar FROM clinics ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toLongLong(), 1);
    EXPECT_EQ(rows[1][1].toLongLong(), 0);
}

} // namespace
