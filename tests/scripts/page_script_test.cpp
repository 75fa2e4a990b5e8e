// The page window's tool script line: its round trip through a recorded
// run and a replay, the nine operations, and the radio list's own reading.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "pdf_tools/page.h"
#include "script_fixture.h"

using namespace scriptstest;

namespace {

class PageScript : public ScriptTest {
protected:
    struct Settings {
        qint64 operation;
        QString ex_pages;
        bool back, last_page;
        QString inter_pages;
        bool operator==(const Settings&) const = default;
        friend void PrintTo(const Settings& s, std::ostream* os) {
            *os << s.operation << " \"" << s.ex_pages.toStdString() << "\" " << s.back << s.last_page << " \""
                << s.inter_pages.toStdString() << '"';
        }
    };
    static Settings settings(const page& w) {
        return {w.ex_index, w.ex_pages()->text(), w.back()->isChecked(), w.last_page()->isChecked(),
                w.inter_pages()->text()};
    }
};

}  // namespace

TEST_F(PageScript, ARecordedRunReplaysOnAFreshCopyWithTheSameSettingsAndOutput) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("book.pdf"), "p", 6));
    std::map<std::string, std::string> recorded_looks;
    const QStringList lines = record([&] {
        page& w = open_tool<page>(107);
        w.even_odd(5)->setChecked(true);  // "Delete Pages"
        w.ex_pages()->setText("2");
        w.back()->setChecked(true);
        w.last_page()->setChecked(true);
        w.inter_pages()->setText("3");
        dialogs.answer_files({rec("book.pdf")});
        w.action_button()->click();
        recorded_looks = looks(w);
        EXPECT_TRUE(w.isVisible());  // a recorded run leaves the window open
        close_window(&w);
    });
    ASSERT_EQ(lines, (QStringList{"page", "even_odd~0,0,0,0,0,1,0,0,0|ex_pages~2|back~1|last_page~1|inter_pages~3|"}));
    ASSERT_EQ(Module1::files, QStringList{rec("book_Deleted.pdf")});
    const QString recorded = Module1::files[0];
    EXPECT_EQ(testsupport::page_labels(recorded), (QStringList{"p1", "p3", "p4", "p5", "p6"}));

    // Replayed while paused, so that the settings can be seen before the run.
    page* w = paused_replay<page>({copy_to_replay(rec("book.pdf"))});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(settings(*w), (Settings{5, "2", true, true, "3"}));
    EXPECT_EQ(scripts::line_of(w->script_keys(), scripts::LastBar::Yes), lines[1]);
    EXPECT_FALSE(w->inter_pages()->isEnabled());
    EXPECT_EQ(looks(*w), recorded_looks);
    ASSERT_TRUE(resume(*w));
    ASSERT_EQ(Module1::files, QStringList{rep("book_Deleted.pdf")});
    expect_same_pdf(recorded, Module1::files[0]);

    // Without the pause the step runs by itself, as recorded.
    Module1::files.clear();
    ASSERT_TRUE(replay({copy_to_replay(rec("book.pdf"))}));
    expect_same_pdf(recorded, rep("book_Deleted.pdf"));
    EXPECT_EQ(dialogs.messages(), QStringList{"book.pdf created with pages deleted."});  // the recorded run's
}

TEST_F(PageScript, EveryOperationReadsBackAsWritten) {
    for (int op = 0; op < 9; ++op) {
        SCOPED_TRACE(op);
        page w;
        w.even_odd(op)->setChecked(true);
        if (op == 0 || op == 5 || op == 6) w.ex_pages()->setText("1-3,5");
        if (op == 4) w.inter_pages()->setText("3");
        if (op == 4) w.last_page()->setChecked(true);
        if (op == 8) w.back()->setChecked(false);
        const QStringList step = step_of(w);
        ASSERT_EQ(step.size(), 2);
        EXPECT_EQ(step[0], "page");
        EXPECT_TRUE(step[1].endsWith(u'|'));
        auto back = replayed<page>(step[1]);
        EXPECT_EQ(settings(*back), settings(w));
        EXPECT_TRUE(back->even_odd(op)->isChecked());
        EXPECT_EQ(back->inter_pages()->isEnabled(), w.inter_pages()->isEnabled());
        EXPECT_EQ(looks(*back), looks(w));
    }
}

TEST_F(PageScript, TheRadioListReadsPartByPart) {
    struct Case {
        const char* line;
        int selected;
        Settings after;
    };
    const Case cases[] = {
        // "1" alone selects "Select Pages" and leaves the others to the group.
        {"even_odd~1|", 0, {0, "", false, false, "2"}},
        // A line without the item keeps what the open event selected.
        {"ex_pages~4|", 0, {0, "4", false, false, "2"}},
        // Several parts "1": the highest index stays selected.
        // (the "Even Pages" preset of the sections stays).
        {"even_odd~0,1,0,0,0,0,0,0,1|", 8, {8, "", true, false, "1"}},
        // None "1": the window keeps its operation; an empty part is off.
        {"even_odd~0,,0|inter_pages~7|", 0, {0, "", false, false, "7"}},
        // Parts past the ninth name no button.
        {"even_odd~0,0,0,0,0,0,0,0,0,1|", 0, {0, "", false, false, "2"}},
        // Placeholders are not replaced in the radio list ("{1}" is not 1).
        {"even_odd~0,{1}|", 0, {0, "", false, false, "2"}},
        // Without inter_pages the operation's preset remains.
        {"even_odd~0,0,0,0,0,0,0,1,0|", 7, {7, "", false, false, "1"}},
        // back first, then last_page: both end on.
        {"even_odd~0,0,0,0,1|back~1|last_page~1|", 4, {4, "", true, true, "2"}},
        {"EVEN_ODD~0,0,1|Inter_Pages~4|", 2, {2, "", false, false, "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto w = replayed<page>(QString::fromLatin1(c.line));
        EXPECT_TRUE(w->even_odd(c.selected)->isChecked());
        EXPECT_EQ(settings(*w), c.after);
    }
}

TEST_F(PageScript, APageListARecordedLineCannotHoldIsRefusedBeforeTheRun) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("book.pdf"), "p", 3));
    const QStringList lines = record([&] {
        page& w = open_tool<page>(107);
        w.ex_pages()->setText("1|2");
        Module1::files = {rec("book.pdf")};
        w.do_action();
        close_window(&w);
    });
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"The page list holds \"|\", \"~\" or a line break, which a tool script cannot record. "
                          "Please change it and start again."});
    EXPECT_EQ(Module1::files, QStringList{rec("book.pdf")});
    EXPECT_FALSE(QFileInfo::exists(rec("book_Selected.pdf")));
}
