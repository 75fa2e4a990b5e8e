#pragma once

// A job folder seen through a second mount, for the tests of jobs on a
// folder that other machines write to.

#include <QDir>
#include <QFile>
#include <QString>

#include <string>
#include <sys/mount.h>

#include "platform/files/safe_file.h"
#include "support/test_support.h"

namespace testsupport {

// The folder mounted a second time at `at` while the object lives, as a
// second machine sees a network share whose locks each machine keeps to
// itself: a FUSE mount (bindfs), which the program knows for one such,
// where the system lets the test make one; else a bind mount, or at least
// a link, with every file system taken as a network one
// (files::testing::set_shared_file_systems).
class SecondMount {
public:
    SecondMount(const QString& folder, const QString& at) : at_(at) {
        QDir().mkpath(at);
        if (run_program("bindfs", {"--no-allow-other", folder, at}).exit_code == 0) {
            how_ = "bindfs";
        } else if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(at).constData(), nullptr, MS_BIND,
                           nullptr) == 0) {
            how_ = "bind";
            files::testing::set_shared_file_systems(1);
        } else {
            QDir().rmdir(at);
            QFile::link(folder, at);
            how_ = "link";
            files::testing::set_shared_file_systems(1);
        }
    }
    ~SecondMount() {
        files::testing::set_shared_file_systems(-1);
        if (std::string(how_) == "bindfs" && run_program("fusermount", {"-u", at_}).exit_code != 0)
            ::umount2(QFile::encodeName(at_).constData(), MNT_DETACH);
        else if (std::string(how_) == "bind")
            ::umount2(QFile::encodeName(at_).constData(), MNT_DETACH);
        QFile::remove(at_);
        QDir().rmdir(at_);
    }
    SecondMount(const SecondMount&) = delete;
    SecondMount& operator=(const SecondMount&) = delete;
    // "bindfs", "bind" or "link".
    const char* how() const { return how_; }

private:
    QString at_;
    const char* how_ = "";
};

}  // namespace testsupport
