// The preview and measuring panel on its own, in a host of the test's own
// with a sink that records what the "Enter" boxes send: loading, pages of
// every size and rotation, navigation, zoom and scrolling, measuring in each
// mode, colour picking, the rubber band, text of a rectangle, and broken
// files.

#include "widgets/preview_panel.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/pdf_fixtures.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "support/mouse_events.h"
#include "support/qstring_print.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

using namespace vdlayout;

namespace {

constexpr double kA4w = 595.276, kA4h = 841.89;

class RecordingSink : public MeasureSink {
public:
    bool is_ready = true;
    QMap<Cell, QString> cells;
    int puts = 0;
    bool ready() const override { return is_ready; }
    void put(Cell cell, const QString& text) override {
        cells[cell] = text;
        ++puts;
    }
};

PanelSetup setup(int margins_mode = -1) {
    PanelSetup s;
    s.mode_rows = {"1 Point", "Centre of 2 Points", "Distance of 2 Points", "Ang & Dist. of 2 Points"};
    if (margins_mode >= 0) s.mode_rows << "margins";
    s.mode_row = 1;
    s.anchor_rows = {"Top Left", "Top Right", "Bottom Left", "Bottom Right"};
    s.anchor_row = 2;
    s.margins_mode = margins_mode;
    s.colour_picking = true;
    s.places = {{"pdf_canvas", {60, 67, 320, 460}}, {"hor", {60, 529, 320, 15}}, {"ver", {385, 67, 15, 460}},
                {"pdf_view_button", {434, 143, 396, 78}}, {"page_field", {688, 257, 40, 22}}};
    return s;
}

// Pages of every shape: A4 upright, A4 turned a quarter, a crop box turned
// three quarters, a -90 page and a narrow crop box turned upside down.
bool make_pages(const QString& file) {
    std::vector<pdftest::SrcPage> pages(5);
    pages[0].media = {0, 0, kA4w, kA4h};
    pages[1].media = {0, 0, kA4w, kA4h};
    pages[1].rotate = 90;
    pages[2].media = {0, 0, 600, 800};
    pages[2].crop = pdf::PdfRect{100, 100, 400, 500};
    pages[2].rotate = 270;
    pages[3].media = {0, 0, 200, 100};
    pages[3].rotate = -90;
    pages[4].media = {0, 0, 300, 300};
    pages[4].crop = pdf::PdfRect{0, 0, 0.5, 300};
    pages[4].rotate = 180;
    pages[4].content = "0 0 1 rg 0 0 300 300 re f";
    return pdftest::make_pdf(file, pages);
}

// Three pages with words at known places: "ALPHA" and "BETA" on page 1,
// "GAMMA" on page 3.
bool make_words(const QString& file) {
    pdf::PdfEngine e;
    if (!e.CreateNewPDF(file)) return false;
    for (int page = 1; page <= 3; ++page) {
        e.Append();
        e.SetPageWidth(kA4w);
        e.SetPageHeight(kA4h);
        if (e.SetFont(QStringLiteral("DejaVu Sans"), 0, 20) < 0) return false;
        if (page == 1) {
            e.WriteText(100, 700, QStringLiteral("ALPHA"));
            e.WriteText(100, 200, QStringLiteral("BETA"));
        } else if (page == 3) {
            e.WriteText(100, 700, QStringLiteral("GAMMA"));
        }
        e.EndPage();
    }
    return e.CloseFile();
}

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override { make_panel(setup()); }

    void make_panel(const PanelSetup& s) {
        Module1::pref_unit = QStringLiteral("mm");
        host = std::make_unique<QWidget>();
        host->resize(900, 600);
        panel = new preview_panel(s, host.get());
        panel->setGeometry(0, 0, 900, 600);
        auto owned = std::make_unique<RecordingSink>();
        sink = owned.get();
        panel->set_sink(std::move(owned));
    }

    QString pages_pdf() {
        const QString f = home.file(QStringLiteral("pages.pdf"));
        if (!QFile::exists(f)) EXPECT_TRUE(make_pages(f));
        return f;
    }

    void load(const QString& file) { panel->pdf_view_button_DropObject({file}); }

    // A click on the canvas at canvas position (x, y), as the mouse gives it.
    void click(int x, int y) { testsupport::click(panel->pdf_canvas(), x, y); }

    QStringList point_fields() const {
        return {panel->px_1()->text(), panel->py_1()->text(), panel->px_2()->text(),
                panel->py_2()->text(), panel->px_3()->text(), panel->py_3()->text()};
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<QWidget> host;
    preview_panel* panel = nullptr;
    RecordingSink* sink = nullptr;
};

}  // namespace

TEST_F(PanelTest, DesignStateBeforeAnyDocument) {
    EXPECT_FALSE(panel->viewing());
    EXPECT_TRUE(panel->pdf_page.isNull());
    EXPECT_EQ(panel->zoom()->minimum(), 100);
    EXPECT_EQ(panel->zoom()->maximum(), 1000);
    EXPECT_EQ(panel->zoom()->pageStep(), 50);
    EXPECT_FALSE(panel->zoom()->hasTracking());
    EXPECT_TRUE(panel->live()->isChecked());
    EXPECT_EQ(panel->hor()->pageStep(), 1);
    EXPECT_EQ(panel->ver()->pageStep(), 20);
    EXPECT_EQ(panel->hor()->singleStep(), 5);
    EXPECT_EQ(panel->hor()->maximum(), 100);
    EXPECT_TRUE(panel->first_button()->isEnabled());
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->view_res()->text(), QStringLiteral("150"));
    EXPECT_EQ(panel->measure_mode()->currentIndex(), 1);
    EXPECT_EQ(panel->anchor()->currentText(), QStringLiteral("Bottom Left"));
    for (QLineEdit* f : {panel->px_0(), panel->py_0(), panel->px_1(), panel->py_3()}) EXPECT_TRUE(f->isReadOnly());
    EXPECT_FALSE(panel->pdf_file1()->isEnabled());
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(panel->box_line(i)->isHidden());
        EXPECT_TRUE(panel->frame(i)->isHidden());
    }
    EXPECT_EQ(panel->place(panel->pdf_canvas()), QRect(60, 67, 320, 460));
    // Navigation, zoom and clicks do nothing without a document.
    panel->page_field()->setText(QStringLiteral("3"));
    panel->first_button_Action();
    panel->last_button_Action();
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("3"));
    panel->zoom()->setValue(400);
    EXPECT_EQ(panel->z_value, 1.0);
    click(10, 10);
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PanelTest, PagesOfEverySizeAndRotation) {
    load(pages_pdf());
    EXPECT_TRUE(panel->viewing());
    EXPECT_EQ(panel->pdf_view_button()->text(), QStringLiteral("PDF Loaded - 5 pages"));
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1"));
    const struct {
        int page;
        QSize picture, canvas;
        const char* width;
        const char* height;
    } cases[] = {
        {1, {1240, 1753}, {320, 452}, "209.97", "296.84"},
        {2, {1753, 1240}, {320, 226}, "296.84", "209.97"},
        {3, {833, 625}, {320, 240}, "141.05", "105.84"},
        {4, {208, 416}, {230, 460}, "35.22", "70.44"},
        {5, {625, 625}, {320, 320}, "105.84", "105.84"},
    };
    for (const auto& c : cases) {
        panel->page_field()->setText(QString::number(c.page));
        panel->go_button_Action();
        EXPECT_EQ(panel->pdf_page.size(), c.picture) << c.page;
        EXPECT_EQ(panel->rendered_res, 150);
        EXPECT_EQ(panel->pdf_width, c.picture.width());
        const QRect canvas = panel->place(panel->pdf_canvas());
        EXPECT_EQ(canvas, QRect(QPoint(60, 67), c.canvas)) << c.page;
        EXPECT_EQ(panel->place(panel->hor()), QRect(60, 67 + c.canvas.height() + 5, c.canvas.width(), 15)) << c.page;
        EXPECT_EQ(panel->place(panel->ver()), QRect(60 + c.canvas.width() + 5, 67, 15, c.canvas.height())) << c.page;
        EXPECT_EQ(panel->px_0()->text(), QLatin1String(c.width)) << c.page;
        EXPECT_EQ(panel->py_0()->text(), QLatin1String(c.height)) << c.page;
        EXPECT_EQ(panel->pc_x, c.picture.width() / 2.0);
        EXPECT_EQ(panel->pic_y, c.picture.height() / 2.0);
        // The page frame runs along the canvas edges.
        const int l = canvas.left(), t = canvas.top(), r = l + canvas.width(), b = t + canvas.height();
        EXPECT_EQ(panel->frame(0)->start(), QPoint(l, t));
        EXPECT_EQ(panel->frame(0)->end(), QPoint(l, b));
        EXPECT_EQ(panel->frame(1)->end(), QPoint(r, b));
        EXPECT_EQ(panel->frame(2)->end(), QPoint(r, t));
        EXPECT_EQ(panel->frame(3)->end(), QPoint(l, t));
        EXPECT_FALSE(panel->frame(2)->isHidden());
    }
    // The last page is blue all over: rendered, not a blank picture.
    const QColor c = panel->pdf_page.pixelColor(300, 300);
    EXPECT_LT(c.red(), 40);
    EXPECT_GT(c.blue(), 200);
}

TEST_F(PanelTest, Navigation) {
    load(pages_pdf());
    const auto page_of = [this] { return panel->pdf_page.size(); };
    panel->Prev_button_Action();  // "<" on page 1 stays
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1"));
    EXPECT_EQ(page_of(), QSize(1240, 1753));
    panel->next_button_Action();
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("2"));
    EXPECT_EQ(page_of(), QSize(1753, 1240));
    panel->last_button_Action();
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("5"));
    panel->next_button_Action();  // ">" on the last page stays
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("5"));
    EXPECT_EQ(page_of(), QSize(625, 625));
    panel->page_field()->setText(QStringLiteral("2.5"));
    panel->Prev_button_Action();
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1.5"));
    EXPECT_EQ(page_of(), QSize(1240, 1753));
    panel->first_button_Action();
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1"));
    // Pages outside the document and resolutions that are no positive
    // number render nothing: the picture shown stays.
    for (const char* page : {"0", "6", "-2", "abc", "1e400"}) {
        panel->page_field()->setText(QLatin1String(page));
        panel->go_button_Action();
        EXPECT_EQ(page_of(), QSize(1240, 1753)) << page;
    }
    panel->page_field()->setText(QStringLiteral("2"));
    for (const char* res : {"0", "-150", "x"}) {
        panel->view_res()->setText(QLatin1String(res));
        panel->go_button_Action();
        EXPECT_EQ(page_of(), QSize(1240, 1753)) << res;
    }
    // Return released in the page field acts like "GO"; other keys do nothing.
    panel->view_res()->setText(QStringLiteral("72"));
    panel->page_field_KeyUp(QStringLiteral("a"));
    EXPECT_EQ(page_of(), QSize(1240, 1753));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(panel->page_field(), &press);
    QApplication::sendEvent(panel->page_field(), &release);
    EXPECT_EQ(page_of(), QSize(841, 595));
    EXPECT_EQ(panel->rendered_res, 72);
}

TEST_F(PanelTest, ZoomAndScrolling) {
    load(pages_pdf());
    panel->zoom()->setValue(250);
    EXPECT_EQ(panel->z_value, 2.5);
    EXPECT_EQ(panel->hor()->minimum(), -372);
    EXPECT_EQ(panel->hor()->maximum(), 372);
    EXPECT_EQ(panel->ver()->minimum(), -525);
    EXPECT_EQ(panel->ver()->maximum(), 525);
    EXPECT_EQ(panel->hor()->value(), 0);
    panel->hor()->setValue(100);
    panel->ver()->setValue(-50);
    EXPECT_EQ(panel->pc_x, 720);
    EXPECT_EQ(panel->pc_y, 826.5);
    // A page change keeps the zoom and the bars' ranges and centres the view.
    panel->next_button_Action();
    EXPECT_EQ(panel->z_value, 2.5);
    EXPECT_EQ(panel->hor()->maximum(), 372);
    EXPECT_EQ(panel->pc_x, 1753 / 2.0);
    panel->zoom()->setValue(100);
    EXPECT_EQ(panel->hor()->maximum(), 0);
    EXPECT_EQ(panel->hor()->minimum(), 0);
    // Live zoom follows its box.
    panel->live()->setChecked(false);
    EXPECT_FALSE(panel->zoom()->hasTracking());
    panel->live()->setChecked(true);
    EXPECT_TRUE(panel->zoom()->hasTracking());
    // A new document starts at zoom 100.
    panel->zoom()->setValue(400);
    load(pages_pdf());
    EXPECT_EQ(panel->zoom()->value(), 100);
    EXPECT_EQ(panel->z_value, 1.0);
    EXPECT_EQ(panel->pdf_page.size(), QSize(1240, 1753));
}

TEST_F(PanelTest, MeasuringInEachMode) {
    load(pages_pdf());
    panel->anchor()->setCurrentIndex(0);  // Top Left
    panel->measure_mode()->setCurrentIndex(0);
    EXPECT_TRUE(panel->enter_x()->isChecked());
    EXPECT_FALSE(panel->enter_y()->isChecked());
    // "1 Point" with "Enter X,Y": every click is point 1, written as X and Y.
    click(80, 100);
    EXPECT_EQ(point_fields(), QStringList({"52.49", "65.67", "", "", "52.49", "65.67"}));
    EXPECT_EQ(sink->cells.value(Cell::X), QStringLiteral("52.49"));
    EXPECT_EQ(sink->cells.value(Cell::Y), QStringLiteral("65.67"));
    EXPECT_EQ(panel->c_point, 1);
    panel->anchor()->setCurrentIndex(2);  // Bottom Left
    click(80, 100);
    EXPECT_EQ(panel->px_1()->text(), QStringLiteral("52.49"));
    EXPECT_EQ(panel->py_1()->text(), QStringLiteral("231.17"));

    // "Centre of 2 Points": the centre goes to X and Y, the distances to
    // Max.Wd and (when ticked) Leading.
    panel->measure_mode()->setCurrentIndex(1);
    EXPECT_TRUE(panel->enter_y()->isChecked());
    EXPECT_FALSE(panel->enter_a()->isChecked());
    panel->enter_a()->setChecked(true);
    sink->cells.clear();
    click(80, 100);
    EXPECT_EQ(panel->c_point, 2);
    click(160, 300);
    const double x1 = Module1::read_number(panel->px_1()->text()), y1 = Module1::read_number(panel->py_1()->text());
    const double x2 = Module1::read_number(panel->px_2()->text()), y2 = Module1::read_number(panel->py_2()->text());
    EXPECT_EQ(panel->px_2()->text(), QStringLiteral("104.99"));
    EXPECT_EQ(panel->px_3()->text(), Module1::fixed_text((x1 + x2) / 2, 2));
    EXPECT_EQ(panel->py_3()->text(), Module1::fixed_text((y1 + y2) / 2, 2));
    EXPECT_EQ(sink->cells.value(Cell::X), panel->px_3()->text());
    EXPECT_EQ(sink->cells.value(Cell::MaxWd), Module1::fixed_text(std::fabs(x1 - x2), 2));
    EXPECT_EQ(sink->cells.value(Cell::Leading), Module1::fixed_text(std::fabs(y1 - y2), 2));
    // Further clicks move point 2.
    click(200, 300);
    EXPECT_EQ(panel->px_1()->text(), QString::number(x1, 'f', 2));
    EXPECT_NE(panel->px_2()->text(), QString::number(x2, 'f', 2));

    // "Distance of 2 Points": point 1 to X and Y, the distances to Max.Wd
    // and Leading; after the first click Max.Wd holds point 1's X.
    panel->measure_mode()->setCurrentIndex(2);
    panel->enter_a()->setChecked(true);
    sink->cells.clear();
    click(80, 100);
    EXPECT_EQ(sink->cells.value(Cell::MaxWd), QStringLiteral("52.49"));
    click(160, 300);
    EXPECT_EQ(panel->px_3()->text(), QStringLiteral("52.50"));
    EXPECT_EQ(sink->cells.value(Cell::X), QStringLiteral("52.49"));
    EXPECT_EQ(sink->cells.value(Cell::MaxWd), QStringLiteral("52.50"));
    EXPECT_EQ(sink->cells.value(Cell::Leading), panel->py_3()->text());

    // "Ang & Dist. of 2 Points": angle and distance, to Angle and Max.Wd.
    panel->measure_mode()->setCurrentIndex(3);
    EXPECT_EQ(panel->Label6()->text(), QStringLiteral("Angle & Distance"));
    EXPECT_EQ(panel->enter_y()->text(), QStringLiteral("Enter Distance"));
    EXPECT_EQ(panel->enter_a()->text(), QStringLiteral("Enter Angle"));
    panel->enter_a()->setChecked(true);
    click(80, 300);
    click(160, 100);  // up and to the right
    const AngleDistance ad = angle_and_distance(
        Module1::read_number(panel->px_1()->text()), Module1::read_number(panel->py_1()->text()),
        Module1::read_number(panel->px_2()->text()), Module1::read_number(panel->py_2()->text()));
    EXPECT_EQ(panel->px_3()->text(), ad.angle);
    EXPECT_EQ(panel->py_3()->text(), ad.distance);
    EXPECT_GT(Module1::read_number(ad.angle), 0);
    EXPECT_LT(Module1::read_number(ad.angle), 90);
    EXPECT_EQ(sink->cells.value(Cell::Angle), ad.angle);
    EXPECT_EQ(sink->cells.value(Cell::MaxWd), ad.distance);
    // The same point twice.
    panel->p2_label_MouseDown(0, 0);
    click(80, 300);
    EXPECT_EQ(panel->px_3()->text(), QStringLiteral("000.0"));
    EXPECT_EQ(panel->py_3()->text(), QStringLiteral("0.00"));
}

TEST_F(PanelTest, MeasuringUsesTheResolutionOfTheShownPicture) {
    load(pages_pdf());
    panel->measure_mode()->setCurrentIndex(0);
    click(80, 100);
    const QStringList before = point_fields();
    panel->view_res()->setText(QStringLiteral("300"));
    click(80, 100);
    EXPECT_EQ(point_fields(), before);
    EXPECT_EQ(panel->py_1()->text(), QStringLiteral("231.17"));
    // Zoomed to 2 the same click measures inside the centred half.
    panel->view_res()->setText(QStringLiteral("150"));
    panel->zoom()->setValue(200);
    panel->anchor()->setCurrentIndex(0);
    click(80, 100);
    EXPECT_EQ(panel->px_1()->text(),
              panel_length(80.0 / 320 * 1240 / 2 + 1240 / 4.0, 150, u"mm"));
    // In inches.
    Module1::pref_unit = QStringLiteral("in");
    panel->zoom()->setValue(100);
    click(80, 100);
    EXPECT_EQ(panel->px_1()->text(), QStringLiteral("2.07"));
}

TEST_F(PanelTest, ModesCornersAndCaptions) {
    load(pages_pdf());
    // With no row to write into, a mode leaves the "Enter" boxes unticked
    // and disabled.
    sink->is_ready = false;
    panel->measure_mode()->setCurrentIndex(2);
    for (QCheckBox* b : {panel->enter_x(), panel->enter_y(), panel->enter_a()}) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_EQ(panel->Label6()->text(), QStringLiteral("Hor & Ver Dist."));
    // Clicks still measure, and nothing is sent.
    click(80, 100);
    click(160, 300);
    EXPECT_EQ(sink->puts, 0);
    EXPECT_FALSE(panel->px_3()->text().isEmpty());
    sink->is_ready = true;
    panel->measure_mode()->setCurrentIndex(0);
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_EQ(panel->enter_y()->text(), QStringLiteral("Enter Hor. Dist"));
    EXPECT_TRUE(panel->enter_x()->isChecked());
    EXPECT_FALSE(panel->enter_y()->isChecked());
    EXPECT_TRUE(panel->enter_a()->isEnabled());
    panel->measure_mode()->setCurrentIndex(2);
    EXPECT_TRUE(panel->enter_y()->isChecked());
    EXPECT_FALSE(panel->enter_a()->isChecked());
    EXPECT_EQ(panel->p1_label()->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(panel->p2_label()->palette().color(QPalette::WindowText), QColor(160, 160, 160));
    click(80, 100);
    EXPECT_EQ(panel->p1_label()->palette().color(QPalette::WindowText), QColor(160, 160, 160));
    // "C" clears but keeps point 2 next.
    panel->clear_button_Action();
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_EQ(panel->c_point, 2);
    // "Point 1" fills the fields with "0"; a corner empties them.
    panel->p1_label_MouseDown(0, 0);
    EXPECT_EQ(point_fields(), QStringList(6, QStringLiteral("0")));
    EXPECT_EQ(panel->c_point, 1);
    panel->anchor()->setCurrentIndex(1);
    EXPECT_EQ(point_fields(), QStringList(6));
    // "Point 2" in "1 Point" does nothing.
    panel->measure_mode()->setCurrentIndex(0);
    panel->p2_label_MouseDown(0, 0);
    EXPECT_EQ(panel->c_point, 1);
    // "1 Point" with the second box ticked measures a second point.
    panel->enter_y()->setChecked(true);
    click(80, 100);
    EXPECT_EQ(panel->c_point, 2);
    click(160, 300);
    EXPECT_EQ(sink->cells.value(Cell::MaxWd), panel->px_3()->text());
}

TEST_F(PanelTest, ColourPickTakesTheRenderedPixelUnderTheClick) {
    load(pages_pdf());
    panel->measure_mode()->setCurrentIndex(2);
    panel->copy_color()->setChecked(true);
    EXPECT_EQ(panel->measure_mode()->currentIndex(), 0);
    EXPECT_FALSE(panel->measure_mode()->isEnabled());
    EXPECT_FALSE(panel->enter_x()->isChecked());
    EXPECT_FALSE(panel->enter_y()->isEnabled());
    // The red block of the page's lower left.
    click(100, 412);
    const ViewWindow v = view_window(1240, 1753, 1, 620, 876.5);
    const QPoint pixel = pick_pixel(picture_point(v, 100, 412, 320, 452), QSize(1240, 1753));
    const QColor expected = panel->pdf_page.pixelColor(pixel);
    EXPECT_EQ(panel->copied_color()->fill_color(), expected);
    EXPECT_EQ(Module1::color_in_memory, expected);
    EXPECT_GT(expected.red(), 200);
    EXPECT_LT(expected.green(), 60);
    EXPECT_EQ(sink->puts, 0);
    // Beyond the picture's edge (the view scrolled past it before any zoom)
    // the pixel is the picture's last one.
    panel->hor()->setValue(100);
    panel->ver()->setValue(100);
    click(319, 451);
    EXPECT_EQ(panel->copied_color()->fill_color(), panel->pdf_page.pixelColor(1239, 1752));
    // A click on the swatch makes it and the shared colour white.
    panel->copied_color_MouseDown(1, 1);
    EXPECT_EQ(panel->copied_color()->fill_color(), QColor(Qt::white));
    EXPECT_EQ(Module1::color_in_memory, QColor(Qt::white));
    // Unticked: "1 Point" with both boxes ticked and enabled.
    panel->copy_color()->setChecked(false);
    EXPECT_TRUE(panel->measure_mode()->isEnabled());
    EXPECT_TRUE(panel->enter_x()->isChecked());
    EXPECT_TRUE(panel->enter_y()->isChecked());
    // A drop on "Select PDF" whitens the swatch; one on the canvas does not.
    panel->copied_color()->set_fill_color(Qt::red);
    panel->pdf_canvas_DropObject({pages_pdf()});
    EXPECT_EQ(panel->copied_color()->fill_color(), QColor(Qt::red));
    load(pages_pdf());
    EXPECT_EQ(panel->copied_color()->fill_color(), QColor(Qt::white));
}

TEST_F(PanelTest, ChoosingAndDroppingFiles) {
    const QString good = pages_pdf();
    const QString capitals = home.file(QStringLiteral("CARDS.PDF"));
    ASSERT_TRUE(QFile::copy(good, capitals));
    const QString text = home.file(QStringLiteral("notes.txt"));
    const QString bare = home.file(QStringLiteral("notes"));
    testsupport::write_file(text, "hello");
    testsupport::write_file(bare, "hello");
    // A real drop of three files on the button takes the first.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(capitals), QUrl::fromLocalFile(text), QUrl::fromLocalFile(good)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->pdf_view_button(), &enter);
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(0, 255, 0));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel->pdf_view_button(), &drop);
    EXPECT_EQ(panel->view_pdf(), capitals);
    EXPECT_TRUE(panel->viewing());
    panel->pdf_view_button_DragEnter({text});
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(255, 0, 0));
    panel->pdf_view_button_DragExit();
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(0, 0, 0));
    // Refused drops leave the preview as it was, zoom included.
    panel->next_button_Action();
    panel->zoom()->setValue(400);
    for (const QString& f : {text, bare}) {
        panel->pdf_view_button_DropObject({f});
        panel->pdf_canvas_DropObject({f});
    }
    EXPECT_EQ(dialogs.messages(), QStringList(4, QStringLiteral("Template is not a PDF file.")));
    EXPECT_TRUE(panel->viewing());
    EXPECT_EQ(panel->view_pdf(), capitals);
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("2"));
    EXPECT_EQ(panel->z_value, 4.0);
    ASSERT_NE(panel->document(), nullptr);
    EXPECT_EQ(panel->document()->GetInPageCount(), 5);
    // A cancelled dialog keeps it too; a chosen file replaces it.
    panel->pdf_view_button_Action();
    EXPECT_EQ(panel->view_pdf(), capitals);
    dialogs.answer_files({good, capitals});
    panel->pdf_view_button_Action();
    EXPECT_EQ(panel->view_pdf(), good);
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1"));
    EXPECT_EQ(panel->zoom()->value(), 100);
}

TEST_F(PanelTest, BrokenFilesLeaveThePanelUsable) {
    const QString zero = home.file(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(pdftest::make_pdf(zero, {}));
    const QString locked = home.file(QStringLiteral("locked.pdf"));
    ASSERT_TRUE(pdftest::make_encrypted(locked, true));
    const QString fake = home.file(QStringLiteral("letter.pdf"));
    testsupport::write_file(fake, "Dear customer,\nthis is no PDF.\n");
    const QString damaged = home.file(QStringLiteral("damaged.pdf"));
    QByteArray bytes = testsupport::read_file(pages_pdf());
    bytes.truncate(bytes.size() / 3);
    bytes.replace("/Type /Page", "/Tzpe /Pxge");
    testsupport::write_file(damaged, bytes);
    const QString missing = home.file(QStringLiteral("gone.pdf"));

    for (const QString& f : {zero, locked, fake, damaged, missing}) {
        dialogs.clear();
        load(f);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to read ") + QFileInfo(f).fileName()}) << f.toStdString();
        EXPECT_FALSE(panel->viewing()) << f.toStdString();
        EXPECT_TRUE(panel->pdf_page.isNull()) << f.toStdString();
        EXPECT_FALSE(panel->first_button()->isEnabled()) << f.toStdString();
        EXPECT_FALSE(panel->page_field()->isEnabled()) << f.toStdString();
    }
    // A good file loads afterwards. Choosing a broken one ends its preview
    // all the same: no document, nothing to page through, no page shown.
    const QRect canvas = panel->place(panel->pdf_canvas()), hor = panel->place(panel->hor()),
                ver = panel->place(panel->ver());
    for (const QString& f : {locked, fake, missing}) {
        load(pages_pdf());
        EXPECT_TRUE(panel->first_button()->isEnabled());
        panel->last_button_Action();
        ASSERT_EQ(panel->pdf_page.size(), QSize(625, 625));
        ASSERT_FALSE(panel->px_0()->text().isEmpty());
        ASSERT_NE(panel->page_field()->text(), QStringLiteral("1"));
        ASSERT_NE(panel->place(panel->pdf_canvas()), canvas);
        panel->zoom()->setValue(300);
        panel->hor()->setValue(panel->hor()->minimum());
        ASSERT_NE(panel->hor()->value(), 0);
        dialogs.clear();
        load(f);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to read ") + QFileInfo(f).fileName()});
        EXPECT_FALSE(panel->viewing()) << f.toStdString();
        EXPECT_EQ(panel->document(), nullptr) << f.toStdString();
        EXPECT_TRUE(panel->pdf_page.isNull()) << f.toStdString();
        EXPECT_EQ(panel->pdf_view_button()->text(), QStringLiteral("Select PDF"));
        // Nothing of the page shown before is left: no paper size, the page
        // field at 1 and the page area where it stood at opening.
        EXPECT_EQ(panel->px_0()->text(), QString()) << f.toStdString();
        EXPECT_EQ(panel->py_0()->text(), QString()) << f.toStdString();
        EXPECT_EQ(panel->page_field()->text(), QStringLiteral("1")) << f.toStdString();
        EXPECT_EQ(panel->place(panel->pdf_canvas()), canvas) << f.toStdString();
        EXPECT_EQ(panel->place(panel->hor()), hor) << f.toStdString();
        EXPECT_EQ(panel->place(panel->ver()), ver) << f.toStdString();
        EXPECT_EQ(panel->img_width, 0) << f.toStdString();
        EXPECT_EQ(panel->img_height, 0) << f.toStdString();
        EXPECT_EQ(panel->zoom()->value(), 100) << f.toStdString();
        EXPECT_EQ(panel->z_value, 1.0) << f.toStdString();
        for (QScrollBar* s : {panel->hor(), panel->ver()}) {
            EXPECT_EQ(s->value(), 0) << f.toStdString();
            EXPECT_EQ(s->minimum(), 0) << f.toStdString();
            EXPECT_EQ(s->maximum(), 100) << f.toStdString();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{panel->first_button(), panel->Prev_button(),
                                                           panel->next_button(), panel->last_button(),
                                                           panel->go_button(), panel->page_field()})
            EXPECT_FALSE(w->isEnabled()) << f.toStdString();
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(panel->frame(i)->isHidden());
        // ">" moves through nothing.
        panel->next_button_Action();
        EXPECT_TRUE(panel->pdf_page.isNull());
    }
    // Dropped on the canvas or the button, the same.
    for (const bool on_canvas : {true, false}) {
        load(pages_pdf());
        if (on_canvas) panel->pdf_canvas_DropObject({damaged});
        else panel->pdf_view_button_DropObject({damaged});
        EXPECT_FALSE(panel->viewing());
        EXPECT_TRUE(panel->pdf_page.isNull());
        EXPECT_FALSE(panel->next_button()->isEnabled());
    }
    load(pages_pdf());
    EXPECT_EQ(panel->pdf_page.size(), QSize(1240, 1753));
    EXPECT_TRUE(panel->next_button()->isEnabled());
}

TEST_F(PanelTest, APageTooCostlyToRenderKeepsThePreviousPicture) {
    // Page 2 draws a picture that would keep the renderer busy for minutes.
    const QString huge = home.file(QStringLiteral("huge.pdf"));
    ASSERT_TRUE(testsupport::write_file(huge, testsupport::huge_picture_pdf("xobject", true)));
    load(huge);
    ASSERT_TRUE(panel->viewing());
    const QImage first = panel->pdf_page;
    ASSERT_FALSE(first.isNull());
    panel->next_button_Action();
    EXPECT_EQ(panel->page_field()->text(), QStringLiteral("2"));
    EXPECT_EQ(panel->pdf_page, first);
    // The panel goes on: page 1 shows again.
    panel->first_button_Action();
    EXPECT_EQ(panel->pdf_page, first);
}

TEST_F(PanelTest, ClosingTheDocumentKeepsThePicture) {
    load(pages_pdf());
    panel->close_document();
    EXPECT_FALSE(panel->viewing());
    EXPECT_EQ(panel->document(), nullptr);
    EXPECT_EQ(panel->view_pdf(), pages_pdf());
    EXPECT_FALSE(panel->go_button()->isEnabled());
    EXPECT_EQ(panel->pdf_page.size(), QSize(1240, 1753));
    // Zoom and scrolling still act on the picture.
    panel->zoom()->setValue(200);
    EXPECT_EQ(panel->z_value, 2.0);
    panel->hor()->setValue(10);
    EXPECT_EQ(panel->pc_x, 630);
    panel->close_document();  // nothing more to close
    EXPECT_FALSE(panel->viewing());
}

TEST_F(PanelTest, TextOfARectangleOnPageOne) {
    const QString words = home.file(QStringLiteral("words.pdf"));
    ASSERT_TRUE(make_words(words));
    panel->PushButton8_Action();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("ERROR")});
    load(words);
    panel->last_button_Action();  // page 3 shown: page 1 is read all the same
    // Top-left and bottom-right corners around "ALPHA" (points 90..300 across,
    // 680..740 up), in millimetres from the bottom-left corner.
    const auto mm = [](double pt) { return Module1::fixed_text(pt / 72 * 25.4, 2); };
    panel->px_1()->setText(mm(90));
    panel->py_1()->setText(mm(740));
    panel->px_2()->setText(mm(300));
    panel->py_2()->setText(mm(680));
    dialogs.clear();
    panel->PushButton8_Action();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("ALPHA")});
    // Negative values lose their sign; an empty rectangle finds nothing.
    panel->px_1()->setText("-" + mm(90));
    dialogs.clear();
    panel->PushButton8_Action();
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("ALPHA")});
    for (QLineEdit* f : {panel->px_1(), panel->py_1(), panel->px_2(), panel->py_2()}) f->clear();
    dialogs.clear();
    panel->PushButton8_Action();
    EXPECT_EQ(dialogs.messages(), QStringList{QString()});
}

TEST_F(PanelTest, RubberBandMeasuresTheMargins) {
    make_panel(setup(4));
    load(pages_pdf());
    // In a measuring mode the press is not taken.
    panel->measure_mode()->setCurrentIndex(1);
    EXPECT_FALSE(panel->Event_MouseDown(100, 100));
    panel->measure_mode()->setCurrentIndex(4);
    // Outside the canvas (60, 67, 320 × 452) it is not taken; on its far
    // edges it is.
    EXPECT_FALSE(panel->Event_MouseDown(59, 100));
    EXPECT_FALSE(panel->Event_MouseDown(100, 67 + 453));
    EXPECT_TRUE(panel->Event_MouseDown(60 + 320, 67 + 452));
    panel->Event_MouseUp(60 + 320, 67 + 452);

    // A drag from (100, 100) to (200, 300), through the mouse on the canvas.
    const auto send = [this](QEvent::Type type, int wx, int wy) {
        const QPointF p(wx - 60, wy - 67);
        QMouseEvent e(type, p, p, Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel->pdf_canvas(), &e);
    };
    send(QEvent::MouseButtonPress, 100, 100);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(panel->box_line(i)->isHidden());
    EXPECT_EQ(panel->c_point, 1);
    send(QEvent::MouseMove, 200, 300);
    EXPECT_EQ(panel->drect_width, 100);
    EXPECT_EQ(panel->box_line(1)->start(), QPoint(200, 100));
    EXPECT_EQ(panel->box_line(2)->end(), QPoint(100, 300));
    send(QEvent::MouseButtonRelease, 200, 300);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(panel->box_line(i)->isHidden());
    EXPECT_EQ(panel->c_point, 2);
    const double sx = 1240.0 / 320, sy = 1753.0 / 452;
    const QStringList margins = {panel_length(40 * sx, 150, u"mm"), panel_length(33 * sy, 150, u"mm"),
                                 panel_length(1240 - 140 * sx, 150, u"mm"),
                                 panel_length(1753 - 233 * sy, 150, u"mm")};
    EXPECT_EQ(point_fields().mid(0, 4), margins);
    // The same rectangle dragged the other way, past the canvas, clamps.
    panel->Event_MouseDown(200, 300);
    panel->Event_MouseDrag(100, 100);
    panel->Event_MouseUp(100, 100);
    EXPECT_EQ(point_fields().mid(0, 4), margins);
    panel->Event_MouseDown(200, 300);
    panel->Event_MouseDrag(900, 900);
    panel->Event_MouseUp(900, 900);
    EXPECT_EQ(panel->px_2()->text(), QStringLiteral("0.00"));
    EXPECT_EQ(panel->py_2()->text(), QStringLiteral("0.00"));
    // A press and release at one point: the margins add up to the page.
    panel->Event_MouseDown(150, 200);
    panel->Event_MouseUp(150, 200);
    const double w = Module1::read_number(panel->px_1()->text()) + Module1::read_number(panel->px_2()->text());
    EXPECT_NEAR(w, 209.97, 0.02);
    // At zoom 2 the whole canvas is the centred half: a quarter each side.
    panel->zoom()->setValue(200);
    panel->Event_MouseDown(60, 67);
    panel->Event_MouseUp(60 + 320, 67 + 452);
    EXPECT_EQ(panel->px_1()->text(), panel_length(310, 150, u"mm"));
    EXPECT_EQ(panel->px_2()->text(), panel_length(310, 150, u"mm"));
    EXPECT_EQ(panel->py_1()->text(), panel_length(1753 / 4.0, 150, u"mm"));
}

TEST_F(PanelTest, NoRubberBandWithoutAMarginsMode) {
    load(pages_pdf());
    for (int m = 0; m < 4; ++m) {
        panel->measure_mode()->setCurrentIndex(m);
        EXPECT_FALSE(panel->Event_MouseDown(100, 100)) << m;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(panel->box_line(i)->isHidden());
    }
}
