#pragma once

#include <QString>

namespace Module1 {
// The credential store entry that holds the user's MySQL default password.
inline const QString mysql_password_key = QStringLiteral("Kelvory MySQL default password");
}  // namespace Module1
