/*
 * Builds small test pictures in memory and writes them as JPEG, PNG and TIFF through the usual
 * libraries. The quadrant builders fill a sample buffer in the layout the matching writer passes
 * on: plain bytes for JPEG, packed big-endian rows for PNG, packed host-order rows for TIFF. A
 * caller can set further fields between building and writing. The writers take sizes from the
 * struct's fields and index the buffer by them, so the two must agree.
 */
#include "support/picture_files.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>


namespace fixtures {

Raster quadrants(int w, int h, const std::vector<std::vector<uint8_t>>& colours) {
    Raster r;
    r.width = w;
    r.height = h;
    // The first colour sets the component count. All four must have that length, because each
    // pixel copies the whole colour and a longer one would run into the next pixel.
    r.components = int(colours[0].size());
    r.samples.resize(size_t(w) * h * r.components);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The index is 0 to 3 in reading order. With odd sizes the middle column and row go
            // right and down: for w = 5, columns 0 and 1 are left, 2 to 4 right.
            const auto& c = colours[size_t((y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0))];
            std::memcpy(&r.samples[(size_t(y) * w + x) * r.components], c.data(), c.size());
        }
    return r;
}

namespace {

// Packs sample i of `bits` bits into a row; a 16-bit one big-endian (as PNG
// stores it) or in the host's order (as libtiff takes it).
void put_sample(uint8_t* row, size_t i, int bits, unsigned v, bool host_order) {
    if (bits == 16) {
        const uint16_t s = uint16_t(v);
        if (host_order) {
            std::memcpy(row + 2 * i, &s, 2);
        } else {
            // High byte first: 0x1234 is stored as 12 34.
            row[2 * i] = uint8_t(s >> 8);
            row[2 * i + 1] = uint8_t(s);
        }
    } else if (bits == 8) {
        row[i] = uint8_t(v);
    } else {
        // Samples fill each byte from its high end. For bits = 2 and i = 5, bit is 10, so the
        // sample goes into byte 1 shifted left by 4. The OR needs a zeroed row and a value that
        // fits in `bits`.
        const size_t bit = i * size_t(bits);
        row[bit >> 3] |= uint8_t(v << (8 - bits - int(bit & 7)));
    }
}

// The rows of four quadrants' samples, each row packed to a whole byte.
std::vector<uint8_t> packed_quadrants(int w, int h, int bits, const std::vector<std::vector<unsigned>>& q,
                                      bool host_order) {
    const size_t spp = q[0].size();
    // Rounds up to whole bytes: 3 pixels of 3 samples at 4 bits are 36 bits, so 5 bytes.
    const size_t stride = (size_t(w) * spp * size_t(bits) + 7) / 8;
    std::vector<uint8_t> rows(stride * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto& s = q[size_t((y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0))];
            for (size_t k = 0; k < spp; ++k)
                put_sample(rows.data() + stride * size_t(y), size_t(x) * spp + k, bits, s[k], host_order);
        }
    return rows;
}

}  // namespace

PngImage png_quadrants(int w, int h, int type, int bits, const std::vector<std::vector<unsigned>>& q) {
    PngImage p;
    p.width = w;
    p.height = h;
    p.color_type = type;
    p.bits = bits;
    p.rows = packed_quadrants(w, h, bits, q, false);
    return p;
}

TiffPage tiff_quadrants(int w, int h, int photometric, int bits, const std::vector<std::vector<unsigned>>& q) {
    TiffPage p;
    p.width = w;
    p.height = h;
    p.photometric = photometric;
    p.bits = bits;
    // This count includes any alpha, but `extra` stays -1; the caller sets it to have the alpha
    // tagged.
    p.spp = int(q[0].size());
    p.samples = packed_quadrants(w, h, bits, q, true);
    return p;
}

bool write_jpeg(const QString& path, const Raster& r, const JpegOptions& o) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) return false;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // libjpeg's standard handler ends the program on a fatal error, so a false result here comes
    // only from opening or closing the file.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(r.width);
    c.image_height = JDIMENSION(r.height);
    c.input_components = r.components;
    c.in_color_space = r.components == 1 ? JCS_GRAYSCALE : r.components == 3 ? JCS_RGB : JCS_CMYK;
    // The defaults depend on in_color_space and overwrite the other settings, so this call stands
    // between the two.
    jpeg_set_defaults(&c);
    if (r.components == 4 && o.ycck) jpeg_set_colorspace(&c, JCS_YCCK);
    // Choosing YCCK turns the Adobe marker on, so the caller's choice is applied afterwards. The
    // samples themselves are never inverted.
    if (r.components == 4) c.write_Adobe_marker = o.adobe_marker ? TRUE : FALSE;
    if (o.density_unit >= 0) {
        // libjpeg writes no JFIF header for CMYK by default, and the density is stored in that
        // header.
        c.write_JFIF_header = TRUE;
        c.density_unit = UINT8(o.density_unit);
        c.X_density = UINT16(o.x_density);
        c.Y_density = UINT16(o.y_density);
    }
    jpeg_set_quality(&c, o.quality, TRUE);
    if (o.arithmetic) c.arith_code = TRUE;
    // The scan script depends on the colour space and component count, so both must be final by
    // now.
    if (o.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = size_t(r.width) * r.components;
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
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
    // libpng's default error handler jumps back here, from where the write ends with false. The
    // partly written file stays on disk.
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
    // An incomplete last triple is dropped: 7 bytes give two colours.
    for (size_t i = 0; i + 2 < p.palette.size(); i += 3) pal.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), int(pal.size()));
    png_color_16 key{};
    if (!p.trns.empty()) png_set_tRNS(png, info, p.trns.data(), int(p.trns.size()), nullptr);
    if (p.trns_gray >= 0) {
        // A colour key is a sample at the file's own depth, so for 4-bit grey it lies between 0
        // and 15.
        key.gray = png_uint_16(p.trns_gray);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (p.trns_rgb[0] >= 0) {
        key.red = png_uint_16(p.trns_rgb[0]);
        key.green = png_uint_16(p.trns_rgb[1]);
        key.blue = png_uint_16(p.trns_rgb[2]);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    if (p.phys_x >= 0) png_set_pHYs(png, info, png_uint_32(p.phys_x), png_uint_32(p.phys_y), p.phys_unit);
    // Palette, transparency and pHYs go out here, ahead of the image data, so they have to be set
    // above.
    png_write_info(png, info);
    // The row length comes from the buffer, so height must not be zero and the rows must be
    // equally long: 40 bytes over 8 rows give 5 each.
    const size_t stride = p.rows.size() / size_t(p.height);
    std::vector<png_bytep> rows(size_t(p.height));
    for (int y = 0; y < p.height; ++y) rows[size_t(y)] = const_cast<png_bytep>(&p.rows[size_t(y) * stride]);
    // All row pointers are passed at once because an interlaced image is written in several passes
    // over the rows.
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
        // The compression is set before the JPEG and predictor tags, which libtiff knows only once
        // their codec is chosen.
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(p.jpeg_ycbcr ? COMPRESSION_JPEG : p.compression));
        if (p.jpeg_ycbcr) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_YCBCR));
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
            // Lets libtiff take RGB samples and convert them to the YCbCr declared above.
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        }
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, uint16_t(p.sample_format));
        if (p.predictor > 0) TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(p.predictor));
        if (p.x_res > 0) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, p.x_res);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, p.y_res);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(p.res_unit));
        }
        if (p.orientation > 0) TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(p.orientation));
        // Only 2, 4 or 5 samples can include an extra one, as grey, RGB or CMYK plus alpha; with 3
        // samples `extra` is ignored.
        if (p.extra >= 0 && p.spp > 1 && (p.spp == 2 || p.spp == 4 || p.spp == 5)) {
            uint16_t type = uint16_t(p.extra);
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), &type);
        }
        if (!p.colormap.empty()) {
            // The map is three runs of equal length: 768 values give n = 256, with green from 256
            // and blue from 512. libtiff reads two to the power of `bits` values from each.
            const size_t n = p.colormap.size() / 3;
            TIFFSetField(t, TIFFTAG_COLORMAP, p.colormap.data(), p.colormap.data() + n, p.colormap.data() + 2 * n);
        }
        if (pages.size() > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        // Tiled and planar pages are copied sample by sample in whole bytes, so they need 8 bits
        // or more. Packed smaller samples go through the contiguous strip branch, which copies
        // entire rows.
        const int bytes_per_sample = p.bits >= 8 ? p.bits / 8 : 0;
        const size_t contig_row = (size_t(p.width) * p.spp * p.bits + 7) / 8;
        if (p.tiled) {
            const int ts = p.tile;
            TIFFSetField(t, TIFFTAG_TILEWIDTH, uint32_t(ts));
            TIFFSetField(t, TIFFTAG_TILELENGTH, uint32_t(ts));
            // TIFFTileSize works from the tags set so far, so the tile's size, depth and planar
            // layout must come first.
            std::vector<uint8_t> tile(size_t(TIFFTileSize(t)));
            const int planes = p.separate ? p.spp : 1;
            const int spp_in_tile = p.separate ? 1 : p.spp;
            for (int s = 0; s < planes; ++s)
                for (int ty = 0; ty < p.height; ty += ts)
                    for (int tx = 0; tx < p.width; tx += ts) {
                        // Edge tiles are full size, with zeros outside the picture: at width 20
                        // and tile 16, the second tile holds 4 columns of samples and 12 of
                        // padding.
                        std::fill(tile.begin(), tile.end(), 0);
                        for (int y = ty; y < std::min(ty + ts, p.height); ++y)
                            for (int x = tx; x < std::min(tx + ts, p.width); ++x)
                                for (int k = 0; k < spp_in_tile; ++k) {
                                    const int sample = p.separate ? s : k;
                                    // The tile holds one plane or all samples, while the source is
                                    // always interleaved. With 16-wide tiles of 3 one-byte
                                    // samples, sample 1 at column 2 of row 1 lands at (16 + 2) * 3
                                    // + 1 = 55.
                                    std::memcpy(&tile[((size_t(y - ty) * ts + (x - tx)) * spp_in_tile + k) * bytes_per_sample],
                                                &p.samples[((size_t(y) * p.width + x) * p.spp + sample) * bytes_per_sample],
                                                size_t(bytes_per_sample));
                                }
                        ok = ok && TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(s)) >= 0;
                    }
        } else {
            // JPEG strips hold whole blocks of rows.
            const bool jpeg = p.jpeg_ycbcr || p.compression == COMPRESSION_JPEG;
            // Sixteen rows cover two 8-row blocks, as chroma at half height needs. Otherwise 12
            // rows make strips of 5, 5 and 2.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(jpeg ? 16 : 5));
            if (p.separate) {
                std::vector<uint8_t> row(size_t(p.width) * bytes_per_sample);
                // Planes are written one after another, each with its rows in order.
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
                    // libtiff takes a writable buffer and may alter it while encoding, so it gets
                    // a copy of the row.
                    std::memcpy(row.data(), &p.samples[size_t(y) * contig_row], contig_row);
                    ok = ok && TIFFWriteScanline(t, row.data(), uint32_t(y), 0) >= 0;
                }
            }
        }
        // Ends this page's directory and starts a new one, which is why every tag is set again for
        // each page. After a failure `ok` stops further writes, but the file is still closed
        // below.
        ok = ok && TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    return ok;
}

}  // namespace fixtures
