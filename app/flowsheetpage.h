#pragma once
// TfraFlowsheet: the "Flowsheet" page. The grid `stgAC` shows the session's flowsheet (one
// header row, five columns, a row per result line; the last entry on the bottom row of the view
// whatever its height, the empty rows past it shown only as far as they fill the view), the
// comment area shows the comments or complications of the selected entry, and in edit mode
// ("&Edit") choosing a row prepares that entry in the edit group `gbxEdit` (TfraEditEntry), which
// files or cancels the edit; a filed edit changes the row in place. "Histor&y" shows every
// version the selected entry has had.
//
// The rules live in TFlowsheet (the session's); the page renders it. Messages go through
// TopMessageBox. User-interface thread only; the session outlives the page.

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TfraEditEntry;
class TPatientSession;

class TfraFlowsheet : public QWidget {
    Q_OBJECT
public:
    TfraFlowsheet(TPatientSession& session, QWidget* parent = nullptr);

    // Fills the grid from the session's flowsheet (once, after start-up) and scrolls it.
    void LoadFromSession();

    // The window calls these when its page set shows or leaves this page.
    void PageShown();
    // False (after its warning) while a change of the daily dosing is open: stay on this page.
    bool PageLeaving(bool dailyDosingOpen);

    bool EditMode() const { return FEditMode; }

    // Handlers.
    void stgACSelectCell(int row, int column);
    void btnEditClick();
    void btnEditCanClick();
    void btnHistoryClick();

signals:
    // A row was chosen in edit mode and the edit group shows.
    void EditStarted(int row);

private:
    void BuildWidgets();
    void FillGrid();
    // Whole rows the grid's view holds.
    int RowsInView() const;
    void ShowRowsInView();
    // Scrolls so the last entry sits on the bottom row of the view.
    void FollowLastEntry();
    void EndEditMode();
    void EditFinished(int row, bool filed);
    // The entry of the grid's current row, or -1.
    int CurrentEntry() const;
    void updateWidgets();
    bool eventFilter(QObject* watched, QEvent* event) override;

    TPatientSession& FSession;
    bool FEditMode = false;
    bool FRowChosen = false;
    bool FMousePress = false;
    // The view keeps the last entry on its bottom row until the user scrolls away from it.
    bool FFollowLast = true;
    bool FScrolling = false;

    QLabel* lblACAct;
    QPushButton* btnEdit;
    QTableWidget* stgAC;
    QLabel* lblComm;
    QPlainTextEdit* memComm;
    QPushButton* btnHistory;
    TfraEditEntry* gbxEdit;
};
