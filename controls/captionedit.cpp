/*
 * Keeps a caption in a label that is the edit's sibling rather than its child. SetCaption creates
 * the label when first needed, and changeEvent takes it along when the edit gets another parent.
 * The parent may delete the label first; the QPointer is then null.
 */
#include "captionedit.h"

#include <QEvent>
#include <QLabel>

TCaptionEdit::TCaptionEdit(QWidget* parent)
    : QLineEdit(parent) {}

// The label sits in our parent, not under us, so it is freed here explicitly.
TCaptionEdit::~TCaptionEdit() {
    // Does nothing if the parent has already destroyed the label.
    delete FCaptionComponent.data();
}

QString TCaptionEdit::Caption() const {
    return FCaptionComponent ? FCaptionComponent->text() : QString();
}

void TCaptionEdit::SetCaption(const QString& value) {
    if (!FCaptionComponent) {
        FCaptionComponent = new QLabel(parentWidget());
        FCaptionComponent->setObjectName(QStringLiteral("CaptionComponent"));
        FCaptionComponent->setFixedSize(0, 0);
        FCaptionComponent->setBuddy(this);
        PlaceCaption();
        FCaptionComponent->setVisible(true);
        FCaptionComponent->raise();
    }
    FCaptionComponent->setText(value);
    setAccessibleName(value);
}

void TCaptionEdit::PlaceCaption() {
    if (!FCaptionComponent) return;
    if (FCaptionComponent->parentWidget() != parentWidget()) {
        // setParent() hides a widget, so the label has to be shown again afterwards.
        FCaptionComponent->setParent(parentWidget());
        FCaptionComponent->setVisible(true);
    }
    // The position is taken at this moment; moving the edit later does not bring the label along.
    FCaptionComponent->move(pos());
}

void TCaptionEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ParentChange) PlaceCaption();
}

bool TCaptionEdit::SupportsDynamicProperty(int PropertyID) const {
    return PropertyID == DynaPropCaption;
}

QString TCaptionEdit::GetDynamicProperty(int PropertyID) const {
    return PropertyID == DynaPropCaption ? Caption() : QString();
}
