/*
 * Draws rows through a renderer into a one-page PDF and offers two views of the result: the pixels
 * of the rendered page and the operators and resources stored in the file. SetUp() opens the
 * document, draw() runs the renderer for each row, and finish() closes, checks and renders the
 * file. The functions that open the file by name need it closed, so they belong after finish().
 * The pixel functions take page points with y going up.
 */
#include "shapes_fixture.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <QRegularExpression>

namespace shapetest {

namespace {

// The caller supplies the QPDF because the returned handle still refers to it and must not outlive
// it.
QPDFObjectHandle page_resources(QPDF& q, const QString& file)
{
    q.processFile(file.toStdString().c_str());
    auto pages = QPDFPageDocumentHelper(q).getAllPages();
    if (pages.empty())
        return QPDFObjectHandle::newNull();
    return pages[0].getObjectHandle().getKey("/Resources");
}

// A missing key gives an empty string, which a test can tell from an explicit "false" or "0".
QString text_of(QPDFObjectHandle o)
{
    if (o.isNull())
        return {};
    return QString::fromStdString(o.unparseResolved());
}

}  // namespace

// Collects numbers until another token comes, and clears them after it, so an operator sees just
// its own operands. In "6 w 1 0 0 0 k", asking for k with count 4 gives {1, 0, 0, 0}. An operator
// with fewer numbers than count is passed over.
std::vector<std::vector<double>> operands(const QString& content, const QString& op, int count)
{
    std::vector<std::vector<double>> out;
    std::vector<double> stack;
    const QStringList tokens = content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& t : tokens) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok) {
            stack.push_back(v);
            continue;
        }
        if (t == op && int(stack.size()) >= count)
            out.emplace_back(stack.end() - count, stack.end());
        stack.clear();
    }
    return out;
}

// Compares whole tokens and respects case, so "S" does not count "s" or "SCN".
int op_count(const QString& content, const QString& op)
{
    const QStringList tokens = content.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return int(tokens.count(op));
}

std::vector<GState> page_gstates(const QString& file)
{
    QPDF q;
    std::vector<GState> out;
    QPDFObjectHandle res = page_resources(q, file);
    if (!res.isDictionary() || !res.hasKey("/ExtGState"))
        return out;
    QPDFObjectHandle gs = res.getKey("/ExtGState");
    for (const auto& key : gs.getKeys()) {
        QPDFObjectHandle d = gs.getKey(key);
        GState g;
        // Without the key, the opacity keeps the default value of GState.
        if (d.hasKey("/ca"))
            g.ca = d.getKey("/ca").getNumericValue();
        if (d.hasKey("/CA"))
            g.CA = d.getKey("/CA").getNumericValue();
        g.op = text_of(d.getKey("/op"));
        g.OP = text_of(d.getKey("/OP"));
        g.OPM = text_of(d.getKey("/OPM"));
        out.push_back(g);
    }
    return out;
}

QStringList page_colourants(const QString& file)
{
    QPDF q;
    QStringList out;
    QPDFObjectHandle res = page_resources(q, file);
    if (!res.isDictionary() || !res.hasKey("/ColorSpace"))
        return out;
    QPDFObjectHandle cs = res.getKey("/ColorSpace");
    for (const auto& key : cs.getKeys()) {
        QPDFObjectHandle a = cs.getKey(key);
        if (!a.isArray() || a.getArrayNItems() < 2)
            continue;
        const std::string family = a.getArrayItem(0).getName();
        if (family == "/Separation") {
            // getName() includes the leading slash, which mid(1) removes.
            out << QString::fromStdString(a.getArrayItem(1).getName()).mid(1);
        } else if (family == "/DeviceN") {
            QPDFObjectHandle names = a.getArrayItem(1);
            for (int i = 0; i < names.getArrayNItems(); ++i)
                out << QString::fromStdString(names.getArrayItem(i).getName()).mid(1);
        }
    }
    return out;
}

QStringList row(const QString& type, const QString& x, const QString& y, const QString& align,
                const QString& angle, const QString& width, const QString& height,
                const QString& text, const QString& font, const QString& size,
                const QString& colour)
{
    // The order of the cells is what the renderers rely on; a twelfth, empty cell closes the row.
    return {type, x, y, align, angle, width, height, text, font, size, colour, QString()};
}

// Writes name@value pairs joined by "%". The linear and radial flags are opposites, and ang_rad
// carries the angle for a linear gradient or the radius factor for a radial one.
QString gradient(bool linear, const QString& ang_rad, const QString& stops, const QString& stroke,
                 const QString& fill_opacity, const QString& over_print)
{
    return QStringLiteral("linear@") + (linear ? u'1' : u'0') + QStringLiteral("%radial@") +
           (linear ? u'0' : u'1') + QStringLiteral("%ang_menu@0%ang_rad@") + ang_rad +
           QStringLiteral("%gradient_box@") + stops + QStringLiteral("%text_col@Gradient%stroke_col@") +
           stroke + QStringLiteral("%stroke_width@.25%fill_opacity@") + fill_opacity +
           QStringLiteral("%stroke_opacity@100%over_print@") + over_print;
}

// May be called again within a test to start a fresh document and context. The engine and run are
// kept, so fonts, error lines or record data set earlier carry over.
void ShapesTest::SetUp()
{
    run.randomizer = &seeded;
    ctx = std::make_unique<vd::render::RenderContext>(run);
    ctx->pdf = engine.get();
    ctx->pref_unit = QStringLiteral("pt");
    file = home.file(QStringLiteral("out.pdf"));
    ASSERT_TRUE(engine->CreateNewPDF(file));
    ASSERT_GE(engine->Append(), 1);
    engine->SetPageWidth(kPage);
    engine->SetPageHeight(kPage);
    engine->SetColorSpace(1);
    ctx->pw = kPage;
    ctx->ph = kPage;
}

void ShapesTest::draw(void (*renderer)(vd::render::RenderContext&), const std::vector<QStringList>& rows)
{
    ctx->m_var = rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The renderer finds its row through run.cr, so this must be set before the call.
        run.cr = std::int64_t(i);
        renderer(*ctx);
    }
}

QImage ShapesTest::finish()
{
    EXPECT_TRUE(engine->CloseFile());
    QString report;
    EXPECT_TRUE(testsupport::qpdf_check(file, &report)) << report.toStdString();
    // At 72 dpi one pixel is one point, which lets at() use page coordinates directly.
    QImage img = testsupport::render_page(file, 1, 72.0);
    EXPECT_EQ(img.width(), int(kPage));
    return img;
}

QColor at(const QImage& img, double x, double y)
{
    const int px = int(x);
    // Image rows count down from the top, so y is flipped. A y of 0 falls one row below the image
    // and reads as white, like other points off the page.
    const int py = int(kPage - y);
    if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
        return QColor(Qt::white);
    return img.pixelColor(px, py);
}

int grey(const QImage& img, double x, double y)
{
    const QColor c = at(img, x, y);
    return (c.red() + c.green() + c.blue()) / 3;
}

bool dark(const QImage& img, double x, double y)
{
    // Full black renders as a grey of about 32, so 60 leaves some room. Greys from 60 to 245 are
    // neither dark nor white, so one being false does not make the other true.
    return grey(img, x, y) < 60;
}

bool white(const QImage& img, double x, double y)
{
    return grey(img, x, y) > 245;
}

}  // namespace shapetest
