/*
 * Fills the session by remote calls through one shared broker, whose Results hold the latest
 * answer, so each method takes its answer before the next call is made. The order of loading
 * matters: the clinic configuration supplies the automatic indication codes and the default pill
 * strength, the record supplies the entry status used by the flowsheet's hand-over, and the
 * flowsheet and last INR date are needed for the outside INRs. The two INR readers turn broker
 * errors into a message box, while the usual goals swallow all but a lost connection.
 */
#include "recordloader.h"

#include "brokererrors.h"
#include "cliniclist.h"
#include "exceptions.h"
#include "kxnet.h"
#include "messagebox.h"
#include "rpcbroker.h"
#include "rpcnames.h"

namespace {

// Returned by value, so the caller's lines stay usable when the broker moves on to another call.
QStringList Results() {
    return ProvideBroker().Results.toStringList();
}

// Empties the answer and the parameters together, so that nothing of an earlier call is left for
// the next one.
void ClearBroker() {
    TRPCBroker& broker = ProvideBroker();
    broker.Results.clear();
    broker.Param.Clear();
}

} // namespace

bool TRecordLoader::LoadClinicConfiguration() {
    CallRemote(Rpc::KxplsetGet, {FSession.ClinicId, FSession.EncounterDateTime});
    const auto clinic = TClinicConfiguration::Read(Results());
    if (!clinic) {
        TopMessageBox(ClinicText::ParametersMissing, ClinicText::ConfigurationRequired,
                      MsgBox::IconError | MsgBox::Ok);
        return false;
    }
    // Stored before the indications are loaded, because LoadIndications takes its automatic codes
    // from the session's clinic.
    FSession.Clinic = clinic;
    // Its result is not passed on: broken indications show their own box and set
    // FIndicationsCorrupt, but the configuration still counts as loaded.
    LoadIndications();
    LoadUsualGoals();
    return true;
}

bool TRecordLoader::LoadIndications() {
    CallRemote(Rpc::KxplsetIndics, {FSession.EncounterDateTime});
    // Without a clinic both codes are empty and the list is still read.
    const QString primary = FSession.Clinic ? FSession.Clinic->AutoPrimaryCode : QString();
    const QString secondary = FSession.Clinic ? FSession.Clinic->AutoSecondaryCode : QString();
    FIndicationsCorrupt = !FSession.Indications.Read(Results(), primary, secondary);
    if (!FIndicationsCorrupt) return true;
    TopMessageBox(IndicationText::Corrupt, IndicationText::CorruptCaption,
                  MsgBox::IconError | MsgBox::Ok);
    return false;
}

void TRecordLoader::LoadUsualGoals() {
    // Cleared before the call, so that a failure below cannot leave the previous clinic's notes in
    // place.
    FSession.UsualGoals.Clear();
    try {
        CallRemote(Rpc::KxplsetUsualgoal, {FSession.ClinicId});
    } catch (const EBrokerError& e) {
        // The notes are a help, not a need: a server that does not keep them is no failure.
        if (IsDroppedConnection(e.Code, e.Action)) throw;
        ClearBroker();
        return;
    }
    FSession.UsualGoals.Read(Results());
}

void TRecordLoader::LoadHct() {
    FSession.Labs.ReadHct(CallRemoteLine(Rpc::KxplHct, {FSession.PatientId}));
}

void TRecordLoader::LoadInr() {
    try {
        CallRemote(Rpc::KxplInr, {FSession.PatientId});
        // One copy of the answer serves both the lab values and the chart points.
        const QStringList lines = Results();
        FSession.Labs.ReadInr(lines);
        FSession.Chart.AddInrPoints(lines);
    } catch (const EBrokerError&) {
        // Catches a lost connection too, unlike LoadUsualGoals, so the caller does not learn of
        // the failure.
        TopMessageBox(ChartText::InrReadError, ChartText::ConnectionErrorCaption,
                      MsgBox::IconError | MsgBox::Ok);
    }
}

void TRecordLoader::LoadAddress() {
    FSession.Contact.ReadAddress(CallRemoteLine(Rpc::Kxpl3Ptadr, {FSession.PatientId}));
    if (FSession.Contact.BadAddress)
        TopMessageBox(ContactText::BadAddress, ContactText::BadAddressCaption,
                      MsgBox::IconWarning | MsgBox::Ok);
}

void TRecordLoader::LoadPhones() {
    FSession.Contact.ReadPhones(CallRemoteLine(Rpc::Kxpl3Ptfone, {FSession.PatientId}));
}

void TRecordLoader::LoadRecord() {
    CallRemote(Rpc::Kxpl1Acdata, {FSession.PatientId, FSession.EncounterDateTime});
    FSession.ReadRecord(Results(), FToday);
}

void TRecordLoader::LoadFlowsheet() {
    ClearBroker();
    CallRemote(Rpc::Kxpl1Flowtt, {FSession.PatientId});
    FSession.Flowsheet.Load(Results(), FToday);
    // A strength of 5 stands in when no clinic is loaded.
    const double strength = FSession.Clinic ? FSession.Clinic->DefaultPillStrength : 5;
    // Reads Record.EntryStatus, so LoadRecord has to run before this method.
    FSession.HandOver = HandOverLastEntry(FSession.Flowsheet, strength, FSession.NewPatient,
                                          FSession.Record.EntryStatus);
}

bool TRecordLoader::LoadOutsideInrs() {
    QStringList lines;
    try {
        // The request is built from the loaded flowsheet; LoadFlowsheet must have run.
        CallRemote(Rpc::Kxpl1Outinr, {FSession.Flowsheet.RecentInrList()});
        lines = Results();
        FSession.Chart.AddOutsidePoints(lines);
    } catch (const EBrokerError&) {
        TopMessageBox(ChartText::OutsideReadError, ChartText::ConnectionErrorCaption,
                      MsgBox::IconError | MsgBox::Ok);
        return false;
    }
    // Compares with the last INR date already in the session, so LoadInr belongs before this.
    // Value and date are then replaced together, to keep them from describing different results.
    const TLastInrReplacement replacement = OutsideLastInr(lines, FSession.Labs.LastInrDate);
    if (!replacement.Replace) return false;
    FSession.Labs.LastInrValue = replacement.Value;
    FSession.Labs.LastInrDate = replacement.Date;
    return true;
}

void TRecordLoader::ShowGoalFigures() {
    FSession.GoalFigures.Read(
        CallRemoteLine(Rpc::Kxpl1Pcgoal, {FSession.PatientId, FSession.GoalFigures.Parameter()}));
}

void TRecordLoader::SwitchGoalFigures() {
    // The switch comes first because ShowGoalFigures sends GoalFigures.Parameter(), which must
    // already ask for the other figure.
    FSession.GoalFigures.Switch();
    ShowGoalFigures();
}

void TRecordLoader::ShowShowRate() {
    FSession.ShowRate.Read(CallRemoteLine(Rpc::Kxpl2Showrate, {FSession.PatientId}));
}

bool TRecordLoader::ChangeClinic(const QString& item) {
    // A call that fails half-way leaves the clinic the session had.
    const QString clinicId = FSession.ClinicId, encounter = FSession.EncounterDateTime;
    const auto clinic = FSession.Clinic;
    const TIndicationList indications = FSession.Indications;
    try {
        // Set before loading, since LoadClinicConfiguration sends the session's ClinicId.
        FSession.ClinicId = TClinicList::KeyOf(item);
        // A missing configuration is a plain return, not an exception, so the restore below does
        // not run and ClinicId is already the new one; the caller must not carry on with this
        // session.
        if (!LoadClinicConfiguration()) return false;
        // Fetched last, so the configuration above was requested with the previous encounter
        // date-time.
        FSession.EncounterDateTime =
            CallRemoteLine(Rpc::KxplApptmtch, {FSession.PatientId, FSession.ClinicId});
    } catch (...) {
        FSession.ClinicId = clinicId;
        FSession.EncounterDateTime = encounter;
        FSession.Clinic = clinic;
        FSession.Indications = indications;
        // Rethrown so that the caller still learns why the change failed.
        throw;
    }
    return true;
}
