#pragma once
// TKXAutoPanel keeps its child controls in proportion to its client size. The proportions are
// recorded once, by Loaded() (call it when the form has placed the children) or, failing that,
// at the first resize from a non-empty size, against the size before it, walking the children in
// creation order and, after a group box, the group box's own children. Every resize walks the same
// controls in the same order and applies the ratios until they run out: labels only move,
// everything else moves and resizes. Controls added later are not tracked. GUI thread only.

#include <QFrame>
#include <vector>

class TSizeRatio {
public:
    TSizeRatio(long double ALeft, long double ATop, long double AWidth, long double AHeight)
        : CLeft(ALeft)
        , CTop(ATop)
        , CWidth(AWidth)
        , CHeight(AHeight) {}
    long double CLeft, CTop, CWidth, CHeight;
};

class TKXAutoPanel : public QFrame {
    Q_OBJECT
public:
    explicit TKXAutoPanel(QWidget* parent = nullptr);

    // Records the ratios of the current child geometry against the current client size; nothing
    // is recorded while the client area is empty.
    void Loaded();
    const std::vector<TSizeRatio>& Sizes() const { return FSizes; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RecordRatios(QSize client);
    void ApplyRatios();
    QList<QWidget*> ControlsInOrder() const;
    std::vector<TSizeRatio> FSizes;
    bool FLoaded = false;
};
