#pragma once
// Every modal dialog of the broker runs through RunModal, so a test can drive it without
// timers: a `TModalScript` queues one action per expected dialog; when a dialog is shown, the
// next action is posted to that dialog's own event loop and runs with the dialog. A dialog for
// which nothing was queued is reported and rejected, and an action never used is reported when
// the script ends.
//
// User-interface thread only. The script is not owned by the runner and must outlive the
// dialogs it drives.

#include <QList>
#include <QString>
#include <functional>

class QDialog;

// Shows `dialog` modally (exec) and returns its result.
int RunModal(QDialog& dialog);

class TModalScript {
public:
    using TAction = std::function<void(QDialog&)>;

    // Installs the script until it is destroyed; `onMismatch` gets one readable line per fault.
    explicit TModalScript(std::function<void(const QString&)> onMismatch);
    ~TModalScript();
    TModalScript(const TModalScript&) = delete;
    TModalScript& operator=(const TModalScript&) = delete;

    // The next dialog shown must be of class `className` (its metaObject()->className()); the
    // action then runs with it, and may close it or leave it open for input.
    TModalScript& Expect(const QString& className, TAction action);

    // Reports the actions still queued and forgets them (the destructor does it too).
    void Verify();
    qsizetype Pending() const { return FQueue.size(); }
    // Class names of the dialogs shown, in order.
    const QList<QString>& Shown() const { return FShown; }

    // Used by RunModal: the action for `dialog`, or none after reporting it.
    TAction Next(QDialog& dialog);

private:
    struct TExpected {
        QString ClassName;
        TAction Action;
    };
    std::function<void(const QString&)> FOnMismatch;
    TModalScript* FPrevious = nullptr;
    QList<TExpected> FQueue;
    QList<QString> FShown;
};
