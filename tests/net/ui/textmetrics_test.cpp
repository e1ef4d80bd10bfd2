// Text extents and word wrapping, measured with a fixed-pitch font so widths are whole
// multiples of one character.

#include "testenv.h"
#include "textmetrics.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QFont FixedFont() {
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(12);
    f.setStyleHint(QFont::Monospace);
    return f;
}

class WrapToWidthTest : public ::testing::Test {
protected:
    // Width of n characters.
    int Chars(int n) const { return FMetrics.horizontalAdvance(QString(n, u'x')); }
    QStringList Wrap(const QString& text, int chars) const {
        return WrapToWidth(text, Chars(chars), FMetrics, WrapBreakAfter, WrapBreakBefore);
    }
    QFontMetrics FMetrics{FixedFont()};
};

TEST_F(WrapToWidthTest, FixedFontIsFixed) {
    ASSERT_EQ(FMetrics.horizontalAdvance(QStringLiteral("iiii")),
              FMetrics.horizontalAdvance(QStringLiteral("WWWW")));
}

TEST_F(WrapToWidthTest, FillsLinesGreedily) {
    struct Case {
        const char16_t* Text;
        int Width; // in characters
        QStringList Lines;
    };
    const Case cases[] = {
        {u"", 10, {}},
        {u"   \t ", 10, {}},
        {u"one two three", 20, {u"one two three"_s}},
        {u"one two three", 7, {u"one two"_s, u"three"_s}},
        {u"one two three", 6, {u"one"_s, u"two"_s, u"three"_s}},
        // Runs of spaces, tabs and line breaks stand as one space.
        {u"one \t two\r\nthree", 20, {u"one two three"_s}},
        // A word wider than the width stands alone.
        {u"a extraordinarily b", 5, {u"a"_s, u"extraordinarily"_s, u"b"_s}},
        // Text that fits comes back as it was, break characters and all.
        {u"well-known (chronic) atrial fibrillation, E11.9",
         60,
         {u"well-known (chronic) atrial fibrillation, E11.9"_s}},
        // Break-after characters end a word; the line breaks after them.
        {u"well-known", 7, {u"well-"_s, u"known"_s}},
        {u"and/or", 4, {u"and/"_s, u"or"_s}},
        // Break-before characters start a word; the line breaks before them.
        {u"atrial(chronic)", 10, {u"atrial"_s, u"(chronic)"_s}},
        // Quotes: before a word they open it, after one they close it.
        {u"say \"hello\" now", 9, {u"say"_s, u"\"hello\""_s, u"now"_s}},
        // A break-after character with no word before it begins one.
        {u"dose -5 mg", 20, {u"dose -5 mg"_s}},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(Wrap(text, c.Width), c.Lines) << text.toStdString() << " at " << c.Width;
    }
}

TEST_F(WrapToWidthTest, NoLineIsWiderThanTheWidthUnlessOneWord) {
    const QString text =
        QStringLiteral("Long-term (current) use of anticoagulants; history of deep vein "
                       "thrombosis/pulmonary embolism [I82.4], see note.");
    for (int chars = 4; chars <= 40; chars += 3) {
        const QStringList lines = Wrap(text, chars);
        for (const QString& line : lines) {
            if (line.contains(u' ')) {
                EXPECT_LE(FMetrics.horizontalAdvance(line), Chars(chars)) << line.toStdString();
            }
        }
        // Nothing but the separating whitespace is lost.
        QString joined = lines.join(QString());
        joined.remove(u' ');
        QString expected = text;
        expected.remove(u' ');
        EXPECT_EQ(joined, expected);
    }
}

TEST(TextExtentTest, WidthAndCappedHeight) {
    const QFont f = FixedFont();
    const QFontMetrics m(f);
    EXPECT_EQ(TextWidthPixels(f, QStringLiteral("abcde")),
              m.horizontalAdvance(QStringLiteral("abcde")));
    EXPECT_EQ(TextWidthPixels(f, QString()), 0);
    EXPECT_EQ(TextHeightPixels(f, QStringLiteral("Ag")), m.height());
    QFont huge = f;
    huge.setPixelSize(400);
    EXPECT_EQ(TextHeightPixels(huge, QStringLiteral("Ag")), 255);
}

} // namespace
