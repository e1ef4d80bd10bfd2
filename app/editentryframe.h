#pragma once
// TfraEditEntry: the edit group `gbxEdit` of the "Flowsheet" page. It shows the entry the page
// chose in edit mode ("EDIT MODE - " + its date): the date, INR, patient notice, the weekly dose
// (read-only: it follows the daily dosing), the comments without the held disposition and who
// entered it. "&OK" files the edit with its signed line, "&Delete Entire Entry" files the entry
// deleted, "&Remove Complication(s)" (shown only for an entry with complications) files their
// removal with the edit, and "&Cancel" puts the held disposition back and files nothing. Either
// way the group empties itself and hides, and tells the page.
//
// The rules live in entryedit.h and the session's flowsheet; server errors propagate to the
// application's error display and leave the group as it was. User-interface thread only; the
// session and the calls outlive the group.

#include <QDate>
#include <QGroupBox>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFilingCalls;
class TPatientSession;
struct TFlowsheetEditStart;

class TfraEditEntry : public QGroupBox {
    Q_OBJECT
public:
    TfraEditEntry(TPatientSession& session, TFilingCalls& calls, QWidget* parent = nullptr);

    // The page chose a row in edit mode and the session's flowsheet holds its disposition.
    void Start(const TFlowsheetEditStart& edit);

    // Handlers.
    void btnEditOKClick();
    void btnEditCanClick();
    void ckbEditDelClick();

signals:
    // The edit of `row` was filed (its cells and comments changed) or cancelled; the group is
    // empty and hidden.
    void Finished(int row, bool filed);

private:
    void Finish(bool filed);

    TPatientSession& FSession;
    TFilingCalls& FCalls;
    int FRow = 0;
    QDate FEntryDate;

    QDateEdit* dtpEdit;
    QLineEdit* edtEditINR;
    QLineEdit* edtPN;
    QLineEdit* edtTWD;
    QPlainTextEdit* memEDIT;
    QLabel* lblEnteredBy;
    QCheckBox* ckbEditDel;
    QCheckBox* ckbEditCompR;
    QPushButton* btnEditOK;
    QPushButton* btnEditCan;
};
