#include "platform/files/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace {

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(SafeFile, ReplacesTheTargetWholeAndKeepsItsPermissions) {
    testsupport::TempHome home;
    const QString target = home.file("settings.txt");
    ASSERT_TRUE(testsupport::write_file(target, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(files::write_file_safely(target, "new content", &error)) << error.toStdString();
    EXPECT_EQ(testsupport::read_file(target), QByteArray("new content"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(home.path()), QStringList{"settings.txt"});  // no temporary file left
}

TEST(SafeFile, ALinkIsReplacedNotWrittenThrough) {
    testsupport::TempHome home;
    const QString elsewhere = home.file("input.pdf");
    ASSERT_TRUE(testsupport::write_file(elsewhere, "an input"));
    const QString target = home.file("output.pdf");
    ASSERT_TRUE(QFile::link(elsewhere, target));
    ASSERT_TRUE(files::write_file_safely(target, "the output"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(testsupport::read_file(target), QByteArray("the output"));
    EXPECT_EQ(testsupport::read_file(elsewhere), QByteArray("an input"));
}

TEST(SafeFile, ANewFileTakesTheUmask) {
    testsupport::TempHome home;
    const QString target = home.file("new.txt");
    const mode_t old = ::umask(027);
    const bool ok = files::write_file_safely(target, "x");
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeFile, AFolderThatIsMissingFailsWithItsReason) {
    testsupport::TempHome home;
    QString error;
    int code = 0;
    EXPECT_FALSE(files::write_file_safely(home.file("no/such/folder.txt"), "x", &error, &code));
    EXPECT_EQ(code, ENOENT);
    EXPECT_FALSE(error.isEmpty());
}

TEST(SafeFile, ACancelledOrUncommittedFileLeavesTheTargetAndNoTrace) {
    testsupport::TempHome home;
    const QString target = home.file("job.txt");
    ASSERT_TRUE(testsupport::write_file(target, "keep"));
    {
        files::SafeFile f(target);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("half"));
    }  // destroyed without commit
    {
        files::SafeFile f(target);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("half"));
        f.cancel();
        EXPECT_FALSE(f.commit());
    }
    EXPECT_EQ(testsupport::read_file(target), QByteArray("keep"));
    EXPECT_EQ(entries(home.path()), QStringList{"job.txt"});
}

// On a full disk every write is seen, at whatever byte it fails: the old
// file stays byte for byte and the new one is removed.
TEST(SafeFile, AFullDiskLeavesTheOldFileByteForByte) {
    testsupport::FullDisk disk;
    const QString target = disk.file("out.txt");
    const QByteArray old(3000, 'o');
    ASSERT_TRUE(files::write_file_safely(target, old));
    const QByteArray big(200000, 'n');
    for (const qint64 room : {qint64(0), qint64(1), qint64(4096), qint64(150000)}) {
        SCOPED_TRACE(room);
        disk.fill(room);
        QString error;
        int code = 0;
        EXPECT_FALSE(files::write_file_safely(target, big, &error, &code));
        EXPECT_EQ(code, ENOSPC) << error.toStdString();
        EXPECT_EQ(testsupport::read_file(target), old);
        QStringList left = entries(disk.path());
        left.removeAll(QStringLiteral(".filler"));
        EXPECT_EQ(left, QStringList{"out.txt"});
        QFile::remove(disk.file(".filler"));
        files::testing::set_write_limit(-1);
    }
    // Room again: the write goes through.
    EXPECT_TRUE(files::write_file_safely(target, big));
    EXPECT_EQ(testsupport::read_file(target), big);
}

}  // namespace
