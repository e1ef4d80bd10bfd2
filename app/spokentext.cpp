/*
 * Say, Log and ClearLog share one list that lives in a function-local static for the whole
 * process.
 */
#include "spokentext.h"

#include <QAccessible>
#include <QWidget>

namespace {
QStringList& SpokenLog() {
    static QStringList log;
    return log;
}
} // namespace

void TSpokenText::Say(QWidget* widget, const QStringList& texts) {
    for (const QString& text : texts) {
        SpokenLog() << text;
        if (!widget) continue;
        // Set before the event, so a screen reader that then asks for the description finds the
        // new text.
        widget->setAccessibleDescription(text);
        QAccessibleEvent event(widget, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

const QStringList& TSpokenText::Log() {
    return SpokenLog();
}

void TSpokenText::ClearLog() {
    SpokenLog().clear();
}
