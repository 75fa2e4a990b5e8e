/*
 * Makes a JPEG in memory and pushes it through libjpeg with the decoder under test: whole, cut to
 * two thirds, and as a header with no picture behind it. decode() runs the libjpeg calls in their
 * required order and turns a fatal error into false. What libjpeg reported on the way stays in the
 * job's err, which the cases read afterwards.
 */
#include "platform/image/jpeg_decoder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <vector>

#include "support/picture_files.h"

namespace {

QByteArray jpeg_bytes() {
    QTemporaryDir dir;
    const QString path = dir.filePath("rgb.jpg");
    // Busy enough that the coded data is most of the file.
    fixtures::Raster r;
    r.width = r.height = 128;
    r.components = 3;
    // Neighbouring samples jump about: the values begin 0, 138, 25, 163.
    for (int i = 0; i < r.width * r.height * 3; ++i) r.samples.push_back(uint8_t((i * 7919) % 251));
    EXPECT_TRUE(fixtures::write_jpeg(path, r));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

struct Job : image::JpegDecoder {
    std::vector<JSAMPLE> row;
};

// Decodes the bytes whole; false when libjpeg reported an error, which
// comes back here instead of ending the program.
bool decode(Job& job, const QByteArray& bytes) {
    // Set before create(), because the libjpeg calls below may jump back here. The row buffer
    // lives in the caller's Job, so a jump skips no destructor of it.
    if (setjmp(job.err.jump)) return false;
    job.create();
    jpeg_mem_src(&job.cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&job.cinfo, TRUE);
    jpeg_start_decompress(&job.cinfo);
    job.row.resize(size_t(job.cinfo.output_width) * size_t(job.cinfo.output_components));
    while (job.cinfo.output_scanline < job.cinfo.output_height) {
        JSAMPROW rows[1] = {job.row.data()};
        jpeg_read_scanlines(&job.cinfo, rows, 1);
    }
    jpeg_finish_decompress(&job.cinfo);
    return true;
}

TEST(JpegDecoder, AWholePictureDecodesWithoutWarnings) {
    auto job = std::make_unique<Job>();
    ASSERT_TRUE(decode(*job, jpeg_bytes()));
    EXPECT_EQ(job->cinfo.output_width, 128u);
    EXPECT_FALSE(job->err.broken_off());
}

TEST(JpegDecoder, DataThatStopsEarlyIsRemembered) {
    const QByteArray whole = jpeg_bytes();
    auto job = std::make_unique<Job>();
    // libjpeg only warns when data runs out and still delivers every row, so decode() succeeds and
    // only err shows the loss.
    ASSERT_TRUE(decode(*job, whole.left(whole.size() * 2 / 3)));
    EXPECT_TRUE(job->err.premature_end);
    EXPECT_TRUE(job->err.broken_off());
}

TEST(JpegDecoder, AnErrorComesBackWithItsText) {
    auto job = std::make_unique<Job>();
    EXPECT_FALSE(decode(*job, QByteArray("\xFF\xD8\xFF\xE0 not a picture")));
    EXPECT_GT(std::strlen(job->err.message), 0u);
}

}  // namespace
