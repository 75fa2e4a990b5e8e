#pragma once

// A folder tree deleted through descriptors, so that nothing outside it can
// go: not through a link in it, nor through a folder in it that is swapped
// for a link or for another folder while it is deleted.
//
// The tree is listed first: from the folder that holds it, the folder is
// opened without following a link and checked to be the entry expected
// (device and inode), then every folder in it in the same way, each before
// the folders inside it, its entries in the order the file system gives
// them. A link is listed as an entry of its own and never followed; a
// folder of another file system (mounted there), one that cannot be read,
// and one deeper than `deepest` are listed but not entered.
//
// Then every file goes from the first listed to the last, and the folders
// from the last to the first, so that each is empty when its turn comes
// and the top folder goes last. Every folder is opened again from its
// parent's descriptor, without following a link, and checked to be the one
// listed; one that is not (swapped meanwhile) is not entered, and what was
// listed in it cannot go. A folder goes only when it is still the one
// listed. An item no longer there counts as gone; one that appeared after
// the listing stays; in a folder of the tree where others may rename
// entries, a file goes only while its name still holds the file listed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <sys/types.h>

namespace files {

class FolderTree {
public:
    struct Folder {
        qsizetype parent = -1;  // its folder's index in folders(); -1: the top
        QByteArray name;        // its name in that folder
        dev_t dev = 0;
        ino_t ino = 0;
        bool entered = false;  // its entries are listed
        // Why it was not entered: EXDEV another file system, ELOOP deeper
        // than `deepest`, else the error of opening it (0 when entered).
        int error = 0;
        // Others may rename its entries (and put theirs in it).
        bool open_to_others = false;
    };
    struct File {  // anything but a folder: a file, a link, a socket ...
        qsizetype folder = 0;  // its folder's index in folders()
        QByteArray name;
        // Where others may rename the entries of its folder (one a group
        // may write in), what it is: it goes only while its name still
        // holds it.
        bool checked = false;
        dev_t dev = 0;
        ino_t ino = 0;
    };

    // A tree deeper than this is not entered below it (each level holds a
    // descriptor while the levels below it are listed or deleted).
    static constexpr int deepest = 256;

    // Lists the folder `name` of the folder open at dir (an O_PATH
    // descriptor serves), when that entry is a folder, and the one (dev,
    // ino). False, with nothing listed, when it is not.
    bool list(int dir, const QByteArray& name, dev_t dev, ino_t ino);

    // The folders, the top first, each before the folders inside it; and
    // the files in the order found.
    const QList<Folder>& folders() const { return folders_; }
    const QList<File>& files() const { return files_; }
    // Whether others may put entries in any folder of the tree.
    bool open_to_others() const;

    // Deletes what was listed, dir being the folder given to list(). At an
    // item that cannot go, `failed` is told (whether it is a folder, and
    // its index in folders() or files()) and says whether to go on with
    // the rest (true) or to stop there (false; unset: go on). True when
    // everything went.
    bool remove(int dir, const std::function<bool(bool folder, qsizetype index)>& failed = {}) const;

private:
    void list_in(int fd, qsizetype folder, int depth);

    QList<Folder> folders_;
    QList<File> files_;
};

// Deletes the folder at path (not a link to one) with everything it
// holds, listed and deleted as above from the folder that holds it. True
// when everything went.
bool remove_folder(const QByteArray& path);

// An entry as a job found and checked it: the folder that holds it, open at
// dir (the caller's, for as long as the entry is worked on), its name there,
// what it is (device and inode) and its path, for what is shown of it.
struct FoundEntry {
    int dir = -1;
    QByteArray name;
    dev_t dev = 0;
    ino_t ino = 0;
    QString path;
    // The folder as it was listed when the operator agreed to its deletion
    // (its top the entry found), where it was: only what was listed then
    // goes, whatever has been put in it since.
    const FolderTree* listed = nullptr;
};

// Deletes the found folder with everything it holds (what it held when it
// was listed, where it was), as above, when its name in dir still holds
// it; whatever has taken the name meanwhile stays. True when everything
// went.
bool remove_folder(const FoundEntry& folder);

namespace testing {
// Runs as a tree's deletion starts, once it is listed (a test changes what
// stands there meanwhile). Unset: nothing.
void set_after_listing(std::function<void()> hook);
}  // namespace testing

}  // namespace files
