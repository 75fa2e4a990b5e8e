/*
 * Checks where the database password is kept: in the secret store when one answers, otherwise in
 * memory with a single warning. Storing sets the state that the memory-only flag and the warning
 * report, so each test resets it first. The first test works on the real store entry, and the
 * second runs in a child process that cannot reach a store.
 */
#include "settings/mysql_password.h"

#include "support/password_entry_lock.h"

#include "platform/credentials/credentials.h"
#include "shared/secret_keys.h"

#include <cstdlib>
#include "support/qstring_print.h"
#include "support/secret_store.h"

#include <gtest/gtest.h>

namespace {

bool store_available()
{
    return testsupport::secret_store_available(QStringLiteral("kelvory settings test probe"));
}

TEST(MysqlPassword, KeptInTheStore)
{
    if (!store_available())
        GTEST_SKIP() << "no Secret Service in session";
    PasswordEntryLock lock;
    settings::reset_password_state();
    // The test overwrites and then removes the entry under the program's own key, so the earlier
    // password is kept for putting back.
    const auto saved = credentials::lookup_secret(Module1::mysql_password_key);

    ASSERT_TRUE(settings::store_mysql_password(QString::fromUtf8("s3cr,et~ü")));
    EXPECT_FALSE(settings::password_in_memory_only());
    EXPECT_FALSE(settings::take_password_warning());
    // The stored password wins over the argument.
    EXPECT_EQ(settings::stored_mysql_password(QStringLiteral("ignored")), QString::fromUtf8("s3cr,et~ü"));
    // An empty password removes the entry.
    ASSERT_TRUE(settings::store_mysql_password(QString()));
    EXPECT_FALSE(credentials::lookup_secret(Module1::mysql_password_key).has_value());
    EXPECT_EQ(settings::stored_mysql_password(QStringLiteral("ignored")), QString());

    if (saved)
        credentials::store_secret(Module1::mysql_password_key, *saved);
}

// Without a store the password is held in memory only and the operator is
// told once. In a child process with no session bus.
TEST(MysqlPasswordDeathTest, NoStoreKeepsItInMemory)
{
    // This style starts the test program afresh for the child, so it inherits no open bus
    // connection.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Expectations failing in a child would not reach the parent, so the checks collapse into the
    // exit code.
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvory-no-bus", 1);
            settings::reset_password_state();
            bool ok = !settings::store_mysql_password("pw");
            ok = ok && settings::password_in_memory_only();
            ok = ok && settings::take_password_warning();
            ok = ok && !settings::take_password_warning();  // once only
            ok = ok && settings::stored_mysql_password("pw") == "pw";
            // Nothing to keep: no failure, nothing held.
            ok = ok && settings::store_mysql_password(QString());
            ok = ok && !settings::password_in_memory_only();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
