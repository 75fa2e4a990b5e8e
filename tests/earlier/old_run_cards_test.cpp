// The earlier run's cards: a whole job laid out two by two with cut marks,
// a barcode and a picture on every card and a quantity split; the card
// places from each start corner in both orders; the header pass; the clip of
// one row; "Next Page" and "Add Pages" rows; a record past the template's
// pages; balanced graphics states; and a plain job that renders as the
// current run renders it.

#include "old_run_fixture.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>

#include "support/fixture_pdfs.h"
#include "support/pdf_content.h"
#include "support/symbol_readers.h"
#include "variable_data/run/code128_job.h"

using namespace oldruntest;

namespace {

const QString kFontCell = QStringLiteral("DejaVu Sans*Normal");
const QString kBlack = QStringLiteral("0 0 0 1,None,0,100,100,0");

QStringList cells(std::initializer_list<QString> list)
{
    QStringList r(list);
    while (r.size() < 12) r.append(QString());
    return r;
}

// The card grid of these tests: cards of 50 x 30 mm, two by two on a sheet of
// 120 x 80 mm, 5 mm margins and gutters.
constexpr double kCardW = 50, kCardH = 30, kMargin = 5, kGutter = 5;

QRectF cell_rect(int column, int row)
{
    const double x = (kMargin + (column - 1) * (kCardW + kGutter)) * kMm;
    const double y = (kMargin + (row - 1) * (kCardH + kGutter)) * kMm;
    return QRectF(x, y, kCardW * kMm, kCardH * kMm);
}

// The cell (column, row) each word of a page stands in; (0, 0) outside.
QPoint cell_of(const Word& w)
{
    for (int c = 1; c <= 2; ++c)
        for (int r = 1; r <= 2; ++r)
            if (cell_rect(c, r).contains(w.centre())) return {c, r};
    return {0, 0};
}

int ops(const QString& content, const char* op)
{
    return int(content.count(QRegularExpression(QStringLiteral("(^|\\s)%1(?=\\s|$)").arg(QLatin1String(op)))));
}

class OldRunCards : public OldRunTest {
protected:
    void layout()
    {
        make_card(kCardW, kCardH);
        s.m_layout = true;
        s.m_sheetx = "120";
        s.m_sheety = "80";
        s.m_cardx = QString::number(kCardW);
        s.m_cardy = QString::number(kCardH);
        s.m_marginl = s.m_marginb = QString::number(kMargin);
        s.m_gutterx = s.m_guttery = QString::number(kGutter);
        s.m_cols = s.m_rows = "2";
    }
    // The cell of each word "R<n>" on the pages of a file, by n.
    std::map<QString, std::pair<int, QPoint>> places(const QString& file)
    {
        std::map<QString, std::pair<int, QPoint>> out;
        for (int p = 1; p <= testsupport::page_count(file); ++p)
            for (const Word& w : words(file, p))
                if (w.text.startsWith('R')) out[w.text] = {p, cell_of(w)};
        return out;
    }
    void balanced(const QString& file)
    {
        for (int p = 1; p <= testsupport::page_count(file); ++p) {
            const QString content = testsupport::page_content(file, p);
            EXPECT_EQ(ops(content, "q"), ops(content, "Q")) << "page " << p;
        }
    }
};

}  // namespace

TEST_F(OldRunCards, AJobOfCardsWithBarcodesPicturesCutMarksAndASplit)
{
    layout();
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(out("logo.png")));
    data({"Name", "Code", "Pic"}, {"Ann\tA100\tlogo.png", "Bob\tB200\tlogo.png", "Cid\tC300\tgone.png",
                                   "Dot\tD400\tlogo.png", "Eve\tE500\tlogo.png"});
    s.data_file = out("names.txt");
    s.m_pg_qty = "5";
    s.m_qty_per_file = "3";
    s.m_reverse = true;
    s.m_reg_mark = "Cut Marks";
    s.m_rm_width = "3";
    s.m_rm_offset = "1";
    s.m_start = "TL";
    s.m_var = {cells({"Text", "3", "24", "L", "0", "", "", "R[Name]", kFontCell, "9", kBlack}),
               cells({"Code 128", "3", "3", "LB", "0", "40", "12", "[Code]", kFontCell, "10,0,4",
                      "None,0 0 0 1,.25,100,100,0"}),
               cells({"Image", "38", "16", "LB", "0", "8", "8", "[Pic]", "N", "0", "None,None,0,100,100,0"})};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QStringList files = {out("card_names_Back_variable_1.pdf"), out("card_names_Back_variable_2.pdf")};
    ASSERT_EQ(outputs, files);
    EXPECT_EQ(error_lines(), QStringList{"Card 3 Line 3 : Image gone.png not found"});
    EXPECT_EQ(progress->error_count.load(), 1);

    // Three cards on the first file's one sheet; the second file begins a
    // fresh sheet at the start corner.
    const auto first = places(files[0]);
    const auto second = places(files[1]);
    EXPECT_EQ(testsupport::page_count(files[0]), 1);
    EXPECT_EQ(testsupport::page_count(files[1]), 1);
    EXPECT_EQ(first.at("RAnn").second, QPoint(1, 2));
    EXPECT_EQ(first.at("RBob").second, QPoint(2, 2));
    EXPECT_EQ(first.at("RCid").second, QPoint(1, 1));
    EXPECT_EQ(second.at("RDot").second, QPoint(1, 2));
    EXPECT_EQ(second.at("REve").second, QPoint(2, 2));

    const double dpi = 300;
    for (const QString& file : files) {
        EXPECT_TRUE(testsupport::qpdf_check(file));
        balanced(file);
        const QImage page = testsupport::render_page(file, 1, dpi);
        ASSERT_FALSE(page.isNull());
        const double k = dpi / 72.0;
        const double page_h = page.height() / k;
        for (const auto& [word, place] : (file == files[0] ? first : second)) {
            const QRectF cell = cell_rect(place.second.x(), place.second.y());
            // The barcode of the card reads back as the record's code.
            const QRect part(int(cell.left() * k), int((page_h - cell.top() - 16 * kMm) * k), int(cell.width() * k),
                             int(16 * kMm * k));
            const QString code = testsupport::zbar_decode(page.copy(part), home.file("bar.png"));
            EXPECT_EQ(code.left(1), word.mid(1, 1)) << word.toStdString();
            // The picture is drawn where it stands, but not for a missing one.
            const bool picture = dark_at(page, page_h, cell.left() + 42 * kMm, cell.top() + 20 * kMm, dpi);
            EXPECT_EQ(picture, word != "RCid") << word.toStdString();
            // A cut mark stands at the card's lower left corner, outside it.
            EXPECT_TRUE(dark_in(page, page_h, cell.left() - 4.5 * kMm, cell.top() - 0.5, cell.left() - 1 * kMm,
                                cell.top() + 0.5, dpi))
                << word.toStdString();
        }
    }
}

TEST_F(OldRunCards, CardsFillTheGridFromEachStartCornerInBothOrders)
{
    struct Case {
        const char* start;
        const char* order;
        std::vector<QPoint> cells;  // of R1 ... R4
    };
    const std::vector<Case> cases = {
        {"TL", "Row Wise", {{1, 2}, {2, 2}, {1, 1}, {2, 1}}},
        {"TR", "Row Wise", {{2, 2}, {1, 2}, {2, 1}, {1, 1}}},
        {"bl", "Row Wise", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"BR", "row wise", {{2, 1}, {1, 1}, {2, 2}, {1, 2}}},
        {"TL", "Column Wise", {{1, 2}, {1, 1}, {2, 2}, {2, 1}}},
        {"TR", "Column Wise", {{2, 2}, {2, 1}, {1, 2}, {1, 1}}},
        {"BL", "Column Wise", {{1, 1}, {1, 2}, {2, 1}, {2, 2}}},
        {"BR", "Column Wise", {{2, 1}, {2, 2}, {1, 1}, {1, 2}}},
    };
    layout();
    s.m_pg_qty = "5";
    s.m_var = {text_row("R[$number]", "10", "10")};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.order);
        s.m_start = c.start;
        s.m_colrow = c.order;
        ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
        const QString file = out("card_variable.pdf");
        ASSERT_EQ(testsupport::page_count(file), 2);
        EXPECT_NEAR(runtest::page_size(file, 1).width(), 120 * kMm, 0.01);
        EXPECT_NEAR(runtest::page_size(file, 1).height(), 80 * kMm, 0.01);
        const auto at = places(file);
        for (int n = 1; n <= 4; ++n) {
            const auto& p = at.at("R" + QString::number(n));
            EXPECT_EQ(p.first, 1);
            EXPECT_EQ(p.second, c.cells[size_t(n - 1)]) << n;
        }
        // The fifth card begins the second sheet at the start cell.
        EXPECT_EQ(at.at("R5").first, 2);
        EXPECT_EQ(at.at("R5").second, c.cells[0]);
        balanced(file);
    }
}

TEST_F(OldRunCards, HeaderRowsAreDrawnOncePerSheetInTheSheetsFrame)
{
    layout();
    s.m_pg_qty = "5";
    s.m_start = "BL";
    s.m_var = {text_row("R[$number]", "10", "10"),
               // Drawn at every sheet, whatever its If cell says.
               cells({"H_Text", "100", "-3", "L", "0", "", "", "HEAD", kFontCell, "8", kBlack, "1=2"}),
               cells({"h_Start Clip"}),  // left open at the end of the pass
               cells({"H_Next Page"})};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QString file = out("card_variable.pdf");
    ASSERT_EQ(testsupport::page_count(file), 2);
    for (int p = 1; p <= 2; ++p) {
        const auto w = words(file, p);
        const auto head = std::count_if(w.begin(), w.end(), [](const Word& x) { return x.text == "HEAD"; });
        EXPECT_EQ(head, 1) << p;
        for (const Word& x : w)
            if (x.text == "HEAD") EXPECT_NEAR(x.box.left(), 100 * kMm, 1);
    }
    balanced(file);
}

TEST_F(OldRunCards, AClipCoversExactlyOneFurtherRow)
{
    make_card(100, 60);
    s.m_pg_qty = "1";
    s.m_var = {cells({"Start Clip"}),
               cells({"Clip", "10", "10", "LB", "0", "20", "20", "", "", "R"}),
               cells({"Set Clip"}),
               cells({"Rectangle", "0", "0", "LB", "0", "100", "60", "", "", "10,0", kBlack}),
               cells({"Rectangle", "70", "40", "LB", "0", "10", "10", "", "", "10,0", kBlack}),
               // A clip left open at the end of the card is closed with it.
               cells({"Start Clip"})};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QString file = out("card_variable.pdf");
    const double dpi = 72;
    const QImage page = testsupport::render_page(file, 1, dpi);
    const double h = 60 * kMm;
    EXPECT_TRUE(dark_at(page, h, 20 * kMm, 20 * kMm, dpi));    // inside the clip
    EXPECT_FALSE(dark_at(page, h, 50 * kMm, 20 * kMm, dpi));   // the clipped rest of the first rectangle
    EXPECT_TRUE(dark_at(page, h, 75 * kMm, 45 * kMm, dpi));    // the next row is not clipped
    balanced(file);
}

TEST_F(OldRunCards, NextPageRowsTurnToTheNextTemplatePage)
{
    make_card(50, 30, 3);
    s.m_pg_no = "All";
    s.m_pg_qty = "1";
    s.m_var = {text_row("P1"), cells({"Start Clip"}), cells({"Next Page"}), text_row("P2"), cells({"Next Page"}),
               text_row("P3"), cells({"Next Page", "", "", "", "", "", "", "  "}), text_row("P4"),
               cells({"Next Page", "", "", "", "", "", "", "3"}), text_row("P5"),
               cells({"Next Page", "", "", "", "", "", "", "7"}), text_row("P6")};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QString file = out("card_variable.pdf");
    EXPECT_EQ(page_words(file), (QStringList{"P1 TPL1", "P2 TPL2", "P3 TPL3", "P4 TPL1", "P5 TPL3", "P6 TPL1"}));
    EXPECT_TRUE(testsupport::qpdf_check(file));
    balanced(file);
}

TEST_F(OldRunCards, AddPagesRowsAddTheTemplatePagesOfTheirRange)
{
    make_card(50, 30, 5);
    s.m_pg_no = "All";
    s.m_pg_qty = "3";
    struct Case {
        const char* range;
        QStringList pages;
        QStringList errors;
    };
    const std::vector<Case> cases = {
        {"3", {"TPL1", "TPL3 after"}, {}},
        {"2-4", {"TPL1", "TPL2", "TPL3", "TPL4 after"}, {}},
        {"2-Last", {"TPL1", "TPL2", "TPL3", "TPL4", "TPL5 after"}, {}},
        {"2-l", {"TPL1", "TPL2", "TPL3", "TPL4", "TPL5 after"}, {}},
        {"2-", {"TPL1", "TPL2 after"}, {}},
        {"1-3-5", {"TPL1", "TPL1", "TPL2", "TPL3 after"}, {}},
        {"2.7", {"TPL1", "TPL2 after"}, {}},
        {"4-7", {"TPL1", "TPL4", "TPL5", "", "after"},
         {"Card 3 : Page : 6 of PDF card.pdf not found", "Card 3 : Page : 7 of PDF card.pdf not found"}},
        {"4-2", {"TPL1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        s.m_var = {cells({"Add Pages", "", "", "", "", "", "", c.range}), text_row("after")};
        s.m_filter = "[$number]=3";
        ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
        const QString file = out("card_variable.pdf");
        EXPECT_EQ(page_words(file), c.pages);
        EXPECT_EQ(error_lines(), c.errors);
        EXPECT_TRUE(testsupport::qpdf_check(file));
        balanced(file);
    }
}

TEST_F(OldRunCards, ARecordPastTheTemplatesPagesIsReportedAndDrawnWithoutIt)
{
    make_card(50, 30, 3);
    s.m_use_as_template = false;
    s.m_pg_no = "All";
    s.m_cut_stack = true;
    s.m_rows = s.m_cols = "2";
    s.m_var = {text_row("C[$number]")};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QString file = out("card_variable.pdf");
    const QStringList pages = page_words(file);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[0], "C1 TPL1");
    // Card 4 is no page of the list "All" of a 3-page template either: its
    // page stays blank.
    EXPECT_EQ(pages[3], "");
    EXPECT_EQ(error_lines(), QStringList{"Card 4 : Page : 4 of PDF card.pdf not found"});
}

TEST_F(OldRunCards, ASelectedTemplatePageThatIsMissingIsReportedForEachCardThatPlacesIt)
{
    make_card(50, 30, 1);
    s.m_pg_no = "1,3";
    s.m_pg_qty = "2";
    // The second selected page, page 3, goes on each card's second page.
    s.m_var = {text_row("A[$number]"), cells({"Next Page", "", "", "", "", "", "", "2"}), text_row("B[$number]")};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    EXPECT_EQ(page_words(out("card_variable.pdf")), (QStringList{"A1 TPL1", "B1", "A2 TPL1", "B2"}));
    EXPECT_EQ(error_lines(), (QStringList{"Card 1 : Page : 3 of PDF card.pdf not found",
                                          "Card 2 : Page : 3 of PDF card.pdf not found"}));
    EXPECT_EQ(progress->error_count.load(), 2);
    // Added pages the same way.
    s.m_pg_qty = "1";
    s.m_var = {cells({"Add Pages", "", "", "", "", "", "", "1-2"}), text_row("after")};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    EXPECT_EQ(page_words(out("card_variable.pdf")), (QStringList{"TPL1", "TPL1", "after"}));
    EXPECT_EQ(error_lines(), QStringList{"Card 1 : Page : 3 of PDF card.pdf not found"});
    // A card size taken from a page that is not there stops the run before
    // any card, and no line names a card.
    s.m_pg_no = "3";
    s.m_var = {text_row("A[$number]")};
    ASSERT_EQ(run_old(), JobStatus::Error);
    EXPECT_EQ(message(), QStringLiteral("Page 3 of card.pdf not found"));
    EXPECT_EQ(error_lines(), QStringList{});
}

TEST_F(OldRunCards, OnlyListedPagesGetTheirFieldsWhenEachRecordHasItsPage)
{
    make_card(50, 30, 5);
    s.m_use_as_template = false;
    s.m_pg_no = "1,3,5";
    s.m_number_selected = true;
    s.m_var = {text_row("N[$number]")};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    EXPECT_EQ(page_words(out("card_variable.pdf")),
              (QStringList{"N1 TPL1", "TPL2", "N2 TPL3", "TPL4", "N3 TPL5"}));
}

TEST_F(OldRunCards, APlainJobRendersAsTheCurrentRunRendersIt)
{
    make_card(80, 50);
    data({"name", "code"}, {"Ann\t12345", "Bob\t67890"});
    s.data_file = out("names.txt");
    s.m_pg_qty = "2";
    s.m_var = {cells({"Text", "5", "40", "L", "0", "", "", "Dear [name]", kFontCell, "12", kBlack}),
               cells({"Rectangle", "5", "5", "LB", "0", "20", "10", "", "", "10,0", "0 1 0 0,None,0,100,100,0"}),
               cells({"Code 128", "30", "5", "LB", "0", "40", "12", "[code]", kFontCell, "10,0,4",
                      "None,0 0 0 1,.25,100,100,0"}),
               cells({"Circle", "70", "40", "LB", "0", "6", "6", "", "", "10", kBlack})};
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    const QString earlier_file = home.file("earlier.pdf");
    ASSERT_TRUE(QFile::rename(out("card_names_variable.pdf"), earlier_file));
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString current_file = out("card_names_variable.pdf");
    ASSERT_EQ(testsupport::page_count(earlier_file), 2);
    ASSERT_EQ(testsupport::page_count(current_file), 2);
    for (int p = 1; p <= 2; ++p) {
        const QImage a = testsupport::render_page(earlier_file, p, 100);
        const QImage b = testsupport::render_page(current_file, p, 100);
        EXPECT_EQ(testsupport::differing_pixels(a, b, 8), 0) << p;
    }
}

// Code 128 rows hold and print their texts as written, as in the current
// run; a Tamil text is the row's error line.
TEST_F(OldRunCards, Code128RowsHoldAndPrintAccentedTextsAsWritten)
{
    make_card(code128job::kCardW, code128job::kCardH);
    code128job::set_up(s, folder);
    ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
    ASSERT_EQ(outputs.size(), 1);
    code128job::expect_written(outputs[0]);
    EXPECT_EQ(error_lines(), QStringList{code128job::refusal_line()});
}

TEST_F(OldRunCards, RowMarksStandBesideEachRowOfCards)
{
    layout();
    s.m_pg_qty = "4";
    s.m_start = "BL";
    s.m_rm_width = s.m_rm_height = "3";
    s.m_rm_offset = "2";
    s.m_rm_align = "Design Bottom";
    const QString file = out("card_variable.pdf");
    for (const char* kind : {"Rectangle", "Circle", "Cross Hair"}) {
        SCOPED_TRACE(kind);
        s.m_reg_mark = kind;
        ASSERT_EQ(run_old(), JobStatus::End) << message().toStdString();
        const QImage page = testsupport::render_page(file, 1, 144);
        const double h = 80 * kMm;
        // Left of each row, 2 mm away, 3 mm wide, at the bottom of the row.
        for (int r = 1; r <= 2; ++r) {
            const QRectF cell = cell_rect(1, r);
            EXPECT_TRUE(dark_in(page, h, cell.left() - 5 * kMm, cell.top() - 1.5 * kMm, cell.left() - 2 * kMm,
                                cell.top() + 1.5 * kMm, 144))
                << r;
        }
        EXPECT_TRUE(testsupport::qpdf_check(file));
    }
}
