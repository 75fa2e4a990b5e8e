#pragma once

// The system's writer for every file written through a temporary file:
// settings, job files, data files, error.txt, PDF outputs, pictures, the
// converter's text. A file is written whole or not at all.
//
// The bytes go to a hidden new file beside the target (in the same folder,
// so the rename never crosses file systems). Every write is checked; writes
// are gathered in a buffer of a megabyte, so many small ones cost little,
// and a failed one is reported by that write or by the next one that empties
// the buffer, at the latest by commit(). commit() empties the buffer, sets
// the permissions, flushes the file to the disk (fsync), closes it, checks
// each step, and only then renames it over the target and syncs the folder,
// so the rename itself is on the disk too. On any failure the new file is
// removed, the target stays exactly as it was, and the first error is kept
// for the caller's message.
//
// Many new files at once (the files of a split, a vCard per card) go through
// a SafeFileBatch: their commit() leaves them written but not yet synced or
// in place; the batch syncs them together and renames them at finish().
// Every file is still on the disk before its rename, but the disk is synced
// once for many files instead of once a file.
//
// The files of a new folder that takes its name only once it is whole (the
// files of a split) need no sync each: inside a SyncedFolder, commit() puts
// a file in place without a sync of its own, and the folder's one sync()
// brings all of them to the disk before the folder takes its name.
//
// Who may use it: a file that replaces a plain file takes over that file's
// mode, owner, group and ACL entries, as far as the process may set them
// and never wider than the old file's (file_access.h), from the moment the
// new file is made; a new file is made as a person's own new file is there
// (0666 less the umask, or as the folder's default ACL says).
//
// Links: a link at the target's name is replaced by the new file, never
// written through. A file written never lands on another file that the link
// names, which may be an input of the same job or a file in another folder;
// the rename that puts a file in place works on names, so this is also the
// only form that stays whole on a crash. The file a link named stays as it
// was.
//
// A folder (or a link to one) at the target's name is refused at open()
// (EISDIR).
//
// The target's folder is opened once, at open() (or held by the job,
// held_folder.h), and the new file is made, renamed over the target and
// synced through that descriptor: it lands in the folder that was there
// when it was begun, whatever another person renames or links meanwhile.
//
// What a killed job leaves: the hidden temporaries it made beside its
// target stay, as a crash leaves them. Each carries the program's mark,
// which names its kind, its output and the process that made it
// (temporaries.h): a SafeFile's new file, a StagedFolder, and the place of
// an old output that a folder replaces. A job that writes beside a target
// first clears what killed jobs left for that same target, and only that:
// entries with the mark for that target, of the process's user, of the
// kind and type its writer makes, whose maker no longer runs (on a network
// or FUSE file system: only what this machine made since its boot), in a
// folder where no one else may rename the user's entries (the user's own
// without a group's or others' right to write, or a sticky one), or under
// a name bound to them where others may (temporaries.h): there a new file
// is made without a name and named once its identity is known, so that
// its name is bound to it from the first. Every other entry beside an
// output, every temporary of a job that still runs, on this machine or
// another, stays as it is. The place of an old
// output goes only with a job on that output that the operator let
// replace it and that put its new folder in place (put_folder_in_place).
// A folder that a SyncedFolder covers is one job's own and holds no
// leftovers.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/files/file_access.h"
#include "platform/files/folder_tree.h"
#include "platform/files/held_folder.h"
#include "platform/files/old_output.h"
#include "platform/files/temporaries.h"

class QIODevice;

namespace files {

class SafeFileBatch;

// How the temporaries of a folder are named (for the writers here): the
// longest name it allows, and whether their names are bound to them (where
// others may rename what the folder holds and names can be bound there).
struct TemporaryNames {
    long name_max = 255;
    bool bind = false;
};

class SafeFile {
public:
    // With a batch, commit() hands the written file to the batch, which puts
    // it in place at its finish(). The batch must outlive the commit.
    explicit SafeFile(const QString& target, SafeFileBatch* batch = nullptr);
    ~SafeFile();  // an uncommitted file is removed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the new file beside the target. False when the folder is
    // missing or not writable, or the target is a folder.
    bool open();
    // Appends bytes; false (and nothing more is written) once a write failed.
    bool write(const char* data, qint64 size);
    bool write(QByteArrayView bytes) { return write(bytes.data(), bytes.size()); }
    // Drops what was written after the first `size` bytes (the file goes on
    // from there); false when fewer were written, or on a failure.
    bool truncate(qint64 size);
    bool put(char c) {
        if (fd_ < 0 || error_ != 0 || buf_.size() >= buffer_size) return put_slow(c);
        buf_.append(c);
        return true;
    }
    // Appends everything the device has left to read, block by block
    // (after_block runs after each). An unbuffered QFile is copied by the
    // kernel where it can. Returns false only when reading failed; a failed
    // write is kept as the file's failure, as for write().
    bool copy_from(QIODevice& in, const std::function<void()>& after_block = {});
    // The file as a write-only device, for writers that take one (Qt's
    // picture writers). It writes through write(); owned by this file.
    QIODevice* device();

    // Empties the buffer, syncs, closes and renames over the target (with a
    // batch: empties the buffer, sets the permissions and hands the file to
    // the batch). False on any failure of this or an earlier step; the
    // target is then untouched.
    bool commit();
    // commit() in two steps, for a caller that brings many files to the disk
    // side by side and puts them in place in an order of its own (without a
    // batch): sync() empties the buffer, sets the permissions, syncs and
    // closes the file; place() then renames it over the target. With
    // folder_to_sync, the sync of the folder that makes the rename last is
    // left to the caller (sync_folder, once for the files placed together),
    // who gets the folder there (empty: it needs none). On failure the new
    // file is removed and the target untouched.
    bool sync();
    bool place(QString* folder_to_sync = nullptr);
    // Removes the new file; the target is untouched.
    void cancel();
    // Reads back size bytes written so far, from offset; false when they
    // cannot all be read (a file written as it is made reads its own parts).
    bool read_back(qint64 offset, char* data, qint64 size) const;

    bool is_open() const { return fd_ >= 0; }
    const QString& target() const { return target_; }
    // True once a step failed.
    bool failed() const { return error_ != 0; }
    // True when the failure was that the new file could not be made (open()).
    bool open_failed() const { return open_failed_; }
    // errno of the first failure, 0 when there was none.
    int error_code() const { return error_; }
    // The system's text for the first failure ("" when there was none).
    QString error_string() const;

    static constexpr qsizetype buffer_size = qsizetype(1) << 20;

private:
    bool fail(int code);
    bool put_slow(char c);
    bool flush();
    bool write_out(const char* data, qint64 size);
    // Gives the new file the access it is to have (see above).
    bool take_access();

    QString target_;
    QByteArray name_;  // the target's name in its folder, encoded
    QByteArray temp_;  // the new file's name there, encoded
    int dir_ = -1;     // the target's folder
    bool own_dir_ = false;
    int fd_ = -1;
    int error_ = 0;
    bool open_failed_ = false;
    bool own_sync_ = true;  // the folder's sync is the file's own (sync())
    QByteArray buf_;
    SafeFileBatch* batch_ = nullptr;
    temporaries::Visit visit_;  // the target's folder, while the new file is there
    access::Access made_, applied_;  // the new file's access as made, and as given
    // What stood at the target when its access was last read (its inode
    // and change time: an ACL set since changes it), and that access.
    qulonglong target_ino_ = 0;
    qint64 target_changed_ = -1, target_changed_ns_ = 0;
    access::Access target_access_;
    std::unique_ptr<QIODevice> device_;
};

// The new files of one job, synced together and put in place together. A
// file committed into the batch waits, written, under its hidden name; up
// to max_open of them are held open and then synced in one go: as many as
// SyncedFolder::file_system_sync_from (or max_open, if fewer) or more, by
// one sync of their file system (syncfs: the files' bytes and the journal
// that records them, with whatever else was waiting to be written there)
// and then each file's own wait for its bytes, which reports that file's
// own failure; fewer, each by a sync of its own data.
// finish() syncs what is left and renames every synced file over its
// target, in the order they were committed, then syncs their folders.
// Until finish(), no file of the batch is in place, and a finish() that
// fails puts none in place: a file that cannot be synced stops it before
// any rename, and a rename that fails gives the targets renamed before it
// their old files back (each file exchanges names with what stood at its
// target, which goes only once all are in place; on a file system that
// cannot exchange names, a plain rename replaces it at once and cannot be
// undone).
//
// A kill while the files are renamed: before the first rename, the batch
// writes the list of its files (each new file's hidden name, its target's
// name and its identity) beside them under a hidden name of its own (the
// mark's kind "b"). The next job that works in that folder (temporaries'
// Visit), before it writes or clears anything, finds such a list of a
// maker that is gone and ends what it began (finish_left_batch): every
// new file still waiting takes its target's name and the old ones go, so
// the names hold one whole series again, the new one; where a new file is
// no longer there to take its name, every target given its new file takes
// its old one back instead, and the new ones go. A batch whose files go
// into a folder made for the job alone (StagedFolder) needs no list: that
// folder takes its name only once the batch is done.
class SafeFileBatch {
public:
    SafeFileBatch() = default;
    ~SafeFileBatch();  // files not put in place are removed
    SafeFileBatch(const SafeFileBatch&) = delete;
    SafeFileBatch& operator=(const SafeFileBatch&) = delete;

    // Puts every waiting file in place. False when any file of the batch
    // could not be synced or renamed: then every file of the batch is
    // removed and every target stays as it was (see above).
    bool finish();
    // Removes every waiting file; their targets stay as they were.
    void cancel();

    // Files committed and not yet put in place.
    qsizetype waiting() const { return qsizetype(open_.size() + synced_.size()); }
    // The target of the first file that failed, its errno and the system's
    // text for it (empty and 0 when none failed).
    const QString& failed_target() const { return failed_; }
    int error_code() const { return error_; }
    QString error_string() const;

    // How many committed files are held open before they are synced.
    static constexpr size_t max_open = 256;

private:
    friend class SafeFile;
    struct Entry {
        int fd;
        QByteArray temp, name;  // the new file's and the target's names in its folder
        QString target;
        size_t folder;          // in folders_
        temporaries::Identity id;
    };
    struct Folder {
        QString path;
        int fd = -1;
        bool staged = false;  // a folder made for the job alone
        temporaries::Visit visit;
        TemporaryNames names;
    };
    void take(int fd, QByteArray temp, QByteArray name, int dir, const QString& target);
    void sync_open();
    void fail(const Entry& e, int code);
    // The folder open (for the batch's whole life; visited, and what killed
    // jobs left there for the target named name cleared), or -1; how its
    // temporaries are named in *names.
    int folder(const QString& path, const QByteArray& name, TemporaryNames* names);
    // Writes the list of the files to be put in place in each folder that
    // needs one, where it can be written.
    void write_lists();
    void drop_lists();

    std::vector<Entry> open_;    // written, still open, not synced
    std::vector<Entry> synced_;  // synced and closed, waiting for the rename
    std::vector<std::unique_ptr<Folder>> folders_;
    std::map<size_t, QByteArray> lists_;  // by folder: the list's name there
    QString failed_;
    int error_ = 0;
};

// Ends the batch whose list (a "b" temporary of a maker that is gone) is
// the entry `name`, (dev, ino), of the folder open at dir, as SafeFileBatch
// says, and removes the list. Called by the first Visit of a folder.
void finish_left_batch(int dir, const QByteArray& name, dev_t dev, ino_t ino);

// A folder made whole under a hidden name beside its target (the files of
// a split, a single-copy job's stacks) and then given the target's name,
// in place of what stood there.
//
// What stood at the name is never deleted before the new folder has it.
// The new folder first takes the place name of an old output (the mark's
// kind "o") and then the two exchange names in one step (renameat2,
// RENAME_EXCHANGE), so the name always holds one of them whole and the
// place name holds the other; where the file system cannot exchange names,
// the old one is first renamed to such a place beside it and the new
// folder takes the name. Only then is the old one deleted, from its place.
// A crash at any step leaves the old output whole, under the name or at
// its place, where it stays (hidden under the mark) until the next job on
// the same output that the operator lets replace it: so at most one such
// copy stays for each output. In a folder where others may rename the
// user's entries, the place's name is bound to the old output
// (temporaries::bound_name), so that only that place goes; where names
// cannot be bound there (no key can be kept, or the file system tells no
// birth times), the place has the one fixed name of that output's place,
// and a job that finds it taken stops before it writes, naming it.
// Nothing is ever put back under the name but what stood there: what
// stands there is the old output or what the job made. Every rename stays
// in one folder, on one file system; that folder is synced once the new
// folder has its name.
//
// The entries are known by what they are, not by their names. What stood
// at the name is the entry the job looked at before it asked (held open,
// so it stays that entry), and the new folder the one the job made and
// holds: each rename is checked to have moved those, and one that moved
// anything else (another person's renames meanwhile) is undone, and the
// job refuses (error ESTALE) without deleting anything. Only the entry
// agreed to is deleted, through its own descriptors.
struct FolderReplacement {
    // The new folder has the target's name.
    bool placed = false;
    // errno of the rename that failed (0 when placed).
    int error = 0;
    // Where the old output is left when it could not be deleted (else
    // empty): its hidden place beside the target.
    QString left;
};

// Gives `fresh`, a folder in the target's folder, the name `target`. A
// StagedFolder's folder (fresh its path) is put in place of what stood at
// target when the StagedFolder looked (StagedFolder::put_in_place); any
// other folder in place of what stands there now. With nothing to replace
// the folder is renamed without replacing anything that appears there
// meanwhile. Otherwise the operator has agreed to replace what stands
// there: a folder there gives the new one its access first (as a replaced
// file does, see above), and the old outputs that killed jobs left at
// their places beside the same target go; once the new folder has the
// name, what stood there goes from its place, if it is still what stood
// there, through a descriptor of the target's folder and never by its path
// again: a file or a link (never followed) is removed, a folder is deleted
// by remove_old, given the entry found there, which says whether it is
// gone (unset: deleted with all it holds through descriptors, without
// following links).
FolderReplacement put_folder_in_place(const QString& fresh, const QString& target,
                                      const std::function<bool(const FoundEntry& old)>& remove_old = {});

// The hidden folder beside a target in which a job makes a new folder whole
// before it takes the target's name (put_folder_in_place), named with the
// program's mark (kind "s"). A new output is made as a person's own new
// folder is (mode 0777 less the umask, or the folder's default ACL), so that
// whoever may read the folders made there may read the output. One that
// replaces a folder has that folder's access, its owner's rights to write
// in it added until it takes the name (put_folder_in_place sets it whole),
// and its files take the access that the old folder's files had, where
// they all had one. Its construction first clears the staged folders that
// killed jobs left for the same target (see "What a killed job leaves"
// above); it never touches an old output they left.
//
// It opens the target's folder once and looks at what stands at the
// target's name then: that entry (held open) is what the job asks about,
// and, where others may write in that folder, the only one it replaces.
// In the user's own folder, where only the user's own jobs can have put
// another there meanwhile, what stands there is looked at again once the
// operator has answered and as the new folder takes the name. The hidden folder is held from the moment
// it is made (held_folder.h): checked then to be the empty folder of the
// user's just made (not something another person put under its name), and
// every file of the job is written into it through its descriptor. Where
// others may write in the target's folder, it is open to no one else
// while it is written and takes its access at the end.
class StagedFolder {
public:
    explicit StagedFolder(const QString& target);
    // The hidden folder with all it holds is removed unless it has taken
    // the target's name (where another person has moved it, what the job
    // wrote in it goes, through its descriptor).
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // Whether anything stood at the target's name when it was looked at
    // (a link too, even one that names nothing): what a job asks about
    // before it replaces it.
    bool replacing() const { return old_ >= 0; }
    // Whether what it replaces is what an operator was asked about (asked:
    // what stood at the name then, looked at by the window that asked):
    // always in the user's own folder (see above), and where nothing was
    // looked at then.
    bool agreed_to(const EntryId& asked) const;
    // The first entry that would stop the deletion of what stood there
    // (files::deletion_block, by the walk its deletion takes), or, where
    // the name no longer holds it, the target itself (ESTALE); where names
    // cannot be bound in a folder others may write in, the fixed place of
    // its old output, where that is taken (EEXIST). Empty when nothing
    // stands in the way.
    DeletionBlock deletion_block();
    // Makes the hidden folder; false when it cannot be made (error_code()).
    bool make();
    // The hidden folder's path (empty until made).
    const QString& path() const { return path_; }
    const QString& target() const { return target_; }
    int error_code() const { return error_; }
    // Gives the hidden folder the target's name in place of what stood
    // there when looked at (nothing: only while the name is free), as
    // put_folder_in_place says.
    FolderReplacement put_in_place(const std::function<bool(const FoundEntry& old)>& remove_old = {});

private:
    void look_again();
    QString target_, parent_path_, path_;
    QByteArray name_, made_;  // the target's and the hidden folder's names
    int parent_ = -1;         // the target's folder
    int fd_ = -1;             // the hidden folder, as made
    int old_ = -1;            // what stood at the name (O_PATH), or -1
    EntryId old_id_;
    mode_t old_mode_ = 0;
    HeldFolder held_parent_, held_;
    FolderTree answered_;       // what stood there, as listed once answered
    temporaries::Visit visit_;  // the target's folder
    access::Access final_;    // a new output's access, given at the end
    bool closed_ = false;     // open to no one else while written
    bool placed_ = false;
    int error_ = 0;
    unsigned long long dev_ = 0, ino_ = 0;
};

// A new folder whose files are brought to the disk together: while the
// object lives, a SafeFile committed straight into the folder (without a
// batch) is renamed into place there without waiting for its name to reach
// the disk. sync() then brings the folder's names to the disk with one sync
// of the folder and reports any write that failed; move_to() gives the
// folder its name and makes that rename last too. Until then nothing in the
// folder counts as written: a crash leaves at most a folder under its
// temporary name, never one under the target's name with files cut short.
//
// The files' bytes reach the disk one of two ways, chosen by how many files
// the folder is to hold:
// - a few: each file's data is written and waited for at its commit
//   (fdatasync), which costs that file's bytes alone;
// - many (file_system_sync_from or more): no file waits at its commit, and
//   sync() syncs the folder's whole file system once (syncfs): the files'
//   bytes and the journal that records them, but also whatever every other
//   process has pending on that disk, which a busy disk makes slow. It
//   pays only when the files are many (bench/sync_bench.cpp measures where).
class SyncedFolder {
public:
    // The folder is to hold about `files` files.
    explicit SyncedFolder(const QString& folder, qsizetype files);
    ~SyncedFolder();  // the folder's files are synced one by one again
    SyncedFolder(const SyncedFolder&) = delete;
    SyncedFolder& operator=(const SyncedFolder&) = delete;

    // The number of files from which a folder (or a batch) syncs its file
    // system once rather than each file.
    static qsizetype file_system_sync_from();

    // True once every file committed into the folder is on the disk.
    bool sync();
    // Renames the folder to target (which must not exist) and syncs the
    // folder that holds it; false when the rename fails. Files committed
    // into it afterwards are synced one by one.
    bool move_to(const QString& target);
    // The same in place of what stands at target (put_folder_in_place).
    FolderReplacement replace(const QString& target,
                              const std::function<bool(const FoundEntry& old)>& remove_old = {});
    // How a commit into a folder syncs its file: Alone (fsync of the file
    // and of its folder: no SyncedFolder covers the folder), Data (its data
    // only) or None (the folder's sync writes it).
    enum class CommitSync { Alone, Data, None };
    static CommitSync commit_sync(const QString& folder);
    // Whether a SyncedFolder covers the folder (its commits skip a sync).
    static bool covers(const QString& folder) { return commit_sync(folder) != CommitSync::Alone; }
    int error_code() const { return error_; }

private:
    void forget();
    void moved(const QString& to);
    QString folder_;
    bool whole_file_system_ = false;
    int fd_ = -1;
    int error_ = 0;
};

// Brings the names of a folder (the renames into it) to the disk.
void sync_folder(const QString& folder);

// The whole of bytes as the file's new content, through a SafeFile. On
// failure *error holds the system's text and *code its errno.
bool write_file_safely(const QString& target, const QByteArray& bytes, QString* error = nullptr,
                       int* code = nullptr);

namespace testing {
// Makes the writes of every SafeFile fail as on a full disk (ENOSPC) once
// this many bytes have been written from now on; negative: no limit. For
// tests of the failure paths on machines where no small file system can be
// mounted.
void set_write_limit(qint64 bytes);
// Runs before each step of put_folder_in_place that changes a name or
// deletes: "exchange" (the new folder to an old output's place, and the
// names exchanged), "aside" (the old output to its place), "in" (the new
// folder to the name), "remove" (the old one deleted). Returning false stops it there as a crash would, undoing
// nothing. Unset: no hook.
void set_folder_step_hook(std::function<bool(const char* step)> hook);
// Makes put_folder_in_place take the way of a file system that cannot
// exchange names (false: the normal way).
void set_no_name_exchange(bool no_exchange);
// Sets SyncedFolder::file_system_sync_from (for the benchmark that measures
// it); negative: the built-in value.
void set_file_system_sync_from(qsizetype files);
// Syncs of whole file systems (syncfs) and of single files' data
// (fdatasync) made by folders and batches since the program started.
struct SyncCounts {
    qint64 file_systems = 0, files = 0;
};
SyncCounts sync_counts();
// Takes every folder's file system as one that other machines write to
// (1: network, FUSE), as a local one (0), or as it is (-1), for what is
// judged a leftover there.
void set_shared_file_systems(int shared);
// How many times a folder has been read for the leftovers of killed jobs
// since the program started.
qint64 folder_readings();
// Runs before a leftover judged to be a killed job's is removed, given its
// path (a test changes what stands there meanwhile). Unset: nothing.
void set_before_clear(std::function<void(const QString& path)> hook);
// Takes the home the system names for the user (where the user's state
// folder is looked for when the environment's is not the user's) as this
// one; empty: the system's.
void set_system_home(const QByteArray& home);
}  // namespace testing

}  // namespace files
