/*
 * Runs the server calls of a start-up in sequence, filling the session and the view as it goes. A
 * step that cannot continue returns through Finish or Ended, which record the reason and give back
 * a held chart lock; Run turns a broker exception into such an ending too. The call layer can also
 * ask for termination without throwing, so LostConnection is asked between the calls. The order
 * matters because later steps read what earlier ones stored: the patient id goes into the calls,
 * the clinic's configuration supplies the default strength, and the record's goal decides the
 * panel colour.
 */
#include "startup.h"

#include "datetext.h"
#include "exceptions.h"
#include "integertext.h"
#include "kxfn.h"
#include "kxnet.h"
#include "messagebox.h"
#include "recordloader.h"
#include "rpcbroker.h"
#include "rpcnames.h"
#include "timeoutrules.h"

namespace {

// Stands in for an answer that is not an integer. It equals neither code below, so such an answer
// continues on the path of a known patient.
constexpr int kNotANumber = 999;
constexpr int kNotInDatabase = 1;
constexpr int kParametersMissing = 99;

// Empties the shared broker's results and parameters, so nothing from the calls before it is left
// there for the next one.
void ClearBroker() {
    TRPCBroker& broker = ProvideBroker();
    broker.Results.clear();
    broker.Param.Clear();
}

const QString kConfigurationRequired = QStringLiteral("Configuration Required");

} // namespace

TStartup::TStartup(TPatientSession& session, TStartupHooks hooks)
    : FSession(session)
    , FHooks(std::move(hooks)) {}

// Only Exception is caught here; other exception types pass through to the caller.
bool TStartup::Run(const QStringList& arguments) {
    try {
        return Steps(arguments);
    } catch (const Exception& e) {
        // An answer the steps do not expect (a server error): the window cannot be built.
        if (TerminationRequested()) return Finish(TStartupEnd::LostConnection);
        // Ended goes through Finish, so an exception thrown after the chart was locked still gives
        // the lock back.
        return Ended(TStartupEnd::ServerError, e.Message(), QStringLiteral("Error"));
    }
}

// Returns true for None alone, so a step can return the result directly as the outcome of the run.
// With None the lock is kept, because the window goes on working with the chart.
bool TStartup::Finish(TStartupEnd end) {
    FEnd = end;
    if (end != TStartupEnd::None) ReleaseLock();
    return end == TStartupEnd::None;
}

void TStartup::ReleaseLock() {
    if (!FLockHeld) return;
    // Cleared before the call, so a second ReleaseLock sends no second unlock, even when this one
    // fails.
    FLockHeld = false;
    // After a lost connection the server's session end frees the chart.
    const TRPCBroker* broker = SharedBroker();
    if (!broker || !broker->Connected()) return;
    try {
        CallRemote(Rpc::Kxpl1Unlock, {FSession.PatientId});
    } catch (const Exception&) {
        // The run ends either way and the server frees the chart when the session ends.
    }
}

// The message comes first: a held lock is given back only after TopMessageBox has returned.
bool TStartup::Ended(TStartupEnd end, const QString& text, const QString& caption) {
    TopMessageBox(text, caption, MsgBox::IconError | MsgBox::Ok);
    return Finish(end);
}

// The call layer has shown "Server Error" and asked the program to end: nothing more is asked.
bool TStartup::LostConnection() {
    return TerminationRequested();
}

// The stored number also steers the inactivity time-out: TimeoutRules::TimeoutCondition skips the
// warning while it is below 70. A new step placed before the record is loaded must therefore stay
// under that value.
void TStartup::SetProgress(int progress) {
    FSession.FCreateProgress = progress;
}

bool TStartup::Steps(const QStringList& arguments) {
    TPatientSession& s = FSession;
    TRecordLoader loader(s, FHooks.Today);

    // Timer and history.
    SetProgress(10);
    // Each hook may be empty, as with the default TStartupHooks, and calling an empty
    // std::function throws; hence the test.
    if (FHooks.StartTimeoutTimer) FHooks.StartTimeoutTimer();
    SetCallHistoryCapacity(CallHistoryCapacity);
    SetProgress(30);

    // Connection and sign-on.
    if (!ConnectBroker(Rpc::AnticoagulationContext, arguments)) {
        // After a failed connection there may be no broker at all, or one without an error text;
        // in both cases the run ends without a message from here.
        if (TRPCBroker* broker = SharedBroker(); broker && !broker->RPCBError.isEmpty())
            TopMessageBox(broker->RPCBError, QStringLiteral("Error"),
                          MsgBox::IconError | MsgBox::Ok);
        return Finish(TStartupEnd::Connection);
    }

    // The patient switch.
    if (const auto id = TPatientSession::PatientSwitch(arguments)) s.PatientId = *id;
    FView.StayOnTopUntilActivated = true;
    s.SaveMode = QStringLiteral("SAVE");
    FView.ShowDemographicsPage = true;

    // The patient.
    const QString patient = CallRemoteLine(Rpc::KxplPatient, {s.PatientId});
    // Asked before the answer is read, so that a lost connection is not reported to the user as a
    // missing patient.
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);
    s.ReadPatientLine(patient);
    if (s.PatientId.isEmpty() || s.PatientId == u"0")
        return Ended(TStartupEnd::NoPatient,
                     QStringLiteral("No patient selected in your name.\r\nPlease sign into Tollan "
                                    "and then activate this tool."),
                     QStringLiteral("No Patient Selected"));
    FView.NameText = s.PatientName + u' ';
    FView.ReminderHeading = s.ReminderHeading();
    FView.InrDateToEnter = s.NoteDate;
    // Converts the patient's limit to milliseconds: 300 seconds become 300000.
    if (FHooks.SetTimeoutInterval)
        FHooks.SetTimeoutInterval(TimeoutRules::IntervalMs(s.TimeoutSeconds));
    SetProgress(40);

    // Known, new or not configured.
    const int check = IntegerOr(CallRemoteLine(Rpc::Kxpl1Ptcheck, {s.PatientId}), kNotANumber);
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);
    if (check == kNotInDatabase) {
        // Set before the question, so a declined run also ends with NewPatient true. The flag
        // later selects the branch without lock and flowsheet, and makes CloseSession send no
        // unlock.
        s.NewPatient = true;
        if (TopMessageBox(QStringLiteral("Patient is NOT in Anticoagulation database.\r\nAdd "
                                         "patient to file and continue?"),
                          QStringLiteral("New Anticoagulation Patient"),
                          MsgBox::IconQuestion | MsgBox::YesNo) != MsgBox::IdYes)
            return Finish(TStartupEnd::DeclinedNewPatient);
    } else if (check == kParametersMissing) {
        return Ended(
            TStartupEnd::ParametersMissing,
            QStringLiteral("Pellinor parameters must be set\r\nbefore patient data can be added"),
            kConfigurationRequired);
    }

    // The user.
    FView.LastBrokerCallShown = CallRemoteLine(Rpc::KxwuHaskey, {Rpc::KeyZkprogmode}) == u"1";
    s.ReadProviderLine(CallRemoteLine(Rpc::KxplProvider, {nullptr}));
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);

    // The clinics.
    CallRemote(Rpc::KxplsetGetclins, {nullptr});
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);
    s.Clinics.Read(ProvideBroker().Results.toStringList());
    if (s.Clinics.Missing())
        return Ended(
            TStartupEnd::ParametersMissing,
            QStringLiteral("Pellinor Parameters must be set\r\nprior to using this program."),
            kConfigurationRequired);
    // An empty key leaves the clinic id that the session already holds.
    if (const QString key = s.Clinics.SingleClinicKey(); !key.isEmpty()) s.ClinicId = key;
    SetProgress(50);

    // The clinic's configuration and indications.
    if (!loader.LoadClinicConfiguration()) return Finish(TStartupEnd::ConfigurationMissing);
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);
    s.RecordClinicId = s.ClinicId;
    // Clinic is dereferenced here and again for a new patient's hand-over, so the configuration
    // must have been loaded before this point.
    FView.SelectedClinicIndex = s.Clinics.IndexOfName(s.Clinic->ClinicName);
    FView.IndicationsCorrupt = loader.IndicationsCorrupt();
    SetProgress(60);

    // Labs, address and phones.
    loader.LoadHct();
    loader.LoadInr();
    loader.LoadAddress();
    loader.LoadPhones();
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);
    ClearBroker();
    // Reaches RecordLoadedProgress: 70 is no longer below the limit, so from here an inactivity
    // time-out shows its warning first.
    SetProgress(70);

    if (!s.NewPatient) {
        // The record, the lock and the flowsheet.
        loader.LoadRecord();
        if (LostConnection()) return Finish(TStartupEnd::LostConnection);
        // Ends before a lock is requested. FLockHeld is still false, so no unlock is sent for a
        // chart that someone else has open.
        if (s.Record.Locked)
            return Ended(TStartupEnd::ChartInUse, s.Record.ChartInUseText(s.PatientName),
                         RecordText::ChartUnavailable);
        const QString lock =
            CallRemoteLine(Rpc::Kxpl1Lock, {QString(s.PatientId + u'^' + s.UserId)});
        if (LostConnection()) return Finish(TStartupEnd::LostConnection);
        // Another user may have opened the chart since the record was read.
        FLockHeld = PieceAt(lock, u'^', 1) != u"0";
        // The first piece "0" means the lock was refused, and the second piece then names the
        // holder for the message. As FLockHeld is false, Finish leaves the other user's lock
        // alone.
        if (!FLockHeld) {
            s.Record.LockedBy = PieceAt(lock, u'^', 2);
            return Ended(TStartupEnd::ChartInUse, s.Record.ChartInUseText(s.PatientName),
                         RecordText::ChartUnavailable);
        }
        // Counts one run for each ticked preference: with all three ticked the total is 3, with
        // none it stays 0.
        FView.PreferenceApplications =
            (s.Record.MessageMachineTicked() ? 1 : 0) + (s.Record.MorningMedsTicked() ? 1 : 0);
        if (s.Record.MessagePeopleTicked()) {
            FView.MessagePeopleTicked = true;
            ++FView.PreferenceApplications;
        }
        // Loaded only once the lock is held; a refused lock has already ended the run.
        loader.LoadFlowsheet();
        if (LostConnection()) return Finish(TStartupEnd::LostConnection);
    } else {
        // The new-patient form.
        FView.NewPatientForm = true;
        FView.NewPatientInstructionLine = s.Contact.NewPatientInstructionLine();
        // A new patient has no last entry, so an empty flowsheet and the clinic's default strength
        // supply the starting values.
        s.HandOver =
            HandOverLastEntry(TFlowsheet(), s.Clinic->DefaultPillStrength, true, QString());
    }

    // The letter name.
    s.BuildLetterName();

    // Outside INRs.
    FView.OutsideLastInrShown = loader.LoadOutsideInrs();
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);

    // Figures: the time in range over the chart's points, the server's percent in goal.
    const QDate noteDay = ReadDateText(s.NoteDate);
    // The note's day is the reference day for the figure; today replaces it when the note date
    // cannot be read.
    s.LoadTimeInRange(noteDay.isValid() ? noteDay : FHooks.Today);
    loader.ShowGoalFigures();
    FView.RunUpdateCommand = true;
    loader.ShowShowRate();
    if (LostConnection()) return Finish(TStartupEnd::LostConnection);

    // The last-INR panel and the missed-appointment letter.
    FView.ColourInrPanel = !s.Record.Goal.isEmpty();
    // Has to follow the outside INRs, since one of them may have replaced the last INR that is
    // judged here. Without a goal the colour stays Unchanged.
    if (FView.ColourInrPanel)
        FView.InrPanelColour = InrPanelColour(s.Labs.LastInrValue, s.Record.Goal);
    FView.MissedAppointmentLetterEnabled = !s.Record.NextAppointmentDate().isEmpty();

    // Screen reader and front.
    FView.StaticTextTabStops = FHooks.ScreenReaderRunning;
    FView.BringToFront = true;
    SetProgress(99);
    return Finish(TStartupEnd::None);
}
