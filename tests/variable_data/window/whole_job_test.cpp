// A whole variable-data job driven through the window alone, as an operator
// does it: field rows added with "+" and typed in the in-place editor and the
// "User Text" dialog, a colour and a font from the pickers, the data file
// chosen on the data tab, the template dropped on the action button, and the
// run to its end. The output is read back with Poppler.

#include "field_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <poppler-qt6.h>

#include "support/fixture_pdfs.h"
#include "support/qstring_print.h"
#include "support/symbol_readers.h"

namespace {

constexpr double kMm = 72.0 / 25.4;

struct Record {
    const char* name;
    const char* city;
    const char* code;
};
const Record records[] = {{"Anna Berg", "Oslo", "100231"}, {"Bruno Costa", "Lisboa", "100232"},
                          {"Chiara Russo", "Torino", "100233"}};

class WholeJob : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        // Installed fonts, so that the run draws what the popups offer.
        Module1::fonts = {"DejaVu Sans", "DejaVu Serif"};
        Module1::font_types = {"Normal", "Bold", "Italic", "BoldItalic"};
        Module1::default_font = QStringLiteral("DejaVu Sans");
        window.reset(variable_data::create());
        window->show();
        folder = home.path() + QStringLiteral("/job");
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // A blank card template of 90 x 50 mm.
    QString make_template() {
        const QString file = folder + QStringLiteral("/card.pdf");
        testsupport::FixturePage card;
        card.media = {0, 0, 90 * kMm, 50 * kMm};
        card.pattern = false;
        EXPECT_TRUE(testsupport::make_fixture_pdf(file, {card}));
        return file;
    }

    // "+" with a field type: the X cell opens in place for typing; then the
    // Y and Text cells are clicked and typed.
    void add_typed(variable_data& w, const QString& type_name, const QString& x, const QString& y,
                   const QString& text) {
        choose_type(w, type_name);
        w.PushButton1()->click();
        const int row = w.variable_box()->rowCount() - 1;
        ASSERT_EQ(editing(w), (std::pair<int, int>{row, 1}));
        type(open_editor(w), x);
        commit(open_editor(w));
        type_cell(w, row, 2, y);
        type_cell(w, row, 7, text);
    }

    // A drag of files entering the widget and dropped on it, as the
    // platform delivers them.
    static void drop_files(QWidget* target, const QStringList& files) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& f : files) urls << QUrl::fromLocalFile(f);
        data->setUrls(urls);
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        delete data;
    }

    // Lets the run and its timer go on until the timer has reported.
    void wait_for_report() {
        QElapsedTimer t;
        t.start();
        while (dialogs->messages().isEmpty() && t.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
    }

    // The first word of the page with this text, or none.
    static std::optional<testsupport::Word> word(const QString& file, int page, const QString& text) {
        for (const testsupport::Word& w : testsupport::words(file, page))
            if (w.text == text) return w;
        return std::nullopt;
    }

    QString folder;
};

}  // namespace

TEST_F(WholeJob, RowsDataAndTemplateThroughTheWindowMakeOneCardPerRecord) {
    variable_data& w = *window;

    // The data file, chosen on the data tab, with its heading row.
    const QString data = folder + QStringLiteral("/members.txt");
    QString text = QStringLiteral("Name\tCity\tCode\n");
    for (const Record& r : records) text += QString("%1\t%2\t%3\n").arg(r.name, r.city, r.code);
    write_text(data, text);
    w.TabPanel1()->setCurrentIndex(2);
    dialogs->answer_file(data);
    dialogs->answer_yes_no(true);
    w.data_button()->click();
    EXPECT_EQ(w.datafile_name()->text(), "members.txt");
    EXPECT_EQ(w.pg_qty()->text(), "3");
    w.TabPanel1()->setCurrentIndex(0);

    // Row 1: a text row; "+" opens its X cell in place, Y and Text are
    // typed cell by cell.
    add_typed(w, "Text", "10", "40", "Dear [Name]");
    type_cell(w, 0, 9, "12");
    // Its colour and font from the pickers, with the row clicked.
    click(w, 0, 0);
    w.text_color_picker()->setCurrentIndex(w.text_color_picker()->findText("Red"));
    w.font_name()->setCurrentIndex(w.font_name()->findText("DejaVu Serif"));
    w.font_type()->setCurrentIndex(w.font_type()->findText("Bold"));
    EXPECT_EQ(w.cell(0, 8), "DejaVu Serif*Bold");
    EXPECT_TRUE(w.cell(0, 10).startsWith(w.text_color_picker()->color_value(w.text_color_picker()->currentIndex())))
        << w.cell(0, 10).toStdString();

    // Row 2: a text longer than 20 characters goes to the "User Text"
    // dialog, and so does its If condition.
    add_typed(w, "Text", "10", "30", "Greetings from [City]");
    answer_user_text("Greetings from [City] and friends");
    click(w, 1, 7);
    answer_user_text("[City]<>Lisboa");
    click(w, 1, 11);
    EXPECT_EQ(w.cell(1, 7), "Greetings from [City] and friends");
    EXPECT_EQ(w.cell(1, 11), "[City]<>Lisboa");

    // Row 3: a paragraph of two lines; row 4: a Code 128 barcode.
    add_typed(w, "Text Para", "50", "40", "[Name]|[City]");
    add_typed(w, "Code 128", "10", "5", "[Code]");
    ASSERT_EQ(w.variable_box()->rowCount(), 4);
    EXPECT_EQ(w.cell(2, 0), "Text Para");
    EXPECT_EQ(w.cell(3, 0), "Code 128");
    EXPECT_EQ(dialogs->unanswered(), 0);

    // The template dropped on the action button starts the run.
    const QString tpl = make_template();
    ASSERT_TRUE(w.action_button()->acceptDrops());
    drop_files(w.action_button(), {tpl});
    EXPECT_TRUE(w.run_active());
    EXPECT_FALSE(w.TabPanel1()->isEnabled());  // the inputs wait for the run
    wait_for_report();
    EXPECT_EQ(dialogs->messages(), QStringList{"card_members_variable.pdf created."});
    EXPECT_FALSE(w.run_active());
    EXPECT_TRUE(w.TabPanel1()->isEnabled());
    EXPECT_TRUE(w.progress()->isHidden());

    // One card per record, each with its record's texts where the cells put
    // them.
    const QString out = folder + QStringLiteral("/card_members_variable.pdf");
    ASSERT_TRUE(testsupport::qpdf_check(out));
    ASSERT_EQ(testsupport::page_count(out), 3);
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/error.txt")));
    for (int page = 1; page <= 3; ++page) {
        const Record& r = records[page - 1];
        SCOPED_TRACE(r.name);
        const QString first = QString::fromLatin1(r.name).section(' ', 0, 0);
        const QString city = QString::fromLatin1(r.city);
        EXPECT_NEAR(testsupport::page_size(out, page).width() / kMm, 90, 0.1);

        // "Dear <name>": from 10 mm, standing on 40 mm, in red. (Word boxes
        // count up from the page's foot; their lower edge takes in the
        // font's descent.)
        const auto dear = word(out, page, "Dear");
        ASSERT_TRUE(dear);
        EXPECT_NEAR(dear->box.left() / kMm, 10, 0.5);
        EXPECT_NEAR(dear->box.top() / kMm, 40 - 0.8, 0.6);
        const auto name = word(out, page, first);
        ASSERT_TRUE(name);
        EXPECT_GT(name->box.left(), dear->box.right());
        const QImage picture = testsupport::render_page(out, page, 144);
        bool red = false;
        for (int x = int(dear->box.left() * 2); x < int(dear->box.right() * 2) && !red; ++x)
            for (int y = int((50 * kMm - dear->box.bottom()) * 2); y < int((50 * kMm - dear->box.top()) * 2); ++y) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 110 && c.blue() < 110) red = true;
            }
        EXPECT_TRUE(red);

        // The greeting everywhere but in Lisboa.
        const auto greetings = word(out, page, "Greetings");
        EXPECT_EQ(bool(greetings), city != "Lisboa");
        if (greetings) {
            EXPECT_NEAR(greetings->box.left() / kMm, 10, 0.5);
            EXPECT_NEAR(greetings->box.top() / kMm, 30 - 0.7, 0.6);
            EXPECT_TRUE(word(out, page, "friends"));
        }

        // The paragraph: its top line the name, hanging from 40 mm, and the
        // city on the next line, 4 mm lower, both from 50 mm.
        std::optional<testsupport::Word> para_name, para_city;
        for (const testsupport::Word& x : testsupport::words(out, page)) {
            if (std::fabs(x.box.left() / kMm - 50) > 0.5) continue;
            if (x.text == first) para_name = x;
            if (x.text == city) para_city = x;
        }
        ASSERT_TRUE(para_name);
        ASSERT_TRUE(para_city);
        EXPECT_NEAR(para_name->box.bottom() / kMm, 40, 0.5);
        EXPECT_NEAR((para_name->box.bottom() - para_city->box.bottom()) / kMm, 4, 0.3);

        // The barcode of the record's code, in the lower part of the card.
        const QImage lower = picture.copy(0, picture.height() / 2, picture.width(), picture.height() / 2);
        EXPECT_EQ(testsupport::zbar_decode(lower, home.file(QString("code%1.png").arg(page))), r.code);
    }

    // The fonts the rows chose.
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(out));
    ASSERT_TRUE(doc);
    QStringList fonts;
    for (const Poppler::FontInfo& f : doc->fonts()) fonts << f.name();
    EXPECT_TRUE(fonts.join(' ').contains("DejaVuSerif-Bold")) << fonts.join(' ').toStdString();
    EXPECT_TRUE(fonts.join(' ').contains("DejaVuSans")) << fonts.join(' ').toStdString();
}
