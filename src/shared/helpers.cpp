#include "shared/helpers.h"

#include "platform/files/file_names.h"
#include "platform/files/folder_tree.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/text_reader.h"
#include "shared/units.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace Module1 {

namespace {

// The longest text replicate builds; a longer result is cut to the whole
// repeats that fit.
constexpr qint64 max_replicate_length = qint64(1) << 24;

double round4(double v)
{
    return std::round(v * 10000) / 10000 + 0.0;  // + 0.0: no negative zero
}

void show_unable_to_delete(const QString& path) { dialogs::seam().message(unable_to_delete(path)); }

qint64 whole_of(double v)
{
    if (!std::isfinite(v))
        return 0;
    return qint64(std::trunc(v));  // only compared with 1, so no range issue below 2^63
}

}  // namespace

bool confirm(const QString& question) { return dialogs::seam().yes_no(question); }

bool clarification(const QString& question) { return dialogs::seam().yes_no(question); }

QString replicate(const QString& text, qint64 count)
{
    if (count < 1 || text.isEmpty())
        return QString();
    const qint64 fit = max_replicate_length / text.size();
    if (count > fit)
        count = fit;
    if (count < 1)
        return QString();
    return text.repeated(qsizetype(count));
}

double sin_deg(double degrees) { return round4(std::sin(degrees / 180 * 3.14159)); }

double cos_deg(double degrees) { return round4(std::cos(degrees / 180 * 3.14159)); }

QString linefeed(const QString& text)
{
    if (!text.contains(u'\r'))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

QStringList split_line(const QString& text) { return linefeed(text).split(u'\n'); }

QStringView tab_field(QStringView record, qsizetype column) {
    if (column < 0) return {};
    qsizetype start = 0;
    for (qsizetype i = 0; i < column; ++i) {
        const qsizetype tab = record.indexOf(QLatin1Char('\t'), start);
        if (tab < 0) return {};
        start = tab + 1;
    }
    const qsizetype end = record.indexOf(QLatin1Char('\t'), start);
    return record.mid(start, end < 0 ? -1 : end - start);
}

QString shown_part(const QString& text) {
    if (text.size() <= max_shown_length) return text;
    // A character of two UTF-16 units is not cut in half.
    const qsizetype n = text.at(max_shown_length - 1).isHighSurrogate() ? max_shown_length - 1 : max_shown_length;
    return text.left(n) + QChar(0x2026);
}

QString shown_part(QByteArrayView utf8) {
    // No character takes more than four bytes, valid or not, so these bytes
    // give more than is shown, whatever a character cut at their end becomes.
    constexpr qsizetype enough = 4 * (max_shown_length + 1) + 4;
    return shown_part(QString::fromUtf8(utf8.first(std::min(utf8.size(), enough))));
}

bool true_false(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return true_false(value.toString());
    case QMetaType::Double:
    case QMetaType::Float:
        return whole_of(value.toDouble()) == 1;
    default:
        break;
    }
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (ok && n == 1)
        return true;
    return value.toString() == u"1";
}

bool true_false(const QString& value)
{
    if (whole_of(read_number(value)) == 1)
        return true;
    return value == u"1";
}

bool true_false(const char* value) { return true_false(QString::fromUtf8(value)); }

QString one_zero(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

namespace {

std::function<void(const QString&)> before_delete, before_listing;

// A folder tree listed through descriptors from the folder that holds it
// (which stays open for the deletion).
struct ListedFolder {
    int parent = -1;
    bool own_parent = false;  // opened here, closed with it
    QByteArray name;
    files::FolderTree tree;
    ListedFolder() = default;
    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;
    ~ListedFolder()
    {
        if (own_parent && parent >= 0)
            ::close(parent);
    }
};

// Lists the folder (dev, ino) named listed.name in listed.parent into
// `listed` (or takes the listing given, made when its deletion was agreed
// to), appending its paths (top its path) to Module1::md and Module1::mf;
// false, with nothing listed, when that name holds no such folder.
bool list_found(const QString& top, dev_t dev, ino_t ino, ListedFolder& listed,
                const files::FolderTree* given = nullptr)
{
    if (given && !given->folders().isEmpty() && given->folders()[0].dev == dev && given->folders()[0].ino == ino) {
        struct stat st {};
        if (listed.parent < 0 || ::fstatat(listed.parent, listed.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            st.st_dev != dev || st.st_ino != ino)
            return false;
        listed.tree = *given;
    } else if (listed.parent < 0 || !listed.tree.list(listed.parent, listed.name, dev, ino)) {
        return false;
    }
    const QList<files::FolderTree::Folder>& folders = listed.tree.folders();
    QStringList paths;
    paths.reserve(folders.size());
    paths.append(top);
    for (qsizetype i = 1; i < folders.size(); ++i)
        paths.append(paths[folders[i].parent] + u'/' + files::decode_name(folders[i].name));
    md.append(paths);
    for (const files::FolderTree::File& f : listed.tree.files())
        mf.append(paths[f.folder] + u'/' + files::decode_name(f.name));
    return true;
}

// Lists the folder at the path into `listed`; false, with "Not a
// Directory" shown, when the path is no folder of its own (a link, a file,
// nothing, or the root, which has no folder that holds it).
bool list_folder(const QString& folder, ListedFolder& listed)
{
    const QFileInfo info(folder);
    listed.name = QFile::encodeName(info.fileName());
    struct stat st {};
    if (!listed.name.isEmpty()) {
        listed.parent = ::open(QFile::encodeName(info.absolutePath()).constData(),
                               O_PATH | O_DIRECTORY | O_CLOEXEC);
        listed.own_parent = true;
    }
    if (listed.parent < 0 ||
        ::fstatat(listed.parent, listed.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !list_found(info.absoluteFilePath(), st.st_dev, st.st_ino, listed)) {
        dialogs::seam().message(QStringLiteral("Not a Directory"));
        return false;
    }
    return true;
}

// Deletes what was listed, stopping at the first item that cannot go.
bool delete_listed(const ListedFolder& listed)
{
    if (before_delete)
        before_delete(md.first());
    const files::FolderTree& tree = listed.tree;
    return tree.remove(listed.parent, [&tree](bool is_folder, qsizetype index) {
        const QByteArray& name = is_folder ? tree.folders()[index].name : tree.files()[index].name;
        show_unable_to_delete(files::decode_name(name));
        return false;  // nothing further is deleted
    });
}

}  // namespace

void get_folder_list(const QString& folder)
{
    ListedFolder listed;
    list_folder(folder, listed);
}

bool del_folder(const QString& folder)
{
    mf.clear();
    md.clear();
    ListedFolder listed;
    if (!list_folder(folder, listed))
        return false;  // not a folder: already reported, nothing deleted
    return delete_listed(listed);
}

bool del_folder(const files::FoundEntry& folder)
{
    mf.clear();
    md.clear();
    ListedFolder listed;
    if (before_listing)
        before_listing(folder.path);
    listed.parent = folder.dir;
    listed.name = folder.name;
    if (!list_found(folder.path, folder.dev, folder.ino, listed, folder.listed)) {
        show_unable_to_delete(files::decode_name(folder.name));
        return false;
    }
    return delete_listed(listed);
}

QString unable_to_delete(const QString& item)
{
    return QStringLiteral("Aborting process. Unable to delete ") + QFileInfo(item).fileName();
}

QString io_error(const QString& what, const QString& path, int code)
{
    return what + QFileInfo(path).fileName() + QLatin1Char('\r') + QStringLiteral("I/O Error Code : ") +
           QString::number(code);
}

QString read_refusal(const QString& path, const encodings::ReadFault& fault)
{
    const QString what = fault.opened ? QStringLiteral("Unable to read ") : QStringLiteral("Unable to open ");
    const QString head = fault.kind == encodings::ReadFault::Kind::System ? io_error(what, path, fault.error)
                                                                         : what + QFileInfo(path).fileName();
    return head + QLatin1Char('\r') + fault.words();
}

QString decode_desc(const QString& text)
{
    QString result;
    QStringView rest = text;
    for (;;) {
        const qsizetype open = rest.indexOf(u'{');
        if (open < 0) {
            result.append(rest);
            return result;
        }
        result.append(rest.left(open));
        rest = rest.mid(open + 1);
        const qsizetype close = rest.indexOf(u'}');
        // No "}": the "{" alone is dropped and the rest read on.
        if (close < 0)
            continue;
        const QStringView name = rest.left(close);
        rest = rest.mid(close + 1);
        for (qsizetype i = 0; i < script_key.size(); ++i) {
            if (name.compare(script_key[i], Qt::CaseInsensitive) == 0) {
                result.append(script_var.value(i));
                break;
            }
        }
    }
}

qint64 lcm(qint64 a, qint64 b)
{
    if (a == 0 || b == 0)
        return 0;
    const qint64 smaller = a < b ? a : b;
    const qint64 other = a < b ? b : a;
    // |a|, |b| as unsigned, so that the smallest 64-bit value has a size.
    auto size = [](qint64 v) { return v < 0 ? 0 - quint64(v) : quint64(v); };
    quint64 x = size(a), y = size(b);
    while (y != 0) {
        const quint64 t = x % y;
        x = y;
        y = t;
    }
    const quint64 factor = size(other) / x;  // the multiple of the smaller count
    qint64 result = 0;
    if (factor > quint64(std::numeric_limits<qint64>::max()) ||
        __builtin_mul_overflow(smaller, qint64(factor), &result))
        return 0;
    return result;
}

}  // namespace Module1

namespace Module1::testing {

void set_before_delete(std::function<void(const QString& folder)> hook) { before_delete = std::move(hook); }
void set_before_listing(std::function<void(const QString& folder)> hook) { before_listing = std::move(hook); }

}  // namespace Module1::testing
