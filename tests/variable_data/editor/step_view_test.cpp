// The headings and editors "++" shows for the row it copies from: the click's
// headings, with the popups and heading count where the step copy differs.

#include "variable_data/editor/field_types.h"

#include <gtest/gtest.h>

#include "support/qstring_print.h"

using namespace vd::editor;

namespace {

// Ties the step view to the click view instead of repeating every heading, so a heading changed
// for the click has to reach "++" as well. OPA is left out of the loop because its lists differ in
// length: eleven for a click, twelve here.
TEST(StepView, HeadingsAreTheClicksExceptOpaWhichKeepsItsIf)
{
    for (const char* type : {"Next Page", "Add Pages", "Variable", "Text", "Text Kern", "Text Fit", "Text Circle",
                             "Text Vertical", "Text Split", "Text Swing", "Text Random", "Text Para", "Text Transform",
                             "Text Repeat", "Text Fill", "Text Clip", "Start Clip", "Set Clip", "End Clip", "Clip",
                             "Image", "PDF", "PDF Function", "QR Code", "Data Matrix", "Line", "Rectangle", "Tick",
                             "Circle", "VERTEX", "Code 128", "EAN 13", "UPC A", "Code 39", "Code i25", "PDF 417",
                             "Q_Paper"}) {
        SCOPED_TRACE(type);
        // Has to come before the next line, which dereferences both views; a type that lost its
        // row ends the test here.
        ASSERT_TRUE(step_view(type, "mm"));
        // Compared in inches, so the unit labels inside the headings are checked along with the
        // words.
        EXPECT_EQ(step_view(type, "in")->headings, click_view(type, "in")->headings);
    }
    EXPECT_EQ(step_view("OPA", "mm")->headings,
              (QStringList{"Type", "Side", "Top", " ", " ", "Dia", "White", "Text", "Font", "Size", "Outline", "If"}));
    // The click's wording; "+" writes "Ang,Ver" in this column.
    EXPECT_EQ(step_view("Text Swing", "mm")->headings.at(6), "Ang.Var");
    EXPECT_EQ(step_view("Text Split", "in")->headings.at(1), "Bleed (in)");
    // Unlike OPA, the clip controls keep the click's eleven headings, so callers cannot count on a
    // twelfth "If" in every view.
    EXPECT_EQ(step_view("Start Clip", "mm")->headings,
              (QStringList{"Type", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "}));
    EXPECT_EQ(step_view("Variable", "mm")->headings,
              (QStringList{"Type", "Variable", " ", " ", " ", " ", " ", "Value", "Font", "Size", "Color", "If"}));
    // Types with no row: the headings stay as they are.
    for (const char* type : {"L MARK", "TOYO", "Start Text Clip", "Banner", ""}) EXPECT_FALSE(step_view(type, "mm")) << type;
}

TEST(StepView, PopupsLabelAndExamples)
{
    // Text Circle, Text Split and Text Random are the rows to watch: their popups differ from
    // those of a click, so the step view cannot simply pass the click's popup on. Text Split, for
    // one, has no popup after a click but a horizontal one here.
    const struct {
        const char* type;
        AlignPopup popup;
        bool label40;
        Example example;
    } cases[] = {
        {"Next Page", AlignPopup::None, false, Example::Keep},
        {"Variable", AlignPopup::None, false, Example::Keep},
        {"Text", AlignPopup::Vertical, false, Example::Keep},
        {"text kern", AlignPopup::Horizontal, false, Example::Keep},
        {"Text Fit", AlignPopup::None, false, Example::Keep},
        {"Text Circle", AlignPopup::Horizontal, false, Example::Keep},
        {"Text Vertical", AlignPopup::Vertical, false, Example::Keep},
        {"Text Split", AlignPopup::Horizontal, false, Example::Keep},
        {"Text Swing", AlignPopup::Horizontal, false, Example::Keep},
        {"Text Random", AlignPopup::Both, false, Example::Keep},
        {"Text Transform", AlignPopup::None, false, Example::Keep},
        {"Clip", AlignPopup::Vertical, false, Example::Keep},
        {"Image", AlignPopup::Vertical, false, Example::Image},
        {"PDF", AlignPopup::Vertical, false, Example::Pdf},
        {"QR Code", AlignPopup::Vertical, true, Example::Keep},
        {"PDF 417", AlignPopup::Vertical, true, Example::Keep},
        {"VERTEX", AlignPopup::None, false, Example::Keep},
        {"OPA", AlignPopup::None, false, Example::Keep},
        {"Q_Paper", AlignPopup::Vertical, false, Example::Keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto v = step_view(c.type, "mm");
        ASSERT_TRUE(v);
        EXPECT_EQ(v->popup, c.popup);
        EXPECT_EQ(v->label40, c.label40);
        EXPECT_EQ(v->example, c.example);
    }
    // A click keeps its own popups for the same types.
    EXPECT_EQ(click_view("Text Random", "mm")->popup, AlignPopup::Vertical);
    EXPECT_EQ(click_view("Text Circle", "mm")->popup, AlignPopup::None);
}

}  // namespace
