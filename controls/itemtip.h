#pragma once
// TItemTip: the one tooltip window of the program that repeats a list item in full when the
// mouse or the keyboard focus is on it. It exists while at least one TKXListBox exists (lists
// call Acquire and Release). It never takes the focus or the mouse, stays above other windows
// and hides on any key press anywhere in the program (an application event filter). GUI thread.

#include <QFrame>
#include <QList>
#include <QPointer>

class TKXListBox;

class TItemTip : public QFrame {
    Q_OBJECT
public:
    static void Acquire();
    static void Release();
    // The live tip, or nullptr when no list exists.
    static TItemTip* Instance();

    // Shows item `item` of `list` with its top-left corner at screen point `p`.
    void Show(TKXListBox* list, int item, bool captureMouse, QPoint p);
    void Hide();
    bool Showing() const { return FShowing; }
    TKXListBox* ListBox() const { return FListBox; }
    int ListItem() const { return FListItem; }
    // The screen point the tip was asked to show at (before the screen-edge rules).
    QPoint Point() const { return FPoint; }
    bool Selected() const { return FSelected; }
    QString TipText() const { return FText; }
    const QList<int>& Tabs() const { return FTabs; }
    // Forgets a list that is going away.
    void ListDestroyed(TKXListBox* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TItemTip();
    bool FShowing = false;
    QPointer<TKXListBox> FListBox;
    int FListItem = -1;
    QPoint FPoint;
    bool FSelected = false;
    QList<int> FTabs;
    QString FText;
    QColor FBack, FFore;
};
