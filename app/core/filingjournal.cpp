/*
 * Keeps the marks of a visit's filing steps and turns them into text and back. TFilingMarks holds
 * the visit, the basis and at most one mark for a step set through Set; the memory journal changes
 * it in place, while the file journal also rewrites its file after each change. Begin has to come
 * before the first mark, because without a visit Text gives nothing and an empty file is refused
 * when it is next opened. The constructor reads what an earlier run left, which is how State can
 * answer for steps marked before a restart.
 */
#include "filingjournal.h"

#include "exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray Heading = QByteArrayLiteral("PELLINOR FILING STEPS 1");
// The order is part of the file format: Text writes the values and Read takes them back by
// position, so this list, the array in Text and the indexes in Read must change together.
constexpr std::array Keys{"server",    "user", "patient", "mode",
                          "encounter", "note", "planned", "state"};

// ReadStep knows a step name through this list alone. A new step left out here would still be
// written, but the file holding it would then be refused.
constexpr std::array Steps{TFilingStep::Orders,     TFilingStep::Encounter, TFilingStep::Erase,
                           TFilingStep::NewPatient, TFilingStep::Header,    TFilingStep::Entry,
                           TFilingStep::Note};

// Started is tested first because it carries no outcome; any other state passed here must have
// one, since Outcome is read without a check.
QByteArray MarkName(const TStepState& s) {
    if (s.Mark == TStepMark::Started) return QByteArrayLiteral("started");
    switch (*s.Outcome) {
    case TStepOutcome::Filed:
        return QByteArrayLiteral("filed");
    case TStepOutcome::Skipped:
        return QByteArrayLiteral("skipped");
    case TStepOutcome::Failed:
        return QByteArrayLiteral("failed");
    }
    return {};
}

// The reverse of MarkName. The file has no word for "acknowledged": an outcome's name implies it,
// and an unknown word gives nullopt, which makes Read refuse the whole text.
std::optional<TStepState> ReadMark(const QByteArray& name) {
    if (name == "started") return TStepState{TStepMark::Started, std::nullopt};
    if (name == "filed") return TStepState{TStepMark::Acknowledged, TStepOutcome::Filed};
    if (name == "skipped") return TStepState{TStepMark::Acknowledged, TStepOutcome::Skipped};
    if (name == "failed") return TStepState{TStepMark::Acknowledged, TStepOutcome::Failed};
    return std::nullopt;
}

std::optional<TFilingStep> ReadStep(const QByteArray& name) {
    for (TFilingStep step : Steps)
        if (FilingStepName(step).toLatin1() == name) return step;
    return std::nullopt;
}

// A value is one field of one line.
QByteArray Field(const QString& value) {
    // Tab separates the fields and a line break ends the line, so a value holding one would be
    // read back as something else. It is refused rather than altered.
    if (value.contains(u'\t') || value.contains(u'\n') || value.contains(u'\r'))
        throw Exception(QStringLiteral("The filing journal cannot hold \"%1\".").arg(value));
    return value.toUtf8();
}

// The folder's entry of a renamed or removed file is durable only once the folder is synced.
void SyncFolder(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

[[noreturn]] void Fail(const QString& path, const QString& why) {
    throw Exception(QStringLiteral("The record of the visit's filing steps (%1) %2.")
                        .arg(QDir::toNativeSeparators(path), why));
}

} // namespace

// These names are stored in the file and matched exactly by ReadStep; renaming one makes a journal
// already on disk unreadable.
QString FilingStepName(TFilingStep step) {
    switch (step) {
    case TFilingStep::Orders:
        return QStringLiteral("Orders");
    case TFilingStep::Encounter:
        return QStringLiteral("Encounter");
    case TFilingStep::Erase:
        return QStringLiteral("Erase");
    case TFilingStep::NewPatient:
        return QStringLiteral("NewPatient");
    case TFilingStep::Header:
        return QStringLiteral("Header");
    case TFilingStep::Entry:
        return QStringLiteral("Entry");
    case TFilingStep::Note:
        return QStringLiteral("Note");
    }
    return {};
}

QString FilingStepTitle(TFilingStep step) {
    switch (step) {
    case TFilingStep::Orders:
        return QStringLiteral("the lab orders");
    case TFilingStep::Encounter:
        return QStringLiteral("the encounter");
    case TFilingStep::Erase:
        return QStringLiteral("the erasing of the pending follow-ups");
    case TFilingStep::NewPatient:
        return QStringLiteral("the adding of the patient to the clinic");
    case TFilingStep::Header:
        return QStringLiteral("the patient's record (next draw and header)");
    case TFilingStep::Entry:
        return QStringLiteral("the flowsheet entry");
    case TFilingStep::Note:
        return QStringLiteral("the progress note");
    }
    return {};
}

// A step without a mark gives the default state, Mark None with no outcome, so callers need no
// separate test for an absent step.
TStepState TFilingMarks::State(TFilingStep step) const {
    for (const TMark& m : Marks)
        if (m.Step == step) return m.State;
    return {};
}

// Replaces the step's mark where it stands, or appends one. Started followed by Acknowledged thus
// leaves one line for the step, as Read demands.
void TFilingMarks::Set(TFilingStep step, TStepState state) {
    for (TMark& m : Marks)
        if (m.Step == step) {
            m.State = state;
            return;
        }
    Marks.append({step, state});
}

QByteArray TFilingMarks::Text() const {
    if (!Visit) return {};
    const std::array values{
        Visit->Server,           Visit->User,  Visit->Patient, Visit->Mode,
        Basis.EncounterDateTime, Basis.NoteId, Basis.Planned,  Basis.ServerState};
    QByteArray text = Heading + '\n';
    for (std::size_t i = 0; i < Keys.size(); ++i)
        text += QByteArray(Keys[i]) + '\t' + Field(values[i]) + '\n';
    for (const TMark& m : Marks)
        text += "step\t" + FilingStepName(m.Step).toLatin1() + '\t' + MarkName(m.State) + '\n';
    return text;
}

std::optional<TFilingMarks> TFilingMarks::Read(const QByteArray& text) {
    // Text ends its last line with a line break, so a text without one was cut short. The check
    // also turns away an empty file.
    if (!text.endsWith('\n')) return std::nullopt;
    const QList<QByteArray> lines = text.chopped(1).split('\n');
    // The heading and eight keyed lines make nine at the least; step lines, if there are some,
    // begin at index 9.
    if (lines.size() < qsizetype(1 + Keys.size()) || lines[0] != Heading) return std::nullopt;
    std::array<QString, Keys.size()> values;
    for (std::size_t i = 0; i < Keys.size(); ++i) {
        const QList<QByteArray> f = lines[qsizetype(i) + 1].split('\t');
        if (f.size() != 2 || f[0] != Keys[i]) return std::nullopt;
        values[i] = QString::fromUtf8(f[1]);
        // Bytes that are not valid UTF-8 are replaced in decoding and so do not encode back to the
        // same bytes. The comparison catches a damaged value that would otherwise pass as a
        // different one.
        if (values[i].toUtf8() != f[1]) return std::nullopt;
    }
    TFilingMarks marks;
    marks.Visit = TFilingVisit{values[0], values[1], values[2], values[3]};
    marks.Basis = {values[4], values[5], values[6], values[7]};
    for (qsizetype i = qsizetype(1 + Keys.size()); i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].split('\t');
        if (f.size() != 3 || f[0] != "step") return std::nullopt;
        const std::optional<TFilingStep> step = ReadStep(f[1]);
        const std::optional<TStepState> state = ReadMark(f[2]);
        // Besides unknown names, a second line for the same step is refused: Set would let the
        // later one win silently, although Text does not write such a pair.
        if (!step || !state || marks.State(*step).Mark != TStepMark::None) return std::nullopt;
        marks.Set(*step, *state);
    }
    return marks;
}

void TMemoryFilingJournal::Begin(const TFilingVisit& visit, const TFilingBasis& basis) {
    FMarks = {};
    FMarks.Visit = visit;
    FMarks.Basis = basis;
}

void TMemoryFilingJournal::Started(TFilingStep step) {
    FMarks.Set(step, {TStepMark::Started, std::nullopt});
}

void TMemoryFilingJournal::Acknowledged(TFilingStep step, TStepOutcome outcome) {
    FMarks.Set(step, {TStepMark::Acknowledged, outcome});
}

// A missing file means an empty journal. A file that exists but does not parse raises an exception
// instead of counting as empty, since an empty journal would let steps be filed again.
TFileFilingJournal::TFileFilingJournal(QString path)
    : FPath(std::move(path)) {
    QFile file(FPath);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) Fail(FPath, QStringLiteral("cannot be opened"));
    std::optional<TFilingMarks> marks = TFilingMarks::Read(file.readAll());
    if (!marks) Fail(FPath, QStringLiteral("cannot be read"));
    FMarks = std::move(*marks);
}

void TFileFilingJournal::Begin(const TFilingVisit& visit, const TFilingBasis& basis) {
    TFilingMarks marks;
    marks.Visit = visit;
    marks.Basis = basis;
    // After the swap the local variable holds the former marks. If Write throws they are swapped
    // back, so memory still describes the earlier visit.
    std::swap(FMarks, marks);
    try {
        Write();
    } catch (...) {
        std::swap(FMarks, marks);
        throw;
    }
}

// Write throws when the mark cannot be saved, so the caller must let the server call wait until
// this returns.
void TFileFilingJournal::Started(TFilingStep step) {
    FMarks.Set(step, {TStepMark::Started, std::nullopt});
    Write();
}

void TFileFilingJournal::Acknowledged(TFilingStep step, TStepOutcome outcome) {
    FMarks.Set(step, {TStepMark::Acknowledged, outcome});
    Write();
}

void TFileFilingJournal::Clear() {
    FMarks = {};
    if (QFile::exists(FPath) && !QFile::remove(FPath))
        Fail(FPath, QStringLiteral("cannot be removed"));
    SyncFolder(FPath);
}

void TFileFilingJournal::Write() {
    QSaveFile file(FPath);
    if (!file.open(QIODevice::WriteOnly)) Fail(FPath, QStringLiteral("cannot be written"));
    // The permissions are narrowed while the file is still empty, before patient data goes into
    // it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = FMarks.Text();
    // The new file is on disk before it replaces the old one, and its name once the folder is.
    if (file.write(text) != text.size() || !file.flush() || ::fsync(file.handle()) != 0 ||
        !file.commit())
        Fail(FPath, QStringLiteral("cannot be written"));
    SyncFolder(FPath);
}
