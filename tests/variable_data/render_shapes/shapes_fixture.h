#pragma once

// One page of a production run in miniature for the shape renderers: a PDF
// engine writing a file, a run context and a render context with a 400 x 400
// point page open in device CMYK, the preferred unit "pt", and helpers that
// read the result back with qpdf (content stream, graphics states, colour
// spaces) and Poppler (pixels at 72 dpi: one pixel per point).

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>
#include <random>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "support/pdf_content.h"
#include "support/test_support.h"
#include "variable_data/render/render_context.h"

namespace shapetest {

inline constexpr double kPage = 400;

// The decoded content stream of a page (page 1 unless told).
using testsupport::page_content;
// Every operand group of an operator in a content stream ("k" gives the
// four numbers before each "k").
std::vector<std::vector<double>> operands(const QString& content, const QString& op, int count);
// How often an operator occurs in a content stream.
int op_count(const QString& content, const QString& op);

// The entries of the page's /ExtGState resources, each as key -> value text.
struct GState {
    double ca = -1, CA = -1;   // -1: not present
    QString op, OP, OPM;       // "" when not present
};
std::vector<GState> page_gstates(const QString& file);
// The names of the Separation and DeviceN colourants used on page 1.
QStringList page_colourants(const QString& file);

// A field row of twelve cells.
QStringList row(const QString& type, const QString& x, const QString& y, const QString& align,
                const QString& angle, const QString& width, const QString& height,
                const QString& text, const QString& font, const QString& size,
                const QString& colour);

// A gradient fill as the field editor writes it.
QString gradient(bool linear, const QString& ang_rad, const QString& stops,
                 const QString& stroke = QStringLiteral("None"),
                 const QString& fill_opacity = QStringLiteral("100"),
                 const QString& over_print = QStringLiteral("0"));

// The pixel under the page point (x, y), y measured up from the bottom.
QColor at(const QImage& img, double x, double y);
bool dark(const QImage& img, double x, double y);   // near black
bool white(const QImage& img, double x, double y);  // paper
int grey(const QImage& img, double x, double y);    // 0 black .. 255 white

class ShapesTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Draws the rows one after another on the open page with the renderer.
    void draw(void (*renderer)(vd::render::RenderContext&), const std::vector<QStringList>& rows);
    // Ends the document, checks it with qpdf and renders page 1.
    QImage finish();

    testsupport::TempHome home;
    std::mt19937_64 seeded{4242};
    vd::RunContext run;
    std::unique_ptr<pdf::PdfEngine> engine = std::make_unique<pdf::PdfEngine>();
    std::unique_ptr<vd::render::RenderContext> ctx;
    QString file;
};

}  // namespace shapetest
