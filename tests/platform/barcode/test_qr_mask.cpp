// The QR Code mask chosen in the barcode layer: a symbol encoded with the
// given mask and then given the mask chosen here is Zint's own symbol, module
// for module, on texts that fill versions 1 to 40 at every error correction
// level in numeric, alphanumeric, byte and Kanji data. Symbols set up in any
// other way keep Zint's own choice.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <zint.h>

#include "platform/barcode/qr_mask.h"
#include "platform/barcode/symbol.h"

namespace {

using barcode::detail::qr_give_mask;
using barcode::detail::qr_mask_choosable;
using barcode::detail::qr_put_best_mask;

enum class Kind { Numeric, Alphanumeric, Byte, Kanji };

// A fixed random text of `units` characters of a kind (a Kanji character is
// two bytes of Shift JIS, encoded as Kanji with ZINT_FULL_MULTIBYTE).
std::string text_of(Kind kind, int units)
{
    static const char alnum[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    std::mt19937 rng(unsigned(kind) + 1);
    std::string t;
    for (int i = 0; i < units; ++i) {
        switch (kind) {
        case Kind::Numeric: t += char('0' + rng() % 10); break;
        case Kind::Alphanumeric: t += alnum[rng() % 45]; break;
        case Kind::Byte: t += char(rng() % 256); break;
        case Kind::Kanji:
            t += char(0x89 + rng() % 15);  // lead bytes 0x89 to 0x97
            t += char(0x40 + rng() % 0x3c);
            break;
        }
    }
    return t;
}

struct Setup {
    Kind kind = Kind::Byte;
    int ecc = 0;      // option_1
    int version = 0;  // option_2, 0 to leave it to Zint
};

struct Encoded {
    int rc = 0;
    int mask = -1;  // the mask put on here
    zint_symbol* s = nullptr;
    Encoded() = default;
    Encoded(const Encoded&) = delete;
    Encoded& operator=(const Encoded&) = delete;
    ~Encoded()
    {
        if (s) ZBarcode_Delete(s);
    }
};

// Encodes the text as set up, Zint choosing the mask or (ours) with the
// given mask and then the one chosen here.
void encode(const Setup& set, const std::string& text, bool ours, Encoded& out)
{
    out.s = ZBarcode_Create();
    out.s->symbology = BARCODE_QRCODE;
    out.s->option_1 = set.ecc;
    out.s->option_2 = set.version;
    if (set.kind == Kind::Kanji) out.s->option_3 = ZINT_FULL_MULTIBYTE;
    if (ours) {
        ASSERT_TRUE(qr_mask_choosable(out.s));
        qr_give_mask(out.s);
    }
    out.rc = ZBarcode_Encode(out.s, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (ours && out.rc < ZINT_ERROR) out.mask = qr_put_best_mask(out.s);
}

// The most characters of a kind that version `version` holds at that level.
int capacity(Kind kind, int ecc, int version)
{
    int fits = 0, too_many = 7100;  // beyond the numeric capacity of version 40
    while (too_many - fits > 1) {
        const int mid = (fits + too_many) / 2;
        Encoded e;
        encode({kind, ecc, version}, text_of(kind, mid), true, e);
        (e.rc < ZINT_ERROR ? fits : too_many) = mid;
    }
    return fits;
}

// Zint's own symbol and ours for one text: the same result, message and
// modules, the symbol of the version the table means.
int expect_zints_symbol(const Setup& set, const std::string& text, int version, const std::string& what)
{
    SCOPED_TRACE(what);
    Encoded zint, ours;
    encode(set, text, false, zint);
    encode(set, text, true, ours);
    EXPECT_EQ(ours.rc, zint.rc);
    EXPECT_STREQ(ours.s->errtxt, zint.s->errtxt);
    if (zint.rc >= ZINT_ERROR) return -1;
    EXPECT_EQ(zint.s->width, 17 + 4 * version) << "the text is not of the version meant";
    EXPECT_EQ(ours.s->rows, zint.s->rows);
    EXPECT_EQ(ours.s->width, zint.s->width);
    EXPECT_GE(ours.mask, 0);
    int wrong = 0;
    for (int r = 0; r < zint.s->rows; ++r)
        for (int c = 0; c < zint.s->width; ++c)
            wrong += ((ours.s->encoded_data[r][c >> 3] ^ zint.s->encoded_data[r][c >> 3]) >> (c & 7)) & 1;
    EXPECT_EQ(wrong, 0) << "mask chosen here " << ours.mask;
    EXPECT_EQ(std::memcmp(ours.s->encoded_data, zint.s->encoded_data, sizeof zint.s->encoded_data), 0);
    return ours.mask;
}

const char* kind_name(Kind k)
{
    switch (k) {
    case Kind::Numeric: return "numeric";
    case Kind::Alphanumeric: return "alphanumeric";
    case Kind::Byte: return "byte";
    case Kind::Kanji: return "Kanji";
    }
    return "";
}

// Versions 1 to 10, levels L, M, Q and H, each kind of data: a text that
// fills the version and one between the capacities of the version below and
// this one (Zint choosing the version for it).
TEST(QrMask, ZintsOwnSymbolOnVersionsOneToTen)
{
    std::set<int> masks;
    for (Kind kind : {Kind::Numeric, Kind::Alphanumeric, Kind::Byte, Kind::Kanji})
        for (int ecc = 1; ecc <= 4; ++ecc) {
            int below = 0;
            for (int version = 1; version <= 10; ++version) {
                const int full = capacity(kind, ecc, version);
                ASSERT_GT(full, below);
                const std::string what = std::string(kind_name(kind)) + " level " + std::to_string(ecc) +
                                         " version " + std::to_string(version);
                masks.insert(expect_zints_symbol({kind, ecc, version}, text_of(kind, full), version, what + " full"));
                masks.insert(expect_zints_symbol({kind, ecc, 0}, text_of(kind, (below + 1 + full) / 2), version,
                                                 what + " between"));
                below = full;
            }
        }
    // Every mask was Zint's choice somewhere, the given one among them.
    EXPECT_EQ(masks, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

// One text filling each version from 11 to 40 (rows of two and three words
// here, the version information blocks, up to seven alignment patterns).
TEST(QrMask, ZintsOwnSymbolOnVersionsElevenToForty)
{
    const Kind kinds[] = {Kind::Numeric, Kind::Alphanumeric, Kind::Byte, Kind::Kanji};
    for (int version = 11; version <= 40; ++version) {
        const Kind kind = kinds[version % 4];
        const int ecc = 1 + (version / 4) % 4;
        const std::string what = std::string(kind_name(kind)) + " level " + std::to_string(ecc) + " version " +
                                 std::to_string(version);
        expect_zints_symbol({kind, ecc, version}, text_of(kind, capacity(kind, ecc, version)), version, what);
    }
}

// Texts whose masks' dark shares fall on either side of a whole 5 % step
// from half, where the step decides the choice.
TEST(QrMask, ZintsOwnSymbolWhereTheDarkShareDecides)
{
    const struct {
        const char* text;
        int ecc;
    } cases[] = {{"0867", 4}, {"6809", 4}, {"8.6/Z", 3}, {"KNS1O%HH", 0}, {"AS8SH1N1", 0}, {"478574850228", 0},
                 {"504248895979009879763", 2}, {"76019920968333920723742", 3}};
    for (const auto& c : cases) expect_zints_symbol({Kind::Byte, c.ecc, 0}, c.text, 1, c.text);
}

// The Kanji texts are encoded as Kanji: more of their characters fit than
// their bytes would in byte mode.
TEST(QrMask, KanjiTextsAreEncodedAsKanji)
{
    EXPECT_GT(2 * capacity(Kind::Kanji, 1, 5), capacity(Kind::Byte, 1, 5));
}

// Symbols set up in any other way than a plain QR Code keep Zint's choice.
TEST(QrMask, OnlyPlainQrCodesAreChosenHere)
{
    struct Case {
        const char* what;
        void (*set)(zint_symbol*);
        bool choosable;
    };
    const Case cases[] = {
        {"QR Code", [](zint_symbol*) {}, true},
        {"Kanji compaction", [](zint_symbol* s) { s->option_3 = ZINT_FULL_MULTIBYTE; }, true},
        {"error correction and version", [](zint_symbol* s) { s->option_1 = 3, s->option_2 = 7; }, true},
        {"a mask of its own", [](zint_symbol* s) { s->option_3 = 4 << 8; }, false},
        {"ECI", [](zint_symbol* s) { s->eci = 26; }, false},
        {"structured append", [](zint_symbol* s) { s->structapp.count = 2, s->structapp.index = 1; }, false},
        {"UTF-8 input", [](zint_symbol* s) { s->input_mode = UNICODE_MODE; }, false},
        {"GS1 input", [](zint_symbol* s) { s->input_mode = GS1_MODE; }, false},
        {"Micro QR", [](zint_symbol* s) { s->symbology = BARCODE_MICROQR; }, false},
        {"rMQR", [](zint_symbol* s) { s->symbology = BARCODE_RMQR; }, false},
        {"UPNQR", [](zint_symbol* s) { s->symbology = BARCODE_UPNQR; }, false},
        {"Data Matrix", [](zint_symbol* s) { s->symbology = BARCODE_DATAMATRIX; }, false},
    };
    for (const Case& c : cases) {
        zint_symbol* s = ZBarcode_Create();
        s->symbology = BARCODE_QRCODE;
        c.set(s);
        // A plain QR Code refused here means another Zint release: its
        // choice is to be checked against this file's tables before the
        // release check in qr_mask.cpp takes it in.
        EXPECT_EQ(qr_mask_choosable(s), c.choosable) << c.what << " (Zint " << ZBarcode_Version() << ")";
        ZBarcode_Delete(s);
    }
}

// A matrix that does not carry the given mask is left as it is.
TEST(QrMask, OtherMatricesAreLeftAlone)
{
    const std::string text = "M0000001";
    for (int symbology : {BARCODE_QRCODE, BARCODE_DATAMATRIX, BARCODE_MICROQR}) {
        zint_symbol* s = ZBarcode_Create();
        s->symbology = symbology;
        if (symbology == BARCODE_QRCODE) s->option_3 = 5 << 8;  // mask 4
        ASSERT_LT(ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(text.data()), int(text.size())), ZINT_ERROR);
        static unsigned char before[sizeof s->encoded_data];
        std::memcpy(before, s->encoded_data, sizeof before);
        EXPECT_EQ(qr_put_best_mask(s), -1) << symbology;
        EXPECT_EQ(std::memcmp(before, s->encoded_data, sizeof before), 0) << symbology;
        ZBarcode_Delete(s);
    }
}

}  // namespace
