// The PDF viewer: the window and its panel as they open, loading and broken
// files, the worked examples of an A4 page at 150 dpi, every page at its own
// size and rotation, page numbers, measuring points, distances and centres
// from each corner, the mode interlocks, the margins rectangle through the
// mouse and "Save Margins", the help window and closing.

#include "pdf_tools/pdf_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "help/help_window.h"
#include "support/captions.h"
#include "pdf_tools_fixture.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"
#include "support/mouse_events.h"
#include "widgets/page_geometry.h"

namespace pdftools_test {
namespace {

constexpr double kA4w = 595.276, kA4h = 841.89;
constexpr double kMm = 25.4 / 72;  // millimetres per point
// A canvas pixel of an A4 page fitted to the canvas, in millimetres, and a
// little more: how far a click from a fraction of the canvas may land.
constexpr double kPixel = 0.7;

class Viewer : public ToolTest {
protected:
    void SetUp() override {
        Module1::pref_unit = "mm";
        Module1::pdfo = std::make_shared<pdf::PdfEngine>();
        for (QString* m : {&Module1::pdf_left, &Module1::pdf_top, &Module1::pdf_right, &Module1::pdf_bottom})
            m->clear();
        window = std::make_unique<pdf_view>();
        panel = window->panel();
    }
    void TearDown() override {
        window.reset();
        Module1::pdfo.reset();
        Module1::openwindows.clear();
        Module1::run_mode.clear();
        Module1::pref_unit = "mm";
    }

    FixturePage sized(double w, double h, std::optional<int> rotate = {}) {
        FixturePage p;
        p.media = {0, 0, w, h};
        p.rotate = rotate;
        return p;
    }
    QString a4(const QString& name = "a4.pdf", int pages = 1) {
        return fixture(name, std::vector<FixturePage>(static_cast<size_t>(pages), sized(kA4w, kA4h)));
    }
    // Pages that differ in size and rotation: A4, A4 turned a quarter, a
    // crop box turned three quarters, a -90 page and a crop box too narrow
    // to count, turned upside down.
    QString mixed() {
        std::vector<FixturePage> p{sized(kA4w, kA4h), sized(kA4w, kA4h, 90), sized(600, 800, 270), sized(200, 100, -90),
                                   sized(300, 300, 180)};
        p[2].crop = Box{100, 100, 400, 500};
        p[4].crop = Box{0, 0, 0.5, 300};
        return fixture("mixed.pdf", p);
    }
    void load(const QString& file) { panel->pdf_view_button_DropObject({file}); }

    QStringList point_fields() const {
        return {window->px_1()->text(), window->py_1()->text(), window->px_2()->text(),
                window->py_2()->text(), window->px_3()->text(), window->py_3()->text()};
    }
    double number(const QLineEdit* f) const { return Module1::read_number(f->text()); }
    QSize canvas() const { return window->pdf_canvas()->size(); }
    // A click at a fraction of the canvas's width and height.
    void click_at(double fx, double fy) {
        testsupport::click(window->pdf_canvas(), int(fx * canvas().width()), int(fy * canvas().height()));
    }
    // A mouse event on the canvas at canvas position (x, y).
    void mouse(QEvent::Type type, int x, int y) {
        const QPointF p(x, y);
        QMouseEvent e(type, p, window->pdf_canvas()->mapToGlobal(p), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->pdf_canvas(), &e);
    }
    void drag(int x0, int y0, int x1, int y1) {
        mouse(QEvent::MouseButtonPress, x0, y0);
        mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2);
        mouse(QEvent::MouseMove, x1, y1);
        mouse(QEvent::MouseButtonRelease, x1, y1);
    }
    QColor colour(const QLabel* l) const { return l->palette().color(QPalette::WindowText); }

    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<pdf_view> window;
    pdf_view_panel* panel = nullptr;
};

const QColor kBlack(0, 0, 0), kGrey(160, 160, 160);

// ---- The window as it opens ------------------------------------------------------------

TEST_F(Viewer, OpensWithItsControlsAtTheirPlacesAndNothingToView) {
    pdf_view& w = *window;
    EXPECT_EQ(w.windowTitle(), "PDF VIEW");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.TabPanel1()->geometry(), QRect(50, 29, 796, 519));
    ASSERT_EQ(w.TabPanel1()->count(), 1);
    EXPECT_EQ(w.TabPanel1()->tabText(0), "PDF VIEW");
    w.show();  // the panel's places hold in the window wherever it lies
    const std::pair<QWidget*, QRect> places[] = {
        {w.pdf_canvas(), {60, 68, 320, 460}},      {w.hor(), {60, 529, 321, 15}},
        {w.ver(), {382, 67, 15, 460}},             {w.pdf_view_button(), {435, 142, 396, 78}},
        {w.anchor(), {405, 360, 171, 22}},         {w.measure_mode(), {405, 450, 171, 22}},
        {w.successive(), {405, 472, 100, 20}},     {w.save_margins(), {665, 484, 135, 20}},
        {w.px_0(), {665, 360, 60, 22}},            {w.py_0(), {740, 360, 60, 22}},
        {w.px_1(), {665, 390, 60, 22}},            {w.py_2(), {740, 420, 60, 22}},
        {w.px_3(), {665, 450, 60, 22}},            {w.py_3(), {740, 450, 60, 22}},
        {w.p1_label(), {553, 390, 96, 20}},        {w.p2_label(), {553, 420, 96, 20}},
        {w.clear_button(), {807, 450, 35, 20}},
    };
    for (const auto& [control, at] : places)
        EXPECT_EQ(QRect(control->mapTo(&w, QPoint(0, 0)), control->size()), at) << control->objectName().toStdString();
    EXPECT_EQ(w.zoom()->mapTo(&w, QPoint(0, 0)), QPoint(410, 330));
    EXPECT_EQ(w.zoom()->width(), 171);
    EXPECT_EQ(w.help_button()->geometry(), QRect(785, 20, 50, 19));
    EXPECT_EQ(w.Canvas1()->geometry(), QRect(785, 60, 50, 50));
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_EQ(w.script_button()->geometry(), QRect(50, 10, 80, 20));
    EXPECT_TRUE(w.script_button()->isHidden());
    EXPECT_EQ(w.progress1()->geometry(), QRect(500, 659, 365, 20));
    EXPECT_TRUE(w.Timer1()->isSingleShot());
    EXPECT_EQ(w.Timer1()->interval(), 100);

    QStringList modes, corners;
    for (int i = 0; i < w.measure_mode()->count(); ++i) modes << w.measure_mode()->itemText(i);
    for (int i = 0; i < w.anchor()->count(); ++i) corners << w.anchor()->itemText(i);
    EXPECT_EQ(modes, (QStringList{"1 Point", "Distance - 2 Points", "Centre - 2 Points", "margins"}));
    EXPECT_EQ(corners, (QStringList{"Top Left", "Top Right", "Bottom Left", "Bottom Right"}));
    EXPECT_EQ(w.measure_mode()->currentIndex(), 0);
    EXPECT_EQ(w.anchor()->currentIndex(), 0);
    EXPECT_TRUE(w.anchor()->isEnabled());
    EXPECT_EQ(w.live()->text(), "LIve Zoom");
    EXPECT_TRUE(w.live()->isChecked());
    EXPECT_TRUE(w.zoom()->hasTracking());
    EXPECT_EQ(w.zoom()->value(), 100);
    EXPECT_EQ(w.view_res()->text(), "150");
    EXPECT_EQ(w.page_field()->text(), "1");
    for (QWidget* nav : std::initializer_list<QWidget*>{w.first_button(), w.Prev_button(), w.next_button(),
                                                         w.last_button(), w.go_button(), w.page_field()})
        EXPECT_FALSE(nav->isEnabled()) << nav->objectName().toStdString();
    EXPECT_EQ(w.pdf_view_button()->text(), "Select PDF");
    EXPECT_EQ(w.unit_label()->text(), "Units : mm");
    EXPECT_FALSE(w.pdf_file1()->isEnabled());
    EXPECT_FALSE(w.save_margins()->isEnabled());
    EXPECT_TRUE(w.successive()->isEnabled());
    EXPECT_FALSE(w.successive()->isChecked());
    EXPECT_EQ(w.Label1()->text(), "X");
    EXPECT_EQ(w.Label14()->text(), "Y");
    EXPECT_EQ(w.Label6()->text(), "Distance");
    EXPECT_EQ(w.Label7()->text(), "Paper Size");
    EXPECT_EQ(w.Label13()->text(), "Resolution");
    EXPECT_EQ(w.Label2()->text(), "PDF Filename");
    EXPECT_EQ(w.Label28()->text(), "Drop pdf files into the above button or Click the button to select pdf files");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(w.box_line(i)->isHidden());
        EXPECT_TRUE(w.Frame(i)->isHidden());
    }
    // The variable-data window's own controls of the panel are not seen.
    for (QWidget* hidden : std::initializer_list<QWidget*>{panel->enter_x(), panel->enter_y(), panel->enter_a(),
                                                            panel->PushButton8(), panel->copy_color(),
                                                            panel->copied_color()})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_EQ(panel->c_point, 1);
    EXPECT_EQ(colour(w.p1_label()), kBlack);
    EXPECT_EQ(colour(w.p2_label()), kGrey);

    // Nothing to view: presses, zoom and the margins rectangle do nothing.
    click_at(0.5, 0.5);
    EXPECT_EQ(point_fields(), QStringList(6));
    w.measure_mode()->setCurrentIndex(3);
    drag(10, 10, 100, 100);
    EXPECT_EQ(point_fields(), QStringList(6));
    w.zoom()->setValue(300);
    EXPECT_TRUE(panel->pdf_page.isNull());
    EXPECT_TRUE(dialogs.shown().empty());

    // The unit label tells the preferred unit.
    Module1::pref_unit = "in";
    pdf_view inches;
    EXPECT_EQ(inches.unit_label()->text(), "Units : in");
}

// ---- Loading ---------------------------------------------------------------------------

TEST_F(Viewer, ALoadReportsThePageCountAndShowsPageOneInThePanelsOwnEngine) {
    load(a4("one.pdf"));
    EXPECT_EQ(window->pdf_view_button()->text(), "PDF Loaded - 1 page");
    EXPECT_TRUE(panel->viewing());
    EXPECT_TRUE(window->go_button()->isEnabled());
    EXPECT_TRUE(window->page_field()->isEnabled());
    EXPECT_EQ(panel->pdf_page.size(), QSize(1240, 1753));
    // The shared PDF object is not used.
    EXPECT_FALSE(Module1::pdfo->HasDocument());
    const pdf::PdfEngine* first = panel->document();
    window->px_1()->setText("1.00");
    dialogs.answer_files({a4("three.pdf", 3), path("one.pdf")});
    window->pdf_view_button()->click();
    EXPECT_EQ(window->pdf_view_button()->text(), "PDF Loaded - 3 pages");
    EXPECT_EQ(panel->view_pdf(), path("three.pdf"));
    EXPECT_NE(panel->document(), first);
    EXPECT_EQ(window->px_1()->text(), "1.00");  // the points stay
    // A cancelled dialog keeps the document.
    window->pdf_view_button()->click();
    EXPECT_EQ(panel->view_pdf(), path("three.pdf"));
    EXPECT_EQ(window->pdf_view_button()->text(), "PDF Loaded - 3 pages");
}

TEST_F(Viewer, TheSavedMarginsGoWithAFileTakenByTheButtonNotByThePage) {
    const QString file = a4();
    const auto set_margins = [] {
        Module1::pdf_left = "1.00";
        Module1::pdf_top = "2.00";
        Module1::pdf_right = "3.00";
        Module1::pdf_bottom = "4.00";
    };
    const auto margins = [] {
        return QStringList{Module1::pdf_left, Module1::pdf_top, Module1::pdf_right, Module1::pdf_bottom};
    };
    set_margins();
    panel->pdf_canvas_DropObject({file});
    EXPECT_TRUE(panel->viewing());
    EXPECT_EQ(margins(), (QStringList{"1.00", "2.00", "3.00", "4.00"}));
    window->pdf_view_button()->click();  // cancelled
    EXPECT_EQ(margins(), (QStringList{"1.00", "2.00", "3.00", "4.00"}));
    panel->pdf_view_button_DropObject({file});
    EXPECT_EQ(margins(), QStringList(4));
    set_margins();
    dialogs.answer_file(file);
    window->pdf_view_button()->click();
    EXPECT_EQ(margins(), QStringList(4));
}

TEST_F(Viewer, BrokenFilesAreReportedAndEndTheDocumentShown) {
    Module1::pdf_left = "5.00";
    for (const auto& [name, kind] : kBrokenInputs) {
        SCOPED_TRACE(name);
        load(mixed());
        window->last_button()->click();
        ASSERT_EQ(panel->pdf_page.size(), QSize(625, 625));
        ASSERT_FALSE(window->px_0()->text().isEmpty());
        ASSERT_NE(window->page_field()->text(), "1");
        Module1::pdf_left = "5.00";
        dialogs.clear();
        load(broken(name, kind));
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to read ") + name});
        // The document shown before is closed: nothing is left to page
        // through or to measure on.
        EXPECT_FALSE(panel->viewing());
        EXPECT_EQ(panel->document(), nullptr);
        EXPECT_EQ(window->pdf_view_button()->text(), "Select PDF");
        EXPECT_FALSE(window->next_button()->isEnabled());
        EXPECT_FALSE(window->page_field()->isEnabled());
        EXPECT_TRUE(panel->pdf_page.isNull());
        EXPECT_EQ(Module1::pdf_left, "5.00");
        // The paper size and the page number of the page shown before go
        // with it: the fields read as at opening.
        EXPECT_EQ(window->px_0()->text(), "");
        EXPECT_EQ(window->py_0()->text(), "");
        EXPECT_EQ(window->page_field()->text(), "1");
    }
    load(mixed());
    // A file that is no PDF by its name is refused by the drop targets
    // without a word.
    const QString text = path("notes.txt");
    testsupport::write_file(text, "hello");
    dialogs.clear();
    panel->pdf_view_button_DropObject({text});
    panel->pdf_canvas_DropObject({text});
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(panel->view_pdf(), path("mixed.pdf"));
    // Before any document a broken file leaves the navigation off.
    pdf_view fresh;
    fresh.panel()->pdf_view_button_DropObject({path("locked.pdf")});
    EXPECT_FALSE(fresh.panel()->viewing());
    EXPECT_FALSE(fresh.first_button()->isEnabled());
}

TEST_F(Viewer, ADragColoursTheButtonsCaptionByTheFilesExtension) {
    const QString text = path("notes.txt");
    testsupport::write_file(text, "hello");
    const QString caps = path("CARD.PDF");
    ASSERT_TRUE(QFile::copy(a4(), caps));
    const auto enter = [this](const QString& f) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(f)});
        QDragEnterEvent e(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->pdf_view_button(), &e);
    };
    enter(caps);
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(0, 255, 0));
    enter(text);
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(255, 0, 0));
    QDragLeaveEvent leave;
    QApplication::sendEvent(window->pdf_view_button(), &leave);
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(0, 0, 0));
    // A real drop of several files opens the first.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(caps), QUrl::fromLocalFile(text)});
    QDragEnterEvent again(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->pdf_view_button(), &again);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(0, 255, 0));
    QApplication::sendEvent(window->pdf_view_button(), &drop);
    EXPECT_EQ(panel->view_pdf(), caps);
    EXPECT_EQ(panel->pdf_view_caption_colour(), QColor(0, 0, 0));  // the drag has ended
}

// ---- Page display -------------------------------------------------------------------------

TEST_F(Viewer, AnA4PageAt150DpiGivesTheWorkedExamples) {
    load(fixture("a4s.pdf", {sized(kA4w, kA4h), sized(kA4h, kA4w)}));
    struct Case {
        int page;
        QSize picture, canvas;
        const char* width;
        const char* height;
    };
    const Case cases[] = {
        {1, {1240, 1753}, {325, 459}, "209.97", "296.84"},
        {2, {1753, 1240}, {325, 229}, "296.84", "209.97"},
    };
    for (const Case& c : cases) {
        window->page_field()->setText(QString::number(c.page));
        window->go_button()->click();
        EXPECT_EQ(panel->pdf_page.size(), c.picture) << c.page;
        EXPECT_EQ(canvas(), c.canvas) << c.page;
        EXPECT_EQ(window->px_0()->text(), c.width) << c.page;
        EXPECT_EQ(window->py_0()->text(), c.height) << c.page;
        // The scroll bars follow the canvas, the frame runs along it.
        const QRect at = panel->place(window->pdf_canvas());
        EXPECT_EQ(panel->place(window->hor()), QRect(60, at.bottom() + 1 + 5, c.canvas.width(), 15));
        EXPECT_EQ(panel->place(window->ver()), QRect(at.right() + 1 + 5, 67, 15, c.canvas.height()));
        EXPECT_FALSE(window->Frame(1)->isHidden());
        const QRect g = window->pdf_canvas()->geometry();
        EXPECT_EQ(window->Frame(1)->end(), QPoint(g.x() + g.width(), g.y() + g.height()));
    }
    window->first_button()->click();
    const struct {
        int zoom, hor, ver;
    } ranges[] = {{200, 310, 438}, {1000, 558, 788}, {100, 0, 0}};
    for (const auto& r : ranges) {
        window->zoom()->setValue(r.zoom);
        EXPECT_EQ(window->hor()->minimum(), -r.hor) << r.zoom;
        EXPECT_EQ(window->hor()->maximum(), r.hor) << r.zoom;
        EXPECT_EQ(window->ver()->minimum(), -r.ver) << r.zoom;
        EXPECT_EQ(window->ver()->maximum(), r.ver) << r.zoom;
    }
    // In inches the paper size is A4's in inches.
    Module1::pref_unit = "in";
    window->first_button()->click();
    EXPECT_EQ(window->px_0()->text(), "8.27");
    EXPECT_EQ(window->py_0()->text(), "11.69");
}

TEST_F(Viewer, EveryButtonShowsEachPageAtItsOwnSizeAndRotation) {
    load(mixed());
    struct Step {
        QPushButton* button;
        const char* field;  // typed before the press ("" to leave it)
        const char* page;   // the field after it
        QSize picture, canvas;
        const char* width;
        const char* height;
    };
    const Step steps[] = {
        {window->next_button(), "", "2", {1753, 1240}, {325, 229}, "296.84", "209.97"},
        {window->next_button(), "", "3", {833, 625}, {325, 243}, "141.05", "105.84"},
        {window->last_button(), "", "5", {625, 625}, {325, 325}, "105.84", "105.84"},
        {window->Prev_button(), "", "4", {208, 416}, {230, 460}, "35.22", "70.44"},
        {window->go_button(), "2", "2", {1753, 1240}, {325, 229}, "296.84", "209.97"},
        {window->first_button(), "", "1", {1240, 1753}, {325, 459}, "209.97", "296.84"},
    };
    for (const Step& s : steps) {
        if (*s.field) window->page_field()->setText(s.field);
        s.button->click();
        SCOPED_TRACE(s.button->text().toStdString() + " " + s.page);
        EXPECT_EQ(window->page_field()->text(), s.page);
        EXPECT_EQ(panel->pdf_page.size(), s.picture);
        EXPECT_EQ(canvas(), s.canvas);
        EXPECT_EQ(window->px_0()->text(), s.width);
        EXPECT_EQ(window->py_0()->text(), s.height);
    }
    // A page change keeps the zoom, centred on the new page.
    window->zoom()->setValue(300);
    window->next_button()->click();
    EXPECT_EQ(window->zoom()->value(), 300);
    EXPECT_EQ(panel->z_value, 3.0);
    EXPECT_EQ(panel->pc_x, 1753 / 2.0);
}

TEST_F(Viewer, PageNumbersOutsideTheDocumentAreBroughtIntoRange) {
    load(mixed());
    const struct {
        const char* typed;
        QPushButton* button;
        const char* field;
        QSize picture;
    } cases[] = {
        {"50", window->go_button(), "5", {625, 625}},
        {"0", window->go_button(), "1", {1240, 1753}},
        {"abc", window->go_button(), "1", {1240, 1753}},
        {"-3", window->next_button(), "1", {1240, 1753}},
        {"9", window->Prev_button(), "5", {625, 625}},
        {"2.5", window->Prev_button(), "1.5", {1240, 1753}},
        {"2.5", window->next_button(), "3.5", {833, 625}},
    };
    for (const auto& c : cases) {
        window->page_field()->setText(c.typed);
        c.button->click();
        EXPECT_EQ(window->page_field()->text(), c.field) << c.typed;
        EXPECT_EQ(panel->pdf_page.size(), c.picture) << c.typed;
    }
    // Typing a number and Return shows that page, as "GO" does.
    window->page_field()->setText("4");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(window->page_field(), &press);
    QApplication::sendEvent(window->page_field(), &release);
    EXPECT_EQ(panel->pdf_page.size(), QSize(208, 416));
}

TEST_F(Viewer, AResolutionThatIsNoPositiveNumberRendersNothing) {
    load(a4("a4.pdf", 2));
    for (const char* res : {"0", "-150", "dpi", ""}) {
        window->view_res()->setText(res);
        window->next_button()->click();
        EXPECT_EQ(panel->pdf_page.size(), QSize(1240, 1753)) << res;
        EXPECT_EQ(window->px_0()->text(), "209.97") << res;
    }
    // A new resolution shows at the next page shown, not before.
    window->view_res()->setText("72");
    EXPECT_EQ(panel->pdf_page.size(), QSize(1240, 1753));
    window->go_button()->click();
    EXPECT_EQ(panel->pdf_page.size(), QSize(595, 841));
    EXPECT_EQ(panel->rendered_res, 72);
    EXPECT_EQ(window->px_0()->text(), "209.90");
}

// ---- Measuring -------------------------------------------------------------------------------

TEST_F(Viewer, APointIsMeasuredFromEachCorner) {
    load(a4());
    // The page's top-left pixel is the origin of "Top Left".
    testsupport::click(window->pdf_canvas(), 0, 0);
    EXPECT_EQ(point_fields(), (QStringList{"0.00", "0.00", "", "", "0.00", "0.00"}));
    const double w = kA4w * kMm, h = kA4h * kMm;
    const struct {
        int corner;
        double x, y;  // of a press a quarter across and half down, in mm
    } cases[] = {{1, w * 3 / 4, h / 2}, {2, w / 4, h / 2}, {3, w * 3 / 4, h / 2}, {0, w / 4, h / 2}};
    for (const auto& c : cases) {
        window->anchor()->setCurrentIndex(c.corner);
        EXPECT_EQ(point_fields(), QStringList(6)) << c.corner;  // a new corner clears
        click_at(0.25, 0.5);
        EXPECT_NEAR(number(window->px_1()), c.x, kPixel) << c.corner;
        EXPECT_NEAR(number(window->py_1()), c.y, kPixel) << c.corner;
        // "1 Point": the result row repeats the point, and point 1 stays current.
        EXPECT_EQ(window->px_3()->text(), window->px_1()->text());
        EXPECT_EQ(window->py_3()->text(), window->py_1()->text());
        EXPECT_EQ(panel->c_point, 1);
    }
    // Near the bottom-right corner from "Bottom Right".
    window->anchor()->setCurrentIndex(3);
    click_at(0.999, 0.999);
    EXPECT_LT(number(window->px_1()), kPixel);
    EXPECT_LT(number(window->py_1()), kPixel);
    // "Point 2" does nothing in "1 Point"; "C" empties the points but keeps
    // the paper size and the current point.
    panel->p2_label_MouseDown(0, 0);
    EXPECT_EQ(panel->c_point, 1);
    window->clear_button()->click();
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_EQ(window->px_0()->text(), "209.97");
    EXPECT_EQ(panel->c_point, 1);
}

TEST_F(Viewer, DistancesAndCentresComeFromTheShownPoints) {
    load(a4());
    const double w = kA4w * kMm, h = kA4h * kMm;
    window->measure_mode()->setCurrentIndex(1);  // "Distance - 2 Points", from "Bottom Left"
    EXPECT_EQ(window->anchor()->currentIndex(), 2);
    click_at(0.25, 0.75);
    EXPECT_EQ(panel->c_point, 2);
    EXPECT_EQ(colour(window->p1_label()), kGrey);
    EXPECT_EQ(colour(window->p2_label()), kBlack);
    // Right after the first point, point 2 reads as 0.
    EXPECT_EQ(window->px_3()->text(), window->px_1()->text());
    click_at(0.75, 0.25);
    EXPECT_NEAR(number(window->px_1()), w / 4, kPixel);
    EXPECT_NEAR(number(window->py_1()), h / 4, kPixel);
    EXPECT_NEAR(number(window->px_2()), w * 3 / 4, kPixel);
    EXPECT_NEAR(number(window->py_2()), h * 3 / 4, kPixel);
    // The difference of the two texts shown, to two decimals.
    const auto diff = [this](QLineEdit* a, QLineEdit* b) { return Module1::fixed_text(std::fabs(number(a) - number(b)), 2); };
    EXPECT_EQ(window->px_3()->text(), diff(window->px_1(), window->px_2()));
    EXPECT_EQ(window->py_3()->text(), diff(window->py_1(), window->py_2()));
    EXPECT_NEAR(number(window->px_3()), w / 2, kPixel);
    // Further presses replace point 2 and measure from the same point 1.
    const QString p1 = window->px_1()->text();
    click_at(0.5, 0.5);
    EXPECT_EQ(window->px_1()->text(), p1);
    EXPECT_NEAR(number(window->px_3()), w / 4, kPixel);

    window->measure_mode()->setCurrentIndex(2);  // "Centre - 2 Points"
    click_at(0.25, 0.25);
    click_at(0.75, 0.75);
    EXPECT_EQ(window->px_3()->text(), Module1::fixed_text((number(window->px_1()) + number(window->px_2())) / 2, 2));
    EXPECT_NEAR(number(window->px_3()), w / 2, kPixel);
    EXPECT_NEAR(number(window->py_3()), h / 2, kPixel);
}

TEST_F(Viewer, SuccessiveChainsThePoints) {
    load(a4());
    window->measure_mode()->setCurrentIndex(1);
    window->successive()->setChecked(true);
    EXPECT_EQ(point_fields(), (QStringList{"0", "0", "", "", "", ""}));
    EXPECT_EQ(panel->c_point, 2);
    // Each press moves point 2 into point 1: the row shows the last step.
    click_at(0.25, 0.5);
    EXPECT_EQ(window->px_1()->text(), "");  // the empty point 2 moved up
    const QString first = window->px_2()->text();
    click_at(0.5, 0.5);
    EXPECT_EQ(window->px_1()->text(), first);
    EXPECT_NEAR(number(window->px_3()), kA4w * kMm / 4, kPixel);
    // "Point 1" with the box ticked: all six at "0", point 2 next, so the
    // next press measures from the corner itself.
    panel->p1_label_MouseDown(0, 0);
    EXPECT_EQ(point_fields(), QStringList(6, "0"));
    EXPECT_EQ(panel->c_point, 2);
    click_at(0.5, 0.5);
    EXPECT_EQ(window->px_1()->text(), "0");
    EXPECT_EQ(window->px_3()->text(), window->px_2()->text());
    // Unticked: cleared, point 1 next; "Point 1" then only clears.
    window->successive()->setChecked(false);
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_EQ(panel->c_point, 1);
    click_at(0.5, 0.5);
    panel->p1_label_MouseDown(0, 0);
    EXPECT_EQ(point_fields(), QStringList(6));
    EXPECT_EQ(panel->c_point, 1);
    // "Point 2" makes point 2 current in a two-point mode.
    panel->p2_label_MouseDown(0, 0);
    EXPECT_EQ(panel->c_point, 2);
}

TEST_F(Viewer, EachModeSetsItsCaptionsCornerAndButtons) {
    load(a4());
    const struct {
        int mode;
        const char* p1;
        const char* p2;
        bool successive;
        int corner;
        bool corner_enabled, save;
    } cases[] = {
        {1, "Point 1", "Point 2", true, 2, true, false},   {3, "Left Top", "Right Bottom", false, 0, false, true},
        {2, "Point 1", "Point 2", true, 2, true, false},   {0, "Point 1", "Point 2", false, 2, true, false},
    };
    for (const auto& c : cases) {
        window->successive()->setChecked(c.successive);
        click_at(0.5, 0.5);
        window->measure_mode()->setCurrentIndex(c.mode);
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(window->p1_label()->text(), c.p1);
        EXPECT_EQ(window->p2_label()->text(), c.p2);
        EXPECT_FALSE(window->successive()->isChecked());
        EXPECT_EQ(window->successive()->isEnabled(), c.successive);
        EXPECT_EQ(window->anchor()->currentIndex(), c.corner);
        EXPECT_EQ(window->anchor()->isEnabled(), c.corner_enabled);
        EXPECT_EQ(window->save_margins()->isEnabled(), c.save);
        EXPECT_EQ(point_fields(), QStringList(6));
        EXPECT_EQ(panel->c_point, 1);
        EXPECT_EQ(colour(window->p1_label()), kBlack);
        EXPECT_EQ(colour(window->p2_label()), kGrey);
        EXPECT_EQ(window->Label6()->text(), "Distance");
    }
}

TEST_F(Viewer, MeasuringUsesTheResolutionThePictureWasRenderedAt) {
    load(a4());
    click_at(0.5, 0.5);
    const QStringList at150 = point_fields();
    window->view_res()->setText("300");
    panel->anchor_Change();
    click_at(0.5, 0.5);
    EXPECT_EQ(point_fields(), at150);
    EXPECT_NEAR(number(window->px_1()), kA4w * kMm / 2, kPixel);
    // Rendered at the new resolution the page measures the same.
    window->go_button()->click();
    EXPECT_EQ(panel->pdf_page.size(), QSize(2480, 3507));
    EXPECT_EQ(window->px_0()->text(), "209.97");
    click_at(0.5, 0.5);
    EXPECT_NEAR(number(window->px_1()), kA4w * kMm / 2, kPixel);
}

// ---- The margins rectangle ----------------------------------------------------------------

TEST_F(Viewer, AMarginsDragMeasuresThePageEdgesOnPagesOfEverySizeAndRotation) {
    load(mixed());
    window->measure_mode()->setCurrentIndex(3);
    // The shown size of each page in mm, as the page is turned.
    const struct {
        int page;
        double w, h;
    } pages[] = {{1, kA4w * kMm, kA4h * kMm}, {2, kA4h * kMm, kA4w * kMm}, {3, 400 * kMm, 300 * kMm},
                 {4, 100 * kMm, 200 * kMm}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        window->page_field()->setText(QString::number(p.page));
        window->go_button()->click();
        const int cw = canvas().width(), ch = canvas().height();
        // A drag from a quarter in to three quarters in, shown while it runs.
        mouse(QEvent::MouseButtonPress, cw / 4, ch / 4);
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(window->box_line(i)->isHidden());
        EXPECT_EQ(panel->c_point, 1);
        mouse(QEvent::MouseMove, cw * 3 / 4, ch * 3 / 4);
        EXPECT_EQ(panel->drect_width, cw * 3 / 4 - cw / 4);
        mouse(QEvent::MouseButtonRelease, cw * 3 / 4, ch * 3 / 4);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(window->box_line(i)->isHidden());
        EXPECT_EQ(panel->c_point, 2);
        EXPECT_EQ(colour(window->p2_label()), kBlack);
        // A pixel of the canvas and the rounding.
        const double tolerance = std::max(p.w / cw, p.h / ch) + 0.02;
        EXPECT_NEAR(number(window->px_1()), p.w / 4, tolerance);
        EXPECT_NEAR(number(window->py_1()), p.h / 4, tolerance);
        EXPECT_NEAR(number(window->px_2()), p.w / 4, tolerance);
        EXPECT_NEAR(number(window->py_2()), p.h / 4, tolerance);
        // Dragged up and to the left, and past the canvas: the same edges,
        // the far corner clamped to the canvas.
        drag(cw * 3 / 4, ch * 3 / 4, -50, -50);
        EXPECT_EQ(window->px_1()->text(), "0.00");
        EXPECT_EQ(window->py_1()->text(), "0.00");
        EXPECT_NEAR(number(window->px_2()), p.w / 4, tolerance);
        // A press and release at one point: the margins add up to the page.
        drag(cw / 3, ch / 3, cw / 3, ch / 3);
        EXPECT_NEAR(number(window->px_1()) + number(window->px_2()), number(window->px_0()), 0.02);
        EXPECT_NEAR(number(window->py_1()) + number(window->py_2()), number(window->py_0()), 0.02);
        EXPECT_NEAR(number(window->px_0()), p.w, 0.2);
    }
    // A press on the window beside the page starts no rectangle.
    const QPointF beside = panel->mapFrom(window.get(), QPoint(500, 300));
    QMouseEvent press(QEvent::MouseButtonPress, beside, panel->mapToGlobal(beside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(panel, &press);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(window->box_line(i)->isHidden());
    // "Save Margins" keeps the four texts as shown.
    const QStringList shown = point_fields().mid(0, 4);
    window->save_margins()->click();
    EXPECT_EQ((QStringList{Module1::pdf_left, Module1::pdf_top, Module1::pdf_right, Module1::pdf_bottom}), shown);
    EXPECT_EQ(dialogs.messages(), QStringList{"Margins saved.\rCan be used in Resize module for cropping."});
    // Right after choosing the mode, before any drag: four empty texts.
    window->measure_mode()->setCurrentIndex(0);
    window->measure_mode()->setCurrentIndex(3);
    window->save_margins()->click();
    EXPECT_EQ((QStringList{Module1::pdf_left, Module1::pdf_top, Module1::pdf_right, Module1::pdf_bottom}),
              QStringList(4));
    // In another mode a drag draws no rectangle.
    window->measure_mode()->setCurrentIndex(1);
    mouse(QEvent::MouseButtonPress, 10, 10);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(window->box_line(i)->isHidden());
    mouse(QEvent::MouseButtonRelease, 10, 10);
}

TEST_F(Viewer, AClickInTheMarginsModeWritesLeftTopThenRightBottom) {
    load(a4());
    window->measure_mode()->setCurrentIndex(3);
    // The window's own press of the rectangle follows the canvas click;
    // these go straight to the canvas handler.
    panel->pdf_canvas_MouseDown(0, 0);
    EXPECT_EQ(window->px_1()->text(), "0.00");
    EXPECT_EQ(window->py_1()->text(), "0.00");
    EXPECT_EQ(panel->c_point, 2);
    panel->pdf_canvas_MouseDown(canvas().width(), canvas().height());
    EXPECT_EQ(window->px_2()->text(), "0.00");
    EXPECT_EQ(window->py_2()->text(), "0.00");
    EXPECT_TRUE(window->px_3()->text().isEmpty());
}

// ---- Help and closing ---------------------------------------------------------------------

TEST_F(Viewer, HelpShowsTheVariableDataHelpAndClosingClosesIt) {
    Module1::openwindows = {"pdf_view", "combine"};
    window->show();
    // The viewer shows the variable-data tool's help.
    EXPECT_EQ(help::help_title("pdf_view"), "VARIABLE DATA - Help");
    EXPECT_EQ(help::help_title("pdf_view"), help::help_title("variable_data"));
    EXPECT_EQ(testsupport::check_help_button(window.get(), window->help_button(), "pdf_view", dialogs, false), QString());
    load(a4());
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(panel->viewing());
    EXPECT_EQ(panel->document(), nullptr);
    EXPECT_FALSE(window->first_button()->isEnabled());
    EXPECT_EQ(help::open_help("pdf_view"), nullptr);
    EXPECT_EQ(Module1::openwindows, QStringList{"combine"});
}

TEST_F(Viewer, ClosingWithoutADocumentLeavesTheListAndTheMarginsAndTheTimerDoesNothingInteractively) {
    Module1::openwindows = {"PDF_VIEW"};
    Module1::pdf_left = "7.00";
    window->show();
    window->Timer1_Action();
    EXPECT_TRUE(dialogs.shown().empty());
    Module1::run_mode = "r";
    window->Timer1_Action();  // pushes the script button, which does nothing
    EXPECT_TRUE(dialogs.shown().empty());
    window->reject();  // Escape
    EXPECT_TRUE(Module1::openwindows.isEmpty());
    EXPECT_EQ(Module1::pdf_left, "7.00");
    EXPECT_FALSE(Module1::pdfo->HasDocument());
}

}  // namespace
}  // namespace pdftools_test
