/*
 * Drives SafeFile over real files in a scratch folder and checks what is on disk after an output
 * is committed, given up or fails. The tests follow one path: open(), then write(), put() or
 * copy_from(), then commit(), which alone puts the new content under the output's name. After a
 * cancel, a destructor without commit or a failed write, the old file has to read as before. The
 * failures are provoked with a missing folder and a file size limit.
 */
#include "data_tools/output_file.h"

#include "platform/files/safe_file.h"

#include "data_tools_fixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

using data_tools::error_message;
using files::SafeFile;

class OutputFileTest : public dgtest::Folder {};

TEST_F(OutputFileTest, CommitReplacesTheOldFileWhole) {
    put("out.txt", "old content");
    {
        SafeFile out(path("out.txt"));
        ASSERT_TRUE(out.open());
        out.write("new");
        // Nothing changes until the commit.
        EXPECT_EQ(get("out.txt"), "old content");
        // Writes bigger than the buffer, and many small ones.
        out.write(QByteArray(3 << 20, 'x'));
        for (int i = 0; i < 100000; ++i) out.put('y');
        ASSERT_TRUE(out.commit());
    }
    const QByteArray got = get("out.txt");
    // 3 + 3145728 + 100000 = 3245731 bytes; the two checks below look at the joins, where a buffer
    // written out of order would show.
    EXPECT_EQ(got.size(), 3 + (3 << 20) + 100000);
    EXPECT_TRUE(got.startsWith("newxxx"));
    EXPECT_TRUE(got.endsWith("x" + QByteArray(100000, 'y')));
    EXPECT_EQ(items(), QStringList{"out.txt"});  // no temporary file left
}

TEST_F(OutputFileTest, GivingUpLeavesTheOldFile) {
    put("out.txt", "keep me");
    {
        SafeFile out(path("out.txt"));
        ASSERT_TRUE(out.open());
        out.write("half a job");
        out.cancel();
    }
    {
        SafeFile out(path("out.txt"));
        ASSERT_TRUE(out.open());
        out.write("dropped by the destructor");
    }
    EXPECT_EQ(get("out.txt"), "keep me");
    EXPECT_EQ(items(), QStringList{"out.txt"});
}

// A replaced file keeps its permissions; a link at the output's name is
// replaced by the output, and the file it named stays as it was.
TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissionsAndALinkIsReplaced) {
    const QString p = put("job.txt", "old");
    QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Qt also reports the rights of the current user (ReadUser and its like); the mask drops them,
    // so that only owner, group and others are compared.
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    {
        SafeFile out(p);
        ASSERT_TRUE(out.open());
        out.write("new");
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(get("job.txt"), "new");
    EXPECT_EQ(QFile::permissions(p) & mode, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    ASSERT_TRUE(QFile::link(p, path("link.txt")));
    SafeFile out(path("link.txt"));
    ASSERT_TRUE(out.open());
    out.write("the output");
    ASSERT_TRUE(out.commit());
    EXPECT_FALSE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(get("link.txt"), "the output");
    // Had the output been written through the link, its bytes would be in job.txt.
    EXPECT_EQ(get("job.txt"), "new");
    EXPECT_EQ(QFile::permissions(p) & mode, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(items(), (QStringList{"job.txt", "link.txt"}));
}

TEST_F(OutputFileTest, AFolderThatCannotBeWrittenIsReported) {
    SafeFile out(path("no such folder/out.txt"));
    EXPECT_FALSE(out.open());
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(error_message(out), "Unable to create out.txt");
    EXPECT_FALSE(out.commit());
}

TEST_F(OutputFileTest, AWriteThatFailsIsReportedAndTheOldFileStays) {
    put("out.txt", "old");
    dgtest::FileSizeLimit limit(1 << 20);  // as a full disk would
    SafeFile out(path("out.txt"));
    ASSERT_TRUE(out.open());
    // Four times the limit. The result of write() is not looked at: the failure has to turn up at
    // commit().
    out.write(QByteArray(4 << 20, 'z'));
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(error_message(out), "Unable to write out.txt");
    EXPECT_EQ(get("out.txt"), "old");
}

TEST_F(OutputFileTest, CopiesWholeFilesAndReportsAFullDisk) {
    QByteArray big;
    // The number differs on every line, so a block lost or copied twice would show. Together they
    // make 1988890 bytes, far above the 64 KiB limit set below.
    for (int i = 0; i < 300000; ++i) big += QByteArray::number(i) + '\n';
    QFile in(put("in.txt", big));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    {
        SafeFile out(path("copy.txt"));
        ASSERT_TRUE(out.open());
        out.write("head\n");
        EXPECT_TRUE(out.copy_from(in));
        out.put('!');
        ASSERT_TRUE(out.commit());
    }
    EXPECT_EQ(get("copy.txt"), "head\n" + big + "!");

    put("copy.txt", "old");
    // The first copy left the input at its end; without going back, the second would find nothing
    // to copy and stay under the limit.
    in.seek(0);
    dgtest::FileSizeLimit limit(64 << 10);
    SafeFile out(path("copy.txt"));
    ASSERT_TRUE(out.open());
    out.copy_from(in);
    EXPECT_FALSE(out.commit());
    EXPECT_EQ(error_message(out), "Unable to write copy.txt");
    EXPECT_EQ(get("copy.txt"), "old");
}

}  // namespace
