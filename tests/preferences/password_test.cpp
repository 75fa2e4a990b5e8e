/*
 * Checks that the SQL password is kept in the credential store and out of the defaults file, where
 * its field is left empty on saving. The fixture needs a working store and clears the password's
 * entry before and after each test. Tests that reopen the window first empty the global password,
 * so the value can only come from disk or from the store. The last test runs in a child process
 * without a store, where the password lives in memory alone.
 */
#include "prefs_fixture.h"

#include "platform/credentials/credentials.h"
#include "support/qstring_print.h"
#include "support/secret_store.h"
#include "shared/secret_keys.h"

#include <cstdlib>

namespace {

bool store_available()
{
    return testsupport::secret_store_available(QStringLiteral("kelvory preferences test probe"));
}

class Password : public Prefs {
protected:
    void SetUp() override
    {
        Prefs::SetUp();
        // GTEST_SKIP returns from SetUp and the test body does not run. TearDown still does, so it
        // has to cope with a missing store.
        if (!store_available())
            GTEST_SKIP() << "no Secret Service in session";
        credentials::clear_secret(Module1::mysql_password_key);
    }
    void TearDown() override
    {
        credentials::clear_secret(Module1::mysql_password_key);
        Prefs::TearDown();
    }
};

TEST_F(Password, LivesInTheCredentialStoreOnly)
{
    // Commas and a tilde would break up the SQL line, and the outer blanks show whether the value
    // is trimmed on the way.
    const QString secrets[] = {"plain", "with,comma~tilde", QString::fromUtf8("ünï €"), "  blanks  "};
    for (const QString& secret : secrets) {
        defaults& w = open();
        w.sql_user()->setText("op");
        w.sql_pass()->setText(secret);
        w.save_button()->click();
        EXPECT_TRUE(dialogs.messages().isEmpty());
        EXPECT_EQ(Module1::default_sql_pass, secret);
        const QByteArray file = defaults_bytes();
        // Host, port and database are empty, the user is "op" and the password field after the
        // last comma is empty.
        EXPECT_TRUE(file.contains("default_sql~,,,op,\n")) << file.toStdString();
        // The trimmed text is searched for, so a password written without its outer blanks would
        // be found too.
        EXPECT_FALSE(file.contains(secret.trimmed().toUtf8()));
        EXPECT_EQ(credentials::lookup_secret(Module1::mysql_password_key).value_or(QString()), secret);

        window.reset();
        // The global would otherwise hand the password to the next window, and the store would not
        // be tested.
        Module1::default_sql_pass.clear();
        defaults& again = open();
        EXPECT_EQ(again.sql_pass()->text(), secret);
        EXPECT_EQ(again.sql_pass()->echoMode(), QLineEdit::Password);
        window.reset();
    }
}

TEST_F(Password, EmptyPasswordRemovesTheEntry)
{
    ASSERT_TRUE(credentials::store_secret(Module1::mysql_password_key, "old"));
    defaults& w = open();
    EXPECT_EQ(w.sql_pass()->text(), QString());  // no SQL line in a missing file
    // An edit is needed first, because clicking a disabled button does nothing. Saving with an
    // empty password then removes the stored entry.
    w.sql_host()->setText("h");
    w.save_button()->click();
    EXPECT_FALSE(credentials::lookup_secret(Module1::mysql_password_key).has_value());
}

TEST_F(Password, PasswordOfAnOldFileMovesToTheStore)
{
    // The fifth field of this SQL line holds a password. Opening takes it into memory and leaves
    // the file alone; the next save moves it to the store and empties the field.
    ASSERT_TRUE(testsupport::write_file(Module1::defaults_folder,
                                        "default_font~Arial,Bold,11\ndefault_sql~h,3306,d,u,oldpw\n"));
    defaults& w = open();
    EXPECT_EQ(w.sql_pass()->text(), "oldpw");
    EXPECT_EQ(Module1::default_sql_pass, "oldpw");
    EXPECT_TRUE(defaults_bytes().contains("oldpw"));  // until the next save
    // Editing the database name turns the save button on; the password itself is not touched.
    w.sql_db()->setText("d2");
    w.save_button()->click();
    EXPECT_FALSE(defaults_bytes().contains("oldpw"));
    EXPECT_TRUE(defaults_bytes().contains("default_sql~h,3306,d2,u,\n"));
    EXPECT_EQ(credentials::lookup_secret(Module1::mysql_password_key).value_or(QString()), "oldpw");
    window.reset();
    Module1::default_sql_pass.clear();
    EXPECT_EQ(open().sql_pass()->text(), "oldpw");
}

// Without a credential store the operator is told once, the password stays
// in memory for the run and never reaches the file. In a child process with
// no session bus.
TEST(PasswordDeathTest, NoStoreKeepsThePasswordInMemoryOnly)
{
    // The threadsafe style runs the test program anew for the child, so the child does not inherit
    // threads or an open bus connection from this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // EXPECT failures in the child would not reach the parent, so the checks are gathered in ok
    // and reported by the exit code. Two saves with different passwords must give exactly one
    // message. The second window finds an empty password field in the file and has to show
    // "s3cret2" from the global, which is not cleared here.
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvory-no-bus", 1);
            testsupport::TempHome home;
            dialogs::ScriptedDialogs dialogs;
            Module1::defaults_folder = home.file("defaults.txt");
            Module1::spot_folder = home.file("spot.txt");
            Module1::fonts = {"Arial"};
            Module1::font_types = {"Normal"};
            bool ok = true;
            {
                defaults w;
                w.sql_pass()->setText("s3cret");
                w.save_button()->click();
                w.sql_pass()->setText("s3cret2");
                w.save_button()->click();
                ok = ok && dialogs.messages() == QStringList{settings::password_not_stored_message};
                ok = ok && !w.save_button()->isEnabled();
                ok = ok && Module1::default_sql_pass == "s3cret2";
                ok = ok && !testsupport::read_file(Module1::defaults_folder).contains("s3cret");
                ok = ok && testsupport::read_file(Module1::defaults_folder).contains("default_sql~,,,,\n");
            }
            {
                defaults again;  // reopening keeps the password of this run
                ok = ok && again.sql_pass()->text() == "s3cret2";
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
