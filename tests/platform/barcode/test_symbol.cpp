// Encoded symbols: what encode_symbol gives is what a new generator with
// the same options gives, on one reused Zint symbol per thread and on the
// threads of a pool; 2-D modules read from the matrix cover exactly Zint's
// vector rectangles; a Code 128 holds the text's characters and every other
// symbol its UTF-8 bytes, as Zint encodes them in those input modes.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>
#include <zint.h>

#include "platform/barcode/barcode_generator.h"
#include "platform/barcode/symbol.h"
#include "platform/barcode/zint_encode.h"
#include "platform/pdf/work_pool.h"

namespace {

using barcode::SymbolKey;

SymbolKey key(int symbology, const char* text, int option_1 = 0, int option_3 = 0) {
    SymbolKey k;
    k.symbology = symbology;
    k.option_1 = option_1;
    k.option_3 = option_3;
    k.data = QByteArray(text);
    return k;
}

// A mix of types and options, with refused texts between them: nothing of
// one encoding may reach the next.
std::vector<SymbolKey> mixed_keys() {
    return {key(barcode::kQrCode, "https://example.com/m/M0000001"),
            key(barcode::kEan13, "12X"),  // refused
            key(barcode::kQrCode, "Error correction 0123456789", 4),
            key(barcode::kDataMatrix, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 100),
            key(barcode::kDataMatrix, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
            key(barcode::kCode128, "Card 42"),
            key(barcode::kPdf417, "Kelvory PDF417 with a longer text 0123456789"),
            key(barcode::kUpcA, "01234567890"),
            key(barcode::kQrCode, std::string(4000, 'x').c_str()),  // too long
            key(barcode::kCode39, "KELVORY-39"),
            key(barcode::kQrCode, "A\nB", 2),
            key(barcode::kCodeI25, "12345678"),
            key(barcode::kEan13, "400638133393"),
            key(barcode::kPdf417, "P"),
            // QR Codes whose mask is chosen outside Zint: Kanji compaction
            // of UTF-8 bytes, a level out of range, a version 22.
            key(barcode::kQrCode, "日本語のテキスト 0123", 0, 200),
            key(barcode::kQrCode, "level 7", 7),
            key(barcode::kQrCode, std::string(1200, '7').c_str(), 4),
            // Texts outside ASCII: a Code 128 holds the accented letters
            // (shifted one by one, latched for a run of them) and refuses
            // what ISO 8859-1 has not; the others hold or refuse the bytes.
            key(barcode::kCode128, "Thérèse"),
            key(barcode::kCode128, "ßü 1"),
            key(barcode::kCode128, "Ångström ÀÉÎÕÜ 42"),
            key(barcode::kCode128, "முருகன்"),  // refused
            key(barcode::kCode128, "Jürgen €"),  // refused
            key(barcode::kQrCode, "Thérèse முருகன்"),
            key(barcode::kDataMatrix, "ßü 1"),
            key(barcode::kPdf417, "Ångström முருகன்"),
            key(barcode::kCode39, "É"),  // refused
            key(barcode::kEan13, "40063813339é"),  // refused
            key(barcode::kCodeI25, "முருகன்")};  // refused
}

struct Fresh {
    int result = 0, width = 0, height = 0;
    QString error, text;
    barcode::Vector vector;
};

Fresh fresh_generator(const SymbolKey& k) {
    barcode::BarcodeGenerator gen;
    gen.SetSymbology(k.symbology);
    if (k.option_1) gen.SetOption1(k.option_1);
    if (k.option_3) gen.SetOption3(k.option_3);
    Fresh f;
    f.result = gen.Encode(QString::fromUtf8(k.data));
    f.error = gen.ErrorText();
    f.width = gen.Width();
    f.height = gen.Height();
    f.text = gen.Text();
    if (gen.GetVector()) f.vector = *gen.GetVector();
    return f;
}

// What Zint itself gives for the key's text read in an input mode, on a
// new symbol.
Fresh fresh_zint(const SymbolKey& k, int input_mode) {
    zint_symbol* z = ZBarcode_Create();
    z->symbology = k.symbology;
    if (k.option_1) z->option_1 = k.option_1;
    if (k.option_3) z->option_3 = k.option_3;
    z->input_mode = input_mode;
    Fresh f;
    f.result = ZBarcode_Encode(z, reinterpret_cast<const unsigned char*>(k.data.constData()), int(k.data.size()));
    if (f.result < ZINT_ERROR) {
        const int vrc = ZBarcode_Buffer_Vector(z, 0);
        if (vrc >= ZINT_ERROR || f.result == 0) f.result = vrc;
    }
    if (f.result != 0) f.error = QString::fromUtf8(z->errtxt);
    if (f.result < ZINT_ERROR) {
        f.width = z->width;
        f.height = int(std::lround(z->height));
        f.text = QString::fromUtf8(reinterpret_cast<const char*>(z->text));
        f.vector.width = z->vector->width;
        f.vector.height = z->vector->height;
        barcode::detail::read_rects(z->vector, f.vector.rectangles);
        barcode::detail::read_strings(z->vector, f.vector.strings);
    }
    ZBarcode_Delete(z);
    return f;
}

bool covered(const std::vector<barcode::VectorRect>& rects, double x, double y) {
    for (const auto& r : rects)
        if (x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height) return true;
    return false;
}

// The symbol against a new generator's: result, message, sizes, text; the
// bars of a linear symbol equal, the modules of a 2-D one covering the same
// cells (Zint's vector has two units to a module).
void expect_same(const barcode::Symbol& s, const Fresh& f, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(s.result, f.result);
    EXPECT_EQ(s.error_text, f.error);
    if (f.result >= barcode::kErrorFirst) return;
    EXPECT_EQ(s.width, f.width);
    EXPECT_EQ(s.height, f.height);
    EXPECT_EQ(s.text, f.text);
    ASSERT_FALSE(s.rects.empty());
    EXPECT_FALSE(s.path.empty());
    if (!s.matrix) {
        EXPECT_EQ(s.vector_width, f.vector.width);
        ASSERT_EQ(s.rects.size(), f.vector.rectangles.size());
        for (size_t i = 0; i < s.rects.size(); ++i) {
            EXPECT_EQ(s.rects[i].x, f.vector.rectangles[i].x);
            EXPECT_EQ(s.rects[i].y, f.vector.rectangles[i].y);
            EXPECT_EQ(s.rects[i].width, f.vector.rectangles[i].width);
            EXPECT_EQ(s.rects[i].height, f.vector.rectangles[i].height);
        }
        ASSERT_EQ(s.strings.size(), f.vector.strings.size());
        for (size_t i = 0; i < s.strings.size(); ++i) EXPECT_EQ(s.strings[i].text, f.vector.strings[i].text);
        return;
    }
    EXPECT_EQ(s.vector_width * 2, f.vector.width);
    EXPECT_EQ(s.rects.front().x * 2, f.vector.rectangles.front().x);
    int cells = 0, wrong = 0;
    for (double vy = 0.5; vy < f.vector.height; vy += 1)
        for (double vx = 0.5; vx < f.vector.width; vx += 1) {
            ++cells;
            if (covered(s.rects, vx / 2, vy / 2) != covered(f.vector.rectangles, vx, vy)) ++wrong;
        }
    EXPECT_GT(cells, 100);
    EXPECT_EQ(wrong, 0);
    // Runs joined and stacked: no more rectangles than Zint draws.
    EXPECT_LE(s.rects.size(), f.vector.rectangles.size());
}

TEST(Symbols, OneReusedZintSymbolEncodesAsANewGenerator) {
    const std::vector<SymbolKey> keys = mixed_keys();
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < keys.size(); ++i)
            expect_same(*barcode::encode_symbol(keys[i]), fresh_generator(keys[i]),
                        "round " + std::to_string(round) + " key " + std::to_string(i));
}

// A Code 128 holds the text's characters (Zint's Unicode mode converts
// them to ISO 8859-1) and prints them; every other symbol holds the text's
// UTF-8 bytes as they are (data mode).
TEST(Symbols, ACode128HoldsTheCharactersAndOtherSymbolsTheBytes) {
    for (const SymbolKey& k : mixed_keys()) {
        const bool characters = k.symbology == barcode::kCode128;
        expect_same(*barcode::encode_symbol(k), fresh_zint(k, characters ? UNICODE_MODE : DATA_MODE),
                    k.data.toStdString());
    }
    const auto accented = barcode::encode_symbol(key(barcode::kCode128, "Ångström ÀÉÎÕÜ 42"));
    EXPECT_EQ(accented->result, 0);
    EXPECT_EQ(accented->text, QString::fromUtf8("Ångström ÀÉÎÕÜ 42"));
    ASSERT_EQ(accented->strings.size(), 1u);
    EXPECT_EQ(accented->strings[0].text, QString::fromUtf8("Ångström ÀÉÎÕÜ 42"));
    const auto tamil = barcode::encode_symbol(key(barcode::kCode128, "முருகன்"));
    EXPECT_EQ(tamil->result, ZINT_ERROR_INVALID_DATA);
    EXPECT_EQ(tamil->error_text, QStringLiteral("Error 204: Invalid character in input data (ISO/IEC 8859-1 only)"));
    EXPECT_TRUE(tamil->rects.empty());
}

TEST(Symbols, EncodedAheadOnAPoolTheSameAsNow) {
    auto pool = std::make_shared<pdf::WorkPool>(4);
    barcode::SymbolSource ahead(pool), now;
    EXPECT_TRUE(ahead.ahead());
    EXPECT_FALSE(now.ahead());
    const std::vector<SymbolKey> keys = mixed_keys();
    std::vector<std::pair<SymbolKey, std::int64_t>> batch;
    for (size_t i = 0; i < keys.size(); ++i) batch.emplace_back(keys[i], std::int64_t(i));
    ahead.prefetch(batch);
    ahead.prefetch(batch);  // asked for again: encoded once
    // Asked for in another order, one of them never prefetched.
    const SymbolKey other = key(barcode::kQrCode, "never asked ahead");
    for (size_t i = keys.size(); i-- > 0;) {
        const auto a = ahead.get(keys[i]);
        const auto b = now.get(keys[i]);
        expect_same(*a, fresh_generator(keys[i]), "ahead " + std::to_string(i));
        EXPECT_EQ(a->path.text(), b->path.text());
    }
    expect_same(*ahead.get(other), fresh_generator(other), "not prefetched");
    // Forgotten predictions cost nothing and change nothing.
    ahead.prefetch({{key(barcode::kQrCode, "card 7"), 7}});
    ahead.forget_through(7);
    expect_same(*ahead.get(key(barcode::kQrCode, "card 7")), fresh_generator(key(barcode::kQrCode, "card 7")),
                "forgotten");
}

// The path of a QR Code: whole modules, no more than one rectangle per run.
TEST(Symbols, QrPathIsInWholeModules) {
    const auto s = barcode::encode_symbol(key(barcode::kQrCode, "https://example.com/m/M0000001"));
    ASSERT_EQ(s->result, 0);
    EXPECT_TRUE(s->matrix);
    EXPECT_EQ(s->vector_width, float(s->width));
    EXPECT_EQ(s->path.text().find('.'), std::string::npos) << s->path.text();
}

}  // namespace
