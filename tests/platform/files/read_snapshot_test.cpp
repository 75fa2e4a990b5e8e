#include "platform/files/read_snapshot.h"

#include "support/file_changes.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file open for reading stays unchanged while nothing touches it, however
// far it is read; shortened, grown, replaced under its name, or written over
// in place with a new modification time, it is changed.
TEST(ReadSnapshot, TellsAFileThatChangedWhileItWasRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath("data.txt");
    const QByteArray bytes = "name\tcity\nAnn\tParis\n";
    ASSERT_TRUE(testsupport::write_file(path, bytes));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const files::ReadSnapshot snapshot(f);
        EXPECT_TRUE(snapshot.unchanged(f));
        EXPECT_EQ(f.readAll(), bytes);
        EXPECT_TRUE(snapshot.unchanged(f));
        // A read of the file, or a link to it, changes nothing it holds.
        ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(path + ".link").constData()), 0);
        EXPECT_TRUE(snapshot.unchanged(f));
    }
    for (testsupport::FileChange change : testsupport::every_file_change()) {
        SCOPED_TRACE(testsupport::name_of(change));
        ASSERT_TRUE(testsupport::write_file(path, bytes));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        const files::ReadSnapshot snapshot(f);
        ASSERT_TRUE(testsupport::change_file(path, change));
        EXPECT_EQ(testsupport::read_file(path), testsupport::changed_bytes(bytes, change));
        EXPECT_FALSE(snapshot.unchanged(f));
    }
    // The same size written over in place: the modification time tells it.
    ASSERT_TRUE(testsupport::write_file(path, bytes));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const files::ReadSnapshot snapshot(f);
    QByteArray other = bytes;
    other[0] = 'N';
    ASSERT_TRUE(testsupport::write_file(path, other));
    const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
    EXPECT_FALSE(snapshot.unchanged(f));
}

// What is no plain file has no size to hold: a pipe reads as it comes.
TEST(ReadSnapshot, APipeIsTakenAsItReads) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const files::ReadSnapshot snapshot(fds[0], QStringLiteral("/proc/self/fd/0"));
    ASSERT_EQ(::write(fds[1], "abc", 3), 3);
    EXPECT_TRUE(snapshot.unchanged(fds[0]));
    ::close(fds[0]);
    ::close(fds[1]);
    // An empty snapshot holds nothing to compare.
    EXPECT_TRUE(files::ReadSnapshot().unchanged(-1));
}

}  // namespace
