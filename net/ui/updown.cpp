/*
 * Couples two arrow buttons to a line edit. Clicks and the Up and Down keys caught by the event
 * filter both end in Step, which reads the edit and passes the new number to SetPosition to be
 * clamped, stored and written back. Text typed since the last step is therefore not yet in
 * Position().
 */
#include "updown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

TUpDown::TUpDown(QWidget* parent)
    : QWidget(parent) {
    const auto arrow = [this](Qt::ArrowType type, const QString& name, int delta) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        // Without focus of their own, the buttons leave the keyboard in the edit when clicked.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        return b;
    };
    FUp = arrow(Qt::UpArrow, QStringLiteral("btnUp"), 1);
    FDown = arrow(Qt::DownArrow, QStringLiteral("btnDown"), -1);
}

void TUpDown::SetAssociate(QLineEdit* edit) {
    // The former edit must lose the filter, or its keys would go on passing through this object.
    if (FAssociate) FAssociate->removeEventFilter(this);
    FAssociate = edit;
    if (FAssociate) FAssociate->installEventFilter(this);
}

void TUpDown::SetRange(int min, int max) {
    FMin = min;
    // std::clamp needs its lower bound not above its upper one, so SetRange(5, 3) becomes 5 to 5.
    FMax = std::max(min, max);
    SetPosition(FPosition);
}

void TUpDown::SetPosition(int position) {
    FPosition = std::clamp(position, FMin, FMax);
    if (FAssociate) FAssociate->setText(QString::number(FPosition));
}

void TUpDown::Step(int delta) {
    bool ok = false;
    const int typed = FAssociate ? FAssociate->text().trimmed().toInt(&ok) : 0;
    // Typed numbers are clamped before the step: in 0 to 100, "250" with Down gives 99, not 100.
    SetPosition((ok ? std::clamp(typed, FMin, FMax) : FPosition) + delta);
}

QSize TUpDown::sizeHint() const {
    const int h = FAssociate ? FAssociate->sizeHint().height() : fontMetrics().height() + 8;
    return {std::max(16, h * 2 / 3), h};
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FAssociate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TUpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int half = height() / 2;
    FUp->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: a height of 21 gives 10 and 11.
    FDown->setGeometry(0, half, width(), height() - half);
}
