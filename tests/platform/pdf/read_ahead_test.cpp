// Import files read ahead while the engine works on another file: the
// reading is stopped by every use of the file, and a file closed, dropped
// to make room, freed with the engine's files or left with the engine
// leaves no thread behind; what qualifies for it.

#include "platform/pdf/read_ahead.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <thread>

#include "platform/pdf/pdf_engine.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"

namespace {

using pdf::ReadAhead;

class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        usual = ReadAhead::limits();
        // Forms of a few hundred objects qualify, one-page files do not.
        ReadAhead::set_limits({100, 4096, SIZE_MAX});
        big = dir.filePath("big.pdf");
        ASSERT_TRUE(testsupport::write_file(big, testsupport::one_field_many_widgets_in_streams_pdf(1500, true)));
        small = small_file("small.pdf");
    }
    void TearDown() override { ReadAhead::set_limits(usual); }

    QString small_file(const QString& name) {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(testsupport::write_file(p, testsupport::one_field_many_widgets_pdf(1, false)));
        return p;
    }

    // Waits until `done` holds, at most a minute (a sanitizer's build is
    // slow).
    template <class Done>
    static void wait_until(Done done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 60000) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits until object streams were read ahead since `before`.
    static bool read_since(int64_t before) {
        wait_until([before] { return ReadAhead::streams_read_ahead() != before; });
        return ReadAhead::streams_read_ahead() > before;
    }

    QTemporaryDir dir;
    ReadAhead::Limits usual;
    QString big, small;
};

// The big file is read ahead once another file is made current; each way
// of letting go of it stops the reading, and the file reads the same after.
TEST_F(ReadAheadTest, AFileLetGoWhileReadAheadLeavesNoThread) {
    for (const char* how : {"closed", "dropped", "freed", "engine gone"}) {
        SCOPED_TRACE(how);
        const int64_t before = ReadAhead::streams_read_ahead();
        {
            pdf::PdfEngine e;
            const int64_t h = e.OpenImportFile(big);
            ASSERT_GE(h, 0);
            ASSERT_GE(e.OpenImportFile(small), 0);
            ASSERT_TRUE(read_since(before));
            const std::string what(how);
            if (what == "closed") {
                EXPECT_TRUE(e.CloseImportFileEx(h));
            } else if (what == "dropped") {
                // Dozens of other files opened after it: the least recently
                // used reading goes.
                for (int i = 0; i < 40; ++i) ASSERT_GE(e.OpenImportFile(small_file(QStringLiteral("s%1.pdf").arg(i))), 0);
            } else if (what == "freed") {
                EXPECT_TRUE(e.FreePDF());
            }
            if (what != "engine gone") {
                EXPECT_EQ(ReadAhead::running_readers(), 0);
                // Read again, the file is whole: its page and all its widgets.
                const int64_t parses = e.GetParseCount();
                ASSERT_GE(e.OpenImportFile(big), 0);
                EXPECT_EQ(e.GetInPageCount(), 1);
                EXPECT_EQ(e.GetParseCount(), parses + 1);
            }
        }
        EXPECT_EQ(ReadAhead::running_readers(), 0);
    }
}

// Two forms copied whole one after the other, the second read ahead while
// the first is copied: the same bytes whether it is read ahead or not, and
// however far (stopped right after it was opened, after one object stream,
// read to the end), sound or damaged.
TEST_F(ReadAheadTest, TheSecondFormReadAheadOrNotGivesTheSameBytes) {
    const struct {
        const char* name;
        size_t least_objects, streams;
    } readings[] = {{"not at all", SIZE_MAX, SIZE_MAX}, {"nothing read", 100, 0}, {"one stream", 100, 1},
                    {"to the end", 100, SIZE_MAX}};
    for (const char* damage : {"", "data", "length"}) {
        const QString second = dir.filePath(QStringLiteral("second.pdf"));
        ASSERT_TRUE(testsupport::write_file(second, testsupport::one_field_many_widgets_in_streams_pdf(1500, false, damage)));
        QByteArray without;
        for (const auto& r : readings) {
            SCOPED_TRACE(std::string(damage) + ", read ahead " + r.name);
            ReadAhead::set_limits({r.least_objects, 4096, r.streams});
            const QString out = dir.filePath(QStringLiteral("out.pdf"));
            {
                pdf::PdfEngine e;
                const int64_t a = e.OpenImportFile(big);
                const int64_t b = e.OpenImportFile(second);
                ASSERT_GE(a, 0);
                ASSERT_GE(b, 0);
                ASSERT_TRUE(e.CreateNewPDF(out));
                ASSERT_TRUE(e.ReOpenImportFile(a));
                EXPECT_EQ(e.ImportPDFFile(1), 1);
                EXPECT_TRUE(e.CloseImportFileEx(a));
                ASSERT_TRUE(e.ReOpenImportFile(b));
                EXPECT_EQ(e.ImportPDFFile(2), 1);
                ASSERT_TRUE(e.CloseFile());
            }
            EXPECT_EQ(ReadAhead::running_readers(), 0);
            const QByteArray written = testsupport::read_file(out);
            ASSERT_FALSE(written.isEmpty());
            if (without.isEmpty()) without = written;
            else EXPECT_TRUE(written == without);
        }
    }
}

// Only a file the library reads the same in any order is read ahead: not
// a small one, not one whose table misplaces an object; an object stream
// whose length is wrong is left to the engine, the others read.
TEST_F(ReadAheadTest, WhatIsReadAhead) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"sound", testsupport::one_field_many_widgets_in_streams_pdf(1500, false), true},
        {"few objects", testsupport::one_field_many_widgets_in_streams_pdf(20, false), false},
        {"an object misplaced", testsupport::one_field_many_widgets_in_streams_pdf(1500, false, "header"), false},
        {"a stream's length short", testsupport::one_field_many_widgets_in_streams_pdf(1500, false, "length"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = dir.filePath(QStringLiteral("case.pdf"));
        ASSERT_TRUE(testsupport::write_file(p, c.bytes));
        const int64_t before = ReadAhead::streams_read_ahead();
        pdf::PdfEngine e;
        const int64_t h = e.OpenImportFile(p);
        ASSERT_GE(h, 0);
        ASSERT_GE(e.OpenImportFile(small), 0);
        // The reader has ended on its own once it has read all it will.
        wait_until([] { return ReadAhead::running_readers() == 0; });
        EXPECT_EQ(ReadAhead::streams_read_ahead() > before, c.read);
        ASSERT_TRUE(e.ReOpenImportFile(h));
        EXPECT_EQ(e.GetInPageCount(), 1);
    }
}

}  // namespace
