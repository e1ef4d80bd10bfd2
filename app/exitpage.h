#pragma once
// TfraExit: the "Exit" page, where a visit ends: the next draw ("Return for INR Draw" with its
// day buttons, the optional time and the callback), the local lab orders the clinic offers, the
// encounter group with the indication's code, the draw restrictions in force, the
// missed-appointment letter button (it needs a known next appointment), the note buttons, the note
// editor and the consult panel, and "&Complete visit" and "&Temp Save", which the window runs
// (the note actions run the note's controls). LoadFromSession fills it after start-up. The
// draw-date rules are drawdate.h's; the page asks them and shows the date they give.
// Owned by the main window; user-interface thread only.

#include "drawdate.h"
#include "visittype.h"

#include <QList>
#include <QPointer>
#include <QTime>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QGridLayout;
class TPatientSession;
class TfraNoteEditor;
struct TVisitCompletionInput;

class TfraExit : public QWidget {
    Q_OBJECT
public:
    TfraExit(TPatientSession& session, QWidget* parent);

    void LoadFromSession(bool missedAppointmentLetterEnabled);
    // The order boxes, the appointment time, the encounter group and the ICD caption follow the
    // clinic's configuration (at start-up and when the clinic changes).
    void ShowClinicConfiguration();
    void MarkNewPatient();
    // "d/c from clinic": no next draw and no orders; unticked, the draw is the planned one again
    // (today when none) and the orders are what the clinic offers, the INR ticked.
    void ShowDischarged(bool discharged);
    // An accepted outside lab is the visit's INR: no local INR draw is ordered.
    void ClearInrOrder();
    // A historical entry files no encounter data: "Do not file data for this visit" is ticked
    // and the encounter group disabled; otherwise both return to what the clinic sets.
    void ShowHistoricalEntry(bool historical);
    // The encounter data ("EVX Data") are filed with the visit; the indication's code is checked.
    bool EncounterDataEnabled() const;
    // The restrictions "&OK" of Pt Preferences set (`shown`), with the days as the label shows
    // them; the boxes they are read from when a date is checked come from `boxes`.
    void ShowNoDrawDays(bool shown, const QString& text);
    void SetNoDrawBoxes(std::function<TNoDrawBoxes()> boxes) { FNoDrawBoxes = std::move(boxes); }

    // What the page's controls hold for the completion, and what the completion changed in it
    // (the draw date moved to today, "Do not file data for this visit" ticked).
    void FillCompletionInput(TVisitCompletionInput& input) const;
    void ShowCompletionInput(const TVisitCompletionInput& input);
    TVisitType CheckedVisitType() const;
    void FocusDrawDate();

    // Handlers.
    // "+ &14 days" and "+ &28 days".
    void btnPlus14Click(int days);
    // Leaving the date: a refused date goes back to the planned one and keeps the focus.
    void dtpNextAppExit();
    // 07:00 to 17:59; any other time goes back to the last accepted one.
    void dtpAppTimeChange(const QTime& time);

    QGroupBox* gbxReturnForINR = nullptr;
    QDateEdit* dtpNextApp = nullptr;
    QTimeEdit* dtpAppTime = nullptr;
    QCheckBox* ckbPlusDay = nullptr;
    QGroupBox* gbxLabs = nullptr;
    QCheckBox* ckbINROrder = nullptr;
    QCheckBox* ckbCBC = nullptr;
    QGroupBox* gbxVOR = nullptr;
    QRadioButton *rbPhoneS = nullptr, *rbPhoneC = nullptr, *rbOVisit = nullptr,
                 *rbSoffice = nullptr, *rbOclass = nullptr, *rbLetter = nullptr;
    QCheckBox* ckbNone = nullptr;
    QLabel* lblICD = nullptr;
    QLineEdit* edtICD9 = nullptr;
    QGroupBox* pnlNoDraw = nullptr;
    QLabel* lblNoDraw = nullptr;
    QPushButton* btnPlus14 = nullptr;
    QPushButton* btnPlus28 = nullptr;
    QPushButton* btnComp = nullptr;
    QPushButton* btnTempSave = nullptr;
    QGroupBox* pnlLettNote = nullptr;
    QPushButton* btnCVisit = nullptr;
    QPushButton* btnMAppt = nullptr;
    QPushButton* btnIntakeNote = nullptr;
    QPushButton* btnInterimNote = nullptr;
    QPushButton* btnDCstart = nullptr;
    // The note editor; hidden until a note is opened.
    TfraNoteEditor* gbxDC = nullptr;
    // The consults a filed intake note may resolve; hidden until they are offered.
    QGroupBox* pnlConsult = nullptr;
    QListWidget* lbxConsult = nullptr;
    QPushButton* btnConsult = nullptr;
    QPushButton* btnCanCon = nullptr;

    // An open note takes the page: the draw, labs and encounter groups, the completion buttons
    // and the letters and notes hide (only the letters and notes for the discharge note,
    // `wholePage` false); the next call shows again what the note hid.
    void ToggleExitVisible(bool wholePage = true);
    // The letter groups' frame, shown beside the completion buttons while a letter is open.
    void PlaceLetters(QWidget* letters);
    bool NoteShown() const { return FNoteShown; }

signals:
    void CompletePressed();
    void TempSavePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitDrawGroup(bool timeShown);
    QWidget* BuildDrawGroup();
    QWidget* BuildLabsGroup();
    QWidget* BuildEncounterGroup();
    QWidget* BuildCompletionButtons();
    QWidget* BuildLettersAndNotes();
    QWidget* BuildConsultPanel();
    // CheckDrawDay for the date shown: a weekend date answered No moves on to the Monday; false
    // when the date falls on a no-draw day.
    bool CheckShownDrawDay();
    void SetAppointmentTime(const QTime& time);

    TPatientSession& FSession;
    std::function<TNoDrawBoxes()> FNoDrawBoxes;
    QTime FAcceptedTime;
    bool FSettingTime = false;
    bool FNoteShown = false;
    QGridLayout* FGrid = nullptr;
    QList<QPointer<QWidget>> FHiddenForNote;
};
