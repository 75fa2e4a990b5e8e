/*
 * Puts one field row on a one-page PDF and reads the written file back in several ways. SetUp()
 * opens the page and ties the contexts to it, row() sets the field, the test calls a renderer, and
 * finish() closes the file. The readers open that file afresh on each call, so they belong after
 * finish(): qpdf gives operators and resources, Poppler the characters and their boxes.
 */
#include "effects_fixture.h"

#include "support/pdf_content.h"

#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace effects_test {

void EffectsTest::SetUp()
{
    file_ = home_.file(QStringLiteral("card.pdf"));
    ASSERT_TRUE(pdf_.CreateNewPDF(file_));
    ASSERT_GE(pdf_.Append(), 0);
    pdf_.SetPageWidth(kPw);
    pdf_.SetPageHeight(kPh);
    // The generator has a fixed seed, so random colours and places repeat from run to run.
    run_.randomizer = &seeded_;
    // Two different numbers, so that a test can tell which of them was printed.
    run_.cv = 3;
    run_.page_no = 7;
    ctx_ = std::make_unique<vd::render::RenderContext>(run_);
    ctx_->pdf = &pdf_;
    ctx_->pw = kPw;
    ctx_->ph = kPh;
    ctx_->pref_unit = QStringLiteral("pt");
    ctx_->yield_hook = [this] { ++yields_; };
}

void EffectsTest::row(const QStringList& cells)
{
    QStringList r = cells;
    while (r.size() < 12) r.append(QString());
    // Replaces any earlier row, so index 0 is right for every call.
    ctx_->m_var = {r};
    run_.cr = 0;
}

void EffectsTest::finish()
{
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_TRUE(pdf_.CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file_, &report)) << report.toStdString();
}

namespace {

// Operands precede their operator in a content stream, so they gather in cur_ until the operator
// completes the entry: "0 1 1 0 k" becomes one Op with four numbers. Strings and arrays are passed
// over.
class Collect : public QPDFObjectHandle::ParserCallbacks {
public:
    explicit Collect(std::vector<Op>& out) : out_(out) {}
    void handleObject(QPDFObjectHandle obj) override
    {
        if (obj.isOperator()) {
            cur_.op = obj.getOperatorValue();
            out_.push_back(cur_);
            cur_ = Op{};
        } else if (obj.isNumber()) {
            cur_.nums.push_back(obj.getNumericValue());
        } else if (obj.isName()) {
            cur_.names.push_back(obj.getName());
        }
    }
    void handleEOF() override {}

private:
    std::vector<Op>& out_;
    Op cur_;
};

}  // namespace

std::vector<Op> EffectsTest::ops()
{
    std::vector<Op> out;
    QPDF q;
    q.processFile(file_.toStdString().c_str());
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    Collect c(out);
    pages.at(0).parseContents(&c);
    return out;
}

std::vector<testsupport::TextShow> EffectsTest::text_runs()
{
    return testsupport::text_shows(testsupport::page_content(file_, 1));
}

std::vector<Op> EffectsTest::ops_named(const std::string& name)
{
    std::vector<Op> out;
    for (const Op& o : ops())
        if (o.op == name) out.push_back(o);
    return out;
}

std::vector<Glyph> EffectsTest::glyphs()
{
    std::vector<Glyph> out;
    auto doc = Poppler::Document::load(file_);
    if (!doc) return out;
    auto page = doc->page(0);
    const double h = page->pageSizeF().height();
    for (const auto& box : page->textList()) {
        const QString t = box->text();
        for (int i = 0; i < t.size(); ++i) {
            // Poppler measures down from the top of the page; subtracting from the height turns
            // the box to the bottom-left origin used by the tests.
            const QRectF r = box->charBoundingBox(i);
            out.push_back({t.mid(i, 1), r.left(), h - r.bottom(), r.right(), h - r.top()});
        }
    }
    return out;
}

std::map<QString, double> EffectsTest::glyph_heights()
{
    std::map<QString, double> y;
    // emplace leaves an existing key alone, which keeps the first glyph.
    for (const Glyph& g : glyphs()) y.emplace(g.text, g.cy());
    return y;
}

QString EffectsTest::text()
{
    return testsupport::page_text(file_, 1);
}

QImage EffectsTest::picture(double dpi)
{
    return testsupport::render_page(file_, 1, dpi);
}

QRgb EffectsTest::at(const QImage& img, double x, double y, double dpi)
{
    const int px = static_cast<int>(x * dpi / 72.0);
    // Image rows run downwards: at 72 dpi and 842 rows, y = 500 is row 842 - 1 - 500 = 341.
    const int py = img.height() - 1 - static_cast<int>(y * dpi / 72.0);
    return img.pixel(std::clamp(px, 0, img.width() - 1), std::clamp(py, 0, img.height() - 1));
}

std::vector<std::string> EffectsTest::ext_gstate_values(const std::string& key)
{
    std::vector<std::string> out;
    QPDF q;
    q.processFile(file_.toStdString().c_str());
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    QPDFObjectHandle res = pages.at(0).getAttribute("/Resources", false);
    if (!res.isDictionary()) return out;
    QPDFObjectHandle gs = res.getKey("/ExtGState");
    if (!gs.isDictionary()) return out;
    for (const auto& k : gs.getKeys()) {
        QPDFObjectHandle v = gs.getKey(k).getKey(key);
        // A state without the key adds an empty string, so the size of the result is the number of
        // states.
        out.push_back(v.isNull() ? std::string() : v.unparse());
    }
    return out;
}

}  // namespace effects_test
