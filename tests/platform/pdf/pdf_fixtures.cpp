/*
 * Builds small PDFs as qpdf objects in memory, saves them to a path, and reads pages, pixels and
 * objects back for checks. Each builder starts from an empty QPDF, appends indirect page objects
 * to the page tree and runs QPDFWriter last, since a change made after write() would not reach the
 * file. The builders turn a std::exception into false, while open, count_objects and page_content
 * let it reach the test. place_first_page works on the engine instead, and needs a current import
 * file and an open document there.
 */
#include "pdf_fixtures.h"

#include <QColor>
#include <QFile>
#include <cmath>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/Pl_Buffer.hh>

namespace pdftest {

static QPDFObjectHandle rect(const pdf::PdfRect& r) {
    auto a = QPDFObjectHandle::newArray();
    for (double v : {r.Left, r.Bottom, r.Right, r.Top}) a.appendItem(QPDFObjectHandle::newReal(v, 3));
    return a;
}

std::string pattern(const pdf::PdfRect& b) {
    return testsupport::pattern_content(b.Left, b.Bottom, b.Right, b.Top);
}

bool make_pdf(const QString& path, const std::vector<SrcPage>& pages, bool inherit_media) {
    try {
        QPDF q;
        q.emptyPDF();
        QPDFPageDocumentHelper dh(q);
        for (size_t i = 0; i < pages.size(); ++i) {
            const SrcPage& p = pages[i];
            auto d = QPDFObjectHandle::newDictionary();
            d.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            if (!inherit_media) d.replaceKey("/MediaBox", rect(p.media));
            if (p.crop) d.replaceKey("/CropBox", rect(*p.crop));
            if (p.art) d.replaceKey("/ArtBox", rect(*p.art));
            if (p.bleed) d.replaceKey("/BleedBox", rect(*p.bleed));
            if (p.trim) d.replaceKey("/TrimBox", rect(*p.trim));
            if (p.rotate) d.replaceKey("/Rotate", QPDFObjectHandle::newInteger(*p.rotate));
            d.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
            // The pattern follows the crop box when there is one: a media box of 0 0 200 300
            // cropped to 20 30 120 180 gets its pattern laid out on 20 30 120 180.
            std::string content = p.content.empty() ? pattern(p.crop ? *p.crop : p.media) : p.content;
            d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
            // false appends at the end of the page tree, so the file's pages keep the order of the
            // vector.
            dh.addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
        }
        // Runs for a non-empty list only, as pages[0] is read; an empty list still writes a file,
        // one without pages.
        if (inherit_media && !pages.empty())
            q.getRoot().getKey("/Pages").replaceKey("/MediaBox", rect(pages[0].media));
        const QByteArray name = QFile::encodeName(path);  // the writer keeps the name it is given
        QPDFWriter w(q, name.constData());
        w.write();
        return true;
    } catch (std::exception&) {
        return false;
    }
}

bool make_encrypted(const QString& path, bool user_password) {
    try {
        QPDF q;
        q.emptyPDF();
        auto d = QPDFObjectHandle::newDictionary();
        d.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        d.replaceKey("/MediaBox", rect({0, 0, 200, 200}));
        d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, pattern({0, 0, 200, 200})));
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter w(q, name.constData());
        // Of the permissions only accessibility is granted; extracting, assembling, annotating,
        // form filling, other changes and printing are refused, and the metadata is encrypted too.
        w.setR6EncryptionParameters(user_password ? "user" : "", "owner", true, false, false, false,
                                    false, false, qpdf_r3p_none, true);
        w.write();
        return true;
    } catch (std::exception&) {
        return false;
    }
}

std::unique_ptr<QPDF> open(const QString& path) {
    auto q = std::make_unique<QPDF>();
    // qpdf reads objects from the file when they are first asked for, so the file has to stay
    // unchanged while the returned QPDF is in use.
    q->processFile(QFile::encodeName(path).constData());
    return q;
}

int count_objects(const QString& path, const std::string& key, const std::string& value) {
    auto q = open(path);
    int n = 0;
    for (auto& o : q->getAllObjects()) {
        // A stream keeps its entries in its own dictionary, so form XObjects are found as well as
        // plain dictionaries. Dictionaries nested directly inside another object are not looked
        // into.
        QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
        if (!d.isDictionary()) continue;
        QPDFObjectHandle v = d.getKey(key);
        if (v.isName() && v.getName() == value) ++n;
    }
    return n;
}

bool place_first_page(pdf::PdfEngine& e, double w, double h, double x, double y) {
    const int64_t t = e.ImportPage(1);
    // The import is tested first, so a failed one adds no page. The page is left open on success:
    // callers go on to EndPage or CloseFile.
    if (t < 0 || e.Append() < 0) return false;
    e.SetPageWidth(w);
    e.SetPageHeight(h);
    return e.PlaceTemplateEx(t, x, y, 0, 0);
}

QRgb pixel_at(const QImage& img, double x_pt, double y_pt) {
    const double sx = 1.0, sy = 1.0;
    int x = static_cast<int>(std::floor(x_pt * sx));
    // Image rows count down from the top, points up from the bottom: in a picture 300 high, y_pt
    // 10.5 becomes row 300 - 1 - 10 = 289.
    int y = img.height() - 1 - static_cast<int>(std::floor(y_pt * sy));
    // A point on the far edge still hits a pixel: x_pt 200 in a picture 200 wide reads column 199.
    x = std::clamp(x, 0, img.width() - 1);
    y = std::clamp(y, 0, img.height() - 1);
    return img.pixel(x, y);
}

std::string page_content(QPDF& q, int page) {
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    Pl_Buffer buf("content");
    // Pages count from 1; page 0 or one past the last makes at() throw. pipeContents also finishes
    // the pipeline, which the buffer needs before it can be fetched.
    pages.at(static_cast<size_t>(page - 1)).pipeContents(&buf);
    auto b = buf.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

bool make_widget_form(const QString& path, int widgets) {
    try {
        QPDF q;
        q.emptyPDF();
        const auto appearance = [&q](const std::string& text) {
            QPDFObjectHandle s = QPDFObjectHandle::newStream(&q, "/Tx BMC BT /Helv 9 Tf 2 3 Td (" + text + ") Tj ET EMC");
            s.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            s.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
            s.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 40 12]"));
            return s;
        };
        const QPDFObjectHandle shared = appearance("shared");
        // The null is an object of its own, so /Gone below holds a reference to it and not a
        // direct null.
        const QPDFObjectHandle gone = q.makeIndirectObject(QPDFObjectHandle::newNull());
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 600 800] /Resources << >> /Annots [] >>"));
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, "0 0 1 rg 10 10 50 50 re f"));
        QPDFObjectHandle field =
            q.makeIndirectObject(QPDFObjectHandle::parse("<< /FT /Tx /T (Many) /V (v) /DA (/Helv 9 Tf 0 g) /Kids [] >>"));
        for (int i = 0; i < widgets; ++i) {
            const std::string n = std::to_string(i);
            // Cells run 14 to a row and 60 rows, then start over: widget 15 begins at 51.25 23,
            // widget 840 again at 10.25 10. The doubled backslashes leave the escapes to the PDF
            // parser, so widget 3 is named w(3), a newline and byte 0xE9.
            QPDFObjectHandle w = q.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Annot /Subtype /Widget /F 4 /Rect [" + std::to_string(10 + i % 14 * 41) + ".25 " +
                std::to_string(10 + i / 14 % 60 * 13) + " -" + n + " 1.5] /NM (w\\(" + n +
                "\\)\\n\\351) /MK << /BG [0.5 1 0] /CA (x) /Deep << /A#20b /x#2Fy#5D /L [true false null -" + n +
                "] >> >> /Null null /Odd " + (i % 2 ? "true" : "false") + " >>"));
            w.replaceKey("/Gone", gone);
            w.replaceKey("/P", page);
            w.replaceKey("/Parent", field);
            QPDFObjectHandle ap = QPDFObjectHandle::newDictionary();
            ap.replaceKey("/N", i % 7 == 0 ? appearance("own " + n) : shared);
            w.replaceKey("/AP", ap);
            if (i % 5 == 0)
                w.replaceKey("/Own", q.makeIndirectObject(QPDFObjectHandle::parse("<< /I " + n + " /S (own) >>")));
            if (i % 11 == 0) {
                QPDFObjectHandle a = q.makeIndirectObject(QPDFObjectHandle::parse("[ 1 2.5 (s) /N ]"));
                // This closes a cycle from field to widget to array and back, which a copier has
                // to survive.
                a.appendItem(field);
                w.replaceKey("/Arr", a);
            }
            // getKey gives a handle on the array the field holds, so appending changes the field
            // itself; /Kids and /Annots then refer to the same widget object.
            field.getKey("/Kids").appendItem(w);
            page.getKey("/Annots").appendItem(w);
        }
        QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(page), false);
        QPDFObjectHandle form = QPDFObjectHandle::parse("<< /Fields [] /DA (/Helv 0 Tf 0 g) >>");
        form.getKey("/Fields").appendItem(field);
        q.getRoot().replaceKey("/AcroForm", q.makeIndirectObject(form));
        const QByteArray name = QFile::encodeName(path);
        QPDFWriter writer(q, name.constData());
        // Objects that are not streams are packed into object streams, so reading a widget means
        // unpacking one first.
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        return true;
    } catch (std::exception&) {
        return false;
    }
}

}  // namespace pdftest
