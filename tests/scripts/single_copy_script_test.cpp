// The "IMPOSE" window's tool script line: its 53 items, the round trip of a
// duplex job with an automatic sheet size and an odd number of sheets
// through a recorded run and a replay, the reactions the replay keeps from
// undoing a recorded value, and a job description the line cannot hold.

#include "impose_script_fixture.h"
#include "single_copy/window/single_copy.h"

using namespace scriptstest;

namespace {

using SingleCopyScript = ImposeScriptTest<single_copy>;

// The settings the recorded job is run with: every control with an item
// away from its opening value where the window lets it be, "Auto Sheet
// Size" on, and "Duplex" and "Flip Back" ticked again after an odd number
// of sheets unticked them.
void set_up_job(single_copy& w) {
    SingleCopyScript::set_up_frame(w);
    w.spine()->setText("1");
    w.no_pg()->setText("3");  // unticks duplex
    w.job_desc()->setText("Job [pagefb] of [pageof]");
    w.job_location()->setCurrentIndex(1);
    w.repeat()->setCurrentIndex(2);
    w.duplex()->setChecked(true);
    w.flip_back()->setChecked(true);
}

}  // namespace

TEST_F(SingleCopyScript, AnOpeningWindowWritesItsFiftyThreeItems) {
    single_copy w;
    const QStringList step = step_of(w);
    ASSERT_EQ(step.size(), 2);
    EXPECT_EQ(step[0], "single_copy");
    const QStringList items = step[1].split(u'|');
    ASSERT_EQ(items.size(), 54);  // 53 items and the empty piece after the last "|"
    EXPECT_EQ(items.last(), "");
    EXPECT_EQ(items[0], "plate_names~0");
    EXPECT_EQ(items[52], "sheet_outline~0");
    EXPECT_EQ(step[1],
              "plate_names~0|set_names~1|unit~0|auto~0|sh_wd~320.00|sh_ht~450.00|prt_wd~310.00|prt_ht~440.00|"
              "bleed~3.00|fold_h~0|fold_v~0|bleed_length~1.00|bleed_offset~0.00|spine~0|cut_color_picker~1|"
              "cut_mark_color~0 0 0 1|job_color_picker~0|job_color~None|rows~|columns~|fit_page~0|fit_to_page~0|"
              "no_pg~|centre_page~0|equal_margins~0|scale_x~|scale_y~|percent~0|xg~|yg~|left_margin~|"
              "bottom_margin~|r_mark~0|r_offset~3.00|top_strip~0|plate_desc~|plate_desc_size~36|job_desc~|"
              "job_desc_size~10|job_location~0|repeat~0|flip_back~0|auto_rotate~1|duplex~1|cut_marks~1|inner~0|"
              "opa~0|lmark~0|s_margin~3.00|t_margin~12.50|w_margin~2.00|side_lay~0|sheet_outline~0|");
}

TEST_F(SingleCopyScript, ARecordedAutoSizedDuplexJobReplaysOnAFreshCopyWithTheSameSettingsAndOutput) {
    expect_round_trip(
        129, 8, set_up_job,
        "plate_names~1|set_names~2|unit~0|auto~1|sh_wd~Auto|sh_ht~Auto|prt_wd~Auto|prt_ht~Auto|bleed~2|"
        "fold_h~1|fold_v~1|bleed_length~4|bleed_offset~2|spine~1|cut_color_picker~6|"
        "cut_mark_color~1 0 0 0|job_color_picker~7|job_color~0 1 0 0|rows~2|columns~2|fit_page~0|"
        "fit_to_page~0|no_pg~3|centre_page~0|equal_margins~0|scale_x~90|scale_y~95|percent~1|xg~4|yg~6|"
        "left_margin~10|bottom_margin~12|r_mark~1|r_offset~5|top_strip~1|plate_desc~Plate of [filename]|"
        "plate_desc_size~20|job_desc~Job [pagefb] of [pageof]|job_desc_size~9|job_location~1|repeat~2|"
        "flip_back~1|auto_rotate~1|duplex~1|cut_marks~1|inner~1|opa~1|lmark~0|s_margin~4|t_margin~14|"
        "w_margin~3|side_lay~0|sheet_outline~1|",
        "_single.pdf",
        // Cut and stack, which has no item, follows from the duplex.
        [](single_copy& w) { EXPECT_TRUE(w.cut_stack()->isChecked()); });
}

TEST_F(SingleCopyScript, LayoutsReplayAsRecordedWhateverTheirInterlocks) {
    expect_set_ups_read_back(
        {
            // Fit to one sheet (which unticks duplex), then duplex and flip back.
            [](single_copy& w) {
                w.fit_page()->setChecked(true);
                w.duplex()->setChecked(true);
                w.flip_back()->setChecked(true);
            },
            // Duplex off.
            [](single_copy& w) { w.duplex()->setChecked(false); },
            // Fit to page, then the automatic size of a custom sheet.
            [](single_copy& w) {
                w.set_names()->setCurrentIndex(0);
                w.rows()->setText("3");
                w.columns()->setText("2");
                w.fit_to_page()->setChecked(true);
                w.auto_()->setChecked(true);
            },
            // Centred pages.
            [](single_copy& w) { w.centre_page()->setChecked(true); },
            // Equal margins and L marks, no cut marks.
            [](single_copy& w) {
                w.equal_margins()->setChecked(true);
                w.lmark()->setChecked(true);
                w.cut_marks()->setChecked(false);
            },
            // A plate set, the last repeat mode and the job's place.
            [](single_copy& w) {
                w.plate_names()->setCurrentIndex(1);
                w.repeat()->setCurrentIndex(4);
                w.job_location()->setCurrentIndex(1);
                w.sheet_outline()->setChecked(false);
                w.r_mark()->setChecked(false);
            },
        },
        [](single_copy& written, single_copy& read) {
            EXPECT_EQ(read.cut_stack()->isChecked(), written.cut_stack()->isChecked());
        });
}

TEST_F(SingleCopyScript, ItemsComeBackThroughTheWindowsOwnFields) {
    expect_items({
        // A length typed with its unit is converted.
        {"s_margin~3mm|", "s_margin", "s_margin~3.00"},
        {"spine~0.5in", "spine", "spine~12.70"},
        // Rows read as whole numbers; -1 selects no row; a row the popup
        // does not have changes nothing.
        {"repeat~2.9|", "repeat", "repeat~2"},
        {"repeat~-1|", "repeat", "repeat~-1"},
        {"repeat~5|", "repeat", "repeat~0"},
        {"job_location~x", "job_location", "job_location~0"},
        // Placeholders of the descriptions go through the script variables.
        {"job_desc~Job {no} [stack]|", "job_desc", "job_desc~Job 7 [stack]"},
        {"ROWS~3", "rows", "rows~3"},
        // An item twice: the later remains.
        {"fold_h~2|fold_h~4|", "fold_h", "fold_h~4"},
        // The window-name line read as a line sets nothing.
        {"single_copy", "job_desc", "job_desc~"},
    });
}

TEST_F(SingleCopyScript, AJobDescriptionALineCannotHoldIsRefusedAndTheScriptKeepsItsSteps) {
    expect_description_refused(
        129,
        [](single_copy& w) {
            w.rows()->setText("2");
            w.columns()->setText("2");
        },
        "A~B", "_single.pdf");
}
