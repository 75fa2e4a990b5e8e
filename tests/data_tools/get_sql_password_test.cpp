// The MySQL password on its way from the credential store to the server: it
// is read at start-up into the default, fills the export window's masked
// field and connects, and it shows in no message, file or log line.

#include "data_tools/get_sql.h"

#include "data_tools_fixture.h"
#include "settings/mysql_password.h"
#include "platform/credentials/credentials.h"
#include "shared/dialogs.h"
#include "shared/module1.h"
#include "shared/scan_defaults.h"
#include "shared/secret_keys.h"
#include "sql_fixture.h"
#include "support/password_entry_lock.h"
#include "support/secret_store.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

namespace {

// Stores the test database's password in the credential store, lets the start-up scan read it
// back, then drives the export window with it through one export and two failed connections. While
// the window runs, the message handler collects Qt's log lines in this list and the scripted
// dialogs record what is shown. Afterwards both records and the files on disk are searched for the
// password, and the shared defaults and the stored secret are put back.
QStringList logged;
void keep_log(QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; }

TEST(GetSqlPassword, FromTheCredentialStoreToTheServerAndNowhereElse) {
    if (!testsupport::secret_store_available(QStringLiteral("kelvory data tools test probe")))
        GTEST_SKIP() << "no Secret Service in session";
    REQUIRE_SQL_DATABASES();
    PasswordEntryLock lock;
    // The key is the application's own, so what it holds is read before the test overwrites it.
    // The last lines put it back, or clear the key if it held nothing.
    const auto saved = credentials::lookup_secret(Module1::mysql_password_key);
    const auto& db = sqltest::databases().main;
    const QString secret = db.password;

    testsupport::TempHome home;
    QDir().mkpath(home.app_data());
    settings::reset_password_state();
    ASSERT_TRUE(settings::store_mysql_password(secret));
    // "defaults.txt" as the Preferences window saves it: no password in it.
    Module1::defaults_folder = QDir(home.app_data()).filePath("defaults.txt");
    const QString port = QString::number(testsupport::test_mysql_port());
    ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder,
                                        ("default_font~Arial\rdefault_sql~127.0.0.1," + port + "," + db.db + "," +
                                         db.user + ",\r")
                                            .toUtf8()));
    // Emptied first, so the value checked after the scan can only have come from the scan; the
    // defaults line written above ends with the user name and a comma.
    Module1::default_sql_pass.clear();
    Module1::scan_defaults();
    EXPECT_EQ(Module1::default_sql_pass, secret);

    const QtMessageHandler old_handler = qInstallMessageHandler(keep_log);
    QTemporaryDir out;
    dialogs::ScriptedDialogs dialogs;
    dialogs.answer_window([&](QDialog& d) {
        auto& w = static_cast<get_sql&>(d);
        EXPECT_EQ(w.sql_pass()->text(), secret);
        EXPECT_EQ(w.sql_pass()->echoMode(), QLineEdit::Password);
        // A masked field displays mask characters, so not even the first four characters of the
        // password may appear.
        EXPECT_FALSE(w.sql_pass()->displayText().contains(secret.left(4)));
        w.connect_button()->click();
        w.sql_table()->setCurrentIndex(1);
        // Queued before the click, because the save dialog opens and is answered inside it.
        dialogs.answer_file(out.filePath("clients.txt"));
        w.convert_button()->click();
        // Failures too: a wrong port, and a wrong password.
        w.sql_port()->setText("1");
        w.connect_button()->click();
        // The wrong password contains the right one, so a message quoting the typed text would be
        // caught by the same search for the secret.
        w.sql_pass()->setText(secret + "x");
        w.sql_port()->setText(port);
        w.connect_button()->click();
        w.close_button()->click();
        return int(QDialog::Rejected);
    });
    get_sql::show_modal();
    // Put back before the first ASSERT, which on failure leaves the test at once and would leave
    // the collecting handler installed.
    qInstallMessageHandler(old_handler);

    ASSERT_GE(dialogs.messages().size(), 4);
    EXPECT_EQ(dialogs.messages()[0], "Database Connected");
    EXPECT_EQ(dialogs.messages()[1], "Tab Separated Vaule file named clients.txt created.");
    EXPECT_TRUE(dialogs.messages()[2].startsWith("Error in Database connection : "));
    EXPECT_TRUE(dialogs.messages()[3].startsWith("Error in Database connection : Access denied"));
    for (const dialogs::Shown& s : dialogs.shown()) {
        EXPECT_FALSE(s.text.contains(secret)) << s.text.toStdString();
        EXPECT_FALSE(s.detail.contains(secret));
    }
    for (const QString& line : logged) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
    // No file of the home or the output folder holds it.
    const QByteArray bytes = secret.toUtf8();
    for (const QString& folder : {home.path(), out.path()}) {
        // Without the Hidden filter the iterator would pass over dot files and would not enter dot
        // folders.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            EXPECT_FALSE(testsupport::read_file(f).contains(bytes)) << f.toStdString();
        }
    }
    EXPECT_EQ(testsupport::read_file(out.filePath("clients.txt")), "id\tname\tcity\n1\tAnbu\tChennai\n2\tMala\tMadurai");

    Module1::default_sql_pass.clear();
    Module1::defaults_folder.clear();
    if (saved)
        credentials::store_secret(Module1::mysql_password_key, *saved);
    else
        credentials::clear_secret(Module1::mysql_password_key);
}

}  // namespace
