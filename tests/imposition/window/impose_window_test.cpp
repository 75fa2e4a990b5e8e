// The colour pickers and their value fields, and the mark options, as the
// "IMPOSE FOLD && FUSE" window uses them.

#include "ups_fixture.h"

namespace upstest {
namespace {

using Frame = UpsTest;

TEST_F(Frame, APickedColourGivesItsColourValueText)
{
    ups& w = open();
    for (color_picker* p : {w.cut_color_picker(), w.job_color_picker()}) {
        QLineEdit* value = p == w.cut_color_picker() ? w.cut_mark_color() : w.job_color();
        p->set_color("Cyan");
        EXPECT_EQ(value->text(), "1 0 0 0");
        p->set_color("Black");
        EXPECT_EQ(value->text(), "0 0 0 1");
        p->set_color("None");
        EXPECT_EQ(value->text(), "None");
    }
}

TEST_F(Frame, ASpotColourGivesItsColourListValue)
{
    ASSERT_TRUE(testsupport::write_file(Module1::spot_folder, "Brand Blue|1-1 .5 0 .1\rLeaf|0-.6 0 1 0"));
    ups& w = open();
    w.cut_color_picker()->set_color("S-Brand Blue");
    ASSERT_EQ(w.cut_color_picker()->currentText(), "S-Brand Blue");
    EXPECT_EQ(w.cut_mark_color()->text(), "1 .5 0 .1");
    w.job_color_picker()->set_color("Leaf");
    EXPECT_EQ(w.job_color()->text(), ".6 0 1 0");
    // The picker's own value of the row is unchanged for other users.
    EXPECT_EQ(w.cut_color_picker()->color_value(w.cut_color_picker()->currentIndex()), "S-Brand Blue");
}

TEST_F(Frame, ACustomColourComesFromTheDialogAndACancelKeepsTheOldOne)
{
    ups& w = open();
    w.cut_color_picker()->set_color("Red");
    ASSERT_EQ(w.cut_mark_color()->text(), "0 1 1 0");
    dialogs.answer_window([](QDialog&) {
        Module1::cmyk = "0.2 0.4 0 0";
        return QDialog::Accepted;
    });
    w.cut_color_picker()->set_color("Custom");
    EXPECT_EQ(w.cut_mark_color()->text(), "0.2 0.4 0 0");
    w.cut_color_picker()->set_color("Red");
    w.cut_color_picker()->set_color("Custom");  // cancelled: no answer
    EXPECT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(w.cut_mark_color()->text(), "0 1 1 0");
}

TEST_F(Frame, AColourTheSetNamesButThePickerLacksKeepsTheValue)
{
    add_sheet_set("Old", {{"pref_unit", "mm"}, {"cut_mark_color", "S-Gone"}});
    ups& w = open();
    EXPECT_EQ(w.cut_color_picker()->currentIndex(), -1);
    EXPECT_EQ(w.cut_mark_color()->text(), "0 0 0 1");
}

TEST_F(Frame, CutMarksOffUnchecksInner)
{
    ups& w = open();
    w.inner()->setChecked(true);
    w.cut_marks()->setChecked(false);
    EXPECT_FALSE(w.inner()->isChecked());
    w.cut_marks()->setChecked(true);
    EXPECT_FALSE(w.inner()->isChecked());
    EXPECT_TRUE(w.inner()->isEnabled());
}

struct MarkStep {
    const char* box;  // "opa" or "lmark"
    bool on;
    bool opa, lmark;
    const char* caption;
    const char* white;  // w_margin's text
    bool white_enabled;
};

TEST_F(Frame, OpaAndLMarksExcludeEachOther)
{
    Module1::pref_unit = "in";
    ups& w = open();
    w.w_margin()->setText("0.50");
    const MarkStep steps[] = {
        {"opa", true, true, false, "OPA Dia", "0.08", true},
        {"lmark", true, false, true, "Mark Length", "", false},
        {"opa", true, true, false, "OPA Dia", "0.08", true},
        {"opa", false, false, false, "OPA Dia", "0.08", true},
        {"lmark", true, false, true, "Mark Length", "", false},
        {"lmark", false, false, false, "OPA Dia", "0.08", true},
    };
    for (const MarkStep& s : steps) {
        SCOPED_TRACE(std::string(s.box) + (s.on ? " on" : " off"));
        (QLatin1String(s.box) == QLatin1String("opa") ? w.opa() : w.lmark())->setChecked(s.on);
        EXPECT_EQ(w.opa()->isChecked(), s.opa);
        EXPECT_EQ(w.lmark()->isChecked(), s.lmark);
        EXPECT_EQ(w.opalabel4()->text(), s.caption);
        EXPECT_EQ(w.w_margin()->text(), s.white);
        EXPECT_EQ(w.w_margin()->isEnabled(), s.white_enabled);
    }
    // Unchecking OPA leaves the white margin as typed.
    w.opa()->setChecked(true);
    w.w_margin()->setText("0.30");
    w.opa()->setChecked(false);
    EXPECT_EQ(w.w_margin()->text(), "0.30");
}

TEST_F(Frame, TheTopStripHandlerChangesNothing)
{
    ups& w = open();
    const imposition::UpsJob before = w.job();
    w.top_strip()->setChecked(true);
    const imposition::UpsJob after = w.job();
    EXPECT_TRUE(after.top_strip);
    EXPECT_EQ(after.cut_marks, before.cut_marks);
    EXPECT_EQ(after.inner, before.inner);
    EXPECT_EQ(after.opa, before.opa);
}

}  // namespace
}  // namespace upstest
