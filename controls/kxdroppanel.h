#pragma once
// TKXDropPanel: the floating window that holds a drop-down combo box's list while it is open —
// borderless, above other windows, a tool window that never takes the focus, not owned by any
// form. In check-box mode it carries "OK" and "Cancel" below the list. While shown it watches
// the program's mouse presses and tells its combo box about a press outside it and the drop
// button (OnOutsidePress). TKXDropButton is the combo's arrow button. GUI thread only.

#include <QFrame>
#include <functional>

class QPushButton;

class TKXDropPanel : public QFrame {
    Q_OBJECT
public:
    TKXDropPanel();
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    void SetButtonsVisible(bool visible);
    // Widgets whose presses do not count as outside (the combo box).
    QWidget* Owner = nullptr;
    std::function<void()> OnOutsidePress;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPushButton* FOk;
    QPushButton* FCancel;
};

class TKXDropButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 13;
    explicit TKXDropButton(QWidget* parent);
    bool BlackColorMode = false;
    std::function<void()> OnPress, OnRelease;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
