#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/barcode/barcode_generator.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/barcode/barcode_test_util.h"
#include "support/test_support.h"

using barcode::BarcodeGenerator;

namespace {

enum class Decoder { Zbar, Dmtx, Rectangles };

struct SymbolCase {
    const char* name;
    int symbology;
    const char* data;
    QStringList expected;  // any of these is a correct read
    Decoder decoder;
    double scale;          // points per Zint unit
};

// Draws the symbol alone on a page with a white margin and writes the PDF.
QString write_symbol(const QString& dir, const BarcodeGenerator& gen, double scale, double margin,
                     const char* name) {
    const barcode::Vector* v = gen.GetVector();
    if (!v) return {};
    const QString file = dir + "/" + name + ".pdf";
    pdf::PdfEngine pdf;
    pdf.CreateNewPDF(file);
    pdf.Append();
    const double w = v->width * scale + 2 * margin, h = v->height * scale + 2 * margin;
    pdf.SetPageWidth(w);
    pdf.SetPageHeight(h);
    pdf.SetFillColor(0, 0, 0, 1);
    EXPECT_TRUE(barcode::DrawVector(pdf, *v, margin, h - margin, scale));
    pdf.CloseFile();
    return file;
}

void PrintTo(const SymbolCase& c, std::ostream* os) { *os << c.name; }

class BarcodeSymbols : public ::testing::TestWithParam<SymbolCase> {};

// Every barcode type is written as vectors and reads back as its data.
TEST_P(BarcodeSymbols, DrawnAsVectorsAndDecodesBack) {
    const SymbolCase& c = GetParam();
    QTemporaryDir dir;
    BarcodeGenerator gen;
    gen.SetSymbology(c.symbology);
    ASSERT_EQ(gen.Encode(QString::fromUtf8(c.data)), 0) << gen.ErrorText().toStdString();
    ASSERT_NE(gen.GetVector(), nullptr);
    EXPECT_GT(gen.Width(), 0);
    EXPECT_GT(gen.Height(), 0);

    const double margin = 36;
    const QString file = write_symbol(dir.path(), gen, c.scale, margin, c.name);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(testsupport::qpdf_check(file));
    EXPECT_EQ(bctest::image_count(file), 0) << "a barcode must not be a picture";

    const double dpi = 144;
    const QImage img = testsupport::render_page(file, 1, dpi);
    ASSERT_FALSE(img.isNull());
    const QString png = dir.filePath(QString(c.name) + ".png");
    switch (c.decoder) {
    case Decoder::Zbar: {
        const QString got = bctest::zbar_decode(img, png);
        EXPECT_TRUE(c.expected.contains(got)) << got.toStdString();
        break;
    }
    case Decoder::Dmtx:
        EXPECT_TRUE(c.expected.contains(bctest::dmtx_decode(img, png)));
        break;
    case Decoder::Rectangles: {
        // Sample the centre of every Zint unit cell of the symbol: dark
        // exactly where one of Zint's rectangles covers it.
        const barcode::Vector& v = *gen.GetVector();
        const double k = dpi / 72.0;
        int cells = 0, wrong = 0;
        for (double vy = 0.5; vy < v.height; vy += 1.0) {
            for (double vx = 0.5; vx < v.width; vx += 1.0) {
                bool covered = false;
                for (const auto& r : v.rectangles)
                    if (vx > r.x && vx < r.x + r.width && vy > r.y && vy < r.y + r.height) covered = true;
                const double px = (margin + vx * c.scale) * k, py = (margin + vy * c.scale) * k;
                ++cells;
                if (covered ? !bctest::dark(img, px, py) : !bctest::light(img, px, py)) ++wrong;
            }
        }
        EXPECT_GT(cells, 1000);
        EXPECT_EQ(wrong, 0);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllTypes, BarcodeSymbols,
    ::testing::Values(
        SymbolCase{"code128", barcode::kCode128, "Kelvory-128/x", {"Kelvory-128/x"}, Decoder::Zbar, 1.0},
        SymbolCase{"ean13", barcode::kEan13, "400638133393", {"4006381333931"}, Decoder::Zbar, 1.0},
        SymbolCase{"upca", barcode::kUpcA, "01234567890", {"012345678905", "0012345678905"},
                   Decoder::Zbar, 1.0},
        SymbolCase{"code39", barcode::kCode39, "ABC-12", {"ABC-12"}, Decoder::Zbar, 1.0},
        SymbolCase{"i25", barcode::kCodeI25, "123456", {"123456"}, Decoder::Zbar, 1.0},
        SymbolCase{"qr", barcode::kQrCode, "Kelvory QR 2026\nline two", {"Kelvory QR 2026\nline two"},
                   Decoder::Zbar, 3.0},
        SymbolCase{"datamatrix", barcode::kDataMatrix, "Kelvory DM 2026", {"Kelvory DM 2026"},
                   Decoder::Dmtx, 4.0},
        SymbolCase{"pdf417", barcode::kPdf417, "Kelvory PDF417 check", {}, Decoder::Rectangles, 2.0}),
    [](const ::testing::TestParamInfo<SymbolCase>& i) { return std::string(i.param.name); });

// Data a symbology refuses gives Zint's error code and message, and no
// vector output to draw.
TEST(BarcodeGenerator, RefusedDataGivesErrorAndNoVector) {
    struct Bad {
        int symbology;
        const char* data;
        int code;
    } cases[] = {
        {barcode::kEan13, "40063A", 6},          // a letter
        {barcode::kEan13, "4006381333932", 7},   // wrong check digit
        {barcode::kUpcA, "0123456789012345", 5}, // too long
        {barcode::kCodeI25, "12AB", 6},
        {barcode::kCode128, "", 6},              // empty text
    };
    for (const Bad& b : cases) {
        BarcodeGenerator gen;
        gen.SetSymbology(b.symbology);
        EXPECT_EQ(gen.Encode(QString::fromUtf8(b.data)), b.code) << b.data;
        EXPECT_EQ(gen.LastError(), b.code);
        EXPECT_TRUE(gen.ErrorText().startsWith("Error")) << gen.ErrorText().toStdString();
        EXPECT_EQ(gen.GetVector(), nullptr);
        EXPECT_EQ(gen.Width(), 0);
    }
}

// A generator can encode again after a refusal, keeping its options.
TEST(BarcodeGenerator, EncodesAgainAfterRefusal) {
    BarcodeGenerator gen;
    gen.SetSymbology(barcode::kEan13);
    EXPECT_GE(gen.Encode("12X"), barcode::kErrorFirst);
    EXPECT_EQ(gen.Encode("400638133393"), 0);
    EXPECT_TRUE(gen.ErrorText().isEmpty());
    EXPECT_EQ(gen.Text(), "4006381333931");
    ASSERT_NE(gen.GetVector(), nullptr);
    // EAN-13: the digits in reading order across the strings.
    QString digits;
    for (const auto& s : gen.GetVector()->strings) digits += s.text;
    EXPECT_EQ(digits, "4006381333931");
}

// Options reach Zint: a higher QR error-correction level needs a larger
// symbol for the same text; square-only Data Matrix sizes are square.
TEST(BarcodeGenerator, OptionsReachTheEncoder) {
    const QString text = "Kelvory error correction level test 0123456789";
    BarcodeGenerator low, high;
    low.SetSymbology(barcode::kQrCode);
    low.SetOption1(1);
    high.SetSymbology(barcode::kQrCode);
    high.SetOption1(4);
    ASSERT_EQ(low.Encode(text), 0);
    ASSERT_EQ(high.Encode(text), 0);
    EXPECT_GT(high.Width(), low.Width());

    BarcodeGenerator dm;
    dm.SetSymbology(barcode::kDataMatrix);
    dm.SetOption3(100);
    ASSERT_EQ(dm.Encode("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 0);
    EXPECT_EQ(dm.Width(), dm.Height());
}

// The symbol size follows the drawn proportions: for a stacked symbol the
// height counts the row heights, not just the rows.
TEST(BarcodeGenerator, SizeFollowsVectorProportions) {
    for (int sym : {barcode::kPdf417, barcode::kDataMatrix, barcode::kQrCode}) {
        BarcodeGenerator gen;
        gen.SetSymbology(sym);
        ASSERT_EQ(gen.Encode("Proportions 12345"), 0);
        const barcode::Vector& v = *gen.GetVector();
        EXPECT_NEAR(double(gen.Height()) / gen.Width(), double(v.height) / v.width, 0.01) << sym;
    }
}

// Hexagons and rings (MaxiCode) are drawn as filled vector shapes.
TEST(BarcodeGenerator, HexagonsAndRingsAreDrawn) {
    QTemporaryDir dir;
    BarcodeGenerator gen;
    gen.SetSymbology(57);  // MaxiCode
    ASSERT_EQ(gen.Encode("MaxiCode 123"), 0);
    const barcode::Vector& v = *gen.GetVector();
    ASSERT_FALSE(v.hexagons.empty());
    ASSERT_FALSE(v.circles.empty());
    const double scale = 4, margin = 20, dpi = 144, k = dpi / 72;
    const QString file = write_symbol(dir.path(), gen, scale, margin, "maxi");
    ASSERT_TRUE(testsupport::qpdf_check(file));
    EXPECT_EQ(bctest::image_count(file), 0);
    const QImage img = testsupport::render_page(file, 1, dpi);
    for (const auto& h : v.hexagons)
        ASSERT_TRUE(bctest::dark(img, (margin + h.x * scale) * k, (margin + h.y * scale) * k));
    // The bullseye: on each ring dark, halfway between two rings light.
    const auto& outer = v.circles.front();
    const double cx = margin + outer.x * scale, cy = margin + outer.y * scale;
    for (const auto& c : v.circles)
        EXPECT_TRUE(bctest::dark(img, (cx + c.diameter / 2 * scale) * k, cy * k));
    const double mid = (v.circles[0].diameter + v.circles[1].diameter) / 4;
    EXPECT_TRUE(bctest::light(img, (cx + mid * scale) * k, cy * k));
}

// The human-readable strings are written as text.
TEST(BarcodeGenerator, StringsAreWrittenAsText) {
    QTemporaryDir dir;
    BarcodeGenerator gen;
    gen.SetSymbology(barcode::kCode128);
    ASSERT_EQ(gen.Encode("HRT-Check"), 0);
    const QString file = write_symbol(dir.path(), gen, 1.0, 30, "hrt");
    EXPECT_TRUE(testsupport::page_text(file, 1).contains("HRT-Check"));
}

// A Code 128 holds accented letters as themselves: its human-readable line
// prints the name, and the symbol holds one character for each letter, not
// the two bytes of its UTF-8 form. A QR Code holds the name's UTF-8 bytes,
// which readers take as UTF-8.
TEST(BarcodeGenerator, AccentedNamesAreHeldAndPrintedAsWritten) {
    QTemporaryDir dir;
    const QString png = dir.filePath("accented.png");
    for (const char* name : {"Thérèse", "Zoë Ångström", "Müller-Lüdenscheidt ½"}) {
        const QString text = QString::fromUtf8(name);
        SCOPED_TRACE(name);
        BarcodeGenerator gen;
        gen.SetSymbology(barcode::kCode128);
        ASSERT_EQ(gen.Encode(text), 0) << gen.ErrorText().toStdString();
        EXPECT_EQ(gen.Text(), text);
        const QString file = write_symbol(dir.path(), gen, 1.0, 36, "code128");
        EXPECT_EQ(testsupport::page_text(file, 1).trimmed(), text);
        EXPECT_EQ(testsupport::code128_read(testsupport::render_page(file, 1, 144)), text);
    }
    const QString name = QString::fromUtf8("Thérèse Zoë");
    BarcodeGenerator qr;
    qr.SetSymbology(barcode::kQrCode);
    ASSERT_EQ(qr.Encode(name), 0);
    const QString file = write_symbol(dir.path(), qr, 3.0, 36, "qr");
    ASSERT_TRUE(testsupport::render_page(file, 1, 144).save(png));
    EXPECT_EQ(testsupport::zbar_decode_bytes(png), name.toUtf8());

    // What a Code 128 cannot hold is refused, with the encoder's message.
    for (const char* text : {"Jürgen €", "முருகன்"}) {
        BarcodeGenerator gen;
        gen.SetSymbology(barcode::kCode128);
        EXPECT_GE(gen.Encode(QString::fromUtf8(text)), barcode::kErrorFirst) << text;
        EXPECT_TRUE(gen.ErrorText().startsWith("Error")) << gen.ErrorText().toStdString();
        EXPECT_EQ(gen.GetVector(), nullptr);
    }
}

// Every character of ISO 8859-1 is held as itself and read back from the
// drawn bars: the controls (Code Set A), the printable ASCII (Code Set B),
// every pair of digits (Code Set C), the upper half shifted one by one and
// latched for a run, all 107 symbol characters among them. The controls of
// the upper half (U+0080 to U+009F) are no characters of ISO 8859-1: refused.
TEST(BarcodeGenerator, EveryCharacterOfIso8859_1IsHeldAsItself) {
    QTemporaryDir dir;
    QString controls, ascii, low_pairs, high_pairs, upper, upper_controls;
    for (char16_t c = 1; c < 0x20; ++c) controls += QChar(c);
    controls += QChar(0x7F);
    for (char16_t c = 0x20; c < 0x7F; ++c) ascii += QChar(c);
    for (int n = 0; n < 100; ++n) (n < 50 ? low_pairs : high_pairs) += QString::asprintf("%02d", n);
    for (char16_t c = 0xA0; c <= 0xFF; ++c) upper += QChar(c);
    for (char16_t c = 0x80; c < 0xA0; ++c) upper_controls += QChar(c);
    // Shifted one by one; latched, with a few ASCII characters shifted back.
    QStringList texts{QString::fromUtf8("aéb Çx ÿ1 Ñ"), QString::fromUtf8("ÀÉÎÕÜ a ÀÉÎÕÜ")};
    // A symbol holds at most 60 symbol characters: the sets in parts.
    for (const QString& set : {controls, ascii, low_pairs, high_pairs, upper})
        for (qsizetype at = 0; at < set.size(); at += 32) texts << set.mid(at, 32);
    for (const QString& text : std::as_const(texts)) {
        SCOPED_TRACE(text.toStdString());
        BarcodeGenerator gen;
        gen.SetSymbology(barcode::kCode128);
        ASSERT_EQ(gen.Encode(text), 0) << gen.ErrorText().toStdString();
        const QString file = write_symbol(dir.path(), gen, 1.0, 36, "iso8859-1");
        EXPECT_EQ(testsupport::code128_read(testsupport::render_page(file, 1, 144)), text);
    }
    for (const QChar c : std::as_const(upper_controls)) {
        BarcodeGenerator gen;
        gen.SetSymbology(barcode::kCode128);
        EXPECT_EQ(gen.Encode(QStringLiteral("A") + c), 6) << int(c.unicode());
    }
}

TEST(BarcodeGenerator, DrawRefusesBadScaleAndEmptyVector) {
    pdf::PdfEngine pdf;
    pdf.CreateNewPDF();
    pdf.Append();
    BarcodeGenerator gen;
    gen.SetSymbology(barcode::kCode128);
    ASSERT_EQ(gen.Encode("x"), 0);
    EXPECT_FALSE(barcode::DrawVector(pdf, *gen.GetVector(), 0, 0, 0));
    EXPECT_FALSE(barcode::DrawVector(pdf, *gen.GetVector(), 0, 0, std::nan("")));
    EXPECT_FALSE(barcode::DrawVector(pdf, barcode::Vector{}, 0, 0, 1));
}

}  // namespace
