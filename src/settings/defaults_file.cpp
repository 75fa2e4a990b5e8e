/*
 * Builds the text of the defaults file and of its exported form, and reads the exported form back.
 * Both writers share font_line and append_records, so their font and set lines look the same. The
 * import hands its grouping to Module1::parse_defaults_text, which therefore has to agree with the
 * line formats written here.
 */
#include "settings/defaults_file.h"

#include "settings/text_files.h"
#include "shared/scan_defaults.h"
#include "shared/units.h"

namespace settings {

QString font_line(const QString& family, const QString& style, double size)
{
    return QStringLiteral("default_font~") + family + u',' + style + u',' +
           Module1::number_text(size);
}

QString sql_line(const QString& host, const QString& port, const QString& db, const QString& user)
{
    // The closing comma leaves an empty fifth item, so the password's place is still there
    // although no password is passed in.
    return QStringLiteral("default_sql~") + host + u',' + port + u',' + db + u',' + user + u',';
}

namespace {
void append_records(QString& text, const QStringList& records)
{
    for (const QString& record : records) {
        text += record;
        text += u'\n';
    }
}
}  // namespace

QString defaults_file_text(const QString& font_family, const QString& style, double size,
                           const QString& host, const QString& port, const QString& db,
                           const QString& user, const QStringList& sheet_records,
                           const QStringList& plate_records)
{
    QString text = font_line(font_family, style, size) + u'\n' + sql_line(host, port, db, user) +
                   u'\n';
    append_records(text, sheet_records);
    append_records(text, plate_records);
    return text;
}

QString export_file_text(const QString& font_family, const QString& style, double size,
                         const QStringList& sheet_records, const QStringList& plate_records)
{
    // No SQL line is exported, so host, port, database and user stay out of the file.
    // parse_export_text relies on this order: header, then font line, then sets.
    QString text = export_header + u'\n' + font_line(font_family, style, size) + u'\n';
    append_records(text, sheet_records);
    append_records(text, plate_records);
    return text;
}

// Items are joined without any escaping, so a host typed as "a,b" would become two items and push
// port, database and user one place along. The first bad item ends the check.
QString items_problem(const QStringList& items)
{
    for (const QString& item : items) {
        if (item.contains(u',') || item.contains(u'~') || item.contains(u'\r') ||
            item.contains(u'\n'))
            return QStringLiteral("The font and MySQL settings cannot contain \",\" or \"~\".");
    }
    return QString();
}

std::optional<ImportedDefaults> parse_export_text(const QString& text)
{
    const QStringList lines = text_lines(text);
    // The empty check must come first, since lines[0] needs at least one line. The header has to
    // be the whole line, not just its start.
    if (lines.isEmpty() || lines[0].compare(export_header, Qt::CaseInsensitive) != 0)
        return std::nullopt;

    ImportedDefaults out;
    qsizetype first_set_line = 1;
    if (lines.size() > 1 && lines[1].contains(u"default_font~", Qt::CaseInsensitive)) {
        const Module1::DefaultsContent font = Module1::parse_defaults_text(lines[1]);
        out.has_font_line = true;
        out.font_family = font.font_family;
        out.font_style = font.font_style;
        out.font_size = Module1::read_number(font.font_size);
        first_set_line = 2;
    }

    // The set lines are grouped as those of "defaults.txt" are. They follow
    // a font line and an SQL line of their own here, so that no set line is
    // ever taken for either.
    QString sets = QStringLiteral("default_font~\ndefault_sql~\n");
    for (qsizetype i = first_set_line; i < lines.size(); ++i) {
        sets += lines[i];
        sets += u'\n';
    }
    const Module1::DefaultsContent content = Module1::parse_defaults_text(sets);
    out.group_name = content.group_name;
    out.group_val = content.group_val;
    out.plate_name = content.plate_name;
    out.plate_val = content.plate_val;
    return out;
}

}  // namespace settings
