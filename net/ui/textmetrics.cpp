/*
 * Measures text through font metrics and wraps it greedily. WrapToWidth has SplitWords cut the
 * text into words that remember whether white space stood before them, then joins them again while
 * the measured line stays within the width.
 */
#include "textmetrics.h"

#include <algorithm>

namespace {

constexpr int kMaxTextHeight = 255;

struct TWord {
    QString Text;
    // Set for "b" in "a b" but not in "a-b" cut after the hyphen, so joining restores a space only
    // where one stood.
    bool SpaceBefore = false; // whitespace separated it from the previous word in the text
};

bool IsWordSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

QList<TWord> SplitWords(const QString& text, const QString& breakAfter,
                        const QString& breakBefore) {
    QList<TWord> words;
    TWord current;
    bool pendingSpace = false;
    const auto finish = [&] {
        if (current.Text.isEmpty()) return;
        words.append(current);
        current = TWord{};
    };
    for (const QChar c : text) {
        if (IsWordSpace(c)) {
            finish();
            pendingSpace = true;
        } else if (breakAfter.contains(c) && !current.Text.isEmpty()) {
            // The character closes a word already begun; at the start of a word it opens one
            // instead. With "-" in breakAfter, "a-b" gives "a-" and "b", while "-5" stays whole.
            current.Text += c;
            finish();
        } else {
            if (breakBefore.contains(c)) finish();
            if (current.Text.isEmpty()) {
                // White space before the first word is dropped, so no line starts with a space.
                current.SpaceBefore = pendingSpace && !words.isEmpty();
                pendingSpace = false;
            }
            current.Text += c;
        }
    }
    finish();
    return words;
}

} // namespace

int TextWidthPixels(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

int TextHeightPixels(const QFont& font, const QString& text) {
    return std::min(QFontMetrics(font).size(Qt::TextSingleLine, text).height(), kMaxTextHeight);
}

QStringList WrapToWidth(const QString& text, int width, const QFontMetrics& surface,
                        const QString& breakAfter, const QString& breakBefore) {
    QStringList lines;
    for (const TWord& word : SplitWords(text, breakAfter, breakBefore)) {
        if (lines.isEmpty()) {
            lines.append(word.Text);
            continue;
        }
        const QString joined = lines.last() + (word.SpaceBefore ? u" " : u"") + word.Text;
        // The whole joined line is measured, its space included. At a width of 100, a line of 100
        // pixels is kept and one of 101 sends the word to a new line.
        if (surface.horizontalAdvance(joined) > width)
            lines.append(word.Text);
        else
            lines.last() = joined;
    }
    return lines;
}
