/*
 * Writes small PDFs through qpdf, sound or broken in one chosen way, and reads back boxes, labels
 * and pixels so that tests can judge a tool's output. A FixturePage becomes a page dictionary in
 * page_dict, with its drawing from content_of, and write() puts the finished document on disk. The
 * make functions turn exceptions into false, while page_boxes lets them through to the test.
 */
#include "support/fixture_pdfs.h"

#include <QColor>
#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <string>

#include "support/hostile_pdfs.h"
#include "support/test_support.h"

namespace testsupport {

// The three blocks differ in size and keep to different corners, so no turn or mirror maps the
// picture onto itself. On a box of 200 x 300 at the origin, red is 100 x 45 at (10, 10), blue 40 x
// 120 at (150, 170) and green 20 x 20 at (10, 270).
std::string pattern_content(double left, double bottom, double right, double top) {
    const double w = right - left, h = top - bottom;
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "0.9 0.9 0.6 rg %.3f %.3f %.3f %.3f re f\n"  // pale background
                  "1 0 0 rg %.3f %.3f %.3f %.3f re f\n"        // red: lower-left, wide
                  "0 0 1 rg %.3f %.3f %.3f %.3f re f\n"        // blue: upper-right, tall
                  "0 0.6 0 rg %.3f %.3f %.3f %.3f re f\n",     // green: top-left, small
                  left, bottom, w, h, left + 10, bottom + 10, w * 0.5, h * 0.15, right - 10 - w * 0.2,
                  top - 10 - h * 0.4, w * 0.2, h * 0.4, left + 10, top - 30, 20.0, 20.0);
    return buf;
}

namespace {

QPDFObjectHandle rect(const Box& b) {
    auto a = QPDFObjectHandle::newArray();
    for (double v : {b.left, b.bottom, b.right, b.top}) a.appendItem(QPDFObjectHandle::newReal(v, 3));
    return a;
}

// Sorts the corners, since a PDF rectangle may name any two opposite ones: [200 300 0 0] gives 0,
// 0, 200, 300. Anything but an array of four gives the default Box of 200 x 300, not an error.
Box to_box(QPDFObjectHandle a) {
    Box b;
    if (!a.isArray() || a.getArrayNItems() != 4) return b;
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = a.getArrayItem(i).getNumericValue();
    b = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    return b;
}

std::string content_of(const FixturePage& p) {
    // The crop box is what a viewer shows, so the drawing is laid out in it and not in the media
    // box.
    const Box b = p.crop ? *p.crop : p.media;
    const double w = b.width(), h = b.height();
    char buf[2048];
    std::string s;
    // A fill wins over the pattern, even with pattern left at true.
    if (p.fill) {
        std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f rg %.3f %.3f %.3f %.3f re f\n", (*p.fill)[0],
                      (*p.fill)[1], (*p.fill)[2], b.left, b.bottom, w, h);
        s += buf;
    } else if (p.pattern) {
        s += pattern_content(b.left, b.bottom, b.right, b.top);
    }
    if (!p.label.isEmpty()) {
        // The label goes into a PDF string unescaped, so it must hold no backslash and no unpaired
        // parenthesis.
        const QByteArray text = p.label.toLatin1();
        // Centres the label by counting 9 points for a character, half the font size: "S1" on a
        // 200 x 300 page starts at x = 100 - 9 = 91, y = 144.
        std::snprintf(buf, sizeof buf, "0 g BT /F1 18 Tf %.3f %.3f Td (%s) Tj ET\n",
                      b.left + w / 2 - 9.0 * text.size() / 2, b.bottom + h / 2 - 6, text.constData());
        s += buf;
    }
    s += p.content;
    return s;
}

QPDFObjectHandle font(QPDF& q) {
    auto f = QPDFObjectHandle::newDictionary();
    f.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    f.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    f.replaceKey("/BaseFont", QPDFObjectHandle::newName("/Helvetica"));
    f.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    // Made indirect so that the pages of a file share one font object.
    return q.makeIndirectObject(f);
}

// Leaves out /Parent, which qpdf sets when the page is added to the tree. Unset boxes and /Rotate
// get no key at all, so a reader's defaults apply.
QPDFObjectHandle page_dict(QPDF& q, const FixturePage& p, QPDFObjectHandle f1) {
    auto d = QPDFObjectHandle::newDictionary();
    d.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    d.replaceKey("/MediaBox", rect(p.media));
    if (p.crop) d.replaceKey("/CropBox", rect(*p.crop));
    if (p.art) d.replaceKey("/ArtBox", rect(*p.art));
    if (p.trim) d.replaceKey("/TrimBox", rect(*p.trim));
    if (p.bleed) d.replaceKey("/BleedBox", rect(*p.bleed));
    if (p.rotate) d.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*p.rotate));
    auto fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", f1);
    auto res = QPDFObjectHandle::newDictionary();
    res.replaceKey("/Font", fonts);
    if (p.image) {
        QPDFObjectHandle im = QPDFObjectHandle::newStream(&q, p.image->samples);
        QPDFObjectHandle dict = im.getDict();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
        dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(p.image->width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(p.image->height));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        // Any component count but 1 is written as RGB, so samples must then hold three bytes a
        // pixel.
        dict.replaceKey("/ColorSpace",
                        QPDFObjectHandle::newName(p.image->components == 1 ? "/DeviceGray" : "/DeviceRGB"));
        auto xobjects = QPDFObjectHandle::newDictionary();
        xobjects.replaceKey("/Im1", im);
        res.replaceKey("/XObject", xobjects);
    }
    if (p.spot) {
        // A spot red: tint t gives C = 0, M = t, Y = t, K = 0.
        auto fn = QPDFObjectHandle::parse("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 1 0] /N 1 >>");
        auto cs = QPDFObjectHandle::newArray();
        cs.appendItem(QPDFObjectHandle::newName("/Separation"));
        cs.appendItem(QPDFObjectHandle::newName("/SpotRed"));
        cs.appendItem(QPDFObjectHandle::newName("/DeviceCMYK"));
        cs.appendItem(fn);
        auto spaces = QPDFObjectHandle::newDictionary();
        spaces.replaceKey("/CS1", cs);
        res.replaceKey("/ColorSpace", spaces);
    }
    d.replaceKey("/Resources", res);
    d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content_of(p)));
    return d;
}

// Reports failure by exception, never by false, so callers need a try block. The name's bytes must
// outlive the writer, hence the local variable.
bool write(QPDF& q, const QString& path, bool encrypt = false) {
    const QByteArray w_name = QFile::encodeName(path);  // the writer keeps the name it is given
    QPDFWriter w(q, w_name.constData());
    if (encrypt)
        w.setR6EncryptionParameters("user", "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    w.write();
    return true;
}

}  // namespace

bool make_fixture_pdf(const QString& path, const std::vector<FixturePage>& pages) {
    try {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle f1 = font(q);
        QPDFPageDocumentHelper dh(q);
        // The false given to addPage appends, which keeps the file in the vector's order.
        for (const FixturePage& p : pages)
            dh.addPage(QPDFPageObjectHelper(q.makeIndirectObject(page_dict(q, p, f1))), false);
        return write(q, path);
    } catch (std::exception&) {
        return false;
    }
}

// An n of zero or less gives an empty vector.
std::vector<FixturePage> numbered_pages(const QString& prefix, int n, double w, double h) {
    std::vector<FixturePage> pages;
    for (int i = 1; i <= n; ++i) {
        FixturePage p;
        p.label = prefix + QString::number(i);
        p.media = {0, 0, w, h};
        pages.push_back(p);
    }
    return pages;
}

bool make_numbered_pdf(const QString& path, const QString& prefix, int n, double w, double h) {
    return make_fixture_pdf(path, numbered_pages(prefix, n, w, h));
}

bool make_broken_pdf(const QString& path, Broken kind) {
    try {
        switch (kind) {
        case Broken::NotPdf:
            return write_file(path, "Delivery note\nJob 4711: 500 cards\n");
        case Broken::Truncated: {
            // The sound file is written beside the target and removed again, so a directory
            // listing shows just the broken one.
            const QString whole = path + ".whole";
            if (!make_numbered_pdf(whole, QStringLiteral("T"), 3)) return false;
            const QByteArray bytes = read_file(whole);
            QFile::remove(whole);
            // Only the header and the start of the first object remain.
            return write_file(path, bytes.left(40));
        }
        case Broken::UserPassword: {
            QPDF q;
            q.emptyPDF();
            QPDFObjectHandle f1 = font(q);
            FixturePage p;
            p.label = QStringLiteral("S1");
            QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page_dict(q, p, f1))),
                                              false);
            return write(q, path, true);
        }
        case Broken::NoPages: {
            // emptyPDF already gives a catalog and a page tree without kids, so nothing is added.
            QPDF q;
            q.emptyPDF();
            return write(q, path);
        }
        case Broken::LoopingTree: {
            // Written by hand: qpdf would refuse to write such a tree.
            const QByteArray pdf =
                "%PDF-1.4\n"
                "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                "2 0 obj << /Type /Pages /Kids [3 0 R 2 0 R] /Count 2 >> endobj\n"
                "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] >> endobj\n"
                "trailer << /Root 1 0 R >>\n%%EOF\n";
            // The text has no cross-reference table, so a reader must find the objects by
            // scanning.
            return write_file(path, pdf);
        }
        case Broken::DamagedTree:
            return write_file(path, damaged_page_tree_pdf());
        }
    } catch (std::exception&) {
        return false;
    }
    return false;
}

// Throws when qpdf cannot open the file. A page number out of range gives the default PageBoxes,
// whose 200 x 300 media box looks like that of an ordinary fixture page.
PageBoxes page_boxes(const QString& file, int page) {
    PageBoxes out;
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    if (page < 1 || page > static_cast<int>(pages.size())) return out;
    QPDFPageObjectHelper p = pages[static_cast<size_t>(page - 1)];
    out.media = to_box(p.getAttribute("/MediaBox", false));
    // The false asks qpdf not to copy a shared value, as it is only read here.
    QPDFObjectHandle crop = p.getAttribute("/CropBox", false);
    if (crop.isArray()) out.crop = to_box(crop);
    QPDFObjectHandle rot = p.getAttribute("/Rotate", false);
    if (rot.isInteger()) out.rotate = rot.getIntValueAsInt();
    return out;
}

QStringList page_labels(const QString& file) {
    QStringList out;
    const int n = page_count(file);
    for (int i = 1; i <= n; ++i) out << page_text(file, i).replace(u'\n', u' ').simplified();
    return out;
}

// Both pictures are brought to one 32-bit format first, so the scan lines can be compared pixel by
// pixel. A pixel counts once however many channels differ, and a difference equal to the tolerance
// does not count: with 8, a step of 8 passes and 9 counts.
long differing_pixels(const QImage& a0, const QImage& b0, int tolerance) {
    if (a0.size() != b0.size()) return -1;
    QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > tolerance ||
                std::abs(qGreen(ra[x]) - qGreen(rb[x])) > tolerance ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > tolerance)
                ++n;
        }
    }
    return n;
}

}  // namespace testsupport
