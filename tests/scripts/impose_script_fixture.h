#pragma once

// The tests of the two imposition windows' tool script lines ("IMPOSE FOLD
// && FUSE" and "IMPOSE"): two sheet sets and a plate set, and the checks
// both windows pass alike: a recorded job replayed on a fresh copy, set-ups
// read back into a fresh window, items that come back through the window's
// own fields, and a job description the line cannot hold.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

#include "controls/color_picker.h"
#include "controls/measure.h"
#include "script_fixture.h"

namespace scriptstest {

template <class W>
class ImposeScriptTest : public ScriptTest {
public:
    void SetUp() override {
        ScriptTest::SetUp();
        add_set("SRA3", {{"sh_wd", "320"}, {"sh_ht", "450"}, {"prt_wd", "310"}, {"prt_ht", "440"}, {"bleed", "3"}});
        add_set("B2", {{"sh_wd", "500"}, {"sh_ht", "707"}, {"prt_wd", "490"}, {"prt_ht", "690"}, {"bleed", "5"}});
        Module1::default_plate_name << "SM74";
        Module1::default_plate_val << record_of("SM74",
                                                {{"pref_unit", "mm"}, {"pl_wd", "1030"}, {"pl_ht", "790"},
                                                 {"pl_o", "20"}, {"pl_g", "8"}},
                                                "plate");
    }

    // A sheet or plate set record as the Preferences window writes it.
    static QString record_of(const QString& name, const QList<QPair<QString, QString>>& lines, const QString& type) {
        QString r = name + QStringLiteral(":type:") + type;
        for (const auto& [key, value] : lines) r += u'\r' + name + u':' + key + u':' + value;
        return r;
    }
    static void add_set(const QString& name, QList<QPair<QString, QString>> lines) {
        lines.prepend(QPair<QString, QString>{"pref_unit", "mm"});
        lines.append(QPair<QString, QString>{"cut_mark_color", "Black"});
        Module1::default_group_name << name;
        Module1::default_group_val << record_of(name, lines, "sheet");
    }

    // The frame's controls of a recorded job away from their opening
    // values: a plate set, the second sheet set, colours, a 2 x 2 grid with
    // "Auto Sheet Size", lengths, scales, descriptions and marks.
    static void set_up_frame(W& w) {
        w.plate_names()->setCurrentIndex(1);
        w.set_names()->setCurrentIndex(2);
        w.cut_color_picker()->set_color("Cyan");
        w.job_color_picker()->set_color("Magenta");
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
        w.left_margin()->setText("10");
        w.bottom_margin()->setText("12");
        w.r_offset()->setText("5");
        w.top_strip()->setChecked(true);
        w.plate_desc()->setText("Plate of [filename]");
        w.plate_desc_size()->setText("20");
        w.job_desc_size()->setText("9");
        w.auto_rotate()->setChecked(true);
        w.inner()->setChecked(true);
        w.opa()->setChecked(true);
        w.s_margin()->setText("4");
        w.t_margin()->setText("14");
        w.w_margin()->setText("3");
        w.side_lay()->setChecked(false);
    }

    static QString line_of(W& w) { return scripts::line_of(w.script_keys(), scripts::LastBar::Yes); }
    // The item of a key in a line.
    static QString item(const QString& line, const QString& key) {
        for (const QString& i : line.split(u'|'))
            if (i.section(u'~', 0, 0) == key) return i;
        return {};
    }

    // The job set up by `set_up` is run in recording mode on a PDF of
    // `pages` pages from the window's main-menu button; the script must hold
    // the window's name and `expected`. The script is then replayed, paused,
    // on a fresh copy: every item ends at its recorded value and every other
    // control looks as it did, the plate set's size comes back, no message
    // shows, and the run writes the same PDF.
    void expect_round_trip(int index, int pages, const std::function<void(W&)>& set_up, const QString& expected,
                           const QString& suffix, const std::function<void(W&)>& also = {}) {
        ASSERT_TRUE(testsupport::make_numbered_pdf(rec("cards.pdf"), "c", pages));
        std::map<std::string, std::string> recorded_looks;
        double plate[4] = {};
        QString plate_label, name;
        const QStringList lines = record([&] {
            W& w = open_tool<W>(index);
            name = w.objectName();
            set_up(w);
            EXPECT_EQ(w.sh_wd()->text(), "Auto");
            Module1::files = {rec("cards.pdf")};
            w.do_action();
            recorded_looks = looks(w);
            plate_label = w.plate_label()->text();
            plate[0] = w.pl_x, plate[1] = w.pl_y, plate[2] = w.pl_o, plate[3] = w.pl_g;
            close_window(&w);
        });
        ASSERT_EQ(lines, (QStringList{name, expected}));
        const QString recorded = rec("cards" + suffix);
        ASSERT_EQ(Module1::files, QStringList{recorded});

        dialogs.clear();
        W* w = paused_replay<W>({copy_to_replay(rec("cards.pdf"))});
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(line_of(*w), lines[1]);
        EXPECT_EQ(looks(*w), recorded_looks);
        EXPECT_EQ(w->plate_label()->text(), plate_label);
        EXPECT_EQ(w->pl_x, plate[0]);
        EXPECT_EQ(w->pl_y, plate[1]);
        EXPECT_EQ(w->pl_o, plate[2]);
        EXPECT_EQ(w->pl_g, plate[3]);
        if (also) also(*w);
        EXPECT_TRUE(dialogs.shown().empty());
        ASSERT_TRUE(resume(*w));
        EXPECT_FALSE(Module1::wait);
        ASSERT_EQ(Module1::files, QStringList{rep("cards" + suffix)});
        expect_same_pdf(recorded, Module1::files[0]);
        EXPECT_TRUE(dialogs.shown().empty());
    }

    // Each set-up, made in a fresh window, is read back into another fresh
    // window: the items end as written and the controls without items look
    // as they did, with no message.
    void expect_set_ups_read_back(const std::vector<std::function<void(W&)>>& set_ups,
                                  const std::function<void(W& written, W& read)>& also = {}) {
        for (size_t i = 0; i < set_ups.size(); ++i) {
            SCOPED_TRACE(i);
            W w;
            set_ups[i](w);
            const QString line = step_of(w).value(1);
            auto back = replayed<W>(line);
            EXPECT_EQ(line_of(*back), line);
            EXPECT_EQ(looks(*back), looks(w));
            if (also) also(w, *back);
            EXPECT_TRUE(dialogs.shown().empty());
        }
    }

    // Each line read into a fresh window leaves the key's item as given
    // (with the script variable "no" at "7").
    struct ItemCase {
        const char* line;
        const char* key;
        const char* item;
    };
    void expect_items(std::initializer_list<ItemCase> cases) {
        Module1::script_key = {"no"};
        Module1::script_var = {"7"};
        for (const ItemCase& c : cases) {
            SCOPED_TRACE(c.line);
            auto w = replayed<W>(QString::fromLatin1(c.line));
            EXPECT_EQ(item(line_of(*w), QString::fromLatin1(c.key)), QString::fromLatin1(c.item));
        }
    }

    // A recorded run with a job description, then one whose description
    // the line cannot hold: the second is refused with its message before
    // it writes anything, and the script keeps the first step alone.
    void expect_description_refused(int index, const std::function<void(W&)>& set_up, const QString& refused,
                                    const QString& suffix) {
        ASSERT_TRUE(testsupport::make_numbered_pdf(rec("cards.pdf"), "c", 8));
        QString first_line, name;
        const QStringList lines = record([&] {
            W& w = open_tool<W>(index);
            name = w.objectName();
            set_up(w);
            w.job_desc()->setText("Job A");
            Module1::files = {rec("cards.pdf")};
            w.do_action();
            ASSERT_EQ(Module1::files, QStringList{rec("cards" + suffix)});
            first_line = step_of(w).value(1);
            ASSERT_TRUE(QFile::remove(rec("cards" + suffix)));
            dialogs.clear();
            w.job_desc()->setText(refused);
            Module1::files = {rec("cards.pdf")};
            w.do_action();
            EXPECT_EQ(dialogs.messages(),
                      QStringList{"The job description holds \"|\", \"~\" or a line break, which a tool script "
                                  "cannot record. Please change it and start again."});
            EXPECT_FALSE(QFileInfo::exists(rec("cards" + suffix)));
            EXPECT_EQ(Module1::files, QStringList{rec("cards.pdf")});
            close_window(&w);
        });
        EXPECT_EQ(lines, (QStringList{name, first_line}));
    }
};

}  // namespace scriptstest
