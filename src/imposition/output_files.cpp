#include "imposition/output_files.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "platform/files/file_names.h"
#include "platform/pdf/pdf_engine.h"
#include "shared/dialogs.h"
#include "shared/helpers.h"
#include "shared/pdf_helpers.h"

namespace imposition {

namespace {

OldOutputReader reader = nullptr;

// The file's immutable and append-only flags: from statx where the file
// system reports them there, else from the inode flags of an open file or
// folder (which needs the right to open it; without it, none are seen).
void read_flags(const QByteArray& path, bool folder, bool& immutable, bool& append_only)
{
    constexpr uint64_t wanted = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    struct statx sx{};
    if (::statx(AT_FDCWD, path.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_TYPE, &sx) != 0)
        return;
    if ((sx.stx_attributes_mask & wanted) == wanted) {
        immutable = sx.stx_attributes & STATX_ATTR_IMMUTABLE;
        append_only = sx.stx_attributes & STATX_ATTR_APPEND;
        return;
    }
    // Only a plain file or a folder is opened: a link has no flags, and
    // opening a device or a pipe could block or act.
    if (!S_ISREG(sx.stx_mode) && !S_ISDIR(sx.stx_mode)) return;
    const int fd = ::open(path.constData(),
                          O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        immutable = flags & FS_IMMUTABLE_FL;
        append_only = flags & FS_APPEND_FL;
    }
    ::close(fd);
}

// Whether the process holds CAP_FOWNER, which lets it act as the owner of
// any file (and so delete in a sticky folder).
bool acts_as_any_owner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0) return ::geteuid() == 0;
    return data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32));
}

}  // namespace

OldOutput read_old_output(const QString& output)
{
    OldOutput old;
    const QByteArray file = QFile::encodeName(output);
    const QByteArray folder = QFile::encodeName(QFileInfo(output).absolutePath());
    // The kernel's own answer for this process, capabilities included: a
    // folder that is not writable or searchable, an immutable one, a
    // read-only file system.
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0) old.folder_access = errno;
    struct stat dir{}, st{};
    if (::stat(folder.constData(), &dir) != 0 || ::lstat(file.constData(), &st) != 0) {
        old.read_error = errno;
        return old;
    }
    old.folder_sticky = dir.st_mode & S_ISVTX;
    old.folder_owner = dir.st_uid;
    old.file_owner = st.st_uid;
    old.user = ::geteuid();
    old.acts_as_any_owner = acts_as_any_owner();
    bool folder_immutable = false;
    read_flags(folder, true, folder_immutable, old.folder_append_only);
    read_flags(file, false, old.file_immutable, old.file_append_only);
    return old;
}

int deletion_error(const OldOutput& old)
{
    if (old.folder_access != 0) return old.folder_access;
    if (old.read_error != 0) return old.read_error;
    if (old.folder_append_only) return EPERM;
    if (old.folder_sticky && !old.acts_as_any_owner && old.file_owner != old.user && old.folder_owner != old.user)
        return EPERM;
    if (old.file_immutable || old.file_append_only) return EPERM;
    return 0;
}

void set_old_output_reader(OldOutputReader r) { reader = r; }

bool check_old_output(const QString& output)
{
    const QFileInfo old(output);
    if (!old.exists() && !old.isSymLink()) return true;
    errno = 0;
    int code = 0;
    if (old.isDir()) {
        // A folder, or a link to one: deleted now, as only an empty folder
        // (or the link itself) can be.
        if (std::remove(QFile::encodeName(output).constData()) == 0) return true;
        code = errno;
    } else {
        // A file stays as it is until the new output is whole; what would
        // keep it from going is found now, before anything is written.
        code = deletion_error((reader ? reader : &read_old_output)(output));
        if (code == 0) return true;
    }
    dialogs::seam().message(Module1::io_error(QStringLiteral("Unable to delete existing "), output, code));
    return false;
}

qint64 open_job(pdf::PdfEngine& pdf, const QString& input, const QString& output, bool import_flags)
{
    if (!pdf.CreateNewPDF(output)) {
        pdf.FreePDF();
        dialogs::seam().message(QStringLiteral("Unable to write ") + files::FileName(output));
        return -1;
    }
    if (import_flags) {
        pdf.SetImportFlags(0x0FFFFFFEu | 0x80000000u);
        pdf.SetUseGlobalImpFiles(true);
    }
    // An input that does not open, or has no page, would pass as an empty
    // output: it is refused.
    const qint64 handle = pdf.OpenImportFile(input, 0, QString());
    const qint64 pages = handle < 0 ? 0 : pdf.GetInPageCount();
    if (pages < 1) {
        discard_output(pdf, QStringLiteral("Unable to open ") + files::FileName(input));
        return -1;
    }
    return pages;
}

bool discard_output(pdf::PdfEngine& pdf, const QString& message)
{
    dialogs::seam().message(message);
    // The document is dropped unwritten: the layer removes the new file it
    // was writing beside the output, and no part of it reaches the output's
    // name, where an earlier output stays as it was.
    pdf.FreePDF();
    return false;
}

QString unreadable_page(const QString& input, qint64 page)
{
    return QStringLiteral("Unable to read page ") + QString::number(page) + QStringLiteral(" of ") +
           files::FileName(input);
}

bool close_output(pdf::PdfEngine& pdf, const QString& output)
{
    const bool written = pdf.CloseFile();
    pdf.FreePDF();
    if (written) return true;
    dialogs::seam().message(QStringLiteral("Unable to write ") + files::FileName(output));
    return false;
}

bool same_file(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists()) return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

bool lies_in(const QString& file, const QString& folder)
{
    // Links resolved where the path (or its folder) exists.
    auto clean = [](const QString& p) {
        const QFileInfo f(p);
        if (f.exists()) return f.canonicalFilePath();
        const QFileInfo parent(f.absolutePath());
        if (parent.exists()) return parent.canonicalFilePath() + QLatin1Char('/') + f.fileName();
        return QDir::cleanPath(f.absoluteFilePath());
    };
    const QString dir = clean(folder), path = clean(file);
    return path.startsWith(dir + QLatin1Char('/'));
}

void input_page_size(pdf::PdfEngine& pdf, qint64 page, double& w, double& h, qint64& rotation)
{
    const auto media = pdf.GetInBBox(page, 4);
    const auto crop = pdf.GetInBBox(page, 2);
    rotation = pdf.GetInOrientation(page);
    // Only the width decides: a crop box of normal width and no height stays.
    const auto s = Module1::shown_page_size(crop, media, rotation);
    w = s ? s->width : 0;
    h = s ? s->height : 0;
}

QString shared_output_refusal(const QStringList& inputs, const std::function<QString(const QString&)>& output_of,
                              const QString& what)
{
    QHash<QString, qsizetype> writers;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        if (inputs[i].isEmpty()) continue;
        const QString out = output_of(inputs[i]);
        const QFileInfo info(out);
        const QString folder = info.dir().canonicalPath();
        const QString key = (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
        const auto earlier = writers.constFind(key);
        if (earlier == writers.cend()) writers.insert(key, i);
        else if (!same_file(inputs[earlier.value()], inputs[i]))
            return what + files::FileName(out) + QStringLiteral(": two of the files being imposed would write it.");
    }
    return {};
}

}  // namespace imposition
