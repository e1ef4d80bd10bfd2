/*
 * Checks how a column setup turns a '^'-separated record into display text and tab positions into
 * pixel stops. The setters take comma-separated strings and drop entries they can't use, and the
 * getters show what was kept. The last test measures laid-out text, where the sign of a stop
 * decides the alignment.
 */
#include "kxcolumns.h"
#include "kxlisterror.h"
#include "tabbedtext.h"
#include "testenv.h"
#include "thrown.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>

TEST(KXColumnsTest, PiecesJoinWithBlankOrTab) {
    TKXColumns c;
    // Fields count from 1, so 2 and 3 skip the leading 7.
    c.SetPieces(QStringLiteral("2,3"));
    EXPECT_EQ(c.Translate(QStringLiteral("7^CLINIC B^ROOM 2")), QStringLiteral("CLINIC B ROOM 2"));
    c.SetTabPositions(QStringLiteral("5,45"));
    EXPECT_EQ(c.Translate(QStringLiteral("7^CLINIC B^ROOM 2")), QStringLiteral("CLINIC B\tROOM 2"));
    // Missing fields read as empty and trailing separators go.
    EXPECT_EQ(c.Translate(QStringLiteral("7^CLINIC B")), QStringLiteral("CLINIC B"));
    EXPECT_EQ(TKXColumns::Piece(QStringLiteral("7^CLINIC B"), u'^', 1), QStringLiteral("7"));
}

TEST(KXColumnsTest, WithoutPiecesTheWholeRecordShows) {
    TKXColumns c;
    EXPECT_EQ(c.Translate(QStringLiteral("1^A^B")), QStringLiteral("1^A^B"));
    // Zero, a negative number and a non-number are all dropped, which leaves no pieces.
    c.SetPieces(QStringLiteral("0,-2,x"));
    EXPECT_TRUE(c.PieceList().isEmpty());
}

TEST(KXColumnsTest, TabPositionsMustAscendByAbsoluteValue) {
    TKXColumns c;
    // 0 and abc are dropped; the rest pass because 5, 10 and 45 ascend once the sign is ignored.
    c.SetTabPositions(QStringLiteral("5,-10,0,abc,45"));
    EXPECT_EQ(c.TabList(), (QList<int>{5, -10, 45}));
    if (const auto e =
            Thrown<EKXListError>([&] { c.SetTabPositions(QStringLiteral("10,5")); }, "no error")) {
        EXPECT_EQ(e->Message(), QStringLiteral("Tab positions must be in ascending order"));
    }
    EXPECT_EQ(c.TabList(), (QList<int>{5, -10, 45})); // the old positions stay
}

TEST(KXColumnsTest, EntriesAfterTheFortiethAreDropped) {
    QStringList many;
    for (int i = 1; i <= 45; ++i)
        many.append(QString::number(i));
    TKXColumns c;
    c.SetTabPositions(many.join(u','));
    EXPECT_EQ(c.TabList().size(), 40);
    c.SetPieces(many.join(u','));
    EXPECT_EQ(c.PieceList().size(), 40);
}

TEST(KXColumnsTest, CharacterUnitsBecomePixels) {
    TKXColumns c;
    c.SetTabPositions(QStringLiteral("5,-45"));
    // The sign survives the scaling: 5 * 7 = 35 and -45 * 7 = -315.
    EXPECT_EQ(c.PixelTabs(7), (QList<int>{35, -315}));
    c.SetTabPosInPixels(true);
    EXPECT_EQ(c.PixelTabs(7), (QList<int>{5, -45}));
}

TEST(KXColumnsTest, TipStopsContinueAtARegularInterval) {
    // Two stops: the interval is eight average characters (8 * 6 = 48) after the last stop.
    QList<int> stops = TKXColumns::TipTabStops({30, 100}, 6);
    ASSERT_EQ(stops.size(), 41);
    // Results are one less than the stop, behind a leading 1. Past 100 the stops are multiples of
    // 48: 144 and 192 give 143 and 191.
    EXPECT_EQ(stops.mid(0, 5), (QList<int>{1, 29, 99, 143, 191}));
    // One stop: its own width is the interval.
    stops = TKXColumns::TipTabStops({40}, 6);
    EXPECT_EQ(stops.mid(0, 4), (QList<int>{1, 39, 79, 119}));
    EXPECT_EQ(TKXColumns::TipTabStops({}, 6).mid(0, 3), (QList<int>{1, 47, 95}));
}

TEST(TabbedTextTest, NegativeStopsRightAlignTheirColumn) {
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    // The column after a right-aligned stop ends at the stop.
    EXPECT_NEAR(TabbedText::Width(font, QStringLiteral("A\tBBB"), {-200}), 200, 1);
    // After a positive stop the column starts at 200, so its own width is added.
    EXPECT_NEAR(TabbedText::Width(font, QStringLiteral("A\tBBB"), {200}),
                200 + fm.horizontalAdvance(QStringLiteral("BBB")), 1);
}
