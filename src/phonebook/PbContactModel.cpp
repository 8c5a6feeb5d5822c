/*
 * Serves one folder's contacts to a table view as rows that point at the store's records, each
 * with its group's name. setRows and keepMatching replace or shrink the list with a full reset.
 * Before a storage's records go, the store's list-clearing notice reaches dropStorage, which takes
 * that storage's rows out. The check column reads the selection given to setSelection, and sort
 * reorders the rows in place while moving persistent indexes along with them.
 */
#include "phonebook/PbContactModel.h"
#include "business/TBL_pb.h"
#include "widgets/SortByKeys.h"

#include <QColor>
#include <QItemSelectionModel>

#include <algorithm>

PbContactModel::PbContactModel(TBL_pb& store, QObject* parent) : QAbstractTableModel(parent)
{
    store.watchListClearing(this, [this](std::uint8_t storage) { dropStorage(storage); });
}

void PbContactModel::dropStorage(std::uint8_t storage)
{
    const auto ofStorage = [storage](const Row& row) { return row.contact->storage == storage; };
    // When no row belongs to the storage there is no reset, so the view keeps its scroll position
    // and selection.
    if (std::none_of(rows_.begin(), rows_.end(), ofStorage))
        return;
    beginResetModel();
    std::erase_if(rows_, ofStorage);
    endResetModel();
}

void PbContactModel::setRows(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void PbContactModel::keepMatching(const QString& text)
{
    beginResetModel();
    std::erase_if(rows_, [&](const Row& row) { return !pbrows::matches(*row.contact, text); });
    endResetModel();
}

void PbContactModel::setSelection(QItemSelectionModel* selection)
{
    selection_ = selection;
    // Any selection change may flip marks on any row, so the whole check column is reported
    // changed. The empty test avoids a range that would end at row -1.
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!rows_.empty())
            emit dataChanged(index(0, pbrows::Check), index(rowCount() - 1, pbrows::Check), {Qt::CheckStateRole});
    });
}

int PbContactModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PbContactModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : pbrows::ColumnCount;
}

QVariant PbContactModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value instead of reaching into rows_.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return pbrows::cellText(*row.contact, index.column(), row.group);
    case Qt::CheckStateRole:
        if (index.column() == pbrows::Check && selection_)
            return selection_->isRowSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // Every other row lightly tinted.
        return index.row() % 2 ? QVariant(QColor(237, 243, 250)) : QVariant();
    default: return {};
    }
}

QVariant PbContactModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Negative sections, and sections beyond the header texts given, get no text.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return {};
}

void PbContactModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= pbrows::ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    std::vector<QString> keys;
    keys.reserve(rows_.size());
    for (const auto& row : rows_)
        keys.push_back(pbrows::cellText(*row.contact, column, row.group).toCaseFolded());
    // newRowOf is indexed by a row's old number and gives its new one; e.g. rows "b", "A" sorted
    // ascending give {1, 0}. Keys are case-folded, so "b" and "B" compare equal. Column 0 has no
    // text, so all its keys are equal.
    const std::vector<int> newRowOf = sortByKeys(rows_, keys, order);
    // The selection and the current row stay on their rows.
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    emit layoutChanged();
}
