// Whole texts through the conversions: every letter and syllable of the code
// tables and a page of prose come back unchanged, and the Unicode Tamil the
// conversions write is well formed: NFC, every sign after a letter, and
// shaped by HarfBuzz with Lohit Tamil without a dotted circle or a missing
// glyph.

#include "converter/tamil_engine.h"
#include "converter/tamil_tables.h"

#include "converter/tamil_test_text.h"
#include "support/qstring_print.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <hb.h>

#include <QStringList>

using tamil::TamFor;
using tamiltest::Codes;
using tamiltest::codes;

namespace {

QString cp(qint64 code) { return QStringView(QChar::fromUcs4(char32_t(code))).toString(); }

const QString kssa = cp(0x0B95) + cp(0x0BCD) + cp(0x0BB7);
const QString sri = cp(0x0BB8) + cp(0x0BCD) + cp(0x0BB0) + cp(0x0BC0);

// A letter with sign j (1, the inherent a, writes no sign).
QString with_sign(const QString& letter, std::size_t j) {
    return j == 1 ? letter : letter + cp(tamil::tau_mv[j]);
}

// Every syllable of the tables in Unicode: the vowels, the aytham, every
// consonant and grantha letter (sha and kssa too) with each of the 13 signs,
// and sri. TAM holds all of them but sha's.
QStringList syllables(bool with_sha) {
    QStringList out;
    for (qint64 v : tamil::tau_uv) out << cp(v);
    out << cp(0x0B83);
    for (qint64 c : tamil::tau_cv)
        for (std::size_t j = 0; j < 13; ++j) out << with_sign(cp(c), j);
    for (std::size_t g = 0; g < 6; ++g) {
        if (g == 5 && !with_sha) continue;
        const QString letter = g == 4 ? kssa : cp(tamil::tau_gv[g]);
        for (std::size_t j = 0; j < 13; ++j) out << with_sign(letter, j);
    }
    out << sri;
    return out;
}

// Every TACE16 code of a letter or syllable.
QStringList tace_codes() {
    QStringList out;
    for (qint64 code = 0xE201; code <= 0xE20D; ++code) out << cp(code);
    for (qint64 row : tamil::tac_cv)
        for (qint64 j = 0; j < 13; ++j) out << cp(row + j);
    for (qint64 row : {0xE330, 0xE340, 0xE350, 0xE360, 0xE370, 0xE380})
        for (qint64 j = 0; j < 13; ++j) out << cp(row + j);
    out << cp(0xE38D);
    return out;
}

TEST(TamilRoundTrip, UnicodeThroughTace16AndBack) {
    for (const QString& s : syllables(true)) {
        const QString tace = tamil::tau_tac(s, false);
        EXPECT_EQ(tace.size(), 1) << codes(s);
        EXPECT_EQ(codes(tamil::tac_tau(tace, false)), codes(s)) << codes(s);
    }
}

TEST(TamilRoundTrip, Tace16ThroughUnicodeAndBack) {
    for (const QString& code : tace_codes())
        EXPECT_EQ(codes(tamil::tau_tac(tamil::tac_tau(code, false), false)), codes(code)) << codes(code);
}

TEST(TamilRoundTrip, ExpectedExceptions) {
    // sri spelled with sha comes back spelled with sa, through either target.
    const QString sha_sri = cp(0x0BB6) + sri.mid(1);
    EXPECT_EQ(tamil::tac_tau(tamil::tau_tac(sha_sri, false), false), sri);
    EXPECT_EQ(tamil::tam_tau(tamil::tau_tam(sha_sri, false, TamFor::MacRoman), false), sri);
    // Unicode cannot tell k, ssa from kssa: both are ka, pulli, ssa.
    EXPECT_EQ(codes(tamil::tau_tac(tamil::tac_tau(cp(0xE210) + cp(0xE351), false), false)), (Codes{0xE381}));
}

TEST(TamilRoundTrip, UnicodeThroughTamAndBack) {
    for (const QString& s : syllables(false)) {
        const QByteArray tam = tamil::tau_tam(s, false, TamFor::MacRoman);
        EXPECT_FALSE(tam.contains('\0')) << codes(s);
        EXPECT_FALSE(tam.contains('?')) << codes(s);
        EXPECT_EQ(codes(tamil::tam_tau(tam, false)), codes(s)) << codes(s);
        // The same bytes come from the syllable's TACE16 code.
        EXPECT_EQ(codes(tamil::tac_tam(tamil::tau_tac(s, false), false, TamFor::MacRoman)), codes(tam)) << codes(s);
        // And the bytes through Unicode give the same bytes back.
        EXPECT_EQ(codes(tamil::tau_tam(tamil::tam_tau(tam, false), false, TamFor::MacRoman)), codes(tam));
        EXPECT_EQ(codes(tamil::tac_tam(tamil::tam_tac(tam, false), false, TamFor::MacRoman)), codes(tam));
    }
}

TEST(TamilRoundTrip, AllSyllablesAsOneText) {
    const QString all = syllables(false).join(u' ');
    EXPECT_EQ(tamil::tam_tau(tamil::tau_tam(all, false, TamFor::WindowsLatin1), false), all);
    EXPECT_EQ(tamil::tac_tau(tamil::tau_tac(all, false), false), all);
    EXPECT_EQ(tamil::tam_tau(tamil::tac_tam(tamil::tam_tac(tamil::tau_tam(all, false, TamFor::MacRoman), false),
                                            false, TamFor::MacRoman),
                             false),
              all);
}

TEST(TamilRoundTrip, APageOfProse) {
    const QString prose = tamiltest::prose();
    ASSERT_GT(prose.size(), 1000);
    const QByteArray tam = tamil::tau_tam(prose, false, TamFor::MacRoman);
    EXPECT_FALSE(tam.contains('\0'));
    EXPECT_FALSE(tam.contains('?'));
    EXPECT_EQ(tamil::tam_tau(tam, false), prose);
    const QString tace = tamil::tau_tac(prose, false);
    EXPECT_EQ(tamil::tac_tau(tace, false), prose);
    EXPECT_EQ(tamil::tac_tam(tace, false, TamFor::MacRoman), tam);
    EXPECT_EQ(tamil::tam_tac(tam, false), tace);
}

// ---- Well-formed Unicode ---------------------------------------------------------------

bool is_consonant(char16_t c) { return c >= 0x0B95 && c <= 0x0BB9; }
bool is_sign(char16_t c) { return (c >= 0x0BBE && c <= 0x0BCD) || c == 0x0BD7; }

// Why the text is not well-formed Unicode Tamil; "" when it is.
QString fault(const QString& s) {
    if (s.normalized(QString::NormalizationForm_C) != s) return QStringLiteral("not NFC");
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QChar::ReplacementCharacter) return QStringLiteral("U+FFFD");
        if (c.category() == QChar::Other_NotAssigned) return QStringLiteral("unassigned code point");
        if (is_sign(c.unicode()) && (i == 0 || !is_consonant(s[i - 1].unicode())))
            return QStringLiteral("a sign after no letter at %1").arg(i);
    }
    return {};
}

// The Unicode texts the conversions write from the syllable tables and the
// prose.
QStringList unicode_outputs() {
    QStringList out;
    for (const QString& code : tace_codes()) out << tamil::tac_tau(code, false);
    for (const QString& s : syllables(false)) out << tamil::tam_tau(tamil::tau_tam(s, false, TamFor::MacRoman), false);
    const QString prose = tamiltest::prose();
    for (const QString& line : prose.split(u'\n', Qt::SkipEmptyParts)) {
        out << tamil::tac_tau(tamil::tau_tac(line, false), false);
        out << tamil::tam_tau(tamil::tau_tam(line, false, TamFor::MacRoman), false);
    }
    return out;
}

TEST(TamilUnicodeOutput, IsWellFormed) {
    for (const QString& s : unicode_outputs()) EXPECT_EQ(fault(s), QString()) << codes(s);
}

// HarfBuzz over one font file, with the buffer's default flags.
class Shaper {
public:
    explicit Shaper(const QByteArray& file) {
        blob_ = hb_blob_create_from_file(file.constData());
        face_ = hb_face_create(blob_, 0);
        font_ = hb_font_create(face_);
        has_dotted_circle_ = hb_font_get_nominal_glyph(font_, 0x25CC, &dotted_circle_);
    }
    ~Shaper() {
        hb_font_destroy(font_);
        hb_face_destroy(face_);
        hb_blob_destroy(blob_);
    }
    Shaper(const Shaper&) = delete;
    Shaper& operator=(const Shaper&) = delete;

    unsigned glyph_count() const { return hb_face_get_glyph_count(face_); }
    bool has_dotted_circle() const { return has_dotted_circle_; }

    // Why HarfBuzz could not shape the text cleanly; "" when it could.
    QString fault(const QString& text) const {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()), int(text.size()), 0,
                            int(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font_, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        QString why;
        for (unsigned i = 0; i < count && why.isEmpty(); ++i) {
            if (info[i].codepoint == 0) why = QStringLiteral("missing glyph at %1").arg(info[i].cluster);
            else if (has_dotted_circle_ && info[i].codepoint == dotted_circle_)
                why = QStringLiteral("dotted circle at %1").arg(info[i].cluster);
        }
        hb_buffer_destroy(buffer);
        return why;
    }

private:
    hb_blob_t* blob_;
    hb_face_t* face_;
    hb_font_t* font_;
    hb_codepoint_t dotted_circle_ = 0;
    bool has_dotted_circle_ = false;
};

// The file of an installed family, found through fontconfig; "" when the
// family is not installed.
QByteArray font_file(const char* family) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QByteArray file;
    FcChar8* found_family = nullptr;
    FcChar8* found_file = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &found_family) == FcResultMatch &&
        QByteArray(reinterpret_cast<const char*>(found_family)) == family &&
        FcPatternGetString(match, FC_FILE, 0, &found_file) == FcResultMatch)
        file = reinterpret_cast<const char*>(found_file);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

TEST(TamilUnicodeOutput, ShapesWithLohitTamil) {
    const QByteArray file = font_file("Lohit Tamil");
    ASSERT_FALSE(file.isEmpty()) << "Lohit Tamil is not installed (fonts-lohit-taml)";
    const Shaper shaper(file);
    ASSERT_GT(shaper.glyph_count(), 1u);
    // The check sees a broken cluster: a sign with no letter.
    ASSERT_TRUE(shaper.has_dotted_circle());
    EXPECT_NE(shaper.fault(cp(0x0BCD) + cp(0x0B95)), QString());

    for (const QString& s : unicode_outputs()) EXPECT_EQ(shaper.fault(s), QString()) << codes(s);
}

}  // namespace
