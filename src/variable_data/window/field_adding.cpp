// "+" of the variable-data window: appends a field row of the type chosen in
// variable_type with that type's headings, default cells and colours, shows
// the editors the type uses and leaves the new row open for typing (a header
// row selected).

#include "variable_data/window/variable_data.h"

#include "shared/colour_spec.h"
#include "shared/module1.h"
#include "variable_data/editor/field_types.h"

namespace {

bool same(QStringView a, QStringView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString popup_text(const QComboBox* popup) {
    return popup->currentIndex() < 0 ? QString() : popup->currentText();
}

}  // namespace

void variable_data::PushButton1_Action() {
    using namespace vd::editor;
    const QString unit = Module1::pref_unit;

    // A cell still open for typing is committed and closed first, so that
    // typing goes only into the row that this press opens.
    variable_box_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);

    // Set-up, whatever the type.
    const QString prefix = same(popup_text(variable_header_), u"Variable") ? QString() : QStringLiteral("H_");
    text_label_->setText(QStringLiteral("e.g. ABC ~$fnTimes~$fs12~$ftBold~") + v_start + QStringLiteral("Var. Field") +
                         v_end);
    vtext_align_->setVisible(false);
    htext_align_->setVisible(false);
    stroke_width_->setVisible(false);
    var_add = true;
    const QString type = popup_text(variable_type_);
    const bool barcode = is_barcode_type(type);
    stroke_label_->setText(barcode ? QStringLiteral("Barcode Color") : QStringLiteral("Stroke Color"));
    Label12_->setText(barcode ? QStringLiteral("Background") : QStringLiteral("Text Color"));
    int font_row = -1;
    for (int i = 0; i < Module1::fonts.size() && i < font_name_->count(); ++i)
        if (same(Module1::fonts.at(i), Module1::default_font)) {
            font_row = i;
            break;
        }
    font_name_->setCurrentIndex(font_row);
    font_type_->setCurrentIndex(font_type_->count() > 0 ? 0 : -1);
    clear_gradient();
    Label40_->setVisible(false);
    // The new row's colour spec has overprint off; the hidden box follows,
    // so a later style change does not turn it on.
    over_print_->setChecked(false);

    if (const auto plan = add_plan(type, unit)) {
        variable_box_->setHorizontalHeaderLabels(plan->headings);
        choose_colour(text_color_picker_, plan->fill_picker);
        // A fill the colour list does not hold ("Vertex"): the mark is black.
        if (text_color_picker_->currentIndex() < 0) text_col_->setText(QStringLiteral("0 0 0 1"));
        choose_colour(stroke_color_picker_, plan->stroke_picker);
        stroke_width_->setText(QStringLiteral(".25"));
        fill_opacity_->setText(QStringLiteral("100"));
        stroke_opacity_->setText(QStringLiteral("100"));
        if (plan->top_before_cells) vtext_align_->setCurrentIndex(2);

        AddInputs in;
        in.prefix = prefix;
        in.type = type;
        in.m = popup_text(mtext_align_);
        in.v = popup_text(vtext_align_);
        in.h = popup_text(htext_align_);
        in.font_cell = popup_text(font_name_) + QLatin1Char('*') + popup_text(font_type_);
        in.font_name = popup_text(font_name_);
        in.colour = join_colour_spec(spec_text_item(text_col_->text()), spec_text_item(stroke_col_->text()),
                                     spec_number_item(stroke_width_->text()), spec_number_item(fill_opacity_->text()),
                                     spec_number_item(stroke_opacity_->text()), false);
        in.next_page = next_page;
        in.unit = unit;
        const QStringList cells = add_cells(in);
        const int row = add_field_row();
        for (int c = 0; c < cells.size(); ++c) set_cell(row, c, cells.at(c));
        if (plan->page_row) ++next_page;

        if (plan->show_vtext) vtext_align_->setVisible(true);
        if (plan->show_htext) htext_align_->setVisible(true);
        if (plan->show_stroke_width) stroke_width_->setVisible(true);
        if (plan->show_label40) Label40_->setVisible(true);
        if (plan->example != Example::Keep) text_label_->setText(example_text(plan->example, v_start, v_end));
    }

    // Common ending.
    crow = variable_box_->rowCount() - 1;
    measure_mode_Change();
    const QString again = popup_text(variable_type_);
    if (crow >= 0 && !is_clip_control(again)) {
        if (is_page_type(again))
            edit_in_place(int(crow), 7);
        else if (same(popup_text(variable_header_), u"Variable"))
            edit_in_place(int(crow), 1);
        else
            select_field_row(int(crow));
    }
    var_add = false;
}
