#pragma once
// Whether the texts of a laid-out widget show whole: every label, edit field, button and group
// title of a widget and its children is measured in its own font against the room it was given.

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

namespace TextFit {

using namespace Qt::StringLiterals;

// The text as drawn: mnemonic ampersands shown as the letter they mark.
inline QString Shown(const QString& text) {
    QString s = text;
    s.replace(u"&&"_s, u"\x01"_s);
    s.remove(u'&');
    s.replace(u'\x01', u'&');
    return s;
}

inline int TextWidth(const QWidget& w, const QString& text) {
    int widest = 0;
    for (const QString& line : Shown(text).split(u'\n'))
        widest = std::max(widest, w.fontMetrics().horizontalAdvance(line));
    return widest;
}

// The width an edit's text may take.
inline int EditTextRoom(const QLineEdit& edit) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = edit.rect();
    option.lineWidth = edit.hasFrame()
                           ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit)
                           : 0;
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    // Two pixels each side stay free of text.
    return contents.width() - margins.left() - margins.right() - 4;
}

inline bool Shows(const QWidget* w) {
    return w->isVisibleTo(w->window()) && w->width() > 0;
}

inline QString Describe(const QWidget* w) {
    QStringList path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty()) path.prepend(p->objectName());
    return QLatin1String(w->metaObject()->className()) + u' ' + path.join(u'/');
}

// Every text of `page` (a window or a part of one) that does not show whole, one line each.
inline QStringList ClippedTexts(QWidget& page) {
    QStringList clipped;
    const auto check = [&clipped](const QWidget* w, const QString& text, int need, int room) {
        if (need > room)
            clipped << QStringLiteral("%1 \"%2\": needs %3, has %4")
                           .arg(Describe(w), text)
                           .arg(need)
                           .arg(room);
    };
    for (QLabel* l : page.findChildren<QLabel*>()) {
        if (!Shows(l) || l->text().isEmpty()) continue;
        if (l->wordWrap()) {
            check(l, l->text(), l->heightForWidth(l->width()), l->height());
            continue;
        }
        const int margins = 2 * l->margin() + std::max(0, l->indent());
        check(l, l->text(), TextWidth(*l, l->text()) + margins, l->contentsRect().width());
        check(l, l->text(), l->fontMetrics().height(), l->contentsRect().height());
    }
    for (QLineEdit* e : page.findChildren<QLineEdit*>()) {
        if (!Shows(e) || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
        // The text of a spin box is its display text; free text longer than its field scrolls.
        const bool field = qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || e->isReadOnly() ||
                           e->maxLength() <= 12;
        if (field) check(e, e->text(), TextWidth(*e, e->text()), EditTextRoom(*e));
    }
    for (QAbstractButton* b : page.findChildren<QAbstractButton*>()) {
        if (!Shows(b) || b->text().isEmpty()) continue;
        // A button's hint is its text with the indicator or bevel the style draws around it.
        check(b, b->text(), b->sizeHint().width(), b->width());
    }
    for (QGroupBox* g : page.findChildren<QGroupBox*>())
        if (Shows(g) && !g->title().isEmpty())
            check(g, g->title(), g->minimumSizeHint().width(), g->width());
    return clipped;
}

// Runs `check` with the application font at 1, 1.5 and 2 times its size (the scale passed in),
// putting the font back afterwards.
template <typename F> void AtLargerFonts(F&& check) {
    const QFont design = QApplication::font();
    for (const double scale : {1.0, 1.5, 2.0}) {
        QFont font = design;
        font.setPointSizeF(design.pointSizeF() * scale);
        QApplication::setFont(font);
        check(scale);
    }
    QApplication::setFont(design);
}

} // namespace TextFit
