#pragma once
// TKeyFilter: refuses the characters a field's rule does not accept. Installed on a line edit, it
// asks the rule with the field's text and selection for every typed character and for backspace;
// keys without a character (arrows, Tab, Delete) and shortcuts pass untouched.

#include "numerickeys.h"

#include <QObject>
#include <functional>

class QLineEdit;

class TKeyFilter : public QObject {
public:
    using TRule = std::function<bool(const TKeyTarget&, QChar)>;

    // Filters `edit` with `rule`; the filter belongs to the edit. `keysFrom` is the control that
    // receives the keys for the edit, when that is another one (an editable combo box).
    static void Install(QLineEdit& edit, TRule rule, QObject* keysFrom = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TKeyFilter(QLineEdit& edit, TRule rule, QObject* keysFrom);

    QLineEdit& FEdit;
    QObject* FKeysFrom;
    TRule FRule;
};
