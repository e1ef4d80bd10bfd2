// The encounter tables in the store: a database made before they existed takes them on without
// losing an encounter, and the demo clinic holds the service connection and questions it promises.

#include "clinical.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "store.h"
#include "testenv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Checks the encounter part of the clinical schema on database files of its own, without a server.
// The schema is registered before a store is opened, since both opening at an old step and
// migrating depend on it. One test stops a database one step short of kEncounterStep, stores an
// encounter, and reopens the file so the remaining steps run over existing data. The other opens a
// new database, seeds the demo clinic and reads its questions and service connection lines.
class EncounterSchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterClinicalSchema(); }
    QTemporaryDir FDir;
};

// The step of the clinical part that adds the encounter filing's tables and columns.
constexpr qint64 kEncounterStep = 3;

TEST_F(EncounterSchemaTest, AnEarlierDatabaseIsMigratedAndKeepsItsEncounters) {
    const QString older = FDir.filePath(u"older.db"_s);
    // The clinical part as it was before the encounter filing, one encounter already stored.
    {
        // Opens at step 2, the last one before kEncounterStep. The block closes this store before
        // the same file is opened again below.
        auto before = TStore::OpenAtVersion(older, u"2-clinical"_s, kEncounterStep - 1);
        // Proves that the column is really absent at this step; otherwise the migration would have
        // nothing to add and the test would show nothing.
        EXPECT_THROW(before->Query("SELECT encounter_text FROM encounters"), EStoreError);
        before->ExecScript("INSERT INTO patients (dfn, name) VALUES (77, 'EARLIER,PATIENT'); "
                           "INSERT INTO encounters (id, patient_id, providers, location) "
                           "VALUES (9, 77, '101', 'ANTICOAG CLINIC');");
    }

    auto store = TStore::Open(older);
    // At least, not exactly, kEncounterStep, so that steps added later do not break this test.
    EXPECT_GE(store->QueryOne("SELECT version FROM schema_version WHERE part = '2-clinical'")
                  ->at(0)
                  .toLongLong(),
              kEncounterStep);
    const auto kept = store->QueryOne(
        "SELECT patient_id, providers, location, encounter_text, primary_diagnosis FROM "
        "encounters WHERE id = 9");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)[0].toLongLong(), 77);
    EXPECT_EQ((*kept)[1].toString(), u"101"_s);
    EXPECT_EQ((*kept)[2].toString(), u"ANTICOAG CLINIC"_s);
    // The added columns read as empty text for the old row. A null would pass as well, because Qt
    // compares a null and an empty string as equal.
    EXPECT_EQ((*kept)[3].toString(), QString());
    EXPECT_EQ((*kept)[4].toString(), QString());
    store->Exec(
        "INSERT INTO visit_questions (patient_id, location, question) VALUES (77, 'X', 'SC')");
    store->Exec("INSERT INTO service_connection_lines (patient_id, seq, text) VALUES (77, 1, 'x')");
    // Same patient and location as the accepted row above, so it is the question code NOPE that
    // the table refuses.
    EXPECT_THROW(store->Exec("INSERT INTO visit_questions (patient_id, location, question) "
                             "VALUES (77, 'X', 'NOPE')"),
                 EStoreError);
}

TEST_F(EncounterSchemaTest, TheDemoAsksItsServiceConnectedPatientFourQuestions) {
    auto store = TStore::Open(FDir.filePath(u"demo.db"_s));
    SeedDemoClinic(*store);
    QStringList questions;
    // The inner select sorts by question so that the codes are joined alphabetically, as in
    // AO,CV,MST,SC.
    for (const auto& r :
         store->Query("SELECT patient_id, location, group_concat(question, ',') "
                      "FROM (SELECT * FROM visit_questions ORDER BY question) "
                      "GROUP BY patient_id, location ORDER BY patient_id, location"))
        questions << r[0].toString() + u' ' + r[1].toString() + u' ' + r[2].toString();
    EXPECT_EQ(questions, (QStringList{u"1001 ANTICOAG CLINIC AO,CV,MST,SC"_s,
                                      u"1001 ANTICOAG PHONE AO,CV,MST,SC"_s,
                                      u"1005 NF ANTICOAG SC"_s, u"1005 NF ANTICOAG PHONE SC"_s}));
    // The same number of lines that KXWEVX SCDIS returns for this patient.
    EXPECT_EQ(store
                  ->QueryOne("SELECT count(*) FROM service_connection_lines WHERE patient_id = "
                             "1001")
                  ->at(0)
                  .toLongLong(),
              5);
    EXPECT_FALSE(store->QueryOne("SELECT 1 FROM encounters"));
}

} // namespace
