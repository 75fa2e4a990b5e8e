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
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

#include <gtest/gtest.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <functional>
#include <sys/resource.h>
#include <map>
#include <set>
#include <vector>

#include "imposition/impose_fixture.h"
#include "imposition/ups_writer.h"
#include "pdf_tools/blank_engine.h"
#include "pdf_tools/combine_engine.h"
#include "pdf_tools/page_engine.h"
#include "platform/pdf/font_engine.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "single_copy/sc_job.h"
#include "single_copy/sc_writer.h"
#include "support/fixture_pdfs.h"
#include "support/hostile_pdfs.h"
#include "support/reference_shaper.h"
#include "support/shape_pdfs.h"
#include "support/test_support.h"
#include "template_run.h"

using pdf::PdfEngine;

namespace {

constexpr double kDpi = 36;

// A job folder in a home of its own, and the tools' globals as a fresh
// start leaves them.
class ToolFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder = home.path() + QStringLiteral("/job");
        QDir().mkpath(folder);
        Module1::run_mode.clear();
        Module1::files.clear();
    }

    testsupport::TempHome home;
    QString folder;
};

class PageLook : public ToolFolder {
protected:
    void SetUp() override {
        ToolFolder::SetUp();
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

    dialogs::ScriptedDialogs dialogs;
    QString input;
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

// ---- Crop boxes that reach outside the media box ----------------------------------

// Readers show of such a page what its crop box and media box share. A tool
// that places pages must place that part, as it places the page's twin
// (what readers show as its media box; support/shape_pdfs.h), which renders
// as the page does: every output page of the cropped file renders as the
// same tool's output page of the twin. N-up and single copy on a sheet of
// one cell of the shown size show the input page itself.
class CropLook : public ::testing::Test {
protected:
    struct Inputs {
        QString folder, pages, one;  // two pages, and one for the tools that take a one-page PDF
    };
    Inputs inputs(const QString& name, testsupport::CropShape shape, bool twin) {
        Inputs in{home.path() + u'/' + name, {}, {}};
        QDir().mkpath(in.folder);
        in.pages = in.folder + QStringLiteral("/pages.pdf");
        in.one = in.folder + QStringLiteral("/one.pdf");
        EXPECT_TRUE(testsupport::write_file(in.pages, testsupport::crop_pdf(shape, 2, twin)));
        EXPECT_TRUE(testsupport::write_file(in.one, testsupport::crop_pdf(shape, 1, twin)));
        return in;
    }
    // The PDFs a tool wrote in the folder, by their path in it.
    static QStringList outputs(const QString& folder) {
        QStringList found;
        QDirIterator it(folder, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = QDir(folder).relativeFilePath(it.next());
            if (f != QStringLiteral("pages.pdf") && f != QStringLiteral("one.pdf")) found << f;
        }
        found.sort();
        return found;
    }
    static void sheet(imposition::SheetJob& job, double side) {
        job.pref_unit = QStringLiteral("pt");
        job.duplex = false;
        job.cut_marks = false;
        job.auto_rotate = false;
        job.sh_wd = job.prt_wd = job.sh_ht = job.prt_ht = QString::number(side);
        job.columns = job.rows = QStringLiteral("1");
        job.bleed = QStringLiteral("0");
        job.default_font = QStringLiteral("DejaVu Sans");
    }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    PdfEngine engine;
    pdf_tools::JobHooks hooks;
};

TEST_F(CropLook, EveryToolPlacesWhatReadersShow) {
    namespace cmb = pdf_tools::combine;
    // Besides rendering as the twin's: the sheets of one cell are the
    // input's pages; the joined pages are two pages side by side.
    enum class Also { Nothing, SheetsArePages, SideBySide };
    struct Tool {
        const char* name;
        Also also;
        std::function<void(const Inputs&, double side)> run;
    };
    auto ups = [&](const Inputs& in, std::function<void(imposition::UpsJob&)> set, int writer) {
        imposition::UpsJob job;
        job.default_font = QStringLiteral("DejaVu Sans");
        set(job);
        imposition::UpsLayout st;
        st.pdf_in = in.pages;
        imptest::RecordingHost host;
        imposition::UpsWriter w(job, st, host, engine);
        EXPECT_TRUE(writer == 0 ? w.write_pdf() : writer == 1 ? w.write_turn() : w.write_tumble())
            << dialogs.messages().join(QStringLiteral("; ")).toStdString();
    };
    auto single = [&](const Inputs& in, std::function<void(singlecopy::ScJob&)> set) {
        singlecopy::ScJob job;
        set(job);
        singlecopy::ScLayout st;
        st.pdf_in = in.pages;
        imptest::RecordingHostT<singlecopy::ScHost> host;
        singlecopy::ScWriter w(job, st, host, engine);
        EXPECT_TRUE(w.write_pdf()) << dialogs.messages().join(QStringLiteral("; ")).toStdString();
    };
    auto combine = [&](int choice, const QStringList& files, const cmb::Options& o) {
        const pdf_tools::JobOutcome r = cmb::run(choice, engine, files, o, hooks);
        EXPECT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    };
    cmb::Options placing;
    placing.unit = QStringLiteral("pt");
    placing.plx = placing.ply = QStringLiteral("10");
    placing.scale_factor = QStringLiteral("50");
    const Tool tools[] = {
        {"N-up", Also::SheetsArePages,
         [&](const Inputs& in, double side) { ups(in, [&](auto& j) { sheet(j, side); }, 0); }},
        {"duplex N-up", Also::SheetsArePages, [&](const Inputs& in, double side) {
             ups(in, [&](auto& j) { sheet(j, side); j.duplex = true; }, 0);
         }},
        {"work and turn", Also::Nothing, [&](const Inputs& in, double) { ups(in, [](auto&) {}, 1); }},
        {"work and tumble", Also::Nothing, [&](const Inputs& in, double) { ups(in, [](auto&) {}, 2); }},
        {"single copy, cut and stack", Also::SheetsArePages, [&](const Inputs& in, double side) {
             single(in, [&](auto& j) { sheet(j, side); });
         }},
        {"single copy, duplex", Also::SheetsArePages, [&](const Inputs& in, double side) {
             single(in, [&](auto& j) { sheet(j, side); j.duplex = true; });
         }},
        {"single copy, not stacked", Also::SheetsArePages, [&](const Inputs& in, double side) {
             single(in, [&](auto& j) { sheet(j, side); j.cut_stack = false; });
         }},
        {"join on a side", Also::Nothing,
         [&](const Inputs& in, double) { combine(cmb::JoinSide, {in.pages, in.one}, {}); }},
        {"join pages", Also::SideBySide,
         [&](const Inputs& in, double) { combine(cmb::JoinPages, {in.pages, in.pages}, {}); }},
        {"place", Also::Nothing, [&](const Inputs& in, double) { combine(cmb::Place, {in.pages, in.one}, placing); }},
        {"combine", Also::Nothing,
         [&](const Inputs& in, double) { combine(cmb::Concatenate, {in.pages, in.one}, {}); }},
        {"blank pages", Also::Nothing, [&](const Inputs& in, double) {
             pdf_tools::blanks::BlankSettings b;
             b.lblanks = QStringLiteral("1");
             const pdf_tools::JobOutcome r = pdf_tools::blanks::add_blank_pages(engine, in.pages, b, {in.pages}, hooks);
             EXPECT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
         }},
    };
    for (testsupport::CropShape shape : {testsupport::CropShape::PartlyOut, testsupport::CropShape::LargerAsymmetric}) {
        SCOPED_TRACE(testsupport::crop_shape_name(shape));
        const double side = shape == testsupport::CropShape::PartlyOut ? 150 : 200;
        int n = 0;
        for (const Tool& tool : tools) {
            SCOPED_TRACE(tool.name);
            const QString tag = QString::number(n++);
            const Inputs cropped = inputs(QStringLiteral("cropped") + tag, shape, false);
            const Inputs twin = inputs(QStringLiteral("twin") + tag, shape, true);
            for (int p = 1; p <= 2; ++p)
                ASSERT_EQ(testsupport::differing_pixels(testsupport::render_page(cropped.pages, p, kDpi),
                                                        testsupport::render_page(twin.pages, p, kDpi)),
                          0);
            tool.run(cropped, side);
            tool.run(twin, side);
            const QStringList written = outputs(cropped.folder);
            ASSERT_FALSE(written.isEmpty());
            ASSERT_EQ(written, outputs(twin.folder));
            for (const QString& f : written) {
                const QString a = QDir(cropped.folder).filePath(f), b = QDir(twin.folder).filePath(f);
                QString report;
                EXPECT_TRUE(testsupport::qpdf_check(a, &report)) << report.toStdString();
                ASSERT_EQ(testsupport::page_count(a), testsupport::page_count(b)) << f.toStdString();
                for (int p = 1; p <= testsupport::page_count(a); ++p)
                    EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(a, p, kDpi),
                                                            testsupport::render_page(b, p, kDpi)),
                              0)
                        << f.toStdString() << " page " << p;
            }
            if (tool.also == Also::SheetsArePages) {
                const QString out = QDir(cropped.folder).filePath(written.front());
                for (int p = 1; p <= 2; ++p)
                    EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(out, p, kDpi),
                                                            testsupport::render_page(cropped.pages, p, kDpi)),
                              0)
                        << "sheet " << p;
            }
            if (tool.also == Also::SideBySide) {
                const testsupport::PageBoxes joined = testsupport::page_boxes(
                    QDir(cropped.folder).filePath(written.front()), 1);
                EXPECT_DOUBLE_EQ(joined.media.right - joined.media.left, 2 * side);
                EXPECT_DOUBLE_EQ(joined.media.top - joined.media.bottom, side);
            }
        }
    }
}

// ---- Resources that cannot be decoded, under any name -------------------------------

// A page that draws what cannot be decoded is refused by every tool that
// would write it, whatever name the page gives the broken part: /P and
// /Parent are names like any other among its resources. Each tool ends on
// the file whose broken image is named /P, /Parent, or whose pattern /P
// draws broken data, exactly as it ends on the file whose broken image is
// named /Im: the same answer, the same messages, nothing written.
TEST(BrokenResources, EveryToolRefusesThemUnderAnyName) {
    testsupport::TempHome home;
    PdfEngine engine;
    pdf_tools::JobHooks hooks;
    namespace cmb = pdf_tools::combine;
    namespace pg = pdf_tools::pages;
    // What the tool of index `tool` answered on the file, and what it left beside it.
    auto verdict = [&](testsupport::BrokenResource shape, int tool) {
        const QString folder = home.path() + QStringLiteral("/broken") + QString::number(static_cast<int>(shape)) +
                               u'_' + QString::number(tool);
        QDir().mkpath(folder);
        const QString in = folder + QStringLiteral("/broken.pdf");
        EXPECT_TRUE(testsupport::write_file(in, testsupport::broken_resource_pdf(shape)));
        dialogs::ScriptedDialogs dialogs;
        QStringList said;
        auto outcome = [&](const pdf_tools::JobOutcome& r) { said << (r.ok ? "ok" : "refused") << r.messages; };
        auto sheet = [](imposition::SheetJob& job) {
            job.pref_unit = QStringLiteral("pt");
            job.sh_wd = job.prt_wd = job.sh_ht = job.prt_ht = QStringLiteral("400");
            job.columns = job.rows = QStringLiteral("2");
            job.default_font = QStringLiteral("DejaVu Sans");
        };
        switch (tool) {
        case 0: outcome(cmb::run(cmb::Concatenate, engine, {in, in}, {}, hooks)); break;
        case 1: outcome(cmb::run(cmb::JoinPages, engine, {in, in}, {}, hooks)); break;
        case 2: outcome(cmb::run(cmb::Interleave, engine, {in, in}, {}, hooks)); break;
        case 3: outcome(pg::select_pages(engine, in, QStringLiteral("r"), {}, {in}, hooks)); break;
        case 4: outcome(pg::split_pages(engine, in, QStringLiteral("1"), {in}, hooks)); break;
        case 5: outcome(pg::split_pages(engine, in, QStringLiteral("P"), {in}, hooks)); break;
        case 6: outcome(pg::separate(engine, in, false, {in}, hooks)); break;
        case 7: {
            pdf_tools::blanks::BlankSettings b;
            b.lblanks = QStringLiteral("1");
            outcome(pdf_tools::blanks::add_blank_pages(engine, in, b, {in}, hooks));
            break;
        }
        case 8: {
            imposition::UpsJob job;
            sheet(job);
            job.duplex = false;
            imposition::UpsLayout st;
            st.pdf_in = in;
            imptest::RecordingHost host;
            imposition::UpsWriter w(job, st, host, engine);
            said << (w.write_pdf() ? "ok" : "refused");
            break;
        }
        default: {
            singlecopy::ScJob job;
            sheet(job);
            job.duplex = false;
            singlecopy::ScLayout st;
            st.pdf_in = in;
            imptest::RecordingHostT<singlecopy::ScHost> host;
            singlecopy::ScWriter w(job, st, host, engine);
            dialogs.answer_yes_no(true);  // a blank page fills the last sheet
            said << (w.write_pdf() ? "ok" : "refused");
            break;
        }
        }
        said << dialogs.questions() << dialogs.messages();
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) said << QDir(folder).relativeFilePath(it.next());
        return said;
    };
    constexpr int kTools = 10;
    for (int tool = 0; tool < kTools; ++tool) {
        SCOPED_TRACE(tool);
        const QStringList refused = verdict(testsupport::BrokenResource::ImageNamedIm, tool);
        ASSERT_EQ(refused.value(0), QStringLiteral("refused")) << refused.join("; ").toStdString();
        for (testsupport::BrokenResource shape : {testsupport::BrokenResource::ImageNamedP,
                                                  testsupport::BrokenResource::ImageNamedParent,
                                                  testsupport::BrokenResource::PatternNamedP})
            EXPECT_EQ(verdict(shape, tool), refused) << testsupport::broken_resource_name(shape);
    }
}

}  // namespace

// ---- What a page carries besides its content -----------------------------------
//
// Annotations and form fields on hidden layers, and forms that ask readers
// to build their fields' appearances, through every tool that places pages
// and through the combining of files: an output sheet must render as white
// paper with the input page's render wherever it places the page.

namespace {

// The transform in force at each form XObject a page's content draws that
// draws anything (q and Q, cm followed), in the page's points.
class FormPlacements : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit FormPlacements(QPDFObjectHandle xobjects) : xobjects_(xobjects) {}
    void handleObject(QPDFObjectHandle o) override {
        if (!o.isOperator()) {
            operands_.push_back(o);
            return;
        }
        const std::string op = o.getOperatorValue();
        if (op == "q") {
            saved_.push_back(ctm_);
        } else if (op == "Q" && !saved_.empty()) {
            ctm_ = saved_.back();
            saved_.pop_back();
        } else if (op == "cm" && operands_.size() == 6) {
            double v[6];
            for (size_t i = 0; i < 6; ++i) v[i] = operands_[i].getNumericValue();
            ctm_ = QTransform(v[0], v[1], v[2], v[3], v[4], v[5]) * ctm_;
        } else if (op == "Do" && operands_.size() == 1 && operands_[0].isName()) {
            QPDFObjectHandle x = xobjects_.isDictionary() ? xobjects_.getKey(operands_[0].getName()) : xobjects_;
            if (draws(x))
                placed.push_back({ctm_, x.getDict().getKey("/BBox").getArrayAsRectangle()});
        }
        operands_.clear();
    }
    void handleEOF() override {}

    struct Placed {
        QTransform m;
        QPDFObjectHandle::Rectangle bbox;
    };
    std::vector<Placed> placed;

private:
    // A form whose content is more than white space.
    static bool draws(QPDFObjectHandle x) {
        if (!x.isStream() || !x.getDict().getKey("/Subtype").isNameAndEquals("/Form")) return false;
        std::shared_ptr<Buffer> data = x.getStreamData();
        return !QByteArray(reinterpret_cast<const char*>(data->getBuffer()), static_cast<qsizetype>(data->getSize()))
                    .trimmed()
                    .isEmpty();
    }

    QPDFObjectHandle xobjects_;
    std::vector<QPDFObjectHandle> operands_;
    QTransform ctm_;
    std::vector<QTransform> saved_;
};

std::vector<FormPlacements::Placed> placed_forms(const QString& file, int page) {
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    QPDFPageObjectHelper p(q.getAllPages().at(static_cast<size_t>(page - 1)));
    FormPlacements found(p.getAttribute("/Resources", false).getKey("/XObject"));
    p.parseContents(&found);
    return found.placed;
}

// A page's render at kDpi, upright and turned half round.
struct Look {
    QImage upright, turned;
};

// Page `page` of `out` as it must look: white paper with the look wherever
// the page places a form that draws anything, upright or turned half round;
// an empty image when a form is placed any other way, or off the pixel grid.
QImage sheet_of(const QString& out, int page, const Look& look, QString* why) {
    const QSizeF size = testsupport::page_size(out, page);
    QImage sheet(qRound(size.width() * kDpi / 72), qRound(size.height() * kDpi / 72), look.upright.format());
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (const FormPlacements::Placed& f : placed_forms(out, page)) {
        const QRectF box = f.m.mapRect(QRectF(f.bbox.llx, f.bbox.lly, f.bbox.urx - f.bbox.llx, f.bbox.ury - f.bbox.lly));
        const double x = box.left() * kDpi / 72, y = (size.height() - box.bottom()) * kDpi / 72;
        const bool upright = f.m.m11() == 1 && f.m.m22() == 1, turned = f.m.m11() == -1 && f.m.m22() == -1;
        if ((!upright && !turned) || f.m.m12() != 0 || f.m.m21() != 0 || x != std::round(x) || y != std::round(y)) {
            *why = QStringLiteral("a form placed by %1 %2 %3 %4").arg(f.m.m11()).arg(f.m.m12()).arg(f.m.m21()).arg(f.m.m22());
            return {};
        }
        painter.drawImage(QPoint(qRound(x), qRound(y)), turned ? look.turned : look.upright);
    }
    return sheet;
}

// The file whose rendering shows a page of the shape as readers show it:
// the file itself, whose form readers build where it asks them (Poppler
// builds text and choice fields as readers do), or for a check box of a
// form that asks (whose stored states are kept, as most readers keep them;
// Poppler draws one of its own) the file without the flag, written to
// `stored`.
QString readers_file(testsupport::Shape shape, const QString& file, const QString& stored) {
    if (shape != testsupport::Shape::StaleCheckBox) return file;
    EXPECT_TRUE(testsupport::write_file(stored, testsupport::without_asking(testsupport::read_file(file))));
    return stored;
}

// A job that places pages of a file of two pages and of one of one page:
// its outputs.
struct PlacingTool {
    const char* name;
    std::function<QStringList(const QString& two, const QString& one)> run;
};

class CarriedLook : public ToolFolder {
protected:
    void SetUp() override {
        ToolFolder::SetUp();
        blank = folder + QStringLiteral("/blank.pdf");
        ASSERT_TRUE(blank_pdf(blank, 1));
    }

    // A file of blank pages of 200 x 200 points.
    static bool blank_pdf(const QString& path, int pages, double w = 200, double h = 200) {
        testsupport::FixturePage page;
        page.media = {0, 0, w, h};
        page.pattern = false;
        return testsupport::make_fixture_pdf(path, std::vector<testsupport::FixturePage>(static_cast<size_t>(pages), page));
    }

    // A file of `copies` pages of the shape; with `look`, the look of its
    // page as readers show it (readers_file).
    QString shape_file(testsupport::Shape shape, int copies, Look* look = nullptr) {
        const QString file = folder + QStringLiteral("/shape%1-%2.pdf").arg(static_cast<int>(shape)).arg(copies);
        const QByteArray bytes = testsupport::shapes_pdf(std::vector<testsupport::Shape>(static_cast<size_t>(copies), shape));
        EXPECT_TRUE(testsupport::write_file(file, bytes));
        if (look) {
            const QString shown = readers_file(shape, file, home.file(QStringLiteral("stored.pdf")));
            *look = {testsupport::render_page(shown, 1, kDpi), testsupport::render_page_half_turned(shown, 1, kDpi)};
            EXPECT_FALSE(look->upright.isNull() || look->turned.isNull());
        }
        return file;
    }

    // A sheet of w x h points of columns x rows cells, nothing else on it.
    struct Sheet {
        QString w, h, columns, rows;
        bool duplex = false;
    };
    static void sheet(imposition::SheetJob& job, const Sheet& on) {
        job.pref_unit = QStringLiteral("pt");
        job.duplex = on.duplex;
        job.cut_marks = false;
        job.auto_rotate = false;
        job.sh_wd = job.prt_wd = on.w;
        job.sh_ht = job.prt_ht = on.h;
        job.columns = on.columns;
        job.rows = on.rows;
        job.xg = job.yg = QStringLiteral("0");
        job.bleed = QStringLiteral("0");
        job.default_font = QStringLiteral("DejaVu Sans");
    }

    QStringList impose(imposition::UpsJob job, int writer, const QString& input) {
        imposition::UpsLayout st;
        st.pdf_in = input;
        imptest::RecordingHost host;
        imposition::UpsWriter w(job, st, host, engine);
        const bool ok = writer == 0 ? w.write_pdf() : writer == 1 ? w.write_turn() : w.write_tumble();
        EXPECT_TRUE(ok) << dialogs.messages().join(QStringLiteral("; ")).toStdString();
        return ok ? QStringList{st.pdf_out} : QStringList{};
    }
    QStringList single_copy(singlecopy::ScJob job, const QString& input) {
        singlecopy::ScLayout st;
        st.pdf_in = input;
        imptest::RecordingHostT<singlecopy::ScHost> host;
        singlecopy::ScWriter w(job, st, host, engine);
        const bool ok = w.write_pdf();
        EXPECT_TRUE(ok) << dialogs.messages().join(QStringLiteral("; ")).toStdString();
        return ok ? QStringList{st.pdf_out} : QStringList{};
    }
    QStringList combine(int choice, const QStringList& inputs) {
        pdf_tools::combine::Options o;
        o.unit = QStringLiteral("pt");
        o.gx = o.plx = o.ply = QStringLiteral("0");
        const pdf_tools::JobOutcome r = pdf_tools::combine::run(choice, engine, inputs, o, hooks);
        EXPECT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
        return r.outputs;
    }

    // Every page of every output shows the look wherever it places a page.
    void expect_placed_looks(const QStringList& outputs, const Look& look, const std::string& what) {
        ASSERT_FALSE(outputs.isEmpty()) << what;
        for (const QString& out : outputs) {
            QString report;
            ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << what << ": " << report.toStdString();
            for (int p = 1; p <= testsupport::page_count(out); ++p) {
                QString why;
                const QImage expected = sheet_of(out, p, look, &why);
                ASSERT_FALSE(expected.isNull()) << what << " page " << p << ": " << why.toStdString();
                EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(out, p, kDpi), expected), 0)
                    << what << ": " << QFileInfo(out).fileName().toStdString() << " page " << p;
            }
        }
    }

    std::vector<PlacingTool> placing_tools(int w, int h);

    dialogs::ScriptedDialogs dialogs;
    QString blank;
    PdfEngine engine;
    pdf_tools::JobHooks hooks;
};

// The jobs that place pages, as their windows call them, on sheets of
// cells of a page's size (w x h points): "place" puts the page of one page
// on `blank`.
std::vector<PlacingTool> CarriedLook::placing_tools(int w, int h) {
    namespace cmb = pdf_tools::combine;
    auto impose_on = [&](int writer, Sheet on) {
        return [=, this](const QString& in, const QString&) {
            imposition::UpsJob j;
            sheet(j, on);
            j.cg = QStringLiteral("0");
            return impose(j, writer, in);
        };
    };
    auto single_copy_on = [&](Sheet on) {
        return [=, this](const QString& in, const QString&) {
            singlecopy::ScJob j;
            sheet(j, on);
            j.cut_stack = true;
            return single_copy(j, in);
        };
    };
    const QString sw = QString::number(w), sh = QString::number(h), w2 = QString::number(2 * w),
                  h2 = QString::number(2 * h);
    const Sheet one_cell{sw, sh, "1", "1"}, one_cell_duplex{sw, sh, "1", "1", true};
    return {
        {"N-up", impose_on(0, one_cell)},
        {"duplex N-up", impose_on(0, one_cell_duplex)},
        {"work and turn", impose_on(1, {w2, sh, "2", "1"})},
        {"work and tumble", impose_on(2, {sw, h2, "1", "2"})},
        {"single copy", single_copy_on(one_cell)},
        {"single copy, duplex, cut and stack", single_copy_on(one_cell_duplex)},
        {"single copy, cut and stack on two cells", single_copy_on({w2, sh, "2", "1"})},
        {"join on a side", [this](const QString& in, const QString& one) { return combine(cmb::JoinSide, {in, one}); }},
        {"join pages", [this](const QString& in, const QString&) { return combine(cmb::JoinPages, {in, in}); }},
        {"place", [this](const QString&, const QString& one) { return combine(cmb::Place, {blank, one}); }},
    };
}

TEST_F(CarriedLook, EveryToolThatPlacesPagesShowsWhatTheInputShows) {
    const std::vector<PlacingTool> tools = placing_tools(200, 200);
    using testsupport::Shape;
    std::vector<Shape> shapes = {Shape::AnnotOnHiddenLayer, Shape::FieldOnHiddenLayer, Shape::StaleAppearance,
                                 Shape::MissingAppearance, Shape::StaleCheckBox, Shape::UntypedAppearance};
    shapes.insert(shapes.end(), std::begin(testsupport::kUnfinishedContentShapes),
                  std::end(testsupport::kUnfinishedContentShapes));
    for (Shape shape : shapes) {
        Look look;
        const QString input = shape_file(shape, 2, &look), one = shape_file(shape, 1);
        const QString shown = testsupport::page_text(input, 1).trimmed();
        for (const PlacingTool& tool : tools) {
            const std::string what = std::string(tool.name) + ", " + testsupport::shape_name(shape);
            const QStringList outputs = tool.run(input, one);
            expect_placed_looks(outputs, look, what);
            // The text a reader reads on the input is on every sheet.
            for (const QString& out : outputs)
                for (int p = 1; p <= testsupport::page_count(out); ++p)
                    EXPECT_TRUE(testsupport::page_text(out, p).contains(shown)) << what << " page " << p;
        }
    }
}

// Whether the file's form asks readers to build its fields' appearances.
bool asks_for_appearances(const QString& file) {
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    QPDFObjectHandle need = q.getRoot().getKey("/AcroForm").getKeyIfDict("/NeedAppearances");
    return need.isBool() && need.getBoolValue();
}

// A form that asks readers to build its fields' appearances, combined
// after the file of every shape (a comb field and a field whose stored
// appearances are the only way they are meant to look among them): each
// input's fields look as in their input, and the output asks readers to
// rebuild nothing.
TEST_F(PageLook, CombiningWithAFormThatAsksForItsAppearances) {
    const std::vector<testsupport::Shape> asked(std::begin(testsupport::kAskedAppearanceShapes),
                                                std::end(testsupport::kAskedAppearanceShapes));
    const QString asking = folder + QStringLiteral("/asking.pdf");
    const QByteArray bytes = testsupport::shapes_pdf(asked);
    ASSERT_TRUE(testsupport::write_file(asking, bytes));
    const pdf_tools::JobOutcome r = pdf_tools::combine::concatenate(engine, {input, asking}, {}, hooks);
    ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    expect_looks(r.output(), in_order());
    const int first = static_cast<int>(shapes.size()) + 1;
    for (int p = 1; p <= static_cast<int>(asked.size()); ++p) {
        const testsupport::Shape shape = asked[static_cast<size_t>(p - 1)];
        const QString shown = readers_file(shape, asking, home.file(QStringLiteral("stored.pdf")));
        EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(r.output(), first + p - 1, kDpi),
                                                testsupport::render_page(shown, p, kDpi)),
                  0)
            << testsupport::shape_name(shape);
        EXPECT_EQ(testsupport::page_text(r.output(), first + p - 1), testsupport::page_text(asking, p));
    }
    EXPECT_FALSE(asks_for_appearances(r.output()));
    // Combined with itself, its fields are all of files that ask: the
    // output asks too, and readers build them as in the file.
    const pdf_tools::JobOutcome again = pdf_tools::combine::concatenate(engine, {asking, asking}, {}, hooks);
    ASSERT_TRUE(again.ok) << again.messages.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(asks_for_appearances(again.output()));
    for (int p = 1; p <= 2 * static_cast<int>(asked.size()); ++p)
        EXPECT_EQ(testsupport::differing_pixels(
                      testsupport::render_page(again.output(), p, kDpi),
                      testsupport::render_page(asking, (p - 1) % static_cast<int>(asked.size()) + 1, kDpi)),
                  0)
            << "the file with itself, page " << p;
}

// A reading of a file dropped and made again (the 33rd file of an
// interleave reads its first again; each PDF with the last, the last being
// one of them, reads it again after closing it) brings its form fields from
// the new reading: the groups they are drawn under are listed with their
// states, and the hidden field stays hidden on every copy of its page.
TEST_F(CarriedLook, AFileReadAgainKeepsItsHiddenFieldsHidden) {
    Look look;
    const QString layered = shape_file(testsupport::Shape::FieldOnHiddenLayer, 1, &look);
    QStringList inputs{layered};
    for (int i = 0; i < 32; ++i) {
        const QString other = folder + QStringLiteral("/blank%1.pdf").arg(i);
        ASSERT_TRUE(blank_pdf(other, 2));
        inputs << other;
    }
    hooks.confirm = [](const QString&) { return true; };  // "Repeat pages ?"
    const QStringList interleaved = combine(pdf_tools::combine::Interleave, inputs);
    ASSERT_EQ(interleaved.size(), 1);
    ASSERT_EQ(testsupport::page_count(interleaved[0]), 66);
    for (int p : {1, 34})
        EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(interleaved[0], p, kDpi), look.upright), 0)
            << "interleaved page " << p;
    const QStringList with_last = combine(pdf_tools::combine::EachWithLast, {layered, layered});
    ASSERT_EQ(with_last.size(), 1);
    ASSERT_EQ(testsupport::page_count(with_last[0]), 2);
    for (int p : {1, 2})
        EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(with_last[0], p, kDpi), look.upright), 0)
            << "each with the last, page " << p;
}

// ---- Forms that ask readers to build their fields' appearances -----------

using testsupport::FieldFont;
using testsupport::FormField;

// Text as a field's value is compared with what a reader reads: in
// compatibility forms (an Arabic presentation form is its letter), without
// white space and direction marks.
QString comparable(const QString& s) {
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_KC))
        if (!c.isSpace() && c.category() != QChar::Other_Format) out += c;
    return out;
}

// Whether a reader reads the value on the page (a right-to-left value
// stored in the order it is drawn reads either way).
bool reads(const QString& page_text, const QString& value) {
    const QString text = comparable(page_text), want = comparable(value);
    QString reversed = want;
    std::reverse(reversed.begin(), reversed.end());
    return text.contains(want) || text.contains(reversed);
}

// Whether any stream of the file holds the bytes, decoded; with
// `drawn_only`, any but its object streams (which hold a field's value).
bool holds_bytes(const QString& file, const QByteArray& bytes, bool drawn_only = false) {
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    for (QPDFObjectHandle o : q.getAllObjects()) {
        if (!o.isStream() || (drawn_only && o.getDict().getKey("/Type").isNameAndEquals("/ObjStm"))) continue;
        std::shared_ptr<Buffer> data = o.getStreamData();
        if (QByteArray(reinterpret_cast<const char*>(data->getBuffer()), static_cast<qsizetype>(data->getSize()))
                .contains(bytes))
            return true;
    }
    return false;
}

// What a form's look is compared with.
enum class Reference {
    Readers,  // Poppler's rendering of the form, which builds its fields as readers build them
    Stored,   // its stored appearances: the form without the flag
    Twin,     // Poppler's rendering of a twin form
    Text,     // nothing: the values are read from the page
};

// Forms of the shapes office suites and form fillers write, and what a
// page that shows them must show.
struct FormCase {
    const char* name;
    std::vector<FormField> fields;
    Reference reference = Reference::Readers;
    std::vector<FormField> twin = {};
};

FormField text_field(const char* name, const QString& value, FieldFont font, FieldFont shown_font) {
    FormField f;
    f.name = name;
    f.value = value;
    f.font = font;
    f.shown_font = shown_font;
    return f;
}

const QString kCjk = QStringLiteral("日本語"), kRussian = QStringLiteral("Привет"), kPolish = QStringLiteral("Łódź"),
              kArabic = QStringLiteral("مرحبا"), kGerman = QStringLiteral("Grüße"), kSecret = QStringLiteral("secret 1234");

FormField with(FormField f, const std::function<void(FormField&)>& change) {
    change(f);
    return f;
}

// A button of 18 x 18 points whose stored states are empty, with its
// /DA in ZapfDingbats fitted and these entries.
std::function<void(FormField&)> empty_button(const std::string& extra) {
    return [extra](FormField& f) {
        f.empty_states = true;
        f.height = 18;
        f.size = 0;
        f.font = FieldFont::Helvetica;
        f.extra = extra;
    };
}
const std::string kFrame = "/MK << /BC [0 0 0.6] /BG [0.9 0.9 0.9]";

std::vector<FormCase> form_cases() {
    const FormField cjk = text_field("cjk", kCjk, FieldFont::Type3, FieldFont::Type3);
    const FormField russian = text_field("russian", kRussian, FieldFont::Cid, FieldFont::Cid);
    const FormField german = text_field("german", kGerman, FieldFont::Helvetica, FieldFont::Helvetica);
    FormField combo = text_field("combo", kRussian, FieldFont::CidBare, FieldFont::CidBare);
    combo.kind = FormField::Kind::Combo;
    combo.options = {kRussian, QStringLiteral("Paris")};
    FormField password = text_field("pin", kSecret, FieldFont::Helvetica, FieldFont::Helvetica);
    password.flags = 1 << 13;
    password.shown = QStringLiteral("************");
    // Asterisks stored, and the password painted beside them.
    auto painted_password = [&](const char* name, FormField::Painted how) {
        return with(password, [&](FormField& f) {
            f.name = name;
            f.painted = how;
        });
    };
    auto check = [](const char* name, const char* state, FormField::Kind kind) {
        FormField f;
        f.name = name;
        f.kind = kind;
        f.value = QString::fromLatin1(state);
        return f;
    };
    FormField list;
    list.name = "list";
    list.kind = FormField::Kind::List;
    list.options = {QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("c|Cherry"), QStringLiteral("Date")};
    list.value = QStringLiteral("c");
    list.height = 56;
    list.extra = "/MK << /BC [0 0 0] /BG [1 1 1] >> /BS << /W 1 /S /S >>";
    FormField latin_combo = with(german, [](FormField& f) {
        f.name = "choice";
        f.kind = FormField::Kind::Combo;
        f.options = {QStringLiteral("x|Shown name"), QStringLiteral("Other")};
        f.value = QStringLiteral("x");
        f.shown = QStringLiteral("x");
    });
    return {
        {"values their fonts show (CJK in a Type 3 font, Cyrillic in a CID font, Latin in Helvetica)",
         {cjk, russian, german}},
        {"values their /DA's font cannot show, stored in a font that can (Arabic in its presentation forms, "
         "Polish and Russian beside a /DA naming Helvetica)",
         {text_field("arabic", kArabic, FieldFont::Cid, FieldFont::Cid),
          text_field("polish", kPolish, FieldFont::Helvetica, FieldFont::Cid),
          text_field("russian", kRussian, FieldFont::Helvetica, FieldFont::Cid)},
         Reference::Stored},
        {"a combo box in a CID font that maps none of its codes to characters", {combo}, Reference::Twin,
         {with(combo, [](FormField& f) { f.font = f.shown_font = FieldFont::Cid; })}},
        {"stale appearances (one outside /Tx BMC, one of a /DA naming a font the form lacks), a missing one",
         {with(german, [](FormField& f) {
              f.name = "unmarked";
              f.value = QStringLiteral("New value");
              f.shown = QStringLiteral("Old value");
              f.marked = false;
          }),
          with(german, [](FormField& f) {
              f.name = "nofont";
              f.value = QStringLiteral("New value");
              f.shown = QStringLiteral("Old value");
              f.font = FieldFont::Missing;
          }),
          with(german, [](FormField& f) {
              f.name = "missing";
              f.value = QStringLiteral("Generated");
              f.stored = false;
          })}},
        {"values no font of the form holds (CJK, Arabic and mixed scripts in Helvetica, nothing stored)",
         {with(german, [](FormField& f) {
              f.name = "cjk";
              f.value = QStringLiteral("日本語のテキスト");
              f.stored = false;
          }),
          with(german, [](FormField& f) {
              f.name = "arabic";
              f.value = QStringLiteral("مرحبا بالعالم");
              f.quadding = 2;
              f.stored = false;
          }),
          with(german, [](FormField& f) {
              f.name = "mixed";
              f.value = QStringLiteral("Tokyo 東京 Москва");
              f.stored = false;
          })},
         Reference::Text},
        {"a password field that stores its value masked (with another count of asterisks than readers draw)",
         {password}},
        {"password fields that store nothing or a password in clear: the value, an older one, a comb's first "
         "cells, a value of two lines on one line and on several, in a font that maps none of its codes, four "
         "forms deep, 40 fields deep; beside asterisks, painted by a tiling pattern (its cell in place or moved "
         "by its matrix), through a soft mask, as a picture, in a font whose map reads every glyph as an asterisk",
         {with(password, [](FormField& f) { f.stored = false; }),
          with(password, [](FormField& f) {
              f.name = "clear";
              f.shown = kSecret;
          }),
          with(password, [](FormField& f) {
              f.name = "clear old";
              f.shown = QStringLiteral("old secret 99");
          }),
          with(password, [](FormField& f) {
              f.name = "clear comb";
              f.flags |= 1 << 24;
              f.max_len = 6;
              f.shown = kSecret.left(6);
          }),
          with(password, [](FormField& f) {
              f.name = "clear break";
              f.value = QStringLiteral("secret\r\n1234");
              f.shown = f.value;
          }),
          with(password, [](FormField& f) {
              f.name = "clear lines";
              f.flags |= 1 << 12;
              f.height = 48;
              f.value = QStringLiteral("secret\r\n1234\nmore");
              f.shown = f.value;
          }),
          with(password, [](FormField& f) {
              f.name = "clear unmapped";
              f.value = kRussian + u' ' + kSecret;
              f.shown = f.value;
              f.shown_font = FieldFont::CidBare;
          }),
          with(password, [](FormField& f) {
              f.name = "clear nested";
              f.shown = kSecret;
              f.nested = 4;
          }),
          with(password, [](FormField& f) {
              f.name = "clear deep";
              f.shown = kSecret;
              f.across_pages = true;
              f.depth = 40;
          }),
          painted_password("clear pattern", FormField::Painted::Pattern),
          painted_password("clear moved pattern", FormField::Painted::MovedPattern),
          painted_password("clear soft mask", FormField::Painted::SoftMask),
          painted_password("clear picture", FormField::Painted::Picture),
          with(password, [](FormField& f) {
              f.name = "clear starred";
              f.shown = kSecret;
              f.shown_font = FieldFont::CidStars;
          })}},
        {"what readers build: wrapped lines, comb cells, centred and right-aligned text, backgrounds and borders",
         {with(german, [](FormField& f) {
              f.name = "lines";
              f.flags = 1 << 12;
              f.height = 48;
              f.value = QStringLiteral("The quick brown fox jumps over the lazy dog again and again");
              f.stored = false;
          }),
          with(german, [](FormField& f) {
              f.name = "comb";
              f.flags = 1 << 24;
              f.max_len = 6;
              f.quadding = 1;
              f.value = QStringLiteral("1234");
              f.extra = "/MK << /BC [0 0 1] >> /Border [0 0 1]";
          }),
          with(german, [](FormField& f) {
              f.name = "centred";
              f.quadding = 1;
              f.size = 0;
              f.extra = "/MK << /BG [0.9 0.9 0.6] /BC [1 0 0] >> /BS << /W 2 /S /B >>";
          }),
          with(german, [](FormField& f) {
              f.name = "right";
              f.quadding = 2;
              f.colour = "0 0 1 rg";
              f.extra = "/MK << /BG [0.8] /BC [0 0 0 1] >> /BS << /W 1 /S /D /D [2 1] >>";
          }),
          list, latin_combo}},
        {"check boxes and radio buttons",
         {check("yes", "Yes", FormField::Kind::Check), check("no", "Off", FormField::Kind::Check),
          check("radio on", "Yes", FormField::Kind::Radio), check("radio off", "Off", FormField::Kind::Radio)},
         Reference::Stored},
        {"check boxes and radio buttons whose stored appearance for their state is empty, missing or no form "
         "XObject (readers build a missing one even where the form does not ask), with and without captions, "
         "frames and backgrounds",
         {with(check("check", "Yes", FormField::Kind::Check), empty_button(kFrame + " /CA (4) >>")),
          with(check("mark", "Yes", FormField::Kind::Check), empty_button(kFrame + " >> /BS << /W 1 /S /S >>")),
          with(check("cross", "Yes", FormField::Kind::Check),
               [](FormField& f) {
                   empty_button("/MK << /CA (8) >>")(f);
                   f.size = 10;
                   f.colour = "1 0 0 rg";
               }),
          with(check("unchecked", "Off", FormField::Kind::Check), empty_button(kFrame + " /CA (4) >> /BS << /W 2 /S /B >>")),
          with(check("other state", "A", FormField::Kind::Check), [](FormField& f) {
              f.extra = kFrame + " /CA (n) >>";
              f.size = 0;
          }),
          with(check("nothing stored", "Yes", FormField::Kind::Check), [](FormField& f) {
              f.extra = kFrame + " /CA (H) >> /BS << /W 1 /S /D /D [2 1] >>";
              f.stored = false;
          }),
          with(check("unboxed", "Yes", FormField::Kind::Check),
               [](FormField& f) {
                   empty_button(kFrame + " /CA (4) >>")(f);
                   f.empty_states = false;
                   f.unboxed_states = true;
               }),
          with(check("unboxed radio", "Yes", FormField::Kind::Radio),
               [](FormField& f) {
                   empty_button(kFrame + " >> /BS << /W 1 /S /S >>")(f);
                   f.empty_states = false;
                   f.unboxed_states = true;
               }),
          with(check("dot", "Yes", FormField::Kind::Radio), empty_button(kFrame + " /CA (l) >>")),
          with(check("round", "Yes", FormField::Kind::Radio), empty_button(kFrame + " >> /BS << /W 1 /S /S >>")),
          with(check("round off", "Off", FormField::Kind::Radio), empty_button(kFrame + " >> /BS << /W 2 /S /I >>"))}},
        {"a password field whose /DA's font maps none of its codes, storing its value in clear in it",
         {with(password, [](FormField& f) {
              f.name = "clear in its font";
              f.value = kRussian + u' ' + kSecret;
              f.font = f.shown_font = FieldFont::CidBare;
          })},
         Reference::Text},
    };
}

// What a reader reads in the fields of a form (a button reads nothing, a
// password field asterisks).
QStringList values_of(const std::vector<FormField>& fields) {
    QStringList out;
    for (const FormField& f : fields) {
        if (f.kind == FormField::Kind::Check || f.kind == FormField::Kind::Radio) continue;
        if (f.flags & (1 << 13))
            out << QString(f.max_len > 0 ? std::min<qsizetype>(f.max_len, f.value.size()) : f.value.size(), u'*');
        else if (f.kind == FormField::Kind::List) out << QStringLiteral("Cherry");
        else if (f.kind == FormField::Kind::Combo && f.options.first().contains(u'|'))
            out << f.options.first().section(u'|', 1);
        else out << f.value;
    }
    return out;
}

class FormLook : public CarriedLook {
protected:
    // The form written as a file of two pages, and of one in `one`, with
    // the look its pages must show.
    QString form_file(const QString& name, const FormCase& c, bool asks, Look* look, QString* one) {
        const QString file = folder + u'/' + name + QStringLiteral(".pdf");
        *one = folder + u'/' + name + QStringLiteral("-one.pdf");
        const QByteArray bytes = testsupport::form_pdf(c.fields, asks, 2);
        EXPECT_TRUE(testsupport::write_file(file, bytes));
        EXPECT_TRUE(testsupport::write_file(*one, testsupport::form_pdf(c.fields, asks)));
        QString shown = file;
        if (asks && c.reference == Reference::Stored) {
            shown = home.file(name + QStringLiteral("-stored.pdf"));
            EXPECT_TRUE(testsupport::write_file(shown, testsupport::without_asking(bytes)));
        } else if (asks && c.reference == Reference::Twin) {
            shown = home.file(name + QStringLiteral("-twin.pdf"));
            EXPECT_TRUE(testsupport::write_file(shown, testsupport::form_pdf(c.twin, true, 2)));
        }
        *look = {testsupport::render_page(shown, 1, kDpi), testsupport::render_page_half_turned(shown, 1, kDpi)};
        EXPECT_FALSE(look->upright.isNull() || look->turned.isNull());
        return file;
    }
    // A form of these fields that asks, written as `name`, placed by N-up:
    // the output.
    QString placed_form(const std::vector<FormField>& fields, const QString& name) {
        const QString input = folder + u'/' + name + QStringLiteral(".pdf");
        EXPECT_TRUE(testsupport::write_file(input, testsupport::form_pdf(fields, true)));
        const QSizeF size = testsupport::page_size(input, 1);
        const PlacingTool nup = placing_tools(qRound(size.width()), qRound(size.height())).front();
        const QStringList placed = nup.run(input, input);
        EXPECT_EQ(placed.size(), 1);
        return placed.value(0);
    }
    // The words of the values of fields named "f..." on a page, line by
    // line from the top, their names left out.
    static std::vector<QStringList> value_lines(const QString& file) {
        std::vector<QStringList> lines = testsupport::word_lines(file, 1);
        std::erase_if(lines, [](QStringList& line) {
            line.removeIf([](const QString& w) { return w.startsWith(u'f'); });
            return line.isEmpty();
        });
        return lines;
    }
    // A form of one page of w x h points placed by N-up and single copy on
    // sheets of one cell of its size: every sheet looks as readers show its
    // page. The outputs.
    QStringList placed_by_n_up_and_single_copy(const QString& input, int w, int h) {
        const Look look{testsupport::render_page(input, 1, kDpi), testsupport::render_page_half_turned(input, 1, kDpi)};
        const std::vector<PlacingTool> tools = placing_tools(w, h);
        QStringList all;
        for (const PlacingTool& tool : {tools[0], tools[4]}) {
            const QStringList outputs = tool.run(input, input);
            expect_placed_looks(outputs, look, tool.name);
            all << outputs;
        }
        return all;
    }
};

// A field of a form that asks readers to build its appearance shows its
// value as written on every page that places it, in every script: as
// readers build it where its font shows every character; as the file
// stores it where that shows the value and the font cannot; else drawn
// with faces of the system that hold its characters. A password field
// is drawn masked as readers draw it, whatever its stored appearances
// show or paint; buttons keep the stored states that paint
// anything and are drawn as readers build them where their state's is
// empty or missing. A form that does not ask shows what it stores.
TEST_F(FormLook, EveryToolThatPlacesPagesShowsEveryValueAsWritten) {
    const std::vector<FormCase> cases = form_cases();
    for (size_t k = 0; k < cases.size(); ++k) {
        const FormCase& c = cases[k];
        // The same form without the flag, where it stores every appearance.
        const bool all_stored =
            std::all_of(c.fields.begin(), c.fields.end(), [](const FormField& f) { return f.stored; });
        for (bool asks : {true, false}) {
            if (!asks && !all_stored) continue;
            SCOPED_TRACE(std::string(c.name) + (asks ? ", asking" : ", not asking"));
            Look look;
            QString one;
            const QString name = QStringLiteral("form%1%2").arg(k).arg(asks ? "a" : "s");
            const QString input = form_file(name, c, asks, &look, &one);
            const QSizeF size = testsupport::page_size(input, 1);
            ASSERT_TRUE(blank_pdf(blank, 1, size.width(), size.height()));
            const QStringList values = values_of(c.fields);
            if (asks && c.reference == Reference::Readers)
                for (const QString& v : values) EXPECT_TRUE(reads(testsupport::page_text(input, 1), v)) << "input: " << v.toStdString();
            std::vector<PlacingTool> tools = placing_tools(qRound(size.width()), qRound(size.height()));
            // A form that does not ask is placed as it stands: N-up and single copy tell.
            if (!asks) tools.resize(5);
            for (const PlacingTool& tool : tools) {
                const QStringList outputs = tool.run(input, one);
                if (c.reference != Reference::Text) expect_placed_looks(outputs, look, tool.name);
                if (!asks) continue;
                for (const QString& out : outputs) {
                    for (int p = 1; p <= testsupport::page_count(out); ++p) {
                        const QString text = testsupport::page_text(out, p);
                        for (const QString& v : values)
                            EXPECT_TRUE(reads(text, v))
                                << tool.name << " page " << p << ": " << v.toStdString() << " in " << text.toStdString();
                        EXPECT_FALSE(text.contains(u'?')) << tool.name << ": " << text.toStdString();
                    }
                    EXPECT_FALSE(holds_bytes(out, "secret")) << tool.name;
                }
            }
        }
    }
}

// The normal appearances of each page's widgets, in order, decoded, with
// the names of their resources as the form's file names them (a copy of a
// form beside another takes the names qpdf gives it, "/Helv_1" for
// "/Helv").
std::vector<std::vector<std::string>> appearances(const QString& file) {
    static const QRegularExpression renamed(QStringLiteral("(/[A-Za-z0-9]+)_[0-9]+"));
    std::vector<std::vector<std::string>> out;
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    for (QPDFObjectHandle page : q.getAllPages()) {
        out.emplace_back();
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
            QPDFObjectHandle ap = annots.getArrayItem(i).getKey("/AP");
            QPDFObjectHandle n = ap.isDictionary() ? ap.getKey("/N") : QPDFObjectHandle();
            if (n.isDictionary() && !n.isStream()) n = n.getKey(annots.getArrayItem(i).getKey("/AS").getName());
            QString data;
            if (n.isStream()) {
                std::shared_ptr<Buffer> b = n.getStreamData();
                data = QString::fromLatin1(reinterpret_cast<const char*>(b->getBuffer()), static_cast<qsizetype>(b->getSize()));
            }
            out.back().push_back(data.replace(renamed, QStringLiteral("\\1")).toStdString());
        }
    }
    return out;
}

bool stores_in_clear(const QString& file) {
    for (const std::vector<std::string>& page : appearances(file))
        for (const std::string& a : page)
            if (a.find("secret") != std::string::npos) return true;
    return false;
}

// Every field of the cases that stores its appearance (but the password
// stored in clear), each under a name of its own: CJK in a Type 3 font,
// Cyrillic and Arabic in a CID font, Polish and Russian stored in one
// beside a /DA naming Helvetica, Latin, a masked password, combo boxes (one
// in a font that maps no characters), stale appearances, comb cells,
// quadding, borders and backgrounds, a list box, check boxes and radio
// buttons.
std::vector<FormField> every_kind_of_field() {
    std::vector<FormField> fields;
    std::set<std::string> names;
    for (const FormCase& c : form_cases())
        for (FormField f : c.fields) {
            if (!f.stored || f.name.starts_with("clear")) continue;
            while (!names.insert(f.name).second) f.name += " 2";
            fields.push_back(f);
        }
    return fields;
}

// A character that no face holds keeps its place in a built appearance:
// it is drawn as the .notdef of the face beside it, as readers draw it,
// and the rest of the value stands where it stands with it.
TEST_F(FormLook, ACharacterNoFaceHoldsKeepsItsPlace) {
    const char32_t unheld[1] = {0x10FFFD};  // private use: no face maps it
    const QString value = QStringLiteral("Жar") + QString::fromUcs4(unheld, 1) + QStringLiteral("mm");
    const FormField f = with(text_field("unheld", value, FieldFont::Helvetica, FieldFont::Helvetica),
                             [](FormField& g) { g.stored = false; });
    const FormField without = with(f, [](FormField& g) { g.value = QStringLiteral("Жarmm"); });
    const QString input = folder + QStringLiteral("/unheld.pdf"), twin = folder + QStringLiteral("/twin.pdf");
    ASSERT_TRUE(testsupport::write_file(input, testsupport::form_pdf({f}, true)));
    ASSERT_TRUE(testsupport::write_file(twin, testsupport::form_pdf({without}, true)));
    const QSizeF size = testsupport::page_size(input, 1);
    const PlacingTool nup = placing_tools(qRound(size.width()), qRound(size.height())).front();
    const QStringList placed = nup.run(input, input), placed_twin = nup.run(twin, twin);
    ASSERT_EQ(placed.size(), 1);
    ASSERT_EQ(placed_twin.size(), 1);
    const QString text = testsupport::page_text(placed.front(), 1);
    EXPECT_TRUE(reads(text, QStringLiteral("Жar"))) << text.toStdString();
    EXPECT_TRUE(reads(text, QStringLiteral("mm"))) << text.toStdString();
    EXPECT_GT(testsupport::differing_pixels(testsupport::render_page(placed.front(), 1, kDpi),
                                            testsupport::render_page(placed_twin.front(), 1, kDpi)),
              0);
}

// A value in faces of the system of two directions stands as the
// bidirectional algorithm orders it, the value's direction that of its
// first strong character: the pieces of each face in that order, each
// laid out within itself.
TEST_F(FormLook, AValueOfBothDirectionsStandsInTheirOrder) {
    struct Case {
        const char* value;
        std::vector<const char*> words;  // from the left
    };
    const Case cases[] = {
        {"שלום Shalom", {"Shalom", "שלום"}},
        {"Shalom שלום עולם", {"Shalom", "עולם", "שלום"}},
        {"مرحبا Karte", {"Karte", "مرحبا"}},
        {"Hello مرحبا World", {"Hello", "مرحبا", "World"}},
        {"مرحبا Hello 2024 بالعالم", {"بالعالم", "Hello", "2024", "مرحبا"}},
        {"۰۹۱۲ ۳۴۵ ۶۷۸۹", {"۰۹۱۲", "۳۴۵", "۶۷۸۹"}},
        {"שלום Tel Aviv, ישראל", {"ישראל", ",Tel", "Aviv", "שלום"}},
    };
    std::vector<FormField> fields;
    for (const Case& c : cases)
        fields.push_back(with(text_field("f", QString::fromUtf8(c.value), FieldFont::Helvetica, FieldFont::Helvetica),
                              [&](FormField& f) {
                                  f.name = "f" + std::to_string(fields.size());
                                  f.stored = false;
                              }));
    // The fields' values, their names left out.
    std::vector<QStringList> lines = value_lines(placed_form(fields, QStringLiteral("directions")));
    for (QStringList& line : lines)
        for (QString& w : line) w = comparable(w);
    std::vector<QStringList> expected;
    for (const Case& c : cases) {
        expected.emplace_back();
        for (const char* w : c.words) expected.back() << comparable(QString::fromUtf8(w));
    }
    EXPECT_EQ(lines, expected);
}

// A multi-line field's value breaks within the field at its spaces and,
// in a word wider than the field, between clusters of characters: no line
// begins with a vowel sign or a mark of the letter before it.
TEST_F(FormLook, AMultiLineValueBreaksBetweenClusters) {
    const QString word = QString::fromUtf8("प्रियाक्षत्रियप्रियाक्षत्रियप्रियाक्षत्रियप्रियाक्षत्रियप्रियाक्षत्रिय");
    // At sizes that cut the word at every place of a cluster.
    std::vector<FormField> fields;
    for (int size = 7; size <= 16; ++size)
        fields.push_back(with(text_field("deva", word + QStringLiteral(" ") + word, FieldFont::Helvetica, FieldFont::Helvetica),
                              [&](FormField& g) {
                                  g.name = "deva" + std::to_string(size);
                                  g.stored = false;
                                  g.flags = 1 << 12;
                                  g.height = 90;
                                  g.size = size;
                              }));
    const QString input = folder + QStringLiteral("/deva.pdf");
    ASSERT_TRUE(testsupport::write_file(input, testsupport::form_pdf(fields, true)));
    const QSizeF size = testsupport::page_size(input, 1);
    const PlacingTool nup = placing_tools(qRound(size.width()), qRound(size.height())).front();
    const QStringList placed = nup.run(input, input);
    ASSERT_EQ(placed.size(), 1);
    int lines = 0;
    for (const QStringList& line : testsupport::word_lines(placed.front(), 1)) {
        if (line.isEmpty() || line.front().startsWith(u"deva")) continue;
        ++lines;
        EXPECT_FALSE(line.front().at(0).isMark()) << line.join(u' ').toStdString();
    }
    EXPECT_GE(lines, 20);
}

// A multi-line field shows the lines of its value that fit its box: those
// below it are not laid out, and the field looks as one whose value ends
// a little after what shows, in every direction and alignment. Where a
// line under the box could still reach into it (letters that join or
// stack, text raised by its /DA) every line is drawn.
TEST_F(FormLook, AMultiLineValueIsLaidOutAsFarAsItShows) {
    const auto repeated = [](const char* words, int times) {
        QString out;
        for (int i = 0; i < times; ++i) out += QString::fromUtf8(words) + u' ';
        return out;
    };
    // Words of characters no face holds, each different, between words
    // that show.
    QString unheld;
    for (int i = 0; i < 3000; ++i) {
        if (i % 6 == 0) unheld += QStringLiteral(" Жар ");
        unheld += QChar(char16_t(0xE000 + (7 * i) % 6000));
    }
    struct Case {
        const char* name;
        QString value;
        int quadding;
        std::string colour;  // the rest of the /DA
        bool cut;            // laid out only as far as it shows
    };
    const Case cases[] = {
        {"cyrillic", repeated("Жаркое лето в городе", 300), 0, "0 g", true},
        {"centred", repeated("Жаркое лето в городе", 300), 1, "0 0 1 rg", true},
        {"hebrew right", repeated("שלום עולם זה טקסט 2024", 300), 2, "0 g", true},
        {"hebrew then latin", repeated("שלום Shalom עולם", 400), 0, "0 g", true},
        {"unheld", unheld, 2, "0 g", true},
        {"arabic", repeated("مرحبا بالعالم نص", 300), 2, "0 g", false},
        {"marks", repeated("Жа\u0301ркое ле\u0301то", 300), 0, "0 g", false},
        {"raised", repeated("Жаркое лето в городе", 300), 0, "0 g 3 Ts", false},
    };
    constexpr qsizetype kKept = 1500;  // well beyond what a box of 180 x 60 shows at 9 points
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto field = [&](const QString& value) {
            return with(text_field("f", value, FieldFont::Helvetica, FieldFont::Helvetica), [&](FormField& f) {
                f.stored = false;
                f.flags = 1 << 12;
                f.height = 60;
                f.size = 9;
                f.quadding = c.quadding;
                f.colour = c.colour;
            });
        };
        const int64_t before = pdf::FontEngine::laid_out_characters();
        const QString whole = placed_form({field(c.value)}, QStringLiteral("whole"));
        const int64_t laid = pdf::FontEngine::laid_out_characters() - before;
        const QString shorter = placed_form({field(c.value.left(kKept))}, QStringLiteral("shorter"));
        ASSERT_FALSE(whole.isEmpty() || shorter.isEmpty());
        if (c.cut) EXPECT_LT(laid, kKept / 2);
        else EXPECT_GT(laid, c.value.size() * 9 / 10);
        const QString none = placed_form({field(QString())}, QStringLiteral("none"));
        const QImage shown = testsupport::render_page(whole, 1, 100);
        EXPECT_EQ(testsupport::differing_pixels(shown, testsupport::render_page(shorter, 1, 100)), 0);
        EXPECT_GT(testsupport::differing_pixels(shown, testsupport::render_page(none, 1, 100)), 500);
    }
}

// A value is read as the text string it is, whatever its UTF-16 holds: a
// byte order mark again at its start is none of its text, a high
// surrogate alone is dropped and a low one alone reads as the character of
// its low ten bits (as the PDF library reads them); a pair is its
// character. The field shows what it shows for the text so read.
TEST_F(FormLook, AValueReadsAsItsTextStringReads) {
    const struct Case {
        const char* name;
        QString written, read;
    } cases[] = {
        {"mark again", QString(QChar(0xFEFF)) + QStringLiteral("Жar mm"), QStringLiteral("Жar mm")},
        {"high alone", QStringLiteral("Ж") + QChar(0xD800) + QStringLiteral("ar mm"), QStringLiteral("Жar mm")},
        {"low alone", QStringLiteral("Ж") + QChar(0xDC61) + QStringLiteral("r mm"), QStringLiteral("Жar mm")},
        {"pair", QStringLiteral("Жar ") + QChar(0xD83D) + QChar(0xDE00), QStringLiteral("Жar ") + QChar(0xD83D) + QChar(0xDE00)},
    };
    const auto field = [](const QString& value) {
        return with(text_field("f", value, FieldFont::Helvetica, FieldFont::Helvetica), [](FormField& f) { f.stored = false; });
    };
    const auto built = [](const QString& file) {
        QPDF q;
        q.processFile(QFile::encodeName(file).constData());
        std::vector<std::string> out;
        for (QPDFObjectHandle o : q.getAllObjects()) {
            if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
            std::shared_ptr<Buffer> b = o.getStreamData();
            const std::string data(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
            if (data.starts_with("/Tx BMC")) out.push_back(data);
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> written = built(placed_form({field(c.written)}, QStringLiteral("written")));
        const std::vector<std::string> read = built(placed_form({field(c.read)}, QStringLiteral("read")));
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written, read);
    }
}

// The faces a field's value is drawn in are its own whatever the fields
// before it drew: fields of two fonts (Helvetica, a DejaVu Sans its value
// is not all in), one line and several, with values the faces of the
// system hold in part (Latin, Cyrillic, CJK, characters only other faces
// hold, private-use characters no face holds) and that are cut where they
// no longer show, each show in a form of them all the appearance each gets
// alone.
TEST_F(FormLook, AFieldsFacesAreItsOwnWhateverTheFieldsBeforeIt) {
    QString unheld;
    for (int i = 0; i < 2500; ++i) unheld += QChar(char16_t(0xE000 + (7 * i) % 6400));
    const QString values[] = {
        QStringLiteral("Жар ƀƁƂ 日本 ") + unheld,
        unheld + QStringLiteral(" ƀ日"),
        QStringLiteral("Привет ƀ ") + unheld.left(300) + QStringLiteral(" Łódź"),
        unheld.left(50) + QStringLiteral("日本語 ƃ"),
    };
    std::vector<FormField> fields;
    for (int k = 0; k < 8; ++k) {
        FormField f = text_field("", values[k % 4], k % 3 == 1 ? FieldFont::Cid : FieldFont::Helvetica,
                                 FieldFont::Helvetica);
        f.name = "f" + std::to_string(k);
        f.stored = false;
        f.size = k % 2 ? 0 : 6;
        if (k % 4 != 3) {
            f.flags = 1 << 12;
            f.height = 48;
        }
        fields.push_back(f);
    }
    // The built appearances a placed page holds (forms of marked text),
    // their resources' names as the file numbers them left out.
    const auto built = [](const QString& file) {
        static const QRegularExpression renamed(QStringLiteral("(/[A-Za-z0-9]+)_[0-9]+"));
        std::set<std::string> out;
        QPDF q;
        q.processFile(QFile::encodeName(file).constData());
        for (QPDFObjectHandle o : q.getAllObjects()) {
            if (!o.isStream() || !o.getDict().getKey("/Subtype").isNameAndEquals("/Form")) continue;
            std::shared_ptr<Buffer> b = o.getStreamData();
            QString data = QString::fromLatin1(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
            if (data.startsWith(QStringLiteral("/Tx BMC")) || data.contains(QStringLiteral("\n/Tx BMC")))
                out.insert(data.replace(renamed, QStringLiteral("\\1")).toStdString());
        }
        return out;
    };
    const std::set<std::string> together = built(placed_form(fields, QStringLiteral("all")));
    std::set<std::string> each;
    for (const FormField& f : fields) {
        SCOPED_TRACE(f.name);
        const std::set<std::string> alone = built(placed_form({f}, QString::fromStdString(f.name)));
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_NE(alone.begin()->find("Tm"), std::string::npos);
        EXPECT_TRUE(together.count(*alone.begin()));
        each.insert(*alone.begin());
    }
    EXPECT_EQ(together, each);
}

// A value drawn in the field's own font (a simple font that holds its
// letters: one glyph a character, nothing shaped) stands as the
// bidirectional algorithm orders it, cluster by cluster, a bracket of a
// right-to-left run mirrored, each line of several in its paragraph's
// direction; a comb field's cells take its clusters in that order, in the
// field's font and in faces of the system. Readers build such a field in
// the order the value is written: the page shows what they build for the
// value written in the order the reference lays it out (where the two
// agree, a left-to-right value, the same field).
TEST_F(FormLook, AValueInItsOwnFontStandsInTheOrderOfItsLayout) {
    struct Case {
        const char* value;
        int flags = 0;
        int max_len = 0;
        int quadding = -1;
        FieldFont font = FieldFont::Simple;
        double height = 24;
        bool as_written = false;  // the algorithm's order is the written one
    };
    const int comb = 1 << 24, multiline = 1 << 12;
    const Case cases[] = {
        {"שלום עולם"},
        {"שלום 123", 0, 0, 2},
        {"מרחב (12) א"},
        {"مرحبا ١٢٣"},
        {"abc שלום def"},
        {"Karte 12 Zoë", 0, 0, -1, FieldFont::Simple, 24, true},
        {"١٢٣٤٥", 0, 0, -1, FieldFont::Simple, 24, true},
        {"٠١٢-٣٤٥٦"},
        {"שלום עולם\rמרחב (12)\rKarte 7", multiline, 0, 0, FieldFont::Simple, 48},
        {"אבג 12", comb, 8},
        {"אבג 12", comb, 8, 2},
        {"١٢٣ אב", comb, 7, 1},
        {"אבגדהוזחטי", comb, 6},
        {"Zoë 12", comb, 8, -1, FieldFont::Simple, 24, true},
    };
    // The same comb values in a font that cannot show them: drawn in faces
    // of the system, judged against the own font's drawing of the reference's order.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"אבג 12", comb, 8, -1, FieldFont::Helvetica});
    all.push_back({"١٢٣ אב", comb, 7, 1, FieldFont::Helvetica});
    std::vector<FormField> fields, twins;
    for (const Case& c : all) {
        const QString value = QString::fromUtf8(c.value);
        FormField f = with(text_field("f", value, c.font, c.font), [&](FormField& g) {
            g.name = "f" + std::to_string(fields.size());
            g.stored = false;
            g.flags = c.flags;
            g.max_len = c.max_len;
            g.quadding = c.quadding;
            g.height = c.height;
        });
        fields.push_back(f);
        // The reference's order, paragraph by paragraph, and for a comb
        // field its cells as many as the field has.
        QStringList visual;
        for (const QString& paragraph : value.split(u'\r'))
            visual << testsupport::reference_visual_text(QStringLiteral("DejaVu Sans"), 12,
                                                         c.max_len > 0 ? paragraph.left(c.max_len) : paragraph);
        f.value = visual.join(u'\r');
        f.font = f.shown_font = FieldFont::Simple;
        twins.push_back(f);
    }
    const QString twin = folder + QStringLiteral("/own-twin.pdf");
    ASSERT_TRUE(testsupport::write_file(twin, testsupport::form_pdf(twins, true)));
    // Where the algorithm and readers agree, the reference is the field itself.
    for (size_t k = 0; k < all.size(); ++k)
        if (all[k].as_written) EXPECT_EQ(twins[k].value, fields[k].value) << all[k].value;
    const QString placed = placed_form(fields, QStringLiteral("own"));
    constexpr double kFine = 144;  // the cells and marks of a line stand apart
    const QImage drawn = testsupport::render_page(placed, 1, kFine), reference = testsupport::render_page(twin, 1, kFine);
    ASSERT_EQ(drawn.size(), reference.size());
    // Field by field, from the top (form_pdf() stacks them 16 points apart
    // below a margin of 10).
    const double scale = kFine / 72.0;
    double top = 10;
    for (size_t k = 0; k < all.size(); ++k) {
        const QRect row(0, qRound(top * scale), drawn.width(), qRound(all[k].height * scale));
        top += all[k].height + 16;
        EXPECT_EQ(testsupport::differing_pixels(drawn.copy(row), reference.copy(row)), 0) << k << ": " << all[k].value;
    }
}

// A comb field's cell takes a cluster of characters of the line as it is
// laid out (a syllable with its signs, a letter with its marks), whose
// glyphs the shaped line gives it: no cell begins with a mark, and the
// cells read back as the value.
TEST_F(FormLook, ACombCellTakesACluster) {
    struct Case {
        const char* value;
        int words;  // the cells that show something: न म स् ते, น้ำ ใ จ, Z o ë 1 2
    };
    const Case cases[] = {
        {"नमस्ते", 4},
        {"น้ำใจ", 3},
        {"Zoe\u0308 12", 5},
    };
    std::vector<FormField> fields;
    for (const Case& c : cases)
        fields.push_back(with(text_field("f", QString::fromUtf8(c.value), FieldFont::Helvetica, FieldFont::Helvetica),
                              [&](FormField& g) {
                                  g.name = "f" + std::to_string(fields.size());
                                  g.stored = false;
                                  g.flags = 1 << 24;
                                  g.max_len = 8;
                              }));
    const std::vector<QStringList> lines = value_lines(placed_form(fields, QStringLiteral("comb")));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(cases[k].value);
        EXPECT_EQ(lines[k].size(), cases[k].words) << lines[k].join(u'|').toStdString();
        for (const QString& w : lines[k]) EXPECT_FALSE(w.at(0).isMark()) << w.toStdString();
        EXPECT_EQ(lines[k].join(QString()).normalized(QString::NormalizationForm_C),
                  QString::fromUtf8(cases[k].value).remove(u' ').normalized(QString::NormalizationForm_C));
    }
}

// Outputs that keep the flag (combine, reverse, split a form that asks)
// keep every stored appearance as the input has it: readers that draw
// stored appearances show what they show in the input, and readers that
// build build them again.
TEST_F(FormLook, OutputsThatAskKeepTheStoredAppearancesAsTheInputHasThem) {
    const std::vector<FormField> fields = every_kind_of_field();
    const QString input = folder + QStringLiteral("/every.pdf"), stored = home.file(QStringLiteral("every-stored.pdf"));
    ASSERT_TRUE(testsupport::write_file(input, testsupport::form_pdf(fields, true, 2)));
    ASSERT_TRUE(testsupport::write_file(stored, testsupport::without_asking(testsupport::read_file(input))));
    const std::vector<std::string> want = appearances(input).front();
    ASSERT_EQ(want.size(), fields.size());
    const QImage look = testsupport::render_page(stored, 1, kDpi);
    namespace pg = pdf_tools::pages;
    struct Tool {
        const char* name;
        pdf_tools::JobOutcome outcome;
    };
    const Tool tools[] = {
        {"combine with itself", pdf_tools::combine::concatenate(engine, {input, input}, {}, hooks)},
        {"reverse", pg::select_pages(engine, input, QStringLiteral("r"), {}, {input}, hooks)},
        {"split", pg::split_pages(engine, input, QStringLiteral("1"), {input}, hooks)},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        ASSERT_TRUE(tool.outcome.ok) << tool.outcome.messages.join(QStringLiteral("; ")).toStdString();
        for (const QString& out : tool.outcome.outputs) {
            QString report;
            EXPECT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
            EXPECT_TRUE(asks_for_appearances(out));
            for (const std::vector<std::string>& page : appearances(out)) EXPECT_EQ(page, want);
            const QString flagless = home.file(QStringLiteral("out-stored.pdf"));
            ASSERT_TRUE(testsupport::write_file(flagless, testsupport::without_asking(testsupport::read_file(out))));
            for (int p = 1; p <= testsupport::page_count(out); ++p)
                EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(flagless, p, kDpi), look), 0)
                    << QFileInfo(out).fileName().toStdString() << " page " << p;
        }
    }
}

// A whole-page output of a form that asks keeps asking and builds no
// appearance for its fields while its file stays open (the page tools);
// one that turns out not to ask builds them, though the file that asks was
// closed before the pages of one that does not came: its fields show the
// values as readers build them, not what they store.
TEST_F(FormLook, WholePagesBuildAppearancesOnlyWhereTheOutputDoesNotAsk) {
    const FormField value = with(text_field("f", QStringLiteral("Жаркое лето"), FieldFont::Helvetica,
                                            FieldFont::Helvetica),
                                 [](FormField& f) { f.shown = QStringLiteral("stale"); });
    const FormField second = with(value, [](FormField& f) {
        f.name = "g";
        f.value = QStringLiteral("Зимний вечер");
    });
    const QString input = folder + QStringLiteral("/asks.pdf"), plain = folder + QStringLiteral("/plain.pdf");
    ASSERT_TRUE(testsupport::write_file(input, testsupport::form_pdf({value, second}, true)));
    ASSERT_TRUE(testsupport::write_file(plain, testsupport::form_pdf(every_kind_of_field(), false)));
    namespace pg = pdf_tools::pages;
    const std::function<pdf_tools::JobOutcome()> steps[] = {
        [&] { return pg::select_pages(engine, input, QStringLiteral("r"), {}, {input}, hooks); },
        [&] { return pg::split_pages(engine, input, QStringLiteral("1"), {input}, hooks); },
    };
    for (const auto& step : steps) {
        const int64_t before = pdf::FontEngine::laid_out_characters();
        const pdf_tools::JobOutcome r = step();
        ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(pdf::FontEngine::laid_out_characters() - before, 0);
        for (const QString& out : r.outputs) EXPECT_TRUE(asks_for_appearances(out));
    }
    // The file that asks closed before the one that does not is read.
    const QString out = folder + QStringLiteral("/mixed.pdf");
    PdfEngine e;
    ASSERT_TRUE(e.CreateNewPDF(out));
    ASSERT_GE(e.OpenImportFile(input), 0);
    ASSERT_GT(e.ImportPDFPage(1), 0);
    ASSERT_TRUE(e.CloseImportFile());
    ASSERT_GE(e.OpenImportFile(plain), 0);
    ASSERT_GT(e.ImportPDFPage(1), 0);
    ASSERT_TRUE(e.CloseFile());
    EXPECT_FALSE(asks_for_appearances(out));
    const QString text = testsupport::page_text(out, 1);
    EXPECT_TRUE(reads(text, value.value)) << text.toStdString();
    EXPECT_TRUE(reads(text, second.value)) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("stale"))) << text.toStdString();
}

// A form that asks combined with one that does not: the output does not
// ask, and each input's fields look as in their input, in every script:
// built as readers build them, or stored where the stored appearance is
// what shows the value. No password is stored in clear.
TEST_F(FormLook, CombiningAFormThatAsksWithOneThatDoesNot) {
    const std::vector<FormCase> cases = form_cases();
    const FormCase& built = cases[0];       // values their fonts show
    const FormCase& kept = cases[1];        // values only the stored appearances show
    const FormCase& passwords = cases[6];   // nothing or a password in clear stored
    const FormCase& buttons = cases[9];     // buttons whose stored states are empty or missing
    const QString a = folder + QStringLiteral("/built.pdf"), b = folder + QStringLiteral("/kept.pdf"),
                  c = folder + QStringLiteral("/passwords.pdf"), plain = folder + QStringLiteral("/plain.pdf"),
                  e = folder + QStringLiteral("/buttons.pdf"), kept_stored = home.file(QStringLiteral("kept-stored.pdf"));
    ASSERT_TRUE(testsupport::write_file(a, testsupport::form_pdf(built.fields, true)));
    ASSERT_TRUE(testsupport::write_file(b, testsupport::form_pdf(kept.fields, true)));
    ASSERT_TRUE(testsupport::write_file(c, testsupport::form_pdf(passwords.fields, true)));
    ASSERT_TRUE(testsupport::write_file(plain, testsupport::form_pdf(every_kind_of_field(), false)));
    ASSERT_TRUE(testsupport::write_file(e, testsupport::form_pdf(buttons.fields, true)));
    ASSERT_TRUE(testsupport::write_file(kept_stored, testsupport::without_asking(testsupport::read_file(b))));
    const pdf_tools::JobOutcome r = pdf_tools::combine::concatenate(engine, {a, b, c, plain, e}, {}, hooks);
    ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    QString report;
    ASSERT_TRUE(testsupport::qpdf_check(r.output(), &report)) << report.toStdString();
    EXPECT_FALSE(asks_for_appearances(r.output()));
    const struct {
        QString shown;  // the file that shows the page as readers show it
        std::vector<FormField> fields;
    } pages[] = {{a, built.fields}, {kept_stored, kept.fields}, {c, passwords.fields}, {plain, {}}, {e, buttons.fields}};
    for (int p = 1; p <= 5; ++p) {
        EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(r.output(), p, kDpi),
                                                testsupport::render_page(pages[p - 1].shown, 1, kDpi)),
                  0)
            << "page " << p;
        const QString text = testsupport::page_text(r.output(), p);
        for (const QString& v : values_of(pages[p - 1].fields)) EXPECT_TRUE(reads(text, v)) << v.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << "page " << p;
    }
    EXPECT_FALSE(stores_in_clear(r.output()));
    EXPECT_FALSE(holds_bytes(r.output(), "secret", true));
    // The buttons show the appearance built for their state, and keep
    // their other states.
    QPDF q;
    q.processFile(QFile::encodeName(r.output()).constData());
    QPDFObjectHandle page = q.getAllPages().at(4);
    QPDFObjectHandle annots = page.getKey("/Annots");
    ASSERT_EQ(annots.getArrayNItems(), static_cast<int>(buttons.fields.size()));
    for (int i = 0; i < annots.getArrayNItems(); ++i) {
        const FormField& f = buttons.fields[static_cast<size_t>(i)];
        SCOPED_TRACE(f.name);
        QPDFObjectHandle n = annots.getArrayItem(i).getKey("/AP").getKey("/N");
        ASSERT_TRUE(n.isDictionary() && !n.isStream());
        EXPECT_TRUE(n.getKey("/" + f.value.toStdString()).isStream());
        if (f.stored && f.value != QStringLiteral("Off")) EXPECT_TRUE(n.getKey("/Off").isStream());
    }
}

// The fields of a file as its form lists them: each terminal field by its
// full name, with the pages its widgets lie on (0 for a widget on no
// page), and the widgets on pages that no field of the form reaches.
struct FormFields {
    std::map<std::string, std::set<int>> pages;
    int unlisted = 0;
};

FormFields fields_of(const QString& file) {
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    std::map<QPDFObjGen, int> page_of;
    int n = 0;
    for (QPDFObjectHandle page : q.getAllPages()) {
        ++n;
        QPDFObjectHandle annots = page.getKey("/Annots");
        for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i)
            if (annots.getArrayItem(i).getKey("/Subtype").isNameAndEquals("/Widget"))
                page_of[annots.getArrayItem(i).getObjGen()] = n;
    }
    FormFields out;
    std::set<QPDFObjGen> reached;
    std::function<void(QPDFObjectHandle, const std::string&)> walk = [&](QPDFObjectHandle f, const std::string& above) {
        if (!f.isDictionary() || !reached.insert(f.getObjGen()).second) return;
        std::string name = above;
        if (f.getKey("/T").isString()) name += (name.empty() ? "" : ".") + f.getKey("/T").getUTF8Value();
        QPDFObjectHandle kids = f.getKey("/Kids");
        if (!kids.isArray()) {
            const auto it = page_of.find(f.getObjGen());
            out.pages[name].insert(it == page_of.end() ? 0 : it->second);
            return;
        }
        for (int i = 0; i < kids.getArrayNItems(); ++i) walk(kids.getArrayItem(i), name);
    };
    QPDFObjectHandle fields = q.getRoot().getKey("/AcroForm").getKeyIfDict("/Fields");
    for (int i = 0; fields.isArray() && i < fields.getArrayNItems(); ++i) walk(fields.getArrayItem(i), "");
    for (const auto& [widget, page] : page_of)
        if (!reached.count(widget)) ++out.unlisted;
    return out;
}

// The fields of a file whose widgets lie on several pages (those whose
// name does not begin with "own"), by the pages they lie on; widgets on
// no page and widgets no field reaches fail.
std::map<std::string, std::set<int>> fields_across(const QString& file) {
    const FormFields got = fields_of(file);
    EXPECT_EQ(got.unlisted, 0) << "widgets on pages that no field reaches";
    std::map<std::string, std::set<int>> across;
    for (const auto& [name, pages] : got.pages) {
        EXPECT_FALSE(pages.count(0)) << name << ": a widget on no page";
        if (name.rfind("own", 0) != 0) across[name] = pages;
    }
    return across;
}

std::set<int> appearance_objects(const QString& file, int page, bool widgets);

// A field whose widgets lie on several pages stays one field in every
// output of whole pages however deep it lies among the form's fields (its
// type, flags and value 40 levels above its widgets, as readers follow
// them), with the widgets of the pages the output holds,
// and no copy of a widget lies on no page: a reader filling the output
// fills the field as it fills the input's, and a copy of a stored
// appearance left on no page (a password in clear) is not in the output.
// Each copy of the file (combined with itself) is a field of its own.
TEST_F(FormLook, AFieldAcrossPagesStaysOneField) {
    const FormField shared = with(text_field("shared", QStringLiteral("One value"), FieldFont::Helvetica,
                                             FieldFont::Helvetica),
                                  [](FormField& f) { f.across_pages = true; });
    const FormField pin = with(shared, [](FormField& f) {
        f.name = "pin";
        f.value = kSecret;
        f.shown = kSecret;
        f.flags = 1 << 13;
    });
    const FormField own = text_field("own", QStringLiteral("Each page"), FieldFont::Helvetica, FieldFont::Helvetica);
    // The same 40 levels deep, their type, flags and value on the top.
    const FormField deep = with(shared, [](FormField& f) {
        f.name = "deep";
        f.depth = 40;
    });
    const FormField deep_pin = with(pin, [](FormField& f) {
        f.name = "deep pin";
        f.depth = 40;
    });
    std::string x40;
    for (int i = 0; i < 40; ++i) x40 += ".x";
    const std::string deep_name = "deep" + x40, deep_pin_name = "deep pin" + x40;
    // The fields across pages of an output, each on these pages.
    auto across = [&](const std::set<int>& pages) {
        return std::map<std::string, std::set<int>>{
            {"shared", pages}, {"pin", pages}, {deep_name, pages}, {deep_pin_name, pages}};
    };
    const QString input = folder + QStringLiteral("/across.pdf"), plain = folder + QStringLiteral("/plain.pdf");
    ASSERT_TRUE(testsupport::write_file(input, testsupport::form_pdf({shared, pin, deep, deep_pin, own}, true, 3)));
    ASSERT_TRUE(testsupport::write_file(plain, testsupport::form_pdf({own}, false)));
    const std::set<int> all{1, 2, 3};
    ASSERT_EQ(fields_across(input), across(all));
    std::vector<QImage> looks;
    for (int p = 1; p <= 3; ++p) looks.push_back(testsupport::render_page(input, p, kDpi));
    namespace pg = pdf_tools::pages;
    struct Output {
        std::vector<int> pages;  // the input's page each page shows (0: the plain form's)
        std::map<std::string, std::set<int>> fields;  // the fields across pages, by the pages they lie on
    };
    struct Tool {
        const char* name;
        pdf_tools::JobOutcome outcome;
        std::vector<Output> outputs;
    };
    pg::SelectOptions two;
    two.ex_pages = QStringLiteral("3,1");
    std::vector<Tool> tools;
    tools.push_back({"reverse", pg::select_pages(engine, input, QStringLiteral("r"), {}, {input}, hooks),
                     {{{3, 2, 1}, across(all)}}});
    tools.push_back({"select two pages", pg::select_pages(engine, input, QStringLiteral("s"), two, {input}, hooks),
                     {{{3, 1}, across({1, 2})}}});
    tools.push_back({"split", pg::split_pages(engine, input, QStringLiteral("1"), {input}, hooks), {}});
    for (int p = 1; p <= 3; ++p) tools.back().outputs.push_back({{p}, across({1})});
    tools.push_back({"combine with a form that does not ask",
                     pdf_tools::combine::concatenate(engine, {input, plain}, {}, hooks),
                     {{{1, 2, 3, 0}, across(all)}}});
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        ASSERT_TRUE(tool.outcome.ok) << tool.outcome.messages.join(QStringLiteral("; ")).toStdString();
        ASSERT_EQ(tool.outcome.outputs.size(), static_cast<qsizetype>(tool.outputs.size()));
        for (size_t k = 0; k < tool.outputs.size(); ++k) {
            const QString out = tool.outcome.outputs[static_cast<qsizetype>(k)];
            const Output& want = tool.outputs[k];
            QString report;
            ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
            EXPECT_EQ(fields_across(out), want.fields);
            for (size_t p = 0; p < want.pages.size(); ++p) {
                const QImage look = want.pages[p] ? looks[static_cast<size_t>(want.pages[p] - 1)]
                                                  : testsupport::render_page(plain, 1, kDpi);
                EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(out, static_cast<int>(p) + 1, kDpi), look),
                          0)
                    << "page " << p + 1;
            }
            if (!asks_for_appearances(out)) EXPECT_FALSE(holds_bytes(out, "secret", true));
        }
    }
    // The file with itself, two and three times: a field for each copy,
    // with the widgets of that copy's pages, its top renamed beside the
    // copies before it; every copy shows the stored appearances the first
    // does (the document holds one copy of each) and looks as the input.
    for (const int times : {2, 3}) {
        SCOPED_TRACE(times);
        const pdf_tools::JobOutcome r =
            pdf_tools::combine::concatenate(engine, QStringList(times, input), {}, hooks);
        ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
        QString report;
        ASSERT_TRUE(testsupport::qpdf_check(r.output(), &report)) << report.toStdString();
        std::map<std::string, std::set<int>> want;
        for (int k = 0; k < times; ++k) {
            const std::string suffix = k ? "+" + std::to_string(k) : "";
            const std::set<int> pages{3 * k + 1, 3 * k + 2, 3 * k + 3};
            want["shared" + suffix] = want["pin" + suffix] = pages;
            want["deep" + suffix + x40] = want["deep pin" + suffix + x40] = pages;
        }
        EXPECT_EQ(fields_across(r.output()), want);
        for (int p = 1; p <= 3 * times; ++p) {
            EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(r.output(), p, kDpi),
                                                    looks[static_cast<size_t>((p - 1) % 3)]),
                      0)
                << "page " << p;
            if (p > 3) EXPECT_EQ(appearance_objects(r.output(), p, true), appearance_objects(r.output(), p - 3, true)) << "page " << p;
        }
    }
}

// A field whose /Kids list widgets on two pages that name no /Parent is
// one field to readers (they go down the form's list): it stays one field,
// its widgets on their pages, in every output of whole pages, and each
// copy of the file is a field of its own, renamed beside the first.
TEST_F(FormLook, AFieldWhoseWidgetsNameNoParentStaysOneField) {
    testsupport::RawPdf pdf;
    pdf.set(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] /DA (/Helv 0 Tf 0 g) "
               "/DR << /Font << /Helv 9 0 R >> >> >> >>");
    pdf.set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    for (int page : {3, 4}) {
        const std::string widget = std::to_string(page + 2);
        pdf.set(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [" + widget + " 0 R] >>");
        pdf.set(page + 2, "<< /Type /Annot /Subtype /Widget /Rect [20 " + std::to_string(page * 30) + " 180 " +
                              std::to_string(page * 30 + 30) + "] /P " + std::to_string(page) +
                              " 0 R /F 4 /AP << /N " + std::to_string(page + 4) + " 0 R >> >>");
        pdf.set(page + 4, testsupport::RawPdf::stream("/Type /XObject /Subtype /Form /BBox [0 0 160 30] /Resources "
                                                      "<< /Font << /Helv 9 0 R >> >>",
                                                      page == 3 ? "0 0 1 rg 0 0 80 30 re f BT /Helv 14 Tf 4 8 Td "
                                                                  "(Both) Tj ET"
                                                            : "1 0 0 rg 80 0 80 30 re f BT /Helv 14 Tf 90 8 Td "
                                                              "(Both) Tj ET"));
    }
    pdf.set(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    pdf.set(10, "<< /FT /Tx /T (both) /V (Both) /Kids [5 0 R 6 0 R] >>");
    const QString input = folder + QStringLiteral("/unparented.pdf");
    ASSERT_TRUE(testsupport::write_file(input, pdf.bytes()));
    ASSERT_EQ(fields_across(input), (std::map<std::string, std::set<int>>{{"both", {1, 2}}}));
    const QImage looks[] = {testsupport::render_page(input, 1, kDpi), testsupport::render_page(input, 2, kDpi)};
    namespace pg = pdf_tools::pages;
    const struct {
        const char* name;
        pdf_tools::JobOutcome outcome;
        std::vector<int> pages;  // the input's page each page shows
        std::map<std::string, std::set<int>> fields;
    } tools[] = {
        {"reverse", pg::select_pages(engine, input, QStringLiteral("r"), {}, {input}, hooks), {2, 1},
         {{"both", {1, 2}}}},
        {"combine with itself", pdf_tools::combine::concatenate(engine, {input, input}, {}, hooks), {1, 2, 1, 2},
         {{"both", {1, 2}}, {"both+1", {3, 4}}}},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.name);
        ASSERT_TRUE(tool.outcome.ok) << tool.outcome.messages.join(QStringLiteral("; ")).toStdString();
        const QString out = tool.outcome.output();
        QString report;
        ASSERT_TRUE(testsupport::qpdf_check(out, &report)) << report.toStdString();
        EXPECT_EQ(fields_across(out), tool.fields);
        for (size_t p = 0; p < tool.pages.size(); ++p)
            EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(out, static_cast<int>(p) + 1, kDpi),
                                                    looks[tool.pages[p] - 1]),
                      0)
                << "page " << p + 1;
    }
}

// The most the process has held in memory so far, in bytes.
int64_t peak_memory() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return int64_t(u.ru_maxrss) * 1024;
}

// A form of a few kilobytes whose fields' fonts share a ToUnicode map that
// maps every code to a million characters is placed as readers show it by
// every tool that places pages, at about what its file's size says: the
// map is read once, and what it expands to is bounded before it costs
// memory.
TEST_F(FormLook, AMapOfHugeTextsCostsWhatItsFileSays) {
    const QString input = folder + QStringLiteral("/huge.pdf"), one = folder + QStringLiteral("/huge-one.pdf");
    const QByteArray bytes = testsupport::huge_to_unicode_form_pdf(5, 2);
    ASSERT_LT(bytes.size(), 64 * 1024);
    ASSERT_TRUE(testsupport::write_file(input, bytes));
    ASSERT_TRUE(testsupport::write_file(one, testsupport::huge_to_unicode_form_pdf(5)));
    const Look look{testsupport::render_page(input, 1, kDpi), testsupport::render_page_half_turned(input, 1, kDpi)};
    const QSizeF size = testsupport::page_size(input, 1);
    ASSERT_TRUE(blank_pdf(blank, 1, size.width(), size.height()));
    const int64_t before = peak_memory();
    for (const PlacingTool& tool : placing_tools(qRound(size.width()), qRound(size.height()))) {
        // (The sheets of two sides place the pages as N-up and single copy do.)
        if (std::string_view(tool.name).find("duplex") != std::string_view::npos ||
            std::string_view(tool.name).find("work and") != std::string_view::npos ||
            std::string_view(tool.name).find("two cells") != std::string_view::npos)
            continue;
        expect_placed_looks(tool.run(input, one), look, tool.name);
        EXPECT_LT(peak_memory() - before, int64_t(500) << 20) << tool.name;
    }
}

// A password field whose stored appearance decodes to 30 MB of operators
// and four asterisks is placed as readers draw it, masked: its stored
// appearance is not read.
TEST_F(FormLook, APasswordStoredAsMegabytesOfOperatorsIsDrawnMasked) {
    const QString input = folder + QStringLiteral("/bomb.pdf");
    ASSERT_TRUE(testsupport::write_file(input, testsupport::asked_form_stored_appearance_bomb_pdf(true)));
    const QStringList outputs = placed_by_n_up_and_single_copy(input, 200, 200);
    ASSERT_EQ(outputs.size(), 2);
    for (const QString& out : outputs) {
        EXPECT_TRUE(reads(testsupport::page_text(out, 1), QString(11, u'*'))) << out.toStdString();
        EXPECT_FALSE(holds_bytes(out, "Secret")) << out.toStdString();
    }
}

// The objects an output's page draws its annotations with: the forms
// drawn by the forms its content draws (a placed page's annotations), or
// with `widgets`, the normal appearances of its widgets (the state each is
// in). By object number.
std::set<int> appearance_objects(const QString& file, int page, bool widgets) {
    QPDF q;
    q.processFile(QFile::encodeName(file).constData());
    QPDFObjectHandle p = q.getAllPages().at(static_cast<size_t>(page - 1));
    std::set<int> found;
    if (widgets) {
        for (QPDFObjectHandle a : p.getKey("/Annots").aitems()) {
            QPDFObjectHandle n = a.getKey("/AP").getKeyIfDict("/N");
            if (n.isDictionary() && !n.isStream()) n = n.getKey(a.getKey("/AS").getName());
            found.insert(n.getObjectID());
        }
        return found;
    }
    for (auto& [name, placed] : p.getKey("/Resources").getKey("/XObject").ditems())
        if (placed.isStream())
            for (auto& [inner, form] : placed.getDict().getKey("/Resources").getKeyIfDict("/XObject").ditems())
                if (inner.rfind("/KvAnnot", 0) == 0) found.insert(form.getObjectID());
    return found;
}

// A field of many widgets of one size, in a form that asks: one appearance
// is built for them all, placed by every widget of a placed page and given
// to every widget of an output that does not ask; each shows what readers
// show.
TEST_F(FormLook, TheWidgetsOfAFieldOfOneSizeShowOneAppearanceBuiltForThem) {
    constexpr int kWidgets = 400;
    const QString input = folder + QStringLiteral("/many.pdf"), plain = folder + QStringLiteral("/plain.pdf");
    ASSERT_TRUE(testsupport::write_file(input, testsupport::one_field_many_widgets_pdf(kWidgets, true)));
    ASSERT_TRUE(testsupport::write_file(plain, testsupport::one_field_many_widgets_pdf(1, false)));
    const QStringList outputs = placed_by_n_up_and_single_copy(input, 600, 800);
    ASSERT_EQ(outputs.size(), 2);
    for (const QString& out : outputs)
        EXPECT_EQ(appearance_objects(out, 1, false).size(), 1u) << out.toStdString();
    const pdf_tools::JobOutcome r = pdf_tools::combine::concatenate(engine, {input, plain}, {}, hooks);
    ASSERT_TRUE(r.ok) << r.messages.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(asks_for_appearances(r.output()));
    EXPECT_EQ(testsupport::differing_pixels(testsupport::render_page(r.output(), 1, kDpi),
                                            testsupport::render_page(input, 1, kDpi)),
              0);
    const std::set<int> given = appearance_objects(r.output(), 1, true);
    EXPECT_EQ(given.size(), 1u);
    EXPECT_FALSE(given.count(0));
}

// The production run places the pages of its template as readers show
// them too: the cards of a form that asks show its values as written.
TEST_F(FormLook, AProductionRunShowsTheValuesOfItsTemplate) {
    const std::vector<FormCase> cases = form_cases();
    // Own fonts, stored values, passwords, buttons whose stored states are empty.
    for (size_t k : {size_t(0), size_t(1), size_t(6), size_t(9)}) {
        const FormCase& c = cases[k];
        SCOPED_TRACE(c.name);
        Look look;
        QString one;
        const QString input = form_file(QStringLiteral("run%1").arg(k), c, true, &look, &one);
        const hostiletest::TemplateRun r = hostiletest::run_template(one, {});
        ASSERT_EQ(r.status, vd::run::JobStatus::End) << r.message.toStdString();
        QStringList outputs;
        for (const QString& file : r.outputs)
            if (QFileInfo::exists(file)) outputs << file;
        expect_placed_looks(outputs, look, "production run");
        for (const QString& out : outputs)
            for (int p = 1; p <= testsupport::page_count(out); ++p)
                for (const QString& v : values_of(c.fields)) EXPECT_TRUE(reads(testsupport::page_text(out, p), v));
    }
}

}  // namespace
