/*
 * Shows lexicon terms as a tree, with up to three detail rows below it for the selected term. The
 * loaders clear the tree, turn reply lines into nodes, hang each under the parent its line names
 * by position, and sort at the end. Selection changes, by the user or through SetSelectedNode, run
 * tvChange, which refreshes the rows and then tells the listeners. The detail rows have no Qt
 * layout: LayoutHint places them by hand and must run after a change of text, title, font,
 * spacing, width or visibility.
 */
#include "treegridframe.h"

#include "kxfn.h"
#include "lexiconline.h"
#include "textmetrics.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kTreeIndent = 19;
constexpr int kDefaultSeparatorSpace = 8;
// Walking up to a found node's parents may reopen categories; a few rounds settle it.
constexpr int kFindRounds = 8;

// A tree whose one column is never narrower than the view, so whole-row selection spans the
// row, and never narrower than its widest text, so long terms scroll instead of being cut.
class TLexTreeView : public QTreeWidget {
public:
    explicit TLexTreeView(QWidget* parent)
        : QTreeWidget(parent) {
        // With stretching on, or another resize mode, the header would set the width itself and
        // override FitColumn.
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(QHeaderView::Fixed);
    }
    // A view 500 wide with a 620 wide text gets a column of 620 and scrolls; with a 300 wide text
    // it gets 500. New terms cause no resize event, so SortTree calls this as well.
    void FitColumn() { setColumnWidth(0, std::max(viewport()->width(), sizeHintForColumn(0))); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTreeWidget::resizeEvent(event);
        FitColumn();
    }
};

// The term's text serves as both display text and description. No target code system is set, so
// RefreshDetail keeps the target title given by SetTargetTitle.
void FillNode(TLexTreeNode& node, const TLexiconTerm& term) {
    node.SetText(term.Text);
    node.SetVUID(term.VUID);
    node.SetCodeDescription(term.Text);
    node.SetCodeSys(term.CodeSys);
    node.SetCode(term.Code);
    node.SetTargetCode(term.TargetCode);
    node.SetParentIndex(term.ParentIndex);
    node.SetCodeIEN(term.CodeIEN);
}

// True only strictly below the ancestor; an item does not lie within itself.
bool IsWithin(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

// Puts a parent before its children, in the order the tree shows them, and includes terms in
// closed categories and placeholders.
void CollectDepthFirst(QTreeWidgetItem* item, QList<TLexTreeNode*>& nodes) {
    if (TLexTreeNode* node = AsLexNode(item)) nodes.append(node);
    for (int i = 0; i < item->childCount(); ++i)
        CollectDepthFirst(item->child(i), nodes);
}

QLabel* TitlePanel(QWidget* parent, const char* name, const QString& text) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QLatin1String(name));
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return title;
}

QFrame* RowPanel(QWidget* parent, const char* name) {
    auto* row = new QFrame(parent);
    row->setObjectName(QLatin1String(name));
    return row;
}

} // namespace

TDetailMemo::TDetailMemo(QWidget* parent)
    : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    // LayoutHint breaks the text into lines and sizes the memo to fit them, so the memo's own
    // wrapping, scroll bars and margins would only disturb the computed heights.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    document()->setDocumentMargin(0);
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // The memo reads as part of the panel: button face, not an input field.
    QPalette p = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, QPalette::Base, p.color(group, QPalette::Button));
    setPalette(p);
}

void TDetailMemo::ShowLines(const QStringList& lines) {
    // LayoutHint comes here on each resize. Setting the same text again would drop a selection
    // made in the memo, so unchanged lines are left alone.
    if (lines == FLines && toPlainText() == lines.join(u'\n')) return;
    FLines = lines;
    setPlainText(lines.join(u'\n'));
}

TTreeGridFrame::TTreeGridFrame(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("tgf"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto* top = new QVBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 2);
    stTitle = new QLabel(pnlTop);
    stTitle->setObjectName(QStringLiteral("stTitle"));
    top->addWidget(stTitle);
    pnlTop->installEventFilter(this);
    layout->addWidget(pnlTop);

    // SortTree casts tv back to TLexTreeView, so tv must not be given another kind of tree.
    auto* view = new TLexTreeView(this);
    tv = view;
    tv->setObjectName(QStringLiteral("tv"));
    tv->setColumnCount(1);
    tv->setHeaderHidden(true);
    tv->setSelectionMode(QAbstractItemView::SingleSelection);
    tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setIndentation(kTreeIndent);
    tv->setMouseTracking(true); // hot tracking
    tv->setAttribute(Qt::WA_Hover);
    tv->setFrameShape(QFrame::NoFrame);
    tv->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The selection stays as visible when the tree has no focus.
    QPalette p = tv->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        p.setColor(QPalette::Inactive, role, p.color(QPalette::Active, role));
    tv->setPalette(p);
    layout->addWidget(tv, 1);
    connect(tv, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Lets SetSelectedNode find out whether Qt has already reported the change.
        ++FSelectionSignals;
        tvChange();
    });

    pnlHint = new QFrame(this);
    pnlHint->setObjectName(QStringLiteral("pnlHint"));
    pnlHint->installEventFilter(this);
    pnlDesc = RowPanel(pnlHint, "pnlDesc");
    pnlDescText = TitlePanel(pnlDesc, "pnlDescText", QString());
    mmoDesc = new TDetailMemo(pnlDesc);
    mmoDesc->setObjectName(QStringLiteral("mmoDesc"));
    pnlCode = RowPanel(pnlHint, "pnlCode");
    pnlCodeSys = TitlePanel(pnlCode, "pnlCodeSys", QString());
    mmoCode = new TDetailMemo(pnlCode);
    mmoCode->setObjectName(QStringLiteral("mmoCode"));
    pnlTarget = RowPanel(pnlHint, "pnlTarget");
    pnlTargetCodeSys = TitlePanel(pnlTarget, "pnlTargetCodeSys", QString());
    mmoTargetCode = new TDetailMemo(pnlTarget);
    mmoTargetCode->setObjectName(QStringLiteral("mmoTargetCode"));
    layout->addWidget(pnlHint);

    pnlSpace = new QWidget(this);
    pnlSpace->setObjectName(QStringLiteral("pnlSpace"));
    pnlSpace->setFixedHeight(kDefaultSeparatorSpace);
    layout->addWidget(pnlSpace);

    // Gives the rows their first geometry and the panel its height; until then nothing has placed
    // them.
    LayoutHint();
}

// Goes by the selection, not by Qt's current item, which can exist without being selected. Null
// when nothing is selected.
TLexTreeNode* TTreeGridFrame::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = tv->selectedItems();
    return selected.isEmpty() ? nullptr : AsLexNode(selected.first());
}

// Selects and scrolls to the node, or clears both selection and current item for null. Either way
// tvChange runs at least once, so the details and the listeners are up to date on return.
void TTreeGridFrame::SetSelectedNode(TLexTreeNode* node) {
    const int before = FSelectionSignals;
    if (node) {
        tv->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
        tv->scrollToItem(node);
    } else {
        tv->clearSelection();
        tv->selectionModel()->clearCurrentIndex();
    }
    // Setting the node refreshes the panel even when the selection stays as it was.
    if (FSelectionSignals == before) tvChange();
}

void TTreeGridFrame::SetShowDescription(bool value) {
    fShowDesc = value;
    LayoutHint();
}
void TTreeGridFrame::SetShowCode(bool value) {
    fShowCode = value;
    LayoutHint();
}
void TTreeGridFrame::SetShowTargetCode(bool value) {
    fShowTargetCode = value;
    LayoutHint();
}

QString TTreeGridFrame::Title() const {
    return stTitle->text();
}
void TTreeGridFrame::SetTitle(const QString& value) {
    stTitle->setText(value);
}
QString TTreeGridFrame::DescTitle() const {
    return pnlDescText->text();
}
void TTreeGridFrame::SetDescTitle(const QString& value) {
    pnlDescText->setText(value);
    LayoutHint();
}
QString TTreeGridFrame::CodeTitle() const {
    return pnlCodeSys->text();
}
void TTreeGridFrame::SetCodeTitle(const QString& value) {
    pnlCodeSys->setText(value);
    LayoutHint();
}
QString TTreeGridFrame::TargetTitle() const {
    return pnlTargetCodeSys->text();
}
void TTreeGridFrame::SetTargetTitle(const QString& value) {
    pnlTargetCodeSys->setText(value);
    LayoutHint();
}

void TTreeGridFrame::SetHorizPanelSpace(int value) {
    fHorizPanelSpace = value;
    LayoutHint();
}
void TTreeGridFrame::SetVertPanelSpace(int value) {
    fVertPanelSpace = value;
    LayoutHint();
}
int TTreeGridFrame::SeparatorSpace() const {
    return pnlSpace->height();
}
void TTreeGridFrame::SetSeparatorSpace(int value) {
    pnlSpace->setFixedHeight(std::max(0, value));
}

QList<TLexTreeNode*> TTreeGridFrame::Nodes() const {
    QList<TLexTreeNode*> nodes;
    for (int i = 0; i < tv->topLevelItemCount(); ++i)
        CollectDepthFirst(tv->topLevelItem(i), nodes);
    return nodes;
}

// Finds the first node, in tree order, whose text equals the value regardless of case, ignoring
// anything from " *" on: "Asthma *" matches "ASTHMA". The match is selected with all its parents
// open, and the returned pointer holds only until its branch is reloaded.
TLexTreeNode* TTreeGridFrame::FindNode(const QString& AValue) {
    const QString wanted = AValue.toUpper();
    for (int round = 0; round < kFindRounds; ++round) {
        TLexTreeNode* found = nullptr;
        for (TLexTreeNode* node : Nodes()) {
            const QString text = node->Text();
            const qsizetype star = text.indexOf(QStringLiteral(" *"));
            if ((star < 0 ? text : text.left(star)).toUpper() == wanted) {
                found = node;
                break;
            }
        }
        if (!found) return nullptr;
        // Opening a closed category above it re-reads that category's terms, which may replace
        // the found node; then the search starts again over the tree as it now stands.
        QList<QTreeWidgetItem*> closed;
        // Collected from the node upwards but prepended, so the outermost category comes first in
        // the list.
        for (QTreeWidgetItem* p = found->parent(); p; p = p->parent())
            if (!p->isExpanded()) closed.prepend(p);
        if (closed.isEmpty()) {
            SetSelectedNode(found);
            return found;
        }
        for (QTreeWidgetItem* p : closed)
            p->setExpanded(true);
    }
    // The rounds ran out with a parent still closed; the caller sees the same result as for no
    // match.
    return nullptr;
}

void TTreeGridFrame::ClearData() {
    // Needs no layout call of its own: ClearTree sets the selection to none, which lays the rows
    // out again with all three off.
    fShowDesc = fShowCode = fShowTargetCode = false;
    ClearTree();
}

void TTreeGridFrame::ClearTree() {
    // Deletes the nodes, so pointers to them kept elsewhere end here. The call that follows
    // empties the details even if nothing was selected.
    tv->clear();
    SetSelectedNode(nullptr);
}

// Inserts at the index, or at the end for a negative one. The tree owns the node from then on.
TLexTreeNode* TTreeGridFrame::NewNode(TLexTreeNode* parent, int index) {
    auto* node = new TLexTreeNode();
    if (!parent)
        tv->insertTopLevelItem(index < 0 ? tv->topLevelItemCount() : index, node);
    else
        parent->insertChild(index < 0 ? parent->childCount() : index, node);
    return node;
}

// Gives an unopened category a child, without which the tree would draw no arrow to open it.
// ReplaceChildren removes it when the terms arrive.
void TTreeGridFrame::AddPlaceholder(TLexTreeNode* node) {
    TLexTreeNode* placeholder = NewNode(node, -1);
    const QString searching = QStringLiteral("Searching...");
    placeholder->SetText(searching);
    placeholder->SetCodeDescription(searching);
    placeholder->SetCodeSys(QStringLiteral("ICD-10-CM"));
}

// Rebuilds the tree from a reply whose lines may name their parent by its 1-based position among
// the nodes built so far. Placeholders count too: after a category at position 1, its placeholder
// holds 2 and the next top-level term becomes 3.
void TTreeGridFrame::LoadLexiconReply(const QStringList& reply) {
    ClearTree();
    // Every node so far in depth-first order: a term's parent field counts these positions.
    QList<TLexTreeNode*> order;
    order.reserve(reply.size());
    for (const QString& line : reply) {
        const TLexiconTerm term = ReadLexiconTerm(line);
        const int parentAt = term.ParentPosition - 1;
        // A parent position naming no node so far places the term at the top level.
        TLexTreeNode* parent = parentAt >= 0 && parentAt < order.size() ? order[parentAt] : nullptr;
        TLexTreeNode* node = NewNode(parent, -1);
        FillNode(*node, term);
        qsizetype at = order.size();
        if (parent) {
            // Skips everything already below the parent, so the node lands behind its last
            // descendant. With A and C at the top level, a child of A goes in at index 1 and C
            // moves from position 2 to 3, which is how later lines must count it.
            at = parentAt + 1;
            while (at < order.size() && IsWithin(order[at], parent))
                ++at;
        }
        order.insert(at, node);
        if (node->IsCategory()) {
            AddPlaceholder(node);
            // The placeholder follows its category directly, as it is the category's only child at
            // this point.
            order.insert(at + 1, AsLexNode(node->child(0)));
        }
    }
    // One sort at the end is enough, because parents are found through `order` and not through the
    // rows of the tree.
    SortTree();
}

// Swaps all children of a node for the terms of a reply; an empty reply leaves none. Each line
// becomes a direct child, whatever parent position it carries.
void TTreeGridFrame::ReplaceChildren(TLexTreeNode* node, const QStringList& reply) {
    const TLexTreeNode* selected = SelectedNode();
    // Has to be decided before the deletion, after which `selected` may point to a deleted node.
    const bool selectionGoes = selected && IsWithin(selected, node);
    const QList<QTreeWidgetItem*> old = node->takeChildren();
    qDeleteAll(old);
    // Qt may move the selection to a neighbouring row when the selected one is removed. Clearing
    // it keeps a term the user did not pick from being taken as the choice.
    if (selectionGoes) SetSelectedNode(nullptr);
    for (const QString& line : reply) {
        TLexTreeNode* child = NewNode(node, -1);
        FillNode(*child, ReadLexiconTerm(line));
        if (child->IsCategory()) AddPlaceholder(child);
    }
    SortTree();
}

void TTreeGridFrame::SortTree() {
    tv->sortItems(0, Qt::AscendingOrder);
    static_cast<TLexTreeView*>(tv)->FitColumn();
    tv->viewport()->update();
}

// Loads result lines in another field order, again with parents named by position. A null or empty
// set also switches the detail rows off. No placeholders are added here, so only the lines
// themselves take up positions.
void TTreeGridFrame::SetColumnTreeModel(const QStringList* ResultSet) {
    if (!ResultSet || ResultSet->isEmpty()) {
        ClearData();
        return;
    }
    ClearTree();
    QList<TLexTreeNode*> order;
    for (const QString& line : *ResultSet) {
        const TPieces f(line, u'^');
        // A line without a text gets no node and no position; parent numbers count only the lines
        // kept.
        if (f.Piece(2).isEmpty()) continue;
        bool numeric = false;
        // Text that is no number leaves `numeric` false, and the term goes to the top level.
        const int parentAt = f.Piece(9).toInt(&numeric) - 1;
        TLexTreeNode* parent =
            numeric && parentAt >= 0 && parentAt < order.size() ? order[parentAt] : nullptr;
        TLexTreeNode* node = NewNode(parent, -1);
        node->SetResultLine(line);
        node->SetVUID(f.Piece(1).toString());
        node->SetText(f.Piece(2).toString());
        node->SetCodeDescription(f.Piece(2).toString());
        node->SetTargetCode(f.Piece(3).toString());
        // The same field fills both the code's and the target code's internal number.
        node->SetCodeIEN(f.Piece(4).toString());
        node->SetTargetCodeIEN(f.Piece(4).toString());
        node->SetCodeSys(f.Piece(5).toString());
        node->SetCode(f.Piece(6).toString());
        node->SetTargetCodeSys(f.Piece(8).toString());
        // Stored counting from 0: a parent field of 3 is kept as "2". Without a number the index
        // stays empty.
        node->SetParentIndex(numeric ? QString::number(parentAt) : QString());
        qsizetype at = order.size();
        if (parent) {
            at = parentAt + 1;
            while (at < order.size() && IsWithin(order[at], parent))
                ++at;
        }
        order.insert(at, node);
    }
    SortTree();
    // Enabled first, because a disabled tree would refuse the focus.
    tv->setEnabled(true);
    tv->setFocus();
}

void TTreeGridFrame::tvChange() {
    // The rows are brought up to date before the signal, so a listener that reads or measures the
    // frame sees the new term.
    RefreshDetail();
    emit SelectionChanged();
}

void TTreeGridFrame::RefreshDetail() {
    // An empty value clears its memo, so no row goes on showing the previous term's value.
    if (const TLexTreeNode* node = SelectedNode()) {
        mmoDesc->SetValue(node->CodeDescription());
        mmoCode->SetValue(node->Code());
        mmoTargetCode->SetValue(node->TargetCode());
        // A node without a code system leaves the title as it stands, be it the one set by the
        // owner or the one from an earlier node.
        if (!node->CodeSys().isEmpty())
            pnlCodeSys->setText(node->CodeSys() + QStringLiteral(":  "));
        if (!node->TargetCodeSys().isEmpty())
            pnlTargetCodeSys->setText(node->TargetCodeSys() + QStringLiteral(":  "));
    } else {
        mmoDesc->SetValue(QString());
        mmoCode->SetValue(QString());
        mmoTargetCode->SetValue(QString());
    }
    // New values can wrap to a different number of lines, and new titles can shift the column, so
    // the rows are laid out again.
    LayoutHint();
}

// Stacks the rows with one common title column. Shown titles 80 and 60 wide with a horizontal
// space of 8 give a column of 88, so a panel 500 wide leaves 412 for the memos. Hidden rows do not
// count towards the column.
void TTreeGridFrame::LayoutHint() {
    const TRow rows[] = {{pnlDesc, pnlDescText, mmoDesc, fShowDesc},
                         {pnlCode, pnlCodeSys, mmoCode, fShowCode},
                         {pnlTarget, pnlTargetCodeSys, mmoTargetCode, fShowTargetCode}};
    int titleWidth = 0;
    bool anyShown = false;
    for (const TRow& row : rows) {
        if (!row.Shown) continue;
        anyShown = true;
        titleWidth = std::max(titleWidth, TextWidthPixels(row.Title->font(), row.Title->text()));
    }
    if (anyShown) titleWidth += fHorizPanelSpace;
    const int width = pnlHint->width();
    // At least 1, so a panel narrower than its titles still gives the wrapping a positive width.
    const int memoWidth = std::max(1, width - titleWidth);
    int y = 1;
    for (const TRow& row : rows) {
        // A hidden row keeps a height of 1. With a single row of 53 shown, the panel becomes 1 +
        // 53 + 1 + 1 = 56 high.
        int height = 1;
        if (row.Shown) {
            const QString& value = row.Memo->Value();
            const QStringList lines = WrapToWidth(value, memoWidth, QFontMetrics(row.Memo->font()),
                                                  WrapBreakAfter, WrapBreakBefore);
            // An empty value still takes one line, so a shown row does not collapse when the
            // selection is cleared.
            const int count = std::max<int>(1, int(lines.size()));
            const int lineHeight = TextHeightPixels(font(), value);
            // The space goes between lines only: three lines of 15 with a space of 4 make 45 + 8 =
            // 53.
            height = count * lineHeight + (count - 1) * fVertPanelSpace;
            row.Memo->ShowLines(lines);
        }
        row.Panel->setGeometry(0, y, width, height);
        row.Title->setGeometry(0, 0, titleWidth, height);
        row.Memo->setGeometry(titleWidth, 0, memoWidth, height);
        row.Title->setVisible(row.Shown);
        row.Memo->setVisible(row.Shown);
        y += height;
    }
    // This resizes the panel and so comes back to eventFilter, which ignores changes of height
    // alone; otherwise the layout would trigger itself.
    pnlHint->setFixedHeight(y);
}

void TTreeGridFrame::pnlTopResize() {
    LayoutHint();
}

void TTreeGridFrame::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // Title widths and line heights are measured from the font, so the old geometry no longer
    // fits.
    if (event->type() == QEvent::FontChange) LayoutHint();
}

bool TTreeGridFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == pnlTop) pnlTopResize();
        // The rows follow the hint panel's width; its height is the layout's own result.
        if (watched == pnlHint &&
            static_cast<QResizeEvent*>(event)->oldSize().width() != pnlHint->width())
            LayoutHint();
    }
    // The resize is only observed; the panel still receives the event.
    return QFrame::eventFilter(watched, event);
}
