/*
 * Turns a rule on a line edit's text into an event filter that swallows refused key presses before
 * the edit sees them.
 */
#include "keyfilter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

TKeyFilter::TKeyFilter(QLineEdit& edit, TRule rule, QObject* keysFrom)
    : QObject(&edit)
    , FEdit(edit)
    , FKeysFrom(keysFrom)
    , FRule(std::move(rule)) {
    edit.installEventFilter(this);
    // The second object hands over keys only; the rule still judges FEdit's text and selection.
    if (keysFrom) keysFrom->installEventFilter(this);
}

void TKeyFilter::Install(QLineEdit& edit, TRule rule, QObject* keysFrom) {
    new TKeyFilter(edit, std::move(rule), keysFrom);
}

// True swallows the key, so the rule's answer is negated. With "12" selected in "123", the rule
// gets start 0 and length 2.
bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if ((watched != &FEdit && watched != FKeysFrom) || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    if (text.size() != 1) return false;
    const QChar c = text.front();
    // Control characters other than backspace are shortcuts; Delete has no character to filter.
    if (c != NumericKeys::Backspace && (c.unicode() < 0x20 || c.unicode() == 0x7F)) return false;
    TKeyTarget target;
    target.Text = FEdit.text();
    if (FEdit.hasSelectedText()) {
        target.SelectionStart = FEdit.selectionStart();
        target.SelectionLength = int(FEdit.selectedText().size());
    } else {
        target.SelectionStart = FEdit.cursorPosition();
    }
    return !FRule(target, c);
}
