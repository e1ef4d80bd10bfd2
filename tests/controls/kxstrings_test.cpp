/*
 * Tests a list of full records that is tied to a second list of display texts derived from them by
 * a translator function. Adding, changing, deleting or sorting through the record list must alter
 * both at the same index. With verification on, a display list that was edited directly is either
 * corrected or reported through an exception.
 */
#include "kxlisterror.h"
#include "kxlistmodel.h"
#include "kxstrings.h"
#include "testenv.h"
#include "thrown.h"

#include <gtest/gtest.h>

namespace {
// The section index counts from 0, so 1 is the second field: "3^C" gives "C".
QString SecondField(const QString& s) {
    return s.section(u'^', 1, 1);
}

// The order of the members matters: full holds a pointer to plain, so plain must be built first
// and destroyed last.
struct Lists {
    TKXListModel plain;
    TKXStrings full{&plain, SecondField};
    // Reads the display list directly instead of going through full, so a mismatch between the two
    // can't stay hidden.
    QStringList Displays() const {
        QStringList out;
        for (int i = 0; i < plain.Count(); ++i)
            out.append(plain.Display(i));
        return out;
    }
};
} // namespace

TEST(KXStringsTest, SortedAddKeepsBothListsInStep) {
    Lists l;
    l.plain.SetSorted(true);
    l.full.Add(QStringLiteral("3^C"));
    l.full.Add(QStringLiteral("1^A"));
    // The result is the sorted position, not the end of the list: b goes between A and C although
    // it is lower case.
    EXPECT_EQ(l.full.Add(QStringLiteral("2^b")), 1); // case-insensitive order
    EXPECT_EQ(l.Displays(),
              (QStringList{QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("C")}));
    EXPECT_EQ(l.full.ToStringList(),
              (QStringList{QStringLiteral("1^A"), QStringLiteral("2^b"), QStringLiteral("3^C")}));
}

TEST(KXStringsTest, InsertPutDeleteClearChangeBothAtOneIndex) {
    Lists l;
    l.full.Assign({QStringLiteral("1^A"), QStringLiteral("2^B")});
    // The display texts go from A, B to A, Z, B, then AA, Z, B, and deleting index 2 removes B.
    l.full.Insert(1, QStringLiteral("9^Z"));
    l.full.Put(0, QStringLiteral("1^AA"));
    l.full.Delete(2);
    EXPECT_EQ(l.Displays(), (QStringList{QStringLiteral("AA"), QStringLiteral("Z")}));
    EXPECT_EQ(l.full.ToStringList(), (QStringList{QStringLiteral("1^AA"), QStringLiteral("9^Z")}));
    EXPECT_EQ(l.full.IndexOf(QStringLiteral("z")), 1); // searches display texts
    l.full.Clear();
    EXPECT_EQ(l.full.Count(), 0);
    EXPECT_EQ(l.plain.Count(), 0);
}

TEST(KXStringsTest, SortingLaterPermutesTheFullTexts) {
    Lists l;
    l.full.Assign({QStringLiteral("3^C"), QStringLiteral("1^A"), QStringLiteral("2^B")});
    // The items are already there and unsorted, so the records have to move together with their
    // display texts.
    l.full.SetSorted(true);
    EXPECT_EQ(l.full.ToStringList(),
              (QStringList{QStringLiteral("1^A"), QStringLiteral("2^B"), QStringLiteral("3^C")}));
}

TEST(KXStringsTest, ConstructionNeedsBothLists) {
    if (const auto e = Thrown<EKXListError>([&] { TKXStrings s(nullptr, SecondField); })) {
        EXPECT_EQ(e->Message(), QStringLiteral("KXStrings is missing PlainText property."));
    }
    // With the display list present, the missing translator is the one reported.
    TKXListModel plain;
    if (const auto e = Thrown<EKXListError>([&] { TKXStrings s(&plain, nullptr); })) {
        EXPECT_EQ(e->Message(), QStringLiteral("KXStrings is missing Translator property."));
    }
}

TEST(KXStringsTest, VerificationFixesCaseAndReportsOtherDifferences) {
    Lists l;
    l.full.Assign({QStringLiteral("1^Alpha"), QStringLiteral("2^Beta")});
    l.full.SetVerification(true);
    l.plain.Put(0, QStringLiteral("ALPHA")); // letter case only: corrected silently
    EXPECT_EQ(l.full.Count(), 2);
    EXPECT_EQ(l.plain.Display(0), QStringLiteral("Alpha"));
    // From here plain is changed behind the back of full: row 1 has another text and row 2 has no
    // record at all.
    l.plain.Put(1, QStringLiteral("Gamma"));
    l.plain.Insert(2, QStringLiteral("Extra"));
    // Asking for row 0, which still matches, throws as well, because the whole list is compared.
    // The message gives both counts and each differing row, with an empty text where a record is
    // lacking.
    if (const auto e = Thrown<EKXListError>([&] { l.full.Get(0); })) {
        EXPECT_EQ(e->Message(),
                  QStringLiteral("KX strings are out of sync with plain text strings :\r\n"
                                 "M string count:2\r\nPlain string count:3\r\n"
                                 "PlainText[1]: Gamma\r\nKXStrings[1]: 2^Beta\r\n"
                                 "PlainText[2]: Extra\r\nKXStrings[2]: "));
    }
}
