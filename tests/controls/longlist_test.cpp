/*
 * Drives a paged long list against a synthetic index of 5000 records and checks which rows it
 * holds, where its top row stands and which requests it sends. When the pager needs rows it calls
 * NeedData, and the fixture answers within that same call through ForDataUse, so the rows are in
 * place before the paging method returns. The paging checks compare record numbers rather than row
 * numbers, because trimming shifts the rows.
 */
#include "kxcolumns.h"
#include "kxlistmodel.h"
#include "kxlonglist.h"
#include "syntheticsource.h"
#include "testenv.h"

#include <gtest/gtest.h>

namespace {
QString Field2(const QString& s) {
    return TKXColumns::Piece(s, u'^', 2);
}

// A long list over a synthetic server index, answering every request at once.
struct LongListTest : ::testing::Test {
    TSyntheticSource source{5000};
    TKXListModel plain;
    // Declaration order matters here: items is built on plain and pager on items, so each has to
    // be constructed before its user.
    TKXStrings items{&plain, Field2};
    TKXLongList pager{items, Field2};
    QStringList requests;
    int pageLines = 40;

    LongListTest() {
        items.SetObserver(&pager);
        pager.SetPageSize(10);
        pager.NeedData = [this](const QString& start, int direction, int) {
            // Noted as direction, colon, start text: "1:ABB~" is a forward request, "-1:" a
            // backward one with an empty start.
            requests.append(QString::number(direction) + u':' + start);
            pager.ForDataUse(direction > 0 ? source.Forward(start, pageLines)
                                           : source.Backward(start, pageLines));
        };
    }
    // The record number is the first caret piece; a row with nothing there, such as a separator,
    // gives 0.
    int RecordAt(int row) const { return items.Get(row).section(u'^', 0, 0).toInt(); }
    // Every row after the short list holds consecutive records.
    void ExpectContiguous() const {
        // Starts one past the first long row, since each row is compared with the one above it. A
        // failed ASSERT leaves just this helper, and the calling test runs on.
        for (int i = pager.ShortCount() + 1; i < items.Count(); ++i)
            ASSERT_EQ(RecordAt(i), RecordAt(i - 1) + 1) << "row " << i;
    }
};
} // namespace

TEST_F(LongListTest, InitAsksForDataJustBeforeTheText) {
    // The text is upper-cased, its last letter stepped back and a tilde added: ABC becomes ABB~,
    // which sorts just below ABC, so a record named ABC itself is still found.
    pager.InitLongList(QStringLiteral("abc"));
    EXPECT_EQ(requests, QStringList{QStringLiteral("1:ABB~")});
}

TEST_F(LongListTest, PagingForwardsThenBackwardsNeitherLosesNorRepeats) {
    pager.InitLongList(QString());
    QList<int> tops;
    int maxHeld = 0;
    // The bound of 1000 stops the loop should the top row never settle.
    for (int page = 0; page < 1000; ++page) {
        tops.append(RecordAt(pager.Top()));
        const int before = pager.Top();
        pager.PageDown();
        maxHeld = std::max(maxHeld, items.Count());
        ExpectContiguous();
        if (pager.Top() == before) break; // the last page
    }
    // 5000 records at ten a page make about 500 tops; far fewer would mean paging ended early.
    ASSERT_GT(tops.size(), 400);
    // The last top is left out because the final step may be shorter than ten.
    for (int i = 1; i + 1 < tops.size(); ++i)
        ASSERT_EQ(tops[i], tops[i - 1] + 10);
    EXPECT_EQ(RecordAt(items.Count() - 1), source.Count()); // reached the last record
    EXPECT_LE(maxHeld, TKXLongList::TrimLimit + pageLines);
    // And back up to the first record, page by page.
    int previous = RecordAt(pager.Top());
    while (RecordAt(pager.Top()) > 1) {
        pager.PageUp();
        ExpectContiguous();
        // The step is cut at the first record: from record 5 the next top is 1, not -5.
        ASSERT_EQ(RecordAt(pager.Top()), std::max(1, previous - 10));
        previous = RecordAt(pager.Top());
        ASSERT_LE(items.Count(), TKXLongList::TrimLimit + pageLines);
    }
}

TEST_F(LongListTest, DataInEitherOrderEndsUpAscending) {
    // Without a handler nothing is answered automatically, so the test can feed each reply by
    // hand.
    pager.NeedData = nullptr;
    pager.Request(QStringLiteral("DDD"), 0); // forward restart
    pager.ForDataUse(
        {source.Record(12), source.Record(11), source.Record(10)}); // forward, descending
    pager.Request(QString(), -1);
    pager.ForDataUse({source.Record(7), source.Record(8), source.Record(9)}); // backward, ascending
    pager.Request(QString(), -1);
    const QStringList descending{source.Record(6), source.Record(5)};
    pager.ForDataUse(descending);
    pager.ForDataUse(descending); // the same backward page again is dropped
    // Three, three and two records make eight; the repeated page adds none.
    ASSERT_EQ(items.Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(RecordAt(i), 6 + i);
}

TEST_F(LongListTest, TrimmingNeverReachesTheShortList) {
    items.Add(QStringLiteral("0^FAVOURITE ONE"));
    items.Add(QStringLiteral("0^FAVOURITE TWO"));
    // The separator takes two rows, a line and a blank, which count as part of the short list: 2 +
    // 2 = 4.
    pager.InsertSeparator();
    ASSERT_EQ(pager.ShortCount(), 4);
    EXPECT_EQ(items.Get(2), QStringLiteral("^") + QString(76, u'_'));
    EXPECT_EQ(items.Get(3), QStringLiteral("^ "));
    pageLines = 300;
    pager.InitLongList(QString());
    for (int i = 0; i < 200; ++i)
        pager.PageDown();
    EXPECT_LE(items.Count(), TKXLongList::TrimLimit + pageLines);
    EXPECT_EQ(pager.ShortCount(), 4);
    EXPECT_EQ(items.Get(0), QStringLiteral("0^FAVOURITE ONE"));
    ExpectContiguous();
    // A short-list item added later goes to the water mark, not to the end.
    items.Add(QStringLiteral("0^FAVOURITE THREE"));
    EXPECT_EQ(items.Get(4), QStringLiteral("0^FAVOURITE THREE"));
    EXPECT_EQ(pager.ShortCount(), 5);
}

TEST_F(LongListTest, EndRestartsBackwardsFromTheLastRecord) {
    pager.InitLongList(QString());
    pager.ThumbTo(100);
    EXPECT_EQ(requests.last(), QStringLiteral("-1:"));
    EXPECT_EQ(RecordAt(items.Count() - 1), source.Count());
    // The top row stops at LastTop, so the final page stays full.
    EXPECT_EQ(pager.Top(), pager.LastTop());
    EXPECT_EQ(pager.ScrollPos(), 100);
    ExpectContiguous();
}

TEST_F(LongListTest, ThumbPositionsRestartAtTheirAnchor) {
    ASSERT_EQ(TKXLongList::Anchors().size(), 101);
    pager.ThumbTo(48); // "IND"
    EXPECT_EQ(requests.last(), QStringLiteral("1:IND"));
    EXPECT_GT(Field2(items.Get(pager.Top())), QStringLiteral("IND"));
    pager.LineDown();
    // The thumb follows the top item: the first anchor not below it.
    const QString top = Field2(items.Get(pager.Top()));
    const int p = pager.ScrollPos();
    // Together these two bounds pin p: anchor p is at or above the top item and anchor p - 1 is
    // below it.
    EXPECT_GE(TKXLongList::Anchors()[p].compare(top, Qt::CaseInsensitive), 0);
    EXPECT_LT(TKXLongList::Anchors()[p - 1].compare(top, Qt::CaseInsensitive), 0);
}

TEST_F(LongListTest, StartingTextIsUpperCasedAndCut) {
    // A direct request cuts at the tab and keeps the last letter as it is, unlike InitLongList.
    pager.Request(QStringLiteral("ab\tcd"), 0);
    EXPECT_EQ(requests.last(), QStringLiteral("1:AB"));
    pager.Request(QString(100, u'x'), 0);
    EXPECT_EQ(requests.last(), QStringLiteral("1:") + QString(64, u'X'));
    pager.CaseChanged = false;
    pager.Request(QStringLiteral("abc"), 0);
    EXPECT_EQ(requests.last(), QStringLiteral("1:abc"));
}
