#pragma once
// TLogoWidget: the program's logo, drawn rather than loaded, so it stays sharp at any size and
// scale: a red drop (warfarin's blood) on a deep-teal tile with a white INR line across it.
// It keeps its aspect ratio inside whatever rectangle it gets. User-interface thread only.

#include <QWidget>

class QPainter;

// Paints the logo into `bounds` (a square is taken from its middle).
void PaintPellinorLogo(QPainter& painter, const QRectF& bounds);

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
