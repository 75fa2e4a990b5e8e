// The credential store on the Secret Service (libsecret), with a schema of
// our own: one attribute, "key", names the entry.

// glib's headers use identifiers that Qt defines as macros: they come first.
#include <libsecret/secret.h>

#include "platform/credentials/credentials.h"

#include <QByteArray>

namespace credentials {

namespace {

const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.kelvory.Secret",
        SECRET_SCHEMA_NONE,
        {
            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &s;
}

// Frees a GError on every path; the error text is never shown or logged, as
// it may name the entry.
struct ErrorGuard {
    GError* error = nullptr;
    ~ErrorGuard() {
        if (error) g_error_free(error);
    }
};

}  // namespace

bool store_secret(const QString& key, const QString& secret) {
    if (key.isEmpty()) return false;
    const QByteArray k = key.toUtf8();
    QByteArray s = secret.toUtf8();
    const QByteArray label = QByteArrayLiteral("Kelvory: ") + k;
    ErrorGuard guard;
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT,
                                                   label.constData(), s.constData(), nullptr,
                                                   &guard.error, "key", k.constData(), nullptr);
    s.fill('\0');
    return ok && !guard.error;
}

std::optional<QString> lookup_secret(const QString& key) {
    if (key.isEmpty()) return std::nullopt;
    const QByteArray k = key.toUtf8();
    ErrorGuard guard;
    gchar* found = secret_password_lookup_sync(schema(), nullptr, &guard.error, "key",
                                               k.constData(), nullptr);
    if (guard.error || !found) {
        if (found) secret_password_free(found);
        return std::nullopt;
    }
    QString out = QString::fromUtf8(found);
    secret_password_free(found);
    return out;
}

bool clear_secret(const QString& key) {
    if (key.isEmpty()) return false;
    const QByteArray k = key.toUtf8();
    ErrorGuard guard;
    // FALSE without an error means there was nothing to remove.
    secret_password_clear_sync(schema(), nullptr, &guard.error, "key", k.constData(), nullptr);
    return !guard.error;
}

}  // namespace credentials
