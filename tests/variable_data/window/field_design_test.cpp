// A design built only through the field editor's and "+"'s handlers: it
// saves and loads as the same design, and a production run draws its fill,
// stroke, opacity and font.

#include "field_fixture.h"

#include "variable_data/run/run_fixture.h"

#include <poppler-qt6.h>

namespace {

class FieldDesign : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        Module1::fonts = {"DejaVu Sans", "DejaVu Serif"};
        Module1::font_types = {"Normal", "Bold", "Italic", "BoldItalic"};
        Module1::default_font = "DejaVu Sans";
        window.reset(variable_data::create());
    }

    // Counts the pixels of the picture that pass a test.
    static int count(const QImage& img, const std::function<bool(QColor)>& test) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (test(img.pixelColor(x, y))) ++n;
        return n;
    }
};

TEST_F(FieldDesign, BuiltThroughTheHandlersSavesLoadsAndPrints) {
    variable_data& w = *window;
    // A red rectangle at half opacity with a thick blue outline.
    add(w, "Rectangle");
    QLineEdit* e = open_editor(w);
    ASSERT_NE(e, nullptr);
    type(e, "5");
    commit(e);
    type_cell(w, 0, 2, "5");
    type_cell(w, 0, 5, "20");
    type_cell(w, 0, 6, "12");
    w.text_color_picker()->set_color("Red");
    w.stroke_color_picker()->set_color("Blue");
    w.stroke_width()->setText("2");
    w.fill_opacity()->setText("50");
    // A green bold serif text.
    add(w, "Text");
    e = open_editor(w);
    type(e, "30");
    commit(e);
    type_cell(w, 1, 2, "20");
    type_cell(w, 1, 7, "HELLO");
    type_cell(w, 1, 9, "14");
    w.font_name()->setCurrentIndex(1);
    w.font_type()->setCurrentIndex(1);
    w.text_color_picker()->set_color("Green");

    EXPECT_EQ(row_cells(w, 0), (QStringList{"Rectangle", "5", "5", "LB", "0", "20", "12", "", "DejaVu Sans*Normal",
                                            "10,0", "0 1 1 0,1 1 0 0,2,50,100,0", ""}));
    EXPECT_EQ(row_cells(w, 1), (QStringList{"Text", "30", "20", "LT", "0", "", "", "HELLO", "DejaVu Serif*Bold", "14",
                                            "1 0 1 0,None,.25,100,100,0", ""}));

    // Saved and loaded, the design is the same.
    const QString saved = save(w);
    std::unique_ptr<variable_data> back(variable_data::create());
    load(*back, path("job.txt"));
    ASSERT_EQ(back->variable_box()->rowCount(), 2);
    EXPECT_EQ(row_cells(*back, 0), row_cells(w, 0));
    EXPECT_EQ(row_cells(*back, 1), row_cells(w, 1));
    const auto table = [](const QString& file) {
        const qsizetype from = file.indexOf("variable_box~"), to = file.indexOf("|num_start~");
        return file.mid(from, to - from);
    };
    EXPECT_EQ(table(save(*back, "again.txt")), table(saved));

    // The production run draws it.
    const QString folder = home.path() + "/job";
    QDir().mkpath(folder);
    const QString tpl = folder + "/card.pdf";
    ASSERT_TRUE(runtest::make_template(tpl, {QSizeF(50 * runtest::kMm, 30 * runtest::kMm)}));
    Module1::files = {tpl};
    back->do_action();
    ASSERT_TRUE(back->wait_for_run(60000));
    back->thread_timer_Action();
    EXPECT_EQ(dialogs->messages().value(0), "card_variable.pdf created.");
    const QString out = folder + "/card_variable.pdf";
    const QImage img = testsupport::render_page(out, 1, 144);
    ASSERT_FALSE(img.isNull());
    // Half-opaque red over white is pink, not red; the inks render through
    // Poppler's CMYK conversion (blue 1 1 0 0 as a dark violet blue).
    const int pink = count(img, [](QColor c) { return c.red() > 220 && c.green() > 110 && c.green() < 170 && c.blue() > 110 && c.blue() < 170; });
    const int red = count(img, [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; });
    const int blue = count(img, [](QColor c) { return c.blue() > 120 && c.red() < 80 && c.green() < 80; });
    const int green = count(img, [](QColor c) { return c.green() > 130 && c.red() < 60 && c.blue() < 120; });
    EXPECT_GT(pink, 500);
    EXPECT_EQ(red, 0);
    EXPECT_GT(blue, 200);
    EXPECT_GT(green, 20);
    EXPECT_TRUE(testsupport::page_text(out, 1).contains("HELLO"));
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(out));
    ASSERT_TRUE(doc);
    QStringList fonts;
    for (const Poppler::FontInfo& f : doc->fonts()) fonts << f.name();
    EXPECT_TRUE(fonts.join(' ').contains("DejaVuSerif-Bold")) << fonts.join(' ').toStdString();
}

}  // namespace
