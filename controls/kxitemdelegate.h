#pragma once
// TKXItemDelegate draws the rows of a TKXListBox the way the list's owner asked: the owner's
// OnDrawItem when set, otherwise the row filled, a 2-pixel margin, the check box in a 15-pixel
// indent and the display text at the list's pixel tab stops. OnBeforeDraw comes first.

#include <QStyledItemDelegate>

class TKXListBox;

class TKXItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TKXItemDelegate(TKXListBox* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The check-box image for a state: flat or three-dimensional, normal or black background.
    static void DrawCheckBox(QPainter& painter, const QRect& box, Qt::CheckState state, bool flat,
                             bool black, const QWidget* widget);

private:
    TKXListBox* FList;
};
