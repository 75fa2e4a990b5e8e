#pragma once

// Whether the session offers a credential store (Secret Service) the tests
// can write to; the tests that need one skip without it.

#include <QString>

#include "platform/credentials/credentials.h"

namespace testsupport {

// Stores and clears a throwaway entry under the probe name (one per test
// program, so programs running at once do not meet) the first time it is
// asked, and gives that answer for the rest of the program's run.
inline bool secret_store_available(const QString& probe)
{
    static const bool ok = [&probe] {
        const bool stored = credentials::store_secret(probe, QStringLiteral("x"));
        credentials::clear_secret(probe);
        return stored;
    }();
    return ok;
}

}  // namespace testsupport
