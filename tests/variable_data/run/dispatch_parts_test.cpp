// A field dispatch made from a run's parts (render context, text renderer,
// settings, placed pages, clip count) rather than from a production run: it
// draws through that context's PDF object, counts the clips of that count,
// and reports types it lacks to that context's run.

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/pdf/pdf_engine.h"
#include "support/pdf_content.h"
#include "support/test_support.h"
#include "variable_data/render/pdf_field.h"
#include "variable_data/render/render_context.h"
#include "variable_data/render/text_renderer.h"
#include "variable_data/run/field_dispatch.h"
#include "variable_data/run/run_settings.h"

namespace {

QStringList cells(std::initializer_list<QString> list)
{
    QStringList r(list);
    while (r.size() < 12) r.append(QString());
    return r;
}

}  // namespace

TEST(DispatchParts, DrawsThroughTheGivenContextAndCountsItsClips)
{
    testsupport::TempHome home;
    const QString out = home.file(QStringLiteral("parts.pdf"));
    vd::RunContext rc;
    rc.cv = 1;
    vd::render::RenderContext ctx(rc);
    pdf::PdfEngine engine;
    ctx.pdf = &engine;
    ctx.pref_unit = QStringLiteral("pt");
    ASSERT_TRUE(engine.CreateNewPDF(out));
    engine.Append();
    engine.SetPageWidth(200);
    engine.SetPageHeight(100);
    engine.SetColorSpace(1);
    ctx.pw = 200;
    ctx.ph = 100;
    ctx.m_var = {cells({"Text", "20", "40", "L", "0", "", "", "PARTS", "DejaVu Sans", "12", "0 0 0 1,None,0,100,100,0"}),
                 cells({"Start Clip"}), cells({"End Clip"}), cells({"End Clip"})};
    vd::render::TextRenderer text(ctx);
    vd::run::RunSettings settings;
    vd::render::PdfFunctionPages placed;
    int clips = 0;
    vd::run::FieldDispatch dispatch(vd::run::DispatchParts{ctx, text, settings, placed, clips});

    rc.cr = 0;
    dispatch.draw(QStringLiteral("TEXT"), false);
    rc.cr = 1;
    dispatch.draw(QStringLiteral("Start Clip"), false);
    EXPECT_EQ(clips, 1);
    rc.cr = 2;
    dispatch.draw(QStringLiteral("End Clip"), false);
    rc.cr = 3;
    dispatch.draw(QStringLiteral("End Clip"), false);  // no clip left: passed over
    EXPECT_EQ(clips, 0);
    dispatch.draw(QStringLiteral("No Such Type"), false);
    EXPECT_TRUE(rc.error_lines.isEmpty());
    ASSERT_TRUE(engine.CloseFile());

    ASSERT_TRUE(testsupport::qpdf_check(out));
    EXPECT_TRUE(testsupport::page_text(out, 1).contains(QStringLiteral("PARTS")));
    const QString content = testsupport::page_content(out, 1);
    const auto ops = [&](const char* op) {
        return content.count(QRegularExpression(QStringLiteral("(^|\\s)%1(?=\\s|$)").arg(QLatin1String(op))));
    };
    EXPECT_GE(ops("q"), 1);
    EXPECT_EQ(ops("q"), ops("Q"));
}
