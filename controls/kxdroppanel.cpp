/*
 * Shows a list window that leaves the keyboard focus where it is, and reports mouse presses that
 * fall outside it. An application-wide event filter is active only between showEvent and
 * hideEvent. Neither class opens or closes anything itself: the panel and the arrow button only
 * invoke callbacks.
 */
#include "kxdroppanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

// Focus must stay in the combo box's edit, since losing it runs EditExit, which closes the list.
// The window flags, the show attribute and the buttons' focus policy all serve this.
TKXDropPanel::TKXDropPanel()
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("DropPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    FOk = new QPushButton(QStringLiteral("OK"), this);
    FOk->setObjectName(QStringLiteral("btnOK"));
    FCancel = new QPushButton(QStringLiteral("Cancel"), this);
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton* b : {FOk, FCancel}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->hide();
    }
}

void TKXDropPanel::SetButtonsVisible(bool visible) {
    FOk->setVisible(visible);
    FCancel->setVisible(visible);
}

void TKXDropPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    qApp->installEventFilter(this);
}

void TKXDropPanel::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool TKXDropPanel::eventFilter(QObject* watched, QEvent* event) {
    // The filter also sees events for objects that are not widgets, such as window handles; the
    // type test skips them and makes the cast below valid.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // The owner counts as inside so that a press on its drop button is left to that button and
        // does not first close the list.
        const bool inside =
            w == this || isAncestorOf(w) || (Owner && (w == Owner || Owner->isAncestorOf(w)));
        if (!inside && OnOutsidePress) OnOutsidePress();
    }
    return QFrame::eventFilter(watched, event);
}

TKXDropButton::TKXDropButton(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("DropButton"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TKXDropButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption opt;
    opt.initFrom(this);
    if (BlackColorMode) {
        painter.fillRect(rect(), Qt::black);
        opt.palette.setColor(QPalette::ButtonText, isEnabled() ? Qt::white : Qt::darkGray);
        opt.palette.setColor(QPalette::WindowText, isEnabled() ? Qt::white : Qt::darkGray);
    }
    // A 13 by 21 button gives a side of 11, placed at x 1 and y 5.
    const int side = std::min(width(), height()) - 2;
    opt.rect = QRect((width() - side) / 2, (height() - side) / 2, side, side);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &painter, this);
}

void TKXDropButton::mousePressEvent(QMouseEvent* event) {
    // Accepted for every mouse button, so the press does not travel on to the parent widget.
    event->accept();
    if (event->button() == Qt::LeftButton && OnPress) OnPress();
}

void TKXDropButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && OnRelease) OnRelease();
}
