/*
 * Builds the single-copy imposition window in code, gives it its starting values and turns its
 * controls into one job for singlecopy::do_action. The controls have to exist before
 * connect_handlers ties signals to them or Event_Open sets them. On a run, job() copies the
 * controls into an ScJob, and the engine works from that copy, from layout_, which keeps its
 * values after the run, and from the PDF engine shared through Module1. A Host made for that one
 * run carries results the other way, into the window. Hidden controls still count, since job()
 * reads several of them like the visible ones.
 */
#include "single_copy/window/single_copy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/type_size.h"
#include "platform/pdf/pdf_engine.h"
#include "services/app_object.h"
#include "shared/module1.h"
#include "single_copy/sc_writer.h"

// The window's side of a running job, and the scale "Fit to" finds, which
// the window keeps in its scale field.
class single_copy::Host : public JobHost<singlecopy::ScHost> {
public:
    // The window goes to JobHost for the general hooks and is kept here again under its own type,
    // because scale_x_ and percent_ are reached through it.
    explicit Host(single_copy& w) : JobHost(w), sc_(w) {}
    // Called from within a running job. It changes the window only: the job record was copied
    // before the run started and does not see the new text.
    void fitted_scale(const QString& scale_x) override
    {
        sc_.scale_x_->setText(scale_x);
        // The tick belongs to the text. scale_x_ stands beside a unit label as well, so without it
        // the fitted number could be taken for a length in the preferred unit.
        sc_.percent_->setChecked(true);
    }

private:
    // Not owned. The host lives on the stack of do_action, so the window outlasts it.
    single_copy& sc_;
};

// ---- Construction -------------------------------------------------------------------

single_copy::single_copy(QWidget* parent)
    : impose_window({QStringLiteral("single_copy"), QStringLiteral("Select PDF files to be imposed for Single Copy")},
                    parent)
{
    build(QStringLiteral("Impose Single Copy"));
}

single_copy::~single_copy() = default;

// Each make_ call fills the member given first and returns the control, which is why
// setVisible(false) can be chained to it. The order of the calls matters too: controls that
// set_focus_order does not name follow in creation order, so moving a line can move a control in
// the tab sequence.
void single_copy::create_controls()
{
    // Every control of the tab page is a child of the window, placed over
    // the tab panel in window coordinates.
    make_frame(QStringLiteral("IMPOSE SINGLE COPY"), QStringLiteral("Impose Single Copy"));

    // Presets and sizes (the left column).
    make_label(Label35_, "Label35", QStringLiteral("Sheet Size"), {58, 66, 90, 20}, kRight);
    // Rectangles are x, y, width, height, and a row is lined up by its middle. Here the popup has
    // 64 + 24 / 2 = 76 and its label 66 + 20 / 2 = 76; a field 22 high therefore starts 1 above
    // its label, and a popup 2 above.
    make_popup(set_names_, "set_names", {153, 64, 200, 24});
    make_label(Label41_, "Label41", QStringLiteral("Plate Size"), {360, 66, 70, 20}, kRight)->setVisible(false);
    make_popup(plate_names_, "plate_names", {435, 64, 150, 24})->setVisible(false);
    // Takes the same place as Label41_ and runs from 360 to 510, across plate_names_, which starts
    // at 435. It can be read only while those two are hidden, as they are at first.
    make_label(plate_label_, "plate_label", QString(), {360, 66, 150, 20}, kLeft);
    make_label(Label34_, "Label34", QStringLiteral("Sheet Size"), {58, 105, 90, 20}, kRight);
    make_field(sh_wd_, "sh_wd", QStringLiteral("320.00"), {153, 104, 70, 22}, kRight);
    // The first argument is the number unit_label() finds this label by later. The numbers do not
    // follow the order on the panel (the bleed row has 13, the cut-mark row 12), so a new label
    // needs one that is still free.
    make_unit_label(0, {226, 105, 31, 20}, Qt::AlignHCenter);
    make_field(sh_ht_, "sh_ht", QStringLiteral("475.00"), {260, 104, 70, 22}, kRight);
    make_button(BevelButton1_, "BevelButton1", QStringLiteral("Switch"), {338, 103, 57, 22});
    make_label(Label32_, "Label32", QStringLiteral("Print Size"), {58, 133, 90, 20}, kRight);
    make_field(prt_wd_, "prt_wd", QStringLiteral("315.00"), {153, 132, 70, 22}, kRight);
    make_unit_label(1, {226, 133, 31, 20}, Qt::AlignHCenter);
    make_field(prt_ht_, "prt_ht", QStringLiteral("450.00"), {260, 132, 70, 22}, kRight);
    make_label(Label30_, "Label30", QStringLiteral("Bleed"), {58, 161, 90, 20}, kRight);
    make_field(bleed_, "bleed", QStringLiteral("0.00"), {153, 160, 70, 22}, kRight);
    make_unit_label(13, {226, 161, 31, 20}, Qt::AlignHCenter);
    make_check(ext_bleed_, "ext_bleed", QStringLiteral("Ext. Bleed only"), {262, 161, 140, 20});
    make_label(Label28_, "Label28", QStringLiteral("Cut Mark"), {58, 189, 90, 20}, kRight);
    make_field(bleed_length_, "bleed_length", QStringLiteral("1.00"), {153, 188, 70, 22}, kRight);
    make_unit_label(12, {226, 189, 31, 20}, Qt::AlignHCenter);
    make_field(bleed_offset_, "bleed_offset", QStringLiteral("0.00"), {260, 188, 70, 22}, kRight);
    make_label(Label24_, "Label24", QStringLiteral("offset"), {335, 189, 50, 20}, kLeft);
    make_label(Label23_, "Label23", QStringLiteral("Cut Mark Color"), {38, 217, 110, 20}, kRight);
    make_popup(cut_color_picker_, "cut_color_picker", {153, 215, 120, 24});
    make_field(cut_mark_color_, "cut_mark_color", QStringLiteral("0 0 0 1"), {280, 216, 70, 22}, kLeft)
        ->setVisible(false);
    make_label(Label37_, "Label37", QStringLiteral("Folds H"), {88, 246, 60, 20}, kRight);
    make_field(fold_h_, "fold_h", QStringLiteral("0"), {153, 245, 33, 22}, kRight);
    make_label(Label38_, "Label38", QStringLiteral("V"), {190, 246, 14, 20}, kCentre);
    make_field(fold_v_, "fold_v", QStringLiteral("0"), {206, 245, 33, 22}, kRight);
    make_label(Label46_, "Label46", QStringLiteral("Spine"), {245, 246, 45, 20}, kRight);
    make_field(spine_, "spine", QStringLiteral("0"), {295, 245, 50, 22}, kRight);

    // The units (hidden), the automatic size and the mark options.
    make_label(Label2_, "Label2", QStringLiteral("Units"), {58, 392, 90, 20}, kRight)->setVisible(false);
    make_popup(unit_, "unit", {153, 390, 150, 24});
    // Row 0 is a prompt and not a unit, so the units themselves are rows 1 (mm), 2 (in) and 3
    // (cm).
    unit_->addItems({QStringLiteral("Change Units to"), QStringLiteral("mm"), QStringLiteral("in"),
                     QStringLiteral("cm")});
    unit_->setCurrentIndex(0);
    unit_->setVisible(false);
    make_check(auto__, "auto", QStringLiteral("Auto Sheet Size"), {403, 105, 130, 20})->setVisible(false);
    // The trailing true opens the box ticked; without it a box opens clear.
    make_check(cut_marks_, "cut_marks", QStringLiteral("Cut Marks"), {60, 275, 95, 20}, true);
    make_check(inner_, "inner", QStringLiteral("Inner"), {160, 275, 70, 20});
    make_check(sheet_centre_, "sheet_centre", QStringLiteral("Sheet Centre Mark"), {235, 275, 160, 20});
    make_check(sheet_outline_, "sheet_outline", QStringLiteral("Sheet Outline"), {60, 300, 120, 20})
        ->setVisible(false);
    make_check(side_lay_, "side_lay", QStringLiteral("Side Lay Marks"), {185, 300, 130, 20}, true)->setVisible(false);
    make_check(r_mark_, "r_mark", QStringLiteral("Side Reg. Mark Offset"), {60, 325, 160, 20})->setVisible(false);
    make_field(r_offset_, "r_offset", QString(), {225, 324, 40, 22}, kLeft)->setVisible(false);
    make_unit_label(11, {268, 325, 31, 20}, Qt::AlignLeft)->setVisible(false);
    make_check(top_strip_, "top_strip", QStringLiteral("Top Color Strip"), {300, 325, 120, 20})->setVisible(false);
    make_label(Label36_, "Label36", QStringLiteral("Manual Layout"), {38, 305, 110, 20}, kRight);
    // The member is called layout_field_ because layout_ is already the ScLayout that do_action
    // hands to the engine.
    make_field(layout_field_, "layout", QString(), {153, 304, 240, 22}, kLeft);

    // The OPA marks (bottom left).
    make_check(opa_, "opa", QStringLiteral("OPA"), {60, 420, 60, 20});
    make_check(lmark_, "lmark", QStringLiteral("L Marks"), {122, 420, 85, 20});
    make_label(opalabel4_, "opalabel4", QStringLiteral("OPA Dia"), {50, 446, 90, 20}, kRight);
    make_field(opa_dia_, "opa_dia", QStringLiteral("4"), {145, 445, 40, 22}, kRight);
    make_unit_label(9, {188, 446, 31, 20}, Qt::AlignLeft);
    make_label(opalabel1_, "opalabel1", QStringLiteral("Side Margin"), {50, 470, 90, 20}, kRight);
    make_field(s_margin_, "s_margin", QStringLiteral("3"), {145, 469, 40, 22}, kRight);
    make_unit_label(6, {188, 470, 31, 20}, Qt::AlignLeft);
    make_label(opalabel2_, "opalabel2", QStringLiteral("Top Margin"), {50, 494, 90, 20}, kRight);
    make_field(t_margin_, "t_margin", QStringLiteral("13.5"), {145, 493, 40, 22}, kRight);
    make_unit_label(7, {188, 494, 31, 20}, Qt::AlignLeft);
    make_label(opalabel3_, "opalabel3", QStringLiteral("White Margin"), {50, 518, 90, 20}, kRight);
    make_field(w_margin_, "w_margin", QStringLiteral("2"), {145, 517, 40, 22}, kRight);
    make_unit_label(8, {188, 518, 31, 20}, Qt::AlignLeft);

    // Rows and columns, scale, gutters and margins (the right column).
    make_label(Label21_, "Label21", QStringLiteral("Leave blank to maximize"), {515, 98, 142, 16}, kCentre);
    controls::set_type_size(Label21_, 10);
    make_label(Label20_, "Label20", QStringLiteral("Rows"), {420, 117, 90, 20}, kRight);
    make_field(rows_, "rows", QString(), {515, 116, 50, 22}, kRight);
    make_label(Label19_, "Label19", QStringLiteral("Cols"), {572, 117, 32, 20}, kLeft);
    make_field(columns_, "columns", QString(), {607, 116, 50, 22}, kRight);
    // The caption is data, not just wording: ScJob takes "Auto Rotate" as leave to turn the grid
    // and "Rotate" as an order to turn every page. A changed or translated caption would change
    // what a tick does.
    make_check(auto_rotate_, "auto_rotate", QStringLiteral("Auto Rotate"), {680, 117, 120, 20}, true);
    make_label(Label44_, "Label44", QStringLiteral("Scale X"), {420, 145, 90, 20}, kRight);
    make_field(scale_x_, "scale_x", QString(), {515, 144, 60, 22}, kRight);
    make_unit_label(10, {578, 145, 31, 20}, Qt::AlignHCenter);
    make_field(scale_y_, "scale_y", QString(), {612, 144, 60, 22}, kRight);
    make_check(percent_, "percent", QStringLiteral("%"), {680, 145, 45, 20});
    make_label(Label18_, "Label18", QStringLiteral("Gutter X"), {420, 173, 90, 20}, kRight);
    // Free text rather than a plain number, since a text with commas gives one gutter per gap:
    // "5,10,5" stands for the three gaps between four columns, 20 in sum.
    make_field(xg_, "xg", QStringLiteral("0"), {515, 172, 60, 22}, kRight);
    make_unit_label(4, {578, 173, 31, 20}, Qt::AlignHCenter);
    make_field(yg_, "yg", QStringLiteral("0"), {612, 172, 60, 22}, kRight);
    make_label(Label16_, "Label16", QStringLiteral("Y"), {676, 173, 20, 20}, kLeft);
    make_label(Label15_, "Label15", QStringLiteral("Margin Left"), {420, 201, 90, 20}, kRight);
    // The margins open blank while the gutters open with 0, because blank has a meaning of its own
    // here: it centres the grid, whereas 0 is a typed margin.
    make_field(left_margin_, "left_margin", QString(), {515, 200, 60, 22}, kRight);
    make_unit_label(5, {578, 201, 31, 20}, Qt::AlignHCenter);
    make_field(bottom_margin_, "bottom_margin", QString(), {612, 200, 60, 22}, kRight);
    make_label(Label13_, "Label13", QStringLiteral("Bottom"), {677, 201, 60, 20}, kLeft);
    make_label(Label12_, "Label12", QStringLiteral("Leave blank to centre"), {515, 226, 157, 16}, kCentre);
    controls::set_type_size(Label12_, 10);
    make_check(centre_page_, "centre_page", QStringLiteral("Center Individual page"), {485, 248, 200, 20});
    make_check(equal_margins_, "equal_margins", QStringLiteral("Equal Margins"), {694, 248, 140, 20});

    // Fitting (hidden).
    make_check(fit_to_page_, "fit_to_page", QStringLiteral("Fit to Page"), {485, 272, 100, 20})->setVisible(false);
    // Hidden, yet job() still copies this tick and the number in no_pg_, so a value set by code
    // takes effect without being seen.
    make_check(fit_page_, "fit_page", QStringLiteral("Fit to"), {600, 272, 60, 20})->setVisible(false);
    make_field(no_pg_, "no_pg", QString(), {662, 271, 35, 22}, kRight)->setVisible(false);
    make_label(Label45_, "Label45", QStringLiteral("sheet"), {700, 272, 50, 20}, kLeft)->setVisible(false);

    // The descriptions.
    make_label(Label40_, "Label40", QStringLiteral("Job"), {440, 290, 40, 20}, kRight);
    make_field(job_desc_, "job_desc", QString(), {485, 289, 205, 22}, kLeft);
    make_field(job_desc_size_, "job_desc_size", QStringLiteral("10"), {695, 289, 35, 22}, kRight);
    make_popup(job_location_, "job_location", {735, 288, 110, 24});
    // job() passes the row number and not the text, so the order counts: row 0 is "Right Bottom"
    // and any other index is taken as "Bottom Right".
    job_location_->addItems({QStringLiteral("Right Bottom"), QStringLiteral("Bottom Right")});
    job_location_->setCurrentIndex(0);
    // With duplex, side 3 of 8 is the front of the second sheet, so [pagefb] gives "2 Front",
    // [page] gives "3" and [pageof] gives "3 of 8". [pagefb] is replaced in the job description
    // only.
    make_label(Label42_, "Label42",
               QStringLiteral("[filename], [page], [pagefb], [pageof], [date] for substitution"),
               {485, 313, 360, 16}, kCentre);
    controls::set_type_size(Label42_, 10);
    make_label(Label39_, "Label39", QStringLiteral("Plate"), {440, 334, 40, 20}, kRight)->setVisible(false);
    make_field(plate_desc_, "plate_desc", QString(), {485, 333, 205, 22}, kLeft)->setVisible(false);
    make_field(plate_desc_size_, "plate_desc_size", QStringLiteral("36"), {695, 333, 35, 22}, kRight)
        ->setVisible(false);
    // These are the two labels that connect_handlers makes respond to a mouse press; the colour
    // sets them apart from the plain captions.
    for (auto [l, colour] : {std::pair{Label40_, QColor(0, 138, 57)}, std::pair{Label39_, QColor(0, 121, 54)}}) {
        // Changes a copy of the label's own palette, so that its other colours stay as they were.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
    }
    make_label(Label43_, "Label43", QStringLiteral("Job ID Color"), {440, 362, 90, 20}, kRight)->setVisible(false);
    make_popup(job_color_picker_, "job_color_picker", {535, 360, 120, 24})->setVisible(false);
    make_field(job_color_, "job_color", QStringLiteral("0 0 0 1"), {660, 361, 70, 22}, kLeft)->setVisible(false);
    make_button(PushButton7_, "PushButton7", QStringLiteral("Load Desc."), {485, 358, 90, 22})->setVisible(false);
    make_button(PushButton6_, "PushButton6", QStringLiteral("Save Desc."), {580, 358, 90, 22})->setVisible(false);

    // The page order (the right of the action area).
    make_popup(repeat_, "repeat", {690, 405, 140, 24});
    // The texts are matched as they stand by repeat_mode, which treats an unknown one as "Repeat
    // On". A row reworded here alone would therefore repeat pages without any message.
    repeat_->addItems({QStringLiteral("Repeat Off"), QStringLiteral("Repeat On"), QStringLiteral("Page Wise"),
                       QStringLiteral("Column Wise"), QStringLiteral("Row Wise")});
    repeat_->setCurrentIndex(0);
    // Qt shows "&&" as a single "&"; one "&" alone would turn the next character into a shortcut
    // key. The opening tick agrees with the initial value of cut_stack in ScJob, as that of
    // top_down_ does, so change both places together.
    make_check(cut_stack_, "cut_stack", QStringLiteral("Cut && Stack"), {690, 437, 110, 20}, true);
    // Empty means one output file. Any text here asks for a folder with one PDF per stack, and
    // with duplex the number is made even so that a stack ends on a back side.
    make_field(pages_per_stack_, "pages_per_stack", QString(), {800, 436, 40, 22}, kRight)->setVisible(false);
    make_check(duplex_, "duplex", QStringLiteral("Duplex"), {690, 461, 140, 20}, true);
    make_check(flip_back_, "flip_back", QStringLiteral("Flip Back"), {690, 485, 140, 20});
    make_check(top_down_, "top_down", QStringLiteral("Top Down"), {690, 509, 140, 20}, true);

    // The keyboard focus: the sizes first, then the grid and the rest in
    // creation order.
    set_focus_order({sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_, bleed_length_, bleed_offset_, fold_h_,
                             fold_v_, spine_, rows_, columns_, scale_x_, scale_y_, xg_, yg_, left_margin_,
                             bottom_margin_, job_desc_, job_desc_size_});
}

void single_copy::connect_handlers()
{
    connect_checks<single_copy>({
        {cut_stack_, &single_copy::cut_stack_Action},
        {fit_to_page_, &single_copy::fit_to_page_Action},
    });
    // textChanged also fires when code sets the text, not only on typing, so these handlers have
    // to cope with changes the user did not make.
    connect(layout_field_, &QLineEdit::textChanged, this, &single_copy::layout_TextChange);
    connect(no_pg_, &QLineEdit::textChanged, this, &single_copy::no_pg_TextChange);
    connect(job_desc_, &QLineEdit::textChanged, this, &single_copy::job_desc_TextChange);
    on_label_press(Label39_, [this](int x, int y) { Label39_MouseDown(x, y); });
    on_label_press(Label40_, [this](int x, int y) { Label40_MouseDown(x, y); });
}

// ---- Opening ------------------------------------------------------------------------

void single_copy::do_variant()
{
    // The numbers are those given in create_controls: 6 side margin, 7 top margin, 8 white margin,
    // 9 OPA diameter. Renumbering a label there means changing it here.
    for (QWidget* w : std::initializer_list<QWidget*>{opa_, lmark_, opalabel1_, opalabel2_, opalabel3_, opalabel4_,
                                                      s_margin_, t_margin_, w_margin_, opa_dia_, unit_label(6),
                                                      unit_label(7), unit_label(8), unit_label(9), Label36_,
                                                      layout_field_})
        w->setVisible(true);
    Canvas1_->setPixmap(app::KelvorySmall());
}

void single_copy::Event_Open()
{
    do_variant();
    // Sets this and duplex_ again although create_controls has done so, so that an opening starts
    // from them whatever the controls held before. Whatever open_fields and finish_open set comes
    // later and stands.
    repeat_->setCurrentIndex(0);
    duplex_->setChecked(true);
    open_fields();
    finish_open();
}

// ---- Presets and units --------------------------------------------------------------

QList<QLineEdit*> single_copy::more_unit_fields() const { return {spine_}; }

void single_copy::plate_names_Change()
{
    // Runs first so that the tick and the enabling below have the last word on auto_rotate_.
    impose_window::plate_names_Change();
    // Every plate choice, "None" too, lets the pages turn again.
    auto_rotate_->setChecked(true);
    // Needed beside the tick, because setChecked does not enable a box that is greyed out.
    auto_rotate_->setEnabled(true);
}

// ---- The job ------------------------------------------------------------------------

singlecopy::ScJob single_copy::job() const
{
    singlecopy::ScJob j;
    // Fills the SheetJob part that ScJob inherits; the lines after it add the single-copy values.
    fill_sheet_job(j);
    j.auto_rotate_caption = auto_rotate_->text();
    j.ext_bleed = ext_bleed_->isChecked();
    j.fit_to_page = fit_to_page_->isChecked();
    j.fit_page = fit_page_->isChecked();
    j.cut_stack = cut_stack_->isChecked();
    j.top_down = top_down_->isChecked();
    // Lengths and counts go over as typed. Nothing is parsed or checked here, so an empty or odd
    // text reaches the engine unchanged.
    j.spine = spine_->text();
    j.no_pg = no_pg_->text();
    j.repeat = repeat_->currentText();
    j.pages_per_stack = pages_per_stack_->text();
    j.job_location = job_location_->currentIndex();
    return j;
}

void single_copy::do_action()
{
    // A job yields to the event loop while it works, so the action can be triggered again before
    // it has ended; running() turns that second call away.
    if (running() || !scripts::may_record(script_keys())) return;
    // Taken once before the run, so edits made in the window while the job yields cannot mix two
    // settings in one output.
    const singlecopy::ScJob j = job();
    // Made on first use and then kept for later jobs. The run holds a plain reference to it, so
    // Module1::pdfo must not be replaced before the job is over.
    if (!Module1::pdfo) Module1::pdfo = std::make_shared<pdf::PdfEngine>();
    Host host(*this);
    // The lambda refers to j and host on this stack frame, so run_job has to finish calling it
    // before it returns. The namespace is needed, as a bare do_action would name this method.
    run_job([&] { singlecopy::do_action(j, layout_, host, *Module1::pdfo); });
}
