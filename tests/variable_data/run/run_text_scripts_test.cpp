// Lines of text in every script and direction through a whole run: a line
// of one script comes out exactly as it always has (its glyphs, their
// places and its pixels), and a line that mixes scripts or directions is
// laid out run by run, each word drawn as it is drawn alone, in the order a
// reader sees them, and extracts in the order it was written.

#include "run_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "support/pdf_content.h"

using namespace runtest;
using vd::run::JobStatus;

namespace {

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
