#pragma once

// The fonts of a PDF file as a form's text is drawn with them and read back:
// which codes show which characters (the font's encoding, its ToUnicode
// map, the glyphs its embedded program holds) and how wide each code is.
// Internal to the PDF layer: the appearances of a form that asks readers to
// build them are built and judged with these (form_appearance.h).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf::formfonts {

// ---- tables (font_tables.cpp) ----

struct GlyphName {
    const char* name;
    char16_t character;
};
// The characters of the Type 1 standard encoding (0: no glyph there).
extern const char16_t kStandardEncoding[256];
// Adobe glyph names and their characters, sorted by name.
extern const GlyphName kGlyphNames[];
extern const size_t kGlyphNameCount;
// The characters of the standard Latin encodings, sorted, and their widths
// in the faces of the base fonts that have widths of their own (Courier's
// are all 600), in thousandths of an em.
inline constexpr size_t kBaseCharacterCount = 246;
enum BaseFace { kHelvetica, kHelveticaBold, kTimes, kTimesBold, kTimesItalic, kTimesBoldItalic, kBaseFaceCount };
extern const char16_t kBaseCharacters[kBaseCharacterCount];
extern const uint16_t kBaseWidths[kBaseFaceCount][kBaseCharacterCount];
// The widths of ZapfDingbats by code (its own encoding).
extern const uint16_t kZapfDingbatsWidths[256];

// The character a glyph name stands for: a listed name, "uniXXXX" or
// "uXXXX" to "uXXXXXX"; 0 for none.
char32_t glyph_character(std::string_view name);

// ---- fonts ----

struct FontLibrary;

// A ToUnicode map: the text of each code.
using ToUnicode = std::map<uint32_t, std::u32string>;

// One font dictionary of a file. Codes are one byte, or two for a Type 0
// font whose encoding is Identity-H.
class FormFont {
public:
    ~FormFont();
    FormFont(const FormFont&) = delete;
    FormFont& operator=(const FormFont&) = delete;

    bool two_byte() const { return two_byte_; }
    // The code that draws c with a glyph of its own: a character the
    // font's encoding (or its ToUnicode map) gives a code, whose glyph the
    // embedded program holds (a font that is not embedded is taken to hold
    // every glyph its encoding names). None when the font cannot show c.
    std::optional<uint32_t> code_of(char32_t c) const;
    // A code's advance in thousandths of text space (a size of 1 point
    // advances width / 1000 points).
    double width(uint32_t code) const;
    // The codes of a shown string, in order.
    std::vector<uint32_t> codes(std::string_view bytes) const;
    // The characters the string shows as readers extract them (its
    // ToUnicode map, else its encoding's glyph names); false when a code
    // gives none.
    bool text_of(std::string_view bytes, std::u32string& out) const;
    // The font's family as its name gives it, without a subset tag or
    // style ("Helvetica", "DejaVuSans"), and its style words.
    const std::string& family() const { return family_; }
    bool bold() const { return bold_; }
    bool italic() const { return italic_; }
    // Appends the bytes of a code to a string operand.
    void append_code(std::string& out, uint32_t code) const;

private:
    friend class FormFonts;
    FormFont() = default;
    bool two_byte_ = false;
    bool vertical_ = false;               // Identity-V: drawn downwards, nothing built with it
    std::string family_;
    bool bold_ = false, italic_ = false;
    // ToUnicode entries, by code (a map several fonts share is read once).
    std::shared_ptr<const ToUnicode> to_unicode_ = std::make_shared<const ToUnicode>();
    // Simple fonts: the character of each code by the encoding, whether
    // its glyph is there, and its width.
    char32_t character_[256] = {};
    bool shown_[256] = {};
    double widths_[256] = {};
    // Type 0 fonts: the widths of /W and the default; whether a CID's
    // glyph is there (a program of glyphs, by CID, none: every CID is).
    std::map<uint32_t, double> cid_widths_;
    double default_width_ = 1000;
    std::vector<bool> cid_shown_;
    bool cid_checked_ = false;
    // The code for each character that has one, the lowest first.
    std::map<char32_t, uint32_t> by_character_;
    std::shared_ptr<FontLibrary> library_;
};

// The fonts of one file, each read once. Not to be shared between threads.
class FormFonts {
public:
    FormFonts();
    ~FormFonts();
    FormFonts(const FormFonts&) = delete;
    FormFonts& operator=(const FormFonts&) = delete;
    // The font of a dictionary; one that cannot be read shows nothing.
    std::shared_ptr<const FormFont> font(QPDFObjectHandle dict);
    // A base font that is not embedded, by name ("Helvetica", "Courier"):
    // what a reader draws a field with when its font is missing.
    std::shared_ptr<const FormFont> base_font(const std::string& name);

private:
    // The entries of a font's ToUnicode map (none for what is not one).
    std::shared_ptr<const ToUnicode> to_unicode(QPDFObjectHandle stream);

    std::shared_ptr<FontLibrary> library_;
    std::map<QPDFObjGen, std::shared_ptr<const FormFont>> fonts_;
    std::map<std::string, std::shared_ptr<const FormFont>> base_;
    std::map<QPDFObjGen, std::shared_ptr<const ToUnicode>> maps_;  // the ToUnicode maps read, by stream
};

}  // namespace pdf::formfonts
