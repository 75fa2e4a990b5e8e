#pragma once

// A private folder of fixture PDFs, a PDF engine, and hooks that record what
// a tool job shows: the base of the PDF tool tests.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>

#include "pdf_tools/tool_job.h"
#include "platform/pdf/pdf_engine.h"
#include "support/fixture_pdfs.h"
#include "support/qstring_print.h"
#include "support/test_support.h"

namespace pdftools_test {

using testsupport::Box;
using testsupport::FixturePage;

// The colours of solid pages (RGB fractions) and how they render.
inline const std::array<double, 3> kMagenta{1, 0, 1};
inline const std::array<double, 3> kCyan{0, 1, 1};
inline const std::array<double, 3> kOrange{1, 0.5, 0};

inline bool near_colour(QRgb p, const std::array<double, 3>& c, int tolerance = 40) {
    return std::abs(qRed(p) - int(c[0] * 255)) <= tolerance && std::abs(qGreen(p) - int(c[1] * 255)) <= tolerance &&
           std::abs(qBlue(p) - int(c[2] * 255)) <= tolerance;
}

// The colour at (x, y) in points, y up from the bottom, of a 72-dpi picture.
inline QRgb pixel(const QImage& img, double x, double y) {
    const int col = static_cast<int>(x), row = img.height() - 1 - static_cast<int>(y);
    if (col < 0 || row < 0 || col >= img.width() || row >= img.height()) return qRgb(0, 0, 0);
    return img.pixel(col, row);
}

// Whether a box (x, y, w, h in points) of the picture holds the colour just
// inside its corners and not just outside them (where the page goes on).
inline ::testing::AssertionResult box_of(const QImage& img, const std::array<double, 3>& c, double x, double y,
                                         double w, double h) {
    const double in = 3, out = 3;
    const std::pair<double, double> inside[] = {{x + in, y + in}, {x + w - in, y + in}, {x + in, y + h - in},
                                                {x + w - in, y + h - in}, {x + w / 2, y + h / 2}};
    for (auto [px, py] : inside)
        if (!near_colour(pixel(img, px, py), c))
            return ::testing::AssertionFailure() << "not the colour at (" << px << ", " << py << ")";
    const std::pair<double, double> outside[] = {{x - out, y + h / 2}, {x + w + out, y + h / 2},
                                                 {x + w / 2, y - out}, {x + w / 2, y + h + out}};
    for (auto [px, py] : outside) {
        if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
        if (near_colour(pixel(img, px, py), c))
            return ::testing::AssertionFailure() << "the colour reaches (" << px << ", " << py << ")";
    }
    return ::testing::AssertionSuccess();
}

// The broken inputs an operator meets, each under the name it is written as.
inline const std::pair<const char*, testsupport::Broken> kBrokenInputs[] = {
    {"truncated.pdf", testsupport::Broken::Truncated},  {"letter.pdf", testsupport::Broken::NotPdf},
    {"locked.pdf", testsupport::Broken::UserPassword},  {"empty.pdf", testsupport::Broken::NoPages},
    {"looping.pdf", testsupport::Broken::LoopingTree},  {"damaged.pdf", testsupport::Broken::DamagedTree},
};

class ToolTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    QString numbered(const QString& name, const QString& prefix, int n, double w = 200, double h = 300) {
        const QString p = path(name);
        EXPECT_TRUE(testsupport::make_numbered_pdf(p, prefix, n, w, h));
        return p;
    }
    QString fixture(const QString& name, const std::vector<FixturePage>& pages) {
        const QString p = path(name);
        EXPECT_TRUE(testsupport::make_fixture_pdf(p, pages));
        return p;
    }
    // A one-page PDF of one colour.
    QString solid(const QString& name, double w, double h, const std::array<double, 3>& c,
                  std::optional<int> rotate = {}) {
        FixturePage p;
        p.media = {0, 0, w, h};
        p.fill = c;
        p.rotate = rotate;
        return fixture(name, {p});
    }
    QString broken(const QString& name, testsupport::Broken kind) {
        const QString p = path(name);
        EXPECT_TRUE(testsupport::make_broken_pdf(p, kind));
        return p;
    }

    // Hooks that record captions, marks, progress and questions, and answer
    // the questions from `answers` ("No" when none is left).
    pdf_tools::JobHooks hooks() {
        pdf_tools::JobHooks h;
        h.caption = [this](const QString& c) { captions << c; };
        h.show_progress = [this](int64_t m) { maxima << m; };
        h.progress = [this](int64_t v) { steps << v; };
        h.mark_row = [this](int r) { marks << r; };
        h.confirm = [this](const QString& q) {
            questions << q;
            if (answers.empty()) return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
        h.yield = [this] { ++yields; };
        return h;
    }

    // What a finished job leaves on the engine: no document, no current file.
    void expect_engine_clear() {
        EXPECT_FALSE(engine.HasDocument());
        EXPECT_EQ(engine.GetInPageCount(), 0);
    }

    QTemporaryDir dir;
    pdf::PdfEngine engine;
    QStringList captions;
    QList<int64_t> maxima;
    QList<int64_t> steps;
    QList<int> marks;
    QStringList questions;
    std::deque<bool> answers;
    int yields = 0;
};

}  // namespace pdftools_test
