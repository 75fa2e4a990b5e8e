// The six conversions rule by rule, the hex code texts and the progress
// points of the conversion walk.

#include "converter/tamil_engine.h"
#include "converter/tamil_tables.h"

#include "converter/tamil_test_text.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using tamil::TamFor;
using tamiltest::bytes;
using tamiltest::Codes;
using tamiltest::codes;
using tamiltest::text;

namespace {

// One row for a conversion with text on both sides, so Unicode to TACE16 and TACE16 back to
// Unicode share it. Both sides are lists of code values, which keeps combining signs and private
// use codes legible here.
struct Case {
    // Streamed into the failure message. The rows are instantiated without a name generator, so
    // GoogleTest labels them by index and this text tells which rule broke.
    const char* what;
    Codes in;
    Codes out;
};

// ---- Code texts -------------------------------------------------------------------

TEST(TamilCodes, Bit16vReadsFourPlacesAndCountsOtherCharactersMinusOne) {
    // The four places weigh 4096, 256, 16 and 1: 0 + 11 * 256 + 8 * 16 + 5 = 2949.
    EXPECT_EQ(tamil::bit16v(u"0b85"), 2949);
    EXPECT_EQ(tamil::bit16v(u"e201"), 57857);
    EXPECT_EQ(tamil::bit16v(u"E201"), 57857);
    // The third character fills the sixteens place and, being the last, the ones place too: 14 *
    // 4096 + 2 * 256 + 1 * 16 + 1 = 57873.
    EXPECT_EQ(tamil::bit16v(u"e21"), 57873);  // the last character counts twice
    // With no characters each place counts as minus one: -(4096 + 256 + 16 + 1) = -4369. Callers
    // therefore have to expect a negative value.
    EXPECT_EQ(tamil::bit16v(u""), -4369);
    // Five or more: the characters between the third and the last are passed over.
    EXPECT_EQ(tamil::bit16v(u"0b95+0bcd+0bb7"), 0x0B97);
    // The x is the last character, so the ones place takes minus one and the result drops to
    // 0x0B8F.
    EXPECT_EQ(tamil::bit16v(u"0b9x"), 0x0B90 - 1);
    // Here the x lies in the part that is passed over and costs nothing; the final d gives 0x0B90
    // + 13.
    EXPECT_EQ(tamil::bit16v(u"0b95x0bcd"), 0x0B9D);
}

TEST(TamilCodes, Bit16GivesTheCharacterOfTheValue) {
    EXPECT_EQ(tamil::bit16(u"0b95"), QString(QChar(0x0B95)));
    EXPECT_EQ(tamil::bit16(u"e213"), QString(QChar(0xE213)));
    EXPECT_EQ(tamil::bit16(u"003f"), QStringLiteral("?"));
    EXPECT_EQ(tamil::bit16(u"feff"), QString(QChar(0xFEFF)));
    // First three characters 0b9 and last character 7 make U+0B97. The conversions from Unicode
    // accept that same value as kssa, giving U+E381 in TACE16 and byte 0xFE in TAM, so a change to
    // this reading has to be weighed against those rows.
    EXPECT_EQ(tamil::bit16(u"0b95+0bcd+0bb7"), QString(QChar(0x0B97)));
    // No character: a negative value and a lone surrogate.
    EXPECT_EQ(tamil::bit16(u""), QString(QChar::ReplacementCharacter));
    EXPECT_EQ(tamil::bit16(u"d800"), QString(QChar::ReplacementCharacter));
}

TEST(TamilCodes, Bit16sWritesFourDigitsAndRefusesValuesOutsideSixteenBits) {
    EXPECT_EQ(tamil::bit16s(0), QStringLiteral("0000"));
    EXPECT_EQ(tamil::bit16s(2949), QStringLiteral("0b85"));
    EXPECT_EQ(tamil::bit16s(57857), QStringLiteral("e201"));
    EXPECT_EQ(tamil::bit16s(65535), QStringLiteral("ffff"));
    // The fraction is cut off, not rounded.
    EXPECT_EQ(tamil::bit16s(2.5), QStringLiteral("0002"));
    // The upper limit is "below 65536", not "at most 65535": a fraction above the last whole value
    // still passes and is then cut.
    EXPECT_EQ(tamil::bit16s(65535.5), QStringLiteral("ffff"));
    EXPECT_FALSE(tamil::bit16s(65536).has_value());
    EXPECT_FALSE(tamil::bit16s(-1).has_value());
    // Cutting first would turn this into 0 and accept it, so the sign has to be tested on the
    // uncut value.
    EXPECT_FALSE(tamil::bit16s(-0.5).has_value());
    // Every ordered comparison with NaN is false. A check that only rejects when the value is
    // below 0 or at least 65536 would let it through.
    EXPECT_FALSE(tamil::bit16s(std::numeric_limits<double>::quiet_NaN()).has_value());
    // Round trip through both functions. The multiplication by 1.0 makes the sri code a double,
    // since all elements of the braced list must have one type for the loop to compile.
    for (double v : {0.0, 1.0, 255.0, 4095.0, 4096.0, 0xE38D * 1.0, 65535.0})
        EXPECT_EQ(tamil::bit16v(*tamil::bit16s(v)), qint64(v));
}

TEST(TamilTables, HoldTheirEntriesInTheirOrder) {
    EXPECT_EQ(tamil::tam_p.size(), 87u);
    EXPECT_EQ(tamil::tam_p[82], 183);
    EXPECT_EQ(tamil::tam_p[86], 213);
    EXPECT_EQ(tamil::tau_p[75], 8216);
    EXPECT_EQ(tamil::tau_p[79], 183);
    EXPECT_EQ(tamil::tau_p, tamil::tac_p);
    // An index below 75 means the same entry in both tables. Beyond that they part: 183 stands at
    // 82 in tam_p but at 79 in tau_p, so an index from there must not be carried from one to the
    // other.
    for (std::size_t i = 0; i < 75; ++i) EXPECT_EQ(tamil::tam_p[i], tamil::tau_p[i]) << i;
    EXPECT_EQ(tamil::tam_u[6], 182);
    EXPECT_EQ(tamil::tam_u[7], 184);
    EXPECT_EQ(tamil::tam_uu[12], 214);
    EXPECT_EQ(tamil::tam_ii[5], 97);
    EXPECT_EQ(tamil::tam_ii[17], 109);
    // Consonant rows lie 16 codes apart from U+E210, so index 17 is 0xE210 + 17 * 16 = 0xE320.
    EXPECT_EQ(tamil::tac_cv[17], 0xE320);
    // The sha row and entry: none in the five-entry grantha tables.
    EXPECT_EQ(tamil::tac_gv.size(), 5u);
    EXPECT_EQ(tamil::tam_gm.size(), 5u);
    // Index 5 can be read here and yields an empty entry, whereas in the two five-entry tables
    // above the last valid index is 4.
    EXPECT_TRUE(tamil::tac_g[5].empty());
}

// ---- From TAM ----------------------------------------------------------------------

// TAM bytes to TACE16, and the same bytes to Unicode.
struct TamCase {
    const char* what;
    Codes tam;
    // A syllable code is the row of the consonant plus the column of the sign: 0 for the pulli, 1
    // for the inherent a, 2 for aa, 3 for i, up to 12 for au. So ko is 0xE210 + 10 = 0xE21A.
    Codes tace;
    // Differs from the TACE16 side for signs without a consonant: byte 163 alone becomes a
    // question mark there, but stays U+0BBE here.
    Codes unicode;
};

// TAM stores glyphs in the order they are seen, so the signs 170, 171 and 172 come before their
// consonant and the byte after it can still change the vowel. 170 232 is ke, a following 163 makes
// it ko and a following 247 makes it kau. 247 is also the letter lla: after 171 232 it completes
// nothing and starts a syllable of its own.
const TamCase tam_cases[] = {
    {"empty", {}, {}, {}},
    {"ki", {65}, {0xE213}, {0x0B95, 0x0BBF}},
    {"ka", {232}, {0xE211}, {0x0B95}},
    {"k with the pulli glyph after", {232, 162}, {0xE210}, {0x0B95, 0x0BCD}},
    {"kaa", {232, 163}, {0xE212}, {0x0B95, 0x0BBE}},
    {"k ligature", {130}, {0xE210}, {0x0B95, 0x0BCD}},
    {"ke", {170, 232}, {0xE217}, {0x0B95, 0x0BC6}},
    {"ko", {170, 232, 163}, {0xE21A}, {0x0B95, 0x0BCA}},
    {"koo", {171, 232, 163}, {0xE21B}, {0x0B95, 0x0BCB}},
    {"kau", {170, 232, 247}, {0xE21C}, {0x0B95, 0x0BCC}},
    {"kee then lla", {171, 232, 247}, {0xE218, 0xE301}, {0x0B95, 0x0BC7, 0x0BB3}},
    {"kai then a lone aa", {172, 232, 163}, {0xE219, '?'}, {0x0B95, 0x0BC8, 0x0BBE}},
    {"prefix before a space", {170, 32}, {'?', ' '}, {0x0BC6, ' '}},
    {"prefix at the end", {170}, {'?'}, {0x0BC6}},
    {"o", {229}, {0xE20A}, {0x0B92}},
    {"au", {229, 247}, {0xE20C}, {0x0B94}},
    {"u after a consonant is no sign", {232, 167}, {0xE211, '?'}, {0x0B95, 0x0BC1}},
    {"ju", {252, 167}, {0xE335}, {0x0B9C, 0x0BC1}},
    {"kssa", {254}, {0xE381}, {0x0B95, 0x0BCD, 0x0BB7}},
    {"kssii", {254, 166}, {0xE384}, {0x0B95, 0x0BCD, 0x0BB7, 0x0BC0}},
    {"kssa with o", {170, 254, 163}, {0xE38A}, {0x0B95, 0x0BCD, 0x0BB7, 0x0BCA}},
    {"kss ligature", {122}, {0xE380}, {0x0B95, 0x0BCD, 0x0BB7, 0x0BCD}},
    {"tti", {174}, {0xE253}, {0x0B9F, 0x0BBF}},
    {"ttii", {175}, {0xE254}, {0x0B9F, 0x0BC0}},
    {"aytham", {231}, {0xE20D}, {0x0B83}},
    {"sri", {255}, {0xE38D}, {0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0}},
    {"a lone aa", {163}, {'?'}, {0x0BBE}},
    {"day sign", {115}, {'?'}, {0x0BF3}},
    {"left double quote", {210}, {0x201C}, {0x201C}},
    {"middle dot", {165}, {0xB7}, {0xB7}},
    {"ampersand", {38}, {'&'}, {'&'}},
    {"zero byte", {0}, {'?'}, {'?'}},
    {"bytes of no glyph", {127, 128, 129, 141, 142, 143, 144, 157, 158, 160, 202}, {}, {}},
};

// Holds no state. Both tests below run on every row, so a new row needs both expected outputs.
class FromTam : public ::testing::TestWithParam<TamCase> {};

TEST_P(FromTam, ToTace16) {
    const TamCase& c = GetParam();
    // The second argument is the hyphen option, unlike in the tau_ and tac_ functions, where that
    // place holds the option to skip a mark. It is off here, so the ampersand row keeps its
    // character.
    EXPECT_EQ(codes(tamil::tam_tac(bytes(c.tam), false)), c.tace) << c.what;
}

TEST_P(FromTam, ToUnicode) {
    const TamCase& c = GetParam();
    EXPECT_EQ(codes(tamil::tam_tau(bytes(c.tam), false)), c.unicode) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rules, FromTam, ::testing::ValuesIn(tam_cases));

TEST(FromTamText, AsciiPassesThroughAndTheHyphenOptionReplacesTheAmpersand) {
    Codes ascii;
    // The three ranges leave out the letters, whose bytes are Tamil glyphs in TAM: 65, ASCII A, is
    // ki. Also left out are 0, which becomes a question mark, and 127, which gives no output.
    for (unsigned b = 1; b <= 64; ++b) ascii.v.push_back(b);
    for (unsigned b = 91; b <= 96; ++b) ascii.v.push_back(b);
    for (unsigned b = 123; b <= 126; ++b) ascii.v.push_back(b);
    EXPECT_EQ(codes(tamil::tam_tac(bytes(ascii), false)), ascii);
    EXPECT_EQ(codes(tamil::tam_tau(bytes(ascii), false)), ascii);
    EXPECT_EQ(codes(tamil::tam_tac("&", true)), (Codes{'-'}));
    EXPECT_EQ(codes(tamil::tam_tau("&", true)), (Codes{'-'}));
}

// ---- From Unicode ------------------------------------------------------------------

const Case tau_tac_cases[] = {
    {"ka", {0x0B95}, {0xE211}},
    {"k", {0x0B95, 0x0BCD}, {0xE210}},
    {"kaa", {0x0B95, 0x0BBE}, {0xE212}},
    {"kau", {0x0B95, 0x0BCC}, {0xE21C}},
    {"a", {0x0B85}, {0xE201}},
    {"au", {0x0B94}, {0xE20C}},
    {"aytham", {0x0B83}, {0xE20D}},
    {"consonants at the end take the inherent a", {0x0BAE, 0x0BB0}, {0xE2A1, 0xE2C1}},
    {"kssa", {0x0B95, 0x0BCD, 0x0BB7}, {0xE381}},
    {"kssi", {0x0B95, 0x0BCD, 0x0BB7, 0x0BBF}, {0xE383}},
    {"kss", {0x0B95, 0x0BCD, 0x0BB7, 0x0BCD}, {0xE380}},
    {"sri", {0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0}, {0xE38D}},
    {"sri with sha", {0x0BB6, 0x0BCD, 0x0BB0, 0x0BC0}, {0xE38D}},
    {"sri cut short", {0x0BB8, 0x0BCD, 0x0BB0}, {0xE360, 0xE2C1}},
    {"jaa", {0x0B9C, 0x0BBE}, {0xE332}},
    {"ha", {0x0BB9}, {0xE371}},
    {"the kssa code of the tables", {0x0B97}, {0xE381}},
    {"o in two parts is not joined", {0x0B95, 0x0BC6, 0x0BBE}, {0xE217, 0x0BBE}},
    {"a sign at the start", {0x0BBE, 0x0B95}, {0x0BBE, 0xE211}},
    {"a pulli after a vowel", {0x0B85, 0x0BCD}, {0xE201, 0x0BCD}},
    {"two signs after one consonant", {0x0B95, 0x0BBE, 0x0BBF}, {0xE212, 0x0BBF}},
    {"latin and line ends", {'A', 'b', '1', '\r', '\n'}, {'A', 'b', '1', '\r', '\n'}},
    {"tamil digits and symbols are copied", {0x0BE7, 0x0BF3, 0x0BD7}, {0x0BE7, 0x0BF3, 0x0BD7}},
    // sha is the TACE16 row U+E340 with its sign number
    {"sha", {0x0BB6}, {0xE341}},
    {"shi", {0x0BB6, 0x0BBF}, {0xE343}},
    {"sh", {0x0BB6, 0x0BCD}, {0xE340}},
    {"shau", {0x0BB6, 0x0BCC}, {0xE34C}},
    {"a mark is copied unless it is skipped", {0xFEFF, 0x0B95}, {0xFEFF, 0xE211}},
};

// The rows above rest on looking ahead before a single consonant is settled. U+0B95 U+0BCD is k,
// but with U+0BB7 after it the three are one kssa, and a fourth sign then picks the column. The
// sequence for sri must be complete: without its last sign it falls apart into s and ra, U+E360
// U+E2C1.
class UnicodeToTace : public ::testing::TestWithParam<Case> {};

TEST_P(UnicodeToTace, Rule) {
    const Case& c = GetParam();
    // Skipping is off, which is what lets the row with U+FEFF expect the mark in the output.
    EXPECT_EQ(codes(tamil::tau_tac(text(c.in), false)), c.out) << c.what;
}

// Ties the table to this fixture. Each table needs its own fixture class, because every
// instantiation runs all tests of the fixture it names.
INSTANTIATE_TEST_SUITE_P(Rules, UnicodeToTace, ::testing::ValuesIn(tau_tac_cases));

// Unicode to TAM, for a Mac OS Roman file unless the case says otherwise.
struct TamOutCase {
    const char* what;
    // Code points, not UTF-16 units: 0x1F600 is one entry here but a surrogate pair in a QString,
    // and the conversion must give one question mark for the pair, not two.
    Codes in;
    Codes out;
    // Matters for quotes and the middle dot, whose bytes depend on the target: U+2018 is 0xD4 for
    // Mac OS Roman and 0x91 for the other two. Rows that leave it out get Mac OS Roman.
    TamFor target = TamFor::MacRoman;
};

// The reverse of the glyph order above: the sign moves ahead of its consonant, so U+0B95 U+0BCA
// becomes 0xAA 0xE8 0xA3. Ku has a single glyph, 0xB0, while su and kssu are written as the
// consonant followed by the sign byte 0xA7.
const TamOutCase tau_tam_cases[] = {
    {"empty", {}, {}},
    {"ka", {0x0B95}, {0xE8}},
    {"k", {0x0B95, 0x0BCD}, {0x82}},
    {"kaa", {0x0B95, 0x0BBE}, {0xE8, 0xA3}},
    {"ki", {0x0B95, 0x0BBF}, {0x41}},
    {"ku", {0x0B95, 0x0BC1}, {0xB0}},
    {"kuu", {0x0B95, 0x0BC2}, {0xC3}},
    {"ke", {0x0B95, 0x0BC6}, {0xAA, 0xE8}},
    {"ko", {0x0B95, 0x0BCA}, {0xAA, 0xE8, 0xA3}},
    {"koo", {0x0B95, 0x0BCB}, {0xAB, 0xE8, 0xA3}},
    {"kau", {0x0B95, 0x0BCC}, {0xAA, 0xE8, 0xF7}},
    {"ko in two parts", {0x0B95, 0x0BC6, 0x0BBE}, {0xAA, 0xE8, 0xA3}},
    {"o", {0x0B92}, {0xE5}},
    {"au", {0x0B94}, {0xE5, 0xF7}},
    {"a", {0x0B85}, {0xDC}},
    {"aytham", {0x0B83}, {0xE7}},
    {"kssa", {0x0B95, 0x0BCD, 0x0BB7}, {0xFE}},
    {"kssaa", {0x0B95, 0x0BCD, 0x0BB7, 0x0BBE}, {0xFE, 0xA3}},
    {"ksse", {0x0B95, 0x0BCD, 0x0BB7, 0x0BC6}, {0xAA, 0xFE}},
    {"kss", {0x0B95, 0x0BCD, 0x0BB7, 0x0BCD}, {0x7A}},
    {"kssi", {0x0B95, 0x0BCD, 0x0BB7, 0x0BBF}, {0x56}},
    {"kssu", {0x0B95, 0x0BCD, 0x0BB7, 0x0BC1}, {0xFE, 0xA7}},
    {"k at the end is no kssa", {0x0B95, 0x0BCD}, {0x82}},
    {"sri", {0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0}, {0xFF}},
    {"sri with sha", {0x0BB6, 0x0BCD, 0x0BB0, 0x0BC0}, {0xFF}},
    {"sri cut short", {0x0BB8, 0x0BCD, 0x0BB0}, {0x76, 0xF3}},
    {"sa", {0x0BB8}, {0xFA}},
    {"su", {0x0BB8, 0x0BC1}, {0xFA, 0xA7}},
    {"ji", {0x0B9C, 0x0BBF}, {0x54}},
    {"jo", {0x0B9C, 0x0BCA}, {0xAA, 0xFC, 0xA3}},
    {"a lone aa", {0x0BBE}, {0xA3}},
    {"a lone pulli", {0x0BCD}, {0xA2}},
    {"a lone e", {0x0BC6}, {0xAA}},
    {"day sign", {0x0BF3}, {0x73}},
    {"rupee sign", {0x0BF9}, {0x96}},
    {"left single quote for Mac OS Roman", {0x2018}, {0xD4}},
    {"left single quote for Windows Latin 1", {0x2018}, {0x91}, TamFor::WindowsLatin1},
    {"left single quote for a Unicode file", {0x2018}, {0x91}, TamFor::Other},
    {"quotes for Mac OS Roman", {0x2019, 0x201C, 0x201D}, {0xD5, 0xD2, 0xD3}},
    {"quotes for Windows Latin 1", {0x2019, 0x201C, 0x201D}, {0x92, 0x93, 0x94}, TamFor::WindowsLatin1},
    {"middle dot for Mac OS Roman", {0xB7}, {0xA5}},
    {"middle dot for Windows Latin 1", {0xB7}, {0x95}, TamFor::WindowsLatin1},
    {"copyright sign", {0xA9}, {0xA9}, TamFor::WindowsLatin1},
    {"ascii", {'A', 'z', '1', ' ', '\t', '\n'}, {'A', 'z', '1', ' ', '\t', '\n'}},
    {"latin 1 letters are their own bytes", {0xE9}, {0xE9}},
    {"the kssa code of the tables", {0x0B97}, {0xFE}},
    // No zero byte, no cut code point.
    {"tti", {0x0B9F, 0x0BBF}, {0xAE}},
    {"ttii", {0x0B9F, 0x0BC0}, {0xAF}},
    {"ttu", {0x0B9F, 0x0BC1}, {0xB4}},
    {"lone o, oo and au", {0x0BCA, 0x0BCB, 0x0BCC}, {'?', '?', '?'}},
    {"tamil digit", {0x0BE7}, {'?'}},
    {"au length mark", {0x0BD7}, {'?'}},
    {"a mark not skipped", {0xFEFF}, {'?'}},
    {"a character beyond the plane", {0x1F600, 'a'}, {'?', 'a'}},
    // TAM has no sha: sha with its sign is one question mark.
    {"sha", {0x0BB6}, {'?'}},
    {"shi", {0x0BB6, 0x0BBF, 0x0B95}, {'?', 0xE8}},
};

class UnicodeToTam : public ::testing::TestWithParam<TamOutCase> {};

TEST_P(UnicodeToTam, Rule) {
    const TamOutCase& c = GetParam();
    EXPECT_EQ(codes(tamil::tau_tam(text(c.in), false, c.target)), c.out) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rules, UnicodeToTam, ::testing::ValuesIn(tau_tam_cases));

// ---- From TACE16 -----------------------------------------------------------------------

const TamOutCase tac_tam_cases[] = {
    {"ka", {0xE211}, {0xE8}},
    {"kaa", {0xE212}, {0xE8, 0xA3}},
    {"k", {0xE210}, {0x82}},
    {"ki", {0xE213}, {0x41}},
    {"ku", {0xE215}, {0xB0}},
    {"kuu", {0xE216}, {0xC3}},
    {"ke", {0xE217}, {0xAA, 0xE8}},
    {"ko", {0xE21A}, {0xAA, 0xE8, 0xA3}},
    {"koo", {0xE21B}, {0xAB, 0xE8, 0xA3}},
    {"kau", {0xE21C}, {0xAA, 0xE8, 0xF7}},
    {"o", {0xE20A}, {0xE5}},
    {"au", {0xE20C}, {0xE5, 0xF7}},
    {"a", {0xE201}, {0xDC}},
    {"aytham", {0xE20D}, {0xE7}},
    {"sa", {0xE361}, {0xFA}},
    {"su", {0xE365}, {0xFA, 0xA7}},
    {"suu", {0xE366}, {0xFA, 0xA8}},
    {"s", {0xE360}, {0x76}},
    {"si", {0xE363}, {0x52}},
    {"ja", {0xE331}, {0xFC}},
    {"kssa", {0xE381}, {0xFE}},
    {"sri", {0xE38D}, {0xFF}},
    {"columns of no sign", {0xE21D, 0xE21E, 0xE21F, 0xE20E, 0xE20F, 0xE33D, 0xE37F}, {}},
    {"ascii", {'A', ',', '\n'}, {'A', ',', '\n'}},
    {"quotes for Mac OS Roman", {0x2018, 0xB7}, {0xD4, 0xA5}},
    {"quotes for Windows Latin 1", {0x2018, 0xB7}, {0x91, 0x95}, TamFor::WindowsLatin1},
    {"other characters as UTF-8", {0xE9}, {0xC3, 0xA9}},
    {"a mark not skipped", {0xFEFF}, {0xEF, 0xBB, 0xBF}},
    {"codes outside the rows", {0xE200, 0xE38E}, {0xEE, 0x88, 0x80, 0xEE, 0x8E, 0x8E}},
    {"a character beyond the plane", {0x1F600}, {0xF0, 0x9F, 0x98, 0x80}},
    {"tti", {0xE253}, {0xAE}},
    {"ttii", {0xE254}, {0xAF}},
    {"sha and its signs", {0xE341, 0xE343, 0xE340}, {'?', '?', '?'}},
    {"sha row columns of no sign", {0xE34D, 0xE34F}, {}},
};

// Shares the row type with UnicodeToTam but not the expectations. Characters outside the tables
// leave tac_tam as UTF-8, so U+00E9 gives two bytes, where tau_tam writes the single byte 0xE9.
class TaceToTam : public ::testing::TestWithParam<TamOutCase> {};

TEST_P(TaceToTam, Rule) {
    const TamOutCase& c = GetParam();
    EXPECT_EQ(codes(tamil::tac_tam(text(c.in), false, c.target)), c.out) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rules, TaceToTam, ::testing::ValuesIn(tac_tam_cases));

// Nothing is lost in this direction: a code in a column without a sign, such as U+E21D, is copied,
// while tac_tam writes nothing for it.
const Case tac_tau_cases[] = {
    {"syllables and a space", {0xE211, ' ', 0xE212}, {0x0B95, ' ', 0x0B95, 0x0BBE}},
    {"k", {0xE210}, {0x0B95, 0x0BCD}},
    {"kau", {0xE21C}, {0x0B95, 0x0BCC}},
    {"ra", {0xE2C1}, {0x0BB0}},
    {"kss", {0xE380}, {0x0B95, 0x0BCD, 0x0BB7, 0x0BCD}},
    {"kssa", {0xE381}, {0x0B95, 0x0BCD, 0x0BB7}},
    {"kssaa", {0xE382}, {0x0B95, 0x0BCD, 0x0BB7, 0x0BBE}},
    {"ja", {0xE331}, {0x0B9C}},
    {"si", {0xE363}, {0x0BB8, 0x0BBF}},
    {"sri", {0xE38D}, {0x0BB8, 0x0BCD, 0x0BB0, 0x0BC0}},
    {"aytham", {0xE20D}, {0x0B83}},
    {"au", {0xE20C}, {0x0B94}},
    {"unicode and latin are copied", {0x0B95, 0x0BBE, 'x'}, {0x0B95, 0x0BBE, 'x'}},
    {"three syllables give six characters", {0xE212, 0xE213, 0xE214},
     {0x0B95, 0x0BBE, 0x0B95, 0x0BBF, 0x0B95, 0x0BC0}},
    // Codes no table covers are copied.
    {"after sri", {0xE38E, 0xE38F}, {0xE38E, 0xE38F}},
    {"before the rows", {0xE20E, 0xE20F, 0xE200}, {0xE20E, 0xE20F, 0xE200}},
    {"columns of no sign", {0xE21D, 0xE21F, 0xE33E, 0xE37D}, {0xE21D, 0xE21F, 0xE33E, 0xE37D}},
    {"sha", {0xE341}, {0x0BB6}},
    {"sh", {0xE340}, {0x0BB6, 0x0BCD}},
    {"shi", {0xE343}, {0x0BB6, 0x0BBF}},
    {"sha row column of no sign", {0xE34D}, {0xE34D}},
};

class TaceToUnicode : public ::testing::TestWithParam<Case> {};

TEST_P(TaceToUnicode, Rule) {
    const Case& c = GetParam();
    EXPECT_EQ(codes(tamil::tac_tau(text(c.in), false)), c.out) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Rules, TaceToUnicode, ::testing::ValuesIn(tac_tau_cases));

// ---- The walk ------------------------------------------------------------------------

TEST(TamilWalk, AByteOrderMarkIsSkippedOnlyWhenAsked) {
    // U+FFFE is the mark as it appears when the two bytes of each unit are read in the wrong
    // order; both forms count.
    for (unsigned mark : {0xFEFFu, 0xFFFEu}) {
        const QString marked = text({mark, 0x0B95});
        EXPECT_EQ(codes(tamil::tau_tac(marked, true)), (Codes{0xE211}));
        EXPECT_EQ(codes(tamil::tau_tam(marked, true, TamFor::MacRoman)), (Codes{0xE8}));
        EXPECT_EQ(codes(tamil::tac_tam(text({mark, 0xE211}), true, TamFor::MacRoman)), (Codes{0xE8}));
        EXPECT_EQ(codes(tamil::tac_tau(text({mark, 0xE211}), true)), (Codes{0x0B95}));
        // With the mark gone no input is left, and the result is empty.
        EXPECT_TRUE(tamil::tau_tac(text({mark}), true).isEmpty());
    }
    // Only a first character is a mark.
    EXPECT_EQ(codes(tamil::tac_tau(text({0xE211, 0xFEFF}), true)), (Codes{0x0B95, 0xFEFF}));
}

// Runs one conversion with a callback that records each reported position in order. The callback
// holds a reference to the local vector, so it must not be kept or called after run returns.
std::vector<qint64> reported(const std::function<void(const tamil::Progress&)>& run) {
    std::vector<qint64> at;
    run([&](qint64 done) { at.push_back(done); });
    return at;
}

TEST(TamilWalk, ProgressIsReportedAtEveryHundredthOfTheInput) {
    // 250 bytes: every second pass, from 0 to 248.
    const QByteArray tam(250, 'x');
    // The step is 250 / 100 = 2 and each pass takes one byte, so the even positions are reported.
    // A report gives the position at the start of a pass, which is why the last is 248 and never
    // 250.
    const auto every_second = reported([&](const tamil::Progress& p) { tamil::tam_tac(tam, false, p); });
    ASSERT_EQ(every_second.size(), 125u);
    for (std::size_t i = 0; i < every_second.size(); ++i) EXPECT_EQ(every_second[i], qint64(2 * i));

    // Fewer than 100 characters: every pass.
    const auto every = reported([&](const tamil::Progress& p) { tamil::tau_tac(QString(50, u'x'), false, p); });
    // Has to be an ASSERT: it ends the test on a wrong count, and back() on an empty vector is
    // undefined. Here 50 / 100 would be a step of zero, so the step must not fall below one.
    ASSERT_EQ(every.size(), 50u);
    EXPECT_EQ(every.back(), 49);

    // 1,000 characters in passes of four: a multiple of ten that a pass
    // jumps over is not reported.
    const QString kssi = text({0x0B95, 0x0BCD, 0x0BB7, 0x0BBF}).repeated(250);
    // Each kssi is taken whole in one pass, so the walk stands at 0, 4, 8, 12 and so on. The step
    // is 10, and only positions divisible by both 4 and 10 are reported: 0, 20, 40, up to 980.
    const auto jumped = reported([&](const tamil::Progress& p) { tamil::tau_tam(kssi, false, TamFor::MacRoman, p); });
    ASSERT_EQ(jumped.size(), 50u);
    for (std::size_t i = 0; i < jumped.size(); ++i) EXPECT_EQ(jumped[i], qint64(20 * i));

    // A skipped mark is counted as done.
    const auto marked = reported([&](const tamil::Progress& p) { tamil::tac_tau(text({0xFEFF, 0xE211}), true, p); });
    // The walk starts behind the mark, so the only pass reports 1 and there is no report of 0.
    EXPECT_EQ(marked, (std::vector<qint64>{1}));
    // Empty input makes no pass and so no report; a caller cannot count on the callback being
    // called at least once.
    EXPECT_TRUE(reported([&](const tamil::Progress& p) { tamil::tau_tac(QString(), false, p); }).empty());
}

}  // namespace
