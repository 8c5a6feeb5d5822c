/*
 * Holds the list's messages as a table model. setRows swaps the whole vector inside a model reset,
 * and markRead changes one row's status and signals only its status cell. data gives the display
 * and tooltip roles the same cell text from smslist. sort works out every row's key once, reorders
 * rows_ by those keys and moves the persistent indexes, so the selection follows its messages.
 */
#include "sms/SmsListModel.h"

#include "device/MecApi.h"
#include "sms/SmsListRows.h"
#include "widgets/SortByKeys.h"

void SmsListModel::setRows(std::vector<SMS_RECORD> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void SmsListModel::markRead(int index)
{
    // A row number outside the list does nothing, so a stale index from a caller cannot touch
    // another row.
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
    // A column outside the five is ignored before any layout signal is sent.
    if (column < 0 || column >= smslist::ColumnCount)
        return;
    emit layoutAboutToBeChanged();
    std::vector<smslist::SortKey> keys;
    keys.reserve(rows_.size());
    for (const auto& row : rows_)
        keys.push_back(smslist::sortKey(row, column));
    // sortByKeys reorders rows_ itself and returns, for each old row number, the row that message
    // now has; this is read below by old row.
    const std::vector<int> newRowOf = sortByKeys(rows_, keys, order);
    // The selection and the current row stay on their rows.
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(old, index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    emit layoutChanged();
}
