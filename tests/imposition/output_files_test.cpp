// The old output of an imposition job: what the system says would keep it
// from being replaced, found before the job, and the job refused for it
// with nothing written and the old file kept.

#include "imposition/output_files.h"
#include "platform/files/old_output.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "impose_fixture.h"
#include "support/inode_flags.h"

using namespace imptest;
using files::OldOutput;

namespace {

// ---- The job ------------------------------------------------------------------------------

class OldOutputTest : public ImposeTest {
protected:
    void TearDown() override
    {
        files::set_old_output_reader(nullptr);
        ImposeTest::TearDown();
    }

    // The input x.pdf, an earlier output x_ups.pdf beside it.
    void make_job()
    {
        ASSERT_TRUE(make_input(input, a6_pages(2)));
        ASSERT_TRUE(testsupport::write_file(old, earlier));
    }

    // The job was refused for its old output before anything was written:
    // the message, the old output as it was, no other file.
    void expect_refused(int code, const char* what)
    {
        dialogs.clear();
        EXPECT_FALSE(run_on(input)) << what;
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Unable to delete existing x_ups.pdf\rI/O Error Code : %1").arg(code)})
            << what;
        EXPECT_EQ(testsupport::read_file(old), earlier) << what;
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList{QStringLiteral("x.pdf"), QStringLiteral("x_ups.pdf")}))
            << what;
    }

    void SetUp() override
    {
        ImposeTest::SetUp();
        input = path(QStringLiteral("x.pdf"));
        old = path(QStringLiteral("x_ups.pdf"));
        ASSERT_TRUE(QFileInfo(folder).isDir());
    }

    QString input, old;
    const QByteArray earlier = "%PDF-1.4 the earlier output";
};

// What the system says of the old output, with one thing it would refuse
// added: the reader stands in for inode flags and other users' files, which
// a test cannot make everywhere.
OldOutput immutable(const QString& output)
{
    OldOutput o = files::read_old_output(output);
    o.file_immutable = true;
    return o;
}
OldOutput append_only(const QString& output)
{
    OldOutput o = files::read_old_output(output);
    o.file_append_only = true;
    return o;
}
OldOutput in_append_only_folder(const QString& output)
{
    OldOutput o = files::read_old_output(output);
    o.folder_append_only = true;
    return o;
}
OldOutput in_someone_elses_sticky_folder(const QString& output)
{
    OldOutput o = files::read_old_output(output);
    o.folder_sticky = true;
    o.file_owner = o.folder_owner = o.user + 1;
    o.acts_as_any_owner = false;
    return o;
}

TEST_F(OldOutputTest, AnOldOutputTheSystemWillNotReplaceStopsTheJobBeforeAnythingIsWritten)
{
    make_job();
    const struct {
        const char* what;
        files::OldOutputReader reader;
    } cases[] = {
        {"immutable", &immutable},
        {"append-only", &append_only},
        {"in an append-only folder", &in_append_only_folder},
        {"someone else's, in someone else's sticky folder", &in_someone_elses_sticky_folder},
    };
    for (const auto& c : cases) {
        files::set_old_output_reader(c.reader);
        expect_refused(EPERM, c.what);
    }
    // With the system's own answer the old output is replaced.
    files::set_old_output_reader(nullptr);
    dialogs.clear();
    EXPECT_TRUE(run_on(input));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(testsupport::page_count(old), 2);
}

// The flags as the system keeps them (chattr +i, +a), set for real where the
// system lets this process: the check reads them, the job is refused, and
// the system itself refuses the deletion the same way.
TEST_F(OldOutputTest, InodeFlagsAreReadFromTheSystem)
{
    make_job();
    const OldOutput plain = files::read_old_output(old);
    EXPECT_EQ(files::deletion_error(plain), 0);
    EXPECT_FALSE(plain.file_immutable || plain.file_append_only || plain.folder_append_only);
    EXPECT_EQ(plain.user, ::geteuid());
    EXPECT_EQ(plain.file_owner, ::geteuid());
    EXPECT_EQ(plain.folder_owner, ::geteuid());
    EXPECT_FALSE(plain.folder_sticky);

    const struct {
        const char* what;
        bool on_folder;
        int flag;
        bool OldOutput::*seen;
    } cases[] = {
        {"immutable", false, FS_IMMUTABLE_FL, &OldOutput::file_immutable},
        {"append-only", false, FS_APPEND_FL, &OldOutput::file_append_only},
        {"in an append-only folder", true, FS_APPEND_FL, &OldOutput::folder_append_only},
    };
    int made = 0;
    for (const auto& c : cases) {
        testsupport::InodeFlags flags(c.on_folder ? folder : old, c.flag);
        if (!flags.set()) {
            // No CAP_LINUX_IMMUTABLE, or a file system without the flags:
            // the case is the reader's, above.
            EXPECT_TRUE(testsupport::flags_not_allowed_here(flags.error())) << c.what << " " << flags.error();
            continue;
        }
        ++made;
        const OldOutput o = files::read_old_output(old);
        EXPECT_TRUE(o.*(c.seen)) << c.what;
        expect_refused(EPERM, c.what);
        EXPECT_NE(::unlink(QFile::encodeName(old).constData()), 0) << c.what;
        EXPECT_EQ(errno, EPERM) << c.what;
    }
    RecordProperty("inode_flags_set_for_real", made);
    EXPECT_EQ(files::deletion_error(files::read_old_output(old)), 0);
}

}  // namespace
