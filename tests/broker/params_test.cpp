// The parameter classes: subscripted lists, their order and lookup, and parameter slots.

#include "exceptions.h"
#include "params.h"
#include "qtprint.h"
#include "rpcbroker.h"

#include <gtest/gtest.h>

namespace {

// Checks subscripted lists and parameter slots by writing through their subscripts and reading
// back text, order and position. A read of something undefined raises, and ReadError turns that
// into the message text, so a test can compare it like an ordinary value. The tests share no
// objects: each builds its own list, slot set or broker and changes it step by step, so the order
// of statements inside a test matters while the order of the tests does not.
QString ReadError(const std::function<QString()>& read) {
    try {
        read();
    } catch (const Exception& e) {
        return e.Message();
    }
    // This marker matches none of the expected messages, so a read that fails to raise shows up as
    // a mismatch.
    return QStringLiteral("<nothing raised>");
}

TEST(TMultTest, UndefinedSubscriptNamesTheBrokerParameter) {
    TRPCBroker broker;
    broker.Param[0].PType = TParamType::list;
    // The same subscript operator is assigned through in later tests; converting its result to
    // QString makes this a read.
    EXPECT_EQ(ReadError([&] { return QString(broker.Param[0].Mult[QStringLiteral("x")]); }),
              QStringLiteral("TRPCBroker_instance.Param[0].Mult[x]\r\nis undefined"));

    // The prefix comes from the owner's name and the slot number from the position, here brkrMain
    // and 2, although slots 0 and 1 were not touched first.
    TParams named(QStringLiteral("brkrMain"));
    EXPECT_EQ(ReadError([&] { return named[2].Mult.Value(QStringLiteral("y")); }),
              QStringLiteral("brkrMain.Param[2].Mult[y]\r\nis undefined"));

    // Without an owning parameter the message falls back to a generic name, with the subscript
    // directly after it.
    const TMult alone;
    EXPECT_EQ(ReadError([&] { return alone.Value(QStringLiteral("z")); }),
              QStringLiteral("TMult_instance[z]\r\nis undefined"));
}

TEST(TMultTest, InsertionOrderAndReplacement) {
    TMult m;
    m[QStringLiteral("b")] = QStringLiteral("1");
    m[QStringLiteral("a")] = QStringLiteral("2");
    m[QStringLiteral("b")] = QStringLiteral("3"); // replaces, keeps its place
    EXPECT_EQ(m.Count(), 2);
    EXPECT_EQ(m.First(), QStringLiteral("b"));
    EXPECT_EQ(m.Last(), QStringLiteral("a"));
    EXPECT_EQ(m.Value(QStringLiteral("b")), QStringLiteral("3"));
    EXPECT_EQ(m.Position(QStringLiteral("a")), 1);
    // Looking up a missing subscript or index is no error, unlike reading a missing value:
    // Position gives -1 and Subscript an empty string.
    EXPECT_EQ(m.Position(QStringLiteral("c")), -1);
    EXPECT_EQ(m.Subscript(0), QStringLiteral("b"));
    EXPECT_EQ(m.Subscript(2), QString());
    EXPECT_EQ(m.Subscript(-1), QString());
}

TEST(TMultTest, SortedIgnoresCaseAndSortsDigitsAsText) {
    TMult m;
    // Sorting is on before the first entry, so new entries have to be placed in order as they
    // arrive. Text comparison puts 10 before 2 because 1 sorts before 2, and A before a1 because,
    // case aside, it is a prefix.
    m.SetSorted(true);
    for (const char* s : {"b", "A", "2", "10", "a1"})
        m[QString::fromLatin1(s)] = QStringLiteral("v");
    QStringList order;
    for (const auto& e : m.Entries())
        order << e.Subscript;
    EXPECT_EQ(order, (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("A"),
                                  QStringLiteral("a1"), QStringLiteral("b")}));
    // Positions follow the sorted order: a1 was entered fifth but stands at index 3.
    EXPECT_EQ(m.Position(QStringLiteral("a1")), 3);

    TMult later; // sorting an existing list
    later[QStringLiteral("2")] = QStringLiteral("x");
    later[QStringLiteral("10")] = QStringLiteral("y");
    // Turning sorting on reorders what is already there, and the values must move with their
    // subscripts: 2 still reads x after 10 has gone ahead of it.
    later.SetSorted(true);
    EXPECT_EQ(later.First(), QStringLiteral("10"));
    EXPECT_EQ(later.Value(QStringLiteral("2")), QStringLiteral("x"));
}

TEST(TMultTest, Order) {
    TMult m;
    for (const char* s : {"x", "y", "z"})
        m[QString::fromLatin1(s)] = QStringLiteral("v");
    struct Case {
        const char* start;
        int direction;
        const char* expected;
    };
    // An empty start means before the first entry going forward and after the last going backward.
    // Stepping off either end, direction 0 and an unknown start give an empty string.
    const Case cases[] = {
        {"", 1, "x"},  {"", -1, "z"}, {"x", 1, "y"}, {"y", -1, "x"}, {"z", 1, ""},
        {"x", -1, ""}, {"y", 0, ""},  {"q", 1, ""},  {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.Order(QString::fromLatin1(c.start), c.direction),
                  QString::fromLatin1(c.expected))
            << c.start << " " << c.direction;
    EXPECT_EQ(TMult().Order(QString(), 1), QString());
}

TEST(TMultTest, Assign) {
    TMult source;
    source[QStringLiteral("k")] = QStringLiteral("1");
    source[QStringLiteral("a")] = QStringLiteral("2");
    TMult copy;
    // This entry shows that Assign replaces the content and does not merge into it.
    copy[QStringLiteral("old")] = QStringLiteral("gone");
    copy.Assign(source);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.First(), QStringLiteral("k"));
    EXPECT_EQ(copy.Value(QStringLiteral("a")), QStringLiteral("2"));
    EXPECT_EQ(copy.Position(QStringLiteral("old")), -1);

    // A plain string list is stored under its indexes written as text, so the second string is
    // read with subscript 1.
    copy.Assign(QStringList{QStringLiteral("first"), QStringLiteral("second")});
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Value(QStringLiteral("0")), QStringLiteral("first"));
    EXPECT_EQ(copy.Value(QStringLiteral("1")), QStringLiteral("second"));
}

TEST(TParamsTest, ReadingASlotCreatesTheUndefinedOnesBelow) {
    TParams params;
    params[3].Value = QStringLiteral("x");
    // Counted before the loop below, because subscripting can itself create slots and would hide a
    // wrong count.
    EXPECT_EQ(params.Count(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(params[i].PType, TParamType::undefined) << i;
    EXPECT_EQ(params[3].Value, QStringLiteral("x"));
    params.Clear();
    EXPECT_EQ(params.Count(), 0);
}

TEST(TParamsTest, AssignCopiesValuesKindsAndLists) {
    TParams source;
    source[0].PType = TParamType::literal;
    source[0].Value = QStringLiteral("v");
    source[2].PType = TParamType::list;
    // The flag has to be copied with the entries: 2 goes in first, yet the copy must report 10 as
    // its first subscript.
    source[2].Mult.SetSorted(true);
    source[2].Mult[QStringLiteral("2")] = QStringLiteral("b");
    source[2].Mult[QStringLiteral("10")] = QStringLiteral("a");

    TParams copy;
    // Makes the target six slots long, so a count of 3 afterwards proves that the surplus slots
    // were dropped.
    copy[5].Value = QStringLiteral("stale");
    copy.Assign(source);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy[0].Value, QStringLiteral("v"));
    EXPECT_EQ(copy[1].PType, TParamType::undefined);
    EXPECT_EQ(copy[2].PType, TParamType::list);
    EXPECT_TRUE(copy[2].Mult.Sorted());
    EXPECT_EQ(copy[2].Mult.First(), QStringLiteral("10"));
    // The copy is independent of its source.
    source[2].Mult[QStringLiteral("2")] = QStringLiteral("changed");
    EXPECT_EQ(copy[2].Mult.Value(QStringLiteral("2")), QStringLiteral("b"));
}

} // namespace
