#pragma once

// The appearances of the fields of a form that asks readers to build them
// (/NeedAppearances): what a placed page shows for such a field, and what a
// copy of it shows in an output that does not ask readers to build it.
// Internal to the PDF layer.
//
// A text field, a combo box or a list box gets the appearance readers
// build: its value in the font, size and colour of its /DA (a size of 0
// fitted to the field), on one line or wrapped over several, spread over
// the cells of a comb, left, centred or right as its /Q says, over its
// /MK background and inside its border, at the place readers put it; a
// list box's rows from its top index, those selected marked; a password
// field's value as one asterisk a character. That is built where the
// field's font shows every character of what it draws. Where it does not
// (a character its encoding lacks, a glyph its embedded program lacks, a
// Type 0 font that says nothing of its characters), the appearance the
// file stores is kept when it shows the field's value (readers read it
// so), and otherwise the value is drawn the same way with faces of the
// system that hold its characters (found through fontconfig, the field's
// font's family first), embedded as subsets. A password field is always
// drawn masked: what it stores is never read, placed nor carried (one
// that cannot be drawn shows nothing). A check box or radio
// button keeps what it stores for its state where that is a form XObject
// that paints anything; where it is missing, empty or no form XObject (a
// stream without a box) the button is drawn as readers build it
// from its /MK (background, border, and where it is on its caption in
// ZapfDingbats, a check mark or a dot). Push buttons and signatures keep
// what they store. A stored appearance is read no further than any field's
// reaches once decoded (FormReading::parse_stored): one that reaches
// further is one that cannot be read.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "platform/pdf/form_fonts.h"

namespace pdf {

class FontEngine;
class FontEmbedder;

// Where a built appearance is made: the document, how an object of the
// form's file is taken into it, and the fonts a value is drawn with where
// the field's own cannot.
struct AppearanceTarget {
    QPDF& pdf;
    std::function<QPDFObjectHandle(QPDFObjectHandle)> copy;
    FontEngine& fonts;
    // The document's embedded fonts (made on first use).
    std::function<FontEmbedder&()> embedder;
    // What the document holds of what was built so far, by what it holds
    // (none: each built anew): an appearance equal to one made before is
    // that one (the widgets of a field of one size show one), and so is a
    // base font a field is drawn with.
    std::unordered_map<std::string, QPDFObjectHandle>* made = nullptr;
};

// How deep fields are followed through their parents: readers follow a
// field up as far as its parents lead, and a sound form nests its fields
// a few levels deep; a damaged one may nest them deeper, or in a loop.
inline constexpr int kFieldDepth = 1024;

// What the building of the appearances of one file's widgets reads of the
// file once for them all: its fonts, and what its fields hand down to
// their widgets. Not to be shared between threads.
class FormReading {
public:
    formfonts::FormFonts fonts;
    // A field's entry, from the widget up through its parents (null where
    // none has it): what each field hands down is looked up once, however
    // many widgets it has and however deep it lies.
    QPDFObjectHandle inherited(QPDFObjectHandle widget, const std::string& key);
    // Parses the content of a stored appearance, or of a form it draws
    // (`depth` forms down), as far as what is left to read of the file's
    // stored appearances allows: false, with nothing parsed, where it cannot
    // be decoded or holds more than that once decoded (or more than an
    // appearance of any field holds). A form of a few kilobytes may decode
    // to gigabytes.
    bool parse_stored(QPDFObjectHandle stream, QPDFObjectHandle::ParserCallbacks& callbacks, int depth);

    // What one stored appearance is read to, and all of a file's.
    static constexpr int64_t kMostReadOfOne = 256 << 10, kMostRead = 2 << 20;

    // What a stored appearance shows: its text in the order it is drawn,
    // and whether it paints anything at all; `readable` false where some
    // of its text cannot be read (a font that says nothing of its
    // characters, a font it does not name, forms nested beyond what is
    // followed) or its data cannot be decoded or is longer than is read.
    // `paint_only`: read only as far as it paints anything.
    struct StoredShows {
        QString text;
        bool readable = true;
        bool paints = false;
        bool paint_only = false;
    };
    // The stored appearances read so far, by stream.
    std::unordered_map<uint64_t, StoredShows> stored_read;

private:
    // By entry, by field: what the field hands down (null for nothing).
    std::unordered_map<std::string, std::unordered_map<uint64_t, QPDFObjectHandle>> handed_down_;
    int64_t stored_left_ = kMostRead;
    // The decoded content being parsed, by depth.
    std::unique_ptr<QPDF> scratch_;
    std::vector<QPDFObjectHandle> scratch_streams_;
};

// Whether a file's form asks readers to build its fields' appearances.
bool form_asks_appearances(QPDF& file);

// The normal appearance of a widget of such a form, made in the target;
// null when the stored one stands (see above). `reading` is that of the
// widget's file.
QPDFObjectHandle asked_appearance(QPDF& file, QPDFObjectHandle widget, FormReading& reading,
                                  AppearanceTarget& target);

// Appends the text qpdf's unparse gives v (without its temporaries).
void append_unparsed(std::string& out, QPDFObjectHandle v);

// The rectangle an array of four numbers gives (its corners put in
// order), as qpdf's isRectangle and getArrayAsRectangle read it, in one
// pass over its items; false for anything else.
bool read_rectangle(QPDFObjectHandle o, QPDFObjectHandle::Rectangle& r);

// Gives a widget copied into an output that does not ask the normal
// appearance built for it, in place of all it stores; a check box or radio
// button keeps its other states, the built one standing for the state it
// is in.
void give_appearance(QPDFObjectHandle widget, QPDFObjectHandle built);

}  // namespace pdf
