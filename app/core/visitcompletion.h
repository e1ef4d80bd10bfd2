#pragma once
// TVisitCompletion: "&Complete visit" and "&Temp Save" of the Exit page. The window gathers what
// its controls show into TVisitCompletionInput; Complete runs the checks in order, asking and
// warning through TopMessageBox, and stops at the first that fails with nothing filed and no
// server call made. Past the checks it files in order: lab orders, encounter, erase, new patient,
// header, entry, note, each a separate step whose outcome Steps() records (also when a server
// error ends the completion and reaches the caller). Afterwards the window shows the input and
// the session again: the checks may move the draw date, set the visit code, tick "Do not file
// data for this visit" and show "---" for the weekly dose.
//
// What only the window or a later dialog can do comes in through TCompletionSeams. The session,
// the input and the seams outlive the object. User-interface thread only.
//
// Between the checks and the first filing step the clinic may show the visit's summary
// (ConfirmFiling, when set and the clinic's setting is on); declining it is a stop like the
// checks' with nothing filed, and what the checks changed out of sight (the encounter fields, and
// for a temporary save its mode, "Do not file data for this visit" and the draw date) is put back.

#include "addtoplist.h"
#include "evxdata.h"
#include "filingcalls.h"
#include "filingjournal.h"
#include "laborder.h"
#include "visittype.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <array>
#include <functional>
#include <optional>

class Exception;
class TPatientSession;
class TVisitEntry;
class TVisitSummary;

struct TVisitCompletionInput {
    QDate Today;
    // "Return for INR Draw".
    QDate NextDraw;
    QTime AppointmentTime; // the last accepted time; filed when the clinic uses times
    bool NextDayCallback = false;
    // "Labs".
    bool InrOrder = false, CbcOrder = false;
    // "EVX Data".
    TVisitType VisitType = TVisitType::None;
    bool DoNotFile = false;
    QString IcdField; // edtICD9
    bool ClinicChosen = false;
    // "d/c from clinic" and "Complex".
    bool Discharged = false;
    bool Complex = false;
    // The new entry.
    QString CommentsText;
    QString LabLocation, LabPhone, LabFax; // the outside lab's fields
    QString DateDrawn;                     // short date
    QString NewHct;
    double PillStrength = 5;
    bool RecordWeeklyDose = true;
    QString WeekMgText; // as shown; "---" after the completion when the dose is not recorded
    std::array<QString, 7> DayMg; // Sunday to Saturday
    QString PatientNotice;
    QString IndicationText; // cbxIndic
    QString GoalText;       // cbxINRGoal
    // The complication; none when the code is empty.
    QString ComplicationCode, ComplicationDate, ComplicationText;
    // The record write-back as the pages hold it; the completion sets the patient, the user, the
    // clinic, the discharge and the next draw.
    TAddTopInput Header;
};

// Where a stopped completion leaves the user.
enum class TCompletionStop {
    None,
    InvalidDate,
    DrawDateNotChanged,
    NoComments,
    NoClinic,     // the window shows "Demographics" and focuses the clinic
    NoIndication, // the window focuses the indication
    NoVisitType,
    SummaryDeclined,    // "&Back" of the visit summary; nothing is filed
    EncounterCancelled, // the orders may have been placed; nothing else is filed
    ConnectionLost,
};

struct TStepRecord {
    TFilingStep Step;
    TStepOutcome Outcome;
    friend bool operator==(const TStepRecord&, const TStepRecord&) = default;
};

struct TCompletionResult {
    TCompletionStop Stop = TCompletionStop::None;
    // Filing ran to its end; the program ends unless a consult is left to resolve.
    bool Completed = false;
    bool EndProgram = false;
};

struct TCompletionSeams {
    // The summary of what is about to be filed, shown once after the checks and before the
    // first step; false ("&Back") stops with nothing filed. Unset, or the clinic's setting off:
    // the filing goes straight on.
    std::function<bool(const TVisitSummary&)> ConfirmFiling;
    // The provider dialog for orders when the user may not order alone: it places the orders
    // itself (PlaceLabOrder in the chosen provider's name, CosignerId set) and answers false
    // when it was cancelled.
    std::function<bool(const TLabOrderRequest&)> ChooseOrderProvider;
    // The visit-related questions of the encounter: the answers to file, or nullopt when the
    // user cancelled.
    std::function<std::optional<TEVXData>(const QString& PtId, const QString& EncDt,
                                          const QString& EncLoc)>
        AskVisitRelated;
    // Updates and signs the prepared note (NoteId set); unset: the note stays as it is.
    std::function<void()> FileNote;
    // A pending consult is listed for resolution with the note: the program stays open.
    std::function<bool()> ConsultPending;
    // Shows an error the completion goes on after (default: the application's error box).
    std::function<void(const Exception&)> ShowError;
    TFilingCalls* Calls = nullptr; // default: BrokerFilingCalls()
    // The record of the filing's steps (filingjournal.h). Set: each step is marked before its
    // call goes out and after its answer, and a completion of the same visit files only what an
    // earlier attempt did not; a step whose answer never came is looked for on the server first,
    // and where the server cannot tell, the user decides. Unset: nothing is recorded or resumed.
    TFilingJournal* Journal = nullptr;
};

// The lab orders a completion places: none on a temporary save; otherwise, when the INR is
// ticked or the CBC is ticked for a patient who is not discharged, one for each ticked box.
struct TOrdersToPlace {
    bool Inr = false, Cbc = false;
    bool Any() const { return Inr || Cbc; }
};
TOrdersToPlace OrdersToPlace(const TVisitCompletionInput& input, bool temporary);

// The date the entry is filed under: the date drawn for a historical entry, the shown INR's date
// when an INR is shown, else the entry's own date; a missed appointment takes the date
// "C&lear INR" saved, when it saved one.
QString FiledEntryDate(const TVisitEntry& entry, const QString& dateDrawn);

class TVisitCompletion {
public:
    TVisitCompletion(TPatientSession& session, TVisitCompletionInput& input,
                     TCompletionSeams seams = {});

    // "&Complete visit".
    TCompletionResult Complete();
    // "&Temp Save": SaveMode "TEMPSAVE", "Do not file data for this visit" ticked, then Complete.
    // A stop puts the three back as they were: nothing was filed. A server error puts the save
    // mode back.
    TCompletionResult TempSave();

    // "&Save/Exit" of Pt Preferences: the record write-back alone and, for a discharged patient,
    // the erase with its refusal box; no orders, encounter, entry or note. Server errors of the
    // header reach the caller.
    void SaveHeader();

    const QList<TStepRecord>& Steps() const { return FSteps; }
    TStepOutcome OutcomeOf(TFilingStep step) const;
    // The completion carries on an earlier, interrupted attempt of the same visit.
    bool Resumed() const { return FResuming; }

private:
    TCompletionStop Check();
    bool Confirmed() const;
    TCompletionResult File();
    bool PlaceOrders();
    std::optional<TStepOutcome> FileEncounter();
    TStepOutcome Erase();
    TStepOutcome EraseFollowUp();
    TAddTopInput PrepareHeader();
    void FileHeader();
    TListElements PrepareEntry();
    void Record(TFilingStep step, TStepOutcome outcome) { FSteps.append({step, outcome}); }
    // Runs one step, recording it as failed when it raises.
    template <typename F> void Run(TFilingStep step, F&& run);
    // Runs one filing step unless an earlier attempt filed it, recording its outcome and marking
    // the journal around it; nullopt when `run` was cancelled.
    template <typename F> std::optional<TStepOutcome> Step(TFilingStep step, F&& run);
    TFilingVisit ThisVisit() const;
    bool ResumeJournal();
    void BeginJournal();
    std::optional<TStepOutcome> EarlierOutcome(TFilingStep step);
    std::optional<bool> FoundOnServer(TFilingStep step);
    QString ReadFilingState();
    void Acknowledge(TFilingStep step, TStepOutcome outcome);
    bool Temporary() const;
    QString ShortDate(const QDate& day) const;
    QString TimeText() const;

    TPatientSession& FSession;
    TVisitCompletionInput& FInput;
    TCompletionSeams FSeams;
    TFilingCalls& FCalls;
    QList<TStepRecord> FSteps;
    bool FResuming = false;
    TFilingBasis FBasis; // with a journal: what this visit is filed under
};

namespace CompletionText {
inline const QString MissedQuestion = QStringLiteral("Record as missed appointment?");
inline const QString MissedCaption = QStringLiteral("Possible No Show");
QString PastDraw(const QString& date);
inline const QString PastDrawCaption = QStringLiteral("Invalid Date");
QString DrawUnchanged(const QString& date);
inline const QString DrawUnchangedCaption = QStringLiteral("Draw Date Not Changed");
inline const QString TodayOnTempSave =
    QStringLiteral("Next appointment date is set to TODAY on a temporary save.");
inline const QString TodayOnTempSaveCaption = QStringLiteral("Next Appointment Date");
inline const QString NoComments =
    QStringLiteral("There are no comments listed.  Do you want to file remaining flowsheet data?");
inline const QString NoCommentsCaption = QStringLiteral("No Comments Listed");
inline const QString NoClinic =
    QStringLiteral("Must indicate the Clinic which is following this patient.");
inline const QString NoClinicCaption = QStringLiteral("No Clinic Selected");
QString NoIndication(const QString& coding);
inline const QString NoVisitType = QStringLiteral("Please complete EVX Data before proceeding");
inline const QString IncompleteEncounterCaption =
    QStringLiteral("Incomplete Encounter Information");
QString EraseRefused(const QString& reason);
inline const QString EraseRefusedCaption = QStringLiteral("Clinic Parameter Undefined");
// A step of an interrupted attempt whose answer never came and that the server cannot confirm.
QString UncertainStep(const QString& stepTitle);
inline const QString UncertainStepCaption = QStringLiteral("Uncertain Filing Step");
} // namespace CompletionText
