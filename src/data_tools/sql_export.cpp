/*
 * Writes one database table as TAB-separated text, sending the heading names and the row values
 * alike through append_field so that the line form holds for both. export_table creates the output
 * before it queries the server, then pulls the rows through a cursor. The file is committed only
 * after the cursor has ended without a failure; otherwise the Result carries the message.
 */
#include "data_tools/sql_export.h"

#include "data_tools/output_file.h"
#include "platform/files/file_names.h"
#include "platform/files/safe_file.h"
#include "platform/mysql/mysql_client.h"

#include <cstring>
#include <memory>
#include <vector>

namespace data_tools {

void append_field(QByteArray& line, QByteArrayView value) {
    const char* p = value.data();
    const char* end = p + value.size();
    // Example: "a", CR, LF, TAB, "b" becomes "a| b"; the LF is skipped with its CR, so the pair
    // gives one bar.
    while (p < end) {
        // The run up to the next byte that needs a change goes in whole.
        const char* q = p;
        while (q < end && *q != '\t' && *q != '\r' && *q != '\n') ++q;
        line.append(p, q - p);
        if (q == end) break;
        if (*q == '\t') {
            line += ' ';
        } else {
            line += '|';
            if (*q == '\r' && q + 1 < end && q[1] == '\n') ++q;
        }
        p = q + 1;
    }
}

QString export_file_name(const QString& table) {
    QString name = table;
    name.replace(u'/', u'_');
    name.remove(QChar(0));
    return name + QStringLiteral(".txt");
}

QString database_error(const QString& error) {
    return QStringLiteral("Error in Database connection : ") + error;
}

QString export_created(const QString& path) {
    return QStringLiteral("Tab Separated Vaule file named ") + files::FileName(path) +
           QStringLiteral(" created.");
}

Result export_table(mysql::MySQLCommunityServer& client, const QString& table,
                    const QStringList& columns, const QString& path, const Yield& yield) {
    Result r;
    files::SafeFile out(path);
    if (!out.open()) {
        r.message = error_message(out);
        return r;
    }
    auto server_failed = [&] {
        out.cancel();
        r.message = database_error(client.ErrorMessage()) + u'\r' + files::FileName(path) +
                    QStringLiteral(" was not created.");
        return r;
    };

    QByteArray line;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0) line += '\t';
        append_field(line, columns[i].toUtf8());
    }
    out.write(line);

    const std::unique_ptr<mysql::RowCursor> rows = client.select_all(table);
    if (!rows) return server_failed();
    // Each column of the list, found by its name among the query's columns.
    std::vector<int> at;
    at.reserve(size_t(columns.size()));
    for (const QString& name : columns) at.push_back(rows->column_index(name));

    // Each row brings its line feed in front, so the file has none after its last row and an empty
    // table gives the heading alone.
    while (rows->next()) {
        line.clear();
        line += '\n';
        for (size_t i = 0; i < at.size(); ++i) {
            if (i > 0) line += '\t';
            append_field(line, rows->value(at[i]));
        }
        out.write(line);
        ++r.records;
        // True at rows 1024, 2048 and so on; without a yield the write state is not looked at
        // until the commit.
        if (yield && (r.records & 1023) == 0) {
            if (out.failed()) break;
            yield();
        }
    }
    // The loop also ends when the server fails midway, so this test must come before the commit,
    // or a cut table would be put in place.
    if (rows->failed()) return server_failed();
    if (!out.commit()) {
        r.message = error_message(out);
        return r;
    }
    r.ok = true;
    r.files = 1;
    r.message = export_created(path);
    return r;
}

}  // namespace data_tools
