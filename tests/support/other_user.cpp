/*
 * Lays a shared folder, lets another local user rename entries in it while a folder job runs, and
 * checks what the job left behind. every_move_at_every_step goes through the combinations: a
 * SharedJob lays the entries, an OtherUserAt makes one move when the job reports a chosen step,
 * and expect_whole compares the result with what was recorded at laying. Entries are followed by
 * inode number, because a rename changes the path but not the inode. The job has to run while the
 * OtherUserAt lives, since its constructor sets the step watch and its destructor clears it.
 */
#include "support/other_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

#include "platform/files/held_folder.h"
#include "platform/files/safe_file.h"
#include "platform/files/temporaries.h"
#include "support/own_entries.h"

namespace testsupport {

namespace {

ino_t inode_of(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a link yields its own inode and never that of the folder it
    // leads to; 0 means that the entry could not be read.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The entry in folder, or in a folder in it, that is the inode ino (empty
// if none).
QString entry_with_inode(const QString& folder, ino_t ino, bool deeper = false) {
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& e : names)
        if (inode_of(folder + u'/' + e) == ino) return folder + u'/' + e;
    // The inner call leaves `deeper` false, so the search goes down one level and stops. Links are
    // passed over because isDir() follows them and the search would leave the folder.
    if (deeper)
        for (const QString& e : names)
            if (!QFileInfo(folder + u'/' + e).isSymLink() && QFileInfo(folder + u'/' + e).isDir())
                if (const QString in = entry_with_inode(folder + u'/' + e, ino); !in.isEmpty()) return in;
    return {};
}

}  // namespace

const char* move_name(Move move) {
    switch (move) {
    case Move::OldAwayUsersIn: return "the old output renamed away and the user's folder given its name";
    case Move::HiddenForUsers: return "the hidden new folder exchanged with the user's folder";
    case Move::HiddenForLinkOut: return "the hidden new folder exchanged with a link out";
    case Move::PlaceForUsers: return "the old output's place exchanged with the user's folder";
    case Move::UsersIntoOld: return "a file of the user's moved into the old output";
    }
    return "";
}

// These strings have to equal the ones the job reports, since OtherUserAt compares them. A name
// that is never reported causes no failure at that step: the move is not made and the job is only
// expected to succeed.
std::vector<std::string> folder_job_steps(bool exchange) {
    if (exchange) return {"answered", "make", "made", "write", "exchange", "exchanged", "remove", "listed"};
    return {"answered", "make", "made", "write", "aside", "moved aside", "in", "moved in", "remove", "listed"};
}

SharedJob::SharedJob(mode_t mode, const QString& output, const QStringList& written)
    : shared_(mode), output_(shared_.file(output)), important_(shared_.file("Important")),
      notes_(shared_.file("notes.txt")), written_(written) {
    elsewhere_ = outside_.filePath("mine");
    QDir().mkpath(elsewhere_);
    // These files bear the names the job writes, so a job that writes through a link to this
    // folder would alter them, and the comparison with elsewhere_laid_ is there to show it.
    for (const QString& name : written) write_file(elsewhere_ + u'/' + name, "the user's own, elsewhere");
    elsewhere_laid_ = entry_state(elsewhere_);
    QDir().mkpath(output_);
    // act() looks for earlier.pdf to tell where the old output stands, so the two names must stay
    // the same.
    write_file(output_ + "/earlier.pdf", "the old output");
    ::chmod(QFile::encodeName(output_).constData(), mode & 07777);
    // 02775 lets the group write but not others, so the group becomes the other user's; 0777 has
    // both bits and is left alone. uid_t(-1) keeps the owner.
    if ((mode & S_IWGRP) && !(mode & S_IWOTH)) ::chown(QFile::encodeName(output_).constData(), uid_t(-1), other_user);
    // Recorded after the mode and group are settled. expect_whole passes the same label "old", so
    // that the lists can be compared though the folder may have another path by then.
    old_laid_ = entry_state(output_, "old");
    old_ino_ = inode_of(output_);
    lay_users_folder(important_, 20);
    important_laid_ = entry_state(important_, "Important");
    important_ino_ = inode_of(important_);
    write_file(notes_, "the user's notes");
    notes_ino_ = inode_of(notes_);
}

// Lists the folder at each call and returns the first name that read_name accepts for this output
// with the wanted kind. The answer holds only for the moment, as the job and the other user rename
// entries.
QString SharedJob::temporary(char kind) const {
    const QByteArray name = QFile::encodeName(QFileInfo(output_).fileName());
    for (const QString& e : QDir(path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        files::temporaries::Kind k{};
        if (files::temporaries::read_name(QFile::encodeName(e), name, &k) && char(k) == kind) return file(e);
    }
    return {};
}

void SharedJob::expect_whole(bool ok, bool left, bool at_name, bool into_old) const {
    // The user's own folder, wherever the other user has put it, and the
    // folder a link led to, each as it was.
    const QString important = entry_with_inode(path(), important_ino_);
    EXPECT_FALSE(important.isEmpty()) << "the user's folder is gone";
    if (!important.isEmpty()) EXPECT_EQ(entry_state(important, "Important"), important_laid_);
    // Searched one level deeper, because UsersIntoOld puts the file inside the old output.
    const QString notes = entry_with_inode(path(), notes_ino_, true);
    EXPECT_FALSE(notes.isEmpty()) << "the user's file is gone";
    if (!notes.isEmpty()) EXPECT_EQ(read_file(notes), "the user's notes");
    EXPECT_EQ(entry_state(elsewhere_), elsewhere_laid_);
    // The old output goes only where the job says it replaced it and names
    // no place it was left at.
    const QString old = entry_with_inode(path(), old_ino_);
    if (ok && !left) {
        EXPECT_TRUE(old.isEmpty()) << old.toStdString();
    } else if (into_old && !old.isEmpty()) {
        // What it held then, or less of it, and the user's file.
        for (const QString& l : entry_state(old, "old"))
            if (!l.startsWith("old ") && !l.startsWith("old/notes.txt ")) EXPECT_TRUE(old_laid_.contains(l)) << l.toStdString();
    } else {
        // Also reached with `into_old` when the old output was not found, which then fails here.
        EXPECT_FALSE(old.isEmpty()) << "the old output is gone";
        if (!old.isEmpty()) EXPECT_EQ(entry_state(old, "old"), old_laid_);
    }
    // The job's files are in a folder of its own and nowhere else.
    QStringList written = written_;
    written.sort();
    int made = 0;
    // NoSymLinks matters: "link out" leads to a folder with exactly the written names, which would
    // otherwise count as made.
    for (const QString& e : QDir(path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
        QStringList files = QDir(file(e)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        // Names are compared, not contents. With a.pdf and b.pdf to write, a folder holding both
        // counts, one holding only a.pdf is a failure, and one without files is passed over.
        if (files == written) ++made;
        else if (!files.isEmpty() && file(e) != important && file(e) != old)
            ADD_FAILURE() << "a folder " << e.toStdString() << " holds " << files.join(", ").toStdString();
    }
    if (ok) EXPECT_EQ(made, 1);
    // A job that failed may leave one complete folder or none.
    EXPECT_LE(made, 1);
    if (ok && at_name)
        EXPECT_EQ(QDir(output_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), written)
            << "the output's name holds another folder";
}

OtherUserAt::OtherUserAt(const SharedJob& job, std::string step, Move move, int occurrence)
    : job_(job), step_(std::move(step)), move_(move), occurrence_(occurrence) {
    files::testing::set_step_watch([this](const char* at) {
        // The order of the tests counts: seen_ grows only at the wanted step and before the move.
        // With occurrence 2, the first "write" makes it 1 and returns, the second makes it 2 and
        // acts.
        if (came_ || step_ != at || ++seen_ < occurrence_) return;
        came_ = true;
        moved_ = act();
    });
}

// The watch holds `this`, so it must not outlive the object.
OtherUserAt::~OtherUserAt() { files::testing::set_step_watch({}); }

bool OtherUserAt::act() {
    const QString important = job_.important(), output = job_.output();
    switch (move_) {
    case Move::OldAwayUsersIn:
        return as_other_user([&] {
            // The result is ignored on purpose of the second rename: if the output's name is free
            // at this step, this one fails and the next can still succeed. If a filled old output
            // still stands there, the next fails too, as rename does not replace a folder that is
            // not empty.
            rename_entry(output, job_.file("moved away"));
            return rename_entry(important, output);
        });
    case Move::HiddenForUsers:
    case Move::HiddenForLinkOut: {
        // Looked up before the fork, so the child only renames. An empty name means there is
        // nothing to exchange at this step, and moved() stays false.
        const QString hidden = job_.temporary('s');
        if (hidden.isEmpty()) return false;
        const QString link = job_.file("link out");
        const QString elsewhere = job_.elsewhere();
        return as_other_user([&] {
            if (move_ == Move::HiddenForUsers) return exchange_names(hidden, important);
            return QFile::link(elsewhere, link) && exchange_names(hidden, link);
        });
    }
    case Move::PlaceForUsers: {
        const QString place = job_.temporary('o');
        return !place.isEmpty() && as_other_user([&] { return exchange_names(place, important); });
    }
    case Move::UsersIntoOld: {
        // Into the old output where it stands, under the name or at its place.
        const QString place = job_.temporary('o');
        QString into = output;
        struct stat st {};
        if (!place.isEmpty() && ::lstat(QFile::encodeName(place + "/earlier.pdf").constData(), &st) == 0) into = place;
        const QString notes = job_.notes();
        return as_other_user([&] { return rename_entry(notes, into + "/notes.txt"); });
    }
    }
    return false;
}

void every_move_at_every_step(const QString& output, const QStringList& written,
                              const std::function<FolderJobEnd(const SharedJob& laid)>& job) {
    const Move moves[] = {Move::OldAwayUsersIn, Move::HiddenForUsers, Move::HiddenForLinkOut, Move::PlaceForUsers,
                          Move::UsersIntoOld};
    // How many steps each move could be made at (what it moves was there).
    std::map<Move, int> made;
    // Two modes, 8 + 10 steps and 5 moves make 2 * 18 * 5 = 180 runs of the job.
    for (const mode_t mode : {mode_t(0777), mode_t(02775)}) {
        for (const bool exchange : {true, false}) {
            files::testing::set_no_name_exchange(!exchange);
            for (const std::string& step : folder_job_steps(exchange)) {
                for (const Move move : moves) {
                    SCOPED_TRACE(QStringLiteral("mode %1, %2, at \"%3\": %4")
                                     .arg(mode, 0, 8)
                                     .arg(exchange ? "names exchanged" : "moved aside")
                                     .arg(QString::fromStdString(step))
                                     .arg(move_name(move))
                                     .toStdString());
                    // Laid anew for each run, since both the job and the move change the folder.
                    const SharedJob laid(mode, output, written);
                    FolderJobEnd end;
                    bool moved = false;
                    {
                        // The inner block ends the watch before the checks, so moved() is read
                        // inside it. A job that reports "write" only once gets no move at that
                        // step.
                        const OtherUserAt other(laid, step, move, step == "write" ? 2 : 1);
                        end = job(laid);
                        moved = other.moved();
                    }
                    // A move that was never made has no entry here; made[move] then gives 0 in the
                    // last check, which fails it.
                    if (moved) ++made[move];
                    SCOPED_TRACE((moved ? "moved; the job said: " : "nothing to move; the job said: ") +
                                 end.said.join(" | ").toStdString());
                    laid.expect_whole(end.ok, end.left, step != "remove" && step != "listed",
                                      move == Move::UsersIntoOld);
                    // With nothing moved the job is done as ever.
                    if (!moved) EXPECT_TRUE(end.ok);
                }
            }
        }
    }
    // The last round left the exchange of names switched off; without this, later tests in the
    // same process would run that way too.
    files::testing::set_no_name_exchange(false);
    // Each move was made at several steps of each way (the hidden folder is
    // there from "made" to the rename, the place from the rename on).
    for (const Move move : moves) EXPECT_GE(made[move], 8) << move_name(move);
}

}  // namespace testsupport
