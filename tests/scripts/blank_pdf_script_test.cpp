// The blank-PDF window's tool script line: its round trip through a
// recorded run and a replay, and a value its line cannot hold. (How its
// line is read is tested with the window.)

#include <QLineEdit>
#include <QPushButton>

#include "controls/measure.h"
#include "pdf_tools/blank_pdf.h"
#include "script_fixture.h"

using namespace scriptstest;

namespace {

class BlankPdfScript : public ScriptTest {
protected:
    static QStringList fields(const blank_pdf& w) {
        return {w.page_width()->text(), w.page_height()->text(), w.page_nos()->text()};
    }
};

}  // namespace

TEST_F(BlankPdfScript, ARecordedRunReplaysWithTheSameSettingsAndOutput) {
    const QStringList lines = record([&] {
        blank_pdf& w = open_tool<blank_pdf>(128);
        w.page_width()->setText("100");
        w.page_height()->setText("150");
        w.page_nos()->setText("3");
        dialogs.answer_file(rec("blank.pdf"));
        w.action_button()->click();
        close_window(&w);
    });
    ASSERT_EQ(lines, (QStringList{"blank_pdf", "page_width~100|page_height~150|page_nos~3"}));
    const QString recorded = rec("blank.pdf");
    ASSERT_EQ(Module1::files, QStringList{recorded});
    ASSERT_EQ(testsupport::page_count(recorded), 3);
    EXPECT_NEAR(testsupport::page_size(recorded, 3).width(), 283.46, 0.01);

    // The replay asks where to write, as every run of the tool does.
    dialogs.clear();
    dialogs.answer_file(rep("blank.pdf"));
    blank_pdf* w = paused_replay<blank_pdf>({});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(fields(*w), (QStringList{"100", "150", "3"}));
    ASSERT_TRUE(resume(*w));
    EXPECT_FALSE(Module1::wait);
    ASSERT_EQ(Module1::files, QStringList{rep("blank.pdf")});
    expect_same_pdf(recorded, rep("blank.pdf"));
    EXPECT_EQ(dialogs.messages(), QStringList{"PDF blank.pdf file created."});
}

TEST_F(BlankPdfScript, AFieldALineCannotHoldIsRefusedBeforeTheSaveDialog) {
    const QStringList lines = record([&] {
        blank_pdf& w = open_tool<blank_pdf>(128);
        w.page_nos()->setText("2~3");
        w.action_button()->click();
        close_window(&w);
    });
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_EQ(dialogs.messages(),
              QStringList{"Pages holds \"|\", \"~\" or a line break, which a tool script cannot record. "
                          "Please change it and start again."});
    EXPECT_EQ(dialogs.unanswered(), 0);
}
