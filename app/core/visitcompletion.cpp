/*
 * Takes a visit from its last checks to the server. Complete() looks for the journal of an earlier
 * attempt, runs the checks, has the summary confirmed and files in a fixed order: orders,
 * encounter, follow-up erase, new patient, header, entry, note. Each of these goes through Step(),
 * which marks the journal before and after the call, so a repeated attempt can leave out what
 * already arrived. TempSave() is the same run under another save mode, while SaveHeader() files
 * the header without the journal. The session and the input are shared state that the checks and
 * the Prepare methods change on the way.
 */
#include "visitcompletion.h"

#include "brokererrors.h"
#include "datetext.h"
#include "drawdate.h"
#include "evxfiling.h"
#include "exceptions.h"
#include "filinglist.h"
#include "filingresume.h"
#include "kxfn.h"
#include "kxnet.h"
#include "messagebox.h"
#include "patientsession.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "visitsummary.h"

#include <QCoreApplication>

namespace CompletionText {

QString PastDraw(const QString& date) {
    return QStringLiteral("The next lab draw date of ") + date +
           QStringLiteral(" is NOT a future date.") + QStringLiteral("\r\n") +
           QStringLiteral("Please adjust it to complete the update.");
}

QString DrawUnchanged(const QString& date) {
    return QStringLiteral("The next lab draw date of ") + date +
           QStringLiteral(" has not been changed.") + QStringLiteral("\r\n") +
           QStringLiteral("If it is incorrect, click NO and change the date") +
           QStringLiteral("\r\n") + QStringLiteral("before completing the visit.");
}

QString NoIndication(const QString& coding) {
    return QStringLiteral("Please choose a valid ") + coding +
           QStringLiteral(" indication before proceeding");
}

QString EraseRefused(const QString& reason) {
    return reason + QStringLiteral("\r\n") + QStringLiteral("Please notify your CAC.");
}

// The meaning of Yes and No here must match EarlierOutcome(), where Yes runs the step again and No
// records it as skipped.
QString UncertainStep(const QString& stepTitle) {
    return QStringLiteral("The last attempt to complete this visit stopped while it filed ") +
           stepTitle + QStringLiteral(", and the server cannot tell whether it arrived.") +
           QStringLiteral("\r\n") + QStringLiteral("Yes files ") + stepTitle +
           QStringLiteral(" again; No skips it because it is already there.");
}

} // namespace CompletionText

namespace {

using namespace CompletionText;

// Any answer but Yes counts as No, also when the box reports something else.
bool Asked(const QString& text, const QString& caption) {
    return TopMessageBox(text, caption, MsgBox::IconQuestion | MsgBox::YesNo) == MsgBox::IdYes;
}

void Warn(const QString& text, const QString& caption) {
    TopMessageBox(text, caption, MsgBox::IconWarning | MsgBox::Ok);
}

void ShowApplicationError(const Exception& e) {
    TopMessageBox(e.Message(), QCoreApplication::applicationName(), MsgBox::IconError | MsgBox::Ok);
}

// A dropped connection ends the run; no step can follow it.
bool ConnectionLost() {
    return TerminationRequested();
}

// The call went out and no answer came back: what the server did is not known.
bool Unanswered(const EBrokerError& e) {
    // The state of the connection is asked as well, because an error with some other code may
    // still come from a run that is already ending.
    return IsDroppedConnection(e.Code, e.Action) || e.Code == BrokerCode::TimedOut ||
           e.Code == BrokerCode::Interrupted || ConnectionLost();
}

} // namespace

// FCalls is built from FSeams after the move, so the class must declare FSeams before FCalls.
// ShowError gets a default and may be called without a test; the other seams can be empty and are
// tested before use.
TVisitCompletion::TVisitCompletion(TPatientSession& session, TVisitCompletionInput& input,
                                   TCompletionSeams seams)
    : FSession(session)
    , FInput(input)
    , FSeams(std::move(seams))
    , FCalls(FSeams.Calls ? *FSeams.Calls : BrokerFilingCalls()) {
    if (!FSeams.ShowError) FSeams.ShowError = ShowApplicationError;
}

// A CBC order alone does not count for a discharged patient, but next to an INR order both are
// returned. A temporary save places no orders. PlaceOrders(), File() and FoundOnServer() all ask
// here, so they agree on what is expected.
TOrdersToPlace OrdersToPlace(const TVisitCompletionInput& input, bool temporary) {
    const bool wanted = input.InrOrder || (input.CbcOrder && !input.Discharged);
    if (temporary || !wanted) return {};
    return {input.InrOrder, input.CbcOrder};
}

// The order of the tests decides: visit code 3 with a saved INR date wins over a historical entry,
// and that wins over the shown INR. Without a shown INR the note's own date is filed.
QString FiledEntryDate(const TVisitEntry& entry, const QString& dateDrawn) {
    if (entry.VisitCode == 3 && !entry.SavedInrDate.isEmpty()) return entry.SavedInrDate;
    if (entry.HistoricalEntry) return dateDrawn;
    return entry.ShownInr.isEmpty() ? entry.NoteDate : entry.ShownInrDate;
}

// Runs Complete() with DoNotFile set, which waives the indication and visit type checks and skips
// the encounter. The old values are taken first because Check() may also move the draw date to
// today. After a successful save the changed values stay in force.
TCompletionResult TVisitCompletion::TempSave() {
    const QString mode = FSession.SaveMode;
    const bool doNotFile = FInput.DoNotFile;
    const QDate draw = FInput.NextDraw;
    FSession.SaveMode = SaveModes::TempSave;
    FInput.DoNotFile = true;
    TCompletionResult result;
    try {
        result = Complete();
    } catch (...) {
        // Failed on the server part-way: the next "&Complete visit" still files a whole visit.
        FSession.SaveMode = mode;
        throw;
    }
    // Stopped with nothing filed (a check, or Back from the summary): a later "&Complete visit"
    // must not file the entry as in progress, without its encounter, on today's date.
    if (result.Stop != TCompletionStop::None) {
        FSession.SaveMode = mode;
        FInput.DoNotFile = doNotFile;
        FInput.NextDraw = draw;
    }
    return result;
}

TCompletionResult TVisitCompletion::Complete() {
    FSteps.clear();
    // Must come before Check(): a resumed visit is compared with the appointment held in the
    // journal's basis, which is loaded here.
    FResuming = ResumeJournal();
    // A copy, since Check() writes the visit type and location into the session's encounter.
    const TEncounterClass encounter = FSession.Encounter;
    const TCompletionStop stop = Check();
    if (stop != TCompletionStop::None) return {stop, false, false};
    // Nothing is filed when a part the window must supply is missing.
    if (!FInput.DoNotFile && !FSeams.AskVisitRelated)
        throw Exception(QStringLiteral("The visit-related questions are not available."));
    if (!Confirmed()) {
        // The location the checks chose would otherwise stay in force for the next attempt.
        FSession.Encounter = encounter;
        return {TCompletionStop::SummaryDeclined, false, false};
    }
    return File();
}

// True when nobody has to be asked: no summary window, or a clinic that has it switched off. The
// clinic is used without a null test, so Check() must have passed first.
bool TVisitCompletion::Confirmed() const {
    if (!FSeams.ConfirmFiling || !FSession.Clinic->VisitSummaryEnabled) return true;
    return FSeams.ConfirmFiling(TVisitSummary::Build(FSession, FInput));
}

bool TVisitCompletion::Temporary() const {
    return FSession.SaveMode == SaveModes::TempSave;
}

QString TVisitCompletion::ShortDate(const QDate& day) const {
    return TVisitEntry::DateText(day);
}

QString TVisitCompletion::TimeText() const {
    return FInput.AppointmentTime.toString(QStringLiteral("HH:mm"));
}

// Returns the first reason to stop, or None. The checks also write to the session and the input
// (visit code, draw date, indication, visit type, location), and what they wrote before a stop
// remains unless the caller restores it.
TCompletionStop TVisitCompletion::Check() {
    TVisitEntry& entry = FSession.Entry;
    // A resumed visit is checked against the appointment its first attempt saw: the record
    // write-back may have replaced it since.
    const QString& planned = FResuming ? FBasis.Planned : FSession.Record.NextAppointment;
    // File() raises this to 2 when orders are due; the reset keeps the value of an earlier attempt
    // from lasting into one without orders.
    FSession.CosignMode = 0;

    // Today itself passes, as the test is strictly "before today". Discharged patients and
    // temporary saves may keep a past date.
    if (FInput.NextDraw < FInput.Today && !Temporary() && !FInput.Discharged) {
        // Asked only without an INR, or when the visit already has code 3, so the user can take
        // that back. The answer is kept although this check stops the run either way.
        if (entry.ShownInr.isEmpty() || entry.VisitCode == 3)
            entry.VisitCode = Asked(MissedQuestion, MissedCaption) ? 3 : 0;
        Warn(PastDraw(ShortDate(FInput.NextDraw)), PastDrawCaption);
        return TCompletionStop::InvalidDate;
    }
    // The planned appointment may carry a time after "@"; only the day before it is compared. An
    // unchanged day is allowed once the user confirms it.
    if (!Temporary() && FInput.NextDraw == ReadDateText(planned.section(u'@', 0, 0)) &&
        !Asked(DrawUnchanged(ShortDate(FInput.NextDraw)), DrawUnchangedCaption))
        return TCompletionStop::DrawDateNotChanged;
    // Changes the input itself, not a copy, which is why TempSave() puts the date back when a
    // later check stops the run.
    if (Temporary() && FInput.NextDraw > FInput.Today) {
        FInput.NextDraw = FInput.Today;
        Warn(TodayOnTempSave, TodayOnTempSaveCaption);
    }
    if (CommentLines(FInput.CommentsText).isEmpty() && !Asked(NoComments, NoCommentsCaption))
        return TCompletionStop::NoComments;
    // When the INR date yields no code, the entry keeps the one it has.
    if (!entry.ShownInrDate.isEmpty())
        entry.VisitCode =
            VisitCodeForInrDate(entry.ShownInrDate, planned).value_or(entry.VisitCode);
    // Everything below, and the filing after it, dereferences the clinic, so this test has to
    // stand before them.
    if (!FInput.ClinicChosen || !FSession.Clinic) {
        Warn(NoClinic, NoClinicCaption);
        return TCompletionStop::NoClinic;
    }
    const TClinicConfiguration& clinic = *FSession.Clinic;
    // Stored before the test, so a temporary save passes on an empty code without a warning.
    FSession.IndicationCode = FInput.IcdField;
    if (FSession.IndicationCode.isEmpty() && !FInput.DoNotFile) {
        Warn(NoIndication(clinic.CodingSystem()), IncompleteEncounterCaption);
        return TCompletionStop::NoIndication;
    }
    SetVisitType(FSession.Encounter, FInput.VisitType, FInput.DoNotFile, clinic);
    if (FSession.Encounter.VisitTypeCode.isEmpty() && !FInput.DoNotFile) {
        Warn(NoVisitType, IncompleteEncounterCaption);
        return TCompletionStop::NoVisitType;
    }
    // A location that is already set is kept; the default for the visit type only fills an empty
    // one.
    if (FSession.Encounter.EncounterLocation.isEmpty())
        SetEClinic(FSession.Encounter, FInput.VisitType, FInput.DoNotFile, clinic);
    return TCompletionStop::None;
}

// For calls outside the journal: a failure is recorded for OutcomeOf() and the exception goes on
// to the caller. Success is recorded by the callable itself.
template <typename F> void TVisitCompletion::Run(TFilingStep step, F&& run) {
    try {
        run();
    } catch (...) {
        Record(step, TStepOutcome::Failed);
        throw;
    }
}

// Files one step at most once across attempts. An outcome settled earlier is recorded again and
// returned without running the callable. Otherwise the step is marked started, run, and
// acknowledged once its result is known. An empty return means the callable was cancelled; it is
// neither recorded nor acknowledged.
template <typename F>
std::optional<TStepOutcome> TVisitCompletion::Step(TFilingStep step, F&& run) {
    if (const std::optional<TStepOutcome> earlier = EarlierOutcome(step)) {
        Record(step, *earlier);
        return earlier;
    }
    // Written before the call goes out, so that a break during the call leaves a mark for the next
    // attempt to find.
    if (FSeams.Journal) FSeams.Journal->Started(step);
    std::optional<TStepOutcome> outcome;
    try {
        outcome = run();
    } catch (const EBrokerError& e) {
        Record(step, TStepOutcome::Failed);
        // A refusal from the server is a known result, and a resumed visit runs the step again.
        // Without an answer the step stays started, which makes EarlierOutcome() find out first
        // whether it arrived.
        if (!Unanswered(e)) Acknowledge(step, TStepOutcome::Failed);
        throw;
    } catch (...) {
        Record(step, TStepOutcome::Failed);
        Acknowledge(step, TStepOutcome::Failed);
        throw;
    }
    if (!outcome) return outcome;
    Record(step, *outcome);
    // After a lost connection the calls went nowhere: the step stays started.
    if (!ConnectionLost()) Acknowledge(step, *outcome);
    return outcome;
}

void TVisitCompletion::Acknowledge(TFilingStep step, TStepOutcome outcome) {
    if (FSeams.Journal) FSeams.Journal->Acknowledged(step, outcome);
}

// The identity a journal is matched by: server and port, user, patient and kind of save. A journal
// begun by a temporary save therefore does not match a completion.
TFilingVisit TVisitCompletion::ThisVisit() const {
    const TRPCBroker& broker = ProvideBroker();
    return {broker.Server() + u':' + QString::number(broker.ListenerPort()), FSession.UserId,
            FSession.PatientId, Temporary() ? SaveModes::TempSave : QStringLiteral("COMPLETE")};
}

bool TVisitCompletion::ResumeJournal() {
    if (!FSeams.Journal) return false;
    const std::optional<TFilingVisit> visit = FSeams.Journal->Visit();
    // A journal of another visit is left alone here; File() then begins a new one because
    // FResuming is false.
    if (!visit || *visit != ThisVisit()) return false;
    // The visit is filed under what its first attempt used.
    FBasis = FSeams.Journal->Basis();
    FSession.EncounterDateTime = FBasis.EncounterDateTime;
    // A note already open in the session wins; the journal's note only fills a gap.
    if (FSession.NoteId.isEmpty()) FSession.NoteId = FBasis.NoteId;
    return true;
}

void TVisitCompletion::BeginJournal() {
    // Taken before the first step files anything. The appointment and the server state are the
    // "before" picture that Check() and FoundOnServer() compare with on a resumed visit, so
    // reading them later would hide what this attempt changed.
    FBasis = {FSession.EncounterDateTime, FSession.NoteId, FSession.Record.NextAppointment,
              ReadFilingState()};
    // Reading the state can itself lose the connection; then no journal is begun, and File() stops
    // at its next test.
    if (!ConnectionLost()) FSeams.Journal->Begin(ThisVisit(), FBasis);
}

QString TVisitCompletion::ReadFilingState() {
    try {
        return FCalls.Remote(Rpc::Kxpl1Filingstate, {FSession.PatientId, FSession.NoteId}).value(0);
    } catch (const EBrokerError& e) {
        if (Unanswered(e)) throw;
        // A server without the procedure: it cannot tell, so the user decides.
        return {};
    }
}

// An empty return means "run the step now": the visit is not resumed, the step was never started,
// or it is known to have failed. A step acknowledged as filed or skipped returns that outcome. For
// one that was started but not acknowledged, the server is asked first and the user only when the
// server cannot tell.
std::optional<TStepOutcome> TVisitCompletion::EarlierOutcome(TFilingStep step) {
    if (!FResuming) return std::nullopt;
    const TStepState state = FSeams.Journal->State(step);
    if (state.Mark == TStepMark::None) return std::nullopt;
    if (state.Mark == TStepMark::Acknowledged)
        return state.Outcome == TStepOutcome::Failed ? std::nullopt : state.Outcome;
    TStepOutcome outcome = TStepOutcome::Filed;
    if (const std::optional<bool> there = FoundOnServer(step)) {
        if (!*there) return std::nullopt;
    } else if (ConnectionLost()) {
        throw Exception(QStringLiteral("The connection was lost."));
    } else if (Asked(UncertainStep(FilingStepTitle(step)), UncertainStepCaption)) {
        return std::nullopt;
    } else {
        outcome = TStepOutcome::Skipped;
    }
    // The earlier attempt's call took effect (or the user says so): it is not sent again.
    Acknowledge(step, outcome);
    return outcome;
}

// Empty when the server cannot decide. Otherwise the state from before the first attempt is
// compared with the state now, given the number of orders expected (INR and CBC together make 2)
// and whether there is a note.
std::optional<bool> TVisitCompletion::FoundOnServer(TFilingStep step) {
    if (!ServerCanTell(step)) return std::nullopt;
    const TOrdersToPlace orders = OrdersToPlace(FInput, Temporary());
    return FiledOnServer(step, FBasis.ServerState, ReadFilingState(),
                         {int(orders.Inr) + int(orders.Cbc), !FSession.NoteId.isEmpty()});
}

// The connection is tested between steps because a lost one may show without an exception, and the
// later steps would then go nowhere. An exception from a step also ends the run; the journal keeps
// what was reached for the next attempt.
TCompletionResult TVisitCompletion::File() {
    const TCompletionResult lost{TCompletionStop::ConnectionLost, false, false};
    if (FSeams.Journal && !FResuming) BeginJournal();
    if (ConnectionLost()) return lost;

    // Depends on the orders being due, not on the step running, so a resumed visit whose orders
    // were already placed gets the same mode.
    if (OrdersToPlace(FInput, Temporary()).Any()) FSession.CosignMode = 2;
    Step(TFilingStep::Orders, [&] {
        return std::optional(PlaceOrders() ? TStepOutcome::Filed : TStepOutcome::Skipped);
    });
    if (ConnectionLost()) return lost;

    // An empty outcome means the visit-related questions were cancelled. The orders step comes
    // before this, so orders may already be placed when the run stops here.
    if (!Step(TFilingStep::Encounter, [&] { return FileEncounter(); }))
        return {TCompletionStop::EncounterCancelled, false, false};
    if (ConnectionLost()) return lost;

    Step(TFilingStep::Erase, [&] { return std::optional(Erase()); });
    if (ConnectionLost()) return lost;

    const TClinicConfiguration& clinic = *FSession.Clinic;
    // Filled in only now, so the orders and the encounter above used the location as it was
    // chosen.
    if (FSession.Encounter.EncounterLocation.isEmpty())
        FSession.Encounter.EncounterLocation = clinic.NoFileLocation;

    Step(TFilingStep::NewPatient, [&] {
        if (FSession.NewPatient) FCalls.Remote(Rpc::Kxpl1Ptenter, {FSession.PatientId});
        return std::optional(FSession.NewPatient ? TStepOutcome::Filed : TStepOutcome::Skipped);
    });
    if (ConnectionLost()) return lost;

    // Outside the step on purpose: it also sets the session's draw text, which PrepareEntry()
    // reads. Inside, a resumed visit that leaves out the header would file its entry without that
    // text.
    const TAddTopInput header = PrepareHeader();
    Step(TFilingStep::Header, [&] {
        FCalls.List(Rpc::Kxpl1Addtop, TAddTopList(header).Elements());
        return std::optional(TStepOutcome::Filed);
    });
    // Must follow PrepareHeader(). It runs even if the step is left out, because it also brings
    // the session's entry and the weekly dose to what is filed.
    const TListElements entry = PrepareEntry();
    Step(TFilingStep::Entry, [&] {
        FCalls.List(Rpc::Kxpl1Comptest, entry);
        return std::optional(TStepOutcome::Filed);
    });
    if (ConnectionLost()) return lost;

    Step(TFilingStep::Note, [&] {
        // Without a note id, or without the seam to file it, the step counts as skipped and the
        // visit still completes.
        const bool note = !FSession.NoteId.isEmpty() && FSeams.FileNote;
        if (note) FSeams.FileNote();
        return std::optional(note ? TStepOutcome::Filed : TStepOutcome::Skipped);
    });
    // The note's signature may not have arrived: the visit is not complete.
    if (ConnectionLost()) return lost;
    // A temporary save is a stage of the visit: the next save or completion files anew.
    if (FSeams.Journal && Temporary()) FSeams.Journal->Clear();
    // A pending consult does not undo the filing: the second value stays true and only the third
    // becomes false.
    const bool consult = FSeams.ConsultPending && FSeams.ConsultPending();
    return {TCompletionStop::None, true, !consult};
}

// True when at least one order was placed; false makes File() record the step as skipped.
bool TVisitCompletion::PlaceOrders() {
    const TOrdersToPlace orders = OrdersToPlace(FInput, Temporary());
    if (!orders.Any()) return false;
    const TClinicConfiguration& clinic = *FSession.Clinic;
    // The last argument says "not discharged", so the order carries the draw date even for a
    // patient who is being discharged.
    const TLabOrderRequest request{
        {FSession.PatientId, FSession.Encounter.EncounterLocation, clinic.InrOrderItem,
         clinic.CbcOrderItem,
         NextDrawTextFor(FInput.NextDraw, clinic.AppointmentTimeEnabled, TimeText(), false)},
        orders.Inr,
        orders.Cbc,
    };
    // When a provider has to be chosen, the seam takes over the whole request and its answer is
    // the result; the direct calls below are not made as well.
    if (OrderProviderNeeded(FCalls)) {
        if (!FSeams.ChooseOrderProvider)
            throw Exception(QStringLiteral("No provider can be chosen for the lab orders."));
        return FSeams.ChooseOrderProvider(request);
    }
    // Both orders are tried independently, and "|=" keeps a success of the first if the second is
    // not placed.
    bool placed = false;
    if (request.Inr)
        placed |= PlaceLabOrder(request.Context, FSession.UserId, LabTest::Inr, FCalls);
    if (request.Cbc)
        placed |= PlaceLabOrder(request.Context, FSession.UserId, LabTest::Cbc, FCalls);
    return placed;
}

// Empty when the user cancels the questions, which File() turns into EncounterCancelled. DoNotFile
// returns before the seam is used, so Complete() insists on the seam only when an encounter will
// be filed.
std::optional<TStepOutcome> TVisitCompletion::FileEncounter() {
    if (FInput.DoNotFile) return TStepOutcome::Skipped;
    const TEncounterClass& e = FSession.Encounter;
    const std::optional<TEVXData> answers =
        FSeams.AskVisitRelated(FSession.PatientId, FSession.EncounterDateTime, e.EncounterLocation);
    if (!answers) return std::nullopt;
    const TClinicConfiguration& c = *FSession.Clinic;
    TEncounterFiling filing;
    filing.PatientId = FSession.PatientId;
    filing.UserId = FSession.UserId;
    filing.CosignerId = FSession.CosignerId;
    filing.EncounterExtra = c.EncounterExtra;
    filing.VisitTypeCode = e.VisitTypeCode;
    filing.IndicationCode = FSession.IndicationCode;
    filing.EncounterLocation = e.EncounterLocation;
    filing.EncounterDateTime = FSession.EncounterDateTime;
    filing.ServiceCategory = e.ServiceCategory;
    filing.IndicationText = FInput.IndicationText;
    filing.AutoPrimaryCode = c.AutoPrimaryCode;
    filing.AutoPrimaryText = c.AutoPrimaryText;
    filing.AutoSecondaryCode = c.AutoSecondaryCode;
    filing.AutoSecondaryText = c.AutoSecondaryText;
    FCalls.Remote(Rpc::KxplxEvxset, EvxSetParameters(*answers, filing));
    return TStepOutcome::Filed;
}

TStepOutcome TVisitCompletion::Erase() {
    if (Temporary() || FSession.NewPatient) return TStepOutcome::Skipped;
    // With the next draw today and no discharge the step is skipped; from tomorrow on, or on
    // discharge, it runs.
    if (!(FInput.NextDraw > FInput.Today || FInput.Discharged)) return TStepOutcome::Skipped;
    return EraseFollowUp();
}

// A first piece of "0" is a refusal, with the reason in the second: "0^locked" warns with
// "locked". Any other answer, an empty one included, counts as filed. A refusal or an ordinary
// broker error is shown and returned as Failed, so the rest of the visit still gets filed; only a
// dropped connection is thrown on.
TStepOutcome TVisitCompletion::EraseFollowUp() {
    try {
        const QString line =
            FCalls.Remote(Rpc::Kxpl1Terase, {FSession.PatientId, FSession.Clinic->ClinicName})
                .value(0);
        if (PieceAt(line, u'^', 1) != u"0") return TStepOutcome::Filed;
        Warn(EraseRefused(PieceAt(line, u'^', 2)), EraseRefusedCaption);
    } catch (const EBrokerError& e) {
        if (IsDroppedConnection(e.Code, e.Action)) throw;
        FSeams.ShowError(e);
    }
    return TStepOutcome::Failed;
}

// Runs neither Check() nor the journal, so the clinic may be missing and is tested here. The erase
// follows the header and applies only to a discharged patient who is not new.
void TVisitCompletion::SaveHeader() {
    Run(TFilingStep::Header, [&] {
        FileHeader();
        Record(TFilingStep::Header, TStepOutcome::Filed);
    });
    if (FInput.Discharged && !FSession.NewPatient && FSession.Clinic)
        Run(TFilingStep::Erase, [&] { Record(TFilingStep::Erase, EraseFollowUp()); });
}

void TVisitCompletion::FileHeader() {
    FCalls.List(Rpc::Kxpl1Addtop, TAddTopList(PrepareHeader()).Elements());
}

// Completes a copy of the input's header with the session's ids. The draw text is also stored in
// the session, where the entry's disposition picks it up.
TAddTopInput TVisitCompletion::PrepareHeader() {
    const bool times = FSession.Clinic && FSession.Clinic->AppointmentTimeEnabled;
    FSession.NextDrawText = NextDrawTextFor(FInput.NextDraw, times, TimeText(), FInput.Discharged);
    TAddTopInput header = FInput.Header;
    header.PatientId = FSession.PatientId;
    header.UserId = FSession.UserId;
    header.ClinicId = FSession.ClinicId;
    header.DischargedFromClinic = FInput.Discharged;
    header.NextDrawText = FSession.NextDrawText;
    return header;
}

// The entry's list; the entry and the weekly dose show what is filed from here on.
TListElements TVisitCompletion::PrepareEntry() {
    TVisitEntry& entry = FSession.Entry;
    const bool outside = entry.OutsideLabEntered || entry.HistoricalEntry;
    QString lab = LabField(outside, FInput.LabLocation, FInput.LabPhone, FInput.LabFax);
    // Worked out before the next lines change the entry, since it reads the note date, the shown
    // INR and its date. Without an INR, a non-historical entry other than a saved code 3 files its
    // note date, and the shown INR date is set to that same date.
    const QString filedDate = FiledEntryDate(entry, FInput.DateDrawn);
    if (!entry.HistoricalEntry && entry.ShownInr.isEmpty()) entry.ShownInrDate = entry.NoteDate;
    entry.NoteDate = filedDate;
    // Written to the input as well as to the line, so the dashes replace the weekly dose from here
    // on.
    if (!FInput.RecordWeeklyDose) FInput.WeekMgText = QStringLiteral("---");

    TEntryLine line;
    line.NoteDate = entry.NoteDate;
    line.Inr = entry.ShownInr;
    line.Lab = lab;
    line.PillStrength = FInput.PillStrength;
    line.WeekMg = FInput.WeekMgText;
    line.DayMg = FInput.DayMg;
    line.PatientNotice = FInput.PatientNotice;
    line.EncounterDateTime = FSession.EncounterDateTime;
    line.UserId = FSession.UserId;
    line.IndicationText = FInput.IndicationText;
    line.GoalText = FInput.GoalText;
    line.VisitCode = entry.VisitCode;

    TDisposition d;
    d.Discharged = FInput.Discharged;
    d.SaveMode = FSession.SaveMode;
    d.Complex = FInput.Complex;
    d.VisitCode = entry.VisitCode;
    d.NextDrawText = FSession.NextDrawText;
    d.NextDayCallback = FInput.NextDayCallback;
    d.DrawDate = FInput.NextDraw;
    d.UserShortName = FSession.UserShortName;

    TFilingList f;
    f.PatientId = FSession.PatientId;
    f.EntryLine = EntryLineText(line);
    f.SaveMode = FSession.SaveMode;
    f.NoDrawDays = FSession.NoDrawDays;
    f.ClinicId = FSession.ClinicId;
    // The date and the laboratory go along only with a new value; otherwise all three fields stay
    // at their defaults.
    if (!FInput.NewHct.isEmpty()) {
        f.Hct = FInput.NewHct;
        f.HctDate = FInput.DateDrawn;
        f.HctLab = FInput.LabLocation;
    }
    f.ComplicationCode = FInput.ComplicationCode;
    f.ComplicationDate = FInput.ComplicationDate;
    f.ComplicationText = FInput.ComplicationText;
    // The disposition joins the filed comments only; the input's text is unchanged, so another
    // attempt does not add it twice.
    f.Comments = WithDisposition(CommentLines(FInput.CommentsText), DispositionText(d));
    f.LetterInstructions = FSession.LetterInstructions;
    return FilingListElements(f);
}

// A step without a record reads as skipped, the same as one that ran and had nothing to do.
TStepOutcome TVisitCompletion::OutcomeOf(TFilingStep step) const {
    for (const TStepRecord& r : FSteps)
        if (r.Step == step) return r.Outcome;
    return TStepOutcome::Skipped;
}
