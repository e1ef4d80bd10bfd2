/*
 * Draws the logo in units of a hundredth of the tile's side, so one set of coordinates serves each
 * size. Both users go through PaintPellinorLogo: the icon by way of one transparent image per
 * size, the widget straight onto its own surface. The layers go back to front: tile, drop, goal
 * band, line, dots.
 */
#include "logowidget.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

void PaintPellinorLogo(QPainter& painter, const QRectF& bounds) {
    const qreal side = std::min(bounds.width(), bounds.height());
    // The largest square that fits, centred: bounds of 200 by 100 at the origin give side 100 and
    // a tile starting at x 50, y 0.
    const QRectF tile(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    // Pen, brush and render hint change below; the matching restore at the end gives the caller's
    // painter back as it came.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QLinearGradient background(tile.topLeft(), tile.bottomRight());
    background.setColorAt(0, QColor(0x1f, 0x6f, 0x78));
    background.setColorAt(1, QColor(0x12, 0x45, 0x4c));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(tile, side * 0.18, side * 0.18);

    // The drop: a point at the top, a round belly below.
    const qreal cx = tile.center().x(), u = side / 100.0;
    const qreal top = tile.top() + 14 * u, belly = tile.top() + 62 * u, radius = 24 * u;
    QPainterPath drop;
    drop.moveTo(cx, top);
    drop.cubicTo(cx + 6 * u, top + 18 * u, cx + radius, belly - 20 * u, cx + radius, belly);
    // Angles count counter-clockwise from three o'clock, so 0 by -180 runs through the bottom,
    // from where the first curve ended to where the last begins. The drop reaches down to 62 + 24
    // = 86 units.
    drop.arcTo(QRectF(cx - radius, belly - radius, 2 * radius, 2 * radius), 0, -180);
    drop.cubicTo(cx - radius, belly - 20 * u, cx - 6 * u, top + 18 * u, cx, top);
    QRadialGradient red(QPointF(cx - 8 * u, belly - 8 * u), radius * 1.4);
    red.setColorAt(0, QColor(0xe2, 0x4b, 0x4b));
    red.setColorAt(1, QColor(0xa3, 0x1c, 0x24));
    painter.setBrush(red);
    painter.drawPath(drop);

    // The INR line, inside its goal band.
    painter.setBrush(QColor(255, 255, 255, 46));
    painter.drawRect(QRectF(tile.left() + 10 * u, tile.top() + 54 * u, 80 * u, 14 * u));
    QPen line(Qt::white, 4.5 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    const QPointF points[] = {{10, 72}, {26, 60}, {40, 66}, {54, 52}, {68, 62}, {90, 56}};
    QPolygonF polyline;
    for (const QPointF& p : points)
        polyline << QPointF(tile.left() + p.x() * u, tile.top() + p.y() * u);
    painter.drawPolyline(polyline);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    for (const QPointF& p : polyline)
        painter.drawEllipse(p, 3.5 * u, 3.5 * u);
    painter.restore();
}

QImage PellinorLogoImage(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The smallest sizes keep a pixel of margin so the rounded tile is not clipped.
    const qreal margin = side <= 24 ? 0.5 : side / 32.0;
    // Side 256 has a margin of 8 and a 240-pixel tile; side 16 has 0.5 and 15.
    PaintPellinorLogo(painter, QRectF(margin, margin, side - 2 * margin, side - 2 * margin));
    return image;
}

QIcon PellinorLogoIcon() {
    QIcon icon;
    for (const int side : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(PellinorLogoImage(side)));
    return icon;
}

TLogoWidget::TLogoWidget(int side, QWidget* parent)
    : QWidget(parent)
    , FSide(side) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(side, side);
}

QSize TLogoWidget::sizeHint() const {
    return {FSide, FSide};
}

void TLogoWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPellinorLogo(painter, rect());
}
