#pragma once

// The rows of the message list: one copy of each listed message, shown in
// five columns (number, name, date, status, parts), sortable. A view over
// it draws only what is on screen, so a box of many thousand messages
// opens and scrolls as fast as a small one.

#include "business/SmsRecord.h"

#include <QAbstractTableModel>

#include <vector>

class SmsListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<SMS_RECORD> rows);
    const std::vector<SMS_RECORD>& rows() const { return rows_; }
    const SMS_RECORD& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    // The row is read now: its status and its status cell change.
    void markRead(int index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    std::vector<SMS_RECORD> rows_;
};
