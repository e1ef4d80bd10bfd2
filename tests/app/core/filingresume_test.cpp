// The filing journal and the completion that resumes from it. The journal's file: what it writes
// it reads back, nothing else, only its user may read it. The resumed completion: a fixed visit
// of demo patient 1001 is filed by a child program against a real halden-server; for each
// filing step the first attempt loses its connection there (--fault-drop-after), times out
// there (--fault-hang) or is killed there (SIGKILL after the step's started mark, or after its
// request was answered); a second attempt completes. The server then holds the visit exactly
// once, and the writes both attempts made are those of an uninterrupted run, byte for byte.

#include "exceptions.h"
#include "filingjournal.h"
#include "filingresume.h"
#include "haldenserverprocess.h"
#include "journalcalls.h"
#include "storedrows.h"
#include "visitcompletion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using S = TFilingStep;
using O = TStepOutcome;

TFilingVisit Visit() {
    return {QStringLiteral("127.0.0.1:9200"), QStringLiteral("101"), QStringLiteral("1001"),
            QStringLiteral("COMPLETE")};
}

// The last value holds the server's figures from before the filing, in the form that FiledOnServer
// compares with the present ones.
TFilingBasis Basis() {
    return {QStringLiteral("3261221.1042"), QStringLiteral("5001"),
            QStringLiteral("12/07/2026@10:30"), QStringLiteral("1^4^9^120^UNSIGNED")};
}

// An ASSERT needs a function returning void and leaves this helper alone, not the test that called
// it. The file is closed when the helper returns, so the caller can read it at once.
void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(FilingJournalTest, TheFileKeepsEveryMarkForItsUserAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("visit.steps"));
    {
        // The inner scope destroys this journal before the file is read again, so the second
        // object can know only what reached the disk.
        TFileFilingJournal journal(path);
        EXPECT_FALSE(journal.Visit());
        journal.Begin(Visit(), Basis());
        journal.Started(S::Orders);
        journal.Acknowledged(S::Orders, O::Filed);
        journal.Started(S::Encounter);
        journal.Acknowledged(S::Encounter, O::Skipped);
        journal.Started(S::Erase);
        journal.Acknowledged(S::Erase, O::Failed);
        // Started without an acknowledgement, as when the program dies between sending a step and
        // hearing the answer.
        journal.Started(S::Header);
    }
    // Qt reports the owner's bits and those of the current user separately, so a file that its
    // owner alone may read and write shows four flags here.
    EXPECT_EQ(QFileInfo(path).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadUser | QFileDevice::WriteUser);
    TFileFilingJournal again(path);
    EXPECT_EQ(again.Visit(), Visit());
    EXPECT_EQ(again.Basis(), Basis());
    EXPECT_EQ(again.State(S::Orders), (TStepState{TStepMark::Acknowledged, O::Filed}));
    EXPECT_EQ(again.State(S::Encounter), (TStepState{TStepMark::Acknowledged, O::Skipped}));
    EXPECT_EQ(again.State(S::Erase), (TStepState{TStepMark::Acknowledged, O::Failed}));
    EXPECT_EQ(again.State(S::Header), (TStepState{TStepMark::Started, std::nullopt}));
    EXPECT_EQ(again.State(S::Entry), TStepState{});
    // A new filing starts with no marks; clearing removes the file.
    again.Begin(Visit(), {});
    // A third object reads the file, which shows that Begin itself writes the emptied marks and
    // does not wait for the first step.
    EXPECT_EQ(TFileFilingJournal(path).State(S::Orders), TStepState{});
    again.Clear();
    EXPECT_FALSE(QFile::exists(path));
    // A file that does not exist is an empty journal, not an error. A damaged one throws, as the
    // next test shows.
    EXPECT_FALSE(TFileFilingJournal(path).Visit());
}

TEST(FilingJournalTest, TheReaderAcceptsOnlyWhatTheWriterWrites) {
    TFilingMarks marks;
    marks.Visit = Visit();
    marks.Basis = Basis();
    marks.Set(S::Orders, {TStepMark::Acknowledged, O::Filed});
    marks.Set(S::Encounter, {TStepMark::Started, std::nullopt});
    const QByteArray text = marks.Text();
    const std::optional<TFilingMarks> read = TFilingMarks::Read(text);
    ASSERT_TRUE(read);
    // Comparing the texts covers the whole content byte for byte, so a field lost in reading would
    // show up as a missing or changed line.
    EXPECT_EQ(read->Text(), text);

    const QByteArray steps = "step\tOrders\tfiled\n";
    // Everything ahead of the first step line, that is the heading, the visit and the basis. The
    // cases below add their own step lines to it, so that the step line is the one thing wrong.
    const QByteArray head = text.left(text.indexOf(steps));
    // Each text departs from a valid one in a single way, so a reader that tolerates that
    // departure fails under its name. In the last case the digit 1 is written as \x31 because a
    // plain 1 after \xff would be taken as a further hex digit.
    const QList<std::pair<const char*, QByteArray>> broken{
        {"empty", QByteArray()},
        {"no last line end", text.chopped(1)},
        {"another heading", QByteArray(text).replace("STEPS 1", "STEPS 2")},
        {"a key missing", QByteArray(text).replace("planned\t12/07/2026@10:30\n", "")},
        {"keys swapped", QByteArray(text).replace("user\t", "usr\t")},
        {"an unknown step", head + "step\tLetters\tfiled\n"},
        {"an unknown mark", head + "step\tOrders\tdone\n"},
        {"a step twice", head + steps + steps},
        {"a field too many", head + "step\tOrders\tfiled\tx\n"},
        {"a blank line", text + "\n"},
        {"not UTF-8", QByteArray(text).replace("1001", "10\xff\x31")},
    };
    for (const auto& [name, bad] : broken)
        EXPECT_FALSE(TFilingMarks::Read(bad)) << name;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("visit.steps"));
    WriteFile(path, head + "step\tOrders\tdone\n");
    // A damaged journal must not pass for an empty one, since the visit would then be filed from
    // the start. The braces matter: with parentheses the statement would declare a variable named
    // path.
    EXPECT_THROW(TFileFilingJournal{path}, Exception);
}

TEST(FilingJournalTest, NoValueCanBreakALine) {
    QTemporaryDir dir;
    TFileFilingJournal journal(dir.filePath(QStringLiteral("visit.steps")));
    TFilingBasis basis = Basis();
    // Written as it is, this value would add a line that reads as an orders step already filed.
    // Begin has to refuse it, and the journal then holds no visit at all.
    basis.NoteId = QStringLiteral("5001\nstep\tOrders\tfiled");
    EXPECT_THROW(journal.Begin(Visit(), basis), Exception);
    EXPECT_FALSE(journal.Visit());
}

TEST(FiledOnServerTest, TheFiguresTellWhatTookEffect) {
    // Going by the cases, the fields serve in turn the new patient, orders, encounter, entry and
    // note steps.
    const QString before = QStringLiteral("1^4^9^120^UNSIGNED");
    // The first member is the number of orders the visit files, the second whether it has a note.
    const TStepExpectation oneOrderAndNote{1, true}, twoOrders{2, false};
    struct TCase {
        TFilingStep Step;
        const char* Now;
        TStepExpectation Expected;
        // No value means that the figures cannot decide, which is different from a clear no: the
        // step may or may not have taken effect.
        std::optional<bool> Filed;
    };
    // Orders are judged by the expected increase: from 4, one order must give 5 and two must give
    // 6, so 5 with two expected is undecided. The new patient step goes by the present figure
    // alone, since 0 counts as not filed even though the earlier figure was 1. Header and erase
    // have no figure, so they stay undecided.
    const TCase cases[] = {
        {S::Orders, "1^4^9^120^UNSIGNED", oneOrderAndNote, false},
        {S::Orders, "1^5^9^120^UNSIGNED", oneOrderAndNote, true},
        {S::Orders, "1^5^9^120^", twoOrders, std::nullopt}, // one of two arrived
        {S::Orders, "1^6^9^120^", twoOrders, true},
        {S::Encounter, "1^4^9^120^UNSIGNED", oneOrderAndNote, false},
        {S::Encounter, "1^4^12^120^UNSIGNED", oneOrderAndNote, true},
        {S::Entry, "1^4^9^120^UNSIGNED", oneOrderAndNote, false},
        {S::Entry, "1^4^9^121^UNSIGNED", oneOrderAndNote, true},
        {S::NewPatient, "0^0^0^0^", oneOrderAndNote, false},
        {S::NewPatient, "1^0^0^0^", oneOrderAndNote, true},
        {S::Note, "1^4^9^120^UNSIGNED", oneOrderAndNote, false},
        {S::Note, "1^4^9^120^SIGNED", oneOrderAndNote, true},
        {S::Note, "1^4^9^120^UNCOSIGNED", oneOrderAndNote, true},
        {S::Note, "1^4^9^120^", oneOrderAndNote, std::nullopt}, // the note is gone
        {S::Note, "1^4^9^120^", twoOrders, false},              // no note to file
        {S::Header, "1^4^9^120^UNSIGNED", oneOrderAndNote, std::nullopt},
        {S::Erase, "1^4^9^120^UNSIGNED", oneOrderAndNote, std::nullopt},
        {S::Entry, "", oneOrderAndNote, std::nullopt}, // a server without the figures
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FiledOnServer(c.Step, before, QString::fromLatin1(c.Now), c.Expected), c.Filed)
            << FilingStepName(c.Step).toStdString() << " " << c.Now;
    // Without the earlier figures there is nothing to compare with, so even a plausible present
    // count of 121 decides nothing.
    EXPECT_EQ(FiledOnServer(S::Entry, QString(), QStringLiteral("1^4^9^121^"), oneOrderAndNote),
              std::nullopt);
}

// ---- The resumed completion against a real server.

enum class TFault { Drop, Hang, KillMarked, KillSent };

struct TResumeCase {
    TFilingStep Step;
    TFault Fault;
    // The new patient's visit adds them to the clinic and has no follow-ups to erase.
    QString Patient() const {
        return Step == S::NewPatient ? QStringLiteral("1002") : QStringLiteral("1001");
    }
};

// The array is indexed by the enum's value, so its order must follow TFault. Orders with Hang,
// value 1, becomes "OrdersHang". The names have to be unique, and the test library accepts only
// letters, digits and underscores in them.
std::string CaseName(const ::testing::TestParamInfo<TResumeCase>& info) {
    static const char* const faults[] = {"Drop", "Hang", "KillMarked", "KillSent"};
    return FilingStepName(info.param.Step).toStdString() + faults[int(info.param.Fault)];
}

// The procedure each step starts with, and the one it writes with.
QString FirstCall(TFilingStep step) {
    switch (step) {
    case S::Orders:
        return QStringLiteral("KXWU HASKEY");
    case S::Encounter:
        return QStringLiteral("KXPLX EVXSET");
    case S::Erase:
        return QStringLiteral("KXPL1 TERASE");
    case S::NewPatient:
        return QStringLiteral("KXPL1 PTENTER");
    case S::Header:
        return QStringLiteral("KXPL1 ADDTOP");
    case S::Entry:
        return QStringLiteral("KXPL1 COMPTEST");
    case S::Note:
        return QStringLiteral("NTQ UPDATE RECORD");
    }
    return {};
}

QString WritingCall(TFilingStep step) {
    // Orders is the one step that begins with a lookup. A dropped connection therefore strikes it
    // at KXWU HASKEY, a hang at KXPL ORDER.
    return step == S::Orders ? QStringLiteral("KXPL ORDER") : FirstCall(step);
}

// The note step contributes two entries, its text and its signature. Lookups are left out because
// a resumed run may repeat them.
const QStringList FilingWrites{
    QStringLiteral("KXPL ORDER"),        QStringLiteral("KXPLX EVXSET"),
    QStringLiteral("KXPL1 TERASE"),      QStringLiteral("KXPL1 PTENTER"),
    QStringLiteral("KXPL1 ADDTOP"),      QStringLiteral("KXPL1 COMPTEST"),
    QStringLiteral("NTQ UPDATE RECORD"), QStringLiteral("NTQ SIGN RECORD")};

struct TJournalLine {
    int Session = 0;
    QString Procedure, Outcome;
    QByteArray Params; // the parameters as the server's journal holds them
};

// One JSON object per line. A line that does not parse is still appended, with empty values, so
// positions in the list match lines in the file and a length taken earlier stays valid as a
// starting index. A missing file counts as empty.
QList<TJournalLine> JournalLines(const QString& path) {
    QList<TJournalLine> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return lines;
    while (!file.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(file.readLine()).object();
        // Writing the parameters out again in compact form lets two calls be compared as text,
        // whatever spacing the journal used.
        lines.append({o.value(QStringLiteral("session")).toInt(),
                      o.value(QStringLiteral("procedure")).toString(),
                      o.value(QStringLiteral("outcome")).toString(),
                      QJsonDocument(o.value(QStringLiteral("params")).toArray())
                          .toJson(QJsonDocument::Compact)});
    }
    return lines;
}

// One run of the child program.
struct TChildRun {
    QStringList Output;
    qsizetype JournalFrom = 0; // the server journal's length before it
    bool Killed = false;
    // Takes the lines that begin with the kind and a space and returns the rest: "result 0 1"
    // gives "0 1" for the kind "result".
    QStringList Lines(const QString& kind) const {
        QStringList found;
        for (const QString& line : Output)
            if (line.startsWith(kind + u' ')) found << line.mid(kind.size() + 1);
        return found;
    }
};

TChildRun RunChild(const THaldenServerProcess& server, const QString& stepsPath,
                   const QString& kill, const QString& answer, const QString& patient) {
    TChildRun run;
    // Taken before the child starts, because this length is what separates its lines from those of
    // an earlier run.
    run.JournalFrom = JournalLines(server.JournalPath()).size();
    QProcess child;
    // Standard error goes through to the test's own output, which keeps standard output for the
    // lines that Lines() picks apart.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(FILING_RESUME_CHILD),
                {QString::number(server.Port()), stepsPath, kill, answer, patient});
    EXPECT_TRUE(child.waitForFinished(100000)) << kill.toStdString();
    // Qt reports death by a signal, SIGKILL included, as a crash. A child that exits by itself
    // with an error code does not count as killed.
    run.Killed = child.exitStatus() == QProcess::CrashExit;
    run.Output = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// The session of the run: the one that asked for the patient.
int RunSession(const QList<TJournalLine>& journal, qsizetype from) {
    // The search begins at the run's first line, so an earlier run's session is not picked up. If
    // the child never got as far as asking for the patient, -1 matches no session and SessionLines
    // comes out empty.
    for (qsizetype i = from; i < journal.size(); ++i)
        if (journal[i].Procedure == u"KXPL PATIENT") return journal[i].Session;
    return -1;
}

QList<TJournalLine> SessionLines(const QList<TJournalLine>& journal, const TChildRun& run) {
    const int session = RunSession(journal, run.JournalFrom);
    QList<TJournalLine> lines;
    // Entries that start with '#' are skipped so that an index into the result counts procedure
    // calls, which CallsBefore depends on.
    for (qsizetype i = run.JournalFrom; i < journal.size(); ++i)
        if (journal[i].Session == session && !journal[i].Procedure.startsWith(u'#'))
            lines << journal[i];
    return lines;
}

// The filing's writes the server carried out, each "PROCEDURE PARAMS", with the encounter's date
// and time written as "ENC".
QStringList CarriedOutWrites(const QList<TJournalLine>& lines, const QString& encounter) {
    // A write that was dropped or left hanging has another outcome than "ok" and is not counted,
    // so sending it again is no duplicate. The encounter's time differs from run to run and is
    // replaced to make runs comparable. It must not be empty, since Qt would then insert "ENC"
    // between all the characters.
    QStringList writes;
    for (const TJournalLine& l : lines)
        if (FilingWrites.contains(l.Procedure) && l.Outcome == u"ok")
            writes << l.Procedure + u' ' +
                          QString::fromUtf8(l.Params).replace(encounter, QStringLiteral("ENC"));
    return writes;
}

QString JournalEncounter(const QString& stepsPath) {
    QFile file(stepsPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The key and its tab are 10 characters, hence mid(10). The test takes the time from the steps
    // file because the second run must keep the one recorded by the first.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("encounter\t")) return QString::fromUtf8(line.mid(10));
    return {};
}

// What the server holds of the patient's visits.
QStringList StoredVisit(const QString& db, const QString& patient) {
    QStringList counts;
    // Each row is labelled with the fourth word of its query, so one order gives "orders=1".
    // Signed notes and scheduled appointments are counted by status, which makes an unsigned note
    // or a second booking show up as a difference.
    for (const char* sql :
         {"SELECT COUNT(*) FROM orders WHERE patient_id = %1",
          "SELECT COUNT(*) FROM encounters WHERE patient_id = %1",
          "SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = %1",
          "SELECT COUNT(*) FROM notes WHERE patient_id = %1 AND status = 'SIGNED'",
          "SELECT COUNT(*) FROM appointments WHERE patient_id = %1 AND status = 'SCHEDULED'",
          "SELECT COUNT(*), MAX(next_appointment) FROM ac_records WHERE patient_id = %1"})
        for (const QStringList& row : StoredRows(db, QString::fromLatin1(sql).arg(patient)))
            counts << QString::fromLatin1(sql).section(u' ', 3, 3) + u'=' + row.join(u'|');
    return counts;
}

// The uninterrupted run of a patient's visit, with its journal too.
struct TReference {
    QStringList Output, Writes, Stored;
    QList<TJournalLine> Lines;
};

// Kept for the life of the test process, so the 28 cases need just two uninterrupted runs, one for
// each patient.
const TReference& Reference(const QString& patient) {
    static QMap<QString, TReference> references;
    if (const auto found = references.constFind(patient); found != references.cend()) return *found;
    // The entry is made before the server starts. If the start fails, the empty reference stays,
    // and later cases for that patient stop at their check of its result without another try.
    TReference& r = references[patient];
    THaldenServerProcess server;
    if (!server.StartDemo({QStringLiteral("--journal"), server.JournalPath()})) return r;
    const QString steps = server.Dir() + QStringLiteral("/visit.steps");
    const TChildRun run =
        RunChild(server, steps, QStringLiteral("none"), QStringLiteral("yes"), patient);
    r.Output = run.Output;
    r.Lines = SessionLines(JournalLines(server.JournalPath()), run);
    r.Writes = CarriedOutWrites(r.Lines, JournalEncounter(steps));
    r.Stored = StoredVisit(server.DbPath(), patient);
    return r;
}

class ResumedFilingTest : public ::testing::TestWithParam<TResumeCase> {
protected:
    // How many calls the session makes before the step's first call.
    static int CallsBefore(const TReference& reference, TFilingStep step) {
        // Counting is by position, but a match is accepted only from KXPL1 FILINGSTATE on, because
        // a procedure such as KXWU HASKEY could also be called before the filing. An index of 12
        // means that 12 calls go through and the next one is dropped.
        bool filing = false;
        for (qsizetype i = 0; i < reference.Lines.size(); ++i) {
            filing |= reference.Lines[i].Procedure == u"KXPL1 FILINGSTATE";
            if (filing && reference.Lines[i].Procedure == FirstCall(step)) return int(i);
        }
        return -1;
    }
};

TEST_P(ResumedFilingTest, TheVisitIsFiledOnceAndAsAnUninterruptedRunFilesIt) {
    const TResumeCase c = GetParam();
    const QString patient = c.Patient();
    const TReference& reference = Reference(patient);
    // Exactly one result line, with these values, is what a completed run prints. Without it the
    // reference is no measure for the resumed run.
    ASSERT_EQ(reference.Output.filter(QStringLiteral("result ")),
              QStringList{QStringLiteral("result 0 1")})
        << reference.Output.join(u'\n').toStdString();
    // Every write of the filing, the note's two included, is in the reference: the erase for
    // the patient the clinic knows, the adding for the new one.
    ASSERT_EQ(reference.Writes.size(), FilingWrites.size() - 1);
    const QString step = FilingStepName(c.Step);

    QStringList faultArgs;
    QString kill = QStringLiteral("none");
    switch (c.Fault) {
    case TFault::Drop:
        // A result of -1 would mean that the reference never made the call, and the fault would
        // have no place to strike.
        ASSERT_GT(CallsBefore(reference, c.Step), 0);
        faultArgs = {QStringLiteral("--fault-drop-after"),
                     QString::number(CallsBefore(reference, c.Step))};
        break;
    case TFault::Hang:
        // The hang is set on the writing procedure, so the lookup ahead of the orders is still
        // answered.
        faultArgs = {QStringLiteral("--fault-hang"), WritingCall(c.Step)};
        break;
    case TFault::KillMarked:
        kill = QStringLiteral("marked:") + step;
        break;
    case TFault::KillSent:
        kill = QStringLiteral("sent:") + step;
        break;
    }
    THaldenServerProcess server;
    ASSERT_TRUE(server.StartDemo(QStringList{QStringLiteral("--journal"), server.JournalPath()} +
                                 faultArgs));
    const QString steps = server.Dir() + QStringLiteral("/visit.steps");

    const TChildRun first = RunChild(server, steps, kill, QStringLiteral("yes"), patient);
    const QList<TJournalLine> firstLines = SessionLines(JournalLines(server.JournalPath()), first);
    // Only the two kill faults end the child by a signal. After a drop or a hang it has to notice
    // the failure and exit by itself.
    EXPECT_EQ(first.Killed, kill != u"none") << first.Output.join(u'\n').toStdString();
    EXPECT_NE(first.Lines(QStringLiteral("result")), QStringList{QStringLiteral("0 1")});
    // The fault struck the step it was meant for.
    if (c.Fault == TFault::Drop || c.Fault == TFault::Hang) {
        ASSERT_FALSE(firstLines.isEmpty());
        EXPECT_EQ(firstLines.last().Procedure,
                  c.Fault == TFault::Drop ? FirstCall(c.Step) : WritingCall(c.Step));
        EXPECT_EQ(firstLines.last().Outcome,
                  c.Fault == TFault::Drop ? QStringLiteral("drop") : QStringLiteral("hang"));
        ASSERT_TRUE(server.Stop());
        // The same server again, where the journal says the visit was being filed.
        const QString port = QString::number(server.Port());
        // Started without the fault arguments, so that the second attempt can get through. In the
        // kill cases the first server had none and simply goes on running.
        ASSERT_TRUE(server.StartDemo(
            {QStringLiteral("--journal"), server.JournalPath(), QStringLiteral("--port"), port}));
    }
    const QString encounter = JournalEncounter(steps);
    // Even when the first step fails, the encounter's time must already be on disk, or the second
    // attempt could not file under the same one.
    ASSERT_FALSE(encounter.isEmpty());

    // The step's request reached the server only when the kill came after it.
    const bool carriedOut = c.Fault == TFault::KillSent;
    // These are the steps for which FiledOnServer gives no answer, so the user has to be asked.
    const bool serverBlind = c.Step == S::Erase || c.Step == S::Header;
    // The answer matters for the steps the server cannot tell about. "no" is right when the
    // request was carried out before the kill. After the other faults the step has to be filed
    // again, hence "yes".
    const TChildRun second =
        RunChild(server, steps, QStringLiteral("none"),
                 carriedOut ? QStringLiteral("no") : QStringLiteral("yes"), patient);
    EXPECT_EQ(second.Lines(QStringLiteral("result")), QStringList{QStringLiteral("0 1")})
        << second.Output.join(u'\n').toStdString();
    // Checked in both directions: the question must appear for header and erase, and must not
    // appear where the figures settle the matter.
    EXPECT_EQ(second.Lines(QStringLiteral("box")).contains(CompletionText::UncertainStepCaption),
              serverBlind)
        << second.Output.join(u'\n').toStdString();
    EXPECT_EQ(second.Lines(QStringLiteral("encounter")), QStringList{encounter});

    const QList<TJournalLine> secondLines =
        SessionLines(JournalLines(server.JournalPath()), second);
    // Joined in the order of the runs, the two lists must equal the reference, so a write that is
    // missing, doubled, changed or out of order fails here.
    EXPECT_EQ(CarriedOutWrites(firstLines, encounter) + CarriedOutWrites(secondLines, encounter),
              reference.Writes);
    EXPECT_EQ(StoredVisit(server.DbPath(), patient), reference.Stored);
    // Nothing secret was kept.
    QFile journal(steps);
    // The open succeeds only if the steps file is still there after a finished completion, so its
    // content matters beyond the filing itself.
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_FALSE(journal.readAll().contains("DEMOSIG1"));
}

QList<TResumeCase> Cases() {
    QList<TResumeCase> cases;
    // Seven steps by four faults give 28 cases. The four of the new patient step use the second
    // patient.
    for (TFilingStep step :
         {S::Orders, S::Encounter, S::Erase, S::NewPatient, S::Header, S::Entry, S::Note})
        for (TFault fault : {TFault::Drop, TFault::Hang, TFault::KillMarked, TFault::KillSent})
            cases.append({step, fault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStepAndFault, ResumedFilingTest, ::testing::ValuesIn(Cases()),
                         CaseName);

} // namespace
