// The combine window's tool script line: its round trip with a constant
// file through a recorded run and a replay, the file list rebuilt from the
// line and the step's inputs, and the values it refuses to record.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include "controls/measure.h"
#include "controls/page_list.h"
#include "pdf_tools/combine.h"
#include "script_fixture.h"

using namespace scriptstest;

namespace {

class CombineScript : public ScriptTest {
protected:
    // The rows of the file list: name, then path with "/" separators.
    static QList<QStringList> rows(const combine& w) {
        QList<QStringList> out;
        for (int r = 0; r < w.file_list()->rowCount(); ++r)
            out << QStringList{w.file_list()->item(r, 0)->text(),
                               QDir::fromNativeSeparators(w.file_list()->item(r, 1)->text())};
        return out;
    }
    static QStringList row(const QString& path) { return {QFileInfo(path).fileName(), path}; }
    static QString native(const QString& path) { return QDir::toNativeSeparators(path); }
};

}  // namespace

TEST_F(CombineScript, ARecordedRunWithAConstantFileReplaysWithTheSameSettingsAndOutput) {
    ASSERT_TRUE(QDir().mkpath(home.file("constant")));
    const QString logo = home.file("constant/z_logo.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("a_front.pdf"), "p", 2));
    testsupport::FixturePage mark;
    mark.media = {0, 0, 60, 40};
    mark.fill = std::array<double, 3>{1, 0, 1};
    ASSERT_TRUE(testsupport::make_fixture_pdf(logo, {mark}));

    const QStringList lines = record([&] {
        combine& w = open_tool<combine>(106);
        EXPECT_TRUE(w.constant()->isVisibleTo(&w));  // shown while recording
        w.name_sort()->setChecked(true);
        w.file_list_DropObject({logo, rec("a_front.pdf")});
        w.constant()->setChecked(true);
        w.file_list_CellClick(1, 0);  // the logo, sorted last, is the constant file
        w.constant()->setChecked(false);
        w.place()->setChecked(true);
        w.plx()->setText("10");
        w.ply()->setText("20");
        w.top_bottom()->setCurrentIndex(1);
        w.align()->setCurrentIndex(4);
        w.scale_factor()->setText("50");
        w.pages()->setText("1");
        w.multiples()->setText("3");
        w.gx()->setText("5");
        w.after()->setText("2");
        w.replace_page()->setText("1");
        w.alternate()->setChecked(true);
        w.reverse()->setChecked(true);
        w.action_button()->click();
        EXPECT_EQ(w.file_list()->rowCount(), 0);
        close_window(&w);
    });
    ASSERT_EQ(lines, (QStringList{"combine", "name_sort~1|file_list~^^@z_logo.pdf^" + native(logo) +
                                                 "|add_blank~0|multiples~3|odd_even~0|last_pdf~0|gx~5|join_hor~0|"
                                                 "join_ver~0|alternate~1|reverse~1|left_side~0|right_side~0|"
                                                 "top_side~0|bottom_side~0|last_insert~0|after~2|last_replace~0|"
                                                 "replace_page~1|place~1|plx~10|ply~20|top_bottom~1|align~4|"
                                                 "scale_factor~50|pages~1"}));
    const QString recorded = rec("a_front_Placed.pdf");
    ASSERT_EQ(Module1::files, QStringList{recorded});
    EXPECT_EQ(dialogs.messages(), QStringList{"Placed PDF named a_front_Placed.pdf created."});

    dialogs.clear();
    combine* w = paused_replay<combine>({copy_to_replay(rec("a_front.pdf"))});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rows(*w), (QList<QStringList>{row(rep("a_front.pdf")), row(logo)}));
    QString options = lines[1];
    options.remove(QRegularExpression("\\|file_list~[^|]*"));
    EXPECT_EQ(scripts::line_of(w->script_keys(false), scripts::LastBar::No), options);
    EXPECT_FALSE(w->constant()->isVisibleTo(w));
    ASSERT_TRUE(resume(*w));
    ASSERT_EQ(Module1::files, QStringList{rep("a_front_Placed.pdf")});
    expect_same_pdf(recorded, Module1::files[0]);
    EXPECT_EQ(dialogs.messages(), QStringList{"Placed PDF named a_front_Placed.pdf created."});
}

TEST_F(CombineScript, TheListIsRebuiltFromTheConstantFilesAndTheInputs) {
    const QString mid = home.file("mid.pdf"), in1 = rep("in1.pdf"), in2 = rep("in2.pdf"), in3 = rep("in3.pdf");
    const QString line = "file_list~^^@mid.pdf^" + native(mid) + "@^^";
    struct Case {
        QStringList inputs;
        QString line;
        QList<QStringList> rows;
    };
    const Case cases[] = {
        {{in1, in2}, line, {row(in1), row(mid), row(in2)}},
        {{in1, in2, in3}, line, {row(in1), row(mid), row(in2), row(in3)}},
        // A place for an input with none left adds no row.
        {{in1}, line, {row(in1), row(mid)}},
        {{}, line, {row(mid)}},
        // Without the item the list is the inputs in their order; a second
        // item adds rows and takes further inputs.
        {{in2, in1}, "add_blank~0", {row(in2), row(in1)}},
        {{in1, in2}, "file_list~^^|file_list~^^", {row(in1), row(in2)}},
        // Sorted by name, the constant files included.
        {{in3, in1}, "name_sort~1|" + line, {row(in1), row(in3), row(mid)}},
        // Placeholders go through decode_desc here too.
        {{in1}, "file_list~mid{x}.pdf^" + native(mid), {row(mid), row(in1)}},
        {{in1}, "", {row(in1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        Module1::files = c.inputs;
        auto w = replayed<combine>(c.line);
        EXPECT_EQ(rows(*w), c.rows);
        EXPECT_EQ(w->file_count, 0);
    }
}

TEST_F(CombineScript, OptionsComeBackWithoutTheirInterlocks) {
    struct Case {
        const char* line;
        bool odd_even, join_hor;
        int top_bottom, align;
        QString scale;
    };
    const Case cases[] = {
        // In replay the option handlers change no other control.
        {"odd_even~1|join_hor~1", true, true, 0, 0, "100"},
        {"align~1.9|top_bottom~1", false, false, 1, 1, "100"},
        {"align~-1", false, false, 0, -1, "100"},
        {"align~9", false, false, 0, 0, "100"},  // past the last row: nothing changes
        {"align~x|scale_factor~", false, false, 0, 0, ""},
        {"ODD_EVEN~word|Scale_Factor~75~5", false, false, 0, 0, "75"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto w = replayed<combine>(QString::fromLatin1(c.line));
        EXPECT_EQ(w->odd_even()->isChecked(), c.odd_even);
        EXPECT_EQ(w->join_hor()->isChecked(), c.join_hor);
        EXPECT_EQ(w->top_bottom()->currentIndex(), c.top_bottom);
        EXPECT_EQ(w->align()->currentIndex(), c.align);
        EXPECT_EQ(w->scale_factor()->text(), c.scale);
    }
}

TEST_F(CombineScript, WithoutAConstantMarkTheLineHasNoFileList) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("a.pdf"), "a", 1));
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("b.pdf"), "b", 1));
    const QStringList lines = record([&] {
        combine& w = open_tool<combine>(106);
        w.file_list_DropObject({rec("a.pdf"), rec("b.pdf")});
        w.action_button()->click();
        close_window(&w);
    });
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith("name_sort~0|add_blank~0|"));
    EXPECT_TRUE(lines[1].endsWith("|scale_factor~100|pages~"));
    EXPECT_FALSE(lines[1].contains("file_list"));

    // Replayed on three inputs, it combines the three.
    const QStringList inputs = {copy_to_replay(rec("b.pdf")), copy_to_replay(rec("a.pdf")),
                                copy_to_replay(rec("b.pdf"))};
    ASSERT_TRUE(replay(inputs));
    ASSERT_EQ(Module1::files, QStringList{rep("b_Combined.pdf")});
    EXPECT_EQ(testsupport::page_labels(Module1::files[0]), (QStringList{"b1", "a1", "b1"}));
}

TEST_F(CombineScript, AConstantFileALineCannotHoldIsRefusedBeforeTheRun) {
    const QString odd = rec("a@b.pdf");
    ASSERT_TRUE(testsupport::make_numbered_pdf(odd, "x", 1));
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("c.pdf"), "c", 1));
    const QStringList lines = record([&] {
        combine& w = open_tool<combine>(106);
        w.file_list_DropObject({odd, rec("c.pdf")});
        w.constant()->setChecked(true);
        w.file_list_CellClick(0, 0);
        w.action_button()->click();
        // The list stays for the operator to change it.
        EXPECT_EQ(w.file_list()->rowCount(), 2);
        close_window(&w);
    });
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"The name or folder of the constant file a@b.pdf holds \"|\", \"~\", \"@\", \"^\" or a "
                          "line break, which a tool script cannot record. Please change it and start again."});
    EXPECT_FALSE(QFileInfo::exists(rec("a@b_Combined.pdf")));

    // A file of that name that is not a constant file is only a place in
    // the line, and records.
    dialogs.clear();
    const QStringList recorded = record([&] {
        combine& w = open_tool<combine>(106);
        w.file_list_DropObject({odd, rec("c.pdf")});
        w.action_button()->click();
        close_window(&w);
    });
    EXPECT_EQ(recorded.size(), 2);
    EXPECT_EQ(dialogs.messages(), QStringList{"2 PDFs combined in a@b_Combined.pdf"});
}
