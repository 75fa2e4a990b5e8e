#pragma once

// A card page on a real PDF engine, a run context and a render context for
// one field row, and readers of the written file: the content operators
// (qpdf), the characters with their boxes (Poppler), the rendered picture.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "support/test_support.h"
#include "support/text_shows.h"
#include "variable_data/render/render_context.h"
#include "variable_data/run/run_context.h"

namespace effects_test {

inline const QString kFont = QStringLiteral("DejaVu Sans");

// One content operator with its operands.
struct Op {
    std::string op;
    std::vector<double> nums;   // numeric operands, in order
    std::vector<std::string> names;  // name operands ("/GS0")
};

// One character that Poppler sees, its box in points from the bottom left.
struct Glyph {
    QString text;
    double left, bottom, right, top;
    double cx() const { return (left + right) / 2; }
    double cy() const { return (bottom + top) / 2; }
};

class EffectsTest : public ::testing::Test {
protected:
    static constexpr double kPw = 595.28;
    static constexpr double kPh = 841.89;

    void SetUp() override;

    // Sets the one field row (padded to twelve cells) and makes it current.
    void row(const QStringList& cells);

    // Ends the document and writes it.
    void finish();

    // The content operators of the page (after finish).
    std::vector<Op> ops();
    // The runs of text of the page as a reader has them (after finish).
    std::vector<testsupport::TextShow> text_runs();
    // Operators named `name`, in order.
    std::vector<Op> ops_named(const std::string& name);
    // The characters on the page, in content order as Poppler reads them.
    std::vector<Glyph> glyphs();
    // The middle height (cy) of each character text on the page, from the
    // first glyph of that text in content order.
    std::map<QString, double> glyph_heights();
    QString text();
    QImage picture(double dpi = 72);
    // Colour at (x, y) points from the bottom left of a picture at dpi.
    QRgb at(const QImage& img, double x, double y, double dpi = 72);
    // The values of one key over every ExtGState of the page ("/ca", "/OP").
    std::vector<std::string> ext_gstate_values(const std::string& key);

    testsupport::TempHome home_;
    QString file_;
    pdf::PdfEngine pdf_;
    vd::RunContext run_;
    std::mt19937_64 seeded_{20261218};
    std::unique_ptr<vd::render::RenderContext> ctx_;
    int yields_ = 0;
};

// Whether a picture pixel is white paper.
inline bool paper(QRgb c) { return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245; }

}  // namespace effects_test
