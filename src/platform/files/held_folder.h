#pragma once

// Folders and entries a job knows by a descriptor it opened, not by their
// names: what another person renames, exchanges or links in a folder both
// may write in never turns a job's work onto another entry.
//
// A folder a job writes into is held: opened once, and from then on every
// writer of this layer that works in the folder at that path (SafeFile,
// SafeFileBatch, SyncedFolder, the visits for leftovers, sync_folder) works
// through that descriptor, whatever stands at the path by then. A new file
// is made, synced, renamed and removed by names in the folder held, so it
// lands in that folder alone, wherever the folder has gone: never in the
// folder another user has given its name, nor through a link put there.

#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/types.h>

namespace files {

// A path as folders are known by here: absolute and clean.
QString clean_path(const QString& path);

class StagedFolder;

class HeldFolder {
public:
    HeldFolder() = default;
    // Holds the folder open at fd (taken over) for the path given, until
    // the object goes.
    HeldFolder(const QString& path, int fd);
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    bool held() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const QString& path() const { return path_; }
    // Stops holding it (the descriptor is closed).
    void release();

    // Holds the folder at path, opened now (-1 and errno where it cannot be).
    static HeldFolder open(const QString& path);
    // Holds the folder at path, made where it or a folder above it is
    // missing, opened from the root one folder at a time: a link on the way
    // is followed only where it is the user's (or root's) and stands in a
    // folder where no one else may rename entries; any other link stops it
    // (ELOOP). Not held (error set) where it cannot be opened or made.
    static HeldFolder open_safely(const QString& path, bool make, int* error);

private:
    friend class StagedFolder;
    void mark_staged(const StagedFolder* staged);
    QString path_;
    int fd_ = -1;
    quint64 token_ = 0;
};

// The folder at path, open for reading its entries and working in it: a
// copy of the descriptor of the folder held at that path where one is
// (the latest), else the folder opened now. -1 (errno set) when it cannot
// be opened. The caller closes it.
int open_folder(const QString& path);
// Whether a folder is held at path, and whether it is a folder a job made
// for itself alone (StagedFolder), which holds no one's entries but its own.
bool folder_held(const QString& path, bool* staged = nullptr);
bool folder_staged(const QString& path);
// The StagedFolder holding the folder at path (nullptr where none does).
StagedFolder* staged_at(const QString& path);

// What stood at a name when it was looked at (not following a link): its
// device and inode, where anything stood there.
struct EntryId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const EntryId&) const = default;
};
EntryId entry_id(const QString& path);
EntryId entry_id(int dir, const QByteArray& name);

// Removes the file (or link) at path, through the folder held there where
// one is. False when it is not there or cannot go.
bool remove_file(const QString& path);

namespace testing {
// Runs at each step of a folder job's work in its folder, given the step's
// name (a test acts there as another user): "answered" (the old output's
// deletion about to be checked, after the operator's answer), "make" (the
// hidden folder about to be made), "made" (it has appeared), "write" (a
// file about to be made in a folder held), "place" (a batch's file about
// to take its name), "placed" (every file of a batch listed has its name,
// the old ones not yet removed), "exchange", "aside" and "in" (before those renames of
// put_folder_in_place), "exchanged", "moved aside" and "moved in" (after
// them), "remove" (before the old output is deleted), "listed" (a folder's
// deletion listed, nothing deleted yet). Unset: nothing.
void set_step_watch(std::function<void(const char* step)> watch);
}  // namespace testing

// Tells the step watch of a step (for the writers of this layer).
void watch_step(const char* step);

}  // namespace files
