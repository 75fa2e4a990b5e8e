// The photo resizer's engine without widgets: the crop rectangle, the card's
// shape and its point-to-pixel mapping, the brush, the colour tables,
// turning, output size, content, format and name, and the picture files of
// a folder.

#include "photos/photo_engine.h"

#include "photos/photo_pictures.h"
#include "support/picture_files.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <tiffio.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace photos {
// GoogleTest looks a printer up through the argument's namespace, so it has to live in photos.
// With it a failed comparison of two crops shows their four numbers.
void PrintTo(const Crop& c, std::ostream* os);
}

using photos::Crop;
using photos::Fit;
using photos::Format;
using photos::Framing;

namespace {

// The card of 200 x 250 and the target of 20 x 25 share one shape, so a test names only what it
// varies. The card is not derived from the target here: a test that changes ow or oh sets the
// card's sides itself. horc and verc count columns and rows from 1 to 3, 2 being the middle.
Framing framing(qint64 w, qint64 h, Fit fit = Fit::Auto, int zoom = 0, int horc = 2, int verc = 2, int hor = 0,
                int ver = 0) {
    Framing f;
    f.picture_width = w;
    f.picture_height = h;
    f.fit = fit;
    f.zoom = zoom;
    f.hor = hor;
    f.ver = ver;
    f.card_width = 200;
    f.card_height = 250;
    f.ow = 20;
    f.oh = 25;
    f.horc = horc;
    f.verc = verc;
    return f;
}

struct CropCase {
    const char* what;
    Framing f;
    Crop expected;
};

}  // namespace

namespace photos {
void PrintTo(const Crop& c, std::ostream* os) {
    *os << "(" << c.left << ", " << c.top << ", " << c.width << ", " << c.height << ")";
}
}  // namespace photos

// Fitted to the height, the crop is H high and H * card_width / card_height wide; fitted to the
// width, the other way round; both sides are then multiplied by 100 / (100 + zoom). For 4000 x
// 3000 that is 3000 * 200 / 250 = 2400 wide, centred at (4000 - 2400) / 2 = 800. Zoom 100 halves
// it to 1200 x 1500.
TEST(PhotoCrop, RectanglesOfTheFramingRules) {
    Framing landscape_card = framing(3000, 2000, Fit::Height);
    landscape_card.card_width = 100;  // a crop 1000 wide, as high as the picture
    landscape_card.card_height = 200;
    // Changes a copy, so each call starts from the same framing. The crop leaves 3000 - 1000 =
    // 2000 columns of room, and horc 1, 2 and 3 put the left edge at 0, 1000 and 2000.
    const auto anchored = [&](int horc, int verc) {
        Framing f = landscape_card;
        f.horc = horc;
        f.verc = verc;
        return f;
    };
    // A target of 3 to 2 on a picture of 4 to 3 makes Auto take the full width. The height follows
    // the card's whole pixels, 4000 * 133 / 200 = 2660; the exact ratio would give 2666.
    Framing wide_target = framing(4000, 3000);
    wide_target.ow = 150;
    wide_target.oh = 100;
    wide_target.card_height = 133;
    Framing odd = framing(1001, 1000, Fit::Width);
    odd.card_width = 100;
    odd.card_height = 100;
    odd.zoom = 100;  // 500 wide
    Framing equal_ratio = framing(2000, 2500);  // oh / ow equals H / W

    // hor is subtracted from the left edge (800 - 300 = 500), ver is added to the top (750 + 100 =
    // 850). The result is held between 0 and the picture's side minus the crop's, so hor -5000
    // stops at 4000 - 2400 = 1600. A crop larger than the picture has no such room: its left edge
    // goes to 0, but its top to H minus its height, 3000 - 5000 = -2000.
    const CropCase cases[] = {
        {"4000 x 3000, zoom 0", framing(4000, 3000), {800, 0, 2400, 3000}},
        {"4000 x 3000, zoom 100", framing(4000, 3000, Fit::Auto, 100), {1400, 750, 1200, 1500}},
        {"zoom 300 quarters the rectangle", framing(4000, 3000, Fit::Auto, 300), {1700, 1125, 600, 750}},
        {"tl", anchored(1, 1), {0, 0, 1000, 2000}},
        {"tc", anchored(1, 2), {1000, 0, 1000, 2000}},
        {"tr", anchored(1, 3), {2000, 0, 1000, 2000}},
        {"bottom row: the top edge stays 0 for a full-height crop", anchored(3, 3), {2000, 0, 1000, 2000}},
        {"1001 wide, 500 wide crop, centred: 250.5 cut to 250", odd, {250, 250, 500, 500}},
        {"a relatively wider target fits the width", wide_target, {0, 170, 4000, 2660}},
        {"Auto with equal ratios fits the height", equal_ratio, {0, 0, 2000, 2500}},
        {"a taller rectangle ends at the bottom edge", framing(4000, 3000, Fit::Width), {0, -2000, 4000, 5000}},
        {"hor moves the rectangle left", framing(4000, 3000, Fit::Auto, 0, 2, 2, 300), {500, 0, 2400, 3000}},
        {"an offset beyond the room is absorbed", framing(4000, 3000, Fit::Auto, 0, 2, 2, -5000), {1600, 0, 2400, 3000}},
        {"left column, positive hor clamps to 0", framing(4000, 3000, Fit::Auto, 0, 2, 1, 100), {0, 0, 2400, 3000}},
        {"right column, negative hor clamps right", framing(4000, 3000, Fit::Auto, 0, 2, 3, -100), {1600, 0, 2400, 3000}},
        {"top row, negative ver clamps to 0", framing(4000, 3000, Fit::Auto, 100, 1, 2, 0, -100), {1400, 0, 1200, 1500}},
        {"bottom row, positive ver clamps", framing(4000, 3000, Fit::Auto, 100, 3, 2, 0, 100), {1400, 1500, 1200, 1500}},
        {"ver moves the rectangle down", framing(4000, 3000, Fit::Auto, 100, 2, 2, 0, 100), {1400, 850, 1200, 1500}},
        {"zoom -50 fitted to the height: twice as high, top at -H", framing(4000, 3000, Fit::Height, -50), {0, -3000, 4800, 6000}},
        {"zoom -50 fitted to the width: twice as wide, left at 0", framing(4000, 3000, Fit::Width, -50), {0, -7000, 8000, 10000}},
    };
    for (const CropCase& c : cases) {
        // An empty optional must not be dereferenced, so the test ends at the first case without a
        // rectangle.
        const std::optional<Crop> got = photos::crop_rect(c.f);
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(*got, c.expected) << c.what;
    }
}

// The optional is empty where the rule has no result: at zoom -100 the factor 100 / (100 + zoom)
// would divide by zero, and a card side or a picture of 0 gives no proportions. At -99 both sides
// are 100 times as large, 240000 x 300000.
TEST(PhotoCrop, NoRectangleAtZoomMinus100OrAnEmptyCard) {
    EXPECT_FALSE(photos::crop_rect(framing(4000, 3000, Fit::Auto, -100)));
    Framing flat = framing(4000, 3000);
    flat.card_height = 0;
    EXPECT_FALSE(photos::crop_rect(flat));
    flat = framing(4000, 3000);
    flat.card_width = 0;
    EXPECT_FALSE(photos::crop_rect(flat));
    EXPECT_FALSE(photos::crop_rect(framing(0, 0)));
    // Zoom -99 still gives a (huge) rectangle.
    EXPECT_TRUE(photos::crop_rect(framing(4000, 3000, Fit::Auto, -99)));
}

// The card is the largest one of the target's shape inside 200 x 250, fractions cut: 100 x 150
// gives 250 * 100 / 150 = 166 wide. A target side of 0 or less, or a very thin target (250 /
// 100000), leaves a card side of 0, which crop_rect refuses.
TEST(PhotoCrop, CardSizeFollowsTheTargetProportions) {
    const struct {
        qint64 ow, oh;
        QSize card;
    } cases[] = {{20, 25, {200, 250}},  {100, 150, {166, 250}}, {150, 100, {200, 133}}, {25, 30, {200, 240}},
                 {210, 297, {176, 250}}, {20, 0, {200, 0}},      {0, 25, {0, 250}},      {0, 0, {0, 250}},
                 {-20, 25, {0, 250}},    {1, 100000, {0, 250}}};
    for (const auto& c : cases) EXPECT_EQ(photos::card_size(c.ow, c.oh), c.card) << c.ow << " x " << c.oh;
}

TEST(PhotoCrop, CardPointsMapIntoTheCrop) {
    // The left edge of 100 keeps the shift apart from the scaling: a mapping that forgot to add it
    // would give 0 for the first point.
    const Crop crop{100, 0, 400, 500};
    // A card 200 wide: x 0, 50 and 199 give columns 100, 200 and 498.
    EXPECT_EQ(photos::card_to_pixel(0, 0, 200, 250, crop).x, 100);
    EXPECT_EQ(photos::card_to_pixel(50, 0, 200, 250, crop).x, 200);
    EXPECT_EQ(photos::card_to_pixel(199, 0, 200, 250, crop).x, 498);
    // Rows scale the same way: 0 + 125 * 500 / 250 = 250.
    EXPECT_EQ(photos::card_to_pixel(100, 125, 200, 250, crop).y, 250);
}

// A disc holds the pixels with dx * dx + dy * dy <= r * r: for r = 2, rows of 1, 3, 5, 3 and 1
// make 13. A radius of 0 or less still paints the centre pixel.
TEST(PhotoBrush, DiscSizes) {
    const struct {
        qint64 r, pixels;
    } cases[] = {{-3, 1}, {0, 1}, {1, 5}, {2, 13}, {3, 29}, {5, 81}, {10, 317}};
    for (const auto& c : cases) {
        EXPECT_EQ(photos::disc_size(c.r), c.pixels) << c.r;
        // With the centre at 20 the largest disc spans 10 to 30, so nothing is cut off and
        // paint_disc has to agree with disc_size.
        QImage img(41, 41, QImage::Format_RGB32);
        img.fill(Qt::black);
        EXPECT_EQ(photos::paint_disc(img, 20, 20, c.r, qRgb(255, 255, 255)), c.pixels) << c.r;
        // Counted in the picture itself, as the returned number alone does not show that the
        // pixels were written.
        int white = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 41; ++x) white += img.pixel(x, y) == qRgb(255, 255, 255);
        EXPECT_EQ(white, c.pixels) << c.r;
    }
}

TEST(PhotoBrush, DiscAtTheEdgePaintsOnlyInside) {
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::black);
    // A disc of radius 2 at the corner: the quarter inside, 6 pixels.
    EXPECT_EQ(photos::paint_disc(img, 0, 0, 2, qRgb(1, 2, 3)), 6);
    EXPECT_EQ(img.pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(img.pixel(2, 0), qRgb(1, 2, 3));
    // Inside the disc's bounding square, but 2 * 2 + 2 * 2 = 8 exceeds the squared radius of 4.
    EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 0));
    // Outside the picture altogether, and a radius far larger than it.
    EXPECT_EQ(photos::paint_disc(img, -50, -50, 3, qRgb(1, 2, 3)), 0);
    // This radius squared is 10^18, which needs 64-bit arithmetic; the result is the whole
    // picture, 20 * 20 pixels.
    EXPECT_EQ(photos::paint_disc(img, 10, 10, 1000000000, qRgb(9, 9, 9)), 400);
}

// Offsets are added and clamped, so 200 + 100 stops at 255. Contrast scales the distance from 128:
// 128 itself stays put, -255 shrinks every distance to 0, and +255 drives the neighbours 127 and
// 129 to the two ends.
TEST(PhotoTables, TheFourTables) {
    const photos::Table up = photos::offset_table(255), down = photos::offset_table(-255), none = photos::offset_table(0);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(up[i], 255);
        EXPECT_EQ(down[i], 0);
    }
    EXPECT_TRUE(photos::is_identity(none));
    EXPECT_EQ(photos::offset_table(100)[200], 255);
    EXPECT_EQ(photos::offset_table(100)[100], 200);
    EXPECT_TRUE(photos::is_identity(photos::contrast_table(0)));
    const photos::Table flat = photos::contrast_table(-255);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(flat[i], 128);
    const photos::Table steep = photos::contrast_table(255);
    EXPECT_EQ(steep[0], 0);
    EXPECT_EQ(steep[127], 0);
    EXPECT_EQ(steep[128], 128);
    EXPECT_EQ(steep[129], 255);
    EXPECT_EQ(steep[255], 255);
    const photos::Table inv = photos::invert_table();
    EXPECT_EQ(inv[0], 255);
    EXPECT_EQ(inv[200], 55);
}

// The tables go to red, green and blue in that order, and three different ones expose a swap: (10,
// 100, 250) becomes 10 + 100, 100 + 0 and 255 - 250.
TEST(PhotoTables, AppliedPerChannel) {
    QImage img(2, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 100, 250));
    img.setPixel(1, 0, qRgb(200, 0, 5));
    QImage out;
    ASSERT_TRUE(photos::apply_tables(img, out, photos::offset_table(100), photos::offset_table(0), photos::invert_table()));
    EXPECT_EQ(out.pixel(0, 0), qRgb(110, 100, 5));
    EXPECT_EQ(out.pixel(1, 0), qRgb(255, 0, 250));
    EXPECT_EQ(img.pixel(0, 0), qRgb(10, 100, 250));  // the source stays as it was
    // A picture large enough to be mapped in bands: every row is mapped.
    QImage big(1500, 1000, QImage::Format_RGB32);
    big.fill(qRgb(1, 2, 3));
    QImage inverted;
    ASSERT_TRUE(photos::apply_tables(big, inverted, photos::invert_table(), photos::invert_table(), photos::invert_table()));
    // Rows at both ends, at a third and on both sides of the middle, where bands may meet or a
    // leftover row could be missed.
    for (int y : {0, 1, 333, 499, 500, 998, 999})
        for (int x : {0, 1499}) EXPECT_EQ(inverted.pixel(x, y), qRgb(254, 253, 252)) << y;
    // Mapping again writes into the same memory; a shared picture is not
    // written over.
    const uchar* memory = inverted.constBits();
    ASSERT_TRUE(photos::apply_tables(big, inverted, photos::offset_table(1), photos::offset_table(1), photos::offset_table(1)));
    EXPECT_EQ(inverted.constBits(), memory);
    EXPECT_EQ(inverted.pixel(7, 7), qRgb(2, 3, 4));
    // A QImage copy shares its pixels until one side is written, so the next call has to give
    // inverted other memory or kept would change with it.
    const QImage kept = inverted;
    ASSERT_TRUE(photos::apply_tables(big, inverted, photos::invert_table(), photos::invert_table(), photos::invert_table()));
    EXPECT_EQ(kept.pixel(7, 7), qRgb(2, 3, 4));
    EXPECT_EQ(inverted.pixel(7, 7), qRgb(254, 253, 252));
}

// Positive angles turn clockwise: pixel (x, y) of the 300 x 200 picture goes to (199 - y, x), so
// (0, 0) lands on (199, 0) and (299, 0) on (199, 299). The comparisons are exact because a quarter
// turn needs no resampling.
TEST(PhotoTurn, QuarterTurnsMovePixelsExactly) {
    const QImage pic = phototest::quarters(300, 200);
    const QImage cw = photos::turned(pic, 90);
    ASSERT_EQ(cw.size(), QSize(200, 300));
    // The top-left corner (red) is now at the top right.
    EXPECT_EQ(cw.pixel(199, 0), phototest::top_left.rgb());
    EXPECT_EQ(cw.pixel(0, 0), phototest::bottom_left.rgb());
    EXPECT_EQ(cw.pixel(199, 299), phototest::top_right.rgb());
    const QImage ccw = photos::turned(pic, -90);
    EXPECT_EQ(ccw.pixel(0, 299), phototest::top_left.rgb());  // now at the bottom left
    // Angles a full turn apart have to give identical pixels.
    EXPECT_EQ(photos::turned(pic, 270), ccw);
    EXPECT_EQ(photos::turned(pic, -270), cw);
    // No corner of a quarter turn is left uncovered.
    for (QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 299), QPoint(199, 299)})
        EXPECT_NE(cw.pixel(p), qRgb(255, 255, 255));
    // An odd side: the sizes trade places.
    EXPECT_EQ(photos::turned(phototest::quarters(1001, 600), 90).size(), QSize(600, 1001));
}

// The result is height x width at these angles too, with the picture centred on it. At angle 0
// that shifts x by -50 and y by +50: (10, 60) shows source pixel (60, 10), in the red quarter, and
// 50 columns are lost on each side.
TEST(PhotoTurn, NoTurnAndHalfTurnsStillSwapTheSides) {
    const QImage pic = phototest::quarters(300, 200);
    const QImage none = photos::turned(pic, 0);
    ASSERT_EQ(none.size(), QSize(200, 300));
    // The middle 200 columns, with white bands of 50 rows above and below.
    EXPECT_EQ(none.pixel(100, 10), qRgb(255, 255, 255));
    EXPECT_EQ(none.pixel(100, 290), qRgb(255, 255, 255));
    EXPECT_EQ(none.pixel(10, 60), phototest::top_left.rgb());
    EXPECT_EQ(none.pixel(190, 240), phototest::bottom_right.rgb());
    const QImage half = photos::turned(pic, 180);
    EXPECT_EQ(half.pixel(10, 60), phototest::bottom_right.rgb());
    // With equal sides the swap has no effect and nothing is cut, so a half turn just exchanges
    // opposite corners.
    const QImage square = phototest::quarters(100, 100);
    const QImage upside = photos::turned(square, 180);
    EXPECT_EQ(upside.pixel(0, 0), phototest::bottom_right.rgb());
    EXPECT_EQ(upside.pixel(99, 99), phototest::top_left.rgb());
    // Another angle is resampled and leaves white corners.
    const QImage slant = photos::turned(square, 45);
    EXPECT_EQ(slant.size(), QSize(100, 100));
    // The corner is about 70 pixels from the centre, while the slanted square reaches only 50 in
    // that direction.
    EXPECT_EQ(slant.pixel(0, 0), qRgb(255, 255, 255));
}

// Pixels are mm * dpi / 25.4 with the fraction cut: 20 * 72 / 25.4 = 56.69 gives 56. 50.8 mm is
// exactly two inches and must not slip to 599 through a floating point error.
TEST(PhotoOutput, SizeFromMillimetresAndResolution) {
    EXPECT_EQ(photos::output_size(20, 25, 300), QSize(236, 295));
    EXPECT_EQ(photos::output_size(20, 25, 72), QSize(56, 70));
    EXPECT_EQ(photos::output_size(50.8, 50.8, 300), QSize(600, 600));
    EXPECT_EQ(photos::output_size(1, 1, 70000), QSize(2755, 2755));
    // Below one pixel, above the limit, and numbers that are no size.
    EXPECT_FALSE(photos::output_size(20, 25, 0));
    // 0.05 * 300 / 25.4 is 0.59, which would be cut to 0.
    EXPECT_FALSE(photos::output_size(0.05, 25, 300));
    EXPECT_FALSE(photos::output_size(-20, 25, 300));
    EXPECT_FALSE(photos::output_size(2000, 2000, 10000));
    // Converting a double this large to an integer is undefined in C++, so the limit has to be
    // checked before the conversion.
    EXPECT_FALSE(photos::output_size(1e300, 1e300, 300));
    // Ordered comparisons with NaN are false, so a check of the form "value < 1" would let it
    // through.
    EXPECT_FALSE(photos::output_size(std::nan(""), 25, 300));
}

TEST(PhotoOutput, CropStretchedOverTheOutput) {
    const QImage pic = phototest::quarters(400, 300);
    // The left half's top quarter stretched: all red.
    QImage out = photos::output_picture(pic, Crop{0, 0, 200, 150}, QSize(50, 40), 300);
    ASSERT_EQ(out.size(), QSize(50, 40));
    // 300 / 0.0254 = 11811.02, held by QImage as whole dots per metre.
    EXPECT_EQ(out.dotsPerMeterX(), 11811);
    // Exact even at (49, 39), which borders the other quarters: the scaling must not blend in
    // colours from outside the crop.
    for (QPoint p : {QPoint(0, 0), QPoint(49, 39), QPoint(25, 20)}) EXPECT_EQ(out.pixel(p), phototest::top_left.rgb());
    // A crop reaching past the picture: the part outside is white.
    out = photos::output_picture(pic, Crop{-400, 0, 800, 300}, QSize(80, 30), 300);
    // Each output pixel covers 10 x 10 source pixels: x = 10 falls at -400 + 100 = -300, outside
    // the picture, while (45, 5) falls at (50, 50), in the red quarter, and (78, 28) at (380,
    // 280), in the yellow one.
    EXPECT_EQ(out.pixel(10, 15), qRgb(255, 255, 255));
    EXPECT_LE(phototest::distance(out.pixel(45, 5), phototest::top_left), 2);
    EXPECT_LE(phototest::distance(out.pixel(78, 28), phototest::bottom_right), 2);
    // A crop wholly outside: all white.
    out = photos::output_picture(pic, Crop{1000, 0, 100, 100}, QSize(10, 10), 300);
    EXPECT_EQ(out.pixel(5, 5), qRgb(255, 255, 255));
}

// Segment 1 forces JPEG and 2 PNG; -1 and 3 give PNG even for a .jpg. Segment 0 goes by the name:
// .jpg and .jpeg in either case and .tif lead to JPEG, while .tiff, .jfif and a name without a
// suffix lead to PNG.
TEST(PhotoOutput, FormatAndName) {
    const struct {
        int segment;
        const char* name;
        Format format;
        const char* output;
    } cases[] = {
        {0, "photo.JPEG", Format::Jpeg, "photo.jpg"}, {0, "scan.tif", Format::Jpeg, "scan.jpg"},
        {0, "scan.tiff", Format::Png, "scan.png"},    {0, "raw", Format::Png, "raw.png"},
        {0, "a.b.jpg", Format::Jpeg, "a.b.jpg"},      {0, "IMG_0042.JPG", Format::Jpeg, "IMG_0042.jpg"},
        {0, "pic.png", Format::Png, "pic.png"},       {0, "pic.jfif", Format::Png, "pic.png"},
        {1, "a.png", Format::Jpeg, "a.jpg"},          {2, "a.jpg", Format::Png, "a.png"},
        {-1, "a.jpg", Format::Png, "a.png"},          {3, "a.jpg", Format::Png, "a.png"},
    };
    for (const auto& c : cases) {
        const Format f = photos::output_format(c.segment, QString::fromLatin1(c.name));
        EXPECT_EQ(f, c.format) << c.name << " " << c.segment;
        // Only the last suffix is replaced, so a.b.jpg keeps its first dot; a name without a
        // suffix gets one appended.
        EXPECT_EQ(photos::output_name(QString::fromLatin1(c.name), f), QString::fromLatin1(c.output)) << c.name;
    }
}

// A plain name cannot leave its folder: separators of either kind, the empty name and the two dot
// entries are refused, while dots within a name are allowed.
TEST(PhotoOutput, PlainFileNames) {
    for (const char* good : {"index.txt", "index", "list of pictures", "a..b"}) EXPECT_TRUE(photos::plain_file_name(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", ".", "..", "a/b", "../index.txt", "/tmp/index", "a\\b"})
        EXPECT_FALSE(photos::plain_file_name(QString::fromLatin1(bad))) << bad;
}

TEST(PhotoFolders, PictureFilesAndFolderTexts) {
    testsupport::TempHome home;
    QDir dir(home.path());
    // A folder with a picture's suffix, which must not be listed.
    ASSERT_TRUE(dir.mkpath(QStringLiteral("Photos/sub.jpg")));
    const QString folder = home.file(QStringLiteral("Photos"));
    // The content is no picture, so the choice has to be made by suffix, whatever its case
    // (b.PNG).
    for (const char* name : {"a.jpg", "b.PNG", "c.tif", "d.gif", "notes.txt", "e.jfx", "f.tiff", "g.jpeg", "h.jpe", "i.jfif"})
        ASSERT_TRUE(testsupport::write_file(folder + QLatin1Char('/') + QLatin1String(name), "x"));
    int yields = 0;
    QStringList names;
    for (const QString& p : photos::list_pictures(folder, [&] { ++yields; })) names << QFileInfo(p).fileName();
    // Sorted here, so the check does not depend on the order of the listing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.PNG", "c.tif", "f.tiff", "g.jpeg", "h.jpe", "i.jfif"}));
    // One call for each file met, the three rejected ones included; the subfolder does not count.
    EXPECT_EQ(yields, 10);
    EXPECT_EQ(photos::folder_text(folder + QStringLiteral("/Edited Pictures")), QStringLiteral("Edited Pictures on Photos"));
    EXPECT_EQ(photos::folder_text(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(photos::folder_text(QStringLiteral("/media")), QStringLiteral("media on /"));
}

// ---- Picture files ----------------------------------------------------------------

TEST(PhotoFiles, JpegDensityIsWrittenByTheEncoder) {
    testsupport::TempHome home;
    const QImage pic = phototest::quarters(60, 40);
    // The bytes are two big-endian 16-bit numbers, 300 being 0x012c. Only the low 16 bits of a
    // resolution survive: 70000 - 65536 = 4464, or 0x1170.
    const struct {
        qint64 r;
        const char* bytes;
        const char* exif;
    } cases[] = {{300, "\x01\x2c\x01\x2c", "inches 300 300"},
                 {299, "\x01\x2b\x01\x2b", "inches 299 299"},
                 {72, "\x00\x48\x00\x48", "inches 72 72"},
                 {70000, "\x11\x70\x11\x70", "inches 4464 4464"}};
    for (const auto& c : cases) {
        const QString file = home.file(QStringLiteral("out%1.jpg").arg(c.r));
        QString error;
        ASSERT_TRUE(photos::write_picture(photos::output_picture(pic, Crop{0, 0, 60, 40}, QSize(30, 20), c.r), file,
                                          Format::Jpeg, &error))
            << error.toStdString();
        const QByteArray b = phototest::bytes(file);
        // The SOI marker, the APP0 marker and a segment of 16 bytes make 20, so the fixed offsets
        // below are in range.
        ASSERT_GE(b.size(), 20);
        // SOI, then the JFIF APP0 segment, density unit 1 (dots per inch).
        EXPECT_EQ(b.left(4), QByteArray("\xff\xd8\xff\xe0", 4));
        EXPECT_EQ(b.mid(6, 5), QByteArray("JFIF\0", 5));
        EXPECT_EQ(b.at(13), 1);
        // The length of 4 is passed because a byte can be 0, as in 72, and would otherwise end the
        // text.
        EXPECT_EQ(b.mid(14, 4), QByteArray(c.bytes, 4)) << c.r;
        // Checks the same field through an outside program; where exiftool cannot run the text is
        // empty and this fails.
        EXPECT_EQ(phototest::jfif_density(file), QString::fromLatin1(c.exif));
    }
}

TEST(PhotoFiles, ReadsJpegPngTiffAndCmyk) {
    testsupport::TempHome home;
    const QImage pic = phototest::quarters(64, 48);
    for (const char* format : {"jpeg", "png", "tiff"}) {
        const QString file = home.file(QStringLiteral("p.") + QLatin1String(format));
        ASSERT_TRUE(phototest::save(pic, file, format, 300)) << format;
        const photos::ReadResult r = photos::read_picture(file);
        ASSERT_FALSE(r.picture.isNull()) << format << " " << r.error.toStdString();
        EXPECT_EQ(r.picture.size(), QSize(64, 48));
        EXPECT_EQ(r.picture.format(), QImage::Format_RGB32);
        EXPECT_EQ(photos::horizontal_dpi(r.picture), 300) << format;
        // JPEG is lossy, hence the tolerance; both points lie well inside their 32 x 24 quarters,
        // away from the seams.
        EXPECT_LE(phototest::distance(r.picture.pixel(10, 10), phototest::top_left), 8) << format;
        EXPECT_LE(phototest::distance(r.picture.pixel(50, 40), phototest::bottom_right), 8) << format;
    }
    // A PNG read under a JPEG name, by its content.
    ASSERT_TRUE(phototest::save(pic, home.file(QStringLiteral("png named.jpg")), "png"));
    EXPECT_FALSE(photos::read_picture(home.file(QStringLiteral("png named.jpg"))).picture.isNull());
    // A transparent PNG lies on white.
    QImage clear(8, 8, QImage::Format_ARGB32);
    // Qt::transparent is black with alpha 0, so merely dropping the alpha would give black.
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(home.file(QStringLiteral("clear.png"))));
    EXPECT_EQ(photos::read_picture(home.file(QStringLiteral("clear.png"))).picture.pixel(3, 3), qRgb(255, 255, 255));
    // Photoshop's CMYK: 100 % cyan.
    ASSERT_TRUE(phototest::save_cmyk_jpeg(home.file(QStringLiteral("cmyk.jpg")), 16, 16, 100, 0, 0, 0));
    const photos::ReadResult cmyk = photos::read_picture(home.file(QStringLiteral("cmyk.jpg")));
    ASSERT_FALSE(cmyk.picture.isNull()) << cmyk.error.toStdString();
    // Cyan ink absorbs red only. Reading the stored inks without undoing their inversion would
    // give black instead.
    EXPECT_LE(phototest::distance(cmyk.picture.pixel(8, 8), QColor(0, 255, 255)), 4);
}

TEST(PhotoFiles, PicturesWithoutAResolutionRead72DotsPerInch) {
    // A file that stores no resolution reads at 72 dots per inch whatever
    // the screen (as the Image field reads it); a stored one, 96 or 300 dots
    // per inch among them, as stored.
    testsupport::TempHome home;
    const QImage pic = phototest::quarters(32, 24);
    const auto saved = [&](const char* name, const char* format, int dpi) {
        const QString file = home.file(QLatin1String(name));
        // ASSERT_TRUE returns without a value, which a lambda returning bytes cannot do.
        EXPECT_TRUE(phototest::save(pic, file, format, dpi)) << name;
        return phototest::bytes(file);
    };
    // JFIF with the density unit 0 (an aspect ratio only).
    QByteArray jpeg = saved("aspect.jpg", "jpeg", 300);
    // Byte 13 is the density unit only if the JFIF segment comes first, so that is confirmed
    // before the byte is changed.
    ASSERT_EQ(jpeg.mid(6, 5), QByteArray("JFIF\0", 5));
    jpeg[13] = 0;
    ASSERT_TRUE(testsupport::write_file(home.file(QStringLiteral("aspect.jpg")), jpeg));
    // A PNG without its pHYs chunk (4 bytes of length before the type, 9 of
    // data and 4 of checksum after it), and one whose pHYs has no unit.
    const QByteArray png = saved("dpi.png", "png", 300);
    const qsizetype phys = png.indexOf("pHYs");
    // Also catches -1, the answer for a missing chunk, before phys - 4 is used as a position.
    ASSERT_GT(phys, 4);
    ASSERT_TRUE(testsupport::write_file(home.file(QStringLiteral("bare.png")), QByteArray(png).remove(phys - 4, 21)));
    QByteArray no_unit = png;
    // The type is followed by two 4-byte densities, so the unit is the ninth data byte.
    no_unit[phys + 4 + 8] = 0;
    // The checksum covers type and data but not the length. It has to be renewed: a reader may
    // drop a chunk whose checksum is wrong, and this case would then only repeat bare.png.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(no_unit.constData() + phys), 4 + 9);
    // Stored high byte first, directly after the 13 bytes just summed.
    for (int i = 0; i < 4; ++i) no_unit[phys + 13 + i] = char(crc >> (24 - 8 * i));
    ASSERT_TRUE(testsupport::write_file(home.file(QStringLiteral("no unit.png")), no_unit));
    saved("96.png", "png", 96);
    saved("96.jpg", "jpeg", 96);
    ASSERT_TRUE(phototest::save_cmyk_jpeg(home.file(QStringLiteral("cmyk.jpg")), 8, 8, 0, 0, 0, 100));  // no JFIF
    // TIFFs: no resolution tags, tags without a unit, per inch, per centimetre.
    const auto tiff = [&](const char* name, float res, int unit) {
        fixtures::TiffPage p = fixtures::tiff_quadrants(8, 8, PHOTOMETRIC_RGB, 8, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}});
        p.x_res = p.y_res = res;
        p.res_unit = unit;
        EXPECT_TRUE(fixtures::write_tiff(home.file(QLatin1String(name)), {p})) << name;
    };
    tiff("bare.tif", 0, RESUNIT_INCH);
    tiff("no unit.tif", 300, RESUNIT_NONE);
    tiff("300.tif", 300, RESUNIT_INCH);
    // 118.11 * 2.54 = 299.9994, so 300 is reached by rounding, not by cutting.
    tiff("cm.tif", 118.11f, RESUNIT_CENTIMETER);

    const struct {
        const char* name;
        int dpi;
    } cases[] = {{"aspect.jpg", 72}, {"cmyk.jpg", 72}, {"bare.png", 72},   {"no unit.png", 72}, {"dpi.png", 300},
                 {"96.png", 96},     {"96.jpg", 96},   {"bare.tif", 72},   {"no unit.tif", 72}, {"300.tif", 300},
                 {"cm.tif", 300}};
    for (const auto& c : cases) {
        const photos::ReadResult r = photos::read_picture(home.file(QLatin1String(c.name)));
        ASSERT_FALSE(r.picture.isNull()) << c.name << " " << r.error.toStdString();
        EXPECT_EQ(photos::horizontal_dpi(r.picture), c.dpi) << c.name;
        EXPECT_EQ(r.picture.dotsPerMeterX(), r.picture.dotsPerMeterY()) << c.name;
    }
}

TEST(PhotoFiles, BadFilesAreRefusedByName) {
    testsupport::TempHome home;
    const QImage pic = phototest::quarters(400, 300);
    const QString whole = home.file(QStringLiteral("whole.jpg"));
    ASSERT_TRUE(phototest::save(pic, whole, "jpeg"));
    const QByteArray jpeg = phototest::bytes(whole);
    // The files fail at different stages: cut.jpg has a whole header but must not come back half
    // filled, cut header.jpg ends within its header, and huge.png claims 10^10 pixels in some 60
    // bytes, so its size has to be judged before memory is taken for it.
    const struct {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"cut.jpg", jpeg.left(jpeg.size() / 2), "Unable to read the picture cut.jpg."},
        {"cut header.jpg", jpeg.left(30), "Unable to read the picture cut header.jpg."},
        {"notes.jpg", "These are not the pictures you are looking for.\n", "Unable to read the picture notes.jpg."},
        {"empty.png", QByteArray(), "Unable to read the picture empty.png."},
        {"huge.png", phototest::png_header_claiming(100000, 100000),
         "The picture huge.png is too large: 100000 x 100000 pixels (at most 250 megapixels)."},
    };
    for (const auto& c : cases) {
        const QString file = home.file(QLatin1String(c.name));
        ASSERT_TRUE(testsupport::write_file(file, c.content));
        const photos::ReadResult r = photos::read_picture(file);
        EXPECT_TRUE(r.picture.isNull()) << c.name;
        EXPECT_EQ(r.error, QString::fromLatin1(c.message));
    }
    // 27 characters reach just past the \r; the rest of the message is left open.
    EXPECT_EQ(photos::read_picture(home.file(QStringLiteral("missing.jpg"))).error.left(27),
              QStringLiteral("Unable to open missing.jpg\r"));
    // A JPEG header over the limit, refused before its pixels are read.
    EXPECT_EQ(photos::read_picture(whole, 400 * 300 - 1).error,
              QStringLiteral("The picture whole.jpg is too large: 400 x 300 pixels (at most 250 megapixels)."));
    // The limit is inclusive: 400 * 300 = 120000 pixels pass at 120000 and fail at 119999.
    EXPECT_FALSE(photos::read_picture(whole, 400 * 300).picture.isNull());
}

TEST(PhotoFiles, AFailedWriteKeepsTheEarlierFile) {
    testsupport::TempHome home;
    const QString file = home.file(QStringLiteral("out.png"));
    ASSERT_TRUE(testsupport::write_file(file, "earlier"));
    QString error;
    // A null picture cannot be encoded. The old bytes have to outlive the attempt, so the target
    // must not be emptied before the new content is complete.
    EXPECT_FALSE(photos::write_picture(QImage(), file, Format::Png, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write out.png\r"))) << error.toStdString();
    EXPECT_EQ(phototest::bytes(file), QByteArray("earlier"));
    // Now the picture is good but the folder is missing, which has to be reported in the same
    // form.
    EXPECT_FALSE(photos::write_picture(phototest::quarters(4, 4), home.file(QStringLiteral("no folder/out.png")),
                                       Format::Png, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write out.png\r")));
}
