#pragma once
// TPageScroller: a page of the main window that scrolls its frame vertically when the window is
// shorter than the frame. Its least width is the frame's least width plus a scroll bar, so the
// frame is never squeezed sideways; its least height is the frame's, up to MinimumLines lines of
// the page's font, so a small work area still holds the window. The frame fills the page when
// there is room.
// User-interface thread only; the page owns the frame.

#include <QScrollArea>

class TPageScroller : public QScrollArea {
    Q_OBJECT
public:
    // Lines of text a page keeps in view however small the window is.
    static constexpr int MinimumLines = 28;

    TPageScroller(QWidget* frame, QWidget* parent);

    QWidget* Frame() const { return widget(); }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
