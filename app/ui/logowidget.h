#pragma once
// TLogoWidget: the program's logo, drawn rather than loaded, so it stays sharp at any size and
// scale: a red drop (warfarin's blood) on a deep-teal tile with a white INR line across it.
// It keeps its aspect ratio inside whatever rectangle it gets. User-interface thread only.

#include <QIcon>
#include <QImage>
#include <QWidget>

class QPainter;

// Paints the logo into `bounds` (a square is taken from its middle).
void PaintPellinorLogo(QPainter& painter, const QRectF& bounds);
// The logo alone on a transparent square of `side` pixels: the window icon and the installed
// desktop icons.
QImage PellinorLogoImage(int side);
// The window icon in the usual sizes.
QIcon PellinorLogoIcon();

class TLogoWidget : public QWidget {
    Q_OBJECT
public:
    explicit TLogoWidget(int side, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int FSide;
};
