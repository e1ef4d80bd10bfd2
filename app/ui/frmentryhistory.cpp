/*
 * Copies the versions of one entry into a table and shows the notes of the current row in a text
 * box beneath it. ShowEntryHistory builds the dialog on the stack and runs it modally. The
 * constructor fills the table from FVersions and connects the table's row changes to ShowVersion,
 * which formats the text through VersionLines. Row r of the table stands for FVersions[r], so
 * sorting or reordering the rows alone would show the notes of the wrong version.
 */
#include "frmentryhistory.h"

#include "modalrunner.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the values returned by Cells. The table takes its column count from this
// list, so a new value needs a heading here as well.
const QStringList kColumns{
    QStringLiteral("Version"), QStringLiteral("Made"),         QStringLiteral("By"),
    QStringLiteral("Change"),  QStringLiteral("What changed"), QStringLiteral("INR date"),
    QStringLiteral("INR"),     QStringLiteral("Pt Notice"),    QStringLiteral("TWD")};

QStringList Cells(const TEntryVersion& v) {
    return {v.Number, v.Made, v.MadeBy, v.Change, v.Changed, v.Date, v.Inr, v.Notice, v.WeeklyDose};
}

} // namespace

// The list arrives by value and is moved into FVersions, so the body has to read FVersions; the
// parameter is already emptied.
TfrmEntryHistory::TfrmEntryHistory(QList<TEntryVersion> versions, QWidget* parent)
    : QDialog(parent)
    , FVersions(std::move(versions)) {
    setObjectName(QStringLiteral("frmEntryHistory"));
    setWindowTitle(Caption);

    stgVersions = new QTableWidget(int(FVersions.size()), int(kColumns.size()), this);
    stgVersions->setObjectName(QStringLiteral("stgVersions"));
    stgVersions->setHorizontalHeaderLabels(kColumns);
    stgVersions->verticalHeader()->hide();
    stgVersions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stgVersions->setSelectionBehavior(QAbstractItemView::SelectRows);
    stgVersions->setSelectionMode(QAbstractItemView::SingleSelection);
    stgVersions->setWordWrap(false);
    stgVersions->setAccessibleName(QStringLiteral("Versions of the entry"));
    for (int r = 0; r < FVersions.size(); ++r) {
        const QStringList cells = Cells(FVersions[r]);
        for (int c = 0; c < cells.size(); ++c)
            stgVersions->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Runs after the cells are filled, because the widths are measured from them. The dialog's
    // width below builds on the result: columns totalling 700 pixels give 740, and 400 give the
    // minimum of 560.
    stgVersions->resizeColumnsToContents();
    auto* versionLabel = new QLabel(QStringLiteral("&Comments and complications:"), this);
    memVersion = new QPlainTextEdit(this);
    memVersion->setObjectName(QStringLiteral("memVersion"));
    memVersion->setReadOnly(true);
    versionLabel->setBuddy(memVersion);
    // Connected before the last row is made current below, so that this selection also fills
    // memVersion. With five versions row 4 is selected and its notes appear at once.
    connect(stgVersions, &QTableWidget::currentCellChanged, this,
            [this](int row) { ShowVersion(row); });

    auto* buttons = new QDialogButtonBox(this);
    btnClose = buttons->addButton(QStringLiteral("C&lose"), QDialogButtonBox::RejectRole);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(stgVersions, 2);
    v->addWidget(versionLabel);
    v->addWidget(memVersion, 1);
    v->addWidget(buttons);
    resize(qMax(560, stgVersions->horizontalHeader()->length() + 40), 420);
    // The present version first in view.
    if (!FVersions.isEmpty()) stgVersions->setCurrentCell(int(FVersions.size()) - 1, 0);
    stgVersions->setFocus();
}

QStringList TfrmEntryHistory::VersionLines(const TEntryVersion& version) {
    QStringList lines{QStringLiteral("Comments:")};
    lines << version.Comments;
    // Without complications the heading and the blank line before it are left out too.
    if (!version.Complications.isEmpty())
        lines << QString() << QStringLiteral("Complications Noted:") << version.Complications;
    return lines;
}

void TfrmEntryHistory::ShowVersion(int index) {
    // The table reports row -1 when no cell is current; the text is then cleared, so no earlier
    // version's notes stay behind.
    if (index < 0 || index >= FVersions.size()) {
        memVersion->clear();
        return;
    }
    memVersion->setPlainText(VersionLines(FVersions[index]).join(u'\n'));
}

void ShowEntryHistory(const QList<TEntryVersion>& versions, QWidget* parent) {
    TfrmEntryHistory form(versions, parent);
    RunModal(form);
}
