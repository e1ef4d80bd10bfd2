#pragma once
// The start-up of a run: connects and signs on, identifies the patient, decides whether the
// patient is new, loads the user, the clinics and their configuration, the labs and contact
// data, the record, the chart lock, the flowsheet and the chart figures, in that order. Each
// ending path shows its message through TopMessageBox and ends the run before the window is
// shown; every ending after the chart lock gives it back while the connection still works.
//
// The window owns the TStartup, runs it once from its creation and renders TStartupView; the
// effects that only the window can carry out (the splash, the stay-on-top style, the pages,
// screen-reader tab stops, colours) are fields of the view, not done here. The inactivity timer
// is reached through the hooks. Runs on the user-interface thread; broker errors other than
// those the steps handle end the run with the broker's message.

#include "inrpanelcolour.h"
#include "patientsession.h"

#include <QDate>
#include <QStringList>
#include <functional>

struct TStartupHooks {
    // Starts the inactivity timer with the window's condition and action.
    std::function<void()> StartTimeoutTimer;
    // The patient's inactivity limit, in milliseconds.
    std::function<void(int)> SetTimeoutInterval;
    bool ScreenReaderRunning = false;
    QDate Today = QDate::currentDate();
};

enum class TStartupEnd {
    None,
    Connection,
    NoPatient,
    DeclinedNewPatient,
    ParametersMissing,    // "KXPL1 PTCHECK" 99 or "KXPLSET GETCLINS" "0"
    ConfigurationMissing, // "KXPLSET GET" empty
    ChartInUse,
    LostConnection,
    ServerError,
};

struct TStartupView {
    bool StayOnTopUntilActivated = false;
    bool ShowDemographicsPage = false;
    bool LastBrokerCallShown = false; // "&Last Broker Call" shown and enabled
    QString NameText;                 // the name followed by one space
    QString ReminderHeading;
    QString InrDateToEnter;          // the date the INR to enter starts with
    int SelectedClinicIndex = -1;    // in TPatientSession::Clinics.Items()
    bool IndicationsCorrupt = false; // the design-time list stays
    bool MessagePeopleTicked = false;
    int PreferenceApplications = 0; // times the "&Apply" of Pt Preferences runs
    bool NewPatientForm = false;
    QString NewPatientInstructionLine; // the special instructions' first line for a new patient
    bool OutsideLastInrShown = false;  // an outside result replaced the last INR
    bool RunUpdateCommand = false;     // the new-entry panel's "&Update"
    bool ColourInrPanel = false;
    TInrPanelColour InrPanelColour = TInrPanelColour::Unchanged;
    bool MissedAppointmentLetterEnabled = true;
    bool StaticTextTabStops = false;
    bool BringToFront = false;
};

class TStartup {
public:
    static constexpr int CallHistoryCapacity = 50;

    TStartup(TPatientSession& session, TStartupHooks hooks = {});

    // Runs the whole start-up with the program's arguments (without its path). True when it
    // completed and the window is to be shown.
    bool Run(const QStringList& arguments);

    TStartupEnd End() const { return FEnd; }
    const TStartupView& View() const { return FView; }

    // Gives back the chart lock this start-up took, if it holds one and the connection still
    // works; a failure to do so is swallowed (the run is ending). Start-up calls it on every
    // ending; the window calls it when a time-out ends the run after a completed start-up.
    void ReleaseLock();

private:
    bool Steps(const QStringList& arguments);
    bool Finish(TStartupEnd end);
    bool Ended(TStartupEnd end, const QString& text, const QString& caption);
    bool LostConnection();
    void SetProgress(int progress);

    TPatientSession& FSession;
    TStartupHooks FHooks;
    TStartupView FView;
    TStartupEnd FEnd = TStartupEnd::None;
    bool FLockHeld = false;
};
