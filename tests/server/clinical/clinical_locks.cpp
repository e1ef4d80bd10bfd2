// Chart locks between workstations of different users, and their release when the holding
// workstation goes away.

#include "clinical_client.h"
#include "clinicalstore.h"
#include "journalcalls.h"
#include "scrambler.h"
#include "socketio.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Signs two demo users on to a real server and lets them compete for a patient's chart lock. The
// ClinicalLockTest cases share one server and watch the lock through LockState, which asks as a
// given client, so the answer depends on who asks. They end a lock by the unlock call, by the end
// of the session and by a server restart. The ChartLockWritesTest cases start servers of their own
// and open the database beside them, to compare a chart before and after refused writes or to
// plant a lock whose session does not exist.
QString LockState(TClinicalClient& client, const char* dfn) {
    // Takes the fourth line of the answer and its caret piece 18, counted from zero. It is 0 when
    // nothing bars the asking client, or 1|NAME when another user holds the chart. An answer with
    // too few lines gives an empty string, which does not pass for 0.
    return client.Call(QStringLiteral("KXPL1 ACDATA"), {QString::fromLatin1(dfn), QString()})
        .value(3)
        .section(QLatin1Char('^'), 18, 18);
}

class ClinicalLockTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { FServer = StartDemoServer(); }
    static void TearDownTestSuite() { FServer.reset(); }
    // Clients are made inside the tests, because a test needs several and ends some of them
    // midway.
    void SetUp() override { ASSERT_TRUE(FServer) << "the server did not start"; }
    // Each call opens another session for the same user. The sign-on may have failed, so check
    // Ready before relying on the client.
    std::unique_ptr<TClinicalClient> Praxis() {
        return std::make_unique<TClinicalClient>(FServer->Port(), QStringLiteral("PLN1DEMO"),
                                                 QStringLiteral("PLN1DEMO!!"));
    }
    std::unique_ptr<TClinicalClient> Brandt() {
        return std::make_unique<TClinicalClient>(FServer->Port(), QStringLiteral("PLN2DEMO"),
                                                 QStringLiteral("PLN2DEMO!!"));
    }
    // The server notices a closed connection on the session's own thread; ask until it has.
    static QString LockStateOnceSettled(TClinicalClient& client, const char* dfn) {
        // There is no pause between attempts; each is a full call to the server, at most 2000 of
        // them. The last state is returned even if the lock never clears, so a failed comparison
        // shows who still holds it.
        QString state;
        for (int attempt = 0; attempt < 2000; ++attempt) {
            state = LockState(client, dfn);
            if (state == QLatin1String("0")) break;
        }
        return state;
    }
    static inline std::unique_ptr<THaldenServerProcess> FServer;
};

TEST_F(ClinicalLockTest, AnotherUsersLockShowsInTheRecordAndIsNotTakenOver) {
    auto praxis = Praxis();
    auto brandt = Brandt();
    ASSERT_TRUE(praxis->Ready && brandt->Ready);
    // The parameter is the patient and the user number, 1001^101. The reply is 1 when the lock is
    // taken, or 0^ and the holder's name when it is refused.
    EXPECT_EQ(praxis->Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1001^101")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(LockState(*praxis, "1001"), QStringLiteral("0"))
        << "the holder's own lock does not bar the holder";
    EXPECT_EQ(LockState(*brandt, "1001"), QStringLiteral("1|PRAXIS,ANNA"));
    EXPECT_EQ(brandt->Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1001^102")}),
              QStringList{QStringLiteral("0^PRAXIS,ANNA")});
    EXPECT_EQ(LockState(*praxis, "1001"), QStringLiteral("0"))
        << "the refused lock left nothing behind";

    // A second workstation of the same user is not barred.
    auto praxisElsewhere = Praxis();
    EXPECT_EQ(LockState(*praxisElsewhere, "1001"), QStringLiteral("0"));

    const QStringList listed = brandt->Call(QStringLiteral("KXPL1 GETPT"));
    // The last piece of a patient's line in the list names the user who holds the chart.
    EXPECT_TRUE(listed.contains(QStringLiteral("1001^HALVORSEN,INGRID M^1001^PRAXIS,ANNA")));

    // The unlock utility frees the chart whoever holds it.
    EXPECT_EQ(brandt->Call(QStringLiteral("KXPL1 UNLOCK"), {QStringLiteral("1001")}),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(LockState(*brandt, "1001"), QStringLiteral("0"));
}

TEST_F(ClinicalLockTest, LockEndsWithTheSessionThatHeldIt) {
    auto brandt = Brandt();
    ASSERT_TRUE(brandt->Ready);
    // Both rounds lock the same chart, so the second also relies on the first lock having been
    // released.
    for (const bool crashed : {true, false}) {
        auto praxis = Praxis();
        ASSERT_TRUE(praxis->Ready);
        praxis->Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1004^101")});
        // The lock call's own reply is not checked; that Brandt sees the holder proves the lock
        // was taken. Without this, the wait below could succeed on a chart that was never locked.
        ASSERT_EQ(LockState(*brandt, "1004"), QStringLiteral("1|PRAXIS,ANNA"));
        if (crashed)
            SocketIo::Shutdown(praxis->Broker().Socket()); // no goodbye, as when a workstation dies
        praxis.reset();
        EXPECT_EQ(LockStateOnceSettled(*brandt, "1004"), QStringLiteral("0"))
            << (crashed ? "dropped" : "goodbye");
    }
}

TEST_F(ClinicalLockTest, ServerStartClearsLocksLeftByACrash) {
    // A server of its own, because killing the shared one would break the other tests of the
    // suite.
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo());
    {
        TClinicalClient praxis(server.Port(), QStringLiteral("PLN1DEMO"),
                               QStringLiteral("PLN1DEMO!!"));
        ASSERT_TRUE(praxis.Ready);
        praxis.Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1005^101")});
        // The kill must come while praxis is still in scope. If the client went first, its session
        // would end normally and release the lock, leaving the restart nothing to clear.
        server.Kill(); // no session ends: the lock stays in the database
    }
    ASSERT_TRUE(server.StartDemo());
    TClinicalClient brandt(server.Port(), QStringLiteral("PLN2DEMO"), QStringLiteral("PLN2DEMO!!"));
    ASSERT_TRUE(brandt.Ready);
    EXPECT_EQ(LockState(brandt, "1005"), QStringLiteral("0"));
}

using TList = std::vector<std::pair<QString, QString>>;

using TParam = TClinicalParam;

// Lets a call mix plain text and lists in one braced argument, since TClinicalParam converts from
// either.
QStringList Send(TClinicalClient& client, const QString& name, const std::vector<TParam>& params) {
    return client.CallParams(name, params);
}

const QString kIntake = QStringLiteral("ANTICOAGULATION INTAKE NOTE");
const QString kVisit = QStringLiteral("ANTICOAG CLINIC;3261221.093;A");
// The quotation marks are part of the subscript: the key is "TEXT",1,0 with the quotes in it.
const TList kNoteText{{QStringLiteral("\"TEXT\",1,0"), QStringLiteral("Line one.")}};

TList Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs) {
    TList list;
    for (const auto& [sub, value] : pairs)
        list.emplace_back(QString::fromLatin1(sub), QString::fromLatin1(value));
    return list;
}

// Everything a write to patient 1002's chart could change, as text.
QStringList ChartRows(TStore& store) {
    // Counts reveal added or removed rows. Notes are also listed by id, status and location, and
    // consults by status, so that a signature, a moved note or a completed consult shows although
    // the count stays the same. COALESCE is needed because joining a null location would make the
    // note's whole text null.
    QStringList rows;
    for (const char* sql :
         {"SELECT count(*) FROM notes WHERE patient_id = 1002",
          "SELECT group_concat(n.id || n.status || COALESCE(n.location, ''), ',') FROM notes n "
          "WHERE patient_id = 1002",
          "SELECT count(*) FROM note_lines l JOIN notes n ON n.id = l.note_id WHERE "
          "n.patient_id = 1002",
          "SELECT count(*) FROM ac_records WHERE patient_id = 1002",
          "SELECT count(*) FROM flowsheet_entries WHERE patient_id = 1002",
          "SELECT count(*) FROM encounters WHERE patient_id = 1002",
          "SELECT count(*) FROM orders WHERE patient_id = 1002",
          "SELECT group_concat(status, ',') FROM consults WHERE patient_id = 1002",
          "SELECT count(*) FROM appointments WHERE patient_id = 1002"}) {
        const auto row = store.QueryOne(sql);
        // A dash stands for a query without a row, so the list keeps its length and positions.
        rows << (row ? (*row)[0].toString() : QStringLiteral("-"));
    }
    return rows;
}

TEST(ChartLockWritesTest, AnotherSessionsLockBarsEveryWriteToTheChart) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({QStringLiteral("--journal"), server.JournalPath()}, &error))
        << error.toStdString();
    // A second handle on the database of the running server, used to read the chart without going
    // through the procedures under test.
    auto store = OpenClinicalStore(server.DbPath());
    TClinicalClient praxis(server.Port(), QStringLiteral("PLN1DEMO"), QStringLiteral("PLN1DEMO!!"));
    TClinicalClient brandt(server.Port(), QStringLiteral("PLN2DEMO"), QStringLiteral("PLN2DEMO!!"));
    ASSERT_TRUE(praxis.Ready && brandt.Ready);

    // Before anyone holds the chart, Brandt writes a note to it.
    const QString note = Send(brandt, QStringLiteral("NTQ CREATE RECORD"),
                              {"1002", kIntake, "", "", "", kNoteText, kVisit})
                             .value(0);
    // The update, sign, delete and consult calls below need a real note. With an empty id they
    // could fail for a reason that has nothing to do with the lock.
    ASSERT_GT(note.toLongLong(), 0);
    const auto consult =
        store->QueryOne("SELECT id FROM consults WHERE patient_id = 1002 ORDER BY id LIMIT 1");
    ASSERT_TRUE(consult);
    const QString consultId = (*consult)[0].toString();

    ASSERT_EQ(praxis.Call(QStringLiteral("KXPL1 LOCK"), {QStringLiteral("1002^101")}),
              QStringList{QStringLiteral("1")});
    // Taken after Brandt's note and the lock are in place, so that later differences can come only
    // from the writes that should be refused.
    const QStringList before = ChartRows(*store);
    // The calls name the chart in different ways: as the first literal, inside a list under
    // subscript 0, or indirectly through a note or consult id. In the indirect calls the server
    // has to find patient 1002 itself before it can check the lock.
    const struct {
        const char* Name;
        std::vector<TParam> Params;
    } writes[] = {
        {"KXPL1 ADDTOP", {Pairs({{"0", "1002"}, {"1", "1002^2.0-3.0"}})}},
        {"KXPL1 COMPTEST", {Pairs({{"0", "1002"}})}},
        {"KXPL1 PTENTER", {"1002"}},
        {"KXPL1 TERASE", {"1002", "ANTICOAG CLINIC"}},
        {"KXPLX EVXSET", {"1002", "A|1|ANTICOAG CLINIC"}},
        {"KXPL ORDER", {"1002", "102", "ANTICOAG CLINIC", "INR", "T+7"}},
        {"NTQ CREATE RECORD", {"1002", kIntake, "", "", "", kNoteText, kVisit}},
        {"NTQ UPDATE RECORD", {note, Pairs({{"(1205)", "ANTICOAG CLINIC"}})}},
        {"NTQ SIGN RECORD", {note, ScrambleText(QStringLiteral("DEMOSIG2"))}},
        {"NTQ DELETE RECORD", {note}},
        {"KXPL CONCOMP", {consultId, note, "102"}},
    };
    // A call that goes through is recorded as a failure without leaving the loop, so one run
    // reports all the procedures that miss the lock.
    for (const auto& w : writes) {
        const QString name = QString::fromLatin1(w.Name);
        try {
            Send(brandt, name, w.Params);
            ADD_FAILURE() << w.Name << " was written to a chart another session holds";
        } catch (const EBrokerError& e) {
            // The code and the full message are both compared, so that a refusal for another
            // reason, such as a bad parameter, does not pass as a lock refusal.
            EXPECT_EQ(e.Code, 20002) << w.Name;
            EXPECT_EQ(e.Action, QStringLiteral("The chart of patient 1002 is locked by "
                                               "PRAXIS,ANNA at another workstation; nothing was "
                                               "written."))
                << w.Name << ": " << e.Action.toStdString();
        }
    }
    EXPECT_EQ(ChartRows(*store), before) << "nothing was written";

    // The holder writes as before.
    EXPECT_GT(Send(praxis, QStringLiteral("NTQ CREATE RECORD"),
                   {"1002", kIntake, "", "", "", kNoteText, kVisit})
                  .value(0)
                  .toLongLong(),
              0);

    // The unlock utility frees the chart, and the journal says who freed whose lock.
    EXPECT_EQ(brandt.Call(QStringLiteral("KXPL1 UNLOCK"), {QStringLiteral("1002")}),
              QStringList{QStringLiteral("1")});
    QStringList notes;
    for (const TJournalCall& c : ReadJournal(server.JournalPath()))
        if (c.Procedure == u"KXPL1 UNLOCK") notes << c.Note;
    // Exactly one entry is expected, as the unlock is called once on this server. The session
    // number inside the note is not known beforehand, so the text is checked from both ends.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith(
        QStringLiteral("BRANDT,JONAS (102) freed the lock of PRAXIS,ANNA (101, session ")))
        << notes[0].toStdString();
    EXPECT_TRUE(notes[0].endsWith(QStringLiteral(") on patient 1002"))) << notes[0].toStdString();
    // This delete was refused in the loop above. With the lock freed, the same call on the same
    // note answers 0 instead of raising an error.
    EXPECT_EQ(Send(brandt, QStringLiteral("NTQ DELETE RECORD"), {note}),
              QStringList{QStringLiteral("0")});
}

TEST(ChartLockWritesTest, ALockLeftByASessionThatHasEndedBarsNothing) {
    THaldenServerProcess server;
    QString error;
    ASSERT_TRUE(server.StartDemo({}, &error)) << error.toStdString();
    // The lock row is planted after the start on purpose: starting the server clears leftover
    // locks, so a row written earlier would not test the check made at write time.
    auto store = OpenClinicalStore(server.DbPath());
    // A row whose session is gone (its end hook never ran).
    store->Exec("INSERT INTO chart_locks (patient_id, session_id, duz, locked_dt) VALUES (1002, "
                "9999, 101, '3261221.09')");
    TClinicalClient brandt(server.Port(), QStringLiteral("PLN2DEMO"), QStringLiteral("PLN2DEMO!!"));
    ASSERT_TRUE(brandt.Ready);
    // The same call on the same patient is refused with code 20002 while a live session holds the
    // chart. Here the row names user 101, not Brandt, and still does not bar the write, because
    // session 9999 is not running.
    EXPECT_EQ(brandt.Call(QStringLiteral("KXPL1 PTENTER"), {QStringLiteral("1002")}),
              QStringList{QStringLiteral("1")});
}

} // namespace
