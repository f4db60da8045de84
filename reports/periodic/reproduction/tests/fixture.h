#pragma once

// A project made from the template database, in a folder that is both the application folder
// (with the staged schemas and dictionary database beside it) and the project folder.

#include <QDir>
#include <QFile>
#include <QString>

#include "platform/db/connection.h"
#include "platform/testsupport/tempdir.h"

namespace reprotest {

inline const QString kAppDir = QStringLiteral(FORESTRY_APP_DIR);

class Project {
  public:
    explicit Project(const char* rows = "") {
        QFile::copy(QStringLiteral(FORESTRY_SEED_TEMPLATE), dbFile());
        QFile(dbFile()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::copy(kAppDir + "forestry_dictionary.db", dir.file("forestry_dictionary.db"));
        QFile(dir.file("forestry_dictionary.db"))
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::link(kAppDir + "Схемы", dir.file("Схемы"));
        // The log is only ever appended to: it exists, as the host's start-up made it.
        testsupport::writeAll(dir.file("log_forestry.txt"), "");
        if (rows[0] != '\0') {
            exec(QString::fromUtf8(rows));
        }
    }

    QString path() const { return dir.path(); }
    QString dbFile() const { return dir.file("forestry.db"); }

    void exec(const QString& sql, const QString& file = QString()) const {
        db::Connection c;
        c.open(file.isEmpty() ? dbFile() : file);
        c.execute(sql);
    }
    QVariant scalar(const QString& sql) const {
        db::Connection c;
        c.open(dbFile());
        return c.scalar(sql);
    }
    QString log() const {
        return QString::fromUtf8(testsupport::readAll(dir.file("log_forestry.txt")));
    }

    testsupport::TempDir dir;
};

}  // namespace reprotest
