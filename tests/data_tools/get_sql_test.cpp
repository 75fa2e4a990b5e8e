// The MySQL export window: its controls and opening state, the connect and
// export rules, and, against the test server through the window and the
// dialog seam, connecting, the table list, exporting, failed and repeated
// connections, a cancelled save, Disconnect and Close.

#include "data_tools/get_sql.h"

#include "data_tools_fixture.h"
#include "platform/mysql/mysql_client.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "sql_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

// Checks the MySQL export window by reading its controls and clicking its buttons. The fixture
// writes connection defaults into Module1 before a test and blanks them afterwards, and a window
// takes its opening texts from them, so a test that needs other defaults sets them before the
// window exists. The tests of the opening state build the window directly; the server tests open
// it with show_modal and pass a body that runs while it is open. Messages, save dialogs and
// windows are recorded in order in the fixture's scripted dialogs, which the tests then read.
QStringList rows(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
}

class GetSql : public dgtest::Folder {
protected:
    void SetUp() override { set_defaults("db.example", "3306", "jobs", "press", "secret"); }
    void TearDown() override { set_defaults("", "", "", "", ""); }
    // Writes all five statics together, so no value from an earlier call is left mixed with the
    // new ones.
    static void set_defaults(const QString& host, const QString& port, const QString& db, const QString& user,
                             const QString& pass) {
        Module1::default_sql_host = host;
        Module1::default_sql_port = port;
        Module1::default_sql_db = db;
        Module1::default_sql_user = user;
        Module1::default_sql_pass = pass;
    }
    // The defaults of the test server's export database.
    static void server_defaults(const QString& port = {}) {
        const auto& d = sqltest::databases().main;
        set_defaults("127.0.0.1", port.isEmpty() ? QString::number(testsupport::test_mysql_port()) : port, d.db,
                     d.user, d.password);
    }
    // The three buttons whose state follows the connection, in the order connect, convert,
    // disconnect. The defaulted comparison lets one check cover them all: {true, false, true} is a
    // connected window with no table chosen.
    struct Buttons {
        bool connect, convert, disconnect;
        bool operator==(const Buttons&) const = default;
    };
    static Buttons buttons(const get_sql& w) {
        return {w.connect_button()->isEnabled(), w.convert_button()->isEnabled(),
                w.disconnect_button()->isEnabled()};
    }
    // Opens the window through its entry and the seam; body drives it.
    void through_seam(const std::function<void(get_sql&)>& body) {
        // Shows that the body really ran; if show_modal returned without handing over a window,
        // the checks inside the body would be skipped silently.
        bool ran = false;
        dialogs.answer_window([&](QDialog& d) {
            // The cast gives null for another class of dialog, and the body is then left out.
            // EXPECT is used here because an ASSERT cannot return from a lambda that yields a
            // value; the bodies return void and may use ASSERT, which ends only the body.
            auto* w = qobject_cast<get_sql*>(&d);
            EXPECT_NE(w, nullptr);
            if (w) body(*w);
            ran = true;
            return d.result();
        });
        get_sql::show_modal();
        EXPECT_TRUE(ran);
        // No window is left once show_modal returns, so whatever a test wants to know of its
        // controls has to be checked inside the body.
        EXPECT_EQ(get_sql::open_window(), nullptr);
    }

    // One record for the whole test, running on through repeated openings; a test that wants to
    // count from a certain step calls clear() first.
    dialogs::ScriptedDialogs dialogs;
};

TEST_F(GetSql, OpensWithTheDefaultsAndItsControlsInPlace) {
    get_sql w;
    EXPECT_EQ(w.windowTitle(), "SQL to TSV");
    EXPECT_EQ(w.size(), QSize(600, 390));
    EXPECT_EQ(w.minimumSize(), QSize(64, 64));
    EXPECT_EQ(w.maximumSize(), QSize(32000, 32000));
    EXPECT_TRUE(w.isModal());
    const std::pair<QWidget*, QRect> places[] = {
        {w.Label1(), {140, 50, 100, 20}},   {w.sql_host(), {250, 50, 104, 22}},
        {w.Label2(), {140, 80, 100, 20}},   {w.sql_port(), {250, 80, 104, 22}},
        {w.Label3(), {140, 140, 100, 20}},  {w.sql_user(), {250, 140, 104, 22}},
        {w.Label4(), {140, 170, 100, 20}},  {w.sql_pass(), {250, 170, 104, 22}},
        {w.connect_button(), {250, 200, 200, 20}}, {w.sql_table(), {250, 230, 200, 20}},
        {w.Label5(), {140, 230, 100, 20}},  {w.convert_button(), {250, 260, 200, 20}},
        {w.close_button(), {250, 320, 200, 20}},   {w.Label6(), {140, 110, 100, 20}},
        {w.sql_db(), {250, 110, 200, 22}},  {w.disconnect_button(), {250, 290, 200, 20}},
    };
    for (const auto& [control, place] : places) EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
    // The controls have fixed places: enlarging the window must neither move nor stretch them.
    w.resize(900, 700);
    for (const auto& [control, place] : places) EXPECT_EQ(control->geometry(), place) << control->objectName().toStdString();
    const QStringList captions = {w.Label1()->text(), w.Label2()->text(), w.Label3()->text(), w.Label4()->text(),
                                  w.Label5()->text(), w.Label6()->text(), w.connect_button()->text(),
                                  w.convert_button()->text(), w.close_button()->text(),
                                  w.disconnect_button()->text()};
    EXPECT_EQ(captions, (QStringList{"MySQL Host", "MySQL Port", "Username", "Password", "Table Name", "Database",
                                     "Connect to Database", "Convert to TSV", "Close", "Disconnect Database"}));
    for (QLabel* l : {w.Label1(), w.Label2(), w.Label3(), w.Label4(), w.Label5(), w.Label6()})
        EXPECT_TRUE(l->alignment() & Qt::AlignRight);

    EXPECT_EQ(w.sql_host()->text(), "db.example");
    EXPECT_EQ(w.sql_port()->text(), "3306");
    EXPECT_EQ(w.sql_db()->text(), "jobs");
    EXPECT_EQ(w.sql_user()->text(), "press");
    EXPECT_EQ(w.sql_pass()->text(), "secret");
    // User name and password are masked, the others shown.
    EXPECT_EQ(w.sql_user()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.sql_pass()->echoMode(), QLineEdit::Password);
    for (QLineEdit* f : {w.sql_host(), w.sql_port(), w.sql_db()}) EXPECT_EQ(f->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(buttons(w), (Buttons{true, false, false}));
    EXPECT_TRUE(w.close_button()->isEnabled());
    EXPECT_EQ(w.sql_table()->count(), 0);
    EXPECT_EQ(w.db01(), nullptr);
    // A push button in a QDialog is autoDefault unless told otherwise, and Enter in a line field
    // would then click one. Both flags have to be off to prevent that.
    for (QPushButton* b : w.findChildren<QPushButton*>()) EXPECT_FALSE(b->isDefault() || b->autoDefault());

    // The Tab order is not the order on screen: the database field stands between port and user
    // name but is reached only after Close.
    dgtest::expect_focus_order({w.sql_host(), w.sql_port(), w.sql_user(), w.sql_pass(), w.connect_button(),
                                w.sql_table(), w.convert_button(), w.close_button(), w.sql_db(), w.disconnect_button()});
}

// A default longer than a line field holds by default reaches its field whole.
TEST_F(GetSql, ALongDefaultReachesItsFieldWhole) {
    // QLineEdit holds 32767 characters unless its limit is raised. This text has 40005, so a cut
    // would lose the last 7238, the "_jobs" ending included.
    const QString db = QString(40000, QLatin1Char('d')) + QStringLiteral("_jobs");
    set_defaults("db.example", "3306", db, "press", "secret");
    get_sql w;
    EXPECT_EQ(w.sql_db()->text().size(), db.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both long texts; the size check
    // before it gives the numbers.
    EXPECT_TRUE(w.sql_db()->text() == db);
}

TEST_F(GetSql, AnEmptyDefaultOpensEmptyAndConnectWaits) {
    set_defaults("", "", "jobs", "", "secret");
    get_sql w;
    EXPECT_EQ(w.sql_host()->text(), "");  // not the loopback address
    EXPECT_EQ(w.sql_port()->text(), "");  // not "8889"
    EXPECT_FALSE(w.connect_button()->isEnabled());
    w.sql_host()->setText("h");
    w.sql_port()->setText("1");
    // The user name is still empty, and one empty field is enough to keep Connect off.
    EXPECT_FALSE(w.connect_button()->isEnabled());
    w.sql_user()->setText(" ");  // blanks count as text
    EXPECT_TRUE(w.connect_button()->isEnabled());
    // Empties one field at a time while the other four are filled, so each is shown to matter by
    // itself. setText and clear emit textChanged but not textEdited, so the button has to follow
    // changes made by code as well as typing.
    for (QLineEdit* f : {w.sql_host(), w.sql_port(), w.sql_db(), w.sql_user(), w.sql_pass()}) {
        const QString was = f->text();
        f->clear();
        EXPECT_FALSE(w.connect_button()->isEnabled()) << f->objectName().toStdString();
        f->setText(was);
        EXPECT_TRUE(w.connect_button()->isEnabled()) << f->objectName().toStdString();
    }
}

TEST_F(GetSql, CloseWithoutAConnectionAndTheTitleBarClose) {
    through_seam([&](get_sql& w) { w.close_button()->click(); });
    // The window itself is the first entry in the record, with its title as the text.
    EXPECT_EQ(dialogs.shown().front().text, "SQL to TSV");
    // Escape closes nothing.
    get_sql w;
    w.show();
    // A plain QDialog rejects itself on Escape. sendEvent delivers the key before it returns, so
    // the check that follows already sees the outcome.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(w.isVisible());
}

// ---- Against the test server ------------------------------------------------------

class GetSqlServer : public GetSql {
protected:
    // The base defaults come first and the server's then replace them; the databases must be there
    // before server_defaults reads their names and logins.
    void SetUp() override {
        GetSql::SetUp();
        REQUIRE_SQL_DATABASES();
        server_defaults();
    }
};

TEST_F(GetSqlServer, ConnectListExportAndDisconnect) {
    through_seam([&](get_sql& w) {
        ASSERT_TRUE(w.connect_button()->isEnabled());
        w.connect_button()->click();
        EXPECT_EQ(dialogs.messages(), QStringList{"Database Connected"});
        EXPECT_EQ(rows(w.sql_table()), QStringList{"Select a Table"} + sqltest::table_names);
        EXPECT_EQ(w.sql_table()->currentIndex(), 0);
        // Connecting alone does not allow an export: the list stands on its prompt in row 0, which
        // is no table.
        EXPECT_EQ(buttons(w), (Buttons{true, false, true}));
        ASSERT_NE(w.db01(), nullptr);
        EXPECT_TRUE(w.db01()->is_connected());

        // Row 0 is the prompt, so row 4 is the fourth table. Its name holds a backtick, the
        // character MySQL quotes identifiers with, so the export works only if the name is quoted
        // properly.
        w.sql_table()->setCurrentIndex(4);  // we`ird
        EXPECT_TRUE(w.convert_button()->isEnabled());
        dialogs.answer_file(path("chosen name.txt"));
        w.convert_button()->click();
        EXPECT_EQ(dialogs.shown().back().kind, dialogs::Shown::Message);
        EXPECT_EQ(dialogs.messages().back(), "Tab Separated Vaule file named chosen name.txt created.");
        // Each line keeps its three tabs even where cells are empty, as in the last row, which
        // begins and ends with one. No line end follows the last row.
        EXPECT_EQ(get("chosen name.txt"), QStringLiteral("col one\ttwo|lines\tn\tt\na b\tx|y|z|w\t\tதமிழ் 🙂\n\tend\t7\t").toUtf8());
        EXPECT_EQ(buttons(w), (Buttons{true, true, true}));  // the state stays

        // Another table, one after the other.
        w.sql_table()->setCurrentIndex(1);
        dialogs.answer_file(path("clients.txt"));
        w.convert_button()->click();
        EXPECT_EQ(get("clients.txt"), "id\tname\tcity\n1\tAnbu\tChennai\n2\tMala\tMadurai");

        w.sql_table()->setCurrentIndex(0);
        EXPECT_FALSE(w.convert_button()->isEnabled());

        // Disconnect, with a field emptied: Connect is still on.
        w.sql_db()->clear();
        EXPECT_FALSE(w.connect_button()->isEnabled());
        // The prompt and four tables.
        EXPECT_EQ(w.sql_table()->count(), 5);  // the list is left alone
        w.disconnect_button()->click();
        EXPECT_EQ(w.sql_table()->count(), 0);
        // Disconnect turns Connect on although the database field is empty; the rule about filled
        // fields is applied when a text changes, not here.
        EXPECT_EQ(buttons(w), (Buttons{true, false, false}));
        // The client object outlives the disconnect and is only closed, so db01() is not null
        // here.
        EXPECT_FALSE(w.db01()->is_connected());
        w.close_button()->click();  // closing the closed client again is harmless
    });
    // The save dialogs proposed the table names.
    QStringList proposed;
    // For a save dialog the detail is the proposed file name; the first proposal is the table's
    // name although the file was saved under another.
    for (const dialogs::Shown& s : dialogs.shown())
        if (s.kind == dialogs::Shown::SaveFile) proposed << s.detail;
    EXPECT_EQ(proposed, (QStringList{"we`ird.txt", "clients.txt"}));
}

TEST_F(GetSqlServer, AWrongPasswordReportsTheServerAndChangesNothing) {
    const QString wrong = QStringLiteral("wrong-") + sqltest::databases().main.password;
    // Set before the window opens, since its password field is filled from this default.
    Module1::default_sql_pass = wrong;
    through_seam([&](get_sql& w) {
        w.connect_button()->click();
        ASSERT_EQ(dialogs.messages().size(), 1);
        const QString m = dialogs.messages()[0];
        EXPECT_TRUE(m.startsWith("Error in Database connection : Access denied for user")) << m.toStdString();
        EXPECT_FALSE(m.contains(wrong));
        EXPECT_EQ(buttons(w), (Buttons{true, false, false}));
        EXPECT_EQ(w.db01(), nullptr);
        EXPECT_EQ(w.sql_table()->count(), 0);

        // Now right; then wrong again while connected: what the window
        // shows, and the connection behind it, stay.
        w.sql_pass()->setText(sqltest::databases().main.password);
        w.connect_button()->click();
        // Kept to compare later: a failed attempt must leave this very client in place, not a new
        // one with the same settings.
        mysql::MySQLCommunityServer* live = w.db01();
        ASSERT_NE(live, nullptr);
        w.sql_table()->setCurrentIndex(1);
        w.sql_pass()->setText(wrong);
        dialogs.clear();
        w.connect_button()->click();
        // value(0) gives an empty text if nothing was shown, so the check fails instead of reading
        // past the end of the list.
        EXPECT_TRUE(dialogs.messages().value(0).startsWith("Error in Database connection : "));
        EXPECT_EQ(w.db01(), live);
        EXPECT_TRUE(live->is_connected());
        EXPECT_EQ(w.sql_table()->currentIndex(), 1);
        EXPECT_EQ(buttons(w), (Buttons{true, true, true}));
        dialogs.answer_file(path("after.txt"));
        // The password field still holds the wrong text, so this export can succeed only over the
        // connection made earlier.
        w.convert_button()->click();
        EXPECT_EQ(get("after.txt"), "id\tname\tcity\n1\tAnbu\tChennai\n2\tMala\tMadurai");
        w.close_button()->click();
        // Close has shut the connection, but the window still exists inside the body, so the
        // pointer can still be read.
        EXPECT_FALSE(live->is_connected());
    });
}

TEST_F(GetSqlServer, ConnectTwiceRebuildsTheListAndCancelKeepsTheConnection) {
    through_seam([&](get_sql& w) {
        w.connect_button()->click();
        w.sql_table()->setCurrentIndex(2);
        EXPECT_TRUE(w.convert_button()->isEnabled());
        w.connect_button()->click();
        EXPECT_EQ(rows(w.sql_table()), QStringList{"Select a Table"} + sqltest::table_names);  // no repeats
        // Rebuilding the list drops the choice of row 2 and returns to the prompt, which turns the
        // export off again.
        EXPECT_EQ(w.sql_table()->currentIndex(), 0);
        EXPECT_FALSE(w.convert_button()->isEnabled());
        EXPECT_EQ(dialogs.messages(), (QStringList{"Database Connected", "Database Connected"}));

        // A cancelled save dialog writes and shows nothing and closes nothing.
        w.sql_table()->setCurrentIndex(3);  // s/l
        dialogs.clear();
        // No file answer is queued, which the scripted save dialog treats as a cancel.
        w.convert_button()->click();
        EXPECT_EQ(dialogs.shown().size(), 1u);
        // A slash cannot stand in a file name, so the proposal for table s/l has an underscore in
        // its place.
        EXPECT_EQ(dialogs.shown()[0].detail, "s_l.txt");
        EXPECT_TRUE(items().isEmpty());
        EXPECT_TRUE(w.db01()->is_connected());
        EXPECT_EQ(buttons(w), (Buttons{true, true, true}));
        dialogs.answer_file(path("s_l.txt"));
        w.convert_button()->click();
        // Only the line of column names, without a line end: the table has one column and gives no
        // rows.
        EXPECT_EQ(get("s_l.txt"), "a");
        w.close_button()->click();
    });
}

TEST_F(GetSqlServer, ADatabaseWithoutTablesAndAFractionalPort) {
    const auto& bare = sqltest::databases().bare;
    // The port gets a fraction, such as 3306.7 for 3306. The connection succeeds only if the
    // fraction is cut off, as rounding would give 3307.
    set_defaults("127.0.0.1", QString::number(testsupport::test_mysql_port()) + ".7", bare.db, bare.user,
                 bare.password);
    through_seam([&](get_sql& w) {
        w.connect_button()->click();
        EXPECT_EQ(dialogs.messages(), QStringList{"Database Connected"});
        // Without tables the list still gets its prompt, and Disconnect is on because the
        // connection itself succeeded.
        EXPECT_EQ(rows(w.sql_table()), QStringList{"Select a Table"});
        EXPECT_EQ(buttons(w), (Buttons{true, false, true}));
        w.close_button()->click();
    });
}

TEST_F(GetSqlServer, TheTitleBarCloseReleasesTheConnection) {
    through_seam([&](get_sql& w) {
        w.connect_button()->click();
        ASSERT_TRUE(w.db01() && w.db01()->is_connected());
        w.close();  // the client goes with the window
    });
    dialogs.clear();
    // A second opening starts afresh.
    through_seam([&](get_sql& w) {
        // The defaults are unchanged, but neither the client nor the table list carries over from
        // the window closed before.
        EXPECT_EQ(w.db01(), nullptr);
        EXPECT_EQ(w.sql_table()->count(), 0);
        EXPECT_EQ(buttons(w), (Buttons{true, false, false}));
    });
}

}  // namespace
