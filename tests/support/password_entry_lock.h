#pragma once

// The tests that write the MySQL password entry of the credential store run
// in several test programs at once; this lock makes them take turns.

#include <QDir>
#include <QLockFile>

class PasswordEntryLock {
public:
    PasswordEntryLock() : lock_(QDir::tempPath() + "/kelvory-test-mysql-password.lock")
    {
        lock_.setStaleLockTime(0);
        lock_.lock();
    }

private:
    QLockFile lock_;
};
