#pragma once

// The export's test database on the test MariaDB server (support/
// mysql_server.h): made once per test program, with the tables the export
// and window tests use, and a second database without tables.

#include "platform/mysql/mysql_client.h"
#include "support/mysql_server.h"

#include <QString>
#include <memory>

namespace sqltest {

// The tables, in the order SHOW TABLES lists them.
inline const QStringList table_names = {"clients", "empty3", "s/l", "we`ird"};

// The bytes of the value row of `we``ird`: a TAB, the three line breaks, a
// NULL, Tamil text and a four-byte character.
inline const char* const weird_setup[] = {
    "CREATE TABLE clients (id INT, name VARCHAR(50), city VARCHAR(50))",
    "INSERT INTO clients VALUES (1, 'Anbu', 'Chennai'), (2, 'Mala', 'Madurai')",
    "CREATE TABLE empty3 (a INT, b INT, c INT)",
    "CREATE TABLE `s/l` (a INT)",
    "CREATE TABLE `we``ird` (`col\tone` VARCHAR(50), `two\nlines` TEXT, n INT, t VARCHAR(50))",
    "INSERT INTO `we``ird` VALUES ('a\\tb', 'x\\r\\ny\\rz\\nw', NULL, 'தமிழ் 🙂'), ('', 'end', 7, '')",
};

struct Databases {
    Databases() : main(QStringLiteral("export")), bare(QStringLiteral("bare")) {
        if (!main.error.isEmpty()) return;
        QStringList setup;
        for (const char* s : weird_setup) setup << QString::fromUtf8(s);
        main.error = main.run(setup);
    }
    testsupport::MysqlScratch main;  // the tables above
    testsupport::MysqlScratch bare;  // no tables
};

// The databases of this test program, made on first use.
inline Databases& databases() {
    static Databases d;
    return d;
}

// A client connected to the main database as its user.
inline std::unique_ptr<mysql::MySQLCommunityServer> connected() {
    auto c = std::make_unique<mysql::MySQLCommunityServer>();
    c->Host(QStringLiteral("127.0.0.1"));
    c->Port(testsupport::test_mysql_port());
    c->UserName(databases().main.user);
    c->Password(databases().main.password);
    c->DatabaseName(databases().main.db);
    if (!c->Connect()) ADD_FAILURE() << c->ErrorMessage().toStdString();
    return c;
}

}  // namespace sqltest

#define REQUIRE_SQL_DATABASES()                              \
    do {                                                     \
        REQUIRE_TEST_MYSQL(sqltest::databases().main);       \
        REQUIRE_TEST_MYSQL(sqltest::databases().bare);       \
    } while (0)
