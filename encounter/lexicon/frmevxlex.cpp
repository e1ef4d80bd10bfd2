/*
 * Runs a modal term lookup and turns the chosen tree node into a result text. RunSearch does the
 * work for both search buttons: it counts the matches, fetches the reply, loads the tree and sets
 * the buttons for the next step. Changes of the tree's selection come back through tgfLextvChange,
 * which decides whether OK is available, and cmdOKClick builds the text the caller reads after the
 * dialog closes. FI10Active and FExtend steer the search, its wording and the target code row, so
 * the mode, and after it ApplyICDVersion, must be set before the first search.
 */
#include "frmevxlex.h"

#include "captionedit.h"
#include "formscaling.h"
#include "lexicon.h"
#include "messagebox.h"
#include "treegridframe.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kStartWidth = 624;
constexpr int kStartHeight = 442;
constexpr int kMinWidth = 640;
constexpr int kMinHeight = 480;
// Room beside the widest term, as the tree draws it.
constexpr int kTermRoom = 30;

// The hourglass for a search; taken down when the search ends, however it ends.
class TSearchCursor {
public:
    // Qt keeps override cursors on a stack, so one set needs exactly one restore. FOn ensures that
    // when Restore runs early and the destructor follows; a copy would restore twice, hence the
    // deleted copy operations.
    TSearchCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TSearchCursor() { Restore(); }
    TSearchCursor(const TSearchCursor&) = delete;
    TSearchCursor& operator=(const TSearchCursor&) = delete;
    void Restore() {
        if (!FOn) return;
        FOn = false;
        QApplication::restoreOverrideCursor();
    }

private:
    bool FOn = true;
};

QPushButton* Button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    return button;
}

// Counts the parents above an item: 0 for a top-level term, 2 for a term in a category that itself
// lies in another. FitWidth multiplies this by the tree's indentation.
int Depth(const QTreeWidgetItem* item) {
    int depth = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

} // namespace

TfrmEVXLex::TfrmEVXLex(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmEVXLex"));
    setWindowTitle(QStringLiteral("Lookup Other Diagnosis"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlSearch = new QWidget(this);
    pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    pnlSearch->setMinimumHeight(52);
    auto* search = new QGridLayout(pnlSearch);
    search->setContentsMargins(11, 3, 11, 3);
    search->setVerticalSpacing(2);
    lblSearch = new QLabel(pnlSearch);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    lblSearch->setWordWrap(true);
    txtSearch = new TCaptionEdit(pnlSearch);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->SetCaption(QStringLiteral("Search for Diagnosis"));
    lblSearch->setBuddy(txtSearch);
    cmdSearch = Button(pnlSearch, "cmdSearch", QStringLiteral("&Search"),
                       QStringLiteral("Click to execute the search."));
    search->addWidget(lblSearch, 0, 0, 1, 2);
    search->addWidget(txtSearch, 1, 0);
    search->addWidget(cmdSearch, 1, 1);
    // Extra height goes below the search box, so the label stays with it.
    search->setRowStretch(2, 1);
    layout->addWidget(pnlSearch);

    pnlList = new QWidget(this);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    auto* list = new QVBoxLayout(pnlList);
    list->setContentsMargins(11, 0, 11, 0);
    list->setSpacing(2);
    lblSelect = new QLabel(QStringLiteral("Select from one of the following items:"), pnlList);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblSelect->hide();
    tgfLex = new TTreeGridFrame(pnlList);
    tgfLex->setObjectName(QStringLiteral("tgfLex"));
    tgfLex->SetTitle(QStringLiteral("Term"));
    tgfLex->tv->setFrameShape(QFrame::StyledPanel);
    tgfLex->SetDescTitle(QStringLiteral("Description:  "));
    tgfLex->SetCodeTitle(QStringLiteral("SNOMED CT:  "));
    tgfLex->SetTargetTitle(QStringLiteral("ICD-10-CM:  "));
    tgfLex->pnlCodeSys->setAlignment(Qt::AlignRight | Qt::AlignTop);
    tgfLex->pnlTargetCodeSys->setAlignment(Qt::AlignRight | Qt::AlignTop);
    list->addWidget(lblSelect);
    list->addWidget(tgfLex, 1);
    layout->addWidget(pnlList, 1);

    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setMinimumHeight(25);
    pnlButtons->setMaximumHeight(33);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(11, 4, 11, 4);
    cmdExtendedSearch =
        Button(pnlButtons, "cmdExtendedSearch", QStringLiteral("&Extend Search"), QString());
    // RunSearch brings this button out after a plain search with matches; txtSearchChange and the
    // extended search itself take it away again.
    cmdExtendedSearch->hide();
    cmdExtendedSearch->setEnabled(false);
    cmdOK = Button(pnlButtons, "cmdOK", QStringLiteral("&OK"),
                   QStringLiteral("Click to accept selected term."));
    cmdOK->setEnabled(false);
    cmdCancel = Button(pnlButtons, "cmdCancel", QStringLiteral("&Cancel"),
                       QStringLiteral("Click to cancel the search."));
    buttons->addWidget(cmdExtendedSearch);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addWidget(pnlButtons);

    pnlStatus = new QWidget(this);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto* status = new QHBoxLayout(pnlStatus);
    status->setContentsMargins(0, 0, 0, 0);
    lblStatus = new QLabel(pnlStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status->addWidget(lblStatus);
    layout->addWidget(pnlStatus);

    // Enter presses the default button. The handlers move that role between Search and OK, so that
    // Enter does what fits the current state.
    cmdSearch->setDefault(true);
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmEVXLex::cmdSearchClick);
    connect(cmdExtendedSearch, &QPushButton::clicked, this, &TfrmEVXLex::cmdExtendedSearchClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmEVXLex::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmEVXLex::cmdCancelClick);
    connect(txtSearch, &QLineEdit::textChanged, this, &TfrmEVXLex::txtSearchChange);
    // The frame also sends this when a node is set again or an empty selection is cleared, so the
    // OK rule runs after each SetSelectedNode.
    connect(tgfLex, &TTreeGridFrame::SelectionChanged, this, &TfrmEVXLex::tgfLextvChange);
    connect(tgfLex->tv, &QTreeWidget::itemClicked, this, &TfrmEVXLex::tgfLextvClick);
    connect(tgfLex->tv, &QTreeWidget::itemDoubleClicked, this, &TfrmEVXLex::tgfLextvDblClick);
    // Qt also sends this for an expansion made by code, so a category that FindNode opens loads
    // its terms through the same handler.
    connect(tgfLex->tv, &QTreeWidget::itemExpanded, this, &TfrmEVXLex::tgfLextvExpanding);
    tgfLex->tv->installEventFilter(this);

    // The minimum comes first and Qt holds resize to it, so the 624 by 442 start size becomes 640
    // by 480 before scaling.
    setMinimumSize(kMinWidth, kMinHeight);
    resize(kStartWidth, kStartHeight);
    ScaleFormAndChildren(*this);
}

// Any other application keeps the constructor's caption and a search label without text.
void TfrmEVXLex::SetLexApp(int lexApp) {
    FLexApp = lexApp;
    if (lexApp != LexAppDiagnosis) return;
    setWindowTitle(QStringLiteral("Lookup Diagnosis"));
    lblSearch->setText(QStringLiteral("Search for Diagnosis:"));
}

// Derives the version from FI10Active, so it has to run again after a change of mode; otherwise
// the search wording and the target title go on naming the previous code system.
void TfrmEVXLex::ApplyICDVersion() {
    FICDVersion = LexiconICDVersion(FI10Active);
    const QString name = LexiconCodeSysName(FICDVersion);
    cmdExtendedSearch->setToolTip(QStringLiteral("Search ") + name +
                                  QStringLiteral(" Diagnoses..."));
    tgfLex->SetTargetTitle(name + QStringLiteral(":  "));
}

void TfrmEVXLex::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimised
    // window. The rows, width and position then stay as the user left them.
    if (event->spontaneous()) return;
    tgfLex->SetShowCode(true);
    // In ICD-10 mode the row stays off, since the term's own code is already the diagnosis code.
    tgfLex->SetShowTargetCode(!FI10Active);
    tgfLex->SetShowDescription(true);
    tgfLex->SetHorizPanelSpace(8);
    tgfLex->SetVertPanelSpace(4);
    FitWidth();
    CentreOnMainWindow(true);
}

// Escape goes through the Cancel button so that FCode is cleared as well; the base class would
// only reject. Other keys reach the base class, which presses the default button on Enter.
void TfrmEVXLex::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Keeps OK in step with the tree's focus. The events are only observed: the base result is
// returned, so the tree still handles them itself.
bool TfrmEVXLex::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tgfLex->tv) {
        if (event->type() == QEvent::FocusIn) tgfLextvEnter();
        if (event->type() == QEvent::FocusOut) tgfLextvExit();
    }
    return QDialog::eventFilter(watched, event);
}

// In ICD-9 mode each click starts again with a plain search and shows the mapped codes. ICD-10
// mode keeps FExtend as the caller set it.
void TfrmEVXLex::cmdSearchClick() {
    if (!FI10Active) {
        FExtend = false;
        tgfLex->SetShowTargetCode(true);
    }
    // True comes back only from a plain search without matches, so the extended search follows at
    // most once and an empty box or too many matches ends here.
    if (RunSearch()) cmdExtendedSearchClick();
}

void TfrmEVXLex::cmdExtendedSearchClick() {
    FExtend = true;
    // ICD-9 mode searches plainly again afterwards, also when this search fails.
    const auto plainAgain = qScopeGuard([this] {
        if (!FI10Active) FExtend = false;
    });
    RunSearch();
    // Reached only when the search did not throw. An extended search never offers the button
    // itself, so hiding it here cannot undo an offer just made.
    cmdExtendedSearch->hide();
    cmdExtendedSearch->setEnabled(false);
}

// Works in two server steps: a count that can stop the search, then the fetch. Early returns for
// an empty box or too many matches leave the tree and its selection as they were.
bool TfrmEVXLex::RunSearch() {
    QString text = txtSearch->text();
    if (text.isEmpty()) {
        TopMessageBox(QStringLiteral("Enter a term to search for, then click \"SEARCH\""),
                      QStringLiteral("Information"), MsgBox::IconInformation | MsgBox::Ok);
        return false;
    }
    const QString name = LexiconSearchName(FExtend, LexiconCodeSysName(FICDVersion));
    TSearchCursor cursor;
    lblStatus->setText(LexiconSearchingText(name));
    // The calls below block the event loop, so the status text must be painted now or it would not
    // appear until they end.
    lblStatus->repaint();
    // The same upper-case text is counted, searched for and later matched against the tree by
    // FindNode.
    text = text.toUpper();

    const int count = LexiconMatchCount(text);
    if (count > LexiconMatchLimit) {
        // The user reads the box with the ordinary cursor.
        cursor.Restore();
        TopMessageBox(LexiconTooManyText(text, count), LexiconTooManyCaption,
                      MsgBox::IconInformation | MsgBox::Ok);
        lblStatus->clear();
        return false;
    }

    QStringList reply;
    SearchLexicon(reply, text, FLexApp, FI10Active, FExtend, FDate);
    // Plain means ICD-9 mode without the extension; this is the only case that can offer the
    // extended search or fall through to it.
    const bool plain = !FI10Active && !FExtend;
    if (!IsNoMatchReply(reply)) {
        const QString status = LexiconMatchesText(reply.size(), FExtend, name);
        // Loading clears the old selection first, which turns OK off through tgfLextvChange before
        // the new terms appear.
        tgfLex->LoadLexiconReply(reply);
        FitWidth();
        lblSelect->show();
        // A search without matches disables the tree, and a disabled widget cannot take the focus,
        // so enabling comes first.
        tgfLex->tv->setEnabled(true);
        tgfLex->tv->setFocus();
        // A term equal to the search text is selected at once, so Enter can accept it. FindNode
        // may open categories on the way, each of which runs a further search.
        if (TLexTreeNode* node = tgfLex->FindNode(text)) {
            cmdOK->setEnabled(CanAcceptLexiconTerm(TermOf(*node)));
            tgfLex->tv->setFocus();
        } else {
            // Without an exact match the choice is left to the user: nothing is selected and OK
            // stays off.
            tgfLex->SetSelectedNode(nullptr);
        }
        // A numeric search text gets no offer of the extended search.
        if (plain && !isNumeric(text)) {
            cmdExtendedSearch->show();
            cmdExtendedSearch->setEnabled(true);
        }
        cmdSearch->setDefault(false);
        lblStatus->setText(status);
    } else {
        // Puts the user back in the search box with the text selected, ready to be overtyped, and
        // leaves no stale terms to accept.
        lblSelect->hide();
        txtSearch->setFocus();
        txtSearch->selectAll();
        cmdOK->setEnabled(false);
        cmdOK->setDefault(false);
        tgfLex->tv->setEnabled(false);
        tgfLex->ClearTree();
        cmdCancel->setDefault(false);
        cmdSearch->setDefault(true);
        // The status line is left alone because the extended search that follows writes its own.
        if (plain) return true;
        lblStatus->setText(LexiconMatchesText(0, FExtend, name));
    }
    // Extended results are diagnosis codes themselves, so there is no mapped code to show. The
    // next ICD-9 search click turns the row on again.
    if (FExtend) tgfLex->SetShowTargetCode(false);
    return false;
}

// Fetches a category's terms each time it opens, with the category's code as search text and
// always as an extended search, whatever FExtend says. The fetch comes before the replacement, so
// if it throws, the old children or the placeholder remain.
void TfrmEVXLex::tgfLextvExpanding(QTreeWidgetItem* item) {
    TLexTreeNode* node = AsLexNode(item);
    if (!node || !node->IsCategory()) return;
    QStringList reply;
    SearchLexicon(reply, node->Code(), FLexApp, FI10Active, true, FDate);
    tgfLex->ReplaceChildren(node, reply);
}

// Rebuilds the term from the node's fields so that the lexicon functions can judge it. The parent
// fields are not copied.
TLexiconTerm TfrmEVXLex::TermOf(const TLexTreeNode& node) {
    TLexiconTerm term;
    term.VUID = node.VUID();
    term.Text = node.Text();
    term.CodeSys = node.CodeSys();
    term.Code = node.Code();
    term.CodeIEN = node.CodeIEN();
    term.TargetCode = node.TargetCode();
    return term;
}

// Turns OK on and makes it the default for an acceptable term that is no category. Only with
// changeOnly true does it also turn OK off; a click on an unsuitable node leaves the button as the
// selection change set it.
void TfrmEVXLex::ApplySelectionRule(bool changeOnly) {
    const TLexTreeNode* node = tgfLex->SelectedNode();
    if (node && !node->IsCategory() && CanAcceptLexiconTerm(TermOf(*node))) {
        cmdOK->setEnabled(true);
        cmdOK->setDefault(true);
        cmdSearch->setDefault(false);
    } else if (changeOnly) {
        cmdOK->setEnabled(false);
        cmdOK->setDefault(false);
    }
}

void TfrmEVXLex::tgfLextvChange() {
    ApplySelectionRule(true);
}

void TfrmEVXLex::tgfLextvClick() {
    ApplySelectionRule(false);
}

// A double click on a category only opens or closes it; on a term it accepts, and cmdOKClick
// checks the term once more.
void TfrmEVXLex::tgfLextvDblClick() {
    ApplySelectionRule(false);
    const TLexTreeNode* node = tgfLex->SelectedNode();
    if (node && !node->IsCategory()) cmdOKClick();
}

// Sets only whether OK is enabled, not which button is the default. With nothing selected, OK goes
// off.
void TfrmEVXLex::tgfLextvEnter() {
    const TLexTreeNode* node = tgfLex->SelectedNode();
    cmdOK->setEnabled(node && CanAcceptLexiconTerm(TermOf(*node)));
}

void TfrmEVXLex::tgfLextvExit() {
    tgfLextvEnter();
}

// New text makes the shown matches outdated: Enter searches again, and the extended search must be
// earned by a new plain search.
void TfrmEVXLex::txtSearchChange() {
    cmdSearch->setDefault(true);
    cmdOK->setDefault(false);
    cmdCancel->setDefault(false);
    cmdExtendedSearch->hide();
    cmdExtendedSearch->setEnabled(false);
    if (!FI10Active) FExtend = false;
    // Clearing the tree also empties the details and turns OK off through the selection change;
    // the width then falls back to the minimum, as no terms are left to measure.
    if (tgfLex->tv->topLevelItemCount() > 0) {
        tgfLex->ClearTree();
        FitWidth();
    }
}

void TfrmEVXLex::cmdOKClick() {
    const TLexTreeNode* node = tgfLex->SelectedNode();
    if (!node) return;
    const TLexiconTerm term = TermOf(*node);
    // A category without a code has no entry number to ask for.
    if (!CanAcceptLexiconTerm(term)) return;
    // The code is looked up by entry number and date only for a term that came without one;
    // otherwise the term's own code is used.
    const QString entryCode =
        term.Code.isEmpty() ? LexiconCodeFor(LexiconEntryNumber(term), FDate) : QString();
    // Set before accept, since the caller reads Code() once the modal run has ended.
    FCode = LexiconAcceptedText(term, entryCode);
    accept();
}

void TfrmEVXLex::cmdCancelClick() {
    FCode.clear();
    reject();
}

// Widens or narrows the dialog to its longest term. With an indentation of 19, a term two levels
// down and 700 pixels wide needs 38 + 700 = 738; adding 30 for kTermRoom and, say, 40 beside the
// text area gives 808. A main window 800 wide caps that at 800.
void TfrmEVXLex::FitWidth() {
    int wanted = minimumWidth();
    const QList<TLexTreeNode*> nodes = tgfLex->Nodes();
    if (!nodes.isEmpty()) {
        const QFontMetrics metrics(font());
        const int indent = tgfLex->tv->indentation();
        int widest = 0;
        for (const TLexTreeNode* node : nodes)
            widest =
                std::max(widest, Depth(node) * indent + metrics.horizontalAdvance(node->Text()));
        // What lies beside the tree's text area: the dialog's margins and the tree's borders.
        const int beside = std::max(0, width() - tgfLex->tv->viewport()->width());
        wanted = std::max(wanted, widest + kTermRoom + beside);
    }
    if (const QWidget* main = ScalingMainForm()) wanted = std::min(wanted, main->width());
    // The minimum is applied last, so it wins over a main window narrower than the dialog may be.
    resize(std::max(wanted, minimumWidth()), height());
    CentreOnMainWindow(false);
}

// Uses the main window when it is visible, else the screen's free area; with neither, the dialog
// stays where it is. With `vertically` false the top edge is kept, so a change of width does not
// make the dialog jump up or down.
void TfrmEVXLex::CentreOnMainWindow(bool vertically) {
    QRect area;
    if (const QWidget* main = ScalingMainForm(); main && main->isVisible())
        area = main->frameGeometry();
    else if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    else
        return;
    const QRect frame = frameGeometry();
    // For an area from 0 to 1919 the centre is 959, so a frame 700 wide starts at 959 - 350 = 609.
    const int x = area.center().x() - frame.width() / 2;
    const int y = vertically ? area.center().y() - frame.height() / 2 : frame.y();
    move(x, y);
}
