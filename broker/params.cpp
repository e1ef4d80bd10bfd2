/*
 * Stores call parameters in numbered slots and, for list parameters, subscripted values in entry
 * order. A TMult finds entries in one of two ways: through a hash of positions while unsorted, by
 * binary search while sorted. Writes pass through SetValue(), which keeps the lookup in step with
 * the entries, and SetSorted() switches between the two. Error messages climb from a TMult through
 * its record to the TParams, which supplies the owner name and slot number.
 */
#include "params.h"

#include "exceptions.h"

#include <algorithm>

namespace {

// Ignores case first and lets case break ties, so "a" and "A" sit side by side yet stay distinct.
// Zero means identical strings, which the binary search needs to agree with its equality test.
int CompareSubscripts(const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

} // namespace

QString TMult::Name() const {
    return FOwner ? QStringLiteral("Mult") : QStringLiteral("TMult_instance");
}

QString TMult::QualifiedName() const {
    if (FOwner && FOwner->Owner()) {
        const TParams* params = FOwner->Owner();
        return params->OwnerName() + QStringLiteral(".Param[") +
               QString::number(params->IndexOf(FOwner)) + QStringLiteral("].") + Name();
    }
    return Name();
}

// Finds the first entry not below `subscript`, which is also the insertion point when it is
// absent. With "A", "a", "B", searching "b" moves lo from 0 to 2 to 3: not found, insert at 3.
int TMult::FindSorted(const QString& subscript, bool* found) const {
    qsizetype lo = 0, hi = FEntries.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (CompareSubscripts(FEntries[mid].Subscript, subscript) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < FEntries.size() && FEntries[lo].Subscript == subscript;
    return int(lo);
}

int TMult::Position(const QString& subscript) const {
    if (FSorted) {
        bool found = false;
        const int at = FindSorted(subscript, &found);
        return found ? at : -1;
    }
    return FIndex.value(subscript, -1);
}

QString TMult::Value(const QString& subscript) const {
    const int at = Position(subscript);
    if (at < 0)
        throw Exception(QualifiedName() + u'[' + subscript + QStringLiteral("]\r\nis undefined"));
    return FEntries[at].Value;
}

void TMult::SetValue(const QString& subscript, const QString& value) {
    int at = -1;
    bool found = false;
    if (FSorted) {
        at = FindSorted(subscript, &found);
    } else {
        at = Position(subscript);
        found = at >= 0;
    }
    if (found) {
        FEntries[at].Value = value;
        return;
    }
    // Checked only for new subscripts, so a full list still accepts replacements.
    if (FEntries.size() >= MaxCount)
        throw Exception(QualifiedName() + QStringLiteral(" cannot hold more than 65535 entries"));
    if (FSorted) {
        FEntries.insert(at, Entry{subscript, value});
    } else {
        // The size before the append is the new entry's position, so the index is written first.
        FIndex.insert(subscript, int(FEntries.size()));
        FEntries.append(Entry{subscript, value});
    }
}

QString TMult::First() const {
    return FEntries.isEmpty() ? QString() : FEntries.first().Subscript;
}
QString TMult::Last() const {
    return FEntries.isEmpty() ? QString() : FEntries.last().Subscript;
}

// Turning sorting off keeps the entries in their sorted order; the earlier insertion order is not
// restored, and later additions go to the end.
void TMult::SetSorted(bool sorted) {
    if (sorted == FSorted) return;
    FSorted = sorted;
    if (sorted)
        std::stable_sort(FEntries.begin(), FEntries.end(), [](const Entry& a, const Entry& b) {
            return CompareSubscripts(a.Subscript, b.Subscript) < 0;
        });
    RebuildIndex();
}

void TMult::RebuildIndex() {
    FIndex.clear();
    // No index is kept while sorted, because an insertion in the middle would shift the stored
    // positions after it.
    if (FSorted) return;
    for (qsizetype i = 0; i < FEntries.size(); ++i)
        FIndex.insert(FEntries[i].Subscript, int(i));
}

QString TMult::Order(const QString& start, int direction) const {
    if (direction == 0) return {};
    // An empty start enters the list at either end. Stepping past an end returns an empty string
    // through Subscript()'s range check, which ends a caller's loop.
    if (start.isEmpty()) return direction > 0 ? First() : Last();
    const int at = Position(start);
    if (at < 0) return {};
    const int next = direction > 0 ? at + 1 : at - 1;
    return Subscript(next);
}

QString TMult::Subscript(int position) const {
    return position >= 0 && position < FEntries.size() ? FEntries[position].Subscript : QString();
}

void TMult::Clear() {
    FEntries.clear();
    FIndex.clear();
}

void TMult::Assign(const TMult& source) {
    // Without this, Clear() would empty the source before it is copied.
    if (&source == this) return;
    Clear();
    for (const Entry& e : source.FEntries)
        SetValue(e.Subscript, e.Value);
}

void TMult::Assign(const QStringList& lines) {
    Clear();
    for (qsizetype i = 0; i < lines.size(); ++i)
        SetValue(QString::number(i), lines[i]);
}

TParamRecord& TParams::operator[](int index) {
    if (index < 0 || index >= MaxCount)
        throw Exception(OwnerName() + QStringLiteral(".Param index out of range: ") +
                        QString::number(index));
    // Growing the vector moves only the pointers, so references to records handed out earlier stay
    // valid.
    if (size_t(index) >= FSlots.size()) FSlots.resize(size_t(index) + 1);
    auto& slot = FSlots[size_t(index)];
    if (!slot) slot = std::make_unique<TParamRecord>(this);
    return *slot;
}

const TParamRecord* TParams::At(int index) const {
    return index >= 0 && size_t(index) < FSlots.size() ? FSlots[size_t(index)].get() : nullptr;
}

void TParams::Assign(const TParams& source) {
    if (&source == this) return;
    Clear();
    for (int i = 0; i < source.Count(); ++i) {
        const TParamRecord* from = source.At(i);
        // Gaps stay gaps: with slots 0 and 2 filled, writing slot 2 grows the copy to three and
        // leaves slot 1 null.
        if (!from) continue;
        TParamRecord& to = (*this)[i];
        to.Value = from->Value;
        to.PType = from->PType;
        // The sort mode is set first because TMult::Assign() copies entries only and places them
        // by the target's own mode.
        to.Mult.SetSorted(from->Mult.Sorted());
        to.Mult.Assign(from->Mult);
    }
    if (source.Count() > Count()) FSlots.resize(size_t(source.Count()));
}

QString TParams::OwnerName() const {
    return FOwnerName.isEmpty() ? QStringLiteral("TRPCBroker_instance") : FOwnerName;
}

// Searches by address, since a record does not know its own slot number.
int TParams::IndexOf(const TParamRecord* record) const {
    for (size_t i = 0; i < FSlots.size(); ++i)
        if (FSlots[i].get() == record) return int(i);
    return -1;
}
