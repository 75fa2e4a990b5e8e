// The PDF information window: its controls, the PDF taken by "Select" or a
// drop, the report and the box table as views of one analysis, broken files,
// the help window and closing.

#include "pdf_tools/pdf_info.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QUrl>

#include "help/help_window.h"
#include "support/captions.h"
#include "pdf_tools_fixture.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/tab_keys.h"
#include "support/captions.h"

namespace pdftools_test {
namespace {

class InfoWindow : public ToolTest {
protected:
    void SetUp() override {
        Module1::pdfo = std::make_shared<pdf::PdfEngine>();
        Module1::pref_unit = "mm";
        window = std::make_unique<pdf_info>();
    }
    void TearDown() override {
        window.reset();
        Module1::pdfo.reset();
        Module1::openwindows.clear();
        Module1::pref_unit = "mm";
    }
    FixturePage page(double w, double h, std::optional<int> rotate = {}) {
        FixturePage p;
        p.media = {0, 0, w, h};
        p.rotate = rotate;
        return p;
    }
    QString uniform() { return fixture("uniform.pdf", {page(612, 792), page(612, 792)}); }
    QString mixed() { return fixture("mixed.pdf", {page(612, 792), page(792, 612, 0), page(612, 792, 90)}); }
    // A real drop of these files on the action button.
    void drop(const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->action_button(), &enter);
        QDropEvent d(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window->action_button(), &d);
    }
    QString report() const { return window->report_text(); }
    std::vector<QStringList> table() const {
        std::vector<QStringList> rows;
        const QAbstractItemModel* m = window->property_list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < m->columnCount(); ++c) row << m->index(r, c).data().toString();
            rows.push_back(row);
        }
        return rows;
    }
    bool report_shown() const { return window->content()->isVisibleTo(window.get()); }
    bool table_shown() const { return window->property_list()->isVisibleTo(window.get()); }

    dialogs::ScriptedDialogs dialogs;
    std::unique_ptr<pdf_info> window;
};

const char* const kUniformMm = "Page Size : 215.900 x 279.400 mm     Rotation : 0\r\rPage Count : 2";

TEST_F(InfoWindow, OpensWithItsControlsAtTheirPlacesAndTheReportView) {
    pdf_info& w = *window;
    EXPECT_EQ(w.windowTitle(), "PDF Information");
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w.TabPanel1()->geometry(), QRect(50, 29, 800, 525));
    EXPECT_EQ(w.TabPanel1()->tabText(0), "PDF INFO");
    const std::pair<QWidget*, QRect> places[] = {
        {w.help_button(), {785, 19, 50, 20}},    {w.PushButton16(), {568, 117, 80, 20}},
        {w.pdf_file(), {349, 116, 203, 22}},     {w.Label1(), {231, 116, 100, 20}},
        {w.Label11(), {252, 237, 396, 20}},      {w.Label14(), {252, 341, 396, 20}},
        {w.Canvas1(), {785, 60, 50, 50}},        {w.content(), {200, 373, 500, 165}},
        {w.action_button(), {252, 156, 396, 78}}, {w.image_count(), {708, 482, 132, 20}},
        {w.view_bbox(), {712, 416, 110, 20}},    {w.view_page(), {712, 373, 110, 20}},
        {w.property_list(), {200, 373, 500, 165}}, {w.page_no(), {736, 448, 60, 22}},
    };
    for (const auto& [control, at] : places) EXPECT_EQ(control->geometry(), at) << control->objectName().toStdString();
    EXPECT_EQ(w.action_button()->text(), "Analyze PDF");
    EXPECT_EQ(w.PushButton16()->text(), "Select");
    EXPECT_EQ(w.view_bbox()->text(), "Bounding Box");
    EXPECT_EQ(w.view_page()->text(), "View Page");
    EXPECT_EQ(w.Label1()->text(), "PDF Filename");
    EXPECT_EQ(w.Label11()->text(), "Drop pdf files in the above box or Select pdf files");
    EXPECT_EQ(w.Label14()->text(), "PDF Properties");
    // The design's 10-point type, one pixel to a point as in every window.
    EXPECT_EQ(w.Label11()->font().pixelSize(), 10);
    EXPECT_EQ(w.Label14()->font().pixelSize(), 10);
    EXPECT_EQ(w.page_no()->text(), "1");
    EXPECT_FALSE(w.pdf_file()->isEnabled());
    EXPECT_TRUE(w.pdf_file()->text().isEmpty());
    EXPECT_TRUE(w.image_count()->text().isEmpty());
    EXPECT_FALSE(w.Canvas1()->pixmap().isNull());
    EXPECT_TRUE(w.content()->isReadOnly());
    EXPECT_EQ(w.content()->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(report_shown());
    EXPECT_FALSE(table_shown());
    EXPECT_TRUE(report().isEmpty());
    const QAbstractItemModel* m = w.property_list()->model();
    QStringList headings;
    for (int c = 0; c < m->columnCount(); ++c) headings << m->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headings, (QStringList{"Property", "Page", "Left", "Bottom", "Width", "Height"}));
    EXPECT_EQ(w.property_list()->columnWidth(0), 100);
    EXPECT_EQ(w.analysis().page_count, 0);
    EXPECT_TRUE(w.pdf_in.isEmpty());
    // A click on the action button does nothing.
    w.action_button()->click();
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(InfoWindow, SelectAnalysesThePickedFileAndACancelKeepsTheReport) {
    const testsupport::TempHome home;  // one without a desktop folder
    dialogs.answer_file(uniform());
    window->PushButton16()->click();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, dialogs::Shown::OpenFile);
    // Without a desktop folder the dialog opens in the home folder.
    EXPECT_EQ(dialogs.shown()[0].start, QDir::homePath());
    EXPECT_EQ(window->pdf_file()->text(), "uniform.pdf");
    // The field is display only, and its name is drawn as legibly as any
    // text: dark, not in the pale grey of a disabled field.
    EXPECT_FALSE(window->pdf_file()->isEnabled());
    const QImage drawn = window->pdf_file()->grab().toImage();
    int darkest = 255;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) darkest = std::min(darkest, qGray(drawn.pixel(x, y)));
    EXPECT_LT(darkest, 80);
    EXPECT_EQ(report(), kUniformMm);
    EXPECT_EQ(window->analysis().page_count, 2);
    // The engine is left with no document.
    EXPECT_FALSE(Module1::pdfo->HasDocument());
    dialogs.clear();
    window->PushButton16()->click();  // cancelled
    EXPECT_TRUE(window->pdf_file()->text().isEmpty());
    EXPECT_TRUE(window->pdf_in.isEmpty());
    EXPECT_EQ(report(), kUniformMm);
    EXPECT_EQ(window->analysis().page_count, 2);
}

TEST_F(InfoWindow, ADropAnalysesTheFirstPdfAndColoursTheCaption) {
    const QString text = path("notes.txt");
    testsupport::write_file(text, "hello");
    // The drag's colour follows the first file's extension.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(text)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->action_button(), &enter);
    EXPECT_EQ(window->caption_colour(), QColor(255, 0, 0));
    QDragLeaveEvent leave;
    QApplication::sendEvent(window->action_button(), &leave);
    EXPECT_EQ(window->caption_colour(), QColor(0, 0, 0));
    window->action_button_DragEnter({path("CAPS.PDF")});
    EXPECT_EQ(window->caption_colour(), QColor(0, 255, 0));

    const QString m = mixed();
    drop({m, uniform(), text});
    EXPECT_EQ(window->caption_colour(), QColor(0, 0, 0));
    EXPECT_EQ(window->pdf_in, m);
    EXPECT_EQ(window->pdf_file()->text(), "mixed.pdf");
    EXPECT_EQ(report(),
              "Page Size - Min : 215.900 x 215.900 mm     Max : 279.400 x 279.400 mm\r"
              "Page Count : 3     Different Page Orientation\r\r"
              "Page\tSize (mm) & Orientation\r"
              "1\t\t215.900 x 279.400\t0\r"
              "2\t\t279.400 x 215.900\t0\r"
              "3\t\t279.400 x 215.900\t90\r");
    // A mixed report is left-aligned, and so is a later uniform one.
    EXPECT_EQ(window->content()->document()->defaultTextOption().alignment(), Qt::AlignLeft);
    drop({uniform()});
    EXPECT_EQ(report(), kUniformMm);
    EXPECT_EQ(window->content()->document()->defaultTextOption().alignment(), Qt::AlignLeft);
    // A drop that holds no PDF changes nothing.
    drop({text});
    EXPECT_EQ(window->pdf_in, path("uniform.pdf"));
    EXPECT_EQ(report(), kUniformMm);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(InfoWindow, AFileThatCannotBeReadIsReportedAndTheAnalysisBeforeItStays) {
    drop({uniform()});
    for (const auto& [name, kind] : kBrokenInputs) {
        SCOPED_TRACE(name);
        dialogs.clear();
        const QString b = broken(name, kind);
        if (kind == testsupport::Broken::NotPdf) {
            dialogs.answer_file(b);  // "Select" offers every file type
            window->PushButton16()->click();
        } else {
            drop({b});
        }
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Unable to read ") + name});
        EXPECT_EQ(report(), kUniformMm);
        EXPECT_EQ(window->pdf_file()->text(), "uniform.pdf");
        EXPECT_EQ(window->analysis().page_count, 2);
        EXPECT_FALSE(Module1::pdfo->HasDocument());
        EXPECT_TRUE(window->action_button()->isEnabled());
        EXPECT_TRUE(window->PushButton16()->isEnabled());
    }
    // Before any analysis a broken file leaves everything empty.
    window = std::make_unique<pdf_info>();
    dialogs.clear();
    drop({path("letter.pdf")});
    EXPECT_EQ(dialogs.messages(), QStringList{"Unable to read letter.pdf"});
    EXPECT_TRUE(report().isEmpty());
    EXPECT_TRUE(window->pdf_file()->text().isEmpty());
}

// The Tab key moves the focus through the window's controls in their
// order, over the page boxes' table with its rows as over any control, and
// back with Shift+Tab.
TEST_F(InfoWindow, TabMovesThroughEveryControlOverThePageBoxes) {
    drop({uniform()});
    window->page_no()->clear();
    window->view_bbox()->click();
    ASSERT_GT(table().size(), 1u);
    window->show();
    testsupport::expect_tab_rounds(window->property_list(), {window->property_list()});
}

TEST_F(InfoWindow, ViewPageAndBoundingBoxSwitchTheViewsOfOneAnalysis) {
    // Before any analysis: an empty report and an empty table.
    window->view_page()->click();
    EXPECT_TRUE(report_shown());
    EXPECT_TRUE(report().isEmpty());
    window->view_bbox()->click();
    EXPECT_TRUE(table_shown());
    EXPECT_FALSE(report_shown());
    EXPECT_TRUE(table().empty());
    window->page_no()->clear();
    window->view_bbox()->click();
    EXPECT_TRUE(table().empty());

    FixturePage a4 = page(595.276, 841.89);
    a4.trim = Box{14.17, 14.17, 581.1, 827.72};
    FixturePage small = page(200, 300);
    small.crop = Box{-8.5, 0, 200, 300};
    drop({fixture("boxes.pdf", {a4, small})});
    // A new analysis shows its report, not the table of the one before.
    EXPECT_TRUE(report_shown());
    EXPECT_FALSE(table_shown());
    window->page_no()->setText("1");
    window->view_bbox()->click();
    const QStringList blank(6);
    EXPECT_EQ(table(), (std::vector<QStringList>{{"Media Box", "1", "0.00", "0.00", "210.00", "297.00"},
                                                 {"Trim Box", "1", "5.00", "5.00", "200.00", "287.00"},
                                                 blank}));
    window->page_no()->clear();
    window->view_bbox()->click();
    EXPECT_EQ(table().size(), 6u);
    EXPECT_EQ(table()[4], (QStringList{"Crop Box", "2", "-3.00", "0.00", "73.55", "105.83"}));
    // A number that names no page gives an empty table.
    for (const char* p : {"0", "3", "x"}) {
        window->page_no()->setText(p);
        window->view_bbox()->click();
        EXPECT_TRUE(table().empty()) << p;
    }
    // Each view is rebuilt in the unit in force.
    Module1::pref_unit = "in";
    window->page_no()->setText("2");
    window->view_bbox()->click();
    EXPECT_EQ(table()[0], (QStringList{"Media Box", "2", "0.00", "0.00", "2.78", "4.17"}));
    window->view_page()->click();
    EXPECT_TRUE(report_shown());
    EXPECT_FALSE(table_shown());
    // The crop box of page 2 reaches 8.5 points left of its media box: the
    // page shows the 200 points the two share (its table keeps the box as
    // stored).
    EXPECT_EQ(report(),
              "Page Size - Min : 2.778 x 4.167 in     Max : 8.268 x 11.693 in\r"
              "Page Count : 2\r\r"
              "Page\tSize (in)\r"
              "1\t\t8.268 x 11.693\r"
              "2\t\t2.778 x 4.167\r");
}

TEST_F(InfoWindow, HelpShowsThePdfInfoHelpWhoseCaptionsAreTheWindowsAndClosingClosesIt) {
    Module1::openwindows = {"combine", "pdf_info"};
    pdf_info& w = *window;
    w.show();
    EXPECT_EQ(help::help_title("pdf_info"), "HELP PDF INFO - Help");
    EXPECT_EQ(testsupport::check_help_button(&w, w.help_button(), "pdf_info", dialogs), QString());
    EXPECT_TRUE(w.close());
    EXPECT_EQ(help::open_help("pdf_info"), nullptr);
    EXPECT_EQ(Module1::openwindows, QStringList{"combine"});
}

}  // namespace
}  // namespace pdftools_test
