// "Next Page" and "Add Pages" rows, the field types without a renderer and
// unbalanced clip rows.

#include "run_fixture.h"
#include "support/fixture_pdfs.h"
#include "support/shape_pdfs.h"

using namespace runtest;
using vd::run::JobStatus;

// With three template pages, one copy runs A on page 1, B on page 2, nothing but the template on
// page 3, and then the third "Next Page" row wraps round to page 1 for C. That makes four output
// pages a copy and eight for the two copies. The page position must not carry over from one copy
// to the next, or the second copy would not open on TPL1.
TEST_F(RunTest, NextPageStepsThroughTheTemplatePagesAndStartsAgain)
{
    make_card(50, 30, 3);
    s.m_pg_no = QStringLiteral("All");
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {text_row("A"), row("Next Page"), text_row("B"), row("Next Page"), row("Next Page"),
               text_row("C")};
    ASSERT_EQ(run_job(), JobStatus::End);
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    // Every copy starts again on the first template page.
    EXPECT_EQ(page_words(file), QStringList({"A TPL1", "B TPL2", "TPL3", "C TPL1", "A TPL1", "B TPL2",
                                             "TPL3", "C TPL1"}));
}

// A number in the row's text picks the template page instead of the following one. With three
// pages, 3 is taken as it is, while 9, 0 and -4 fall back to the first page without failing the
// run. The card's own first page comes before the row is reached, so TPL1 always leads and X lands
// on the second page.
TEST_F(RunTest, NextPageWithAPageNumberAndOutOfRangeNumbers)
{
    make_card(50, 30, 3);
    s.m_pg_no = QStringLiteral("All");
    for (const auto& [text, shown] : std::vector<std::pair<QString, QString>>{
             {"3", "TPL3"}, {"9", "TPL1"}, {"0", "TPL1"}, {"-4", "TPL1"}}) {
        s.m_var = {row("Next Page", text), text_row("X")};
        ASSERT_EQ(run_job(), JobStatus::End) << text.toStdString();
        EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), QStringList({"TPL1", shown + " X"}))
            << text.toStdString();
    }
}

// The two template pages differ in both width and height, so a page begun with the size of the
// card's first page would fail the second check.
TEST_F(RunTest, NextPageSizesItsPageAfterTheTemplatePage)
{
    ASSERT_TRUE(make_template(tpl, {QSizeF(100, 50), QSizeF(200, 80)}));
    s.m_pg_no = QStringLiteral("All");
    s.m_var = {row("Next Page")};
    ASSERT_EQ(run_job(), JobStatus::End);
    const QString file = out(QStringLiteral("card_variable.pdf"));
    EXPECT_EQ(page_size(file, 1), QSizeF(100, 50));
    EXPECT_EQ(page_size(file, 2), QSizeF(200, 80));
}

TEST_F(RunTest, ARepeatedNextPageRowBeginsOnePagePerDrawing)
{
    make_card(50, 30, 2);
    s.m_pg_no = QStringLiteral("All");
    // "+2" repeats the row, which gives three drawings in all. Each begins a page after the card's
    // own TPL1: page 2, then page 1 again because the template has only two pages, then page 2, so
    // four pages come out.
    s.m_var = {row("Next Page", QString(), "+2")};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), QStringList({"TPL1", "TPL2", "TPL1", "TPL2"}));
}

// The inserted pages follow the card's own page, and a later row draws on the last of them, which
// is why Z stands only with TPL3. "L" and "last" both mean the template's last page, and a single
// number is a range of one page.
TEST_F(RunTest, AddPagesInsertsTheRangeOfTemplatePages)
{
    make_card(50, 30, 3);
    s.m_pg_no = QStringLiteral("All");
    for (const auto& [text, pages] : std::vector<std::pair<QString, QStringList>>{
             {"2-3", {"TPL1", "TPL2", "TPL3 Z"}},
             {"2-L", {"TPL1", "TPL2", "TPL3 Z"}},
             {"2-last", {"TPL1", "TPL2", "TPL3 Z"}},
             {"3", {"TPL1", "TPL3 Z"}}}) {
        s.m_var = {row("Add Pages", text), text_row("Z")};
        ASSERT_EQ(run_job(), JobStatus::End) << text.toStdString();
        EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), pages) << text.toStdString();
        EXPECT_TRUE(error_lines().isEmpty()) << text.toStdString();
    }
}

TEST_F(RunTest, AddPagesBeyondTheTemplatePagesWritesErrorLines)
{
    make_card(50, 30, 3);
    // Each of the three template pages is now a card of its own. Every card has its own page plus
    // two blank ones for the range 2-3, so 3 x 3 = 9 pages are written and 3 x 2 = 6 lines are
    // reported, in card order.
    s.m_use_as_template = false;
    s.m_pg_no = QStringLiteral("All");
    s.m_var = {row("Add Pages", "2-3")};
    ASSERT_EQ(run_job(), JobStatus::End);
    // Page-per-card mode has no template pages list: every page of the range
    // is begun blank and reported.
    const QStringList lines = error_lines();
    // This has to be an ASSERT, since lines[5] is read below and a shorter list would be indexed
    // past its end.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Card 1 : Page : 2 of PDF card.pdf not found"));
    EXPECT_EQ(lines[5], QStringLiteral("Card 3 : Page : 3 of PDF card.pdf not found"));
    EXPECT_EQ(progress->error_count.load(), 6);
    EXPECT_EQ(testsupport::page_count(out(QStringLiteral("card_variable.pdf"))), 9);
}

TEST_F(RunTest, AddPagesOutsideTheTemplateBeginsNoPage)
{
    make_card(50, 30, 2);
    s.m_pg_no = QStringLiteral("All");
    // Of the six numbers only 1 and 2 exist in the template. Those two are inserted after the
    // card's own TPL1, while 0, 3, 4 and 5 give one error line each and no blank page, unlike in
    // page-per-card mode.
    s.m_var = {row("Add Pages", "0-5")};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), QStringList({"TPL1", "TPL1", "TPL2"}));
    EXPECT_EQ(error_lines(), QStringList({"Card 1 : Page : 0 of PDF card.pdf not found",
                                          "Card 1 : Page : 3 of PDF card.pdf not found",
                                          "Card 1 : Page : 4 of PDF card.pdf not found",
                                          "Card 1 : Page : 5 of PDF card.pdf not found"}));
}

// A layout run passes over "Add Pages" and still ends normally with its single sheet. This differs
// from a "Next Page" row, which is refused before the first card of a layout run.
TEST_F(RunTest, InsertedPagesAreIgnoredWithTheLayout)
{
    make_card(50, 30, 2);
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("100");
    s.m_sheety = QStringLiteral("100");
    s.m_orient = {0};
    s.m_pg_no = QStringLiteral("All");
    s.m_var = {row("Add Pages", "2")};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(testsupport::page_count(out(QStringLiteral("card_variable.pdf"))), 1);
}

TEST_F(RunTest, AFailingFieldWritesItsLinePerCardAndTheRunGoesOn)
{
    make_card();
    s.m_pg_qty = QStringLiteral("2");
    QStringList image = row("Image", "missing.png", "5");
    image[2] = QStringLiteral("5");
    image[5] = QStringLiteral("10");
    image[6] = QStringLiteral("10");
    // An unknown type (a blank after the name) draws nothing and reports nothing.
    s.m_var = {text_row("A"), image, row("Text "), text_row("B")};
    ASSERT_EQ(run_job(), JobStatus::End);
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable.pdf"))), QStringList({"A B TPL1", "A B TPL1"}));
    const QStringList lines = error_lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Card 1 Line 2 : "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Card 2 Line 2 : "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("missing.png"))) << lines[0].toStdString();
    EXPECT_EQ(progress->error_count.load(), 2);
}

// Three copies at two per file give a full first file and a second one with a single page.
// "logo.pdf(2)" asks for page 2 of the placed file, so TPL2 can only come from there: the card's
// template has one page and shows TPL1. The word is expected twice a page, once from the card's
// field and once from the header.
TEST_F(RunTest, PlacedPdfPagesAreImportedOnceAndPlacedInEveryFile)
{
    make_card(80, 40);
    ASSERT_TRUE(make_template(out(QStringLiteral("logo.pdf")), {QSizeF(40, 20), QSizeF(60, 30)}));
    s.m_pg_qty = QStringLiteral("3");
    s.m_qty_per_file = QStringLiteral("2");
    QStringList placed = row("PDF Function", "logo.pdf(2)", "30");
    placed[2] = QStringLiteral("10");
    placed[5] = QStringLiteral("20");
    s.m_sheetx = QStringLiteral("80");
    s.m_sheety = QStringLiteral("40");
    s.m_var = {placed, row("h_pdf function", "logo.pdf(2)")};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
    // The placed page (its word TPL2) stands on every card and as the
    // header of every page, also in the second file of the split.
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable_1.pdf"))),
              QStringList({"TPL1 TPL2 TPL2", "TPL1 TPL2 TPL2"}));
    EXPECT_EQ(page_words(out(QStringLiteral("card_variable_2.pdf"))), QStringList({"TPL1 TPL2 TPL2"}));
}

TEST_F(RunTest, BarcodesAreDrawnOnTheCard)
{
    make_card(60, 60);
    QStringList qr = row("QR Code", "[$number]", "10");
    qr[2] = QStringLiteral("10");
    qr[5] = QStringLiteral("30");
    qr[6] = QStringLiteral("30");
    qr[10] = QStringLiteral("0 0 0 1");
    s.m_var = {qr};
    ASSERT_EQ(run_job(), JobStatus::End);
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
    // A QR code leaves no words to read back, so the page is rendered and searched for dark pixels
    // instead.
    const QImage img = testsupport::render_page(file, 1, 144);
    EXPECT_TRUE(dark_in(img, 60 * kMm, 12 * kMm, 12 * kMm, 48 * kMm, 48 * kMm));
}

TEST_F(RunTest, UnpairedClipRowsKeepTheCardInItsPlace)
{
    make_card();
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("200");
    s.m_sheety = QStringLiteral("100");
    s.m_marginl = QStringLiteral("20");
    s.m_marginb = QStringLiteral("20");
    s.m_orient = {0};
    // The End Clip row has nothing to close and the Start Clip row is never closed. In PDF a clip
    // is undone by restoring a saved graphics state, so an unmatched restore could also drop the
    // shift that puts the card at its margins. P is at 5 mm on a card whose left margin is 20 mm,
    // so its left edge must stay near 25 mm.
    s.m_var = {row("End Clip"), row("Start Clip"), text_row("P", "5", "5")};
    ASSERT_EQ(run_job(), JobStatus::End);
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    bool found = false;
    for (const Word& w : words(file, 1))
        if (w.text == QLatin1String("P")) {
            found = true;
            EXPECT_NEAR(w.box.left() / kMm, 25, 0.6);
        }
    // Without this check a page that lost the word altogether would pass, because the position is
    // tested only when P is met.
    EXPECT_TRUE(found);
}

// A template page and placed pages whose crop box reaches outside the media
// box are taken as readers show them, the part the two boxes share: the
// card has that size, and the run's output renders as the same run's with
// pages that have that part as their media box; on the run's thread and on
// the engines that draw cards ahead from the template as the run shares it.
TEST_F(RunTest, TemplateAndPlacedPagesAreWhatTheirCropBoxShowsInsideTheMediaBox)
{
    using testsupport::CropShape;
    QStringList placed = pdf_row("PDF", "logo.pdf(1)");
    placed[1] = placed[2] = QStringLiteral("10");
    QStringList function = pdf_row("PDF Function", "logo.pdf(1)");
    function[1] = QStringLiteral("30");
    function[2] = QStringLiteral("20");
    s.m_var = {placed, function};
    s.m_pg_qty = QStringLiteral("6");
    const QString file = out(QStringLiteral("card_variable.pdf"));
    for (CropShape shape : {CropShape::PartlyOut, CropShape::LargerAsymmetric}) {
        SCOPED_TRACE(testsupport::crop_shape_name(shape));
        // The side of the square that the crop box and the media box share, which both the
        // template card and the output page must take as their size.
        const double side = shape == CropShape::PartlyOut ? 150 : 200;
        for (int workers : {1, 4}) {
            SCOPED_TRACE(workers);
            s.workers = workers;
            std::vector<QImage> looks[2];
            // The first pass uses the page with the overreaching crop box and the second its twin,
            // whose media box is already the shared part. The flag also serves as the index into
            // looks, 0 for the first and 1 for the twin.
            for (bool twin : {false, true}) {
                const QByteArray page = testsupport::crop_pdf(shape, 1, twin);
                // The same bytes serve as template and as placed file, so one run covers both ways
                // a page is taken in.
                ASSERT_TRUE(testsupport::write_file(tpl, page));
                ASSERT_TRUE(testsupport::write_file(out(QStringLiteral("logo.pdf")), page));
                ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
                EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
                // With several workers at least one card has to be drawn ahead, otherwise this
                // pass would only repeat what the single-worker pass has shown.
                if (workers > 1) EXPECT_GT(drawn_ahead, 0);
                ASSERT_TRUE(testsupport::qpdf_check(file));
                ASSERT_EQ(testsupport::page_count(file), 6);
                for (int p = 1; p <= 6; ++p) {
                    EXPECT_EQ(page_size(file, p), QSizeF(side, side));
                    // The pages are kept as images because the next run writes to the same output
                    // name.
                    looks[twin].push_back(testsupport::render_page(file, p, 72));
                }
            }
            for (size_t p = 0; p < 6; ++p)
                EXPECT_EQ(testsupport::differing_pixels(looks[0][p], looks[1][p]), 0) << "page " << p + 1;
        }
    }
}
