/*
 * Writes small PDF files as text, object by object, many of them built around one unusual
 * structure. Builder numbers objects as they are added and writes the page tree and catalogue
 * last, once kids, fields and groups are known. FormBuilder does the same for forms but keeps
 * fixed numbers for the page tree and most fonts, so widgets can refer to fonts whose dictionaries
 * are written after them. A reference is just a number in the text, so an object may name one that
 * is set later. Two functions read a finished file back through QPDF and write it again.
 */
#include "support/shape_pdfs.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QUtil.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>

#include "platform/pdf/font_engine.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

namespace testsupport {

namespace {

// Gives the data of an /ASCIIHexDecode stream: two digits for each byte and the closing > that
// ends the data, without an opening <. "/T" becomes 2F54>. The loop variable is unsigned because a
// negative char would index outside the digits.
std::string hex(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

// The generation is always 0, which fits objects that are written once and never replaced: 7
// becomes "7 0 R".
std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// A file being made: the catalogue is object 1, the page tree's root 2;
// every other object gets the next number.
struct Builder {
    RawPdf pdf;
    // Numbers 1 and 2 are left free here because bytes() can write those two objects only when it
    // knows the pages, fields and groups.
    int next = 3;
    // These may be inner nodes of the page tree as well as pages, which is why the leaf pages are
    // counted apart.
    std::vector<int> kids;         // the root's kids
    int pages = 0;                 // leaf pages
    // References, each followed by a space. While this is empty the catalogue gets no /AcroForm,
    // and need_appearances then has no effect.
    std::string fields;            // the form's fields
    std::string helv;              // the form's /Helv (made once)
    std::vector<std::pair<int, bool>> groups;  // optional-content groups, hidden or not
    // An object number; 0 means that no such page was added. A second page of that shape would
    // replace the first one here.
    int scalars_page = 0;          // the IndirectScalars page, for the Type 0 text
    bool need_appearances = false; // the form asks readers to build its appearances

    // Returns the number the object was stored under. In a nested call the inner object is added
    // while the outer body is still being put together, so the inner one gets the lower number.
    // The cases that work out a page's number ahead of time depend on this order.
    int add(const std::string& body) {
        pdf.set(next, body);
        return next++;
    }
    int stream(const std::string& dict, const std::string& data) { return add(RawPdf::stream(dict, data)); }
    // A page of the root with this content and these resources.
    int page(const std::string& resources, const std::string& contents, const std::string& extra = {}) {
        // The extra entries go straight after the /Contents value, so they have to start with a
        // space of their own.
        const int n = add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
                          " /Contents " + contents + extra + " >>");
        kids.push_back(n);
        ++pages;
        return n;
    }
    int helvetica() {
        if (helv.empty())
            helv = ref(add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
        // The font is kept as a reference such as "5 0 R"; stoi stops at the first space and gives
        // back the 5.
        return std::stoi(helv);
    }

    void add_shape(Shape shape);
    // A group of the default configuration, hidden or shown.
    int group(const std::string& name, bool hidden) {
        const int g = add("<< /Type /OCG /Name (" + name + ") >>");
        groups.emplace_back(g, hidden);
        return g;
    }
    // A form XObject of this box and content, Helvetica as /Helv.
    int appearance(const std::string& bbox, const std::string& data) {
        // The first call may also add the Helvetica object, so it can use up two numbers. Callers
        // that predict a page number must read `next` after their appearances are made.
        return stream("/Type /XObject /Subtype /Form /BBox [" + bbox + "] /Resources << /Font << /Helv " +
                          ref(helvetica()) + " >> >>",
                      data);
    }
    // A printable Square annotation, red, at the top left of a page.
    int red_square() {
        // The form's box is 60 by 40, the same as the annotation's rectangle, so the appearance is
        // drawn unscaled. /F 4 sets the print flag alone.
        const int red = stream("/Type /XObject /Subtype /Form /BBox [0 0 60 40]", "1 0 0 rg 0 0 60 40 re f");
        return add("<< /Type /Annot /Subtype /Square /F 4 /Rect [20 140 80 180] /AP << /N " + ref(red) + " >> >>");
    }
    // A page of the root with this content and these annotations; the
    // widgets among them join the form's fields.
    void page_with_annots(const std::string& resources, const std::string& content,
                          const std::vector<int>& annots, const std::vector<int>& widgets = {}) {
        std::string list;
        for (int a : annots) list += ref(a) + " ";
        // The content stream is added while the arguments are evaluated, so it takes the next
        // number and the page takes the one after it. A field added just before this call can
        // therefore find its page at its own number plus one for the content and one for the page.
        page(resources, ref(stream("", content)), " /Annots [" + list + "]");
        for (int w : widgets) fields += ref(w) + " ";
    }
    // Call this once, after the last shape: it fixes the page tree and catalogue from what has
    // been gathered, and for a form it may still add the Helvetica object. Pages added later would
    // be missing from /Kids.
    QByteArray bytes() {
        std::string kid_list;
        for (int k : kids) kid_list += ref(k) + " ";
        // /Count has to give the leaf pages below the root, not the length of /Kids, though the
        // two agree while each kid holds one page.
        pdf.set(2, "<< /Type /Pages /Kids [" + kid_list + "] /Count " + std::to_string(pages) + " >>");
        std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
        if (!fields.empty())
            catalog += " /AcroForm << /Fields [" + fields + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " +
                       ref(helvetica()) + " >> >>" + (need_appearances ? " /NeedAppearances true" : "") + " >>";
        // Hidden groups are listed under /OFF. The shown ones need no list, since a group is on by
        // default when the configuration has no /BaseState.
        if (!groups.empty()) {
            std::string all, off;
            for (auto [g, hidden] : groups) {
                all += ref(g) + " ";
                if (hidden) off += ref(g) + " ";
            }
            catalog += " /OCProperties << /OCGs [" + all + "] /D << /OFF [" + off + "] /Order [" + all + "] >> >>";
        }
        pdf.set(1, catalog + " >>");
        return pdf.bytes();
    }
};

// A 60 by 60 square at the lower left. There is no q and Q around it, so the blue fill colour
// stays set for whatever is drawn after it.
const std::string kBlue = "0 0 1 rg 20 20 60 60 re f";

// Each case adds the objects of one page and puts that page, or the node above it, under the root.
// A file can hold several shapes, so a case may use no fixed object numbers; it has to work from
// `next` and the numbers that add() returns.
void Builder::add_shape(Shape shape) {
    switch (shape) {
    case Shape::IndirectScalars: {
        // Strings, numbers and booleans become objects of their own here. They are used through
        // references from the marked content's property list, the shading and the link's action,
        // places where such values are mostly written in line.
        const int name = add("(Identity)"), other = add("(Adobe)"), num = add("790"), real = add("0.5"),
                  flag = add("true");
        const int x0 = add("20.5"), x1 = add("179.5"), extend = add("true");
        const int shading = add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + ref(x0) + " 0 " + ref(x1) +
                                " 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
                                "/Extend [" + ref(extend) + " " + ref(extend) + "] >>");
        const int uri = add("(http://example.com/kelvory)");
        // The clip keeps a strip 30 high across the page. The gradient's axis runs from 20.5 to
        // 179.5, and since both /Extend entries are true the ends of the strip are filled too, in
        // the end colours.
        const int content = stream("", "/P0 /P0 BDC " + kBlue + " EMC q 0 100 200 30 re W n /Sh0 sh Q");
        // The page's number is kept so that shapes_pdf can later have the Type 0 text added to
        // this very page.
        scalars_page = page("<< /Shading << /Sh0 " + ref(shading) + " >> /Properties << /P0 << /Name " + ref(name) +
                                " /Other " + ref(other) + " /Num " + ref(num) + " /Real " + ref(real) + " /Flag " +
                                ref(flag) + " >> >> >>",
                            ref(content),
                            " /Annots [<< /Type /Annot /Subtype /Link /Rect [120 20 180 80] /Border [0 0 0] "
                            "/A << /S /URI /URI " + ref(uri) + " >> >>]");
        break;
    }
    case Shape::FormField: {
        const int font = helvetica();
        // This is written through stream() because the appearance is hex-encoded and needs a
        // /Filter entry, which appearance() has no room for.
        const int appearance = stream("/Type /XObject /Subtype /Form /BBox [0 0 160 30] /Resources << /Font << /Helv " +
                                          ref(font) + " >> >> /Filter /ASCIIHexDecode",
                                      hex("/Tx BMC q BT /Helv 14 Tf 0 g 4 8 Td (Hello World) Tj ET Q EMC"));
        const int content = stream("", "0 0 1 RG 20 60 m 180 60 l S");
        // The page's number comes next: the field names it as its /P.
        const int page_number = next + 1;
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Hello World) /F 4 /P " +
                              ref(page_number) + " /Rect [20 100 180 130] /DA (/Helv 14 Tf 0 g) /AP << /N " +
                              ref(appearance) + " >> >>");
        // No object may be added between the field and this page, or the field's /P would point at
        // something else. The content stream was made earlier for that reason; page_with_annots
        // would add one in between.
        page("<< >>", ref(content), " /Annots [" + ref(field) + "]");
        fields += ref(field) + " ";
        break;
    }
    case Shape::HiddenLayer: {
        const int group = add("<< /Type /OCG /Name (Proof note) >>");
        groups.emplace_back(group, true);
        // The red square belongs to a group that is off, reached through the name /oc1 in the
        // page's /Properties. A reader that honours the layer shows just the blue square.
        const int content = stream("", kBlue + " /OC /oc1 BDC 1 0 0 rg 110 20 60 60 re f EMC");
        page("<< /Properties << /oc1 " + ref(group) + " >> >>", ref(content));
        break;
    }
    case Shape::IndirectFilter:
    case Shape::IndirectColumns: {
        const int font = helvetica();
        const std::string text =
            "1 0 0 rg 20 20 80 80 re f\n0 g 110 110 60 40 re f\nBT /F1 24 Tf 20 160 Td (Hello) Tj ET\n";
        int content = 0;
        if (shape == Shape::IndirectFilter) {
            // The filter's name is an object of its own inside a direct array, so a reader has to
            // resolve the array's element and not merely the /Filter value.
            const int flate = add("/FlateDecode");
            content = stream("/Filter [" + ref(flate) + "]", deflate(text));
        } else {
            // Rows of 8 bytes, each after its predictor byte (0: none).
            const int columns = add("8");
            std::string padded = text;
            // Fills the last row with spaces, which mean nothing between operators. The text here
            // has 86 bytes: 86 % 8 is 6, so two spaces make 88 bytes, or 11 rows. The outer
            // remainder turns a padding of 8 into 0 when the length already fits.
            padded.append((8 - padded.size() % 8) % 8, ' ');
            std::string rows;
            for (size_t i = 0; i < padded.size(); i += 8) rows += '\0' + padded.substr(i, 8);
            // /Columns is the indirect value. If a reader took the default of 1 instead, it would
            // cut the rows at the wrong places and the content would come out garbled. /Predictor
            // 12 leaves the choice of predictor to the byte at the head of each row.
            content = stream("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns " + ref(columns) + " >>",
                             deflate(rows));
        }
        page("<< /Font << /F1 " + ref(font) + " >> >>", ref(content));
        break;
    }
    case Shape::ContentsArray: {
        // The q of the first stream is closed in the third, and the blue set in the first paints
        // the square of the second. The three make sense only when read as one content, with white
        // space between them, since "rg" and "20" meet at the first border. The Q brings black
        // back for the last square.
        const int a = stream("", "q 0 0 1 rg"), b = stream("", "20 20 60 60 re f"),
                  c = stream("/Filter /FlateDecode", deflate("Q 110 110 60 60 re f"));
        page("<< >>", "[" + ref(a) + " " + ref(b) + " " + ref(c) + "]");
        break;
    }
    case Shape::InlineImage: {
        // The length is given because the samples contain zero bytes, at the first of which a
        // plain literal would end. Two by two pixels of three components make the 12 bytes.
        const std::string samples("\xFF\x00\x00\x00\xC0\x00\x00\x00\xFF\xFF\xFF\x00", 12);
        const int content = stream("", "q 80 0 0 80 20 20 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID " + samples +
                                           " EI Q 0 0 1 rg 120 120 60 60 re f");
        page("<< >>", ref(content));
        break;
    }
    case Shape::Type3Font: {
        // With d1 a glyph states its width and box and takes its colour from the text around it,
        // so both glyphs come out in the red set before BT.
        const int square = stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
        const int triangle = stream("", "1000 0 0 0 1000 1000 d1 0 0 m 1000 0 l 500 1000 l f");
        // Codes 97 and 98 are the letters a and b, so the string (aba) draws square, triangle,
        // square. The font matrix and the size of 50 turn the glyph's 1000 units into 50 points.
        const int font = add("<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] "
                             "/FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /sq " + ref(square) + " /tri " +
                             ref(triangle) + " >> /Encoding << /Type /Encoding /Differences [97 /sq /tri] >> "
                             "/FirstChar 97 /LastChar 98 /Widths [1100 1100] /Resources << >> >>");
        const int content = stream("", "1 0 0 rg BT /T3 50 Tf 20 80 Td (aba) Tj ET " + kBlue);
        page("<< /Font << /T3 " + ref(font) + " >> >>", ref(content));
        break;
    }
    case Shape::Inherited: {
        const int font = helvetica();
        const int form = stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200]", "0 0 1 rg 150 150 40 40 re f");
        const int content = stream("", "1 0 0 rg 10 10 80 40 re f 0 g BT /F1 24 Tf 20 120 Td (Up) Tj ET /Fm0 Do");
        // The node and its page name each other, so both numbers are taken before either is
        // written. The two add() calls below have to follow at once and in this order: node first,
        // leaf second.
        const int node = next, leaf = next + 1;
        add("<< /Type /Pages /Parent 2 0 R /Kids [" + ref(leaf) + "] /Count 1 /MediaBox [0 0 200 200] /Rotate 90 "
            "/Resources << /Font << /F1 " + ref(font) + " >> /XObject << /Fm0 " + ref(form) + " >> >> >>");
        add("<< /Type /Page /Parent " + ref(node) + " /Contents " + ref(content) + " >>");
        // The root gets the inner node as its kid, while the count goes up by the one leaf below
        // it. The leaf has no box, resources or rotation of its own and must take them from the
        // node.
        kids.push_back(node);
        ++pages;
        break;
    }
    case Shape::IndirectEverywhere: {
        const int media = add("[0 0 200 200]"), rotate = add("180");
        // Six bytes, two RGB entries, matching the highest index of 1 in the colour space below.
        // The /Decode of 0 to 255 is the usual range for 8-bit indexed samples, so the samples 0
        // and 1 stay the indices 0 and 1.
        const int lookup = add("<FF00000000FF>");
        const int indexed = add("[/Indexed /DeviceRGB 1 " + ref(lookup) + "]"), decode = add("[0 255]");
        const int image = stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace " + ref(indexed) +
                                     " /BitsPerComponent 8 /Decode " + ref(decode),
                                 std::string("\x00\x01", 2));
        const int c1 = add("[0 1 1 0]");
        // Maps the spot colour's tint to CMYK. The content sets a tint of 1, which gives the /C1
        // values, themselves an indirect array.
        const int tint = add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 " + ref(c1) + " /N 1 >>");
        const int spot = add("[/Separation /Spot /DeviceCMYK " + ref(tint) + "]");
        const int alpha = add("0.5");
        const int gstate = add("<< /Type /ExtGState /ca " + ref(alpha) + " >>");
        // The resource categories are objects too, and so is the dictionary that lists them.
        // Finding /Im0 means following a reference at each step from the page down to the image's
        // colour table.
        const int xobjects = add("<< /Im0 " + ref(image) + " >>"), spaces = add("<< /CS0 " + ref(spot) + " >>"),
                  gstates = add("<< /G0 " + ref(gstate) + " >>");
        const int resources =
            add("<< /XObject " + ref(xobjects) + " /ColorSpace " + ref(spaces) + " /ExtGState " + ref(gstates) + " >>");
        const int content = stream("", "q 100 0 0 50 20 20 cm /Im0 Do Q /CS0 cs 1 scn 20 120 60 60 re f "
                                       "/G0 gs 0 0 1 rg 100 100 80 80 re f");
        // page() writes a direct /MediaBox and no /Rotate, so this page is put together by hand
        // and has to be entered in the kids and the page count here.
        const int n = add("<< /Type /Page /Parent 2 0 R /MediaBox " + ref(media) + " /Rotate " + ref(rotate) +
                          " /Resources " + ref(resources) + " /Contents " + ref(content) + " >>");
        kids.push_back(n);
        ++pages;
        break;
    }
    case Shape::AnnotOnHiddenLayer: {
        const int hidden = group("Annotation layer", true), shown = group("Note layer", false);
        const int red = appearance("0 0 60 60", "1 0 0 rg 0 0 60 60 re f");
        const int green = appearance("0 0 40 40", "0 0.6 0 rg 0 0 40 40 re f");
        // The group is named by the annotation's own /OC and not within its appearance stream, so
        // a reader must check the annotation before drawing it. Of the two, the green one is to be
        // seen and the red one is not.
        const int a = add("<< /Type /Annot /Subtype /Square /F 4 /Rect [110 110 170 170] /C [1 0 0] /OC " +
                          ref(hidden) + " /AP << /N " + ref(red) + " >> >>");
        const int b = add("<< /Type /Annot /Subtype /Square /F 4 /Rect [120 20 160 60] /C [0 0.6 0] /OC " +
                          ref(shown) + " /AP << /N " + ref(green) + " >> >>");
        page_with_annots("<< >>", kBlue, {a, b});
        break;
    }
    case Shape::FieldOnHiddenLayer: {
        const int hidden = group("Form layer", true), shown = group("Shown", false);
        const int secret = appearance("0 0 160 30", "/Tx BMC q 1 0 0 rg 0 0 160 30 re f BT /Helv 14 Tf 1 1 1 rg "
                                                    "4 8 Td (Hidden text) Tj ET Q EMC");
        // A membership whose expression negates one group: this one is off because the group is
        // on, and the next one is on because its group is off. The magenta square is therefore
        // hidden and the green one shown.
        const int not_shown = add("<< /Type /OCMD /VE [/Not " + ref(shown) + "] >>");
        const int not_hidden = add("<< /Type /OCMD /VE [/Not " + ref(hidden) + "] >>");
        const int magenta = appearance("0 0 60 60", "1 0 1 rg 0 0 60 60 re f");
        const int green = appearance("0 0 30 30", "0 0.6 0 rg 0 0 30 30 re f");
        // With `next` at 30, the field and the two squares take 30 to 32, the content 33 and the
        // page 34. Appearances and memberships have to be added above this line.
        const int page_number = next + 4;  // after the three annotations and the content
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Secret) /V (Hidden text) /F 4 /P " +
                              ref(page_number) + " /Rect [20 100 180 130] /DA (/Helv 14 Tf 1 1 1 rg) /OC " +
                              ref(hidden) + " /AP << /N " + ref(secret) + " >> >>");
        const int a = add("<< /Type /Annot /Subtype /Square /F 4 /Rect [110 20 170 80] /OC " + ref(not_shown) +
                          " /AP << /N " + ref(magenta) + " >> >>");
        const int b = add("<< /Type /Annot /Subtype /Square /F 4 /Rect [150 150 180 180] /OC " + ref(not_hidden) +
                          " /AP << /N " + ref(green) + " >> >>");
        // All three are annotations of the page, but the field alone is passed as a widget too, so
        // the squares stay out of the form's /Fields.
        page_with_annots("<< /Properties << /s " + ref(shown) + " >> >>",
                         kBlue + " /OC /s BDC 0 1 0 rg 20 150 30 30 re f EMC", {field, a, b}, {field});
        break;
    }
    case Shape::CombField: {
        // Four cells of 40 across a width of 160, with lines at 40, 80 and 120. Each digit stands
        // 14 into its cell because Td moves on by 40 from the start of the digit before.
        const int comb = appearance("0 0 160 40",
                                    "0 0.6 0 rg 0 0 160 40 re f 1 1 1 rg 4 4 152 32 re f 0 0.6 0 RG 1 w 40 4 m 40 36 l "
                                    "80 4 m 80 36 l 120 4 m 120 36 l S /Tx BMC q BT /Helv 20 Tf 1 0 0 rg 14 13 Td (1) Tj "
                                    "40 0 Td (2) Tj 40 0 Td (3) Tj 40 0 Td (4) Tj ET Q EMC");
        const int page_number = next + 2;  // after the field and the content
        // /Ff 16777216 is 1 << 24, the comb flag, which works together with /MaxLen: four
        // characters share the field's width. The /DA asks for black at 14 while the stored
        // appearance has red at 20, so a redrawn field can be told from the stored one.
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Code) /V (1234) /Ff 16777216 /MaxLen 4 "
                              "/F 4 /P " + ref(page_number) + " /Rect [20 100 180 140] /DA (/Helv 14 Tf 0 g) /AP << /N " +
                              ref(comb) + " >> >>");
        page_with_annots("<< >>", kBlue, {field}, {field});
        break;
    }
    case Shape::StaleAppearance:
    case Shape::MissingAppearance: {
        // This applies to the whole file: with other shapes in the same list, their fields are
        // covered by the request as well.
        need_appearances = true;
        const bool stale = shape == Shape::StaleAppearance;
        std::string ap;
        // The stored text differs from the field's /V, so the page shows which of the two was
        // used. The stream is added here, before the page's number is worked out; the other order
        // would make /P wrong whenever there is an appearance.
        if (stale)
            ap = " /AP << /N " +
                 ref(appearance("0 0 160 30", "/Tx BMC q BT /Helv 14 Tf 0 0 0 rg 4 8 Td (Old value) Tj ET Q EMC")) +
                 " >>";
        const int page_number = next + 2;  // after the field and the content
        const int field = add(std::string("<< /Type /Annot /Subtype /Widget /FT /Tx /T ") +
                              (stale ? "(Stale) /V (New value)" : "(Missing) /V (Generated)") + " /F 4 /P " +
                              ref(page_number) + " /Rect [20 100 180 130] /DA (/Helv 14 Tf 0 0 0 rg) "
                              "/MK << /BG [1 1 1] >>" + ap + " >>");
        page_with_annots("<< >>", kBlue, {field}, {field});
        break;
    }
    case Shape::ContentLeavesTransform:
    case Shape::ContentLeavesClip:
    case Shape::ContentLeavesSave: {
        const int square = red_square();
        // None of the three contents puts the graphics state back at its end, and the red
        // annotation must still land at its own rectangle. The first flips the page: y becomes 200
        // - y, so the square drawn from 20 to 80 shows from 120 to 180. The second leaves a clip
        // that shuts the annotation out. The third closes one save and opens another with a
        // doubled scale.
        const char* content = shape == Shape::ContentLeavesTransform ? "1 0 0 -1 0 200 cm 0 0 1 rg 110 20 60 60 re f"
                              : shape == Shape::ContentLeavesClip   ? "110 20 60 60 re W n 0 0 1 rg 0 0 200 200 re f"
                                                                    : "q 0 0 1 rg 110 20 60 60 re f Q q 2 0 0 2 0 0 cm";
        page_with_annots("<< >>", content, {square});
        break;
    }
    case Shape::ContentEndsInString:
    case Shape::ContentEndsInHexString:
    case Shape::ContentEndsInArray:
    case Shape::ContentEndsInInlineImageDictionary: {
        const int square = red_square();
        const int green = appearance("0 0 60 30", "0 0.6 0 rg 0 0 60 30 re f");
        const int page_number = next + 2;  // after the field and the content
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Unfinished) /F 4 /P " + ref(page_number) +
                              " /Rect [120 140 180 170] /DA (/Helv 12 Tf 0 g) /AP << /N " + ref(green) + " >> >>");
        // The blue square before this is complete; the last token never ends. Drawing operators
        // joined on behind it would be read as part of the string, array or dictionary, so neither
        // annotation could be drawn by simply appending to this content.
        const char* unfinished = shape == Shape::ContentEndsInString      ? "(open string"
                                 : shape == Shape::ContentEndsInHexString ? "<4142"
                                 : shape == Shape::ContentEndsInArray     ? "[(a) 1 (b)"
                                                                          : "BI /W 2 /H 2 /CS /G";
        page_with_annots("<< >>", "0 0 1 rg 110 20 60 60 re f " + std::string(unfinished), {square, field}, {field});
        break;
    }
    case Shape::UntypedAppearance: {
        // The stream gets just a /BBox. appearance() would add the /Type and /Subtype that are to
        // be absent here.
        const int red = stream("/BBox [0 0 60 40]", "1 0 0 rg 0 0 60 40 re f");
        const int square =
            add("<< /Type /Annot /Subtype /Square /F 4 /Rect [20 140 80 180] /AP << /N " + ref(red) + " >> >>");
        page_with_annots("<< >>", kBlue, {square});
        break;
    }
    case Shape::StaleCheckBox: {
        need_appearances = true;
        // The field's value is /Yes but its /AS names /Off. Drawn as stored, the box is grey;
        // brought in line with its value, it is green.
        const int on = appearance("0 0 30 30", "0 0.6 0 rg 0 0 30 30 re f"),
                  off = appearance("0 0 30 30", "0.8 0.8 0.8 rg 0 0 30 30 re f");
        const int page_number = next + 2;  // after the field and the content
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Btn /T (Check) /V /Yes /AS /Off /F 4 /P " +
                              ref(page_number) + " /Rect [20 120 50 150] /AP << /N << /Yes " + ref(on) + " /Off " +
                              ref(off) + " >> >> >>");
        page_with_annots("<< >>", kBlue, {field}, {field});
        break;
    }
    }
}

// The file with the first page of `type0_text` drawn on the page `page` too
// (its content streams after the page's own, its fonts beside the page's),
// and the /Registry and /Ordering of every Type 0 font it brings made
// indirect. Streams are written as they are stored.
QByteArray with_type0_text(const QByteArray& file, int page, const QByteArray& type0_text) {
    // Both inputs are parsed in place, so the byte arrays have to outlive these objects. `text`
    // also has to last until the write below, because streams copied from it may still take their
    // data from there.
    QPDF q;
    q.processMemoryFile("shapes", file.constData(), static_cast<size_t>(file.size()));
    QPDF text;
    text.processMemoryFile("type0 text", type0_text.constData(), static_cast<size_t>(type0_text.size()));
    QPDFObjectHandle source = text.getAllPages().at(0);
    // Builder's object number is still good after the parse, with generation 0, so the page can be
    // fetched without a search through the page tree.
    QPDFObjectHandle target = q.getObjectByID(page, 0);
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    // The page's /Contents is a reference to one stream, so it can stand as the first element as
    // it is. The text's streams come after it and are painted on top.
    contents.appendItem(target.getKey("/Contents"));
    // wrapInArray covers both forms of /Contents, one stream or an array. The streams belong to
    // another file and must be copied before this one can refer to them.
    for (QPDFObjectHandle s : source.getKey("/Contents").wrapInArray().aitems())
        contents.appendItem(q.copyForeignObject(s));
    target.replaceKey("/Contents", contents);
    QPDFObjectHandle res = target.getKey("/Resources");
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle their_fonts = source.getKey("/Resources").getKey("/Font");
    for (const std::string& k : their_fonts.getKeys()) {
        QPDFObjectHandle font = q.copyForeignObject(their_fonts.getKey(k));
        // This expects a Type 0 font under each name, since /DescendantFonts is read without a
        // check. The copied font now belongs to `q`, so the changes leave the source file alone.
        for (QPDFObjectHandle cid : font.getKey("/DescendantFonts").aitems()) {
            QPDFObjectHandle info = cid.getKey("/CIDSystemInfo");
            for (const char* s : {"/Registry", "/Ordering"})
                info.replaceKey(s, q.makeIndirectObject(info.getKey(s)));
        }
        fonts.replaceKey(k, font);
    }
    // Sets the whole /Font entry. The page this is used on has no fonts of its own, so there is
    // nothing to merge.
    res.replaceKey("/Font", fonts);
    QPDFWriter w(q);
    w.setOutputMemory();
    // Keeping the streams as stored and the objects out of object streams leaves the structure
    // under test in plain form. The static /ID stops it from varying between runs.
    w.setStreamDataMode(qpdf_s_preserve);
    w.setObjectStreamMode(qpdf_o_disable);
    w.setStaticID(true);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    // The bytes are copied out here, as the buffer goes away with the shared pointer.
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
}

}  // namespace

const char* shape_name(Shape shape) {
    switch (shape) {
    case Shape::IndirectScalars: return "indirect scalars";
    case Shape::FormField: return "form field";
    case Shape::HiddenLayer: return "hidden layer";
    case Shape::IndirectFilter: return "indirect filter in an array";
    case Shape::IndirectColumns: return "indirect /Columns in /DecodeParms";
    case Shape::ContentsArray: return "content array";
    case Shape::InlineImage: return "inline image";
    case Shape::Type3Font: return "Type 3 font";
    case Shape::Inherited: return "inherited resources, box and /Rotate";
    case Shape::IndirectEverywhere: return "indirect objects everywhere";
    case Shape::AnnotOnHiddenLayer: return "annotation on a hidden layer";
    case Shape::FieldOnHiddenLayer: return "form field on a hidden layer";
    case Shape::CombField: return "comb field";
    case Shape::StaleAppearance: return "stale appearance of a form that asks for new ones";
    case Shape::MissingAppearance: return "missing appearance of a form that asks for them";
    case Shape::StaleCheckBox: return "stale state of a check box of a form that asks for appearances";
    case Shape::ContentLeavesTransform: return "content that leaves a transform set";
    case Shape::ContentLeavesClip: return "content that leaves a clip set";
    case Shape::ContentLeavesSave: return "content that leaves a save open";
    case Shape::ContentEndsInString: return "content that ends inside a string";
    case Shape::ContentEndsInHexString: return "content that ends inside a hex string";
    case Shape::ContentEndsInArray: return "content that ends inside an array";
    case Shape::ContentEndsInInlineImageDictionary: return "content that ends inside an inline image's dictionary";
    case Shape::UntypedAppearance: return "an annotation whose appearance stream has no /Type or /Subtype";
    }
    return "";
}

QByteArray shapes_pdf(const std::vector<Shape>& shapes, const QByteArray& type0_text) {
    Builder b;
    for (Shape s : shapes) b.add_shape(s);
    const QByteArray file = b.bytes();
    // The text has a place only on the page with indirect scalars. Without that shape, or without
    // a text, the bytes come back as Builder wrote them and QPDF is not involved.
    if (type0_text.isEmpty() || b.scalars_page == 0) return file;
    return with_type0_text(file, b.scalars_page, type0_text);
}

// Makes one page for each layer and writes the catalogue itself, since Builder's has no room for a
// base state, a nested order or radio groups. An index in `hidden` that is not below `pages` has
// no effect.
QByteArray layers_pdf(int pages, const std::set<int>& hidden, bool base_off) {
    Builder b;
    std::string all, listed, on;
    for (int i = 0; i < pages; ++i) {
        const int group = b.add("<< /Type /OCG /Name (Layer " + std::to_string(i) + ") >>");
        const int content = b.stream("", kBlue + " /OC /L0 BDC 1 0 0 rg 110 20 60 60 re f EMC");
        // The resource name /L0 is the same on all pages but stands for a different group on each,
        // so it has to be looked up in the page's own resources.
        b.page("<< /Properties << /L0 " + ref(group) + " >> >>", ref(content));
        all += ref(group) + " ";
        (hidden.count(i) ? listed : on) += ref(group) + " ";
    }
    // Two ways to write the same states. With three pages the groups are objects 3, 6 and 9;
    // hiding page 1 gives either "/OFF [6 0 R ]", or a base state of off with 3 and 9 listed under
    // /ON.
    const std::string states = base_off ? "/BaseState /OFF /ON [" + on + "]" : "/OFF [" + listed + "]";
    std::string kid_list;
    for (int k : b.kids) kid_list += ref(k) + " ";
    b.pdf.set(2, "<< /Type /Pages /Kids [" + kid_list + "] /Count " + std::to_string(b.pages) + " >>");
    // /Order puts the layers below a label, and /RBGroups makes all of them one radio group, in
    // which switching one on is meant to switch the others off.
    b.pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + all + "] /D << " + states +
                     " /Order [[(Layers) " + all + "]] /RBGroups [[" + all + "]] >> >> >>");
    return b.pdf.bytes();
}

const char* crop_shape_name(CropShape shape) {
    switch (shape) {
    case CropShape::PartlyOut: return "crop box partly outside the media box";
    case CropShape::LargerAsymmetric: return "crop box larger than the media box, off centre";
    }
    return "";
}

QByteArray crop_pdf(CropShape shape, int pages, bool twin) {
    const bool partly = shape == CropShape::PartlyOut;
    std::string boxes = partly ? "/MediaBox [0 0 200 200] /CropBox [50 50 250 250]"
                               : "/MediaBox [0 0 200 200] /CropBox [-100 -100 250 250]";
    // The twin has the visible area as its plain media box, with no crop box. A crop box counts
    // only where it overlaps the media box: [50 50 250 250] cut to [0 0 200 200] leaves [50 50 200
    // 200], and the larger box leaves the media box itself.
    if (twin) boxes = partly ? "/MediaBox [50 50 200 200]" : "/MediaBox [0 0 200 200]";
    Builder b;
    for (int i = 0; i < pages; ++i) {
        // A small black square that tells the pages apart by its place: x is 60 on the first page,
        // 85 on the second. The sixth, at 185, is the last one to fit on a sheet 200 wide.
        const std::string mark = "0 g " + std::to_string(60 + 25 * i) + " 165 15 15 re f";
        // The green bar runs from -40 to 260 and so crosses both sides of the media box, and the
        // diagonal runs from corner to corner. Both make a wrong crop or offset visible.
        const int content = b.stream("", kBlue + " 1 0 0 rg 120 120 60 60 re f 0 1 0 rg -40 90 300 20 re f "
                                                 "0 g 0 0 m 200 200 l S " + mark);
        b.kids.push_back(b.add("<< /Type /Page /Parent 2 0 R " + boxes + " /Resources << >> /Contents " +
                               ref(content) + " >>"));
        ++b.pages;
    }
    return b.bytes();
}

const char* broken_resource_name(BrokenResource shape) {
    switch (shape) {
    case BrokenResource::ImageNamedIm: return "broken image named /Im";
    case BrokenResource::ImageNamedP: return "broken image named /P";
    case BrokenResource::ImageNamedParent: return "broken image named /Parent";
    case BrokenResource::PatternNamedP: return "pattern named /P drawing broken data";
    }
    return "";
}

QByteArray broken_resource_pdf(BrokenResource shape) {
    // The data is stored under /FlateDecode but cannot be inflated, so reading the object succeeds
    // and decoding its stream fails.
    const std::string garbage = "this is not compressed data at all \x01\x02\x03";
    Builder b;
    // Three pages with the damage on the middle one. The first and last have empty resources and
    // just the blue square, so they show whether the trouble stays on its own page.
    for (int p = 1; p <= 3; ++p) {
        std::string resources = "<< >>", drawn;
        if (p == 2 && shape == BrokenResource::PatternNamedP) {
            // The pattern's own stream is sound; the broken data sits one level down, in the form
            // it draws. It comes to light only when the pattern's resources are followed.
            const int form = b.stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Filter /FlateDecode", garbage);
            const int pattern = b.stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                                         "/YStep 20 /Resources << /XObject << /X " + ref(form) + " >> >>",
                                         "/X Do");
            resources = "<< /Pattern << /P " + ref(pattern) + " >> >>";
            drawn = " /Pattern cs /P scn 100 100 80 80 re f";
        } else if (p == 2) {
            // /P and /Parent are also keys with a fixed meaning elsewhere in a PDF. Code that
            // skips those keys on its way through the objects, so as not to climb back up, would
            // pass over an image that merely has such a name.
            const std::string name = shape == BrokenResource::ImageNamedIm ? "/Im"
                                     : shape == BrokenResource::ImageNamedP ? "/P"
                                                                             : "/Parent";
            const int image = b.stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                                       "/BitsPerComponent 8 /Filter /FlateDecode",
                                       garbage);
            resources = "<< /XObject << " + name + " " + ref(image) + " >> >>";
            drawn = " q 40 0 0 40 120 20 cm " + name + " Do Q";
        }
        b.page(resources, ref(b.stream("", kBlue + drawn)));
    }
    return b.bytes();
}

QByteArray colour_annotations_pdf(const std::vector<ColourAnnotation>& pages) {
    Builder b;
    const int font = b.helvetica();
    const int shown = b.add("<< /Type /OCG /Name (Shown) >>"), hidden = b.add("<< /Type /OCG /Name (Hidden) >>");
    // The groups were made with add(), so they are entered here by hand for bytes() to write the
    // layer settings.
    b.groups = {{shown, false}, {hidden, true}};
    // One appearance serves all the annotations. Its box of 80 by 60 is the size of their
    // rectangle, so it is not scaled.
    const int green = b.stream("/Type /XObject /Subtype /Form /BBox [0 0 80 60]", "0 0.7 0 rg 0 0 80 60 re f");
    for (size_t i = 0; i < pages.size(); ++i) {
        // The label is black, so any colour on a page comes from its annotation.
        const int content = b.stream("", "0 g BT /F1 20 Tf 20 160 Td (A" + std::to_string(i + 1) + ") Tj ET");
        // Has no /F entry, which counts as 0: the print flag is unset. The NotPrinted case below
        // leaves it that way.
        std::string annot = "/Type /Annot /Subtype /Square /Rect [60 40 140 100] /AP << /N " + ref(green) + " >>";
        switch (pages[i]) {
        case ColourAnnotation::None: annot.clear(); break;
        // The flags are sums of bits: 4 is print, 2 hidden, 32 no view. So 36 prints but does not
        // show on screen, and 6 is hidden in spite of its print bit.
        case ColourAnnotation::Printed: annot += " /F 4"; break;
        case ColourAnnotation::Field:
            annot = "/Type /Annot /Subtype /Widget /FT /Tx /T (Field" + std::to_string(i + 1) +
                    ") /F 4 /Rect [60 40 140 100] /DA (/Helv 12 Tf 0 g) /AP << /N " + ref(green) + " >>";
            break;
        case ColourAnnotation::NotPrinted: break;
        case ColourAnnotation::PrintedNotViewed: annot += " /F 36"; break;
        case ColourAnnotation::Hidden: annot += " /F 6"; break;
        case ColourAnnotation::OnHiddenLayer: annot += " /F 4 /OC " + ref(hidden); break;
        case ColourAnnotation::HiddenByMembership:
            // The expression negates a group that is on, so the membership is off even though the
            // group it names is shown.
            annot += " /F 4 /OC << /Type /OCMD /VE [/Not " + ref(shown) + "] >>";
            break;
        case ColourAnnotation::OnShownLayer: annot += " /F 4 /OC " + ref(shown); break;
        }
        std::string annots;
        if (!annot.empty()) {
            const int a = b.add("<< " + annot + " >>");
            // Only widgets go into the form's /Fields. If no page asks for one, the file has no
            // /AcroForm.
            if (pages[i] == ColourAnnotation::Field) b.fields += ref(a) + " ";
            annots = " /Annots [" + ref(a) + "]";
        }
        b.page("<< /Font << /F1 " + ref(font) + " >> >>", ref(content), annots);
    }
    return b.bytes();
}

QByteArray crowded_pages_pdf(const std::vector<CrowdedPage>& pages) {
    Builder b;
    const int font = b.helvetica();
    const int grey = b.stream("/Type /XObject /Subtype /Form /BBox [0 0 3 3]", "0.4 g 0 0 3 3 re f");
    const int green = b.stream("/Type /XObject /Subtype /Form /BBox [0 0 3 3]", "0 0.7 0 rg 0 0 3 3 re f");
    for (size_t i = 0; i < pages.size(); ++i) {
        const CrowdedPage& p = pages[i];
        std::string annots;
        int k = 0;
        auto add = [&](int ap, int flags) {
            // Places the squares in rows of 60, each 3 wide, with 40 rows before the places
            // repeat. For k = 125 the remainder 5 gives x = 25 and the row 2 gives y = 16. From
            // 2400 on they lie over earlier ones.
            const int x = 10 + k % 60 * 3, y = 10 + k / 60 % 40 * 3;
            ++k;
            annots += ref(b.add("<< /Type /Annot /Subtype /Square /F " + std::to_string(flags) + " /Rect [" +
                                std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 3) + " " +
                                std::to_string(y + 3) + "] /AP << /N " + ref(ap) + " >> >>")) +
                      " ";
        };
        // The counter runs on through the three loops, so the groups follow each other on the grid
        // and in /Annots. The coloured printing squares come last, behind all those that do not
        // add colour to a print.
        for (int j = 0; j < p.grey; ++j) add(grey, 4);
        // These are green but must not print, for two reasons in turn: even ones are hidden (6 is
        // print plus hidden), odd ones lack the print flag.
        for (int j = 0; j < p.unprinted; ++j) add(green, j % 2 ? 0 : 6);
        for (int j = 0; j < p.colour; ++j) add(green, 4);
        const int content = b.stream("", "0 g BT /F1 20 Tf 20 170 Td (K" + std::to_string(i + 1) + ") Tj ET");
        b.page("<< /Font << /F1 " + ref(font) + " >> >>", ref(content), annots.empty() ? "" : " /Annots [" + annots + "]");
    }
    return b.bytes();
}

QByteArray painted_pages_pdf(const std::vector<PaintedPage>& pages) {
    Builder b;
    const int font = b.helvetica();
    // The count is needed because the first sample is a zero byte; without it the string would be
    // empty.
    const int image = b.stream("/Type /XObject /Subtype /Image /Width 4 /Height 1 /ColorSpace /DeviceGray "
                               "/BitsPerComponent 8",
                               std::string("\x00\x50\xa0\xf0", 4));
    for (size_t i = 0; i < pages.size(); ++i) {
        const PaintedPage& p = pages[i];
        // Puts references in place of the words MASK, FORM and IMAGE in a piece of resource text.
        // It works on a copy, so the page description keeps its marks, and each call that finds
        // MASK or FORM makes a new object for it.
        auto fill = [&](std::string text) {
            auto put = [&](const std::string& mark, const std::string& value) {
                // The search goes on behind the inserted value, so replaced text is not scanned
                // again and the loop ends.
                for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
                    text.replace(at, mark.size(), value);
            };
            // Tested first because the argument of put() adds the stream before put() looks for
            // the mark. Without the test, pages that have no mask would still get an unused
            // object.
            if (text.find("MASK") != std::string::npos)
                put("MASK", ref(b.stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S "
                                         "/Transparency /CS /DeviceRGB >>",
                                         p.mask)));
            if (text.find("FORM") != std::string::npos)
                put("FORM", ref(b.stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << "
                                         "/XObject << /Im " + ref(image) + " >> >>",
                                         p.form)));
            put("IMAGE", ref(image));
            return text;
        };
        std::string annots;
        const bool whole = p.lay == PaintedPage::Lay::WholePage;
        auto annotation = [&](int k, int ap, int flags) {
            int x = 10 + k % 60 * 3, y = 10 + k / 60 % 40 * 3, side = 3;
            // OneSpot stacks all annotations on the same 3 by 3 square, and WholePage stretches
            // each over the full 200 by 200. Otherwise they are laid out in rows of 60.
            if (p.lay == PaintedPage::Lay::OneSpot) x = y = 100;
            if (whole) x = y = 0, side = 200;
            annots += ref(b.add("<< /Type /Annot /Subtype /Square /F " + std::to_string(flags) + " /Rect [" +
                                std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + side) + " " +
                                std::to_string(y + side) + "] /AP << /N " + ref(ap) + " >> >>")) +
                      " ";
        };
        auto appearance = [&](const std::string& data) {
            // The form's box has the same size as the annotation's rectangle in either layout, so
            // the appearance is painted at its own scale.
            return b.stream("/Type /XObject /Subtype /Form /BBox [0 0 " + std::string(whole ? "200 200" : "3 3") +
                                "] /Resources << " + fill(p.appearance_resources) + " >>",
                            data);
        };
        if (p.count > 0) {
            // The annotations counted here share one appearance stream, so a large count adds just
            // small dictionaries.
            const int ap = appearance(p.appearance);
            for (int k = 0; k < p.count; ++k) annotation(k, ap, p.flags);
        }
        // The last annotation has its own appearance and always prints, whatever flags the others
        // have. Its index is the count, so on the grid it takes the place after them, or the first
        // one when there are none.
        if (!p.last.empty()) annotation(p.count, appearance(p.last), 4);
        // The page's own operators follow the label on a new line, so they start with a black fill
        // unless they set another colour.
        const int content = b.stream("", "0 g BT /F1 20 Tf 20 170 Td (P" + std::to_string(i + 1) + ") Tj ET\n" +
                                             p.content);
        b.page("<< /Font << /F1 " + ref(font) + " >> " + fill(p.resources) + " >>", ref(content),
               annots.empty() ? "" : " /Annots [" + annots + "]");
    }
    return b.bytes();
}

QByteArray without_asking(const QByteArray& file) {
    QPDF q;
    q.processMemoryFile("asking form", file.constData(), static_cast<size_t>(file.size()));
    QPDFObjectHandle form = q.getRoot().getKey("/AcroForm");
    // A file without a form is left as it is at this point, but it is still written anew, so the
    // result need not match the input byte for byte.
    if (form.isDictionary()) form.removeKey("/NeedAppearances");
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStreamDataMode(qpdf_s_preserve);
    w.setStaticID(true);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
}

namespace {

// DejaVu Sans as the PDF layer's font engine shapes it, and the character
// its own map gives each glyph.
struct DejaVu {
    pdf::FontEngine engine;
    int64_t face = -1;
    QByteArray program;
    // Used for the /ToUnicode map. A glyph that no character maps to, such as one reached by
    // substitution alone, is not in here.
    std::map<uint32_t, char32_t> own;  // glyph -> the lowest character mapped to it
    DejaVu() {
        face = engine.select(QStringLiteral("DejaVu Sans"), 0);
        const QString path = engine.file_path(face);
        program = read_file(path);
        // The font file is opened a second time, straight through FreeType, just to walk its
        // character map. If either call fails, the map stays empty and later glyphs are recorded
        // without a character.
        FT_Library ft = nullptr;
        FT_Face f = nullptr;
        if (FT_Init_FreeType(&ft) == 0 && FT_New_Face(ft, QFile::encodeName(path).constData(), 0, &f) == 0) {
            FT_UInt g = 0;
            // FreeType gives the characters in rising order and sets the glyph to 0 at the end.
            // emplace keeps the entry that is already there, so the lowest character wins when
            // several share a glyph.
            for (FT_ULong c = FT_Get_First_Char(f, &g); g != 0; c = FT_Get_Next_Char(f, c, &g))
                own.emplace(g, static_cast<char32_t>(c));
            FT_Done_Face(f);
        }
        if (ft) FT_Done_FreeType(ft);
    }
};

DejaVu& dejavu() {
    // Made on first use and kept until the program ends, so a form without this font never loads
    // it.
    static DejaVu d;
    return d;
}

// Four digits for a glyph id or a UTF-16 unit: 0x2A gives 002A. Anything above 16 bits is cut off.
std::string hex4(uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

// UTF-16BE with its mark, as a hex string.
std::string utf16_hex(const QString& s) {
    std::string out = "<FEFF";
    // The loop goes over UTF-16 units, so a character above U+FFFF comes out as its two
    // surrogates, which is what the format wants. "é" gives <FEFF00E9>.
    for (QChar c : s) out += hex4(c.unicode());
    return out + ">";
}

std::string literal(const std::string& bytes) {
    std::string out = "(";
    for (char c : bytes) {
        // Parentheses and the backslash have a meaning inside a literal string and get a backslash
        // before them: a(b becomes (a\(b).
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// A text string: literal when it is ASCII, else UTF-16.
std::string text_string(const QString& s) {
    // Control characters and everything from 0x7F up switch the whole string to UTF-16. An empty
    // string passes the loop and becomes ().
    for (QChar c : s)
        if (c.unicode() >= 0x7F || c.unicode() < 0x20) return utf16_hex(s);
    return literal(s.toStdString());
}

// These names must agree with the /DR entries that form_pdf writes. /F9 is entered nowhere, so a
// /DA that uses it names a font the form does not have.
const char* font_name(FieldFont f) {
    switch (f) {
    case FieldFont::Helvetica: return "/Helv";
    case FieldFont::Cid: return "/F1";
    case FieldFont::CidBare: return "/F2";
    case FieldFont::Type3: return "/F3";
    case FieldFont::Missing: return "/F9";
    case FieldFont::CidStars: return "/F4";
    case FieldFont::Simple: return "/F5";
    }
    return "/Helv";
}

// The characters of the simple font's codes from 128 up: the Hebrew
// letters, the Arabic letters, the Arabic-Indic digits.
std::vector<char32_t> simple_upper_characters() {
    // A character's place in this list, plus 128, is its code. The 27 Hebrew letters take 128 to
    // 154, the 42 Arabic ones 155 to 196 and the ten digits 197 to 206, so all fit in one byte.
    std::vector<char32_t> out;
    for (char32_t c = 0x05D0; c <= 0x05EA; ++c) out.push_back(c);
    for (char32_t c = 0x0621; c <= 0x064A; ++c) out.push_back(c);
    for (char32_t c = 0x0660; c <= 0x0669; ++c) out.push_back(c);
    return out;
}

// A form being made: the glyphs drawn with DejaVu Sans, by glyph id (its
// width and character).
struct FormBuilder {
    RawPdf pdf;
    int next = 20;  // 1 catalog, 2 page tree, 3 page, 4 content, 5 Helvetica, 6 to 19 the other fonts
    std::map<uint32_t, std::pair<double, char32_t>> glyphs;
    // Set when a font is first used, in an appearance or a /DA. add_fonts writes the marked fonts
    // and form_pdf lists them under /DR.
    bool cid = false, bare = false, type3 = false, stars = false;
    int simple = 0;  // the simple font's object, once a field names it

    // Hands out a number without writing an object; add_fonts fills it in later. The number is
    // fixed at the first call, so all users refer to the same one.
    int simple_font() {
        if (!simple) simple = next++;
        return simple;
    }

    int add(const std::string& body) {
        pdf.set(next, body);
        return next++;
    }
    // The operand that shows text in a font.
    std::string show(const QString& text, FieldFont font) {
        switch (font) {
        case FieldFont::Cid:
        case FieldFont::CidBare:
        case FieldFont::CidStars: {
            (font == FieldFont::Cid ? cid : font == FieldFont::CidBare ? bare : stars) = true;
            DejaVu& d = dejavu();
            std::string out = "<";
            for (const pdf::ShapedGlyph& g : d.engine.shape(d.face, text)->glyphs) {
                // The fonts use Identity-H, so the two-byte code is the glyph id itself. Widths
                // and characters are collected along the way, which is why the texts have to be
                // shown before add_fonts writes /W and the Unicode map.
                out += hex4(g.gid);
                const auto it = d.own.find(g.gid);
                glyphs[g.gid] = {g.width, it != d.own.end() ? it->second : 0};
            }
            return out + ">";
        }
        case FieldFont::Type3: {
            type3 = true;
            std::string out = "<";
            for (QChar c : text) {
                // The font has three glyphs, with the codes 1 to 3. Other characters are dropped
                // without a substitute, so 日本 gives <0102> and Latin text gives an empty string.
                const int code = c == QChar(0x65E5) ? 1 : c == QChar(0x672C) ? 2 : c == QChar(0x8A9E) ? 3 : 0;
                if (code) out += "0" + std::to_string(code);
            }
            return out + ">";
        }
        case FieldFont::Simple: {
            simple_font();
            const std::vector<char32_t> upper = simple_upper_characters();
            std::string bytes;
            // Goes by whole characters, not UTF-16 units. One from the list gets its code from 128
            // up, so U+05D0 gives 80 in hex; the rest go through WinAnsi, with a question mark for
            // what that lacks.
            for (char32_t c : text.toUcs4()) {
                const auto it = std::find(upper.begin(), upper.end(), c);
                if (it != upper.end()) bytes += char(128 + (it - upper.begin()));
                else bytes += QUtil::utf8_to_win_ansi(QString::fromUcs4(&c, 1).toStdString(), '?');
            }
            std::string out = "<";
            for (char b : bytes) {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(b));
                out += buf;
            }
            return out + ">";
        }
        // Helvetica and the missing font both show WinAnsi text, again with a question mark for
        // characters outside it.
        default: return literal(QUtil::utf8_to_win_ansi(text.toStdString(), '?'));
        }
    }
    // Most fonts have fixed numbers, so an appearance can refer to one that is written later. The
    // simple font gets its number when it is first asked for, and the missing font falls to
    // Helvetica's.
    std::string font_ref(FieldFont font) {
        switch (font) {
        case FieldFont::Cid: return ref(6);
        case FieldFont::CidBare: return ref(11);
        case FieldFont::Type3: return ref(13);
        case FieldFont::CidStars: return ref(18);
        case FieldFont::Simple: return ref(simple_font());
        default: return ref(5);
        }
    }
    void add_fonts();
    int widget(const FormField& f, double y, const std::string& title, int page, int parent = 0);
    // What a stored appearance paints the value with besides what it
    // shows (FormField::painted), the resources it needs added.
    std::string painted(const FormField& f, std::string* resources);
    // The field dictionary of a field across the pages, with its widgets
    // (and the fields above it, as deep as the field is): the top one.
    int field(int number, const FormField& f, const std::vector<int>& kids);
};

// Must run after the last widget, because the font flags and the collected glyphs are complete
// only then. Helvetica is always written; the others only if a field used them.
void FormBuilder::add_fonts() {
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    if (cid || bare || stars) {
        DejaVu& d = dejavu();
        std::string w;
        // Lists the glyphs that were shown, each with its own width. Any other glyph gets the /DW
        // of 600.
        for (const auto& [gid, g] : glyphs) w += std::to_string(gid) + " [" + std::to_string(g.first) + "] ";
        pdf.set(8, "<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                   "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 9 0 R >>");
        const std::string program(d.program.constData(), static_cast<size_t>(d.program.size()));
        // The whole font program goes in, so glyph ids need no renumbering. The three composite
        // fonts share this object and the descriptor.
        pdf.set(9, RawPdf::stream("/Length1 " + std::to_string(program.size()) + " /Filter /FlateDecode",
                                  deflate(program)));
        const std::string cid_font = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo "
                                     "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 8 0 R "
                                     "/DW 600 /W [" + w + "] /CIDToGIDMap /Identity >>";
        if (cid) {
            std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << "
                              "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Adobe-Identity-UCS "
                              "def /CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n";
            // Gathered first because the count has to stand before beginbfchar. Glyphs without a
            // character are left out, so a reader finds no text for those.
            std::vector<std::pair<uint32_t, char32_t>> mapped;
            for (const auto& [gid, g] : glyphs)
                if (g.second) mapped.emplace_back(gid, g.second);
            map += std::to_string(mapped.size()) + " beginbfchar\n";
            for (const auto& [gid, c] : mapped) {
                const QString text = QString::fromUcs4(&c, 1);
                std::string utf16;
                // A character above U+FFFF is written as a surrogate pair: U+1D400 becomes
                // D835DC00.
                for (QChar u : text) utf16 += hex4(u.unicode());
                map += "<" + hex4(gid) + "> <" + utf16 + ">\n";
            }
            map += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
            pdf.set(10, RawPdf::stream("", map));
            pdf.set(7, cid_font);
            pdf.set(6, "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts "
                       "[7 0 R] /ToUnicode 10 0 R >>");
        }
        // The same font without a /ToUnicode map: the glyphs draw as before, but the file does not
        // say which characters they stand for.
        if (bare) {
            pdf.set(12, cid_font);
            pdf.set(11, "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts "
                        "[12 0 R] >>");
        }
        if (stars) {
            std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << "
                              "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /Stars-UCS def "
                              "/CMapType 2 def 1 begincodespacerange <0000> <FFFF> endcodespacerange\n" +
                              std::to_string(glyphs.size()) + " beginbfchar\n";
            // Maps every glyph to an asterisk, so text taken from the appearance reads as stars
            // while the drawing shows the real glyphs.
            for (const auto& [gid, g] : glyphs) map += "<" + hex4(gid) + "> <002A>\n";
            map += "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
            // The numbers below 20 are all spoken for, so this map takes a free one.
            const int to_unicode = add(RawPdf::stream("", map));
            pdf.set(19, cid_font);
            pdf.set(18, "<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H /DescendantFonts "
                        "[19 0 R] /ToUnicode " + ref(to_unicode) + " >>");
        }
    }
    if (simple) {
        // WinAnsi below 128 (its printable codes), the listed characters above.
        DejaVu& d = dejavu();
        const std::vector<char32_t> upper = simple_upper_characters();
        std::string names, widths;
        // /Widths needs one entry for each code from /FirstChar to /LastChar, here 32 to 206,
        // hence 175 entries. Code 127 lies between the two ranges and is shaped as an empty
        // string; where shaping yields no glyph the width is 0.
        for (int code = 32; code < 128 + int(upper.size()); ++code) {
            QString c;
            if (code < 127) c = QChar(code);
            else if (code >= 128) c = QString::fromUcs4(&upper[size_t(code - 128)], 1);
            const std::shared_ptr<const pdf::ShapedText> shaped = d.engine.shape(d.face, c);
            widths += std::to_string(shaped->glyphs.empty() ? 0 : int(std::lround(shaped->glyphs[0].width))) + " ";
        }
        for (char32_t c : upper) {
            char buf[16];
            // Names a glyph by its character, /uni05D0 for example. In /Differences the names
            // follow the single code 128, so their order has to match the list used for the codes.
            std::snprintf(buf, sizeof buf, "/uni%04X", static_cast<unsigned>(c));
            names += buf;
        }
        const std::string program(d.program.constData(), static_cast<size_t>(d.program.size()));
        // The font program is embedded again under new numbers, because objects 8 and 9 exist only
        // when a composite font was used.
        const int file = add(RawPdf::stream("/Length1 " + std::to_string(program.size()) + " /Filter /FlateDecode",
                                            deflate(program)));
        const int descriptor = add("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 "
                                   "1232] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80 /FontFile2 " +
                                   ref(file) + " >>");
        pdf.set(simple, "<< /Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FirstChar 32 /LastChar " +
                            std::to_string(127 + upper.size()) + " /Widths [" + widths + "] /Encoding << /Type /Encoding "
                            "/BaseEncoding /WinAnsiEncoding /Differences [128 " + names + "] >> /FontDescriptor " +
                            ref(descriptor) + " >>");
    }
    if (type3) {
        // 日: a box with a bar; 本: a cross with legs; 語: boxes and bars.
        pdf.set(14, RawPdf::stream("", "600 0 0 0 600 700 d1 60 w 100 50 m 500 50 l 500 650 l 100 650 l h S 100 350 m "
                                       "500 350 l S"));
        pdf.set(15, RawPdf::stream("", "600 0 0 0 600 700 d1 60 w 50 500 m 550 500 l S 300 700 m 300 0 l S 300 500 m 80 "
                                       "100 l S 300 500 m 520 100 l S 180 150 m 420 150 l S"));
        pdf.set(16, RawPdf::stream("", "600 0 0 0 600 700 d1 40 w 50 650 m 250 650 l S 50 500 m 250 500 l S 50 350 m "
                                       "250 350 l S 50 50 m 250 50 l 250 200 l 50 200 l h S 320 650 m 560 650 l S 340 "
                                       "500 m 540 500 l 520 350 l 340 350 l h S 320 50 m 560 50 l 560 250 l 320 250 l h "
                                       "S"));
        // This font has one-byte codes, so the code space is <00> to <FF>. The three entries give
        // back the characters that show() turned into the codes 1 to 3.
        pdf.set(17, RawPdf::stream("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CIDSystemInfo << "
                                       "/Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def /CMapName /T3-UCS def "
                                       "/CMapType 2 def 1 begincodespacerange <00> <FF> endcodespacerange 3 beginbfchar "
                                       "<01> <65E5> <02> <672C> <03> <8A9E> endbfchar endcmap CMapName currentdict /CMap "
                                       "defineresource pop end end"));
        pdf.set(13, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 600 700] /FontMatrix [0.001 0 0 0.001 0 0] "
                    "/CharProcs << /g1 14 0 R /g2 15 0 R /g3 16 0 R >> /Encoding << /Type /Encoding /Differences [1 /g1 "
                    "/g2 /g3] >> /FirstChar 1 /LastChar 3 /Widths [600 600 600] /Resources << >> /ToUnicode 17 0 R >>");
    }
}


// The entries of a field's own dictionary: its type, flags, /MaxLen,
// /Opt and value.
std::string field_entries(const FormField& f) {
    const bool button = f.kind == FormField::Kind::Check || f.kind == FormField::Kind::Radio;
    std::string w = f.kind == FormField::Kind::Text ? " /FT /Tx" : button ? " /FT /Btn" : " /FT /Ch";
    int flags = f.flags;
    // The kind brings flags of its own on top of those asked for: 1 << 17 makes a choice field a
    // combo box, 1 << 15 makes a button a radio button, and 1 << 14 keeps a radio button from
    // being switched off by a second click.
    if (f.kind == FormField::Kind::Combo) flags |= 1 << 17;
    if (f.kind == FormField::Kind::Radio) flags |= 1 << 15 | 1 << 14;
    if (flags) w += " /Ff " + std::to_string(flags);
    if (f.max_len > 0) w += " /MaxLen " + std::to_string(f.max_len);
    if (!f.options.isEmpty()) {
        w += " /Opt [";
        for (const QString& o : f.options) {
            // "a|Apple" becomes the pair [(a) (Apple)], the exported value and then the shown one.
            // An option without a bar, or with more than one, is written whole as a single string.
            const QStringList parts = o.split(u'|');
            w += parts.size() == 2 ? "[" + text_string(parts[0]) + " " + text_string(parts[1]) + "] " : text_string(o) + " ";
        }
        w += "]";
    }
    // A button's value is the name of a state and not a string, so it must be spelled as a PDF
    // name, such as Yes. For the other kinds a null value writes no /V, while an empty one writes
    // an empty string.
    if (button) w += " /V /" + f.value.toStdString();
    else if (!f.value.isNull()) w += " /V " + text_string(f.value);
    return w;
}

// Writes the dictionary whose number form_pdf reserved before it made the widgets. They already
// name that number as their /Parent, so it must stay the lowest level however deep the field is.
int FormBuilder::field(int number, const FormField& f, const std::vector<int>& kids) {
    std::string k;
    for (int kid : kids) k += ref(kid) + " ";
    if (f.depth == 0) {
        pdf.set(number, "<< /T " + literal(f.name) + field_entries(f) + " /Kids [" + k + "] >>");
        return number;
    }
    // From the field of the widgets up: each level the one kid of the next.
    std::vector<int> line{number};
    // With number 40, depth 2 and `next` at 50 the line is 40, 50, 51. Object 40 holds the
    // widgets, 50 holds 40, and 51 is the top with the field's name, type and value, which the
    // lower levels inherit.
    for (int level = 0; level < f.depth; ++level) line.push_back(next++);
    for (size_t i = 0; i < line.size(); ++i) {
        const bool top = i + 1 == line.size();
        const std::string kid_list = i == 0 ? k : ref(line[i - 1]);
        pdf.set(line[i], "<< /T " + (top ? literal(f.name) + field_entries(f) : std::string("(x)")) +
                             (top ? std::string() : " /Parent " + ref(line[i + 1])) + " /Kids [" + kid_list + "] >>");
    }
    // The form's /Fields must list the top of the chain, from which the others are reached through
    // /Kids.
    return line.back();
}

// A widget of the field at height y of page `page` (an object number):
// its object number. A widget of a field across the pages is a kid of the
// field dictionary `parent`.
int FormBuilder::widget(const FormField& f, double y, const std::string& title, int page, int parent) {
    const std::string bbox = "[0 0 180 " + std::to_string(f.height) + "]";
    std::string w = "<< /Type /Annot /Subtype /Widget /F 4 /P " + ref(page) + " /Rect [110 " + std::to_string(y) +
                    " 290 " + std::to_string(y + f.height) + "] /DA (" + font_name(f.font) + " " +
                    std::to_string(static_cast<int>(f.size)) + " Tf " + f.colour + ")";
    const bool button = f.kind == FormField::Kind::Check || f.kind == FormField::Kind::Radio;
    // With a parent the widget has no name, type or value of its own and takes them from the field
    // above. Without one, field and widget are a single dictionary.
    w += parent ? " /Parent " + ref(parent) : " /T " + literal(title) + field_entries(f);
    if (f.quadding >= 0) w += " /Q " + std::to_string(f.quadding);
    // The state shown is always the field's value. Since the stored states are called /Yes and
    // /Off, the value has to be one of these for an appearance to be found.
    if (button) w += " /AS /" + f.value.toStdString();
    w += " " + f.extra;
    if (f.stored && button) {
        const std::string box = "0 0 180 " + std::to_string(f.height) + " re f";
        const std::string on_data = f.empty_states ? "" : "0 0.6 0 rg " + box,
                          off_data = f.empty_states ? "" : "0.8 0.8 0.8 rg " + box;
        // The unboxed variant leaves the stream dictionary without /Type, /Subtype and /BBox, and
        // the empty variant leaves the content blank. The two can be combined.
        const std::string form = f.unboxed_states ? std::string() : "/Type /XObject /Subtype /Form /BBox " + bbox;
        const int on = add(RawPdf::stream(form, on_data));
        const int off = add(RawPdf::stream(form, off_data));
        w += " /AP << /N << /Yes " + ref(on) + " /Off " + ref(off) + " >> >>";
    } else if (f.stored) {
        // An appearance needs a font it can draw with, so the missing font is replaced by
        // Helvetica here. The /DA above still names the missing one.
        const FieldFont font = f.shown_font == FieldFont::Missing ? FieldFont::Helvetica : f.shown_font;
        std::string text;
        if (f.kind == FormField::Kind::List) {
            // The first baseline lies 13 below the top and each row 13 further down: a height of
            // 45 gives 32, 19 and 6. Rows are not limited to the box.
            double row = f.height - 13;
            for (const QString& o : f.options) {
                // For an option written "a|Apple" this takes the part after the last bar, so the
                // list shows the label and not the exported value.
                text += "BT " + std::string(font_name(font)) + " 12 Tf 0 g 2 " + std::to_string(row) + " Td " +
                        show(o.section(u'|', -1), font) + " Tj ET ";
                row -= 13;
            }
        } else {
            // `shown` lets the appearance say something other than the field's value; without it
            // the two agree.
            text = "BT " + std::string(font_name(font)) + " 12 Tf 0 g 2 7 Td " + show(f.shown.value_or(f.value), font) +
                   " Tj ET";
        }
        std::string resources = std::string("/Font << ") + font_name(font) + " " + font_ref(font) + " >>";
        // Comes after the text and may extend the resources, so the stream's dictionary can be put
        // together only after this call.
        text += painted(f, &resources);
        std::string data = "q " + text + " Q";
        if (f.marked) data = "/Tx BMC " + data + " EMC";
        int ap = add(RawPdf::stream("/Type /XObject /Subtype /Form /BBox " + bbox + " /Resources << " + resources + " >>",
                                    data));
        // Each turn wraps the form in another one of the same box that does nothing but draw it.
        // With two turns the text lies three streams deep, and the widget names the outermost.
        for (int k = 0; k < f.nested; ++k)
            ap = add(RawPdf::stream("/Type /XObject /Subtype /Form /BBox " + bbox + " /Resources << /XObject << /X " +
                                        ref(ap) + " >> >>",
                                    "/X Do"));
        w += " /AP << /N " + ref(ap) + " >>";
    }
    // The /DA's font is among the form's resources too.
    if (f.font == FieldFont::Cid) cid = true;
    if (f.font == FieldFont::CidBare) bare = true;
    if (f.font == FieldFont::Type3) type3 = true;
    if (f.font == FieldFont::CidStars) stars = true;
    // For this font the call does two things: it marks the font as used and makes sure it has a
    // number, even if no appearance showed text in it.
    if (f.font == FieldFont::Simple) simple_font();
    return add(w + " >>");
}

// The returned operators are appended right behind the text's ET, so they begin with a space. The
// three ways of painting bring the value to the same place, 60 across and 7 up, without showing it
// as text in the appearance itself.
std::string FormBuilder::painted(const FormField& f, std::string* resources) {
    // The height is cut to a whole number, for the boxes here and for the rows of the picture.
    const std::string h = std::to_string(static_cast<int>(f.height));
    const std::string text = "BT /Helv 9 Tf 0 g 0 0 Td " + show(f.value, FieldFont::Helvetica) + " Tj ET";
    switch (f.painted) {
    case FormField::Painted::Nothing: return {};
    case FormField::Painted::Pattern:
    case FormField::Painted::MovedPattern: {
        const bool moved = f.painted == FormField::Painted::MovedPattern;
        const int cell = add(RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 180 " + h +
                                                "] /Resources << /Font << /Helv 5 0 R >> >>",
                                            text));
        // The steps of 1000 are far larger than the widget, so just one cell falls within it. The
        // shift by 60 and 7 is made inside the cell in one variant and by the pattern's /Matrix in
        // the other.
        const int pattern = add(RawPdf::stream(
            "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 180 " + h +
                "] /XStep 1000 /YStep 1000 /Resources << /XObject << /I " + ref(cell) + " >> >>" +
                (moved ? " /Matrix [1 0 0 1 60 7]" : ""),
            moved ? "/I Do" : "q 1 0 0 1 60 7 cm /I Do Q"));
        *resources += " /Pattern << /P0 " + ref(pattern) + " >>";
        return " /Pattern cs /P0 scn 58 0 120 " + h + " re f";
    }
    case FormField::Painted::SoftMask: {
        // The mask works by brightness: the black ground hides and the white letters let through.
        // The black rectangle painted through it then leaves only the shape of the text.
        const int group = add(RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 180 " + h +
                                                 "] /Group << /S /Transparency /CS /DeviceGray >> /Resources << /Font "
                                                 "<< /Helv 5 0 R >> >>",
                                             "0 g 0 0 180 " + h + " re f 1 g BT /Helv 9 Tf 60 7 Td " +
                                                 show(f.value, FieldFont::Helvetica) + " Tj ET"));
        *resources += " /ExtGState << /M << /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G " + ref(group) +
                      " >> >> >>";
        return " /M gs 0 g 58 0 120 " + h + " re f";
    }
    case FormField::Painted::Picture: {
        // The width of 120 matches the area from 58 to 178 that the picture is placed on, so one
        // pixel covers one unit.
        QImage picture(120, static_cast<int>(f.height), QImage::Format_Grayscale8);
        picture.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&picture);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(9);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // Drawn 2 in from the left and 7 above the bottom edge; with the picture placed at 58,
            // the text starts at 60.
            painter.drawText(QPointF(2, picture.height() - 7), f.value);
        }
        std::string pixels;
        // Copied row by row, because scan lines may carry padding that a PDF image must not have.
        // QImage and PDF both keep the top row first, so no flip is needed.
        for (int y = 0; y < picture.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(picture.constScanLine(y)), static_cast<size_t>(picture.width()));
        const int image = add(RawPdf::stream("/Type /XObject /Subtype /Image /Width 120 /Height " + h +
                                                 " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                                             deflate(pixels)));
        *resources += " /XObject << /Im " + ref(image) + " >>";
        return " q 120 0 0 " + h + " 58 0 cm /Im Do Q";
    }
    }
    return {};
}

}  // namespace

// Builds the file in an order that matters: page numbers first, since widgets name their page;
// then the widgets; then the fonts they turned out to use; and the pages and catalogue last. A
// page count of 1 or less gives one page.
QByteArray form_pdf(const std::vector<FormField>& fields, bool asks, int pages) {
    FormBuilder b;
    std::vector<int> page_objects{3};
    for (int page = 1; page < pages; ++page) page_objects.push_back(b.next++);
    double height = 20;
    // Two fields 24 high make a page of 20 + 2 * 40 = 100. The first then stands at y = 66 and the
    // second at 26, with a margin of 10 left below the gap.
    for (const FormField& f : fields) height += f.height + 16;
    std::string content = "0 g 0.5 w ", all, kids;
    std::vector<std::string> annots(page_objects.size());
    double top = height - 10;
    for (const FormField& f : fields) {
        const double y = top - f.height;
        top = y - 16;
        content += "BT /Helv 10 Tf 10 " + std::to_string(y + f.height / 2 - 4) + " Td " + literal(f.name) + " Tj ET ";
        // The frame lies half a point outside the widget on each side, so the field's own drawing
        // does not cover it.
        content += "109.5 " + std::to_string(y - 0.5) + " 181 " + std::to_string(f.height + 1) + " re S ";
        // Reserved before the widgets are made, so they can name it as their parent. 0 means that
        // each page gets a field of its own; f.depth is then not used.
        const int parent = f.across_pages ? b.next++ : 0;
        // These are the widgets of one field, as numbers. They hide the outer string of the same
        // name, which collects the pages for the page tree.
        std::vector<int> kids;
        for (size_t page = 0; page < page_objects.size(); ++page) {
            // Separate fields need separate names, so "City" is called "City 2" on the second
            // page. A widget with a parent does not use the title.
            const std::string title = page == 0 ? f.name : f.name + " " + std::to_string(page + 1);
            kids.push_back(b.widget(f, y, title, page_objects[page], parent));
            annots[page] += ref(kids.back()) + " ";
            if (!parent) all += ref(kids.back()) + " ";
        }
        // Only the top dictionary is listed for a field across the pages; its widgets still appear
        // in each page's /Annots.
        if (parent) all += ref(b.field(parent, f, kids)) + " ";
    }
    b.add_fonts();
    std::string dr = "/Helv 5 0 R";
    // Lists a font only if it was used, as the others have no object behind their numbers.
    if (b.cid) dr += " /F1 6 0 R";
    if (b.bare) dr += " /F2 11 0 R";
    if (b.type3) dr += " /F3 13 0 R";
    if (b.stars) dr += " /F4 18 0 R";
    if (b.simple) dr += " /F5 " + ref(b.simple);
    // One content stream with the labels and frames serves all pages, since the fields stand at
    // the same height on each.
    b.pdf.set(4, RawPdf::stream("", content));
    for (size_t page = 0; page < page_objects.size(); ++page) {
        b.pdf.set(page_objects[page], "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 " +
                                          std::to_string(static_cast<int>(height)) +
                                          "] /Contents 4 0 R /Resources << /Font << /Helv 5 0 R >> >> /Annots [" +
                                          annots[page] + "] >>");
        kids += ref(page_objects[page]) + " ";
    }
    b.pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(page_objects.size()) + " >>");
    b.pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + all + "] /DR << /Font << " + dr +
                     " >> >> /DA (/Helv 0 Tf 0 g)" + (asks ? " /NeedAppearances true" : "") + " >> >>");
    return b.pdf.bytes();
}

}  // namespace testsupport
