#pragma once

// A project made from the seed template in a fresh folder that is both the application folder
// (with the staged dictionary database and schemas beside it) and the project folder.

#include <QSize>
#include <QString>
#include <QVariant>

#include "platform/testsupport/tempdir.h"

namespace forestrytest {

// The staged application folder the build prepared (ends with '/').
QString appDir();

// What the folder holds beside the project database.
struct Layout {
    enum class Dictionary {
        Staged,  // a copy of the staged forestry_dictionary.db
        Seed,    // a copy of the seed template
        None,
    };
    Dictionary dictionary = Dictionary::Staged;
    // A folder of the staged application linked into the project folder (empty: none).
    QString appLink = QStringLiteral("Схемы");
    // The log exists, empty, as the host's start-up made it: it is only ever appended to.
    bool log = true;
};

class Project {
  public:
    // rows: statements run on the project database once it is in place (empty: none).
    explicit Project(const QString& rows = QString(), const Layout& layout = Layout());
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

    // Whether the databases were copied into the folder.
    bool ready() const { return ready_; }

    QString path() const { return dir.path(); }
    QString dbFile() const { return dir.file(QStringLiteral("forestry.db")); }
    QString dictionaryFile() const { return dir.file(QStringLiteral("forestry_dictionary.db")); }

    // Runs statements on the project database, or on another database file.
    void exec(const QString& sql, const QString& file = QString()) const;
    QVariant scalar(const QString& sql) const;
    // The number of rows of a table (or of "Table Where ...").
    int count(const QString& table) const;
    QString log() const;

    // Writes the settings file with the saved rectangle of one window (left and top 0).
    void writeSettings(const QString& form, int right, int bottom, int winScale = 100) const;
    // The size of a window's rectangle as the settings file holds it.
    QSize storedWindowSize(const QString& form) const;

    testsupport::TempDir dir;

  private:
    bool ready_ = false;
};

}  // namespace forestrytest
