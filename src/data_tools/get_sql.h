#pragma once

// The MySQL export window "SQL to TSV": the connection settings of a MySQL
// server (started from the MySQL defaults), a connection, the table list,
// and the export of one table as a data file (sql_export.h). It is a modal
// dialog opened only by the variable-data window's "SQL" button, through
// show_modal(); the file it writes is its only result.
//
// The connection is held in db01 and replaced only by a connection that
// succeeded: a failed Connect leaves the connection and the state the window
// shows as they were. The password is shown masked and goes nowhere but to
// the server.

#include <QDialog>
#include <QPointer>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mysql {
class MySQLCommunityServer;
}

class get_sql : public QDialog {
    Q_OBJECT
public:
    explicit get_sql(QWidget* parent = nullptr);
    ~get_sql() override;

    // Opens the window modally through the dialog seam and returns when it
    // has closed. While one is open, another call shows nothing more.
    static void show_modal(QWidget* parent = nullptr);
    // The open window, or nullptr.
    static get_sql* open_window();

    // The connection, or nullptr before the first successful Connect.
    mysql::MySQLCommunityServer* db01() const { return db01_.get(); }

    // ---- Control accessors, in creation order --------------------------------------
    QLabel* Label1() const { return Label1_; }
    QLineEdit* sql_host() const { return sql_host_; }
    QLabel* Label2() const { return Label2_; }
    QLineEdit* sql_port() const { return sql_port_; }
    QLabel* Label3() const { return Label3_; }
    QLineEdit* sql_user() const { return sql_user_; }
    QLabel* Label4() const { return Label4_; }
    QLineEdit* sql_pass() const { return sql_pass_; }
    QPushButton* connect_button() const { return connect_button_; }
    QComboBox* sql_table() const { return sql_table_; }
    QLabel* Label5() const { return Label5_; }
    QPushButton* convert_button() const { return convert_button_; }
    QPushButton* close_button() const { return close_button_; }
    QLabel* Label6() const { return Label6_; }
    QLineEdit* sql_db() const { return sql_db_; }
    QPushButton* disconnect_button() const { return disconnect_button_; }

    // ---- Handlers --------------------------------------------------------------------
    void sql_host_TextChange();
    void sql_port_TextChange();
    void sql_user_TextChange();
    void sql_pass_TextChange();
    void connect_button_Action();
    void sql_table_Change();
    void convert_button_Action();
    void close_button_Action();
    void sql_db_TextChange();
    void disconnect_button_Action();
    void Event_Open();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void create_controls();
    void connect_handlers();
    // Connect is on exactly when all five connection fields hold text.
    void apply_connect_rule();
    // Empties the table list, with its change handling run once.
    void clear_tables();

    std::unique_ptr<mysql::MySQLCommunityServer> db01_;
    static QPointer<get_sql> open_;

    QLabel* Label1_;
    QLineEdit* sql_host_;
    QLabel* Label2_;
    QLineEdit* sql_port_;
    QLabel* Label3_;
    QLineEdit* sql_user_;
    QLabel* Label4_;
    QLineEdit* sql_pass_;
    QPushButton* connect_button_;
    QComboBox* sql_table_;
    QLabel* Label5_;
    QPushButton* convert_button_;
    QPushButton* close_button_;
    QLabel* Label6_;
    QLineEdit* sql_db_;
    QPushButton* disconnect_button_;
};
