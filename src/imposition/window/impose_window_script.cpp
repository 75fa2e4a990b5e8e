// The tool script lines of the two imposition windows: the items of the
// frame's controls, and writing and reading a window's line.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "imposition/window/impose_window.h"

// Ties each item of the line to a live control by name, caption and kind: row_key for popups and
// color pickers, check_key for boxes, text_key for fields. It uses the control pointers as they
// are at the call, so the controls must be created first. Some captions occur twice, such as "Cut
// Mark Color", so the name is what tells two items apart.
scripts::KeyTable impose_window::frame_keys()
{
    using scripts::check_key;
    using scripts::row_key;
    using scripts::text_key;
    // The popups lead because choosing a row writes other controls: a sheet set fills sizes,
    // margins and bleed and clears rows and columns, and a plate checks side_lay_ and
    // sheet_outline_. Taken in this order, a recorded width of 300 is set after the 320 of
    // "Custom" and stays; the other way round the set would overwrite it. A new item belongs after
    // the controls whose handlers change it.
    return {
        row_key(QStringLiteral("plate_names"), QStringLiteral("Plate Size"), plate_names_),
        row_key(QStringLiteral("set_names"), QStringLiteral("Sheet Size"), set_names_),
        row_key(QStringLiteral("unit"), QStringLiteral("Units"), unit_),
        check_key(QStringLiteral("auto"), QStringLiteral("Auto Sheet Size"), auto__),
        text_key(QStringLiteral("sh_wd"), QStringLiteral("Sheet width"), sh_wd_),
        text_key(QStringLiteral("sh_ht"), QStringLiteral("Sheet height"), sh_ht_),
        text_key(QStringLiteral("prt_wd"), QStringLiteral("Print width"), prt_wd_),
        text_key(QStringLiteral("prt_ht"), QStringLiteral("Print height"), prt_ht_),
        text_key(QStringLiteral("bleed"), QStringLiteral("Bleed"), bleed_),
        text_key(QStringLiteral("fold_h"), QStringLiteral("Folds H"), fold_h_),
        text_key(QStringLiteral("fold_v"), QStringLiteral("Folds V"), fold_v_),
        text_key(QStringLiteral("bleed_length"), QStringLiteral("Cut Mark length"), bleed_length_),
        text_key(QStringLiteral("bleed_offset"), QStringLiteral("Cut Mark offset"), bleed_offset_),
        row_key(QStringLiteral("cut_color_picker"), QStringLiteral("Cut Mark Color"), cut_color_picker_),
        text_key(QStringLiteral("cut_mark_color"), QStringLiteral("Cut Mark Color"), cut_mark_color_),
        row_key(QStringLiteral("job_color_picker"), QStringLiteral("Job ID Color"), job_color_picker_),
        text_key(QStringLiteral("job_color"), QStringLiteral("Job ID Color"), job_color_),
        text_key(QStringLiteral("rows"), QStringLiteral("Rows"), rows_),
        text_key(QStringLiteral("columns"), QStringLiteral("Cols"), columns_),
        check_key(QStringLiteral("centre_page"), QStringLiteral("Center Individual page"), centre_page_),
        check_key(QStringLiteral("equal_margins"), QStringLiteral("Equal Margins"), equal_margins_),
        text_key(QStringLiteral("scale_x"), QStringLiteral("Scale X"), scale_x_),
        text_key(QStringLiteral("scale_y"), QStringLiteral("Scale Y"), scale_y_),
        check_key(QStringLiteral("percent"), QStringLiteral("%"), percent_),
        text_key(QStringLiteral("xg"), QStringLiteral("Gutter X"), xg_),
        text_key(QStringLiteral("yg"), QStringLiteral("Gutter Y"), yg_),
        text_key(QStringLiteral("left_margin"), QStringLiteral("Margin Left"), left_margin_),
        text_key(QStringLiteral("bottom_margin"), QStringLiteral("Margin Bottom"), bottom_margin_),
        check_key(QStringLiteral("r_mark"), QStringLiteral("Side Reg. Mark Offset"), r_mark_),
        text_key(QStringLiteral("r_offset"), QStringLiteral("Side Reg. Mark Offset"), r_offset_),
        check_key(QStringLiteral("top_strip"), QStringLiteral("Top Color Strip"), top_strip_),
        text_key(QStringLiteral("plate_desc"), QStringLiteral("The plate description"), plate_desc_),
        text_key(QStringLiteral("plate_desc_size"), QStringLiteral("The plate description size"), plate_desc_size_),
        text_key(QStringLiteral("job_desc"), QStringLiteral("The job description"), job_desc_),
        text_key(QStringLiteral("job_desc_size"), QStringLiteral("The job description size"), job_desc_size_),
        check_key(QStringLiteral("flip_back"), QStringLiteral("Flip Back"), flip_back_),
        check_key(QStringLiteral("auto_rotate"), QStringLiteral("Auto Rotate"), auto_rotate_),
        check_key(QStringLiteral("duplex"), QStringLiteral("Duplex"), duplex_),
        check_key(QStringLiteral("cut_marks"), QStringLiteral("Cut Marks"), cut_marks_),
        check_key(QStringLiteral("inner"), QStringLiteral("Inner"), inner_),
        check_key(QStringLiteral("opa"), QStringLiteral("OPA"), opa_),
        check_key(QStringLiteral("lmark"), QStringLiteral("L Marks"), lmark_),
        text_key(QStringLiteral("s_margin"), QStringLiteral("Side Margin"), s_margin_),
        text_key(QStringLiteral("t_margin"), QStringLiteral("Top Margin"), t_margin_),
        text_key(QStringLiteral("w_margin"), QStringLiteral("White Margin"), w_margin_),
        check_key(QStringLiteral("side_lay"), QStringLiteral("Side Lay Marks"), side_lay_),
        check_key(QStringLiteral("sheet_outline"), QStringLiteral("Sheet Outline"), sheet_outline_),
    };
}

// script_keys() is virtual, so this one body writes the line of each window with that window's own
// items. load_script starts from the same table, so an item added there is both written and read.
void impose_window::write_script() { scripts::write_step(tool_name_, script_keys(), scripts::LastBar::Yes); }

void impose_window::load_script()
{
    scripts::KeyTable keys = script_keys();
    // The table is a local copy, so rearranging it for replay leaves the order of the written line
    // alone.
    replay_order(keys);
    scripts::ApplyOptions in_order;
    // Applies the items in the order of the table, not of the line; without it the work of
    // replay_order would be lost.
    in_order.table_order = true;
    // Setting a control to a new value can run its change handler, so an item can alter controls
    // that were set before it.
    scripts::apply_line(scripts::read_line(), keys, in_order);
}
