#include "shared/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#include "support/qstring_print.h"
#include "support/test_support.h"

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

// ---- Where file dialogs start ---------------------------------------------------

TEST(DialogStart, AFolderThatIsNotThereIsNeverTakenForAName) {
    testsupport::TempHome home;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_EQ(desktop, home.file("Desktop"));
    ASSERT_FALSE(QFileInfo::exists(desktop));
    ASSERT_TRUE(testsupport::write_file(home.file("notes.txt"), "x"));
    const QString home_path = QDir::homePath();
    const struct {
        const char* what;
        QString start, folder;
    } folders[] = {
        {"no desktop", desktop, home_path},
        {"a file", home.file("notes.txt"), home_path},
        {"a folder", home.path(), home.path()},
        {"none", QString(), QString()},
    };
    for (const auto& c : folders) EXPECT_EQ(dialogs::start_folder(c.start), c.folder) << c.what;
    const struct {
        const char* what;
        QString suggested, start;
    } saves[] = {
        {"in no desktop", desktop + "/Untitled.pdf", home_path + "/Untitled.pdf"},
        {"in a folder", home.file("Untitled.pdf"), home.file("Untitled.pdf")},
        {"a bare name", "Untitled.txt", "Untitled.txt"},
        {"none", QString(), QString()},
    };
    for (const auto& c : saves) EXPECT_EQ(dialogs::save_start(c.suggested), c.start) << c.what;
    // Once the desktop is there, dialogs start in it.
    ASSERT_TRUE(QDir().mkpath(desktop));
    EXPECT_EQ(dialogs::start_folder(desktop), desktop);
    EXPECT_EQ(dialogs::save_start(desktop + "/Untitled.pdf"), desktop + "/Untitled.pdf");
    // The scripted seam records the start as the Qt seam opens it.
    QDir(desktop).removeRecursively();
    dialogs::ScriptedDialogs d;
    dialogs::seam().open_file("Select PDF", "PDF (*.pdf)", desktop);
    dialogs::seam().open_files("Select PDF", "PDF (*.pdf)", desktop);
    dialogs::seam().select_folder("Folder Selection", desktop);
    dialogs::seam().save_file("Save", desktop + "/Untitled.pdf", "PDF (*.pdf)");
    ASSERT_EQ(d.shown().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.shown()[i].start, home_path) << i;
    EXPECT_EQ(d.shown()[3].start, home_path + "/Untitled.pdf");
}

// The real dialogs, looked at while they are open: their folder and the text
// of their name field.
struct Opened {
    QString folder, name;
};

TEST(DialogStart, QtDialogsOpenInAFolderThatIsThere) {
    testsupport::TempHome home;
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    dialogs::QtDialogs qt;
    const auto shown = [](const std::function<void()>& open) {
        auto seen = std::make_shared<Opened>();
        QTimer::singleShot(0, [seen] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen->folder = dialog->directory().absolutePath();
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) seen->name = name->text();
            dialog->reject();
        });
        open();
        return *seen;
    };
    const QString home_path = QDir(QDir::homePath()).absolutePath();
    for (const bool made : {false, true}) {
        if (made) ASSERT_TRUE(QDir().mkpath(desktop));
        const QString expected = made ? QDir(desktop).absolutePath() : home_path;
        const Opened one = shown([&] { EXPECT_TRUE(qt.open_file("Select PDF", "PDF (*.pdf)", desktop).isEmpty()); });
        EXPECT_EQ(one.folder, expected) << made;
        EXPECT_EQ(one.name, QString()) << made;
        const Opened several =
            shown([&] { EXPECT_TRUE(qt.open_files("Select PDF", "PDF (*.pdf)", desktop).isEmpty()); });
        EXPECT_EQ(several.folder, expected) << made;
        EXPECT_EQ(several.name, QString()) << made;
        const Opened save =
            shown([&] { EXPECT_TRUE(qt.save_file("Save", desktop + "/Untitled.pdf", "PDF (*.pdf)").isEmpty()); });
        EXPECT_EQ(save.folder, expected) << made;
        EXPECT_EQ(save.name, QStringLiteral("Untitled.pdf")) << made;
    }
}
