/*
 * A table model of name and phone rows, with a check column that mirrors a selection model and a
 * sort that keeps persistent indexes on their rows. setRows replaces the rows, takeRows moves rows
 * out and appendRows moves rows in, and phones joins their numbers. The column count, and which
 * rows are tinted, are fixed at construction.
 */
#include "phonebook/PbPickModel.h"

#include "widgets/SortByKeys.h"

#include <QColor>
#include <QItemSelectionModel>

#include <algorithm>

PbPickModel::PbPickModel(int columns, bool tintOdd, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), tintOdd_(tintOdd)
{
}

void PbPickModel::setRows(std::vector<PbPickRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

std::vector<PbPickRow> PbPickModel::takeRows(std::vector<int> rows)
{
    // The requested rows are sorted, duplicates are dropped and out-of-range rows ignored. E.g.
    // {3, 1, 3, 9} on five rows takes rows 1 and 3, returned in that order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int row) { return row < 0 || row >= rowCount(); });
    std::vector<PbPickRow> taken;
    taken.reserve(rows.size());
    for (int row : rows)
        taken.push_back(rows_[static_cast<std::size_t>(row)]);
    // From the back, so that the rows still to go keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Each row gets its own removal notice, since the taken rows need not be adjacent.
        beginRemoveRows({}, *it, *it);
        rows_.erase(rows_.begin() + *it);
        endRemoveRows();
    }
    return taken;
}

void PbPickModel::appendRows(std::vector<PbPickRow> rows)
{
    // An empty append is skipped, since its insert range would end before it begins.
    if (rows.empty())
        return;
    beginInsertRows({}, rowCount(), rowCount() + static_cast<int>(rows.size()) - 1);
    for (PbPickRow& row : rows)
        rows_.push_back(std::move(row));
    endInsertRows();
}

void PbPickModel::setPhone(int row, const QString& phone)
{
    if (row < 0 || row >= rowCount())
        return;
    rows_[static_cast<std::size_t>(row)].phone = phone;
    emit dataChanged(index(row, Phone), index(row, Phone));
}

QString PbPickModel::phones() const
{
    QStringList phones;
    for (const PbPickRow& row : rows_)
        phones << row.phone;
    return phones.join(QLatin1Char(';'));
}

void PbPickModel::setSelection(QItemSelectionModel* selection)
{
    selection_ = selection;
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
        // The whole check column is refreshed, as a selection change may touch any row.
        if (!rows_.empty())
            emit dataChanged(index(0, Check), index(rowCount() - 1, Check), {Qt::CheckStateRole});
    });
}

int PbPickModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int PbPickModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QString PbPickModel::cell(const PbPickRow& row, int column) const
{
    switch (column) {
    case Name: return row.name;
    case Phone: return row.phone;
    default: return {};
    }
}

QVariant PbPickModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PbPickRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return cell(row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == Check && selection_)
            return selection_->isRowSelected(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        // With tintOdd_ set, rows 1, 3, 5 and so on are tinted; otherwise rows 0, 2, 4 and so on.
        return (index.row() % 2 == 1) == tintOdd_ ? QVariant(QColor(237, 243, 250)) : QVariant();
    default: return {};
    }
}

QVariant PbPickModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Negative sections, and sections past the header texts given, get no text.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return {};
}

void PbPickModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columns_)
        return;
    // The check column has no text, so sorting by it sorts by name.
    const int by = column == Check ? Name : column;
    emit layoutAboutToBeChanged();
    std::vector<QString> keys;
    keys.reserve(rows_.size());
    for (const PbPickRow& row : rows_)
        keys.push_back(cell(row, by).toCaseFolded());
    // newRowOf gives each old row's new number, and every persistent index (the selection's and
    // the current one) moves with its row.
    const std::vector<int> newRowOf = sortByKeys(rows_, keys, order);
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    emit layoutChanged();
}
