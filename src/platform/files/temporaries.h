#pragma once

// The temporaries the program makes beside its outputs, and what killed jobs
// leave of them (used by the safe writers of safe_file.h).
//
// Every temporary carries the program's mark in its name, which says what it
// is, for which output, and which process made it:
//   "." + N + ".kelvory-" + K + "-" + B + "-" + S + "-" + P + "-" + T + "-" + R + C
// - N  the output's name, cut short (at a whole UTF-8 character) where the
//      whole would pass the longest name the folder allows;
// - K  what it is: "n" a new file being written (a plain file), "s" a new
//      folder being made (a folder), "o" the place of an old output that a
//      folder replaces (the old output itself, or the new folder about to
//      take its place: whatever stood at the output's name), "b" the
//      list of a batch's new files while they are put in place (a plain
//      file, SafeFileBatch);
// - B  the first 12 hex digits of the boot id of the machine that made it
//      (/proc/sys/kernel/random/boot_id), S its process's pid namespace
//      (hex), P its process id, T the process's start time (clock ticks
//      since that boot); "x" for what could not be read;
// - R  eight random letters or digits, so that no two are alike (in a
//      folder others may write in, the tag that binds the name to its
//      entry: bound_name below);
// - C  eight hex digits that check all of it, the whole of the output's
//      name included (the first of a SHA-256 over a text of the program's,
//      K to R and N): a name that only looks like one is not one.
//
// An entry beside an output is a leftover of a killed job only when all of
// this holds: its name has the mark, for that output, of the kind the
// output's writer makes; it belongs to the process's user; it is of the
// type that kind is (a plain file, a folder; an old output's place: a
// folder, a plain file or a link); its folder is one where no one else may
// rename the user's entries, or its name is bound to it; and its maker no
// longer runs. The maker
// is known to be gone when it ran on this machine since its last boot, in
// this process's pid namespace, and no process of that id and start time
// runs (or it is a zombie); or, on a local file system only, when it ran
// under another boot and the temporary has not changed since this machine
// booted. A local file system is mounted by one machine at a time: what
// another boot made there is this machine's from before its last boot, or
// a disk's that was moved, unless the folder is shared from here (an NFS
// or SMB export); a job of another machine that writes through such a
// share changes its temporaries after this boot. On a network or FUSE file
// system, another machine may write there with processes this one cannot
// see: only what this machine made since its boot is judged. What another
// pid namespace made on this machine is never judged. Nothing else beside
// an output is ever moved, changed or deleted.
//
// Where another user may rename what the folder holds (a folder of
// someone else's, or one that a group or others may write in without the
// sticky bit, as a workshop's shared folder is), any of the user's own
// entries could have been given a leftover's name: the mark tells what a
// name says, not who gave it. There a leftover is judged only by a name
// bound to it (bound_name below), which no one else can make for any other
// entry, or by a record earlier versions kept of it (clear_recorded_places
// below); the rest stays (it costs room, never the user's files). A maker
// is never judged gone where it cannot be seen: where /proc hides other
// users' processes (hidepid), the kernel's own answer for the id (kill
// with no signal) decides.
//
// A leftover folder is removed through descriptors (folder_tree.h): opened
// without following a link, checked to be the entry that was judged
// (device and inode), emptied entry by entry from descriptors of its own
// folders (a link is removed as itself, a folder of another file system is
// left), and removed last, once more checked.

#include <QByteArray>
#include <QString>

#include <limits>
#include <sys/stat.h>
#include <sys/types.h>

namespace files::temporaries {

enum class Kind : char { NewFile = 'n', Staged = 's', OldOutput = 'o', Batch = 'b' };

// The identity of a process as its temporaries carry it.
struct Maker {
    QByteArray boot;   // 12 hex digits, or "x"
    QByteArray space;  // the pid namespace's inode in hex, or "x"
    qint64 pid = 0;
    QByteArray start;  // decimal, or "x"
};

// This process (read again after a fork).
Maker this_process();

// A name for a new temporary of this kind beside the output named
// output_name, in a folder whose names may be name_max bytes long; made by
// `maker`, with a random part of its own.
QByteArray fresh_name(const QByteArray& output_name, Kind kind, long name_max, const Maker& maker = this_process());

// What a name with the mark says: its kind and maker. False for any other
// name, and for one whose check does not fit the output named
// output_name.
bool read_name(const QByteArray& name, const QByteArray& output_name, Kind* kind = nullptr, Maker* maker = nullptr);

// Whether the maker is gone, by the rules above, for a temporary last
// changed at `changed` (seconds since 1970; the default: now) on a file
// system that other machines may write to (shared) or not.
bool maker_gone(const Maker& maker, bool shared, qint64 changed = std::numeric_limits<qint64>::max());

// Whether someone other than this process's user (and root) may rename the
// entries of the folder open at fd: its owner is another user, or a group
// or others may write in it and it has no sticky bit.
bool others_may_rename(int fd);

// Whether the folder open at fd lies on a network or FUSE file system.
bool shared_file_system(int fd);

// An entry as a name bound to it holds it: its device and inode (as stat
// gives them) and its birth time.
struct Identity {
    qulonglong dev = 0, ino = 0;
    qint64 born = 0;
    quint32 born_ns = 0;
    bool operator==(const Identity&) const = default;
};
// The entry `name` of the folder open at dir (not following a link), or
// with an empty name the entry open at dir itself; false when it is
// missing or its file system tells no birth time.
bool identity_of(int dir, const QByteArray& name, Identity* id);

// Names bound to their entry. In a folder where others may rename the
// user's entries, a temporary's random part R is instead a tag: the first
// of an HMAC-SHA-256, under a key of the user's own, over the rest of its
// name and the identity of the entry it was given to (the new file itself,
// made without a name first and named once its identity is known; the new
// folder, renamed to it once made; the old output, moved there). Only the
// user's program can make a tag, and a tag fits one entry alone: any other
// entry given that name, by anyone, does not fit it. The key is 32 random
// bytes in the user's state folder ("kelvory/key" in $XDG_STATE_HOME, or
// ~/.local/state; where that folder is not the user's, as under sudo with
// another user's home, the one in the home the system names for the user),
// which no one else may read; it is made once and read once a process.
//
// Whether names can be bound here: a key is kept and the folder open at dir
// tells birth times.
bool can_bind(int dir);
// A name of this kind for the output named output_name bound to the entry
// id (empty when no key is kept).
QByteArray bound_name(const QByteArray& output_name, Kind kind, long name_max, const Identity& id,
                      const Maker& maker = this_process());
// Whether the name is a temporary's bound to the entry id.
bool bound_to(const QByteArray& name, const Identity& id);
// The one place of an old output named output_name where names cannot be
// bound in a folder others may write in: a fixed name, so that there is
// never more than one such place for an output.
QByteArray fixed_place_name(const QByteArray& output_name, long name_max);

// Places of old outputs that earlier versions of the program recorded in
// the user's state folder ("kelvory/old-outputs", one file a place: the
// folder's device and inode, the entry the old output was there (device,
// inode, birth time), the place's name and the folder's path). Removes the
// places of old outputs named output_name in the folder open at dir that
// such records name, and forgets the records of this folder whose place no
// longer holds its entry. A record is a hint: only the user's own records,
// in a records folder no one else may write in, are read; only those of
// this very folder (its device and inode as the descriptor tells them) are
// looked at, and no other folder is ever opened. A place goes only while
// its name still holds the recorded entry (device, inode and birth time,
// through dir), is a place of an old output of that output by its name,
// belongs to the user and its maker is gone (by the rules above).
void clear_recorded_places(int dir, const QByteArray& output_name);

// Removes the entry `name` of the folder open at dir when it is still the
// entry (dev, ino), and belongs to `owner` where one is given: a folder with
// everything it holds, through descriptors, anything else itself. False
// when anything stays.
bool remove_entry(int dir, const QByteArray& name, dev_t dev, ino_t ino, uid_t owner = uid_t(-1));

// While a Visit lives this process works in the folder. The first visit
// (none before it still living) reads the folder once and keeps the
// leftovers of killed jobs that it finds; the visits that follow while one
// lives take those, and clear() removes the ones of an output. A folder a
// job keeps working in is read once for the whole job, however many files
// it writes there. The first visit also ends what killed batches left half
// put in place there (their "b" lists, finish_left_batch in safe_file.h),
// before anything is cleared or written.
class Visit {
public:
    Visit() = default;
    explicit Visit(const QString& folder);
    ~Visit();
    Visit(Visit&& other) noexcept : key_(std::move(other.key_)) { other.key_.clear(); }
    Visit& operator=(Visit&& other) noexcept;
    Visit(const Visit&) = delete;
    Visit& operator=(const Visit&) = delete;

    bool active() const { return !key_.isEmpty(); }
    // Removes the leftovers of this kind found for the output named
    // output_name (in the folder's encoding).
    void clear(const QByteArray& output_name, Kind kind);
    void leave();

private:
    QString key_;
};

}  // namespace files::temporaries
