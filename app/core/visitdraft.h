#pragma once
// TVisitDraft: what the user changed of a visit not yet filed, as a plain value the window takes
// from its controls and puts back into them, with whom it belongs to (server, user, patient),
// when the visit started and what the record's flowsheet ended with then, so a draft found later
// can tell that another entry was filed meanwhile. No secret is part of it: the note's signature
// code stays in its edit.
//
// The text form is versioned JSON. Reading is strict: anything but a complete draft of this
// version (a foreign file, a missing or mistyped member, an unknown one, a bad date) is refused
// with a reason, so a damaged file is never half applied.

#include "complications.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <optional>

struct TDraftOwner {
    QString Server; // host:port
    QString User;   // the user's number
    QString Patient;
    friend bool operator==(const TDraftOwner&, const TDraftOwner&) = default;
};

// What the flowsheet ended with when the visit started.
struct TRecordFingerprint {
    QString LastEntryNumber; // the highest entry number; empty without entries
    int EntryCount = 0;
    friend bool operator==(const TRecordFingerprint&, const TRecordFingerprint&) = default;
};

// Which note the editor held.
enum class TDraftNote { None, Intake, Interim };

struct TVisitDraft {
    static constexpr int Version = 1;

    TDraftOwner Owner;
    QDateTime Started; // UTC
    TRecordFingerprint Record;

    // The new entry and the outside lab.
    QString Comments;      // memNCom
    QString PatientNotice; // edtPtNote
    QString NewInr, NewHct, LabLocation, LabPhone, LabFax;
    QDate DateDrawn;
    bool OutsideLabAccepted = false; // "&OK" of the outside lab took the INR
    // The weekly schedule: the milligrams of each day as typed, Sunday to Saturday, when the
    // schedule was changed; the strength as chosen and the weekly-dose box.
    bool ScheduleChanged = false;
    std::array<QString, 7> DayMg;
    QString StrengthText;
    bool RecordWeeklyDose = true;
    // The next draw and the Exit page's ticks.
    QDate NextDraw;
    QTime AppointmentTime;
    bool NextDayCallback = false, InrOrder = false, CbcOrder = false;
    int VisitType = 0; // TVisitType's value
    bool DoNotFile = false;
    QString IcdField;
    // The completed-visit letter's instructions (its group open or not).
    bool LetterOpen = false;
    bool MedicationChange = false, NoMedicationChange = false;
    bool Hold = false, Take = false, WeeklySchedule = false;
    QString HoldDays, TakeTablets, LetterComment;
    bool IncludeCompletedInstructions = false;
    QString MissedLetterText;
    bool IncludeMissedInstructions = false;
    QStringList LetterInstructions;
    // The complication.
    std::array<bool, ComplicationBoxCount> ComplicationTicked{};
    QDate ComplicationDate;
    bool ComplicationCommentTicked = false;
    QString ComplicationComment, MinorComment;
    // The progress note.
    TDraftNote Note = TDraftNote::None;
    QString NoteText;

    friend bool operator==(const TVisitDraft&, const TVisitDraft&) = default;
};

QByteArray WriteVisitDraft(const TVisitDraft& draft);

class TFlowsheet;
// The record's flowsheet as it ends now.
TRecordFingerprint FingerprintOf(const TFlowsheet& flowsheet);
// The entries filed after `since`, one line each ("date  INR value"), oldest first.
QStringList EntriesFiledSince(const TFlowsheet& flowsheet, const TRecordFingerprint& since);

struct TDraftReading {
    std::optional<TVisitDraft> Draft;
    QString Error; // why the text was refused; empty when read
};
TDraftReading ReadVisitDraft(const QByteArray& text);
