/*
 * Builds the main window's menu bar and carries out its commands. View items switch the window's
 * pages, and an item is greyed while the page it needs does not exist. The Edit menu works on the
 * control that last had the focus in the window, because opening a menu can take the focus away.
 * FocusChanged remembers that control, mnuEditClick fixes it as FEditCtrl when the menu opens, and
 * the undo, cut, copy and paste handlers then act on FEditCtrl. They must not run on a target that
 * mnuEditClick has not set.
 */
#include "mainmenu.h"

#include "editmenu.h"
#include "enterinfopage.h"
#include "frmabout.h"
#include "frmbroker.h"
#include "frmpellinor.h"
#include "messagebox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

namespace {

// The edit inside a combo box is part of a choice, not an edit control of the window.
bool InCombo(const QWidget* w) {
    // Starts at the parent and climbs to the top, so an edit nested deeper in a combo box is found
    // too. TKXComboBox is matched by its class name, which spares this file its header but breaks
    // silently if the class is renamed.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || p->inherits("TKXComboBox")) return true;
    return false;
}

// Accepts null, which mnuEditClick passes when nothing has had the focus yet. The combo box test
// applies to single-line edits only.
bool IsEditControl(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w)) return !InCombo(w);
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

} // namespace

TMainMenu::TMainMenu(TfrmPellinor& window)
    : QObject(&window)
    , FWindow(window) {
    setObjectName(QStringLiteral("mnuMain"));
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("mnuMainBar"));
    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileExit = Item(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));
    connect(mnuFileExit, &QAction::triggered, &window, &QWidget::close);

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEditUndo = Item(mnuEdit, "mnuEditUndo", QStringLiteral("&Undo"));
    mnuEdit->addSeparator();
    mnuEditCut = Item(mnuEdit, "mnuEditCut", QStringLiteral("Cu&t"));
    mnuEditCopy = Item(mnuEdit, "mnuEditCopy", QStringLiteral("&Copy"));
    mnuEditPaste = Item(mnuEdit, "mnuEditPaste", QStringLiteral("&Paste"));
    // aboutToShow fires before the menu is drawn, so the items already have the right state when
    // the user sees them.
    connect(mnuEdit, &QMenu::aboutToShow, this, &TMainMenu::mnuEditClick);
    connect(mnuEditUndo, &QAction::triggered, this, &TMainMenu::mnuEditUndoClick);
    connect(mnuEditCut, &QAction::triggered, this, &TMainMenu::mnuEditCutClick);
    connect(mnuEditCopy, &QAction::triggered, this, &TMainMenu::mnuEditCopyClick);
    connect(mnuEditPaste, &QAction::triggered, this, &TMainMenu::mnuEditPasteClick);

    mnuView = bar->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewDem = Item(mnuView, "mnuViewDem", QStringLiteral("&Demographics"));
    mnuViewUp = Item(mnuView, "mnuViewUp", QStringLiteral("&Pt Preferences"));
    mnuViewFlow = Item(mnuView, "mnuViewFlow", QStringLiteral("&Flowsheet"));
    mnuViewInfo = mnuView->addMenu(QStringLiteral("&Enter Information"));
    mnuViewInfo->setObjectName(QStringLiteral("mnuViewInfo"));
    mnuViewOLD = Item(mnuViewInfo, "mnuViewOLD", QStringLiteral("Enter Outside Lab Data"));
    mnuViewNewFSEntry =
        Item(mnuViewInfo, "mnuViewNewFSEntry", QStringLiteral("New Flow Sheet Entry"));
    mnuViewComplications =
        Item(mnuViewInfo, "mnuViewComplications", QStringLiteral("Complications"));
    mnuViewExit = Item(mnuView, "mnuViewExit", QStringLiteral("Ex&it Tab"));
    mnuViewSTAT = Item(mnuView, "mnuViewSTAT", QStringLiteral("&Utilities"));
    // The page pointers are read when the item is clicked, not now, so a page created after this
    // menu is still reached.
    connect(mnuViewDem, &QAction::triggered, this,
            [this] { FWindow.ShowPage(FWindow.tsDem, true); });
    connect(mnuViewUp, &QAction::triggered, this, [this] { FWindow.ShowPage(FWindow.tsUp, true); });
    connect(mnuViewFlow, &QAction::triggered, this,
            [this] { FWindow.ShowPage(FWindow.tsFlow, true); });
    // The flag depends on the session at the moment of the click: false for a new patient, true
    // otherwise.
    connect(mnuViewExit, &QAction::triggered, this,
            [this] { FWindow.ShowPage(FWindow.tsExit, !FWindow.Session().NewPatient); });
    connect(mnuViewSTAT, &QAction::triggered, this,
            [this] { FWindow.ShowPage(FWindow.tsSTAT, true); });
    using TInfoPage = TfraEnterInfo::TPage;
    // Two steps in a fixed order: first the window's page, then the sub-page inside it. The
    // connections below hold a copy of this lambda, because the local one is gone when the
    // constructor returns.
    const auto info = [this](TInfoPage page) {
        FWindow.ShowPage(FWindow.tsInfo, false);
        FWindow.fraEnterInfo->ShowPage(page);
    };
    connect(mnuViewOLD, &QAction::triggered, this, [info] { info(TInfoPage::OutsideLab); });
    connect(mnuViewNewFSEntry, &QAction::triggered, this, [info] { info(TInfoPage::NewEntry); });
    connect(mnuViewComplications, &QAction::triggered, this,
            [info] { info(TInfoPage::Complications); });

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpContents = Item(mnuHelp, "mnuHelpContents", QStringLiteral("&Contents"));
    mnuHelpLastBrokerCall =
        Item(mnuHelp, "mnuHelpLastBrokerCall", QStringLiteral("&Last Broker Call"));
    mnuHelpAbout = Item(mnuHelp, "mnuHelpAbout", QStringLiteral("&About Pellinor"));
    connect(mnuHelpContents, &QAction::triggered, this, &TMainMenu::mnuHelpContentsClick);
    connect(mnuHelpLastBrokerCall, &QAction::triggered, this, [] { ShowCallHistory(); });
    connect(mnuHelpAbout, &QAction::triggered, this, [] { ShowAbout(); });

    // The signal covers the whole application, dialogs included, which is why FocusChanged checks
    // the window itself.
    connect(qApp, &QApplication::focusChanged, this, &TMainMenu::FocusChanged);
    updateWidgets();
}

QAction* TMainMenu::Item(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// Null arrives when the focus leaves the application. It is ignored like a foreign window, so the
// user can copy in another program, come back and still paste into the same control.
void TMainMenu::FocusChanged(QWidget*, QWidget* now) {
    // A menu taking the keyboard is not a control of the window.
    if (now && now->window() == &FWindow) FLastFocus = now;
}

void TMainMenu::SetLastBrokerCall(bool shown) {
    FLastBrokerCall = shown;
    updateWidgets();
}

// Run this again whenever a page is created or removed, since the items do not follow the pointers
// by themselves. Demographics has no test here and stays enabled.
void TMainMenu::updateWidgets() {
    mnuHelpLastBrokerCall->setVisible(FLastBrokerCall);
    mnuHelpLastBrokerCall->setEnabled(FLastBrokerCall);
    mnuViewUp->setEnabled(FWindow.tsUp);
    mnuViewFlow->setEnabled(FWindow.tsFlow);
    mnuViewInfo->setEnabled(FWindow.tsInfo);
    mnuViewExit->setEnabled(FWindow.tsExit);
    mnuViewSTAT->setEnabled(FWindow.tsSTAT);
}

// Gathers plain facts about the control and leaves the decision to EditMenuState. For a read-only
// line with marked text it reports HasSelection and ReadOnly both true. Anything that is not an
// edit control returns at once with the default state, before the clipboard is read.
TEditControlState TMainMenu::EditControlState(QWidget* control) {
    TEditControlState c;
    c.IsEditControl = IsEditControl(control);
    if (!c.IsEditControl) return c;
    c.ClipboardHasText = !QGuiApplication::clipboard()->text().isEmpty();
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        c.CanUndo = line->isUndoAvailable();
        c.HasSelection = line->hasSelectedText();
        c.ReadOnly = line->isReadOnly();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        c.CanUndo = memo->document()->isUndoAvailable();
        c.HasSelection = memo->textCursor().hasSelection();
        c.ReadOnly = memo->isReadOnly();
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        c.CanUndo = rich->document()->isUndoAvailable();
        c.HasSelection = rich->textCursor().hasSelection();
        c.ReadOnly = rich->isReadOnly();
    }
    return c;
}

// Chooses the target for the four edit commands. A button or a combo box as last focus gives null,
// so the commands cannot reach an edit that was used earlier.
void TMainMenu::mnuEditClick() {
    QWidget* focused = FLastFocus;
    FWindow.FEditCtrl = IsEditControl(focused) ? focused : nullptr;
    const TEditMenuState state = EditMenuState(EditControlState(FWindow.FEditCtrl));
    mnuEditUndo->setEnabled(state.Undo);
    mnuEditCut->setEnabled(state.Cut);
    mnuEditCopy->setEnabled(state.Copy);
    mnuEditPaste->setEnabled(state.Paste);
}

// The three casts cover the kinds that IsEditControl lets through, and a new kind has to be added
// in both places. With a null target each cast gives null and nothing happens; cut, copy and paste
// work the same way.
void TMainMenu::mnuEditUndoClick() {
    QWidget* c = FWindow.FEditCtrl;
    if (auto* line = qobject_cast<QLineEdit*>(c))
        line->undo();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
        memo->undo();
    else if (auto* rich = qobject_cast<QTextEdit*>(c))
        rich->undo();
}

// The marked text goes to the clipboard and leaves the control; without a selection nothing
// changes.
void TMainMenu::mnuEditCutClick() {
    QWidget* c = FWindow.FEditCtrl;
    if (auto* line = qobject_cast<QLineEdit*>(c))
        line->cut();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
        memo->cut();
    else if (auto* rich = qobject_cast<QTextEdit*>(c))
        rich->cut();
}

void TMainMenu::mnuEditCopyClick() {
    QWidget* c = FWindow.FEditCtrl;
    if (auto* line = qobject_cast<QLineEdit*>(c))
        line->copy();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
        memo->copy();
    else if (auto* rich = qobject_cast<QTextEdit*>(c))
        rich->copy();
}

void TMainMenu::mnuEditPasteClick() {
    // The selection is replaced by the clipboard's plain text.
    const QString text = QGuiApplication::clipboard()->text();
    // Inserting text, rather than calling the controls' own paste, keeps fonts and colours from
    // the clipboard out of a rich text edit. A single-line edit still applies its validator and
    // length limit to the result.
    QWidget* c = FWindow.FEditCtrl;
    if (auto* line = qobject_cast<QLineEdit*>(c))
        line->insert(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(c))
        memo->insertPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(c))
        rich->insertPlainText(text);
}

void TMainMenu::mnuHelpContentsClick() {
    const QString folder = QCoreApplication::applicationDirPath();
    // This changes the folder for the whole process and is not undone, so relative paths used
    // later start from the program's folder. The help file's own path is built from that folder
    // and does not depend on it.
    QDir::setCurrent(folder);
    const QString file = QDir(folder).filePath(TfrmPellinor::HelpFileName);
    // Without a viewer for the file the user would otherwise see nothing happen.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        TopMessageBox(QStringLiteral("The help file %1 could not be opened.")
                          .arg(QDir::toNativeSeparators(file)),
                      QStringLiteral("Help"), MsgBox::IconError | MsgBox::Ok);
}
