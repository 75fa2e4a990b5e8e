// The "IMPOSE FOLD && FUSE" window's tool script line: its 54 items, the
// round trip of an automatic sheet size without work and turn through a
// recorded run and a replay, the reactions the replay keeps from undoing a
// recorded value, and a job description the line cannot hold.

#include "imposition/window/ups.h"
#include "impose_script_fixture.h"

using namespace scriptstest;

namespace {

using UpsScript = ImposeScriptTest<ups>;

// The settings the recorded job is run with: every control with an item
// away from its opening value where the window lets it be, "Auto Sheet
// Size" on and "Work & Turn" off.
void set_up_job(ups& w) {
    UpsScript::set_up_frame(w);
    w.turn()->setChecked(false);
    w.cg()->setText("8");
    w.job_desc()->setText("Job [page] of [pageof]");
    w.duplex()->setChecked(false);
    w.head()->setChecked(true);
}

}  // namespace

TEST_F(UpsScript, AnOpeningWindowWritesItsFiftyFourItems) {
    ups w;
    const QStringList step = step_of(w);
    ASSERT_EQ(step.size(), 2);
    EXPECT_EQ(step[0], "ups");
    const QStringList items = step[1].split(u'|');
    ASSERT_EQ(items.size(), 55);  // 54 items and the empty piece after the last "|"
    EXPECT_EQ(items.last(), "");
    EXPECT_EQ(items[0], "plate_names~0");
    EXPECT_EQ(items[1], "set_names~1");
    EXPECT_EQ(items[2], "unit~0");
    EXPECT_EQ(items[53], "sheet_outline~0");
    EXPECT_EQ(step[1],
              "plate_names~0|set_names~1|unit~0|auto~0|sh_wd~320.00|sh_ht~450.00|prt_wd~310.00|prt_ht~440.00|"
              "bleed~3.00|fold_h~0|fold_v~0|bleed_length~1.00|bleed_offset~1.00|cut_color_picker~1|cut_mark_color~0 0 0 1|"
              "job_color_picker~0|job_color~None|rows~|columns~|fit_page~0|centre_page~0|equal_margins~0|scale_x~|"
              "scale_y~|percent~0|xg~|yg~|cg~|left_margin~|bottom_margin~|r_mark~0|r_offset~3.00|top_strip~0|"
              "plate_desc~|plate_desc_size~36|job_desc~|job_desc_size~10|mixed~0|flip_back~0|auto_rotate~1|"
              "duplex~1|head~0|turn~1|tumble~0|fill_blanks~0|cut_marks~1|inner~0|opa~0|lmark~0|s_margin~3.00|"
              "t_margin~12.50|w_margin~2.00|side_lay~0|sheet_outline~0|");
}

TEST_F(UpsScript, ARecordedAutoSizedJobReplaysOnAFreshCopyWithTheSameSettingsAndOutput) {
    expect_round_trip(
        102, 4, set_up_job,
        "plate_names~1|set_names~2|unit~0|auto~1|sh_wd~Auto|sh_ht~Auto|prt_wd~Auto|prt_ht~Auto|bleed~2|"
        "fold_h~1|fold_v~1|bleed_length~4|bleed_offset~2|cut_color_picker~6|cut_mark_color~1 0 0 0|"
        "job_color_picker~7|job_color~0 1 0 0|rows~2|columns~2|fit_page~0|centre_page~0|equal_margins~0|"
        "scale_x~90|scale_y~95|percent~1|xg~4|yg~6|cg~8|left_margin~10|bottom_margin~12|r_mark~1|r_offset~5|"
        "top_strip~1|plate_desc~Plate of [filename]|plate_desc_size~20|job_desc~Job [page] of [pageof]|"
        "job_desc_size~9|mixed~0|flip_back~0|auto_rotate~1|duplex~0|head~1|turn~0|tumble~0|fill_blanks~0|"
        "cut_marks~1|inner~1|opa~1|lmark~0|s_margin~4|t_margin~14|w_margin~3|side_lay~0|sheet_outline~1|",
        "_ups.pdf");
}

TEST_F(UpsScript, LayoutsReplayAsRecordedWhateverTheirInterlocks) {
    expect_set_ups_read_back({
        // No work and turn, duplex off (turn's own reaction would tick it).
        [](ups& w) {
            w.turn()->setChecked(false);
            w.duplex()->setChecked(false);
            w.auto_rotate()->setChecked(false);
        },
        // Work and tumble.
        [](ups& w) { w.tumble()->setChecked(true); },
        // Mixed layout.
        [](ups& w) {
            w.turn()->setChecked(false);
            w.mixed()->setChecked(true);
        },
        // Centred pages after work and turn was chosen.
        [](ups& w) { w.centre_page()->setChecked(true); },
        // Equal margins, L marks, a custom sheet with its auto size.
        [](ups& w) {
            w.set_names()->setCurrentIndex(0);
            w.columns()->setText("3");
            w.rows()->setText("4");
            w.auto_()->setChecked(true);
            w.equal_margins()->setChecked(true);
            w.lmark()->setChecked(true);
        },
        // Fit to page with a plate set.
        [](ups& w) {
            w.plate_names()->setCurrentIndex(1);
            w.fit_page()->setChecked(true);
            w.sheet_outline()->setChecked(false);
        },
    });
}

TEST_F(UpsScript, ItemsComeBackThroughTheWindowsOwnFields) {
    expect_items({
        // A length typed with its unit is converted.
        {"bleed~3mm|", "bleed", "bleed~3.00"},
        {"r_offset~0.5in", "r_offset", "r_offset~12.70"},
        // A row the popup does not have, or none read as a number.
        {"set_names~7|", "set_names", "set_names~1"},
        {"cut_color_picker~99", "cut_color_picker", "cut_color_picker~1"},
        {"plate_names~x|", "plate_names", "plate_names~0"},
        // Placeholders of the descriptions go through the script variables.
        {"job_desc~Job {no} [page]|", "job_desc", "job_desc~Job 7 [page]"},
        {"job_desc~a{b", "job_desc", "job_desc~ab"},
        {"JOB_DESC~Caps", "job_desc", "job_desc~Caps"},
        // The window-name line read as a line sets nothing.
        {"ups", "job_desc", "job_desc~"},
    });

    // A unit item re-expresses the lengths and puts the popup back on its
    // first row; the length items after it then stand as written.
    auto w = replayed<ups>("unit~2|sh_wd~12|");
    EXPECT_EQ(Module1::pref_unit, "in");
    EXPECT_EQ(w->unit()->currentIndex(), 0);
    EXPECT_EQ(w->sh_wd()->text(), "12");
    EXPECT_EQ(w->sh_ht()->text(), "17.72");
    EXPECT_EQ(w->unit_label(0)->text(), "in");
}

TEST_F(UpsScript, AJobDescriptionALineCannotHoldIsRefusedAndTheScriptKeepsItsSteps) {
    // A description that would read back as an item of its own.
    expect_description_refused(102, [](ups&) {}, "A|rows~9", "_ups.pdf");
}
