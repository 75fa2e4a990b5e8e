// The blank-page window's tool script line: its round trip through a
// recorded run and a replay, and the field reactions that the order of the
// line decides.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/page_list.h"
#include "pdf_tools/blank_page.h"
#include "script_fixture.h"

using namespace scriptstest;

namespace {

class BlankPageScript : public ScriptTest {
protected:
    static QStringList texts(const blank_page& w) {
        return {w.fblanks()->text(), w.lblanks()->text(), w.ablanks()->text(), w.pg_after()->text(),
                w.vblanks()->text(), w.vpage()->text(),   w.mblanks()->text()};
    }
};

}  // namespace

TEST_F(BlankPageScript, ARecordedRunReplaysOnAFreshCopyWithTheSameSettingsAndOutput) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("book.pdf"), "p", 3));
    std::map<std::string, std::string> recorded_looks;
    const QStringList lines = record([&] {
        blank_page& w = open_tool<blank_page>(114);
        w.fblanks()->setText("1");
        w.lblanks()->setText("2");
        w.ablanks()->setText("1");
        w.pg_after()->setText("2");
        w.vblanks()->setText("0");
        w.vpage()->setText("3");
        w.mblanks()->setText("4");
        Module1::files = {rec("book.pdf")};
        w.do_action();
        recorded_looks = looks(w);
        close_window(&w);
    });
    ASSERT_EQ(lines,
              (QStringList{"blank_page", "fblanks~1|lblanks~2|ablanks~1|pg_after~2|vblanks~0|vpage~3|mblanks~4"}));
    const QString recorded = rec("book_blank.pdf");
    ASSERT_EQ(Module1::files, QStringList{recorded});
    EXPECT_EQ(testsupport::page_labels(recorded), (QStringList{"", "p1", "p2", "", "p3", "", "", ""}));

    blank_page* w = paused_replay<blank_page>({copy_to_replay(rec("book.pdf"))});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(texts(*w), (QStringList{"1", "2", "1", "2", "0", "3", "4"}));
    EXPECT_EQ(looks(*w), recorded_looks);
    ASSERT_TRUE(resume(*w));
    ASSERT_EQ(Module1::files, QStringList{rep("book_blank.pdf")});
    expect_same_pdf(recorded, Module1::files[0]);
}

TEST_F(BlankPageScript, TheOrderOfTheLineDecidesWhatTheFieldReactionsLeave) {
    struct Case {
        const char* line;
        QStringList texts;
        QString every_label, pages_label;
    };
    const Case cases[] = {
        // vblanks puts "1" into vpage, and vpage's own item comes after it.
        {"vblanks~3|vpage~4", {"", "", "", "", "3", "4", ""}, "pages after every", "pages"},
        {"vblanks~1|vpage~1", {"", "", "", "", "1", "1", ""}, "page after every", "page"},
        // A positive vblanks empties the counts before it.
        {"fblanks~2|vblanks~3", {"", "", "", "", "3", "1", ""}, "pages after every", "page"},
        {"ablanks~2|pg_after~5,9", {"", "", "2", "5,9", "", "", ""}, "pages after every", "pages"},
        // An empty ablanks empties pg_after only when it comes first.
        {"ablanks~|pg_after~5,9", {"", "", "", "5,9", "", "", ""}, "pages after every", "pages"},
        {"pg_after~5,9|ablanks~0", {"", "", "0", "", "", "", ""}, "pages after every", "pages"},
        {"mblanks~4|", {"", "", "", "", "", "", "4"}, "pages after every", "pages"},
        {"mblanks~4", {"", "", "", "", "", "", "4"}, "pages after every", "pages"},
        {"FBLANKS~3|lblanks~1", {"3", "1", "", "", "", "", ""}, "pages after every", "pages"},
        // The window-name line read as a line sets nothing.
        {"blank_page", {"", "", "", "", "", "", ""}, "pages after every", "pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto w = replayed<blank_page>(QString::fromLatin1(c.line));
        EXPECT_EQ(texts(*w), c.texts);
        EXPECT_EQ(w->vlabel1()->text(), c.every_label);
        EXPECT_EQ(w->vlabel2()->text(), c.pages_label);
    }
}

TEST_F(BlankPageScript, AFieldALineCannotHoldIsRefusedBeforeTheRun) {
    ASSERT_TRUE(testsupport::make_numbered_pdf(rec("book.pdf"), "p", 3));
    const QStringList lines = record([&] {
        blank_page& w = open_tool<blank_page>(114);
        w.ablanks()->setText("1");
        w.pg_after()->setText("1~2");
        Module1::files = {rec("book.pdf")};
        w.do_action();
        close_window(&w);
    });
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"The pages after which blanks are added holds \"|\", \"~\" or a line break, which a tool "
                          "script cannot record. Please change it and start again."});
    EXPECT_EQ(Module1::files, QStringList{rec("book.pdf")});
    EXPECT_FALSE(QFileInfo::exists(rec("book_blank.pdf")));
}
