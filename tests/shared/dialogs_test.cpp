#include "shared/dialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

TEST(DialogSeam, ScriptedAnswersInOrderAndRecords) {
    dialogs::ScriptedDialogs d;
    d.answer_yes_no(true);
    d.answer_file("/tmp/a.pdf");
    EXPECT_TRUE(dialogs::seam().yes_no("Quit ?"));
    EXPECT_EQ(dialogs::seam().open_file("Open", "PDF (*.pdf)"), "/tmp/a.pdf");
    // Nothing queued: the cancelling answer, counted.
    EXPECT_FALSE(dialogs::seam().yes_no("Again ?"));
    dialogs::seam().message("Done");
    EXPECT_EQ(d.questions(), (QStringList{"Quit ?", "Again ?"}));
    EXPECT_EQ(d.messages(), QStringList{"Done"});
    EXPECT_EQ(d.unanswered(), 1);
}

TEST(DialogSeam, WindowHandlerDecidesResult) {
    dialogs::ScriptedDialogs d;
    QDialog dlg;
    dlg.setWindowTitle("Name");
    d.answer_window([](QDialog& w) { return QDialog::Accepted; });
    EXPECT_EQ(dialogs::seam().exec(dlg), QDialog::Accepted);
    EXPECT_EQ(dialogs::seam().exec(dlg), QDialog::Rejected);
    EXPECT_EQ(d.unanswered(), 1);
}

TEST(DialogSeam, SaveAndFolderDialogsRecordWhatTheyOffer) {
    dialogs::ScriptedDialogs d;
    d.answer_folder("/tmp");
    EXPECT_EQ(dialogs::seam().select_folder("Folder Selection", "/home", "Selec Folder"), "/tmp");
    EXPECT_EQ(dialogs::seam().save_file("", "data.txt", "text/plain (*.txt)"), "");
    EXPECT_EQ(dialogs::seam().select_folder("Plain"), "");  // callers without a caption
    ASSERT_EQ(d.shown().size(), 3u);
    EXPECT_EQ(d.shown()[0].kind, dialogs::Shown::Folder);
    EXPECT_EQ(d.shown()[0].detail, "Selec Folder");
    EXPECT_EQ(d.shown()[1].kind, dialogs::Shown::SaveFile);
    EXPECT_EQ(d.shown()[1].detail, "data.txt");
    EXPECT_EQ(d.shown()[2].detail, "");
}
