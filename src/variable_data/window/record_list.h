#pragma once

// The list of the data tab that shows records: a table view over the records
// in memory, one row per listed record and one column per shown field. It
// keeps no item per cell: a row reads its cells from the record it shows,
// and only cells typed into in place are held apart (until the list is
// filled again). The records are taken as they stand when the list is
// filled (the copy is shared, not duplicated), so later changes to the
// records show only once the list is filled again, as with a list of items.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTableView>

class record_model : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Lists records (numbers from 1 into `records`) under the headings.
    void show(const QStringList& records, const QList<qint64>& rows, const QStringList& headings);
    // No rows; the given number of columns with empty headings.
    void clear(int columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString cell(int row, int column) const;
    void set_cell(int row, int column, const QString& text);
    QString heading(int column) const { return headings_.value(column); }

private:
    static quint64 key(int row, int column) { return (quint64(quint32(row)) << 32) | quint32(column); }
    QStringList records_;
    QList<qint64> rows_;
    QStringList headings_;
    QHash<quint64, QString> typed_;  // cells typed into in place
};

class record_list : public QTableView {
    Q_OBJECT
public:
    explicit record_list(QWidget* parent = nullptr);

    record_model* records() const { return model_; }
    int rowCount() const { return model_->rowCount(); }
    int columnCount() const { return model_->columnCount(); }
    QString cell(int row, int column) const { return model_->cell(row, column); }
    QString heading(int column) const { return model_->heading(column); }
    // The selected row, -1 when none; selecting -1 clears the selection.
    int selected_row() const;
    void select_row(int row);
    // Opens the in-place editor on a cell.
    void edit_cell(int row, int column);

private:
    record_model* model_;
};
