// Documents, pages, boxes, import files and page import.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdf_fixtures.h"
#include "platform/pdf/pdf_engine.h"
#include "platform/pdf/pdf_writer.h"
#include "platform/pdf/work_pool.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

using pdf::PdfEngine;
using pdf::PdfRect;
using pdftest::SrcPage;

namespace {

std::vector<double> box_values(QPDFObjectHandle page, const char* key) {
    std::vector<double> v;
    QPDFObjectHandle a = page.getKey(key);
    for (int i = 0; a.isArray() && i < a.getArrayNItems(); ++i) v.push_back(a.getArrayItem(i).getNumericValue());
    return v;
}

class Docs : public ::testing::Test {
protected:
    testsupport::TempHome home;
    QString out = home.file("out.pdf");
};

TEST_F(Docs, PagesSizesAndBoxesReadBack) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    EXPECT_EQ(e.Append(), 1);
    EXPECT_NEAR(e.GetPageWidth(), 595.276, 1e-9);
    EXPECT_NEAR(e.GetPageHeight(), 841.89, 1e-9);
    EXPECT_TRUE(e.SetPageWidth(1000.5));
    EXPECT_TRUE(e.SetPageHeight(0.01));
    EXPECT_FALSE(e.SetPageHeight(0));
    EXPECT_FALSE(e.SetPageWidth(-3));
    EXPECT_TRUE(e.SetBBox(2, 100, 50, 10, 5));  // corners, given reversed
    EXPECT_EQ(e.Append(), 2);                    // no EndPage in between
    // A media box moved off (0, 0) keeps its corner when the page is sized.
    EXPECT_TRUE(e.SetBBox(4, 20, 30, 120, 230));
    EXPECT_TRUE(e.SetPageWidth(50));
    EXPECT_TRUE(e.SetPageHeight(70));
    EXPECT_EQ(e.Append(), 3);
    EXPECT_TRUE(e.SetBBox(4, 0, 0, 300, 400));
    EXPECT_TRUE(e.SetPageWidth(60));
    EXPECT_EQ(e.GetPageCount(), 3);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_FALSE(e.HasDocument());

    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    auto q = pdftest::open(out);
    auto pages = q->getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(box_values(pages[0], "/MediaBox"), (std::vector<double>{0, 0, 1000.5, 0.01}));
    EXPECT_EQ(box_values(pages[0], "/CropBox"), (std::vector<double>{10, 5, 100, 50}));
    EXPECT_EQ(box_values(pages[1], "/MediaBox"), (std::vector<double>{20, 30, 70, 100}));
    EXPECT_EQ(box_values(pages[2], "/MediaBox"), (std::vector<double>{0, 0, 60, 400}));
    // Written as the layer promises: object streams, PDF >= 1.6.
    EXPECT_GE(q->getPDFVersion(), std::string("1.6"));
    EXPECT_GT(pdftest::count_objects(out, "/Type", "/ObjStm"), -1);
    QByteArray bytes = testsupport::read_file(out);
    EXPECT_TRUE(bytes.contains("/ObjStm"));
}

TEST_F(Docs, OutputIsDeterministic) {
    QString b = home.file("b.pdf");
    for (const QString& f : {out, b}) {
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(f));
        e.Append();
        e.SetFillColor(0, 1, 1, 0);
        e.Rectangle(10, 10, 100, 100, 3);
        ASSERT_TRUE(e.CloseFile());
    }
    EXPECT_EQ(testsupport::read_file(out), testsupport::read_file(b));
}

TEST_F(Docs, ZeroPageDocumentPassesTheCheck) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    EXPECT_EQ(pdftest::open(out)->getAllPages().size(), 0u);
}

TEST_F(Docs, ReplacesAnExistingFileAndFailsForAMissingFolder) {
    testsupport::write_file(out, "old contents");
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_FALSE(e.CreateNewPDF(home.file("no/such/folder/x.pdf")));
    EXPECT_FALSE(e.HasDocument());
    // No temporary file is left beside the output.
    EXPECT_EQ(QDir(home.path()).entryList({".out.pdf*"}, QDir::Files | QDir::Hidden).size(), 0);
}

// The output is written beside the target under a private temporary name:
// the finished file must still get the permissions of any file the user
// writes (a RIP or a colleague reads it), and a replaced file keeps its own.
TEST_F(Docs, WrittenFilesGetOrdinaryPermissions) {
    const mode_t mask = ::umask(022);
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    ASSERT_TRUE(e.CloseFile());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::chmod(QFile::encodeName(out).constData(), 0664), 0);
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    ASSERT_TRUE(e.CloseFile());
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    ::umask(mask);
}

TEST_F(Docs, InMemoryDocumentWritesNothing) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.Append();
    EXPECT_EQ(e.GetPageCount(), 1);
    EXPECT_TRUE(e.CloseFile());
    EXPECT_EQ(e.GetPageCount(), 0);
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files).size(), 0);
}

TEST_F(Docs, DrawingWithNoPageIsRefused) {
    PdfEngine e;
    EXPECT_FALSE(e.Rectangle(0, 0, 10, 10, 3));
    EXPECT_FALSE(e.SaveGraphicState());
    EXPECT_EQ(e.Append(), -1);
    ASSERT_TRUE(e.CreateNewPDF(out));
    EXPECT_FALSE(e.MoveTo(0, 0));
    e.Append();
    EXPECT_FALSE(e.Rectangle(0, NAN, 10, 10, 3));
    EXPECT_FALSE(e.TranslateCoords(INFINITY, 0));
    EXPECT_FALSE(e.RestoreGraphicState());  // nothing saved
    EXPECT_TRUE(e.SaveGraphicState());
    EXPECT_TRUE(e.RestoreGraphicState());
    EXPECT_FALSE(e.RestoreGraphicState());
    ASSERT_TRUE(e.CloseFile());
    auto q = pdftest::open(out);
    std::string c = pdftest::page_content(*q, 1);
    EXPECT_EQ(std::count(c.begin(), c.end(), 'Q'), 1);
    EXPECT_EQ(c.find("nan"), std::string::npos);
}

TEST_F(Docs, EndPageInsideOpenSavesBalancesThem) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    e.Append();
    e.SaveGraphicState();
    e.SaveGraphicState();
    e.TranslateCoords(10, 10);
    e.Append();  // ends the first page with two saves open
    e.SaveGraphicState();
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    auto q = pdftest::open(out);
    for (int p = 1; p <= 2; ++p) {
        std::string c = pdftest::page_content(*q, p);
        EXPECT_EQ(std::count(c.begin(), c.end(), 'q'), std::count(c.begin(), c.end(), 'Q')) << p;
    }
}

TEST_F(Docs, DeletePageAndEditPage) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    for (int i = 0; i < 3; ++i) {
        e.Append();
        e.SetPageWidth(100 + i);
    }
    EXPECT_EQ(e.DeletePage(2), 2);
    EXPECT_EQ(e.DeletePage(5), -1);
    EXPECT_EQ(e.DeletePage(0), -1);
    EXPECT_FALSE(e.EditPage(3));
    ASSERT_TRUE(e.EditPage(2));  // the former third page
    EXPECT_NEAR(e.GetPageWidth(), 102, 1e-9);
    EXPECT_TRUE(e.EndPage());
    EXPECT_NEAR(e.GetPageWidth(), 102, 1e-9);  // the page most recently named
    ASSERT_TRUE(e.EditPage(1));
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(0, 0, 10, 10, 3);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    auto q = pdftest::open(out);
    auto pages = q->getAllPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(box_values(pages[1], "/MediaBox")[2], 102);
    EXPECT_FALSE(pages[1].hasKey("/Contents"));  // edited with nothing drawn: unchanged
    EXPECT_NE(pdftest::page_content(*q, 1).find("f*"), std::string::npos);
}

// A document long enough that its page tree and cross-reference table are
// made in many pieces; its written pages are read back (before and after
// the file is finished) and edited.
TEST_F(Docs, ALongWrittenDocumentReadsBackWhole) {
    constexpr int kPages = 9000;
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.SetFont("DejaVu Sans", 0, 12), 0);
    for (int i = 1; i <= kPages; ++i) {
        ASSERT_EQ(e.Append(), i);
        e.SetPageWidth(200 + i % 3);
        e.SetPageHeight(100);
        e.SetFillColor(0, 0, 0, 1);
        e.WriteText(10, 50, QStringLiteral("Page %1").arg(i));
    }
    e.EndPage();
    // A written page renders from what the file has been given so far: the
    // last one's bytes are still in the file's buffer.
    for (int n : {4500, kPages}) {
        const QImage drawn = e.RenderPagePicture(n);
        ASSERT_EQ(drawn.size(), QSize(200 + n % 3, 100)) << n;
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) dark += qRed(drawn.pixel(x, y)) < 128;
        EXPECT_GT(dark, 50) << n;
    }
    ASSERT_TRUE(e.EditPage(4500));
    e.SetFillColor(0, 0, 0, 1);
    e.Rectangle(150, 10, 20, 20, 3);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    auto q = pdftest::open(out);
    auto pages = q->getAllPages();
    ASSERT_EQ(pages.size(), size_t(kPages));
    for (int n : {1, 2, 4499, 4501, kPages}) {
        EXPECT_EQ(box_values(pages[size_t(n - 1)], "/MediaBox")[2], 200 + n % 3) << n;
        EXPECT_TRUE(pages[size_t(n - 1)].getKey("/Resources").getKey("/Font").isDictionary()) << n;
        EXPECT_EQ(pdftest::page_content(*q, n).find("f*"), std::string::npos) << n;
    }
    // The edited page keeps its text and resources and gains the block.
    EXPECT_TRUE(pages[4499].getKey("/Resources").getKey("/Font").isDictionary());
    const std::string edited = pdftest::page_content(*q, 4500);
    EXPECT_NE(edited.find("TJ"), std::string::npos);
    EXPECT_NE(edited.find("f*"), std::string::npos);
    for (int n : {1, 4500, kPages})
        EXPECT_EQ(testsupport::page_text(out, n).trimmed(), QStringLiteral("Page %1").arg(n)) << n;
}

// The pool's threads compress a written document's pages a few at a time
// and write them in order as they come: the file is the same byte for byte
// as the one the engine's thread writes alone. The pages change size, boxes
// and resources from one to the next and back (each page's dictionary and
// resources are found again, not taken from the page before), and pages are
// read back while some of their bytes are still with the pool.
TEST_F(Docs, ThePoolWritesTheSameFileAsTheEnginesThreadAlone) {
    constexpr int kPages = 700;
    // Three faces: at the end their subsets are made side by side.
    const auto family = [](int i) {
        return i % 9 < 5 ? QStringLiteral("DejaVu Sans") : i % 9 < 7 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans Mono");
    };
    const auto write = [&](const QString& file, int threads) {
        PdfEngine e;
        if (threads > 0) e.SetWorkPool(std::make_shared<pdf::WorkPool>(threads));
        if (!e.CreateNewPDF(file)) return false;
        for (int i = 1; i <= kPages; ++i) {
            if (e.Append() != i) return false;
            // Runs of a size, the sizes coming back; a trim box on some.
            e.SetPageWidth(200 + (i / 5) % 3);
            e.SetPageHeight(100);
            if (i % 7 == 0) e.SetBBox(3, 5, 5, 150, 90);
            e.SetFillColor(0, 0, 0, 1);
            e.Rectangle(5, 5, 10, 10, 3);
            // Text on most pages, in a font that changes now and then.
            if (i % 4 != 0) {
                e.SetFont(family(i), 0, 12);
                e.WriteText(20, 50, QStringLiteral("Page %1").arg(i));
            }
            if (i == 350 || i == 351) {
                // The page before ended a moment ago; this one is open.
                const QImage before = e.RenderPagePicture(i - 1);
                if (before.size() != QSize(200 + ((i - 1) / 5) % 3, 100)) return false;
            }
        }
        return e.CloseFile();
    };
    ASSERT_TRUE(write(out, 0));
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    const QByteArray alone = testsupport::read_file(out);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        const QString pooled = home.file(QStringLiteral("pooled%1.pdf").arg(threads));
        ASSERT_TRUE(write(pooled, threads));
        EXPECT_EQ(testsupport::read_file(pooled), alone);
    }
    auto q = pdftest::open(out);
    auto pages = q->getAllPages();
    ASSERT_EQ(pages.size(), size_t(kPages));
    for (int n : {1, 4, 5, 6, 7, 8, 14, 349, 350, 697, 699, 700}) {
        SCOPED_TRACE(n);
        QPDFObjectHandle page = pages[size_t(n - 1)];
        EXPECT_EQ(box_values(page, "/MediaBox")[2], 200 + (n / 5) % 3);
        EXPECT_EQ(page.getKey("/TrimBox").isArray(), n % 7 == 0);
        QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
        EXPECT_EQ(fonts.isDictionary(), n % 4 != 0);
        const QString text = testsupport::page_text(out, n).trimmed();
        EXPECT_EQ(text, n % 4 != 0 ? QStringLiteral("Page %1").arg(n) : QString());
        if (fonts.isDictionary()) {
            const std::string base = fonts.getDictAsMap().begin()->second.getKey("/BaseFont").getName();
            EXPECT_NE(base.find(family(n).remove(u' ').toStdString()), std::string::npos) << base;
        }
    }
}

// The texts of a form's many objects are made on the pool's threads and
// placed in order by the engine's, which numbers the objects they name: the
// file is the same byte for byte as the one the engine's thread writes
// alone, with the engine's pool of any size or the writer's own threads,
// and every widget reads back as its source has it.
TEST_F(Docs, ThePoolMakesTheTextsOfAFormsObjectsAsTheEnginesThreadAlone) {
    constexpr int kWidgets = 1500;
    const QString src = home.file("form.pdf");
    ASSERT_TRUE(pdftest::make_widget_form(src, kWidgets));
    const int own = pdf::DocWriter::own_threads();
    const auto write = [&](const QString& file, int pool_threads, int own_threads) {
        pdf::DocWriter::set_own_threads(own_threads);
        PdfEngine e;
        if (pool_threads > 0) e.SetWorkPool(std::make_shared<pdf::WorkPool>(pool_threads));
        const bool ok = e.CreateNewPDF(file) && e.OpenImportFile(src) >= 0 && e.ImportPDFPage(1) == 1 && e.CloseFile();
        pdf::DocWriter::set_own_threads(own);
        return ok;
    };
    ASSERT_TRUE(write(out, 0, 0));
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    const QByteArray alone = testsupport::read_file(out);
    const std::pair<int, int> ways[] = {{0, own}, {0, 1}, {1, 0}, {4, 0}, {8, 0}};
    for (const auto& [pool_threads, own_threads] : ways) {
        SCOPED_TRACE(testing::Message() << "pool " << pool_threads << ", own " << own_threads);
        const QString other = home.file(QStringLiteral("other%1-%2.pdf").arg(pool_threads).arg(own_threads));
        ASSERT_TRUE(write(other, pool_threads, own_threads));
        EXPECT_TRUE(testsupport::read_file(other) == alone);
    }
    EXPECT_EQ(pdf::DocWriter::jobs_alive(), 0);
    auto q = pdftest::open(out);
    QPDFObjectHandle page = q->getAllPages().at(0);
    QPDFObjectHandle annots = page.getKey("/Annots");
    ASSERT_EQ(annots.getArrayNItems(), kWidgets);
    QPDFObjectHandle field = annots.getArrayItem(0).getKey("/Parent");
    ASSERT_EQ(field.getKey("/Kids").getArrayNItems(), kWidgets);
    QPDFObjGen shared, arr_field;
    for (int i : {0, 1, 2, 5, 7, 11, 77, 1001, kWidgets - 1}) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        QPDFObjectHandle w = annots.getArrayItem(i);
        EXPECT_EQ(w.getObjGen(), field.getKey("/Kids").getArrayItem(i).getObjGen());
        EXPECT_EQ(w.getKey("/Parent").getObjGen(), field.getObjGen());
        EXPECT_EQ(w.getKey("/NM").getStringValue(), "w(" + n + ")\n\xE9");
        EXPECT_EQ(w.getKey("/Rect").getArrayItem(0).getNumericValue(), 10 + i % 14 * 41 + 0.25);
        EXPECT_EQ(w.getKey("/Rect").getArrayItem(2).getNumericValue(), -i);
        EXPECT_EQ(w.getKey("/Odd").getBoolValue(), i % 2 == 1);
        EXPECT_FALSE(w.hasKey("/Null"));
        EXPECT_FALSE(w.hasKey("/Gone"));
        QPDFObjectHandle deep = w.getKey("/MK").getKey("/Deep");
        EXPECT_EQ(deep.getKey("/A b").getName(), "/x/y]");
        EXPECT_EQ(deep.getKey("/L").unparse(), "[ true false null " + std::to_string(-i) + " ]");
        EXPECT_EQ(w.hasKey("/Own"), i % 5 == 0);
        if (i % 5 == 0) EXPECT_EQ(w.getKey("/Own").getKey("/I").getIntValue(), i);
        EXPECT_EQ(w.hasKey("/Arr"), i % 11 == 0);
        if (i % 11 == 0) {
            // The field as its source's array names it: one object for all.
            QPDFObjectHandle named = w.getKey("/Arr").getArrayItem(4);
            EXPECT_EQ(w.getKey("/Arr").unparseResolved(), "[ 1 2.5 (s) /N " + named.unparse() + " ]");
            EXPECT_EQ(named.getKey("/T").getUTF8Value(), "Many");
            if (arr_field.getObj() == 0) arr_field = named.getObjGen();
            EXPECT_EQ(named.getObjGen(), arr_field);
        }
        QPDFObjectHandle ap = w.getKey("/AP").getKey("/N");
        ASSERT_TRUE(ap.isStream());
        std::shared_ptr<Buffer> data = ap.getStreamData();
        const std::string content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        EXPECT_NE(content.find(i % 7 == 0 ? "(own " + n + ")" : "(shared)"), std::string::npos) << content;
        if (i % 7 != 0) {
            if (shared.getObj() == 0) shared = ap.getObjGen();
            EXPECT_EQ(ap.getObjGen(), shared);
        }
    }
}

// A document left unfinished while the pool still compresses and writes its
// pages (a new document begun, the engine freed, the engine destroyed): the
// pages in hand are dropped, nothing is left beside the target, and the next
// document is whole.
TEST_F(Docs, ADocumentLeftWhileThePoolWritesItIsDroppedWhole) {
    auto pool = std::make_shared<pdf::WorkPool>(4);
    const auto pages = [](PdfEngine& e, int n) {
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 9);
        for (int i = 0; i < n; ++i) {
            e.Append();
            for (int r = 0; r < 30; ++r) e.WriteText(10, 10 + r * 20, QStringLiteral("Row %1 of page %2").arg(r).arg(i));
        }
    };
    const QString left = home.file("left.pdf"), next = home.file("next.pdf");
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        {
            PdfEngine e;
            e.SetWorkPool(pool);
            ASSERT_TRUE(e.CreateNewPDF(left));
            pages(e, 300);
            if (way == 0) {
                ASSERT_TRUE(e.CreateNewPDF(next));
                pages(e, 3);
                ASSERT_TRUE(e.CloseFile());
                EXPECT_EQ(testsupport::page_count(next), 3);
            } else if (way == 1) {
                ASSERT_TRUE(e.FreePDF());
            }
        }
        EXPECT_FALSE(QFile::exists(left));
        const QStringList files = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(files, way == 0 ? QStringList{"next.pdf"} : QStringList{}) << files.join(' ').toStdString();
        QFile::remove(next);
    }
}

// A series of files (a split run's) closed soon: each is brought to the disk
// on the pool while the engine makes the next, and they are put in place in
// the order they were closed, the same byte for byte as CloseFile writes
// them. A file that cannot be put in place (a folder took its name) is
// reported, and no file closed after it replaces its old one; FreePDF
// forgets the failure.
TEST_F(Docs, FilesClosedSoonArePutInPlaceInTurnAndNoneAfterOneThatFails) {
    auto pool = std::make_shared<pdf::WorkPool>(4);
    const auto write = [](PdfEngine& e, const QString& file, const QString& text) {
        if (!e.CreateNewPDF(file)) return false;
        e.SetFont(QStringLiteral("DejaVu Sans"), 0, 9);
        e.Append();
        for (int r = 0; r < 20; ++r) e.WriteText(10, 10 + r * 20, text + QStringLiteral(" row %1").arg(r));
        return true;
    };
    const auto name = [this](const char* stem, int i) { return home.file(QStringLiteral("%1%2.pdf").arg(stem).arg(i)); };
    constexpr int kFiles = 12;
    PdfEngine alone, soon;
    alone.SetWorkPool(pool);
    soon.SetWorkPool(pool);
    for (int i = 1; i <= kFiles; ++i) {
        ASSERT_TRUE(write(alone, name("a", i), QStringLiteral("File %1").arg(i)));
        ASSERT_TRUE(alone.CloseFile());
        ASSERT_TRUE(write(soon, name("s", i), QStringLiteral("File %1").arg(i)));
        ASSERT_TRUE(soon.CloseFileSoon());
    }
    EXPECT_TRUE(soon.FilesPlaced());
    EXPECT_EQ(soon.FileNotPlaced(), QString());
    for (int i = 1; i <= kFiles; ++i) {
        const QByteArray a = testsupport::read_file(name("a", i));
        EXPECT_FALSE(a.isEmpty());
        EXPECT_TRUE(a == testsupport::read_file(name("s", i))) << i;
    }
    // Old files at the names of a new series; the third name taken by a
    // folder once its document is begun.
    for (int i = 1; i <= kFiles; ++i) ASSERT_TRUE(QFile::copy(name("a", 1), name("t", i)));
    const QByteArray old = testsupport::read_file(name("a", 1));
    bool refused = false;
    for (int i = 1; i <= kFiles; ++i) {
        ASSERT_TRUE(write(soon, name("t", i), QStringLiteral("New %1").arg(i)));
        if (i == 3) {
            ASSERT_TRUE(QFile::remove(name("t", 3)));
            ASSERT_TRUE(QDir().mkpath(name("t", 3) + QStringLiteral("/inside")));
        }
        // Refused once the failure is known, never before the third.
        const bool closed = soon.CloseFileSoon();
        if (i < 3) EXPECT_TRUE(closed) << i;
        refused = refused || !closed;
        if (refused) EXPECT_FALSE(closed) << i;
    }
    EXPECT_FALSE(soon.FilesPlaced());
    EXPECT_EQ(soon.FileNotPlaced(), name("t", 3));
    EXPECT_TRUE(testsupport::page_count(name("t", 1)) == 1 && testsupport::read_file(name("t", 2)) != old);
    EXPECT_TRUE(QFileInfo(name("t", 3)).isDir());
    for (int i = 4; i <= kFiles; ++i) EXPECT_TRUE(testsupport::read_file(name("t", i)) == old) << i;
    QStringList hidden = QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(hidden.filter(QRegularExpression(QStringLiteral("^\\."))), QStringList{}) << hidden.join(' ').toStdString();
    // Forgotten: the next file is put in place again.
    ASSERT_TRUE(soon.FreePDF());
    EXPECT_EQ(soon.FileNotPlaced(), QString());
    ASSERT_TRUE(write(soon, name("t", 4), QStringLiteral("Again")));
    ASSERT_TRUE(soon.CloseFileSoon());
    EXPECT_TRUE(soon.FilesPlaced());
    EXPECT_TRUE(testsupport::read_file(name("t", 4)) != old);
}

// ---- import ---------------------------------------------------------------

class Import : public Docs {
protected:
    QString src = home.file("src.pdf");
    void SetUp() override {
        std::vector<SrcPage> pages(4);
        pages[0].media = {0, 0, 842, 595};
        pages[0].rotate = 90;
        pages[1].media = {0, 0, 667, 914};
        pages[1].crop = PdfRect{36, 36, 631, 878};
        pages[1].trim = PdfRect{50, 60, 40, 30};  // reversed corners
        pages[1].art = PdfRect{1, 2, 3, 4};
        pages[1].bleed = PdfRect{0, 0, 667, 914};
        pages[2].rotate = -90;
        pages[3].rotate = 270;
        ASSERT_TRUE(pdftest::make_pdf(src, pages));
    }
};

TEST_F(Import, BoxesAndOrientation) {
    PdfEngine e;
    EXPECT_FALSE(e.GetInBBox(1, 4));  // no import file
    EXPECT_EQ(e.GetInPageCount(), 0);
    const int64_t h = e.OpenImportFile(src);  // needs no output document
    ASSERT_GE(h, 0);
    EXPECT_EQ(e.GetInPageCount(), 4);
    struct Case { int64_t page; int box; std::optional<PdfRect> want; };
    const Case cases[] = {
        {1, 4, PdfRect{0, 0, 842, 595}}, {1, 2, std::nullopt}, {1, 0, std::nullopt},
        {1, 3, std::nullopt},            {1, 1, std::nullopt},
        {2, 2, PdfRect{36, 36, 631, 878}}, {2, 3, PdfRect{40, 30, 50, 60}},
        {2, 0, PdfRect{1, 2, 3, 4}},      {2, 1, PdfRect{0, 0, 667, 914}},
        {0, 4, std::nullopt},  // no template made yet
        {5, 4, std::nullopt},  {-1, 4, std::nullopt}, {1, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        auto r = e.GetInBBox(c.page, c.box);
        ASSERT_EQ(r.has_value(), c.want.has_value()) << c.page << "/" << c.box;
        if (r) {
            EXPECT_DOUBLE_EQ(r->Left, c.want->Left);
            EXPECT_DOUBLE_EQ(r->Bottom, c.want->Bottom);
            EXPECT_DOUBLE_EQ(r->Right, c.want->Right);
            EXPECT_DOUBLE_EQ(r->Top, c.want->Top);
        }
    }
    EXPECT_EQ(e.GetInOrientation(1), 90);
    EXPECT_EQ(e.GetInOrientation(2), 0);
    EXPECT_EQ(e.GetInOrientation(3), -90);  // raw, not normalised
    EXPECT_EQ(e.GetInOrientation(4), 270);
    EXPECT_EQ(e.GetInOrientation(9), 0);
    // With no page open, the page size is that of the page last named.
    e.GetInBBox(2, 4);
    EXPECT_DOUBLE_EQ(e.GetPageWidth(), 595);
    EXPECT_DOUBLE_EQ(e.GetPageHeight(), 842);
    // Page 0 is the page last made a template.
    ASSERT_GE(e.ImportPage(2), 0);
    auto r0 = e.GetInBBox(0, 2);
    ASSERT_TRUE(r0);
    EXPECT_DOUBLE_EQ(r0->Left, 36);
}

// /Rotate comes back as stored, also when a producer wrote it oddly; a
// value no integer can hold counts as absent.
TEST_F(Import, OrientationAsStoredForOddValues) {
    const struct {
        const char* stored;
        int64_t expected;
    } cases[] = {{"90", 90},    {"-270", -270}, {"270.0", 270}, {"45", 45},
                 {"9223372036854775807", INT64_MAX},
                 {"1000000000000000000000000000000.0", 0},
                 {"(90)", 0}};
    const QString odd = home.file("odd.pdf");
    {
        QPDF q;
        q.emptyPDF();
        QPDFPageDocumentHelper dh(q);
        for (const auto& c : cases) {
            QPDFObjectHandle d = QPDFObjectHandle::parse(
                std::string("<< /Type /Page /MediaBox [0 0 200 100] /Resources << >> /Rotate ") +
                c.stored + " >>");
            dh.addPage(QPDFPageObjectHelper(q.makeIndirectObject(d)), false);
        }
        const QByteArray w_name = QFile::encodeName(odd);  // the writer keeps the name it is given
        QPDFWriter w(q, w_name.constData());
        w.write();
    }
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(odd), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(e.GetInOrientation(static_cast<int64_t>(i + 1)), cases[i].expected) << cases[i].stored;
        EXPECT_GE(e.ImportPage(static_cast<int64_t>(i + 1)), 0);
    }
}

TEST_F(Import, InheritedMediaBoxIsFound) {
    QString inh = home.file("inherit.pdf");
    std::vector<SrcPage> pages(2);
    pages[0].media = {0, 0, 300, 400};
    ASSERT_TRUE(pdftest::make_pdf(inh, pages, true));
    PdfEngine e;
    ASSERT_GE(e.OpenImportFile(inh), 0);
    auto m = e.GetInBBox(2, 4);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(m->Right, 300);
    EXPECT_DOUBLE_EQ(m->Top, 400);
    EXPECT_FALSE(e.GetInBBox(2, 2));  // the crop box is never defaulted
}

TEST_F(Import, BadInputsGiveAnErrorResult) {
    PdfEngine e;
    QString text = home.file("text.pdf"), garbage = home.file("garbage.pdf"),
            locked = home.file("locked.pdf"), owner = home.file("owner.pdf"),
            truncated = home.file("truncated.pdf");
    testsupport::write_file(text, "This is not a PDF at all.\n");
    QByteArray g("%PDF-1.7\n");
    for (int i = 0; i < 5000; ++i) g.append(char((i * 7919) % 251));
    testsupport::write_file(garbage, g);
    ASSERT_TRUE(pdftest::make_encrypted(locked, true));
    ASSERT_TRUE(pdftest::make_encrypted(owner, false));
    QByteArray whole = testsupport::read_file(src);
    testsupport::write_file(truncated, whole.left(whole.size() / 3));
    for (const QString& f : {text, garbage, locked, home.file("missing.pdf"), QString()})
        EXPECT_EQ(e.OpenImportFile(f), -1) << f.toStdString();
    EXPECT_EQ(e.GetInPageCount(), 0);
    const int64_t oh = e.OpenImportFile(owner);  // owner restrictions only: it opens
    EXPECT_GE(oh, 0);
    EXPECT_EQ(e.GetInPageCount(), 1);
    // A damaged file either fails or gives usable pages, and never crashes.
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_TRUE(e.ReOpenImportFile(oh));
    EXPECT_EQ(e.ImportPDFPage(1), 1);  // written unencrypted
    if (e.OpenImportFile(truncated) >= 0) e.ImportPDFFile(e.GetPageCount() + 1);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_FALSE(pdftest::open(out)->isEncrypted());
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 1),
                                        testsupport::render_page(owner, 1)), 0);
}

// The "PDF" field opens its file on every card: a broken file must not
// take a new handle (and a new parse) per card, and once repaired it opens.
TEST_F(Import, AnUnreadableFileOpenedOnEveryCardTakesOneHandle) {
    PdfEngine e;
    const QString broken = home.file("broken.pdf");
    testsupport::write_file(broken, "%PDF-1.4\nnot really\n");
    for (int card = 0; card < 50; ++card) EXPECT_EQ(e.OpenImportFile(broken), -1);
    EXPECT_EQ(e.OpenImportFile(src), 1);  // handle 0 stays reserved for the broken file
    EXPECT_EQ(e.GetInPageCount(), 4);
    ASSERT_TRUE(pdftest::make_pdf(broken, {SrcPage{}, SrcPage{}}));
    QFile f(broken);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    const int64_t h = e.OpenImportFile(broken);
    EXPECT_GE(h, 0);
    EXPECT_EQ(e.GetInPageCount(), 2);
    EXPECT_EQ(e.OpenImportFile(broken), h);
}

TEST_F(Import, WholePagesKeepBoxesRotationAndShareStreams) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(src), 0);
    EXPECT_EQ(e.ImportPDFPage(0), -1);
    EXPECT_EQ(e.ImportPDFPage(-2), -1);
    EXPECT_EQ(e.ImportPDFPage(5), -1);
    EXPECT_EQ(e.ImportPDFPage(2, 0.5, 1), -1);
    EXPECT_EQ(e.ImportPDFPage(2), 1);
    EXPECT_EQ(e.ImportPDFPage(2), 2);
    EXPECT_FALSE(e.HasOpenPage());
    EXPECT_EQ(e.ImportPDFFile(3), 4);
    EXPECT_EQ(e.ImportPDFFile(0), 4);  // logged, still appended
    EXPECT_EQ(e.GetPageCount(), 10);
    ASSERT_TRUE(e.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
    auto q = pdftest::open(out);
    auto pages = q->getAllPages();
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(box_values(pages[0], "/CropBox"), (std::vector<double>{36, 36, 631, 878}));
    EXPECT_EQ(box_values(pages[0], "/TrimBox"), (std::vector<double>{50, 60, 40, 30}));
    EXPECT_EQ(pages[2].getKey("/Rotate").getIntValue(), 90);
    EXPECT_EQ(pages[4].getKey("/Rotate").getIntValue(), -90);
    // A page copied twice shares its content stream.
    EXPECT_EQ(pages[0].getKey("/Contents").getObjGen(), pages[1].getKey("/Contents").getObjGen());
    EXPECT_NE(pages[0].getObjGen(), pages[1].getObjGen());
    // And renders like its source.
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 1),
                                        testsupport::render_page(src, 2)), 0);
}

TEST_F(Import, SourceMayGoAwayBeforeTheDocumentIsWritten) {
    QString tmp = home.file("gone.pdf");
    QFile::copy(src, tmp);
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(tmp), 0);
    EXPECT_EQ(e.ImportPDFFile(1), 4);
    e.CloseImportFile();
    QFile::remove(tmp);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 2),
                                        testsupport::render_page(src, 2)), 0);
}

// Documents written one after another (a split) share one spool file,
// emptied between them: each holds only its own streams, and a spool still
// read from (a document in memory) is never emptied under it.
TEST_F(Import, DocumentsInTurnShareOneSpoolFileEmptiedBetweenThem) {
    const QString spools = home.file("tmp");
    ASSERT_TRUE(QDir().mkpath(spools));
    const QByteArray old_tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(spools));
    // The spool files open now, by the files their links name (an unnamed
    // file is named by its inode).
    const auto spool_files = [&] {
        QStringList open;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
            if (fd.symLinkTarget().startsWith(spools + u'/')) open << fd.symLinkTarget();
        return open;
    };
    QStringList spool;
    const QString other = home.file("other.pdf");
    ASSERT_TRUE(pdftest::make_pdf(other, {SrcPage{{0, 0, 300, 300}, {}, {}, {}, {}, {}, "0 1 0 rg 0 0 300 300 re f"}}));
    PdfEngine e;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString first = home.file(QStringLiteral("first%1.pdf").arg(round));
        const QString second = home.file(QStringLiteral("second%1.pdf").arg(round));
        ASSERT_TRUE(e.CreateNewPDF(first));
        ASSERT_GE(e.OpenImportFile(src), 0);
        EXPECT_EQ(e.ImportPDFFile(1), 4);
        if (round == 0) spool = spool_files();
        ASSERT_EQ(spool.size(), 1);
        EXPECT_EQ(spool_files(), spool);
        ASSERT_TRUE(e.CloseFile());
        ASSERT_TRUE(e.CreateNewPDF(second));
        EXPECT_EQ(spool_files(), spool);
        ASSERT_GE(e.OpenImportFile(other), 0);
        EXPECT_EQ(e.ImportPDFPage(1), 1);
        ASSERT_TRUE(e.CloseFile());
        for (const QString& f : {first, second}) EXPECT_TRUE(testsupport::qpdf_check(f));
        EXPECT_EQ(testsupport::page_count(second), 1);
        EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(second, 1), testsupport::render_page(other, 1)),
                  0);
        EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(first, 4), testsupport::render_page(src, 4)), 0);
    }
    // A document in memory and one written in turn.
    ASSERT_TRUE(e.CreateNewPDF());
    ASSERT_GE(e.OpenImportFile(other), 0);
    EXPECT_EQ(e.ImportPDFPage(1), 1);
    const QImage shown = e.RenderPagePicture(1, 100, 100);
    ASSERT_TRUE(e.CloseFile());
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(src), 0);
    EXPECT_EQ(e.ImportPDFPage(2), 1);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
    EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, 1), testsupport::render_page(src, 2)), 0);
    EXPECT_FALSE(shown.isNull());
    e.FreePDF();
    qputenv("TMPDIR", old_tmp);
}

// A PDF of one page and `objects` numbers, each an object of its own, and
// a stream of `filler` bytes that nothing shows.
bool many_objects_pdf(const QString& path, int objects, size_t filler = 0) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    auto add = [&](const std::string& body) {
        at.push_back(pdf.size());
        pdf += std::to_string(at.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>");
    add("<< /Length 25 >>\nstream\n1 0 0 rg 0 0 200 200 re f\nendstream");
    for (int i = 0; i < objects; ++i) add(std::to_string(i));
    if (filler > 0) add("<< /Length " + std::to_string(filler) + " >>\nstream\n" + std::string(filler, '0') + "\nendstream");
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(at.size() + 1) + "\n0000000000 65535 f \n";
    char entry[24];
    for (size_t o : at) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", o);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(at.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(pdf.data(), static_cast<qint64>(pdf.size())) == qint64(pdf.size());
}

// A file let go while a document is open stays read until the document is
// written or dropped: opened again for it, it is not read again, and its
// pages copied after it was let go look as they do. With no document open,
// after the document, or past the bound on what is kept (a file of 260,000
// objects), it is read again.
TEST_F(Import, AFileLetGoWhileADocumentIsOpenStaysReadForIt) {
    const QString big = home.file("big.pdf");
    ASSERT_TRUE(many_objects_pdf(big, 260000));
    const struct {
        const char* name;
        QString file;
        bool document;   // a document is open while it is let go
        bool kept;       // opened again, it is not read again
    } cases[] = {
        {"a document open", src, true, true},
        {"no document", src, false, false},
        {"past the bound", big, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfEngine e;
        if (c.document) ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(c.file), 0);
        const int64_t pages = e.GetInPageCount();
        if (c.document) ASSERT_EQ(e.ImportPDFFile(1), pages);
        EXPECT_TRUE(e.CloseImportFile());
        int64_t parses = e.GetParseCount();
        ASSERT_GE(e.OpenImportFile(c.file), 0);
        EXPECT_EQ(e.GetParseCount() - parses, c.kept ? 0 : 1);
        if (!c.document) continue;
        ASSERT_EQ(e.ImportPDFFile(pages + 1), pages);
        EXPECT_TRUE(e.CloseImportFile());
        ASSERT_TRUE(e.CloseFile());
        ASSERT_TRUE(testsupport::qpdf_check(out));
        ASSERT_EQ(testsupport::page_count(out), 2 * pages);
        for (int64_t p = 1; p <= 2 * pages; ++p)
            EXPECT_EQ(pdftest::differing_pixels(testsupport::render_page(out, static_cast<int>(p)),
                                                testsupport::render_page(c.file, static_cast<int>((p - 1) % pages + 1))),
                      0)
                << p;
        // Written, the document lets it go.
        parses = e.GetParseCount();
        ASSERT_GE(e.OpenImportFile(c.file), 0);
        EXPECT_EQ(e.GetParseCount() - parses, 1);
    }
    // Files read whole wait while they hold 64 MB in all: of five files of
    // 14 MB let go in turn, the last is read again; the others are let go
    // and opened again as often as the job likes.
    {
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        QStringList large;
        for (int i = 0; i < 5; ++i) {
            large << home.file(QStringLiteral("large%1.pdf").arg(i));
            ASSERT_TRUE(i == 0 ? many_objects_pdf(large.back(), 1, size_t(14) << 20) : QFile::copy(large[0], large.back()));
            ASSERT_GE(e.OpenImportFile(large.back()), 0);
            ASSERT_EQ(e.ImportPDFPage(1), i + 1);
            EXPECT_TRUE(e.CloseImportFile());
        }
        for (int i : {0, 1, 2, 3, 4, 3, 0}) {
            SCOPED_TRACE(i);
            const int64_t parses = e.GetParseCount();
            ASSERT_GE(e.OpenImportFile(large[i]), 0);
            EXPECT_EQ(e.GetParseCount() - parses, i < 4 ? 0 : 1);
            EXPECT_TRUE(e.CloseImportFile());
        }
        ASSERT_TRUE(e.CloseFile());
        EXPECT_EQ(testsupport::page_count(out), 5);
    }
    // A document dropped unwritten lets it go too, and so does a new one.
    for (bool free : {true, false}) {
        SCOPED_TRACE(free ? "freed" : "a new document");
        PdfEngine e;
        ASSERT_TRUE(e.CreateNewPDF(out));
        ASSERT_GE(e.OpenImportFile(src), 0);
        ASSERT_EQ(e.ImportPDFPage(2), 1);
        EXPECT_TRUE(e.CloseImportFile());
        if (free) ASSERT_TRUE(e.FreePDF());
        else ASSERT_TRUE(e.CreateNewPDF(home.file("second.pdf")));
        const int64_t parses = e.GetParseCount();
        ASSERT_GE(e.OpenImportFile(src), 0);
        EXPECT_EQ(e.GetParseCount() - parses, 1);
    }
}

TEST_F(Import, HandlesFollowFileIdentity) {
    QString other = home.file("other.pdf");
    ASSERT_TRUE(pdftest::make_pdf(other, {SrcPage{}}));
    PdfEngine e;
    const int64_t a = e.OpenImportFile(src);
    const int64_t b = e.OpenImportFile(other);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(e.OpenImportFile(src), a);            // same file, same handle, current again
    EXPECT_EQ(e.GetInPageCount(), 4);
    EXPECT_EQ(e.OpenImportFile(home.path() + "/./src.pdf"), a);
    EXPECT_TRUE(e.ReOpenImportFile(b));
    EXPECT_EQ(e.GetInPageCount(), 1);
    EXPECT_TRUE(e.CloseImportFileEx(a));
    EXPECT_EQ(e.GetInPageCount(), 1);               // b still current
    EXPECT_TRUE(e.ReOpenImportFile(a));             // a closed file reopens by path
    EXPECT_EQ(e.GetInPageCount(), 4);
    EXPECT_TRUE(e.CloseImportFile());
    EXPECT_EQ(e.GetInPageCount(), 0);
    EXPECT_FALSE(e.CloseImportFile());               // none current: nothing
    EXPECT_FALSE(e.ReOpenImportFile(99));
    // A changed file gets a new handle.
    ASSERT_TRUE(pdftest::make_pdf(other, {SrcPage{}, SrcPage{}}));
    QFile f(other);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    const int64_t c = e.OpenImportFile(other);
    EXPECT_NE(c, b);
    EXPECT_EQ(e.GetInPageCount(), 2);
}

int open_fds() { return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size()); }

TEST_F(Import, ManyFilesStayUsableBeyondTheParsedLimit) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    const int fds_before = open_fds();
    std::vector<int64_t> handles;
    for (int i = 0; i < 120; ++i) {
        QString f = home.file(QString("f%1.pdf").arg(i));
        SrcPage p;
        p.media = {0, 0, 100.0 + i, 100};
        ASSERT_TRUE(pdftest::make_pdf(f, {p}));
        handles.push_back(e.OpenImportFile(f));
        ASSERT_GE(handles.back(), 0);
    }
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(e.ReOpenImportFile(handles[static_cast<size_t>(i)]));
        auto m = e.GetInBBox(1, 4);
        ASSERT_TRUE(m);
        EXPECT_DOUBLE_EQ(m->Right, 100.0 + i);
        EXPECT_EQ(e.ImportPDFPage(1), 2 * i + 1);
        EXPECT_GE(e.ImportPage(1), 0);
        e.Append();
        e.PlaceTemplateEx(e.ImportPage(1), 0, 0, 0, 0);
    }
    // At most 32 sources stay parsed; copies keep no source file open.
    EXPECT_LT(open_fds() - fds_before, 40);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_TRUE(testsupport::qpdf_check(out));
}

}  // namespace
