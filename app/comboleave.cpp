#include "comboleave.h"

#include "kxcombobox.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class TComboLeaveFilter : public QObject {
public:
    TComboLeaveFilter(TKXComboBox& combo, std::function<void()> left)
        : QObject(&combo)
        , FCombo(combo)
        , FEdit(combo.Edit())
        , FLeft(std::move(left)) {
        FEdit->installEventFilter(this);
    }

protected:
    // Nothing of the box is touched here: a focus change also comes while the box is destroyed.
    // The check is queued on this filter, which goes with the box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FEdit && event->type() == QEvent::FocusOut)
            QTimer::singleShot(0, this, [this] {
                if (!FCombo.isVisible()) return;
                QWidget* now = QApplication::focusWidget();
                if (FCombo.DroppedDown() || (now && (now == &FCombo || FCombo.isAncestorOf(now))))
                    return;
                if (now && FCombo.DropPanel() && FCombo.DropPanel()->isAncestorOf(now)) return;
                FLeft();
            });
        return false;
    }

private:
    TKXComboBox& FCombo;
    QObject* FEdit;
    std::function<void()> FLeft;
};

} // namespace

void WhenComboLeft(TKXComboBox& combo, std::function<void()> left) {
    new TComboLeaveFilter(combo, std::move(left));
}
