/*
 * Sends queries over a single connection and hands back either a finished list of first fields or
 * a cursor that fetches rows as they are asked for. The client and its current cursor point at
 * each other without owning: the caller owns the cursor, and whichever side ends first clears the
 * link through release(). A new query, Close() and the client's destructor all release the running
 * cursor first, so a cursor may outlive its client and then simply gives no more rows. Errors are
 * copied into error_ as they happen, because the connector's text goes away with the connection.
 */
#include "platform/mysql/mysql_client.h"

#include <mysql.h>

#include <cstring>
#include <mutex>

namespace mysql {

namespace {

// Seconds to wait for the server to answer a connection, and for a read or
// write on it, before the request fails rather than hang the window.
constexpr unsigned int connect_timeout = 10;
constexpr unsigned int io_timeout = 120;

// The library's initialisation is not thread-safe by itself, so the first client runs it under
// call_once and later ones find it done.
void init_library() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// The connector takes a null pointer, not an empty string, as "not given" for the host and the
// database.
const char* or_null(const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); }

void wipe(QByteArray& b) {
    if (!b.isEmpty()) std::memset(b.data(), 0, size_t(b.size()));
    b.clear();
}

}  // namespace

QByteArray quote_identifier(const QString& name) {
    QByteArray inner = name.toUtf8();
    inner.replace('`', "``");
    return '`' + inner + '`';
}

// ---- The client -------------------------------------------------------------

MySQLCommunityServer::MySQLCommunityServer() { init_library(); }

MySQLCommunityServer::~MySQLCommunityServer() {
    Close();
    forget_password();
}

void MySQLCommunityServer::Password(const QString& password) {
    forget_password();
    password_ = password.toUtf8();
}

void MySQLCommunityServer::forget_password() { wipe(password_); }

void MySQLCommunityServer::keep_error() {
    error_ = connection_ ? QString::fromUtf8(mysql_error(connection_)) : QString();
}

bool MySQLCommunityServer::Connect() {
    Close();
    error_.clear();
    // Checked while the number still has 64 bits, before it is narrowed for the connector. 0
    // passes and means the connector's default port.
    if (port_ < 0 || port_ > 65535) {
        forget_password();
        error_ = QStringLiteral("Invalid port number ") + QString::number(port_);
        return false;
    }
    MYSQL* c = mysql_init(nullptr);
    if (!c) {
        forget_password();
        error_ = QStringLiteral("Out of memory");
        return false;
    }
    const unsigned int off = 0;
    // Options count only when set between mysql_init() and mysql_real_connect().
    mysql_options(c, MYSQL_OPT_LOCAL_INFILE, &off);
    mysql_options(c, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(c, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    mysql_options(c, MYSQL_OPT_READ_TIMEOUT, &io_timeout);
    mysql_options(c, MYSQL_OPT_WRITE_TIMEOUT, &io_timeout);
    const bool ok = mysql_real_connect(c, or_null(host_), user_.constData(), password_.constData(),
                                       or_null(database_), unsigned(port_), nullptr, 0) != nullptr;
    // Done whether or not the attempt succeeded, so each further Connect() needs a new call of
    // Password().
    forget_password();
    if (!ok) {
        // Read from c directly, and before it is closed: connection_ is set only after success, so
        // keep_error() would find nothing.
        error_ = QString::fromUtf8(mysql_error(c));
        mysql_close(c);
        return false;
    }
    connection_ = c;
    return true;
}

void MySQLCommunityServer::Close() {
    if (cursor_) {
        // Noted before release(), which sets cursor_ to null. The cursor has to go before the
        // connection, as freeing an unbuffered result still reads from it.
        const bool unread = !cursor_->done_;
        cursor_->release();
        if (unread) error_ = QStringLiteral("The connection was closed before every row was read");
    }
    if (connection_) {
        mysql_close(connection_);
        connection_ = nullptr;
    }
}

bool MySQLCommunityServer::query(const QByteArray& sql) {
    if (!connection_) {
        error_ = QStringLiteral("Not connected to a database");
        return false;
    }
    // One result at a time on a connection: one still being read ends here.
    if (cursor_) cursor_->release();
    if (mysql_real_query(connection_, sql.constData(), (unsigned long)sql.size()) != 0) {
        keep_error();
        return false;
    }
    return true;
}

// Stores the whole result on this side, so the connection is free for the next query on return.
std::optional<QStringList> MySQLCommunityServer::first_fields(const QByteArray& sql) {
    if (!query(sql)) return std::nullopt;
    MYSQL_RES* res = mysql_store_result(connection_);
    if (!res) {
        keep_error();
        return std::nullopt;
    }
    QStringList out;
    if (mysql_num_fields(res) > 0) {
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* len = mysql_fetch_lengths(res);
            // A NULL is kept as a null string, so the entries still correspond to the rows.
            out << (row[0] ? QString::fromUtf8(row[0], qsizetype(len[0])) : QString());
        }
    }
    mysql_free_result(res);
    return out;
}

std::optional<QStringList> MySQLCommunityServer::TableSchema() {
    return first_fields(QByteArrayLiteral("SHOW TABLES"));
}

std::optional<QStringList> MySQLCommunityServer::FieldSchema(const QString& table) {
    return first_fields(QByteArrayLiteral("SHOW COLUMNS FROM ") + quote_identifier(table));
}

std::unique_ptr<RowCursor> MySQLCommunityServer::select_all(const QString& table) {
    if (!query(QByteArrayLiteral("SELECT * FROM ") + quote_identifier(table))) return nullptr;
    // Rows stay on the server's side until fetched, so a large table does not fill memory; in
    // return the connection is busy until the cursor is released.
    MYSQL_RES* res = mysql_use_result(connection_);
    if (!res) {
        keep_error();
        return nullptr;
    }
    // The constructor is private and open to this class as a friend, which std::make_unique is
    // not.
    std::unique_ptr<RowCursor> cursor(new RowCursor(this, res));
    cursor_ = cursor.get();
    return cursor;
}

// ---- The rows of a query ------------------------------------------------------

RowCursor::RowCursor(MySQLCommunityServer* client, MYSQL_RES* result)
    : client_(client), result_(result) {
    const unsigned int n = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    for (unsigned int i = 0; i < n; ++i)
        names_ << QString::fromUtf8(fields[i].name, qsizetype(fields[i].name_length));
}

RowCursor::~RowCursor() { release(); }

// Can be called repeatedly: the second time there is no result and no client left. The names stay,
// so column_index() still works afterwards.
void RowCursor::release() {
    if (result_) {
        // Rows left unread count as a failed read: the caller must not take
        // what it got for the whole table.
        if (!done_) failed_ = true;
        mysql_free_result(result_);
        result_ = nullptr;
    }
    row_ = nullptr;
    lengths_ = nullptr;
    // Only the client's current cursor clears the link, so that an older one going away does not
    // detach a newer one.
    if (client_ && client_->cursor_ == this) client_->cursor_ = nullptr;
    client_ = nullptr;
}

int RowCursor::column_index(const QString& name) const {
    const int exact = int(names_.indexOf(name));
    if (exact >= 0) return exact;
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool RowCursor::next() {
    if (!result_) {
        row_ = nullptr;
        return false;
    }
    row_ = mysql_fetch_row(result_);
    if (!row_) {
        // The end of the rows, or a read that failed on the way.
        MYSQL* c = client_ ? client_->connection_ : nullptr;
        // A null row means both the end and a failure; only the connection's error number tells
        // them apart.
        if (c && mysql_errno(c) != 0) {
            failed_ = true;
            client_->keep_error();
        } else {
            done_ = true;
        }
        lengths_ = nullptr;
        return false;
    }
    lengths_ = mysql_fetch_lengths(result_);
    return true;
}

// Points into the connector's row buffer, so the view holds only until the next call of next() or
// release(). A NULL and an empty text look alike here; is_null() separates them.
QByteArrayView RowCursor::value(int column) const {
    if (!row_ || column < 0 || column >= names_.size() || !row_[column]) return {};
    return QByteArrayView(row_[column], qsizetype(lengths_[column]));
}

// Also true when there is no current row or no such column, the cases in which value() is empty.
bool RowCursor::is_null(int column) const {
    return !row_ || column < 0 || column >= names_.size() || !row_[column];
}

}  // namespace mysql
