#include "platform/files/resolved_file.h"

#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool make_link(const QString& target, const QString& link) {
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// The answers are QFileInfo's for the name, as callers asked before.
void expect_as_file_info(const files::ResolvedFile& got, const QString& name) {
    const QFileInfo info(name);
    EXPECT_EQ(got.exists, info.exists());
    if (!got.exists) return;
    EXPECT_EQ(got.regular, info.isFile());
    EXPECT_EQ(got.folder, info.isDir());
    EXPECT_EQ(got.path, info.canonicalFilePath());
    EXPECT_EQ(got.size, info.size());
    EXPECT_EQ(got.mtime_ms, info.lastModified().toMSecsSinceEpoch());
}

struct DescriptorFolder {
    explicit DescriptorFolder(const QByteArray& folder) { files::testing::set_descriptor_folder(folder); }
    ~DescriptorFolder() { files::testing::set_descriptor_folder({}); }
};

// Every kind of name a run meets: a plain file, links to it (in the folder
// and out of it, chained, through a linked folder), "." and "..", letters
// of every script and a leading U+FEFF, a folder, and what leads nowhere (a
// missing name, a dangling link, a link loop, a file taken for a folder).
// The answers are the kernel's own, the same as QFileInfo's, with the
// process's descriptors readable and without.
TEST(ResolvedFile, AnswersAsQFileInfoForEveryKindOfName) {
    QTemporaryDir tmp, other_tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString other = QFileInfo(other_tmp.path()).canonicalFilePath();
    ASSERT_FALSE(base.isEmpty());
    ASSERT_TRUE(QDir(base).mkdir("sub"));
    ASSERT_TRUE(testsupport::write_file(base + "/a.txt", "hello"));
    ASSERT_TRUE(testsupport::write_file(base + "/sub/b.txt", "seven!!"));
    const QString script_name = QString::fromUtf8("Zoë Łukasz பொன்னி گل.png");
    ASSERT_TRUE(testsupport::write_file(base + "/sub/" + script_name, "pic"));
    const QString bom_name = QString::fromUtf8("\xEF\xBB\xBF" "card.pdf");
    ASSERT_TRUE(testsupport::write_file(base + "/" + bom_name, "%PDF"));
    ASSERT_TRUE(testsupport::write_file(other + "/x.png", "outside"));
    ASSERT_TRUE(make_link("a.txt", base + "/link"));
    ASSERT_TRUE(make_link(base + "/link", base + "/chain"));
    ASSERT_TRUE(make_link("sub", base + "/linked_sub"));
    ASSERT_TRUE(make_link(other + "/x.png", base + "/out"));
    ASSERT_TRUE(make_link("sub/" + script_name, base + "/to_script"));
    ASSERT_TRUE(make_link("none", base + "/dangling"));
    ASSERT_TRUE(make_link("loop2", base + "/loop1"));
    ASSERT_TRUE(make_link("loop1", base + "/loop2"));
    // A modification time with nanoseconds: milliseconds are what callers compare.
    const timespec when[2] = {{0, UTIME_OMIT}, {1700000000, 987654321}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(base + "/a.txt").constData(), when, 0), 0);

    struct Case {
        const char* name;
        QString path;
        bool exists, regular, folder;
        QString canonical;
        qint64 size;
    };
    const Case cases[] = {
        {"plain file", base + "/a.txt", true, true, false, base + "/a.txt", 5},
        {"link in the folder", base + "/link", true, true, false, base + "/a.txt", 5},
        {"chain of links", base + "/chain", true, true, false, base + "/a.txt", 5},
        {"through a linked folder", base + "/linked_sub/b.txt", true, true, false, base + "/sub/b.txt", 7},
        {"dot and dot-dot", base + "/sub/./../sub/../a.txt", true, true, false, base + "/a.txt", 5},
        {"link out of the folder", base + "/out", true, true, false, other + "/x.png", 7},
        {"letters of every script", base + "/sub/" + script_name, true, true, false, base + "/sub/" + script_name, 3},
        {"link to them", base + "/to_script", true, true, false, base + "/sub/" + script_name, 3},
        {"leading U+FEFF", base + "/" + bom_name, true, true, false, base + "/" + bom_name, 4},
        {"folder", base + "/sub", true, false, true, base + "/sub", -1},
        {"linked folder", base + "/linked_sub", true, false, true, base + "/sub", -1},
        {"missing", base + "/none", false, false, false, QString(), 0},
        {"missing folder", base + "/nofolder/a.txt", false, false, false, QString(), 0},
        {"dangling link", base + "/dangling", false, false, false, QString(), 0},
        {"link loop", base + "/loop1", false, false, false, QString(), 0},
        {"file taken for a folder", base + "/a.txt/", false, false, false, QString(), 0},
        {"empty name", QString(), false, false, false, QString(), 0},
    };
    for (const bool with_descriptors : {true, false}) {
        DescriptorFolder folder(with_descriptors ? QByteArray() : QByteArray("/nonexistent-descriptors"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (with_descriptors ? "" : ", without /proc"));
            const files::ResolvedFile r = files::resolve(c.path);
            EXPECT_EQ(r.exists, c.exists);
            EXPECT_EQ(r.regular, c.regular);
            EXPECT_EQ(r.folder, c.folder);
            EXPECT_EQ(r.path, c.canonical);
            if (c.size >= 0 && c.exists) EXPECT_EQ(r.size, c.size);
            expect_as_file_info(r, c.path);
            // (QFileInfo gives a link loop's own name as its canonical path.)
            if (c.exists) EXPECT_EQ(files::canonical_path(c.path), c.canonical);
            EXPECT_EQ(files::canonical_path(c.path), QFileInfo(c.path).canonicalFilePath());
        }
        EXPECT_EQ(files::resolve(base + "/a.txt").mtime_ms, 1700000000987);
        EXPECT_FALSE(files::resolve(base + QChar(0) + "/a.txt").exists);
    }
}

// The test a run makes of a name beside its template, as QFileInfo made it:
// a plain file whose canonical path lies in the folder's.
bool in_folder_by_file_info(const QString& folder, const QString& name) {
    const QFileInfo info(QDir(folder).filePath(name));
    return info.isFile() && info.canonicalFilePath().startsWith(QDir(folder).canonicalPath() + QLatin1Char('/'));
}

// A plain file of the folder, or a link to one in it or below it, is in the
// folder (reached through a linked folder too); a link that leads out of it
// is not, nor is a folder, a missing name, a dangling link or a loop; a
// folder renamed has no files left under its old name.
TEST(ResolvedFile, TellsAFileInTheFolderFromALinkOutOfIt) {
    QTemporaryDir tmp, other_tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    const QString other = QFileInfo(other_tmp.path()).canonicalFilePath();
    const QString job = base + "/job";
    const QString script_name = QString::fromUtf8("Zoë பொன்னி گل.png");
    ASSERT_TRUE(QDir(base).mkpath("job/sub"));
    ASSERT_TRUE(testsupport::write_file(job + "/pic.png", "p"));
    ASSERT_TRUE(testsupport::write_file(job + "/" + script_name, "s"));
    ASSERT_TRUE(testsupport::write_file(job + "/sub/deep.png", "d"));
    ASSERT_TRUE(testsupport::write_file(base + "/beside.png", "b"));
    ASSERT_TRUE(testsupport::write_file(other + "/x.png", "x"));
    ASSERT_TRUE(make_link("pic.png", job + "/link"));
    ASSERT_TRUE(make_link("link", job + "/chain"));
    ASSERT_TRUE(make_link(script_name, job + QString::fromUtf8("/lien é")));
    ASSERT_TRUE(make_link("sub/deep.png", job + "/down"));
    ASSERT_TRUE(make_link("../beside.png", job + "/up"));
    ASSERT_TRUE(make_link(other + "/x.png", job + "/out"));
    ASSERT_TRUE(make_link(job + "/pic.png", job + "/absolute"));
    ASSERT_TRUE(make_link("sub", job + "/to_folder"));
    ASSERT_TRUE(make_link("none", job + "/dangling"));
    ASSERT_TRUE(make_link("loop2", job + "/loop1"));
    ASSERT_TRUE(make_link("loop1", job + "/loop2"));
    ASSERT_TRUE(make_link("job", base + "/linked_job"));
    ASSERT_TRUE(make_link("../pic.png", job + "/sub/back"));

    struct Case {
        QString folder, name;
        bool in;
    };
    const Case cases[] = {
        {job, "pic.png", true},
        {job, script_name, true},
        {job, "link", true},
        {job, "chain", true},
        {job, QString::fromUtf8("lien é"), true},
        {job, "down", true},
        {job, "absolute", true},
        {job, "up", false},
        {job, "out", false},
        {job, "sub", false},
        {job, "to_folder", false},
        {job, "none", false},
        {job, "dangling", false},
        {job, "loop1", false},
        {base + "/linked_job", "pic.png", true},
        {base + "/linked_job", "link", true},
        {base + "/linked_job", "out", false},
        {job + "/sub", "deep.png", true},
        {job + "/sub", "back", false},
        {base + "/nofolder", "pic.png", false},
    };
    for (const bool with_descriptors : {true, false}) {
        DescriptorFolder folder(with_descriptors ? QByteArray() : QByteArray("/nonexistent-descriptors"));
        for (const Case& c : cases) {
            SCOPED_TRACE((c.folder + " / " + c.name + (with_descriptors ? "" : ", without /proc")).toStdString());
            EXPECT_EQ(files::regular_file_in(c.folder, c.name), c.in);
            EXPECT_EQ(files::regular_file_in(c.folder, c.name), in_folder_by_file_info(c.folder, c.name));
        }
    }
    // The folder renamed while the run runs: nothing is left under its old
    // name, and what its new name holds is judged as before.
    ASSERT_TRUE(QDir(base).rename("job", "renamed"));
    EXPECT_FALSE(files::regular_file_in(job, "pic.png"));
    EXPECT_FALSE(files::regular_file_in(job, "link"));
    EXPECT_TRUE(files::regular_file_in(base + "/renamed", "link"));
    EXPECT_FALSE(files::regular_file_in(base + "/renamed", "out"));
    // A link relinked out of the folder between two calls is refused at once.
    ASSERT_TRUE(QFile::remove(base + "/renamed/link"));
    ASSERT_TRUE(make_link(other + "/x.png", base + "/renamed/link"));
    EXPECT_FALSE(files::regular_file_in(base + "/renamed", "link"));
}

// Nothing is kept from one call to the next: a folder renamed, a link
// pointed elsewhere, a file replaced under its name are seen by the next
// call.
TEST(ResolvedFile, SeesEveryChangeAtOnce) {
    QTemporaryDir tmp;
    const QString base = QFileInfo(tmp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(base).mkdir("job"));
    ASSERT_TRUE(QDir(base).mkdir("other"));
    ASSERT_TRUE(testsupport::write_file(base + "/job/pic.png", "one"));
    ASSERT_TRUE(testsupport::write_file(base + "/other/pic.png", "second"));
    ASSERT_TRUE(make_link("job", base + "/current"));
    EXPECT_EQ(files::resolve(base + "/job/pic.png").path, base + "/job/pic.png");
    EXPECT_EQ(files::resolve(base + "/current/pic.png").path, base + "/job/pic.png");

    // The folder renamed while the run runs.
    ASSERT_TRUE(QDir(base).rename("job", "renamed"));
    EXPECT_FALSE(files::resolve(base + "/job/pic.png").exists);
    EXPECT_FALSE(files::resolve(base + "/current/pic.png").exists);
    EXPECT_EQ(files::resolve(base + "/renamed/pic.png").path, base + "/renamed/pic.png");

    // The link pointed at another folder.
    ASSERT_TRUE(QFile::remove(base + "/current"));
    ASSERT_TRUE(make_link("other", base + "/current"));
    const files::ResolvedFile now = files::resolve(base + "/current/pic.png");
    EXPECT_EQ(now.path, base + "/other/pic.png");
    EXPECT_EQ(now.size, 6);

    // A file replaced under its name by one of another kind.
    ASSERT_TRUE(QFile::remove(base + "/other/pic.png"));
    ASSERT_TRUE(QDir(base).mkdir("other/pic.png"));
    const files::ResolvedFile folder = files::resolve(base + "/current/pic.png");
    EXPECT_TRUE(folder.exists);
    EXPECT_FALSE(folder.regular);
    EXPECT_TRUE(folder.folder);
}

}  // namespace
