/*
 * Builds the fold and fuse imposition window on top of the shared frame class, gives it its
 * starting state and hands its jobs to the engine. The controls must exist before handlers are
 * connected or Event_Open runs, because both work through the member pointers that create_controls
 * fills. Changing a layout box, by the operator or from code, runs interlock handlers that change
 * other boxes, so the order of such calls matters. When a job starts, job() copies the controls
 * into a plain record, and the engine works from that snapshot and not from the window. The layout
 * state of the job is kept in layout_, a member that outlives the run.
 */
#include "imposition/window/ups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <type_traits>
#include <climits>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "controls/type_size.h"
#include "imposition/ups_writer.h"
#include "services/app_object.h"
#include "shared/module1.h"
#include "shared/open_document.h"

// ---- Construction -------------------------------------------------------------------

ups::ups(QWidget* parent)
    : impose_window({QStringLiteral("ups"), QStringLiteral("Select PDF files to be modified")}, parent)
{
    // Called from this constructor and not the frame's, because virtual calls made while a base
    // class is being constructed do not reach the overrides of the derived class.
    build(QStringLiteral("IMPOSE FOLD AND FUSE"));
}

ups::~ups() = default;

// The frame keeps both gutter fields as a more general type. The static casts hold because
// create_controls makes these two through make_field_as with measure; for an object of another
// type the cast would be undefined behaviour.
measure* ups::yg() const { return static_cast<measure*>(yg_); }

measure* ups::xg() const { return static_cast<measure*>(xg_); }

void ups::create_controls()
{
    // In the window's creation order; every control of the tab page is a
    // child of the window, placed over the tab panel in window coordinates.
    make_frame(QStringLiteral("FOLD AND FUSE"), QStringLiteral("Impose Pages"));

    // Gutters, margins, rows and columns (the right column).
    make_label(Label12_, "Label12", QStringLiteral("Leave blank to centre"), {515, 226, 157, 16}, kCentre);
    controls::set_type_size(Label12_, 10);
    make_label(Label13_, "Label13", QStringLiteral("Bottom"), {677, 201, 60, 20}, kLeft);
    make_field(bottom_margin_, "bottom_margin", QString(), {612, 200, 60, 22}, kRight);
    // The number identifies the label and does not follow the creation order: load_units reads the
    // current unit from label 0, and scale_label() names label 6 as the one that can show "%".
    // Renumbering means changing those too.
    make_unit_label(5, {578, 201, 31, 20}, Qt::AlignHCenter);
    make_field(left_margin_, "left_margin", QString(), {515, 200, 60, 22}, kRight);
    make_label(Label15_, "Label15", QStringLiteral("Margin Left"), {420, 201, 90, 20}, kRight);
    make_label(Label16_, "Label16", QStringLiteral("Y   C"), {674, 173, 42, 20}, kCentre);
    // Rectangles are x, y, width and height. On this row xg_ runs from 515 to 575, its unit label
    // from 578 to 609, and yg_ starts at 612, so widening one means moving those to its right.
    make_field_as<measure>(yg_, "yg", QString(), {612, 172, 60, 22}, kRight);
    make_unit_label(4, {578, 173, 31, 20}, Qt::AlignHCenter);
    make_field_as<measure>(xg_, "xg", QString(), {515, 172, 60, 22}, kRight);
    make_label(Label18_, "Label18", QStringLiteral("Gutter X"), {420, 173, 90, 20}, kRight);
    make_check(centre_page_, "centre_page", QStringLiteral("Center Individual page"), {485, 256, 200, 20});
    make_field(columns_, "columns", QString(), {607, 116, 50, 22}, kRight);
    make_label(Label19_, "Label19", QStringLiteral("Cols"), {572, 117, 32, 20}, kLeft);
    make_field(rows_, "rows", QString(), {515, 116, 50, 22}, kRight);
    make_label(Label20_, "Label20", QStringLiteral("Rows"), {420, 117, 90, 20}, kRight);
    make_label(Label21_, "Label21", QStringLiteral("Leave blank to maximize"), {515, 98, 142, 16}, kCentre);
    controls::set_type_size(Label21_, 10);

    // Cut marks, bleed and the sizes (the left column).
    make_field(cut_mark_color_, "cut_mark_color", QStringLiteral("0 0 0 1"), {356, 245, 70, 22}, kLeft)->setVisible(false);
    make_label(Label23_, "Label23", QStringLiteral("Cut Mark Color"), {38, 216, 110, 20}, kRight);
    make_label(Label24_, "Label24", QStringLiteral("offset"), {335, 188, 50, 20}, kLeft);
    make_field(bleed_offset_, "bleed_offset", QStringLiteral("1.00"), {260, 187, 70, 22}, kRight);
    make_unit_label(3, {226, 188, 31, 20}, Qt::AlignHCenter);
    make_field(bleed_length_, "bleed_length", QStringLiteral("1.00"), {153, 187, 70, 22}, kRight);
    make_label(Label26_, "Label26", QStringLiteral("Cut Mark"), {58, 188, 90, 20}, kRight);
    make_unit_label(2, {226, 160, 31, 20}, Qt::AlignHCenter);
    make_field(bleed_, "bleed", QStringLiteral("0.00"), {153, 159, 70, 22}, kRight);
    make_label(Label28_, "Label28", QStringLiteral("Bleed"), {58, 160, 90, 20}, kRight);
    make_unit_label(1, {226, 132, 31, 20}, Qt::AlignHCenter);
    make_field(prt_ht_, "prt_ht", QStringLiteral("450.00"), {260, 131, 70, 22}, kRight);
    make_field(prt_wd_, "prt_wd", QStringLiteral("315.00"), {153, 131, 70, 22}, kRight);
    make_label(Label30_, "Label30", QStringLiteral("Print Size"), {58, 132, 90, 20}, kRight);
    make_unit_label(0, {226, 104, 31, 20}, Qt::AlignHCenter);
    make_field(sh_ht_, "sh_ht", QStringLiteral("475.00"), {260, 103, 70, 22}, kRight);
    make_field(sh_wd_, "sh_wd", QStringLiteral("320.00"), {153, 103, 70, 22}, kRight);
    make_label(Label32_, "Label32", QStringLiteral("Sheet Size"), {58, 104, 90, 20}, kRight);

    // The layout options band (first part).
    make_check(cut_marks_, "cut_marks", QStringLiteral("Cut Marks"), {390, 388, 95, 20}, true);
    make_check(auto_rotate_, "auto_rotate", QStringLiteral("Auto Rotate"), {275, 388, 105, 20}, true);
    make_check(inner_, "inner", QStringLiteral("Inner"), {495, 388, 65, 20});

    // Presets and units (the top row).
    make_popup(set_names_, "set_names", {153, 64, 200, 24});
    make_label(Label33_, "Label33", QStringLiteral("Sheet Size"), {58, 66, 90, 20}, kRight);
    make_popup(unit_, "unit", {153, 298, 130, 24});
    // Row 0 is a prompt and must stay first, as unit_Change ignores it and returns to it.
    // load_units takes the text of the other rows literally as the new unit, so it must be one
    // that convert_units understands.
    unit_->addItems({QStringLiteral("Change Units to"), QStringLiteral("mm"), QStringLiteral("in"), QStringLiteral("cm")});
    unit_->setCurrentIndex(0);
    unit_->setVisible(false);
    make_label(Label2_, "Label2", QStringLiteral("Units"), {58, 300, 90, 20}, kRight)->setVisible(false);
    make_popup(cut_color_picker_, "cut_color_picker", {153, 214, 120, 24});
    make_button(BevelButton1_, "BevelButton1", QStringLiteral("Switch"), {338, 103, 57, 22});
    make_check(mixed_, "mixed", QStringLiteral("Mixed Layout"), {70, 388, 110, 20});
    // A doubled ampersand shows as one; a single one would mark a keyboard shortcut.
    make_check(turn_, "turn", QStringLiteral("Work && Turn"), {700, 388, 130, 20}, true);

    // Descriptions (right column) and more layout options.
    make_field(plate_desc_, "plate_desc", QString(), {485, 333, 315, 22}, kLeft);
    make_field(plate_desc_size_, "plate_desc_size", QStringLiteral("36"), {805, 333, 40, 22}, kRight);
    make_check(tumble_, "tumble", QStringLiteral("Work && Tumble"), {700, 412, 130, 20});
    make_check(head_, "head", QStringLiteral("Head-Head"), {200, 362, 100, 20});
    make_check(equal_margins_, "equal_margins", QStringLiteral("Equal Margins"), {694, 256, 140, 20});
    make_check(auto__, "auto", QStringLiteral("Auto Sheet Size"), {362, 66, 130, 20})->setVisible(false);
    make_check(fit_page_, "fit_page", QStringLiteral("Fit to Page"), {665, 117, 100, 20})->setVisible(false);
    make_field(fold_h_, "fold_h", QStringLiteral("0"), {320, 159, 33, 22}, kRight);
    make_field(fold_v_, "fold_v", QStringLiteral("0"), {374, 159, 33, 22}, kRight);
    make_label(Label34_, "Label34", QStringLiteral("Folds H"), {266, 160, 52, 20}, kLeft);
    make_label(Label35_, "Label35", QStringLiteral("V"), {358, 160, 14, 20}, kLeft);
    make_check(duplex_, "duplex", QStringLiteral("Duplex"), {190, 388, 75, 20}, true);
    make_check(fill_blanks_, "fill_blanks", QStringLiteral("Fill Blanks"), {700, 436, 110, 20})->setVisible(false);
    // The plate popup is hidden, but its row still decides, through plate_names_Change, whether
    // the plate description can be edited.
    make_popup(plate_names_, "plate_names", {515, 64, 150, 24})->setVisible(false);
    make_label(Label36_, "Label36", QStringLiteral("Plate Size"), {440, 66, 70, 20}, kRight)->setVisible(false);
    make_label(plate_label_, "plate_label", QString(), {670, 66, 110, 20}, kLeft);
    make_field(job_desc_, "job_desc", QString(), {485, 289, 315, 22}, kLeft);
    make_label(Label37_, "Label37", QStringLiteral("Plate"), {440, 334, 40, 20}, kRight)->setVisible(false);
    make_label(Label38_, "Label38", QStringLiteral("Job"), {440, 290, 40, 20}, kRight);
    // Green text sets off the two labels that connect_handlers makes clickable. The palette is
    // copied, changed and set back, so its other colors stay.
    for (QLabel* l : {Label37_, Label38_}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0, 138, 57));
        l->setPalette(p);
    }
    // Overlaps centre_page_, which covers 485 to 685 across and 256 to 276 down, so the two should
    // not be visible together.
    make_check(r_mark_, "r_mark", QStringLiteral("Side Reg. Mark Offset"), {485, 260, 160, 20})->setVisible(false);
    make_check(top_strip_, "top_strip", QStringLiteral("Top Color Strip"), {729, 260, 115, 20})->setVisible(false);
    make_label(Label39_, "Label39", QStringLiteral("[filename], [page], [pageof], [date] for substitution"),
               {485, 313, 315, 16}, kCentre);
    controls::set_type_size(Label39_, 10);
    make_check(side_lay_, "side_lay", QStringLiteral("Side Lay Marks"), {282, 274, 130, 20})->setVisible(false);

    // The OPA marks (bottom left).
    make_check(opa_, "opa", QStringLiteral("OPA"), {60, 420, 60, 20});
    make_field(s_margin_, "s_margin", QStringLiteral("3"), {145, 469, 40, 22}, kRight);
    make_field(t_margin_, "t_margin", QStringLiteral("13.5"), {145, 493, 40, 22}, kRight);
    make_label(opalabel1_, "opalabel1", QStringLiteral("Side Margin"), {50, 470, 90, 20}, kRight);
    make_label(opalabel2_, "opalabel2", QStringLiteral("Top Margin"), {50, 494, 90, 20}, kRight);
    make_unit_label(7, {188, 470, 31, 20}, Qt::AlignLeft);
    make_unit_label(8, {188, 494, 31, 20}, Qt::AlignLeft);
    make_field(w_margin_, "w_margin", QStringLiteral("2"), {145, 517, 40, 22}, kRight);
    make_label(opalabel3_, "opalabel3", QStringLiteral("White Margin"), {50, 518, 90, 20}, kRight);
    make_unit_label(9, {188, 518, 31, 20}, Qt::AlignLeft);
    make_button(PushButton6_, "PushButton6", QStringLiteral("Save Desc."), {580, 358, 90, 22})->setVisible(false);
    make_button(PushButton7_, "PushButton7", QStringLiteral("Load Desc."), {485, 358, 90, 22})->setVisible(false);
    make_field(job_desc_size_, "job_desc_size", QStringLiteral("10"), {805, 289, 40, 22}, kRight);
    make_check(sheet_outline_, "sheet_outline", QStringLiteral("Sheet Outline"), {153, 274, 120, 20})->setVisible(false);
    make_check(sheet_centre_, "sheet_centre", QStringLiteral("Sheet Centre Mark"), {282, 216, 150, 20});
    make_field(job_color_, "job_color", QStringLiteral("0 0 0 1"), {282, 245, 70, 22}, kLeft)->setVisible(false);
    make_popup(job_color_picker_, "job_color_picker", {153, 244, 120, 24})->setVisible(false);
    make_label(Label40_, "Label40", QStringLiteral("Job ID Color"), {38, 246, 110, 20}, kRight)->setVisible(false);

    // Scale (right column).
    make_field(scale_x_, "scale_x", QString(), {515, 144, 60, 22}, kRight);
    make_field(scale_y_, "scale_y", QString(), {612, 144, 60, 22}, kRight);
    make_label(Label42_, "Label42", QStringLiteral("Scale X"), {420, 145, 90, 20}, kRight);
    make_unit_label(6, {578, 145, 31, 20}, Qt::AlignHCenter);
    make_check(percent_, "percent", QStringLiteral("%"), {680, 145, 45, 20});
    make_check(flip_back_, "flip_back", QStringLiteral("Flip Back Side"), {70, 362, 120, 20});
    make_check(lmark_, "lmark", QStringLiteral("L Marks"), {122, 420, 85, 20});
    make_field(opa_dia_, "opa_dia", QStringLiteral("4"), {145, 445, 40, 22}, kRight);
    make_label(opalabel4_, "opalabel4", QStringLiteral("OPA Dia"), {50, 446, 90, 20}, kRight);
    make_unit_label(10, {188, 446, 31, 20}, Qt::AlignLeft);
    make_field(r_offset_, "r_offset", QString(), {648, 259, 37, 22}, kLeft)->setVisible(false);
    make_unit_label(11, {688, 260, 31, 20}, Qt::AlignLeft)->setVisible(false);
    make_field(cg_, "cg", QString(), {718, 172, 60, 22}, kRight);

    // The keyboard focus: the sizes and counts first, then the rest in
    // creation order.
    set_focus_order({sh_wd_, sh_ht_, prt_wd_, prt_ht_, bleed_, fold_h_, fold_v_, bleed_length_,
                             bleed_offset_, rows_, columns_, scale_x_, scale_y_, xg_, yg_, left_margin_,
                             bottom_margin_});
}

void ups::connect_handlers()
{
    // Only boxes that this class adds are listed. Those of the frame, such as centre_page_, reach
    // this class through virtual handlers that it overrides.
    connect_checks<ups>({
        {mixed_, &ups::mixed_Action},
        {turn_, &ups::turn_Action},
        {tumble_, &ups::tumble_Action},
        {head_, &ups::head_Action},
    });
    on_label_press(Label37_, [this](int x, int y) { Label37_MouseDown(x, y); });
    on_label_press(Label38_, [this](int x, int y) { Label38_MouseDown(x, y); });
}

// ---- Opening ------------------------------------------------------------------------

void ups::Event_Open()
{
    Canvas1_->setPixmap(app::KelvorySmall());
    open_fields();
    // Changes made here can run the interlock handlers at once, so later lines settle what earlier
    // ones set off; unchecking mixed_, for example, can check auto_rotate_ again.
    duplex_->setChecked(true);
    mixed_->setChecked(false);
    auto_rotate_->setChecked(true);
    duplex_->setChecked(true);
    sheet_centre_->setVisible(false);
    fill_blanks_->setChecked(false);
    fill_blanks_->setVisible(false);
    // Comes after the hiding above because a real change to checked runs turn_Action, which shows
    // sheet_centre_ and fill_blanks_ and locks duplex_ on. If the box is already checked, no
    // change is signalled and the state set above stands.
    turn_->setChecked(true);
    finish_open();
}

// ---- Presets and marks --------------------------------------------------------------

QList<QLineEdit*> ups::more_unit_fields() const { return {cg_}; }

void ups::cut_marks_Action()
{
    // Unchecking the cut marks clears inner_ as well; checking them again does not bring it back.
    if (!cut_marks_->isChecked()) inner_->setChecked(false);
}

bool ups::Label38_MouseDown(int, int) { return edit_job_desc(); }

bool ups::Label37_MouseDown(int, int) { return edit_plate_desc(); }

// ---- The job ------------------------------------------------------------------------

imposition::UpsJob ups::job() const
{
    imposition::UpsJob j;
    // The frame fills the shared part first, then the options of this window are added. Boxes are
    // read whether visible or not, so fill_blanks_ counts under tumble even though it is hidden
    // there. cg is passed on as typed, blank included, and is not parsed here.
    fill_sheet_job(j);
    j.fit_page = fit_page_->isChecked();
    j.mixed = mixed_->isChecked();
    j.turn = turn_->isChecked();
    j.tumble = tumble_->isChecked();
    j.head = head_->isChecked();
    j.fill_blanks = fill_blanks_->isChecked();
    j.cg = cg_->text();
    return j;
}

void ups::do_action()
{
    // running() is asked first, so a second start during a job returns before may_record is
    // consulted. A refusal by may_record also ends here, before a job record is made.
    if (running() || !scripts::may_record(script_keys())) return;
    const imposition::UpsJob j = job();
    JobHost<imposition::UpsHost> host(*this);
    // The lambda refers to the locals j and host, so run_job has to call it before it returns.
    // layout_ is a member, so what the job leaves there can still be read through sheet_layout()
    // afterwards.
    run_job([&] { imposition::do_action(j, layout_, host); });
}
