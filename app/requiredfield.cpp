/*
 * Colours fields and the INR panel, mostly through palettes, and puts the required mark on
 * captions.
 */
#include "requiredfield.h"

#include "kxcombobox.h"
#include "newpatientform.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>

namespace {

// A caption that already starts with the prefix comes back as it is, so marking twice adds no
// second mark.
QString Marked(const QString& caption) {
    return caption.startsWith(NewPatientForm::RequiredPrefix)
               ? caption
               : NewPatientForm::RequiredLabel(caption);
}

} // namespace

void PaintRequired(QWidget& field) {
    if (auto* combo = qobject_cast<TKXComboBox*>(&field)) {
        combo->SetColor(Qt::yellow);
        return;
    }
    QPalette p = field.palette();
    // Widgets draw their background from different roles, edits from Base and buttons from Button,
    // so all three are yellow; the black text roles keep it readable under a dark theme.
    p.setColor(QPalette::Base, Qt::yellow);
    p.setColor(QPalette::Button, Qt::yellow);
    p.setColor(QPalette::Window, Qt::yellow);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    field.setPalette(p);
    field.setAutoFillBackground(true);
}

void MarkRequiredLabel(QLabel& label) {
    label.setText(Marked(label.text()));
}

void MarkRequiredGroup(QGroupBox& group) {
    group.setTitle(Marked(group.title()));
}

void PaintPanel(QWidget& panel, bool inGoal) {
    // Money green with black text in goal, red with white text outside it.
    QPalette p = panel.palette();
    p.setColor(QPalette::Window, inGoal ? QColor(0xC0, 0xDC, 0xC0) : QColor(Qt::red));
    p.setColor(QPalette::WindowText, inGoal ? QColor(Qt::black) : QColor(Qt::white));
    panel.setPalette(p);
    panel.setAutoFillBackground(true);
    // Labels at any depth get the palette too, so one with colours of its own cannot keep them.
    for (QLabel* label : panel.findChildren<QLabel*>())
        label->setPalette(p);
}
