// The hostile corpus (damaged cross-references, truncations, streams that
// cannot be decoded, loops, page objects stored directly, null objects,
// encryption, form fields that make Poppler loop, pictures too large to
// render, pages without a usable size, fuzzed files) through the PDF layer,
// the viewer, a production run and the engine of every PDF tool: combine,
// the page tools, blank pages, split, the colour split, information, N-up
// and single copy. None may crash or hang, no output may fail
// "qpdf --check", and no input may change. The test suite also runs these
// under AddressSanitizer and UBSan.

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QDirIterator>

#include "imposition/impose_fixture.h"
#include "imposition/ups_writer.h"
#include "pdf_tools/blank_engine.h"
#include "pdf_tools/combine_engine.h"
#include "pdf_tools/page_engine.h"
#include "pdf_tools/pdf_info_engine.h"
#include "pdf_tools/pdf_view.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_job.h"
#include "single_copy/sc_writer.h"
#include "support/hostile_pdfs.h"
#include "support/test_support.h"
#include "template_run.h"

using pdf::PdfEngine;
using testsupport::HostilePdf;

namespace {

// The generated corpus, then the damaged files kept beside this test
// (fuzzed files whose shape cannot be made again on the spot), named after
// their file.
const std::vector<HostilePdf>& corpus() {
    static const std::vector<HostilePdf> files = [] {
        std::vector<HostilePdf> all = testsupport::hostile_pdfs();
        const QDir data(QStringLiteral(KELVORY_TEST_DATA "/data"));
        for (const QString& name : data.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name)) {
            std::string id = QFileInfo(name).completeBaseName().toStdString();
            std::replace(id.begin(), id.end(), '-', '_');
            all.push_back({"kept_" + id, testsupport::read_file(data.filePath(name))});
        }
        return all;
    }();
    return files;
}

// At most this many pages of a file are looked at (a file may claim many).
constexpr int64_t kPagesLooked = 4;

class Hostile : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override {
        const HostilePdf& c = corpus()[GetParam()];
        folder = home.path() + QStringLiteral("/in");
        QDir().mkpath(folder);
        input = folder + QStringLiteral("/hostile.pdf");
        ASSERT_TRUE(testsupport::write_file(input, c.bytes));
        digest = QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256);
    }

    void TearDown() override {
        // No input ever changes.
        EXPECT_EQ(QCryptographicHash::hash(testsupport::read_file(input), QCryptographicHash::Sha256), digest);
    }

    // A written output must be whole and valid; an output refused leaves no file.
    void expect_sound_output(const QString& file, bool written) {
        if (!written) {
            EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
            return;
        }
        QString report;
        EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    }

    testsupport::TempHome home;
    QString folder, input;
    QByteArray digest;
};

TEST_P(Hostile, TheLayerImportsRendersAndWritesSafely) {
    PdfEngine e;
    const QString out = home.file("layer.pdf");
    ASSERT_TRUE(e.CreateNewPDF(out));
    const int64_t h = e.OpenImportFile(input, 0, QString());
    std::vector<int64_t> templates;
    if (h >= 0) {
        const int64_t n = std::min(e.GetInPageCount(), kPagesLooked);
        for (int64_t p = 1; p <= n; ++p) {
            for (int box = 0; box <= 4; ++box) (void)e.GetInBBox(p, box);
            (void)e.GetInOrientation(p);
            templates.push_back(e.ImportPage(p));
        }
        for (int64_t p = 1; p <= n; ++p) (void)e.ImportPDFPage(p);
    }
    for (int64_t t : templates) {
        e.Append();
        e.PlaceTemplateEx(t, 10, 10, 0, 0);
        e.PlaceTemplateEx(t, 0, 0, 100, 50);
        (void)e.RotateTemplate(t, 90, false);
    }
    e.EndPage();
    for (int64_t p = 1; p <= e.GetPageCount(); ++p) {
        (void)e.RenderPagePicture(p, 60, 80);
        QString text;
        (void)e.ExtractText(p, 0, pdf::PdfRect{0, 0, 1000, 1000}, text);
    }
    expect_sound_output(out, e.CloseFile());
    e.FreePDF();
}

// The one rule of the PDF tools: the page tree read straight (the PDF
// information) and the file opened for import (every other tool) refuse the
// same files, and agree on the pages and boxes of the others.
TEST_P(Hostile, ThePageTreeReadStraightAgreesWithTheImportFile) {
    PdfEngine walker;
    const auto pages = walker.ReadPageBoxes(input);
    PdfEngine e;
    const bool readable = e.OpenImportFile(input, 0, QString()) >= 0 && e.GetInPageCount() > 0 && e.InPageTreeSound();
    ASSERT_EQ(pages.has_value(), readable);
    if (!readable) return;
    ASSERT_EQ(static_cast<int64_t>(pages->size()), e.GetInPageCount());
    for (int64_t p = 1; p <= std::min(e.GetInPageCount(), kPagesLooked); ++p) {
        const pdf::PdfPageBoxes& b = (*pages)[static_cast<size_t>(p - 1)];
        for (int box = 0; box < 5; ++box) {
            const auto want = e.GetInBBox(p, box);
            const auto& got = b.box[static_cast<size_t>(box)];
            ASSERT_EQ(got.has_value(), want.has_value());
            if (got) {
                EXPECT_EQ(got->Left, want->Left);
                EXPECT_EQ(got->Top, want->Top);
            }
        }
        EXPECT_EQ(b.rotate, e.GetInOrientation(p));
    }
    e.FreePDF();
}

// The viewer's load: every page imported whole into a document in memory,
// then sized by its boxes and rendered.
TEST_P(Hostile, TheViewerLoadRendersEveryPage) {
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF());
    e.SetImportFlags(0x80000000u);
    if (e.OpenImportFile(input, 0, QString()) >= 0) e.ImportPDFFile(1, 1, 1);
    const int64_t n = std::min(e.GetPageCount(), kPagesLooked);
    for (int64_t p = 1; p <= n; ++p) {
        double w = 0, h = 0;
        if (auto crop = e.GetInBBox(p, 2)) {
            w = crop->Right - crop->Left;
            h = crop->Top - crop->Bottom;
        }
        if (w < 1) {
            if (auto media = e.GetInBBox(p, 4)) {
                w = media->Right - media->Left;
                h = media->Top - media->Bottom;
            }
        }
        const int64_t r = e.GetInOrientation(p);
        if (r == 90 || r == -90 || r == 270 || r == -270) std::swap(w, h);
        // 36 dpi, at most 2000 pixels a side.
        const int pw = static_cast<int>(std::clamp(w / 2, 1.0, 2000.0));
        const int ph = static_cast<int>(std::clamp(h / 2, 1.0, 2000.0));
        const QImage img = e.RenderPagePicture(p, pw, ph, 2);
        if (!img.isNull()) {
            EXPECT_EQ(img.width(), pw);
            EXPECT_EQ(img.height(), ph);
        }
    }
    EXPECT_TRUE(e.CloseFile());
    e.FreePDF();
}

// The viewer's page turns: pages rendered straight from the open file,
// without importing them into a document.
TEST_P(Hostile, TheViewerRendersPagesOfTheOpenFile) {
    PdfEngine e;
    if (e.OpenImportFile(input, 0, QString()) < 0) return;
    const int64_t n = std::min(e.GetInPageCount(), kPagesLooked);
    for (int64_t p = 1; p <= n; ++p) {
        const QImage img = e.RenderInPagePicture(p, 60, 80);
        if (!img.isNull()) {
            EXPECT_EQ(img.width(), 60);
            EXPECT_EQ(img.height(), 80);
        }
    }
    e.FreePDF();
}

// A production run with the file as its template, and one whose "PDF" and
// "PDF Function" rows place it on a sound template.
TEST_P(Hostile, ARunEndsWithASoundOutputOrAMessage) {
    const QStringList text_row = {QStringLiteral("Text"), QStringLiteral("5"), QStringLiteral("5"),
                                  QStringLiteral("L"), QStringLiteral("0"), QString(), QString(),
                                  QStringLiteral("Card [$number]"), QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("8"), QStringLiteral("0 0 0 1"), QString()};
    // Two cards of the template's first page.
    auto run = [&](const QString& tpl, const std::vector<QStringList>& rows) {
        const hostiletest::TemplateRun r = hostiletest::run_template(tpl, rows);
        EXPECT_TRUE(r.status == vd::run::JobStatus::End || r.status == vd::run::JobStatus::Error);
        if (r.status == vd::run::JobStatus::Error) EXPECT_FALSE(r.message.isEmpty());
        for (const QString& file : r.outputs)
            if (QFileInfo::exists(file)) expect_sound_output(file, true);
    };
    run(input, {text_row});

    const QString tpl = folder + QStringLiteral("/card.pdf");
    PdfEngine maker;
    ASSERT_TRUE(maker.CreateNewPDF(tpl));
    maker.Append();
    maker.SetPageWidth(200);
    maker.SetPageHeight(150);
    ASSERT_TRUE(maker.CloseFile());
    QStringList pdf_row(12);
    pdf_row[0] = QStringLiteral("PDF");
    pdf_row[5] = QStringLiteral("40");
    pdf_row[7] = QStringLiteral("hostile.pdf(1)");
    QStringList function_row = pdf_row;
    function_row[0] = QStringLiteral("PDF Function");
    run(tpl, {text_row, pdf_row, function_row});
}

// The files a tool left in the folder besides the input and the sound
// files of the test, each checked and then removed: every one must be a
// whole, valid PDF (no half-written or temporary file stays).
void expect_sound_outputs(const QString& folder, const QStringList& keep, const char* tool) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext()) found << it.next();
    for (const QString& file : found) {
        if (keep.contains(QFileInfo(file).fileName())) continue;
        QString report;
        EXPECT_TRUE(file.endsWith(QStringLiteral(".pdf")) && testsupport::qpdf_check(file, &report))
            << tool << ": " << file.toStdString() << " " << report.toStdString();
        QFile::remove(file);
    }
    for (const QString& sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(QDir(folder).filePath(sub)).removeRecursively();
}

// Every PDF tool's engine on the file (with a sound file beside it where a
// tool takes two): each ends, with its outputs whole or none.
TEST_P(Hostile, EveryPdfToolEndsWithSoundOutputsOrNone) {
    const QString sound = folder + QStringLiteral("/sound.pdf");
    {
        PdfEngine maker;
        ASSERT_TRUE(maker.CreateNewPDF(sound));
        for (int i = 0; i < 3; ++i) {
            maker.Append();
            maker.SetPageWidth(200);
            maker.SetPageHeight(150 + 100 * i);
        }
        ASSERT_TRUE(maker.CloseFile());
    }
    const QStringList keep = {QStringLiteral("hostile.pdf"), QStringLiteral("sound.pdf")};
    dialogs::ScriptedDialogs dialogs;
    pdf_tools::JobHooks hooks;
    PdfEngine engine;

    namespace cmb = pdf_tools::combine;
    cmb::Options o;
    o.after = QStringLiteral("1");
    o.replace_page = QStringLiteral("1");
    o.pages = QStringLiteral("1");
    for (int choice : {cmb::Concatenate, cmb::Interleave, cmb::EachWithLast, cmb::Insert, cmb::Replace, cmb::JoinSide,
                       cmb::JoinPages, cmb::Place}) {
        (void)cmb::run(choice, engine, {input, sound}, o, hooks);
        (void)cmb::run(choice, engine, {sound, input}, o, hooks);
        expect_sound_outputs(folder, keep, "combine");
    }
    o.add_blank = true;
    o.multiples = QStringLiteral("4");
    (void)cmb::run(cmb::Concatenate, engine, {input, sound}, o, hooks);
    expect_sound_outputs(folder, keep, "combine with blanks");

    namespace pg = pdf_tools::pages;
    pg::SelectOptions so;
    so.ex_pages = QStringLiteral("1,2");
    so.inter_pages = QStringLiteral("2");
    for (const char* code : {"s", "e", "o", "r", "i", "d", "c"}) {
        (void)pg::select_pages(engine, input, QString::fromLatin1(code), so, {input}, hooks);
        expect_sound_outputs(folder, keep, code);
    }
    for (const char* spec : {"1", "1-2,3", "s2", "P", "L"}) {
        (void)pg::split_pages(engine, input, QString::fromLatin1(spec), {input}, hooks);
        expect_sound_outputs(folder, keep, spec);
    }
    for (bool back : {false, true}) {
        (void)pg::separate(engine, input, back, {input}, hooks);
        expect_sound_outputs(folder, keep, "colour split");
    }

    pdf_tools::blanks::BlankSettings b;
    b.fblanks = b.lblanks = QStringLiteral("1");
    b.mblanks = QStringLiteral("4");
    (void)pdf_tools::blanks::add_blank_pages(engine, input, b, {input}, hooks);
    expect_sound_outputs(folder, keep, "blanks");

    // The information window reads a file exactly when the other tools do.
    pdf_tools::JobOutcome info;
    const auto analysis = pdf_tools::info::analyze(engine, input, info, hooks);
    if (analysis) {
        EXPECT_GE(analysis->page_count, 1);
        EXPECT_EQ(analysis->widths.size(), static_cast<size_t>(analysis->page_count));
    }
    {
        pdf_tools::JobOutcome read;
        pdf_tools::ImportSet set(engine);
        EXPECT_EQ(set.add(input, read), analysis.has_value());
    }

    // N-up, work and turn, work and tumble, and single copy, on a sheet
    // that the pages' own sizes fit when they have sizes.
    imptest::RecordingHost host;
    for (int writer = 0; writer < 3; ++writer) {
        imposition::UpsJob job;
        job.default_font = QStringLiteral("DejaVu Sans");
        imposition::UpsLayout st;
        st.pdf_in = input;
        imposition::UpsWriter w(job, st, host, engine);
        (void)(writer == 0 ? w.write_pdf() : writer == 1 ? w.write_turn() : w.write_tumble());
        expect_sound_outputs(folder, keep, "n-up");
    }
    for (bool fit : {false, true}) {
        singlecopy::ScJob job;
        job.default_font = QStringLiteral("DejaVu Sans");
        job.fit_to_page = fit;
        singlecopy::ScLayout st;
        st.pdf_in = input;
        imptest::RecordingHostT<singlecopy::ScHost> sc_host;
        singlecopy::ScWriter w(job, st, sc_host, engine);
        (void)w.write_pdf();
        expect_sound_outputs(folder, keep, "single copy");
    }
}

// The viewer window: the file dropped on it, its pages turned.
TEST_P(Hostile, TheViewerWindowShowsThePagesItCan) {
    dialogs::ScriptedDialogs dialogs;
    Module1::pdfo = std::make_shared<PdfEngine>();
    {
        pdf_view window;
        window.panel()->pdf_view_button_DropObject({input});
        for (int turn = 0; turn < 3; ++turn) window.next_button()->click();
        window.last_button()->click();
        window.first_button()->click();
    }
    Module1::pdfo.reset();
    Module1::openwindows.clear();
}

std::string case_name(const ::testing::TestParamInfo<size_t>& info) { return corpus()[info.param].name; }

INSTANTIATE_TEST_SUITE_P(Corpus, Hostile, ::testing::Range<size_t>(0, corpus().size()), case_name);

}  // namespace
