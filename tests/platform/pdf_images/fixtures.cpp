/*
 * Wraps a loaded picture in a one-page PDF and hands back Poppler's rendering of it, so that tests
 * can compare real pixels. render_loaded turns the picture, and its soft mask if it has one, into
 * streams through image_stream, hangs them on a page and writes the document. The written file is
 * checked before it is rendered, and a file that fails the check gives a null image.
 */
#include "fixtures.h"

#include <QFile>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "support/test_support.h"

namespace fixtures {

namespace {

// The bytes go in as the loader encoded them; filter only names that encoding. Width and height
// come from img even for a mask, so smask_data must cover as many pixels as the picture.
QPDFObjectHandle image_stream(QPDF& q, const pdf::LoadedImage& img, const QByteArray& data, const QByteArray& space,
                              int bits, const QByteArray& filter) {
    auto dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(img.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(img.height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));
    // /Indexed takes the base space, the highest index (not the entry count) and the colour table:
    // four RGB entries give 3 and 12 bytes.
    if (space == "Indexed") {
        auto cs = QPDFObjectHandle::newArray();
        cs.appendItem(QPDFObjectHandle::newName("/Indexed"));
        cs.appendItem(QPDFObjectHandle::newName("/" + img.indexed_base.toStdString()));
        cs.appendItem(QPDFObjectHandle::newInteger(img.indexed_hival));
        cs.appendItem(QPDFObjectHandle::newString(img.palette.toStdString()));
        dict.replaceKey("/ColorSpace", cs);
    } else {
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/" + space.toStdString()));
    }
    auto s = QPDFObjectHandle::newStream(&q);
    s.replaceDict(dict);
    s.replaceStreamData(data.toStdString(), QPDFObjectHandle::newName("/" + filter.toStdString()),
                        QPDFObjectHandle::newNull());
    return s;
}

}  // namespace

QImage render_loaded(const pdf::LoadedImage& img, const QString& pdf_path, int scale) {
    QPDF q;
    q.emptyPDF();
    auto im = image_stream(q, img, img.data, img.color_space, img.bits, img.filter);
    // Each pair maps sample 0 to 1 and the largest sample to 0, so a stored 0 paints full ink.
    if (img.invert_cmyk)
        im.getDict().replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
    if (img.has_smask) {
        pdf::LoadedImage m = img;
        auto mask = image_stream(q, m, img.smask_data, "DeviceGray", img.smask_bits, "FlateDecode");
        im.getDict().replaceKey("/SMask", mask);
    }
    // A 32 x 16 picture at scale 4 fills 128 x 64 points, which are as many pixels at 72 dpi.
    const int w = img.width * scale, h = img.height * scale;
    const std::string content = "q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " 0 0 cm /Im0 Do Q\n";
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 " + std::to_string(w) + " " +
                                        std::to_string(h) + "] /Resources << /XObject << >> >> >>");
    page.getKey("/Resources").getKey("/XObject").replaceKey("/Im0", q.makeIndirectObject(im));
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
    QPDFPageDocumentHelper(q).addPage(QPDFPageObjectHelper(q.makeIndirectObject(page)), false);
    const QByteArray name = QFile::encodeName(pdf_path);
    QPDFWriter wr(q, name.constData());
    wr.write();
    if (!testsupport::qpdf_check(pdf_path)) return {};
    return testsupport::render_page(pdf_path, 1, 72.0);
}

}  // namespace fixtures
