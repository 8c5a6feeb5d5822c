#pragma once

// One list of the contact picker: rows of a contact (the store's record)
// with its name and the number chosen for it. Column 0 carries the check
// mark, which follows the selection; rows move between the two lists of
// the picker as they are.

#include "device/MecApi.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <vector>

class QItemSelectionModel;

struct PbPickRow {
    const MEC_CONTACT_RECORD* contact;
    QString name;
    QString phone;
    std::uint8_t storage;
};

class PbPickModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int { Check = 0, Name = 1, Phone = 2, Storage = 3 };

    // tintOdd: odd rows tinted (the available list), else even ones.
    PbPickModel(int columns, bool tintOdd, QObject* parent = nullptr);

    void setRows(std::vector<PbPickRow> rows);
    const std::vector<PbPickRow>& rows() const { return rows_; }
    // Takes the rows out (any order given), in list order.
    std::vector<PbPickRow> takeRows(std::vector<int> rows);
    void appendRows(std::vector<PbPickRow> rows);
    void setPhone(int row, const QString& phone);
    // The rows' numbers in list order, ";" between them.
    QString phones() const;
    void setSelection(QItemSelectionModel* selection);
    void setHeaders(const QStringList& headers) { headers_ = headers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Case-insensitive by the column's text; the check column by name.
    void sort(int column, Qt::SortOrder order) override;

private:
    QString cell(const PbPickRow& row, int column) const;

    int columns_;
    bool tintOdd_;
    std::vector<PbPickRow> rows_;
    QPointer<QItemSelectionModel> selection_;
    QStringList headers_;
};
