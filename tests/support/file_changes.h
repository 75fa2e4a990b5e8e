#pragma once

// Another program changing a file while a tool reads it. The change is made
// at the reader's first check of the file (files::ReadSnapshot), which a
// reader makes after each block it reads: as though the other program
// changed it between two blocks of the read.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace testsupport {

enum class FileChange {
    Shortened,  // cut to half its size in place
    Grown,      // a line added at its end
    Replaced,   // another file renamed over its name, as editors save
};
const char* name_of(FileChange change);
const std::vector<FileChange>& every_file_change();

// Makes the change to the file at path now; false when it could not.
bool change_file(const QString& path, FileChange change);
// The bytes the file holds after the change, given what it held.
QByteArray changed_bytes(const QByteArray& before, FileChange change);

// While it lives, the first check of a read of the file at path makes the
// change (once).
class ChangeWhileRead {
public:
    ChangeWhileRead(const QString& path, FileChange change);
    ~ChangeWhileRead();
    ChangeWhileRead(const ChangeWhileRead&) = delete;
    ChangeWhileRead& operator=(const ChangeWhileRead&) = delete;
    // Whether the change was made.
    bool made() const { return *made_; }

private:
    std::shared_ptr<bool> made_;
};

}  // namespace testsupport
