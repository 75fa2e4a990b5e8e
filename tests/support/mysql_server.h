#pragma once

// The test MariaDB server that scripts/test starts on loopback: tests set up
// their databases as root through its socket (KELVORY_TEST_MYSQL_SOCKET) and
// connect over TCP to 127.0.0.1 at KELVORY_TEST_MYSQL_PORT as a user with a
// password, as the program does.
//
//     MysqlScratch db("export");           // a database and a user of its own
//     db.run({"CREATE TABLE t (a INT)"});  // as root, in that database
//
// Without the server (a test run outside scripts/test) the tests skip.

#include <mysql.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace testsupport {

inline QByteArray test_mysql_socket() { return qgetenv("KELVORY_TEST_MYSQL_SOCKET"); }
inline int test_mysql_port() { return qEnvironmentVariableIntValue("KELVORY_TEST_MYSQL_PORT"); }
inline bool test_mysql_available() { return !test_mysql_socket().isEmpty() && test_mysql_port() > 0; }

// Runs statements as root through the socket, in database db when given;
// empty when all ran, else the first error.
inline QString run_as_root(const QStringList& statements, const QByteArray& db = {}) {
    MYSQL* c = mysql_init(nullptr);
    mysql_options(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray socket = test_mysql_socket();
    if (!mysql_real_connect(c, "localhost", "root", nullptr, db.isEmpty() ? nullptr : db.constData(), 0,
                            socket.constData(), 0)) {
        const QString e = QString::fromUtf8(mysql_error(c));
        mysql_close(c);
        return e;
    }
    QString error;
    for (const QString& s : statements) {
        const QByteArray q = s.toUtf8();
        if (mysql_real_query(c, q.constData(), (unsigned long)q.size()) != 0) {
            error = QString::fromUtf8(mysql_error(c)) + QStringLiteral(" in: ") + s;
            break;
        }
        if (MYSQL_RES* r = mysql_store_result(c)) mysql_free_result(r);
    }
    mysql_close(c);
    return error;
}

// A string as a quoted SQL literal (for the set-up statements).
inline QString sql_literal(const QByteArray& bytes) {
    QByteArray out = "'";
    for (char ch : bytes) {
        switch (ch) {
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            case '\0': out += "\\0"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += ch;
        }
    }
    return QString::fromUtf8(out + "'");
}

// A database and a user (with a password holding a quote and a non-ASCII
// letter) of one test program, made afresh and dropped at the end.
class MysqlScratch {
public:
    explicit MysqlScratch(const QString& tag) {
        if (!test_mysql_available()) {
            error = QStringLiteral("no test server");
            return;
        }
        const QString id = tag + u'_' + QString::number(QCoreApplication::applicationPid());
        db = QStringLiteral("kt_") + id;
        user = QStringLiteral("ku_") + id;
        std::random_device rd;
        password = QStringLiteral("Pw'ö-%1").arg(quint64(rd()) << 32 | rd(), 0, 16);
        const QString u = sql_literal(user.toUtf8()) + QStringLiteral("@'%'");
        error = run_as_root({
            QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db),
            QStringLiteral("DROP USER IF EXISTS %1").arg(u),
            QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(db),
            QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(u, sql_literal(password.toUtf8())),
            QStringLiteral("GRANT ALL ON `%1`.* TO %2").arg(db, u),
        });
    }
    ~MysqlScratch() {
        if (!test_mysql_available()) return;
        run_as_root({QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db),
                     QStringLiteral("DROP USER IF EXISTS %1").arg(sql_literal(user.toUtf8()) + QStringLiteral("@'%'"))});
    }
    // Runs statements as root in the database.
    QString run(const QStringList& statements) const { return run_as_root(statements, db.toUtf8()); }

    QString db, user, password;
    QString error;  // why the set-up failed; empty when it did not
};

}  // namespace testsupport

// Skips the test without the test server; fails when the server is there but
// the scratch database could not be made.
#define REQUIRE_TEST_MYSQL(scratch)                                                        \
    do {                                                                                   \
        if (!testsupport::test_mysql_available())                                          \
            GTEST_SKIP() << "no test MariaDB server (scripts/test starts one)";            \
        ASSERT_TRUE((scratch).error.isEmpty()) << (scratch).error.toStdString();           \
    } while (0)
