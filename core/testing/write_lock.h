#pragma once

// Another program writing to the project: it holds the database's write lock, so that every
// write of a dialog fails as the engine reports a busy database, until the lock is released.

#include <QString>

#include "platform/base/error.h"
#include "platform/db/connection.h"

namespace forestrytest {

class WriteLock {
  public:
    explicit WriteLock(const QString& databaseFile) {
        con_.open(databaseFile);
        con_.execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    void release() {
        if (con_.isOpen()) {
            con_.execute(QStringLiteral("ROLLBACK"));
            con_.close();
        }
    }

    // A connection that gives up waiting for the lock at once (a test need not wait seconds).
    static void dontWait(db::Connection& con) {
        con.execute(QStringLiteral("PRAGMA busy_timeout = 20"));
    }

  private:
    db::Connection con_;
};

// Another workplace of the project stores an edit (one statement) and gives up at once when the
// project is locked: empty when it was stored, else the reason it was refused.
inline QString storeFromAnotherWorkplace(const QString& databaseFile, const QString& statement) {
    try {
        db::Connection other;
        other.open(databaseFile);
        WriteLock::dontWait(other);
        other.execute(statement);
        return QString();
    } catch (const base::Error& e) {
        return e.message();
    }
}

}  // namespace forestrytest
