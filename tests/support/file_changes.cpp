/*
 * Changes a file on disk, at once or in the middle of a read, and works out the bytes that result.
 * change_file and changed_bytes share the two byte constants, so a test can compare file and
 * expectation only while both switches treat a kind alike. ChangeWhileRead hands its callback to
 * files::testing, and its destructor sets a null one, so two live objects would get in each
 * other's way.
 */
#include "support/file_changes.h"

#include "platform/files/read_snapshot.h"
#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace testsupport {

namespace {
const QByteArray added_line = "added\tline\n";
const QByteArray replacement = "new\tfile\nof\tanother\n";
}  // namespace

const char* name_of(FileChange change) {
    switch (change) {
    case FileChange::Shortened: return "shortened";
    case FileChange::Grown: return "grown";
    case FileChange::Replaced: return "replaced";
    }
    return "?";
}

const std::vector<FileChange>& every_file_change() {
    static const std::vector<FileChange> all = {FileChange::Shortened, FileChange::Grown, FileChange::Replaced};
    return all;
}

QByteArray changed_bytes(const QByteArray& before, FileChange change) {
    switch (change) {
    case FileChange::Shortened: return before.left(before.size() / 2);
    case FileChange::Grown: return before + added_line;
    case FileChange::Replaced: return replacement;
    }
    return before;
}

bool change_file(const QString& path, FileChange change) {
    switch (change) {
    // Half is rounded down, as in changed_bytes: 7 bytes become 3 in both.
    case FileChange::Shortened: return QFile::resize(path, QFileInfo(path).size() / 2);
    case FileChange::Grown: {
        QFile f(path);
        return f.open(QIODevice::Append) && f.write(added_line) == added_line.size();
    }
    case FileChange::Replaced: {
        // The rename swaps the name to a new file, so a reader holding the old one open keeps its
        // bytes.
        const QString next = path + QStringLiteral(".next");
        return write_file(next, replacement) &&
               std::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()) == 0;
    }
    }
    return false;
}

ChangeWhileRead::ChangeWhileRead(const QString& path, FileChange change) : made_(std::make_shared<bool>(false)) {
    const QString target = QFileInfo(path).absoluteFilePath();
    // The callback has its own share of the flag and never touches the object.
    files::testing::set_before_read_check([target, change, made = made_](const QString& read) {
        if (*made || QFileInfo(read).absoluteFilePath() != target) return;
        *made = true;
        change_file(target, change);
    });
}

ChangeWhileRead::~ChangeWhileRead() { files::testing::set_before_read_check(nullptr); }

}  // namespace testsupport
