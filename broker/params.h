#pragma once
// The parameters of one remote procedure call: `TParams` is an ordered list of `TParamRecord`
// slots, each a typed value; list-typed parameters carry their subscripted values in a `TMult`.
// Records are owned by their `TParams`, a `TMult` by its record. Not thread-safe; used on the
// thread that owns the broker.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TParams;
class TParamRecord;

// The ordinal is the type code sent on the wire.
enum class TParamType {
    literal = 0,
    reference = 1,
    list = 2,
    global = 3,
    empty = 4,
    stream = 5,
    undefined = 6
};

class TMult {
public:
    struct Entry {
        QString Subscript;
        QString Value;
    };
    static constexpr int MaxCount = 65535;

    explicit TMult(TParamRecord* owner = nullptr)
        : FOwner(owner) {}

    // Read raises `Exception` "...Mult[sub]" CR LF "is undefined" for an absent subscript.
    QString Value(const QString& subscript) const;
    // Replaces the value, or adds the entry at the end (or in sorted position).
    void SetValue(const QString& subscript, const QString& value);

    class Ref {
    public:
        Ref(TMult& mult, QString subscript)
            : FMult(mult)
            , FSubscript(std::move(subscript)) {}
        Ref& operator=(const QString& value) {
            FMult.SetValue(FSubscript, value);
            return *this;
        }
        operator QString() const { return FMult.Value(FSubscript); }

    private:
        TMult& FMult;
        QString FSubscript;
    };
    Ref operator[](const QString& subscript) { return Ref(*this, subscript); }
    QString operator[](const QString& subscript) const { return Value(subscript); }

    int Count() const { return int(FEntries.size()); }
    QString First() const;
    QString Last() const;
    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    QString Order(const QString& start, int direction) const;
    int Position(const QString& subscript) const;
    QString Subscript(int position) const;
    const QList<Entry>& Entries() const { return FEntries; }
    // Direct access for the wire encoder, which rewrites empty values in place.
    QString& ValueAt(int position) { return FEntries[position].Value; }

    void Clear();
    void Assign(const TMult& source);
    void Assign(const QStringList& lines); // values under "0", "1", "2" ...

    // "Mult" inside a record, or the name given; used in the undefined-subscript message.
    QString Name() const;

private:
    int FindSorted(const QString& subscript, bool* found) const;
    QString QualifiedName() const;

    void RebuildIndex();

    TParamRecord* FOwner;
    QList<Entry> FEntries;
    QHash<QString, int> FIndex; // subscript -> position, kept while unsorted
    bool FSorted = false;
};

class TParamRecord {
public:
    explicit TParamRecord(TParams* owner = nullptr)
        : Mult(this)
        , FOwner(owner) {}
    TParamRecord(const TParamRecord&) = delete;
    TParamRecord& operator=(const TParamRecord&) = delete;

    QString Value;
    TParamType PType = TParamType::undefined;
    TMult Mult;

    TParams* Owner() const { return FOwner; }

private:
    TParams* FOwner;
};

class TParams {
public:
    static constexpr int MaxCount = 65535;

    // `ownerName` names the broker in messages; empty gives "TRPCBroker_instance".
    explicit TParams(QString ownerName = {})
        : FOwnerName(std::move(ownerName)) {}
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    // Reading slot i grows the list with empty slots up to i and creates the record there.
    TParamRecord& operator[](int index);
    // The record in slot i, or nullptr for a slot never filled or out of range.
    const TParamRecord* At(int index) const;
    int Count() const { return int(FSlots.size()); }
    void Clear() { FSlots.clear(); }
    void Assign(const TParams& source);

    QString OwnerName() const;
    void SetOwnerName(const QString& name) { FOwnerName = name; }
    int IndexOf(const TParamRecord* record) const;

private:
    QString FOwnerName;
    std::vector<std::unique_ptr<TParamRecord>> FSlots;
};
