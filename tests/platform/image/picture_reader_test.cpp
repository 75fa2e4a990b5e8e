/*
 * Reads JPEG files through read_picture into a sink that keeps the shape and the colour rows, and
 * compares the results. For one, three and four components a plain file sets the reference, padded
 * copies must match it byte for byte, and a copy cut short must fail with an error text. An empty
 * file must fail the same way.
 */
#include "platform/image/picture_reader.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include "support/picture_files.h"
#include "support/test_support.h"

namespace {

// Keeps the shape and every colour row.
class Keep : public image::PictureSink {
public:
    bool begin(const image::PictureShape& s) override {
        // Kept because row() gets no length: it takes the row size from this shape, so begin() has
        // to come first.
        shape = s;
        return true;
    }
    bool row(const uchar* colour, const uchar*) override {
        // The bytes are copied, so the sink does not depend on the reader's buffer after the call.
        rows.append(reinterpret_cast<const char*>(colour), static_cast<qsizetype>(shape.colour_bytes()));
        return true;
    }
    image::PictureShape shape;
    QByteArray rows;
};

TEST(PictureReader, AJpegFileGivesTheSameRowsWhateverItsSize) {
    // A small file is read whole and a large one mapped: bytes after the
    // end of the picture make the same picture a file of either kind.
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.jpg");
    for (int components : {1, 3, 4}) {
        const fixtures::Raster raster = fixtures::quadrants(
            24, 16, {std::vector<uint8_t>(size_t(components), 30), std::vector<uint8_t>(size_t(components), 90),
                     std::vector<uint8_t>(size_t(components), 160), std::vector<uint8_t>(size_t(components), 220)});
        ASSERT_TRUE(fixtures::write_jpeg(plain, raster));
        Keep first;
        const image::Reading r = image::read_picture(plain, 1, first);
        ASSERT_TRUE(r.ok) << components << ": " << r.error.toStdString();
        EXPECT_EQ(first.shape.width, 24);
        EXPECT_EQ(first.shape.height, 16);
        EXPECT_EQ(first.shape.channels(), components);
        // One byte per component and no padding between rows: 1152 bytes for three components.
        ASSERT_EQ(first.rows.size(), qsizetype(24 * 16 * components));

        const QByteArray bytes = testsupport::read_file(plain);
        struct Case {
            const char* name;
            qsizetype padding;
        };
        // The second padding is 4194305 bytes, so the file passes four megabytes whatever the size
        // of the JPEG itself.
        const Case cases[] = {{"a few bytes after its end", 100}, {"past four megabytes", (qsizetype(4) << 20) + 1}};
        for (const Case& c : cases) {
            const QString file = dir.filePath("padded.jpg");
            ASSERT_TRUE(testsupport::write_file(file, bytes + QByteArray(c.padding, '\0')));
            Keep again;
            const image::Reading p = image::read_picture(file, 1, again);
            ASSERT_TRUE(p.ok) << components << ", " << c.name << ": " << p.error.toStdString();
            EXPECT_EQ(again.shape.channels(), components) << c.name;
            // Compared with the first reading and not with the raster, because JPEG coding is
            // lossy.
            EXPECT_EQ(again.rows, first.rows) << components << ", " << c.name;
        }

        // Cut in its coded data: refused.
        const QString cut = dir.filePath("cut.jpg");
        ASSERT_TRUE(testsupport::write_file(cut, bytes.left(bytes.size() * 2 / 3)));
        Keep none;
        // Only the outcome is checked: which rows reached the sink before the failure is left
        // open.
        const image::Reading c = image::read_picture(cut, 1, none);
        EXPECT_FALSE(c.ok) << components;
        EXPECT_FALSE(c.error.isEmpty()) << components;
    }
    // An empty file is no picture.
    const QString empty = dir.filePath("empty.jpg");
    ASSERT_TRUE(testsupport::write_file(empty, QByteArray()));
    Keep none;
    const image::Reading e = image::read_picture(empty, 1, none);
    EXPECT_FALSE(e.ok);
    EXPECT_FALSE(e.error.isEmpty());
}

}  // namespace
