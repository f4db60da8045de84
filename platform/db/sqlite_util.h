#pragma once

// Internal to platform/db: small helpers over the SQLite C API.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstddef>

#include "platform/base/error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// Text whose stored bytes a QString cannot give back unchanged (not valid UTF-8, or led by a
// byte-order mark, which decoding drops), held as those bytes: the row store hands it out so
// that an update can match the row by what is stored, and it binds as TEXT of these bytes.
struct StoredText {
    QByteArray bytes;
    bool operator==(const StoredText& other) const { return bytes == other.bytes; }
};
inline bool isStoredText(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<StoredText>();
}

// The bytes are UTF-8 that QString::fromUtf8(...).toUtf8() gives back byte for byte.
bool isExactUtf8(const char* data, size_t length);
// A stored TEXT value exactly: a QString when it round-trips, else StoredText.
QVariant exactText(const char* data, size_t length);
// The cell of a stepped statement as a stored value: qlonglong, double, QString, QByteArray,
// or an invalid QVariant for NULL.
QVariant columnValue(sqlite3_stmt* stmt, int col);

// The cell of a stepped statement exactly as stored: columnValue(), but text that a QString
// cannot hold byte for byte is StoredText.
QVariant exactValue(sqlite3_stmt* stmt, int col);

// Binds a value by the rules of db::Param (StoredText as TEXT of its bytes). Lengths are bound
// as 64-bit, so a value beyond SQLite's length limit is refused as too big ("SQLITE_TOOBIG")
// instead of being cut to what a 32-bit length wraps to. A failure is base::Error.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value);

// Writes the UTF-8 of text at out, which has room for three bytes per UTF-16 unit, and
// returns the end of what it wrote; nullptr where the text holds a lone surrogate, which is
// left to Qt's encoder and its replacement character.
char* encodeUtf8(char* out, QStringView text) noexcept;

// Room, on the stack of a run, for the UTF-8 of the texts it binds: SQLite then takes them
// without a copy of its own (SQLITE_STATIC). The bindings must be cleared before the arena
// goes or is cleared.
class TextArena {
  public:
    // The UTF-8 of text, or nullptr where the arena has no room left for it.
    const char* put(QStringView text, size_t& length);
    bool empty() const { return used_ == 0; }
    void clear() { used_ = 0; }

  private:
    static constexpr size_t kSize = 4096;
    char bytes_[kSize];
    size_t used_ = 0;
};
// bindValue() with the texts in the arena where they fit.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value, TextArena& arena);

// The error for the connection's last failure (or for the result code rc, when given), in the
// system's own words naming the database file (the connection's, else fileName): the common
// failures a user can act on (busy or locked by another program, read-only file, full disk, a
// value too large, not a database or damaged, cannot open, read or write failure, a refusing
// constraint), and every other code in words of their own too; only a trigger's refusal keeps
// its text, which the database's author wrote. The detail is always SQLite's own text with its
// result code, for the log.
base::Error sqliteError(sqlite3* db, int rc = 0, const QString& fileName = QString());

// The system's words for an SQLite result code (primary or extended) on `file` (empty: none is
// named); sqliteText is SQLite's own text, which tells some failures of the general code apart.
// Empty text only for a trigger's refusal, whose own text is shown.
QString userText(int rc, const QString& file = QString(), const QString& sqliteText = QString());

// True when the database file's header says WAL mode (its two format version bytes are 2); a
// file that cannot be read is not.
bool inWalMode(const QString& file);

// The stored form of a date-time: "yyyy-MM-dd hh:mm:ss", with ".zzz" when it has milliseconds.
QString storedDateTime(const QDateTime& when);

}  // namespace db::detail
