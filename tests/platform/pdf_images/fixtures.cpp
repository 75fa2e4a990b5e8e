#include "fixtures.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "support/test_support.h"

namespace fixtures {

Raster quadrants(int w, int h, const std::vector<std::vector<uint8_t>>& colours) {
    Raster r;
    r.width = w;
    r.height = h;
    r.components = int(colours[0].size());
    r.samples.resize(size_t(w) * h * r.components);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& c = colours[size_t((y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0))];
            std::memcpy(&r.samples[(size_t(y) * w + x) * r.components], c.data(), c.size());
        }
    return r;
}

bool write_jpeg(const QString& path, const Raster& r, const JpegOptions& o) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(r.width);
    c.image_height = JDIMENSION(r.height);
    c.input_components = r.components;
    c.in_color_space = r.components == 1 ? JCS_GRAYSCALE : r.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&c);
    if (r.components == 4) c.write_Adobe_marker = o.adobe_marker ? TRUE : FALSE;
    jpeg_set_quality(&c, o.quality, TRUE);
    if (o.arithmetic) c.arith_code = TRUE;
    if (o.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(r.width) * r.components;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&r.samples[c.next_scanline * stride]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return std::fclose(f) == 0;
}

bool write_png(const QString& path, const PngImage& p) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.bits, p.color_type,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    for (size_t i = 0; i + 2 < p.palette.size(); i += 3) pal.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), int(pal.size()));
    png_color_16 key{};
    if (!p.trns.empty()) png_set_tRNS(png, info, p.trns.data(), int(p.trns.size()), nullptr);
    if (p.trns_gray >= 0) {
        key.gray = png_uint_16(p.trns_gray);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    const size_t stride = p.rows.size() / size_t(p.height);
    std::vector<png_bytep> rows(size_t(p.height));
    for (int y = 0; y < p.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(&p.rows[size_t(y) * stride]);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool write_tiff(const QString& path, const std::vector<TiffPage>& pages) {
    TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!t) return false;
    bool ok = true;
    for (const TiffPage& p : pages) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(p.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(p.height));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(p.spp));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(p.bits));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(p.photometric));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(p.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(p.jpeg_ycbcr ? COMPRESSION_JPEG : p.compression));
        if (p.jpeg_ycbcr) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(p.sample_format));
        if (p.extra >= 0 && p.spp > 1 && (p.spp == 2 || p.spp == 4 || p.spp == 5)) {
            uint16_t type = uint16_t(p.extra);
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
        }
        if (!p.colormap.empty()) {
            const size_t n = p.colormap.size() / 3;
            TIFFSetField(t, TIFFTAG_COLORMAP, p.colormap.data(), p.colormap.data() + n, p.colormap.data() + 2 * n);
        }
        if (pages.size() > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        const int bytes_per_sample = p.bits >= 8 ? p.bits / 8 : 0;
        const size_t contig_row = (size_t(p.width) * p.spp * p.bits + 7) / 8;
        if (p.tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(16));
            TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(16));
            std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
            const int planes = p.separate ? p.spp : 1;
            const int spp_in_tile = p.separate ? 1 : p.spp;
            for (int s = 0; s < planes; ++s)
                for (int ty = 0; ty < p.height; ty += 16)
                    for (int tx = 0; tx < p.width; tx += 16) {
                        std::fill(tile.begin(), tile.end(), 0);
                        for (int y = ty; y < std::min(ty + 16, p.height); ++y)
                            for (int x = tx; x < std::min(tx + 16, p.width); ++x)
                                for (int k = 0; k < spp_in_tile; ++k) {
                                    const int sample = p.separate ? s : k;
                                    std::memcpy(&tile[((size_t(y - ty) * 16 + (x - tx)) * spp_in_tile + k) * bytes_per_sample],
                                                &p.samples[((size_t(y) * p.width + x) * p.spp + sample) * bytes_per_sample],
                                                size_t(bytes_per_sample));
                                }
                        ok = ok && TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(s)) >= 0;
                    }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(p.jpeg_ycbcr ? 16 : 5));
            if (p.separate) {
                std::vector<uint8_t> row(size_t(p.width) * bytes_per_sample);
                for (int s = 0; s < p.spp; ++s)
                    for (int y = 0; y < p.height; ++y) {
                        for (int x = 0; x < p.width; ++x)
                            std::memcpy(&row[size_t(x) * bytes_per_sample],
                                        &p.samples[((size_t(y) * p.width + x) * p.spp + s) * bytes_per_sample],
                                        size_t(bytes_per_sample));
                        ok = ok && TIFFWriteScanline(t, row.data(), uint32_t(y), uint16_t(s)) >= 0;
                    }
            } else {
                std::vector<uint8_t> row(contig_row);
                for (int y = 0; y < p.height; ++y) {
                    std::memcpy(row.data(), &p.samples[size_t(y) * contig_row], contig_row);
                    ok = ok && TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
                }
            }
        }
        ok = ok && TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return ok;
}

namespace {

QPDFObjectHandle image_stream(QPDF& q, const pdf::LoadedImage& img, const QByteArray& data, const QByteArray& space,
                              int bits, const QByteArray& filter) {
    auto dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(img.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(img.height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));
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
    if (img.invert_cmyk)
        im.getDict().replaceKey("/Decode", QPDFObjectHandle::parse("[1 0 1 0 1 0 1 0]"));
    if (img.has_smask) {
        pdf::LoadedImage m = img;
        auto mask = image_stream(q, m, img.smask_data, "DeviceGray", img.smask_bits, "FlateDecode");
        im.getDict().replaceKey("/SMask", mask);
    }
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
