// Characters that a row's font has no glyph for: every field type that
// draws text writes one error line for each such character it draws, counted
// in the run's errors, and draws in its place what it always has. A font
// that holds all of a card's text gives no line. The error file and the
// output are the same whatever the number of the run's threads.

#include "run_fixture.h"

#include <thread>

using namespace runtest;
using vd::run::JobStatus;

namespace {

const QString kC059 = QStringLiteral("C059");
const QString kC059Cell = QStringLiteral("C059*Normal");
const QString kBlack = QStringLiteral("0 0 0 1,None,.25,100,100,0");
const QString kBars = QStringLiteral("None,0 0 0 1,.25,100,100,0");
constexpr char32_t kTian = 0x7530;   // 田
constexpr char32_t kZhong = 0x4E2D;  // 中
constexpr char32_t kE = 0x1EC5;      // ễ

QStringList cells(std::initializer_list<QString> list)
{
    QStringList r(list);
    while (r.size() < 12) r.append(QString());
    return r;
}

// A row and the characters it draws without a glyph, in the order drawn.
struct GlyphRow {
    QStringList row;
    std::vector<char32_t> missing;  // each with kC059 as its font
};

// Rows of every type that draws text, filled from the record "[name]"
// (mm from the lower left corner of a 120 x 250 mm card).
std::vector<GlyphRow> glyph_rows()
{
    const std::vector<char32_t> both{kTian, kZhong};
    return {
        {cells({"Text", "5", "240", "L", "0", "", "", "T [name]", kC059, "8", kBlack}), both},
        {cells({"Text Kern", "5", "234", "L", "0", "3", "", "K [name]", kC059, "8", kBlack}), both},
        {cells({"Text Fit", "5", "228", "L", "0", "50", "", "F [name]", kC059, "8", kBlack}), both},
        {cells({"Text Swing", "5", "222", "L", "0", "", "0,0", "W [name]", kC059Cell, "8", kBlack}), both},
        {cells({"Text Split", "5", "216", "", "0", "", "40", "S [name]", kC059Cell, "8", kBlack}), both},
        {cells({"Text Transform", "5", "210", "L", "0", "", "0.25,0,1", "R [name]", kC059Cell, "8", kBlack}),
         both},
        {cells({"Text Circle", "95", "225", "C", "0", "12", "C,0", "C [name]", kC059, "7", kBlack}), both},
        {cells({"Text Vertical", "112", "245", "LT", "", "4", "4", "V|[name]", kC059Cell, "7", kBlack}), both},
        {cells({"Text Para", "5", "200", "LT", "0", "60", "", "P [name]|Second line", kC059Cell, "8,L", kBlack}),
         both},
        // A paragraph command's font that lacks a character the row's font
        // holds: the line names that font.
        {cells({"Text Para", "5", "185", "LT", "0", "60", "", "Nguy\\FT(C059,Regular,8)ễn", "DejaVu Sans*Normal",
                "8,L", kBlack}),
         {kE}},
        {cells({"Text Random", "70", "180", "LB", "0,2x3", "30", "15", "田田", kC059Cell, "8", kBlack}), {kTian}},
        {cells({"Text Repeat", "5", "170", "L", "0", "40", "2", "[name]", kC059Cell, "6", kBlack}), both},
        {cells({"Text Fill", "60", "162", "LB", "0", "40", "8", "[name]", kC059Cell, "6,2", kBlack}), both},
        {cells({"Start Clip"}), {}},
        {cells({"Text Clip", "60", "122", "Left", "0", "", "", "[name]", kC059Cell, "30"}), both},
        {cells({"End Clip"}), {}},
        // The human-readable text under a symbol.
        {cells({"QR Code", "62", "32", "LB", "0", "18", "3", "[name]", kC059Cell, "10,0,4", kBars}), both},
        // A font that holds all of the row's text.
        {cells({"Text", "5", "20", "L", "0", "", "", "Zoë Nguyễn Москва Ελένη", "DejaVu Sans", "8", kBlack}), {}},
    };
}

QString line(int card, int row, char32_t code, const QString& font = kC059)
{
    return QStringLiteral("Card %1 Line %2 : ASCII %3 Glyph missing in %4")
        .arg(card)
        .arg(row)
        .arg(static_cast<std::uint32_t>(code))
        .arg(font);
}

class MissingGlyphs : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        make_card(120, 250);
        data({"name"}, {QStringLiteral("Zoë 田中"), QStringLiteral("Ann Berg")});
        s.data_file = folder + QStringLiteral("/list.txt");
        s.m_pg_qty = QStringLiteral("2");
        s.m_missing_glyph = QStringLiteral("?");
    }

    // The run with this many threads gives the files of the run on its own
    // thread, byte for byte, and their count of errors.
    void expect_same_with(int workers, const std::vector<QByteArray>& alone, qsizetype errors)
    {
        SCOPED_TRACE(workers);
        s.workers = workers;
        const std::vector<QByteArray> files = run_bytes();
        ASSERT_EQ(files.size(), alone.size());
        for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(files[i] == alone[i]) << "file " << i;
        EXPECT_EQ(progress->error_count.load(), errors);
    }
};

}  // namespace

TEST_F(MissingGlyphs, EveryTextTypeReportsWhatItDrawsWithoutAGlyphOnceAtAnyNumberOfThreads)
{
    const std::vector<GlyphRow> rows = glyph_rows();
    QStringList want;
    for (const GlyphRow& r : rows) s.m_var.push_back(r.row);
    // The record "Ann Berg" of card 2 has every glyph it needs; a row's own
    // text is the same on every card.
    for (int card : {1, 2})
        for (size_t i = 0; i < rows.size(); ++i) {
            if (card == 2 && rows[i].row.value(7).contains(QStringLiteral("[name]"))) continue;
            for (char32_t c : rows[i].missing) want << line(card, int(i) + 1, c);
        }

    s.workers = 1;
    const std::vector<QByteArray> alone = run_bytes();
    EXPECT_EQ(error_lines(), want);
    EXPECT_EQ(progress->error_count.load(), want.size());
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int workers : {2, 8, cores}) expect_same_with(workers, alone, want.size());

    // What stands in a missing character's place is as before: the text
    // row shows the characters the font has, the paragraph its
    // replacement.
    ASSERT_EQ(outputs.size(), 1);
    const QStringList pages = page_words(outputs[0]);
    ASSERT_EQ(pages.size(), 2);
    const QStringList first = pages[0].split(QLatin1Char(' '));
    EXPECT_TRUE(first.contains(QStringLiteral("Zoë"))) << pages[0].toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("??"))) << pages[0].toStdString();
    EXPECT_FALSE(pages[0].contains(QStringLiteral("田"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[1].split(QLatin1Char(' ')).contains(QStringLiteral("Berg"))) << pages[1].toStdString();
}

// Header rows of a sheet report their characters as the card rows do, once
// for each sheet, whatever the number of threads.
TEST_F(MissingGlyphs, HeaderRowsReportWhatTheyDrawWithoutAGlyphForEachSheet)
{
    // One card a sheet.
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("160");
    s.m_sheety = QStringLiteral("290");
    s.m_marginl = s.m_marginb = QStringLiteral("20");
    s.m_cardx = QStringLiteral("120");
    s.m_cardy = QStringLiteral("250");
    s.m_orient = {0};
    s.m_var = {cells({"Text", "5", "20", "L", "0", "", "", "Card [$number]", "DejaVu Sans", "8", kBlack}),
               cells({"h_Text", "3", "3", "L", "0", "", "", "Sheet [$page] 中", kC059, "6", kBlack})};
    s.workers = 1;
    const std::vector<QByteArray> alone = run_bytes();
    EXPECT_EQ(error_lines(), QStringList({line(1, 2, kZhong), line(2, 2, kZhong)}));
    EXPECT_EQ(progress->error_count.load(), 2);
    expect_same_with(8, alone, 2);
}
