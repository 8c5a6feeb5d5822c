#pragma once

// The rows of the phonebook list: the contacts of one folder, each the
// store's own record (valid until the contact is removed or its storage
// read again; the window fills the list anew after either) with its group's
// name. Column 0 shows a check mark that follows the selection. A storage
// read again, by whoever asked, takes its rows out of the list before its
// records are freed: the list never shows a freed record.

#include "phonebook/PbContactRows.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <vector>

class QItemSelectionModel;
class TBL_pb;

class PbContactModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        const MEC_CONTACT_RECORD* contact;
        QString group;
    };

    PbContactModel(TBL_pb& store, QObject* parent = nullptr);

    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }
    const MEC_CONTACT_RECORD& contact(int row) const { return *rows_.at(static_cast<std::size_t>(row)).contact; }
    // Keeps only the rows whose contact matches the search text.
    void keepMatching(const QString& text);
    // The selection the check marks follow.
    void setSelection(QItemSelectionModel* selection);
    void setHeaders(const QStringList& headers) { headers_ = headers; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    void dropStorage(std::uint8_t storage);

    std::vector<Row> rows_;
    QPointer<QItemSelectionModel> selection_;
    QStringList headers_;
};
