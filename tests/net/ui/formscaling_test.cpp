// Form scaling to the main window's font, with fixed pixel fonts so the ratios are known.

#include "formscaling.h"
#include "testenv.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes do not depend on the screen's resolution, unlike point sizes.
QFont SansPixels(int pixels) {
    QFont f(u"DejaVu Sans"_s);
    f.setPixelSize(pixels);
    return f;
}

// Position is corrected before size: a right edge at 900 + 300 = 1200 is 200 too far, so the left
// edge moves to 700 and the width stays 300. Only a rectangle larger than the area loses size.
TEST(FitIntoWorkAreaTest, MovesThenCuts) {
    const QRect area(0, 0, 1000, 800);
    struct Case {
        QRect In, Out;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}}, // inside: unchanged
        {{900, 100, 300, 200}, {700, 100, 300, 200}}, // past the right edge: shifted left
        {{100, 700, 300, 200}, {100, 600, 300, 200}}, // past the bottom: shifted up
        {{-50, -20, 300, 200}, {0, 0, 300, 200}},     // above and left: shifted in
        {{200, 100, 1200, 900}, {0, 0, 1000, 800}},   // larger than the area: cut to it
        {{0, 0, 1000, 800}, {0, 0, 1000, 800}},       // exactly the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitIntoWorkArea(c.In, area), c.Out);
    EXPECT_EQ(FitIntoWorkArea({50, 60, 100, 100}, {40, 50, 500, 400}), QRect(50, 60, 100, 100));
    // The area need not start at 0,0: a rectangle left of and above its corner moves to that
    // corner.
    EXPECT_EQ(FitIntoWorkArea({0, 0, 100, 100}, {40, 50, 500, 400}), QRect(40, 50, 100, 100));
}

TEST(ScaleRatioTest, FromAverageWidthAndHeight) {
    const TScaleRatio same = ScaleRatio(SansPixels(12), SansPixels(12));
    EXPECT_TRUE(same.IsIdentity());
    const TScaleRatio doubled = ScaleRatio(SansPixels(12), SansPixels(24));
    // The tolerance is needed because glyph widths do not have to grow exactly with the pixel
    // size.
    EXPECT_NEAR(doubled.X, 2.0, 0.1);
    EXPECT_NEAR(doubled.Y, 2.0, 0.1);
    // The average is the width of the 52 upper and lower case letters set as one string, divided
    // by 52.
    EXPECT_NEAR(
        AverageCharWidth(SansPixels(12)),
        QFontMetricsF(SansPixels(12))
                .horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s) /
            52.0,
        1e-9);
    const TScaleRatio r{1.5, 2.0};
    EXPECT_EQ(r.ScaleX(11), 17); // 16.5 rounds up
    EXPECT_EQ(r.ScaleY(11), 22);
}

// Gives the scaling code a main form with a 24 pixel font as its target. Forms in these tests
// start at about half that size.
class FormScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMain.setFont(SansPixels(24));
        SetScalingMainForm(&FMain);
    }
    // The main form pointer is shared state, so it is cleared before FMain is destroyed.
    void TearDown() override { SetScalingMainForm(nullptr); }
    QWidget FMain;
};

TEST_F(FormScalingTest, ScalesFreeChildrenFontsAndSize) {
    QWidget form;
    form.setFont(SansPixels(12));
    form.resize(200, 100);
    auto* button = new QPushButton(u"OK"_s, &form);
    button->setGeometry(10, 10, 80, 24);
    auto* sameSize = new QLabel(u"same"_s, &form);
    // An explicit font is not inherited from the form, so scaling has to change this label itself.
    // It does so because the size equals the form's old one; the 20 pixel label below differs and
    // keeps its size.
    sameSize->setFont(SansPixels(12));
    auto* otherSize = new QLabel(u"other"_s, &form);
    otherSize->setFont(SansPixels(20));
    auto* tree = new QTreeWidget(&form);
    tree->setGeometry(0, 40, 200, 60);
    tree->setColumnCount(2);
    tree->header()->setStretchLastSection(false);
    tree->header()->resizeSection(0, 50);

    const TScaleRatio r = ScaleRatio(SansPixels(12), SansPixels(24));
    ScaleFormAndChildren(form);

    EXPECT_EQ(form.font().pixelSize(), 24);
    EXPECT_EQ(form.size(), QSize(r.ScaleX(200), r.ScaleY(100)));
    EXPECT_EQ(button->geometry(), QRect(r.ScaleX(10), r.ScaleY(10), r.ScaleX(80), r.ScaleY(24)));
    EXPECT_EQ(button->font().pixelSize(), 24); // inherited
    EXPECT_EQ(sameSize->font().pixelSize(), 24);
    EXPECT_EQ(otherSize->font().pixelSize(), 20);
    EXPECT_EQ(tree->header()->sectionSize(0), r.ScaleX(50));
}

// ScaleFormToFont changes the font and the form's own size but leaves child geometry and fixed
// heights alone, even for a child outside the layout. ScaleFormAndChildren, run on the second
// form, scales the fixed height too.
TEST_F(FormScalingTest, ToFontLeavesPlacesToTheLayouts) {
    QWidget form;
    form.setFont(SansPixels(12));
    auto* layout = new QVBoxLayout(&form);
    auto* band = new QFrame(&form);
    band->setFixedHeight(30);
    layout->addWidget(band);
    layout->addWidget(new QLabel(u"text"_s, &form));
    auto* loose = new QPushButton(u"loose"_s, &form);
    loose->setGeometry(5, 5, 40, 20);
    form.resize(200, 100);

    const TScaleRatio r = ScaleRatio(SansPixels(12), SansPixels(24));
    ScaleFormToFont(form);
    EXPECT_EQ(form.size(), QSize(r.ScaleX(200), r.ScaleY(100)));
    EXPECT_EQ(loose->geometry(), QRect(5, 5, 40, 20));
    EXPECT_EQ(band->height(), 30);

    QWidget other;
    other.setFont(SansPixels(12));
    auto* otherLayout = new QVBoxLayout(&other);
    auto* otherBand = new QFrame(&other);
    otherBand->setFixedHeight(30);
    otherLayout->addWidget(otherBand);
    ScaleFormAndChildren(other);
    // A fixed height is an equal minimum and maximum, so both limits have to be scaled together.
    EXPECT_EQ(otherBand->minimumHeight(), r.ScaleY(30));
    EXPECT_EQ(otherBand->maximumHeight(), r.ScaleY(30));
}

TEST_F(FormScalingTest, StaysInsideTheWorkArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget form;
    form.setFont(SansPixels(12));
    // Starts near the bottom right corner at half the area plus 50. At a ratio of 2 that becomes
    // the full width plus 100, so the form has to be both moved and cut.
    form.setGeometry(area.right() - 100, area.bottom() - 100, area.width() / 2 + 50,
                     area.height() / 2 + 50);
    ScaleFormToFont(form);
    EXPECT_TRUE(area.contains(form.frameGeometry()))
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
    EXPECT_LE(form.width(), area.width());
}

TEST_F(FormScalingTest, RichTextOfTheOldSizeTakesTheNewSize) {
    QFont small = SansPixels(12);
    // Setting a point size replaces the pixel size. Points are used here so that the font can be
    // compared with the pt sizes in the HTML.
    small.setPointSize(9);
    QFont large = small;
    large.setPointSize(18);
    FMain.setFont(large);
    QWidget form;
    form.setFont(small);
    auto* rich = new QTextEdit(&form);
    rich->setHtml(
        u"<span style='font-size:9pt'>nine</span><span style='font-size:12pt'>twelve</span>plain"_s);
    QTextCursor selection = rich->textCursor();
    // A selection from 1 to 3 is made first, to show that rewriting the text's formats does not
    // disturb it.
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    rich->setTextCursor(selection);

    ScaleFormToFont(form);
    const auto sizeAt = [rich](int position) {
        QTextCursor c(rich->document());
        // charFormat describes the character before the cursor, hence the + 1. "nine" fills
        // positions 0 to 3, "twelve" 4 to 9 and "plain" starts at 10.
        c.setPosition(position + 1);
        return c.charFormat().fontPointSize();
    };
    EXPECT_EQ(sizeAt(0), 18.0);              // "nine"
    EXPECT_EQ(sizeAt(5), 12.0);              // "twelve" keeps its own size
    // Zero means that the text sets no size of its own.
    EXPECT_EQ(sizeAt(11), 0.0);              // "plain" follows the widget's font...
    EXPECT_EQ(rich->font().pointSize(), 18); // ...which is the new one
    EXPECT_EQ(rich->textCursor().selectionStart(), 1);
    EXPECT_EQ(rich->textCursor().selectionEnd(), 3);
}

// Without a main form the target is the design font itself, so even odd sizes such as 321 by 123
// must come through with no rounding.
TEST(FormScalingWithoutMainFormTest, TheDesignFontChangesNothing) {
    SetScalingMainForm(nullptr);
    EXPECT_EQ(ScalingTargetFont(), DesignFont());
    QWidget form;
    form.resize(321, 123);
    auto* child = new QPushButton(&form);
    child->setGeometry(7, 8, 9, 10);
    ScaleFormAndChildren(form);
    EXPECT_EQ(form.size(), QSize(321, 123));
    EXPECT_EQ(child->geometry(), QRect(7, 8, 9, 10));
}

} // namespace
