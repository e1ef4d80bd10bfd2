#pragma once
// TfraExit: the "Exit" page as far as it shows the record and the clinic configuration: the next
// draw ("Return for INR Draw" with its optional time), the local lab orders the clinic offers, the
// encounter group with the indication's code, the draw restrictions and the missed-appointment
// letter button, which needs a known next appointment. LoadFromSession fills it after start-up.
// Owned by the main window; user-interface thread only.

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class TPatientSession;

class TfraExit : public QWidget {
    Q_OBJECT
public:
    TfraExit(TPatientSession& session, QWidget* parent);

    void LoadFromSession(bool missedAppointmentLetterEnabled);
    // The order boxes, the appointment time, the encounter group and the ICD caption follow the
    // clinic's configuration (at start-up and when the clinic changes).
    void ShowClinicConfiguration();
    void MarkNewPatient();
    // An accepted outside lab is the visit's INR: no local INR draw is ordered.
    void ClearInrOrder();
    // A historical entry files no encounter data: "Do not file data for this visit" is ticked
    // and the encounter group disabled; otherwise both return to what the clinic sets.
    void ShowHistoricalEntry(bool historical);
    // The encounter data ("EVX Data") are filed with the visit; the indication's code is checked.
    bool EncounterDataEnabled() const;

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
    QGroupBox* pnlLettNote = nullptr;
    QPushButton* btnMAppt = nullptr;

private:
    void FitDrawGroup(bool timeShown);
    QWidget* BuildDrawGroup();
    QWidget* BuildLabsGroup();
    QWidget* BuildEncounterGroup();

    TPatientSession& FSession;
};
