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
            std::string content = p.content.empty() ? pattern(p.crop ? *p.crop : p.media) : p.content;
            d.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
            dh.addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
        }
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
    q->processFile(QFile::encodeName(path).constData());
    return q;
}

int count_objects(const QString& path, const std::string& key, const std::string& value) {
    auto q = open(path);
    int n = 0;
    for (auto& o : q->getAllObjects()) {
        QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
        if (!d.isDictionary()) continue;
        QPDFObjectHandle v = d.getKey(key);
        if (v.isName() && v.getName() == value) ++n;
    }
    return n;
}

bool place_first_page(pdf::PdfEngine& e, double w, double h, double x, double y) {
    const int64_t t = e.ImportPage(1);
    if (t < 0 || e.Append() < 0) return false;
    e.SetPageWidth(w);
    e.SetPageHeight(h);
    return e.PlaceTemplateEx(t, x, y, 0, 0);
}

QRgb pixel_at(const QImage& img, double x_pt, double y_pt) {
    const double sx = 1.0, sy = 1.0;
    int x = static_cast<int>(std::floor(x_pt * sx));
    int y = img.height() - 1 - static_cast<int>(std::floor(y_pt * sy));
    x = std::clamp(x, 0, img.width() - 1);
    y = std::clamp(y, 0, img.height() - 1);
    return img.pixel(x, y);
}

std::string page_content(QPDF& q, int page) {
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    Pl_Buffer buf("content");
    pages.at(static_cast<size_t>(page - 1)).pipeContents(&buf);
    auto b = buf.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

}  // namespace pdftest
