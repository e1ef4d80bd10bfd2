/*
 * Paints one list row at a time from the list's own settings and model records, using the index
 * only for its row number. An owner's OnDrawItem replaces all the built-in drawing; otherwise
 * paint lays down the background, then the check box, the text and the focus rectangle. Pen, font
 * and clipping changes are kept between save and restore, because the view uses the same painter
 * for other rows.
 */
#include "kxitemdelegate.h"

#include "kxlistbox.h"
#include "tabbedtext.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

TKXItemDelegate::TKXItemDelegate(TKXListBox* list)
    : QStyledItemDelegate(list)
    , FList(list) {}

// The height is the same for every row, whatever its content.
QSize TKXItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), FList->RowHeight());
}

// Only the three-dimensional box on a normal background comes from the widget style. The other
// forms are drawn by hand so that ink and fill can follow the flat and black settings.
void TKXItemDelegate::DrawCheckBox(QPainter& painter, const QRect& box, Qt::CheckState state,
                                   bool flat, bool black, const QWidget* widget) {
    if (!flat && !black) {
        QStyleOptionButton opt;
        opt.rect = box;
        opt.state = QStyle::State_Enabled | (state == Qt::Checked     ? QStyle::State_On
                                             : state == Qt::Unchecked ? QStyle::State_Off
                                                                      : QStyle::State_NoChange);
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &painter, widget);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = black ? QColor(Qt::white) : QColor(Qt::black);
    const QColor fill = state == Qt::PartiallyChecked ? QColor(Qt::gray)
                        : black                       ? QColor(Qt::black)
                                                      : QColor(Qt::white);
    // The half-pixel inset puts a one-pixel pen exactly on the pixel grid: a box from 10 to 23
    // becomes 10.5 to 22.5, and the line covers 10 to 23.
    const QRectF r = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(ink, flat ? 1.0 : 2.0));
    painter.setBrush(fill);
    painter.drawRect(r);
    if (state != Qt::Unchecked) {
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.74);
        tick.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.28);
        // The stroke grows with the box, about 1.7 for a width of 12, and stays at 1.5 for widths
        // below 10.5.
        painter.setPen(QPen(ink, std::max(1.5, r.width() / 7.0)));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    painter.restore();
}

void TKXItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const int i = index.row();
    const QStyle::State state = option.state;
    // Recorded before the owner's callbacks run, so they already find the row that has the focus
    // without being selected.
    if ((state & QStyle::State_HasFocus) && !(state & QStyle::State_Selected))
        FList->FNonSelectedIndex = i;
    if (FList->OnBeforeDraw) FList->OnBeforeDraw(FList, i, option.rect, state);
    if (FList->OnDrawItem) {
        painter->save();
        FList->OnDrawItem(FList, *painter, i, option.rect, state);
        painter->restore();
        return;
    }
    const QPalette& pal = FList->palette();
    // Inside a combo box the edit holds the focus, so having a host counts as focused and the
    // highlight stays visible even with FHideSelection set.
    const bool listFocused = FList->hasFocus() || FList->Host();
    const bool selected =
        (state & QStyle::State_Selected) && !(FList->FHideSelection && !listFocused);
    QColor back = FList->FBlackColorMode ? QColor(Qt::black) : pal.color(QPalette::Base);
    QColor fore = FList->FBlackColorMode ? QColor(Qt::white) : pal.color(QPalette::Text);
    if (selected) {
        back = pal.color(QPalette::Highlight);
        fore = pal.color(QPalette::HighlightedText);
    }
    // Comes last so that a disabled list shows disabled text even on a selected row or in black
    // mode.
    if (!FList->isEnabled()) fore = pal.color(QPalette::Disabled, QPalette::Text);
    painter->save();
    painter->fillRect(option.rect, back);
    const bool rtl = option.direction == Qt::RightToLeft;
    // Margin and check-box indent move to the right side for right-to-left text. With a margin of
    // 2 and an indent of 15, a row from 0 to 100 leaves 17 to 100 for the text, or 0 to 83 when
    // mirrored.
    QRect text = option.rect.adjusted(rtl ? 0 : TKXListBox::TextMargin, 0,
                                      rtl ? -TKXListBox::TextMargin : 0, 0);
    if (FList->FCheckBoxes) {
        const QRect box = FList->CheckBoxRect(option.rect);
        DrawCheckBox(*painter, box, FList->FModel->Rec(i).CheckedState, FList->FFlatCheckBoxes,
                     FList->FBlackColorMode, FList);
        text.adjust(rtl ? 0 : TKXListBox::CheckIndent, 0, rtl ? -TKXListBox::CheckIndent : 0, 0);
    }
    painter->setPen(fore);
    painter->setFont(option.font);
    const QString& display = FList->FModel->Display(i);
    const QList<int> tabs = FList->PixelTabs();
    const QFontMetrics fm(option.font);
    // Single-line drawing turns tabs into spaces, so it serves only when there are neither tab
    // stops nor tab characters.
    if (tabs.isEmpty() && !display.contains(u'\t')) {
        painter->drawText(text,
                          int(Qt::AlignVCenter | Qt::TextSingleLine) |
                              (rtl ? Qt::AlignRight : Qt::AlignLeft),
                          display);
    } else {
        // The tabbed drawing gets a start point but no right limit, so clipping keeps long text
        // inside the row's text area.
        painter->setClipRect(text);
        TabbedText::Draw(*painter,
                         QPointF(text.left(), text.top() + (text.height() - fm.height()) / 2),
                         display, tabs);
    }
    painter->restore();
    // Drawn after the restore so that the text clipping does not cut it. Unlike the highlight, it
    // needs the list's own focus; a host is not enough.
    if ((state & QStyle::State_HasFocus) && FList->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(FList);
        focus.rect = option.rect;
        focus.backgroundColor = back;
        FList->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, FList);
    }
}
