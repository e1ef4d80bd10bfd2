#pragma once
// TMainMenu (`mnuMain`): the main window's menu bar. "&Edit" decides its four items each time it
// opens from the edit control that had the focus (EditMenuState); "&View" shows and focuses the
// pages; "&Help" opens the help file from the program's folder (an error box when nothing can
// open it), the call history ("&Last Broker Call", present only for holders of the programmer
// key) and the about box.
// Owned by the main window; user-interface thread only.

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QWidget;
class TfrmPellinor;
struct TEditControlState;

class TMainMenu : public QObject {
    Q_OBJECT
public:
    explicit TMainMenu(TfrmPellinor& window);

    void SetLastBrokerCall(bool shown);
    void updateWidgets();

    // What the Edit menu knows about `control` (nullptr: none).
    static TEditControlState EditControlState(QWidget* control);

    QMenu *mnuFile = nullptr, *mnuEdit = nullptr, *mnuView = nullptr, *mnuViewInfo = nullptr,
          *mnuHelp = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction *mnuEditUndo = nullptr, *mnuEditCut = nullptr, *mnuEditCopy = nullptr,
            *mnuEditPaste = nullptr;
    QAction *mnuViewDem = nullptr, *mnuViewUp = nullptr, *mnuViewFlow = nullptr,
            *mnuViewExit = nullptr, *mnuViewSTAT = nullptr;
    QAction *mnuViewOLD = nullptr, *mnuViewNewFSEntry = nullptr, *mnuViewComplications = nullptr;
    QAction *mnuHelpContents = nullptr, *mnuHelpLastBrokerCall = nullptr, *mnuHelpAbout = nullptr;

    void mnuEditClick();
    void mnuEditUndoClick();
    void mnuEditCutClick();
    void mnuEditCopyClick();
    void mnuEditPasteClick();
    void mnuHelpContentsClick();

private:
    QAction* Item(QMenu* menu, const char* name, const QString& caption);
    void FocusChanged(QWidget* old, QWidget* now);

    TfrmPellinor& FWindow;
    QPointer<QWidget> FLastFocus;
    bool FLastBrokerCall = false;
};
