/*
 * Builds PDFs in memory, most of them damaged or costly in one particular way, for tests of code
 * that must cope with such files. RawPdf joins numbered object texts into a file and works out the
 * offsets, so the damage lies where a builder puts it and the rest stays readable. The builders
 * return bytes, and hostile_pdfs gathers them under names, adding qpdf rewrites and seeded
 * mutations. Object numbers are chosen by hand, so a reference and the object it names must be
 * changed together.
 */
#include "support/hostile_pdfs.h"

#include "support/shape_pdfs.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string_view>

namespace testsupport {

// Writes /Length itself from the true size, so dict must not carry one. A wrong length has to be
// built by hand, as the stream_length_wrong case does. The line break before endstream is not
// counted.
std::string RawPdf::stream(const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// Writes the objects in ascending number and notes where each begins, then adds the table and
// trailer with the damage asked for. It changes nothing in the object, so one RawPdf can be
// written in several ways. Object 1 must be the catalog, as the trailer names it as /Root.
QByteArray RawPdf::bytes(Xref xref, const std::string& trailer_extra) const {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::map<int, size_t> offsets;
    for (const auto& [n, body] : objects_) {
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + body + "\nendobj\n";
    }
    // /Size is the highest number plus one: objects 1 to 4 give 5. With no objects it is 1, for
    // entry 0 alone.
    const int size = objects_.empty() ? 1 : objects_.rbegin()->first + 1;
    const size_t start = out.size();
    if (xref != Xref::Missing) {
        char line[32];
        out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
        for (int n = 1; n < size; ++n) {
            // A number without an object gets a free entry, because an entry's place in the table
            // is its object number. With objects 1 to 4 and 10, the entries 5 to 9 are free.
            auto it = offsets.find(n);
            if (it == offsets.end()) {
                out += "0000000000 65535 f \n";
                continue;
            }
            // For a one-digit number, 7 bytes on is just behind "1 0 obj", so the reader finds the
            // body where it expects the header.
            const size_t off = it->second + (xref == Xref::Shifted ? 7 : 0);
            // An entry must be exactly 20 bytes, the final space and line break included, since
            // readers reach entry n by multiplying.
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R " + trailer_extra;
        // /Prev names this same table, so a reader that follows it without remembering where it
        // has been never comes to an end.
        if (xref == Xref::SelfPrev) out += " /Prev " + std::to_string(start);
        out += " >>\n";
    } else {
        out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R " + trailer_extra + " >>\n";
    }
    // BadStart points 100000 bytes past the table, beyond the end of a small file. Missing has no
    // table to point at and writes 0.
    const size_t where = xref == Xref::BadStart ? start + 100000 : xref == Xref::Missing ? 0 : start;
    out += "startxref\n" + std::to_string(where) + "\n%%EOF\n";
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// The numbering is fixed, 1 catalog, 2 page tree, 3 page, 4 content, and many builders below set
// one of these again to damage it. The resources text must be a complete dictionary or a
// reference, and its own objects start at 5.
RawPdf one_page_pdf(const std::string& content, const std::string& resources) {
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources +
                   " /Contents 4 0 R >>");
    pdf.set(4, RawPdf::stream("", content));
    return pdf;
}

std::string deflate(const std::string& data) {
    // compressBound gives room for the worst case. compress2 then puts the true length into len,
    // and the string is cut to it.
    uLongf len = compressBound(static_cast<uLong>(data.size()));
    std::string out(len, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    out.resize(len);
    return out;
}

namespace {

// These operators need no resources, so the drawing works on a page with any /Resources or none.
const std::string kRects = "0 0 1 rg 20 20 80 80 re f 1 0 0 RG 4 w 30 120 m 170 180 l S";
// The first byte is 't', 0x74, whose low four bits are 4 where zlib wants 8 for deflate, so
// decoding fails at the header and yields nothing.
const std::string kGarbage = "this is not compressed data at all \x01\x02\x03";

QByteArray seed_text_image() {
    RawPdf pdf = one_page_pdf("", "<< /Font << /F1 5 0 R >> /XObject << /Im0 6 0 R >> >>");
    const std::string content =
        "BT /F1 18 Tf 20 150 Td (Hello corpus) Tj ET q 60 0 0 60 20 20 cm /Im0 Do Q 0 0 1 rg 120 20 40 40 re f";
    // Replaces the empty content with a compressed one, so that this seed has a filtered stream
    // for the mutations to hit.
    pdf.set(4, RawPdf::stream("/Filter /FlateDecode", deflate(content)));
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    // The picture is 2 x 2 x 3 = 12 bytes. The length is given because the data holds zero bytes:
    // without it the string would end after the first 0xFF.
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8",
                              std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 12)));
    return pdf.bytes();
}

QByteArray seed_form_xobject() {
    // The one form is drawn twice, the second time moved by (80, 80), so a copy has to keep a
    // shared object working in both places.
    RawPdf pdf = one_page_pdf("q /Fm0 Do Q q 1 0 0 1 80 80 cm /Fm0 Do Q", "<< /XObject << /Fm0 5 0 R >> >>");
    pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", kRects));
    return pdf.bytes();
}

// The file rewritten by qpdf with object streams and a cross-reference stream.
QByteArray rewritten(const QByteArray& in, bool encrypt, bool user_password) {
    QPDF q;
    q.setSuppressWarnings(true);
    q.processMemoryFile("seed", in.constData(), static_cast<size_t>(in.size()));
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setObjectStreamMode(qpdf_o_generate);
    // Fixes the file's /ID, which would otherwise differ from run to run and change the bytes that
    // the mutations start from.
    w.setStaticID(true);
    // With an empty user password the file opens without asking, though it is encrypted. With
    // "user" a reader must be given a password.
    if (encrypt)
        w.setR6EncryptionParameters(user_password ? "user" : "", "owner", true, false, true, false, false,
                                    false, qpdf_r3p_none, true);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    // Copies the bytes out, as the buffer is freed when b goes out of scope.
    return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
}

// Seeded mutations of a sound file: flipped bytes, cut or doubled pieces,
// numbers made huge or negative.
QByteArray mutated(const QByteArray& seed, unsigned key) {
    // The same key and seed give the same bytes each time, so a failing case can be repeated from
    // its name alone. Adding, removing or reordering a draw changes every later step.
    std::mt19937 rng(key);
    QByteArray b = seed;
    const int steps = 1 + static_cast<int>(rng() % 4);
    // Removals can leave nothing, and the test for empty stops the loop before the modulo below
    // would divide by zero.
    for (int s = 0; s < steps && !b.isEmpty(); ++s) {
        const qsizetype at = static_cast<qsizetype>(rng() % static_cast<unsigned>(b.size()));
        switch (rng() % 5) {
        case 0:
            // The limit is drawn again on each pass, so the first byte is always overwritten and
            // each further one is less likely. At k = 8 the limit can be at most 8, which makes
            // eight bytes the longest run.
            for (int k = 0; k < 1 + static_cast<int>(rng() % 8) && at + k < b.size(); ++k)
                b[at + k] = static_cast<char>(rng() & 0xFF);
            break;
        // Removes 1 to 64 bytes. Qt stops at the end of the array, so a position near it just
        // takes fewer.
        case 1: b.remove(at, 1 + static_cast<qsizetype>(rng() % 64)); break;
        case 2: b.insert(at, b.mid(at, 1 + static_cast<qsizetype>(rng() % 64))); break;
        case 3: {
            static const char* const numbers[] = {"99999999999", "-1", "0", "2147483648", "1e308", "-0.0001"};
            b.insert(at, numbers[rng() % 6]);
            break;
        }
        default: {
            static const char* const tokens[] = {" R ", " obj ", "endstream", "<<", ">>", "[", "]", " null ",
                                                 "/Kids [3 0 R 3 0 R]"};
            b.insert(at, tokens[rng() % 9]);
            break;
        }
        }
    }
    return b;
}

}  // namespace

// Builds a chain of fields in which each lists the next one twice. A walk that does not remember
// visited fields reaches the last one 2^depth times: 8 at depth 3, 1,048,576 at depth 20, while
// the file grows by one object a level. The depth must be at least 1, since the last field names
// the one before it as its parent.
QByteArray shared_unnamed_fields_pdf(int depth) {
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>");
    pdf.set(4, RawPdf::stream("", "0 0 1 rg 20 20 100 100 re f"));
    const int last = 10 + depth;
    // The widget hangs on the last field and is also in the page's /Annots, so the chain can be
    // entered from above through /Kids or from below through /Parent.
    pdf.set(5, "<< /Type /Annot /Subtype /Widget /Rect [10 10 50 30] /P 3 0 R /Parent " + std::to_string(last) +
                   " 0 R /FT /Tx >>");
    for (int i = 0; i < depth; ++i) {
        const int n = 10 + i;
        const std::string kid = std::to_string(n + 1) + " 0 R";
        pdf.set(n, "<< /Kids [" + kid + " " + kid + "]" +
                       (i == 0 ? std::string() : " /Parent " + std::to_string(n - 1) + " 0 R") + " >>");
    }
    pdf.set(last, "<< /Kids [5 0 R] /FT /Tx /Parent " + std::to_string(last - 1) + " 0 R >>");
    return pdf.bytes();
}

QByteArray undecodable_content_pdf() {
    RawPdf pdf = one_page_pdf("");
    // The dictionary is sound and its /Length true, so the failure shows only when the stream is
    // decoded.
    pdf.set(4, RawPdf::stream("/Filter /FlateDecode", kGarbage));
    return pdf.bytes();
}

// Puts padding bytes in object 4, which nothing refers to, ahead of the page's content in object
// 5. A reader can therefore open the file and find the page before it has touched the content. The
// padding must not be negative, and content_at must point to a variable.
QByteArray content_last_pdf(qint64 padding, qint64* content_at) {
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> /Contents 5 0 R >>");
    pdf.set(4, RawPdf::stream("", std::string(static_cast<size_t>(padding), 'x')));
    // The square, then a comment longer than any reading ahead of the file.
    pdf.set(5, RawPdf::stream("", "0 0 1 rg 20 20 80 80 re f\n%" + std::string(1 << 16, 'x') + "\n"));
    // The search runs from the end, and the added 1 steps over the line break, so the offset is
    // that of the digit 5 in the object's header.
    const QByteArray bytes = pdf.bytes();
    *content_at = bytes.lastIndexOf("\n5 0 obj") + 1;
    return bytes;
}

// Page i, counted from 0, is object 10 + 2i with its content in 11 + 2i. The bad page is counted
// from 1: with bad = 3, objects 14 and 15 belong to it. A value of 0, or one above pages, leaves
// every page sound.
QByteArray bad_page_pdf(int pages, int bad, BadPage how) {
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pages; ++i) kids += std::to_string(10 + 2 * i) + " 0 R ";
    pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        const bool broken = i + 1 == bad;
        // A box of 200 x 0 is a well-formed rectangle, so it passes a check of its shape and fails
        // only one of its size.
        const char* box = broken && how == BadPage::NoHeight ? "[0 0 200 0]" : "[0 0 200 200]";
        pdf.set(10 + 2 * i, std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") + box +
                                " /Resources << >> /Contents " + std::to_string(11 + 2 * i) + " 0 R >>");
        pdf.set(11 + 2 * i, broken && how == BadPage::Undecodable ? RawPdf::stream("/Filter /FlateDecode", kGarbage)
                                                                  : RawPdf::stream("", kRects));
    }
    return pdf.bytes();
}

QByteArray undecodable_image_pdf() {
    // The sound rectangles follow the picture, so a reader that gives up at the picture can be
    // told from one that goes on.
    RawPdf pdf = one_page_pdf("q 100 0 0 100 50 50 cm /Im0 Do Q " + kRects, "<< /XObject << /Im0 5 0 R >> >>");
    pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace /DeviceGray "
                              "/BitsPerComponent 8 /Filter /FlateDecode",
                              kGarbage));
    return pdf.bytes();
}

// The picture claims 100000 x 100000 RGB pixels, which is 30,000,000,000 bytes decoded, while its
// data holds 4. The word how chooses the path by which a reader meets it, and any word not tested
// for below gives the plain picture in the page's resources.
QByteArray huge_picture_pdf(const std::string& how, bool sound_page_first) {
    const std::string dots = deflate(std::string(4, '\0'));
    const std::string image_dict =
        "/Width 100000 /Height 100000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    // The sound page is listed first but takes the numbers 7 and 8, so the objects of the costly
    // page are numbered alike in both variants.
    if (sound_page_first) {
        pdf.set(2, "<< /Type /Pages /Kids [7 0 R 3 0 R] /Count 2 >>");
        pdf.set(7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 8 0 R >>");
        pdf.set(8, RawPdf::stream("", "0.4 g 40 40 300 500 re f"));
    } else {
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    }
    // Left open after /Resources: each branch must add the resources and close the page
    // dictionary.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources ";
    if (how == "inline") {
        pdf.set(3, page + "<< >> >>");
        // The inline picture has no object of its own, so a check that walks the page's resources
        // does not see it. Its size stands in the content stream, under the short keys.
        pdf.set(4, RawPdf::stream("", "q 500 0 0 700 50 50 cm BI /W 100000 /H 100000 /CS /RGB /BPC 8 /F /Fl ID\n" +
                                          dots + "\nEI Q " + kRects));
    } else if (how == "annotation") {
        pdf.set(3, page + "<< >> /Annots [6 0 R] >>");
        pdf.set(4, RawPdf::stream("", "0.4 g 40 40 300 500 re f"));
        pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Image " + image_dict, dots));
        // The page's content and resources are harmless here. The picture is reached only from
        // this annotation through its appearance, object 9, and that form's own resources.
        pdf.set(6, "<< /Type /Annot /Subtype /Square /F 4 /Rect [50 50 550 750] /AP << /N 9 0 R >> >>");
        pdf.set(9, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 500 700] /Resources << /XObject << /Im1 "
                                  "5 0 R >> >>",
                                  "q 500 0 0 700 0 0 cm /Im1 Do Q"));
    } else if (how == "form") {
        // The page's resources name only the form, so the picture is found by going down into the
        // form's resources.
        pdf.set(3, page + "<< /XObject << /Fm1 6 0 R >> >> >>");
        pdf.set(4, RawPdf::stream("", kRects + " /Fm1 Do"));
        pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Image " + image_dict, dots));
        pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /Im1 "
                                  "5 0 R >> >>",
                                  "q 500 0 0 700 50 50 cm /Im1 Do Q"));
    } else {
        pdf.set(3, page + "<< /XObject << /Im1 5 0 R >> >> >>");
        pdf.set(4, RawPdf::stream("", "q 500 0 0 700 50 50 cm /Im1 Do Q"));
        pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Image " + image_dict, dots));
    }
    return pdf.bytes();
}

// Lays 200 annotations on a page, with a cheap appearance in object 6 and one that draws the huge
// picture in object 7. With "own" the last annotation shows 7; with "state" it stores 7 as /On but
// shows /Off; with "shared-states" all of them point to one dictionary of both states. Any other
// word gives all of them the cheap one.
QByteArray shared_appearances_pdf(const std::string& how) {
    constexpr int kAnnotations = 200;
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::string annots;
    for (int i = 0; i < kAnnotations; ++i) annots += std::to_string(10 + i) + " 0 R ";
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << >> /Annots [" +
                   annots + "] >>");
    pdf.set(4, RawPdf::stream("", "0.4 g 40 40 300 500 re f"));
    pdf.set(5, RawPdf::stream("/Type /XObject /Subtype /Image /Width 100000 /Height 100000 /ColorSpace /DeviceRGB "
                              "/BitsPerComponent 8 /Filter /FlateDecode",
                              deflate(std::string(4, '\0'))));
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0.5 g 0 0 20 20 re f"));
    pdf.set(7, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 20 20] /Resources << /XObject << /Im1 5 0 R "
                              ">> >>",
                              "q 20 0 0 20 0 0 cm /Im1 Do Q"));
    pdf.set(8, "<< /Off 6 0 R /On 7 0 R >>");
    for (int i = 0; i < kAnnotations; ++i) {
        const bool last = i + 1 == kAnnotations;
        std::string ap = "/AP << /N 6 0 R >>";
        if (how == "own" && last) ap = "/AP << /N 7 0 R >>";
        if (how == "state" && last) ap = "/AP << /N << /Off 6 0 R /On 7 0 R >> >> /AS /Off";
        if (how == "shared-states") ap = "/AP << /N 8 0 R >> /AS /Off";
        // Twenty to a row, 25 points apart. The last, i = 199, is at x = 515 and y = 785, so its
        // 20 point square still lies inside the 595 x 842 page.
        const int x = 40 + (i % 20) * 25, y = 560 + (i / 20) * 25;
        pdf.set(10 + i, "<< /Type /Annot /Subtype /Square /F 4 /Rect [" + std::to_string(x) + " " + std::to_string(y) +
                            " " + std::to_string(x + 20) + " " + std::to_string(y + 20) + "] " + ap + " >>");
    }
    return pdf.bytes();
}

// Shape 1 has a page without a size between two sound ones, and shape 3 is a fixed run of damaged
// bytes. Every other value gives two pages, neither of which has a size.
QByteArray no_usable_size_pdf(int shape) {
    if (shape == 3) {
        static const char damaged[] =
            " 2 0 obj \xFF\nendobj\n5 0 obj<<2 0 R>>\nendobj\n3 1 obj<<5 0 R>>\nendobj\ntrailer<</Root 1 1 R>>\n"
            "1 1 obj<</Pages 2 1 R>>\nendobj\n2 1 obj<</Kids[3 1 R]>>\xFF \xFF";
        // The length comes from the array less its closing zero, which is not part of the file.
        return QByteArray(damaged, sizeof damaged - 1);
    }
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    if (shape == 1) {
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
        const std::string sized = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << "
                                  "/Font << /F1 7 0 R >> >> >>";
        pdf.set(3, sized);
        // Neither this page nor the tree node above it has a /MediaBox, so looking for an
        // inherited one finds nothing either.
        pdf.set(4, "<< /Type /Page /Parent 2 0 R >>");
        pdf.set(5, sized);
        pdf.set(6, RawPdf::stream("/Filter /FlateDecode", deflate("BT /F1 24 Tf 72 700 Td (A page) Tj ET")));
        pdf.set(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    } else {
        pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
        pdf.set(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
        pdf.set(4, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R /A [<< >> << >>] >>");
        pdf.set(5, RawPdf::stream("/Filter /FlateDecode", deflate("  ")));
    }
    return pdf.bytes();
}

QByteArray damaged_page_tree_pdf() {
    RawPdf p = one_page_pdf(kRects);
    // Of the six kids only 3 and 5 are pages: 40 is not defined, 6 is null, and a number and a
    // string follow. /Count claims 100, so neither it nor the length of /Kids gives the number of
    // pages. The two pages differ in size, which tells them apart in a result.
    p.set(2, "<< /Type /Pages /Kids [3 0 R 40 0 R 6 0 R 5 0 R 12 (text)] /Count 100 >>");
    p.set(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
    p.set(6, "null");
    return p.bytes();
}

QByteArray page_tree_resources_pdf() {
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>");
    // /Resources points to the page tree's root. Copying this page with all it refers to therefore
    // pulls in the tree, and with it the second page and its content that does not decode.
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources 2 0 R /Contents 4 0 R >>");
    pdf.set(4, RawPdf::stream("", kRects));
    pdf.set(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 6 0 R >>");
    pdf.set(6, RawPdf::stream("/Filter /FlateDecode", kGarbage));
    return pdf.bytes();
}

QByteArray huge_annotation_rect_pdf(int items) {
    RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R] >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [5 0 R] >>");
    pdf.set(4, RawPdf::stream("", kRects));
    std::string rect;
    // Each entry is a digit and a space, two bytes, so 100000 items need 200000 bytes.
    rect.reserve(static_cast<size_t>(items) * 2);
    // A rectangle has four numbers. This one goes on as 0 1 0 1 for as many as asked, and is
    // otherwise a well-formed array.
    for (int i = 0; i < items; ++i) rect += i % 2 ? "1 " : "0 ";
    pdf.set(5, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (field) /F 4 /P 3 0 R /Rect [" + rect +
                   "] /AP << /N 6 0 R >> >>");
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "0 1 0 rg 0 0 10 10 re f"));
    return pdf.bytes();
}

// Joins many damages in one form, so that a reader building the fields' appearances meets each of
// them in turn. Fields and buttons take the numbers from 10 up and the shared objects sit at 20 to
// 26 and at 30. The ten entries fill 10 to 19, so another one would collide with object 20.
QByteArray asked_form_damaged_pdf() {
    RawPdf pdf;
    std::string widgets, annots;
    // Takes the place of the word BIG in the texts below, which keeps them readable. The list
    // field uses it twice and so grows to about 4 MB.
    const std::string big(2'000'000, 'W');
    const char* fields[] = {
        "/FT /Tx /V (" "Grüße" ") /DA (/F1 12 Tf 0 g) /Rect [10 10 190 34]",
        "/FT /Tx /V <FEFF0416041F65E5> /DA (/F2 Tf) /Rect [10 40 190 64] /MK << /R 45 /BG [2 -1 (x)] /BC 7 >>",
        "/FT /Tx /Ff 16777216 /MaxLen 1000000 /V (1234) /DA (/F3 0 Tf 0 g) /Rect [190 100 10 70] /BS << /W 1e30 /S /D /D 5 >>",
        "/FT /Tx /Ff 4096 /V (BIG) /DA (/F1 0 Tf) /Rect [0 0 1e30 -1e30] /Border [0 0 (x)]",
        "/FT /Ch /Opt [(BIG) [(a)] [1 2] 7] /V [(BIG) 3] /TI -5 /DA (/F4 12 Tf) /Rect [10 110 190 190]",
        "/FT /Ch /Ff 131072 /Opt 5 /V /Name /DA (Tf Tf /F1) /Rect [10 200 190 224]",
        // A field whose parent is its own parent.
        "/Parent 30 0 R /V (loop) /Rect [10 230 190 254]",
    };
    // The seven fields become 10 to 16. The last of them must stay 16, because object 30 lists
    // that number as its kid.
    int n = 10;
    for (const char* f : fields) {
        std::string body = std::string("<< /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /T (f") + std::to_string(n) + ") " + f +
                           " /AP << /N 6 0 R >> >>";
        // Goes on until no BIG is left. The inserted text is all W, so it brings in no new match
        // and the loop ends.
        size_t at;
        while ((at = body.find("BIG")) != std::string::npos) body.replace(at, 3, big);
        pdf.set(n, body);
        annots += std::to_string(n) + " 0 R ";
        ++n;
    }
    // Buttons whose stored states are empty or missing, their captions,
    // colours, borders and boxes damaged.
    const std::string buttons[] = {
        "/FT /Btn /Ff 49152 /V /On /AS /On /MK << /CA (BIG) /BC [(x) 2] /BG 3 /R 270 >> /DA (/ZaDb 0 Tf) "
        "/BS << /W 1e30 /S /B >> /Rect [190 260 10 290] /AP << /N << /On 25 0 R >> >>",
        "/FT /Btn /Ff 32768 /Parent 30 0 R /AS /Off /MK << /BC [0 0 1] /BG [1] >> /BS << /W -4 /S /I /D [1e30] >> "
        "/Rect [10 330 40 360] /AP << /N 26 0 R >>",
        "/FT /Btn /AS /Yes /MK << /CA <FEFF0041> /BC [0 0 0 0 0] >> /DA (/ZaDb 1e30 Tf 0 g /X 2 Tf) "
        "/Border [0 0 3 [2 (x)]] /Rect [10 300 30 320] /AP << /N << /Yes 25 0 R /Off 6 0 R >> /D 6 0 R >>",
    };
    for (const std::string& b : buttons) {
        std::string body = "<< /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /T (f" + std::to_string(n) + ") " + b + " >>";
        size_t at;
        while ((at = body.find("BIG")) != std::string::npos) body.replace(at, 3, big);
        pdf.set(n, body);
        annots += std::to_string(n) + " 0 R ";
        ++n;
    }
    // A valid form that draws nothing, so an appearance that exists still leaves the button blank.
    pdf.set(25, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "q Q"));
    pdf.set(26, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Filter /FlateDecode", kGarbage));
    // Field 16 has no /FT and must look to its parent for one, which this object has. A search for
    // a key that is missing here climbs to the same object again and again.
    pdf.set(30, "<< /FT /Tx /Parent 30 0 R /Kids [16 0 R] /DA (/F1 12 Tf 0 g) >>");
    // Written after the loops because /Fields needs the complete list. The page uses the same list
    // as its /Annots.
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + annots + "] /NeedAppearances true /DA (/F1 0 Tf) "
               "/DR << /Font << /F1 4 0 R /F2 5 0 R /F3 7 0 R /F4 8 0 R >> >> >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Annots [" + annots + "] >>");
    // The first code is negative, one width is a string, and the glyph names carry code points
    // that are not hexadecimal or lie above 10FFFF.
    pdf.set(4, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial,Bold /FirstChar -5 /Widths [1 2 (x)] "
               "/Encoding << /Differences [30 /a /uniZZZZ /u110000 -7 /b 300 /c] >> /FontDescriptor 9 0 R "
               "/ToUnicode 20 0 R >>");
    pdf.set(5, "<< /Type /Font /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [21 0 R] /ToUnicode 20 0 R >>");
    // The range from 5 to 4000000000 would take about four thousand million entries if a reader
    // wrote its widths out code by code. Others run backwards or start above 65535, the highest
    // CID.
    pdf.set(21, "<< /Type /Font /Subtype /CIDFontType2 /W [0 [1 2] 5 4000000000 9 -3 70000 [1] 1 65535 500] "
                "/CIDToGIDMap 22 0 R /FontDescriptor 9 0 R >>");
    // The map holds two bytes for each CID, so a single byte does not even cover CID 0.
    pdf.set(22, RawPdf::stream("", "\x01"));
    // A matrix of zeros has no inverse and shrinks each glyph to a point, so dividing by its scale
    // fails.
    pdf.set(7, "<< /Type /Font /Subtype /Type3 /FontMatrix [0 0 0 0 0 0] /CharProcs 5 /Widths 3 >>");
    pdf.set(8, "<< /Type /Font /Subtype /Type0 /Encoding /UniJIS-UCS2-H /DescendantFonts 3 >>");
    // Names two font programs at once, and neither holds a font: one fails to decode, the other
    // decodes to garbage.
    pdf.set(9, "<< /Type /FontDescriptor /FontFile2 23 0 R /FontFile3 24 0 R >>");
    pdf.set(23, RawPdf::stream("/Filter /FlateDecode", kGarbage));
    pdf.set(24, RawPdf::stream("/Subtype /OpenType", kGarbage + kGarbage));
    // The first range claims all 65536 two-byte codes, and the second has ends of different
    // lengths. Three ranges follow a count of 2, so the count cannot be relied on. D800 is half of
    // a surrogate pair and stands for no character by itself.
    pdf.set(20, RawPdf::stream("", "begincmap 2 beginbfrange <0000> <FFFF> <0041> <00> <FFFFFF> [<0042> <43>] "
                                   "<12345678> <12345679> <0044> endbfrange 3 beginbfchar <01> <D800> <02> <> <0003> "
                                   "<00410042004300440045> endbfchar endcmap"));
    // The form lists itself as /X and draws it, so a reader following the stored appearance needs
    // a limit on depth.
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources << /Font << /F1 4 0 R >> "
                              "/XObject << /X 6 0 R >> >>",
                              "/Tx BMC BT /F1 12 Tf (a) Tj [(b) 5 (c)] TJ ET /X Do EMC"));
    return pdf.bytes();
}

// All fonts share one ToUnicode map that sends each of 256 codes to a million characters, 256
// million when written out in full. A reader that does so for each font repeats it for every
// field. Fonts are numbered from 101, widgets from 201 and later pages from 11, so at most 100
// fields and 91 pages fit without a clash.
QByteArray huge_to_unicode_form_pdf(int fields, int pages) {
    RawPdf pdf;
    std::string all, fonts, content, kids;
    std::string text;
    text.reserve(4'000'000);
    // Four hexadecimal digits make one UTF-16 unit, so the text is 4,000,000 digits for a million
    // letters A. Being all alike, they compress to very little.
    for (int i = 0; i < 1'000'000; ++i) text += "0041";
    pdf.set(4, RawPdf::stream("/Filter /FlateDecode", deflate("begincmap 1 beginbfrange <00> <FF> <" + text +
                                                               "> endbfrange endcmap")));
    // Each field takes 40 points, with 20 more below: five fields give 220, and their lower edges
    // run from 180 down to 20.
    const int height = 40 * fields + 20;
    for (int i = 1; i <= fields; ++i) {
        const std::string n = std::to_string(i);
        pdf.set(100 + i, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
                         "/ToUnicode 4 0 R >>");
        fonts += "/TU" + n + " " + std::to_string(100 + i) + " 0 R ";
        content += "10 " + std::to_string(height - 40 * i) + " 180 24 re S ";
    }
    pdf.set(5, RawPdf::stream("", content));
    for (int p = 0; p < pages; ++p) {
        // The first page keeps number 3. The second is 11, the third 12.
        const int page = p == 0 ? 3 : 10 + p;
        std::string annots;
        for (int i = 1; i <= fields; ++i) {
            const std::string n = std::to_string(i), widget = std::to_string(200 + p * fields + i);
            const int y = height - 40 * i;
            // The numbers run on from page to page, and field names get the page number from the
            // second page on. With five fields, the third widget of page 2 is object 208, named
            // f3-2.
            pdf.set(200 + p * fields + i, "<< /Type /Annot /Subtype /Widget /F 4 /P " + std::to_string(page) +
                                             " 0 R /T (f" + n + (p ? "-" + std::to_string(p + 1) : "") +
                                             ") /FT /Tx /V (Value " + n + ") /DA (/TU" + n + " 12 Tf 0 g) /Rect [10 " +
                                             std::to_string(y) + " 190 " + std::to_string(y + 24) + "] >>");
            annots += widget + " 0 R ";
        }
        pdf.set(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 " + std::to_string(height) +
                          "] /Contents 5 0 R /Annots [" + annots + "] >>");
        all += annots;
        kids += std::to_string(page) + " 0 R ";
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + all +
                   "] /NeedAppearances true /DR << /Font << " + fonts + ">> >> >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
    return pdf.bytes();
}

// The three fields share one appearance, which decodes to 30 MB of moves without effect before its
// text. A reader that parses a stored appearance, even just to learn its font or text position,
// must get through all of it.
QByteArray asked_form_stored_appearance_bomb_pdf(bool password_only) {
    RawPdf pdf;
    std::string ops;
    ops.reserve(30'000'100);
    while (ops.size() < 30'000'000) ops += "0 0 m\n";
    // The drawing stands at the very end, so reading just the first part of the stream does not
    // find it.
    ops += "BT /Helv 12 Tf 2 7 Td (****) Tj ET";
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 180 24] /Resources << /Font << /Helv 5 0 R >> "
                              ">> /Filter /FlateDecode",
                              deflate(ops)));
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.set(10, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (text) /V <FEFF65E5672C8A9E> /DA (/Helv 12 Tf 0 g) /P 3 0 R "
                "/F 4 /Rect [10 150 190 174] /AP << /N 6 0 R >> >>");
    pdf.set(11, "<< /Type /Annot /Subtype /Widget /FT /Btn /T (check) /V /Yes /AS /Yes /DA (/ZaDb 0 Tf 0 g) /MK << /BC "
                "[0 0 1] >> /P 3 0 R /F 4 /Rect [10 110 30 130] /AP << /N << /Yes 6 0 R /Off 6 0 R >> >> >>");
    // The value in /V and the asterisks in the stored appearance differ, so a result shows which
    // of the two was drawn.
    pdf.set(12, "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 8192 /T (pin) /V (bomb-Secret) /DA (/Helv 12 Tf 0 g) "
                "/P 3 0 R /F 4 /Rect [10 70 190 94] /AP << /N 6 0 R /D 6 0 R >> >>");
    // Objects 10 and 11 are written in either case. With password_only nothing refers to them, so
    // they are in the file but in neither the form nor the page.
    const std::string fields = password_only ? "12 0 R" : "10 0 R 11 0 R 12 0 R";
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fields +
                   "] /DR << /Font << /Helv 5 0 R >> >> /NeedAppearances true >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Annots [" + fields + "] >>");
    pdf.set(4, RawPdf::stream("", "0 0 1 rg 10 10 40 40 re f"));
    return pdf.bytes();
}

// One field, object 4, holds the name, value and font setting, and the widgets from 10 up have
// just a place and an appearance. A reader that goes through all of the field's kids for each
// widget does work that grows with the square of their number. With asks off, only
// /NeedAppearances is left out.
QByteArray one_field_many_widgets_pdf(int widgets, bool asks) {
    RawPdf pdf;
    std::string kids;
    for (int i = 0; i < widgets; ++i) {
        // Fourteen to a row and 66 rows, so i = 15 lies at x = 42, y = 12. From i = 924 the places
        // repeat and widgets lie on top of each other, but none leaves the 600 x 800 page.
        const int x = i % 14 * 42, y = i / 14 % 66 * 12;
        pdf.set(10 + i, "<< /Type /Annot /Subtype /Widget /Parent 4 0 R /P 3 0 R /F 4 /Rect [" + std::to_string(x) +
                            " " + std::to_string(y) + " " + std::to_string(x + 40) + " " + std::to_string(y + 12) +
                            "] /AP << /N 6 0 R >> >>");
        kids += std::to_string(10 + i) + " 0 R ";
    }
    pdf.set(1, std::string("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DR << /Font << /Helv 5 0 R "
                           ">> >> /DA (/Helv 0 Tf 0 g)") +
                   (asks ? " /NeedAppearances true" : "") + " >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Contents 7 0 R /Annots [" + kids + "] >>");
    pdf.set(4, "<< /FT /Tx /T (many) /V (Value) /DA (/Helv 10 Tf 0 g) /Kids [" + kids + "] >>");
    pdf.set(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    pdf.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 40 12] /Resources << /Font << /Helv 5 0 R >> >>",
                              "/Tx BMC q BT /Helv 10 Tf 0 g 2 3 Td (Value) Tj ET Q EMC"));
    pdf.set(7, RawPdf::stream("", "0.5 w 0 0 600 800 re S"));
    return pdf.bytes();
}

// Damages one object stream of an otherwise sound file, so that the objects packed in it are lost
// while the rest can be read. An empty damage returns the sound file, and an empty result means
// that the expected text was not found. The edits keep the file's length, so the offsets in the
// cross-reference stream stay true.
QByteArray one_field_many_widgets_in_streams_pdf(int widgets, bool asks, const char* damage) {
    QByteArray pdf = rewritten(one_field_many_widgets_pdf(widgets, asks), false, false);
    const std::string_view how(damage);
    if (how.empty()) return pdf;
    qsizetype at = -1;
    // Steps to the third object stream, so the form needs enough widgets for qpdf to fill three.
    for (int k = 0; k < 3; ++k) at = pdf.indexOf("/Type /ObjStm", at + 1);
    const qsizetype dict = pdf.lastIndexOf("<<", at);
    // The 7 is the length of "stream" and its line break. When the word is not found, -1 + 7 gives
    // 6, which the test for less than 7 below catches.
    const qsizetype data = pdf.indexOf("stream\n", at) + 7;
    if (at < 0 || dict < 0 || data < 7) return {};
    if (how == "header") {
        const qsizetype obj = pdf.lastIndexOf(" 0 obj", dict);
        if (obj < 0) return {};
        // Turns the generation from 0 to 1, as in "57 1 obj", so the header no longer matches the
        // cross-reference entry.
        pdf[obj + 1] = '1';
    } else if (how == "data") {
        // Skips 20 bytes, so the zlib header and the start of the data are intact and decoding
        // gets under way before it meets the damage. The stream must hold at least 36 bytes.
        for (qsizetype i = data + 20; i < data + 36; ++i) pdf[i] = 'x';
    } else {
        // Five bytes short, written in the same width.
        const qsizetype len = pdf.indexOf("/Length ", dict) + 8;
        // Reached with any word other than "header" and "data". A length of 1002 becomes 997 with
        // a space before it, and the space counts as the gap after the key.
        qsizetype end = len;
        while (pdf[end] >= '0' && pdf[end] <= '9') ++end;
        QByteArray shorter = QByteArray::number(pdf.mid(len, end - len).toLongLong() - 5);
        shorter = QByteArray(end - len - shorter.size(), ' ') + shorter;
        pdf.replace(len, end - len, shorter);
    }
    return pdf;
}

// Each field holds 10000 characters from the private use area, so a reader looks for a font for
// each in vain. An automatic font size can make it lay the text out again for every size it tries.
QByteArray asked_form_unheld_characters_pdf(int fields) {
    RawPdf pdf;
    std::string value = "<FEFF";
    for (int i = 0; i < 10000; ++i) {
        char code[8];
        // 7 and 6000 share no factor, so the first 6000 steps give 6000 different codes, E000 to
        // F76F, and the other 4000 repeat. Neighbours lie 7 apart: E000, E007, E00E.
        std::snprintf(code, sizeof code, "%04X", 0xE000 + (i * 7) % 6000);
        value += code;
    }
    value += ">";
    std::string annots;
    for (int k = 0; k < fields; ++k) {
        // Five to a row. The 320 x 400 page has room for 65 fields, the last row starting at y =
        // 370.
        const int n = 10 + k, x = 10 + (k % 5) * 60, y = 10 + (k / 5) * 30;
        pdf.set(n, "<< /Type /Annot /Subtype /Widget /F 4 /P 3 0 R /T (f" + std::to_string(k) + ") /FT /Tx /Ff 4096 /V " +
                       value + " /DA (/Helv 0 Tf 0 g) /Rect [" + std::to_string(x) + " " + std::to_string(y) + " " +
                       std::to_string(x + 52) + " " + std::to_string(y + 24) + "] >>");
        annots += std::to_string(n) + " 0 R ";
    }
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + annots + "] /NeedAppearances true "
               "/DR << /Font << /Helv 4 0 R >> >> >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 320 400] /Annots [" + annots + "] >>");
    pdf.set(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    return pdf.bytes();
}

// Gives the list in a fixed order under names that tell the cases apart. The seeds come first, as
// sound files, and serve again as input for the truncated and mutated ones. Within a block one
// RawPdf is often changed and written several times, so a case can carry over what an earlier one
// set, and a fresh one_page_pdf marks a new start.
std::vector<HostilePdf> hostile_pdfs() {
    std::vector<HostilePdf> out;
    const QByteArray rects = one_page_pdf(kRects).bytes();
    const QByteArray text_image = seed_text_image();
    const QByteArray form = seed_form_xobject();
    const QByteArray objstm = rewritten(text_image, false, false);
    const QByteArray fields = shared_unnamed_fields_pdf(3);
    // Pages of the shapes copies must keep (form fields, optional content,
    // filters that hold indirect objects, indirect objects everywhere).
    const QByteArray shapes =
        shapes_pdf(std::vector<Shape>(std::begin(kAllShapes), std::end(kAllShapes)));
    out.push_back({"seed_rects", rects});
    out.push_back({"seed_text_image", text_image});
    out.push_back({"seed_form_xobject", form});
    out.push_back({"seed_object_streams", objstm});
    out.push_back({"seed_fields", fields});
    out.push_back({"seed_shapes", shapes});

    // Cross-reference tables.
    const RawPdf plain = one_page_pdf(kRects);
    out.push_back({"xref_shifted", plain.bytes(RawPdf::Xref::Shifted)});
    out.push_back({"xref_missing", plain.bytes(RawPdf::Xref::Missing)});
    out.push_back({"xref_bad_start", plain.bytes(RawPdf::Xref::BadStart)});
    out.push_back({"xref_self_prev", plain.bytes(RawPdf::Xref::SelfPrev)});

    // Truncations.
    for (int percent : {10, 40, 70, 95}) {
        // The objects come before the table, so even the 95 percent cut loses startxref and a
        // reader has to rebuild the table.
        out.push_back({"truncated_" + std::to_string(percent), text_image.left(text_image.size() * percent / 100)});
        // Here the cross-reference stream is at the end, and objects packed in streams do not show
        // up in a scan for "obj". Rebuilding is harder than in the case above.
        out.push_back({"truncated_objstm_" + std::to_string(percent), objstm.left(objstm.size() * percent / 100)});
    }

    // Streams that cannot be decoded.
    out.push_back({"content_bad_flate", undecodable_content_pdf()});
    out.push_back({"image_bad_flate", undecodable_image_pdf()});
    {
        RawPdf p = one_page_pdf("");
        // The data is plain drawing operators, so a reader that ignores the unknown filter would
        // draw the rectangles.
        p.set(4, RawPdf::stream("/Filter /NoSuchDecode", kRects));
        out.push_back({"content_unknown_filter", p.bytes()});
        p.set(4, RawPdf::stream("/Filter /ASCII85Decode", "<~ not base 85 \x7F\x7F zz ~> more"));
        out.push_back({"content_bad_ascii85", p.bytes()});
        // The first filter turns 4142 into "AB" before it meets letters that are no digits, so the
        // second is handed a piece that is no deflate data.
        p.set(4, RawPdf::stream("/Filter [/ASCIIHexDecode /FlateDecode]", "4142XYZ>"));
        out.push_back({"content_bad_filter_chain", p.bytes()});
        // Read in 9-bit codes, the bytes begin with 511, which is not yet in a fresh LZW table.
        p.set(4, RawPdf::stream("/Filter /LZWDecode", "\xFF\xFF\xFF\xFF\xFF\xFF"));
        out.push_back({"content_bad_lzw", p.bytes()});
        // Built without stream(), which would write the true length. The claimed end lies far
        // beyond the file, so a reader must look for endstream.
        p.set(4, "<< /Length 99999999 >>\nstream\n" + kRects + "\nendstream");
        out.push_back({"stream_length_wrong", p.bytes()});
    }
    {
        RawPdf p = one_page_pdf(kRects);
        // Only the first item is usable: 99 is not defined, null is no stream, and 3 is the page
        // itself.
        p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 99 0 R null 3 0 R] >>");
        out.push_back({"content_array_broken", p.bytes()});
        p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents (a string) >>");
        out.push_back({"content_not_a_stream", p.bytes()});
        p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 5 0 R >> >> "
                 "/Contents 4 0 R >>");
        p.set(4, RawPdf::stream("", "BT /F1 20 Tf 10 100 Td (Text) Tj ET"));
        p.set(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Broken /FirstChar 32 /LastChar 126 "
                 "/FontDescriptor 6 0 R >>");
        p.set(6, "<< /Type /FontDescriptor /FontName /Broken /Flags 32 /FontBBox [0 0 1000 1000] "
                 "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 7 0 R >>");
        // The font and its descriptor are sound, so the failure comes only when the font program
        // is loaded.
        p.set(7, RawPdf::stream("/Filter /FlateDecode /Length1 5000", kGarbage));
        out.push_back({"font_bad_flate", p.bytes()});
    }
    {
        // The dictionary promises 8 x 8 grey pixels, 64 bytes, and the data is no deflate stream.
        // A reader has to find EI by itself to reach the rectangles after it.
        RawPdf p = one_page_pdf("BI /W 8 /H 8 /CS /G /BPC 8 /F /Fl ID \x01\x02\x03 garbage EI " + kRects);
        out.push_back({"inline_image_garbage", p.bytes()});
    }

    // Loops.
    {
        RawPdf p = one_page_pdf("/Fm0 Do", "<< /XObject << /Fm0 5 0 R >> >>");
        // The rectangles come before the call, so a reader that stops at the loop has still drawn
        // something.
        p.set(5, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject "
                                "<< /Fm0 5 0 R >> >>",
                                kRects + " /Fm0 Do"));
        out.push_back({"form_self_loop", p.bytes()});
        // The loop now goes through two forms, 5 to 6 and back, which a check for a form that
        // calls itself directly would not notice.
        p.set(5, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject "
                                "<< /Fm1 6 0 R >> >>",
                                "/Fm1 Do"));
        p.set(6, RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject "
                                "<< /Fm0 5 0 R >> >>",
                                kRects + " /Fm0 Do"));
        out.push_back({"form_mutual_loop", p.bytes()});
    }
    {
        RawPdf p = one_page_pdf(kRects);
        p.set(2, "<< /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >>");
        out.push_back({"kids_loop", p.bytes()});
        // Downwards the tree is sound, 2 to 5 to 3. Upwards node 5 is its own parent, and as page
        // 3 has no /MediaBox, the search for an inherited one enters that loop.
        p.set(2, "<< /Type /Pages /Kids [5 0 R] /Count 1 >>");
        p.set(3, "<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>");
        p.set(5, "<< /Type /Pages /Parent 5 0 R /Kids [3 0 R] /Count 1 >>");
        out.push_back({"parent_loop", p.bytes()});
        p = one_page_pdf(kRects);
        p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox 5 0 R /Rotate 6 0 R /Contents 4 0 R >>");
        // Object 5 is a reference to itself, and 6 and 7 refer to each other, so resolving the box
        // or the rotation never arrives at a value.
        p.set(5, "5 0 R");
        p.set(6, "7 0 R");
        p.set(7, "6 0 R");
        out.push_back({"object_refers_to_itself", p.bytes()});
        p = one_page_pdf(kRects);
        std::string deep;
        // No loop here, just depth: nodes 10 to 409 with one kid each and the page below them. A
        // walk that calls itself takes 400 levels of stack.
        const int levels = 400;
        p.set(2, "<< /Type /Pages /Kids [10 0 R] /Count 1 >>");
        for (int i = 0; i < levels; ++i) {
            const int n = 10 + i;
            const std::string kid = i + 1 < levels ? std::to_string(n + 1) + " 0 R" : "3 0 R";
            p.set(n, "<< /Type /Pages /Parent " + std::to_string(i == 0 ? 2 : n - 1) + " 0 R /Kids [" + kid +
                         "] /Count 1 >>");
        }
        p.set(3, "<< /Type /Page /Parent " + std::to_string(10 + levels - 1) +
                     " 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
        out.push_back({"deep_page_tree", p.bytes()});
    }

    // Page objects stored directly, null objects.
    {
        RawPdf p = one_page_pdf(kRects);
        // The first page is written inside /Kids and has no object number, so code that identifies
        // pages by number has none for it. Both pages use content 4.
        p.set(2, "<< /Type /Pages /Kids [<< /Type /Page /MediaBox [0 0 200 200] /Contents 4 0 R >> 3 0 R] "
                 "/Count 2 >>");
        out.push_back({"direct_page_object", p.bytes()});
        // /Count agrees with the six entries, yet only one of them, 3 0 R, is a page.
        p.set(2, "<< /Type /Pages /Kids [null 3 0 R null 77 0 R (text) 12] /Count 6 >>");
        out.push_back({"null_kids", p.bytes()});
        p = one_page_pdf(kRects);
        std::string kids = "[";
        // The nulls take 100 to 3099 and the real page comes last, so a reader must pass over 3000
        // entries to find it.
        for (int i = 0; i < 3000; ++i) {
            p.set(100 + i, "null");
            kids += std::to_string(100 + i) + " 0 R ";
        }
        kids += "3 0 R]";
        p.set(2, "<< /Type /Pages /Kids " + kids + " /Count 3001 >>");
        out.push_back({"many_null_objects", p.bytes()});
        p = one_page_pdf(kRects);
        // A null value counts as an absent key, so this page has neither a box nor content.
        p.set(3, "<< /Type /Page /Parent 2 0 R /MediaBox null /CropBox null /Resources null /Rotate null "
                 "/Contents null >>");
        out.push_back({"null_page_entries", p.bytes()});
        p = one_page_pdf(kRects);
        // One kid against a claimed thousand million, so memory set aside by /Count would be far
        // too much.
        p.set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1000000000 >>");
        out.push_back({"count_lies", p.bytes()});
        p.set(2, "<< /Type /Pages /Kids [] /Count 0 >>");
        out.push_back({"zero_pages", p.bytes()});
        // Object 2 is still in the file, but the catalog no longer leads to it.
        p.set(1, "<< /Type /Catalog >>");
        out.push_back({"no_page_tree", p.bytes()});
    }

    // A form that asks readers to build its fields' appearances, whose
    // fonts, values and fields are damaged: ToUnicode ranges and widths
    // that claim every code, a font program of garbage, a /DA without a
    // size, a field its own parent, a comb of a million cells, huge and
    // reversed rectangles, a value and options of megabytes.
    out.push_back({"asked_form_damaged", asked_form_damaged_pdf()});
    // Five fields whose fonts share a ToUnicode map of 256 codes, each to a
    // million characters.
    out.push_back({"asked_form_huge_to_unicode", huge_to_unicode_form_pdf(5)});
    // Sixteen fields of automatic size full of characters no face holds.
    out.push_back({"asked_form_unheld_characters", asked_form_unheld_characters_pdf(16)});
    // Fields whose stored appearance decodes to 30 MB of operators.
    out.push_back({"asked_form_stored_appearance_bomb", asked_form_stored_appearance_bomb_pdf()});

    // Copies the PDF library cannot make whole.
    out.push_back({"resources_are_the_page_tree", page_tree_resources_pdf()});
    out.push_back({"annotation_rect_of_100000_items", huge_annotation_rect_pdf(100000)});

    // Boxes and rotations no page has.
    for (const auto& [name, entries] : std::vector<std::pair<std::string, std::string>>{
             {"box_enormous", "/MediaBox [0 0 1e30 1e30] /Rotate 45"},
             {"box_empty", "/MediaBox [0 0 0 0]"},
             {"box_reversed", "/MediaBox [200 200 0 0] /CropBox [500 500 600 600] /Rotate -270"},
             {"box_not_numbers", "/MediaBox [/a (b) [] <<>>] /Rotate 100000000000000000000"},
             {"box_short", "/MediaBox [0 0 200] /TrimBox [1 2] /Rotate 3.5"}}) {
        RawPdf p = one_page_pdf(kRects);
        p.set(3, "<< /Type /Page /Parent 2 0 R " + entries + " /Contents 4 0 R >>");
        out.push_back({name, p.bytes()});
    }

    // An object stream whose data cannot be decoded holds the page.
    {
        RawPdf p = one_page_pdf(kRects);
        // Object 3, which /Kids names as the page, is replaced by the stream, so no page
        // dictionary can be had.
        p.set(3, RawPdf::stream("/Type /ObjStm /N 1 /First 4 /Filter /FlateDecode", kGarbage));
        out.push_back({"object_stream_garbage", p.bytes()});
    }

    // Pictures that would cost a render minutes.
    for (const char* how : {"xobject", "form", "inline", "annotation"})
        out.push_back({std::string("huge_picture_") + how, huge_picture_pdf(how)});

    // Pages without a usable size.
    for (int shape = 1; shape <= 3; ++shape)
        out.push_back({"no_usable_size_" + std::to_string(shape), no_usable_size_pdf(shape)});

    // Encryption.
    out.push_back({"encrypted_user_password", rewritten(text_image, true, true)});
    // The user password is empty here, so the file opens without one but carries restricted
    // rights.
    out.push_back({"encrypted_owner_password", rewritten(text_image, true, false)});

    // Form fields that make Poppler loop.
    out.push_back({"shared_unnamed_fields", shared_unnamed_fields_pdf(20)});

    // Fuzzed variants of the seeds.
    const std::vector<std::pair<std::string, QByteArray>> seeds = {
        {"rects", rects}, {"text_image", text_image}, {"form", form}, {"objstm", objstm}, {"fields", fields},
        {"shapes", shapes}};
    // The key runs on over all seeds, ten to each: rects has 1 to 10, text_image 11 to 20, and
    // fuzz_form_0 gets 21. A seed put in before the end of the list would change the bytes behind
    // every later name, so new ones belong at the end.
    unsigned key = 1;
    for (const auto& [name, seed] : seeds)
        for (int k = 0; k < 10; ++k, ++key)
            out.push_back({"fuzz_" + name + "_" + std::to_string(k), mutated(seed, key * 7919u)});
    return out;
}

}  // namespace testsupport
