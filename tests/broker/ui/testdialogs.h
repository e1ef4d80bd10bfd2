#pragma once
// Scripted modal dialogs for the broker's dialog tests: every dialog a test did not expect, or
// an expected one that never came, fails the running test. Helpers type into and click the
// named controls of the dialog an action runs with.

#include "messagebox.h"
#include "modalrunner.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Fails the running test with a readable line.
inline void FailTest(const QString& message) {
    ADD_FAILURE() << message.toStdString();
}

// The message boxes a test expects (TMessageBoxScript cannot be derived from).

class TTestDialogs : public TModalScript {
public:
    TTestDialogs()
        : TModalScript([](const QString& m) { ADD_FAILURE() << m.toStdString(); }) {}
};

namespace DialogInput {

template <class T> T* Find(QWidget& dialog, const char* name) {
    T* w = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no control " << name << " in " << dialog.metaObject()->className();
    return w;
}

// Types into a named box as the user would (focus first, then the keys).
inline void Type(QWidget& dialog, const char* name, const QString& text) {
    if (auto* e = Find<QLineEdit>(dialog, name)) {
        e->setFocus();
        QTest::keyClicks(e, text);
    }
}

inline void Click(QWidget& dialog, const char* name) {
    if (auto* b = Find<QAbstractButton>(dialog, name)) QTest::mouseClick(b, Qt::LeftButton);
}

inline QString Text(QWidget& dialog, const char* name) {
    auto* e = Find<QLineEdit>(dialog, name);
    return e ? e->text() : QString();
}

} // namespace DialogInput
