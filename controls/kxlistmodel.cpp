/*
 * Stores each row as a display text with its own record and announces changes to Qt views through
 * the begin and end calls around them. Add chooses the row, by binary search when sorted, and
 * leaves the work to Insert, which takes any index as given. SetSorted alone reorders existing
 * rows, and hands back the permutation so that a parallel list can follow. Put and Delete do not
 * check their index, so the caller must pass an existing row.
 */
#include "kxlistmodel.h"

#include <algorithm>

TKXListModel::TKXListModel(QObject* parent)
    : QAbstractListModel(parent) {}
TKXListModel::~TKXListModel() = default;

static int CompareText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Relies on the rows being in case-insensitive order already. With abc, ABC, b the text Abc goes
// to 2.
int TKXListModel::SortedPlace(const QString& display) const {
    // After equal texts, so items added in order keep it.
    auto it =
        std::upper_bound(FRows.begin(), FRows.end(), display,
                         [](const QString& v, const Row& r) { return CompareText(v, r.Text) < 0; });
    return int(it - FRows.begin());
}

// An empty `order` tells the caller that no row moved: the state was the same, or sorting was
// turned off, which leaves the rows as they stand. Texts c, a, b give the order 1, 2, 0.
void TKXListModel::SetSorted(bool value, std::vector<int>* order) {
    if (order) order->clear();
    if (FSorted == value) return;
    FSorted = value;
    if (!value) return;
    std::vector<int> idx(FRows.size());
    for (size_t i = 0; i < idx.size(); ++i)
        idx[i] = int(i);
    // Sorting indices instead of rows yields the permutation; the stable sort keeps equal texts in
    // their old order.
    std::stable_sort(idx.begin(), idx.end(), [this](int a, int b) {
        return CompareText(FRows[size_t(a)].Text, FRows[size_t(b)].Text) < 0;
    });
    beginResetModel();
    std::vector<Row> rows;
    rows.reserve(FRows.size());
    for (int i : idx)
        rows.push_back(std::move(FRows[size_t(i)]));
    FRows = std::move(rows);
    endResetModel();
    if (order) *order = std::move(idx);
}

int TKXListModel::Add(const QString& display, QObject* object) {
    const int at = FSorted ? SortedPlace(display) : Count();
    Insert(at, display, object);
    return at;
}

void TKXListModel::Insert(int index, const QString& display, QObject* object) {
    // Clamped before the views are told, so the announced row is the one really used: -1 becomes
    // 0, and an index past the end appends.
    index = std::clamp(index, 0, Count());
    beginInsertRows(QModelIndex(), index, index);
    Row row{display, std::make_unique<TItemRec>()};
    row.Rec->UserObject = object;
    FRows.insert(FRows.begin() + index, std::move(row));
    endInsertRows();
}

void TKXListModel::Put(int index, const QString& display) {
    FRows[size_t(index)].Text = display;
    RowChanged(index);
}

void TKXListModel::Delete(int index) {
    beginRemoveRows(QModelIndex(), index, index);
    FRows.erase(FRows.begin() + index);
    endRemoveRows();
}

void TKXListModel::Clear() {
    if (FRows.empty()) return;
    beginResetModel();
    FRows.clear();
    endResetModel();
}

int TKXListModel::IndexOf(const QString& text) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareText(FRows[size_t(i)].Text, text) == 0) return i;
    return -1;
}

int TKXListModel::FindPrefix(const QString& prefix, int from) const {
    if (prefix.isEmpty()) return -1;
    // A negative start counts as 0; a start past the end finds nothing.
    for (int i = std::max(from, 0); i < Count(); ++i)
        if (FRows[size_t(i)].Text.startsWith(prefix, Qt::CaseInsensitive)) return i;
    return -1;
}

void TKXListModel::RowChanged(int index) {
    const QModelIndex at = this->index(index);
    emit dataChanged(at, at);
}

int TKXListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: Qt also asks for the rows below an item, and the answer there must be 0.
    return parent.isValid() ? 0 : Count();
}

QVariant TKXListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count()) return {};
    const Row& row = FRows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.Text;
    case Qt::CheckStateRole:
        return int(row.Rec->CheckedState);
    default:
        return {};
    }
}

Qt::ItemFlags TKXListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
