#pragma once

// The MySQL default password in the platform's credential store. It never
// goes into "defaults.txt": when no store is available it is kept for this
// run of the program only.

#include <QString>

namespace settings {

// The message shown once a run when the password could not be stored.
inline const QString password_not_stored_message = QStringLiteral(
    "The system password store is not available. The MySQL password is kept only until "
    "Kelvory quits and is not saved.");

// Puts the password into the credential store (an empty password removes
// the entry). False when the store is not available: the password is then
// held in memory only, and password_in_memory_only() is true until a later
// store succeeds.
bool store_mysql_password(const QString& password);

// True while the password of this run could not be stored.
bool password_in_memory_only();

// True the first time it is called after a failed store, false afterwards:
// the operator is told once a run.
bool take_password_warning();

// The password to use when "defaults.txt" holds none: the stored one, or the
// one held in memory while the store is not available (current), or empty.
QString stored_mysql_password(const QString& current);

// Forgets the state above (for tests).
void reset_password_state();

}  // namespace settings
