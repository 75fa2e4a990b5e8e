// Runs the MySQL export or the vCard generator on big inputs, for
// bench/vcard_sql.sh to time and measure.
//
//     vcard_sql_bench export TABLE OUT   the table to OUT; the connection from
//                                        KELVORY_BENCH_MYSQL_{HOST,PORT,DB,USER,PASSWORD}
//     vcard_sql_bench vcard DATA FOLDER single|each card|text
//                                        a card per record of DATA (a heading
//                                        line, then name, surname, mobile,
//                                        street, city, pin)
//
// Exit status 1 when the run reports a failure.

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "data_tools/line_reader.h"
#include "data_tools/sql_export.h"
#include "data_tools/vcard_engine.h"
#include "platform/mysql/mysql_client.h"

namespace {

int done(const data_tools::Result& r) {
    std::fprintf(stderr, "%s (%lld records)\n", qPrintable(r.message), (long long)r.records);
    return r.ok ? 0 : 1;
}

int export_table(const QString& table, const QString& out) {
    mysql::MySQLCommunityServer client;
    client.Host(qEnvironmentVariable("KELVORY_BENCH_MYSQL_HOST", QStringLiteral("127.0.0.1")));
    client.Port(qEnvironmentVariableIntValue("KELVORY_BENCH_MYSQL_PORT"));
    client.DatabaseName(qEnvironmentVariable("KELVORY_BENCH_MYSQL_DB"));
    client.UserName(qEnvironmentVariable("KELVORY_BENCH_MYSQL_USER"));
    client.Password(qEnvironmentVariable("KELVORY_BENCH_MYSQL_PASSWORD"));
    if (!client.Connect()) {
        std::fprintf(stderr, "%s\n", qPrintable(client.ErrorMessage()));
        return 1;
    }
    const auto columns = client.FieldSchema(table);
    if (!columns) return 1;
    return done(data_tools::export_table(client, table, *columns, out));
}

int vcards(const QString& data, const QString& folder, const QString& mode, const QString& form) {
    using namespace data_tools::cards;
    Table t;
    const char* ids[] = {"0", "1", nullptr, nullptr, "2", nullptr, nullptr, "3", nullptr, nullptr, "4", "5"};
    for (int i = 0; i < 12; ++i)
        if (ids[i]) t[i] = {QString::fromLatin1(ids[i]), QStringLiteral("column")};
    t[2] = {QString(), QStringLiteral("Sri Murugan Offset Printers")};
    t[12] = {QString(), QStringLiteral("India")};
    data_tools::LineReader reader;
    QByteArray heading;
    if (!reader.open(data) || !reader.next(&heading)) return 1;
    Job job;
    job.folder = folder;
    job.name = QStringLiteral("address");
    job.single_file = mode == QLatin1String("single");
    job.form = form == QLatin1String("text") ? Form::TextLine : Form::Card;
    QList<QByteArray> atext;
    return done(write_cards(job, t, &reader, &atext));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a[1] == QLatin1String("export")) return export_table(a[2], a[3]);
    if (a.size() == 6 && a[1] == QLatin1String("vcard")) return vcards(a[2], a[3], a[4], a[5]);
    std::fprintf(stderr, "usage: vcard_sql_bench export TABLE OUT | vcard DATA FOLDER single|each card|text\n");
    return 2;
}
