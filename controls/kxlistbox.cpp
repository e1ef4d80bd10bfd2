/*
 * Shows delimited records in a list view and finds them by row, by identifier or by attached
 * reference. Text enters through FItems, which calls TranslateText for the display text, while a
 * row's reference and check state sit in the FModel record of the same index. While FLong is set
 * it holds the top row, so methods that move the view change FLong first and then call
 * SyncLongView. FLastItemIndex holds the last row set or reported, and ReportSelection compares
 * against it to decide whether the owner hears of a change. Column setters end in Rebuild, which
 * retranslates the records.
 */
#include "kxlistbox.h"

#include "itemtip.h"
#include "kxitemdelegate.h"
#include "kxlisterror.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>

TKXListBox::TKXListBox(QWidget* parent)
    : QListView(parent)
    , FModel(new TKXListModel(this)) {
    // The callback reads FColumns each time it runs, so new pieces or tabs show up only after the
    // text is translated again.
    FItems =
        std::make_unique<TKXStrings>(FModel, [this](const QString& s) { return TranslateText(s); });
    setModel(FModel);
    setItemDelegate(new TKXItemDelegate(this));
    setUniformItemSizes(true);
    setVerticalScrollMode(ScrollPerItem);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Moves must arrive with no button pressed, because ShowTipForMouse runs from mouseMoveEvent.
    setMouseTracking(true);
    // Paired with Release in the destructor, so each list holds the shared tip for its whole life.
    TItemTip::Acquire();
    connect(FModel, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { UpdateHidden(first, last); });
    // A tip on screen repeats its item's new text.
    connect(FModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                RefreshTip(first.row(), last.row());
            });
    // A tip stays where its item was; a finished scroll takes it away.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { HideTip(); });
    // The bar's value counts visible rows, so it is turned back into an item index by skipping
    // hidden ones. With row 1 hidden, a value of 2 passes rows 0 and 2 and stops at row 3. Changes
    // made while FSyncing is set are skipped, or they would be fed back into FLong.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!FLong || FSyncing) return;
        // Something other than the long list moved the view (a wheel, a click at the edge).
        int row = 0;
        for (int visible = 0; row < Count(); ++row) {
            if (isRowHidden(row)) continue;
            if (visible++ == value) break;
        }
        FLong->SetTop(row);
        FLong->SetScrollFromTop();
        if (FLongBar) FLongBar->setValue(FLong->ScrollPos());
    });
}

TKXListBox::~TKXListBox() {
    // Must come before Release, while this list still holds the shared tip, so that the tip can
    // drop its link to this list.
    if (TItemTip* tip = TItemTip::Instance()) tip->ListDestroyed(this);
    FItems->SetObserver(nullptr);
    // The label may belong to another parent, so it would not go away with the list. The QPointer
    // is null if that parent has already deleted it, and deleting null does nothing.
    delete FCaptionLabel.data();
    TItemTip::Release();
}

void TKXListBox::Clear() {
    FItems->Clear();
    // Without this, choosing the same index in the new contents would not count as a change in
    // ReportSelection.
    FLastItemIndex = -1;
    if (FLong) SyncLongView();
}

void TKXListBox::ClearTop() {
    if (FLong) {
        FLong->ClearTop();
        SyncLongView();
    } else {
        Clear();
    }
}

// The record is addressed by the index Add returns, not by Count() - 1, because a sorted list may
// place it elsewhere.
int TKXListBox::AddReference(const QString& s, const QVariant& AReference) {
    const int i = FItems->Add(s);
    FModel->Rec(i).Reference = AReference;
    return i;
}

void TKXListBox::InsertReference(int Index, const QString& s, const QVariant& AReference) {
    const int i = FItems->Insert(Index, s);
    FModel->Rec(i).Reference = AReference;
}

// Searches from the top, so among equal references the lowest row wins; -1 means none matched.
int TKXListBox::IndexOfReference(const QVariant& AReference) const {
    for (int i = 0; i < Count(); ++i)
        if (FModel->Rec(i).Reference == AReference) return i;
    return -1;
}

// A bad index throws here and in SetReferences, whereas DisplayText and GetIEN answer it with an
// empty string or 0.
QVariant TKXListBox::References(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EKXListError(QStringLiteral("List Index Out of Bounds"));
    return FModel->Rec(Index).Reference;
}

void TKXListBox::SetReferences(int Index, const QVariant& value) {
    if (Index < 0 || Index >= Count())
        throw EKXListError(QStringLiteral("List Index Out of Bounds"));
    FModel->Rec(Index).Reference = value;
}

QString TKXListBox::DisplayText(int Index) const {
    return Index >= 0 && Index < Count() ? FModel->Display(Index) : QString();
}

void TKXListBox::Rebuild() {
    FItems->Retranslate();
    viewport()->update();
    // A tip on screen repeats the new text.
    RefreshTip(0, Count() - 1);
}

// The tip is shared by all lists, so it is redrawn only if it is showing for this list and its
// item lies in first..last. The check against Count() covers a row that has since gone. An empty
// range such as 0 to -1 matches nothing.
void TKXListBox::RefreshTip(int first, int last) {
    TItemTip* tip = TItemTip::Instance();
    if (tip && tip->Showing() && tip->ListBox() == this && tip->ListItem() >= first &&
        tip->ListItem() <= last && tip->ListItem() < Count())
        tip->Show(this, tip->ListItem(), false, tip->Point());
}

void TKXListBox::SetPieces(const QString& value) {
    FColumns.SetPieces(value);
    Rebuild();
}

void TKXListBox::SetDelimiter(QChar value) {
    FColumns.SetDelimiter(value);
    // FLong keeps its own delimiter, which has to stay equal to the one in FColumns.
    if (FLong) FLong->Delimiter = value;
    Rebuild();
}

void TKXListBox::SetTabPositions(const QString& value) {
    FColumns.SetTabPositions(value);
    Rebuild();
}

void TKXListBox::SetTabPosInPixels(bool value) {
    FColumns.SetTabPosInPixels(value);
    Rebuild();
}

QList<int> TKXListBox::PixelTabs() const {
    return FColumns.PixelTabs(TKXColumns::AverageCharWidth(fontMetrics()));
}

void TKXListBox::SetItemHeight(int value) {
    if (value < 1) return;
    FItemHeight = value;
    UpdateRowHeights();
}

// With an item height of 13 and a 16-pixel font a row takes 16; with an item height of 20 it takes
// 20.
int TKXListBox::RowHeight() const {
    return std::max(FItemHeight, fontMetrics().height());
}

// Five rows of 16 pixels with a 1-pixel frame above and below, and no viewport margins, need 82.
int TKXListBox::HeightForRows(int rows) const {
    ensurePolished(); // the style sets the frame's width when it polishes the list
    // The frame is held as contents margins; the view may keep margins of its own.
    const QMargins contents = contentsMargins();
    const QMargins view = viewportMargins();
    return rows * RowHeight() + contents.top() + contents.bottom() + view.top() + view.bottom();
}

void TKXListBox::UpdateRowHeights() {
    scheduleDelayedItemsLayout();
    // Taller or shorter rows change how many fit, and FLong pages by that number.
    if (FLong) FLong->SetPageSize(VisibleRows());
}

// With multiple selection there is no single selected row, so the focused one is returned.
// Otherwise the selected row counts, which can differ from the focus because SetFocusIndex leaves
// the selection alone.
int TKXListBox::ItemIndex() const {
    if (FMultiSelect) return FocusIndex();
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool TKXListBox::IsItemSelected(int index) const {
    return selectionModel()->isRowSelected(index, QModelIndex());
}

int TKXListBox::FocusIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TKXListBox::SetFocusIndex(int index) {
    if (index < 0 || index >= Count())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(FModel->index(index), QItemSelectionModel::NoUpdate);
}

// An index out of range clears both selection and focus. FLastItemIndex is set along with the
// selection, so a row chosen by code does not make the next ReportSelection call OnChange.
void TKXListBox::SetItemIndex(int index) {
    if (index < 0 || index >= Count()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        FLastItemIndex = -1;
        return;
    }
    selectionModel()->setCurrentIndex(FModel->index(index), QItemSelectionModel::ClearAndSelect);
    FLastItemIndex = index;
    if (FLong) {
        FLong->SetPageSize(VisibleRows());
        // The view moves only if the row is off screen: with top 10 and 8 visible rows, 10 to 17
        // stay put and 18 becomes the new top.
        if (index < FLong->Top() || index >= FLong->Top() + VisibleRows()) FLong->SetTop(index);
        SyncLongView();
    } else {
        scrollTo(FModel->index(index));
    }
}

// Reads field 1 as a number, so "123^ABC" split at ^ gives 123. A bad index, text that is no
// number and a value too large for qint64 all give 0.
qint64 TKXListBox::GetIEN(int AnIndex) const {
    if (AnIndex < 0 || AnIndex >= Count()) return 0;
    bool ok = false;
    const qint64 v = TKXColumns::Piece(FItems->Get(AnIndex), Delimiter(), 1).toLongLong(&ok);
    return ok ? v : 0;
}

QString TKXListBox::ItemID() const {
    const int i = ItemIndex();
    return i < 0 ? QString() : TKXColumns::Piece(FItems->Get(i), Delimiter(), 1);
}

// Compares field 1 as text, so "07" does not match "7", though SelectByIEN treats both as 7. When
// nothing matches, the selection stays as it was.
int TKXListBox::SelectByID(const QString& AnID) {
    for (int i = 0; i < Count(); ++i)
        if (TKXColumns::Piece(FItems->Get(i), Delimiter(), 1) == AnID) {
            SetItemIndex(i);
            return i;
        }
    return -1;
}

int TKXListBox::SelectByIEN(qint64 AnIEN) {
    for (int i = 0; i < Count(); ++i)
        if (GetIEN(i) == AnIEN) {
            SetItemIndex(i);
            return i;
        }
    return -1;
}

// Looks first for a row where both identifier and text match, in a long list only among the first
// ShortCount() items. Failing that, a long list is reloaded at AnItem, and then the identifier
// alone decides.
int TKXListBox::SetExactByIEN(qint64 AnIEN, const QString& AnItem) {
    const int limit = FLong ? ShortCount() : Count();
    for (int i = 0; i < limit; ++i)
        if (GetIEN(i) == AnIEN && FModel->Display(i) == AnItem) {
            SetItemIndex(i);
            return i;
        }
    if (FLong) InitLongList(AnItem);
    return SelectByIEN(AnIEN);
}

// Keeps SelectIndex only if no second item starts with iText; otherwise it clears the selection
// and returns -1. Typing "SM" over "SMART" and "SMITH" is ambiguous. A long list checks just the
// next row, relying on matches standing side by side; other lists count matches and stop at two.
int TKXListBox::VerifyUnique(int SelectIndex, const QString& iText) {
    int result = SelectIndex;
    if (result >= 0 && result < Count()) {
        if (FLong) {
            const int next = result + 1;
            if (next < Count() && FModel->Display(next).startsWith(iText, Qt::CaseInsensitive))
                result = -1;
        } else {
            int matches = 0;
            for (int i = 0; i < Count() && matches < 2; ++i)
                if (FModel->Display(i).startsWith(iText, Qt::CaseInsensitive)) ++matches;
            if (matches > 1) result = -1;
        }
    } else {
        result = -1;
    }
    SetItemIndex(result);
    return result;
}

void TKXListBox::SetMultiSelect(bool value) {
    if (value && FLong) return; // a long list never selects several items
    FMultiSelect = value;
    // Check boxes and multiple selection exclude each other; SetCheckBoxes does the reverse.
    if (value) FCheckBoxes = false;
    setSelectionMode(value ? MultiSelection : SingleSelection);
    viewport()->update();
}

// Counts whole rows only, so 100 pixels at 16 a row gives 6. The minimum of 1 keeps a tiny
// viewport from yielding a page of zero.
int TKXListBox::VisibleRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

int TKXListBox::TopIndex() const {
    if (FLong) return FLong->Top();
    const QModelIndex top = indexAt(QPoint(1, 1));
    return top.isValid() ? top.row() : 0;
}

void TKXListBox::SetTopIndex(int index) {
    if (FLong) {
        FLong->SetTop(index);
        SyncLongView();
        return;
    }
    // The scroll bar's range comes from the layout, so a pending one must run first or setValue
    // would be clamped to the old range.
    executeDelayedItemsLayout();
    // The bar counts visible rows: with row 1 hidden, index 4 becomes value 3.
    int visual = 0;
    for (int i = 0; i < index && i < Count(); ++i)
        if (!isRowHidden(i)) ++visual;
    verticalScrollBar()->setValue(visual);
}

void TKXListBox::SetHideSelection(bool value) {
    FHideSelection = value;
    viewport()->update();
}

QColor TKXListBox::ItemTipColor() const {
    return FItemTipColor.isValid() ? FItemTipColor : palette().color(QPalette::Base);
}

int TKXListBox::TipClientWidth() const {
    return viewport()->width();
}

// Blanks or restores the tool tips of a form and its children, keyed by object name; unnamed
// widgets are left alone.
void TKXListBox::SetHintProperties(bool Restore, QWidget* MainForm) {
    if (!MainForm) return;
    QList<QWidget*> controls = MainForm->findChildren<QWidget*>();
    controls.prepend(MainForm);
    for (QWidget* w : controls) {
        const QString name = w->objectName();
        if (name.isEmpty()) continue;
        if (!Restore) {
            // Only the first text is saved, so a second call to blank the hints does not replace
            // it with an empty one.
            if (!FSavedHints.contains(name)) FSavedHints.insert(name, w->toolTip());
            w->setToolTip(QString());
        } else if (FSavedHints.contains(name)) {
            w->setToolTip(FSavedHints.value(name));
        }
    }
    if (Restore) FSavedHints.clear();
}

QString TKXListBox::Caption() const {
    return FCaptionLabel ? FCaptionLabel->text() : QString();
}

void TKXListBox::SetCaption(const QString& value) {
    // The label is made on first use, in the caption parent if one is set, and takes no room on
    // screen.
    if (!FCaptionLabel) {
        QWidget* holder = FCaptionParent ? FCaptionParent.data() : parentWidget();
        FCaptionLabel = new QLabel(holder);
        FCaptionLabel->setFixedSize(0, 0);
        FCaptionLabel->setBuddy(this);
        FCaptionLabel->show();
    }
    FCaptionLabel->setText(value);
    setAccessibleName(value);
}

void TKXListBox::SetBlackColorMode(bool Value) {
    FBlackColorMode = Value;
    viewport()->update();
}

bool TKXListBox::SupportsDynamicProperty(int PropertyID) const {
    return PropertyID == DynaPropCaption;
}

QString TKXListBox::GetDynamicProperty(int PropertyID) const {
    return PropertyID == DynaPropCaption ? Caption() : QString();
}

void TKXListBox::SetHost(IKXListHost* host, QWidget* captionParent) {
    FHost = host;
    FCaptionParent = captionParent;
    FRightClickSelect = false;
    if (FCaptionLabel && captionParent) FCaptionLabel->setParent(captionParent);
}

// Every character of FSynonymChars must occur, in any position: with "<>", "ABC <DEF>" is a
// synonym and "A<B" is not. An empty set gives false. OnSynonymCheck runs last and can overrule
// either answer.
bool TKXListBox::IsSynonym(int index) {
    const QString text = DisplayText(index);
    bool synonym = !FSynonymChars.isEmpty();
    for (QChar c : FSynonymChars)
        if (!text.contains(c)) synonym = false;
    if (OnSynonymCheck) OnSynonymCheck(this, text, synonym);
    return synonym;
}

void TKXListBox::SetHideSynonyms(bool value) {
    if (value == FHideSynonyms) return;
    if (value && !FLong)
        throw EKXListError(QStringLiteral("Hide Synonyms only allowed on Long Lists"));
    FHideSynonyms = value;
    if (value)
        UpdateHidden(0, Count() - 1);
    else
        for (int i = 0; i < Count(); ++i)
            setRowHidden(i, false);
}

// Also runs for newly inserted rows, so pages loaded later are filtered too. The range includes
// last and is cut off at Count().
void TKXListBox::UpdateHidden(int first, int last) {
    if (!FHideSynonyms) return;
    for (int i = first; i <= last && i < Count(); ++i)
        setRowHidden(i, IsSynonym(i));
}
