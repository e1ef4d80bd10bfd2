/*
 * Shows the flowsheet's entries in a grid with the comments of the chosen one beside it, and leads
 * the edit of a single entry. The grid counts rows from 0 and TFlowsheet from 1, so calls between
 * them add or subtract one. btnEditClick turns edit mode on, the next row chosen in
 * stgACSelectCell starts the edit frame and locks the grid, and EditFinished writes the filed
 * values back and ends the mode. FEditMode and FRowChosen hold that state, and updateWidgets turns
 * it into captions, colours and enabled buttons. The view stays on the last entry until the user
 * scrolls away.
 */
#include "flowsheetpage.h"

#include "editentryframe.h"
#include "entryhistory.h"
#include "filingcalls.h"
#include "frmentryhistory.h"
#include "kxfn.h"
#include "messagebox.h"
#include "named.h"
#include "patientsession.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <array>

namespace {

constexpr int kCommentsColumn = 4;
constexpr int kCellPadding = 12;
// The designed widths of "INR date", "INR", "Pt Notice", "TWD" and "Comp".
constexpr std::array<int, 5> kColumnWidths{66, 53, 53, 53, 42};

const QString kEditCaption = QStringLiteral("&Edit");
const QString kEditCompleteCaption = QStringLiteral("Edit &Complete");
const QString kSelectRowCaption = QStringLiteral("Select Row");
const QString kSelectRow =
    QStringLiteral("Select row to edit any or all contents (including COMMENTS).");

} // namespace

TfraFlowsheet::TfraFlowsheet(TPatientSession& session, QWidget* parent)
    : QWidget(parent)
    , FSession(session) {
    setObjectName(QStringLiteral("tsFlow"));
    BuildWidgets();
    // Before any entry is loaded this puts the buttons in the state that suits an empty flowsheet.
    updateWidgets();
}

void TfraFlowsheet::BuildWidgets() {
    lblACAct = Named<QLabel>("lblACAct", FlowsheetText::Heading, this);
    lblACAct->setAutoFillBackground(true);
    btnEdit = Named<QPushButton>("btnEdit", kEditCaption, this);
    connect(btnEdit, &QPushButton::clicked, this, &TfraFlowsheet::btnEditClick);
    btnHistory = Named<QPushButton>("btnHistory", QStringLiteral("Histor&y"), this);
    btnHistory->setToolTip(QStringLiteral("Every version of the selected entry"));
    connect(btnHistory, &QPushButton::clicked, this, &TfraFlowsheet::btnHistoryClick);

    const QStringList titles = TFlowsheet::ColumnTitles();
    stgAC = Named<QTableWidget>("stgAC", 1, int(titles.size()), this);
    stgAC->setHorizontalHeaderLabels(titles);
    stgAC->verticalHeader()->hide();
    // FillGrid fixes the grid's width to the sum of its columns plus the vertical bar. That bar is
    // therefore always on, so the sum holds whatever the number of rows.
    stgAC->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stgAC->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    stgAC->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    stgAC->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgAC->setSelectionMode(QAbstractItemView::ContiguousSelection);
    stgAC->setShowGrid(true);
    stgAC->setWordWrap(false);
    stgAC->verticalHeader()->setDefaultSectionSize(stgAC->fontMetrics().height() + 6);
    // The least height is below the default one, so the user can make rows lower or higher;
    // RowsInView measures them for that reason.
    stgAC->verticalHeader()->setMinimumSectionSize(stgAC->fontMetrics().height() + 2);
    stgAC->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    stgAC->horizontalHeader()->setHighlightSections(false);
    // Mouse presses and size changes arrive at the viewport and not at the table itself.
    stgAC->viewport()->installEventFilter(this);
    QScrollBar* scroll = stgAC->verticalScrollBar();
    // The scroll range follows the grid's height; while the last entry is followed it stays on
    // the bottom row of the view, whatever the height.
    connect(scroll, &QScrollBar::rangeChanged, this, [this] {
        if (FFollowLast) FollowLastEntry();
    });
    // Scrolling up ends the following and returning to the bottom resumes it: with a maximum of
    // 40, value 39 clears the flag and 40 sets it. FScrolling keeps the page's own scrolling from
    // counting as the user's.
    connect(scroll, &QScrollBar::valueChanged, this, [this, scroll](int value) {
        if (!FScrolling) FFollowLast = value >= scroll->maximum();
    });
    // This is the keyboard's path. A mouse press also changes the current cell, and without the
    // FMousePress test the choice would run twice, once here and once from cellPressed.
    connect(stgAC, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int previousRow, int) {
                updateWidgets();
                // The mouse path runs from cellPressed; the first current cell set on focus is no
                // choice.
                if (FMousePress || row < 0 || previousRow < 0) return;
                stgACSelectCell(row + 1, column);
            });
    connect(stgAC, &QTableWidget::cellPressed, this, [this](int row, int column) {
        // Cleared before the choice runs, as that can open a message box or disable the grid, and
        // a release that never reaches the viewport would leave the keyboard path blocked.
        FMousePress = false;
        stgACSelectCell(row + 1, column);
    });

    lblComm = Named<QLabel>("lblComm", QStringLiteral("Comments:"), this);
    memComm = Named<QPlainTextEdit>("memComm", this);
    memComm->setReadOnly(true);
    lblComm->setBuddy(memComm);

    gbxEdit = new TfraEditEntry(FSession, BrokerFilingCalls(), this);
    // Both ways out of an edit, filed or not, come back through this one signal.
    connect(gbxEdit, &TfraEditEntry::Finished, this, &TfraFlowsheet::EditFinished);

    auto* heading = new QHBoxLayout;
    heading->addWidget(lblACAct, 1);
    heading->addWidget(btnHistory);
    heading->addWidget(btnEdit);

    auto* side = new QVBoxLayout;
    side->addWidget(lblComm);
    side->addWidget(memComm, 1);
    side->addWidget(gbxEdit, 2);

    auto* body = new QHBoxLayout;
    // No stretch for the grid, whose width is fixed; the comments and the edit frame share what is
    // left.
    body->addWidget(stgAC, 0);
    body->addLayout(side, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(heading);
    page->addLayout(body, 1);
}

void TfraFlowsheet::LoadFromSession() {
    FillGrid();
    updateWidgets();
}

void TfraFlowsheet::FillGrid() {
    const TFlowsheet& flowsheet = FSession.Flowsheet;
    const QStringList titles = TFlowsheet::ColumnTitles();
    stgAC->clearContents();
    // RowCount includes the title line, which is the grid's header here, hence one row less.
    stgAC->setRowCount(flowsheet.RowCount() - 1);
    QFontMetrics metrics(stgAC->font());
    QList<int> widths;
    // kColumnWidths is read by the title's index without a check, so a new column needs a width
    // there too. For "INR" with a title 50 wide the start is max(53, 50 + 12) = 62.
    for (qsizetype c = 0; c < titles.size(); ++c)
        widths << qMax(kColumnWidths[size_t(c)],
                       metrics.horizontalAdvance(titles[c]) + kCellPadding);
    for (int e = 0; e < flowsheet.EntryCount(); ++e) {
        const QStringList cells = flowsheet.RowCells(e + 1);
        for (int c = 0; c < cells.size() && c < titles.size(); ++c) {
            // The table owns its items; clearContents above deleted those of an earlier fill.
            stgAC->setItem(e, c, new QTableWidgetItem(cells[c]));
            // The designed widths fit the designed font; a larger font widens a column to its text.
            widths[c] = qMax(widths[c], metrics.horizontalAdvance(cells[c]) + kCellPadding);
        }
    }
    int total = 0;
    for (int c = 0; c < widths.size(); ++c) {
        stgAC->setColumnWidth(c, widths[c]);
        total += widths[c];
    }
    const int frame = 2 * stgAC->frameWidth();
    stgAC->setFixedWidth(total + frame + stgAC->verticalScrollBar()->sizeHint().width());
    stgAC->setMinimumHeight(stgAC->horizontalHeader()->sizeHint().height() + frame +
                            TFlowsheet::DesignedRowsInView *
                                stgAC->verticalHeader()->defaultSectionSize());
    // A fresh fill starts at the newest entry. Rows are hidden first, since that changes the
    // scroll range by which FollowLastEntry limits its value.
    FFollowLast = true;
    ShowRowsInView();
    FollowLastEntry();
}

int TfraFlowsheet::RowsInView() const {
    // Whole rows, counted up from the last entry, as the user may have resized some.
    int room = stgAC->viewport()->height();
    int rows = 0;
    // With a view 200 high and three entries of 20, the loop counts 3 and leaves 140, which at a
    // default height of 20 adds 7, so 10 rows. It stops at the first entry that does not fit
    // whole.
    for (int r = FSession.Flowsheet.EntryCount() - 1; r >= 0 && stgAC->rowHeight(r) <= room; --r) {
        room -= stgAC->rowHeight(r);
        ++rows;
    }
    // Below the entries, rows of the default height.
    return rows + qMax(0, room) / stgAC->verticalHeader()->defaultSectionSize();
}

void TfraFlowsheet::ShowRowsInView() {
    // Every result line keeps its row; the empty ones past the entries show only to fill the view.
    const int shown = FSession.Flowsheet.ShownRows(RowsInView());
    // Only rows whose state differs are switched, so a resize that changes nothing leaves the
    // grid's layout alone.
    for (int r = 0; r < stgAC->rowCount(); ++r)
        if (stgAC->isRowHidden(r) != (r >= shown)) stgAC->setRowHidden(r, r >= shown);
}

void TfraFlowsheet::FollowLastEntry() {
    const int top = FSession.Flowsheet.TopRow(RowsInView());
    QScrollBar* scroll = stgAC->verticalScrollBar();
    FScrolling = true;
    // The bar counts in rows because of ScrollPerItem, so flowsheet row 12 on top means value 11.
    // The value is capped at the present maximum; when the range grows later, rangeChanged calls
    // this again.
    scroll->setValue(qMin(top >= 1 ? top - 1 : 0, scroll->maximum()));
    FScrolling = false;
}

// `row` counts from 1, as TFlowsheet does; callers pass the grid's row plus one. The comments are
// shown for any choice, in edit mode or not.
void TfraFlowsheet::stgACSelectCell(int row, int column) {
    if (row < 1) return;
    TFlowsheet& flowsheet = FSession.Flowsheet;
    const TCellSelection selection = flowsheet.SelectCell(row, column);
    lblComm->setText(selection.Caption);
    memComm->setPlainText(selection.Lines.join(u'\n'));
    if (selection.NoResults) {
        TopMessageBox(FlowsheetText::NoResults, FlowsheetText::NoResultsCaption,
                      MsgBox::IconWarning | MsgBox::Ok);
        return;
    }
    // One entry at a time: once a row is chosen, further choices only show comments until the edit
    // ends.
    if (!FEditMode || FRowChosen) return;
    const auto edit = flowsheet.BeginEdit(row);
    // A row that gives no edit leaves edit mode on, so the user can pick another.
    if (!edit) return;
    // Set before updateWidgets, which locks the grid by this flag.
    FRowChosen = true;
    gbxEdit->Start(*edit);
    updateWidgets();
    emit EditStarted(row);
}

void TfraFlowsheet::btnEditClick() {
    if (FEditMode) {
        // Leaving with a row chosen would lose its held disposition: put it back first.
        if (FRowChosen) btnEditCanClick();
        // Cancelling may already have ended the mode through EditFinished; a second run only sets
        // the same state again.
        EndEditMode();
        return;
    }
    FEditMode = true;
    // The heading and the colours change before the box opens, so the user reads the instruction
    // with edit mode already showing.
    updateWidgets();
    TopMessageBox(kSelectRow, kSelectRowCaption, MsgBox::IconWarning | MsgBox::Ok);
}

void TfraFlowsheet::btnEditCanClick() {
    // Without a chosen row there is nothing to cancel, so a call at any time is harmless. The
    // frame does the work, and the state here changes when it reports that it has finished.
    if (FRowChosen) gbxEdit->btnEditCanClick();
}

// An edit that was not filed leaves the cells as they are. `row` counts from 1, so the grid's row
// is one less.
void TfraFlowsheet::EditFinished(int row, bool filed) {
    if (filed) {
        // The filed values show in place.
        const QStringList cells = FSession.Flowsheet.RowCells(row);
        for (int c = 0; c < cells.size() && c < stgAC->columnCount(); ++c) {
            if (QTableWidgetItem* item = stgAC->item(row - 1, c))
                item->setText(cells[c]);
            else
                stgAC->setItem(row - 1, c, new QTableWidgetItem(cells[c]));
        }
    }
    // Cleared before EndEditMode, whose updateWidgets would otherwise keep the grid disabled.
    FRowChosen = false;
    EndEditMode();
}

void TfraFlowsheet::EndEditMode() {
    FEditMode = false;
    updateWidgets();
}

// The grid can hold empty rows past the entries to fill the view; for those, and with no current
// cell, the answer is -1.
int TfraFlowsheet::CurrentEntry() const {
    const int e = stgAC->currentRow();
    return e >= 0 && e < FSession.Flowsheet.EntryCount() ? e : -1;
}

void TfraFlowsheet::btnHistoryClick() {
    const int e = CurrentEntry();
    if (e < 0) return;
    // Entries count from 0 like the grid's rows, so no shift is needed here. Piece 2 of the
    // entry's ^-separated text identifies it when its versions are loaded.
    const QString number = PieceAt(FSession.Flowsheet.FlowsheetEntries()[e], u'^', 2);
    ShowEntryHistory(LoadEntryVersions(FSession.PatientId, number, BrokerFilingCalls()), this);
}

// Runs when the page comes to the front. The buttons are brought up to date before the message,
// which appears only when there is nothing to edit.
void TfraFlowsheet::PageShown() {
    updateWidgets();
    if (FSession.Flowsheet.HasEntriesToEdit()) return;
    TopMessageBox(FlowsheetText::NoEntries, FlowsheetText::NoEntriesCaption,
                  MsgBox::IconInformation | MsgBox::Ok);
}

// False asks the caller to keep the page in front, because a change to the weekly schedule is
// still open.
bool TfraFlowsheet::PageLeaving(bool dailyDosingOpen) {
    if (!dailyDosingOpen) return true;
    TopMessageBox(FlowsheetText::AcceptChanges, FlowsheetText::AcceptChangesCaption,
                  MsgBox::IconWarning | MsgBox::Ok);
    return false;
}

// The one place where the mode becomes visible; call it after each change of FEditMode,
// FRowChosen, the current cell or the entries.
void TfraFlowsheet::updateWidgets() {
    lblACAct->setText(FEditMode ? FlowsheetText::EditModeHeading : FlowsheetText::Heading);
    // Both palettes start afresh from the application's, so leaving edit mode drops the colours
    // without having to remember the old ones.
    QPalette heading = QApplication::palette(lblACAct);
    QPalette grid = QApplication::palette(stgAC);
    if (FEditMode) {
        heading.setColor(QPalette::Window, Qt::black);
        heading.setColor(QPalette::WindowText, Qt::yellow);
        grid.setColor(QPalette::Base, Qt::yellow);
        grid.setColor(QPalette::AlternateBase, Qt::yellow);
        grid.setColor(QPalette::Text, Qt::black);
    }
    lblACAct->setPalette(heading);
    // A label paints its Window colour only with this on, so the black band shows in edit mode
    // alone.
    lblACAct->setAutoFillBackground(FEditMode);
    stgAC->setPalette(grid);
    btnEdit->setText(FEditMode ? kEditCompleteCaption : kEditCaption);
    btnEdit->setToolTip(FEditMode ? QStringLiteral("Edit Complete") : QString());
    btnEdit->setEnabled(FSession.Flowsheet.HasEntriesToEdit());
    // Locked while an entry is being edited, so the current row cannot move away from it.
    stgAC->setEnabled(!FRowChosen);
    btnHistory->setEnabled(!FRowChosen && CurrentEntry() >= 0);
}

bool TfraFlowsheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stgAC->viewport()) {
        // The filter sees the press before the table does, so the flag is already set when the
        // current cell changes.
        if (event->type() == QEvent::MouseButtonPress)
            FMousePress = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            FMousePress = false;
        else if (event->type() == QEvent::Resize)
            ShowRowsInView(); // before the grid recomputes its scroll range for the new height
    }
    return QWidget::eventFilter(watched, event);
}
