#pragma once

// The MySQL client: a connection to a MySQL or MariaDB server through
// MariaDB Connector/C, with the few requests the export needs. Text goes in
// and out as UTF-8 (the connection's character set is utf8mb4); values come
// back as the bytes the server sent.
//
// The connection is closed once, by Close() or by the destructor, whichever
// comes first: closing again, or closing a client that never connected, does
// nothing. A query the client sends names a table only through
// quote_identifier(); no other text of the caller becomes SQL. The server may
// not read local files through the client (LOAD DATA LOCAL is off).

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace mysql {

// A name as a MySQL quoted identifier: enclosed in backquotes, every
// backquote inside doubled ("a`b" gives "`a``b`").
QByteArray quote_identifier(const QString& name);

class RowCursor;

class MySQLCommunityServer {
public:
    MySQLCommunityServer();
    ~MySQLCommunityServer();
    MySQLCommunityServer(const MySQLCommunityServer&) = delete;
    MySQLCommunityServer& operator=(const MySQLCommunityServer&) = delete;

    // The settings of the next Connect(). An empty host is this computer
    // (its local socket), an empty database name chooses none.
    void Host(const QString& host) { host_ = host.toUtf8(); }
    void Port(qint64 port) { port_ = port; }
    void UserName(const QString& user) { user_ = user.toUtf8(); }
    void Password(const QString& password);
    void DatabaseName(const QString& database) { database_ = database.toUtf8(); }

    // Opens the connection (closing one that is open); false when it could
    // not be opened (ErrorMessage() says why). The password is forgotten
    // once it has been used.
    bool Connect();
    bool is_connected() const { return connection_ != nullptr; }
    // The text of the last error (the server's or the connector's); empty
    // when none has happened. Kept after Close().
    QString ErrorMessage() const { return error_; }
    // Ends the connection; harmless when none is open.
    void Close();

    // The database's tables in the order the server lists them; nullopt when
    // the request failed.
    std::optional<QStringList> TableSchema();
    // The table's columns in their order; nullopt when the request failed.
    std::optional<QStringList> FieldSchema(const QString& table);
    // Every column of every row of the table, read one row at a time from
    // the server; nullptr when the query failed.
    std::unique_ptr<RowCursor> select_all(const QString& table);

private:
    friend class RowCursor;
    // Sends a query; false (with the error kept) when it failed.
    bool query(const QByteArray& sql);
    // The first field of every row of a query's result.
    std::optional<QStringList> first_fields(const QByteArray& sql);
    void keep_error();
    void forget_password();

    st_mysql* connection_ = nullptr;
    RowCursor* cursor_ = nullptr;  // the result being read, if any
    QByteArray host_, user_, password_, database_;
    qint64 port_ = 0;
    QString error_;
};

// The rows of a query, read one at a time. Valid while its client's
// connection is open: closing the client ends the cursor (next() then gives
// false).
class RowCursor {
public:
    ~RowCursor();
    RowCursor(const RowCursor&) = delete;
    RowCursor& operator=(const RowCursor&) = delete;

    int column_count() const { return int(names_.size()); }
    const QStringList& column_names() const { return names_; }
    // The position of the column of that name (exact first, then ignoring
    // letter case as MySQL does); -1 when there is none.
    int column_index(const QString& name) const;

    // Moves to the next row; false when no row is left or reading failed
    // (failed() tells which).
    bool next();
    // A value of the current row as the server sent it; a NULL is empty.
    QByteArrayView value(int column) const;
    bool is_null(int column) const;
    bool failed() const { return failed_; }

private:
    friend class MySQLCommunityServer;
    RowCursor(MySQLCommunityServer* client, st_mysql_res* result);
    // Gives the result back to the connector (reading what is left of it).
    void release();

    MySQLCommunityServer* client_;
    st_mysql_res* result_;
    QStringList names_;
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    bool failed_ = false;
    bool done_ = false;  // every row was read
};

}  // namespace mysql
