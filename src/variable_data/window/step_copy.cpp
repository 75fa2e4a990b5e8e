// "++" of the variable-data window: shows the row at crow as the step copy
// sees it, then appends one stepped copy of every selected field row (the
// step text in xy_step) and makes the copies the selection, so that the next
// press copies them one step further.

#include "variable_data/window/variable_data.h"

#include <QItemSelectionModel>

#include "variable_data/editor/step_copy.h"

void variable_data::build_step_copy() {
    QWidget* setting = variable_box_->parentWidget();
    PushButton4_ = new QPushButton(QStringLiteral("++"), setting);
    PushButton4_->setObjectName(QStringLiteral("PushButton4"));
    xy_step_ = make_field(setting, "xy_step", QStringLiteral("0,0"));
    xy_step_->setAlignment(Qt::AlignRight);
    connect(PushButton4_, &QPushButton::clicked, this, [this] { PushButton4_Action(); });
}

void variable_data::PushButton4_Action() {
    // var_add stays set until the last step, however the press ends, so the
    // controls filled from the row never write back into a field row.
    var_add = true;
    struct ClearAdd {
        bool& flag;
        ~ClearAdd() { flag = false; }
    } clear_add{var_add};

    // A cell still open for typing is committed and closed first.
    variable_box_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);

    const int n = variable_box_->rowCount();
    if (crow >= 0 && crow < n) show_field_row(int(crow), true);

    std::vector<bool> selected(static_cast<size_t>(n));
    QItemSelectionModel* selection = variable_box_->selectionModel();
    for (int r = 0; r < n; ++r) selected[size_t(r)] = selection->isRowSelected(r, QModelIndex());
    const vd::editor::StepCopy step = vd::editor::step_copy(field_rows(), selected, xy_step_->text());
    for (const QStringList& copy : step.copies) {
        const int row = add_field_row();
        for (int c = 0; c < copy.size(); ++c) set_cell(row, c, copy.at(c));
    }
    xy_step_->setText(step.step_text);

    // The copies become the selection and crow the last of them; with no
    // copy no row stays selected and crow keeps its row.
    selection->clearSelection();
    const int copies = int(step.copies.size());
    if (copies == 0) return;
    const int last = variable_box_->rowCount() - 1;
    selection->setCurrentIndex(variable_box_->model()->index(last, 0), QItemSelectionModel::NoUpdate);
    selection->select(QItemSelection(variable_box_->model()->index(last - copies + 1, 0),
                                     variable_box_->model()->index(last, variable_box_->columnCount() - 1)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    crow = last;
}
