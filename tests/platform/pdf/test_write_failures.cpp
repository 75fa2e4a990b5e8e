// Writing a document where the disk is full: CloseFile reports the failure,
// the previous output stays byte for byte and nothing half-written is left.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/files/safe_file.h"
#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/pdf/work_pool.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

// A document of some size: pages of filled rectangles and text.
bool write_some_pages(PdfEngine& e, const QString& file, int pages) {
    if (!e.CreateNewPDF(file)) return false;
    for (int p = 0; p < pages; ++p) {
        e.Append();
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 9);
        for (int i = 0; i < 40; ++i) {
            e.SetFillColor(i / 40.0, 0.2, 1 - i / 40.0, 0);
            e.Rectangle(10 + i * 12, 10 + p, 10, 700, 3);
            e.WriteText(20, 20 + i * 18, QStringLiteral("Page %1 line %2").arg(p).arg(i));
        }
    }
    return e.CloseFile();
}

QStringList left_in(const QString& folder) {
    QStringList l = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    l.removeAll(QStringLiteral(".filler"));
    return l;
}

// With a pool, the pages are compressed and written by its threads: a write
// that fails there fails CloseFile just the same.
TEST(WriteFailures, AFullDiskFailsCloseFileAndKeepsTheOldOutput) {
    for (const int threads : {0, 4}) {
        SCOPED_TRACE(threads);
        testsupport::FullDisk disk;
        const QString out = disk.file("cards.pdf");
        PdfEngine e;
        if (threads > 0) e.SetWorkPool(std::make_shared<pdf::WorkPool>(threads));
        ASSERT_TRUE(write_some_pages(e, out, 2));
        ASSERT_TRUE(testsupport::qpdf_check(out));
        const QByteArray old = testsupport::read_file(out);
        // Room for a part of the new file, at several points of the writing.
        for (const qint64 room : {qint64(0), qint64(500), old.size() / 2, old.size() + 2000}) {
            SCOPED_TRACE(room);
            disk.fill(room);
            EXPECT_FALSE(write_some_pages(e, out, 30));
            EXPECT_FALSE(e.HasDocument());
            EXPECT_EQ(testsupport::read_file(out), old);
            EXPECT_EQ(left_in(disk.path()), QStringList{"cards.pdf"});
            QFile::remove(disk.file(".filler"));
            files::testing::set_write_limit(-1);
        }
        // With room again the same engine writes the new document.
        ASSERT_TRUE(write_some_pages(e, out, 30));
        EXPECT_TRUE(testsupport::qpdf_check(out));
        EXPECT_EQ(testsupport::page_count(out), 30);
    }
}

// The threads of this process.
int threads_now() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// A form's many objects are written at the end by the writer's own threads
// (a document begun without a pool) or by the engine's pool: a write that
// fails while their texts are being made fails CloseFile just the same,
// keeps the old output, and leaves no thread and no job behind.
TEST(WriteFailures, AFullDiskWhileAFormsObjectsAreWrittenLeavesNoThreadOrJob) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("form.pdf"));
    ASSERT_TRUE(pdftest::make_widget_form(src, 1500));
    for (const int threads : {0, 4}) {
        SCOPED_TRACE(threads);
        ASSERT_GT(pdf::DocWriter::own_threads(), 0);
        testsupport::FullDisk disk;
        const QString out = disk.file("form-out.pdf");
        std::shared_ptr<pdf::WorkPool> pool = threads > 0 ? std::make_shared<pdf::WorkPool>(threads) : nullptr;
        const auto write = [&] {
            PdfEngine e;
            if (pool) e.SetWorkPool(pool);
            return e.CreateNewPDF(out) && e.OpenImportFile(src) >= 0 && e.ImportPDFPage(1) == 1 && e.CloseFile();
        };
        ASSERT_TRUE(write());
        const QByteArray old = testsupport::read_file(out);
        const int before = threads_now();
        for (const qint64 room : {qint64(0), old.size() / 4, old.size() / 2, old.size() - 200}) {
            SCOPED_TRACE(room);
            disk.fill(room);
            EXPECT_FALSE(write());
            EXPECT_TRUE(testsupport::read_file(out) == old);
            EXPECT_EQ(left_in(disk.path()), QStringList{"form-out.pdf"});
            QFile::remove(disk.file(".filler"));
            files::testing::set_write_limit(-1);
            EXPECT_EQ(threads_now(), before);
            EXPECT_EQ(pdf::DocWriter::jobs_alive(), 0);
        }
        ASSERT_TRUE(write());
        EXPECT_TRUE(testsupport::qpdf_check(out));
        EXPECT_TRUE(testsupport::read_file(out) == old);
    }
}

}  // namespace
