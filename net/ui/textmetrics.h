#pragma once
// Pixel extents of text on the screen and word wrapping to a pixel width.
//
// Stateless; needs a QGuiApplication (fonts); user-interface thread only.

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

// Width of `text` in `font` on the screen, in pixels.
int TextWidthPixels(const QFont& font, const QString& text);
// Height of one line of `text` in `font`, capped at 255 pixels.
int TextHeightPixels(const QFont& font, const QString& text);

// The break sets the diagnosis lookup uses: a word may end after, or start before, these.
inline const QString WrapBreakAfter = QStringLiteral("\"'),-./:;=?]}");
inline const QString WrapBreakBefore = QStringLiteral("\"'([{");

// Wraps `text` into lines no wider than `width` pixels as measured by `surface`, filling each
// line greedily. Spaces, tabs and line breaks separate words and are dropped (one space stands
// between words on a line); a character of `breakAfter` ends the word it follows, a character
// of `breakBefore` starts a new word, and words split that way are joined without a space, so
// text that fits comes back unchanged. A word wider than `width` stands on a line of its own.
// Empty text gives no lines.
QStringList WrapToWidth(const QString& text, int width, const QFontMetrics& surface,
                        const QString& breakAfter, const QString& breakBefore);
