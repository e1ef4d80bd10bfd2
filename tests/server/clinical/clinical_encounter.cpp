// The encounter procedures over TCP against a real halden-server with the demo clinic: the
// service-connection text, the questions asked per patient and location, and the filing of an
// encounter, read back from the server's database.

#include "clinical_client.h"
#include "store.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Calls the encounter procedures as a signed-on workstation and checks both the replies and what
// reaches the database. The base fixture keeps one server for the whole suite and signs a new
// client on for each test. Filed encounters are read back through a second store opened on the
// server's database file, not through another procedure. Since the database outlives a single
// test, the refusal test compares counts from EncounterCount instead of expecting an empty table.
class ClinicalEncounterTest : public ClinicalServerTest {
protected:
    static qint64 EncounterCount() {
        auto store = TStore::Open(FServer->DbPath());
        // A count without grouping yields one row even for an empty table, so the result can be
        // dereferenced directly.
        return store->QueryOne("SELECT count(*) FROM encounters")->at(0).toLongLong();
    }
};

TEST_F(ClinicalEncounterTest, ServiceConnectionTextIsThePatientsLinesOrOneLineSayingNone) {
    EXPECT_EQ(Call("KXWEVX SCDIS", {u"1001"_s}),
              (QStringList{u"SC Percent: 40%"_s, u"Rated Disabilities:"_s,
                           u"  Lumbosacral or cervical strain (20% SC)"_s, u"  Tinnitus (10% SC)"_s,
                           u"  Hypertensive vascular disease (10% SC)"_s}));
    for (const char* dfn : {"1002", "1003", "1004"})
        EXPECT_EQ(Call("KXWEVX SCDIS", {QString::fromLatin1(dfn)}),
                  QStringList{u"No service connection or rated disabilities on file."_s})
            << dfn;
    // Covers an empty id, text, a number with no patient, and a valid id followed by a caret
    // piece. The last shows that 1001^1 is refused rather than cut down to 1001.
    for (const char* bad : {"", "abc", "9999", "1001^1"})
        EXPECT_THROW(Call("KXWEVX SCDIS", {QString::fromLatin1(bad)}), EBrokerError) << bad;
}

TEST_F(ClinicalEncounterTest, QuestionsAreAskedPerPatientAndLocation) {
    const QString when = u"3260115.1030"_s;
    // The reply has eight pairs in the order the filing text uses: SC, AO, IR, EC, MST, HNC, CV,
    // SHAD. So 1^0;1^0;0^0;0^0;1^0;0^0;1^0;0^0 asks SC, AO, MST and CV. Spaces around a location
    // are ignored, and a blank location or one without questions answers all zeros.
    const struct {
        const char *Patient, *Location, *Reply;
    } cases[] = {
        {"1001", "ANTICOAG CLINIC", "1^0;1^0;0^0;0^0;1^0;0^0;1^0;0^0"},
        {"1001", "ANTICOAG PHONE", "1^0;1^0;0^0;0^0;1^0;0^0;1^0;0^0"},
        {"1001", " ANTICOAG CLINIC ", "1^0;1^0;0^0;0^0;1^0;0^0;1^0;0^0"},
        {"1001", "ANTICOAG NO COUNT", "0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"},
        {"1001", "", "0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"},
        {"1003", "ANTICOAG CLINIC", "0^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"},
        {"1005", "NF ANTICOAG", "1^0;0^0;0^0;0^0;0^0;0^0;0^0;0^0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("KXWEVX SCSEL",
                       {QString::fromLatin1(c.Patient), when, QString::fromLatin1(c.Location)}),
                  QStringList{QString::fromLatin1(c.Reply)})
            << c.Patient << " at " << c.Location;
    // A bad patient is an error even with a valid location, unlike a blank location, which just
    // asks nothing.
    for (const char* bad : {"", "x1001", "9999"})
        EXPECT_THROW(Call("KXWEVX SCSEL", {QString::fromLatin1(bad), when, u"ANTICOAG CLINIC"_s}),
                     EBrokerError)
            << bad;
}

TEST_F(ClinicalEncounterTest, FilingStoresTheEncounterItsAnswersAndDiagnosesAsSent) {
    // The bars split this into providers 102~101, extra 1, visit type 99212, the indication code
    // and the answers. The spaces around I48.91 are there to show that the code is trimmed in its
    // own column while the whole text is stored unchanged.
    const QString text = u"102~101|1|99212| I48.91 |^SC~1^AO~^IR~^EC~^MST~0^HNC~^CV~1^SHAD~"_s;
    const QStringList params{u"1001"_s,
                             text,
                             u"ANTICOAG CLINIC"_s,
                             u"3260115.103"_s,
                             u"A"_s,
                             u"A Fib"_s,
                             u"Z79.01^Long term (current) use of anticoagulants"_s,
                             u"^"_s};
    const QStringList ack = Call("KXPLX EVXSET", params);
    ASSERT_EQ(ack.size(), 1);
    EXPECT_TRUE(ack[0].startsWith(u"1^"_s)) << ack[0].toStdString();
    // The acknowledgement is 1^id, and the id leads to the stored row.
    const qint64 id = ack[0].section(u'^', 1).toLongLong();

    auto store = TStore::Open(FServer->DbPath());
    const auto row = store->QueryOne(
        "SELECT patient_id, encounter_text, providers, extra, visit_type, indication_code, "
        "location, visit_dt, service_category, indication_text, primary_diagnosis, "
        "secondary_diagnosis, filed_by, filed_dt FROM encounters WHERE id = ?",
        {id});
    ASSERT_TRUE(row);
    QStringList values;
    for (const QVariant& v : *row)
        values << v.toString();
    // Compares the first 13 of the 14 columns, because the last is the filing time and differs
    // from run to run. The closing 101 is filed_by, the number of the signed-on user, which is not
    // sent as a parameter of its own.
    EXPECT_EQ(
        values.mid(0, 13),
        (QStringList{u"1001"_s, text, u"102~101"_s, u"1"_s, u"99212"_s, u"I48.91"_s,
                     u"ANTICOAG CLINIC"_s, u"3260115.103"_s, u"A"_s, u"A Fib"_s,
                     u"Z79.01^Long term (current) use of anticoagulants"_s, u"^"_s, u"101"_s}));
    // Seven digits, optionally followed by a point and one to six more.
    EXPECT_TRUE(QRegularExpression(u"^\\d{7}(\\.\\d{1,6})?$"_s).match(values[13]).hasMatch())
        << "filed at a server date: " << values[13].toStdString();

    QStringList answers;
    for (const auto& a : store->Query(
             "SELECT question, answer FROM encounter_answers WHERE encounter_id = ? ORDER BY rowid",
             {id}))
        answers << a[0].toString() + u'=' + a[1].toString();
    // An answer left blank is stored as -1, which keeps it apart from an explicit 0: AO~ gives
    // AO=-1 and MST~0 gives MST=0.
    EXPECT_EQ(answers.join(u' '), u"SC=1 AO=-1 IR=-1 EC=-1 MST=0 HNC=-1 CV=1 SHAD=-1"_s);
    QStringList diagnoses;
    for (const auto& d : store->Query("SELECT seq, code, is_primary FROM encounter_diagnoses "
                                      "WHERE encounter_id = ? ORDER BY seq",
                                      {id}))
        diagnoses << d[0].toString() + u':' + d[1].toString() + u':' + d[2].toString();
    // The indication code from the text comes first and is not primary. The primary diagnosis
    // follows, cut at its caret to Z79.01, and the bare caret sent as the secondary one adds no
    // row.
    EXPECT_EQ(diagnoses.join(u' '), u"1:I48.91:0 2:Z79.01:1"_s);
}

TEST_F(ClinicalEncounterTest, FilingForAnUnknownPatientIsRefusedAndStoresNothing) {
    const qint64 before = EncounterCount();
    for (const char* bad : {"", "abc", "9999"})
        EXPECT_THROW(
            Call("KXPLX EVXSET", {QString::fromLatin1(bad), u"101||0||^SC~"_s, u"ANTICOAG CLINIC"_s,
                                  u"3260115"_s, u"A"_s, QString(), u"^"_s, u"^"_s}),
            EBrokerError)
            << bad;
    // The other filing test may already have stored a row on this shared server, so the count is
    // compared with the one taken before.
    EXPECT_EQ(EncounterCount(), before);
}

} // namespace
