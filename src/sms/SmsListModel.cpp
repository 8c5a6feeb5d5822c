#include "sms/SmsListModel.h"

#include "device/MecApi.h"
#include "sms/SmsListRows.h"

#include <algorithm>
#include <numeric>

void SmsListModel::setRows(std::vector<SMS_RECORD> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void SmsListModel::markRead(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    rows_[static_cast<std::size_t>(index)].status = mecsms::StatusRead;
    const QModelIndex cell = this->index(index, smslist::Status);
    emit dataChanged(cell, cell);
}

int SmsListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SmsListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : smslist::ColumnCount;
}

QVariant SmsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // The hint shows the whole text of the cell under the mouse.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return smslist::cellText(row(index.row()), index.column());
    return {};
}

void SmsListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= smslist::ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    std::vector<smslist::SortKey> keys;
    keys.reserve(rows_.size());
    for (const SMS_RECORD& row : rows_)
        keys.push_back(smslist::sortKey(row, column));
    std::vector<int> sorted(rows_.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        const smslist::SortKey& first = keys[static_cast<std::size_t>(a)];
        const smslist::SortKey& second = keys[static_cast<std::size_t>(b)];
        return order == Qt::AscendingOrder ? first < second : second < first;
    });
    std::vector<SMS_RECORD> rows;
    rows.reserve(rows_.size());
    std::vector<int> newRowOf(rows_.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        rows.push_back(rows_[static_cast<std::size_t>(sorted[i])]);
        newRowOf[static_cast<std::size_t>(sorted[i])] = static_cast<int>(i);
    }
    rows_ = std::move(rows);
    // The selection and the current row stay on their messages.
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    emit layoutChanged();
}
