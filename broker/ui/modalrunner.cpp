/*
 * Runs dialogs modally and, while a TModalScript is installed, lets it act in the user's place.
 * RunModal asks the script in gScript for an action before exec and gives it to a TShowWatcher,
 * which posts it when the dialog is shown. With no script installed RunModal is a plain exec.
 */
#include "modalrunner.h"

#include <QColorDialog>
#include <QDialog>
#include <QEvent>
#include <QFontDialog>
#include <QPointer>

namespace {

TModalScript* gScript = nullptr;

// Posts the scripted action once the dialog is on screen, so it runs inside the dialog's loop.
class TShowWatcher : public QObject {
public:
    TShowWatcher(QDialog& dialog, TModalScript::TAction action)
        : QObject(&dialog)
        , FAction(std::move(action)) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // FPosted keeps the action to one run, even when the dialog is hidden and shown again.
        if (event->type() == QEvent::Show && watched == parent() && !FPosted) {
            FPosted = true;
            QPointer<QDialog> dialog = static_cast<QDialog*>(watched);
            // Queued, because the show event arrives before exec has entered its loop.
            QMetaObject::invokeMethod(
                this,
                [dialog, action = FAction] {
                    if (!dialog) return;
                    if (action)
                        action(*dialog);
                    else
                        dialog->reject();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    TModalScript::TAction FAction;
    bool FPosted = false;
};

} // namespace

int RunModal(QDialog& dialog) {
    if (gScript) {
        // A scripted run needs the widget dialog, not the platform's own window.
        if (auto* c = qobject_cast<QColorDialog*>(&dialog))
            c->setOption(QColorDialog::DontUseNativeDialog);
        if (auto* f = qobject_cast<QFontDialog*>(&dialog))
            f->setOption(QFontDialog::DontUseNativeDialog);
        new TShowWatcher(dialog, gScript->Next(dialog));
    }
    return dialog.exec();
}

TModalScript::TModalScript(std::function<void(const QString&)> onMismatch)
    : FOnMismatch(std::move(onMismatch))
    , FPrevious(gScript) {
    gScript = this;
}

TModalScript::~TModalScript() {
    Verify();
    // Scripts nest like a stack, so they must be destroyed in the reverse order of their creation.
    gScript = FPrevious;
}

TModalScript& TModalScript::Expect(const QString& className, TAction action) {
    FQueue.append({className, std::move(action)});
    return *this;
}

void TModalScript::Verify() {
    for (const TExpected& e : FQueue)
        FOnMismatch(QStringLiteral("Expected dialog %1 was never shown").arg(e.ClassName));
    FQueue.clear();
}

TModalScript::TAction TModalScript::Next(QDialog& dialog) {
    const QString name = QString::fromLatin1(dialog.metaObject()->className());
    FShown << name;
    // A mismatch leaves the queue as it is: with A and B queued, showing B is reported and gets no
    // action, so the watcher rejects it, and A is still the next one expected.
    if (FQueue.isEmpty() || FQueue.first().ClassName != name) {
        FOnMismatch(QStringLiteral("Unexpected dialog %1 \"%2\"%3")
                        .arg(name, dialog.windowTitle(),
                             FQueue.isEmpty()
                                 ? QString()
                                 : QStringLiteral(", expected %1").arg(FQueue.first().ClassName)));
        return {};
    }
    return FQueue.takeFirst().Action;
}
