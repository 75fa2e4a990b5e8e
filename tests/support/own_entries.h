#pragma once

// What a person (or another program) keeps beside an output, under names a
// careless clearing of leftovers could take for its own: the hidden names
// the program's temporaries once had (the output's name with "." or "-"
// and six letters or digits, and ".old" after them), a backup, a signed
// copy, a dated copy, a live rsync temporary, a folder of drafts, links of
// those names to a file and to a folder elsewhere, and names that carry
// the program's mark but not for this output or with a check that does
// not fit. A test lays them, runs a tool as its window calls it, and
// checks that not one was moved, changed or deleted (nor what the links
// name).

#include <QString>
#include <QStringList>

#include "platform/files/temporaries.h"

namespace testsupport {

// A leftover of a job on `output` that ran on this machine in a process
// that is gone, as a kill leaves it: for a new file a plain file, for a
// staged folder or an old output's place a folder holding `file` (with its
// name's text). Its path.
QString lay_leftover(const QString& output, files::temporaries::Kind kind, const QString& file = "earlier.pdf");
// The maker of such a leftover: this process as it would be with an id no
// process has.
files::temporaries::Maker gone_process();

// What stands at path and all it holds, one line an entry, by name: its
// name below path, inode, mode, and its bytes, a link's target or (for a
// folder) the same of all it holds. Two equal states are the same entries
// with the same content.
QStringList entry_state(const QString& path);
// The same with path shown under the name `shown` (an entry another user
// has renamed, compared with itself as it was).
QStringList entry_state(const QString& path, const QString& shown);

class OwnEntries {
public:
    // Lays the entries beside `output` (a file output, or a folder output
    // such as "Pages from X"), and what the links name in a folder
    // "elsewhere" beside it.
    explicit OwnEntries(const QString& output);
    // Every entry as it stands now: its name, type, inode, mode, and its
    // bytes, the link's target or (for a folder) the same of all it holds.
    QStringList state() const;
    // The same as laid.
    const QStringList& laid() const { return laid_; }
    // The names laid beside the output.
    const QStringList& names() const { return names_; }

private:
    QString folder_, elsewhere_;
    QStringList names_;
    QStringList laid_;
};

}  // namespace testsupport
