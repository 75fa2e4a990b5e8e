#pragma once

// The photo resizer's engine, free of widgets: where the crop rectangle
// lies in a picture, the shape of the preview card, the touch-up brush, the
// colour tables, turning a picture, the size, content, format and name of
// an output picture, and the picture files of a folder.
//
// Lengths in pixels are 64-bit; all divisions are done in double precision
// and their results cut toward zero, as the window's rules state them.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

#include "photos/picture_file.h"

namespace photos {

// ---- Crop rectangle ---------------------------------------------------------------

// How the crop is fitted into the picture: across its full height, its full
// width, or (Auto) whichever side the target's proportions call for.
enum class Fit { Auto, Width, Height };

// A rectangle in pixels of the picture, origin at its top left, y downward.
// It may reach past the picture's edges when zoomed out.
struct Crop {
    qint64 left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Crop&, const Crop&) = default;
};

struct Framing {
    qint64 picture_width = 0, picture_height = 0;
    Fit fit = Fit::Auto;
    int zoom = 0;                   // percent, -100 to 300
    int hor = 0, ver = 0;           // offsets in pixels: hor moves the crop left, ver down
    int card_width = 0, card_height = 0;
    qint64 ow = 0, oh = 0;          // target width and height (only their ratio counts)
    int horc = 2, verc = 2;         // anchor row (1 top, 2 middle, 3 bottom) and column (1 left ... 3 right)
};

// The crop rectangle for a framing. nullopt when none can be worked out:
// zoom -100 (a zoom divisor of 0), a card side of 0 or an empty picture;
// the caller then keeps the rectangle it had.
std::optional<Crop> crop_rect(const Framing& f);

// The preview card's size for a target of ow x oh, inside 200 x 250: full
// width when ow / oh is above 0.8, full height otherwise. A side that the
// target gives no usable length (a size of 0 or below) is 0.
QSize card_size(qint64 ow, qint64 oh);

struct Pixel {
    qint64 x = 0, y = 0;
};

// The picture pixel under a point of the card, which shows the crop
// rectangle stretched over its whole area.
Pixel card_to_pixel(int x, int y, int card_width, int card_height, const Crop& crop);

// Where a crop rectangle lands when it is drawn stretched over an area:
// the part of it that lies in the picture (source, picture pixels) and the
// part of the area that this part covers (target). Empty when the crop and
// the picture do not overlap.
struct Placement {
    QRect source;
    QRect target;
    bool empty() const { return source.isEmpty() || target.isEmpty(); }
};
Placement place_crop(const Crop& crop, QSize picture, QSize area);

// The crop rectangle of the picture stretched over a new picture of the
// given size, on white where the crop reaches past the picture (smooth
// resampling). Null when the size is empty or cannot be allocated.
QImage stretched_crop(const QImage& picture, const Crop& crop, QSize size);

// ---- Touch-up brush ------------------------------------------------------------------

// Paints the disc of radius r around (x, y) in the colour: for each column
// offset i from -r to r, the rows j with |j| <= sqrt(r*r - i*i) cut toward
// zero. A radius of 0 or below paints the pixel alone. Pixels outside the
// picture are left out. Returns the number of pixels painted.
qint64 paint_disc(QImage& picture, qint64 x, qint64 y, qint64 r, QRgb colour);

// The number of pixels of a disc of radius r, wherever it lies.
qint64 disc_size(qint64 r);

// ---- Colour tables ----------------------------------------------------------------------

using Table = std::array<uchar, 256>;

// i + offset, limited to 0 to 255: brightness and the channel offsets.
Table offset_table(int offset);
// Contrast K (-255 to 255): F = 259 (K + 255) / (255 (259 - K)),
// F (i - 128) + 128 cut toward zero and limited to 0 to 255.
Table contrast_table(int k);
// 255 - i.
Table invert_table();
bool is_identity(const Table& t);

// Makes `into` the picture with every pixel's red, green and blue looked up
// in their tables. An unshared picture of the same size in `into` is written
// over (a slider drag maps into the same memory step after step); otherwise
// a new one is made. Large pictures are mapped in bands on several threads.
// False when no picture could be made (into is then empty).
bool apply_tables(const QImage& picture, QImage& into, const Table& red, const Table& green, const Table& blue);

// ---- Turning -----------------------------------------------------------------------------

// The picture turned about its centre by the angle in degrees (positive is
// clockwise as seen on screen) into a new picture whose width is the
// picture's height and whose height is its width, whatever the angle; what
// the turned picture does not cover is white. Quarter turns move pixels
// exactly; other angles are resampled smoothly.
QImage turned(const QImage& picture, double degrees);

// ---- Output pictures ----------------------------------------------------------------------

// The output's pixel size for a print size in millimetres at a resolution
// in dots per inch: (mm / 25.4) x resolution, cut toward zero. nullopt
// when a side is below 1 pixel or the picture would have more than
// max_pixels.
std::optional<QSize> output_size(double width_mm, double height_mm, qint64 resolution);

// The text of an output size refused by output_size.
QString output_size_refused(double width_mm, double height_mm, qint64 resolution);

// The output picture: the crop stretched over the size, carrying the
// resolution (dots per inch) for the encoder.
QImage output_picture(const QImage& picture, const Crop& crop, QSize size, qint64 resolution);

// The output format for a segment of the type choice (0 "ORG", 1 "JPEG",
// 2 "PNG", anything else none): ORG follows the picture's extension ("jpg",
// "jpeg" and "tif" give JPEG; every other, "png" and "tiff" included, PNG).
Format output_format(int segment, const QString& photoname);

// The output file's name: the picture's name up to its last "." (the whole
// name without one) followed by ".jpg" or ".png".
QString output_name(const QString& photoname, Format format);

// True for a name that names a file inside a folder: not empty, not "." or
// "..", and without a path separator.
bool plain_file_name(const QString& name);

// ---- Folders ---------------------------------------------------------------------------------

// A picture file of a home folder: a JPEG (.jfif, .jpe, .jpeg, .jpg), PNG
// or TIFF (.tif, .tiff) name, letter case ignored.
bool is_picture_file(const QString& name);

// The picture files directly inside the folder, in the order the file
// system lists them (no sorting, no subfolders). yield runs after every
// item looked at.
QStringList list_pictures(const QString& folder, const std::function<void()>& yield = {});

// A folder's name, " on " and the name of the folder that holds it
// ("Edited Pictures on Photos"); a folder in no other folder shows its path.
QString folder_text(const QString& folder);

}  // namespace photos
