/*
 * Loads the defaults file into the shared settings of module1. scan_defaults reads the bytes under
 * a size limit, defaults_text_from_bytes decodes them, and parse_defaults_text cuts the text into
 * lines and returns a DefaultsContent, touching no globals itself. An optional font line comes
 * first, an optional SQL line directly after it, and the remaining lines are grouped by name into
 * sheet and plate sets. The globals are then overwritten from that result.
 */
#include "shared/scan_defaults.h"

#include "platform/credentials/credentials.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/secret_keys.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace Module1 {

namespace {

// A defaults file holds a few hundred sets at most; anything larger is not
// one, and is not read into memory.
constexpr qint64 max_defaults_size = qint64(16) << 20;

// The text after the line's first "~" up to the next "~" or the line's end,
// split at ",".
QStringList items_after_tilde(QStringView line)
{
    const qsizetype tilde = line.indexOf(u'~');
    QStringView rest = line.mid(tilde + 1);
    const qsizetype next = rest.indexOf(u'~');
    if (next >= 0)
        rest = rest.left(next);
    QStringList items;
    for (QStringView item : rest.split(u','))
        items.append(item.toString());
    return items;
}

// A line with too few items yields empty texts for the missing ones.
QString item(const QStringList& items, qsizetype i) { return i < items.size() ? items[i] : QString(); }

// The ":"-separated field i of a line (0 is the name).
QStringView field(QStringView line, int i)
{
    // Skips i colons: in "A:type:sheet" field 2 is "sheet", and field 3 is empty because the
    // colons run out.
    qsizetype start = 0;
    for (int k = 0; k < i; ++k) {
        const qsizetype colon = line.indexOf(u':', start);
        if (colon < 0)
            return {};
        start = colon + 1;
    }
    const qsizetype end = line.indexOf(u':', start);
    return line.mid(start, end < 0 ? line.size() - start : end - start);
}

}  // namespace

QString defaults_text_from_bytes(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error, so such bytes also take the
    // Latin-1 path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    // A mark left in place would become part of the first line's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QStringList defaults_text_lines(const QString& text)
{
    // CR, LF and CR LF are each one line end.
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // Counting CR LF twice would insert an empty line and push the SQL line away from
            // index 1, where the parser looks for it.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

DefaultsContent parse_defaults_text(const QString& text)
{
    DefaultsContent out;
    const QStringList lines = defaults_text_lines(text);

    qsizetype next = 0;
    if (!lines.isEmpty() && lines[0].contains(u"default_font~", Qt::CaseInsensitive)) {
        out.has_font_line = true;
        const QStringList font = items_after_tilde(lines[0]);
        out.font_family = item(font, 0);
        out.font_style = item(font, 1);
        out.font_size = item(font, 2);
        next = 1;
        // The SQL line is recognised only directly below a font line; otherwise next stays 1 and
        // this line is parsed as part of a set.
        if (lines.size() > 1 && lines[1].contains(u"default_sql~", Qt::CaseInsensitive)) {
            out.has_sql_line = true;
            const QStringList sql = items_after_tilde(lines[1]);
            out.sql_host = item(sql, 0);
            out.sql_port = item(sql, 1);
            out.sql_db = item(sql, 2);
            out.sql_user = item(sql, 3);
            out.sql_pass = item(sql, 4);
            next = 2;
        } else {
            out.sql_host = default_mysql_host;
            out.sql_port = default_mysql_port;
        }
    }

    QString current_name;
    QString current_record;
    bool current_sheet = false;
    // Stores the collected record in the list chosen by current_sheet. It does nothing before the
    // first set, when no record exists yet.
    auto finish = [&] {
        if (current_record.isEmpty())
            return;
        (current_sheet ? out.group_val : out.plate_val).append(current_record);
        current_record.clear();
    };
    for (qsizetype i = next; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QStringView name = field(line, 0);
        if (name.isEmpty())
            continue;  // an empty line, or one without a name: no set
        const bool type_line = field(line, 1).compare(u"type", Qt::CaseInsensitive) == 0;
        // Neighbouring lines with the same name form one record: "A:type:sheet" and "A:w:5" become
        // "A:type:sheet", CR, "A:w:5". A type line starts a new set even under the same name, so
        // two adjacent sets called A stay apart.
        if (current_record.isEmpty() || name.compare(current_name, Qt::CaseInsensitive) != 0 ||
            type_line) {
            // Must run before current_sheet changes, or the previous record would land in the
            // wrong list.
            finish();
            current_sheet = field(line, 2).compare(u"sheet", Qt::CaseInsensitive) == 0;
            current_name = name.toString();
            (current_sheet ? out.group_name : out.plate_name).append(current_name);
            // Never empty, because the name is not, so every name appended above gets its record
            // and the two lists stay aligned.
            current_record = line;
        } else {
            current_record.append(u'\r');
            current_record.append(line);
        }
    }
    finish();
    return out;
}

void scan_defaults()
{
    // Cleared before any early return, so a missing or unreadable file leaves no sets from an
    // earlier scan; the font and SQL values survive those returns.
    default_group_name.clear();
    default_group_val.clear();
    default_plate_name.clear();
    default_plate_val.clear();

    if (defaults_folder.isEmpty() || !QFileInfo::exists(defaults_folder))
        return;
    QFile file(defaults_folder);
    const QFileInfo info(defaults_folder);
    // Unlike a missing file, which is passed over silently, a folder, an oversized file or one
    // that cannot be opened is reported.
    if (!info.isFile() || info.size() > max_defaults_size || !file.open(QIODevice::ReadOnly)) {
        dialogs::seam().message(QStringLiteral("Unable to open defaults folder"));
        return;
    }
    // The extra byte reveals a file that grew past the limit after its size was checked.
    const QByteArray bytes = file.read(max_defaults_size + 1);
    file.close();
    if (bytes.size() > max_defaults_size) {
        dialogs::seam().message(QStringLiteral("Unable to open defaults folder"));
        return;
    }

    // Without a font line the font stays empty, while the SQL values keep what they held before.
    default_font.clear();
    const DefaultsContent content = parse_defaults_text(defaults_text_from_bytes(bytes));
    if (content.has_font_line) {
        default_font = content.font_family;
        default_sql_host = content.sql_host;
        default_sql_port = content.sql_port;
        default_sql_db = content.sql_db;
        default_sql_user = content.sql_user;
        default_sql_pass = content.sql_pass;
        // A password written in the file takes precedence; the stored secret is looked up only
        // when an SQL line leaves it empty, and a failed lookup gives an empty text.
        if (content.has_sql_line && default_sql_pass.isEmpty())
            default_sql_pass = credentials::lookup_secret(mysql_password_key).value_or(QString());
    }
    default_group_name = content.group_name;
    default_group_val = content.group_val;
    default_plate_name = content.plate_name;
    default_plate_val = content.plate_val;
}

}  // namespace Module1
