// Lines of text in every script and direction through a whole run: a line
// of one script comes out exactly as it always has (its glyphs, their
// places and its pixels), and a line that mixes scripts or directions is
// laid out run by run, each word drawn as it is drawn alone, in the order a
// reader sees them, and extracts in the order it was written.

#include "run_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSet>

#include <set>

#include "support/pdf_content.h"
#include "support/reference_shaper.h"

using namespace runtest;
using vd::run::JobStatus;

namespace {

// Colour cells: black, and a linear gradient from black to cyan.
constexpr const char* kBlack = "0 0 0 1,None,.25,100,100,0";
constexpr const char* kGradient =
    "linear@1%radial@0%ang_menu@0%ang_rad@0%gradient_box@0 0 0 1*0$1 0 0 0*1%text_col@Gradient%"
    "stroke_col@None%stroke_width@.25%fill_opacity@100%stroke_opacity@100%over_print@0,None,.25,100,100,0";

// The text objects of a page's content, as written (BT to ET).
QString text_objects(const QString& file, int page)
{
    const QString content = testsupport::page_content(file, page);
    static const QRegularExpression bt(QStringLiteral("(?:^|\\n)BT\\n[\\s\\S]*?\\nET(?=\\n|$)"));
    QStringList found;
    for (auto it = bt.globalMatch(content); it.hasNext();) found << it.next().captured(0).trimmed();
    return found.join(QLatin1Char('\n'));
}

// The glyph codes the text objects of a page show, in drawing order.
QStringList shown_glyphs(const QString& file, int page)
{
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    static const QRegularExpression span(QStringLiteral("/ActualText<[0-9A-Fa-f]*>"));
    QString objects = text_objects(file, page);
    objects.remove(span);
    QStringList out;
    for (auto it = hex.globalMatch(objects); it.hasNext();) {
        const QString codes = it.next().captured(1);
        for (qsizetype i = 0; i + 4 <= codes.size(); i += 4) out << codes.mid(i, 4).toUpper();
    }
    return out;
}

QByteArray render_hash(const QString& file, int page)
{
    const QImage img = testsupport::render_page(file, page, 144).convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash h(QCryptographicHash::Md5);
    for (int y = 0; y < img.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(img.constScanLine(y)), img.width() * 4));
    return h.result().toHex();
}

// One line in one script, and what the run drew for it before lines were
// laid out run by run.
struct OneScript {
    const char* name;
    const char* text;
    const char* font;
    const char* objects;  // the page's text objects
    const char* pixels;   // the page rendered at 144 dpi (MD5 of ARGB32)
};

void PrintTo(const OneScript& c, std::ostream* os) { *os << c.name; }

class OneScriptLine : public RunTest, public ::testing::WithParamInterface<OneScript> {};

}  // namespace

TEST_P(OneScriptLine, ComesOutAsItAlwaysHas)
{
    const OneScript& c = GetParam();
    make_card(90, 30);
    data({"line"}, {QString::fromUtf8(c.text)});
    QStringList row = text_row(QStringLiteral("[line]"), "5", "12");
    row[8] = QString::fromUtf8(c.font);
    row[9] = QStringLiteral("14");
    s.m_var = {row};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    EXPECT_EQ(text_objects(file, 1).toStdString(), c.objects);
    EXPECT_EQ(render_hash(file, 1).toStdString(), c.pixels);
    EXPECT_EQ(progress->error_count.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, OneScriptLine,
    ::testing::Values(
        OneScript{"Latin", "Karte 9 · Zoë", "DejaVu Sans",
        "BT\n/KF0 14 Tf\n14.17 34.02 Td\n[<002E00440055005700480003001C000300790003003D005200AD>] TJ\nET",
        "c557e782ddb7764d977d68e5ebd20d01"},
        OneScript{"LatinKerned", "AVATAR Wolf", "DejaVu Sans",
        "BT\n/KF0 14 Tf\n14.17 34.02 Td\n[<0024003900240037002400350003003A0052004F0049>] TJ\nET",
        "f4fd2a525440bc72cade785f2fc4e640"},
        OneScript{"Cyrillic", "Москва 12", "DejaVu Sans",
        "BT\n/KF0 14 Tf\n14.17 34.02 Td\n[<03B103D303D603CF03C703C5000300140015>] TJ\nET",
        "42a5356aacc0355f19c5f20e2c38f699"},
        OneScript{"Arabic", "القاهرة", "DejaVu Sans",
        "BT\n/KF0 14 Tf\n14.17 34.02 Td\n[<0557>] TJ\n/Span<</ActualText<FEFF0631>>>BDC\n[<14A8>] TJ\nEMC\n/Span<</ActualText<FEFF0647>>>BDC\n[<14E5>] TJ\nEMC\n/Span<</ActualText<FEFF0627>>>BDC\n[<1488>] TJ\nEMC\n/Span<</ActualText<FEFF0642>>>BDC\n[<14D2>] TJ\nEMC\n/Span<</ActualText<FEFF0644>>>BDC\n[<14D9>] TJ\nEMC\n[<0555>] TJ\nET",
        "826c62c80dfe6f1fd8dd3cd87164d127"},
        OneScript{"ArabicPunctuation", "القاهرة، مصر!", "DejaVu Sans",
        "BT\n/KF0 14 Tf\n14.17 34.02 Td\n[<0004>] TJ\n/Span<</ActualText<FEFF0631>>>BDC\n[<14A8>] TJ\nEMC\n/Span<</ActualText<FEFF0635>>>BDC\n[<14B6>] TJ\nEMC\n/Span<</ActualText<FEFF0645>>>BDC\n[<14DD>] TJ\nEMC\n[<0003054B0557>] TJ\n/Span<</ActualText<FEFF0631>>>BDC\n[<14A8>] TJ\nEMC\n/Span<</ActualText<FEFF0647>>>BDC\n[<14E5>] TJ\nEMC\n/Span<</ActualText<FEFF0627>>>BDC\n[<1488>] TJ\nEMC\n/Span<</ActualText<FEFF0642>>>BDC\n[<14D2>] TJ\nEMC\n/Span<</ActualText<FEFF0644>>>BDC\n[<14D9>] TJ\nEMC\n[<0555>] TJ\nET",
        "797c6a176fdce632cb6111d68528901a"},
        OneScript{"Hebrew", "שלום עולם", "DejaVu Sans",
        "BT\n/KF0 14 Tf\n14.17 34.02 Td\n[<05340533052C053900030534052C05330540>] TJ\nET",
        "777d23fc6cc994d79ac89ae76de29bd1"},
        OneScript{"Tamil", "கொம்பு இளங்கோ", "Lohit Tamil",
        "BT\n/KF0 14 Tf\n/Span<</ActualText<FEFF0B950BCA0BAE0BCD0BAA0BC1>>>BDC\n14.17 34.02 Td\n[<00620046005D00F000C7>] TJ\nEMC\n[<0003003C0056>] TJ\n/Span<</ActualText<FEFF0B990BCD0B950BCB>>>BDC\n[<00E600630046005D>] TJ\nEMC\nET",
        "dd5e5918ee1c0fb9eef07f5f1744ac3b"},
        OneScript{"Devanagari", "हिन्दी संस्कृत", "Lohit Devanagari",
        "BT\n/KF0 14 Tf\n/Span<</ActualText<FEFF0939093F0928094D09260940>>>BDC\n14.17 34.02 Td\n[<0170016A021D01570171>] TJ\nEMC\n[<0003>] TJ\n/Span<</ActualText<FEFF093809020938094D091509430924>>>BDC\n[<0169>] TJ\n41.2754 -0.0137 Td\n[<0133>] TJ\n0 0.0137 Td\n[<022D0146>] TJ\n14.082 -0.3691 Td\n[<0174>] TJ\n3.3086 0.3691 Td\n[<0155>] TJ\nEMC\nET",
        "748d43ad6cba6b7d50ca46904e8628fe"}),
    [](const ::testing::TestParamInfo<OneScript>& info) { return std::string(info.param.name); });

namespace {

// A line that mixes scripts or directions, and as a reader sees it: the
// words at the left, what stands between them and the words at the right.
// The font may lack the letters of one side (drawn with .notdef, which
// extracts nothing).
struct Mixed {
    const char* name;
    const char* line;
    const char* font;
    const char* left;
    const char* middle;
    const char* right;
    const char* lacking = "";
};

void PrintTo(const Mixed& c, std::ostream* os) { *os << c.name; }

class MixedLine : public RunTest, public ::testing::WithParamInterface<Mixed> {};

constexpr double kSize = 14, kX = 5, kY = 12;  // points; mm; mm
constexpr double kDpi = 144;

// How far the render of the line (a) is from the renders of its parts drawn
// alone, laid over one another (black ink: the shades multiply), over the
// band of the line: the number of pixels apart by more than a quarter of
// black from the parts' pixel there and from those beside it. The places
// written are rounded to 1/100 point and the renderer places glyphs to a
// quarter pixel, so that the same glyph drawn in a line and alone may be a
// quarter pixel apart: the edge of a stem then changes its shade. *inked
// counts the dark pixels of a.
int pixels_apart(const QImage& a, const std::vector<QImage>& parts, double x0, double x1, int* inked)
{
    const int px0 = std::max(1, int(x0 * kDpi / 72)), px1 = std::min(a.width() - 1, int(x1 * kDpi / 72) + 1);
    const double top = kY * kMm + 2 * kSize, bottom = kY * kMm - kSize;  // points from the foot of the page
    const double h = a.height() * 72 / kDpi;
    const int py0 = std::max(0, int((h - top) * kDpi / 72)), py1 = std::min(a.height(), int((h - bottom) * kDpi / 72));
    const auto expected = [&](int x, int y) {
        double shade = 1;
        for (const QImage& part : parts) shade *= qGray(part.pixel(x, y)) / 255.0;
        return int(std::lround(shade * 255));
    };
    int apart = 0;
    *inked = 0;
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            const int got = qGray(a.pixel(x, y));
            if (got < 128) ++*inked;
            bool near = false;
            for (int dx = -1; dx <= 1 && !near; ++dx) near = std::abs(got - expected(x + dx, y)) <= 64;
            if (!near) ++apart;
        }
    return apart;
}

}  // namespace

TEST_P(MixedLine, IsLaidOutRunByRunEachWordAsDrawnAlone)
{
    const Mixed& c = GetParam();
    const QString line = QString::fromUtf8(c.line), font = QString::fromUtf8(c.font);
    const QStringList parts{QString::fromUtf8(c.left), QString::fromUtf8(c.middle), QString::fromUtf8(c.right)};
    pdf::PdfEngine measure;
    ASSERT_GE(measure.SetFont(font, 0, kSize), 0);
    // Where each part stands in the line, in points.
    std::vector<double> at{kX * kMm};
    for (const QString& part : parts) at.push_back(at.back() + measure.GetTextWidth(part));

    // Page 1 the line; pages 2 to 4 its parts, each alone where the line has it.
    make_card(90, 30);
    QStringList records{QStringLiteral("1\t") + line};
    for (const QString& part : parts) records << QString::number(records.size() + 1) + QLatin1Char('\t') + part;
    data({"kind", "text"}, records);
    s.m_pg_qty = QString::number(records.size());
    const auto row = [&](double x, int card) {
        QStringList r = text_row(QStringLiteral("[text]"), QString::number(x / kMm, 'f', 9), QString::number(kY),
                                 QStringLiteral("Text"), QStringLiteral("[kind]=%1").arg(card));
        r[8] = font;
        r[9] = QString::number(kSize);
        return r;
    };
    s.m_var = {row(at[0], 1), row(at[0], 2), row(at[1], 3), row(at[2], 4)};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), 4);

    // The glyphs: the parts' as drawn alone, one after another.
    QStringList alone;
    for (int page = 2; page <= 4; ++page) alone << shown_glyphs(file, page);
    EXPECT_EQ(shown_glyphs(file, 1), alone);

    // The pixels, what follows a .notdef too.
    std::vector<QImage> drawn;
    for (int page = 2; page <= 4; ++page) drawn.push_back(testsupport::render_page(file, page, kDpi));
    int inked = 0;
    const int apart = pixels_apart(testsupport::render_page(file, 1, kDpi), drawn, at[0] - kSize, at[3] + kSize, &inked);
    EXPECT_EQ(apart, 0);
    EXPECT_GT(inked, 50);

    // The text as written, right-to-left words too (the reader marks their
    // embedding and orders the words of a line its own way).
    const testsupport::ProgramRun text =
        testsupport::run_program(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                               QStringLiteral("-l"), QStringLiteral("1"), file,
                                                               QStringLiteral("-")});
    ASSERT_EQ(text.exit_code, 0) << text.err.toStdString();
    static const QRegularExpression marks(QStringLiteral("[\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList extracted = QString::fromUtf8(text.out).remove(marks).split(blanks, Qt::SkipEmptyParts);
    extracted.removeAll(QStringLiteral("TPL1"));
    extracted.sort();
    QStringList written = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    written.removeAll(QString::fromUtf8(c.lacking));
    written.sort();
    EXPECT_EQ(extracted, written);
    // A character the font lacks is an error line of each card that draws
    // it: the line's and its part's alone.
    const QString lacking = QString::fromUtf8(c.lacking);
    const qsizetype lacked = QSet<QChar>(lacking.begin(), lacking.end()).size();
    EXPECT_EQ(progress->error_count.load(), 2 * lacked);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, MixedLine,
    ::testing::Values(Mixed{"ArabicFirst", "القاهرة · Karte 9", "DejaVu Sans", "Karte 9", " · ", "القاهرة"},
                      Mixed{"LatinBeforeArabic", "Karte 9 · القاهرة", "DejaVu Sans", "Karte 9", " · ", "القاهرة"},
                      Mixed{"ArabicAndNumber", "القاهرة 12", "DejaVu Sans", "12", " ", "القاهرة"},
                      Mixed{"HebrewFirst", "שלום Shalom 12", "DejaVu Sans", "Shalom 12", " ", "שלום"},
                      Mixed{"LatinBeforeHebrew", "Shalom 12 שלום", "DejaVu Sans", "Shalom 12", " ", "שלום"},
                      Mixed{"LatinBeforeDevanagari", "Name: हिन्दी", "Lohit Devanagari", "Name:", " ", "हिन्दी"},
                      Mixed{"DevanagariFirst", "हिन्दी Name", "Lohit Devanagari", "हिन्दी", " ", "Name"},
                      Mixed{"LatinBeforeTamil", "Name கொம்பு", "Lohit Tamil", "Name", " ", "கொம்பு", "Name"},
                      Mixed{"TamilFirst", "கொம்பு 12 Name", "Lohit Tamil", "கொம்பு 12", " ", "Name", "Name"}),
    [](const ::testing::TestParamInfo<Mixed>& info) { return std::string(info.param.name); });

namespace {

// A paragraph of words of both directions, and the words of each of its
// lines from left to right.
struct Paragraph {
    const char* name;
    const char* text;
    const char* width;  // mm
    std::vector<std::vector<const char*>> lines;
};

void PrintTo(const Paragraph& c, std::ostream* os) { *os << c.name; }

class ParagraphLines : public RunTest, public ::testing::WithParamInterface<Paragraph> {};

}  // namespace

// A paragraph's lines are broken as written, and each line's words then
// stand as the bidirectional algorithm orders them, the paragraph's
// direction that of its first strong character.
TEST_P(ParagraphLines, StandInTheOrderOfTheirDirections)
{
    const Paragraph& c = GetParam();
    make_card(90, 40);
    data({"text"}, {QString::fromUtf8(c.text)});
    QStringList row = text_row(QStringLiteral("[text]"), "5", "35", QStringLiteral("Text Para"));
    row[3] = QStringLiteral("LT");
    row[5] = QString::fromUtf8(c.width);
    row[9] = QStringLiteral("14,L");
    s.m_var = {row};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    std::vector<QStringList> lines = testsupport::word_lines(file, 1);
    std::erase_if(lines, [](QStringList& line) {
        line.removeAll(QStringLiteral("TPL1"));
        return line.isEmpty();
    });
    std::vector<QStringList> expected;
    for (const auto& line : c.lines) {
        expected.emplace_back();
        for (const char* w : line) expected.back() << QString::fromUtf8(w);
    }
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(progress->error_count.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ParagraphLines,
    ::testing::Values(Paragraph{"RightToLeft", "שלום Shalom עולם", "80", {{"עולם", "Shalom", "שלום"}}},
                      Paragraph{"RightToLeftWrapped", "שלום Shalom עולם Welt", "40",
                                {{"Shalom", "שלום"}, {"Welt", "עולם"}}},
                      Paragraph{"LeftToRight", "Karte שלום עולם Welt", "80", {{"Karte", "עולם", "שלום", "Welt"}}},
                      Paragraph{"ArabicBesideLatin", "القاهرة Karte مصر", "80", {{"مصر", "Karte", "القاهرة"}}}),
    [](const ::testing::TestParamInfo<Paragraph>& info) { return std::string(info.param.name); });

namespace {

QString md5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5).toHex());
}

// A sound file of one page a pinned line, each page's content the one
// pinned (its MD5).
template <class Pinned>
void expect_pages_as_pinned(const QString& file, const std::vector<Pinned>& pins)
{
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), int(pins.size()));
    for (size_t i = 0; i < pins.size(); ++i)
        EXPECT_EQ(md5(testsupport::page_content(file, int(i) + 1)).toStdString(), pins[i].content) << pins[i].line;
}

// A row of the type with the text, the cells in the field table's order.
QStringList typed_row(std::initializer_list<QString> list)
{
    QStringList r(list);
    while (r.size() < 12) r.append(QString());
    return r;
}

// Rows of every type that writes text, each the record's line (a gradient,
// random colours and a size step among them), the sheet's header row too.
std::vector<QStringList> every_text_type()
{
    const QString black = QString::fromLatin1(kBlack);
    const QString random = QStringLiteral("Random,Random,.25,100,100,0");
    const QString gradient = QString::fromLatin1(kGradient);
    const QString font = QStringLiteral("DejaVu Sans"), styled = QStringLiteral("DejaVu Sans*Normal");
    return {
        typed_row({"Text", "5", "190", "L", "0", "", "", "[line]", font, "8", black}),
        typed_row({"Text", "5", "184", "L", "0", "", "", "[line] ~$fs11~[line]~$df~ [line]", font, "8", black}),
        typed_row({"Text", "5", "178", "L", "0", "20", "4", "[line] [line] [line]", font, "8", black}),
        typed_row({"Text", "5", "160", "R", "0", "", "", "[line]", font, "8", random}),
        typed_row({"Text", "5", "154", "L", "0", "", "", "[line]", font, "6+1", black}),
        typed_row({"Text", "5", "148", "L", "0", "", "", "[line]", font, "8", gradient}),
        typed_row({"Text Kern", "5", "142", "C", "0", "4", "", "[line]", font, "8", black}),
        typed_row({"Text Fit", "5", "136", "L", "0", "60", "", "[line]", font, "8", random}),
        typed_row({"Text Swing", "5", "130", "L", "0", "", "8,2", "[line]", styled, "8", random}),
        typed_row({"Text Split", "5", "124", "", "0", "", "4", "[line]", styled, "8", black}),
        typed_row({"Text Transform", "5", "118", "L", "0", "", "0.25,0,1", "[line] ~$fs11~[line]", styled, "8", black}),
        typed_row({"Text Transform", "5", "112", "L", "0", "", "0.25,0,1", "[line]", styled, "8+1", random}),
        typed_row({"Text Circle", "60", "80", "C", "0", "20", "C,0", "[line]", font, "7", random}),
        typed_row({"Text Vertical", "112", "190", "LT", "", "4", "4", "[line]", styled, "7", black}),
        typed_row({"Text Para", "5", "100", "LT", "0", "40", "", "[line] [line] [line] [line]", styled, "8,J", black}),
        typed_row({"Text Para", "5", "70", "LT", "0", "50", "", "[line]|[line] [line]", styled, "8,R", black}),
        typed_row({"Text Random", "70", "40", "LB", "0,2x12", "40", "15", "[line]", styled, "8", random}),
        typed_row({"Text Repeat", "5", "40", "L", "0", "40", "2", "[line]", styled, "6", black}),
        typed_row({"Text Fill", "5", "30", "LB", "0", "40", "8", "[line]", styled, "6,2", black}),
        typed_row({"Text Clip", "5", "20", "Left", "0", "", "", "[line]", styled, "12"}),
        typed_row({"Code 128", "60", "10", "LB", "0", "40", "10", "[code]", styled, "10,0,4",
                   "None,0 0 0 1,.25,100,100,0"}),
        typed_row({"h_Text", "3", "3", "L", "0", "", "", "[line]", font, "6", random}),
    };
}

}  // namespace

// A line of one script comes out in every type exactly as it always has:
// the content of its page, byte for byte.
TEST_F(RunTest, OneScriptLinesComeOutAsTheyAlwaysHaveInEveryType)
{
    struct Pinned {
        const char* line;
        const char* content;  // MD5 of the page's content
    };
    const std::vector<Pinned> pins{
        {"Karte 9 · Zoë Müller", "0058a09748ce4e6b29ee321133900c3a"},
        {"AVATAR Wolf 12,50 €", "1cbf6ab20e121367c86e247209126b4b"},
        {"Москва, ул. Ленина 12", "78ae36313618cf70db3998cf66343206"},
        {"Αθήνα 2024 Ελλάδα", "433bd7caf91d18d9c657166a5ef1c5e9"},
    };
    make_card(120, 200);
    QStringList records;
    for (const Pinned& p : pins) records << QString::fromUtf8(p.line) + QStringLiteral("\tM-%1").arg(records.size() + 1);
    data({"line", "code"}, records);
    s.m_pg_qty = QString::number(records.size());
    s.m_var = every_text_type();
    s.seed = 20240611;
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    expect_pages_as_pinned(out(QStringLiteral("card_variable.pdf")), pins);
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

// A line of one script whose characters each make a cluster of their own
// comes out of the types that stack or scatter characters exactly as it
// always has, at every alignment, in random colours, scaled, turned and
// scattered at random: the content of its page, byte for byte. (Of the
// right-to-left line, the rows of the grid filled in order stand from the
// left as the line lays them out, read from the right; its columns and
// its scattered characters are as they always were.)
TEST_F(RunTest, OneScriptLinesStackAndScatterAsTheyAlwaysHave)
{
    struct Pinned {
        const char* line;
        const char* font;
        const char* content;  // MD5 of the page's content
    };
    const std::vector<Pinned> pins{
        {"Karte 9 · Zoë Müller", "DejaVu Sans", "ced855db9f24cbe1d268fdd0385fdae6"},
        {"Москва 12", "C059", "e932721811140925269cf34c695fb544"},
        {"שלום עולם", "DejaVu Sans", "0376e231c1fdc307542982d80f9728ae"},
        {"北京市朝阳区建国路", "WenQuanYi Micro Hei", "9c591f4d4e206bc9156bd8c14dfdbda8"},
        {"とうきょう タワー", "WenQuanYi Micro Hei", "cb78bf25654223ce5279e12d161c9dd0"},
        {"서울 강남구", "WenQuanYi Micro Hei", "ba34f9c7bd6725cd478434875070436f"},
        {"ประเทศไทย", "Garuda", "b3d85b985d7d84b88bea54fc1e29c5b5"},
    };
    make_card(120, 200);
    QStringList records;
    for (const Pinned& p : pins) records << QString::number(records.size()) + QLatin1Char('\t') + QString::fromUtf8(p.line);
    data({"kind", "line"}, records);
    s.m_pg_qty = QString::number(records.size());
    const QString black = QString::fromLatin1(kBlack);
    const QString random = QStringLiteral("Random,Random,.25,100,100,0");
    for (size_t k = 0; k < pins.size(); ++k) {
        const QString font = QString::fromUtf8(pins[k].font) + QStringLiteral("*Normal");
        const QString kind = QStringLiteral("[kind]=%1").arg(k);
        s.m_var.push_back(typed_row({"Text Vertical", "10", "190", "LT", "", "6", "5", "[line]|[line]", font, "9", black, kind}));
        s.m_var.push_back(typed_row({"Text Vertical", "40", "120", "CC", "", "-6", "6", "[line]", font, "10", random, kind}));
        s.m_var.push_back(typed_row({"Text Vertical", "60", "100", "RB", "30", "6", "5", "[line]|x[line]", font, "9", black, kind}));
        s.m_var.push_back(typed_row({"Text Random", "70", "190", "LT", "15,3x8,R", "45", "30", "[line]", font, "9", random, kind}));
        s.m_var.push_back(typed_row({"Text Random", "80", "60", "CC", "0,4x6", "60", "40", "[line]", font, "8", black, kind}));
    }
    s.seed = 20240612;
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    expect_pages_as_pinned(out(QStringLiteral("card_variable.pdf")), pins);
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

namespace {

// Lines that a reader reads in one order whatever type draws them: numbers
// in Arabic-Indic and Persian digits alone or beside words (phone numbers,
// dates, customer numbers), words of both directions with numbers and
// punctuation between them, directional marks and embeddings.
const char* const kReadLines[] = {
    "۰۹۱۲ ۳۴۵ ۶۷۸۹",
    "٠١٢٣٤٥٦٧٨٩",
    "۱۴۰۳/۰۵/۱۲",
    "٠١٢-٣٤٥٦",
    "+٢٠ ١٢٣ ٤٥٦ ٧٨٩٠",
    "١٤٤٥/٠٩/١٥",
    "رقم العميل: ٠٠٤٢٧١٩",
    "شماره مشتری: ۴۵۶۷۸۹",
    "کراچی ۲۰۲۴ پاکستان",
    "שלום Tel Aviv, ישראל",
    "רחוב הרצל 12, תל אביב",
    "טלפון +972-3-1234567",
    "\u200Fabc 123!",
    "שלום \u202Aabc 123!\u202C עולם",
    "کد پستی 12345-678 تهران",
    "Hello مرحبا World",
    "مرحبا Hello 2024 بالعالم",
    "القاهرة",
    "שלום",
    "هاتف \u202A+20 123 456\u202C",
};

// The glyph ids the text objects of a page show, in drawing order.
std::vector<std::uint32_t> shown_ids(const QString& file, int page)
{
    std::vector<std::uint32_t> out;
    for (const QString& code : shown_glyphs(file, page)) out.push_back(code.toUInt(nullptr, 16));
    return out;
}

// Whether a reader's text (pdftotext's) holds every word of a line (each
// run of letters and digits) in its written order, and nothing else of
// letters and digits. The reader orders the words of a line of two
// directions, and the punctuation between them, by its own reckoning, and
// marks the embeddings it finds with controls of its own (left out here, as
// the line's own are: they draw nothing).
bool reads_words(QString read, const QString& line)
{
    static const QRegularExpression word(QStringLiteral("[\\w\\x{0300}-\\x{036F}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression marks(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    read.remove(QStringLiteral("TPL1"));
    read.remove(marks);
    qsizetype letters = 0, read_letters = 0;
    for (auto it = word.globalMatch(line); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (!read.contains(w)) return false;
        letters += w.size();
    }
    for (auto it = word.globalMatch(read); it.hasNext();) read_letters += it.next().captured(0).size();
    return letters == read_letters;
}

// A row of a type drawing the record's line in DejaVu Sans at 14 points,
// its text the line as the type reads it.
struct TypeRow {
    const char* name;
    QStringList row;
    bool read_back;  // pdftotext reads the words as written
};

std::vector<TypeRow> reading_types()
{
    const QString black = QString::fromLatin1(kBlack);
    const QString random = QStringLiteral("Random,None,.25,100,100,0");
    const QString gradient = QString::fromLatin1(kGradient);
    const QString font = QStringLiteral("DejaVu Sans"), styled = QStringLiteral("DejaVu Sans*Normal");
    return {
        {"Text", typed_row({"Text", "5", "20", "L", "0", "", "", "[line]", font, "14", black}), true},
        {"TextRandom", typed_row({"Text", "5", "20", "L", "0", "", "", "[line]", font, "14", random}), false},
        {"TextSizeStep", typed_row({"Text", "5", "20", "L", "0", "", "", "[line]", font, "14+0", black}), false},
        {"TextGradient", typed_row({"Text", "5", "20", "L", "0", "", "", "[line]", font, "14", gradient}), false},
        {"Kern", typed_row({"Text Kern", "5", "20", "L", "0", "1", "", "[line]", font, "14", black}), false},
        {"Fit", typed_row({"Text Fit", "5", "20", "L", "0", "100", "", "[line]", font, "14", black}), false},
        {"Swing", typed_row({"Text Swing", "5", "20", "L", "0", "", "0,0", "[line]", styled, "14", random}), false},
        {"Transform", typed_row({"Text Transform", "5", "20", "L", "0", "", "0,0,1", "[line]", styled, "14", black}), true},
        {"TransformStep",
         typed_row({"Text Transform", "5", "20", "L", "0", "", "0,0,1", "[line]", styled, "14+0", random}), false},
        {"Clip", typed_row({"Text Clip", "5", "20", "Left", "0", "", "", "[line]", styled, "14"}), false},
        {"Circle", typed_row({"Text Circle", "60", "10", "L", "0", "300", "C,0", "[line]", font, "14", black}), false},
        {"Para", typed_row({"Text Para", "5", "28", "LT", "0", "150", "", "[line]", styled, "14,L", black}), true},
    };
}

}  // namespace

// Every type that writes a line draws it as the reference shaper draws the
// same string in the same font and size, glyph for glyph from left to
// right (the types that write it character by character place the clusters
// of the line laid out as one: joined Arabic stays joined), and the words
// read back as they were written.
TEST_F(RunTest, EveryTypeDrawsALineAsTheReferenceDrawsIt)
{
    const std::vector<TypeRow> types = reading_types();
    QStringList records;
    for (const char* line : kReadLines)
        for (size_t t = 0; t < types.size(); ++t) records << QString::number(t) + QLatin1Char('\t') + QString::fromUtf8(line);
    make_card(160, 40);
    data({"kind", "line"}, records);
    s.m_pg_qty = QString::number(records.size());
    s.seed = 75;
    for (size_t t = 0; t < types.size(); ++t) {
        QStringList row = types[t].row;
        row[11] = QStringLiteral("[kind]=%1").arg(t);
        s.m_var.push_back(row);
    }
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), records.size());
    int page = 0;
    for (const char* line_text : kReadLines) {
        const QString line = QString::fromUtf8(line_text);
        const std::vector<std::uint32_t> reference = testsupport::reference_glyphs(QStringLiteral("DejaVu Sans"), 14, line);
        ASSERT_FALSE(reference.empty()) << line_text;
        for (const TypeRow& type : types) {
            ++page;
            SCOPED_TRACE(std::string(type.name) + ": " + line_text);
            EXPECT_EQ(shown_ids(file, page), reference);
            if (type.read_back) {
                const testsupport::ProgramRun text = testsupport::run_program(
                    QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), file, QStringLiteral("-")});
                EXPECT_TRUE(reads_words(QString::fromUtf8(text.out), line)) << text.out.toStdString();
            }
        }
    }
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

namespace {

// The glyph ids of each text object of a page (a line of a Text row), in
// drawing order.
std::vector<std::vector<std::uint32_t>> glyph_rows(const QString& file, int page)
{
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    static const QRegularExpression span(QStringLiteral("/ActualText<[0-9A-Fa-f]*>"));
    std::vector<std::vector<std::uint32_t>> rows;
    for (QString line : testsupport::page_content(file, page).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line == u"BT") rows.emplace_back();
        if (rows.empty()) continue;
        line.remove(span);
        for (auto it = hex.globalMatch(line); it.hasNext();) {
            const QString codes = it.next().captured(1);
            for (qsizetype i = 0; i + 4 <= codes.size(); i += 4) rows.back().push_back(codes.mid(i, 4).toUInt(nullptr, 16));
        }
    }
    std::erase_if(rows, [](const std::vector<std::uint32_t>& r) { return r.empty(); });
    return rows;
}

// A card for each paragraph, in its font: a "Text Para" row at (x, y) mm
// of the given width, 12 points, left-aligned, under an If on the record.
void paragraph_cards(vd::run::RunSettings& s, const std::vector<std::pair<QString, QString>>& texts,
                     double x, double y, double width)
{
    QStringList records;
    for (const auto& [text, font] : texts) records << QString::number(records.size()) + QLatin1Char('\t') + text;
    s.head = {QStringLiteral("kind"), QStringLiteral("text")};
    s.filedata = records;
    s.m_pg_qty = QString::number(records.size());
    for (size_t k = 0; k < texts.size(); ++k)
        s.m_var.push_back(typed_row({"Text Para", QString::number(x), QString::number(y), "LT", "0", QString::number(width),
                                     "", "[text]", texts[k].second + QStringLiteral("*Normal"), "12,L",
                                     QString::fromLatin1(kBlack), QStringLiteral("[kind]=%1").arg(k)}));
}

}  // namespace

// A Text row wrapped at its maximum width is one paragraph: every line
// takes the paragraph's direction (that of its first strong character),
// whatever the first letters of the line, and stands as the reference
// draws it in a paragraph of that direction.
TEST_F(RunTest, WrappedLinesTakeTheirParagraphsDirection)
{
    struct Case {
        const char* text;
        bool rtl;
    };
    const Case cases[] = {
        {"ברוכים הבאים Acme Widgets בתל אביב יפו", true},
        {"Karte Widgets Acme שלום עולם Tools Acme", false},
        {"مرحبا بكم Acme Widgets Company ١٢ القاهرة", true},
    };
    constexpr double kWidth = 50;  // mm
    make_card(90, 60);
    QStringList records;
    for (const Case& c : cases) records << QString::fromUtf8(c.text);
    data({"line"}, records);
    s.m_pg_qty = QString::number(records.size());
    QStringList row = typed_row({"Text", "5", "50", "L", "0", QString::number(kWidth), "6", "[line]",
                                 QStringLiteral("DejaVu Sans"), "14", QString::fromLatin1(kBlack)});
    s.m_var = {row};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    pdf::PdfEngine measure;
    ASSERT_GE(measure.SetFont(QStringLiteral("DejaVu Sans"), 0, 14), 0);
    const double max_width = kWidth * kMm, blank = measure.GetTextWidth(QStringLiteral(" "));
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].text);
        // The lines as the wrap makes them: words while they fit.
        QStringList lines;
        double width = 0;
        for (const QString& word : QString::fromUtf8(cases[k].text).split(QLatin1Char(' '))) {
            const double w = measure.GetTextWidth(word);
            if (!lines.isEmpty() && width + blank + w < max_width) {
                lines.back() += QLatin1Char(' ') + word;
                width += blank + w;
            } else {
                lines << word;
                width = w;
            }
        }
        ASSERT_GE(lines.size(), 2);
        // The lines one after another, each from left to right.
        std::vector<std::uint32_t> expected, drawn;
        for (const QString& line : lines) {
            const std::vector<std::uint32_t> glyphs = testsupport::reference_glyphs(
                QStringLiteral("DejaVu Sans"), 14, line,
                cases[k].rtl ? testsupport::ReferenceDirection::RightToLeft : testsupport::ReferenceDirection::LeftToRight);
            expected.insert(expected.end(), glyphs.begin(), glyphs.end());
        }
        for (const std::vector<std::uint32_t>& row : glyph_rows(file, int(k) + 1)) drawn.insert(drawn.end(), row.begin(), row.end());
        EXPECT_EQ(drawn, expected);
    }
    EXPECT_EQ(progress->error_count.load(), 0);
}

// A Text row whose inline codes set the parts of a line in other fonts
// draws one line: its parts stand in the order of the line's direction,
// each as the reference draws it in its own font.
TEST_F(RunTest, PartsOfALineInOtherFontsStandInTheLinesOrder)
{
    make_card(90, 30);
    data({"arabic", "han"}, {QString::fromUtf8("محمد\t田中")});
    s.m_var = {typed_row({"Text", "5", "12", "L", "0", "", "",
                          "~$fnDejaVu Sans~[arabic] ~$fnWenQuanYi Micro Hei~[han]", QStringLiteral("DejaVu Sans"), "14",
                          QString::fromLatin1(kBlack)}),
               typed_row({"Text", "5", "22", "L", "0", "", "", "[han] ~$fnDejaVu Sans~[arabic]",
                          QStringLiteral("WenQuanYi Micro Hei"), "14", QString::fromLatin1(kBlack)})};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    const auto joined = [](std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const QString dejavu = QStringLiteral("DejaVu Sans"), han = QStringLiteral("WenQuanYi Micro Hei");
    // Right to left: the Han part at the left, the blank and the Arabic
    // at the right. Left to right: the Han part, its blank, the Arabic.
    const std::vector<std::uint32_t> expected =
        joined(joined(testsupport::reference_glyphs(han, 14, QString::fromUtf8("田中")),
                      testsupport::reference_glyphs(dejavu, 14, QString::fromUtf8("محمد "))),
               joined(testsupport::reference_glyphs(han, 14, QString::fromUtf8("田中 ")),
                      testsupport::reference_glyphs(dejavu, 14, QString::fromUtf8("محمد"))));
    std::vector<std::uint32_t> drawn;
    for (const std::vector<std::uint32_t>& row : glyph_rows(file, 1)) drawn.insert(drawn.end(), row.begin(), row.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

// A paragraph of a script written without spaces breaks within the
// field's width where the line breaking rules allow, never inside a
// cluster, and reads back whole.
TEST_F(RunTest, ParagraphsWithoutSpacesBreakWithinTheirWidth)
{
    struct Case {
        const char* text;
        const char* font;
    };
    const Case cases[] = {
        {"北京市朝阳区建国门外大街1号国贸大厦写字楼二座十八层", "WenQuanYi Micro Hei"},
        {"東京都千代田区丸の内一丁目九番二号グラントウキョウサウスタワー", "WenQuanYi Micro Hei"},
        {"เลขที่๑๒๓ถนนสุขุมวิทแขวงคลองเตยเขตคลองเตยกรุงเทพมหานคร", "Garuda"},
        {"ផ្ទះលេខ១២៣ផ្លូវព្រះនរោត្តមសង្កាត់បឹងកេងកងខណ្ឌចំការមនរាជធានីភ្នំពេញ", "Khmer OS"},
    };
    constexpr double kX = 5, kWidth = 60;  // mm
    make_card(120, 60);
    std::vector<std::pair<QString, QString>> texts;
    for (const Case& c : cases) texts.emplace_back(QString::fromUtf8(c.text), QString::fromUtf8(c.font));
    paragraph_cards(s, texts, kX, 55, kWidth);
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].font);
        const std::vector<testsupport::Word> words = testsupport::words(file, int(k) + 1);
        double right = 0;
        std::set<int> lines;
        for (const testsupport::Word& w : words) {
            if (w.text == u"TPL1") continue;
            right = std::max(right, w.box.right());
            lines.insert(int(std::lround(w.box.center().y())));
        }
        EXPECT_LE(right, (kX + kWidth) * kMm + 1);
        EXPECT_GE(lines.size(), 2u);
        QString read = testsupport::page_text(file, int(k) + 1);
        read.remove(QStringLiteral("TPL1"));
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        read.remove(blanks);
        EXPECT_EQ(read, QString::fromUtf8(cases[k].text));
        // No line begins with a mark or a sign that belongs to the letter
        // before it.
        for (const QStringList& line : testsupport::word_lines(file, int(k) + 1))
            if (!line.isEmpty() && !line.front().isEmpty())
                EXPECT_FALSE(line.front().at(0).isMark()) << line.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

namespace {

// The code points of the missing-glyph lines among a run's error lines.
QStringList missing_codes(const QStringList& lines)
{
    QStringList codes;
    static const QRegularExpression code(QStringLiteral("ASCII (\\d+)"));
    for (const QString& line : lines)
        if (const auto m = code.match(line); m.hasMatch()) codes << m.captured(1);
    return codes;
}

}  // namespace

// A character counts as missing where the line draws .notdef for it: a
// letter and its marks the font composes, conjoining jamo it composes into
// a syllable, and controls and joiners that draw nothing are not missing;
// every character that draws .notdef still is, once each, in every type.
TEST_F(RunTest, ACharacterIsMissingWhereItsClusterDrawsNotdef)
{
    struct Case {
        const char* text;
        const char* font;
        std::vector<int> missing;  // the code points of the error lines
        const char* reads;         // what a reader reads
    };
    const Case cases[] = {
        {"Zoe\u0308 Mu\u0308ller Jose\u0301", "C059", {}, "Zoë Müller José"},
        {"\u1100\u1161\u11A8 \u1112\u1161\u11AB", "WenQuanYi Micro Hei", {}, "각 한"},
        {"هاتف \u202A+20 123 456\u202C", "DejaVu Sans", {}, "هاتف +20 123 456"},
        {"\u2067שלום\u2069 \u2068abc\u2069", "DejaVu Sans", {}, "שלום abc"},
        {"Aβ中", "C059", {20013}, "Aβ?"},
    };
    make_card(120, 40);
    std::vector<std::pair<QString, QString>> texts;
    for (const Case& c : cases) texts.emplace_back(QString::fromUtf8(c.text), QString::fromUtf8(c.font));
    paragraph_cards(s, texts, 5, 35, 100);
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    QStringList expected_errors;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].text);
        const testsupport::ProgramRun text = testsupport::run_program(
            QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(k + 1), QStringLiteral("-l"),
                                          QString::number(k + 1), file, QStringLiteral("-")});
        EXPECT_TRUE(reads_words(QString::fromUtf8(text.out).normalized(QString::NormalizationForm_C),
                                QString::fromUtf8(cases[k].reads)))
            << text.out.toStdString();
        for (int c : cases[k].missing) expected_errors << QString::number(c);
    }
    EXPECT_EQ(missing_codes(error_lines()), expected_errors) << error_lines().join(QLatin1Char('\n')).toStdString();
}

// A sheet's header row draws each line as the reference draws it, as the
// card's rows do: one card a sheet, the header row the sheet's record's line.
TEST_F(RunTest, HeaderRowsDrawALineAsTheReferenceDrawsIt)
{
    make_card(120, 30);
    QStringList records;
    for (const char* line : kReadLines) records << QString::fromUtf8(line);
    data({"line"}, records);
    s.m_pg_qty = QString::number(records.size());
    s.m_layout = true;
    s.m_sheetx = QStringLiteral("160");
    s.m_sheety = QStringLiteral("70");
    s.m_marginl = s.m_marginb = QStringLiteral("20");
    s.m_cardx = QStringLiteral("120");
    s.m_cardy = QStringLiteral("30");
    s.m_orient = {0};
    s.m_var = {typed_row({"h_Text", "5", "5", "L", "0", "", "", "[line]", QStringLiteral("DejaVu Sans"), "14",
                          QString::fromLatin1(kBlack)})};
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), records.size());
    for (qsizetype k = 0; k < records.size(); ++k) {
        SCOPED_TRACE(records[k].toStdString());
        EXPECT_EQ(shown_ids(file, int(k) + 1), testsupport::reference_glyphs(QStringLiteral("DejaVu Sans"), 14, records[k]));
    }
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

namespace {

// A line whose characters a reader sees in clusters (a letter and its
// marks, a syllable, letters joined), in a font that holds them.
struct ClusterLine {
    const char* text;
    const char* font;
    // The reader puts the points of a right-to-left letter before it (as it
    // does for the line written whole): its reading is judged without them.
    bool read_without_marks = false;
    bool two_directions = false;  // words of both directions
};

const ClusterLine kClusterLines[] = {
    {"Zoe\u0308 Jose\u0301", "C059"},
    {"हिन्दी नमस्ते", "Lohit Devanagari"},
    {"தமிழ்நாடு", "Lohit Tamil"},
    {"น้ำใจ ที่อยู่", "Garuda"},
    {"ភ្នំពេញ", "Khmer OS"},
    {"القاهرة", "DejaVu Sans"},
    {"שָׁלוֹם", "DejaVu Sans", true},
    {"Tel Aviv תל אביב", "DejaVu Sans", false, true},
    {"\U0001D49C\U0001D4B7\U0001D4B8", "DejaVu Math TeX Gyre"},
};

// The glyph ids of each character a page stacks or scatters, in drawing
// order: the glyphs of one character stand within a few points of where it
// begins (its marks moved by their offsets, a syllable's signs beside its
// letter), the next character a cell or a step of the column away, or in a
// text object of its own when it is turned.
std::vector<std::vector<std::uint32_t>> placed_characters(const QString& file, int page)
{
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    static const QRegularExpression span(QStringLiteral("/ActualText<[0-9A-Fa-f]*>"));
    static const QRegularExpression move(QStringLiteral("^(-?[0-9.]+) (-?[0-9.]+) Td$"));
    std::vector<std::vector<std::uint32_t>> out;
    bool fresh = true;
    double x = 0, y = 0, start_x = 0, start_y = 0;
    for (QString line : testsupport::page_content(file, page).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line == u"BT") {
            fresh = true;
            x = y = 0;
            continue;
        }
        if (const auto m = move.match(line); m.hasMatch()) {
            x += m.captured(1).toDouble();
            y += m.captured(2).toDouble();
            continue;
        }
        if (!line.endsWith(QStringLiteral("TJ"))) continue;
        line.remove(span);
        if (fresh || std::abs(y - start_y) > 12 || std::abs(x - start_x) > 25) {
            out.emplace_back();
            start_x = x;
            start_y = y;
            fresh = false;
        }
        for (auto it = hex.globalMatch(line); it.hasNext();) {
            const QString codes = it.next().captured(1);
            for (qsizetype i = 0; i + 4 <= codes.size(); i += 4) out.back().push_back(codes.mid(i, 4).toUInt(nullptr, 16));
        }
    }
    return out;
}

}  // namespace

// The types that stack or scatter characters place the clusters of the
// line laid out as one, each whole with the glyphs the line gives it
// (joined Arabic stays joined, a syllable keeps its signs), in the order a
// reader reads them: a column from the top; a row of a grid is a line of
// the text, its clusters from the left as the line lays them out, the rows
// from the top; scattered at random, every cluster once. The reader reads
// the column and a grid of one row back as written.
TEST_F(RunTest, StackedAndScatteredCharactersAreTheClustersOfTheLine)
{
    const QString random = QStringLiteral("Random,None,.25,100,100,0");
    enum class Order { Column, Rows, Anywhere };
    struct Type {
        const char* name;
        const char* row[8];  // type, X, Y, Align, cell 4, cell 5, cell 6, colour
        Order order;
        size_t columns = 0;  // of the grid's rows
    };
    const Type types[] = {
        {"Vertical", {"Text Vertical", "20", "195", "LT", "", "10", "12"}, Order::Column},
        {"VerticalCentred", {"Text Vertical", "80", "100", "CC", "", "10", "12"}, Order::Column},
        {"RandomInOrder", {"Text Random", "20", "190", "LT", "0,16x1", "40", "170"}, Order::Column},
        {"RandomOneRow", {"Text Random", "5", "190", "LT", "0,1x16", "150", "14"}, Order::Rows, 16},
        {"RandomRows", {"Text Random", "5", "190", "LT", "0,3x6", "150", "60"}, Order::Rows, 6},
        {"RandomPlaces", {"Text Random", "20", "190", "LT", "20,4x4,R", "120", "120"}, Order::Anywhere},
    };
    QStringList records;
    for (size_t l = 0; l < std::size(kClusterLines); ++l)
        for (size_t t = 0; t < std::size(types); ++t)
            records << QStringLiteral("%1\t%2").arg(l * std::size(types) + t).arg(QString::fromUtf8(kClusterLines[l].text));
    make_card(160, 200);
    data({"kind", "line"}, records);
    s.m_pg_qty = QString::number(records.size());
    s.seed = 75;
    for (size_t l = 0; l < std::size(kClusterLines); ++l) {
        for (size_t t = 0; t < std::size(types); ++t) {
            const Type& type = types[t];
            s.m_var.push_back(typed_row({type.row[0], type.row[1], type.row[2], type.row[3], type.row[4], type.row[5],
                                         type.row[6], "[line]", QString::fromUtf8(kClusterLines[l].font) + "*Normal",
                                         "14", random,
                                         QStringLiteral("[kind]=%1").arg(l * std::size(types) + t)}));
        }
    }
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    ASSERT_EQ(testsupport::page_count(file), records.size());
    int page = 0;
    for (const ClusterLine& line : kClusterLines) {
        const QString text = QString::fromUtf8(line.text);
        const std::vector<testsupport::ReferenceCluster> reference =
            testsupport::reference_clusters(QString::fromUtf8(line.font), 14, text);
        // The glyphs of one cluster as a set: the marks of a right-to-left
        // letter stand where their offsets put them, drawn before the letter
        // or after it.
        const auto glyphs_of = [&](std::vector<testsupport::ReferenceCluster> clusters) {
            std::vector<std::vector<std::uint32_t>> out;
            for (testsupport::ReferenceCluster& c : clusters) {
                std::sort(c.glyphs.begin(), c.glyphs.end());
                out.push_back(c.glyphs);
            }
            return out;
        };
        const auto glyph_sets = [](std::vector<std::vector<std::uint32_t>> clusters) {
            for (std::vector<std::uint32_t>& c : clusters) std::sort(c.begin(), c.end());
            return clusters;
        };
        const std::vector<std::vector<std::uint32_t>> expected = glyphs_of(reference);
        ASSERT_GT(expected.size(), 1u) << line.text;
        ASSERT_LE(expected.size(), 16u) << line.text;
        for (const Type& type : types) {
            ++page;
            SCOPED_TRACE(std::string(type.name) + ": " + line.text);
            // Each cluster is written by itself.
            std::vector<std::vector<std::uint32_t>> drawn = glyph_sets(placed_characters(file, page));
            if (type.order == Order::Anywhere) {
                std::vector<std::vector<std::uint32_t>> sorted = expected;
                std::sort(sorted.begin(), sorted.end());
                std::sort(drawn.begin(), drawn.end());
                EXPECT_EQ(drawn, sorted);
                continue;
            }
            if (type.order == Order::Column) EXPECT_EQ(drawn, expected);
            if (type.order == Order::Rows) {
                // The clusters read one after another fill a row; in it they
                // stand as the reference places them in the line.
                std::vector<testsupport::ReferenceCluster> rows;
                for (size_t from = 0; from < reference.size(); from += type.columns) {
                    std::vector<testsupport::ReferenceCluster> row(
                        reference.begin() + std::ptrdiff_t(from),
                        reference.begin() + std::ptrdiff_t(std::min(reference.size(), from + type.columns)));
                    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.place < b.place; });
                    rows.insert(rows.end(), row.begin(), row.end());
                }
                EXPECT_EQ(drawn, glyphs_of(rows));
            }
            // The reader orders the words of a row of both directions by its
            // own reckoning.
            if (type.order == Order::Column ||
                (type.order == Order::Rows && type.columns >= expected.size() && !line.two_directions)) {
                const testsupport::ProgramRun read = testsupport::run_program(
                    QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                  QString::number(page), file, QStringLiteral("-")});
                QString got = QString::fromUtf8(read.out), want = text;
                got.remove(QStringLiteral("TPL1"));
                // Blanks, and the embeddings the reader marks right-to-left
                // characters with.
                static const QRegularExpression blank(
                    QStringLiteral("[\\s\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
                got.remove(blank);
                want.remove(blank);
                if (line.read_without_marks) {
                    static const QRegularExpression mark(QStringLiteral("\\p{Mn}"),
                                                         QRegularExpression::UseUnicodePropertiesOption);
                    got.remove(mark);
                    want.remove(mark);
                }
                EXPECT_EQ(got.normalized(QString::NormalizationForm_C), want.normalized(QString::NormalizationForm_C));
            }
        }
    }
    EXPECT_EQ(progress->error_count.load(), 0) << error_lines().join(QLatin1Char('\n')).toStdString();
}

// A character that stacked or scattered draws is missing only where its
// cluster draws .notdef: a letter and marks the font composes, and the
// joiner of an emoji sequence, are not; the pictographs that draw .notdef
// still are, each once a row, and the sequence takes one place.
TEST_F(RunTest, StackedAndScatteredCharactersAreMissingByTheirClusters)
{
    struct Case {
        const char* text;
        const char* font;
        std::vector<int> missing;  // the code points of each row's error lines
        size_t places;             // the clusters drawn
    };
    const Case cases[] = {
        {"Zoe\u0308 Mu\u0308ller", "C059", {}, 10},
        {"A\U0001F469\u200D\U0001F4BBB", "DejaVu Sans", {0x1F469, 0x1F4BB}, 3},
        {"Aβ中", "C059", {20013}, 3},
    };
    QStringList records;
    for (size_t k = 0; k < std::size(cases); ++k) records << QStringLiteral("%1\t%2").arg(k).arg(QString::fromUtf8(cases[k].text));
    make_card(120, 120);
    data({"kind", "line"}, records);
    s.m_pg_qty = QString::number(records.size());
    const QString black = QString::fromLatin1(kBlack);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const QString font = QString::fromUtf8(cases[k].font) + QStringLiteral("*Normal");
        const QString kind = QStringLiteral("[kind]=%1").arg(k);
        s.m_var.push_back(typed_row({"Text Vertical", "10", "110", "LT", "", "10", "8", "[line]", font, "10", black, kind}));
        s.m_var.push_back(typed_row({"Text Random", "30", "110", "LT", "0,3x4", "80", "60", "[line]", font, "10", black, kind}));
    }
    ASSERT_EQ(run_job(), JobStatus::End) << progress->message().toStdString();
    const QString file = out(QStringLiteral("card_variable.pdf"));
    ASSERT_TRUE(testsupport::qpdf_check(file));
    QStringList expected_errors;
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].text);
        EXPECT_EQ(placed_characters(file, int(k) + 1).size(), 2 * cases[k].places);
        for (int row = 0; row < 2; ++row)
            for (int c : cases[k].missing) expected_errors << QString::number(c);
    }
    EXPECT_EQ(missing_codes(error_lines()), expected_errors) << error_lines().join(QLatin1Char('\n')).toStdString();
}
