#include "settings/text_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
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

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(bytes);
    if (utf8.hasError())
        decoded = QString::fromLatin1(bytes);
    if (decoded.startsWith(QChar(0xFEFF)))
        decoded.remove(0, 1);
    if (text)
        *text = decoded;
    return true;
}

bool write_text_file(const QString& path, const QString& text, QString* error)
{
    // The application-data folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

QString unable_to_write(const QString& path, const QString& error)
{
    QString text = QStringLiteral("Unable to write ") + QFileInfo(path).fileName() + u'.';
    if (!error.isEmpty())
        text += u'\r' + error;
    return text;
}

QString unable_to_read(const QString& path, const QString& error)
{
    QString text = QStringLiteral("Unable to read ") + QFileInfo(path).fileName() + u'.';
    if (!error.isEmpty())
        text += u'\r' + error;
    return text;
}

QStringList text_lines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

}  // namespace settings
