// The "VARIABLE SETTING" tab of the variable-data window: its captions and
// hints, the hidden reference lists, and every control of the tab at its
// place. The page reads from top to bottom: the design's "New", "Save" and
// "Load" with the field type and its buttons; the two rows of row options
// and alignments over the field table with the built-in tokens; the table
// with its hints under it; the numbering row; the style and page options;
// and at the bottom the action area (the data filter, the action button with
// its progress bar and hint) with the quantity per file and "Back".

#include "variable_data/window/variable_data.h"

#include <QHeaderView>

#include "controls/type_size.h"

namespace {

const QStringList text_style_rows = {"Text Style   e.g",
                                     "~$fnArial~",
                                     "~$fs18~",
                                     "~$ftNormal~",
                                     "~$df~",
                                     "~$cc1010~",
                                     "~$dc~",
                                     "~$fnArial~$fs18~$cc1010~",
                                     "",
                                     "Para Style",
                                     "Alignment",
                                     "\\le#",
                                     "\\re#",
                                     "\\ce#",
                                     "\\ju#",
                                     "formats",
                                     "\\ul#",
                                     "\\st#",
                                     "\\us#",
                                     "\\CS(float)",
                                     "\\FT(Helvetica,Regular,18)",
                                     "\\LD(t or 12)",
                                     "\\FC(100)",
                                     "\\FS(float)",
                                     "\\TL(5)",
                                     "\\TR(100)"};

const QStringList all_field_types = {
    "Next Page",   "Add Pages",   "Variable",    "Text",      "Text Kern",      "Text Fit",    "Text Circle",
    "Text Vertical", "Text Split", "Text Swing", "Text Random", "Text Para",     "Text Transform", "Text Repeat",
    "Text Fill",   "Text Clip",   "Start Clip",  "Clip",      "Set Clip",       "End Clip",    "Image",
    "PDF",         "PDF Function", "Code 128",   "EAN 13",    "UPC A",          "Code 39",     "Code i25",
    "QR Code",     "Data Matrix", "Line",        "Rectangle", "Circle",         "Tick"};

}  // namespace

void variable_data::build_setting_tab() {
    QWidget* page = TabPanel1_->widget(0);
    const auto label = [page](const char* name, const QString& text, Qt::Alignment align = Qt::AlignRight) {
        auto* l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };

    // The action area.
    Label1_ = label("Label1", QStringLiteral("Data Filter"));
    Label11_ = label("Label11", QStringLiteral("Drop pdf files into the above button or Click the button to select pdf files"),
                     Qt::AlignHCenter);
    // 11-point type, smaller where the system's font would not fit the
    // hint into the width of the action button.
    controls::fit_type_size(Label11_, 11, 392);
    Canvas1_ = new QLabel(page);
    Canvas1_->setObjectName(QStringLiteral("Canvas1"));
    Canvas1_->setAttribute(Qt::WA_TranslucentBackground);
    Canvas1_->setScaledContents(true);
    Canvas1_->setFocusPolicy(Qt::NoFocus);
    // The numbering captions.
    Label19_ = label("Label19", QStringLiteral("Suffix Text"));
    Label20_ = label("Label20", QStringLiteral("Prefix Text"));
    Label23_ = label("Label23", QStringLiteral("Start"));
    Label22_ = label("Label22", QStringLiteral("Min. Digits"));
    Label37_ = label("Label37", QStringLiteral("Skip"));
    // Hints and captions around the field table.
    Label35_ = label("Label35", QStringLiteral("Blank-centre, Negative-distance from right/top"), Qt::AlignLeft);
    controls::set_type_size(Label35_, 10);
    Label14_ = label("Label14", QStringLiteral("Font"));
    auto_label_ = label("auto_label",
                        QStringLiteral("[$number], [$enumber], [$page], [$pagefb], [$stack], [$row], [$col], "
                                       "[$infile], [$datafile], [$outfile], [$save], [$restore], [$all], [$reset]"),
                        Qt::AlignHCenter);
    controls::set_type_size(auto_label_, 10);
    Label21_ = label("Label21", QStringLiteral("Settings"), Qt::AlignHCenter);
    Label27_ = label("Label27", QStringLiteral("Text & Stroke Opacity"), Qt::AlignHCenter);
    Label15_ = label("Label15", QStringLiteral("Pages"));
    qty_label1_ = label("qty_label1", QStringLiteral("Qty / File"));
    qty_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pg_label_->setAlignment(Qt::AlignCenter);
    controls::set_type_size(pg_label_, 10);
    for (QLabel* l : {Label12_, stroke_label_, ang_rad_label_}) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLabel* l : {text_label_, Label40_}) {
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        controls::set_type_size(l, 10);
    }

    // The hidden reference list of the inline text codes, and the hidden
    // list of every field type, which belongs to the window itself.
    text_styles_ = make_popup(page, "text_styles", text_style_rows);
    text_styles_->setVisible(false);
    variable_type_full_ = make_popup(this, "variable_type_full", all_field_types);
    variable_type_full_->setGeometry(50, 555, 150, 22);
    variable_type_full_->setVisible(false);

    for (QLineEdit* f : {num_start_, digits_, skip_, pg_qty_, qty_per_file_})
        f->setAlignment(Qt::AlignRight);
    action_button_->setFocusPolicy(Qt::NoFocus);
    action_button_->setAutoDefault(false);
    for (QPushButton* b : {PushButton1_, PushButton2_, PushButton3_, PushButton4_, save_settings_, load_settings_,
                           PushButton7_, gr_add_, gr_del_})
        b->setAutoDefault(false);

    // The field table: rows as high as their text, never lower than 14.
    QHeaderView* rows = variable_box_->verticalHeader();
    const int row_height = std::max(14, variable_box_->fontMetrics().height() + 2);
    rows->setMinimumSectionSize(14);
    rows->setDefaultSectionSize(row_height);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    variable_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Headings wider than their column are cut at the end with an ellipsis.
    // They keep their weight when rows are selected (the table's default
    // sets them bold, wider than their columns).
    variable_box_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    variable_box_->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    variable_box_->horizontalHeader()->setHighlightSections(false);
    variable_box_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // ---- Places (window coordinates) ----
    // The design and the field type.
    place(Label21_, 60, 58, 112, 18);
    place(old_script_, 178, 58, 56, 18);
    place(PushButton3_, 60, 78, 54, 22);
    place(save_settings_, 118, 78, 54, 22);
    place(load_settings_, 176, 78, 54, 22);
    place(variable_type_, 250, 78, 120, 22);
    place(PushButton1_, 374, 78, 30, 22);
    place(UpDownArrows1_, 406, 76, 16, 26);
    place(PushButton2_, 424, 78, 30, 22);
    place(PushButton4_, 462, 78, 36, 22);
    place(field_names_, 512, 78, 150, 22);
    place(Canvas1_, 785, 60, 50, 50);
    // The two rows above the table.
    place(variable_header_, 60, 104, 100, 22);
    place(xy_step_, 164, 104, 70, 22);
    place(number_selected_, 244, 104, 200, 22);
    place(save_number_, 450, 104, 110, 22);
    place(text_styles_, 590, 104, 150, 22);
    place(mtext_align_, 60, 128, 100, 22);
    place(vtext_align_, 164, 128, 80, 22);
    place(htext_align_, 164, 128, 80, 22);
    place(Label14_, 250, 128, 40, 22);
    place(font_name_, 294, 128, 170, 22);
    place(font_type_, 468, 128, 110, 22);
    place(Label44_, 590, 128, 60, 22);
    place(function_names_, 654, 128, 150, 22);
    // The table, the tokens over it and the hints under it.
    place(auto_label_, 56, 154, 788, 14);
    place(variable_box_, 56, 170, 788, 160);
    place(Label35_, 137, 332, 300, 14);
    place(text_label_, 462, 332, 180, 14);
    place(Label40_, 646, 332, 198, 14);
    // Numbering.
    place(Label23_, 56, 352, 40, 22);
    place(num_start_, 100, 352, 96, 22);
    place(Label22_, 200, 352, 70, 22);
    place(digits_, 274, 352, 32, 22);
    place(Label37_, 310, 352, 34, 22);
    place(skip_, 348, 352, 32, 22);
    place(of_pages_, 388, 352, 80, 22);
    place(Label20_, 470, 352, 72, 22);
    place(prefix_text_, 546, 352, 104, 22);
    place(Label19_, 654, 352, 72, 22);
    place(suffix_text_, 730, 352, 114, 22);
    // Style: the fill and the stroke, with their opacities.
    place(Label27_, 304, 380, 148, 16);
    place(Label12_, 56, 398, 84, 22);
    place(text_color_picker_, 144, 398, 110, 22);
    place(fill_opacity_slider_, 304, 398, 104, 22);
    place(fill_opacity_, 412, 398, 40, 22);
    place(stroke_label_, 56, 422, 84, 22);
    place(stroke_color_picker_, 144, 422, 110, 22);
    place(stroke_width_, 258, 422, 40, 22);
    place(stroke_opacity_slider_, 304, 422, 104, 22);
    place(stroke_opacity_, 412, 422, 40, 22);
    place(over_print_, 56, 446, 100, 20);
    place(text_col_, 144, 398, 110, 22);
    place(stroke_col_, 144, 422, 110, 22);
    // Pages and quantities.
    place(use_as_template_, 470, 378, 210, 20);
    place(place_template_, 690, 378, 140, 20);
    place(Label15_, 466, 400, 40, 22);
    place(pg_no_, 510, 400, 170, 22);
    place(qty_label_, 700, 400, 70, 22);
    place(pg_qty_, 774, 400, 70, 22);
    place(pg_label_, 470, 424, 230, 14);
    place(qty_label1_, 700, 426, 70, 22);
    place(qty_per_file_, 774, 426, 70, 22);
    place(reverse_, 774, 452, 70, 20);
    // The action area.
    place(Label1_, 56, 460, 66, 22);
    place(filter_, 126, 460, 120, 22);
    place(action_button_, 252, 449, 396, 78);
    progress_->setGeometry(11, 53, 374, 20);
    // Under the button and as wide as it; as high as the page leaves.
    place(Label11_, 252, 530, 396, 16);
    // The gradient's angle or radius, shown only for a gradient fill.
    place(ang_rad_label_, 56, 490, 66, 22);
    place(ang_menu_, 126, 490, 60, 22);
    place(ang_rad_, 126, 490, 60, 22);
    // The gradient editor, which stays hidden.
    place(Label36_, 656, 478, 60, 16);
    place(linear_, 720, 478, 60, 16);
    place(Radial_, 780, 478, 64, 16);
    place(gradient_box_, 656, 496, 150, 48);
    place(gr_add_, 810, 496, 30, 15);
    place(gr_del_, 810, 512, 30, 15);
    place(PushButton7_, 810, 528, 30, 15);
}
