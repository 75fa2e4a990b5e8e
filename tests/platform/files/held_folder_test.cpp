// Folders held by their descriptor: what the file layer writes into a folder
// held goes into that folder, whatever stands at its path by then; and the
// safe opening of a folder by its path follows only the user's own links.

#include "platform/files/held_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/safe_file.h"
#include "support/other_user.h"
#include "support/test_support.h"

namespace {

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The folder held, renamed away and its path given to a link to another
// folder (or to another folder): a file written, a batch finished, a file
// removed and the folder's sync at that path all go to the folder held; the
// other folder gains and loses nothing. Once it is no longer held, the path
// leads where it leads.
TEST(HeldFolder, WhatIsWrittenAtItsPathGoesIntoTheFolderHeld) {
    testsupport::TempHome home;
    const QString at = home.file("out"), moved = home.file("moved"), other = home.file("other");
    for (const bool link : {true, false}) {
        SCOPED_TRACE(link ? "a link at its path" : "another folder at its path");
        QDir(at).removeRecursively();
        QFile::remove(at);
        QDir(moved).removeRecursively();
        QDir(other).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(at));
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_TRUE(testsupport::write_file(other + "/a.txt", "the other's"));
        ASSERT_TRUE(testsupport::write_file(at + "/gone.txt", "to remove"));
        {
            const files::HeldFolder held = files::HeldFolder::open(at);
            ASSERT_TRUE(held.held());
            EXPECT_TRUE(files::folder_held(at));
            EXPECT_FALSE(files::folder_staged(at));
            ASSERT_TRUE(testsupport::rename_entry(at, moved));
            if (link) ASSERT_TRUE(QFile::link(other, at));
            else ASSERT_TRUE(QDir().mkpath(at));
            EXPECT_TRUE(files::write_file_safely(at + "/a.txt", "written"));
            files::SafeFileBatch batch;
            for (const char* name : {"b.txt", "c.txt"}) {
                files::SafeFile f(at + u'/' + QLatin1String(name), &batch);
                ASSERT_TRUE(f.open());
                ASSERT_TRUE(f.write(name));
                ASSERT_TRUE(f.commit());
            }
            ASSERT_TRUE(batch.finish());
            EXPECT_TRUE(files::remove_file(at + "/gone.txt"));
            files::sync_folder(at);
            EXPECT_EQ(files::entry_id(at + "/a.txt"), files::entry_id(moved + "/a.txt"));
        }
        EXPECT_EQ(entries(moved), (QStringList{"a.txt", "b.txt", "c.txt"}));
        EXPECT_EQ(testsupport::read_file(moved + "/a.txt"), "written");
        EXPECT_EQ(testsupport::read_file(moved + "/c.txt"), "c.txt");
        EXPECT_EQ(entries(other), QStringList{"a.txt"});
        EXPECT_EQ(testsupport::read_file(other + "/a.txt"), "the other's");
        EXPECT_EQ(entries(link ? other : at), link ? QStringList{"a.txt"} : QStringList{});
        // Let go: the path is looked up again.
        EXPECT_FALSE(files::folder_held(at));
        EXPECT_TRUE(files::write_file_safely(at + "/d.txt", "after"));
        EXPECT_TRUE(QFileInfo::exists((link ? other : at) + "/d.txt"));
        EXPECT_FALSE(QFileInfo::exists(moved + "/d.txt"));
    }
}

// A folder opened safely by its path (made where it is missing): a link on
// the way is followed where it is the user's own in a folder no one else
// may rename entries of, and refused anywhere else (ELOOP), whoever made
// it; a file on the way refuses it too.
TEST(HeldFolder, OpenedSafelyAFolderIsReachedOnlyThroughTheUsersOwnLinks) {
    testsupport::TempHome home;
    const QString real = home.file("real");
    ASSERT_TRUE(QDir().mkpath(real + "/in"));
    int error = 0;
    // Made where missing, one folder at a time.
    files::HeldFolder made = files::HeldFolder::open_safely(home.file("new/deeper/Edited Pictures"), true, &error);
    EXPECT_TRUE(made.held()) << error;
    EXPECT_TRUE(QFileInfo(home.file("new/deeper/Edited Pictures")).isDir());
    EXPECT_FALSE(files::HeldFolder::open_safely(home.file("absent"), false, &error).held());
    EXPECT_EQ(error, ENOENT);
    // The user's own link in the user's own folder, at the end and on the way.
    ASSERT_TRUE(QFile::link(real, home.file("mine")));
    files::HeldFolder through = files::HeldFolder::open_safely(home.file("mine/in"), false, &error);
    ASSERT_TRUE(through.held()) << error;
    struct stat a {}, b {};
    ASSERT_EQ(::fstat(through.fd(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(real + "/in").constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    ASSERT_TRUE(QFile::link("real", home.file("relative")));
    EXPECT_TRUE(files::HeldFolder::open_safely(home.file("relative"), false, &error).held()) << error;
    ASSERT_TRUE(testsupport::write_file(home.file("a file"), "x"));
    EXPECT_FALSE(files::HeldFolder::open_safely(home.file("a file/in"), true, &error).held());
    EXPECT_EQ(error, ENOTDIR);
    if (::geteuid() != 0) return;  // no other user to be
    // In a folder others may write in, no link is followed, the user's own
    // neither (another user may have put it there in place of another).
    for (const mode_t mode : {mode_t(0777), mode_t(02775), mode_t(01777)}) {
        SCOPED_TRACE(mode);
        const testsupport::SharedFolder shared(mode);
        ASSERT_TRUE(QFile::link(real, shared.file("users")));
        ASSERT_TRUE(testsupport::as_other_user([&] { return QFile::link(real, shared.file("theirs")); }));
        const bool sticky = mode & S_ISVTX;
        error = 0;
        EXPECT_EQ(files::HeldFolder::open_safely(shared.file("users/in"), false, &error).held(), sticky);
        EXPECT_EQ(error, sticky ? 0 : ELOOP);
        EXPECT_FALSE(files::HeldFolder::open_safely(shared.file("theirs/in"), false, &error).held());
        EXPECT_EQ(error, ELOOP);
        EXPECT_FALSE(files::HeldFolder::open_safely(shared.file("theirs/Edited Pictures"), true, &error).held());
        EXPECT_EQ(entries(real), QStringList{"in"});
    }
}

}  // namespace
