#pragma once

// A production run in miniature: one PDF engine writing a file, one run
// context and one render context, a page open in the device CMYK colour
// space, and helpers that read the result back with qpdf and Poppler.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <random>
#include <vector>

#include "platform/pdf/pdf_engine.h"
#include "support/pdf_content.h"
#include "support/test_support.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"

namespace rendertest {

// The content stream of a page, decoded.
using testsupport::page_content;
// The raw text of every object of the file (after decoding streams), for
// checks of resources such as colour spaces, shadings and graphics states.
QString all_objects(const QString& file);

// A word or character that Poppler found on the page, in PDF points with y
// measured up from the bottom of the page.
struct TextBox {
    QString text;
    double left, bottom, right, top;
};
std::vector<TextBox> page_words(const QString& file, int page);
std::vector<TextBox> page_chars(const QString& file, int page);

// The numbers of every occurrence of an operator in a content stream: for
// "k" the four operands of each "c m y k k".
std::vector<std::vector<double>> operands(const QString& content, const QString& op, int count);

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A field row of twelve cells.
    static QStringList row(const QString& type, const QString& x, const QString& y, const QString& align,
                           const QString& angle, const QString& width, const QString& leading,
                           const QString& text, const QString& font, const QString& size,
                           const QString& colour);

    // Draws the rows one after another, as the run does, on the open page.
    void draw(const std::vector<QStringList>& rows);
    // Ends the document and returns its file.
    QString finish();

    testsupport::TempHome home;
    std::mt19937_64 seeded{12345};
    vd::RunContext run;
    std::unique_ptr<pdf::PdfEngine> engine = std::make_unique<pdf::PdfEngine>();
    std::unique_ptr<vd::render::RenderContext> ctx;
    std::unique_ptr<vd::render::TextRenderer> renderer;
    QString file;
    int documents = 0;

    void new_document();
};

}  // namespace rendertest
