#pragma once
// TfrmPellinor: the main window and the owner of the run's state (TPatientSession). Creating it
// runs the start-up (TStartup); when start-up ended the run, StartupCompleted() is false and the
// window must never be shown. Otherwise the pages show the record; each activation closes the
// splash, drops the stay-on-top style, announces a due reminder once and brings the right Enter
// Information page forward (the first one also offers a visit an earlier run left unfiled, and
// from then on the visit is kept in its draft, TDraftKeeper); closing unlocks the chart and
// settles an unfinished note.
//
// The pages are frames of their own (Tfra…); the window places each in a page of `pcMain` that
// scrolls it when the window is short, and renders the start-up's view into them. User-interface
// thread only.

#include "laborder.h"
#include "letterinputs.h"
#include "patientsession.h"
#include "sessionclosing.h"
#include "startup.h"
#include "visitcompletion.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QTabWidget;
class TBridgeCommentDlg;
class TMainMenu;
class TfraDemographics;
class TfraEnterInfo;
class TfraExit;
class TfraFlowsheet;
class TfraInrChart;
class TfraPreferences;
class TfraLetters;
class TfraUtilities;
class TfraTopPanel;
class TNoteActions;
class TDraftKeeper;
struct TNoteInput;

class TfrmPellinor : public QMainWindow {
    Q_OBJECT
public:
    inline static const QString Title = QStringLiteral("Pellinor");
    inline static const QString HelpFileName = QStringLiteral("Pellinor_help_file.chm");

    // The program's title is the application's name. No display name is set: the platform
    // would append it to every window's caption.
    static void SetApplicationTitle();

    // `arguments`: the command line without the program's path. `hooks` replaces the start-up's
    // connection to the inactivity timer and screen reader (tests); by default the window's own.
    explicit TfrmPellinor(const QStringList& arguments,
                          std::optional<TStartupHooks> hooks = std::nullopt,
                          QWidget* parent = nullptr);
    ~TfrmPellinor() override;

    bool StartupCompleted() const { return FStartupCompleted; }
    TStartupEnd StartupEnd() const { return FStartup->End(); }
    TPatientSession& Session() { return FSession; }
    int FCreateProgress() const { return FSession.FCreateProgress; }

    // The inactivity time-out: skip the warning until the record is being loaded; close on expiry.
    // A time-out inside start-up (in one of its boxes) ends the run: the boxes close, the
    // remaining steps are skipped and a chart already locked is given back.
    bool TimeoutCondition() const;
    void TimeOutAction();
    bool GetTimedOut() const;

    // SIGTERM, SIGINT or SIGHUP: during start-up the run ends as after a time-out in a box;
    // afterwards open boxes close and the window closes as the user's close does.
    void CloseOnSignal();

    // Activation and closing as the window's events run them (tests call them directly too).
    void FormActivate();
    // True when closing ran without a server error.
    bool FormClose();
    // "&View" and the page changes.
    void ShowPage(QWidget* page, bool focus);
    void ReturnToNormalStyle();
    void pcMainChange();
    // Another clinic chosen in the top panel (`item`: name ^ key): its configuration and the
    // encounter date-time are loaded; without a configuration the run ends. A server error
    // leaves the clinic as it was.
    void cbxSiteSelect(const QString& item);

    // "&Complete visit" and "&Temp Save" of the Exit page: the checks, then the filing; a stop
    // leaves everything on screen (the clinic or the indication focused where it says so), a
    // completed filing ends the program as closing the window does. A server error during the
    // filing reaches the caller with the window as it was; the buttons show it in the
    // application's error box.
    void btnCompClick();
    void btnTempSaveClick();
    // "&Save/Exit" of Pt Preferences: asked, applied, the header filed (and the erase for a
    // discharged patient), then the program ends.
    void btnSExitClick();
    // What the window's controls hold for the completion.
    TVisitCompletionInput CompletionInput() const;
    // The record write-back as the pages hold it.
    TAddTopInput HeaderInput() const;
    // What the pages hold for the progress note's text.
    TNoteInput NoteInput() const;
    // The provider dialog for the lab orders of a user who may not order alone ("Choose a
    // Provider for the Order(s)."): it places the orders itself and answers false when
    // cancelled.
    std::function<bool(const TLabOrderRequest&)> FOrderProviderChooser;

    // The control the Edit menu acts on (remembered when the menu opens).
    QPointer<QWidget> FEditCtrl;

    TMainMenu* mnuMain = nullptr;
    TfraTopPanel* pnlTop = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget *tsDem = nullptr, *tsUp = nullptr, *tsFlow = nullptr, *tsInfo = nullptr,
            *tsExit = nullptr, *tsSTAT = nullptr;
    TfraDemographics* fraDemographics = nullptr;
    TfraPreferences* fraPreferences = nullptr;
    TfraExit* fraExit = nullptr;
    // Created after a completed start-up; its memo holds the bridging comments the record sends.
    TBridgeCommentDlg* BridgeCommentDlg = nullptr;
    TfraFlowsheet* fraFlowsheet = nullptr;
    TfraEnterInfo* fraEnterInfo = nullptr;
    TfraUtilities* fraUtilities = nullptr;
    // The chart with its figures, shown on the Demographics page.
    TfraInrChart* fraInrChart = nullptr;
    // The progress note's buttons on the Exit page.
    TNoteActions* Notes = nullptr;
    // The letter groups of the Exit page.
    TfraLetters* fraLetters = nullptr;
    // The visit's draft, kept from the first activation until the visit is filed.
    TDraftKeeper* DraftKeeper() const { return FDraft; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildPages();
    QWidget* AddPage(const char* name, const char* frameName, const QString& caption,
                     QWidget* frame);
    void RenderStartup();
    void RenderNewPatientForm();
    void BuildNoteActions();
    void BuildLetters();
    void ShowClinicConfiguration();
    void AbandonStartup();
    void EndStartupFromOutside();
    // The closing's server work; broker errors propagate.
    void CloseRun(TClosing closing = TClosing::Attended);
    void RunCompletion(bool temporary);
    TCompletionSeams CompletionSeams();
    void ShowCompletionInput(const TVisitCompletionInput& input);
    void ShowCompletionStop(TCompletionStop stop);
    void updateWidgets();
    void EndDraft();

    TPatientSession FSession;
    TDraftKeeper* FDraft = nullptr;
    std::unique_ptr<TLetterInputs> FLetterInputs;
    bool FScreenReaderRunning = false;
    QPointer<QWidget> FPrevPage;
    std::unique_ptr<TStartup> FStartup;
    bool FStartupCompleted = false;
    bool FStayOnTop = false;
    bool FActivating = false;
    // The activation's boxes and page choice wait for the window's first paint.
    bool FPainted = false;
    bool FActivationWaiting = false;
    bool FClosed = false;
    bool FConstructing = true;
    bool FEndedInStartup = false;
    bool FLoading = true;
    bool FChangingPage = false;
};
