// The progress note against a real halden-server with the demo clinic: the checks before the
// editor opens, submitting (the signature code checked, the note created with its lines and
// visit, the questions), filing (location, signature, what the server stores) and the consults
// of the new patient. The signature code never reaches the journal.

#include "completionfixture.h"
#include "messagebox.h"
#include "progressnote.h"
#include "storedrows.h"
#include "testboxes.h"

#include <QStringList>

namespace {

using namespace Qt::StringLiterals;
using namespace NoteFlowText;

// Icon and buttons are combined into one value, and the tests hand it to Expect along with the
// caption, the text and the answer to give.
constexpr int Warning = MsgBox::IconWarning | MsgBox::Ok;
constexpr int Question = MsgBox::IconQuestion | MsgBox::YesNo;

// Numbering starts at 1, and an empty line keeps its own number, so blank lines survive in the
// stored note. Leading blanks stay, while two trailing blanks shrink to one. "INR" has three
// characters, so its tab turns into five blanks to reach column 8.
TEST(NoteTextListTest, EachLineIsNumberedAndMadePlain) {
    const TListElements list =
        NoteTextList({u"INR\t2.4"_s, u"tab\tx"_s, u"a\rb"_s, QString(), u"  end  "_s});
    // This has to stop the test on a mismatch, because the loop below uses the list's size to
    // index two arrays of five.
    ASSERT_EQ(list.size(), 5);
    const QStringList subscripts{u"\"TEXT\",1,0"_s, u"\"TEXT\",2,0"_s, u"\"TEXT\",3,0"_s,
                                 u"\"TEXT\",4,0"_s, u"\"TEXT\",5,0"_s};
    // A tab reaches the next multiple of 8; a line break inside a line becomes a blank.
    const QStringList values{u"INR     2.4"_s, u"tab     x"_s, u"a b"_s, QString(), u"  end "_s};
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].first, subscripts[i]);
        EXPECT_EQ(list[i].second, values[i]) << i;
    }
}

// Text and code of the indication are both required, and lacking either gives the same stop and
// warning. A missing visit type stops the note too, unless the visit is not to be filed, in which
// case None is accepted.
TEST(NoteOpeningTest, TheIndicationAndTheVisitTypeComeFirst) {
    TClinicConfiguration clinic;
    clinic.FICD10Active = true;
    clinic.PhoneSimpleCode = u"98966"_s;
    struct TCase {
        const char* Name;
        QString Text, Code;
        TVisitType Type;
        bool DoNotFile;
        TNoteOpenStop Stop;
        QString Warning;
    } cases[] = {
        {"no code", u"A Fib"_s, QString(), TVisitType::SubsequentOffice, false,
         TNoteOpenStop::NoIndication,
         u"Please choose a valid ICD-10-CM indication before proceeding"_s},
        {"no text", QString(), u"I48.91"_s, TVisitType::SubsequentOffice, false,
         TNoteOpenStop::NoIndication,
         u"Please choose a valid ICD-10-CM indication before proceeding"_s},
        {"no visit type", u"A Fib"_s, u"I48.91"_s, TVisitType::None, false,
         TNoteOpenStop::NoVisitType, NoVisitType},
        {"not filed", u"A Fib"_s, u"I48.91"_s, TVisitType::None, true, TNoteOpenStop::None, {}},
        {"ready", u"A Fib"_s, u"I48.91"_s, TVisitType::PhoneSimple, false, TNoteOpenStop::None, {}},
    };
    for (const TCase& c : cases) {
        // A new box object for each row keeps one row's expected message from being mixed up with
        // the next. Rows without a warning expect no box.
        TTestMessageBoxes boxes;
        if (!c.Warning.isEmpty()) boxes.Expect(IncompleteCaption, c.Warning, Warning, MsgBox::IdOk);
        EXPECT_EQ(CheckNoteOpening(clinic, c.Text, c.Code, c.Type, c.DoNotFile), c.Stop) << c.Name;
    }
}

// The number returned is the second piece of the chosen line. A single line is taken even with no
// highlight (-1). With two lines the highlight decides, and without one the user is warned and
// gets an empty answer.
TEST(ConsultChoiceTest, OneLineOrTheHighlightedOne) {
    const QStringList two{u"Dec 01, 2026^77^ANTICOAG^Start warfarin"_s,
                          u"Dec 02, 2026^78^ANTICOAG^Bridging"_s};
    EXPECT_EQ(ChosenConsult(two.mid(0, 1), -1), u"77"_s);
    EXPECT_EQ(ChosenConsult(two, 1), u"78"_s);
    TTestMessageBoxes boxes;
    boxes.Expect(ChooseConsultCaption, ChooseConsult, Warning, MsgBox::IdOk);
    EXPECT_TRUE(ChosenConsult(two, -1).isEmpty());
}

// Each test runs a session against the server and then looks at both sides: the calls that were
// filed and the rows stored in the database. The helpers read the note through the session's
// NoteId, so they follow whatever note the session currently holds.
class ProgressNoteServerTest : public CompletionServerTest {
protected:
    // The note's text is handed over as a function, not as a list, so it is read when the
    // submission asks for it. The discharge test relies on this. The tab in the last line shows
    // later that the stored text has been made plain.
    TNoteSubmission Submission(const QString& code) const {
        TNoteSubmission s;
        s.SignatureCode = code;
        s.VisitType = TVisitType::SubsequentOffice;
        s.Lines = [] {
            return QStringList{u"Patient continues to be followed."_s, QString(),
                               u"Current INR:\t2.4"_s};
        };
        return s;
    }
    // The demo's new patient, added when the start-up asks.
    void StartNewPatient() {
        // The answer has to be set up before Start, since the question comes up while Start is
        // running.
        Boxes.Expect(u"New Anticoagulation Patient"_s,
                     u"Patient is NOT in Anticoagulation database.\r\nAdd patient to file and "
                     u"continue?"_s,
                     Question, MsgBox::IdYes);
        Start(u"1002"_s);
    }
    void StartInterim(const QString& patient = u"1001"_s) {
        // The title comes from the clinic's configuration, so the session has to be started before
        // it can be picked.
        Start(patient);
        FSession.NoteTitle = FSession.Clinic->InterimNoteTitle;
    }
    // The row holds status, title, location and visit date, in that order. Converting the id to a
    // number keeps the statement well formed even when the id is empty, and with no matching row
    // the result is an empty list whose pieces read as null strings.
    QStringList NoteRow() const {
        return StoredRows(FServer->DbPath(),
                          u"SELECT status, title, location, visit_dt FROM notes WHERE id = "_s +
                              QString::number(FSession.NoteId.toLongLong()))
            .value(0);
    }
    // The order by seq matters, because without it the database may return the lines in any order.
    QStringList NoteLines() const {
        QStringList lines;
        for (const QStringList& row :
             StoredRows(FServer->DbPath(), u"SELECT text FROM note_lines WHERE note_id = "_s +
                                               QString::number(FSession.NoteId.toLongLong()) +
                                               u" ORDER BY seq"_s))
            lines << row.value(0);
        return lines;
    }
    bool JournalHolds(const QString& text) const {
        QFile journal(FServer->JournalPath());
        return journal.open(QIODevice::ReadOnly) && journal.readAll().contains(text.toUtf8());
    }
    TTestMessageBoxes Boxes;
};

// Submitting creates the note with its text and visit but leaves it unsigned. Filing then updates
// the location and signs, so the three note calls have to come in the order create, update, sign.
TEST_F(ProgressNoteServerTest, ASubmittedNoteIsCreatedUnsignedAndFilingSignsIt) {
    StartInterim();
    // The location is emptied so that the value found afterwards must have been set during the
    // submission.
    FSession.Encounter.EncounterLocation.clear();
    const TNoteSubmitResult r = SubmitNote(FSession, Submission(u"DEMOSIG1"_s));
    EXPECT_EQ(r.Stop, TNoteSubmitStop::None);
    EXPECT_TRUE(r.Created);
    EXPECT_FALSE(r.Discharge);
    ASSERT_FALSE(FSession.NoteId.isEmpty());
    // SetEClinic chose the office visit's location before the note was created with it.
    const QString location = FSession.Encounter.EncounterLocation;
    EXPECT_EQ(location, FSession.Clinic->FaceToFaceLocation);
    const QStringList created = FiledCall(u"NTQ CREATE RECORD"_s).Params;
    EXPECT_EQ(created.value(0), u"1001"_s);
    EXPECT_EQ(created.value(1), FSession.Clinic->InterimNoteTitle);
    // The visit is one string made of the location, the encounter's date and time and a closing A,
    // parted by semicolons.
    EXPECT_EQ(created.value(6), location + u';' + FSession.EncounterDateTime + u";A"_s);
    EXPECT_EQ(NoteRow().value(0), u"UNSIGNED"_s);
    // "Current INR:" has 12 characters, so its tab becomes four blanks and the value starts at
    // column 16.
    EXPECT_EQ(NoteLines(), (QStringList{u"Patient continues to be followed."_s, QString(),
                                        u"Current INR:    2.4"_s}));

    EXPECT_TRUE(FileNote(FSession, u"DEMOSIG1"_s));
    EXPECT_TRUE(FSession.NoteFiled);
    EXPECT_EQ(NoteRow().value(0), u"SIGNED"_s);
    EXPECT_EQ(NoteRow().value(2), location);
    EXPECT_EQ(FiledProcedures().filter(u"NTQ"_s),
              (QStringList{u"NTQ CREATE RECORD"_s, u"NTQ UPDATE RECORD"_s, u"NTQ SIGN RECORD"_s}));
    EXPECT_FALSE(JournalHolds(u"DEMOSIG1"_s)) << "the code is masked in the journal";
}

// A wrong code and a declined question both end the submission before anything is created, which
// leaves the session without a note id. Accepting the question creates the note all the same.
TEST_F(ProgressNoteServerTest, TheCodeIsCheckedFirstAndAnEmptyOneAsksToSaveUnsigned) {
    StartInterim();
    Boxes.Expect(RetypeCodeCaption, RetypeCode, Warning, MsgBox::IdOk);
    EXPECT_EQ(SubmitNote(FSession, Submission(u"WRONG1"_s)).Stop, TNoteSubmitStop::RetypeCode);
    Boxes.Expect(SaveUnsignedCaption, SaveUnsigned, Question, MsgBox::IdNo);
    EXPECT_EQ(SubmitNote(FSession, Submission(QString())).Stop, TNoteSubmitStop::SignatureDeclined);
    EXPECT_FALSE(FiledProcedures().contains(u"NTQ CREATE RECORD"_s));
    EXPECT_TRUE(FSession.NoteId.isEmpty());

    // Saved without a signature: the sign call at filing carries an empty code and the server
    // keeps the note unsigned, for its author to sign later.
    Boxes.Expect(SaveUnsignedCaption, SaveUnsigned, Question, MsgBox::IdYes);
    EXPECT_TRUE(SubmitNote(FSession, Submission(QString())).Created);
    EXPECT_TRUE(FileNote(FSession, QString()));
    EXPECT_EQ(NoteRow().value(0), u"UNSIGNED"_s);
    // Three submissions were made, and the count of three checks matches them, with the empty
    // codes included.
    EXPECT_EQ(FiledProcedures().count(u"KXPL SIGCHECK"_s), 3);
}

// The note's title is what makes it a discharge note: the confirmation appears because the session
// holds the clinic's discharge title. Answering No stops the submission with its own result.
TEST_F(ProgressNoteServerTest, ADischargeNoteIsConfirmedAndTicksDischarge) {
    Start();
    FSession.NoteTitle = FSession.Clinic->DischargeNoteTitle;
    Boxes.Expect(ConfirmDischargeCaption, ConfirmDischarge, Question, MsgBox::IdNo);
    EXPECT_EQ(SubmitNote(FSession, Submission(u"DEMOSIG1"_s)).Stop,
              TNoteSubmitStop::DischargeDeclined);
    // The counter shows the order of the two functions. Lines writes the count into the text, so
    // reading the text too early would store "after 0 generation" and generating it twice would
    // store "after 2".
    int generated = 0;
    TNoteSubmission s = Submission(u"DEMOSIG1"_s);
    // Marking the text as not yet generated is what makes the submission call
    // GenerateDischargeText.
    s.DischargeTextGenerated = false;
    s.GenerateDischargeText = [&] { ++generated; };
    s.Lines = [&] { return QStringList{u"Discharged after %1 generation"_s.arg(generated)}; };
    Boxes.Expect(ConfirmDischargeCaption, ConfirmDischarge, Question, MsgBox::IdYes);
    const TNoteSubmitResult r = SubmitNote(FSession, s);
    EXPECT_TRUE(r.Created);
    EXPECT_TRUE(r.Discharge);
    EXPECT_EQ(NoteLines(), QStringList{u"Discharged after 1 generation"_s})
        << "the text is generated before it is read";
}

// Filing stops at the first refusal: when the location update fails, the sign call is not sent and
// NoteFiled stays false.
TEST_F(ProgressNoteServerTest, ARefusedLocationLeavesTheNoteUnsignedAndTheClosingAsking) {
    StartInterim();
    ASSERT_TRUE(SubmitNote(FSession, Submission(u"DEMOSIG1"_s)).Created);
    // The real id is kept aside because the session's id is replaced by one the server refuses. It
    // is put back at the end, as NoteRow looks up the note by the session's id.
    const QString created = FSession.NoteId;
    // Another user's note: the server refuses the update.
    FSession.NoteId = u"999999"_s;
    Boxes.Expect(LocationRefusedCaption, LocationRefused, Warning, MsgBox::IdOk);
    EXPECT_FALSE(FileNote(FSession, u"DEMOSIG1"_s));
    EXPECT_FALSE(FSession.NoteFiled);
    EXPECT_FALSE(FiledProcedures().contains(u"NTQ SIGN RECORD"_s));
    FSession.NoteId = created;
    EXPECT_EQ(NoteRow().value(0), u"UNSIGNED"_s);
}

// The intake note has to be created and filed first, because completing a consult ties it to the
// note the session holds. Afterwards the session lets go of the note and the list shrinks from two
// consults to one.
TEST_F(ProgressNoteServerTest, TheNewPatientsTwoConsultsAreOfferedAndOneIsCompleted) {
    StartNewPatient();
    FSession.NoteTitle = FSession.Clinic->IntakeNoteTitle;
    FSession.Encounter.EncounterLocation = FSession.Clinic->FaceToFaceLocation;
    ASSERT_TRUE(SubmitNote(FSession, Submission(u"DEMOSIG1"_s)).Created);
    ASSERT_TRUE(FileNote(FSession, u"DEMOSIG1"_s));
    // The leading colons name the function at global scope, whatever the fixture class may declare
    // under the same name.
    const QStringList consults = ::PendingConsults(FSession);
    ASSERT_EQ(consults.size(), 2);
    // With two consults one has to be highlighted, here the second. Passing -1 would bring up the
    // warning instead.
    const QString chosen = ChosenConsult(consults, 1);
    ASSERT_FALSE(chosen.isEmpty());
    Boxes.Expect(ConsultCompletedCaption, ConsultCompleted, Warning, MsgBox::IdOk);
    EXPECT_TRUE(CompleteConsult(FSession, chosen));
    EXPECT_TRUE(FSession.NoteId.isEmpty()) << "the note is resolved";
    EXPECT_EQ(::PendingConsults(FSession).size(), 1);
    // The same consult again: the server has completed it.
    FSession.NoteId = FiledCall(u"KXPL CONCOMP"_s).Params.value(1);
    Boxes.Expect(ConsultIncompleteCaption, ConsultIncomplete, Warning, MsgBox::IdOk);
    EXPECT_FALSE(CompleteConsult(FSession, chosen));
}

TEST_F(ProgressNoteServerTest, AClinicWithConsultsOffListsNone) {
    StartNewPatient();
    // The switch is turned off after the start, on the configuration the session already holds.
    // The list is then empty without the server being asked, which the missing call proves.
    FSession.Clinic->ConsultEnabled = 0;
    EXPECT_TRUE(::PendingConsults(FSession).isEmpty());
    EXPECT_FALSE(FiledProcedures().contains(u"KXPLX CONSULT"_s));
}

} // namespace
