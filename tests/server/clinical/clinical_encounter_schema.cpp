// The encounter tables in the store: a database made before they existed takes them on without
// losing an encounter, and the demo clinic holds the service connection and questions it promises.

#include "clinical.h"
#include "coreschema.h"
#include "store.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class EncounterSchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool registered = [] {
            RegisterCoreSchema();
            RegisterClinicalProcedures();
            return true;
        }();
        (void)registered;
    }
    QTemporaryDir FDir;
};

TEST_F(EncounterSchemaTest, AnEarlierDatabaseIsMigratedAndKeepsItsEncounters) {
    const QString older = FDir.filePath(u"older.db"_s);
    {
        // The clinical part as it was before the encounter filing, its last step: no new
        // tables or columns, one encounter already stored.
        auto store = TStore::Open(FDir.filePath(u"current.db"_s));
        store->ExecScript(
            "DROP TABLE visit_questions; DROP TABLE service_connection_lines; "
            "DROP INDEX encounters_by_patient; "
            "ALTER TABLE encounters DROP COLUMN encounter_text; "
            "ALTER TABLE encounters DROP COLUMN indication_code; "
            "ALTER TABLE encounters DROP COLUMN indication_text; "
            "ALTER TABLE encounters DROP COLUMN primary_diagnosis; "
            "ALTER TABLE encounters DROP COLUMN secondary_diagnosis; "
            "UPDATE schema_version SET version = version - 1 WHERE part = '2-clinical'; "
            "INSERT INTO patients (dfn, name) VALUES (77, 'EARLIER,PATIENT'); "
            "INSERT INTO encounters (id, patient_id, providers, location) "
            "VALUES (9, 77, '101', 'ANTICOAG CLINIC');");
    }
    ASSERT_TRUE(QFile::copy(FDir.filePath(u"current.db"_s), older));

    auto store = TStore::Open(older);
    EXPECT_EQ(store->QueryOne("SELECT version FROM schema_version WHERE part = '2-clinical'")
                  ->at(0)
                  .toLongLong(),
              3);
    const auto kept = store->QueryOne(
        "SELECT patient_id, providers, location, encounter_text, primary_diagnosis FROM "
        "encounters WHERE id = 9");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)[0].toLongLong(), 77);
    EXPECT_EQ((*kept)[1].toString(), u"101"_s);
    EXPECT_EQ((*kept)[2].toString(), u"ANTICOAG CLINIC"_s);
    EXPECT_EQ((*kept)[3].toString(), QString());
    EXPECT_EQ((*kept)[4].toString(), QString());
    store->Exec(
        "INSERT INTO visit_questions (patient_id, location, question) VALUES (77, 'X', 'SC')");
    store->Exec("INSERT INTO service_connection_lines (patient_id, seq, text) VALUES (77, 1, 'x')");
    EXPECT_THROW(store->Exec("INSERT INTO visit_questions (patient_id, location, question) "
                             "VALUES (77, 'X', 'NOPE')"),
                 EStoreError);
}

TEST_F(EncounterSchemaTest, TheDemoAsksItsServiceConnectedPatientFourQuestions) {
    auto store = TStore::Open(FDir.filePath(u"demo.db"_s));
    SeedDemoClinic(*store);
    QStringList questions;
    for (const auto& r :
         store->Query("SELECT patient_id, location, group_concat(question, ',') "
                      "FROM (SELECT * FROM visit_questions ORDER BY question) "
                      "GROUP BY patient_id, location ORDER BY patient_id, location"))
        questions << r[0].toString() + u' ' + r[1].toString() + u' ' + r[2].toString();
    EXPECT_EQ(questions, (QStringList{u"1001 ANTICOAG CLINIC AO,CV,MST,SC"_s,
                                      u"1001 ANTICOAG PHONE AO,CV,MST,SC"_s,
                                      u"1005 NF ANTICOAG SC"_s, u"1005 NF ANTICOAG PHONE SC"_s}));
    EXPECT_EQ(store
                  ->QueryOne("SELECT count(*) FROM service_connection_lines WHERE patient_id = "
                             "1001")
                  ->at(0)
                  .toLongLong(),
              5);
    EXPECT_FALSE(store->QueryOne("SELECT 1 FROM encounters"));
}

} // namespace
