#include "platform/files/folder_tree.h"

#include "platform/files/held_folder.h"
#include "platform/files/temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files {

namespace {

std::mutex hook_mutex;
std::function<void()> after_listing;

bool is_folder(const struct stat& st, dev_t dev, ino_t ino) {
    return S_ISDIR(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

// The folder `name` of the folder open at dir, opened with `how` (without
// following a link) when it is the one (dev, ino); -1 otherwise.
int open_folder(int dir, const QByteArray& name, dev_t dev, ino_t ino, int how) {
    const int fd = ::openat(dir, name.constData(), how | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat held {};
    if (::fstat(fd, &held) == 0 && is_folder(held, dev, ino)) return fd;
    ::close(fd);
    return -1;
}

// The names in the folder open at fd, in the order the file system gives
// them, each with its type where the file system tells it.
struct Entry {
    QByteArray name;
    unsigned char type;
};
QList<Entry> entries_of(int fd) {
    QList<Entry> out;
    const int list = ::dup(fd);
    DIR* d = list >= 0 ? ::fdopendir(list) : nullptr;
    if (!d) {
        if (list >= 0) ::close(list);
        return out;
    }
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        out.append(Entry{QByteArray(e->d_name), e->d_type});
    }
    ::closedir(d);
    return out;
}

// The folders of a tree open down from the folder that holds it, along the
// way to the last one asked for; each opened again from its parent and
// checked to be the one listed (-1 where it is not).
class OpenWay {
public:
    OpenWay(int dir, const QList<FolderTree::Folder>& folders) : dir_(dir), folders_(folders) {}
    ~OpenWay() { close_from(0); }
    OpenWay(const OpenWay&) = delete;
    OpenWay& operator=(const OpenWay&) = delete;

    // The folder `index` open, or -1; -1 for the top closes them all.
    int at(qsizetype index) {
        std::vector<qsizetype> way;  // the top first
        for (qsizetype i = index; i >= 0; i = folders_[i].parent) way.push_back(i);
        std::reverse(way.begin(), way.end());
        size_t same = 0;
        while (same < way.size() && same < open_.size() && open_[same].first == way[same]) ++same;
        close_from(same);
        for (size_t level = same; level < way.size(); ++level) {
            const int parent = level == 0 ? dir_ : open_[level - 1].second;
            const FolderTree::Folder& f = folders_[way[level]];
            open_.emplace_back(way[level], parent < 0 ? -1 : open_folder(parent, f.name, f.dev, f.ino, O_PATH));
        }
        return open_.empty() ? dir_ : open_.back().second;
    }

private:
    void close_from(size_t level) {
        while (open_.size() > level) {
            if (open_.back().second >= 0) ::close(open_.back().second);
            open_.pop_back();
        }
    }
    int dir_;
    const QList<FolderTree::Folder>& folders_;
    std::vector<std::pair<qsizetype, int>> open_;  // folder index, descriptor
};

}  // namespace

bool FolderTree::list(int dir, const QByteArray& name, dev_t dev, ino_t ino) {
    folders_.clear();
    files_.clear();
    struct stat st {};
    if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !is_folder(st, dev, ino)) return false;
    folders_.append(Folder{-1, name, dev, ino, false});
    errno = 0;
    const int fd = open_folder(dir, name, dev, ino, O_RDONLY);
    if (fd >= 0) {
        list_in(fd, 0, 0);
        ::close(fd);
    } else {
        folders_[0].error = errno != 0 ? errno : EIO;
    }
    return true;
}

void FolderTree::list_in(int fd, qsizetype folder, int depth) {
    folders_[folder].entered = true;
    const dev_t top_dev = folders_[0].dev;
    // Where others may rename what the folder holds, each file is known by
    // what it is.
    const bool others = temporaries::others_may_rename(fd);
    folders_[folder].open_to_others = others;
    for (const Entry& e : entries_of(fd)) {
        struct stat st {};
        const bool typed_file = e.type != DT_DIR && e.type != DT_UNKNOWN;
        const bool known = !typed_file || others;
        const bool looked = known && ::fstatat(fd, e.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        // A name the file system types as no folder is taken as it says:
        // should it be one by now, it cannot go as a file.
        if (typed_file || !looked || !S_ISDIR(st.st_mode)) {
            File f{folder, e.name};
            if (others) {
                f.checked = true;
                f.dev = looked ? st.st_dev : 0;
                f.ino = looked ? st.st_ino : 0;
            }
            files_.append(f);
            continue;
        }
        const qsizetype sub = folders_.size();
        folders_.append(Folder{folder, e.name, st.st_dev, st.st_ino, false});
        if (st.st_dev != top_dev || depth + 1 > deepest) {
            folders_[sub].error = st.st_dev != top_dev ? EXDEV : ELOOP;
            continue;
        }
        errno = 0;
        const int in = open_folder(fd, e.name, st.st_dev, st.st_ino, O_RDONLY);
        if (in < 0) {
            folders_[sub].error = errno != 0 ? errno : EIO;
            continue;
        }
        list_in(in, sub, depth + 1);
        ::close(in);
    }
}

bool FolderTree::open_to_others() const {
    return std::any_of(folders_.begin(), folders_.end(), [](const Folder& f) { return f.open_to_others; });
}

bool FolderTree::remove(int dir, const std::function<bool(bool folder, qsizetype index)>& failed) const {
    if (folders_.isEmpty()) return true;
    {
        std::function<void()> hook;
        {
            std::lock_guard<std::mutex> lock(hook_mutex);
            hook = after_listing;
        }
        if (hook) hook();
        watch_step("listed");
    }
    bool all = true;
    // False when the walk stops here.
    const auto cannot = [&](bool folder, qsizetype index) {
        all = false;
        return !failed || failed(folder, index);
    };
    OpenWay way(dir, folders_);
    for (qsizetype i = 0; i < files_.size(); ++i) {
        const File& f = files_[i];
        const int fd = way.at(f.folder);
        struct stat st {};
        const bool other = f.checked && fd >= 0 && ::fstatat(fd, f.name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                           (st.st_dev != f.dev || st.st_ino != f.ino);
        if ((fd < 0 || other || (::unlinkat(fd, f.name.constData(), 0) != 0 && errno != ENOENT)) && !cannot(false, i))
            return false;
    }
    for (qsizetype i = folders_.size(); i-- > 0;) {
        const Folder& f = folders_[i];
        const int parent = way.at(f.parent);
        struct stat st {};
        bool gone = false;
        if (parent >= 0 && ::fstatat(parent, f.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            gone = errno == ENOENT;
        else if (parent >= 0 && is_folder(st, f.dev, f.ino))
            gone = ::unlinkat(parent, f.name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
        if (!gone && !cannot(true, i)) return false;
    }
    return all;
}

bool remove_folder(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..") return false;
    const int dir = ::open(slash > 0 ? path.left(slash).constData() : slash == 0 ? "/" : ".",
                           O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    struct stat st {};
    FolderTree tree;
    const bool gone = ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                      tree.list(dir, name, st.st_dev, st.st_ino) && tree.remove(dir);
    ::close(dir);
    return gone;
}

bool remove_folder(const FoundEntry& folder) {
    if (folder.dir < 0) return false;
    if (folder.listed && !folder.listed->folders().isEmpty() && folder.listed->folders()[0].dev == folder.dev &&
        folder.listed->folders()[0].ino == folder.ino)
        return folder.listed->remove(folder.dir);
    FolderTree tree;
    return tree.list(folder.dir, folder.name, folder.dev, folder.ino) && tree.remove(folder.dir);
}

namespace testing {
void set_after_listing(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(hook_mutex);
    after_listing = std::move(hook);
}
}  // namespace testing

}  // namespace files
