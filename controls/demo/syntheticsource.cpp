/*
 * Computes sorted demo records from their index alone, so paging needs no stored rows. Key and
 * Record build one row. FirstAfter finds a position by binary search over Key, and Forward and
 * Backward walk from there in opposite directions.
 */
#include "syntheticsource.h"

QString TSyntheticSource::Key(int i) const {
    // 26^5 names over the records: strictly increasing because 26^5 exceeds any count used.
    constexpr qint64 names = 26LL * 26 * 26 * 26 * 26;
    // With 1000000 records, i = 1 gives 11881376 / 1000000 = 11, so the key is "AAAAL-0000002".
    // The 64-bit product cannot overflow for an int index, and max keeps a zero count from
    // dividing by zero.
    qint64 v = qint64(i) * names / std::max(FCount, 1);
    QString name(5, u'A');
    for (int k = 4; k >= 0; --k) {
        name[k] = QChar(char16_t(u'A' + v % 26));
        v /= 26;
    }
    return name + u'-' + QStringLiteral("%1").arg(i + 1, 7, 10, QChar(u'0'));
}

QString TSyntheticSource::Record(int i) const {
    return QString::number(i + 1) + u'^' + Key(i) + QStringLiteral("^ROW ") +
           QString::number(i + 1);
}

int TSyntheticSource::FirstAfter(const QString& start) const {
    int lo = 0, hi = FCount;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (QString::compare(Key(mid), start, Qt::CaseInsensitive) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

QStringList TSyntheticSource::Forward(const QString& start, int n) const {
    QStringList out;
    for (int i = FirstAfter(start); i < FCount && out.size() < n; ++i)
        out.append(Record(i));
    return out;
}

QStringList TSyntheticSource::Backward(const QString& start, int n) const {
    QStringList out;
    int i = start.isEmpty() ? FCount : FirstAfter(start);
    // FirstAfter skips an equal key; the record equal to `start` is not "before" it.
    while (i > 0 && QString::compare(Key(i - 1), start, Qt::CaseInsensitive) >= 0 &&
           !start.isEmpty())
        --i;
    // i is now the first record not below `start`, or FCount for an empty one, so stepping back
    // once gives the nearest earlier record.
    for (--i; i >= 0 && out.size() < n; --i)
        out.append(Record(i));
    return out;
}
