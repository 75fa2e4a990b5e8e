/*
 * Round-trips secrets through the credentials functions against the Secret Service of the session,
 * then checks what they refuse. The tests that need the service pass REQUIRE_STORE first and work
 * under random keys from fresh_key, so entries left by another run cannot change a result. The
 * empty-key test and the child-process test expect failure and run without that check.
 */
#include "platform/credentials/credentials.h"

#include <QUuid>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

QString fresh_key() {
    return QStringLiteral("kelvory test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The store tests need a Secret Service in the session (the test script
// starts one); without it they say so and skip.
bool store_available() {
    // The initializer of a static runs once per process, so a single probe decides for every test;
    // a service that starts later is not noticed.
    static const bool available = [] {
        const QString probe = fresh_key();
        const bool ok = credentials::store_secret(probe, QStringLiteral("probe"));
        credentials::clear_secret(probe);
        return ok;
    }();
    return available;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper, and the test would go on.
#define REQUIRE_STORE()                                                        \
    do {                                                                       \
        if (!store_available()) GTEST_SKIP() << "no Secret Service in session"; \
    } while (0)

TEST(Credentials, SecretsReadBackExactly) {
    REQUIRE_STORE();
    // Values that trimming, splitting at separators, re-encoding or cutting to a short length
    // would change.
    const QString cases[] = {
        QStringLiteral("secret"),
        QStringLiteral("with,comma~tilde:colon|bar"),
        QStringLiteral("  leading and trailing blanks  "),
        QString::fromUtf8("Ünïcødé pässwörd €"),
        QStringLiteral("line\nbreak\rand\ttab"),
        QString(500, QChar('x')),
    };
    for (const QString& secret : cases) {
        const QString key = fresh_key();
        ASSERT_TRUE(credentials::store_secret(key, secret)) << secret.toStdString();
        const auto back = credentials::lookup_secret(key);
        // Must be an ASSERT: reading *back from an empty optional is undefined.
        ASSERT_TRUE(back.has_value()) << secret.toStdString();
        EXPECT_EQ(*back, secret);
        EXPECT_TRUE(credentials::clear_secret(key));
    }
}

TEST(Credentials, StoreReplacesAndClearRemoves) {
    REQUIRE_STORE();
    const QString key = fresh_key();
    const QString other = fresh_key();
    ASSERT_TRUE(credentials::store_secret(key, QStringLiteral("first")));
    ASSERT_TRUE(credentials::store_secret(other, QStringLiteral("other")));
    ASSERT_TRUE(credentials::store_secret(key, QStringLiteral("second")));
    // A missing secret becomes an empty string here, which differs from "second" and fails the
    // check without a dereference.
    EXPECT_EQ(credentials::lookup_secret(key).value_or(QString()), QStringLiteral("second"));
    // Entries under other keys are kept apart.
    EXPECT_EQ(credentials::lookup_secret(other).value_or(QString()), QStringLiteral("other"));

    EXPECT_TRUE(credentials::clear_secret(key));
    EXPECT_FALSE(credentials::lookup_secret(key).has_value());
    // Clearing what is not there leaves none, which is success.
    EXPECT_TRUE(credentials::clear_secret(key));
    EXPECT_EQ(credentials::lookup_secret(other).value_or(QString()), QStringLiteral("other"));
    credentials::clear_secret(other);
}

TEST(Credentials, UnknownKeyHasNoSecret) {
    REQUIRE_STORE();
    EXPECT_FALSE(credentials::lookup_secret(fresh_key()).has_value());
}

TEST(Credentials, EmptyKeyIsRefused) {
    EXPECT_FALSE(credentials::store_secret(QString(), QStringLiteral("x")));
    EXPECT_FALSE(credentials::lookup_secret(QString()).has_value());
    // Unlike clearing an unknown key, which succeeds.
    EXPECT_FALSE(credentials::clear_secret(QString()));
}

// Without a session bus the store functions fail and nothing blocks. Run in a
// child process, so the bus connection of this process is not involved.
TEST(CredentialsDeathTest, NoStoreMeansFailure) {
    // Set before EXPECT_EXIT: in this style the child starts the test binary anew instead of going
    // on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The environment changes stay in the child. Its exit code carries the three results: 0 only
    // if all calls failed, 1 if any succeeded.
    EXPECT_EXIT(
        {
            setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvory-no-bus", 1);
            unsetenv("DISPLAY");
            const QString key = QStringLiteral("kelvory test no bus");
            const bool stored = credentials::store_secret(key, QStringLiteral("pw"));
            const bool found = credentials::lookup_secret(key).has_value();
            const bool cleared = credentials::clear_secret(key);
            std::exit(!stored && !found && !cleared ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
