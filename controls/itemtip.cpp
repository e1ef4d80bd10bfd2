/*
 * Shows one shared, input-transparent window that repeats a list row at full width. The lists keep
 * it alive through a reference count: the first Acquire creates it and the last Release deletes
 * it. Show copies text, colours and tab stops out of the list, so painting works from the tip's
 * own fields and does not go back to the list.
 */
#include "itemtip.h"

#include "kxcolumns.h"
#include "kxlistbox.h"
#include "tabbedtext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace {
TItemTip* gTip = nullptr;
int gLists = 0;
} // namespace

TItemTip::TItemTip()
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("ItemTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // Filtering the application object lets the tip see keys sent to other widgets, so a
    // QApplication must exist before the first Acquire.
    qApp->installEventFilter(this);
}

void TItemTip::Acquire() {
    if (gLists++ == 0) gTip = new TItemTip();
}

void TItemTip::Release() {
    if (--gLists == 0) {
        delete gTip;
        gTip = nullptr;
    }
}

TItemTip* TItemTip::Instance() {
    return gTip;
}

void TItemTip::ListDestroyed(TKXListBox* list) {
    // A list that does not own the current tip leaves it alone, so destroying one list cannot hide
    // another's tip.
    if (FListBox == list) {
        QFrame::hide();
        FShowing = false;
        FListBox = nullptr;
    }
}

void TItemTip::Show(TKXListBox* list, int item, bool captureMouse, QPoint p) {
    Q_UNUSED(captureMouse) // Qt delivers leave events without a capture.
    if (!list || !list->isVisible()) return;
    FListBox = list;
    FListItem = item;
    FPoint = p;
    FSelected = item >= 0 && list->IsItemSelected(item);
    setFont(list->font());
    setCursor(list->cursor());
    const QPalette& pal = list->palette();
    FBack = FSelected ? pal.color(QPalette::Highlight) : list->ItemTipColor();
    FFore = FSelected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText);
    // The leading tab pairs with the extra first stop of 1 that TipTabStops puts ahead of the
    // list's own stops.
    FText = QStringLiteral("\t") + (item >= 0 ? list->DisplayText(item) : QString());
    const int avg = TKXColumns::AverageCharWidth(list->fontMetrics());
    FTabs = TKXColumns::TipTabStops(list->PixelTabs(), avg);

    int width = std::max(list->TipClientWidth(), TabbedText::Width(font(), FText, FTabs) + 4);
    int x = p.x();
    if (list->CheckBoxes()) {
        // The tip starts to the right of the check box, and is narrowed by the same amount so its
        // right edge stays put.
        width -= TKXListBox::CheckIndent;
        x += TKXListBox::CheckIndent;
    }
    QScreen* screen = QGuiApplication::screenAt(p);
    if (!screen) screen = list->screen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    // A tip wider than the screen starts at the left edge and runs off the right. Otherwise it
    // slides left just enough: on a 1920-pixel screen starting at 0, x = 1800 with width 300
    // becomes 1620. QRect::right() is the last pixel inside, hence the + 1.
    if (width >= work.width())
        x = work.left();
    else if (x + width > work.right() + 1)
        x = work.right() + 1 - width;
    setGeometry(x, p.y(), width, list->RowHeight());
    FShowing = true;
    QFrame::show();
    update();
}

void TItemTip::Hide() {
    if (!FShowing) return;
    FShowing = false;
    QFrame::hide();
}

bool TItemTip::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FShowing) Hide();
    // The key is not consumed; it still reaches the widget it was meant for.
    return QFrame::eventFilter(watched, event);
}

void TItemTip::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.fillRect(client, FBack);
    painter.setPen(FFore);
    const qreal y = client.top() + (client.height() - fontMetrics().height()) / 2;
    TabbedText::Draw(painter, QPointF(client.left(), y), FText, FTabs);
}
