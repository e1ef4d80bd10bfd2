// TKXListBox: check boxes, keys, mouse and item tips.
#include "itemtip.h"
#include "kxlistbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

Qt::CheckState TKXListBox::CheckedState(int Index) const {
    return Index >= 0 && Index < Count() ? FModel->Rec(Index).CheckedState : Qt::Unchecked;
}

// Does nothing for a bad index or an unchanged state, so callbacks hear only real changes,
// including those made by code. The state is stored before they run, so they read the new value.
void TKXListBox::SetCheckedState(int Index, Qt::CheckState value) {
    if (Index < 0 || Index >= Count() || FModel->Rec(Index).CheckedState == value) return;
    FModel->Rec(Index).CheckedState = value;
    FModel->RowChanged(Index);
    if (OnClickCheck) OnClickCheck(this, Index);
    if (FHost) FHost->ListCheckChanged(Index);
}

// Two-state boxes flip, and a grayed one becomes checked. With FAllowGrayed the cycle is
// unchecked, grayed, checked, unchecked.
void TKXListBox::ToggleCheck(int Index) {
    const Qt::CheckState s = CheckedState(Index);
    Qt::CheckState next = s == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    if (FAllowGrayed)
        next = s == Qt::Unchecked          ? Qt::PartiallyChecked
               : s == Qt::PartiallyChecked ? Qt::Checked
                                           : Qt::Unchecked;
    SetCheckedState(Index, next);
}

// Gives one character per row in row order, so checked, unchecked, grayed reads "102".
QString TKXListBox::CheckedString() const {
    QString out;
    out.reserve(Count());
    for (int i = 0; i < Count(); ++i) {
        const Qt::CheckState s = FModel->Rec(i).CheckedState;
        out += s == Qt::Checked ? u'1' : s == Qt::PartiallyChecked ? u'2' : u'0';
    }
    return out;
}

// Rows beyond the end of the string are unchecked: "12" on four rows gives checked, grayed,
// unchecked, unchecked. Each row goes through SetCheckedState, so every row that changes is
// reported separately.
void TKXListBox::SetCheckedString(const QString& value) {
    for (int i = 0; i < Count(); ++i) {
        const QChar c = i < value.size() ? value[i] : QChar(u'0');
        SetCheckedState(i, c == u'1'   ? Qt::Checked
                           : c == u'2' ? Qt::PartiallyChecked
                                       : Qt::Unchecked);
    }
}

void TKXListBox::SetCheckBoxes(bool value) {
    FCheckBoxes = value;
    // Mirrors SetMultiSelect, which turns check boxes off.
    if (value && FMultiSelect) {
        FMultiSelect = false;
        setSelectionMode(SingleSelection);
    }
    viewport()->update();
}

void TKXListBox::SetFlatCheckBoxes(bool value) {
    FFlatCheckBoxes = value;
    viewport()->update();
}

// The box is a square centred in the row's height, at most 13 pixels wide. A row of 20 gives side
// 13 and an offset of 3 from the top; a row of 13 gives side 11 and an offset of 1. Right-to-left
// layouts place it at the right edge.
QRect TKXListBox::CheckBoxRect(const QRect& row) const {
    const int side = std::min(CheckIndent - 2, row.height() - 2);
    const int x = layoutDirection() == Qt::RightToLeft ? row.right() - TextMargin - CheckIndent + 1
                                                       : row.left() + TextMargin;
    return QRect(x, row.top() + (row.height() - side) / 2, side, side);
}

// Moves n visible rows from a starting row, down if n is positive and up if negative, without
// counting hidden rows. With row 2 hidden, one step down from 1 lands on 3. The start may lie just
// outside the list, as -1 or Count(), which is how Home and End find the first and last visible
// rows. An empty list gives 0.
int TKXListBox::StepVisible(int from, int n) const {
    int i = from;
    const int dir = n < 0 ? -1 : 1;
    for (int left = std::abs(n); left > 0;) {
        const int next = i + dir;
        if (next < 0 || next >= Count()) break;
        i = next;
        if (!isRowHidden(i)) --left;
    }
    return std::clamp(i, 0, std::max(0, Count() - 1));
}

void TKXListBox::NavigationKey(int key) {
    if (Count() == 0) return;
    // One row of overlap stays in sight: with 8 visible rows a page moves the focus by 7.
    const int page = std::max(1, VisibleRows() - 1);
    if (FLong) FLong->SetPageSize(VisibleRows());
    int f = FocusIndex();
    switch (key) {
    case Qt::Key_Home:
        // The long list is moved before the row is chosen, because its loaded items, and so
        // Count(), may differ afterwards. End follows the same order.
        if (FLong) FLong->ThumbTo(0);
        f = StepVisible(-1, 1);
        break;
    case Qt::Key_End:
        if (FLong) FLong->ThumbTo(100);
        f = StepVisible(Count(), -1);
        break;
    case Qt::Key_PageUp:
        f = StepVisible(f, -page);
        break;
    case Qt::Key_PageDown:
        f = StepVisible(f, page);
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        f = StepVisible(f, -1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        f = StepVisible(f, 1);
        break;
    default:
        return;
    }
    if (FLong) {
        // Takes the index back from MakeVisible, so everything below works with the row it
        // reports.
        f = FLong->MakeVisible(f);
        SyncLongView();
    } else {
        scrollTo(FModel->index(f));
    }
    // The selection follows the focus here, and OnChange may run. With multiple selection, or when
    // the list hides its selection and lacks the focus, only the focus moves and nothing is
    // reported.
    if ((hasFocus() || !FHideSelection) && !FMultiSelect) {
        selectionModel()->setCurrentIndex(FModel->index(f), QItemSelectionModel::ClearAndSelect);
        ReportSelection(false);
    } else {
        SetFocusIndex(f);
    }
    AfterFocusMove();
}

// With no focused row, a list with check boxes or multiple selection starts at row 0, and others
// do nothing. Multiple selection toggles the row instead of replacing the selection.
void TKXListBox::SelectFocused() {
    int f = FocusIndex();
    if (f < 0 && (FCheckBoxes || FMultiSelect) && Count() > 0) SetFocusIndex(f = 0);
    if (f < 0) return;
    if (FMultiSelect)
        selectionModel()->select(FModel->index(f), QItemSelectionModel::Toggle);
    else
        selectionModel()->setCurrentIndex(FModel->index(f), QItemSelectionModel::ClearAndSelect);
    ReportSelection(true);
}

// OnChange runs only when ItemIndex() differs from the last known row. The host is told whenever
// reportToHost is set, even for the same row, so choosing the current item again still reaches the
// combo box.
void TKXListBox::ReportSelection(bool reportToHost) {
    const int i = ItemIndex();
    if (i != FLastItemIndex) {
        // Stored before the callback, so a nested call from OnChange does not report the same row
        // twice.
        FLastItemIndex = i;
        if (!FHost && i >= 0 && !FMultiSelect) SetFocusIndex(i);
        if (OnChange) OnChange(this);
    }
    if (reportToHost && FHost) FHost->ListSelected();
}

void TKXListBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        NavigationKey(event->key());
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        SelectFocused();
        event->ignore(); // the dialog's default button still hears Enter
        return;
    case Qt::Key_Space:
        // Selecting comes first because ToggleCheck acts on ItemIndex(). In a check box list with
        // no focus yet, this selects row 0 and then toggles it.
        SelectFocused();
        if (FCheckBoxes && ItemIndex() >= 0) ToggleCheck(ItemIndex());
        event->accept();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

// ---- mouse

int TKXListBox::ItemAt(const QPoint& pos) const {
    const QModelIndex at = indexAt(pos);
    return at.isValid() ? at.row() : -1;
}

void TKXListBox::mousePressEvent(QMouseEvent* event) {
    HideTip();
    // Reset on each press, so that the release tells the host about this click and not an earlier
    // one.
    FCheckClicked = false;
    const QPoint pos = event->position().toPoint();
    const int i = ItemAt(pos);
    // Right clicks never reach QListView, so they leave its selection alone unless
    // FRightClickSelect is on and there is no host.
    if (event->button() == Qt::RightButton) {
        if (FRightClickSelect && !FHost) {
            SetItemIndex(i);
            ReportSelection(false);
        }
        event->accept();
        return;
    }
    // The base class selects the row first, so callbacks from ToggleCheck and ReportSelection
    // already see the new selection.
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || i < 0) return;
    if (FCheckBoxes) {
        // The area that toggles is wider than the drawn box and as tall as the row: with the row
        // starting at x = 0, positions up to 16 count. Right-to-left layouts use the same strip at
        // the right edge.
        const QRect row = visualRect(FModel->index(i));
        const bool inBox = layoutDirection() == Qt::RightToLeft
                               ? pos.x() > row.right() - TextMargin - CheckIndent
                               : pos.x() < row.left() + TextMargin + CheckIndent;
        if (FCheckEntireLine || inBox) {
            ToggleCheck(i);
            FCheckClicked = true;
        }
    }
    ReportSelection(true);
}

void TKXListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (!FHost) ReportSelection(false); // a drag may have moved the selection
    if (FHost && event->button() == Qt::LeftButton)
        FHost->ListMouseUp(ItemAt(event->position().toPoint()) >= 0, FCheckClicked);
}

void TKXListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click toggles a box like the first.
    mousePressEvent(event);
    // The press has already updated selection and check state, so the host hears of the double
    // click last.
    if (FHost && event->button() == Qt::LeftButton) FHost->ListDblClick();
}

void TKXListBox::mouseMoveEvent(QMouseEvent* event) {
    QListView::mouseMoveEvent(event);
    ShowTipForMouse(event->position().toPoint());
    if (FHost) FHost->ListMouseMoved();
}

void TKXListBox::leaveEvent(QEvent* event) {
    QListView::leaveEvent(event);
    HideTip();
}

void TKXListBox::wheelEvent(QWheelEvent* event) {
    HideTip();
    if (!FLong) {
        QListView::wheelEvent(event);
        return;
    }
    // A long list scrolls through FLong instead of the base class, line by line, and the view is
    // brought into step once at the end. A usual notch of 120 gives three steps; positive values
    // go up.
    FLong->SetPageSize(VisibleRows());
    const int steps = event->angleDelta().y() / 40; // three lines a notch
    for (int i = 0; i < std::abs(steps); ++i)
        steps > 0 ? FLong->LineUp() : FLong->LineDown();
    SyncLongView();
    event->accept();
}

// QListView's own handler is bypassed because it would make the first item current when none is.
void TKXListBox::focusInEvent(QFocusEvent* event) {
    // No item takes the focus just because the list did; the first key chooses one.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TKXListBox::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    HideTip();
}

void TKXListBox::resizeEvent(QResizeEvent* event) {
    // The base class must settle the viewport's size first, since VisibleRows divides its height
    // to get the page size.
    QListView::resizeEvent(event);
    PlaceLongBar();
    if (FLong) FLong->SetPageSize(VisibleRows());
}

void TKXListBox::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // RowHeight depends on the font, so a new one can change both the layout and the long list's
    // page.
    if (event->type() == QEvent::FontChange) UpdateRowHeights();
}

bool TKXListBox::viewportEvent(QEvent* event) {
    // A list with its own hint shows the item tip only once the hint is due.
    if (event->type() == QEvent::ToolTip && !toolTip().isEmpty() && FItemTipEnable) {
        // No real position equals this one, so the next mouse move is not mistaken for a repeat of
        // the last.
        FLastMouse = QPoint(-1, -1);
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        const int i = ItemAt(pos);
        TItemTip* tip = TItemTip::Instance();
        if (tip && i >= 0)
            tip->Show(this, i, true,
                      viewport()->mapToGlobal(visualRect(FModel->index(i)).topLeft()));
    }
    return QListView::viewportEvent(event);
}

// ---- item tips

void TKXListBox::HideTip() {
    // The tip is shared, so a list may hide it only while it belongs to that list.
    TItemTip* tip = TItemTip::Instance();
    if (tip && tip->ListBox() == this) tip->Hide();
}

// Shows the tip of the item under the mouse, or hides it when the mouse is off the items, the row
// is partly cut off, or another window is in front.
void TKXListBox::ShowTipForMouse(const QPoint& pos) {
    TItemTip* tip = TItemTip::Instance();
    if (!FItemTipEnable || !tip || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    const bool tipActive = tip->Showing() && tip->ListBox() == this;
    // A move reported at the same point does not bring a hidden tip back.
    if (pos == FLastMouse && !tipActive) return;
    FLastMouse = pos;
    // A list inside a combo box may sit in a window of its own, so both the caption parent's
    // window and the list's own count as being in front.
    QWidget* form = FCaptionParent ? FCaptionParent->window() : window();
    QWidget* front = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                       : QApplication::activeWindow();
    if (!viewport()->rect().contains(pos) || (front && front != form && front != window())) {
        HideTip();
        return;
    }
    if (!toolTip().isEmpty()) return; // waits for the hint (viewportEvent)
    const int i = ItemAt(pos);
    if (tipActive && i == tip->ListItem()) return;
    const QRect row = i >= 0 ? visualRect(FModel->index(i)) : QRect();
    if (i >= 0 && viewport()->rect().contains(row))
        tip->Show(this, i, true, viewport()->mapToGlobal(row.topLeft()));
    else
        HideTip();
}

void TKXListBox::ShowTipForFocus() {
    TItemTip* tip = TItemTip::Instance();
    if (!FItemTipEnable || !tip) return;
    // For a hosted list the focus usually sits in the caption parent or one of its children, so
    // those count as well.
    const bool active =
        hasFocus() || (FCaptionParent && FCaptionParent->hasFocus()) ||
        (FCaptionParent && FCaptionParent->isAncestorOf(QApplication::focusWidget()));
    // A closed drop-down list in its own window gets no tip. A host must come with a caption
    // parent, because its window is read here.
    if (!active || (FHost && !FHost->ListDroppedDown() && window() != FCaptionParent->window()))
        return;
    const int f = FocusIndex();
    // A tip needs a focused row that lies wholly inside the viewport; otherwise one left from the
    // previous row is hidden.
    const QRect row = f >= 0 ? visualRect(FModel->index(f)) : QRect();
    if (f >= 0 && viewport()->rect().contains(row))
        tip->Show(this, f, !FHost, viewport()->mapToGlobal(row.topLeft()));
    else
        HideTip();
}

void TKXListBox::AfterFocusMove() {
    if (FItemTipEnable) ShowTipForFocus();
}
