/*
 * Lays files, folders and links beside an output path, and describes entries as lines of text so
 * that two descriptions taken at different times can be compared. The OwnEntries constructor
 * writes the entries, collects their names and only then takes the first description; state()
 * later walks the same names through the same recursive helper. The leftovers that lay_leftover
 * makes are separate from these names and get their file names from a maker whose process id is
 * replaced.
 */
#include "support/own_entries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/temporaries.h"

namespace testsupport {

namespace {

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // WriteOnly truncates a file that is already there, but creates no folders, so the parent must
    // exist before the call.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// One line per entry under path (path itself first), by name.
void describe(const QString& path, const QString& shown, QStringList& out) {
    // lstat looks at a link itself, so a link whose target is gone is still described, not
    // reported missing.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        out << shown + " missing";
        return;
    }
    // The mode is octal and includes the type bits: a plain file with rights 0644 shows as 100644.
    QString line = shown + QStringLiteral(" ino %1 mode %2").arg(st.st_ino).arg(st.st_mode, 0, 8);
    if (S_ISLNK(st.st_mode)) {
        out << line + " -> " + QFile::symLinkTarget(path);
    } else if (S_ISDIR(st.st_mode)) {
        out << line + " folder";
        // Hidden brings in names that start with a dot, and leaving out "." and ".." keeps the
        // recursion from running in circles. Sorting by name makes the lines independent of the
        // order the file system returns.
        for (const QString& e :
             QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
            describe(path + u'/' + e, shown + u'/' + e, out);
    } else {
        QFile f(path);
        // Hex keeps any bytes on one line: "ab" becomes 6162.
        out << line + " " + (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().toHex()) : "unreadable");
    }
}

}  // namespace

QStringList entry_state(const QString& path) { return entry_state(path, QFileInfo(path).fileName()); }

QStringList entry_state(const QString& path, const QString& shown) {
    QStringList out;
    describe(path, shown, out);
    return out;
}

files::temporaries::Maker gone_process() {
    files::temporaries::Maker gone = files::temporaries::this_process();
    // Linux process ids stay below 4194304, so no running process can have this one. The other
    // fields remain those of this process.
    gone.pid = 999999999;
    return gone;
}

QString lay_leftover(const QString& output, files::temporaries::Kind kind, const QString& file) {
    const QFileInfo info(output);
    const QString path = info.absolutePath() + u'/' +
                         QFile::decodeName(files::temporaries::fresh_name(QFile::encodeName(info.fileName()), kind,
                                                                          255, gone_process()));
    if (kind == files::temporaries::Kind::NewFile) {
        write(path, "half a new file");
    } else {
        QDir().mkpath(path);
        write(path + u'/' + file, QFile::encodeName(file));
    }
    return path;
}

OwnEntries::OwnEntries(const QString& output) {
    const QFileInfo info(output);
    folder_ = info.absolutePath();
    elsewhere_ = folder_ + "/elsewhere";
    // This also creates the output's own folder if needed, so it comes before all the writes
    // below.
    QDir().mkpath(elsewhere_ + "/theirs");
    write(elsewhere_ + "/kept.pdf", "a file a link names");
    write(elsewhere_ + "/theirs/inside.pdf", "a file in a folder a link names");
    const QString n = info.fileName();
    const QByteArray name = QFile::encodeName(n);
    // Names with the program's mark, made by a process that is gone, that
    // are still not this output's leftovers: a check that does not fit, and
    // the mark of another output.
    using files::temporaries::Kind;
    const files::temporaries::Maker gone = gone_process();
    QByteArray forged = files::temporaries::fresh_name(name, Kind::NewFile, 255, gone);
    // Only the last eight characters are exchanged; the length and everything before them stay as
    // generated.
    forged.chop(8);
    forged += "00000000";
    QByteArray forged_folder = files::temporaries::fresh_name(name, Kind::Staged, 255, gone);
    forged_folder.chop(8);
    forged_folder += "ffffffff";
    const QByteArray another = files::temporaries::fresh_name(name + "x", Kind::NewFile, 255, gone);
    const QStringList files{"." + n + ".backup",    "." + n + ".signed", "." + n + ".230101",
                            "." + n + ".zN17Af",    "." + n + "-backup.old", "." + n + ".aB3dE9.old",
                            "." + n + "-Person1",   QFile::decodeName(forged), QFile::decodeName(another)};
    const QStringList folders{"." + n + "-drafts", "." + n + "-mine01.old", "." + n + ".Folder",
                              QFile::decodeName(forged_folder)};
    for (const QString& f : files) {
        write(folder_ + u'/' + f, "kept: " + QFile::encodeName(f));
        names_ << f;
    }
    for (const QString& f : folders) {
        QDir().mkpath(folder_ + u'/' + f + "/inner");
        write(folder_ + u'/' + f + "/draft.pdf", "a draft");
        write(folder_ + u'/' + f + "/inner/notes.txt", "notes");
        names_ << f;
    }
    const QString to_file = "." + n + ".Link01", to_folder = "." + n + "-Link02";
    // The link's target comes first, its own name second. Both are absolute, since folder_ is.
    QFile::link(elsewhere_ + "/kept.pdf", folder_ + u'/' + to_file);
    QFile::link(elsewhere_ + "/theirs", folder_ + u'/' + to_folder);
    names_ << to_file << to_folder;
    // state() lists entries in the order of names_, so the order is settled before the first
    // snapshot, which in turn needs every entry in place.
    names_.sort();
    laid_ = state();
}

QStringList OwnEntries::state() const {
    QStringList out;
    for (const QString& n : names_) describe(folder_ + u'/' + n, n, out);
    // Links are not followed above, so their targets are described here; a deletion through the
    // folder link shows up as a lost line.
    describe(elsewhere_, "elsewhere", out);
    return out;
}

}  // namespace testsupport
