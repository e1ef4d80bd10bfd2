#include "firstpaint.h"

#include "timetrace.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Sees the paint events of every widget: a window paints as its widgets, each on its own.
class TFirstPaintFilter : public QObject {
public:
    explicit TFirstPaintFilter(QWidget& window)
        : QObject(qApp)
        , FWindow(&window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || !FWindow ||
            static_cast<QWidget*>(watched)->window() != FWindow)
            return false;
        qApp->removeEventFilter(this);
        // The repaint that began here ends with the picture put on the screen; the mark comes
        // once that is done.
        QTimer::singleShot(0, qApp, [] {
            TimeTrace::Mark("painted");
            TimeTrace::Flush();
        });
        deleteLater();
        return false;
    }

private:
    QPointer<QWidget> FWindow;
};

} // namespace

void MarkFirstPaint(QWidget& window) {
    if (!TimeTrace::Enabled()) return;
    qApp->installEventFilter(new TFirstPaintFilter(window));
}
