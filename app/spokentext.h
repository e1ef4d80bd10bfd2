#pragma once
// Speech for screen readers: the texts are given to the widget as its accessible description
// and announced to assistive technology as a description change, one text after another.
// Everything said is also kept in a log that tests read and clear. User-interface thread only.

#include <QStringList>

class QWidget;

class TSpokenText {
public:
    static void Say(QWidget* widget, const QStringList& texts);
    static const QStringList& Log();
    static void ClearLog();
};
