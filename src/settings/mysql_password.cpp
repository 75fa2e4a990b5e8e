/*
 * Keeps the MySQL password in the credential store and remembers, in two flags shared by the whole
 * program, whether the last store failed and whether the operator was told.
 */
#include "settings/mysql_password.h"

#include "platform/credentials/credentials.h"
#include "shared/secret_keys.h"

namespace settings {

namespace {
bool memory_only = false;
bool warned = false;
}  // namespace

bool store_mysql_password(const QString& password)
{
    const bool ok = password.isEmpty()
                        ? credentials::clear_secret(Module1::mysql_password_key)
                        : credentials::store_secret(Module1::mysql_password_key, password);
    // Nothing is lost when there was no password to keep.
    memory_only = !ok && !password.isEmpty();
    return ok || password.isEmpty();
}

bool password_in_memory_only() { return memory_only; }

bool take_password_warning()
{
    if (!memory_only || warned)
        return false;
    // A later successful store does not reset this, so a second failure in the same run gives no
    // new warning.
    warned = true;
    return true;
}

QString stored_mysql_password(const QString& current)
{
    // The store is not asked here, as it could still hold an older password.
    if (memory_only)
        return current;
    return credentials::lookup_secret(Module1::mysql_password_key).value_or(QString());
}

void reset_password_state()
{
    memory_only = false;
    warned = false;
}

}  // namespace settings
