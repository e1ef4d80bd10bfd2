/*
 * Routes the line edit's key and focus events to the combo box. A key press goes to the combo box
 * instead of QLineEdit and returns through BaseKeyPress if it is to edit the text; releases and
 * focus changes are handled by QLineEdit first. With FCombo null the edit behaves as a plain line
 * edit. Focus changes also repaint the parent, because the frame's focus rectangle depends on
 * them.
 */
#include "kxcomboedit.h"

#include "kxcombobox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTimer>

TKXComboEdit::TKXComboEdit(TKXComboBox* combo, QWidget* parent)
    : QLineEdit(parent)
    , FCombo(combo) {
    setObjectName(QStringLiteral("Edit"));
}

bool TKXComboEdit::event(QEvent* event) {
    // Tab moves the focus before keyPressEvent would see it; the combo box hears it first.
    if (event->type() == QEvent::KeyPress && FCombo) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Tab arrives as Backtab, so both are tested.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) FCombo->TabKeyDown(key);
    }
    return QLineEdit::event(event);
}

void TKXComboEdit::keyPressEvent(QKeyEvent* event) {
    if (FCombo)
        FCombo->EditKeyPress(event);
    else
        QLineEdit::keyPressEvent(event);
}

void TKXComboEdit::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    if (FCombo) FCombo->EditKeyRelease(event);
}

void TKXComboEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // After the focus change settles, so a click placing the caret does not undo it.
    QTimer::singleShot(0, this, [this] {
        // By the time this runs the focus may have moved on or the combo box may have detached
        // itself, so both are checked again. Passing the edit as context cancels the call if the
        // edit is destroyed.
        if (!hasFocus() || !FCombo) return;
        if (FCombo->AutoSelect())
            selectAll();
        else if (FCombo->CheckBoxes())
            deselect();
    });
    if (parentWidget()) parentWidget()->update();
}

void TKXComboEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (parentWidget()) parentWidget()->update();
    if (FCombo) FCombo->EditExit();
}

TKXComboPanelEdit::TKXComboPanelEdit(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("PanelEdit"));
    SetFramed(false);
}

void TKXComboPanelEdit::SetFramed(bool framed) {
    FFramed = framed;
    setFrameStyle(framed ? QFrame::Panel | QFrame::Raised : QFrame::NoFrame);
    setLineWidth(1);
    update();
}

void TKXComboPanelEdit::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (!FFramed) return;
    // The frame keeps no pointer to the edit and looks it up among its children, so the edit must
    // be inside it for the rectangle to appear.
    const QWidget* edit = findChild<QLineEdit*>();
    if (!edit || !edit->hasFocus()) return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}
