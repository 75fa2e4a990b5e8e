/*
 * Runs a modal dialog that connects to a MySQL server, lists the tables and exports the chosen one
 * to a file. The constructor builds the controls, wires their signals and then loads the default
 * settings, so filling the fields can already switch Connect on. A successful connect puts its
 * client in db01_, which the table list, the column lookup and the export share. Convert follows
 * the index of the table box, where index 0 is a placeholder. Messages and the file prompt go
 * through dialogs::seam().
 */
#include "data_tools/get_sql.h"

#include "data_tools/sql_export.h"
#include "data_tools/window_parts.h"
#include "platform/mysql/mysql_client.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/units.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <cmath>

using data_tools::make_button;
using data_tools::make_field;
using data_tools::make_label;

// Points at the dialog that show_modal() keeps on its stack while it runs. QPointer also turns
// null by itself when the dialog is destroyed.
QPointer<get_sql> get_sql::open_;

namespace {

QLabel* caption(QWidget* parent, const char* name, const char* text, const QRect& place) {
    QLabel* l = make_label(parent, name, text, place, Qt::AlignRight);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QLineEdit* connection_field(QWidget* parent, const char* name, const char* text, const QRect& place,
                            bool masked) {
    QLineEdit* f = make_field(parent, name, text, place, true);
    // Masking changes only the display: text() still returns the real characters for the
    // connection.
    if (masked) f->setEchoMode(QLineEdit::Password);
    return f;
}

// The port text as a number: the number it begins with (0 when none), the
// fraction dropped.
qint64 port_number(const QString& text) {
    const double v = std::trunc(Module1::read_number(text));
    // The limits apply while the value is still a double, since casting one outside the range of
    // qint64 is undefined. 8889.7 gives 8889, and 5000000000 gives 1000000000.
    if (v > 1e9) return qint64(1e9);
    if (v < -1e9) return qint64(-1e9);
    return qint64(v);
}


}  // namespace

// ---- Construction -----------------------------------------------------------------

get_sql::get_sql(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("get_sql"));
    setWindowTitle(QStringLiteral("SQL to TSV"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::CustomizeWindowHint);
    setModal(true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 390);
    // The controls must exist before their signals are connected, and the signals must be
    // connected before Event_Open() sets the texts, or the defaults would not switch Connect on.
    create_controls();
    connect_handlers();
    Event_Open();
}

// Defined here because the header only forward-declares the client class, and unique_ptr needs the
// complete type to delete it.
get_sql::~get_sql() = default;

void get_sql::create_controls() {
    QWidget* w = this;
    Label1_ = caption(w, "Label1", "MySQL Host", {140, 50, 100, 20});
    sql_host_ = connection_field(w, "sql_host", "127.0.0.1", {250, 50, 104, 22}, false);
    Label2_ = caption(w, "Label2", "MySQL Port", {140, 80, 100, 20});
    sql_port_ = connection_field(w, "sql_port", "8889", {250, 80, 104, 22}, false);
    Label3_ = caption(w, "Label3", "Username", {140, 140, 100, 20});
    // The user name is masked as well as the password.
    sql_user_ = connection_field(w, "sql_user", "", {250, 140, 104, 22}, true);
    Label4_ = caption(w, "Label4", "Password", {140, 170, 100, 20});
    sql_pass_ = connection_field(w, "sql_pass", "", {250, 170, 104, 22}, true);
    connect_button_ = make_button(w, "connect_button", "Connect to Database", {250, 200, 200, 20});
    // The dialog is the parent and deletes the box, so the raw member pointer needs no delete.
    sql_table_ = new QComboBox(w);
    sql_table_->setObjectName(QStringLiteral("sql_table"));
    sql_table_->setGeometry(250, 230, 200, 20);
    Label5_ = caption(w, "Label5", "Table Name", {140, 230, 100, 20});
    convert_button_ = make_button(w, "convert_button", "Convert to TSV", {250, 260, 200, 20});
    close_button_ = make_button(w, "close_button", "Close", {250, 320, 200, 20});
    Label6_ = caption(w, "Label6", "Database", {140, 110, 100, 20});
    sql_db_ = connection_field(w, "sql_db", "", {250, 110, 200, 22}, false);
    disconnect_button_ = make_button(w, "disconnect_button", "Disconnect Database", {250, 290, 200, 20});

    // The focus goes in the design's order, with the database field and
    // Disconnect after Close.
    QWidget* order[] = {sql_host_, sql_port_, sql_user_, sql_pass_, connect_button_, sql_table_,
                        convert_button_, close_button_, sql_db_, disconnect_button_};
    // Links neighbours pair by pair, from the front: ten controls take nine calls.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void get_sql::connect_handlers() {
    connect(sql_host_, &QLineEdit::textChanged, this, &get_sql::sql_host_TextChange);
    connect(sql_port_, &QLineEdit::textChanged, this, &get_sql::sql_port_TextChange);
    connect(sql_user_, &QLineEdit::textChanged, this, &get_sql::sql_user_TextChange);
    connect(sql_pass_, &QLineEdit::textChanged, this, &get_sql::sql_pass_TextChange);
    connect(connect_button_, &QPushButton::clicked, this, &get_sql::connect_button_Action);
    // This signal also fires when code changes the index, which is why the list is rebuilt and
    // cleared with signals blocked.
    connect(sql_table_, &QComboBox::currentIndexChanged, this, &get_sql::sql_table_Change);
    connect(convert_button_, &QPushButton::clicked, this, &get_sql::convert_button_Action);
    connect(close_button_, &QPushButton::clicked, this, &get_sql::close_button_Action);
    connect(sql_db_, &QLineEdit::textChanged, this, &get_sql::sql_db_TextChange);
    connect(disconnect_button_, &QPushButton::clicked, this, &get_sql::disconnect_button_Action);
}

void get_sql::show_modal(QWidget* parent) {
    if (open_) {
        open_->raise();
        open_->activateWindow();
        return;
    }
    // The dialog lives on the stack, so its controls and its connection end with this call.
    // Whatever is needed afterwards must be taken out before the return.
    get_sql window(parent);
    open_ = &window;
    dialogs::seam().exec(window);
    open_ = nullptr;
}

get_sql* get_sql::open_window() { return open_; }

void get_sql::keyPressEvent(QKeyEvent* event) {
    // No button is the default or the cancel button: Return and Escape
    // press none, and Escape does not close the window.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// ---- Opening and closing ------------------------------------------------------------

void get_sql::Event_Open() {
    // Comes before the setText() calls, whose change signals run the connect rule. Switching the
    // button off after them would leave it off even with five filled defaults.
    connect_button_->setEnabled(false);
    sql_host_->setText(Module1::default_sql_host);
    sql_port_->setText(Module1::default_sql_port);
    sql_db_->setText(Module1::default_sql_db);
    sql_user_->setText(Module1::default_sql_user);
    sql_pass_->setText(Module1::default_sql_pass);
    // Each field shows its text from the start.
    for (QLineEdit* f : {sql_host_, sql_port_, sql_db_, sql_user_, sql_pass_}) f->setCursorPosition(0);
    disconnect_button_->setEnabled(false);
    convert_button_->setEnabled(false);
}

void get_sql::close_button_Action() {
    if (db01_) db01_->Close();
    // The result code carries no meaning here, as show_modal() ignores what exec gives back.
    done(QDialog::Rejected);
}

// ---- The connect rule -------------------------------------------------------------

void get_sql::apply_connect_rule() {
    // Only emptiness counts, so a single space passes as text and a blank password keeps the
    // button off. The rule does not look at db01_: Connect stays available while connected, and
    // pressing it again swaps the connection.
    const bool all = !sql_host_->text().isEmpty() && !sql_port_->text().isEmpty() &&
                     !sql_db_->text().isEmpty() && !sql_user_->text().isEmpty() &&
                     !sql_pass_->text().isEmpty();
    connect_button_->setEnabled(all);
}

void get_sql::sql_host_TextChange() { apply_connect_rule(); }
void get_sql::sql_port_TextChange() { apply_connect_rule(); }
void get_sql::sql_user_TextChange() { apply_connect_rule(); }
void get_sql::sql_pass_TextChange() { apply_connect_rule(); }
void get_sql::sql_db_TextChange() { apply_connect_rule(); }

// ---- Connecting and disconnecting -------------------------------------------------

void get_sql::connect_button_Action() {
    // The new connection takes the place of the old one only once it is
    // open: a failed attempt leaves what the window shows true.
    auto client = std::make_unique<mysql::MySQLCommunityServer>();
    client->Host(sql_host_->text());
    client->Port(port_number(sql_port_->text()));
    client->UserName(sql_user_->text());
    client->Password(sql_pass_->text());
    client->DatabaseName(sql_db_->text());
    bool ok;
    {
        // The block ends the busy state before a message box opens.
        data_tools::Busy busy(this);
        ok = client->Connect();
    }
    if (!ok) {
        // The error text is read before Close(). Returning then drops the local client, with
        // db01_, the table list and the buttons untouched.
        dialogs::seam().message(data_tools::database_error(client->ErrorMessage()));
        client->Close();
        return;
    }
    // The move destroys the client held before, so pointers obtained from db01() earlier are no
    // longer valid.
    db01_ = std::move(client);
    dialogs::seam().message(QStringLiteral("Database Connected"));
    // No value means the listing failed, while an empty list is a database without tables. In both
    // cases the connection stays and the box holds just the placeholder.
    const std::optional<QStringList> tables = db01_->TableSchema();
    {
        // Qt's clear() and first addItem() report a change of their own;
        // the list is rebuilt quietly and its change handled once.
        const QSignalBlocker quiet(sql_table_);
        sql_table_->clear();
        sql_table_->addItem(QStringLiteral("Select a Table"));
        if (tables) sql_table_->addItems(*tables);
        sql_table_->setCurrentIndex(0);
    }
    // Called by hand because the blocker swallowed the signal. The index is 0 now, so Convert goes
    // off until a table is picked.
    sql_table_Change();
    disconnect_button_->setEnabled(true);
    // Reported last, when the buttons and the list already show the new state.
    if (!tables) dialogs::seam().message(data_tools::database_error(db01_->ErrorMessage()));
}

// An empty combo box has index -1, so the change handler switches Convert off.
void get_sql::clear_tables() {
    {
        const QSignalBlocker quiet(sql_table_);
        sql_table_->clear();
    }
    sql_table_Change();
}

void get_sql::disconnect_button_Action() {
    // The client is closed but not released, so db01() still returns it. With the list emptied
    // below, convert_button_Action() stops at its index check and does not query the closed
    // client.
    if (db01_) db01_->Close();
    clear_tables();
    connect_button_->setEnabled(true);
    convert_button_->setEnabled(false);
    disconnect_button_->setEnabled(false);
}

// ---- Export ---------------------------------------------------------------------------

void get_sql::sql_table_Change() { convert_button_->setEnabled(sql_table_->currentIndex() > 0); }

void get_sql::convert_button_Action() {
    // Covers both the empty box (-1) and the placeholder (0). With the entries "Select a Table",
    // "orders" and "users", index 1 exports "orders".
    if (sql_table_->currentIndex() <= 0) return;
    const QString table = sql_table_->currentText();
    if (!db01_) return;
    // The columns are fetched before the file prompt, so a failed lookup is reported without first
    // asking for a path.
    const std::optional<QStringList> columns = db01_->FieldSchema(table);
    if (!columns) {
        dialogs::seam().message(data_tools::database_error(db01_->ErrorMessage()));
        return;
    }
    const QString path = dialogs::seam().save_file(QString(), data_tools::export_file_name(table),
                                                   data_tools::text_filter());
    // Cancelling writes nothing and keeps the connection for the next table.
    if (path.isEmpty()) return;
    // Declared outside the block so that the result outlives the busy state and can be shown after
    // it.
    data_tools::Result r;
    {
        data_tools::Busy busy(this);
        r = data_tools::export_table(*db01_, table, *columns, path, data_tools::paint_now_and_then());
    }
    // Success and failure share this one message; the export supplies the wording.
    dialogs::seam().message(r.message);
}
