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
//      take its place: whatever stood at the output's name);
// - B  the first 12 hex digits of the boot id of the machine that made it
//      (/proc/sys/kernel/random/boot_id), S its process's pid namespace
//      (hex), P its process id, T the process's start time (clock ticks
//      since that boot); "x" for what could not be read;
// - R  eight random letters or digits, so that no two are alike;
// - C  eight hex digits that check all of it, the whole of the output's
//      name included (the first of a SHA-256 over a text of the program's,
//      K to R and N): a name that only looks like one is not one.
//
// An entry beside an output is a leftover of a killed job only when all of
// this holds: its name has the mark, for that output, of the kind the
// output's writer makes; it belongs to the process's user; it is of the
// type that kind is (a plain file, a folder; an old output's place: a
// folder, a plain file or a link); its folder is one where no one else may
// rename the user's entries; and its maker no longer runs. The maker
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
// name says, not who gave it. No leftover is judged there by its name;
// what killed jobs leave in such a folder stays (it costs room, never the
// user's files), but for the old outputs moved aside, which a record kept
// where only the user may write tells apart (see record_place below). A maker is never judged gone where it cannot be seen: where
// /proc hides other users' processes (hidepid), the kernel's own answer
// for the id (kill with no signal) decides.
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

enum class Kind : char { NewFile = 'n', Staged = 's', OldOutput = 'o' };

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
// The longest name the folder allows (255 where it does not say).
long longest_name(const QString& folder);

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

// The places of old outputs in folders where others may rename the user's
// entries, kept on record where only the user may write (the user's state
// folder, $XDG_STATE_HOME or ~/.local/state, "kelvory/old-outputs", 0700):
// the folder (device, inode), the place's name and the entry the old output
// is there (device, inode, birth time). Such a place goes only while the
// entry under its name is still that one, by all three, and its maker no
// longer runs: a name given by someone else to any other entry does not
// match it. Where the file system does not tell a birth time, nothing is
// recorded and the place stays.
//
// Records that the place `place` of the folder open at dir is to hold the
// entry now named `entry` there, which is `was`; returns the record's name
// ("" when none was made).
QByteArray record_place(int dir, const QByteArray& place, const QByteArray& entry, const struct stat& was);
// Forgets a record made by record_place.
void forget_place(const QByteArray& record);
// Removes the recorded places of old outputs named output_name in the
// folder open at dir whose makers are gone, and forgets the records of
// places that no longer hold their entry, in this folder or any other.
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
// it writes there.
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
