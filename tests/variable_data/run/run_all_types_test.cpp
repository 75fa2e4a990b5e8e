// A whole job whose field table holds every field type, over a data file of
// several records, laid out two-up on a sheet with cut marks and read back:
// the file is sound, the texts of each record are on its card, the barcodes
// decode to the record's data, the clips and pictures paint where they
// belong, and nothing lands in the error file. A second table of broken rows
// gives one error line per row while the run still completes.

#include "code128_job.h"
#include "run_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

#include "shared/dialogs.h"
#include "support/symbol_readers.h"
#include "variable_data/run/run_thread.h"

using namespace runtest;
using vd::run::JobStatus;

namespace {

// The warnings logged (by the PDF layer among others) while it lives, and
// the notes (info lines) when asked for.
QStringList* g_warnings = nullptr;
bool g_notes = false;
void keep_warning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (g_warnings && (type == QtWarningMsg || (g_notes && type == QtInfoMsg))) g_warnings->append(text);
}

struct WarningLog {
    explicit WarningLog(bool notes = false) : before(qInstallMessageHandler(keep_warning))
    {
        g_warnings = &lines;
        g_notes = notes;
    }
    ~WarningLog()
    {
        qInstallMessageHandler(before);
        g_warnings = nullptr;
    }
    QString text() const { return lines.join(QLatin1Char('\n')); }
    QStringList lines;
    QtMessageHandler before;
};

const QString kFont = QStringLiteral("DejaVu Sans");
const QString kFontCell = QStringLiteral("DejaVu Sans*Normal");
const QString kBlack = QStringLiteral("0 0 0 1,None,.25,100,100,0");
const QString kBars = QStringLiteral("None,0 0 0 1,.25,100,100,0");

// The card: 120 x 250 mm, two across a 290 x 290 mm sheet.
constexpr double kCardW = 120, kCardH = 250;
constexpr double kMarginL = 20, kMarginB = 20, kGutter = 10;
constexpr double kPrintInset = 5;  // the print area inside the sheet

QStringList cells(std::initializer_list<QString> list)
{
    QStringList r(list);
    while (r.size() < 12) r.append(QString());
    return r;
}

// The check digit of a run of EAN digits (weights 1 and 3 from the right-most
// digit being 3).
QString with_check(const QString& digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digits.at(digits.size() - 1 - i).digitValue();
        sum += (i % 2 == 0) ? 3 * d : d;
    }
    return digits + QString::number((10 - sum % 10) % 10);
}

struct Record {
    QString name, ean, upc, i25;
};

const std::vector<Record>& records()
{
    static const std::vector<Record> r{{"Alice", "400638133393", "01234567890", "12345678"},
                                       {"Bob", "590123412345", "03600029145", "87654321"},
                                       {"Carol", "978020137962", "04210000526", "10203040"},
                                       {"Dan", "501234567890", "07270000115", "99887766"}};
    return r;
}

// A barcode row and where its symbol lies on the card (mm).
struct Symbol {
    QString type;
    QString text;       // cell text
    QString width, height;
    double x, y;        // lower left corner on the card
    QString expected(const Record& r) const
    {
        if (type == u"EAN 13") return with_check(r.ean);
        if (type == u"UPC A") return with_check(QStringLiteral("0") + r.upc);
        if (type == u"Code i25") return r.i25;
        if (type == u"Code 128") return r.name + QStringLiteral("-128");
        if (type == u"Code 39") return r.name.toUpper() + QStringLiteral("-39");
        if (type == u"QR Code") return QStringLiteral("QR ") + r.name;
        if (type == u"Data Matrix") return QStringLiteral("DM") + r.name;
        return {};
    }
};

const std::vector<Symbol>& symbols()
{
    static const std::vector<Symbol> s{
        {"Code 128", "[name]-128", "45", "12", 12, 12},
        {"EAN 13", "[ean]", "40", "15", 12, 34},
        {"UPC A", "[upc]", "40", "15", 12, 56},
        {"Code 39", "[name]-39", "45", "12", 12, 78},
        {"Code i25", "[i25]", "40", "12", 62, 12},
        {"QR Code", "QR [name]", "18", "3", 62, 32},
        {"Data Matrix", "DM[name]", "18", "0", 85, 32},
        {"PDF 417", "P417 [name]", "40", "2", 62, 60},
    };
    return s;
}

// Every field type of the table, in one card's rows (mm from the card's
// lower left corner). "Next Page" is left to the page-per-card run.
std::vector<QStringList> all_type_rows()
{
    std::vector<QStringList> v;
    v.push_back(cells({"Variable", "$greet", "", "", "", "", "", "Hi[name]"}));
    v.push_back(cells({"Text", "5", "240", "L", "0", "", "", "T1[name] [$greet]", kFont, "8", kBlack}));
    v.push_back(cells({"Text Kern", "5", "234", "L", "0", "3", "", "K2[name]", kFont, "8", kBlack}));
    v.push_back(cells({"Text Fit", "5", "228", "L", "0", "50", "", "F3[name]", kFont, "8", kBlack}));
    v.push_back(cells({"Text Swing", "5", "222", "L", "0", "", "0,0", "W4[name]", kFontCell, "8", kBlack}));
    v.push_back(cells({"Text Split", "5", "216", "", "0", "", "40", "S5[name]", kFontCell, "8", kBlack}));
    v.push_back(cells({"Text Transform", "5", "210", "L", "0", "", "0.25,0,1", "R6[name]", kFontCell, "8", kBlack}));
    v.push_back(cells({"Text Circle", "95", "225", "C", "0", "12", "C,0", "CIRCLE[name]", kFont, "7", kBlack}));
    v.push_back(cells({"Text Vertical", "112", "245", "LT", "", "4", "4", "VE|RT", kFontCell, "7", kBlack}));
    v.push_back(cells({"Text Para", "5", "200", "LT", "0", "60", "", "P7[name]|Second line", kFontCell, "8,L", kBlack}));
    v.push_back(cells({"Text Random", "70", "180", "LB", "0,2x3", "30", "15", "ABCDEF", kFontCell, "8", kBlack}));
    v.push_back(cells({"Text Repeat", "5", "170", "L", "0", "40", "2", "RP", kFontCell, "6", kBlack}));
    v.push_back(cells({"Text Fill", "60", "162", "LB", "0", "40", "8", "FL", kFontCell, "6,2", kBlack}));
    v.push_back(cells({"OPA", "10", "150", "", "", "8", "3"}));
    v.push_back(cells({"L MARK", "40", "148", "", "", "8", "1"}));
    v.push_back(cells({"TOYO", "70", "150", "", "", "5", "1"}));
    // A clip made of a shape: only its inside of the rectangle is painted.
    v.push_back(cells({"Start Clip"}));
    v.push_back(cells({"Clip", "10", "125", "LB", "0", "20", "10", "", "", "R"}));
    v.push_back(cells({"Set Clip"}));
    v.push_back(cells({"Rectangle", "5", "120", "LB", "0", "40", "20", "", "", "10,0", kBlack}));
    v.push_back(cells({"End Clip"}));
    // A clip made of text.
    v.push_back(cells({"Start Clip"}));
    v.push_back(cells({"Text Clip", "60", "122", "Left", "0", "", "", "II", kFontCell, "60"}));
    v.push_back(cells({"Rectangle", "55", "118", "LB", "0", "60", "25", "", "", "10,0", kBlack}));
    v.push_back(cells({"End Clip"}));
    v.push_back(cells({"Image", "5", "97", "LB", "0", "15", "15", "logo.png", "N", "0", "None,None,0,100,100,0"}));
    v.push_back(cells({"PDF", "25", "97", "LB", "0", "30", "15", "src.pdf"}));
    v.push_back(cells({"PDF Function", "60", "97", "LB", "0", "30", "15", "src.pdf(1)"}));
    for (const Symbol& b : symbols())
        v.push_back(cells({b.type, QString::number(b.x), QString::number(b.y), "LB", "0", b.width, b.height, b.text,
                           kFontCell, "10,0,4", kBars}));
    v.push_back(cells({"Line", "104", "85", "L", "0", "12", "", "", "", "10", "None,0 0 0 1,1,100,100,0"}));
    v.push_back(cells({"Rectangle", "104", "65", "LB", "0", "12", "10", "", "", "10,0", kBlack}));
    v.push_back(cells({"Circle", "104", "45", "LB", "0", "12", "10", "", "", "10", kBlack}));
    v.push_back(cells({"Tick", "104", "25", "LB", "0", "10", "8", "R", "", "10,0", kBlack}));
    // The registration squares of the sheet, once per sheet in its own
    // coordinates.
    v.push_back(cells({"h_VERTEX", "3", "3", "", "", "5", "2", "2x2", "", "R", "0 0 0 1,0 0 0 0"}));
    // Inserted pages have no place on a sheet of cards: passed over.
    v.push_back(cells({"Add Pages", "", "", "", "", "", "", "1"}));
    return v;
}

class AllTypes : public RunTest {
protected:
    // Runs the job and keeps the warnings the PDF layer logged meanwhile.
    JobStatus run_job_logged(QString& warnings)
    {
        WarningLog log;
        const JobStatus status = run_job();
        warnings = log.text();
        return status;
    }

    void SetUp() override
    {
        RunTest::SetUp();
        make_card(kCardW, kCardH, 2);
        // A picture and a one-page PDF beside the template.
        QImage logo(60, 60, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        ASSERT_TRUE(logo.save(folder + QStringLiteral("/logo.png")));
        ASSERT_TRUE(make_template(folder + QStringLiteral("/src.pdf"), {QSizeF(200, 100)}));
        QStringList lines;
        for (const Record& r : records()) lines << r.name + '\t' + r.ean + '\t' + r.upc + '\t' + r.i25;
        data({"name", "ean", "upc", "i25"}, lines);
        s.data_file = folder + QStringLiteral("/list.txt");
        s.m_pg_qty = QString::number(records().size());
        s.m_var = all_type_rows();
    }

    void two_up()
    {
        s.m_layout = true;
        s.m_sheetx = QString::number(2 * kCardW + kGutter + 2 * kMarginL);
        s.m_sheety = QString::number(kCardH + 2 * kMarginB);
        s.m_printx = QString::number(2 * kCardW + kGutter + 2 * kMarginL - 2 * kPrintInset);
        s.m_printy = QString::number(kCardH + 2 * kMarginB - 2 * kPrintInset);
        s.m_marginl = QString::number(kMarginL);
        s.m_marginb = QString::number(kMarginB);
        s.m_gutterx = QString::number(kGutter);
        s.m_cardx = QString::number(kCardW);
        s.m_cardy = QString::number(kCardH);
        s.m_cols = QStringLiteral("2");
        s.m_rows = QStringLiteral("1");
        s.m_orient = {0, 0};
        s.m_start = QStringLiteral("TL");
        s.m_bleed = QStringLiteral("3");
        s.m_reg_mark = QStringLiteral("Cut Marks");
        s.m_rm_offset = QStringLiteral("2");
        s.m_rm_width = QStringLiteral("5");
        s.m_rm_height = QStringLiteral("5");
    }

    // A part of the rendered sheet, in mm on the card at column col.
    static QImage crop(const QImage& sheet, double dpi, double sheet_h, int col, double x0, double y0, double x1,
                       double y1)
    {
        const double cx = kMarginL + col * (kCardW + kGutter), cy = kMarginB;
        const double k = dpi / 25.4;
        const int left = int((cx + x0) * k), right = int((cx + x1) * k);
        const int top = int((sheet_h - (cy + y1)) * k), bottom = int((sheet_h - (cy + y0)) * k);
        // A quiet zone of white around the symbol helps the readers.
        const QImage part = sheet.copy(QRect(left, top, right - left, bottom - top));
        QImage framed(part.width() + 80, part.height() + 80, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).drawImage(40, 40, part);
        return framed;
    }
};

}  // namespace

TEST_F(AllTypes, TwoUpSheetsCarryEveryRecordWithAllFieldTypes)
{
    two_up();
    QString warnings;
    const JobStatus status = run_job_logged(warnings);
    ASSERT_EQ(status, JobStatus::End) << progress->message().toStdString();
    // No drawing call of the run is refused by the PDF layer.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
    EXPECT_EQ(progress->error_count.load(), 0);
    // Four cards two to a sheet.
    ASSERT_EQ(testsupport::page_count(file), 2);
    const double sheet_w = 2 * kCardW + kGutter + 2 * kMarginL, sheet_h = kCardH + 2 * kMarginB;
    EXPECT_NEAR(page_size(file, 1).width(), sheet_w * kMm, 0.05);
    EXPECT_NEAR(page_size(file, 1).height(), sheet_h * kMm, 0.05);

    constexpr double dpi = 300;
    for (int sheet = 1; sheet <= 2; ++sheet) {
        const QImage img = testsupport::render_page(file, sheet, dpi);
        ASSERT_FALSE(img.isNull());
        // The registration squares at the corners of the print area.
        const double mark = kPrintInset + 2 + 2.5;  // inset, white, half the square
        for (const auto& [x, y] : std::vector<std::pair<double, double>>{
                 {mark, mark}, {sheet_w - mark, mark}, {mark, sheet_h - mark}, {sheet_w - mark, sheet_h - mark}})
            EXPECT_TRUE(dark_at(img, sheet_h * kMm, x * kMm, y * kMm, dpi)) << x << ", " << y;
        EXPECT_FALSE(dark_at(img, sheet_h * kMm, (kPrintInset + 1) * kMm, (kPrintInset + 1) * kMm, dpi));
        const std::vector<Word> all = words(file, sheet);
        for (int col = 0; col < 2; ++col) {
            const Record& r = records()[size_t((sheet - 1) * 2 + col)];
            SCOPED_TRACE(r.name.toStdString());
            const double left = (kMarginL + col * (kCardW + kGutter)) * kMm, right = left + kCardW * kMm;
            QSet<QString> on_card;
            for (const Word& w : all)
                if (w.centre().x() > left && w.centre().x() < right) on_card.insert(w.text);
            // The texts of the record on its own card.
            for (const QString& t : {QStringLiteral("T1") + r.name, QStringLiteral("Hi") + r.name,
                                     QStringLiteral("W4") + r.name, QStringLiteral("S5") + r.name,
                                     QStringLiteral("P7") + r.name, QStringLiteral("TPL1")})
                EXPECT_TRUE(on_card.contains(t)) << t.toStdString();
            // Texts set glyph by glyph (spaced, fitted, transformed, on a
            // circle) are read back as letters from left to right.
            const double ox = kMarginL + col * (kCardW + kGutter), oy = kMarginB;
            auto text_in = [&](double x0, double y0, double x1, double y1) {
                std::vector<Word> in;
                for (const Word& w : all) {
                    const double x = w.centre().x() / kMm - ox, y = w.centre().y() / kMm - oy;
                    if (x > x0 && x < x1 && y > y0 && y < y1) in.push_back(w);
                }
                std::sort(in.begin(), in.end(), [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
                QString t;
                for (const Word& w : in) t += w.text;
                return t;
            };
            EXPECT_EQ(text_in(0, 232, 70, 237), QStringLiteral("K2") + r.name);
            EXPECT_EQ(text_in(0, 226, 70, 231), QStringLiteral("F3") + r.name);
            EXPECT_EQ(text_in(0, 208, 70, 214), QStringLiteral("R6") + r.name);
            EXPECT_EQ(text_in(75, 215, 110, 245), QStringLiteral("CIRCLE") + r.name);
            // The placed PDF page, twice (the field and the function).
            EXPECT_GE(std::count_if(all.begin(), all.end(),
                                    [&](const Word& w) {
                                        return w.text == u"TPL1" && w.centre().x() > left &&
                                               w.centre().x() < right && w.centre().y() > 100 * kMm;
                                    }),
                      2);
            // The barcodes decode to the record's data.
            for (const Symbol& b : symbols()) {
                const QString want = b.expected(r);
                if (want.isEmpty()) continue;
                const double w = b.width.toDouble();
                const double h = (b.type == u"QR Code" || b.type == u"Data Matrix") ? w : b.height.toDouble();
                const QImage part = crop(img, dpi, sheet_h, col, b.x - 3, b.y - 5, b.x + w + 3, b.y + h + 1);
                const QString png = home.path() + QStringLiteral("/symbol.png");
                const QString got = b.type == u"Data Matrix" ? testsupport::dmtx_decode(part, png)
                                                             : testsupport::zbar_decode(part, png);
                EXPECT_EQ(got, want) << b.type.toStdString();
            }
            // The PDF 417 symbol is painted (no reader for it here).
            const double cx = kMarginL + col * (kCardW + kGutter), cy = kMarginB;
            EXPECT_TRUE(dark_in(img, sheet_h * kMm, (cx + 62) * kMm, (cy + 60) * kMm, (cx + 100) * kMm,
                                (cy + 64) * kMm, dpi));
            // The picture.
            EXPECT_TRUE(dark_at(img, sheet_h * kMm, (cx + 12.5) * kMm, (cy + 104.5) * kMm, dpi));
            // The rectangle painted through the shape clip: inside the clip,
            // and nothing of it outside.
            EXPECT_TRUE(dark_at(img, sheet_h * kMm, (cx + 20) * kMm, (cy + 130) * kMm, dpi));
            EXPECT_FALSE(dark_at(img, sheet_h * kMm, (cx + 7) * kMm, (cy + 122) * kMm, dpi));
            EXPECT_FALSE(dark_at(img, sheet_h * kMm, (cx + 40) * kMm, (cy + 138) * kMm, dpi));
            // The rectangle painted through the text clip: not all of it.
            EXPECT_FALSE(dark_at(img, sheet_h * kMm, (cx + 112) * kMm, (cy + 140) * kMm, dpi));
            EXPECT_TRUE(dark_in(img, sheet_h * kMm, (cx + 60) * kMm, (cy + 122) * kMm, (cx + 80) * kMm,
                                (cy + 142) * kMm, dpi));
            // The shapes beside the barcodes.
            EXPECT_TRUE(dark_at(img, sheet_h * kMm, (cx + 110) * kMm, (cy + 70) * kMm, dpi));
            EXPECT_TRUE(dark_at(img, sheet_h * kMm, (cx + 110) * kMm, (cy + 50) * kMm, dpi));
            EXPECT_TRUE(dark_in(img, sheet_h * kMm, (cx + 104) * kMm, (cy + 25) * kMm, (cx + 114) * kMm,
                                (cy + 33) * kMm, dpi));
            // The cut marks stand outside the card, in line with its die
            // lines (the bleed inside).
            EXPECT_TRUE(dark_in(img, sheet_h * kMm, (cx - 8) * kMm, (cy + 2.5) * kMm, (cx - 3) * kMm,
                                (cy + 3.5) * kMm, dpi));
            EXPECT_FALSE(dark_in(img, sheet_h * kMm, (cx - 8) * kMm, (cy + 6) * kMm, (cx - 3) * kMm,
                                 (cy + 9) * kMm, dpi));
        }
    }
}

TEST_F(AllTypes, ANextPageRowIsRefusedOnASheetOfCards)
{
    two_up();
    s.m_var.push_back(cells({"Next Page"}));
    EXPECT_NE(run_job(), JobStatus::End);
    EXPECT_EQ(progress->message(), QStringLiteral("Next Page type not allowed in Layout Generation"));
}

TEST_F(AllTypes, PagePerCardRunWithNextPageAndAddPages)
{
    s.m_pg_no = QStringLiteral("All");
    s.m_var.pop_back();  // the "Add Pages" row of the sheet run
    s.m_var.push_back(cells({"Next Page"}));
    s.m_var.push_back(text_row(QStringLiteral("BACK[name]")));
    s.m_var.push_back(cells({"Add Pages", "", "", "", "", "", "", "1-2"}));
    // A clip opened before a page break ends with its page.
    s.m_var.insert(s.m_var.end() - 3, cells({"Start Clip"}));
    s.m_var.insert(s.m_var.end() - 1, cells({"End Clip"}));
    QString warnings;
    const JobStatus status = run_job_logged(warnings);
    ASSERT_EQ(status, JobStatus::End) << progress->message().toStdString();
    // Every graphic state the run restores was saved on the same page.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
    const QStringList pages = page_words(file);
    ASSERT_EQ(pages.size(), 4 * static_cast<qsizetype>(records().size()));
    for (size_t i = 0; i < records().size(); ++i) {
        const QString& name = records()[i].name;
        const qsizetype p = 4 * qsizetype(i);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("T1") + name)) << pages[p].toStdString();
        EXPECT_EQ(pages[p + 1], QStringLiteral("BACK") + name + QStringLiteral(" TPL2"));
        EXPECT_EQ(pages[p + 2], QStringLiteral("TPL1"));
        EXPECT_EQ(pages[p + 3], QStringLiteral("TPL2"));
    }
    // The barcodes of the first card read back on its page.
    const QImage img = testsupport::render_page(file, 1, 300);
    const QString png = home.path() + QStringLiteral("/page.png");
    const QImage part = img.copy(QRect(0, int((kCardH - 95) * 300 / 25.4), int(kCardW * 300 / 25.4 * 0.5),
                                       int(95 * 300 / 25.4)));
    const QString read = testsupport::zbar_decode(part, png);
    EXPECT_TRUE(read.contains(with_check(records()[0].ean))) << read.toStdString();
}

// Broken rows, one per kind of fault: each gives its own error line for the
// card, the others still draw and the run completes.
struct Broken {
    QStringList row;
    const char* message;  // part of the error line
};

TEST_F(AllTypes, BrokenRowsGiveOneErrorLineEachAndTheRunCompletes)
{
    ASSERT_TRUE(testsupport::write_file(folder + QStringLiteral("/bad.png"), "not a picture at all"));
    const std::vector<Broken> broken{
        {cells({"Text", "5", "240", "L", "0", "", "", "T[name]", kFont, "abc", kBlack}), "font size \"abc\""},
        {cells({"Text Kern", "5", "234", "L", "0", "1", "", "K", kFont, "0", kBlack}), "font size \"0\""},
        {cells({"Text Fit", "5", "228", "L", "0", "50", "", "F", kFont, "x9", kBlack}), "font size \"x9\""},
        {cells({"Text Circle", "60", "200", "C", "0", "12", "C,0", "CIRC", kFont, "-4", kBlack}), "font size \"-4\""},
        {cells({"Text Vertical", "100", "240", "LT", "", "4", "4", "V", kFontCell, "8", "S-NoV,None,0,100,100,0"}),
         "Spot colour NoV not found"},
        {cells({"Text Split", "5", "216", "", "0", "", "40", "S", kFontCell, "8", "S-NoS,None,0,100,100,0"}),
         "Spot colour NoS not found"},
        {cells({"Text Swing", "5", "222", "L", "0", "", "0,0", "W", kFontCell, "8", "S-NoW,None,0,100,100,0"}),
         "Spot colour NoW not found"},
        {cells({"Text Random", "70", "180", "LB", "0,2x3", "30", "15", "ABCDEFG", kFontCell, "8", kBlack}),
         "Text length exceeds 6"},
        {cells({"Text Para", "5", "200", "LT", "0", "60", "", "P", kFontCell, "8,L", "S-NoP,None,0,100,100,0"}),
         "Spot colour NoP not found"},
        {cells({"Image", "5", "97", "LB", "0", "15", "15", "missing.png", "N", "0", ""}), "Image missing.png not found"},
        {cells({"Image", "5", "97", "LB", "0", "15", "15", "bad.png", "N", "0", ""}), "Image bad.png cannot be read"},
        {cells({"PDF", "25", "97", "LB", "0", "30", "15", "missing.pdf"}), "PDF missing"},
        {cells({"EAN 13", "12", "34", "LB", "0", "40", "15", "4006381333932", kFontCell, "10,0,4", kBars}), ""},
        {cells({"UPC A", "12", "56", "LB", "0", "40", "15", "ABC", kFontCell, "10,0,4", kBars}), ""},
        {cells({"Code i25", "62", "12", "LB", "0", "40", "12", "12AB", kFontCell, "10,0,4", kBars}), ""},
        {cells({"QR Code", "62", "32", "LB", "0", "18", "3", "Q", kFontCell, "10,0,4", "None,S-NoQ,.25,100,100,0"}),
         "Spot colour NoQ not found"},
        {cells({"Line", "104", "85", "L", "0", "12", "", "", "", "10", "None,S-NoL,1,100,100,0"}),
         "Spot colour NoL not found"},
        {cells({"Rectangle", "104", "65", "LB", "0", "12", "10", "", "", "10,0", "S-NoR,None,.25,100,100,0"}),
         "Spot colour NoR not found"},
        {cells({"Circle", "104", "45", "LB", "0", "12", "10", "", "", "10", "S-NoC,None,.25,100,100,0"}),
         "Spot colour NoC not found"},
        {cells({"Tick", "104", "25", "LB", "0", "10", "8", "R", "", "10,0", "None,S-NoT,.25,100,100,0"}),
         "Spot colour NoT not found"},
    };
    s.m_var.clear();
    for (const Broken& b : broken) s.m_var.push_back(b.row);
    // A sound row after the broken ones still draws.
    s.m_var.push_back(text_row(QStringLiteral("OK[name]"), "5", "5"));
    s.m_pg_qty = QStringLiteral("1");
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    EXPECT_TRUE(page_words(file).value(0).contains(QStringLiteral("OKAlice")));
    const QStringList lines = error_lines();
    EXPECT_EQ(lines.size(), static_cast<qsizetype>(broken.size())) << lines.join('\n').toStdString();
    EXPECT_EQ(progress->error_count.load(), static_cast<int>(broken.size()));
    for (size_t i = 0; i < broken.size(); ++i) {
        const QString type = broken[i].row[0];
        const QString message = QString::fromUtf8(broken[i].message);
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(QStringLiteral("Card 1")) && l.contains(message);
        });
        EXPECT_TRUE(found) << type.toStdString() << ": " << message.toStdString();
    }
}

// An "Add Pages" row whose range begins no page (numbers outside the
// template, a range running backwards) reports the pages, and the rows after
// it, a picture among them, still draw on the card's page: no row is drawn
// to no page and no false "Failed to import image" message comes up.
TEST_F(AllTypes, AddPagesBeginningNoPageLeavesTheCardOnItsPage)
{
    dialogs::ScriptedDialogs dialogs;
    s.m_pg_no = QStringLiteral("All");
    s.m_pg_qty = QStringLiteral("2");
    s.m_var = {text_row("A[name]"), cells({"Add Pages", "", "", "", "", "", "", "9"}),
               cells({"Add Pages", "", "", "", "", "", "", "2-1"}), text_row("B[name]", "5", "20"),
               cells({"Image", "5", "97", "LB", "0", "15", "15", "logo.png", "N", "0", "None,None,0,100,100,0"})};
    QString warnings;
    const JobStatus status = run_job_logged(warnings);
    ASSERT_EQ(status, JobStatus::End) << progress->message().toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('\n').toStdString();
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    EXPECT_EQ(page_words(file), QStringList({"AAlice BAlice TPL1", "ABob BBob TPL1"}));
    const QImage img = testsupport::render_page(file, 1, 144);
    EXPECT_TRUE(dark_at(img, kCardH * kMm, 12.5 * kMm, 104.5 * kMm));
    EXPECT_EQ(error_lines(), QStringList({"Card 1 : Page : 9 of PDF card.pdf not found",
                                          "Card 2 : Page : 9 of PDF card.pdf not found"}));
    EXPECT_EQ(progress->error_count.load(), 2);
}

// The barcodes of the cards to come are encoded and finished pages
// compressed on worker threads: the file is the same byte for byte whatever
// their number.
TEST_F(AllTypes, TheOutputIsTheSameByteForByteWithOneOrEightWorkers)
{
    two_up();
    QStringList lines;
    for (int i = 0; i < 3; ++i)
        for (const Record& r : records()) lines << r.name + QString::number(i) + '\t' + r.ean + '\t' + r.upc + '\t' + r.i25;
    data({"name", "ean", "upc", "i25"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    const QString file = out(QStringLiteral("card_list_variable.pdf"));
    QByteArray first;
    for (int workers : {1, 8, 2}) {
        SCOPED_TRACE(workers);
        s.workers = workers;
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        const QByteArray bytes = testsupport::read_file(file);
        ASSERT_FALSE(bytes.isEmpty());
        if (first.isEmpty()) {
            first = bytes;
            EXPECT_EQ(testsupport::page_count(file), 6);
        } else {
            EXPECT_TRUE(bytes == first) << "sizes " << bytes.size() << " and " << first.size();
        }
    }
}

// Every card is drawn on a thread of the run's pool from the start the run
// reaches it with, and placed in card order: whatever carries from card to
// card (the counter, the saved and moved page numbers, the random source
// with its seed, the sheets and their header rows, the output files of a
// split, the error lines written once) comes out of any number of threads
// exactly as out of the run's thread alone, byte for byte in every file.
class Workers : public AllTypes {
protected:
    // The fewest cards drawn ahead with two threads in the pool or more
    // (with one, none is drawn ahead). The counts are those of the run's
    // forecasts: the runs that count them draw ahead wherever the forecasts
    // allow, and one more run with every thread, timing its pace as the
    // program does (drawing in order where that is faster on a busy
    // machine), gives the same bytes. With timed, every run times its pace:
    // the counts are those of the forecasts and of the pace together.
    std::int64_t expect_same_for_any_threads(bool timed = false)
    {
        std::int64_t ahead = std::numeric_limits<std::int64_t>::max();
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        s.workers = 1;
        const std::vector<QByteArray> alone = run_bytes();
        EXPECT_GE(alone.size(), 2u);
        for (const QString& f : std::as_const(outputs)) {
            QString report;
            EXPECT_TRUE(testsupport::qpdf_check(f, &report)) << f.toStdString() << report.toStdString();
        }
        most_missed = most_headers_ahead = fewest_headers_on_pool = most_headers_here = most_ifs_here = most_cards_held = 0;
        most_headers_drawn = headers_drawn;
        EXPECT_EQ(headers_on_pool, 0);
        bool several = false;
        const bool was_timed = s.timed_pace;
        s.timed_pace = timed;
        for (int workers : {2, 3, 8, cores}) {
            SCOPED_TRACE(workers);
            s.workers = workers;
            const std::vector<QByteArray> files = run_bytes();
            most_headers_drawn = std::max(most_headers_drawn, headers_drawn);
            if (workers == 2) {
                // One thread in the pool compresses the pages: the cards
                // are drawn in order on the run's thread.
                EXPECT_EQ(drawn_ahead, 0);
                EXPECT_EQ(headers_on_pool, 0);
            } else {
                ahead = std::min(ahead, drawn_ahead);
                most_missed = std::max(most_missed, missed);
                most_headers_ahead = std::max(most_headers_ahead, headers_ahead);
                most_headers_here = std::max(most_headers_here, headers_ahead - headers_on_pool);
                fewest_headers_on_pool = several ? std::min(fewest_headers_on_pool, headers_on_pool) : headers_on_pool;
                most_ifs_here = std::max(most_ifs_here, ifs_here);
                most_cards_held = std::max(most_cards_held, cards_held);
                several = true;
            }
            expect_same_files(files, alone);
        }
        if (!timed) {
            SCOPED_TRACE("every thread, the pace timed");
            s.workers = 0;
            s.timed_pace = true;
            expect_same_files(run_bytes(), alone);
        }
        s.timed_pace = was_timed;
        return ahead;
    }
    static void expect_same_files(const std::vector<QByteArray>& files, const std::vector<QByteArray>& alone)
    {
        EXPECT_EQ(files.size(), alone.size());
        for (size_t i = 0; i < std::min(files.size(), alone.size()); ++i)
            EXPECT_TRUE(files[i] == alone[i]) << "file " << i << ": sizes " << files[i].size() << " and "
                                              << alone[i].size();
    }

    // The most cards drawn ahead from a start the run did not reach, the
    // most sheets whose header rows were drawn ahead to foresee them (and of
    // those, the most the run's thread drew), the most drawings of header
    // rows (one thread alone too), the fewest sheets whose header rows the
    // pool drew ahead, the most records whose Ifs the run's thread read to
    // foresee their cards and the most placed cards waiting to be freed on
    // the pool, with two threads in the pool or more, in the last
    // expect_same_for_any_threads.
    std::int64_t most_missed = 0, most_headers_ahead = 0, most_headers_here = 0, most_headers_drawn = 0,
                 fewest_headers_on_pool = 0, most_ifs_here = 0, most_cards_held = 0;

    // Twelve records, each twice.
    void records_twice()
    {
        QStringList lines;
        for (int i = 0; i < 3; ++i)
            for (const Record& r : records())
                lines << r.name + QString::number(i) + '\t' + r.ean + '\t' + r.upc + '\t' + r.i25 + "\t2";
        data({"name", "ean", "upc", "i25", "qty"}, lines);
        s.m_pg_qty = QString::number(lines.size());
        s.m_qty_field_name = QStringLiteral("qty");
        s.seed = 20240611;
    }

    // Rows whose texts read and change what carries from card to card.
    static std::vector<QStringList> state_rows()
    {
        return {
            cells({"Text", "5", "20", "L", "0", "", "", "C[$counter+1] N[$number] [$save][$+1]M[$number][$restore]",
                   kFont, "7", kBlack}),
            cells({"Text", "5", "14", "L", "0", "", "", "R@@randomr{1~1000} A@@randoma{5} U@@randomn{3~u} [$outfile] [$page]",
                   kFont, "6", kBlack}),
            cells({"Text", "5", "8", "L", "0", "", "", "colours [name]", kFont, "7", "Random,None,.25,100,100,0"}),
            cells({"Text", "60", "8", "L", "0", "", "", "odd [$card]", kFont, "7", kBlack, "[name]=Bob1"}),
            cells({"h_Text", "3", "3", "L", "0", "", "", "sheet [$page] [$counter]", kFont, "6", kBlack}),
            // A row that reports the same fault on every card: written once.
            cells({"Text", "5", "2", "L", "0", "", "", "x", QStringLiteral("No Such Font Family"), "6", kBlack}),
        };
    }
};

TEST_F(Workers, WhatACardLeavesOnItsPageReachesTheNextCardWithAnyNumberOfThreads)
{
    // A shape built to clip with and left unused on one record's cards: the
    // card after it (the record's second copy, beside it on the sheet)
    // paints its path along with its own first shape.
    two_up();
    s.m_reg_mark = QStringLiteral("None");  // cut marks would stroke the path at once
    records_twice();
    s.m_var = {text_row(QStringLiteral("T[name]")),
               cells({"Rectangle", "5", "120", "LB", "0", "40", "20", "", "", "10,0", kBlack}),
               cells({"Clip", "90", "5", "LB", "0", "10", "10", "", "", "R", "", "[name]=Bob1"})};
    // The cards of the other records leave nothing: drawn ahead.
    EXPECT_GE(expect_same_for_any_threads(), 16);
}

TEST_F(Workers, SheetsOfCardsWithStateAndSplitFilesComeOutTheSameWithAnyNumberOfThreads)
{
    two_up();
    records_twice();
    s.m_qty_per_file = QStringLiteral("5");
    for (const QStringList& r : state_rows()) s.m_var.push_back(r);
    expect_same_for_any_threads();
    // The counter went on from card to card and file to file.
    ASSERT_EQ(outputs.size(), 3);
    QStringList counters;
    for (const QString& f : std::as_const(outputs))
        for (int page = 1; page <= testsupport::page_count(f); ++page)
            for (const Word& w : words(f, page))
                if (w.text.startsWith(QLatin1Char('C')) && w.text.mid(1).toInt() > 0) counters << w.text;
    std::sort(counters.begin(), counters.end(), [](const QString& a, const QString& b) {
        return a.mid(1).toInt() < b.mid(1).toInt();
    });
    QStringList wanted;
    for (int i = 1; i <= 24; ++i) wanted << QStringLiteral("C") + QString::number(i);
    EXPECT_EQ(counters, wanted);
    EXPECT_EQ(error_lines().filter(QStringLiteral("No Such Font Family")).size(), 1) << error_lines().join('\n').toStdString();
}

TEST_F(Workers, CardsOfSeveralPagesWithStateComeOutTheSameWithAnyNumberOfThreads)
{
    s.m_pg_no = QStringLiteral("All");
    records_twice();
    s.m_var.pop_back();  // the "Add Pages" row of the sheet run
    for (const QStringList& r : state_rows()) s.m_var.push_back(r);
    s.m_var.push_back(cells({"Next Page"}));
    s.m_var.push_back(text_row(QStringLiteral("BACK[name] [$counter+1]")));
    s.m_var.push_back(cells({"Add Pages", "", "", "", "", "", "", "1-2"}));
    s.m_var.push_back(cells({"Add Pages", "", "", "", "", "", "", "7"}));
    expect_same_for_any_threads();
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(testsupport::page_count(outputs[0]), 24 * 4);
    EXPECT_EQ(error_lines().filter(QStringLiteral("Page : 7 of PDF card.pdf not found")).size(), 24);
}

TEST_F(Workers, CardsThatLeaveNothingToTheNextAreDrawnOnThePoolsThreads)
{
    two_up();
    records_twice();
    s.m_qty_field_name.clear();
    s.workers = 8;
    progress = std::make_shared<vd::run::RunProgress>();
    vd::run::ProductionRun job(s, progress);
    job.run();
    ASSERT_EQ(progress->job_status(), JobStatus::End) << progress->message().toStdString();
    // The first cards show what a card leaves; the others are drawn ahead.
    EXPECT_GE(job.cards_drawn_ahead(), 8);
    s.workers = 1;
    vd::run::ProductionRun alone(s, progress);
    alone.run();
    EXPECT_EQ(alone.cards_drawn_ahead(), 0);
}


// Cards whose start the run cannot tell from the card before: every card
// first on its sheet without a header row (a page a card, one card a sheet,
// a front and a back, a file a card), every card first on its sheet under
// a header row that moves the counter and draws random numbers, and cards
// that end in a state their record decides (a last row in a font of its
// own under an If, the fonts chosen by the record). Each is drawn ahead
// from the starts cards of its kind took of late, and the run places the
// drawing from the start it reaches: all but the first few cards are placed
// as drawn ahead, and the files are the same byte for byte with any number
// of threads.
TEST_F(Workers, CardsWhoseStartDependsOnTheCardBeforeAreDrawnAheadFromTheStartsCardsTook)
{
    const auto in_font = [](const QString& text, const QString& y, const QString& font, const QString& cond) {
        return cells({"Text", "5", y, "L", "0", "", "", text, font, "8", kBlack, cond});
    };
    const std::vector<QStringList> card{text_row(QStringLiteral("A[name]"), "5", "240"),
                                        text_row(QStringLiteral("B[name] [$number]"), "5", "230"),
                                        cells({"Code 128", "5", "200", "LB", "0", "40", "12", "[name]", kFontCell,
                                               "10,0,4", kBars}),
                                        cells({"QR Code", "60", "200", "LB", "0", "18", "3", "QR [name]", kFontCell,
                                               "10,0,4", kBars})};
    struct Shape {
        const char* name;
        std::function<void()> set;
    };
    const std::vector<Shape> shapes{
        {"a page a card", [] {}},
        {"one card a sheet", [this] {
             two_up();
             s.m_cols = QStringLiteral("1");
             s.m_orient = {0};
         }},
        {"a front and a back", [this] {
             s.m_pg_no = QStringLiteral("All");
             s.m_var.push_back(cells({"Next Page"}));
             s.m_var.push_back(text_row(QStringLiteral("BACK[name]"), "5", "240"));
         }},
        {"a file a card", [this] { s.m_qty_per_file = QStringLiteral("1"); }},
        {"one card a sheet under a header row that moves the counter", [this] {
             two_up();
             s.m_cols = QStringLiteral("1");
             s.m_orient = {0};
             s.seed = 20240611;
             s.m_var.push_back(cells({"h_Text", "3", "3", "L", "0", "", "", "sheet [$counter+1] R@@randomr{1~1000}",
                                      kFont, "6", kBlack}));
             s.m_var.push_back(text_row(QStringLiteral("C[$counter] R@@randomr{1~1000}"), "5", "220"));
         }},
        {"a last row in its own font under an If", [this, in_font] {
             two_up();
             s.m_var.push_back(in_font("VIP[name]", "220", "DejaVu Serif", "[vip]=Y"));
         }},
        {"fonts chosen by the record", [this, in_font] {
             two_up();
             const QString fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
             for (int style = 1; style <= 3; ++style)
                 s.m_var.push_back(in_font("F[name]", "210", fonts[style - 1], QStringLiteral("[style]=%1").arg(style)));
         }},
    };
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("N%1\t%2\t%3").arg(i).arg((i * 7) % 3 == 0 ? "Y" : "N").arg((i * 5) % 7 % 3 + 1);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const vd::run::RunSettings base = s;
        data({"name", "vip", "style"}, lines);
        s.m_pg_qty = QString::number(lines.size());
        s.m_var = card;
        shape.set();
        EXPECT_GE(expect_same_for_any_threads(), lines.size() - 8);
        EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
        s = base;
    }
}

// A header row that draws a number in a random colour draws a colour for
// each of the number's digits: how many numbers a sheet's header rows draw
// changes from sheet to sheet. The run foresees what the header rows of the
// sheets ahead leave by drawing them on the pool, one sheet after the
// other, each card (each first on its sheet) drawn from the random source
// its sheet's header leaves once that is drawn: every card is drawn ahead
// from the very start the run reaches it with, however many numbers its
// sheet's header drew; with the page and the counter beside the number,
// over cards whose fonts the record chooses, and under an If on the record
// (which the header pass does not read), too. The drawing made to
// foresee a sheet is the one placed on it: each sheet's header rows are
// drawn once. The files are the same byte for byte with any number of
// threads, over a long run too, where the pool is never without a card to
// draw and what else the run hands it still goes as the run does.
TEST_F(Workers, HeaderRowsDrawingRandomNumbersInRandomColoursAreForeseen)
{
    const QString random = QStringLiteral("Random,None,.25,100,100,0");
    struct Shape {
        const char* name;
        QString header;
        bool fonts;  // the card's last rows in a font the record chooses
        QString cond;  // the header row's If (the header pass reads none)
        int records = 150;
    };
    const std::vector<Shape> shapes{
        {"a number in a random colour", QStringLiteral("@@randomr{1~99}"), false, QString()},
        {"the page, a number in a random colour and the counter, fonts by the record",
         QStringLiteral("S[$page] @@randomr{1~99} [$counter+1]"), true, QString()},
        {"the page and a number in a random colour under an If on the record", QStringLiteral("S[$page] @@randomr{1~999}"),
         false, QStringLiteral("[style]=1")},
        {"the page, a number in a random colour and the counter, fonts by the record, a long run",
         QStringLiteral("S[$page] @@randomr{1~99} [$counter+1]"), true, QString(), 4400},
    };
    const QString fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        QStringList lines;
        for (int i = 0; i < shape.records; ++i) lines << QStringLiteral("N%1\t%2").arg(i).arg((i * 5) % 7 % 3 + 1);
        two_up();
        s.m_cols = QStringLiteral("1");
        s.m_orient = {0};
        s.seed = 20240611;
        data({"name", "style"}, lines);
        s.m_pg_qty = QString::number(lines.size());
        s.m_var = {cells({"h_Text", "3", "3", "L", "0", "", "", shape.header, kFont, "6", random, shape.cond}),
                   text_row(QStringLiteral("A[name]"), "5", "240")};
        if (shape.fonts)
            for (int style = 1; style <= 3; ++style)
                s.m_var.push_back(cells({"Text", "5", "210", "L", "0", "", "", "F[name]", fonts[style - 1], "8", kBlack,
                                         QStringLiteral("[style]=%1").arg(style)}));
        EXPECT_GE(expect_same_for_any_threads(), lines.size() - 8);
        EXPECT_LE(most_missed, 2);
        EXPECT_GE(most_headers_drawn, lines.size());
        EXPECT_LE(most_headers_drawn, lines.size() + 8);
        EXPECT_GE(fewest_headers_on_pool, lines.size() * 9 / 10);
        // The pool always has a card handed in later that comes sooner than
        // work queued before it (each waits for its sheet's header rows):
        // what the run hands it beside the cards, the Ifs of the records
        // ahead to foresee their cards and the placed cards to free, is
        // taken as soon, not at the run's end. The run's thread reads few of
        // those Ifs itself, and few placed cards wait at any time to be freed.
        EXPECT_LE(most_ifs_here, 512);
        EXPECT_LE(most_cards_held, 512);
        EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
    }
}

// A record filter that draws a random number for each record draws from the
// source the sheets' header rows leave: while those are drawn on the pool
// ahead of the run, the records ahead are read from a source not yet known,
// until the run sees them draw, and then from the source those header
// rows leave, once they are drawn. The cards whose records passed come out
// the same byte for byte with any number of threads.
TEST_F(Workers, ARecordFilterThatDrawsBesideHeaderRowsDrawnAheadKeepsTheFilesTheSame)
{
    QStringList lines;
    for (int i = 0; i < 120; ++i) lines << QStringLiteral("N%1").arg(i);
    two_up();
    s.m_cols = QStringLiteral("1");
    s.m_orient = {0};
    s.seed = 20240611;
    data({"name"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    s.m_filter = QStringLiteral("@@randomr{1~4}>1");
    s.m_var = {cells({"h_Text", "3", "3", "L", "0", "", "", "@@randomr{1~99}", kFont, "6", "Random,None,.25,100,100,0"}),
               text_row(QStringLiteral("A[name]"), "5", "240")};
    EXPECT_GE(expect_same_for_any_threads(), 60);
    ASSERT_FALSE(outputs.isEmpty());
    const int pages = testsupport::page_count(outputs[0]);
    EXPECT_GT(pages, 60);
    EXPECT_LT(pages, 110);
    // Once the records are seen to draw, they are read from the source the
    // header rows left: the run foresees which pass.
    EXPECT_LE(most_missed, 2);
    EXPECT_GE(fewest_headers_on_pool, pages - 12);
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
}

// The If of a header row is never read (the header pass tests none), and
// the Ifs the run reads ahead to foresee the cards' steps are read on
// contexts of their own: whatever the fields and constants they name hold
// once filled (the counter moved, the page number moved, a random call, a
// plain value), the run's numbering and random source go on as one thread
// drawing in order moves them. Under a header row's If the cards print what
// they print without it; under a card row's If (drawn where it holds, its
// reading moving what it moves) too, the files are the same byte for byte
// with any number of threads.
TEST_F(Workers, WhatTheIfsReadToForeseeTheCardsHoldChangesNothingOfTheRun)
{
    struct Value {
        const char* name;
        QString text;
        bool constant;  // a constant of the job, else a field of every record
    };
    const std::vector<Value> values{
        {"a field holding the counter moved", QStringLiteral("[$counter+1]"), false},
        {"a field holding the page number moved", QStringLiteral("[$+1]"), false},
        {"a field holding a random call", QStringLiteral("@@randomr{1~9}"), false},
        {"a constant holding a random call", QStringLiteral("@@randomr{1~9}"), true},
        {"a field holding a plain value", QStringLiteral("5"), false},
    };
    two_up();
    s.m_cols = QStringLiteral("1");
    s.m_orient = {0};
    s.seed = 20240611;
    const auto rows = [this](const QString& header_if, const QString& card_if) {
        s.m_var = {cells({"h_Text", "2", "2", "L", "0", "", "", "S[$page]", kFont, "6", kBlack, header_if}),
                   cells({"Text", "5", "240", "L", "0", "", "", "[name] c[$counter] n[$number] R@@randomr{1~999}", kFont,
                          "9", kBlack, card_if})};
    };
    QStringList names;
    for (int i = 0; i < 30; ++i) names << QStringLiteral("N%1").arg(i);
    data({"name"}, names);
    s.m_pg_qty = QString::number(names.size());
    rows(QString(), QString());
    s.workers = 1;
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    ASSERT_EQ(outputs.size(), 1);
    const QStringList without_if = page_words(outputs[0]);
    ASSERT_EQ(without_if.size(), names.size());
    const QStringList third = without_if[2].split(QLatin1Char(' '));
    EXPECT_TRUE(third.contains("S3") && third.contains("c0") && third.contains("n3")) << without_if[2].toStdString();
    for (const bool header : {true, false}) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(header ? "a header row's If, " : "a card row's If, ") + v.name);
            s.konstant = vd::NameMap();
            if (v.constant) {
                s.konstant.set(QStringLiteral("tok"), v.text);
                data({"name"}, names);
            } else {
                QStringList lines;
                for (const QString& n : std::as_const(names)) lines << n + '\t' + v.text;
                data({"name", "tok"}, lines);
            }
            const QString cond = QStringLiteral("[tok]<>0");
            rows(header ? cond : QString(), header ? QString() : cond);
            expect_same_for_any_threads();
            ASSERT_EQ(outputs.size(), 1);
            if (header) EXPECT_EQ(page_words(outputs[0]), without_if);
            EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
        }
    }
}

// The files of a split run whose pages' header rows are drawn ahead, each
// with a picture its record names: on the pool one page after the other
// where they draw a changing count of random numbers, on the pool alone
// where they move the numbering and the random source alike (a rectangle
// under an If, over cards in a font of their own under another), on the
// run's thread where what they move follows their record. The document
// makes and names what a page's header rows use as it places them, in the
// order of its pages, whether they were drawn ahead or when the run came to
// the page: every file, the ones after the first too, is the same byte for
// byte with any number of threads.
TEST_F(Workers, SplitFilesAreTheSameWhereverTheHeaderRowsOfTheirPagesWereDrawn)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/other.png")));
    const QStringList image{"h_Image", "3", "6", "LB", "0", "6", "5", "[img]", "N", "0", "None,None,0,100,100,0"};
    struct Shape {
        const char* name;
        std::vector<QStringList> rows;
        bool on_pool;  // the header rows are drawn ahead on the pool, else on the run's thread
    };
    const std::vector<Shape> shapes{
        {"a number in a random colour",
         {cells({"h_Text", "2", "2", "L", "0", "", "", "S[$page] @@randomr{1~999}", kFont, "6",
                 "Random,None,.25,100,100,0"}),
          image, text_row(QStringLiteral("[name]"), "5", "240")},
         true},
        {"a rectangle under an If on the record, cards in a font of their own under another",
         {cells({"h_Rectangle", "30", "2", "LB", "0", "6", "3", "", "", "10,0", kBlack, "[amount]>25"}), image,
          cells({"Text", "4", "240", "L", "0", "", "", "[name] @@randoma{1}", "C059", "7", kBlack, "[f2]=C059"})},
         true},
        {"the counter moved by the record",
         {cells({"h_Text", "2", "2", "L", "0", "", "", "S[$page] [hdr]", kFont, "6", kBlack}), image,
          text_row(QStringLiteral("[name] C[$counter]"), "5", "240")},
         false},
    };
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("N%1\t%2\t%3\t%4\t%5")
                     .arg(i)
                     .arg(i * 7 % 40)
                     .arg(i % 3 ? "C059" : "DejaVu Sans")
                     .arg(i % 2 ? "logo.png" : "other.png")
                     .arg(i % 4 == 1 ? "[$counter+1]" : "-");
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const vd::run::RunSettings base = s;
        s.seed = 20240611;
        data({"name", "amount", "f2", "img", "hdr"}, lines);
        s.m_pg_qty = QString::number(lines.size());
        s.m_qty_per_file = QStringLiteral("7");
        s.m_var = shape.rows;
        expect_same_for_any_threads();
        EXPECT_EQ(outputs.size(), 6);
        EXPECT_GE(most_headers_ahead, lines.size() / 2);
        if (shape.on_pool) EXPECT_GE(fewest_headers_on_pool, lines.size() / 2);
        else EXPECT_GE(most_headers_here, lines.size() / 4);
        EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
        s = base;
    }
}

// A card whose last row draws a number of one or two digits in a random
// colour draws a colour for each digit: what the card after starts from
// (its random source) changes with the number. The cards drawn ahead from
// the count the card before drew last are drawn again, on the run's thread,
// when the run comes to them from another start, and the files are the
// same byte for byte with any number of threads.
TEST_F(Workers, CardsDrawnAheadFromAStartTheRunDoesNotReachAreDrawnAgain)
{
    two_up();
    s.m_cols = QStringLiteral("1");
    s.m_orient = {0};
    s.seed = 20240611;
    QStringList lines;
    for (int i = 0; i < 60; ++i) lines << QStringLiteral("N%1").arg(i);
    data({"name"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    s.m_var = {text_row(QStringLiteral("A[name]"), "5", "240"),
               cells({"Text", "5", "220", "L", "0", "", "", "@@randomr{5~14}", kFont, "8", "Random,None,.25,100,100,0"})};
    expect_same_for_any_threads();
    EXPECT_GT(most_missed, 0);
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
}

// What a card or a sheet's header rows move of the numbering and the random
// source may follow from the record: a row drawing random characters under
// an If on the record, a header row moving the page number in random
// colours under such an If with a row skipping page numbers under another,
// and a header row that draws one random number a sheet. The run foresees
// the steps of a card ahead from the last card of a record that passed the
// same Ifs, and those of a sheet's header rows from the last sheets (the
// header pass reads no If): at one worker no card is drawn ahead, with more
// all but the first few are, hardly any from a start the run does not
// reach, the header rows of the sheets ahead are drawn ahead (on the pool,
// where it keeps up with the cards), each sheet's rows are drawn once, and
// the files are the same byte for byte.
TEST_F(Workers, StepsTheRecordDecidesAreForeseenForTheCardsAhead)
{
    const QString random = QStringLiteral("Random,None,.25,100,100,0");
    struct Shape {
        const char* name;
        bool one_a_sheet;
        std::vector<QStringList> rows;
    };
    const std::vector<Shape> shapes{
        {"random characters under an If on the record",
         false,
         {text_row(QStringLiteral("A[name]"), "5", "240"),
          cells({"Text", "5", "220", "L", "0", "", "", "@@randoma{2} R[name]", kFont, "8", kBlack, "[flag]=A"})}},
        {"a header row under an If moving the page in random colours, a row skipping pages under another",
         false,
         {cells({"h_Text", "3", "3", "L", "0", "", "", "[$+1]N[$number]", kFont, "6", random, "[flag]=A"}),
          text_row(QStringLiteral("A[name] P[$page]"), "5", "240"),
          cells({"Text", "5", "230", "L", "0", "", "", "[$skip]S[$number]", kFont, "8", kBlack, "[flag]=B"}),
          text_row(QStringLiteral("@@randomr{1~9}"), "5", "220")}},
        {"a header row drawing a random number a sheet",
         true,
         {cells({"h_Text", "3", "3", "L", "0", "", "", "S[$page] @@randomr{1~99}", kFont, "6", kBlack}),
          text_row(QStringLiteral("A[name]"), "5", "240")}},
        // Each card ends in the size its last text took to fit its width
        // (its own, with the random letters it drew): the next card selects
        // its own font before it writes.
        {"rows fitted to a width drawing random characters and numbers under Ifs on the record",
         false,
         {text_row(QStringLiteral("A[name]"), "5", "240"),
          cells({"Text", "5", "230", "L", "0", "1", "", "[name] @@randoma{2}", kFont, "7", kBlack, "[flag]=A"}),
          cells({"Text", "5", "230", "L", "0", "1", "", "[name] @@randomr{1~9}", "DejaVu Serif", "7", kBlack,
                 "[flag]=B"})}},
    };
    QStringList lines;
    for (int i = 0; i < 480; ++i) lines << QStringLiteral("N%1\t%2").arg(i).arg(QChar(u"AABC"[(i * 7 + i / 5) % 4]));
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const vd::run::RunSettings base = s;
        two_up();
        if (shape.one_a_sheet) {
            s.m_cols = QStringLiteral("1");
            s.m_orient = {0};
        }
        s.seed = 20240611;
        data({"name", "flag"}, lines);
        s.m_pg_qty = QString::number(lines.size());
        s.m_var = shape.rows;
        s.workers = 1;
        ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
        EXPECT_EQ(drawn_ahead, 0);
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(headers_ahead, 0);
        EXPECT_GE(expect_same_for_any_threads(), lines.size() - 8);
        EXPECT_LE(most_missed, 6);
        const std::int64_t sheets = lines.size() / (shape.one_a_sheet ? 1 : 2);
        const bool header = std::any_of(shape.rows.begin(), shape.rows.end(),
                                        [](const QStringList& r) { return r.value(0).startsWith(QLatin1String("h_")); });
        if (header) {
            EXPECT_GE(most_headers_ahead, sheets / 2);
            EXPECT_GE(most_headers_drawn, sheets);
            EXPECT_LE(most_headers_drawn, sheets + 8);
        }
        EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
        s = base;
    }
}

// The card's last row in one of eight fonts and sizes, chosen by Ifs on a
// function of the record's value (not read ahead): what the next card
// starts from is one of eight, more than the run draws a card ahead from,
// and the cards drawn ahead miss more often than they hit.
// The run then draws the cards in order for stretches, twice as long each
// time the forecasts go on missing: only a few of the cards are drawn ahead
// at all, and the files are the same byte for byte.
TEST_F(Workers, WhereForecastsKeepMissingTheCardsAreDrawnInOrder)
{
    two_up();
    s.seed = 20240611;
    QStringList lines;
    for (int i = 0; i < 1200; ++i)
        lines << QStringLiteral("N%1\t%2").arg(i).arg((static_cast<quint64>(i) * 2654435761u >> 11) % 8);
    data({"name", "style"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    s.m_var = {text_row(QStringLiteral("A[name]"), "5", "240")};
    const QString fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans*Bold"};
    for (int k = 0; k < 8; ++k)
        s.m_var.push_back(cells({"Text", "5", "220", "L", "0", "", "", "F[name]", fonts[k % 4], QString::number(7 + k / 4),
                                 kBlack, QStringLiteral("@@upper{[style]}=%1").arg(k)}));
    expect_same_for_any_threads();
    EXPECT_GT(most_missed, 0);
    EXPECT_LE(most_missed, lines.size() / 20);
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
}

// Records in blocks: the cards of the first and the last end in one of
// eight fonts and sizes (the forecasts miss), those of the middle block in
// one (they hit), and every card, every sheet's header row and the record
// filter draw random numbers. Where the forecasts miss, the run draws the
// cards in order, from its own random source in place; where they hit
// again, it draws them ahead from the source as those cards left it; and
// back. The files are the same byte for byte with any number of threads.
TEST_F(Workers, CardsDrawnInOrderBetweenCardsDrawnAheadDrawFromTheRunsOwnSource)
{
    two_up();
    s.seed = 20240611;
    QStringList lines;
    for (int i = 0; i < 1500; ++i) {
        const bool missing = i < 500 || i >= 1000;
        lines << QStringLiteral("N%1\t%2").arg(i).arg(missing ? (static_cast<quint64>(i) * 2654435761u >> 11) % 8 : 3);
    }
    data({"name", "style"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    s.m_filter = QStringLiteral("@@randomr{1~9}<>5");
    s.m_var = {cells({"h_Text", "3", "3", "L", "0", "", "", "S[$page] @@randomr{1~99}", kFont, "6", kBlack}),
               text_row(QStringLiteral("A[name] R@@randomr{1~999}"), "5", "240")};
    const QString fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans*Bold"};
    for (int k = 0; k < 8; ++k)
        s.m_var.push_back(cells({"Text", "5", "220", "L", "0", "", "", "F[name]", fonts[k % 4], QString::number(7 + k / 4),
                                 kBlack, QStringLiteral("@@upper{[style]}=%1").arg(k)}));
    // Where the forecasts go on missing, the pace, timed, has the cards
    // drawn in order too.
    const std::int64_t ahead = expect_same_for_any_threads(true);
    // The middle block is drawn ahead, the others mostly in order.
    EXPECT_GE(ahead, 50);
    EXPECT_GT(most_missed, 0);
    // Each return to drawing ahead in a block that misses wastes at most the
    // cards the pool drew meanwhile; under ThreadSanitizer the run's thread
    // is slowed more than the pool's, and the pool is a little further ahead
    // each time.
#if defined(__SANITIZE_THREAD__)
    EXPECT_LE(most_missed, static_cast<std::int64_t>(lines.size()) / 8);
#else
    EXPECT_LE(most_missed, static_cast<std::int64_t>(lines.size()) / 10);
#endif
    ASSERT_FALSE(outputs.isEmpty());
    // A ninth of the records or so is filtered out.
    const int pages = testsupport::page_count(outputs[0]);
    EXPECT_GT(pages, 600);
    EXPECT_LT(pages, 720);
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
}

// The Ifs that read the record alone are read for the records ahead on the
// pool's threads, a chunk at a time, each on a context of its own, into a
// table of a few thousand places that a long run goes round: a run longer
// than the table, whose records choose the font (and one whose value holds a
// function call), comes out the same with any number of threads, and its
// cards are drawn ahead.
TEST_F(Workers, TheIfsOfTheRecordsAheadAreReadOnThePoolAndLeaveTheRunAsItWas)
{
    two_up();
    const QString fonts[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    s.m_var = {text_row(QStringLiteral("A[name]"), "5", "240")};
    for (int style = 1; style <= 3; ++style)
        s.m_var.push_back(cells({"Text", "5", "210", "L", "0", "", "", "F[name]", fonts[style - 1], "8", kBlack,
                                 QStringLiteral("[style]=%1").arg(style)}));
    QStringList lines;
    for (int i = 0; i < 4400; ++i)
        lines << QStringLiteral("N%1\t%2").arg(i).arg(i == 3000 ? QStringLiteral("@@upper{x}") : QString::number((i * 5) % 7 % 3 + 1));
    data({"name", "style"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    EXPECT_GE(expect_same_for_any_threads(), lines.size() - 16);
    EXPECT_TRUE(error_lines().isEmpty()) << error_lines().join('\n').toStdString();
}

// A picture the PDF layer refuses (a PNG whose header reads well and whose
// body is broken) on some cards: the drawings of a card may be made several
// times on the pool's threads (a painter's first card, cards drawn ahead
// from a start the run does not reach), and none of them shows or logs
// anything: the run's thread shows the message of each card it places, once,
// in card order, waiting for its dismissal, and logs the card's lines then;
// a note each painter makes once (a substitute font) is logged once.
TEST_F(Workers, ARefusedPictureIsShownAndLoggedOnceForEachPlacedCardInCardOrder)
{
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    const qsizetype body = png.indexOf("IDAT");
    ASSERT_GT(body, 0);
    for (qsizetype i = body + 6; i < png.size() - 16; ++i) png[i] = char(0xA5 ^ (i & 0x3F));
    for (const char* name : {"bad1.png", "bad5.png"}) testsupport::write_file(folder + '/' + name, png);
    QStringList lines;
    for (int i = 1; i <= 8; ++i)
        lines << QStringLiteral("R%1\t%2").arg(i).arg(i == 1 || i == 5 ? QStringLiteral("bad%1.png").arg(i)
                                                                        : QStringLiteral("logo.png"));
    data({"name", "pic"}, lines);
    s.m_pg_qty = QString::number(lines.size());
    two_up();
    s.m_var = {text_row(QStringLiteral("T[name]")),
               cells({"Image", "5", "97", "LB", "0", "15", "15", "[pic]", "N", "0", "None,None,0,100,100,0"}),
               text_row(QStringLiteral("U[name]"), "5", "20"),
               // Every painter notes once that it draws with a substitute:
               // the run notes it once.
               cells({"Text", "5", "2", "L", "0", "", "", "x", QStringLiteral("No Such Font Family"), "6", kBlack})};
    const QStringList wanted{"Failed to import image : bad1.png", "Failed to import image : bad5.png"};
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    QByteArray alone;
    for (int workers : {1, 2, 8, cores}) {
        SCOPED_TRACE(workers);
        s.workers = workers;
        dialogs::ScriptedDialogs dialogs;
        WarningLog log(true);
        // On a thread of its own, as the window runs it: this thread shows
        // the messages.
        progress = std::make_shared<vd::run::RunProgress>();
        vd::run::RunThread thread(s, progress);
        thread.start();
        while (!thread.wait(QDeadlineTimer(5))) QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(progress->job_status(), JobStatus::End) << progress->message().toStdString();
        EXPECT_EQ(dialogs.messages(), wanted);
        QStringList refused;
        for (const QString& line : std::as_const(log.lines))
            if (line.contains(QStringLiteral("InsertImageEx"))) refused << line;
        ASSERT_EQ(refused.size(), 2) << log.text().toStdString();
        EXPECT_TRUE(refused[0].contains(QStringLiteral("bad1.png"))) << refused[0].toStdString();
        EXPECT_TRUE(refused[1].contains(QStringLiteral("bad5.png"))) << refused[1].toStdString();
        EXPECT_EQ(log.lines.filter(QStringLiteral("is not installed")).size(), 1) << log.text().toStdString();
        const QByteArray bytes = testsupport::read_file(out(QStringLiteral("card_list_variable.pdf")));
        if (alone.isEmpty()) alone = bytes;
        else EXPECT_TRUE(bytes == alone);
    }
}

// A Code 128 row holds and prints its text as written, with any number of
// threads: filled from the record, fixed in the row and in a header row of
// the sheet, accented letters read back from the bars as themselves and
// from the human-readable line. A Tamil text, which Code 128 cannot hold, is
// the row's error line and draws nothing.
TEST_F(Workers, Code128RowsHoldAndPrintAccentedTextsAsWrittenWithAnyNumberOfThreads)
{
    make_card(code128job::kCardW, code128job::kCardH);
    code128job::set_up(s, folder);
    expect_same_for_any_threads();
    ASSERT_EQ(outputs.size(), 1);
    code128job::expect_written(outputs[0]);
    EXPECT_EQ(error_lines(), QStringList{code128job::refusal_line()});
    EXPECT_EQ(progress->error_count.load(), 1);
}
