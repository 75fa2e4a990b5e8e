// The "PRINT LAYOUT" tab of the variable-data window: the card grid on the
// sheet (LAYOUT, centring, Switch, Maximum fit), registration marks, variable
// height, cut and stack, pages per set, the orientation list, the back side,
// the sheet presets and the card size from a template PDF.

#include "variable_data/window/variable_data.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardPaths>

#include "controls/caption_colour.h"
#include "controls/type_size.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "variable_data/layout/card_grid.h"
#include "variable_data/window/cell_hooks.h"
#include "widgets/drop_target.h"

namespace {

// The text in the fields is the grid's working state: handlers read it afresh through this helper
// and write results back as text.
double num(const QLineEdit* field) { return Module1::read_number(field->text()); }
// Results are shown with two decimals, and a later num() reads that shortened text and not the
// full value.
QString fixed(double value) { return Module1::fixed_text(value, 2); }

}  // namespace

// ---- Controls -------------------------------------------------------------------------

void variable_data::build_print_layout() {
    // layout_ must already sit on its tab page, because the labels and buttons made here take that
    // page as parent and are deleted with it.
    QWidget* page = layout_->parentWidget();
    const auto label = [page](const char* name, const QString& text, Qt::Alignment align) {
        auto* l = new QLabel(text, page);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    const auto button = [page](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    const QString unit = QStringLiteral("mm");
    Label4_ = label("Label4", QStringLiteral("Print Size"), Qt::AlignHCenter);
    Label5_ = label("Label5", QStringLiteral("Columns"), Qt::AlignHCenter);
    Label42_ = label("Label42", QStringLiteral("Rows"), Qt::AlignHCenter);
    Label8_ = label("Label8", QStringLiteral("X"), Qt::AlignHCenter);
    Label10_ = label("Label10", QStringLiteral("Gutter X"), Qt::AlignHCenter);
    Label29_ = label("Label29", QStringLiteral("Gutter Y"), Qt::AlignHCenter);
    Label30_ = label("Label30", QStringLiteral("Margin L"), Qt::AlignHCenter);
    Label31_ = label("Label31", QStringLiteral("Margin B"), Qt::AlignHCenter);
    centrebutton_ = button("centrebutton", QStringLiteral("<>"));
    lunits1_ = label("lunits1", unit, Qt::AlignLeft);
    lunits2_ = label("lunits2", unit, Qt::AlignLeft);
    template_button_ = button("template_button", QStringLiteral("Template"));
    // Black is the resting colour of this caption; the drag handlers change it and set it back.
    controls::set_caption_colour(template_button_, QColor(0, 0, 0));
    Label24_ = label("Label24", QStringLiteral("Sheet Size"), Qt::AlignHCenter);
    switch_button_ = button("switch_button", QStringLiteral("Switch"));
    // These two labels exist before this method runs; here they just get their alignment, colour
    // and place.
    for (QLabel* l : {max_x_, max_y_}) {
        l->setAlignment(Qt::AlignCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(204, 9, 32));
        l->setPalette(p);
    }
    max_button_ = button("max_button", QStringLiteral("Maximum"));
    Label49_ = label("Label49", QStringLiteral("Width & Height"), Qt::AlignRight);
    Label50_ = label("Label50", QStringLiteral("Offset"), Qt::AlignRight);
    Label51_ = label("Label51", QStringLiteral("Registration Mark"), Qt::AlignRight);
    lunits3_ = label("lunits3", unit, Qt::AlignLeft);
    Label52_ = label("Label52", QStringLiteral("Bleed"), Qt::AlignHCenter);
    card_label_ = label("card_label", QStringLiteral("Pages / Set"), Qt::AlignRight);
    card_label1_ = label("card_label1", QStringLiteral("Blank for all pages"), Qt::AlignHCenter);
    controls::set_type_size(card_label1_, 9);
    orient_button_ = button("orient_button", QStringLiteral("Orientation"));
    Label59_ = label("Label59", QStringLiteral("Stroke"), Qt::AlignRight);
    Label60_ = label("Label60", QStringLiteral("Pts."), Qt::AlignLeft);
    Label43_ = label("Label43", QStringLiteral("Start"), Qt::AlignRight);
    Label9_ = label("Label9", QStringLiteral("Y"), Qt::AlignHCenter);

    // Both popups stay disabled until layout_Action enables them for a ticked LAYOUT.
    start_->setEnabled(false);
    colrow_->setEnabled(false);
    orientation_->setColumnWidth(0, 30);
    orientation_->setShowGrid(false);
    // Clicks and keys do not open an editor by themselves. orientation_CellClick opens one, and
    // just for the angle column.
    orientation_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    orientation_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    orientation_->setItemDelegate(new vd::window::CellDelegate(
        orientation_, nullptr, [this](QPainter& g, const QRect& cell, int row, int column) {
            orientation_CellBackgroundPaint(g, cell, row, column);
        }));
    // The loop casts each entry to QLineEdit without a check, so nothing but line edits may be
    // added to this list.
    for (QWidget* f : std::initializer_list<QWidget*>{cols_, rows_, sheetx_, sheety_, printx_, printy_, cardx_,
                                                       cardy_, gutterx_, guttery_, marginl_, marginb_, bleed_,
                                                       rm_width_, rm_height_, rm_offset_, rm_stroke_, pg_set_})
        static_cast<QLineEdit*>(f)->setAlignment(Qt::AlignRight);

    // Places on the page, which reads from top to bottom.
    const struct {
        QWidget* w;
        // Given as x, y, width and height relative to the tab page: layout_ starts at 240, 20 and
        // is 100 wide and 22 high.
        QRect r;
    } places[] = {
        {layout_, {240, 20, 100, 22}},        {set_names_, {350, 20, 200, 22}},
        {Label24_, {240, 55, 170, 20}},       {Label4_, {430, 55, 170, 20}},
        {variable_height_, {650, 50, 130, 20}}, {sheetx_, {240, 78, 80, 22}},
        {sheety_, {330, 78, 80, 22}},         {printx_, {430, 78, 80, 22}},
        {printy_, {520, 78, 80, 22}},         {lunits1_, {606, 78, 36, 22}},
        {switch_button_, {650, 77, 100, 24}}, {Label5_, {240, 115, 80, 20}},
        {Label42_, {330, 115, 80, 20}},       {Label8_, {430, 115, 80, 20}},
        {Label9_, {520, 115, 80, 20}},        {cols_, {240, 138, 80, 22}},
        {rows_, {330, 138, 80, 22}},          {cardx_, {430, 138, 80, 22}},
        {cardy_, {520, 138, 80, 22}},         {lunits2_, {606, 138, 36, 22}},
        {template_button_, {650, 110, 100, 52}}, {Label10_, {240, 175, 80, 20}},
        {Label29_, {330, 175, 80, 20}},       {Label30_, {430, 175, 80, 20}},
        {Label31_, {520, 175, 80, 20}},       {gutterx_, {240, 198, 80, 22}},
        {guttery_, {330, 198, 80, 22}},       {marginl_, {430, 198, 80, 22}},
        {marginb_, {520, 198, 80, 22}},       {centrebutton_, {606, 198, 40, 22}},
        {max_x_, {240, 222, 80, 18}},         {max_y_, {330, 222, 80, 18}},
        {Label52_, {240, 246, 80, 18}},       {bleed_, {240, 266, 80, 22}},
        {cut_stack_, {240, 300, 120, 22}},    {card_label_, {370, 300, 90, 22}},
        {pg_set_, {470, 300, 80, 22}},        {card_label1_, {450, 324, 120, 18}},
        {Label43_, {240, 355, 60, 22}},       {start_, {310, 355, 80, 22}},
        {colrow_, {400, 355, 120, 22}},       {orient_button_, {20, 55, 110, 24}},
        {orientation_, {20, 82, 110, 300}},   {auto_rotate_, {140, 82, 95, 20}},
        {max_button_, {140, 110, 90, 24}},    {Label51_, {10, 405, 120, 22}},
        {reg_mark_, {135, 405, 110, 22}},     {Label49_, {250, 405, 105, 22}},
        {rm_width_, {360, 405, 60, 22}},      {rm_height_, {425, 405, 60, 22}},
        {lunits3_, {490, 405, 36, 22}},       {Label50_, {525, 405, 50, 22}},
        {rm_offset_, {580, 405, 60, 22}},     {rm_align_, {650, 405, 120, 22}},
        {Label59_, {250, 435, 105, 22}},      {rm_stroke_, {360, 435, 60, 22}},
        {Label60_, {425, 435, 40, 22}},
    };
    for (const auto& p : places) p.w->setGeometry(p.r);

    // Created hidden: no part of the window shows them; LAYOUT, "New", a
    // loaded job and the handlers below still set them.
    for (QWidget* w : std::initializer_list<QWidget*>{
             auto_rotate_, max_button_, Label52_, bleed_, orient_button_, orientation_, Label51_, reg_mark_,
             Label49_, rm_width_, rm_height_, lunits3_, Label50_, rm_offset_, rm_align_, Label59_, rm_stroke_,
             Label60_})
        w->setVisible(false);
}

// Has to run after build_print_layout, which creates several of the buttons connected here.
void variable_data::connect_print_layout() {
    connect(centrebutton_, &QPushButton::clicked, this, [this] { centrebutton_Action(); });
    connect(switch_button_, &QPushButton::clicked, this, [this] { switch_button_Action(); });
    connect(max_button_, &QPushButton::clicked, this, [this] { max_button_Action(); });
    // toggled also fires when code changes the box, so unticking it in layout_Action reaches this
    // handler, which returns at once for an unticked box.
    connect(variable_height_, &QCheckBox::toggled, this, [this] { variable_height_Action(); });
    // This signal fires for changes made by code too, so loading a job or switching LAYOUT off can
    // run reg_mark_Change.
    connect(reg_mark_, &QComboBox::currentIndexChanged, this, [this] { reg_mark_Change(); });
    connect(orient_button_, &QPushButton::clicked, this, [this] { orient_button_Action(); });
    connect(orientation_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { orientation_CellClick(row, column); });
    connect(template_button_, &QPushButton::clicked, this, [this] { template_button_Action(); });
    // QLineEdit has no signal for gaining focus, so the event itself is hooked.
    vd::window::EventHook::install(pg_set_, QEvent::FocusIn, [this] { pg_set_GotFocus(); });
    vdlayout::DropTarget::install(template_button_,
                                  {[this](const QStringList& f) { template_button_DragOver(f); },
                                   [this] { template_button_DragExit(); },
                                   [this](const QStringList& f) { template_button_DropObject(f); }});
}

// ---- LAYOUT, centring and Switch ---------------------------------------------------------

void variable_data::layout_Action() {
    // Both ticking and unticking reset the grid: one column, one row and no card size. The sheet
    // and print sizes keep their text and are just enabled or disabled.
    const bool on = layout_->isChecked();
    const auto enable = [on](std::initializer_list<QWidget*> controls) {
        for (QWidget* w : controls) w->setEnabled(on);
    };
    if (!on) {
        start_->setCurrentIndex(0);
        colrow_->setCurrentIndex(0);
    }
    enable({sheetx_, sheety_, printx_, printy_, auto_rotate_});
    variable_height_->setEnabled(on);
    variable_height_->setChecked(false);
    for (QLineEdit* f : {cols_, rows_}) f->setText(QStringLiteral("1"));
    for (QLineEdit* f : {cardx_, cardy_}) f->setText(QString());
    enable({cols_, rows_, cardx_, cardy_});
    // Gutters, margins and the two gap labels show 0.00 while LAYOUT is on and are blank while it
    // is off.
    const QString zero = on ? QStringLiteral("0.00") : QString();
    for (QLineEdit* f : {gutterx_, guttery_, marginl_, marginb_}) f->setText(zero);
    enable({gutterx_, guttery_, marginl_, marginb_});
    max_x_->setText(zero);
    max_y_->setText(zero);
    enable({bleed_, start_, colrow_, reg_mark_, rm_width_, rm_height_, rm_offset_, rm_align_});
    // Going back to row 0 also empties the mark's width, height and offset, through
    // reg_mark_Change.
    if (!on) reg_mark_->setCurrentIndex(0);
    enable({template_button_, max_button_});
    cut_stack_->setChecked(false);
    // Turning LAYOUT off does not disable this box; cut_stack_Action takes the tick back while
    // LAYOUT is off.
    if (on) cut_stack_->setEnabled(true);
    pg_set_->setText(QString());
    // The field opens again when cut_stack_ is ticked.
    pg_set_->setEnabled(false);
    orient_button_->setEnabled(on);
    // Switching off drops the angles; switching on leaves the list as it is until
    // orient_button_Action builds it.
    if (!on) orientation_->setRowCount(0);
    orientation_->setEnabled(on);
}

void variable_data::centrebutton_Action() {
    // The margins are worked out from the sheet size and the present gutters.
    marginl_->setText(fixed(vdlayout::centre_margin(num(sheetx_), num(cardx_), num(cols_), num(gutterx_))));
    marginb_->setText(fixed(vdlayout::centre_margin(num(sheety_), num(cardy_), num(rows_), num(guttery_))));
    // The widest gaps are worked out from the print size, and the gutters typed in do not enter
    // into them.
    max_x_->setText(fixed(vdlayout::widest_gap(num(printx_), num(cardx_), num(cols_))));
    max_y_->setText(fixed(vdlayout::widest_gap(num(printy_), num(cardy_), num(rows_))));
}

void variable_data::switch_button_Action() {
    // Swaps the texts and not the numbers, so nothing is rounded. A sheet of 320 by 450 with a
    // print size of 310 by 440 becomes 450 by 320 with 440 by 310.
    for (auto [a, b] : {std::pair{sheetx_, sheety_}, std::pair{printx_, printy_}}) {
        const QString kept = a->text();
        a->setText(b->text());
        b->setText(kept);
    }
}

// ---- Registration marks, variable height, cut and stack, pages per set ------------------

void variable_data::variable_height_Action() {
    // Unticking changes nothing, so the values filled in by an earlier tick remain.
    if (!variable_height_->isChecked()) return;
    printx_->setText(sheetx_->text());
    printy_->setText(sheety_->text());
    // The presets are written with their unit, and convert_units turns them into the text for the
    // field. The bottom margin below is negative on purpose of the preset, so a minus sign must
    // survive there.
    gutterx_->setText(Module1::convert_units(QStringLiteral("3mm")));
    guttery_->setText(Module1::convert_units(QStringLiteral("3mm")));
    marginb_->setText(Module1::convert_units(QStringLiteral("-.5mm")));
}

void variable_data::reg_mark_Change() {
    const int row = reg_mark_->currentIndex();
    QString size, offset;
    // Rows 1 and 2 get a 2mm mark with a 1mm offset. Row 0 leaves both strings empty, which clears
    // the fields. Other values, including -1 for no selection, get 4mm and 2mm.
    if (row == 1 || row == 2) {
        size = Module1::convert_units(QStringLiteral("2mm"));
        offset = Module1::convert_units(QStringLiteral("1mm"));
    } else if (row != 0) {
        size = Module1::convert_units(QStringLiteral("4mm"));
        offset = Module1::convert_units(QStringLiteral("2mm"));
    }
    rm_width_->setText(size);
    rm_height_->setText(size);
    rm_offset_->setText(offset);
}

void variable_data::cut_stack_Action() {
    // Without LAYOUT the tick is taken back first, so the code below follows the unticked branch
    // and pg_set_ ends up empty and disabled.
    if (!layout_->isChecked()) cut_stack_->setChecked(false);
    pg_set_->setText(QString());
    if (cut_stack_->isChecked()) {
        // A disabled field cannot take the focus, so enabling comes first. Gaining the focus then
        // runs pg_set_GotFocus.
        pg_set_->setEnabled(true);
        pg_set_->setFocus();
    } else {
        pg_set_->setEnabled(false);
    }
}

void variable_data::pg_set_GotFocus() { vd::window::select_all(pg_set_); }

void variable_data::pg_set_TextChange() {
    const double sets = num(pg_set_);
    // The quantity is columns times rows times sets: 3 columns, 4 rows and 5 sets give 60. A set
    // count of zero or less leaves qty_per_file_ as it is.
    if (sets > 0) qty_per_file_->setText(Module1::number_text(num(cols_) * num(rows_) * sets));
}

// ---- Orientation list and back side ---------------------------------------------------------

void variable_data::orient_button_Action() {
    // One row a card position; a grid beyond any sheet stops at a bound.
    constexpr qint64 kMaxPositions = 1000000;
    // Angles entered before are discarded, and the rebuilt list starts with 0 at each position.
    orientation_->setRowCount(0);
    QList<QStringList> rows;
    // The product is compared as a double, so a huge grid is not forced into an integer. A
    // fraction is cut off: 1.5 columns by 1 row gives one position.
    for (qint64 i = 1; double(i) <= num(cols_) * num(rows_); ++i) {
        // Reached at position 1000001. After the message the loop ends, and the first 1000000
        // positions are still listed.
        if (i > kMaxPositions) {
            dialogs::seam().message(QStringLiteral("Too many card positions: the orientation list holds ") +
                                    QString::number(kMaxPositions) + QStringLiteral("."));
            break;
        }
        rows.append({QString::number(i), QStringLiteral("0")});
    }
    // The rows are counted first so that the table is sized in one step and not once per row.
    orientation_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* number = new QTableWidgetItem(rows[r][0]);
        // The position number cannot be edited, while the angle item keeps the flag that editItem
        // relies on.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        orientation_->setItem(r, 0, number);
        orientation_->setItem(r, 1, new QTableWidgetItem(rows[r][1]));
    }
}

// A thin black line along the left and the top edge of every cell, over the
// list's own drawing.
bool variable_data::orientation_CellBackgroundPaint(QPainter& g, const QRect& cell, int, int) {
    vd::window::cell_borders(g, cell);
    return false;
}

bool variable_data::orientation_CellClick(int row, int column) {
    // Clicks on the position column and on rows outside the list are ignored.
    if (column != 1 || row < 0 || row >= orientation_->rowCount()) return false;
    QTableWidgetItem* item = orientation_->item(row, 1);
    // QTableWidget returns null for a cell that was never filled, so an empty item is created for
    // the editor to open on.
    if (!item) {
        item = new QTableWidgetItem;
        orientation_->setItem(row, 1, item);
    }
    orientation_->editItem(item);
    return false;
}

void variable_data::reverse_Action() {
    const int i = start_->currentIndex();
    // Swaps 0 with 1 and 2 with 3. Running it twice restores the corner, for example 2 to 3 and
    // back to 2, so ticking and unticking cancel out.
    static const int mirrored[] = {1, 0, 3, 2};
    if (i >= 0 && i < 4) start_->setCurrentIndex(mirrored[i]);
    // The corner is locked while reverse_ is ticked, so it cannot be changed by hand before the
    // mirroring is undone.
    start_->setEnabled(!reverse_->isChecked());
}

// ---- Maximum fit and sheet presets -----------------------------------------------------------

void variable_data::max_button_Action() {
    // The present columns, rows and left margin are not passed in, because the result replaces
    // them. The bottom margin is an input as well as a result.
    vdlayout::GridFields f;
    f.sheetx = num(sheetx_);
    f.sheety = num(sheety_);
    f.printx = num(printx_);
    f.printy = num(printy_);
    f.cardx = num(cardx_);
    f.cardy = num(cardy_);
    f.gutterx = num(gutterx_);
    f.guttery = num(guttery_);
    f.marginb = num(marginb_);
    f.bleed = num(bleed_);
    f.rm_width = num(rm_width_);
    f.rm_height = num(rm_height_);
    f.rm_offset = num(rm_offset_);
    f.auto_rotate = auto_rotate_->isChecked();
    f.variable_height = variable_height_->isChecked();
    // A count without end (an empty card with an empty gutter) leaves the
    // grid as it is.
    const std::optional<vdlayout::MaximumFit> fit = vdlayout::maximum_fit(f);
    if (!fit) return;
    // The swap has to come before the results are written: with variable height the new sheet
    // height goes into sheety_ below, and a later swap would move it into sheetx_.
    if (fit->switch_sheet) switch_button_Action();
    cols_->setText(QString::number(fit->cols));
    rows_->setText(QString::number(fit->rows));
    marginl_->setText(fixed(fit->marginl));
    marginb_->setText(fixed(fit->marginb));
    // With a fixed height the widest gaps are shown. With variable height the fit yields a sheet
    // height, and the print height copies its text so that both match exactly.
    if (!f.variable_height) {
        max_x_->setText(fixed(fit->max_x));
        max_y_->setText(fixed(fit->max_y));
    } else {
        sheety_->setText(fixed(fit->sheety));
        printy_->setText(sheety_->text());
    }
}

void variable_data::set_names_Change() {
    // An index of -1 means that no preset is selected, and the sizes stay as they are.
    if (set_names_->currentIndex() >= 0) load_defaults(set_names_->currentText());
}

// ---- Layout template ------------------------------------------------------------------------

std::optional<vdlayout::PageSize> variable_data::read_template_card(const QString& file) {
    // The previewed document is closed as a production run closes it.
    if (preview_->viewing()) preview_->close_document();
    // Page 1 is read through an engine of its own, gone once it is read.
    pdf::PdfEngine engine;
    // Stays empty when the file cannot be opened or has no page, so both cases end in the same
    // message below.
    std::optional<vdlayout::PageSize> size;
    if (engine.OpenImportFile(file, 0, QString()) >= 0 && engine.GetInPageCount() >= 1) {
        const auto media = engine.GetInBBox(1, 4);
        const auto crop = engine.GetInBBox(1, 2);
        size = vdlayout::page_size(media, crop, engine.GetInOrientation(1));
    }
    // The engine is released on success and on failure alike, and before the message is shown.
    engine.FreePDF();
    if (!size) {
        dialogs::seam().message(QStringLiteral("Unable to read ") + QFileInfo(file).fileName());
        return std::nullopt;
    }
    // The fields are written after a successful read, so a failed one leaves the previous card
    // size. The page size is converted to the preferred unit for display, while the returned size
    // is not.
    cardx_->setText(fixed(Module1::pref_units(size->width)));
    cardy_->setText(fixed(Module1::pref_units(size->height)));
    // Clears the green or red that a drag may have left on the caption.
    controls::set_caption_colour(template_button_, QColor(0, 0, 0));
    return size;
}

void variable_data::template_button_Action() {
    if (!layout_->isChecked()) return;
    const QString file = dialogs::seam().open_file(
        QStringLiteral("Template"), vdlayout::pdf_filter(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (file.isEmpty()) return;
    // A file without a PDF name is not read and the card size stays, but the maximum fit below
    // still runs. A PDF that cannot be read ends the action before the fit.
    if (vdlayout::is_pdf_name(file)) {
        if (!read_template_card(file)) return;
    } else {
        controls::set_caption_colour(template_button_, QColor(0, 0, 0));
    }
    max_button_Action();
}

void variable_data::template_button_DropObject(const QStringList& files) {
    // Just the first dropped file counts; further ones are ignored.
    if (!layout_->isChecked() || files.isEmpty() || !vdlayout::is_pdf_name(files.first())) return;
    const std::optional<vdlayout::PageSize> card = read_template_card(files.first());
    if (!card) return;
    // With the sheet and print sizes filled in and the grid still 1 by 1, the sheet is taken as
    // given and filled with cards. In other cases, such as a grid of 3 by 4, the grid is kept and
    // the sheet is worked out from it. The counts are compared as text, so "1.0" does not match.
    if (!printx_->text().isEmpty() && !printy_->text().isEmpty() && !sheetx_->text().isEmpty() &&
        !sheety_->text().isEmpty() && rows_->text() == QLatin1String("1") && cols_->text() == QLatin1String("1")) {
        max_button_Action();
        return;
    }
    // The sheet made of the current grid of these cards.
    vdlayout::GridOfCards g;
    g.cols = num(cols_);
    g.rows = num(rows_);
    g.gutterx = num(gutterx_);
    g.guttery = num(guttery_);
    g.marginl = num(marginl_);
    g.marginb = num(marginb_);
    g.rm_width = num(rm_width_);
    g.rm_height = num(rm_height_);
    g.rm_offset = num(rm_offset_);
    // The card is still in the unit that the page was read in, so the preferred unit is passed
    // along with it.
    const vdlayout::GridSheet sheet = vdlayout::sheet_from_grid(g, *card, Module1::pref_unit);
    // A margin that the result does not hold keeps its present text.
    if (sheet.marginl) marginl_->setText(fixed(*sheet.marginl));
    if (sheet.marginb) marginb_->setText(fixed(*sheet.marginb));
    sheetx_->setText(fixed(sheet.sheetx));
    sheety_->setText(fixed(sheet.sheety));
    // The print size becomes the whole sheet; copying the text keeps the two identical.
    printx_->setText(sheetx_->text());
    printy_->setText(sheety_->text());
}

bool variable_data::template_button_DragOver(const QStringList& files) {
    // Green marks a first file with a PDF name and red one without; the file is not opened during
    // the drag. With LAYOUT off the caption does not react, since a drop would be ignored too.
    if (layout_->isChecked() && !files.isEmpty())
        controls::set_caption_colour(template_button_,
                           vdlayout::is_pdf_name(files.first()) ? QColor(0, 255, 0) : QColor(255, 0, 0));
    return false;
}

void variable_data::template_button_DragExit() {
    // A drag that leaves without dropping has to undo the colour set by template_button_DragOver.
    if (layout_->isChecked()) controls::set_caption_colour(template_button_, QColor(0, 0, 0));
}

QColor variable_data::template_caption_colour() const {
    return controls::caption_colour(template_button_);
}
