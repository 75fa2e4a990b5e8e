// The look of a page through the page tools and the impositions: a file of
// one page of every shape copies must keep as the file has it (indirect
// strings, reals and booleans, a form field, a hidden layer, filters that
// hold indirect objects, a content array, an inline image, a Type 3 font,
// inherited resources and /Rotate, indirect objects everywhere: see
// support/shape_pdfs.h) goes through combine (the file with itself, so its
// form is copied twice), reverse, split, N-up and single copy, and every
// output page must render (Poppler) as its input page does. The sheets of
// N-up and single copy are of the pages' size with one cell, so that each
// shows its page at its own size.

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

#include "imposition/impose_fixture.h"
#include "imposition/ups_writer.h"
#include "pdf_tools/combine_engine.h"
#include "pdf_tools/page_engine.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_job.h"
#include "single_copy/sc_writer.h"
#include "support/fixture_pdfs.h"
#include "support/shape_pdfs.h"
#include "support/test_support.h"

using pdf::PdfEngine;

namespace {

constexpr double kDpi = 36;

class PageLook : public ::testing::Test {
protected:
    void SetUp() override {
        folder = home.path() + QStringLiteral("/job");
        QDir().mkpath(folder);
        Module1::run_mode.clear();
        Module1::files.clear();
        // Text in a Type 0 font for the page of indirect strings.
        const QString text = home.file(QStringLiteral("type0.pdf"));
        PdfEngine maker;
        ASSERT_TRUE(maker.CreateNewPDF(text));
        maker.Append();
        maker.SetPageWidth(200);
        maker.SetPageHeight(200);
        ASSERT_GE(maker.SetFont(QStringLiteral("DejaVu Sans"), 0, 20), 0);
        maker.SetFillColor(0, 0, 0, 1);
        maker.WriteText(20, 150, QStringLiteral("Kelvory"));
        ASSERT_TRUE(maker.CloseFile());
        shapes.assign(std::begin(testsupport::kAllShapes), std::end(testsupport::kAllShapes));
        input = folder + QStringLiteral("/shapes.pdf");
        ASSERT_TRUE(testsupport::write_file(input, testsupport::shapes_pdf(shapes, testsupport::read_file(text))));
        for (size_t p = 1; p <= shapes.size(); ++p) {
            looks.push_back(testsupport::render_page(input, static_cast<int>(p), kDpi));
            ASSERT_FALSE(looks.back().isNull());
        }
    }

    // Page k of `out` (from `first`) shows input page pages[k - first].
    void expect_looks(const QString& out, const std::vector<int>& pages, int first = 1) {
        QString report;
        ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        ASSERT_GE(testsupport::page_count(out), first - 1 + static_cast<int>(pages.size()));
        for (size_t k = 0; k < pages.size(); ++k) {
            const int p = pages[k];
            const QImage got = testsupport::render_page(out, first + static_cast<int>(k), kDpi);
            EXPECT_EQ(testsupport::differing_pixels(got, looks[static_cast<size_t>(p - 1)]), 0)
                << QFileInfo(out).fileName().toStdString() << " page " << first + k << ": "
                << testsupport::shape_name(shapes[static_cast<size_t>(p - 1)]);
        }
    }
    std::vector<int> in_order() const {
        std::vector<int> pages;
        for (size_t p = 1; p <= shapes.size(); ++p) pages.push_back(static_cast<int>(p));
        return pages;
    }

    // A sheet of 200 x 200 points with one cell and nothing else on it.
    static void one_cell_sheet(imposition::SheetJob& job) {
        job.pref_unit = QStringLiteral("pt");
        job.duplex = false;
        job.cut_marks = false;
        job.auto_rotate = false;
        job.sh_wd = job.prt_wd = job.sh_ht = job.prt_ht = QStringLiteral("200");
        job.columns = job.rows = QStringLiteral("1");
        job.bleed = QStringLiteral("0");
        job.default_font = QStringLiteral("DejaVu Sans");
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    QString folder, input;
    std::vector<testsupport::Shape> shapes;
    std::vector<QImage> looks;
    PdfEngine engine;
    pdf_tools::JobHooks hooks;
};

TEST_F(PageLook, CombiningTheFileWithItself) {
    const pdf_tools::JobOutcome r = pdf_tools::combine::concatenate(engine, {input, input}, {}, hooks);
    ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    expect_looks(r.output(), in_order());
    expect_looks(r.output(), in_order(), static_cast<int>(shapes.size()) + 1);
}

TEST_F(PageLook, Reversing) {
    const pdf_tools::JobOutcome r =
        pdf_tools::pages::select_pages(engine, input, QStringLiteral("r"), {}, {input}, hooks);
    ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    std::vector<int> reversed = in_order();
    std::reverse(reversed.begin(), reversed.end());
    expect_looks(r.output(), reversed);
}

TEST_F(PageLook, SplittingIntoPages) {
    const pdf_tools::JobOutcome r = pdf_tools::pages::split_pages(engine, input, QStringLiteral("1"), {input}, hooks);
    ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    ASSERT_EQ(r.outputs.size(), static_cast<qsizetype>(shapes.size()));
    for (int p = 1; p <= static_cast<int>(shapes.size()); ++p) expect_looks(r.outputs[p - 1], {p});
}

TEST_F(PageLook, NUp) {
    imposition::UpsJob job;
    one_cell_sheet(job);
    imposition::UpsLayout st;
    st.pdf_in = input;
    imptest::RecordingHost host;
    imposition::UpsWriter w(job, st, host, engine);
    ASSERT_TRUE(w.write_pdf()) << dialogs.messages().join(QStringLiteral("; ")).toStdString();
    expect_looks(st.pdf_out, in_order());
}

TEST_F(PageLook, SingleCopy) {
    singlecopy::ScJob job;
    one_cell_sheet(job);
    singlecopy::ScLayout st;
    st.pdf_in = input;
    imptest::RecordingHostT<singlecopy::ScHost> host;
    singlecopy::ScWriter w(job, st, host, engine);
    ASSERT_TRUE(w.write_pdf()) << dialogs.messages().join(QStringLiteral("; ")).toStdString();
    expect_looks(st.pdf_out, in_order());
}

}  // namespace
