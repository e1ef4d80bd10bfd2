#pragma once
// TKXListModel: the display side of a list, the texts a TKXListBox shows, one row per item with
// the item's record (reference, the owner's object, check state). It plays the part of the
// native list box: a sorted model places a new display text by case-insensitive order and says
// where it went. The full record texts live beside it in TKXStrings. Qt Core only.
//
// Ownership: the model owns the item records; a record lives exactly as long as its row.

#include <QAbstractListModel>
#include <QVariant>
#include <memory>
#include <vector>

class QObject;

struct TItemRec {
    QVariant Reference;
    QObject* UserObject = nullptr; // not owned
    Qt::CheckState CheckedState = Qt::Unchecked;
};

class TKXListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TKXListModel(QObject* parent = nullptr);
    ~TKXListModel() override;

    int Count() const { return int(FRows.size()); }
    const QString& Display(int i) const { return FRows[size_t(i)].Text; }
    TItemRec& Rec(int i) { return *FRows[size_t(i)].Rec; }
    const TItemRec& Rec(int i) const { return *FRows[size_t(i)].Rec; }

    bool Sorted() const { return FSorted; }
    // Turning sorting on reorders the rows; `order` receives, for each new row, its old index.
    void SetSorted(bool value, std::vector<int>* order = nullptr);

    // Adds at the sorted place (or the end) and returns the index.
    int Add(const QString& display, QObject* object = nullptr);
    void Insert(int index, const QString& display, QObject* object = nullptr);
    // Replaces the text, keeping the record.
    void Put(int index, const QString& display);
    void Delete(int index);
    void Clear();
    // First row whose text equals `text` without regard to case, or -1.
    int IndexOf(const QString& text) const;
    // First row from `from` whose text begins with `prefix` (case-insensitive), or -1. An empty
    // prefix finds nothing.
    int FindPrefix(const QString& prefix, int from = 0) const;

    void RowChanged(int index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        QString Text;
        std::unique_ptr<TItemRec> Rec;
    };
    int SortedPlace(const QString& display) const;
    std::vector<Row> FRows;
    bool FSorted = false;
};
