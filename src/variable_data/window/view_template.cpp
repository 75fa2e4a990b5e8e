// The "VIEW TEMPLATE" tab of the variable-data window: the preview and
// measuring panel, with its controls at their places in this window, and the
// field row that its "Enter" boxes write into.

#include "variable_data/window/variable_data.h"

#include <QVBoxLayout>

namespace {

// Measured values go into the selected field row: X into cell 1, Y into
// cell 2, Angle into 4, Max.Wd into 5 and Leading into 6.
class FieldRowSink : public vdlayout::MeasureSink {
public:
    explicit FieldRowSink(variable_data& window) : window_(window) {}

    bool ready() const override {
        const qint64 rows = window_.variable_box()->rowCount();
        return rows > 0 && window_.crow >= 0 && window_.crow < rows;
    }

    void put(vdlayout::Cell cell, const QString& text) override {
        if (!ready()) return;
        window_.set_cell(static_cast<int>(window_.crow), column(cell), text);
    }

private:
    static int column(vdlayout::Cell cell) {
        switch (cell) {
        case vdlayout::Cell::X: return 1;
        case vdlayout::Cell::Y: return 2;
        case vdlayout::Cell::Angle: return 4;
        case vdlayout::Cell::MaxWd: return 5;
        case vdlayout::Cell::Leading: return 6;
        }
        return 1;
    }

    variable_data& window_;
};

}  // namespace

vdlayout::PanelSetup variable_data::view_template_setup() {
    vdlayout::PanelSetup s;
    s.mode_rows = {QStringLiteral("1 Point"), QStringLiteral("Centre of 2 Points"),
                   QStringLiteral("Distance of 2 Points"), QStringLiteral("Ang & Dist. of 2 Points")};
    s.mode_row = 1;
    s.anchor_rows = {QStringLiteral("Top Left"), QStringLiteral("Top Right"), QStringLiteral("Bottom Left"),
                     QStringLiteral("Bottom Right")};
    s.anchor_row = 2;
    // Nothing in this window enables the corner popup: points count from the
    // bottom-left corner.
    s.anchor_enabled = false;
    s.margins_mode = -1;
    s.colour_picking = true;
    s.cmax_w = 320;
    s.cmax_h = 460;
    s.hidden = {QStringLiteral("copy_color"), QStringLiteral("copied_color"), QStringLiteral("PushButton8")};
    // Window coordinates.
    QHash<QString, QRect>& p = s.places;
    p.insert("pdf_canvas", {60, 67, 320, 460});
    p.insert("hor", {60, 529, 320, 15});
    p.insert("ver", {385, 67, 15, 460});
    p.insert("Label2", {434, 100, 90, 22});
    p.insert("pdf_file1", {530, 100, 300, 22});
    p.insert("pdf_view_button", {434, 143, 396, 78});
    p.insert("Label28", {434, 222, 396, 30});
    p.insert("Label13", {455, 257, 68, 22});
    p.insert("view_res", {525, 257, 38, 22});
    p.insert("first_button", {591, 258, 40, 20});
    p.insert("Prev_button", {639, 256, 40, 20});
    p.insert("page_field", {688, 257, 40, 22});
    p.insert("next_button", {737, 258, 40, 20});
    p.insert("last_button", {782, 256, 40, 20});
    p.insert("go_button", {688, 285, 40, 20});
    p.insert("live", {453, 293, 100, 20});
    p.insert("zoom", {410, 322, 171, 26});
    p.insert("unit_label", {665, 305, 135, 20});
    p.insert("Label38", {665, 335, 60, 20});
    p.insert("Label39", {740, 335, 60, 20});
    p.insert("Label7", {590, 360, 67, 22});
    p.insert("px_0", {665, 360, 60, 22});
    p.insert("py_0", {740, 360, 60, 22});
    p.insert("copy_color", {410, 361, 95, 20});
    p.insert("copied_color", {505, 360, 20, 20});
    p.insert("anchor", {410, 390, 120, 20});
    p.insert("p1_label", {542, 390, 115, 22});
    p.insert("px_1", {665, 390, 60, 22});
    p.insert("py_1", {740, 390, 60, 22});
    // The mode popup stands beside "Point 2", whose short caption gives it
    // the room of its longest row; the result row's caption, whose texts are
    // long, has the whole row below.
    p.insert("measure_mode", {410, 420, 120, 22});
    p.insert("p2_label", {542, 420, 115, 22});
    p.insert("px_2", {665, 420, 60, 22});
    p.insert("py_2", {740, 420, 60, 22});
    p.insert("Label6", {410, 450, 248, 22});
    p.insert("px_3", {665, 450, 60, 22});
    p.insert("py_3", {740, 450, 60, 22});
    p.insert("clear_button", {807, 450, 35, 20});
    p.insert("enter_x", {410, 475, 120, 20});
    p.insert("enter_y", {410, 495, 120, 20});
    p.insert("enter_a", {410, 515, 120, 20});
    p.insert("PushButton8", {560, 495, 80, 20});
    return s;
}

// The panel is the tab's whole page; it is the second tab.
void variable_data::build_view_template() {
    auto* page = new QWidget;
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    preview_ = new vdlayout::preview_panel(view_template_setup(), page);
    fill->addWidget(preview_);
    TabPanel1_->insertTab(1, page, QStringLiteral("VIEW TEMPLATE"));
    TabPanel1_->setCurrentIndex(0);
    preview_->set_sink(std::make_unique<FieldRowSink>(*this));
}
