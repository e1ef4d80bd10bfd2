#pragma once
// TfrmBroker, "Broker Calls": the call layer's history, one call at a time from the newest,
// with "Prev"/"Next" to step through it, the number of calls to keep ("Max Calls Retained",
// applied when the window closes) and "RLT", which times one standard call to the server.
//
// The window reads the history once, when it is created; it exists only while shown
// (ShowCallHistory). Server failures of "RLT" are shown as an error box. User-interface thread.

#include "callhistorycursor.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TCaptionEdit;
class TKXAutoPanel;
class TUpDown;

class TfrmBroker : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBroker(QWidget* parent = nullptr);

    TKXAutoPanel* pnlTop = nullptr;
    QLabel* lblMaxCalls = nullptr;
    TCaptionEdit* txtMaxCalls = nullptr;
    TUpDown* udMax = nullptr;
    QPushButton* btnRLT = nullptr;
    QLabel* lblCallID = nullptr;
    QPushButton* btnPrev = nullptr;
    QPushButton* btnNext = nullptr;
    QPlainTextEdit* memData = nullptr;

    void btnPrevClick();
    void btnNextClick();
    void btnRLTClick();
    void FormClose();

    const TCallHistoryCursor& Cursor() const { return FCursor; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopPanel();
    void ShowEntry(int index);
    void updateWidgets();

    TCallHistoryCursor FCursor;
    int FDesignWidth = 0;
    bool FClosed = false;
};

// Opens the window modally over the active window, scaled to the user's font.
void ShowCallHistory();
