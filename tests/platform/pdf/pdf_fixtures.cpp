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
    const double w = b.Right - b.Left, h = b.Top - b.Bottom;
    char buf[1024];
    std::snprintf(buf, sizeof buf,
                  "0.9 0.9 0.6 rg %.3f %.3f %.3f %.3f re f\n"     // pale background
                  "1 0 0 rg %.3f %.3f %.3f %.3f re f\n"           // red: lower-left, wide
                  "0 0 1 rg %.3f %.3f %.3f %.3f re f\n"           // blue: upper-right, tall
                  "0 0.6 0 rg %.3f %.3f %.3f %.3f re f\n",        // green: top-left, small
                  b.Left, b.Bottom, w, h,
                  b.Left + 10, b.Bottom + 10, w * 0.5, h * 0.15,
                  b.Right - 10 - w * 0.2, b.Top - 10 - h * 0.4, w * 0.2, h * 0.4,
                  b.Left + 10, b.Top - 30, 20, 20);
    return buf;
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
        QPDFWriter w(q, QFile::encodeName(path).constData());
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
        QPDFWriter w(q, QFile::encodeName(path).constData());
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
