/*
 * Measures and paints one line of tabbed text through the same Laid helper, so both place the
 * columns by the same rules.
 */
#include "tabbedtext.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {
QTextOption OptionFor(const QList<int>& stops) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    QList<QTextOption::Tab> tabs;
    // The sign picks the tab type and the absolute value its position: 40 makes a left tab at 40,
    // while -80 makes text end at 80.
    for (int s : stops)
        tabs.append(
            QTextOption::Tab(std::abs(s), s < 0 ? QTextOption::RightTab : QTextOption::LeftTab));
    option.setTabs(tabs);
    return option;
}

struct Laid {
    QTextLayout layout;
    Laid(const QFont& font, const QString& text, const QList<int>& stops)
        : layout(text, font) {
        layout.setTextOption(OptionFor(stops));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) line.setLineWidth(1e6);
        layout.endLayout();
    }
};
} // namespace

int TabbedText::Width(const QFont& font, const QString& text, const QList<int>& stops) {
    Laid laid(font, text, stops);
    if (laid.layout.lineCount() == 0) return 0;
    // Rounding up keeps the last fraction of a pixel: 41.2 gives 42, where truncation would give
    // 41.
    return int(std::ceil(laid.layout.lineAt(0).naturalTextWidth()));
}

void TabbedText::Draw(QPainter& painter, const QPointF& origin, const QString& text,
                      const QList<int>& stops) {
    Laid laid(painter.font(), text, stops);
    laid.layout.draw(&painter, origin);
}
