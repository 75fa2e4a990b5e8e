// Reading the fonts of a form's file: encodings, ToUnicode maps, widths and
// the glyphs of embedded programs.

#include "platform/pdf/form_fonts.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include <qpdf/Pipeline.hh>
#include <qpdf/QUtil.hh>

namespace pdf::formfonts {

// Owns the FreeType library that opens embedded programs. When FreeType cannot start, ft stays
// null and open_program returns nothing, so a simple font is then judged by its characters alone.
// The library has to outlive the faces opened from it.
struct FontLibrary {
    FT_Library ft = nullptr;
    FontLibrary() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    ~FontLibrary() {
        if (ft) FT_Done_FreeType(ft);
    }
};

// Gives the character a glyph name stands for, or 0 for a name it cannot place. The table comes
// first, then the two spellings that carry a code in hex: "uni20AC" gives 0x20AC and "u1F600"
// gives 0x1F600.
char32_t glyph_character(std::string_view name) {
    // The suffix is cut only behind a first letter: ".notdef" begins with its dot and is looked up
    // whole, not as an empty name.
    const size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);  // "a.sc" is an "a"
    const GlyphName* end = kGlyphNames + kGlyphNameCount;
    // The binary search relies on kGlyphNames being sorted by name in byte order; an entry out of
    // place would not be found.
    const GlyphName* it = std::lower_bound(kGlyphNames, end, name,
                                           [](const GlyphName& g, std::string_view n) { return g.name < n; });
    if (it != end && it->name == name) return it->character;
    // One character that is no hex digit makes the whole name 0. Setting bit 0x20 turns a capital
    // into its small letter, so 'C' and 'c' both give 12.
    auto hex = [](std::string_view s) -> char32_t {
        char32_t v = 0;
        for (char c : s) {
            if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
            v = v * 16 + static_cast<char32_t>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10);
        }
        return v;
    };
    // This has to be tested before the plain "u" form: a name like "uni20AC" also starts with 'u'
    // and has seven characters, but "ni20AC" is not hex.
    if (name.size() == 7 && name.substr(0, 3) == "uni") return hex(name.substr(3));
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u') {
        const char32_t c = hex(name.substr(1));
        // Surrogate halves and values above 0x10FFFF are no characters, so they count as unknown.
        return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : 0;
    }
    return 0;
}

namespace {

// The most a font's parts may cost to read: a damaged file may claim ranges
// of millions of codes or a program of gigabytes.
constexpr size_t kMaxProgramBytes = size_t(64) << 20;
constexpr size_t kMaxMapBytes = size_t(4) << 20;
// The same number bounds the widths read from a /W array, and four times it bounds the tokens of a
// ToUnicode map.
constexpr size_t kMaxMapEntries = 200'000;
// The text of one code is a few characters (a ligature's letters): a map
// gives one at most 512 bytes. And what all its entries expand to is
// bounded as their number is.
constexpr size_t kMaxMapText = 512;
// That is 800,000 characters, an average of four for each of the 200,000 entries.
constexpr size_t kMaxMapCharacters = 4 * kMaxMapEntries;

// The end of a qpdf pipeline that gathers decoded data in a string and gives up once it would pass
// the limit. The string is held by reference and must outlive the pipeline.
class Limited : public Pipeline {
public:
    Limited(std::string& out, size_t limit) : Pipeline("font data", nullptr), out_(out), limit_(limit) {}
    void write(unsigned char const* data, size_t len) override {
        // The check comes before the append, so the string never grows past the limit even when a
        // small stream expands enormously. The min keeps the unsigned subtraction from wrapping
        // below zero. The exception ends the decoding and is caught in decoded().
        if (len > limit_ - std::min(out_.size(), limit_)) throw std::runtime_error("too large");
        out_.append(reinterpret_cast<const char*>(data), len);
    }
    void finish() override {}

private:
    std::string& out_;
    size_t limit_;
};

// A stream's decoded data, at most `limit` bytes; none when it cannot be had.
std::optional<std::string> decoded(QPDFObjectHandle s, size_t limit) {
    // A missing entry arrives here as a null object, so callers may pass the result of getKey
    // without looking at it first.
    if (!s.isStream()) return std::nullopt;
    std::string data;
    Limited into(data, limit);
    try {
        // The generalized level undoes the general-purpose filters only; a stream with a filter
        // beyond those makes this false, and its raw bytes are not taken for font data.
        if (!s.pipeStreamData(&into, 0, qpdf_dl_generalized, true, false)) return std::nullopt;
    } catch (std::exception&) {
        return std::nullopt;
    }
    return data;
}

// These characters have no outline to look for, so glyph_drawn accepts their glyphs even when they
// are blank.
bool is_space_character(char32_t c) {
    return c == 0x20 || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0x09;
}

// The bytes of a hex string "<...>" (its text without the brackets).
std::string hex_bytes(std::string_view s) {
    std::string out;
    int half = -1;
    for (char c : s) {
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        // Anything that is no hex digit is passed over, so white space inside the brackets does no
        // harm.
        if (v < 0) continue;
        if (half < 0) half = v;
        else out += static_cast<char>(half * 16 + v), half = -1;
    }
    // An odd last digit is taken as followed by 0: "412" gives the bytes 0x41 and 0x20.
    if (half >= 0) out += static_cast<char>(half * 16);
    return out;
}

// Reads the bytes with the highest first, so 0x01 0x41 gives 0x0141. Only four bytes fit; the
// first ones of a longer string are shifted out, which is why read_to_unicode checks the length of
// a code.
uint32_t code_value(const std::string& bytes) {
    uint32_t v = 0;
    for (unsigned char b : bytes) v = v << 8 | b;
    return v;
}

// Reads big-endian UTF-16 and joins surrogate pairs: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600. A half without its partner is kept as it is, and a single byte left at the end
// is dropped, so a text of one byte comes out empty.
std::u32string utf16_text(const std::string& bytes) {
    std::u32string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t lo = static_cast<unsigned char>(bytes[i + 2]) << 8 | static_cast<unsigned char>(bytes[i + 3]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            }
        }
        out += u;
    }
    return out;
}

// The entries of a ToUnicode CMap: bfchar and bfrange, at most
// kMaxMapEntries of them, of kMaxMapCharacters in all; a code whose text
// is longer than a map gives one maps to nothing.
void read_to_unicode(std::string_view map, ToUnicode& out) {
    // The map is first cut into tokens and then read by section, so that an entry can look ahead
    // at the tokens that follow it. A hex string is held as its bytes, already decoded.
    struct Token {
        char kind;  // '<' hex string, '[' ']', 'w' word
        std::string text;
    };
    std::vector<Token> tokens;
    for (size_t i = 0; i < map.size();) {
        const char c = map[i];
        if (c == '%') {
            while (i < map.size() && map[i] != '\n' && map[i] != '\r') ++i;
        } else if (c == '<' && i + 1 < map.size() && map[i + 1] == '<') {
            // Dictionary brackets are tested before the single '<', which would otherwise take the
            // dictionary for a hex string.
            i += 2;
        } else if (c == '>' && i + 1 < map.size() && map[i + 1] == '>') {
            i += 2;
        } else if (c == '<') {
            const size_t end = map.find('>', i);
            // A hex string that is never closed ends the cutting; the tokens found before it are
            // still read.
            if (end == std::string_view::npos) break;
            tokens.push_back({'<', hex_bytes(map.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c == '[' || c == ']') {
            tokens.push_back({c, {}});
            ++i;
        } else if (c == '(') {
            // A literal string (a CMap name): skipped.
            int depth = 0;
            // The loop starts on the opening bracket, which brings the depth to 1, and stops on
            // the one that brings it back to 0. A backslash skips the character after it, so an
            // escaped bracket is not counted.
            for (; i < map.size(); ++i) {
                if (map[i] == '\\') ++i;
                else if (map[i] == '(') ++depth;
                else if (map[i] == ')' && --depth == 0) break;
            }
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '{' || c == '}') {
            ++i;
        } else {
            size_t end = i;
            while (end < map.size() && !std::isspace(static_cast<unsigned char>(map[end])) &&
                   !std::strchr("<>[](){}/%", map[end]))
                ++end;
            tokens.push_back({'w', std::string(map.substr(i, end - i))});
            i = end;
        }
        // Bounds the memory the tokens take; those gathered so far are still read.
        if (tokens.size() > 4 * kMaxMapEntries) break;
    }
    size_t entries = 0, characters = 0;
    bool full = false;  // no more entries are taken
    // Whether the map takes more entries after this one's.
    auto add = [&](uint32_t code, const std::string& utf16) {
        // A text that is too long is left out without counting against the limits, and the map
        // goes on.
        if (utf16.size() > kMaxMapText) return true;
        std::u32string text = utf16_text(utf16);
        // The entry that would pass either limit is not stored, and `full` then ends the outer
        // loop as well as the range being expanded.
        if (++entries > kMaxMapEntries || characters + text.size() > kMaxMapCharacters) {
            full = true;
            return false;
        }
        characters += text.size();
        // A later entry for the same code replaces an earlier one. An empty text makes no entry,
        // so the code counts as having no known character.
        if (!text.empty()) out[code] = std::move(text);
        return true;
    };
    enum { kNone, kChar, kRange } section = kNone;
    for (size_t i = 0; i < tokens.size() && !full; ++i) {
        const Token& t = tokens[i];
        if (t.kind == 'w') {
            if (t.text == "beginbfchar") section = kChar;
            else if (t.text == "beginbfrange") section = kRange;
            else if (t.text == "endbfchar" || t.text == "endbfrange") section = kNone;
            continue;
        }
        if (section == kChar && t.kind == '<' && i + 1 < tokens.size() && tokens[i + 1].kind == '<') {
            // A code of more than four bytes is not mapped, but its text is still stepped over so
            // that the next pair starts in the right place.
            if (t.text.size() <= 4) add(code_value(t.text), tokens[i + 1].text);
            ++i;
        } else if (section == kRange && t.kind == '<' && i + 2 < tokens.size() && tokens[i + 1].kind == '<') {
            const uint32_t lo = code_value(t.text), hi = code_value(tokens[i + 1].text);
            const Token& dst = tokens[i + 2];
            if (t.text.size() > 4 || hi < lo || hi - lo > 0xFFFF) {
                i += 2;
                continue;
            }
            if (dst.kind == '<') {
                std::string base = dst.text;
                // One text for a whole range: <0041> <0043> <0061> maps 0x41 to "a", 0x42 to "b"
                // and 0x43 to "c" by counting up the last byte of the text. It ends early when
                // that byte wraps round to 0, whatever the range claims.
                for (uint32_t code = lo; code <= hi && !base.empty() && base.size() <= kMaxMapText; ++code) {
                    if (!add(code, base)) break;
                    // The last byte counts up (a range never crosses it).
                    base.back() = static_cast<char>(static_cast<unsigned char>(base.back()) + 1);
                    if (static_cast<unsigned char>(base.back()) == 0) break;
                }
                i += 2;
            } else if (dst.kind == '[') {
                size_t k = i + 3;
                // Each code of the range has its own text in the array. Texts beyond the end of
                // the range are stepped over without being mapped, and k stops at the closing
                // bracket, which the outer loop then passes.
                for (uint32_t code = lo; k < tokens.size() && tokens[k].kind == '<' && !full; ++k, ++code)
                    if (code <= hi) add(code, tokens[k].text);
                i = k;
            } else {
                i += 2;
            }
        }
    }
}

double number_of(QPDFObjectHandle o, double fallback) {
    return o.isNumber() ? o.getNumericValue() : fallback;
}

// The family and style words of a font name: "ABCDEF+Arial,BoldItalic" is
// Arial, bold and italic.
void parse_name(std::string name, std::string& family, bool& bold, bool& italic) {
    if (name.size() > 7 && name[6] == '+' &&
        std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
        name = name.substr(7);
    // Bold and italic are looked for in the whole name, before the style is cut off:
    // "Arial-BoldMT" gives the family Arial and still counts as bold.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    bold = lower.find("bold") != std::string::npos || lower.find("black") != std::string::npos ||
           lower.find("heavy") != std::string::npos;
    italic = lower.find("italic") != std::string::npos || lower.find("oblique") != std::string::npos;
    const size_t cut = name.find_first_of(",-");
    family = name.substr(0, cut);
    // "TimesNewRomanPSMT", "ArialMT": the maker's suffix is no part of the family.
    for (const char* suffix : {"PSMT", "MT", "PS"})
        if (family.size() > std::strlen(suffix) + 2 && family.ends_with(suffix)) {
            family.resize(family.size() - std::strlen(suffix));
            break;
        }
}

// The base font whose widths a font that gives none takes, by its name:
// -1 Courier (600 everywhere), -2 none.
int base_face_of(const std::string& family, bool bold, bool italic) {
    // Only letters are compared, in lower case, so "Times New Roman" and "TimesNewRoman" are the
    // same family.
    std::string f;
    for (char c : family)
        if (std::isalpha(static_cast<unsigned char>(c))) f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (f == "helvetica" || f == "arial" || f == "helv" || f == "liberationsans" || f == "nimbussans")
        return bold ? kHelveticaBold : kHelvetica;
    if (f == "times" || f == "timesroman" || f == "timesnewroman" || f == "tiro" || f == "liberationserif" ||
        f == "nimbusroman")
        return bold ? (italic ? kTimesBoldItalic : kTimesBold) : (italic ? kTimesItalic : kTimes);
    if (f == "courier" || f == "couriernew" || f == "cour" || f == "liberationmono" || f == "nimbusmonops") return -1;
    return -2;
}

double base_width(int face, char32_t c) {
    if (face == -1) return 600;
    // The character is tested before it is narrowed to 16 bits, where 0x10041 would turn into
    // 0x0041 and get the width of an "A".
    if (face < 0 || c > 0xFFFF) return 0;
    const char16_t* end = kBaseCharacters + kBaseCharacterCount;
    // The position found in the sorted character table is also the column in the width table, so
    // the two must keep the same order. A character that is not in the table has width 0.
    const char16_t* it = std::lower_bound(kBaseCharacters, end, static_cast<char16_t>(c));
    if (it == end || *it != c) return 0;
    return kBaseWidths[face][it - kBaseCharacters];
}

// The characters of a named base encoding.
void base_encoding(const std::string& name, char32_t out[256]) {
    if (name == "/WinAnsiEncoding" || name == "/MacRomanEncoding") {
        const bool win = name == "/WinAnsiEncoding";
        // Codes below 32 are left as the caller had them.
        for (int c = 32; c < 256; ++c) {
            const std::string utf8 =
                win ? QUtil::win_ansi_to_utf8(std::string(1, static_cast<char>(c)))
                    : QUtil::mac_roman_to_utf8(std::string(1, static_cast<char>(c)));
            const QString s = QString::fromStdString(utf8);
            const char32_t u = s.isEmpty() ? 0 : s.toUcs4().front();
            // qpdf gives U+FFFD for a code the encoding leaves open; that and the delete character
            // become 0, which means no character in the tables of a font.
            out[c] = u == 0xFFFD || u == 0x7F ? 0 : u;
        }
        if (win) {
            // The encoding shows a space at 160 and a hyphen at 173.
            out[0xA0] = 0x20;
            out[0xAD] = 0x2D;
        }
        return;
    }
    // Any other name, the empty one of a font without a base encoding included, takes the standard
    // table.
    for (int c = 0; c < 256; ++c) out[c] = kStandardEncoding[c];
}

// An embedded font program opened with FreeType.
struct Program {
    // FreeType reads a memory face from these bytes without copying them, so they must stay in
    // place and unchanged while the face is open. The destructor closes the face first; the string
    // goes after it.
    std::string data;
    FT_Face face = nullptr;
    ~Program() {
        if (face) FT_Done_Face(face);
    }
};

// Opens the first of the three entries that holds a stream. If that one cannot be decoded or
// opened the result is null and the remaining entries are not tried.
std::unique_ptr<Program> open_program(FT_Library ft, QPDFObjectHandle descriptor) {
    if (!ft || !descriptor.isDictionary()) return nullptr;
    for (const char* key : {"/FontFile2", "/FontFile3", "/FontFile"}) {
        QPDFObjectHandle s = descriptor.getKey(key);
        if (!s.isStream()) continue;
        auto p = std::make_unique<Program>();
        std::optional<std::string> data = decoded(s, kMaxProgramBytes);
        if (!data || data->empty()) return nullptr;
        // The data is moved to its final place before the face is opened on it; moving the string
        // afterwards could leave the face pointing at freed memory.
        p->data = std::move(*data);
        if (FT_New_Memory_Face(ft, reinterpret_cast<const FT_Byte*>(p->data.data()), static_cast<FT_Long>(p->data.size()),
                               0, &p->face) != 0) {
            p->face = nullptr;
            return nullptr;
        }
        return p;
    }
    return nullptr;
}

// Whether the glyph draws something, or is a space.
bool glyph_drawn(FT_Face face, FT_UInt gid, char32_t c) {
    // Glyph 0 is the one shown for a missing character, so a lookup that ends there has found
    // nothing.
    if (gid == 0 || gid >= static_cast<FT_UInt>(face->num_glyphs)) return false;
    if (is_space_character(c)) return true;
    // Loading without scaling works on a face that has had no size set, and whether there are
    // contours does not depend on size.
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_GlyphSlot g = face->glyph;
    // A glyph that is no outline has no contours to count and is taken as drawn.
    return g->format != FT_GLYPH_FORMAT_OUTLINE || g->outline.n_contours > 0;
}

// Finding the map also selects it, and the FT_Get_Char_Index calls that follow read the selected
// one. The answer must therefore be used before another map is asked for.
bool has_charmap(FT_Face face, FT_UShort platform, FT_UShort encoding) {
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == platform && face->charmaps[i]->encoding_id == encoding) {
            FT_Set_Charmap(face, face->charmaps[i]);
            return true;
        }
    return false;
}

// The glyph of a simple font's code in its embedded program, as readers
// find it: a TrueType program through its (3,1) map by the character, else
// its (3,0) or (1,0) map by the code; a Type 1 or CFF program by the glyph's
// name.
FT_UInt simple_glyph(FT_Face face, bool truetype, uint32_t code, char32_t c, const std::string& name) {
    if (truetype) {
        if (c != 0 && has_charmap(face, 3, 1))
            if (FT_UInt g = FT_Get_Char_Index(face, c)) return g;
        if (has_charmap(face, 3, 0)) {
            // Symbol maps often keep their codes in a private range, so code 0x41 is tried as
            // 0x41, 0xF041, 0xF141 and 0xF241.
            for (FT_ULong k : {FT_ULong(code), FT_ULong(0xF000 + code), FT_ULong(0xF100 + code), FT_ULong(0xF200 + code)})
                if (FT_UInt g = FT_Get_Char_Index(face, k)) return g;
        }
        if (has_charmap(face, 1, 0))
            if (FT_UInt g = FT_Get_Char_Index(face, code)) return g;
        return 0;
    }
    if (!name.empty() && FT_HAS_GLYPH_NAMES(face)) {
        std::string n = name;
        if (FT_UInt g = FT_Get_Name_Index(face, n.data())) return g;
    }
    // Without a usable glyph name, the character is looked up in the Unicode map FreeType offers
    // for the program.
    if (c != 0 && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return FT_Get_Char_Index(face, c);
    return 0;
}

}  // namespace

FormFont::~FormFont() = default;

// The code to write for a character, or nothing where the font cannot show it. Vertical fonts are
// refused altogether. For a two-byte font the glyph is checked only when its program could be
// opened; otherwise the ToUnicode map is taken at its word.
std::optional<uint32_t> FormFont::code_of(char32_t c) const {
    if (vertical_) return std::nullopt;
    auto it = by_character_.find(c);
    if (it == by_character_.end()) return std::nullopt;
    if (two_byte_ && cid_checked_ && (it->second >= cid_shown_.size() || !cid_shown_[it->second])) return std::nullopt;
    return it->second;
}

// Widths are in thousandths of the font size. A simple font has one for each of its 256 codes; a
// two-byte font falls back on its default for CIDs that /W leaves out.
double FormFont::width(uint32_t code) const {
    if (!two_byte_) return code < 256 ? widths_[code] : 0;
    auto it = cid_widths_.find(code);
    return it != cid_widths_.end() ? it->second : default_width_;
}

// Splits a shown string into codes, one byte each or two with the high byte first. An odd byte at
// the end of a two-byte string is dropped.
std::vector<uint32_t> FormFont::codes(std::string_view bytes) const {
    std::vector<uint32_t> out;
    if (!two_byte_) {
        for (unsigned char b : bytes) out.push_back(b);
        return out;
    }
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 8 |
                      static_cast<unsigned char>(bytes[i + 1]));
    return out;
}

// The ToUnicode map goes before the encoding, and may give several characters for one code, as for
// a ligature. On the first code without a known character the result is false, and `out` keeps the
// text read up to there.
bool FormFont::text_of(std::string_view bytes, std::u32string& out) const {
    for (uint32_t code : codes(bytes)) {
        if (auto it = to_unicode_->find(code); it != to_unicode_->end()) {
            out += it->second;
        } else if (!two_byte_ && character_[code] != 0) {
            out += character_[code];
        } else {
            return false;
        }
    }
    return true;
}

// The reverse of codes(): in a two-byte font, 0x0141 is written as 0x01 0x41.
void FormFont::append_code(std::string& out, uint32_t code) const {
    if (two_byte_) out += static_cast<char>((code >> 8) & 0xFF);
    out += static_cast<char>(code & 0xFF);
}

FormFonts::FormFonts() : library_(std::make_shared<FontLibrary>()) {}
FormFonts::~FormFonts() = default;

// Builds a font dictionary for a base font and reads it through font(), once for each name. The
// name goes into the PDF source as it stands, so it must be a plain PDF name without spaces or
// delimiters.
std::shared_ptr<const FormFont> FormFonts::base_font(const std::string& name) {
    auto it = base_.find(name);
    if (it != base_.end()) return it->second;
    QPDFObjectHandle dict = QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /" + name +
                                                    (name == "ZapfDingbats" || name == "Symbol" ? std::string()
                                                                                                 : " /Encoding /WinAnsiEncoding") +
                                                    " >>");
    // Read as any other, without a place in the cache of the file's fonts.
    std::map<QPDFObjGen, std::shared_ptr<const FormFont>> keep;
    std::swap(keep, fonts_);
    std::shared_ptr<const FormFont> f = font(dict);
    std::swap(keep, fonts_);
    return base_.emplace(name, f).first->second;
}

// Reads a ToUnicode map once per indirect stream, so fonts that share one share the result. A
// missing or undecodable map gives an empty one, never null, and this is remembered too, so a
// damaged stream is not decoded again.
std::shared_ptr<const ToUnicode> FormFonts::to_unicode(QPDFObjectHandle stream) {
    static const auto none = std::make_shared<const ToUnicode>();
    const bool indirect = stream.isIndirect();
    if (indirect)
        if (auto it = maps_.find(stream.getObjGen()); it != maps_.end()) return it->second;
    std::shared_ptr<const ToUnicode> read = none;
    if (std::optional<std::string> map = decoded(stream, kMaxMapBytes)) {
        auto entries = std::make_shared<ToUnicode>();
        read_to_unicode(*map, *entries);
        read = std::move(entries);
    }
    if (indirect) maps_.emplace(stream.getObjGen(), read);
    return read;
}

// Reads a font dictionary in one pass and caches it by object when it is indirect. It always
// returns a font: whatever throws on the way leaves the parts read before it, and that result is
// cached like any other.
std::shared_ptr<const FormFont> FormFonts::font(QPDFObjectHandle dict) {
    const bool indirect = dict.isIndirect();
    if (indirect)
        if (auto it = fonts_.find(dict.getObjGen()); it != fonts_.end()) return it->second;
    std::shared_ptr<FormFont> f(new FormFont());
    f->library_ = library_;
    try {
        if (!dict.isDictionary()) throw std::runtime_error("no font");
        const std::string subtype = dict.getKey("/Subtype").isName() ? dict.getKey("/Subtype").getName() : "";
        parse_name(dict.getKey("/BaseFont").isName() ? dict.getKey("/BaseFont").getName().substr(1) : std::string(),
                   f->family_, f->bold_, f->italic_);
        f->to_unicode_ = to_unicode(dict.getKey("/ToUnicode"));
        if (subtype == "/Type0") {
            f->two_byte_ = true;
            QPDFObjectHandle enc = dict.getKey("/Encoding");
            // An encoding given as a stream leaves this empty, and so counts as neither of the
            // Identity encodings tested below.
            const std::string encoding = enc.isName() ? enc.getName() : "";
            f->vertical_ = encoding == "/Identity-V";
            QPDFObjectHandle kids = dict.getKey("/DescendantFonts");
            // A descendant given directly instead of in an array is accepted as well.
            QPDFObjectHandle cid = kids.isArray() && kids.getArrayNItems() > 0 ? kids.getArrayItem(0) : kids;
            if (cid.isDictionary()) {
                f->default_width_ = number_of(cid.getKey("/DW"), 1000);
                QPDFObjectHandle w = cid.getKey("/W");
                size_t budget = kMaxMapEntries;
                // /W mixes two forms, a first CID with an array of widths, and a first and last
                // CID with one width. [10 [500 600] 20 22 700] gives 500 to 10, 600 to 11 and 700
                // to 20 through 22. An item that fits neither form ends the reading, and the
                // budget is shared by all entries.
                for (int i = 0; w.isArray() && i + 1 < w.getArrayNItems() && budget > 0;) {
                    QPDFObjectHandle first = w.getArrayItem(i), next = w.getArrayItem(i + 1);
                    if (!first.isInteger()) break;
                    // Codes outside 0 to 65535 name no CID.
                    const long long c0 = std::clamp<long long>(first.getIntValue(), -1, 0x10000);
                    if (next.isArray()) {
                        for (int k = 0; k < next.getArrayNItems() && budget > 0; ++k, --budget)
                            if (c0 + k >= 0 && c0 + k <= 0xFFFF)
                                f->cid_widths_[static_cast<uint32_t>(c0 + k)] = number_of(next.getArrayItem(k), 0);
                        i += 2;
                    } else if (next.isInteger() && i + 2 < w.getArrayNItems()) {
                        const long long c1 = std::clamp<long long>(next.getIntValue(), -1, 0x10000);
                        const double width = number_of(w.getArrayItem(i + 2), 0);
                        // With both ends clamped, a range that lies wholly below 0 or above 65535
                        // runs no steps.
                        for (long long c = std::max(0LL, c0); c <= std::min(c1, 0xFFFFLL) && budget > 0; ++c, --budget)
                            f->cid_widths_[static_cast<uint32_t>(c)] = width;
                        i += 3;
                    } else {
                        break;
                    }
                }
                // Only Identity encodings show a CID by its own code; any
                // other CMap is not read, and nothing is drawn with the font.
                if (encoding == "/Identity-H") {
                    // Only codes that stand for a single character can be used for writing; a
                    // ligature's code still serves text_of.
                    for (const auto& [code, text] : *f->to_unicode_)
                        if (text.size() == 1 && code <= 0xFFFF) f->by_character_.emplace(text.front(), code);
                    // The glyphs of an embedded TrueType program, by CID.
                    QPDFObjectHandle desc = cid.getKey("/FontDescriptor");
                    const bool truetype = cid.getKey("/Subtype").isNameAndEquals("/CIDFontType2");
                    std::unique_ptr<Program> program = open_program(library_->ft, desc);
                    if (program && program->face) {
                        FT_Face face = program->face;
                        std::vector<uint32_t> gid_of_cid;
                        QPDFObjectHandle map = cid.getKey("/CIDToGIDMap");
                        if (truetype && map.isStream())
                            if (std::optional<std::string> m = decoded(map, 2 * 65536)) {
                                // Entry n of the map is the glyph of CID n, two bytes with the
                                // high byte first, so CID 3 is read from bytes 6 and 7.
                                for (size_t i = 0; i + 1 < m->size(); i += 2)
                                    gid_of_cid.push_back(static_cast<unsigned char>((*m)[i]) << 8 |
                                                         static_cast<unsigned char>((*m)[i + 1]));
                            }
                        std::vector<uint32_t> cff_gid;  // a CID-keyed CFF program: the glyph of each CID
                        if (!truetype && FT_IS_CID_KEYED(face)) {
                            // FreeType gives the CID of a glyph, so the table is built backwards
                            // by walking the glyphs. CIDs that no glyph claims keep 0 and later
                            // count as not shown.
                            for (FT_Long g = 0; g < face->num_glyphs && g < 65536; ++g) {
                                FT_UInt c = 0;
                                if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(g), &c) == 0 && c < 65536) {
                                    if (cff_gid.size() <= c) cff_gid.resize(c + 1, 0);
                                    cff_gid[c] = static_cast<uint32_t>(g);
                                }
                            }
                        }
                        f->cid_checked_ = true;
                        // The size covers every code in by_character_, since larger ones were left
                        // out above.
                        f->cid_shown_.assign(65536, false);
                        for (const auto& [c, code] : f->by_character_) {
                            // Without either table the CID itself is the glyph number. A CID past
                            // the end of a table gets glyph 0.
                            uint32_t gid = code;
                            if (!gid_of_cid.empty()) gid = code < gid_of_cid.size() ? gid_of_cid[code] : 0;
                            else if (!cff_gid.empty()) gid = code < cff_gid.size() ? cff_gid[code] : 0;
                            f->cid_shown_[code] = glyph_drawn(face, gid, c);
                        }
                    }
                }
            }
        } else {
            // A simple font: its encoding, its glyphs and its widths.
            QPDFObjectHandle enc = dict.getKey("/Encoding");
            std::string base = enc.isName() ? enc.getName() : "";
            if (enc.isDictionary() && enc.getKey("/BaseEncoding").isName()) base = enc.getKey("/BaseEncoding").getName();
            const bool symbolic_base = f->family_ == "Symbol" || f->family_ == "ZapfDingbats";
            // Symbol and ZapfDingbats have encodings of their own and Type 3 fonts name their
            // glyphs themselves, so for these, characters come only from /Differences and
            // /ToUnicode.
            if (!symbolic_base && subtype != "/Type3") base_encoding(base, f->character_);
            // Filled from /Differences alone. A code that keeps its base encoding has no name
            // here, and simple_glyph finds it in a Type 1 or CFF program by its character.
            std::string names[256];
            QPDFObjectHandle diffs = enc.isDictionary() ? enc.getKey("/Differences") : QPDFObjectHandle();
            // A number sets the code and each name after it takes the next one: [65 /A /B 97 /a]
            // names 65, 66 and 97. Names before the first number, or past code 255, are ignored.
            int code = -1;
            for (int i = 0; diffs.isArray() && i < diffs.getArrayNItems(); ++i) {
                QPDFObjectHandle item = diffs.getArrayItem(i);
                if (item.isInteger()) {
                    code = static_cast<int>(std::clamp<long long>(item.getIntValue(), -1, 256));
                } else if (item.isName() && code >= 0 && code < 256) {
                    names[code] = item.getName().substr(1);
                    // A name that stands for no known character sets 0 here, replacing what the
                    // base encoding gave the code.
                    f->character_[code] = glyph_character(names[code]);
                    ++code;
                }
            }
            // A single character from the ToUnicode map overrules the encoding. This must come
            // before the glyph and width lookups below, which go by the character.
            for (int c = 0; c < 256; ++c)
                if (auto it = f->to_unicode_->find(static_cast<uint32_t>(c)); it != f->to_unicode_->end() && it->second.size() == 1)
                    f->character_[c] = it->second.front();
            // Which codes have a glyph.
            QPDFObjectHandle desc = dict.getKey("/FontDescriptor");
            std::unique_ptr<Program> program = open_program(library_->ft, desc);
            QPDFObjectHandle procs = dict.getKey("/CharProcs");
            for (int c = 0; c < 256; ++c) {
                if (subtype == "/Type3") {
                    // The glyphs of a Type 3 font are content streams in /CharProcs, so a code is
                    // shown when its name has an entry there.
                    f->shown_[c] = !names[c].empty() && procs.isDictionary() && procs.hasKey("/" + names[c]);
                } else if (program && program->face) {
                    // open_program tries /FontFile2 first, so its presence tells that the opened
                    // program came from there.
                    const bool truetype = desc.getKey("/FontFile2").isStream();
                    const FT_UInt g = simple_glyph(program->face, truetype, static_cast<uint32_t>(c), f->character_[c],
                                                   names[c]);
                    f->shown_[c] = glyph_drawn(program->face, g, f->character_[c]);
                } else {
                    // With no program to look into, every code with a character is taken to have a
                    // glyph.
                    f->shown_[c] = f->character_[c] != 0;
                }
            }
            // Widths: /Widths from /FirstChar, the descriptor's /MissingWidth
            // elsewhere; a base font that gives none has its own.
            QPDFObjectHandle widths = dict.getKey("/Widths");
            const long long first = dict.getKey("/FirstChar").isInteger()
                                        ? std::clamp<long long>(dict.getKey("/FirstChar").getIntValue(), -1, 256)
                                        : 0;
            const double missing = desc.isDictionary() ? number_of(desc.getKey("/MissingWidth"), 0) : 0;
            double scale = 1;
            if (subtype == "/Type3") {
                QPDFObjectHandle m = dict.getKey("/FontMatrix");
                // Type 3 widths are in the font's own glyph space; the first number of its matrix
                // brings them to thousandths. A matrix starting with 0.01 gives a scale of 10, so
                // a width of 50 becomes 500.
                scale = m.isArray() && m.getArrayNItems() == 6 ? number_of(m.getArrayItem(0), 0.001) * 1000 : 1;
            }
            const int base_face = widths.isArray() ? -2 : base_face_of(f->family_, f->bold_, f->italic_);
            const bool dingbats = !widths.isArray() && f->family_ == "ZapfDingbats";
            for (int c = 0; c < 256; ++c) {
                double w = missing;
                if (widths.isArray()) {
                    // /Widths starts at the first code: with /FirstChar 32, code 65 takes item 33.
                    // Codes outside the array keep the missing width.
                    const long long k = c - first;
                    if (k >= 0 && k < widths.getArrayNItems()) w = number_of(widths.getArrayItem(static_cast<int>(k)), missing);
                } else if (dingbats) {
                    // Looked up by code, not by character, since this font may have no characters
                    // assigned.
                    w = kZapfDingbatsWidths[c];
                } else if (base_face > -2) {
                    w = base_width(base_face, f->character_[c]);
                }
                f->widths_[c] = w * scale;
            }
            // Codes are taken in ascending order and the first to claim a character keeps it: in
            // WinAnsi both 32 and 160 show a space, and a space is written as 32.
            for (int c = 0; c < 256; ++c)
                if (f->character_[c] != 0 && f->shown_[c]) f->by_character_.emplace(f->character_[c], static_cast<uint32_t>(c));
        }
    } catch (std::exception&) {
        // What was read so far stands; a font of nothing shows nothing.
    }
    if (indirect) fonts_.emplace(dict.getObjGen(), f);
    return f;
}

}  // namespace pdf::formfonts
