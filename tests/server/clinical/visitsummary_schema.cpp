// The clinic's visit summary setting in the store: a database made before the setting existed
// takes it on with the summary on for every clinic it holds, and only 0 or 1 is stored.

#include "clinical.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The step of the clinical part that adds `clinics.visit_summary`.
constexpr qint64 kVisitSummaryStep = 5;

TEST(VisitSummarySchemaTest, AnEarlierDatabaseKeepsTheSummaryOnForItsClinics) {
    RegisterClinicalSchema();
    QTemporaryDir dir;
    const QString older = dir.filePath(u"older.db"_s);
    {
        auto before = TStore::OpenAtVersion(older, u"2-clinical"_s, kVisitSummaryStep - 1);
        EXPECT_THROW(before->Query("SELECT visit_summary FROM clinics"), EStoreError);
        before->ExecScript("INSERT INTO clinics (id, name, location, clinic_key) "
                           "VALUES (7, 'EARLIER CLINIC', '700', '700;EARLIER');");
    }
    auto store = TStore::Open(older);
    const auto kept = store->QueryOne("SELECT visit_summary FROM clinics WHERE id = 7");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)[0].toLongLong(), 1);
    store->Exec("UPDATE clinics SET visit_summary = 0 WHERE id = 7");
    EXPECT_THROW(store->Exec("UPDATE clinics SET visit_summary = 2 WHERE id = 7"), EStoreError);
}

} // namespace
