#include "pagescroller.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

TPageScroller::TPageScroller(QWidget* frame, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page itself is no stop on the way through the controls; focusing it focuses the frame.
    setFocusPolicy(Qt::NoFocus);
    setWidget(frame);
    setFocusProxy(frame);
    frame->installEventFilter(this);
    // The page shows the window's background, not the scroll area's base colour.
    viewport()->setAutoFillBackground(false);
    frame->setAutoFillBackground(false);
}

QSize TPageScroller::minimumSizeHint() const {
    const QWidget* frame = widget();
    if (!frame) return QScrollArea::minimumSizeHint();
    const QSize least = frame->minimumSizeHint().expandedTo(frame->minimumSize());
    const int bar = verticalScrollBar()->sizeHint().width();
    const int lines = fontMetrics().height() * MinimumLines;
    return {least.width() + bar + 2 * frameWidth(),
            std::min(least.height(), lines) + 2 * frameWidth()};
}

QSize TPageScroller::sizeHint() const {
    const QWidget* frame = widget();
    if (!frame) return QScrollArea::sizeHint();
    return frame->sizeHint().expandedTo(minimumSizeHint()) +
           QSize(2 * frameWidth(), 2 * frameWidth());
}

bool TPageScroller::eventFilter(QObject* watched, QEvent* event) {
    // A frame whose least size changed (a panel shown, a longer text) passes it on to the window.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
