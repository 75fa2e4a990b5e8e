#include "settings/text_files.h"

#include "platform/files/safe_file.h"
#include "shared/scan_defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace settings {

bool read_text_file(const QString& path, QString* text, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("The file does not exist."));
    if (!info.isFile())
        return fail(QStringLiteral("It is not a file."));
    if (info.size() > max_settings_file_size)
        return fail(QStringLiteral("The file is too large."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.read(max_settings_file_size + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    if (bytes.size() > max_settings_file_size)
        return fail(QStringLiteral("The file is too large."));

    if (text)
        *text = Module1::defaults_text_from_bytes(bytes);
    return true;
}

bool write_text_file(const QString& path, const QString& text, QString* error)
{
    // The application-data folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written whole to a new file, on the disk before it replaces the old.
    return files::write_file_safely(path, text.toUtf8(), error);
}

namespace {

// "Unable to <verb> <file name>.", then the system's reason on its own line.
QString unable_to(const QString& verb, const QString& path, const QString& error)
{
    QString text = QStringLiteral("Unable to ") + verb + u' ' + QFileInfo(path).fileName() + u'.';
    if (!error.isEmpty())
        text += u'\r' + error;
    return text;
}

}  // namespace

QString unable_to_write(const QString& path, const QString& error)
{
    return unable_to(QStringLiteral("write"), path, error);
}

QString unable_to_read(const QString& path, const QString& error)
{
    return unable_to(QStringLiteral("read"), path, error);
}

QStringList text_lines(const QString& text)
{
    return Module1::defaults_text_lines(text);
}

}  // namespace settings
