#pragma once
// TSyntheticSource: a stand-in for a server index of `count` sorted records, for the gallery,
// the tests and the benchmarks. Record i (0-based) is "<i+1>^<NAME>-<i+1, 7 digits>^ROW <i+1>",
// where NAME is five capital letters spread evenly from AAAAA to ZZZZZ, so field 2 sorts in
// record order and spreads over the long list's scroll anchors. Lookups are binary searches;
// nothing is held in memory. Thread-safe (no state).

#include <QString>
#include <QStringList>

class TSyntheticSource {
public:
    explicit TSyntheticSource(int count = 1000000)
        : FCount(count) {}
    int Count() const { return FCount; }
    QString Record(int i) const;
    QString Key(int i) const; // field 2
    // The first record whose key sorts after `start` (case-insensitive), or Count().
    int FirstAfter(const QString& start) const;
    // Up to `n` records after `start`, ascending.
    QStringList Forward(const QString& start, int n) const;
    // Up to `n` records before `start`, nearest first (descending); from the end for "".
    QStringList Backward(const QString& start, int n) const;

private:
    int FCount;
};
