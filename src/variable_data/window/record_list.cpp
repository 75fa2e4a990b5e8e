/*
 * Answers a table view's requests for cell text by looking each one up when asked. Painting, the
 * in-place editor and direct callers all go through one lookup, cell(), which prefers text typed
 * in place and otherwise takes the field from the record listed on that row. Edits travel the
 * other way, from setData to set_cell, and never reach the records. Filling or emptying the list
 * replaces all of its state inside a model reset, so the view drops its old indexes, selection
 * included.
 */
#include "variable_data/window/record_list.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include "variable_data/editor/data_records.h"
#include "shared/helpers.h"
#include "variable_data/job/data_reader.h"

void record_model::show(const QStringList& records, const QList<qint64>& rows, const QStringList& headings) {
    beginResetModel();
    records_ = records;
    rows_ = rows;
    headings_ = headings;
    // Typed text is keyed by row and column, not by record, so entries kept from the previous list
    // would cover cells of whatever records now stand there.
    typed_.clear();
    endResetModel();
}

void record_model::clear(int columns) {
    beginResetModel();
    records_.clear();
    rows_.clear();
    // columnCount counts the headings, so a list of empty strings is what keeps the columns in
    // place while there are no rows.
    headings_ = QStringList(columns, QString());
    typed_.clear();
    endResetModel();
}

int record_model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int record_model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headings_.size());
}

QString record_model::cell(int row, int column) const {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= headings_.size()) return QString();
    const auto typed = typed_.constFind(key(row, column));
    if (typed != typed_.constEnd()) return *typed;
    // The list holds record numbers from 1, the string list counts from 0. With rows_ = {3, 1},
    // row 0 reads records_.at(2). A number of 0 or one past the last record gives an empty cell.
    const qint64 r = rows_.at(row) - 1;
    if (r < 0 || r >= records_.size()) return QString();
    return vd::editor::record_field(records_.at(r), column);
}

void record_model::set_cell(int row, int column, const QString& text) {
    if (row < 0 || row >= rows_.size() || column < 0 || column >= headings_.size()) return;
    typed_.insert(key(row, column), text);
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
}

QVariant record_model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // A field of megabytes is shown by its start (laying it out whole would
    // hold up every paint); the editor still gets all of it.
    if (role == Qt::DisplayRole) return Module1::shown_part(cell(index.row(), index.column()));
    return cell(index.row(), index.column());
}

bool record_model::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    set_cell(index.row(), index.column(), value.toString());
    return true;
}

QVariant record_model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Module1::shown_part(headings_.value(section));
}

Qt::ItemFlags record_model::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

record_list::record_list(QWidget* parent) : QTableView(parent), model_(new record_model(this)) {
    setModel(model_);
    verticalHeader()->hide();
    // Every row is as high as the font makes it: the view need not measure
    // rows, however many there are.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No click or key opens an editor by itself; edit_cell calls edit() directly, which works
    // whatever the triggers are.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move between the cells.
    setTabKeyNavigation(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setShowGrid(false);
    setWordWrap(false);
}

int record_list::selected_row() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void record_list::select_row(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(model_->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void record_list::edit_cell(int row, int column) {
    const QModelIndex at = model_->index(row, column);
    if (!at.isValid()) return;
    // NoUpdate moves the current cell without touching the selection, so opening an editor does
    // not change what selected_row returns.
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    edit(at);
}
