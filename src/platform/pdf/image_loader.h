#pragma once

// Reading picture files (JPEG, PNG, TIFF, chosen by content) into what an
// image XObject needs. The engine turns a LoadedImage into streams.

#include <QByteArray>
#include <QString>
#include <optional>

namespace pdf {

struct LoadedImage {
    int width = 0, height = 0;
    int bits = 8;                     // BitsPerComponent: 1, 2, 4, 8 or 16 (big-endian)
    // "DeviceGray", "DeviceRGB", "DeviceCMYK", or "Indexed" (with palette).
    QByteArray color_space;
    QByteArray indexed_base;          // base space of an Indexed image ("DeviceRGB")
    int indexed_hival = 0;
    QByteArray palette;               // lookup bytes of an Indexed image, 3 per entry
    QByteArray filter;                // "DCTDecode" or "FlateDecode"
    // Already encoded with filter: a JPEG file's own bytes (DCTDecode), or
    // rows of samples, top row first, each row padded to a whole byte.
    QByteArray data;
    bool invert_cmyk = false;         // Adobe CMYK/YCCK JPEG: /Decode [1 0 1 0 1 0 1 0]
    // Alpha channel as a soft mask (DeviceGray, Flate-encoded, width x
    // height like the picture), if any.
    bool has_smask = false;
    int smask_bits = 8;
    QByteArray smask_data;
};

// Loads page `index` (1-based; only TIFF has more than one) of the picture.
// nullopt when the file is missing, not a JPEG/PNG/TIFF, damaged, or the
// index is past the end; *error then says why.
std::optional<LoadedImage> load_image(const QString& file, int index, QString* error = nullptr);

}  // namespace pdf
