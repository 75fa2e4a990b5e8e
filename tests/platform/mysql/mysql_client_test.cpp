// The MySQL client against the test server: connecting and its errors,
// closing once, the table and column lists, and rows read one at a time with
// their values as the server sent them.

#include "platform/mysql/mysql_client.h"

#include "support/mysql_server.h"
#include "support/qstring_print.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

using mysql::MySQLCommunityServer;
using testsupport::MysqlScratch;

// The tests share one scratch database, created before the first and dropped from memory after the
// last. Each test makes its own client, so no connection state passes from one to the next.
class Client : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db = new MysqlScratch(QStringLiteral("client"));
        // An error from setting up is kept as it is; running the statements would overwrite it.
        if (!db->error.isEmpty()) return;
        // The values are chosen for their edges: raw holds the four bytes 00 41 00 42 with zeros
        // inside, note holds a NULL and a text whose \t the server turns into a tab, and the
        // doubled backquote makes a table called odd`name.
        db->error = db->run({
            "CREATE TABLE people (id INT, name VARCHAR(40), note TEXT, raw VARBINARY(8))",
            "INSERT INTO people VALUES (1, 'Anbu', NULL, x'00410042'), (2, 'கமலா', 'a\\tb', NULL)",
            "CREATE TABLE `odd``name` (`x y` INT, `z` INT)",
            "CREATE TABLE alpha (a INT)",
        });
    }
    static void TearDownTestSuite() {
        delete db;
        db = nullptr;
    }
    void SetUp() override { REQUIRE_TEST_MYSQL(*db); }

    // A client set up to connect as the test user.
    static void configure(MySQLCommunityServer& c, const QString& password) {
        c.Host(QStringLiteral("127.0.0.1"));
        c.Port(testsupport::test_mysql_port());
        c.UserName(db->user);
        c.Password(password);
        c.DatabaseName(db->db);
    }

    static MysqlScratch* db;
};
MysqlScratch* Client::db = nullptr;

// Needs no server, so it does not use the fixture. Two backquotes become six: each is doubled,
// which makes four, and one more goes on either side.
TEST(QuoteIdentifier, BackquotesAroundAndDoubledInside) {
    const std::pair<const char*, const char*> cases[] = {
        {"plain", "`plain`"},
        {"a`b", "`a``b`"},
        {"``", "``````"},
        {"x; DROP TABLE y", "`x; DROP TABLE y`"},
        {"", "``"},
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(mysql::quote_identifier(QString::fromUtf8(name)), QByteArray(quoted)) << name;
    EXPECT_EQ(mysql::quote_identifier(QStringLiteral("தமிழ்")), "`" + QStringLiteral("தமிழ்").toUtf8() + "`");
}

TEST_F(Client, ConnectsListsTablesAndColumns) {
    MySQLCommunityServer c;
    configure(c, db->password);
    ASSERT_TRUE(c.Connect()) << c.ErrorMessage().toStdString();
    EXPECT_TRUE(c.is_connected());
    const auto tables = c.TableSchema();
    ASSERT_TRUE(tables);
    // The comparison includes the order: alpha comes first although it was created last.
    EXPECT_EQ(*tables, (QStringList{"alpha", "odd`name", "people"}));
    const auto columns = c.FieldSchema(QStringLiteral("odd`name"));
    ASSERT_TRUE(columns) << c.ErrorMessage().toStdString();
    EXPECT_EQ(*columns, (QStringList{"x y", "z"}));
    EXPECT_EQ(*c.FieldSchema(QStringLiteral("people")), (QStringList{"id", "name", "note", "raw"}));
}

TEST_F(Client, RowsComeOneAtATimeWithValuesByLengthAndNullAsEmpty) {
    MySQLCommunityServer c;
    configure(c, db->password);
    ASSERT_TRUE(c.Connect());
    auto rows = c.select_all(QStringLiteral("people"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->column_names(), (QStringList{"id", "name", "note", "raw"}));
    // Column names are found regardless of case, and an unknown name gives -1.
    EXPECT_EQ(rows->column_index(QStringLiteral("NAME")), 1);
    EXPECT_EQ(rows->column_index(QStringLiteral("missing")), -1);
    // The cursor starts before the first row, so next() comes before any value is read.
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0), "1");
    EXPECT_EQ(rows->value(1), "Anbu");
    // value() gives empty bytes for NULL, so only is_null() tells a NULL from an empty text.
    EXPECT_TRUE(rows->is_null(2));
    EXPECT_EQ(rows->value(2), "");
    EXPECT_EQ(rows->value(3), QByteArray("\0A\0B", 4));  // by length, NULs and all
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(1), QStringLiteral("கமலா").toUtf8());
    EXPECT_EQ(rows->value(2), "a\tb");
    EXPECT_TRUE(rows->is_null(3));
    EXPECT_EQ(rows->value(7), "");  // no such column
    EXPECT_FALSE(rows->next());
    // next() returns false both at the end and after an error; failed() is what tells them apart.
    EXPECT_FALSE(rows->failed());
}

TEST_F(Client, WrongPasswordGivesTheServersTextAndNoPassword) {
    MySQLCommunityServer c;
    // Built from the real password so that it is certain to be wrong, and long enough to be
    // searched for in the error text.
    const QString wrong = QStringLiteral("not-") + db->password;
    configure(c, wrong);
    EXPECT_FALSE(c.Connect());
    EXPECT_FALSE(c.is_connected());
    EXPECT_TRUE(c.ErrorMessage().contains(QStringLiteral("Access denied"))) << c.ErrorMessage().toStdString();
    EXPECT_FALSE(c.ErrorMessage().contains(wrong));
    c.Close();
    c.Close();  // closing a client that never connected, twice, is harmless
    EXPECT_TRUE(c.ErrorMessage().contains(QStringLiteral("Access denied")));  // kept after Close
    EXPECT_FALSE(c.TableSchema());
}

TEST_F(Client, ConnectFailuresOfHostPortAndDatabase) {
    struct Case {
        const char* host;
        // Wide enough to carry 70000 and -5 unchanged to the client, whose error has to quote the
        // number as given.
        qint64 port;
        const char* db;
        const char* expect;  // part of the error text
    } cases[] = {
        {"127.0.0.1", 1, nullptr, "Can't connect"},  // nothing listens on port 1
        {"127.0.0.1", 70000, nullptr, "Invalid port number 70000"},
        {"127.0.0.1", -5, nullptr, "Invalid port number -5"},
        {"127.0.0.1", 0, "no_such_db", nullptr},  // port 0: the default, 3306 (nothing there)
    };
    for (const Case& k : cases) {
        MySQLCommunityServer c;
        configure(c, db->password);
        c.Host(QString::fromLatin1(k.host));
        c.Port(k.port);
        // Without a name here the scratch database set by configure() stays in place.
        if (k.db) c.DatabaseName(QString::fromLatin1(k.db));
        EXPECT_FALSE(c.Connect()) << k.port;
        EXPECT_FALSE(c.ErrorMessage().isEmpty());
        // A null expect asks only for some error text, not for particular words.
        if (k.expect) EXPECT_TRUE(c.ErrorMessage().contains(QLatin1String(k.expect))) << c.ErrorMessage().toStdString();
    }
    // Here the server is reached and the login is right, so the database name is the only cause
    // left and the error must name it.
    MySQLCommunityServer c;
    configure(c, db->password);
    c.DatabaseName(QStringLiteral("no_such_db"));
    EXPECT_FALSE(c.Connect());
    EXPECT_TRUE(c.ErrorMessage().contains(QStringLiteral("no_such_db"))) << c.ErrorMessage().toStdString();
}

TEST_F(Client, CloseOnceAndNothingAfterIt) {
    MySQLCommunityServer c;
    configure(c, db->password);
    ASSERT_TRUE(c.Connect());
    c.Close();
    EXPECT_FALSE(c.is_connected());
    c.Close();
    EXPECT_FALSE(c.TableSchema());
    EXPECT_FALSE(c.FieldSchema(QStringLiteral("people")));
    EXPECT_FALSE(c.select_all(QStringLiteral("people")));
    EXPECT_EQ(c.ErrorMessage(), "Not connected to a database");
    // The password was used and forgotten: a second Connect needs it again.
    EXPECT_FALSE(c.Connect());
    // Host, port, user and database survive Close(); setting the password alone is enough to
    // connect again.
    c.Password(db->password);
    EXPECT_TRUE(c.Connect());
}

TEST_F(Client, ClosingOrANewRequestEndsAnOpenCursorAsFailed) {
    MySQLCommunityServer c;
    configure(c, db->password);
    ASSERT_TRUE(c.Connect());
    auto rows = c.select_all(QStringLiteral("people"));
    // Reads one of the two rows, so the result is still open when the next request arrives.
    ASSERT_TRUE(rows && rows->next());
    ASSERT_TRUE(c.TableSchema());  // the connection stays usable
    // A second row exists on the server, so false here must not pass for the end of the table:
    // failed() has to be true.
    EXPECT_FALSE(rows->next());
    EXPECT_TRUE(rows->failed());
    // The new cursor is opened while the ended one still exists, and the old one is destroyed in
    // the assignment. That must not disturb the new result, as the next line shows.
    rows = c.select_all(QStringLiteral("people"));
    ASSERT_TRUE(rows && rows->next());
    c.Close();
    EXPECT_FALSE(rows->next());
    EXPECT_TRUE(rows->failed());
    EXPECT_FALSE(c.ErrorMessage().isEmpty());
    rows.reset();  // after its client closed: nothing is touched
}

TEST_F(Client, MissingTableIsAnErrorNotAnEmptyList) {
    MySQLCommunityServer c;
    configure(c, db->password);
    ASSERT_TRUE(c.Connect());
    EXPECT_FALSE(c.FieldSchema(QStringLiteral("nope")));
    EXPECT_TRUE(c.ErrorMessage().contains(QStringLiteral("nope"))) << c.ErrorMessage().toStdString();
    // With its backquote doubled the whole text is one table name, so the server reports a missing
    // table and not a syntax error.
    EXPECT_FALSE(c.select_all(QStringLiteral("nope`; SELECT 1; --")));
    EXPECT_TRUE(c.ErrorMessage().contains(QStringLiteral("doesn't exist"))) << c.ErrorMessage().toStdString();
    EXPECT_TRUE(c.TableSchema());  // and the connection goes on
}

TEST_F(Client, ADestroyedClientClosesItsConnection) {
    // Connections are counted on the server, as root.
    auto connections = [] {
        MYSQL* c = mysql_init(nullptr);
        const QByteArray socket = testsupport::test_mysql_socket();
        mysql_real_connect(c, "localhost", "root", nullptr, nullptr, 0, socket.constData(), 0);
        // Counts by user name, so this root connection does not count itself.
        const QByteArray q = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE USER = '" +
                             db->user.toUtf8() + "'";
        mysql_real_query(c, q.constData(), (unsigned long)q.size());
        MYSQL_RES* r = mysql_store_result(c);
        MYSQL_ROW row = r ? mysql_fetch_row(r) : nullptr;
        // -1 stands for no answer and can never equal a real count, so a failed query does not
        // look like a settled one.
        const int n = row && row[0] ? atoi(row[0]) : -1;
        if (r) mysql_free_result(r);
        mysql_close(c);
        return n;
    };
    // The server ends a closed connection's thread a moment after the close
    // reaches it: the count is waited for.
    auto settled = [&](int expected) {
        int n = connections();
        // Waits at most 50 times 20 ms, about a second plus the queries. The last count is
        // returned either way, so a failed comparison shows the number that was seen.
        for (int i = 0; i < 50 && n != expected; ++i) {
            QThread::msleep(20);
            n = connections();
        }
        return n;
    };
    // Other connections of the same user are part of this number, so the checks below compare
    // against it and not against zero.
    const int before = connections();
    {
        MySQLCommunityServer c;
        configure(c, db->password);
        ASSERT_TRUE(c.Connect());
        EXPECT_EQ(connections(), before + 1);
        // Connect() has used up the password, so it is set again for the second one.
        c.Password(db->password);
        ASSERT_TRUE(c.Connect());  // a second Connect closes the first
        // For a moment the server may list both the old and the new connection, before + 2, so
        // this count is waited for.
        EXPECT_EQ(settled(before + 1), before + 1);
    }
    // The client went out of scope without Close(), so its destructor alone has to end the
    // connection.
    EXPECT_EQ(settled(before), before);
}

}  // namespace
