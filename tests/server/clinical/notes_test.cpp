// The note store against a real halden-server with the demo clinic: signature checks against the
// stored hash, creating, updating, signing and deleting notes, who needs a co-signer, and the
// consults an intake note resolves. Refusals write nothing, and the journal never holds a
// signature code.

#include "clinical.h"
#include "clinical_client.h"
#include "clinicalstore.h"
#include "coreschema.h"
#include "scrambler.h"
#include "store.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using TList = std::vector<std::pair<QString, QString>>;

const QString Intake = QStringLiteral("ANTICOAGULATION INTAKE NOTE");
const QString Interim = QStringLiteral("ANTICOAGULATION INTERIM NOTE");
const QString Discharge = QStringLiteral("ANTICOAGULATION DISCHARGE NOTE");
// Location, time and service category, parted by semicolons; the creation test reads all three
// back from the stored note.
const QString Visit = QStringLiteral("ANTICOAG CLINIC;3261221.093;A");

using TParam = TClinicalParam;

// Turns plain lines into the subscript and value pairs a creation call sends. Subscripts count
// from 1 while the list counts from 0, so {one, two} becomes "TEXT",1,0 with one and "TEXT",2,0
// with two. An empty line keeps its number, and an empty list gives no pairs.
TList TextList(const QStringList& lines) {
    TList list;
    for (qsizetype i = 0; i < lines.size(); ++i)
        list.push_back({QStringLiteral("\"TEXT\",%1,0").arg(i + 1), lines[i]});
    return list;
}

class NotesTest : public ClinicalServerTest {
protected:
    static void SetUpTestSuite() {
        FServer = std::make_unique<THaldenServerProcess>();
        QString error;
        if (!FServer->StartDemo({QStringLiteral("--journal"), FServer->JournalPath()}, &error)) {
            std::fprintf(stderr, "halden-server did not start: %s\n",
                         error.toLocal8Bit().constData());
            FServer.reset();
        }
    }
    void SetUp() override {
        ClinicalServerTest::SetUp();
        // A second way into the same database, past the server: calls go through a client, while
        // NoteRow and NoteCount read what was really stored.
        FStore = OpenClinicalStore(FServer->DbPath());
        ASSERT_TRUE(FStore);
    }

    // Signs on a further clinician beside FClient: 2 gives PLN2DEMO with PLN2DEMO!!, whom the
    // tests name as user 102. The check is an EXPECT because GoogleTest's ASSERT macros can't be
    // used in a function that returns a value.
    std::unique_ptr<TClinicalClient> Clinician(int n) {
        const QString access = QStringLiteral("PLN%1DEMO").arg(n);
        auto client = std::make_unique<TClinicalClient>(FServer->Port(), access,
                                                        access + QStringLiteral("!!"));
        EXPECT_TRUE(client->Ready);
        return client;
    }
    static QStringList Run(TClinicalClient& client, const char* name,
                           const std::vector<TParam>& params) {
        return client.CallParams(QString::fromLatin1(name), params);
    }
    QStringList Run(const char* name, const std::vector<TParam>& params) {
        return Run(*FClient, name, params);
    }
    QString Create(TClinicalClient& client, const QString& patient, const QString& title,
                   const QStringList& lines = {QStringLiteral("Line one.")}) {
        // Parameters count by position: patient, title, three empty ones, the text list, then the
        // visit. On success the first answer line is the new note's number; value(0) gives an
        // empty string when the answer has no lines.
        return Run(client, "NTQ CREATE RECORD",
                   {{patient}, {title}, {}, {}, {}, {TextList(lines)}, {Visit}})
            .value(0);
    }
    QString Create(const QString& patient, const QString& title = Intake) {
        return Create(*FClient, patient, title);
    }
    // Fields are pairs of a bracketed field number and a value, such as (1208) with 103 for the
    // co-signer. The answer is the note's number when the change is taken, or zero or less with a
    // reason when it is refused; a malformed list raises EBrokerError instead.
    static QStringList Update(TClinicalClient& client, const QString& note, const TList& fields) {
        return Run(client, "NTQ UPDATE RECORD", {{note}, {fields}});
    }
    QStringList Update(const QString& note, const TList& fields) {
        return Update(*FClient, note, fields);
    }
    // The code travels scrambled, since the server answers one sent as plain text with an error.
    // The answer is 1 for a signed note, or 0^ and a reason for a refusal.
    static QStringList Sign(TClinicalClient& client, const QString& note, const QString& code) {
        return Run(client, "NTQ SIGN RECORD", {{note}, {ScrambleText(code)}});
    }
    // The note's row as text: status, author, cosigner, signed_by, location, line count.
    QStringList NoteRow(const QString& note) {
        // COALESCE turns a missing co-signer or signer into an empty string. Beyond the six values
        // named above there is a seventh, at index 6: 0 while signed_dt is empty and 1 once it is
        // filled. Tests pick values by index, so the column order must stay.
        const auto row = FStore->QueryOne(
            "SELECT status, author, COALESCE(cosigner, ''), COALESCE(signed_by, ''), location, "
            "(SELECT count(*) FROM note_lines l WHERE l.note_id = n.id), signed_dt <> '' "
            "FROM notes n WHERE id = ?",
            {note.toLongLong()});
        if (!row) return {};
        QStringList text;
        for (const QVariant& v : *row)
            text << v.toString();
        return text;
    }
    qint64 NoteCount() {
        return FStore->QueryOne("SELECT count(*) FROM notes")->at(0).toLongLong();
    }

    std::unique_ptr<TStore> FStore;
};

bool IsNumber(const QString& text) {
    bool ok = false;
    // toLongLong gives 0 for text that is not a number, so 1005 passes while 0, -3, an empty
    // string and 0^reason fail. The conversion stands left of ok because it sets ok.
    return text.toLongLong(&ok) > 0 && ok;
}

TEST_F(NotesTest, TheSignatureCodeIsCheckedAgainstTheStoredHashAndNeverJournaled) {
    // Case does not matter, as demosig1 passes, but a trailing space does. Another user's code or
    // an empty one is answered 0 rather than with an error.
    const struct {
        const char* Code;
        const char* Answer;
    } cases[] = {
        {"DEMOSIG1", "1"}, {"demosig1", "1"}, {"DEMOSIG2", "0"}, {"", "0"}, {"DEMOSIG1 ", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("KXPL SIGCHECK", {QString::fromLatin1(c.Code)}),
                  QStringList{QString::fromLatin1(c.Answer)})
            << c.Code;
    auto brandt = Clinician(2);
    EXPECT_EQ(brandt->Call(QStringLiteral("KXPL SIGCHECK"), {QStringLiteral("DEMOSIG2")}),
              QStringList{QStringLiteral("1")});
    const QString note = Create(QStringLiteral("1005"), Interim);
    EXPECT_EQ(Sign(*FClient, note, QStringLiteral("DEMOSIG1")), QStringList{QStringLiteral("1")});

    // The session journals a call after answering it: the next answer means it is written.
    Call("KXWU HASKEY", {QStringLiteral("PROVIDER")});
    QFile journal(FServer->JournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray text = journal.readAll();
    // Upper-casing the whole journal first means the demosig1 of the table would be found as well;
    // the search is for the part that the real codes share.
    EXPECT_FALSE(text.toUpper().contains("DEMOSIG"));
    // The scrambled form differs from call to call, so the signing's parameter is read back.
    int checks = 0, signings = 0;
    // The piece after the last line break is empty and parses to an empty object, whose procedure
    // matches neither branch. Parameters stand in call order, hence at(0) for the note and at(1)
    // for its code.
    for (const QByteArray& line : text.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const QString procedure = o.value(QStringLiteral("procedure")).toString();
        const QJsonArray params = o.value(QStringLiteral("params")).toArray();
        if (procedure == u"KXPL SIGCHECK") {
            ++checks;
            EXPECT_EQ(params.at(0).toObject().value(QStringLiteral("value")).toString(),
                      QStringLiteral("***"));
        } else if (procedure == u"NTQ SIGN RECORD") {
            ++signings;
            EXPECT_EQ(params.at(0).toObject().value(QStringLiteral("value")).toString(), note);
            EXPECT_EQ(params.at(1).toObject().value(QStringLiteral("value")).toString(),
                      QStringLiteral("***"));
        }
    }
    // Five checks from the table and one from the second clinician make 6. Without these counts
    // the loop would also pass on a journal that held neither call.
    EXPECT_EQ(checks, 6);
    EXPECT_EQ(signings, 1);
}

TEST_F(NotesTest, ACreatedNoteIsUnsignedWithItsLinesInOrder) {
    // The empty middle line and the leading spaces of the third show that text is stored as sent,
    // neither skipped nor trimmed. All three lines count, hence the 3 in the expected row.
    const QStringList lines{QStringLiteral("Patient is currently enrolled."), QString(),
                            QStringLiteral("  INR Target Range: 2.0-3.0")};
    const QString note = Create(*FClient, QStringLiteral("1002"), Intake, lines);
    ASSERT_TRUE(IsNumber(note)) << note.toStdString();
    EXPECT_EQ(NoteRow(note), (QStringList{QStringLiteral("UNSIGNED"), QStringLiteral("101"),
                                          QString(), QString(), QStringLiteral("ANTICOAG CLINIC"),
                                          QStringLiteral("3"), QStringLiteral("0")}));
    QStringList stored;
    for (const auto& r : FStore->Query("SELECT text FROM note_lines WHERE note_id = ? ORDER BY seq",
                                       {note.toLongLong()}))
        stored << r[0].toString();
    EXPECT_EQ(stored, lines);
    const auto visit = FStore->QueryOne(
        "SELECT title, patient_id, visit_dt, service_category FROM notes WHERE id = ?",
        {note.toLongLong()});
    EXPECT_EQ((*visit)[0].toString(), Intake);
    EXPECT_EQ((*visit)[1].toLongLong(), 1002);
    EXPECT_EQ((*visit)[2].toString(), QStringLiteral("3261221.093"));
    EXPECT_EQ((*visit)[3].toString(), QStringLiteral("A"));
}

TEST_F(NotesTest, AMalformedCreationIsAServerErrorAndWritesNothing) {
    const TList good = TextList({QStringLiteral("one"), QStringLiteral("two")});
    // Each row spoils one thing and keeps the rest good. Line numbers may not have a gap, so 1 and
    // 3 fail, and TEXT must stand in quotes; the visit needs all three pieces, with its time in
    // the server's form and not as 12/21/2026.
    const struct {
        const char* Name;
        QString Patient, Title;
        TList Text;
        QString Visit;
    } cases[] = {
        {"patient not a number", QStringLiteral("10x2"), Intake, good, Visit},
        {"unknown patient", QStringLiteral("9999"), Intake, good, Visit},
        {"unknown title", QStringLiteral("1002"), QStringLiteral("GROCERY LIST"), good, Visit},
        {"no text", QStringLiteral("1002"), Intake, {}, Visit},
        {"a line missing",
         QStringLiteral("1002"),
         Intake,
         {{QStringLiteral("\"TEXT\",1,0"), QStringLiteral("one")},
          {QStringLiteral("\"TEXT\",3,0"), QStringLiteral("three")}},
         Visit},
        {"subscript without quotes",
         QStringLiteral("1002"),
         Intake,
         {{QStringLiteral("TEXT,1,0"), QStringLiteral("one")}},
         Visit},
        {"visit of two pieces", QStringLiteral("1002"), Intake, good,
         QStringLiteral("ANTICOAG CLINIC;3261221.093")},
        {"visit time not a server date", QStringLiteral("1002"), Intake, good,
         QStringLiteral("ANTICOAG CLINIC;12/21/2026;A")},
    };
    // Other tests of the suite create notes too, so the check compares with the count at the start
    // rather than with a fixed number.
    const qint64 before = NoteCount();
    for (const auto& c : cases)
        EXPECT_THROW(
            Run("NTQ CREATE RECORD", {{c.Patient}, {c.Title}, {}, {}, {}, {c.Text}, {c.Visit}}),
            EBrokerError)
            << c.Name;
    EXPECT_EQ(NoteCount(), before);
}

TEST_F(NotesTest, WhoNeedsACosignerFollowsTheTableByTitleAndUser) {
    // The user is passed as a parameter, so one session can ask about 101, 102 and 103 alike. Here
    // 102 needs a co-signer for all three titles, while 101 and 103 need none for the titles
    // tried; the co-signer test below builds on this when 102 signs an interim note.
    const struct {
        QString Title;
        const char* User;
        const char* Answer;
    } cases[] = {
        {Intake, "101", "0"},    {Intake, "102", "1"},  {Interim, "102", "1"},
        {Discharge, "102", "1"}, {Interim, "103", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call("NTQ REQUIRES COSIGNATURE",
                       {c.Title, QStringLiteral("0"), QString::fromLatin1(c.User)}),
                  QStringList{QString::fromLatin1(c.Answer)})
            << c.Title.toStdString() << " " << c.User;
    // An unknown title, an unknown user and a second parameter of 1 are errors, not an answer of
    // 0, which would read as no co-signer needed.
    for (const QStringList& bad :
         {QStringList{QStringLiteral("GROCERY LIST"), QStringLiteral("0"), QStringLiteral("102")},
          QStringList{Intake, QStringLiteral("0"), QStringLiteral("999")},
          QStringList{Intake, QStringLiteral("1"), QStringLiteral("102")}})
        EXPECT_THROW(Call("NTQ REQUIRES COSIGNATURE", bad), EBrokerError)
            << bad.join(u'|').toStdString();
}

TEST_F(NotesTest, AnUpdateSetsAProviderAsCosignerAndRefusesAnyoneElse) {
    const QString note = Create(QStringLiteral("1002"));
    // The right author goes along in the first four refusals, so only the co-signer can be the
    // cause. The last row turns this round, with the acceptable co-signer 103 and a wrong author.
    const auto author = std::pair{QStringLiteral("(1202)"), QStringLiteral("101")};
    const auto cosigner = [](const char* duz) {
        return std::pair{QStringLiteral("(1208)"), QString::fromLatin1(duz)};
    };
    const struct {
        const char* Name;
        TList Fields;
    } refusals[] = {
        {"not a provider", {author, cosigner("102")}},
        {"the author", {author, cosigner("101")}},
        {"unknown", {author, cosigner("999")}},
        {"not a number", {author, cosigner("OKAFOR")}},
        {"another author", {{QStringLiteral("(1202)"), QStringLiteral("102")}, cosigner("103")}},
    };
    for (const auto& r : refusals) {
        const QStringList answer = Update(note, r.Fields);
        ASSERT_EQ(answer.size(), 1) << r.Name;
        EXPECT_LE(answer[0].section(u'^', 0, 0).toLongLong(), 0) << r.Name;
        EXPECT_FALSE(answer[0].section(u'^', 1).isEmpty()) << r.Name;
        EXPECT_EQ(NoteRow(note).value(2), QString()) << r.Name;
    }
    EXPECT_EQ(Update(note, {author, cosigner("103")}), QStringList{note});
    EXPECT_EQ(NoteRow(note).value(2), QStringLiteral("103"));

    const QString place = QStringLiteral("ANTICOAG PHONE");
    // The location is sent twice, in (1205) and (1211), and both must agree: a pair that differs
    // raises an error further down. This update leaves out (1208), and the co-signer set before
    // must survive that.
    EXPECT_EQ(Update(note, {{QStringLiteral("(1205)"), place}, {QStringLiteral("(1211)"), place}}),
              QStringList{note});
    EXPECT_EQ(NoteRow(note).value(4), place);
    EXPECT_EQ(NoteRow(note).value(2), QStringLiteral("103")) << "the co-signer stays";

    auto brandt = Clinician(2);
    EXPECT_TRUE(Update(*brandt, note, {cosigner("103")}).value(0).startsWith(u"0^"))
        << "only the author changes an unsigned note";
    // These are malformed rather than refused, so they raise an error: no fields at all, a field
    // number the call does not take, and two locations that differ. The row check after the loop
    // shows that ELSEWHERE was not stored.
    for (const TList& bad : {TList{}, TList{{QStringLiteral("(1201)"), QStringLiteral("x")}},
                             TList{{QStringLiteral("(1205)"), place},
                                   {QStringLiteral("(1211)"), QStringLiteral("ELSEWHERE")}}})
        EXPECT_THROW(Update(note, bad), EBrokerError);
    EXPECT_EQ(NoteRow(note).value(4), place);
    EXPECT_TRUE(Update(QStringLiteral("987654"), {cosigner("103")}).value(0).startsWith(u"0^"));
}

TEST_F(NotesTest, SigningNeedsTheAuthorsCodeAndASignedNoteNeverChanges) {
    const QString note = Create(QStringLiteral("1001"), Interim);
    auto brandt = Clinician(2);
    const struct {
        const char* Name;
        TClinicalClient* Client;
        const char* Code;
    } refusals[] = {
        {"wrong code", FClient.get(), "DEMOSIG3"},
        {"no code", FClient.get(), ""},
        {"another author, with their own valid code", brandt.get(), "DEMOSIG2"},
    };
    for (const auto& r : refusals) {
        EXPECT_TRUE(Sign(*r.Client, note, QString::fromLatin1(r.Code)).value(0).startsWith(u"0^"))
            << r.Name;
        EXPECT_EQ(NoteRow(note).value(0), QStringLiteral("UNSIGNED")) << r.Name;
    }
    EXPECT_THROW(Run("NTQ SIGN RECORD", {{note}, {QStringLiteral("DEMOSIG1")}}), EBrokerError)
        << "a code sent in the clear";

    EXPECT_EQ(Sign(*FClient, note, QStringLiteral("DEMOSIG1")), QStringList{QStringLiteral("1")});
    const QStringList signedRow = NoteRow(note);
    EXPECT_EQ(signedRow.value(0), QStringLiteral("SIGNED"));
    EXPECT_EQ(signedRow.value(3), QStringLiteral("101"));
    EXPECT_EQ(signedRow.value(6), QStringLiteral("1"));

    EXPECT_TRUE(Sign(*FClient, note, QStringLiteral("DEMOSIG1")).value(0).startsWith(u"0^"));
    // The same kinds of change, co-signer and location, succeed on an unsigned note in the test
    // before, so it is the signature that makes them fail here.
    EXPECT_TRUE(Update(note, {{QStringLiteral("(1202)"), QStringLiteral("101")},
                              {QStringLiteral("(1208)"), QStringLiteral("103")}})
                    .value(0)
                    .startsWith(u"0^"));
    EXPECT_TRUE(Update(note, {{QStringLiteral("(1205)"), QStringLiteral("ANTICOAG PHONE")},
                              {QStringLiteral("(1211)"), QStringLiteral("ANTICOAG PHONE")}})
                    .value(0)
                    .startsWith(u"0^"));
    // Deletion answers the other way round from signing: 0 means deleted, and 1^ with a reason
    // means refused.
    EXPECT_TRUE(Call("NTQ DELETE RECORD", {note}).value(0).startsWith(u"1^"));
    EXPECT_EQ(NoteRow(note), signedRow);
}

TEST_F(NotesTest, ANoteThatNeedsACosignerIsSignedOnlyWithOneAndWaitsForThem) {
    // User 102 needs a co-signer for an interim note, so the correct code alone is refused at
    // first. Once 103 is named the same call answers 1, but the status becomes UNCOSIGNED instead
    // of SIGNED, and from then on the note can't be deleted, although the co-signer has not acted
    // yet.
    auto brandt = Clinician(2);
    const QString note = Create(*brandt, QStringLiteral("1005"), Interim);
    EXPECT_TRUE(Sign(*brandt, note, QStringLiteral("DEMOSIG2")).value(0).startsWith(u"0^"));
    EXPECT_EQ(NoteRow(note).value(0), QStringLiteral("UNSIGNED"));
    ASSERT_EQ(Update(*brandt, note,
                     {{QStringLiteral("(1202)"), QStringLiteral("102")},
                      {QStringLiteral("(1208)"), QStringLiteral("103")}}),
              QStringList{note});
    EXPECT_EQ(Sign(*brandt, note, QStringLiteral("DEMOSIG2")), QStringList{QStringLiteral("1")});
    EXPECT_EQ(NoteRow(note).value(0), QStringLiteral("UNCOSIGNED"));
    EXPECT_TRUE(Call("NTQ DELETE RECORD", {note}).value(0).startsWith(u"1^"));
}

TEST_F(NotesTest, AnIntakeNoteResolvesAPendingConsultOnce) {
    const QString service = QStringLiteral("ANTICOAGULATION CONSULT");
    // Each pending consult is one line with its number in the second piece between carets; when
    // there is none the answer is a single 0. Patient 1002 has two, which lets the test resolve
    // one and see the other stay.
    const QStringList pending = Call("KXPLX CONSULT", {QStringLiteral("1002"), service});
    ASSERT_EQ(pending.size(), 2);
    for (const QString& line : pending)
        EXPECT_TRUE(IsNumber(line.section(u'^', 1, 1))) << line.toStdString();
    EXPECT_EQ(Call("KXPLX CONSULT", {QStringLiteral("1001"), service}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Call("KXPLX CONSULT", {QStringLiteral("1002"), QStringLiteral("CARDIOLOGY")}),
              QStringList{QStringLiteral("0")});
    EXPECT_THROW(Call("KXPLX CONSULT", {QStringLiteral("1002"), QString()}), EBrokerError);

    const QString first = pending[0].section(u'^', 1, 1);
    const QString note = Create(QStringLiteral("1002"));
    const QString otherPatient = Create(QStringLiteral("1001"), Interim);
    const struct {
        const char* Name;
        QStringList Params;
    } refusals[] = {
        {"note of another patient", {first, otherPatient, QStringLiteral("101")}},
        {"another user", {first, note, QStringLiteral("102")}},
        {"unknown consult", {QStringLiteral("987654"), note, QStringLiteral("101")}},
        {"unknown note", {first, QStringLiteral("987654"), QStringLiteral("101")}},
    };
    // The refusals run before the consult is completed, since a completed one is refused anyway.
    // The list read again below must equal the first, so none of them took a consult off it.
    for (const auto& r : refusals)
        EXPECT_TRUE(Call("KXPL CONCOMP", r.Params).value(0).startsWith(u"0^")) << r.Name;
    EXPECT_EQ(Call("KXPLX CONSULT", {QStringLiteral("1002"), service}), pending);

    EXPECT_EQ(Call("KXPL CONCOMP", {first, note, QStringLiteral("101")}),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(
        Call("KXPL CONCOMP", {first, note, QStringLiteral("101")}).value(0).startsWith(u"0^"))
        << "completed once";
    EXPECT_EQ(Call("KXPLX CONSULT", {QStringLiteral("1002"), service}), QStringList{pending[1]});
    EXPECT_EQ(FStore
                  ->QueryOne("SELECT status, note_id, completed_by FROM consults WHERE id = ?",
                             {first.toLongLong()})
                  ->at(1)
                  .toString(),
              note);

    // Deleting the unsigned note that resolved a consult makes it pending again.
    ASSERT_EQ(Call("NTQ DELETE RECORD", {note}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Call("KXPLX CONSULT", {QStringLiteral("1002"), service}), pending);
}

} // namespace

namespace {

// Invalid signature codes are throttled like access codes, per user and without holding the
// call: after the lock-out's count of invalid codes even the right one is refused, for checks and
// signings alike, while another user's codes and the user's own sign-on still work; with a delay
// the retry that comes too soon is refused at once, saying how long to wait.
TEST(SignatureThrottleTest, InvalidCodesLockTheUsersSignatureOutNotOthers) {
    // The rows keep the two limits apart. In the first the delay is 0, so the third wrong code
    // reaches the limit of 3 and locks; in the second the limit of 100 is far off, so one wrong
    // code brings on just the delay, 60000 milliseconds, told as 60 seconds.
    const struct {
        const char* Delay;
        const char* Failures;
        int Wrong;
        const char* Says;
    } cases[] = {{"0", "3", 3, "Too many invalid signature codes"},
                 {"60000", "100", 1, "try again in 60 seconds"}};
    for (const auto& c : cases) {
        // A fresh server per row, because the options are given at start and wrong codes counted
        // for one row must not carry over to the next.
        THaldenServerProcess server;
        QString error;
        ASSERT_TRUE(server.StartDemo({QStringLiteral("--signon-delay-ms"), QLatin1String(c.Delay),
                                      QStringLiteral("--signon-lockout-failures"),
                                      QLatin1String(c.Failures)},
                                     &error))
            << error.toStdString();
        TClinicalClient olsen(server.Port(), QStringLiteral("PLN1DEMO"),
                              QStringLiteral("PLN1DEMO!!"));
        ASSERT_TRUE(olsen.Ready);
        for (int i = 0; i < c.Wrong; ++i)
            EXPECT_EQ(olsen.Call(QStringLiteral("KXPL SIGCHECK"), {QStringLiteral("WRONG")}),
                      QStringList{QStringLiteral("0")});
        // EXPECT_THROW would check the type alone, and here the text of the refusal matters too.
        // If the call returns, the ADD_FAILURE after it fails the test.
        try {
            olsen.Call(QStringLiteral("KXPL SIGCHECK"), {QStringLiteral("DEMOSIG1")});
            ADD_FAILURE() << "the right code was checked during the lock-out";
        } catch (const EBrokerError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Says))) << e.Message().toStdString();
        }
        const QString note =
            olsen
                .CallParams(QStringLiteral("NTQ CREATE RECORD"),
                            {{QStringLiteral("1005")},
                             {QStringLiteral("ANTICOAGULATION INTERIM NOTE")},
                             {},
                             {},
                             {},
                             {TList{{QStringLiteral("\"TEXT\",1,0"), QStringLiteral("Line.")}}},
                             {Visit}})
                .value(0);
        // Signing reports the lock-out in its answer, as 0^ and a reason, where SIGCHECK raises an
        // error. The right code is sent, so the lock must be the cause, and both rows expect the
        // same opening words.
        const QStringList signing =
            olsen.CallParams(QStringLiteral("NTQ SIGN RECORD"),
                             {{note}, {ScrambleText(QStringLiteral("DEMOSIG1"))}});
        EXPECT_TRUE(signing.value(0).startsWith(u"0^Too many invalid signature codes"))
            << signing.value(0).toStdString();

        TClinicalClient again(server.Port(), QStringLiteral("PLN1DEMO"),
                              QStringLiteral("PLN1DEMO!!"));
        EXPECT_TRUE(again.Ready); // signing on is another lock
        TClinicalClient brandt(server.Port(), QStringLiteral("PLN2DEMO"),
                               QStringLiteral("PLN2DEMO!!"));
        ASSERT_TRUE(brandt.Ready);
        EXPECT_EQ(brandt.Call(QStringLiteral("KXPL SIGCHECK"), {QStringLiteral("DEMOSIG2")}),
                  QStringList{QStringLiteral("1")});
    }
}

} // namespace
