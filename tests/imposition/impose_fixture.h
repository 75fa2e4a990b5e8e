#pragma once

// Imposition jobs for the tests: input PDFs whose pages show their number
// and an arrow in their upper-left corner (so a render tells which page
// fills a cell and how it is turned), a host that records what the writers
// show, and readers of the output (words with their places, pixels, forms).

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <vector>

#include "imposition/ups_job.h"
#include "imposition/ups_writer.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

namespace imptest {

inline constexpr double kMm = 72.0 / 25.4;
inline constexpr double kA6W = 297.64, kA6H = 419.53;

// An input page: its media box and its /Rotate.
struct PageSpec {
    double w = kA6W, h = kA6H;
    int rotate = 0;
};

// Builds an input PDF: page n shows "P<n>" at its centre and a black arrow
// pointing up in its upper-left corner (drawn in the unrotated page; a
// /Rotate set afterwards turns the whole page as a viewer shows it).
inline bool make_input(const QString& file, const std::vector<PageSpec>& pages)
{
    {
        pdf::PdfEngine e;
        if (!e.CreateNewPDF(file)) return false;
        for (size_t i = 0; i < pages.size(); ++i) {
            const double w = pages[i].w, h = pages[i].h;
            e.Append();
            e.SetPageWidth(w);
            e.SetPageHeight(h);
            // The arrow: a shaft and a head, within [0.06, 0.26] of the width
            // from the left and [0.68, 0.94] of the height from the bottom.
            e.SetFillColor(0, 0, 0, 1);
            e.Rectangle(0.13 * w, 0.68 * h, 0.06 * w, 0.16 * h, 3);
            for (int k = 0; k < 5; ++k)  // the head, a stepped triangle
                e.Rectangle((0.06 + 0.02 * k) * w, (0.84 + 0.02 * k) * h, (0.2 - 0.04 * k) * w, 0.02 * h, 3);
            if (e.SetFont(QStringLiteral("DejaVu Sans"), 0, 18) < 0) return false;
            e.WriteText(0.42 * w, 0.48 * h, QStringLiteral("P") + QString::number(i + 1));
            e.EndPage();
        }
        if (!e.CloseFile()) return false;
    }
    bool rotated = false;
    for (const PageSpec& p : pages) rotated = rotated || p.rotate != 0;
    if (!rotated) return true;
    QPDF q;
    q.processFile(file.toStdString().c_str());
    auto all = QPDFPageDocumentHelper(q).getAllPages();
    for (size_t i = 0; i < pages.size() && i < all.size(); ++i)
        if (pages[i].rotate != 0)
            all[i].getObjectHandle().replaceKey("/Rotate", QPDFObjectHandle::newInteger(pages[i].rotate));
    const QString tmp = file + QStringLiteral(".tmp");
    QPDFWriter w(q, tmp.toStdString().c_str());
    w.write();
    QFile::remove(file);
    return QFile::rename(tmp, file);
}

inline std::vector<PageSpec> a6_pages(int n)
{
    return std::vector<PageSpec>(static_cast<size_t>(n));
}

using testsupport::page_size;
using testsupport::Word;
using testsupport::words;

inline const Word* find_word(const std::vector<Word>& ws, const QString& text)
{
    for (const Word& w : ws)
        if (w.text == text) return &w;
    return nullptr;
}

// A rendered page with its scale, read in points (y up).
struct Render {
    QImage img;
    double dpi = 72;
    double page_h = 0;

    Render(const QString& file, int page, double dpi_ = 72)
        : img(testsupport::render_page(file, page, dpi_)), dpi(dpi_), page_h(page_size(file, page).height())
    {
    }
    QPoint px(double x, double y) const
    {
        return QPoint(static_cast<int>(x * dpi / 72.0), static_cast<int>((page_h - y) * dpi / 72.0));
    }
    // Share of pixels darker than `limit` grey in the rectangle.
    double dark_share(double x0, double y0, double x1, double y1, int limit = 128) const
    {
        const QPoint a = px(std::min(x0, x1), std::max(y0, y1)), b = px(std::max(x0, x1), std::min(y0, y1));
        int dark = 0, all = 0;
        for (int x = std::max(0, a.x()); x <= b.x() && x < img.width(); ++x)
            for (int y = std::max(0, a.y()); y <= b.y() && y < img.height(); ++y) {
                ++all;
                if (qGray(img.pixel(x, y)) < limit) ++dark;
            }
        return all ? static_cast<double>(dark) / all : 0;
    }
    bool dark_in(double x0, double y0, double x1, double y1) const { return dark_share(x0, y0, x1, y1) > 0; }
    QRgb at(double x, double y) const
    {
        const QPoint p = px(x, y);
        return p.x() >= 0 && p.y() >= 0 && p.x() < img.width() && p.y() < img.height() ? img.pixel(p) : 0;
    }
};

// Where the arrow of the page placed in a cell stands: 0 upper left (the
// page upright), 1 upper right (turned a quarter clockwise), 2 lower right
// (half turn), 3 lower left (a quarter counter-clockwise); -1 for none or
// more than one corner.
inline int arrow_corner(const Render& r, double x, double y, double w, double h)
{
    auto share = [&](double fx0, double fy0, double fx1, double fy1) {
        return r.dark_share(x + fx0 * w, y + fy0 * h, x + fx1 * w, y + fy1 * h);
    };
    const double s[4] = {share(0.05, 0.70, 0.30, 0.95), share(0.70, 0.70, 0.95, 0.95), share(0.70, 0.05, 0.95, 0.30),
                         share(0.05, 0.05, 0.30, 0.30)};
    int found = -1;
    for (int i = 0; i < 4; ++i) {
        if (s[i] > 0.08) {
            if (found >= 0) return -1;
            found = i;
        }
    }
    return found;
}

// Form XObjects in the file.
inline int form_count(const QString& file)
{
    QPDF q;
    q.processFile(file.toStdString().c_str());
    int n = 0;
    for (auto& o : q.getAllObjects())
        if (o.isStream() && o.getDict().getKey("/Subtype").isName() &&
            o.getDict().getKey("/Subtype").getName() == "/Form")
            ++n;
    return n;
}

// What a job shows on the window (through the host class Base).
template <class Base = imposition::UpsHost>
struct RecordingHostT : Base {
    QStringList captions;
    std::vector<qint64> values, maxima;
    QStringList pdf_files;
    QStringList opened;
    int yields = 0, scripts = 0, closes = 0, blacks = 0;
    bool visible = false;

    void set_caption(const QString& text) override { captions << text; }
    void caption_black() override { ++blacks; }
    void set_progress_maximum(qint64 m) override { maxima.push_back(m); }
    void set_progress_value(qint64 v) override { values.push_back(v); }
    void set_progress_visible(bool v) override { visible = v; }
    void set_pdf_file(const QString& name) override { pdf_files << name; }
    void yield() override { ++yields; }
    void open_output(const QString& file) override { opened << file; }
    void write_script() override { ++scripts; }
    void close_window() override { ++closes; }
};
using RecordingHost = RecordingHostT<>;

// The marks tests' sheet, in points: 400 x 300 with two 100 pt cells 30 pt
// apart (cells at x 85..185 and 215..315, y 100..200), simplex, upright,
// with a bleed of 5 and cut marks 10 long, 3 off the trim.
inline void two_cell_sheet(imposition::SheetJob& job)
{
    job.pref_unit = QStringLiteral("pt");
    job.duplex = false;
    job.auto_rotate = false;
    job.sh_wd = job.prt_wd = QStringLiteral("400");
    job.sh_ht = job.prt_ht = QStringLiteral("300");
    job.columns = QStringLiteral("2");
    job.rows = QStringLiteral("1");
    job.xg = QStringLiteral("30");
    job.bleed = QStringLiteral("5");
    job.bleed_length = QStringLiteral("10");
    job.bleed_offset = QStringLiteral("3");
}

// The sheet's furniture without cut marks: the job colour bar, the outline,
// the division lines and the registration targets 10 pt out, the sheet
// lying on a 600 x 500 plate 100 pt in from its corner (so that all of it
// is on the page).
inline void sheet_furniture(imposition::SheetJob& job, const QString& bar_colour)
{
    job.job_color_picker = bar_colour;
    job.sheet_outline = true;
    job.sheet_centre = true;
    job.r_mark = true;
    job.r_offset = QStringLiteral("10");
    job.cut_marks = false;
    job.plate_index = 1;
    job.pl_x = 600;
    job.pl_y = 500;
    job.pl_o = 100;
}

// A job's folder in a private home, the scripted dialogs and the run-mode
// globals reset: what every imposition test starts from.
class JobFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.path() + QStringLiteral("/jobs");
        QDir().mkpath(folder);
        Module1::run_mode.clear();
        Module1::wait = false;
        Module1::view_imposed = false;
        Module1::files.clear();
    }
    void TearDown() override { Module1::files.clear(); }

    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }

    testsupport::TempHome home;
    dialogs::ScriptedDialogs dialogs;
    QString folder;
};

class ImposeTest : public JobFolderTest {
protected:
    void SetUp() override
    {
        JobFolderTest::SetUp();
        job.default_font = QStringLiteral("DejaVu Sans");
    }

    // Makes an input of the pages and runs the chosen writer on it.
    bool run_writer(const QString& name, const std::vector<PageSpec>& pages, int which = 0)
    {
        const QString in = path(name);
        EXPECT_TRUE(make_input(in, pages));
        return run_on(in, which);
    }
    bool run_on(const QString& in, int which = 0)
    {
        st.pdf_in = in;
        pdf::PdfEngine engine;
        imposition::UpsWriter w(job, st, host, engine);
        return which == 1 ? w.write_turn() : which == 2 ? w.write_tumble() : w.write_pdf();
    }

    imposition::UpsJob job;
    imposition::UpsLayout st;
    RecordingHost host;
};

}  // namespace imptest
