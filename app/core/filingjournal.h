#pragma once
// TFilingJournal: which steps of a visit's filing were started and which were answered, so that a
// completion interrupted by a crash, a kill, a lost connection or a time-out resumes where it
// stopped instead of filing twice. A step is marked started before its call goes out and
// acknowledged with its outcome once the answer is in; a step started and never acknowledged is
// the one whose fate only the server knows.
//
// The journal names the visit it belongs to (server, user, patient, the kind of filing) and keeps
// what the first attempt filed under and a later one must file under again: the encounter's date
// and time, the note, and the server's filing figures read before the first step. It holds no
// secret: never a signature code.
//
// TFileFilingJournal keeps it in one small file, rewritten whole through QSaveFile, synced to disk
// with its folder before a mark returns, readable by the user alone; its reader accepts only what
// the writer writes. TMemoryFilingJournal is the same in memory. User-interface thread only.

#include <QList>
#include <QString>
#include <optional>

enum class TFilingStep { Orders, Encounter, Erase, NewPatient, Header, Entry, Note };
enum class TStepOutcome { Filed, Skipped, Failed };

// Who and what a filing belongs to; a journal for another one is started afresh.
struct TFilingVisit {
    QString Server; // host:port
    QString User;
    QString Patient;
    QString Mode; // "COMPLETE" or "TEMPSAVE"
    friend bool operator==(const TFilingVisit&, const TFilingVisit&) = default;
};

// What the first attempt filed under, carried to the next one.
struct TFilingBasis {
    QString EncounterDateTime;
    QString NoteId;
    // The planned appointment the visit was checked against; the record write-back changes it.
    QString Planned;
    // The server's filing figures before the first step (KXPL1 FILINGSTATE).
    QString ServerState;
    friend bool operator==(const TFilingBasis&, const TFilingBasis&) = default;
};

enum class TStepMark { None, Started, Acknowledged };

struct TStepState {
    TStepMark Mark = TStepMark::None;
    std::optional<TStepOutcome> Outcome; // with Acknowledged
    friend bool operator==(const TStepState&, const TStepState&) = default;
};

class TFilingJournal {
public:
    virtual ~TFilingJournal() = default;
    // The visit and basis the marks belong to; nullopt when the journal is empty.
    virtual std::optional<TFilingVisit> Visit() const = 0;
    virtual TFilingBasis Basis() const = 0;
    // Starts the journal for `visit`: no step marked.
    virtual void Begin(const TFilingVisit& visit, const TFilingBasis& basis) = 0;
    virtual void Started(TFilingStep step) = 0;
    virtual void Acknowledged(TFilingStep step, TStepOutcome outcome) = 0;
    virtual TStepState State(TFilingStep step) const = 0;
    // Empties the journal (the file is removed).
    virtual void Clear() = 0;
};

// The journal's state as plain data, shared by both kinds.
class TFilingMarks {
public:
    std::optional<TFilingVisit> Visit;
    TFilingBasis Basis;
    struct TMark {
        TFilingStep Step;
        TStepState State;
    };
    QList<TMark> Marks;

    TStepState State(TFilingStep step) const;
    void Set(TFilingStep step, TStepState state);
    QByteArray Text() const;
    // The marks `text` holds; nullopt when it is not exactly what Text() writes.
    static std::optional<TFilingMarks> Read(const QByteArray& text);
};

class TMemoryFilingJournal : public TFilingJournal {
public:
    std::optional<TFilingVisit> Visit() const override { return FMarks.Visit; }
    TFilingBasis Basis() const override { return FMarks.Basis; }
    void Begin(const TFilingVisit& visit, const TFilingBasis& basis) override;
    void Started(TFilingStep step) override;
    void Acknowledged(TFilingStep step, TStepOutcome outcome) override;
    TStepState State(TFilingStep step) const override { return FMarks.State(step); }
    void Clear() override { FMarks = {}; }

private:
    TFilingMarks FMarks;
};

class TFileFilingJournal : public TFilingJournal {
public:
    // Reads `path` when it exists. A file that cannot be read or written raises Exception: what
    // was filed is not known then, so nothing more is.
    explicit TFileFilingJournal(QString path);
    std::optional<TFilingVisit> Visit() const override { return FMarks.Visit; }
    TFilingBasis Basis() const override { return FMarks.Basis; }
    void Begin(const TFilingVisit& visit, const TFilingBasis& basis) override;
    void Started(TFilingStep step) override;
    void Acknowledged(TFilingStep step, TStepOutcome outcome) override;
    TStepState State(TFilingStep step) const override { return FMarks.State(step); }
    void Clear() override;
    QString Path() const { return FPath; }

private:
    void Write();

    QString FPath;
    TFilingMarks FMarks;
};

// The step's name as the journal writes it and the user is told it.
QString FilingStepName(TFilingStep step);
QString FilingStepTitle(TFilingStep step);
