#pragma once

// The platform's credential store (Secret Service through libsecret): secrets
// are kept there, never in a settings file, a log or a message.

#include <QString>
#include <optional>

namespace credentials {

// Stores (or replaces) the secret under key; false when the store is not
// available or refused it.
bool store_secret(const QString& key, const QString& secret);
// The secret under key; nullopt when there is none or the store is not
// available.
std::optional<QString> lookup_secret(const QString& key);
// Removes the secret under key; true when none is left.
bool clear_secret(const QString& key);

}  // namespace credentials
