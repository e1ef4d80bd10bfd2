/*
 * Rescales a form from its own font to the target font. ScaleForm measures both fonts, scales the
 * children if asked, passes the new font size down, then resizes the form and fits it into its
 * screen's work area. Child geometry is handled before the fonts change, so it is read while still
 * at the old scale. The two public entry points differ only in whether children are scaled.
 */
#include "formscaling.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>
#include <cmath>
#include <optional>

namespace {

const QString kAverageLetters =
    QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

// The guarded pointer turns null when the main window is destroyed, so ScalingTargetFont then
// falls back to the design font instead of reading a dead widget.
QPointer<QWidget>& MainForm() {
    static QPointer<QWidget> form;
    return form;
}

// Widgets in a nested layout are still children of the widget that owns the outer layout, so the
// search has to go down through sub-layouts too.
bool LayoutContains(const QLayout* layout, const QWidget* widget) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) return true;
        if (item->layout() && LayoutContains(item->layout(), widget)) return true;
    }
    return false;
}

bool ManagedByLayout(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && parent->layout() && LayoutContains(parent->layout(), widget);
}

// Direct children only: geometry is relative to the parent, and ScaleChildren reaches deeper
// levels by recursion. A full search would scale grandchildren twice.
QList<QWidget*> ChildWidgets(const QWidget& parent) {
    return parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// A font is sized in points or in pixels and reports -1 for the other unit, so both are compared.
bool SameSize(const QFont& a, const QFont& b) {
    return a.pointSizeF() == b.pointSizeF() && a.pixelSize() == b.pixelSize();
}

// Copies the size alone, in whichever unit the source uses, so family, weight and style survive.
void TakeSize(QFont& font, const QFont& from) {
    if (from.pointSizeF() > 0)
        font.setPointSizeF(from.pointSizeF());
    else
        font.setPixelSize(from.pixelSize());
}

// Rich text sized explicitly at the old size takes the new one; the rest follows the widget's
// font. The widget's own cursor and selection are not touched.
void ResizeRichText(QTextEdit& edit, const QFont& oldFont, const QFont& newFont) {
    // Fragments are matched by point size, so a font sized in pixels on either side leaves the
    // text as it is.
    if (oldFont.pointSizeF() <= 0 || newFont.pointSizeF() <= 0) return;
    // The ranges are collected before anything is changed, because merging formats can join or
    // split the fragments being walked. Positions stay valid, as no text is added or removed: a
    // fragment at 12 of length 5 stays 12 to 17.
    QList<std::pair<int, int>> ranges;
    QTextDocument* document = edit.document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().fontPointSize() == oldFont.pointSizeF())
                ranges.append({fragment.position(), fragment.position() + fragment.length()});
        }
    // Only the size is set in this format, so merging it keeps bold, colour and the rest.
    QTextCharFormat size;
    size.setFontPointSize(newFont.pointSizeF());
    QTextCursor cursor(document);
    for (const auto& [from, to] : ranges) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(size);
    }
}

// Descendants with a font of their own at the old size take the new size; the others inherit
// it from the form.
void ResizeFonts(QWidget& form, const QFont& oldFont, const QFont& newFont) {
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->isWindow()) continue;
        if (auto* rich = qobject_cast<QTextEdit*>(w)) ResizeRichText(*rich, oldFont, newFont);
        if (!w->testAttribute(Qt::WA_SetFont)) continue;
        QFont f = w->font();
        // A font deliberately set to another size stays: on a 10-point form, a 14-point heading is
        // left at 14.
        if (!SameSize(f, oldFont)) continue;
        TakeSize(f, newFont);
        w->setFont(f);
    }
    QFont f = form.font();
    TakeSize(f, newFont);
    form.setFont(f);
}

// Containers whose children may sit at fixed places; composite controls and scroll areas
// place their own parts.
bool IsContainer(const QWidget* w) {
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QLabel*>(w)) return false;
    // Comparing meta-objects accepts a plain QWidget or QFrame but not a subclass with a
    // meta-object of its own, such as a push button, whose parts must not be moved from outside.
    return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QStackedWidget*>(w) ||
           w->metaObject() == &QWidget::staticMetaObject ||
           w->metaObject() == &QFrame::staticMetaObject || w->inherits("TKXAutoPanel");
}

void ScaleItemView(QAbstractItemView& view, const TScaleRatio& r, const QFont& newFont) {
    auto scaleHeader = [&r](QHeaderView* header) {
        if (!header || header->orientation() != Qt::Horizontal) return;
        // Stretched and fit-to-contents columns are sized by the header itself, so only the other
        // two modes are scaled: 80 pixels at ratio 1.25 become 100.
        for (int i = 0; i < header->count(); ++i)
            if (header->sectionResizeMode(i) == QHeaderView::Interactive ||
                header->sectionResizeMode(i) == QHeaderView::Fixed)
                header->resizeSection(i, r.ScaleX(header->sectionSize(i)));
    };
    if (auto* tree = qobject_cast<QTreeView*>(&view)) scaleHeader(tree->header());
    if (auto* table = qobject_cast<QTableView*>(&view)) {
        scaleHeader(table->horizontalHeader());
        // Row height comes from the new font, not the ratio: one and a half times its height, so
        // 16 gives 24.
        table->verticalHeader()->setDefaultSectionSize(QFontMetrics(newFont).height() * 3 / 2);
    }
}

// A laid-out child keeps its fixed, least and greatest sizes in proportion.
void ScaleSizeLimits(QWidget& w, const TScaleRatio& r) {
    // QWIDGETSIZE_MAX means no upper limit and 0 no lower one, and both are left alone. A width
    // fixed at 60 has both limits at 60; at ratio 1.5 both become 90, so it stays fixed.
    const QSize min = w.minimumSize(), max = w.maximumSize();
    if (max.width() < QWIDGETSIZE_MAX) w.setMaximumWidth(r.ScaleX(max.width()));
    if (max.height() < QWIDGETSIZE_MAX) w.setMaximumHeight(r.ScaleY(max.height()));
    if (min.width() > 0) w.setMinimumWidth(r.ScaleX(min.width()));
    if (min.height() > 0) w.setMinimumHeight(r.ScaleY(min.height()));
}

void ScaleChildren(QWidget& parent, const TScaleRatio& r, const QFont& newFont) {
    for (QWidget* child : ChildWidgets(parent)) {
        if (child->isWindow()) continue;
        // Tab pages keep their place; the tab widget lays them out.
        if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                ScaleChildren(*tabs->widget(i), r, newFont);
            continue;
        }
        // At ratio 1.25, an unmanaged child at x 10 with width 75 moves to 13 with width 94, each
        // value rounded by itself.
        if (!ManagedByLayout(child)) {
            const QRect g = child->geometry();
            child->setGeometry(r.ScaleX(g.x()), r.ScaleY(g.y()), r.ScaleX(g.width()),
                               r.ScaleY(g.height()));
        } else {
            ScaleSizeLimits(*child, r);
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(child)) ScaleItemView(*view, r, newFont);
        if (IsContainer(child)) ScaleChildren(*child, r, newFont);
    }
}

void ScaleForm(QWidget& form, bool children) {
    const QFont oldFont = form.font();
    const QFont newFont = ScalingTargetFont();
    const TScaleRatio r = ScaleRatio(oldFont, newFont);
    // Both tests are needed: two sizes can measure alike on screen and still need the new font
    // size handed out.
    if (r.IsIdentity() && SameSize(oldFont, newFont)) return;

    // Read first, since the child and font changes below can make a layout resize the form.
    const QSize oldSize = form.size();
    if (children) ScaleChildren(form, r, newFont);
    ResizeFonts(form, oldFont, newFont);
    QSize size(r.ScaleX(oldSize.width()), r.ScaleY(oldSize.height()));
    // Text may need more room than the ratio gives: a form scaled to 300 wide whose layout needs
    // 340 becomes 340.
    if (form.layout()) size = size.expandedTo(form.layout()->totalMinimumSize());
    form.resize(size);

    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frame = form.frameGeometry();
    const QRect fitted = FitIntoWorkArea(frame, screen->availableGeometry());
    form.move(fitted.topLeft());
    // The fitted rectangle includes the window frame but resize() takes the client size, so the
    // frame's share is taken off: fitted 800, frame 816 and client 800 give 784.
    if (fitted.size() != frame.size())
        form.resize(fitted.width() - (frame.width() - form.width()),
                    fitted.height() - (frame.height() - form.height()));
}

} // namespace

int TScaleRatio::ScaleX(int value) const {
    return int(std::lround(value * X));
}
int TScaleRatio::ScaleY(int value) const {
    return int(std::lround(value * Y));
}
bool TScaleRatio::IsIdentity() const {
    return X == 1.0 && Y == 1.0;
}

QFont DesignFont() {
    static const QFont font = QApplication::font();
    return font;
}

void SetScalingMainForm(QWidget* mainForm) {
    MainForm() = mainForm;
}

QWidget* ScalingMainForm() {
    return MainForm();
}

QFont ScalingTargetFont() {
    const QWidget* main = MainForm();
    return main ? main->font() : DesignFont();
}

double AverageCharWidth(const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(kAverageLetters) / 52.0;
}

// A measure that is not positive leaves its ratio at 1, which avoids dividing by zero. Average
// widths of 6 and 7.5 give X = 1.25.
TScaleRatio ScaleRatio(const QFont& oldFont, const QFont& newFont) {
    const double oldWidth = AverageCharWidth(oldFont);
    const double oldHeight = QFontMetricsF(oldFont).height();
    TScaleRatio r;
    if (oldWidth > 0) r.X = AverageCharWidth(newFont) / oldWidth;
    if (oldHeight > 0) r.Y = QFontMetricsF(newFont).height() / oldHeight;
    return r;
}

// The top and left moves come after the bottom and right ones, so a rectangle that is too large
// keeps its top left corner visible and loses the excess at the far edges. In a work area of rows
// 0 to 999, one at top 100 with height 1200 moves to top -200, then to 0, and is cut to height
// 1000.
QRect FitIntoWorkArea(const QRect& rect, const QRect& workArea) {
    QRect r = rect;
    if (r.bottom() > workArea.bottom()) r.moveBottom(workArea.bottom());
    if (r.right() > workArea.right()) r.moveRight(workArea.right());
    if (r.top() < workArea.top()) r.moveTop(workArea.top());
    if (r.left() < workArea.left()) r.moveLeft(workArea.left());
    if (r.bottom() > workArea.bottom()) r.setBottom(workArea.bottom());
    if (r.right() > workArea.right()) r.setRight(workArea.right());
    return r;
}

void ScaleFormToFont(QWidget& form) {
    ScaleForm(form, false);
}
void ScaleFormAndChildren(QWidget& form) {
    ScaleForm(form, true);
}
