/*
 * Works on text alone, without asking the file system; the two extension functions split what
 * FileName returns at the same dot, so their results agree.
 */
#include "platform/files/file_names.h"

#include <QMimeData>
#include <QStringDecoder>
#include <QUrl>

namespace files {

namespace {

// Index of the dot that starts the extension in name, or -1.
qsizetype extension_dot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

}  // namespace

QString decode_name(QByteArrayView name) {
    // Without this flag the decoder drops a leading byte-order mark.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(name);
}

QString FileName(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) --end;
    // Starting at end - 1 passes over trailing slashes: "/jobs/out.d/" has end 11 and slash 5, so
    // mid(6, 5) gives "out.d". With no slash, -1 makes the name start at 0.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), end - 1);
    if (end == 1 && path.startsWith(QLatin1Char('/'))) return {};  // the root folder
    return path.mid(slash + 1, end - slash - 1);
}

QString NameWithoutExtension(const QString& path) {
    const QString name = FileName(path);
    const qsizetype dot = extension_dot(name);
    return dot < 0 ? name : name.left(dot);
}

QString NameExtension(const QString& path) {
    const QString name = FileName(path);
    const qsizetype dot = extension_dot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QStringList local_files(const QMimeData* data) {
    QStringList out;
    if (!data) return out;
    // URLs that are not local files are skipped, so the list can be shorter than the drop.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) out << url.toLocalFile();
    return out;
}

}  // namespace files
