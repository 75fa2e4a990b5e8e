/*
 * Shows one PDF on a tab page and turns presses on it into measurements. The panel builds on
 * preview_panel: its handlers keep c_point, the point the next press fills, in step with the point
 * fields, and the result row is worked out from the texts in those fields. Saved margins go as
 * text into strings of Module1, outside the window, and are cleared when a file is taken other
 * than by a drop on the page. The window creates its controls first and then runs its open event,
 * which sets the starting state through the panel; its close event releases the document.
 */
#include "pdf_tools/pdf_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "help/help_window.h"
#include "services/app_object.h"
#include "services/tool_table.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/module1.h"
#include "shared/units.h"

namespace {

// True for a run mode of "r" in either case; Timer1_Action asks this before it presses the script
// button.
bool replaying() { return Module1::run_mode.compare(QLatin1String("r"), Qt::CaseInsensitive) == 0; }

// The rows of the measuring-mode popup.
enum Mode { OnePoint = 0, Distance = 1, Centre = 2, Margins = 3 };

}  // namespace

// ---- The measuring panel ------------------------------------------------------------

vdlayout::PanelSetup pdf_view_panel::viewer_setup() {
    // Static because its result is an argument of the base class constructor, which runs before
    // any member of this class exists.
    vdlayout::PanelSetup s;
    // The row order must match Mode, since the popup's current index is compared with those values
    // directly.
    s.mode_rows = {QStringLiteral("1 Point"), QStringLiteral("Distance - 2 Points"), QStringLiteral("Centre - 2 Points"),
                   QStringLiteral("margins")};
    s.mode_row = OnePoint;
    // Rows are selected elsewhere by casting a Corner to int, so this order has to follow that
    // enum.
    s.anchor_rows = {QStringLiteral("Top Left"), QStringLiteral("Top Right"), QStringLiteral("Bottom Left"),
                     QStringLiteral("Bottom Right")};
    s.anchor_row = 0;
    s.anchor_enabled = true;
    s.margins_mode = Margins;
    s.colour_picking = false;
    s.cmax_w = 325;
    s.cmax_h = 460;
    // The drop targets take PDF files only; another file is refused silently.
    s.not_pdf_message.clear();
    s.clamp_pages = true;
    // The variable-data window's "Enter" boxes and text button have no use here.
    s.hidden = {QStringLiteral("enter_x"), QStringLiteral("enter_y"), QStringLiteral("enter_a"),
                QStringLiteral("PushButton8")};
    // Window coordinates.
    QHash<QString, QRect>& p = s.places;
    // Each rectangle is x, y, width and height.
    p.insert("pdf_canvas", {60, 68, 320, 460});
    p.insert("hor", {60, 529, 321, 15});
    p.insert("ver", {382, 67, 15, 460});
    p.insert("Label2", {435, 110, 95, 22});
    p.insert("pdf_file1", {535, 110, 296, 22});
    p.insert("pdf_view_button", {435, 142, 396, 78});
    p.insert("Label28", {435, 222, 396, 30});
    p.insert("Label13", {440, 262, 66, 22});
    p.insert("view_res", {510, 262, 45, 22});
    p.insert("first_button", {591, 263, 40, 20});
    p.insert("Prev_button", {639, 263, 40, 20});
    p.insert("page_field", {688, 262, 40, 22});
    p.insert("next_button", {737, 263, 40, 20});
    p.insert("last_button", {786, 263, 40, 20});
    p.insert("go_button", {688, 290, 40, 20});
    p.insert("live", {410, 305, 100, 20});
    p.insert("zoom", {410, 330, 171, 26});
    p.insert("unit_label", {600, 314, 200, 20});
    // This key and the next stay Label38 and Label39, although the constructor later gives the two
    // labels other object names.
    p.insert("Label38", {665, 338, 60, 20});
    p.insert("Label39", {740, 338, 60, 20});
    // The row captions give way to the popups on their left.
    p.insert("Label7", {580, 360, 80, 22});
    p.insert("px_0", {665, 360, 60, 22});
    p.insert("py_0", {740, 360, 60, 22});
    p.insert("anchor", {405, 360, 171, 22});
    p.insert("p1_label", {553, 390, 96, 20});
    p.insert("px_1", {665, 390, 60, 22});
    p.insert("py_1", {740, 390, 60, 22});
    p.insert("p2_label", {553, 420, 96, 20});
    p.insert("px_2", {665, 420, 60, 22});
    p.insert("py_2", {740, 420, 60, 22});
    p.insert("measure_mode", {405, 450, 171, 22});
    p.insert("Label6", {580, 450, 80, 22});
    p.insert("px_3", {665, 450, 60, 22});
    p.insert("py_3", {740, 450, 60, 22});
    p.insert("clear_button", {807, 450, 35, 20});
    p.insert("enter_x", {410, 475, 120, 20});
    p.insert("enter_y", {410, 495, 120, 20});
    p.insert("enter_a", {410, 515, 120, 20});
    p.insert("PushButton8", {560, 495, 80, 20});
    return s;
}

pdf_view_panel::pdf_view_panel(QWidget* parent) : preview_panel(viewer_setup(), parent) {
    // The viewer's names of the column headings and of the page frame.
    Label38()->setObjectName(QStringLiteral("Label1"));
    Label39()->setObjectName(QStringLiteral("Label14"));
    // All four lines share one object name, so a search by name cannot tell them apart; frame(i)
    // can.
    for (int i = 0; i < 4; ++i) frame(i)->setObjectName(QStringLiteral("Frame"));

    successive_ = new QCheckBox(QStringLiteral("Successive"), this);
    successive_->setObjectName(QStringLiteral("successive"));
    set_place(successive_, QRect(405, 472, 100, 20));
    save_margins_ = new QPushButton(QStringLiteral("Save Margins"), this);
    save_margins_->setObjectName(QStringLiteral("save_margins"));
    // An auto-default button in a dialog can be pressed by Enter typed in a field; this prevents
    // it.
    save_margins_->setAutoDefault(false);
    set_place(save_margins_, QRect(665, 484, 135, 20));
    // Only the margins mode enables it, in measure_mode_Change, because only there do the point
    // fields hold margins.
    save_margins_->setEnabled(false);
    // A tick changed from code runs the handler too, as a click does.
    connect(successive_, &QCheckBox::toggled, this, [this] { successive_Action(); });
    connect(save_margins_, &QPushButton::clicked, this, [this] { save_margins_Action(); });
}

// Writes the point that c_point names, then recomputes the result row. In the modes with two
// points the first press moves c_point on to 2, where it stays, so further presses replace point 2
// until something sets c_point back to 1.
bool pdf_view_panel::pdf_canvas_MouseDown(qint64 x, qint64 y) {
    // The distances need the picture: presses before the first page are
    // ignored.
    if (pdf_page.isNull()) return false;
    const int m = measure_mode()->currentIndex();
    if (c_point == 1) {
        const QPointF d = click_distances(x, y);
        px_1()->setText(length_text(d.x()));
        py_1()->setText(length_text(d.y()));
        if (m > OnePoint) {
            c_point = 2;
            set_point_color();
        }
    } else {
        // The old point 2 must move up before it is overwritten below. With point 2 at 10 and a
        // press at 25, point 1 becomes 10, point 2 becomes 25 and the distance is 15.00.
        if (successive_->isChecked()) {
            px_1()->setText(px_2()->text());
            py_1()->setText(py_2()->text());
        }
        // Point 2 of the margins is the distance from the right and bottom
        // edges.
        const bool margins = m == Margins && corner() == vdlayout::Corner::TopLeft;
        // On a page 210 wide, a press 190 from the left edge gives a right margin of 20.
        const QPointF d = margins ? click_distances(x, y, vdlayout::Corner::BottomRight) : click_distances(x, y);
        px_2()->setText(length_text(d.x()));
        py_2()->setText(length_text(d.y()));
    }
    // The result row, from the texts shown (an empty field reads as 0).
    const auto num = [](const QLineEdit* f) { return Module1::read_number(f->text()); };
    const auto fixed = [](double v) { return Module1::fixed_text(v, 2); };
    switch (m) {
    case OnePoint:
        px_3()->setText(px_1()->text());
        py_3()->setText(py_1()->text());
        break;
    // Each axis is measured on its own, not along the diagonal: points (10, 20) and (40, 60) give
    // 30.00 and 40.00. After the first press alone, an empty point 2 counts as 0.
    case Distance:
        px_3()->setText(fixed(std::fabs(num(px_1()) - num(px_2()))));
        py_3()->setText(fixed(std::fabs(num(py_1()) - num(py_2()))));
        break;
    // The midpoint on each axis: 10 and 40 give 25.00.
    case Centre:
        px_3()->setText(fixed((num(px_2()) + num(px_1())) / 2));
        py_3()->setText(fixed((num(py_2()) + num(py_1())) / 2));
        break;
    // Margins have no result; the row keeps what it held.
    default:
        break;
    }
    return false;
}

// Puts everything back to a common state first, then lets the chosen mode switch on what it needs,
// so nothing carries over from the mode before. The corner goes to Bottom Left here, which means
// the Top Left set at opening lasts only until the first mode change.
void pdf_view_panel::measure_mode_Change() {
    clear_points();
    c_point = 1;
    set_point_color();
    // If the box was ticked, this runs successive_Action at once. That clears the points and sets
    // c_point to 1 again, so the state reached above still holds.
    successive_->setChecked(false);
    successive_->setEnabled(false);
    p1_label()->setText(QStringLiteral("Point 1"));
    p2_label()->setText(QStringLiteral("Point 2"));
    anchor()->setEnabled(true);
    anchor()->setCurrentIndex(static_cast<int>(vdlayout::Corner::BottomLeft));
    save_margins_->setEnabled(false);
    switch (measure_mode()->currentIndex()) {
    case Distance:
    case Centre:
        successive_->setEnabled(true);
        break;
    case Margins:
        p1_label()->setText(QStringLiteral("Left Top"));
        p2_label()->setText(QStringLiteral("Right Bottom"));
        anchor()->setCurrentIndex(static_cast<int>(vdlayout::Corner::TopLeft));
        // Locked because pdf_canvas_MouseDown measures point 2 from the opposite corner only while
        // the corner is Top Left; with another corner the fields would not be margins.
        anchor()->setEnabled(false);
        save_margins_->setEnabled(true);
        break;
    default:
        break;
    }
}

// Starts the measurement over without leaving the mode or changing the "Successive" tick.
bool pdf_view_panel::p1_label_MouseDown(qint64, qint64) {
    clear_points();
    if (!successive_->isChecked()) {
        c_point = 1;
    } else {
        // The next press measures from the origin corner itself.
        for (QLineEdit* f : {px_1(), py_1(), px_2(), py_2(), px_3(), py_3()}) f->setText(QStringLiteral("0"));
        // Point 2 needs its "0" as well: the next press moves that text up to point 1 before it
        // writes its own position.
        c_point = 2;
    }
    set_point_color();
    return false;
}

// Unticking starts over at point 1. Ticking leaves point 2 as it stands, so a chain can go on from
// it: with point 2 at 40, a press at 55 makes point 1 40 and point 2 55, and the "0" set here is
// replaced.
void pdf_view_panel::successive_Action() {
    if (!successive_->isChecked()) {
        clear_points();
        c_point = 1;
    } else {
        px_1()->setText(QStringLiteral("0"));
        py_1()->setText(QStringLiteral("0"));
        c_point = 2;
    }
    set_point_color();
}

// Keeps the texts exactly as the fields show them, unparsed, so an empty field is saved as an
// empty string.
void pdf_view_panel::save_margins_Action() {
    Module1::pdf_left = px_1()->text();
    Module1::pdf_top = py_1()->text();
    Module1::pdf_right = px_2()->text();
    Module1::pdf_bottom = py_2()->text();
    dialogs::seam().message(QStringLiteral("Margins saved.") + QChar(13) +
                            QStringLiteral("Can be used in Resize module for cropping."));
}

// Changes visibility only; the texts and c_point stay. The list's element type is written out
// because labels and line edits in bare braces give no single type to deduce.
void pdf_view_panel::enable_points() {
    for (QWidget* w : std::initializer_list<QWidget*>{p1_label(), px_1(), py_1(), p2_label(), px_2(), py_2()})
        w->setVisible(true);
}

void pdf_view_panel::disable_points() {
    for (QWidget* w : std::initializer_list<QWidget*>{p1_label(), px_1(), py_1(), p2_label(), px_2(), py_2()})
        w->setVisible(false);
}

void pdf_view_panel::document_taken(vdlayout::TakenBy how) {
    // A file chosen with the button, or dropped on it, starts without saved
    // margins; one dropped on the page keeps them.
    if (how == vdlayout::TakenBy::CanvasDrop) return;
    // Reached by every way of taking a file except CanvasDrop, so a value added to TakenBy would
    // clear the margins too.
    Module1::pdf_left.clear();
    Module1::pdf_top.clear();
    Module1::pdf_right.clear();
    Module1::pdf_bottom.clear();
}

// ---- The window ---------------------------------------------------------------------

pdf_view::pdf_view(QWidget* parent) : ToolDialog(QStringLiteral("pdf_view"), QStringLiteral("PDF VIEW"), parent) {
    // The order matters: Event_Open works through panel_ and Canvas1_, which are null until
    // create_controls has run.
    create_controls();
    Event_Open();
}

// The raw pointers need no delete, since Qt parents delete their child widgets and timers.
pdf_view::~pdf_view() = default;

void pdf_view::create_controls() {
    TabPanel1_ = new QTabWidget(this);
    TabPanel1_->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1_->setGeometry(50, 29, 796, 519);
    TabPanel1_->setFocusPolicy(Qt::NoFocus);
    // The panel is the tab's whole page; its controls stand at their places
    // in the window.
    auto* page = new QWidget;
    auto* fill = new QVBoxLayout(page);
    fill->setContentsMargins(0, 0, 0, 0);
    panel_ = new pdf_view_panel(page);
    fill->addWidget(panel_);
    // The page was created without a parent; addTab gives it to the tab widget, and the panel goes
    // along with it.
    TabPanel1_->addTab(page, QStringLiteral("PDF VIEW"));

    help_button_ = new QPushButton(QStringLiteral("HELP"), this);
    help_button_->setObjectName(QStringLiteral("help_button"));
    help_button_->setGeometry(785, 20, 50, 19);
    help_button_->setAutoDefault(false);

    Canvas1_ = pdf_tools::make_logo(this, QRect(785, 60, 50, 50));

    script_button_ = new QPushButton(QStringLiteral("SCRIPT"), this);
    script_button_->setObjectName(QStringLiteral("script_button"));
    script_button_->setGeometry(50, 10, 80, 20);
    script_button_->setAutoDefault(false);
    // A hidden button still answers click() from code as long as it is enabled, and Timer1_Action
    // relies on that.
    script_button_->setVisible(false);

    // Below the window's lower edge: never seen.
    progress1_ = new QProgressBar(this);
    progress1_->setObjectName(QStringLiteral("progress1"));
    progress1_->setGeometry(500, 659, 365, 20);
    progress1_->setRange(0, 100);
    progress1_->setValue(0);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    // A single shot: the timer fires once, not every 100 ms.
    Timer1_->setSingleShot(true);
    Timer1_->setInterval(100);

    // The handlers, attached after the design values are set.
    connect(help_button_, &QPushButton::clicked, this, &pdf_view::help_button_Action);
    connect(script_button_, &QPushButton::clicked, this, &pdf_view::script_button_Action);
    connect(Timer1_, &QTimer::timeout, this, &pdf_view::Timer1_Action);
    // The timeout is delivered by the event loop, so the constructor, with Event_Open, has
    // finished before Timer1_Action runs.
    Timer1_->start();
}

void pdf_view::do_variant() { Canvas1_->setPixmap(app::KelvorySmall()); }

void pdf_view::Event_Open() {
    do_variant();
    // The panel's button and canvas take dropped PDFs from their creation.
    // "Top Left" is the corner already: the open state is that of a corner
    // change.
    panel_->anchor()->setCurrentIndex(static_cast<int>(vdlayout::Corner::TopLeft));
    panel_->anchor_Change();
    panel_->live()->setChecked(true);
    // setChecked signals only a real change of the tick; the direct call applies the state either
    // way.
    panel_->live_Action();
    panel_->zoom()->setValue(100);
    panel_->disable_nav();
    // The label gets a text built at this moment, so a later change of pref_unit does not alter it
    // by itself.
    panel_->unit_label()->setText(QStringLiteral("Units : ") + Module1::pref_unit);
}

// Releases the panel's document before the window is taken off the list of open windows. The name
// passed here must stay the one help_button_Action uses, or the help page it opened would not be
// the one closed.
void pdf_view::Event_Close() {
    panel_->close_document();
    app::remove_open_window(QStringLiteral("pdf_view"));
    help::close_help(QStringLiteral("pdf_view"));
}

void pdf_view::help_button_Action() { help::show_help(QStringLiteral("pdf_view")); }

void pdf_view::script_button_Action() {}

void pdf_view::Timer1_Action() {
    // Goes through the button instead of calling the handler, so a replay takes the same signal
    // path as a click.
    if (replaying()) script_button_->click();
}
