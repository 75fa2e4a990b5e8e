#include "support/shape_pdfs.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <string>

#include "support/hostile_pdfs.h"

namespace testsupport {

namespace {

std::string hex(const std::string& data) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

std::string ref(int n) { return std::to_string(n) + " 0 R"; }

// A file being made: the catalogue is object 1, the page tree's root 2;
// every other object gets the next number.
struct Builder {
    RawPdf pdf;
    int next = 3;
    std::vector<int> kids;         // the root's kids
    int pages = 0;                 // leaf pages
    std::string fields;            // the form's fields
    std::string helv;              // the form's /Helv (made once)
    std::vector<std::pair<int, bool>> groups;  // optional-content groups, hidden or not
    int scalars_page = 0;          // the IndirectScalars page, for the Type 0 text
    bool need_appearances = false; // the form asks readers to build its appearances

    int add(const std::string& body) {
        pdf.set(next, body);
        return next++;
    }
    int stream(const std::string& dict, const std::string& data) { return add(RawPdf::stream(dict, data)); }
    // A page of the root with this content and these resources.
    int page(const std::string& resources, const std::string& contents, const std::string& extra = {}) {
        const int n = add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
                          " /Contents " + contents + extra + " >>");
        kids.push_back(n);
        ++pages;
        return n;
    }
    int helvetica() {
        if (helv.empty())
            helv = ref(add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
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
        return stream("/Type /XObject /Subtype /Form /BBox [" + bbox + "] /Resources << /Font << /Helv " +
                          ref(helvetica()) + " >> >>",
                      data);
    }
    // A page of the root with this content and these annotations; the
    // widgets among them join the form's fields.
    void page_with_annots(const std::string& resources, const std::string& content,
                          const std::vector<int>& annots, const std::vector<int>& widgets = {}) {
        std::string list;
        for (int a : annots) list += ref(a) + " ";
        page(resources, ref(stream("", content)), " /Annots [" + list + "]");
        for (int w : widgets) fields += ref(w) + " ";
    }
    QByteArray bytes() {
        std::string kid_list;
        for (int k : kids) kid_list += ref(k) + " ";
        pdf.set(2, "<< /Type /Pages /Kids [" + kid_list + "] /Count " + std::to_string(pages) + " >>");
        std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
        if (!fields.empty())
            catalog += " /AcroForm << /Fields [" + fields + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv " +
                       ref(helvetica()) + " >> >>" + (need_appearances ? " /NeedAppearances true" : "") + " >>";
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

const std::string kBlue = "0 0 1 rg 20 20 60 60 re f";

void Builder::add_shape(Shape shape) {
    switch (shape) {
    case Shape::IndirectScalars: {
        const int name = add("(Identity)"), other = add("(Adobe)"), num = add("790"), real = add("0.5"),
                  flag = add("true");
        const int x0 = add("20.5"), x1 = add("179.5"), extend = add("true");
        const int shading = add("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [" + ref(x0) + " 0 " + ref(x1) +
                                " 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> "
                                "/Extend [" + ref(extend) + " " + ref(extend) + "] >>");
        const int uri = add("(http://example.com/kelvory)");
        const int content = stream("", "/P0 /P0 BDC " + kBlue + " EMC q 0 100 200 30 re W n /Sh0 sh Q");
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
        const int appearance = stream("/Type /XObject /Subtype /Form /BBox [0 0 160 30] /Resources << /Font << /Helv " +
                                          ref(font) + " >> >> /Filter /ASCIIHexDecode",
                                      hex("/Tx BMC q BT /Helv 14 Tf 0 g 4 8 Td (Hello World) Tj ET Q EMC"));
        const int content = stream("", "0 0 1 RG 20 60 m 180 60 l S");
        // The page's number comes next: the field names it as its /P.
        const int page_number = next + 1;
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Name) /V (Hello World) /F 4 /P " +
                              ref(page_number) + " /Rect [20 100 180 130] /DA (/Helv 14 Tf 0 g) /AP << /N " +
                              ref(appearance) + " >> >>");
        page("<< >>", ref(content), " /Annots [" + ref(field) + "]");
        fields += ref(field) + " ";
        break;
    }
    case Shape::HiddenLayer: {
        const int group = add("<< /Type /OCG /Name (Proof note) >>");
        groups.emplace_back(group, true);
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
            const int flate = add("/FlateDecode");
            content = stream("/Filter [" + ref(flate) + "]", deflate(text));
        } else {
            // Rows of 8 bytes, each after its predictor byte (0: none).
            const int columns = add("8");
            std::string padded = text;
            padded.append((8 - padded.size() % 8) % 8, ' ');
            std::string rows;
            for (size_t i = 0; i < padded.size(); i += 8) rows += '\0' + padded.substr(i, 8);
            content = stream("/Filter /FlateDecode /DecodeParms << /Predictor 12 /Columns " + ref(columns) + " >>",
                             deflate(rows));
        }
        page("<< /Font << /F1 " + ref(font) + " >> >>", ref(content));
        break;
    }
    case Shape::ContentsArray: {
        const int a = stream("", "q 0 0 1 rg"), b = stream("", "20 20 60 60 re f"),
                  c = stream("/Filter /FlateDecode", deflate("Q 110 110 60 60 re f"));
        page("<< >>", "[" + ref(a) + " " + ref(b) + " " + ref(c) + "]");
        break;
    }
    case Shape::InlineImage: {
        const std::string samples("\xFF\x00\x00\x00\xC0\x00\x00\x00\xFF\xFF\xFF\x00", 12);
        const int content = stream("", "q 80 0 0 80 20 20 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID " + samples +
                                           " EI Q 0 0 1 rg 120 120 60 60 re f");
        page("<< >>", ref(content));
        break;
    }
    case Shape::Type3Font: {
        const int square = stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f");
        const int triangle = stream("", "1000 0 0 0 1000 1000 d1 0 0 m 1000 0 l 500 1000 l f");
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
        const int node = next, leaf = next + 1;
        add("<< /Type /Pages /Parent 2 0 R /Kids [" + ref(leaf) + "] /Count 1 /MediaBox [0 0 200 200] /Rotate 90 "
            "/Resources << /Font << /F1 " + ref(font) + " >> /XObject << /Fm0 " + ref(form) + " >> >> >>");
        add("<< /Type /Page /Parent " + ref(node) + " /Contents " + ref(content) + " >>");
        kids.push_back(node);
        ++pages;
        break;
    }
    case Shape::IndirectEverywhere: {
        const int media = add("[0 0 200 200]"), rotate = add("180");
        const int lookup = add("<FF00000000FF>");
        const int indexed = add("[/Indexed /DeviceRGB 1 " + ref(lookup) + "]"), decode = add("[0 255]");
        const int image = stream("/Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace " + ref(indexed) +
                                     " /BitsPerComponent 8 /Decode " + ref(decode),
                                 std::string("\x00\x01", 2));
        const int c1 = add("[0 1 1 0]");
        const int tint = add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 " + ref(c1) + " /N 1 >>");
        const int spot = add("[/Separation /Spot /DeviceCMYK " + ref(tint) + "]");
        const int alpha = add("0.5");
        const int gstate = add("<< /Type /ExtGState /ca " + ref(alpha) + " >>");
        const int xobjects = add("<< /Im0 " + ref(image) + " >>"), spaces = add("<< /CS0 " + ref(spot) + " >>"),
                  gstates = add("<< /G0 " + ref(gstate) + " >>");
        const int resources =
            add("<< /XObject " + ref(xobjects) + " /ColorSpace " + ref(spaces) + " /ExtGState " + ref(gstates) + " >>");
        const int content = stream("", "q 100 0 0 50 20 20 cm /Im0 Do Q /CS0 cs 1 scn 20 120 60 60 re f "
                                       "/G0 gs 0 0 1 rg 100 100 80 80 re f");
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
        const int not_shown = add("<< /Type /OCMD /VE [/Not " + ref(shown) + "] >>");
        const int not_hidden = add("<< /Type /OCMD /VE [/Not " + ref(hidden) + "] >>");
        const int magenta = appearance("0 0 60 60", "1 0 1 rg 0 0 60 60 re f");
        const int green = appearance("0 0 30 30", "0 0.6 0 rg 0 0 30 30 re f");
        const int page_number = next + 4;  // after the three annotations and the content
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Secret) /V (Hidden text) /F 4 /P " +
                              ref(page_number) + " /Rect [20 100 180 130] /DA (/Helv 14 Tf 1 1 1 rg) /OC " +
                              ref(hidden) + " /AP << /N " + ref(secret) + " >> >>");
        const int a = add("<< /Type /Annot /Subtype /Square /F 4 /Rect [110 20 170 80] /OC " + ref(not_shown) +
                          " /AP << /N " + ref(magenta) + " >> >>");
        const int b = add("<< /Type /Annot /Subtype /Square /F 4 /Rect [150 150 180 180] /OC " + ref(not_hidden) +
                          " /AP << /N " + ref(green) + " >> >>");
        page_with_annots("<< /Properties << /s " + ref(shown) + " >> >>",
                         kBlue + " /OC /s BDC 0 1 0 rg 20 150 30 30 re f EMC", {field, a, b}, {field});
        break;
    }
    case Shape::CombField: {
        const int comb = appearance("0 0 160 40",
                                    "0 0.6 0 rg 0 0 160 40 re f 1 1 1 rg 4 4 152 32 re f 0 0.6 0 RG 1 w 40 4 m 40 36 l "
                                    "80 4 m 80 36 l 120 4 m 120 36 l S /Tx BMC q BT /Helv 20 Tf 1 0 0 rg 14 13 Td (1) Tj "
                                    "40 0 Td (2) Tj 40 0 Td (3) Tj 40 0 Td (4) Tj ET Q EMC");
        const int page_number = next + 2;  // after the field and the content
        const int field = add("<< /Type /Annot /Subtype /Widget /FT /Tx /T (Code) /V (1234) /Ff 16777216 /MaxLen 4 "
                              "/F 4 /P " + ref(page_number) + " /Rect [20 100 180 140] /DA (/Helv 14 Tf 0 g) /AP << /N " +
                              ref(comb) + " >> >>");
        page_with_annots("<< >>", kBlue, {field}, {field});
        break;
    }
    case Shape::StaleAppearance:
    case Shape::MissingAppearance: {
        need_appearances = true;
        const bool stale = shape == Shape::StaleAppearance;
        std::string ap;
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
    case Shape::StaleCheckBox: {
        need_appearances = true;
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
    QPDF q;
    q.processMemoryFile("shapes", file.constData(), static_cast<size_t>(file.size()));
    QPDF text;
    text.processMemoryFile("type0 text", type0_text.constData(), static_cast<size_t>(type0_text.size()));
    QPDFObjectHandle source = text.getAllPages().at(0);
    QPDFObjectHandle target = q.getObjectByID(page, 0);
    QPDFObjectHandle contents = QPDFObjectHandle::newArray();
    contents.appendItem(target.getKey("/Contents"));
    for (QPDFObjectHandle s : source.getKey("/Contents").wrapInArray().aitems())
        contents.appendItem(q.copyForeignObject(s));
    target.replaceKey("/Contents", contents);
    QPDFObjectHandle res = target.getKey("/Resources");
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    QPDFObjectHandle their_fonts = source.getKey("/Resources").getKey("/Font");
    for (const std::string& k : their_fonts.getKeys()) {
        QPDFObjectHandle font = q.copyForeignObject(their_fonts.getKey(k));
        for (QPDFObjectHandle cid : font.getKey("/DescendantFonts").aitems()) {
            QPDFObjectHandle info = cid.getKey("/CIDSystemInfo");
            for (const char* s : {"/Registry", "/Ordering"})
                info.replaceKey(s, q.makeIndirectObject(info.getKey(s)));
        }
        fonts.replaceKey(k, font);
    }
    res.replaceKey("/Font", fonts);
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStreamDataMode(qpdf_s_preserve);
    w.setObjectStreamMode(qpdf_o_disable);
    w.setStaticID(true);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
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
    }
    return "";
}

QByteArray shapes_pdf(const std::vector<Shape>& shapes, const QByteArray& type0_text) {
    Builder b;
    for (Shape s : shapes) b.add_shape(s);
    const QByteArray file = b.bytes();
    if (type0_text.isEmpty() || b.scalars_page == 0) return file;
    return with_type0_text(file, b.scalars_page, type0_text);
}

QByteArray layers_pdf(int pages, const std::set<int>& hidden, bool base_off) {
    Builder b;
    std::string all, listed, on;
    for (int i = 0; i < pages; ++i) {
        const int group = b.add("<< /Type /OCG /Name (Layer " + std::to_string(i) + ") >>");
        const int content = b.stream("", kBlue + " /OC /L0 BDC 1 0 0 rg 110 20 60 60 re f EMC");
        b.page("<< /Properties << /L0 " + ref(group) + " >> >>", ref(content));
        all += ref(group) + " ";
        (hidden.count(i) ? listed : on) += ref(group) + " ";
    }
    const std::string states = base_off ? "/BaseState /OFF /ON [" + on + "]" : "/OFF [" + listed + "]";
    std::string kid_list;
    for (int k : b.kids) kid_list += ref(k) + " ";
    b.pdf.set(2, "<< /Type /Pages /Kids [" + kid_list + "] /Count " + std::to_string(b.pages) + " >>");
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
    if (twin) boxes = partly ? "/MediaBox [50 50 200 200]" : "/MediaBox [0 0 200 200]";
    Builder b;
    for (int i = 0; i < pages; ++i) {
        const std::string mark = "0 g " + std::to_string(60 + 25 * i) + " 165 15 15 re f";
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
    const std::string garbage = "this is not compressed data at all \x01\x02\x03";
    Builder b;
    for (int p = 1; p <= 3; ++p) {
        std::string resources = "<< >>", drawn;
        if (p == 2 && shape == BrokenResource::PatternNamedP) {
            const int form = b.stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Filter /FlateDecode", garbage);
            const int pattern = b.stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 20 20] /XStep 20 "
                                         "/YStep 20 /Resources << /XObject << /X " + ref(form) + " >> >>",
                                         "/X Do");
            resources = "<< /Pattern << /P " + ref(pattern) + " >> >>";
            drawn = " /Pattern cs /P scn 100 100 80 80 re f";
        } else if (p == 2) {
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
    b.groups = {{shown, false}, {hidden, true}};
    const int green = b.stream("/Type /XObject /Subtype /Form /BBox [0 0 80 60]", "0 0.7 0 rg 0 0 80 60 re f");
    for (size_t i = 0; i < pages.size(); ++i) {
        const int content = b.stream("", "0 g BT /F1 20 Tf 20 160 Td (A" + std::to_string(i + 1) + ") Tj ET");
        std::string annot = "/Type /Annot /Subtype /Square /Rect [60 40 140 100] /AP << /N " + ref(green) + " >>";
        switch (pages[i]) {
        case ColourAnnotation::None: annot.clear(); break;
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
            annot += " /F 4 /OC << /Type /OCMD /VE [/Not " + ref(shown) + "] >>";
            break;
        case ColourAnnotation::OnShownLayer: annot += " /F 4 /OC " + ref(shown); break;
        }
        std::string annots;
        if (!annot.empty()) {
            const int a = b.add("<< " + annot + " >>");
            if (pages[i] == ColourAnnotation::Field) b.fields += ref(a) + " ";
            annots = " /Annots [" + ref(a) + "]";
        }
        b.page("<< /Font << /F1 " + ref(font) + " >> >>", ref(content), annots);
    }
    return b.bytes();
}

QByteArray with_built_appearances(const QByteArray& file) {
    QPDF q;
    q.processMemoryFile("asking form", file.constData(), static_cast<size_t>(file.size()));
    QPDFAcroFormDocumentHelper form(q);
    if (!form.getNeedAppearances()) return file;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages())
        for (QPDFAnnotationObjectHelper& widget : form.getWidgetAnnotationsForPage(page)) {
            QPDFFormFieldObjectHelper field = form.getFieldForAnnotation(widget);
            if (field.getFieldType() == "/Tx" || field.getFieldType() == "/Ch") field.generateAppearance(widget);
        }
    form.setNeedAppearances(false);
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setStaticID(true);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
}

}  // namespace testsupport
