// TKXListBox: the long list (its own scroll bar, requests to the owner) and the combo box's
// search, which may restart a long list.
#include "kxlistbox.h"

#include <QScrollBar>
#include <QStyle>

// Switches paging on or off. Going long makes a new TKXLongList the observer of FItems and puts a
// separate scroll bar in the box; going back undoes both. A call with the current state returns
// early, so the pages and the top index survive it.
void TKXListBox::SetLongList(bool value) {
    if (value == LongList()) return;
    if (value) {
        SetMultiSelect(false);
        FLong = std::make_unique<TKXLongList>(
            *FItems, [this](const QString& s) { return TranslateText(s); });
        // Set before the pager starts to observe: with 5 items present the water mark is 5, rows 0
        // to 4 are the short list, and pages begin at row 5.
        FLong->SetShortCount(Count());
        FLong->LookupPiece = FLookupPiece;
        FLong->CaseChanged = FCaseChanged;
        FLong->Delimiter = Delimiter();
        FLong->IsHidden = [this](int row) { return isRowHidden(row); };
        FLong->NeedData = [this](const QString& start, int direction, int insertAt) {
            // Painting is held back while the owner inserts rows one by one, so a half-filled page
            // is not drawn.
            viewport()->setUpdatesEnabled(false);
            if (OnNeedData) OnNeedData(this, start, direction, insertAt);
            viewport()->setUpdatesEnabled(true);
        };
        FItems->SetObserver(FLong.get());
        FLongBar = new QScrollBar(Qt::Vertical, this);
        FLongBar->setObjectName(QStringLiteral("LongListScrollBar"));
        FLongBar->setRange(0, 100);
        FLongBar->setPageStep(10);
        FLongBar->setFocusPolicy(Qt::NoFocus);
        connect(FLongBar, &QScrollBar::actionTriggered, this, &TKXListBox::LongBarAction);
        connect(FLongBar, &QScrollBar::sliderReleased, this, [this] {
            FLong->SetPageSize(VisibleRows());
            FLong->ThumbTo(FLongBar->sliderPosition());
            SyncLongView();
        });
        // The view's own bar is hidden but still does the scrolling: SyncLongView sets its value,
        // while FLongBar shows only a position from 0 to 100.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoScroll(false);
        PlaceLongBar();
        FLongBar->show();
    } else {
        SetHideSynonyms(false);
        // FItems holds a plain pointer to its observer, so it must let go before the pager is
        // destroyed.
        FItems->SetObserver(nullptr);
        FLong.reset();
        delete FLongBar;
        FLongBar = nullptr;
        setViewportMargins(0, 0, 0, 0);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setAutoScroll(true);
    }
}

void TKXListBox::PlaceLongBar() {
    if (!FLongBar) return;
    const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    setViewportMargins(0, 0, w, 0);
    const QRect inner = contentsRect();
    // QRect::right() is the last pixel inside, hence the + 1: with left 0, width 200 and w 16 the
    // bar starts at 184 and covers 184 to 199.
    FLongBar->setGeometry(inner.right() - w + 1, inner.top(), w, inner.height());
}

void TKXListBox::SetLookupPiece(int value) {
    // Kept in the box as well, so that a list turned long later starts with the same value.
    FLookupPiece = value;
    if (FLong) FLong->LookupPiece = value;
}

void TKXListBox::SetCaseChanged(bool value) {
    FCaseChanged = value;
    if (FLong) FLong->CaseChanged = value;
}

void TKXListBox::InitLongList(const QString& S) {
    if (!FLong) return;
    // The page size goes first because the pager limits its top index by it.
    FLong->SetPageSize(VisibleRows());
    FLong->InitLongList(S);
    SyncLongView();
}

void TKXListBox::ForDataUse(const QStringList& Strings) {
    if (!FLong) {
        FItems->AddStrings(Strings);
        return;
    }
    FLong->ForDataUse(Strings);
    // An answer given inside NeedData arrives before the request has settled the top index, and
    // the method that started the request syncs afterwards. A later answer has to sync here.
    if (!FLong->InRequest()) SyncLongView();
}

void TKXListBox::InsertSeparator() {
    if (FLong) {
        FLong->InsertSeparator();
    } else if (Count() > 0) {
        FItems->Add(QStringLiteral("^") + QString(76, u'_'));
        FItems->Add(QStringLiteral("^ "));
    }
}

void TKXListBox::SyncLongView() {
    if (!FLong) return;
    FSyncing = true;
    // Pending layout must run first: the bar's range has to cover the new rows, or setValue would
    // cut the position to the old range.
    executeDelayedItemsLayout();
    int visual = 0;
    const int top = FLong->Top();
    // The bar counts only rows that are shown: a top of 10 with rows 3 and 4 hidden gives 8.
    if (FHideSynonyms) {
        for (int i = 0; i < top && i < Count(); ++i)
            if (!isRowHidden(i)) ++visual;
    } else {
        visual = top;
    }
    verticalScrollBar()->setValue(visual);
    if (FLongBar) FLongBar->setValue(FLong->ScrollPos());
    FSyncing = false;
    viewport()->update();
}

void TKXListBox::LongBarAction(int action) {
    HideTip();
    FLong->SetPageSize(VisibleRows());
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        FLong->LineDown();
        break;
    case QAbstractSlider::SliderSingleStepSub:
        FLong->LineUp();
        break;
    case QAbstractSlider::SliderPageStepAdd:
        FLong->PageDown();
        break;
    case QAbstractSlider::SliderPageStepSub:
        FLong->PageUp();
        break;
    case QAbstractSlider::SliderToMinimum:
        FLong->ThumbTo(0);
        break;
    case QAbstractSlider::SliderToMaximum:
        FLong->ThumbTo(100);
        break;
    default:
        return; // dragging: the list restarts when the thumb is released
    }
    // Qt emits actionTriggered before it turns the slider position into the value, so setting the
    // position here replaces Qt's own step with the pager's result.
    FLongBar->setSliderPosition(FLong->ScrollPos());
    SyncLongView();
}

int TKXListBox::FindAndSelect(const QString& text) {
    int found = -1;
    if (!FLong) {
        found = FModel->FindPrefix(text);
        SetItemIndex(found);
        if (found >= 0) SetTopIndex(found);
        return found;
    }
    FLong->SetPageSize(VisibleRows());
    const int mark = FLong->ShortCount();
    if (FLong->ScrollPos() == 0) {
        found = FModel->FindPrefix(text);
        // A hit at or past the mark is dropped here, so long items go through the range test
        // below.
        if (found >= mark) found = -1;
    }
    if (found < 0 && !text.isEmpty()) {
        const bool longItems = Count() > mark;
        // No request is needed if the text lies between the first and last loaded long items: with
        // CAR to CON loaded, CHE is inside, but DEF restarts the list.
        const bool inside =
            longItems && QString::compare(text, FModel->Display(mark), Qt::CaseInsensitive) >= 0 &&
            QString::compare(text, FModel->Display(Count() - 1), Qt::CaseInsensitive) <= 0;
        if (!inside)
            FLong->Request(TKXLongList::JustBefore(FCaseChanged ? text.toUpper() : text), 0);
        // Searches only what is loaded by now; if the owner answers later, this gives -1 and the
        // selection is cleared.
        found = FModel->FindPrefix(text, FLong->ShortCount());
    }
    SetItemIndex(found);
    if (found >= 0) {
        // SetTop stops at the last full page, so a hit near the end appears lower down on the
        // page.
        FLong->SetTop(found);
        FLong->SetScrollFromTop();
    }
    SyncLongView();
    return found;
}
