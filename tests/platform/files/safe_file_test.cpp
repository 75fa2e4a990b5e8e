#include "platform/files/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <grp.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "platform/files/temporaries.h"
#include "support/child_job.h"
#include "support/file_rights.h"
#include "support/own_entries.h"
#include "support/private_proc.h"
#include "support/second_mount.h"
#include "support/stopped_mount.h"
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

// A file of the batch that cannot take its target's name (a folder came
// there after its commit) fails the finish, and every file of the batch
// goes: the files renamed before it give their targets back the old files,
// whether one stood there or none.
TEST(SafeFileBatch, ARenameThatFailsPutsNoFileInPlace) {
    testsupport::TempHome home;
    ASSERT_TRUE(testsupport::write_file(home.file("a.txt"), "old a"));
    ASSERT_TRUE(testsupport::write_file(home.file("d.txt"), "old d"));
    files::SafeFileBatch batch;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        files::SafeFile f(home.file(name), &batch);
        ASSERT_TRUE(f.open());
        ASSERT_TRUE(f.write(QByteArray("new ") + name));
        ASSERT_TRUE(f.commit());
    }
    ASSERT_TRUE(QDir().mkdir(home.file("c.txt")));
    EXPECT_FALSE(batch.finish());
    EXPECT_EQ(batch.failed_target(), home.file("c.txt"));
    EXPECT_EQ(batch.error_code(), EISDIR);
    EXPECT_EQ(entries(home.path()), (QStringList{"a.txt", "d.txt"}));  // and the folder
    EXPECT_EQ(testsupport::read_file(home.file("a.txt")), QByteArray("old a"));
    EXPECT_EQ(testsupport::read_file(home.file("d.txt")), QByteArray("old d"));
    EXPECT_TRUE(QFileInfo(home.file("c.txt")).isDir());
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
            const files::FolderReplacement r = files::put_folder_in_place(fresh, target, [&](const files::FoundEntry& old) {
                named_at_removal = entries(target);
                return files::remove_folder(old);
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
    const auto counted = [&](const files::FoundEntry& old) {
        ++removals;
        return files::remove_folder(old);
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

        r = files::put_folder_in_place(fresh(), target, [](const files::FoundEntry&) { return false; });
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

using files::temporaries::Kind;

// The kind of the program's temporary for `output` an entry's name is, or
// 0 for any other name.
char kind_of(const QString& entry, const QString& output) {
    Kind kind{};
    return files::temporaries::read_name(QFile::encodeName(entry), QFile::encodeName(output), &kind) ? char(kind) : 0;
}

// A listing with the program's temporaries for `output` shown by kind
// ("<n>", "<s>", "<o>").
QStringList shown(const QString& folder, const QString& output) {
    QStringList out;
    for (const QString& e : all_in(folder)) {
        const char k = kind_of(e.endsWith(u'/') ? e.chopped(1) : e, output);
        out << (k ? QStringLiteral("<%1>").arg(QLatin1Char(k)) : e);
    }
    out.sort();
    return out;
}

// The paths in a folder of the program's temporaries for `output`.
QStringList temporaries_of(const QString& folder, const QString& output) {
    QStringList out;
    for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (kind_of(e, output)) out << folder + u'/' + e;
    return out;
}

// Runs a job in a child process to its point and kills it there.
void killed(const testsupport::ChildJob::Job& job) {
    testsupport::ChildJob child(job);
    ASSERT_TRUE(child.wait_stopped());
    child.kill();
}

// A writer of the target that stops with its new file half written.
testsupport::ChildJob::Job writing(const QString& target, const QByteArray& bytes = "half") {
    return [target, bytes](const std::function<void()>& stop) {
        files::SafeFile f(target);
        if (!f.open() || !f.write(bytes)) return false;
        stop();
        return f.commit();
    };
}

// A job that stops with its new folder for the target half made.
testsupport::ChildJob::Job staging(const QString& target) {
    return [target](const std::function<void()>& stop) {
        files::StagedFolder staged(target);
        if (!staged.make() || !files::write_file_safely(staged.path() + "/book_1-2.pdf", "half")) return false;
        stop();
        return true;
    };
}

// The folder a job makes before it has the target's name is a person's own
// new folder: 0777 less the umask, as the files in it are 0666 less the
// umask; it carries the program's mark and goes when it has not taken the
// name.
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
        EXPECT_EQ(kind_of(QFileInfo(made).fileName(), "Pages from book"), 's') << made.toStdString();
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith(".Pages from book.kelvory-s-")) << made.toStdString();
        EXPECT_EQ(listed(all_in(home.path())), listed(QStringList{}));
    }
}

// The mark: a name says its kind, its output and its maker, and its check
// ties it to the whole of the output's name; a name cut short to fit is
// still its output's alone. Names that only look like one are none.
TEST(Temporaries, ANameCarriesTheMarkOfItsKindOutputAndMaker) {
    const files::temporaries::Maker me = files::temporaries::this_process();
    EXPECT_EQ(me.pid, ::getpid());
    EXPECT_NE(me.boot, "x");
    EXPECT_NE(me.space, "x");
    EXPECT_NE(me.start, "x");
    for (const Kind kind : {Kind::NewFile, Kind::Staged, Kind::OldOutput}) {
        const QByteArray name = files::temporaries::fresh_name("book_Reverse.pdf", kind, 255);
        Kind read{};
        files::temporaries::Maker maker;
        ASSERT_TRUE(files::temporaries::read_name(name, "book_Reverse.pdf", &read, &maker)) << name.constData();
        EXPECT_EQ(read, kind);
        EXPECT_EQ(maker.pid, me.pid);
        EXPECT_EQ(maker.boot, me.boot);
        EXPECT_EQ(maker.start, me.start);
        EXPECT_FALSE(files::temporaries::read_name(name, "book_Reverse.pdf.pdf"));
        EXPECT_FALSE(files::temporaries::read_name(name, "book_Reverse.pd"));
        QByteArray wrong = name;
        wrong[wrong.size() - 1] = wrong.endsWith('0') ? '1' : '0';
        EXPECT_FALSE(files::temporaries::read_name(wrong, "book_Reverse.pdf"));
        EXPECT_NE(files::temporaries::fresh_name("book_Reverse.pdf", kind, 255), name);  // a random part of its own
    }
    // Two names as long as a name may be, alike in their first 200 bytes:
    // cut short to fit, each temporary is still its own output's.
    const QByteArray a = QByteArray(200, 'n') + QByteArray(55, 'a'), b = QByteArray(200, 'n') + QByteArray(55, 'b');
    const QByteArray of_a = files::temporaries::fresh_name(a, Kind::NewFile, 255);
    EXPECT_LE(of_a.size(), 255);
    EXPECT_TRUE(files::temporaries::read_name(of_a, a));
    EXPECT_FALSE(files::temporaries::read_name(of_a, b));
    // Cut at a whole character.
    const QByteArray wide = QString(127, QChar(0xe9)).toUtf8() + 'x';
    const QByteArray of_wide = files::temporaries::fresh_name(wide, Kind::Staged, 255);
    EXPECT_TRUE(QString::fromUtf8(of_wide).toUtf8() == of_wide);
    EXPECT_TRUE(files::temporaries::read_name(of_wide, wide));
    for (const char* person : {".book_Reverse.pdf.backup", ".book_Reverse.pdf.kelvory-n-x-x-1-x-abcdefgh00000000",
                               ".book_Reverse.pdf.kelvory-backup", "book_Reverse.pdf.kelvory-n"})
        EXPECT_FALSE(files::temporaries::read_name(person, "book_Reverse.pdf")) << person;
}

// A name bound to its entry: it fits that entry alone (by its device,
// inode and birth time), and only under the user's own key: another
// user's program (another key) makes no name that fits, and a name with a
// random part fits nothing. The key is made once in the user's state
// folder, 32 bytes only the user may read, and read again as it stands;
// where the home's state folder is another user's, the one in the home the
// system names for the user is used; where none is the user's, no name is
// bound. A fixed place name is one for its output.
TEST(Temporaries, ABoundNameFitsItsOwnEntryAloneUnderTheUsersKey) {
    testsupport::TempHome home;
    const QString dir = home.file("job");
    ASSERT_TRUE(QDir().mkpath(dir + "/a"));
    ASSERT_TRUE(QDir().mkpath(dir + "/b"));
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    files::temporaries::Identity a, b;
    ASSERT_TRUE(files::temporaries::identity_of(fd, "a", &a));
    ASSERT_TRUE(files::temporaries::identity_of(fd, "b", &b));
    ASSERT_TRUE(files::temporaries::can_bind(fd));
    for (const Kind kind : {Kind::NewFile, Kind::Staged, Kind::OldOutput, Kind::Batch}) {
        const QByteArray name = files::temporaries::bound_name("Pages from book", kind, 255, a);
        Kind read{};
        ASSERT_TRUE(files::temporaries::read_name(name, "Pages from book", &read)) << name.constData();
        EXPECT_EQ(read, kind);
        EXPECT_TRUE(files::temporaries::bound_to(name, a));
        EXPECT_FALSE(files::temporaries::bound_to(name, b));
        files::temporaries::Identity reborn = a;
        ++reborn.born_ns;  // the same inode made again
        EXPECT_FALSE(files::temporaries::bound_to(name, reborn));
        EXPECT_EQ(files::temporaries::bound_name("Pages from book", kind, 255, a), name);
        EXPECT_FALSE(files::temporaries::bound_to(files::temporaries::fresh_name("Pages from book", kind, 255), a));
    }
    const QByteArray bound = files::temporaries::bound_name("Pages from book", Kind::OldOutput, 255, a);
    const QString key = home.file(".local/state/kelvory/key");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &st), 0);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray mine = testsupport::read_file(key);
    // Another key: nothing the user's program made fits.
    {
        testsupport::TempHome other;
        EXPECT_FALSE(files::temporaries::bound_to(bound, a));
        EXPECT_NE(testsupport::read_file(other.file(".local/state/kelvory/key")), mine);
    }
    EXPECT_TRUE(files::temporaries::bound_to(bound, a));
    EXPECT_EQ(files::temporaries::fixed_place_name("Pages from book", 255),
              files::temporaries::fixed_place_name("Pages from book", 255));
    Kind read{};
    EXPECT_TRUE(files::temporaries::read_name(files::temporaries::fixed_place_name("Pages from book", 255),
                                              "Pages from book", &read));
    EXPECT_EQ(read, Kind::OldOutput);
    if (::geteuid() == 0) {
        // The home's state folder another user's: the system's home for the
        // user keeps the key; with neither, none is kept.
        testsupport::TempHome sudo;
        const QString state = sudo.file(".local/state/kelvory");
        ASSERT_TRUE(QDir().mkpath(state));
        ASSERT_EQ(::chown(QFile::encodeName(state).constData(), 65534, 65534), 0);
        QTemporaryDir own;
        files::testing::set_system_home(QFile::encodeName(own.path()));
        EXPECT_TRUE(files::temporaries::can_bind(fd));
        EXPECT_TRUE(QFileInfo::exists(own.filePath(".local/state/kelvory/key")));
        QTemporaryDir theirs;
        ASSERT_TRUE(QDir().mkpath(theirs.filePath(".local/state/kelvory")));
        ASSERT_EQ(::chown(QFile::encodeName(theirs.filePath(".local/state/kelvory")).constData(), 65534, 65534), 0);
        files::testing::set_system_home(QFile::encodeName(theirs.path()));
        EXPECT_FALSE(files::temporaries::can_bind(fd));
        EXPECT_TRUE(files::temporaries::bound_name("Pages from book", Kind::OldOutput, 255, a).isEmpty());
        files::testing::set_system_home({});
    }
    ::close(fd);
}

// What a killed job's maker is, as a later job judges it: gone when it ran
// on this machine since its boot and no such process runs now (a zombie
// does not run); on a local file system also when it ran under another
// boot and its temporary has not changed since this one (this machine's
// own from before its boot, or a moved disk's); never when it may still
// run (another pid namespace's, another machine's writing through a share).
TEST(Temporaries, AMakerIsGoneOnlyWhenNoProcessOfItCanStillRun) {
    using files::temporaries::maker_gone;
    const files::temporaries::Maker me = files::temporaries::this_process();
    EXPECT_FALSE(maker_gone(me, false));
    EXPECT_FALSE(maker_gone(me, true));
    files::temporaries::Maker earlier = me;
    earlier.start = QByteArray::number(me.start.toLongLong() - 1);
    EXPECT_TRUE(maker_gone(earlier, true));  // this process's id was another's
    files::temporaries::Maker other_boot = testsupport::gone_process();
    other_boot.boot = me.boot == "0123456789ab" ? "ba9876543210" : "0123456789ab";
    EXPECT_TRUE(maker_gone(other_boot, false, 0));
    EXPECT_FALSE(maker_gone(other_boot, true, 0));
    EXPECT_FALSE(maker_gone(other_boot, false));  // changed now
    EXPECT_FALSE(maker_gone(other_boot, false, QDateTime::currentSecsSinceEpoch()));
    files::temporaries::Maker other_space = testsupport::gone_process();
    other_space.space = me.space + "0";
    EXPECT_FALSE(maker_gone(other_space, false, 0));
    for (const char* unknown : {"boot", "space", "start"}) {
        files::temporaries::Maker m = testsupport::gone_process();
        (std::string(unknown) == "boot" ? m.boot : std::string(unknown) == "space" ? m.space : m.start) = "x";
        EXPECT_FALSE(maker_gone(m, false, 0)) << unknown;
    }
    EXPECT_TRUE(maker_gone(testsupport::gone_process(), true));
    // A process that runs, then one that has ended but is not yet reaped
    // (a zombie), then reaped.
    const auto maker_of = [&me](pid_t pid, char* state) {
        files::temporaries::Maker m = me;
        m.pid = pid;
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) return m;
        const QByteArray line = f.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        *state = fields.value(0).isEmpty() ? char(0) : fields.value(0)[0];
        m.start = fields.value(19);
        return m;
    };
    testsupport::ChildJob running([](const std::function<void()>& stop) {
        stop();
        return true;
    });
    ASSERT_TRUE(running.wait_stopped());
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    char state = 0;
    files::temporaries::Maker zombie = maker_of(ended, &state);
    for (int i = 0; i < 500 && state != 'Z'; ++i) {
        ::usleep(10000);
        zombie = maker_of(ended, &state);
    }
    ASSERT_EQ(state, 'Z');
    EXPECT_TRUE(maker_gone(zombie, false));
    int status = 0;
    ::waitpid(ended, &status, 0);
    EXPECT_TRUE(maker_gone(zombie, false));
    // The running one, by the identity it gives itself.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    testsupport::ChildJob telling([&fds](const std::function<void()>& stop) {
        const files::temporaries::Maker m = files::temporaries::this_process();
        const QByteArray said = m.boot + ' ' + m.space + ' ' + QByteArray::number(m.pid) + ' ' + m.start;
        if (::write(fds[1], said.constData(), size_t(said.size())) != said.size()) return false;
        stop();
        return true;
    });
    ASSERT_TRUE(telling.wait_stopped());
    char buf[256] = {};
    ASSERT_GT(::read(fds[0], buf, sizeof buf - 1), 0);
    ::close(fds[0]);
    ::close(fds[1]);
    const QList<QByteArray> told = QByteArray(buf).split(' ');
    ASSERT_EQ(told.size(), 4);
    files::temporaries::Maker child{told[0], told[1], told[2].toLongLong(), told[3]};
    EXPECT_EQ(child.boot, me.boot);
    EXPECT_EQ(child.space, me.space);
    EXPECT_FALSE(maker_gone(child, false));
    EXPECT_FALSE(maker_gone(child, true));
    telling.kill();
    EXPECT_TRUE(maker_gone(child, false));
    EXPECT_TRUE(maker_gone(child, true));
    running.resume();
    EXPECT_EQ(running.wait_exit(), 0);
}

// The new files killed writers leave go with the next job on the same
// target, and only they: the program's mark for that target, plain files
// of the user, their maker gone. The person's own hidden files beside it
// (of every form the program's temporaries once had), a folder with the
// mark, another target's leftovers and another user's stay as they were.
TEST(Leftovers, OnlyTheNewFilesKilledWritersLeftForTheTargetGo) {
    testsupport::TempHome home;
    const QString target = home.file("report_Reverse.pdf"), other = home.file("report_Combined.pdf");
    const testsupport::OwnEntries own(target);
    // (Each killed writer cleared what the one before it had left.)
    for (int i = 0; i < 2; ++i) killed(writing(target));
    killed(writing(other));
    killed(staging(target));  // a folder with the mark for that name: no file's writer makes one
    const QString theirs = testsupport::lay_leftover(target, Kind::NewFile);
    give_away(theirs);
    EXPECT_EQ(listed(shown(home.path(), "report_Reverse.pdf").filter(QRegularExpression("^<"))),
              listed(QStringList{"<n>", "<n>", "<s>"}));

    ASSERT_TRUE(files::write_file_safely(target, "the output"));
    EXPECT_EQ(testsupport::read_file(target), "the output");
    EXPECT_EQ(own.state(), own.laid());
    EXPECT_EQ(listed(shown(home.path(), "report_Reverse.pdf").filter(QRegularExpression("^<"))),
              listed(QStringList{"<n>", "<s>"}));
    EXPECT_TRUE(QFileInfo::exists(theirs));
    EXPECT_EQ(temporaries_of(home.path(), "report_Combined.pdf").size(), 1);
    ASSERT_TRUE(files::write_file_safely(other, "another output"));
    EXPECT_EQ(temporaries_of(home.path(), "report_Combined.pdf").size(), 0);
    EXPECT_EQ(own.state(), own.laid());

    // A name as long as a name may be: its new files have it cut short.
    const QString longest = home.file(QString(255, u'n'));
    killed(writing(longest));
    EXPECT_EQ(temporaries_of(home.path(), QString(255, u'n')).size(), 1);
    ASSERT_TRUE(files::write_file_safely(longest, "long"));
    EXPECT_EQ(temporaries_of(home.path(), QString(255, u'n')).size(), 0);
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
    testsupport::ChildJob writer(writing(target, QByteArray(3 << 20, 'p')));
    ASSERT_TRUE(writer.wait_stopped());
    const QStringList half_done = hidden();
    ASSERT_EQ(half_done.size(), 1);
    EXPECT_EQ(kind_of(half_done[0], "book_Reverse.pdf"), 'n');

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
    testsupport::ChildJob second(writing(target, "second"));
    ASSERT_TRUE(second.wait_stopped());
    ASSERT_TRUE(files::write_file_safely(target, "between"));
    second.resume();
    EXPECT_EQ(second.wait_exit(), 0);
    EXPECT_EQ(testsupport::read_file(target), "second");
    EXPECT_EQ(listed(hidden()), listed(QStringList{"other.pdf"}));
}

// A batch clears the new files killed jobs left for each of its own
// targets, and no other target's.
TEST(Leftovers, ABatchClearsWhatKilledJobsLeftForItsOwnTargets) {
    testsupport::TempHome home;
    killed([&](const std::function<void()>& stop) {
        files::SafeFileBatch batch;
        for (const char* name : {"card1.vcf", "card2.vcf", "card9.vcf"}) {
            files::SafeFile f(home.file(name), &batch);
            if (!f.open() || !f.write("card") || !f.commit()) return false;
        }
        stop();
        return batch.finish();
    });
    killed(writing(home.file("card2.vcf")));  // clearing the batch's card2.vcf as it starts
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    files::SafeFileBatch batch;
    for (const char* name : {"card1.vcf", "card2.vcf", "card3.vcf"}) {
        files::SafeFile f(home.file(name), &batch);
        ASSERT_TRUE(f.open() && f.write("card") && f.commit());
    }
    ASSERT_TRUE(batch.finish());
    EXPECT_EQ(listed(shown(home.path(), "card9.vcf")), listed((QStringList{"<n>", "card1.vcf", "card2.vcf", "card3.vcf"})));
}

// A folder's leftovers, as killed jobs leave them: a new folder half made
// goes with the next job on the target. An old output that a killed job
// had moved aside (between the two renames of a file system that cannot
// exchange names, nothing under its name) is never put back under the
// name, and never deleted before a job that the operator lets replace the
// output puts its folder in place: until then it stays hidden.
TEST(Leftovers, AHalfMadeFolderGoesAndAnOldOutputMovedAsideStaysUntilItIsReplaced) {
    testsupport::TempHome home;
    const QString target = home.file("Pages from book");
    const testsupport::OwnEntries own(target);
    killed(staging(target));
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(testsupport::write_file(target + "/earlier.pdf", "the only copy"));
    killed([&](const std::function<void()>& stop) {
        files::testing::set_no_name_exchange(true);
        files::testing::set_folder_step_hook([&](const char* s) {
            if (std::string(s) == "in") stop();
            return true;
        });
        files::StagedFolder staged(target);
        if (!staged.make() || !files::write_file_safely(staged.path() + "/book_1-2.pdf", "new")) return false;
        return files::put_folder_in_place(staged.path(), target).placed;
    });
    const QString name = "Pages from book";
    const auto ours = [&] { return shown(home.path(), name).filter(QRegularExpression("^<|^Pages")); };
    // (The second job cleared what the first had left.)
    EXPECT_EQ(listed(ours()), listed((QStringList{"<o>", "<s>"})));
    const QStringList places = temporaries_of(home.path(), name).filter(QRegularExpression("kelvory-o-"));
    ASSERT_EQ(places.size(), 1);
    EXPECT_EQ(testsupport::read_file(places[0] + "/earlier.pdf"), "the only copy");

    // The next job: the half-made folders go; nothing comes back under the name.
    { files::StagedFolder next(target); }
    EXPECT_EQ(listed(ours()), listed(QStringList{"<o>"}));
    EXPECT_EQ(own.state(), own.laid());
    // A job that finds nothing at the name puts its folder there; the old
    // output stays hidden beside it.
    {
        files::StagedFolder next(target);
        ASSERT_TRUE(next.make());
        ASSERT_TRUE(files::write_file_safely(next.path() + "/book_1-4.pdf", "new"));
        ASSERT_TRUE(files::put_folder_in_place(next.path(), target).placed);
    }
    EXPECT_EQ(listed(ours()), listed((QStringList{"<o>", "Pages from book/"})));
    EXPECT_EQ(testsupport::read_file(places[0] + "/earlier.pdf"), "the only copy");
    // A job stopped before it puts its folder in place leaves it too.
    {
        files::StagedFolder next(target);
        ASSERT_TRUE(next.make());
    }
    EXPECT_EQ(listed(ours()), listed((QStringList{"<o>", "Pages from book/"})));
    // One that replaces the output, as the operator let it: what was left
    // aside of it goes too.
    {
        files::StagedFolder next(target);
        ASSERT_TRUE(next.make());
        ASSERT_TRUE(files::write_file_safely(next.path() + "/book_1-2.pdf", "newest"));
        const files::FolderReplacement r = files::put_folder_in_place(next.path(), target);
        ASSERT_TRUE(r.placed);
        EXPECT_TRUE(r.left.isEmpty());
    }
    EXPECT_EQ(listed(ours()), listed(QStringList{"Pages from book/"}));
    EXPECT_EQ(entries(target), QStringList{"book_1-2.pdf"});
    EXPECT_EQ(own.state(), own.laid());
}

// A folder put in place, killed before each of its steps: the old output is
// whole under the name or at its place beside it, the new folder whole too
// (under the name, its place or its staged name). The next job that
// replaces the output leaves only its own folder under the name.
TEST(Leftovers, WhatAKilledFolderReplacementLeavesGoesWithTheNextReplacement) {
    const QStringList old_files{"earlier.pdf"}, new_files{"book_1-2.pdf", "book_3-4.pdf"};
    for (bool exchange : {true, false}) {
        const std::vector<std::string> steps =
            exchange ? std::vector<std::string>{"exchange", "remove"} : std::vector<std::string>{"aside", "in", "remove"};
        for (const std::string& at : steps) {
            SCOPED_TRACE((exchange ? "exchanged, killed before " : "aside, killed before ") + at);
            testsupport::TempHome home;
            const QString target = home.file("Pages from book");
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(testsupport::write_file(target + "/earlier.pdf", "old"));
            killed([&](const std::function<void()>& stop) {
                files::testing::set_no_name_exchange(!exchange);
                files::testing::set_folder_step_hook([&](const char* s) {
                    if (s == at) stop();
                    return true;
                });
                files::StagedFolder staged(target);
                if (!staged.make()) return false;
                for (const QString& f : new_files)
                    if (!files::write_file_safely(staged.path() + u'/' + f, "new")) return false;
                return files::put_folder_in_place(staged.path(), target).placed;
            });
            const QMap<QString, QStringList> left = folders_in(home.path());
            EXPECT_EQ(left.values().count(old_files), 1) << left.keys().join(", ").toStdString();
            EXPECT_EQ(left.values().count(new_files), 1) << left.keys().join(", ").toStdString();
            {
                files::StagedFolder next(target);
                ASSERT_TRUE(next.make());
                ASSERT_TRUE(files::write_file_safely(next.path() + "/book_1-6.pdf", "newest"));
                ASSERT_TRUE(files::put_folder_in_place(next.path(), target).placed);
            }
            if (at == "in") {
                // Nothing stood at the name: no one agreed to replace the old
                // output, which stays; the next replacement takes it.
                EXPECT_EQ(listed(shown(home.path(), "Pages from book")), listed((QStringList{"<o>", "Pages from book/"})));
                files::StagedFolder next(target);
                ASSERT_TRUE(next.make());
                ASSERT_TRUE(files::put_folder_in_place(next.path(), target).placed);
            }
            EXPECT_EQ(listed(all_in(home.path())), listed(QStringList{"Pages from book/"}));
        }
    }
}

// The same folder seen from another machine: a leftover there may be the
// work in progress of a job this machine cannot see. What this machine
// made in a process that is gone goes, on a network or FUSE file system as
// on a local one. What another boot made and changed since this one (a job
// of another machine, writing through a share of this folder) stays on
// both, as does what another pid namespace made; a job that runs (here in
// another process) is never disturbed.
TEST(Leftovers, WhereOtherMachinesWriteOnlyThisMachinesKilledJobsAreCleared) {
    for (const int shared : {0, 1}) {
        SCOPED_TRACE(shared ? "a network file system" : "a local file system");
        files::testing::set_shared_file_systems(shared);
        testsupport::TempHome home;
        const QString target = home.file("book_Reverse.pdf");
        const QByteArray name = "book_Reverse.pdf";
        const auto lay = [&](files::temporaries::Maker m) {
            const QString p = home.file(QFile::decodeName(files::temporaries::fresh_name(name, Kind::NewFile, 255, m)));
            EXPECT_TRUE(testsupport::write_file(p, "theirs"));
            return p;
        };
        files::temporaries::Maker other_boot = testsupport::gone_process(), other_space = testsupport::gone_process();
        other_boot.boot = other_boot.boot == "0123456789ab" ? "ba9876543210" : "0123456789ab";
        other_space.space += "0";
        const QString another_machines = lay(other_boot), in_a_container = lay(other_space),
                      killed_here = lay(testsupport::gone_process());
        testsupport::ChildJob running(writing(target, "running"));
        ASSERT_TRUE(running.wait_stopped());
        ASSERT_TRUE(files::write_file_safely(target, "mine"));
        EXPECT_FALSE(QFileInfo::exists(killed_here));
        EXPECT_TRUE(QFileInfo::exists(another_machines));
        EXPECT_TRUE(QFileInfo::exists(in_a_container));
        EXPECT_EQ(temporaries_of(home.path(), "book_Reverse.pdf").size(), 3);
        running.resume();
        EXPECT_EQ(running.wait_exit(), 0);
        EXPECT_EQ(testsupport::read_file(target), "running");
    }
    files::testing::set_shared_file_systems(-1);
}

// The same folder through a second mount, as a second machine sees a
// network share (testsupport::SecondMount).
TEST(Leftovers, AJobInProgressIsNeverDisturbedThroughASecondMount) {
    testsupport::TempHome home;
    const QString folder = home.file("jobs");
    ASSERT_TRUE(QDir().mkpath(folder));
    const testsupport::SecondMount second(folder, home.file("share"));
    SCOPED_TRACE(second.how());
    if (std::string(second.how()) == "bindfs") {
        const int fd = ::open(QFile::encodeName(home.file("share")).constData(), O_RDONLY | O_DIRECTORY);
        EXPECT_TRUE(files::temporaries::shared_file_system(fd));
        ::close(fd);
        const int local = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        EXPECT_FALSE(files::temporaries::shared_file_system(local));
        ::close(local);
    }
    testsupport::ChildJob running(writing(folder + "/book_Reverse.pdf", QByteArray(1 << 20, 'r')));
    ASSERT_TRUE(running.wait_stopped());
    testsupport::ChildJob staging_job(staging(folder + "/Pages from book"));
    ASSERT_TRUE(staging_job.wait_stopped());
    const QStringList half_done = all_in(folder);
    ASSERT_EQ(half_done.size(), 2);
    // Jobs on the same outputs through the other mount.
    ASSERT_TRUE(files::write_file_safely(home.file("share/book_Reverse.pdf"), "through the share"));
    {
        files::StagedFolder staged(home.file("share/Pages from book"));
        ASSERT_TRUE(staged.make());
        ASSERT_TRUE(files::write_file_safely(staged.path() + "/book_1-2.pdf", "through the share"));
        ASSERT_TRUE(files::put_folder_in_place(staged.path(), home.file("share/Pages from book")).placed);
    }
    for (const QString& e : half_done) EXPECT_TRUE(all_in(folder).contains(e)) << e.toStdString();
    running.resume();
    EXPECT_EQ(running.wait_exit(), 0);
    EXPECT_EQ(testsupport::read_file(folder + "/book_Reverse.pdf"), QByteArray(1 << 20, 'r'));
    staging_job.resume();
    EXPECT_EQ(staging_job.wait_exit(), 0);
    EXPECT_EQ(listed(all_in(folder)), listed((QStringList{"Pages from book/", "book_Reverse.pdf"})));
}

// A leftover folder is removed through descriptors: a link in it is
// removed as itself, and a leftover that is swapped for a link (or for
// another folder) as it is about to be removed is not the entry judged,
// so nothing outside it is touched.
TEST(Leftovers, ALeftoverFolderIsRemovedThroughDescriptorsAndNothingOutsideIt) {
    testsupport::TempHome home;
    const QString target = home.file("Pages from book"), outside = home.file("outside");
    ASSERT_TRUE(QDir().mkpath(outside + "/deeper"));
    for (const char* f : {"/a.pdf", "/b.pdf", "/deeper/c.pdf"})
        ASSERT_TRUE(testsupport::write_file(outside + f, "the user's"));
    killed([&](const std::function<void()>& stop) {
        files::StagedFolder staged(target);
        if (!staged.make() || !QFile::link(outside, staged.path() + "/link") ||
            !QDir().mkpath(staged.path() + "/sub/subsub") ||
            !files::write_file_safely(staged.path() + "/sub/subsub/d.pdf", "half"))
            return false;
        stop();
        return true;
    });
    for (int i = 0; i < 2; ++i) testsupport::lay_leftover(target, Kind::Staged, "book_1-2.pdf");
    QStringList left = temporaries_of(home.path(), "Pages from book");
    ASSERT_EQ(left.size(), 3);
    QStringList swapped;
    files::testing::set_before_clear([&](const QString& path) {
        if (QFileInfo(path + "/link").isSymLink()) return;  // removed as it is
        if (swapped.isEmpty()) {
            // A link to the outside folder in its place.
            QFile::rename(path, home.file("moved away"));
            QFile::link(outside, path);
        } else {
            // The user's own folder moved in under its name.
            QDir(path).removeRecursively();
            QFile::rename(outside + "/deeper", path);
        }
        swapped << path;
    });
    { files::StagedFolder next(target); }
    files::testing::set_before_clear({});
    ASSERT_EQ(swapped.size(), 2);
    EXPECT_TRUE(QFileInfo(swapped[0]).isSymLink());
    EXPECT_EQ(testsupport::read_file(outside + "/a.pdf"), "the user's");
    EXPECT_EQ(testsupport::read_file(outside + "/b.pdf"), "the user's");
    EXPECT_EQ(testsupport::read_file(swapped[1] + "/c.pdf"), "the user's");
    EXPECT_EQ(entries(home.file("moved away")), QStringList{"book_1-2.pdf"});
    // The one that stayed what it was is gone, and nothing it linked to.
    EXPECT_EQ(temporaries_of(home.path(), "Pages from book").size(), 2);
}

// ---- Places earlier versions recorded -------------------------------------------------

// The folder where earlier versions kept their records of old outputs'
// places, in the state folder of the test's home.
QString records_folder() { return qEnvironmentVariable("HOME") + "/.local/state/kelvory/old-outputs"; }

// A record of the place `place` in `folder` as earlier versions kept one,
// of the entry that stands there now; its path.
QString record_as_before(const QString& folder, const QString& place) {
    static int made = 0;
    const QString records = records_folder();
    QDir().mkpath(records);
    ::chmod(QFile::encodeName(records).constData(), 0700);
    struct stat f {};
    struct statx sx {};
    if (::stat(QFile::encodeName(folder).constData(), &f) != 0 ||
        ::statx(AT_FDCWD, QFile::encodeName(folder + u'/' + place).constData(), AT_SYMLINK_NOFOLLOW,
                STATX_INO | STATX_BTIME, &sx) != 0 ||
        !(sx.stx_mask & STATX_BTIME)) {
        ADD_FAILURE() << "no birth time for " << place.toStdString();
        return {};
    }
    const auto hex = [](qulonglong v) { return QByteArray::number(v, 16); };
    const QByteArray text = hex(f.st_dev) + ' ' + hex(f.st_ino) + ' ' +
                            hex((qulonglong(sx.stx_dev_major) << 32) | sx.stx_dev_minor) + ' ' + hex(sx.stx_ino) + ' ' +
                            QByteArray::number(qlonglong(sx.stx_btime.tv_sec)) + ' ' +
                            QByteArray::number(sx.stx_btime.tv_nsec) + ' ' + QFile::encodeName(place).toHex() + ' ' +
                            QFile::encodeName(folder).toHex() + '\n';
    const QString path = records + QStringLiteral("/%1kq7w2m9x.rec").arg(++made, 7, 10, QLatin1Char('0'));
    testsupport::write_file(path, text);
    return path;
}

// A folder others may write in (of the test's user, mode applied whatever
// the umask), in a temporary folder.
struct OpenFolder {
    explicit OpenFolder(mode_t mode) : path(base.filePath("shared")) {
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
    }
    QTemporaryDir base;
    QString path;
};

// A split's output in its folder, replaced as the operator let it.
files::FolderReplacement replace_output(const QString& target) {
    files::StagedFolder staged(target);
    if (!staged.make() || !files::write_file_safely(staged.path() + "/book_1-2.pdf", "new")) return {};
    return files::put_folder_in_place(staged.path(), target);
}

// A copy of an old output that a killed job of an earlier version left in
// a folder others may write in, its place kept on record, goes with the
// next replacement of that output there, and its record with it (also in a
// group's folder, and in the user's own, where its name alone tells it);
// so does the record of a place that holds its entry no more. A record of
// another output's place there, and one of a place in another folder, are
// left with their copies, until a replacement of that output in that
// folder.
TEST(RecordedPlaces, ACopyRecordedInTheJobsFolderGoesWithTheNextReplacementThereAndNoOtherFolders) {
    for (const mode_t mode : {mode_t(0777), mode_t(02775), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        const testsupport::TempHome home;
        const OpenFolder here(mode), there(0777);
        const QString target = here.path + "/Pages from book", other = here.path + "/Pages from other",
                      elsewhere = there.path + "/Pages from book";
        for (const QString& t : {target, other, elsewhere}) {
            ASSERT_TRUE(QDir().mkpath(t));
            ASSERT_TRUE(testsupport::write_file(t + "/earlier.pdf", "agreed to"));
        }
        const QString copy = testsupport::lay_leftover(target, Kind::OldOutput, "older.pdf");
        const QString copy_of_other = testsupport::lay_leftover(other, Kind::OldOutput, "older.pdf");
        const QString copy_elsewhere = testsupport::lay_leftover(elsewhere, Kind::OldOutput, "older.pdf");
        const QString gone = testsupport::lay_leftover(target, Kind::OldOutput, "older.pdf");
        const QString record = record_as_before(here.path, QFileInfo(copy).fileName());
        const QString record_of_other = record_as_before(here.path, QFileInfo(copy_of_other).fileName());
        const QString record_elsewhere = record_as_before(there.path, QFileInfo(copy_elsewhere).fileName());
        const QString record_of_gone = record_as_before(here.path, QFileInfo(gone).fileName());
        ASSERT_TRUE(QDir(gone).removeRecursively());
        const QStringList other_state = testsupport::entry_state(copy_of_other),
                          elsewhere_state = testsupport::entry_state(copy_elsewhere);

        const files::FolderReplacement r = replace_output(target);
        EXPECT_TRUE(r.placed);
        EXPECT_TRUE(r.left.isEmpty()) << r.left.toStdString();
        EXPECT_EQ(entries(target), QStringList{"book_1-2.pdf"});
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(QFileInfo::exists(record));
        EXPECT_FALSE(QFileInfo::exists(record_of_gone));
        EXPECT_EQ(listed(all_in(here.path)), listed(QStringList{QFileInfo(copy_of_other).fileName() + u'/',
                                                                "Pages from book/", "Pages from other/"}));
        EXPECT_EQ(testsupport::entry_state(copy_of_other), other_state);
        EXPECT_TRUE(QFileInfo::exists(record_of_other));
        EXPECT_EQ(testsupport::entry_state(copy_elsewhere), elsewhere_state);
        EXPECT_TRUE(QFileInfo::exists(record_elsewhere));

        // The next replacement in the other folder clears its own.
        EXPECT_TRUE(replace_output(elsewhere).placed);
        EXPECT_EQ(listed(all_in(there.path)), listed(QStringList{"Pages from book/"}));
        EXPECT_FALSE(QFileInfo::exists(record_elsewhere));
        EXPECT_EQ(testsupport::entry_state(copy_of_other), other_state);
        EXPECT_TRUE(replace_output(other).placed);
        EXPECT_FALSE(QFileInfo::exists(copy_of_other));
        EXPECT_EQ(QDir(records_folder()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

// A record of a folder on a file system that no longer answers (a FUSE
// server stopped, as a network share whose server is gone) keeps no
// replacement in another folder waiting, and is left as it is: nothing of
// another folder is looked at.
TEST(RecordedPlaces, ARecordOfAFolderWhoseFileSystemNoLongerAnswersKeepsNoJobWaiting) {
    const testsupport::TempHome home;
    const OpenFolder here(0777), there(0777);
    const QString target = here.path + "/Pages from book", elsewhere = there.path + "/Pages from book";
    for (const QString& t : {target, elsewhere}) {
        ASSERT_TRUE(QDir().mkpath(t));
        ASSERT_TRUE(testsupport::write_file(t + "/earlier.pdf", "agreed to"));
    }
    const QString copy = testsupport::lay_leftover(target, Kind::OldOutput, "older.pdf");
    const QString copy_elsewhere = testsupport::lay_leftover(elsewhere, Kind::OldOutput, "older.pdf");
    // The other folder's record first, so that a job that went to it
    // would wait before it came to its own.
    const QString record_elsewhere = record_as_before(there.path, QFileInfo(copy_elsewhere).fileName());
    const QString record = record_as_before(here.path, QFileInfo(copy).fileName());
    const QStringList elsewhere_state = testsupport::entry_state(copy_elsewhere);
    // The other folder's path now leads into a FUSE mount whose server is
    // stopped.
    testsupport::StoppedMount mount(there.path);
    if (!mount.mounted()) GTEST_SKIP() << "no FUSE mount can be made here";
    // The replacement, in a child bound in time.
    const int exit_code = mount.run_bounded(
        [&] {
            const files::FolderReplacement r = replace_output(target);
            return r.placed && r.left.isEmpty();
        },
        30);
    mount.end();
    EXPECT_NE(exit_code, -1) << "the job waited on the other folder's file system";
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(entries(target), QStringList{"book_1-2.pdf"});
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_FALSE(QFileInfo::exists(record));
    EXPECT_TRUE(QFileInfo::exists(record_elsewhere));
    EXPECT_EQ(testsupport::entry_state(copy_elsewhere), elsewhere_state);
}

// A record is a hint: what it names in the job's folder goes only where it
// is the recorded copy of an old output of the output replaced, its
// maker gone, the user's, and the record the user's own in a folder no one
// else may write in. The user's own folder that someone else gave a
// recorded name, or that a record names, is left whole.
TEST(RecordedPlaces, ARecordOfAnythingButSuchACopyLeavesItWhole) {
    using files::temporaries::fresh_name;
    const QByteArray output = "Pages from book";
    const auto named = [](const QString& folder, const QByteArray& name) {
        return folder + u'/' + QFile::decodeName(name);
    };
    const auto moved = [](const QString& from, const QString& to) {
        EXPECT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
        return to;
    };
    const auto gone_place = [&](const QString& folder) {
        return named(folder, fresh_name(output, Kind::OldOutput, 255, testsupport::gone_process()));
    };
    struct Laid {
        QString users, record;  // where the user's folder is, and the record
    };
    struct Case {
        const char* what;
        std::function<Laid(const QString& folder, const QString& users)> lay;
        bool record_stays;
        bool gives_away = false;  // needs the right to give entries to another user
    };
    const std::vector<Case> cases{
        {"the recorded copy gone, the user's folder given its name",
         [&](const QString& folder, const QString& users) {
             const QString copy = testsupport::lay_leftover(folder + "/Pages from book", Kind::OldOutput);
             const QString record = record_as_before(folder, QFileInfo(copy).fileName());
             EXPECT_TRUE(QDir(copy).removeRecursively());
             return Laid{moved(users, copy), record};
         },
         false},
        {"the user's folder recorded under its own name",
         [&](const QString& folder, const QString& users) {
             return Laid{users, record_as_before(folder, "Important")};
         },
         true},
        {"the user's folder recorded under a new folder's name",
         [&](const QString& folder, const QString& users) {
             const QByteArray staged = fresh_name(output, Kind::Staged, 255, testsupport::gone_process());
             const QString to = moved(users, named(folder, staged));
             return Laid{to, record_as_before(folder, QFileInfo(to).fileName())};
         },
         true},
        {"the user's folder recorded under an old output's name whose maker runs",
         [&](const QString& folder, const QString& users) {
             const QString to = moved(users, named(folder, fresh_name(output, Kind::OldOutput, 255)));
             return Laid{to, record_as_before(folder, QFileInfo(to).fileName())};
         },
         true},
        {"the user's folder recorded under an old output's name made in another boot, changed since",
         [&](const QString& folder, const QString& users) {
             files::temporaries::Maker before = testsupport::gone_process();
             before.boot = before.boot == "0123456789ab" ? "ba9876543210" : "0123456789ab";
             const QString to = moved(users, named(folder, fresh_name(output, Kind::OldOutput, 255, before)));
             return Laid{to, record_as_before(folder, QFileInfo(to).fileName())};
         },
         true},
        {"another user's folder recorded under an old output's name",
         [&](const QString& folder, const QString& users) {
             const QString to = moved(users, gone_place(folder));
             give_away(to);
             return Laid{to, record_as_before(folder, QFileInfo(to).fileName())};
         },
         true, true},
        {"the record in a records folder others may write in",
         [&](const QString& folder, const QString& users) {
             const QString to = moved(users, gone_place(folder));
             const Laid laid{to, record_as_before(folder, QFileInfo(to).fileName())};
             EXPECT_EQ(::chmod(QFile::encodeName(records_folder()).constData(), 0777), 0);
             return laid;
         },
         true},
        {"a record of another user's",
         [&](const QString& folder, const QString& users) {
             const QString to = moved(users, gone_place(folder));
             const Laid laid{to, record_as_before(folder, QFileInfo(to).fileName())};
             give_away(laid.record);
             return laid;
         },
         true, true},
        {"a link to the user's folder recorded under an old output's name",
         [&](const QString& folder, const QString& users) {
             const QString link = gone_place(folder);
             EXPECT_TRUE(QFile::link(users, link));
             return Laid{users, record_as_before(folder, QFileInfo(link).fileName())};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.gives_away && ::geteuid() != 0) {
            std::printf("Skipped \"%s\": giving an entry to another user needs root\n", c.what);
            continue;
        }
        const testsupport::TempHome home;
        const OpenFolder here(0777);
        const QString target = here.path + "/Pages from book", users = here.path + "/Important";
        ASSERT_TRUE(QDir().mkpath(target));
        ASSERT_TRUE(testsupport::write_file(target + "/earlier.pdf", "agreed to"));
        ASSERT_TRUE(QDir().mkpath(users));
        for (const char* f : {"/a.pdf", "/b.pdf", "/c.pdf"})
            ASSERT_TRUE(testsupport::write_file(users + f, "the user's"));
        const Laid laid = c.lay(here.path, users);
        ASSERT_FALSE(laid.record.isEmpty());
        const QStringList state = testsupport::entry_state(laid.users);
        const files::FolderReplacement r = replace_output(target);
        EXPECT_TRUE(r.placed);
        EXPECT_TRUE(r.left.isEmpty()) << r.left.toStdString();
        EXPECT_EQ(entries(target), QStringList{"book_1-2.pdf"});
        EXPECT_EQ(testsupport::entry_state(laid.users), state);
        EXPECT_EQ(QFileInfo::exists(laid.record), c.record_stays);
    }
}

// ---- Who may use an output ----------------------------------------------------------

// A new file is made as a person's own new file in its folder: under a
// default ACL its ACL (the mask too) is what a file made with mode 0666
// gets there, whatever the umask.
TEST(SafeFile, ANewFileGetsWhatAPersonsOwnNewFileGetsUnderADefaultAcl) {
    testsupport::TempHome home;
    const testsupport::AclFolder acls(home.file("shared"));
    const QString& folder = acls.path();
    ASSERT_TRUE(testsupport::set_acl(folder, {"-d", "-m", "u::rwx,g::rwx,o::r-x,u:nobody:rw-,g:users:rwx"}))
        << "setfacl (the acl package) on a file system with ACLs";
    for (const mode_t mask : {mode_t(002), mode_t(022), mode_t(077)}) {
        SCOPED_TRACE(mask);
        const mode_t old = ::umask(mask);
        const QString person = folder + "/person.txt", output = folder + "/output.pdf";
        const int fd = ::open(QFile::encodeName(person).constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const bool written = files::write_file_safely(output, "out");
        ::umask(old);
        ASSERT_TRUE(written);
        EXPECT_EQ(testsupport::acl_text(output).replace(output, person), testsupport::acl_text(person));
        EXPECT_EQ(testsupport::mode_and_group(output), testsupport::mode_and_group(person));
        EXPECT_TRUE(testsupport::acl_text(output).contains("mask::rw-")) << testsupport::acl_text(output).toStdString();
        QFile::remove(person);
        QFile::remove(output);
    }
}

// A file that replaces a plain file keeps its mode, group and ACL entries;
// so does one written through a batch.
TEST(SafeFile, AReplacedFileKeepsItsModeGroupAndAcl) {
    testsupport::TempHome home;
    const testsupport::AclFolder acls(home.file("jobs"));
    const QString& folder = acls.path();
    const QString target = folder + "/book_Reverse.pdf";
    ASSERT_TRUE(testsupport::write_file(target, "old"));
    const group* users = ::getgrnam("users");
    ASSERT_NE(users, nullptr);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), uid_t(-1), users->gr_gid), 0)
        << "the test runs as a user in the group users, or as root";
    ASSERT_TRUE(testsupport::set_acl(target, {"-m", "u:nobody:rw-"}));
    const QString acl = testsupport::acl_text(target), mode = testsupport::mode_and_group(target);
    ASSERT_TRUE(acl.contains("user:nobody:rw-")) << acl.toStdString();
    ASSERT_TRUE(files::write_file_safely(target, "new"));
    EXPECT_EQ(testsupport::read_file(target), "new");
    EXPECT_EQ(testsupport::acl_text(target), acl);
    EXPECT_EQ(testsupport::mode_and_group(target), mode);
    files::SafeFileBatch batch;
    {
        files::SafeFile f(target, &batch);
        ASSERT_TRUE(f.open() && f.write("newer") && f.commit());
    }
    ASSERT_TRUE(batch.finish());
    EXPECT_EQ(testsupport::acl_text(target), acl);
    EXPECT_EQ(testsupport::mode_and_group(target), mode);
    // Its new file is as closed as the old one from the start.
    testsupport::ChildJob writer(writing(target));
    ASSERT_TRUE(writer.wait_stopped());
    const QStringList half = temporaries_of(folder, "book_Reverse.pdf");
    ASSERT_EQ(half.size(), 1);
    EXPECT_EQ(testsupport::acl_text(half[0]), acl);
    EXPECT_EQ(testsupport::mode_and_group(half[0]), mode);
    writer.kill();
}

// Where the old file's group cannot be kept (a user outside that group),
// the new file gives that group's rights to none: never more than the old
// one gave.
TEST(SafeFile, AGroupThatCannotBeKeptTakesItsRightsWithIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/kelvory-groups-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    const uid_t nobody = 65534;
    const testsupport::AclFolder acls(base.filePath("jobs"));
    const QString &folder = acls.path(), target = folder + "/book_Reverse.pdf";
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    for (const bool with_acl : {false, true}) {
        SCOPED_TRACE(with_acl);
        ASSERT_TRUE(testsupport::write_file(target, "old"));
        ASSERT_EQ(::chown(QFile::encodeName(target).constData(), nobody, 0), 0);  // root's group
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0660), 0);
        if (with_acl) ASSERT_TRUE(testsupport::set_acl(target, {"-m", "g::rw-,u:daemon:r--,m::rw-"}));
        testsupport::ChildJob job([&](const std::function<void()>&) {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
                ::setresuid(nobody, nobody, nobody) != 0)
                return false;
            return files::write_file_safely(target, "new");
        });
        EXPECT_EQ(job.wait_exit(), 0);
        EXPECT_EQ(testsupport::read_file(target), "new");
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
        EXPECT_EQ(st.st_gid, nobody);
        const QString acl = testsupport::acl_text(target);
        if (with_acl) {
            EXPECT_TRUE(acl.contains("group::---")) << acl.toStdString();
            EXPECT_TRUE(acl.contains("user:daemon:r--")) << acl.toStdString();
        } else {
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        QFile::remove(target);
    }
}

// Where /proc hides other users' processes (hidepid=2), a job that runs
// is not taken for gone by another user's job: a root job (as with sudo)
// replacing the user's file, whose new file has the user's ownership from
// the start, keeps it while the user's own job writes that output, and
// puts its file in place after it. The user's job runs in a child with
// such a /proc of its own, where the system lets the test make one.
TEST(Leftovers, AJobThatAProcHidingOtherUsersDoesNotShowKeepsItsNewFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (const std::string why = testsupport::why_no_hidden_processes(); !why.empty()) GTEST_SKIP() << why;
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/kelvory-hidepid-XXXXXX"));
    ASSERT_TRUE(base.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    const uid_t nobody = 65534;
    const QString folder = base.filePath("jobs"), target = folder + "/X_Reverse.pdf";
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
    ASSERT_TRUE(testsupport::write_file(target, "old"));
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
    files::SafeFile root_job(target);
    ASSERT_TRUE(root_job.open());
    ASSERT_TRUE(root_job.write("root's"));
    const auto new_files = [&] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".kelvory-n-")).size();
    };
    ASSERT_EQ(new_files(), 1);
    testsupport::ChildJob users_job([&](const std::function<void()>&) {
        if (!testsupport::hide_other_users_processes().empty()) ::_exit(5);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(6);
        // Root's processes are hidden here, this one's own shown.
        char path[48];
        std::snprintf(path, sizeof path, "/proc/%d/stat", int(::getppid()));
        if (::access(path, F_OK) == 0 || ::access("/proc/self/stat", R_OK) != 0) ::_exit(7);
        return files::write_file_safely(target, "the user's");
    });
    EXPECT_EQ(users_job.wait_exit(), 0);
    EXPECT_EQ(testsupport::read_file(target), "the user's");
    EXPECT_EQ(new_files(), 1);
    EXPECT_TRUE(root_job.commit()) << root_job.error_string().toStdString();
    EXPECT_EQ(testsupport::read_file(target), "root's");
    EXPECT_EQ(new_files(), 0);
}

// Where no such /proc can be made, the test above skips and says why, as
// this program meets it run again without the right to mount (a container)
// and in a chroot with no /proc of its own; in a chroot that has its /proc
// it runs.
TEST(Leftovers, WhereNoProcHidingOtherUsersCanBeMadeTheJobsTestSkipsWithWhy) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const QString test = QStringLiteral("Leftovers.AJobThatAProcHidingOtherUsersDoesNotShowKeepsItsNewFile");
    const struct {
        const char* what;
        testsupport::Confinement how;
        const char* result;  // gtest's line for the test
        const char* why;     // in the reason it gives
    } cases[] = {
        {"no right to mount", testsupport::Confinement::NoRightToMount, "[  SKIPPED ] ", "Operation not permitted"},
        {"a chroot without /proc", testsupport::Confinement::ChrootWithoutProc, "[  SKIPPED ] ",
         "/proc made a private mount: Invalid argument"},
        {"a chroot with /proc", testsupport::Confinement::ChrootWithProc, "[       OK ] ", ""},
    };
    std::string not_made;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::ConfinedRun run =
            testsupport::run_self_confined(c.how, {QStringLiteral("--gtest_filter=") + test});
        if (!run.made) {
            not_made += std::string(not_made.empty() ? "" : "; ") + c.what + ": " + run.why;
            continue;
        }
        const QString out = QString::fromUtf8(run.out);
        EXPECT_EQ(run.exit_code, 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.result) + test)) << out.toStdString();
        EXPECT_TRUE(out.contains(QLatin1String(c.why))) << out.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("[  FAILED  ]"))) << out.toStdString();
    }
    if (!not_made.empty()) GTEST_SKIP() << "not made here: " << not_made;
}

// A folder that replaces a folder keeps its mode, group and ACL entries
// (its default ACL too), and its files take the access the old folder's
// files all had; while it is being made it is never more open than the old
// one.
TEST(StagedFolder, AFolderThatReplacesAFolderKeepsItsAccessAndItsFilesTheirs) {
    testsupport::TempHome home;
    const testsupport::AclFolder acls(home.file("jobs"));
    const QString target = acls.path() + "/Pages from book";
    ASSERT_TRUE(QDir().mkpath(target));
    const group* users = ::getgrnam("users");
    ASSERT_NE(users, nullptr);
    for (const char* f : {"/a.pdf", "/b.pdf"}) {
        ASSERT_TRUE(testsupport::write_file(target + f, "old"));
        ASSERT_EQ(::chmod(QFile::encodeName(target + f).constData(), 0600), 0);
        ASSERT_EQ(::chown(QFile::encodeName(target + f).constData(), uid_t(-1), users->gr_gid), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0750), 0);
    ASSERT_EQ(::chown(QFile::encodeName(target).constData(), uid_t(-1), users->gr_gid), 0);
    ASSERT_TRUE(testsupport::set_acl(target, {"-m", "u:nobody:r-x,d:u:nobody:r--"}));
    const QString acl = testsupport::acl_text(target), mode = testsupport::mode_and_group(target),
                  file_mode = testsupport::mode_and_group(target + "/a.pdf");
    const mode_t old_mask = ::umask(002);
    {
        files::StagedFolder staged(target);
        ASSERT_TRUE(staged.make());
        EXPECT_EQ(testsupport::acl_text(staged.path()), acl);
        ASSERT_TRUE(files::write_file_safely(staged.path() + "/book_1-2.pdf", "new"));
        ASSERT_TRUE(files::put_folder_in_place(staged.path(), target).placed);
    }
    ::umask(old_mask);
    EXPECT_EQ(testsupport::acl_text(target), acl);
    EXPECT_EQ(testsupport::mode_and_group(target), mode);
    EXPECT_EQ(testsupport::mode_and_group(target + "/book_1-2.pdf"), file_mode);
    // Files of many modes: the new ones are as a person's own in the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(target + "/book_1-2.pdf").constData(), 0644), 0);
    ASSERT_TRUE(testsupport::write_file(target + "/c.pdf", "another"));
    ASSERT_EQ(::chmod(QFile::encodeName(target + "/c.pdf").constData(), 0600), 0);
    {
        files::StagedFolder staged(target);
        ASSERT_TRUE(staged.make());
        ASSERT_TRUE(files::write_file_safely(staged.path() + "/book_1-2.pdf", "newer"));
        const int fd = ::open(QFile::encodeName(staged.path() + "/person.txt").constData(), O_WRONLY | O_CREAT, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_TRUE(files::put_folder_in_place(staged.path(), target).placed);
    }
    EXPECT_EQ(testsupport::acl_text(target + "/book_1-2.pdf"), testsupport::acl_text(target + "/person.txt"));
    EXPECT_EQ(testsupport::mode_and_group(target + "/book_1-2.pdf"), testsupport::mode_and_group(target + "/person.txt"));
    EXPECT_EQ(testsupport::acl_text(target), acl);
}

}  // namespace
