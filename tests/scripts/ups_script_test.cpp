// The "IMPOSE FOLD && FUSE" window's tool script line: its 54 items, the
// round trip of an automatic sheet size without work and turn through a
// recorded run and a replay, the reactions the replay keeps from undoing a
// recorded value, and a job description the line cannot hold.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "imposition/window/ups.h"
#include "script_fixture.h"

using namespace scriptstest;

namespace {

// A sheet or plate set record as the Preferences window writes it.
QString set_record(const QString& name, const QList<QPair<QString, QString>>& lines, const QString& type) {
    QString r = name + QStringLiteral(":type:") + type;
    for (const auto& [key, value] : lines) r += u'\r' + name + u':' + key + u':' + value;
    return r;
}

class UpsScript : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        Module1::default_group_name << "SRA3";
        Module1::default_group_val << set_record("SRA3",
                                                 {{"pref_unit", "mm"}, {"sh_wd", "320"}, {"sh_ht", "450"},
                                                  {"prt_wd", "310"}, {"prt_ht", "440"}, {"bleed", "3"},
                                                  {"cut_mark_color", "Black"}},
                                                 "sheet");
        Module1::default_group_name << "B2";
        Module1::default_group_val << set_record("B2",
                                                 {{"pref_unit", "mm"}, {"sh_wd", "500"}, {"sh_ht", "707"},
                                                  {"prt_wd", "490"}, {"prt_ht", "690"}, {"bleed", "5"},
                                                  {"cut_mark_color", "Black"}},
                                                 "sheet");
        Module1::default_plate_name << "SM74";
        Module1::default_plate_val << set_record(
            "SM74", {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"}, {"pl_o", "20"}, {"pl_g", "8"}},
            "plate");
    }
    QString line_of(ups& w) { return scripts::line_of(w.script_keys(), scripts::LastBar::Yes); }
    // The item of a key in a line.
    static QString item(const QString& line, const QString& key) {
        for (const QString& i : line.split(u'|'))
            if (i.section(u'~', 0, 0) == key) return i;
        return {};
    }
    // The settings the recorded job is run with: every control with an item
    // away from its opening value where the window lets it be, "Auto Sheet
    // Size" on and "Work & Turn" off.
    static void set_up_job(ups& w) {
        w.plate_names()->setCurrentIndex(1);
        w.set_names()->setCurrentIndex(2);
        w.cut_color_picker()->set_color("Cyan");
        w.job_color_picker()->set_color("Magenta");
        w.turn()->setChecked(false);
        w.rows()->setText("2");
        w.columns()->setText("2");
        w.auto_()->setChecked(true);
        w.bleed()->setText("2");
        w.fold_h()->setText("1");
        w.fold_v()->setText("1");
        w.bleed_length()->setText("4");
        w.bleed_offset()->setText("2");
        w.scale_x()->setText("90");
        w.scale_y()->setText("95");
        w.percent()->setChecked(true);
        w.xg()->setText("4");
        w.yg()->setText("6");
        w.cg()->setText("8");
        w.left_margin()->setText("10");
        w.bottom_margin()->setText("12");
        w.r_offset()->setText("5");
        w.top_strip()->setChecked(true);
        w.plate_desc()->setText("Plate of [filename]");
        w.plate_desc_size()->setText("20");
        w.job_desc()->setText("Job [page] of [pageof]");
        w.job_desc_size()->setText("9");
        w.duplex()->setChecked(false);
        w.head()->setChecked(true);
        w.auto_rotate()->setChecked(true);
        w.inner()->setChecked(true);
        w.opa()->setChecked(true);
        w.s_margin()->setText("4");
        w.t_margin()->setText("14");
        w.w_margin()->setText("3");
        w.side_lay()->setChecked(false);
    }
};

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
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("cards.pdf"), "c", 4));
    std::map<std::string, std::string> recorded_looks;
    double plate[4] = {};
    QString plate_label;
    const QStringList lines = record([&] {
        ups& w = open_tool<ups>(102);
        set_up_job(w);
        EXPECT_EQ(w.sh_wd()->text(), "Auto");
        Module1::files = {rec("cards.pdf")};
        w.do_action();
        recorded_looks = looks(w);
        plate_label = w.plate_label()->text();
        plate[0] = w.pl_x, plate[1] = w.pl_y, plate[2] = w.pl_o, plate[3] = w.pl_g;
        close_window(&w);
    });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "ups");
    EXPECT_EQ(lines[1],
              "plate_names~1|set_names~2|unit~0|auto~1|sh_wd~Auto|sh_ht~Auto|prt_wd~Auto|prt_ht~Auto|bleed~2|"
              "fold_h~1|fold_v~1|bleed_length~4|bleed_offset~2|cut_color_picker~6|cut_mark_color~1 0 0 0|"
              "job_color_picker~7|job_color~0 1 0 0|rows~2|columns~2|fit_page~0|centre_page~0|equal_margins~0|"
              "scale_x~90|scale_y~95|percent~1|xg~4|yg~6|cg~8|left_margin~10|bottom_margin~12|r_mark~1|r_offset~5|"
              "top_strip~1|plate_desc~Plate of [filename]|plate_desc_size~20|job_desc~Job [page] of [pageof]|"
              "job_desc_size~9|mixed~0|flip_back~0|auto_rotate~1|duplex~0|head~1|turn~0|tumble~0|fill_blanks~0|"
              "cut_marks~1|inner~1|opa~1|lmark~0|s_margin~4|t_margin~14|w_margin~3|side_lay~0|sheet_outline~1|");
    const QString recorded = rec("cards_ups.pdf");
    ASSERT_EQ(Module1::files, QStringList{recorded});

    dialogs.clear();
    ups* w = paused_replay<ups>({copy_to_replay(rec("cards.pdf"))});
    ASSERT_NE(w, nullptr);
    // Every item at its recorded value, the rest as those values give it,
    // and no message on the way.
    EXPECT_EQ(line_of(*w), lines[1]);
    EXPECT_EQ(looks(*w), recorded_looks);
    EXPECT_EQ(w->plate_label()->text(), plate_label);
    EXPECT_EQ(w->pl_x, plate[0]);
    EXPECT_EQ(w->pl_y, plate[1]);
    EXPECT_EQ(w->pl_o, plate[2]);
    EXPECT_EQ(w->pl_g, plate[3]);
    EXPECT_TRUE(dialogs.shown().empty());
    ASSERT_TRUE(resume(*w));
    EXPECT_FALSE(Module1::wait);
    ASSERT_EQ(Module1::files, QStringList{rep("cards_ups.pdf")});
    expect_same_pdf(recorded, Module1::files[0]);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(UpsScript, LayoutsReplayAsRecordedWhateverTheirInterlocks) {
    // Each recorded set-up is read back into a fresh window: the items end
    // as written and the controls without items look as they did.
    const std::vector<std::function<void(ups&)>> setups = {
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
    };
    for (size_t i = 0; i < setups.size(); ++i) {
        SCOPED_TRACE(i);
        ups w;
        setups[i](w);
        const QString line = step_of(w).value(1);
        auto back = replayed<ups>(line);
        EXPECT_EQ(line_of(*back), line);
        EXPECT_EQ(looks(*back), looks(w));
        EXPECT_TRUE(dialogs.shown().empty());
    }
}

TEST_F(UpsScript, ItemsComeBackThroughTheWindowsOwnFields) {
    struct Case {
        const char* line;
        const char* key;
        const char* item;
    };
    const Case cases[] = {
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
    };
    Module1::script_key = {"no"};
    Module1::script_var = {"7"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto w = replayed<ups>(QString::fromLatin1(c.line));
        EXPECT_EQ(item(line_of(*w), QString::fromLatin1(c.key)), QString::fromLatin1(c.item));
    }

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
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("cards.pdf"), "c", 2));
    QString first_line;
    const QStringList lines = record([&] {
        ups& w = open_tool<ups>(102);
        w.job_desc()->setText("Job A");
        Module1::files = {rec("cards.pdf")};
        w.do_action();
        ASSERT_EQ(Module1::files, QStringList{rec("cards_ups.pdf")});
        first_line = step_of(w).value(1);
        // The same window, a description that would read back as an item.
        ASSERT_TRUE(QFile::remove(rec("cards_ups.pdf")));
        dialogs.clear();
        w.job_desc()->setText("A|rows~9");
        Module1::files = {rec("cards.pdf")};
        w.do_action();
        EXPECT_EQ(dialogs.messages(),
                  QStringList{"The job description holds \"|\", \"~\" or a line break, which a tool script cannot "
                              "record. Please change it and start again."});
        EXPECT_FALSE(QFileInfo::exists(rec("cards_ups.pdf")));
        EXPECT_EQ(Module1::files, QStringList{rec("cards.pdf")});
        close_window(&w);
    });
    EXPECT_EQ(lines, (QStringList{"ups", first_line}));
}
