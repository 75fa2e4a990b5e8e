/*
 * Drives the uninstaller's window by its check box and buttons and checks what is left on disk,
 * which message came and whether the window closed. Each test gets its own temporary home, a
 * recorder in place of the message display and a shown window; most of the set-up is then laying
 * out an installation, or something that only looks like one, before YES is pressed. The home must
 * be in force before the folder's path is asked for, since the path follows the environment.
 */
#include "uninstall.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/test_support.h"

namespace {

// Registers itself for its own lifetime, and takes itself out before it dies so that no pointer to
// it is left behind.
class RecordedMessages : public uninstaller::MessageSeam {
public:
    RecordedMessages() { uninstaller::set_messages(this); }
    ~RecordedMessages() override { uninstaller::set_messages(nullptr); }
    void message(const QString& text) override { texts << text; }
    QStringList texts;
};

class Uninstaller : public ::testing::Test {
protected:
    // Only the path is worked out here. The folder does not exist until a test makes it, so a test
    // starts without an installation.
    void SetUp() override {
        folder = home.app_data();
        window = new uninstaller::uninstall();
        window->show();
    }
    void TearDown() override {
        delete window;
        // This setting belongs to the application, which all tests share; a test that turned it
        // off must not affect the next.
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
    // An empty list still makes the folder. A failed ASSERT here leaves this helper only, not the
    // test that called it.
    void make_installation(const QStringList& files) {
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& f : files) ASSERT_TRUE(testsupport::write_file(folder + "/" + f, "x"));
    }
    void press_yes(bool ticked) {
        window->uninstall_app()->setChecked(ticked);
        window->PushButton1()->click();
    }

    testsupport::TempHome home;
    RecordedMessages shown;
    QString folder;
    uninstaller::uninstall* window = nullptr;
};

TEST_F(Uninstaller, OpensWithItsCaptionsUntickedAndAtItsPlaces) {
    EXPECT_EQ(window->windowTitle(), "Kelvory Unistaller");
    EXPECT_EQ(window->uninstall_app()->text(), "Uninstall Kelvory");
    EXPECT_FALSE(window->uninstall_app()->isChecked());
    EXPECT_EQ(window->PushButton1()->text(), "YES");
    EXPECT_EQ(window->PushButton2()->text(), "QUIT");
    EXPECT_EQ(window->size(), QSize(600, 400));
    EXPECT_EQ(window->PushButton1()->geometry(), QRect(314, 221, 80, 44));
    EXPECT_EQ(window->PushButton2()->geometry(), QRect(207, 221, 80, 44));
    EXPECT_EQ(window->uninstall_app()->geometry(), QRect(210, 119, 200, 20));
    EXPECT_EQ(window->Canvas1()->geometry(), QRect(275, 22, 50, 50));
    EXPECT_FALSE(window->Canvas1()->pixmap().isNull());
    EXPECT_FALSE(window->PushButton1()->isDefault());
    EXPECT_FALSE(window->PushButton2()->isDefault());
}

TEST_F(Uninstaller, FindsTheFolderWhereTheMainProgramKeepsIt) {
    // Compares the uninstaller's own path with the one the helper works out. The next check makes
    // sure it lies in the temporary home, as the other tests have it deleted.
    EXPECT_EQ(uninstaller::app_data_folder(window->actual_product_name), home.app_data());
    EXPECT_TRUE(folder.startsWith(home.path()));
}

TEST_F(Uninstaller, YesRemovesTheFolderWithEverythingInItAndReports) {
    // With and without the two settings files: the folder goes either way.
    const std::vector<QStringList> contents = {
        {"defaults.txt", "pref.txt", "spot.txt", "start_pdfo.pdf"},
        {"spot.txt", "start_pdfo.pdf"},
        {},
    };
    for (const QStringList& files : contents) {
        SCOPED_TRACE(files.join(",").toStdString());
        // The recorder outlives the rounds; without this the second round would find two messages.
        shown.texts.clear();
        make_installation(files);
        // Nested folders, so that removing only the files directly inside would not be enough.
        ASSERT_TRUE(QDir().mkpath(folder + "/sub/deeper"));
        ASSERT_TRUE(testsupport::write_file(folder + "/sub/deeper/x.txt", "x"));
        // Each round ends with its window closed, so the next needs a new one, opened once the
        // files are there.
        delete window;
        window = new uninstaller::uninstall();
        window->show();
        press_yes(true);
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_EQ(shown.texts, QStringList{"Kelvory Uninstalled."});
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    }
}

TEST_F(Uninstaller, MissingFolderIsReportedAndNothingIsDeleted) {
    // A file next to where the installation would be, to show that a failed search deletes nothing
    // around it.
    ASSERT_TRUE(testsupport::write_file(home.file("other.txt"), "keep"));
    press_yes(true);
    EXPECT_EQ(shown.texts, QStringList{"Kelvory installation files not found."});
    EXPECT_TRUE(QFileInfo::exists(home.file("other.txt")));
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Uninstaller, AFileInPlaceOfTheFolderIsNotAnInstallation) {
    // Only the parent is made, because the file itself must take the folder's name.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(testsupport::write_file(folder, "not a folder"));
    press_yes(true);
    EXPECT_EQ(shown.texts, QStringList{"Kelvory installation files not found."});
    EXPECT_TRUE(QFileInfo(folder).isFile());
}

TEST_F(Uninstaller, UntickedYesQuitAndCloseBoxLeaveEverything) {
    make_installation({"defaults.txt", "pref.txt"});
    press_yes(false);
    EXPECT_TRUE(shown.texts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(folder + "/defaults.txt"));
    EXPECT_FALSE(window->isVisible());

    // Round 0 presses QUIT, round 1 closes the window. Both use the installation that the unticked
    // YES left in place.
    for (int way = 0; way < 2; ++way) {
        delete window;
        window = new uninstaller::uninstall();
        window->show();
        // Turned off first, so that finding it on afterwards shows that leaving the window turned
        // it on.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        // Ticked on purpose: the tick alone must not remove anything without YES.
        window->uninstall_app()->setChecked(true);
        if (way == 0) window->PushButton2()->click();
        else window->close();
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
        EXPECT_TRUE(QFileInfo::exists(folder + "/pref.txt"));
        EXPECT_TRUE(shown.texts.isEmpty());
    }
}

TEST_F(Uninstaller, LinksAreRemovedNeverFollowed) {
    // A link inside the folder to a folder of the user's: the link goes, the
    // user's files stay.
    const QString outside = home.file("mine");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(testsupport::write_file(outside + "/precious.txt", "keep"));
    make_installation({"defaults.txt"});
    // The new link is folder/link and points to outside; a removal that went through it would
    // reach precious.txt.
    ASSERT_TRUE(QFile::link(outside, folder + "/link"));
    press_yes(true);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious.txt"));
    EXPECT_EQ(shown.texts, QStringList{"Kelvory Uninstalled."});
}

TEST_F(Uninstaller, AFolderThatIsALinkLosesOnlyTheLink) {
    const QString target = home.file("elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(testsupport::write_file(target + "/precious.txt", "keep"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    ASSERT_TRUE(QFile::link(target, folder));
    press_yes(true);
    // exists() follows links and would also be false for a link whose target is gone, so the link
    // itself is asked about first.
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(target + "/precious.txt"));
    EXPECT_EQ(shown.texts, QStringList{"Kelvory Uninstalled."});
}

// Makes a file impossible to delete: by permissions for an ordinary user,
// by the immutable attribute for the super-user. False when neither works.
bool lock_file(const QString& dir, const QString& file, bool lock) {
    if (geteuid() != 0) {
        // Deleting a file needs write permission on its folder, not on the file, so the folder is
        // what gets locked. These bits do not hold back the super-user, who needs the other way.
        QFile::setPermissions(dir, lock ? (QFile::ReadOwner | QFile::ExeOwner)
                                        : (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return true;
    }
    QProcess p;
    p.start("chattr", {lock ? "+i" : "-i", file});
    // Fails where chattr is not installed or the file system lacks the attribute; the caller then
    // skips.
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST_F(Uninstaller, AFolderThatCannotBeRemovedIsNeverReportedAsUninstalled) {
    make_installation({"defaults.txt", "spot.txt"});
    ASSERT_TRUE(QDir().mkpath(folder + "/locked"));
    ASSERT_TRUE(testsupport::write_file(folder + "/locked/f.txt", "x"));
    if (!lock_file(folder + "/locked", folder + "/locked/f.txt", true))
        GTEST_SKIP() << "no way to make a file undeletable here";
    press_yes(true);
    // Unlocked before any check, since a failing ASSERT would leave the test at once and the
    // temporary home could not be deleted.
    lock_file(folder + "/locked", folder + "/locked/f.txt", false);
    ASSERT_EQ(shown.texts.size(), 1);
    EXPECT_NE(shown.texts[0], "Kelvory Uninstalled.");
    // Only the start of the message is fixed; what follows it is left open.
    EXPECT_TRUE(shown.texts[0].startsWith("Unable to remove "));
    EXPECT_TRUE(QFileInfo::exists(folder));
}

}  // namespace
