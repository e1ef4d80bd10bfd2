// The versions of corrected entries in the store: a database made before corrections existed
// takes the version tables on with its entries as filed, and a kept version can be neither
// changed nor deleted, nor the entry it belongs to.

#include "clinical.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The step of the clinical part that adds the versions.
constexpr qint64 kEntryVersionStep = 8;

TEST(EntryVersionSchemaTest, AnEarlierDatabaseKeepsItsEntriesAsFiledAndVersionsStayPut) {
    RegisterClinicalSchema();
    QTemporaryDir dir;
    const QString older = dir.filePath(u"older.db"_s);
    {
        auto before = TStore::OpenAtVersion(older, u"2-clinical"_s, kEntryVersionStep - 1);
        EXPECT_THROW(before->Query("SELECT 1 FROM flowsheet_entry_versions"), EStoreError);
        before->ExecScript("INSERT INTO patients (dfn, name) VALUES (7001, 'EARLIER,PATIENT');"
                           "INSERT INTO flowsheet_entries (id, patient_id, inr) "
                           "VALUES (70, 7001, '2.4');");
    }
    auto store = TStore::Open(older);
    const auto entry = store->QueryOne(
        "SELECT correction, changed_fields, changed_by FROM flowsheet_entries WHERE id = 70");
    ASSERT_TRUE(entry);
    EXPECT_EQ((*entry)[0].toString(), QString()) << "as filed";
    EXPECT_EQ((*entry)[1].toString(), QString());
    EXPECT_TRUE((*entry)[2].isNull());
    EXPECT_THROW(store->Exec("UPDATE flowsheet_entries SET correction = 'MOVED' WHERE id = 70"),
                 EStoreError);

    store->Exec("INSERT INTO flowsheet_entry_versions (entry_id, version, inr_date, inr_day, inr, "
                "notice, weekly_dose, deleted, made_dt, correction, changed_fields) "
                "VALUES (70, 1, '', '', '2.4', '', '', 0, '', '', '')");
    store->Exec("INSERT INTO flowsheet_version_comments (version_id, seq, text) "
                "SELECT id, 1, 'Next draw: 03/16/2026' FROM flowsheet_entry_versions");
    for (const char* sql :
         {"UPDATE flowsheet_entry_versions SET inr = '9'", "DELETE FROM flowsheet_entry_versions",
          "DELETE FROM flowsheet_version_comments",
          "UPDATE flowsheet_version_comments SET text = ''",
          "DELETE FROM flowsheet_entries WHERE id = 70"})
        EXPECT_THROW(store->Exec(sql), EStoreError) << sql;
    EXPECT_EQ(store->QueryOne("SELECT inr FROM flowsheet_entry_versions")->at(0).toString(),
              u"2.4");
    EXPECT_EQ(store->QueryOne("SELECT text FROM flowsheet_version_comments")->at(0).toString(),
              u"Next draw: 03/16/2026");
}

} // namespace
