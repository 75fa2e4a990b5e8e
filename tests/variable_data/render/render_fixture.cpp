/*
 * Drives the text renderer against a real PDF and reads the result back for the tests. SetUp()
 * builds the context and renderer and opens a first document; draw() feeds rows to the renderer;
 * finish() closes the file and returns its path. The reading helpers take that path, so they
 * belong after finish(). Text positions come from Poppler, objects from qpdf.
 */
#include "render_fixture.h"

#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace rendertest {

QString all_objects(const QString& file)
{
    QPDF q;
    q.processFile(file.toStdString().c_str());
    QString out;
    for (auto& o : q.getAllObjects()) {
        if (o.isStream()) {
            out += QString::fromStdString(o.getDict().unparse());
            // Undoes general-purpose compression so that operators can be searched as text; a
            // stream whose filters cannot be undone at this level makes qpdf throw.
            auto data = o.getStreamData(qpdf_dl_generalized);
            // Latin-1 maps each byte to one character, so binary data keeps its length.
            out += QString::fromLatin1(reinterpret_cast<const char*>(data->getBuffer()),
                                       static_cast<qsizetype>(data->getSize()));
        } else {
            out += QString::fromStdString(o.unparse());
        }
        out += QLatin1Char('\n');
    }
    return out;
}

// Returns an empty list if the file does not load or the page is missing. Pages count from 1 here
// but from 0 in Poppler, hence page - 1.
static std::vector<TextBox> boxes(const QString& file, int page, bool chars)
{
    std::vector<TextBox> out;
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(file));
    if (!doc) return out;
    std::unique_ptr<Poppler::Page> p(doc->page(page - 1));
    if (!p) return out;
    const double h = p->pageSizeF().height();
    for (auto& box : p->textList()) {
        if (!chars) {
            const QRectF r = box->boundingBox();
            // Poppler measures y down from the top, the tests up from the bottom. On a page 800
            // high, a box whose lower edge is at 300 gets bottom 500.
            out.push_back({box->text(), r.left(), h - r.bottom(), r.right(), h - r.top()});
            continue;
        }
        const QString t = box->text();
        for (int i = 0; i < t.size(); ++i) {
            const QRectF r = box->charBoundingBox(i);
            out.push_back({t.mid(i, 1), r.left(), h - r.bottom(), r.right(), h - r.top()});
        }
    }
    return out;
}

std::vector<TextBox> page_words(const QString& file, int page) { return boxes(file, page, false); }
std::vector<TextBox> page_chars(const QString& file, int page) { return boxes(file, page, true); }

// Finds each place where count numbers stand directly before op: "0.25 w" with count 1 gives
// {0.25}. Longer operand lists also match, yielding just their last count numbers.
std::vector<std::vector<double>> operands(const QString& content, const QString& op, int count)
{
    QString num = QStringLiteral("(-?\\d*\\.?\\d+)");
    QString pattern;
    for (int i = 0; i < count; ++i) pattern += num + QStringLiteral("\\s+");
    // The lookahead keeps an operator from matching the start of a longer one, such as W in W*.
    // The lookbehind below stops a match from beginning inside a number or name.
    pattern += QRegularExpression::escape(op) + QStringLiteral("(?![A-Za-z*])");
    const QRegularExpression re(QStringLiteral("(?<![\\w.])") + pattern);
    std::vector<std::vector<double>> out;
    auto it = re.globalMatch(content);
    while (it.hasNext()) {
        const auto m = it.next();
        std::vector<double> v;
        for (int i = 1; i <= count; ++i) v.push_back(m.captured(i).toDouble());
        out.push_back(v);
    }
    return out;
}

// The counter gives each document its own file name. A page must be appended before its size is
// read, and ctx must already exist to receive it.
void RenderTest::new_document()
{
    file = home.file(QStringLiteral("out%1.pdf").arg(++documents));
    ASSERT_TRUE(engine->CreateNewPDF(file));
    ASSERT_GE(engine->Append(), 1);
    engine->SetColorSpace(1);
    ctx->pw = engine->GetPageWidth();
    ctx->ph = engine->GetPageHeight();
}

// Order matters: the renderer is built on ctx, and new_document() writes the page size into ctx,
// so it comes last.
void RenderTest::SetUp()
{
    run.randomizer = &seeded;
    run.cv = 1;
    ctx = std::make_unique<vd::render::RenderContext>(run);
    ctx->pdf = engine.get();
    ctx->pref_unit = QStringLiteral("pt");
    renderer = std::make_unique<vd::render::TextRenderer>(*ctx);
    new_document();
}

QStringList RenderTest::row(const QString& type, const QString& x, const QString& y, const QString& align,
                            const QString& angle, const QString& width, const QString& leading,
                            const QString& text, const QString& font, const QString& size,
                            const QString& colour)
{
    return {type, x, y, align, angle, width, leading, text, font, size, colour, QString()};
}

// Replaces the whole table, then moves run.cr from row to row, since the write methods take no
// arguments. The H_ prefix is dropped for choosing the method only; the stored row keeps it. Types
// not named here, such as Text Kern and Text Fit, go to write_var_text().
void RenderTest::draw(const std::vector<QStringList>& rows)
{
    ctx->m_var = rows;
    for (size_t i = 0; i < rows.size(); ++i) {
        run.cr = static_cast<std::int64_t>(i);
        QString type = rows[i][0];
        if (type.startsWith(QLatin1String("H_"), Qt::CaseInsensitive)) type = type.mid(2);
        if (type.compare(QLatin1String("Text Circle"), Qt::CaseInsensitive) == 0)
            renderer->write_var_ctext();
        else if (type.compare(QLatin1String("Variable"), Qt::CaseInsensitive) == 0)
            renderer->write_var_variable();
        else
            renderer->write_var_text();
    }
}

// The file must be closed before qpdf can check it. Failures are recorded without stopping, so the
// path is returned either way.
QString RenderTest::finish()
{
    EXPECT_TRUE(engine->CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    return file;
}

}  // namespace rendertest
