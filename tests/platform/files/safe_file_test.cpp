#include "platform/files/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "support/child_job.h"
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

TEST(SafeFile, ANameAsLongAsANameMayBeIsWritten) {
    // The hidden temporary name is cut to fit beside such a name, on whole characters.
    testsupport::TempHome home;
    const QString names[] = {QString(255, u'n'),
                             QString(127, u'\u00e9') + QStringLiteral("x")};  // 255 bytes of 2-byte characters
    for (const QString& name : names) {
        const QString target = home.file(name);
        QString error;
        EXPECT_TRUE(files::write_file_safely(target, "long", &error)) << name.size() << error.toStdString();
        EXPECT_EQ(testsupport::read_file(target), QByteArray("long"));
        ASSERT_TRUE(QFile::remove(target));
    }
    EXPECT_TRUE(entries(home.path()).isEmpty());
    // One byte over is the system's refusal, not ours.
    int code = 0;
    EXPECT_FALSE(files::write_file_safely(home.file(QString(256, u'n')), "x", nullptr, &code));
    EXPECT_EQ(code, ENAMETOOLONG);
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

TEST(SafeFile, AFolderAtTheTargetsNameIsRefused) {
    testsupport::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.file("out.txt")));
    ASSERT_TRUE(QFile::link(home.file("out.txt"), home.file("link.txt")));
    for (const char* name : {"out.txt", "link.txt"}) {
        files::SafeFile f(home.file(name));
        EXPECT_FALSE(f.open());
        EXPECT_TRUE(f.open_failed());
        EXPECT_EQ(f.error_code(), EISDIR);
    }
    EXPECT_TRUE(QFileInfo(home.file("out.txt")).isDir());
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{"link.txt", "out.txt"}));
}

// Small writes are gathered, large ones pass; bytes, characters and a
// device's writes all land in order.
TEST(SafeFile, WritesOfEverySizeAndThroughItsDevice) {
    testsupport::TempHome home;
    const QString target = home.file("out.bin");
    files::SafeFile f(target);
    ASSERT_TRUE(f.open());
    QByteArray expected;
    for (int i = 0; i < 50000; ++i) {
        ASSERT_TRUE(f.put(char('a' + i % 26)));
        expected += char('a' + i % 26);
    }
    const QByteArray big(files::SafeFile::buffer_size + 17, 'B');
    ASSERT_TRUE(f.write(big));
    expected += big;
    ASSERT_EQ(f.device()->write("device"), 6);
    expected += "device";
    ASSERT_TRUE(f.write(QByteArray(files::SafeFile::buffer_size - 3, 'c')));
    expected += QByteArray(files::SafeFile::buffer_size - 3, 'c');
    EXPECT_FALSE(QFileInfo::exists(target));
    // What is written reads back before the commit, from the file and from
    // the buffer alike, and across the two.
    const qint64 n = expected.size();
    for (const auto& [from, size] : {std::pair<qint64, qint64>{0, n}, {49990, 40}, {n - 1000, 1000}, {n - 5, 5}}) {
        QByteArray got(size, '\0');
        ASSERT_TRUE(f.read_back(from, got.data(), size)) << from;
        EXPECT_EQ(got, expected.mid(from, size)) << from;
    }
    char beyond[2];
    EXPECT_FALSE(f.read_back(n - 1, beyond, 2));
    ASSERT_TRUE(f.commit());
    EXPECT_EQ(testsupport::read_file(target), expected);
}

// What was written after a point is dropped, in the buffer or already in
// the file, and the file goes on from there; a point past what was written
// is refused. sync() and place() commit in two steps.
TEST(SafeFile, ATruncatedFileGoesOnFromThePointItWasCutAt) {
    testsupport::TempHome home;
    const QString target = home.file("errors.txt");
    const QByteArray big(3 * files::SafeFile::buffer_size / 2, 'a');
    files::SafeFile f(target);
    ASSERT_TRUE(f.open());
    ASSERT_TRUE(f.write(big));                  // the buffer goes to the file
    ASSERT_TRUE(f.write(QByteArray("bcd")));     // in the buffer
    EXPECT_FALSE(f.truncate(big.size() + 4));
    ASSERT_TRUE(f.truncate(big.size() + 1));     // inside the buffer
    ASSERT_TRUE(f.write(QByteArray("x")));
    ASSERT_TRUE(f.truncate(1000));               // inside the file
    ASSERT_TRUE(f.write(QByteArray("end")));
    ASSERT_TRUE(f.sync());
    EXPECT_FALSE(QFileInfo::exists(target));
    QString folder;
    ASSERT_TRUE(f.place(&folder));
    EXPECT_EQ(folder, QFileInfo(target).absolutePath());
    EXPECT_EQ(testsupport::read_file(target), big.left(1000) + "end");
    EXPECT_EQ(entries(home.path()), QStringList{"errors.txt"});
}

TEST(SafeFile, ADeviceWriteOnAFullDiskFails) {
    testsupport::FullDisk disk;
    const QString target = disk.file("out.png");
    disk.fill(0);
    files::SafeFile f(target);
    ASSERT_TRUE(f.open());
    const QByteArray big(2 << 20, 'p');
    EXPECT_EQ(f.device()->write(big), -1);
    EXPECT_FALSE(f.device()->errorString().isEmpty());
    EXPECT_FALSE(f.commit());
    EXPECT_EQ(f.error_code(), ENOSPC);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A batch puts nothing in place before finish(), then every file, more of
// them than it holds open at once, each with its permissions.
TEST(SafeFileBatch, PutsEveryFileInPlaceAtTheEnd) {
    testsupport::TempHome home;
    ASSERT_TRUE(testsupport::write_file(home.file("f0.txt"), "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(home.file("f0.txt")).constData(), 0640), 0);
    const int count = int(files::SafeFileBatch::max_open) + 5;
    files::SafeFileBatch batch;
    for (int i = 0; i < count; ++i) {
        files::SafeFile f(home.file(QStringLiteral("f%1.txt").arg(i)), &batch);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write("file " + QByteArray::number(i)));
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(batch.waiting(), count);
    EXPECT_EQ(testsupport::read_file(home.file("f0.txt")), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(home.file("f1.txt")));
    ASSERT_TRUE(batch.finish()) << batch.error_string().toStdString();
    EXPECT_EQ(batch.waiting(), 0);
    EXPECT_EQ(entries(home.path()).size(), count);  // no hidden file left
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(testsupport::read_file(home.file(QStringLiteral("f%1.txt").arg(i))), "file " + QByteArray::number(i));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(home.file("f0.txt")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeFileBatch, ABatchNotFinishedLeavesTheTargetsAndNoTrace) {
    testsupport::TempHome home;
    ASSERT_TRUE(testsupport::write_file(home.file("a.txt"), "keep"));
    {
        files::SafeFileBatch batch;
        for (const char* name : {"a.txt", "b.txt"}) {
            files::SafeFile f(home.file(name), &batch);
            ASSERT_TRUE(f.open());
            ASSERT_TRUE(f.write("new"));
            ASSERT_TRUE(f.commit());
        }
        files::SafeFile uncommitted(home.file("c.txt"), &batch);
        ASSERT_TRUE(uncommitted.open());
    }
    EXPECT_EQ(entries(home.path()), QStringList{"a.txt"});
    EXPECT_EQ(testsupport::read_file(home.file("a.txt")), QByteArray("keep"));
}

// A file of the batch that cannot be written fails its own commit; the
// batch still puts the others in place.
TEST(SafeFileBatch, AFileThatFailsLeavesTheOthers) {
    testsupport::FullDisk disk;
    ASSERT_TRUE(files::write_file_safely(disk.file("b.txt"), "old b"));
    files::SafeFileBatch batch;
    {
        files::SafeFile a(disk.file("a.txt"), &batch);
        ASSERT_TRUE(a.open());
        ASSERT_TRUE(a.write("a"));
        ASSERT_TRUE(a.commit());
    }
    disk.fill(0);
    {
        files::SafeFile b(disk.file("b.txt"), &batch);
        ASSERT_TRUE(b.open());
        b.write(QByteArray(2 << 20, 'b'));
        EXPECT_FALSE(b.commit());
        EXPECT_EQ(b.error_code(), ENOSPC);
    }
    EXPECT_TRUE(batch.finish());
    QFile::remove(disk.file(".filler"));
    files::testing::set_write_limit(-1);
    EXPECT_EQ(testsupport::read_file(disk.file("a.txt")), QByteArray("a"));
    EXPECT_EQ(testsupport::read_file(disk.file("b.txt")), QByteArray("old b"));
    EXPECT_EQ(entries(disk.path()), (QStringList{"a.txt", "b.txt"}));
}

// The files of a folder synced once are in place as they are committed; the
// folder's one sync and its move give it its name. Only that folder, and
// only until it has its name, spares its files their own sync. A folder of
// a few files syncs each file's data as it is committed and never its whole
// file system; one of many syncs the file system once, and no file alone.
TEST(SyncedFolder, FilesArePutInPlaceAndTheFolderTakesItsNameOnceSynced) {
    for (const qsizetype expected : {qsizetype(2), files::SyncedFolder::file_system_sync_from()}) {
        SCOPED_TRACE(expected);
        const bool many = expected >= files::SyncedFolder::file_system_sync_from();
        testsupport::TempHome home;
        const QString work = home.file(".split-work");
        const QString sub = work + QStringLiteral("/inner");
        ASSERT_TRUE(QDir().mkpath(sub));
        const QString done = home.file("Pages from book");
        const files::testing::SyncCounts before = files::testing::sync_counts();
        {
            files::SyncedFolder folder(work, expected);
            EXPECT_EQ(files::SyncedFolder::commit_sync(work),
                      many ? files::SyncedFolder::CommitSync::None : files::SyncedFolder::CommitSync::Data);
            EXPECT_TRUE(files::SyncedFolder::covers(work + QStringLiteral("/")));
            EXPECT_FALSE(files::SyncedFolder::covers(sub));
            EXPECT_FALSE(files::SyncedFolder::covers(home.path()));
            for (const char* name : {"book_1-30.pdf", "book_31-60.pdf"}) {
                files::SafeFile f(work + u'/' + QString::fromLatin1(name));
                ASSERT_TRUE(f.open());
                ASSERT_TRUE(f.write(QByteArray("pages of ") + name));
                ASSERT_TRUE(f.commit());
                EXPECT_EQ(testsupport::read_file(work + u'/' + QString::fromLatin1(name)),
                          QByteArray("pages of ") + name);
            }
            EXPECT_EQ(entries(work), (QStringList{"book_1-30.pdf", "book_31-60.pdf"}));  // no hidden file left
            ASSERT_TRUE(folder.sync()) << folder.error_code();
            const files::testing::SyncCounts after = files::testing::sync_counts();
            EXPECT_EQ(after.file_systems - before.file_systems, many ? 1 : 0);
            EXPECT_EQ(after.files - before.files, many ? 0 : 2);
            ASSERT_TRUE(folder.move_to(done));
            EXPECT_FALSE(QFileInfo::exists(work));
            EXPECT_EQ(entries(done), (QStringList{"book_1-30.pdf", "book_31-60.pdf"}));
            // Under its name the folder is done: no longer covered.
            EXPECT_FALSE(files::SyncedFolder::covers(done));
            EXPECT_FALSE(files::SyncedFolder::covers(work));
            // A name already taken is refused.
            const QString second = home.file(".second-work");
            ASSERT_TRUE(QDir().mkpath(second));
            files::SyncedFolder other(second, expected);
            EXPECT_FALSE(other.move_to(done));
            EXPECT_TRUE(QFileInfo(second).isDir());
            EXPECT_TRUE(files::SyncedFolder::covers(second));
        }
        EXPECT_FALSE(files::SyncedFolder::covers(home.file(".second-work")));
    }
}

// A batch of a few files syncs each file's data, never the whole file
// system; one of many (as many as it holds open at once) syncs the file
// system once.
TEST(SafeFileBatch, OnlyABatchOfManyFilesSyncsTheWholeFileSystem) {
    const qsizetype many =
        std::min(static_cast<qsizetype>(files::SafeFileBatch::max_open), files::SyncedFolder::file_system_sync_from());
    for (const qsizetype count : {qsizetype(3), many}) {
        SCOPED_TRACE(count);
        testsupport::TempHome home;
        const files::testing::SyncCounts before = files::testing::sync_counts();
        files::SafeFileBatch batch;
        for (qsizetype i = 0; i < count; ++i) {
            files::SafeFile f(home.file(QStringLiteral("card%1.vcf").arg(i)), &batch);
            ASSERT_TRUE(f.open());
            ASSERT_TRUE(f.write("card"));
            ASSERT_TRUE(f.commit());
        }
        ASSERT_TRUE(batch.finish());
        EXPECT_EQ(entries(home.path()).size(), count);
        const files::testing::SyncCounts after = files::testing::sync_counts();
        EXPECT_EQ(after.file_systems - before.file_systems, count == many ? 1 : 0);
        EXPECT_EQ(after.files - before.files, count == many ? 0 : count);
    }
}

// ---- A folder put in place ------------------------------------------------------

// The folders beside the target (hidden ones included) by what they hold.
QMap<QString, QStringList> folders_in(const QString& parent) {
    QMap<QString, QStringList> out;
    for (const QString& f : QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        out.insert(f, entries(parent + u'/' + f));
    return out;
}

// Stopped before any of its steps, as a crash would stop it, the new folder
// and the old one are each whole, under the name or a hidden name beside
// it; where names can be exchanged the name always holds one of them. The
// old one is deleted last, once the new one has the name.
TEST(FolderInPlace, AStopAtAnyStepLosesNeitherFolder) {
    const QStringList old_files{"earlier.pdf"}, new_files{"book_1-2.pdf", "book_3-4.pdf"};
    for (bool exchange : {true, false}) {
        files::testing::set_no_name_exchange(!exchange);
        const std::vector<std::string> steps =
            exchange ? std::vector<std::string>{"exchange", "remove"} : std::vector<std::string>{"aside", "in", "remove"};
        for (size_t stop = 0; stop <= steps.size(); ++stop) {
            SCOPED_TRACE((exchange ? "exchanged, stopped before step " : "aside, stopped before step ") +
                         std::to_string(stop));
            testsupport::TempHome home;
            const QString target = home.file("Pages from book"), fresh = home.file(".Pages from book-new");
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(QDir().mkpath(fresh));
            ASSERT_TRUE(testsupport::write_file(target + "/earlier.pdf", "old"));
            for (const QString& f : new_files) ASSERT_TRUE(testsupport::write_file(fresh + u'/' + f, "new"));
            std::vector<std::string> seen;
            files::testing::set_folder_step_hook([&](const char* s) {
                seen.push_back(s);
                return seen.size() <= stop;
            });
            QStringList named_at_removal;
            const files::FolderReplacement r = files::put_folder_in_place(fresh, target, [&](const QString& old) {
                named_at_removal = entries(target);
                return QDir(old).removeRecursively();
            });
            files::testing::set_folder_step_hook({});
            EXPECT_EQ(seen, std::vector<std::string>(steps.begin(), steps.begin() + std::min(stop + 1, steps.size())));
            const QMap<QString, QStringList> folders = folders_in(home.path());
            const QList<QStringList> held = folders.values();
            EXPECT_EQ(held.count(new_files), 1) << folders.keys().join(", ").toStdString();
            EXPECT_EQ(held.count(old_files), stop < steps.size() ? 1 : 0);
            EXPECT_EQ(folders.size(), stop < steps.size() ? 2 : 1);
            if (exchange || stop != 1) EXPECT_TRUE(folders.value("Pages from book") == old_files ||
                                                   folders.value("Pages from book") == new_files);
            const bool placed = stop >= steps.size() - 1;
            EXPECT_EQ(r.placed, placed);
            if (placed) EXPECT_EQ(folders.value("Pages from book"), new_files);
            if (stop == steps.size()) {
                EXPECT_EQ(named_at_removal, new_files);
                EXPECT_TRUE(r.left.isEmpty());
            } else if (placed) {
                EXPECT_EQ(entries(r.left), old_files);
            }
        }
    }
    files::testing::set_no_name_exchange(false);
}

// Nothing at the name: the folder takes it. A file or a link there is
// removed itself (the folder a link names stays as it was); a folder that
// cannot be deleted is left whole beside, named in the result.
TEST(FolderInPlace, WhatStoodAtTheNameGoesAfterTheNewFolderHasIt) {
    testsupport::TempHome home;
    const QString target = home.file("Pages from book");
    auto fresh = [&] {
        const QString f = home.file(".work");
        EXPECT_TRUE(QDir().mkpath(f));
        EXPECT_TRUE(testsupport::write_file(f + "/new.pdf", "new"));
        return f;
    };
    int removals = 0;
    const auto counted = [&](const QString& old) {
        ++removals;
        return QDir(old).removeRecursively();
    };
    files::FolderReplacement r = files::put_folder_in_place(fresh(), target, counted);
    EXPECT_TRUE(r.placed);
    EXPECT_EQ(entries(target), QStringList{"new.pdf"});
    EXPECT_EQ(folders_in(home.path()).keys(), QStringList{"Pages from book"});

    for (bool exchange : {true, false}) {
        files::testing::set_no_name_exchange(!exchange);
        QDir(target).removeRecursively();
        ASSERT_TRUE(testsupport::write_file(target, "a file"));
        r = files::put_folder_in_place(fresh(), target, counted);
        EXPECT_TRUE(r.placed);
        EXPECT_EQ(entries(target), QStringList{"new.pdf"});

        const QString elsewhere = home.file("elsewhere");
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(testsupport::write_file(elsewhere + "/mine.pdf", "mine"));
        QDir(target).removeRecursively();
        ASSERT_TRUE(QFile::link(elsewhere, target));
        r = files::put_folder_in_place(fresh(), target, counted);
        EXPECT_TRUE(r.placed);
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(entries(target), QStringList{"new.pdf"});
        EXPECT_EQ(entries(elsewhere), QStringList{"mine.pdf"});
        QDir(elsewhere).removeRecursively();

        r = files::put_folder_in_place(fresh(), target, [](const QString&) { return false; });
        EXPECT_TRUE(r.placed);
        EXPECT_EQ(entries(target), QStringList{"new.pdf"});
        EXPECT_EQ(entries(r.left), QStringList{"new.pdf"});  // the one before
        EXPECT_EQ(QFileInfo(r.left).absolutePath(), home.path());
        EXPECT_TRUE(QFileInfo(r.left).fileName().startsWith(u'.'));
        QDir(r.left).removeRecursively();
        EXPECT_EQ(folders_in(home.path()).keys(), QStringList{"Pages from book"});
    }
    files::testing::set_no_name_exchange(false);
    EXPECT_EQ(removals, 0);  // files and links go without it
}

// A write that fails inside a folder synced once still fails its own commit
// and leaves nothing under the target's name.
TEST(SyncedFolder, AFullDiskFailsTheFilesCommit) {
    for (const qsizetype expected : {qsizetype(1), files::SyncedFolder::file_system_sync_from()}) {
        SCOPED_TRACE(expected);
        testsupport::FullDisk disk;
        files::SyncedFolder folder(disk.path(), expected);
        disk.fill(0);
        {
            files::SafeFile f(disk.file("book_1-30.pdf"));
            ASSERT_TRUE(f.open());
            f.write(QByteArray(2 << 20, 'p'));
            EXPECT_FALSE(f.commit());
            EXPECT_EQ(f.error_code(), ENOSPC);
        }
        QFile::remove(disk.file(".filler"));
        files::testing::set_write_limit(-1);
        EXPECT_FALSE(QFileInfo::exists(disk.file("book_1-30.pdf")));
        EXPECT_EQ(entries(disk.path()), QStringList{});
    }
}

// ---- What a killed job leaves ------------------------------------------------------

// Every entry of a folder, hidden ones included, each with a "/" after a
// folder's name, in the order of their names.
QStringList all_in(const QString& folder) {
    QStringList out;
    for (const QFileInfo& e : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot,
                                                         QDir::Name))
        out << e.fileName() + (e.isDir() && !e.isSymLink() ? "/" : "");
    out.sort();
    return out;
}

// A listing as one line, for a failure's message.
std::string listed(const QStringList& entries) { return entries.join(" | ").toStdString(); }

// A user other than the one the test runs as, owning an entry.
void give_away(const QString& path) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), ::geteuid() == 65534 ? 65533 : 65534, gid_t(-1)), 0)
        << "the test runs as a user that may give files away";
}

// The folder a job makes before it has the target's name is a person's own
// new folder: 0777 less the umask, as the files in it are 0666 less the
// umask; it goes when it has not taken the name.
TEST(StagedFolder, IsMadeAsAPersonsOwnNewFolderIsBesideItsTarget) {
    testsupport::TempHome home;
    const QString target = home.file("Pages from book");
    for (const mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        QString made;
        struct stat folder {}, file {};
        {
            files::StagedFolder staged(target);
            EXPECT_TRUE(staged.path().isEmpty());
            ASSERT_TRUE(staged.make()) << staged.error_code();
            made = staged.path();
            ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &folder), 0);
            ASSERT_TRUE(files::write_file_safely(made + "/book_1-2.pdf", "pages"));
            ASSERT_EQ(::stat(QFile::encodeName(made + "/book_1-2.pdf").constData(), &file), 0);
        }
        ::umask(old);
        EXPECT_EQ(folder.st_mode & 07777, 0777 & ~mask);
        EXPECT_EQ(file.st_mode & 07777, 0666 & ~mask);
        EXPECT_EQ(QFileInfo(made).absolutePath(), home.path());
        EXPECT_TRUE(QRegularExpression("^\\.Pages from book-[A-Za-z0-9]{6}$").match(QFileInfo(made).fileName()).hasMatch())
            << made.toStdString();
        EXPECT_EQ(listed(all_in(home.path())), listed(QStringList{}));
    }
}

// The new files a killed writer leaves go with the next job on the same
// target, and only they: exactly the form SafeFile gives them, plain files
// of the user. A person's files of near forms, other targets' leftovers and
// other users' files stay.
TEST(Leftovers, TheNewFilesOfAKilledWriterGoWithTheNextJobOnTheSameTarget) {
    testsupport::TempHome home;
    const QString target = home.file("report_Reverse.pdf");
    const QStringList gone{".report_Reverse.pdf.aB3dE9", ".report_Reverse.pdf.000000"};
    const QStringList kept{".report_Reverse.pdf.aB3dE",  ".report_Reverse.pdf.aB3dE9x", ".report_Reverse.pdf.aB-dE9",
                           "report_Reverse.pdf.aB3dE9",  ".report_Reverse.pdf-aB3dE9",  ".other.pdf.aB3dE9",
                           ".report_Reverse.pdfaB3dE9",  ".report_Reverse.pdf.aB3dE9.old"};
    for (const QString& name : gone + kept) ASSERT_TRUE(testsupport::write_file(home.file(name), "x"));
    ASSERT_TRUE(QDir().mkdir(home.file(".report_Reverse.pdf.Folder")));
    ASSERT_TRUE(QFile::link(home.file("report_Reverse.pdf.aB3dE9"), home.file(".report_Reverse.pdf.Link01")));
    ASSERT_TRUE(testsupport::write_file(home.file(".report_Reverse.pdf.Theirs"), "x"));
    give_away(home.file(".report_Reverse.pdf.Theirs"));

    ASSERT_TRUE(files::write_file_safely(target, "the output"));
    QStringList expected = kept + QStringList{".report_Reverse.pdf.Folder/", ".report_Reverse.pdf.Link01",
                                              ".report_Reverse.pdf.Theirs", "report_Reverse.pdf"};
    expected.sort();
    EXPECT_EQ(listed(all_in(home.path())), listed(expected));
    EXPECT_EQ(testsupport::read_file(target), "the output");

    // A name as long as a name may be: its new files have it cut short.
    const QString longest = home.file(QString(255, u'n'));
    const QString cut = home.file(QStringLiteral(".") + QString(247, u'n') + QStringLiteral(".Zz9Zz9"));
    ASSERT_TRUE(testsupport::write_file(cut, "x"));
    ASSERT_TRUE(files::write_file_safely(longest, "long"));
    EXPECT_FALSE(QFileInfo::exists(cut));
}

// A writer killed as it writes leaves its new file; while it runs, another
// job on the same target (or the same folder) leaves that file alone, in
// another process as in this one; once the writer is dead, the next job
// clears it.
TEST(Leftovers, AWritersNewFileStaysWhileItRunsAndGoesOnceItIsKilled) {
    testsupport::TempHome home;
    const QString target = home.file("book_Reverse.pdf");
    const auto hidden = [&] {
        QStringList l = all_in(home.path());
        l.removeAll("book_Reverse.pdf");
        return l;
    };
    testsupport::ChildJob writer([&](const std::function<void()>& stop) {
        files::SafeFile f(target);
        if (!f.open() || !f.write(QByteArray(3 << 20, 'p'))) return false;
        stop();
        return f.commit();
    });
    ASSERT_TRUE(writer.wait_stopped());
    const QStringList half_done = hidden();
    ASSERT_EQ(half_done.size(), 1);
    EXPECT_TRUE(half_done[0].startsWith(".book_Reverse.pdf."));

    // Another job meanwhile, here and in this folder: the writer's file stays.
    ASSERT_TRUE(files::write_file_safely(target, "mine"));
    ASSERT_TRUE(files::write_file_safely(home.file("other.pdf"), "other"));
    {
        files::SafeFileBatch batch;
        files::SafeFile f(target, &batch);
        ASSERT_TRUE(f.open() && f.write("batch") && f.commit());
        ASSERT_TRUE(batch.finish());
    }
    EXPECT_EQ(listed(hidden()), listed((QStringList{half_done[0], "other.pdf"})));

    writer.kill();
    EXPECT_EQ(listed(hidden()), listed((QStringList{half_done[0], "other.pdf"})));  // what the kill leaves
    ASSERT_TRUE(files::write_file_safely(target, "after"));
    EXPECT_EQ(listed(hidden()), listed(QStringList{"other.pdf"}));
    EXPECT_EQ(testsupport::read_file(target), "after");

    // A writer let go on after another job came by commits its file whole.
    testsupport::ChildJob second([&](const std::function<void()>& stop) {
        files::SafeFile f(target);
        if (!f.open() || !f.write("second")) return false;
        stop();
        return f.commit();
    });
    ASSERT_TRUE(second.wait_stopped());
    ASSERT_TRUE(files::write_file_safely(target, "between"));
    second.resume();
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(testsupport::read_file(target), "second");
    EXPECT_EQ(listed(hidden()), listed(QStringList{"other.pdf"}));
}

// A batch clears the new files left for each of its own targets, once it
// holds their folder, and no other target's.
TEST(Leftovers, ABatchClearsWhatWasLeftForItsOwnTargets) {
    testsupport::TempHome home;
    for (const char* name : {".card1.vcf.aaaaaa", ".card2.vcf.bbbbbb", ".card2.vcf.cccccc", ".card9.vcf.dddddd"})
        ASSERT_TRUE(testsupport::write_file(home.file(name), "x"));
    files::SafeFileBatch batch;
    for (const char* name : {"card1.vcf", "card2.vcf", "card3.vcf"}) {
        files::SafeFile f(home.file(name), &batch);
        ASSERT_TRUE(f.open() && f.write("card") && f.commit());
    }
    ASSERT_TRUE(batch.finish());
    EXPECT_EQ(listed(all_in(home.path())), listed((QStringList{".card9.vcf.dddddd", "card1.vcf", "card2.vcf", "card3.vcf"})));
}

// A new folder's leftovers, as a killed job leaves them: its staged folder
// (half written, or the old folder being deleted from there) and, where the
// file system could not exchange names, the old folder moved aside. The
// next job on the target puts the old folder back where nothing stands at
// the name and removes the rest; near forms, other targets' and other
// users' entries stay.
TEST(Leftovers, AFoldersLeftoversAreClearedAndAnOldFolderMovedAsideComesBack) {
    testsupport::TempHome home;
    const QString target = home.file("Pages from book");
    const auto folder = [&](const QString& name, const QByteArray& file) {
        EXPECT_TRUE(QDir().mkpath(home.file(name)));
        EXPECT_TRUE(testsupport::write_file(home.file(name) + "/" + file, "x"));
    };
    const QStringList kept{".Pages from book-aB3dE",        ".Pages from book-aB3dE9x",  ".Pages from book-aB3d-9",
                           "Pages from book-aB3dE9",        ".Pages from book.aB3dE9",   ".Pages from book-aB3dE9.older",
                           ".Pages from booklet-aB3dE9",    ".Pages from book-Theirs"};
    for (const QString& name : kept) folder(name, "person.pdf");
    give_away(home.file(".Pages from book-Theirs"));
    ASSERT_TRUE(testsupport::write_file(home.file(".Pages from book-AFile1"), "a file, not a staged folder"));
    const auto expected = [&](QStringList more) {
        for (const QString& k : kept) more << k + "/";
        more << ".Pages from book-AFile1";
        more.sort();
        return more;
    };

    // Nothing at the name: the old folder comes back, the new one goes.
    folder(".Pages from book-Old001.old", "earlier.pdf");
    folder(".Pages from book-New001", "book_1-2.pdf");
    { files::StagedFolder staged(target); }
    EXPECT_EQ(listed(all_in(home.path())), listed(expected({"Pages from book/"})));
    EXPECT_EQ(entries(target), QStringList{"earlier.pdf"});

    // Something at the name: whatever was left aside and half deleted goes.
    folder(".Pages from book-Old002.old", "older.pdf");
    folder(".Pages from book-Half01", "earlier.pdf");
    ASSERT_TRUE(testsupport::write_file(home.file(".Pages from book-Old003.old"), "a file that stood at the name"));
    {
        files::StagedFolder staged(target);
        ASSERT_TRUE(staged.make());
    }
    EXPECT_EQ(listed(all_in(home.path())), listed(expected({"Pages from book/"})));
    EXPECT_EQ(entries(target), QStringList{"earlier.pdf"});

    // While another job holds the folder, nothing is touched.
    folder(".Pages from book-New002", "book_1-2.pdf");
    ASSERT_TRUE(QDir(target).removeRecursively());
    folder(".Pages from book-Old004.old", "earlier.pdf");
    {
        files::SafeFile writing(home.file("other.pdf"));
        ASSERT_TRUE(writing.open());
        files::StagedFolder staged(target);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_TRUE(QFileInfo::exists(home.file(".Pages from book-New002")));
    }
    { files::StagedFolder staged(target); }
    EXPECT_EQ(listed(all_in(home.path())), listed(expected({"Pages from book/"})));
    EXPECT_EQ(entries(target), QStringList{"earlier.pdf"});
}

// A folder put in place, stopped before each of its steps as a kill stops
// it: the next job on the target finds the old folder or the new one under
// the name, whole, and nothing hidden beside it.
TEST(Leftovers, WhatAStoppedFolderReplacementLeavesIsPutRightByTheNextJob) {
    const QStringList old_files{"earlier.pdf"}, new_files{"book_1-2.pdf", "book_3-4.pdf"};
    for (bool exchange : {true, false}) {
        const std::vector<std::string> steps =
            exchange ? std::vector<std::string>{"exchange", "remove"} : std::vector<std::string>{"aside", "in", "remove"};
        for (size_t stop = 0; stop < steps.size(); ++stop) {
            SCOPED_TRACE((exchange ? "exchanged, stopped before " : "aside, stopped before ") + steps[stop]);
            testsupport::TempHome home;
            const QString target = home.file("Pages from book");
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(testsupport::write_file(target + "/earlier.pdf", "old"));
            // The new folder under the name a job's staged folder has.
            const QString staged = home.file(".Pages from book-Stg001");
            ASSERT_TRUE(QDir().mkpath(staged));
            for (const QString& f : new_files) ASSERT_TRUE(testsupport::write_file(staged + u'/' + f, "new"));
            files::testing::set_no_name_exchange(!exchange);
            size_t seen = 0;
            files::testing::set_folder_step_hook([&](const char*) { return seen++ < stop; });
            files::put_folder_in_place(staged, target);
            files::testing::set_folder_step_hook({});
            files::testing::set_no_name_exchange(false);
            const bool placed = steps[stop] == "remove";
            EXPECT_EQ(all_in(home.path()).size(), 2);  // both folders, as the stop left them
            { files::StagedFolder next(target); }
            EXPECT_EQ(listed(all_in(home.path())), listed(QStringList{"Pages from book/"}));
            EXPECT_EQ(entries(target), placed ? new_files : old_files);
        }
    }
}

}  // namespace
