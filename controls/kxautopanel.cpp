/*
 * Scales child controls with the panel by storing each one's geometry as fractions of the client
 * size. RecordRatios fills the list and ApplyRatios multiplies it back out. The two are matched by
 * position alone, so both take their controls from ControlsInOrder, and the order of children must
 * not change between them.
 */
#include "kxautopanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QResizeEvent>
#include <cmath>

TKXAutoPanel::TKXAutoPanel(QWidget* parent)
    : QFrame(parent) {}

static void Walk(const QWidget* parent, QList<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // Child windows such as dialogs have their own screen position and are left out. Only
        // group boxes are descended into; children of other containers keep their own layout.
        if (!w || w->isWindow()) continue;
        out.append(w);
        if (qobject_cast<QGroupBox*>(w)) Walk(w, out);
    }
}

QList<QWidget*> TKXAutoPanel::ControlsInOrder() const {
    QList<QWidget*> out;
    Walk(this, out);
    return out;
}

void TKXAutoPanel::Loaded() {
    RecordRatios(contentsRect().size());
}

void TKXAutoPanel::RecordRatios(QSize client) {
    // FLoaded stays false here, so a later resize can still record.
    if (client.width() <= 0 || client.height() <= 0) return;
    FLoaded = true;
    FSizes.clear();
    const long double cw = client.width(), ch = client.height();
    // Group-box children are measured against the panel too, as the walk applies them.
    for (QWidget* w : ControlsInOrder())
        FSizes.emplace_back(w->x() / cw, w->y() / ch, w->width() / cw, w->height() / ch);
}

void TKXAutoPanel::ApplyRatios() {
    const QRect client = contentsRect();
    const long double cw = client.width(), ch = client.height();
    const QList<QWidget*> controls = ControlsInOrder();
    const size_t n = std::min<size_t>(FSizes.size(), size_t(controls.size()));
    for (size_t i = 0; i < n; ++i) {
        QWidget* w = controls[qsizetype(i)];
        const TSizeRatio& r = FSizes[i];
        // A control at x = 50 in a 200-pixel client has ratio 0.25 and lands at 75 when the client
        // is 300 wide. Working from the stored ratios, not the current geometry, keeps rounding
        // errors from adding up over many resizes.
        const int left = int(std::lround(double(r.CLeft * cw)));
        const int top = int(std::lround(double(r.CTop * ch)));
        if (qobject_cast<QLabel*>(w)) {
            w->move(left, top);
        } else {
            w->setGeometry(left, top, int(std::lround(double(r.CWidth * cw))),
                           int(std::lround(double(r.CHeight * ch))));
        }
    }
}

void TKXAutoPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (!FLoaded && event->oldSize().isValid()) {
        const QMargins m = contentsMargins();
        // The children still have their places from before this resize, so they are measured
        // against the old size less the frame margins.
        RecordRatios(event->oldSize().shrunkBy(m));
    }
    if (FLoaded) ApplyRatios();
}
