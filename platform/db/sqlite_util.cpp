/*
 * Moves values between QVariant and SQLite statements, and turns SQLite failures into errors a
 * user can read. Binding goes through bindValue. The arena overload handles the common string,
 * integer and double cases itself: it puts text into a TextArena through encodeUtf8 and binds it
 * without a copy. It hands every other case to the general overload, which has SQLite copy what it
 * binds. Reading goes through columnValue, while exactValue and exactText use isExactUtf8 to keep
 * text that would not survive decoding as StoredText bytes. Failed binds throw through check and
 * sqliteError, which picks the code and SQLite's text and lets userText choose the shown words,
 * naming the database file.
 */
#include "platform/db/sqlite_util.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <cstdint>
#include <cstring>

#include "platform/base/datetime.h"
#include "platform/base/error.h"

namespace db::detail {

// Milliseconds are written only when nonzero: a time of 12:30:05.250 ends in "12:30:05.250", while
// 12:30:05.000 ends in "12:30:05".
QString storedDateTime(const QDateTime& when) {
    const QTime t = when.time();
    return when.toString(t.msec() != 0 ? QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")
                                       : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

namespace {

// Passes rc on, so the error describes this bind's own failure rather than whatever the
// connection's handle last recorded.
void check(sqlite3_stmt* stmt, int rc) {
    if (rc != SQLITE_OK) {
        throw sqliteError(sqlite3_db_handle(stmt), rc);
    }
}

// SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the caller's QByteArray may be
// a temporary.
int bindTextBytes(sqlite3_stmt* stmt, int index, const QByteArray& utf8) {
    return sqlite3_bind_text64(stmt, index, utf8.constData(),
                               static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

int bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    // The texts of a row, short as a rule, are encoded on the stack (SQLite copies what is
    // bound) rather than into a QByteArray made and freed for every value of every post.
    constexpr qsizetype kOnStack = 256;
    // A UTF-16 unit takes at most three UTF-8 bytes, so up to 256 units fit the 768-byte buffer; a
    // 257-unit text goes through toUtf8 instead.
    if (text.size() > kOnStack) {
        return bindTextBytes(stmt, index, text.toUtf8());
    }
    char buffer[3 * kOnStack];
    // A UTF-8 encoder costs next to nothing to make, so each call makes its own: one kept per
    // thread (thread_local) in this library, which the host loads with dlopen, made the
    // sanitizer build's leak check fail at the host's exit.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // The buffer dies when this function returns, which is why the bind below uses
    // SQLITE_TRANSIENT.
    const char* end = encoder.appendToBuffer(buffer, text);
    return sqlite3_bind_text64(stmt, index, buffer, static_cast<sqlite3_uint64>(end - buffer),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

// A UTF-8 continuation byte has the bit pattern 10xxxxxx.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// Works in runs: inner loops take one-byte and two-byte characters for as long as they last, then
// each outer pass writes one three-byte character or one surrogate pair.
char* encodeUtf8(char* out, QStringView text) noexcept {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    auto* o = reinterpret_cast<unsigned char*>(out);
    while (p < end) {
        char32_t c = *p;
        // Runs of one kind, the usual texts being Latin or Cyrillic words and digits.
        while (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
            if (++p == end) {
                return reinterpret_cast<char*>(o);
            }
            c = *p;
        }
        // Two-byte form for U+0080..U+07FF: é (U+00E9) becomes 0xC0|3 = C3 and then 0x80|0x29 =
        // A9.
        while (c >= 0x80 && c < 0x800) {
            o[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
            o[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            o += 2;
            if (++p == end) {
                return reinterpret_cast<char*>(o);
            }
            c = *p;
        }
        // On leaving the two-byte loop, c is either below 0x80 or at least 0x800; p still points
        // at c, so the outer loop reads it again.
        if (c < 0x800) {
            continue;  // ASCII again
        }
        ++p;
        // Units outside the surrogate range are characters of the basic plane and take three
        // bytes.
        if (c < 0xD800 || c > 0xDFFF) {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            // A high surrogate followed by a low one combines into one code point: D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as F0 9F 98 80.
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
            *o++ = static_cast<unsigned char>(0xF0 | (u >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            // A lone low surrogate, or a high one without a low one after it, ends the encoding
            // with nullptr; the bytes already written are not counted anywhere.
            return nullptr;
        }
    }
    return reinterpret_cast<char*>(o);
}

// Reserves the worst case of three bytes per UTF-16 unit before encoding, so nothing is written
// unless it surely fits. For example, with 4000 of 4096 bytes used, a 40-unit text needs room for
// 120 bytes and is refused, and used_ stays unchanged. Only the bytes actually written are counted
// as used.
const char* TextArena::put(QStringView text, size_t& length) {
    const auto most = static_cast<size_t>(text.size()) * 3;
    if (most > kSize - used_) {
        return nullptr;
    }
    char* start = bytes_ + used_;
    const char* end = encodeUtf8(start, text);
    // Qt's encoder starts again at start, writing over what encodeUtf8 wrote. It replaces each
    // lone surrogate with U+FFFD, whose three bytes still fit the three reserved per unit.
    if (end == nullptr) {
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        end = encoder.appendToBuffer(start, text);
    }
    length = static_cast<size_t>(end - start);
    used_ += length;
    return start;
}

// Any case it does not finish itself, including every type not listed, ends in the general
// overload at the bottom.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value, TextArena& arena) {
    // The types a row's values mostly have, read without QVariant's conversions.
    switch (value.typeId()) {
        case QMetaType::QString: {
            const QString& text = *static_cast<const QString*>(value.constData());
            size_t length = 0;
            // A null QString, or a text the arena has no room for, breaks out to the general
            // overload, which has SQLite copy the text.
            if (const char* utf8 = text.isNull() ? nullptr : arena.put(text, length)) {
                check(stmt,
                      sqlite3_bind_text64(stmt, index, utf8, length, SQLITE_STATIC, SQLITE_UTF8));
                return;
            }
            break;
        }
        case QMetaType::LongLong:
            check(stmt, sqlite3_bind_int64(stmt, index,
                                           *static_cast<const qlonglong*>(value.constData())));
            return;
        // An int widens to a 64-bit integer bind, just as a qlonglong does.
        case QMetaType::Int:
            check(stmt,
                  sqlite3_bind_int64(stmt, index, *static_cast<const int*>(value.constData())));
            return;
        case QMetaType::Double:
            check(stmt,
                  sqlite3_bind_double(stmt, index, *static_cast<const double*>(value.constData())));
            return;
        default:
            break;
    }
    bindValue(stmt, index, value);
}

// Integer types bind as 64-bit integers, floating types as reals, and byte arrays as copied blobs.
// Dates, times and other values bind as UTF-8 text through bindText.
void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value) {
    // A null value binds as SQL NULL, whatever its type.
    if (value.isNull()) {
        check(stmt, sqlite3_bind_null(stmt, index));
        return;
    }
    switch (value.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            check(stmt, sqlite3_bind_int64(stmt, index, value.toLongLong()));
            return;
        // A value above the qint64 maximum cannot be an SQLite integer and is bound as a REAL:
        // 18446744073709551615 becomes 1.8446744073709552e19.
        case QMetaType::ULongLong: {
            const qulonglong u = value.toULongLong();
            if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max())) {
                check(stmt, sqlite3_bind_double(stmt, index, static_cast<double>(u)));
            } else {
                check(stmt, sqlite3_bind_int64(stmt, index, static_cast<qint64>(u)));
            }
            return;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            check(stmt, sqlite3_bind_double(stmt, index, value.toDouble()));
            return;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            check(stmt,
                  sqlite3_bind_blob64(stmt, index, bytes.constData(),
                                      static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT));
            return;
        }
        case QMetaType::QDate:
            check(stmt, bindText(stmt, index, base::storedDate(value.toDate())));
            return;
        case QMetaType::QDateTime:
            check(stmt, bindText(stmt, index, storedDateTime(value.toDateTime())));
            return;
        // Times are stored to the second, so milliseconds are dropped here.
        case QMetaType::QTime:
            check(stmt, bindText(stmt, index, value.toTime().toString(QStringLiteral("hh:mm:ss"))));
            return;
        default:
            // StoredText binds its bytes as they are, so text that was read back as StoredText is
            // written back unchanged.
            if (isStoredText(value)) {
                check(stmt, bindTextBytes(stmt, index, value.value<StoredText>().bytes));
                return;
            }
            // Any other type goes by QVariant's own conversion to string.
            check(stmt, bindText(stmt, index, value.toString()));
            return;
    }
}

// Fast paths skip ASCII eight bytes at a time and runs of two-byte characters. Only the remaining
// bytes get the strict per-character check below.
bool isExactUtf8(const char* data, size_t length) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const unsigned char* end = p + length;
    // QString::fromUtf8 drops a leading byte-order mark.
    if (length >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        return false;
    }
    while (p < end) {
        // Plain ASCII, the most of most texts, eight bytes at a time.
        if (end - p >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // The mask tests the top bit of each of the eight bytes; a result of zero means all
            // eight are ASCII.
            if ((word & 0x8080808080808080ull) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // Two-byte letters (Cyrillic, the most of the rest), a run of them at a time.
        if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            p += 2;
            while (end - p >= 2 && p[0] >= 0xC2 && p[0] <= 0xDF && (p[1] & 0xC0) == 0x80) {
                p += 2;
            }
            continue;
        }
        // Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF (the forms
        // the decoder replaces).
        size_t more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // A C2..DF lead reaches this point only when its continuation byte is missing or wrong,
        // which the check below rejects.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            // Second-byte ranges: E0 needs A0..BF (no overlong form), and ED needs 80..9F, which
            // keeps out U+D800..DFFF (so ED A0 80 is refused). F0 needs 90..BF, and F4 needs
            // 80..8F, which allows nothing above U+10FFFF.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A lead byte without room for its continuations after it, such as E2 as the last byte,
        // fails here.
        if (static_cast<size_t>(end - p) <= more || p[1] < low || p[1] > high) {
            return false;
        }
        for (size_t k = 2; k <= more; ++k) {
            if (!isContinuation(p[k])) {
                return false;
            }
        }
        p += more + 1;
    }
    return true;
}

// Only text that decodes and re-encodes byte for byte becomes a QString, so writing it back later
// changes nothing; all other text keeps its raw bytes.
QVariant exactText(const char* data, size_t length) {
    if (isExactUtf8(data, length)) {
        return QVariant(QString::fromUtf8(data, static_cast<qsizetype>(length)));
    }
    return QVariant::fromValue(StoredText{QByteArray(data, static_cast<qsizetype>(length))});
}

// Maps each storage class to one QVariant type; NULL, and any other class, gives an invalid
// QVariant.
QVariant columnValue(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, col)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, col));
        case SQLITE_TEXT: {
            // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count is that
            // of the UTF-8 form just fetched.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, col)));
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, col));
            return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, col)));
        }
        default:
            return QVariant();
    }
}

// Only TEXT cells differ from columnValue; every other storage class is read the same way.
QVariant exactValue(sqlite3_stmt* stmt, int col) {
    if (sqlite3_column_type(stmt, col) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        return exactText(text, static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
    }
    return columnValue(stmt, col);
}

// The first 16 bytes of an SQLite database file are "SQLite format 3\0", and bytes 18 and 19 are
// its write and read format versions, both 2 in WAL mode. A file shorter than 20 bytes, or one
// that is not an SQLite database, gives false.
bool inWalMode(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray head = f.read(20);
    return head.size() == 20 && head.startsWith(QByteArray("SQLite format 3\0", 16)) &&
           head[18] == 2 && head[19] == 2;
}

QString userText(int rc, const QString& file, const QString& sqliteText) {
    // Every text names the file where it is known: a user may have several databases open (the
    // project, the dictionary, the template).
    const bool named = !file.isEmpty();
    // Without a file, the placeholder is cut out together with its quotes and leading space, so a
    // sentence that ends in ' "%1".' ends at the period instead. With a file, arg replaces every
    // %1, as in the WAL text, which names the file twice.
    const auto withFile = [&](const QString& text) {
        return named ? text.arg(file) : QString(text).remove(QStringLiteral(" \"%1\""));
    };
    // A database in WAL mode is read through its index beside it, which a user who may not write
    // the folder cannot make: SQLite tells it as a file it cannot open, or as a read-only one.
    const bool cannotRead = (rc & 0xFF) == SQLITE_CANTOPEN || rc == SQLITE_READONLY_DIRECTORY ||
                            rc == SQLITE_READONLY_CANTINIT || rc == SQLITE_READONLY_CANTLOCK ||
                            rc == SQLITE_READONLY_RECOVERY;
    // Checked before the switch, so this cause wins over the plain cannot-open and read-only
    // texts. It applies only when the header says WAL and the -shm file is absent.
    if (named && cannotRead && inWalMode(file) &&
        !QFileInfo::exists(file + QStringLiteral("-shm"))) {
        return withFile(QStringLiteral(
            "Не удается открыть файл базы данных \"%1\": база данных ведет журнал WAL, рядом с "
            "ней нет файла \"%1-shm\", и создать его в этой папке нельзя."));
    }
    // Masking with 0xFF reduces an extended code to its primary one, such as SQLITE_IOERR_READ to
    // SQLITE_IOERR, so each family shares one text.
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PROTOCOL:
            if (named) {
                return withFile(QStringLiteral(
                    "База данных занята или заблокирована другой программой. Закройте "
                    "программу, которая работает с файлом \"%1\", и повторите действие."));
            }
            return QStringLiteral(
                "База данных занята или заблокирована другой программой. Закройте программу, "
                "которая работает с файлом проекта, и повторите действие.");
        case SQLITE_READONLY:
            if (named) {
                return withFile(
                    QStringLiteral("Файл \"%1\" доступен только для чтения: изменения "
                                   "не могут быть сохранены."));
            }
            return QStringLiteral(
                "Файл проекта доступен только для чтения: изменения не могут быть сохранены.");
        case SQLITE_FULL:
            if (named) {
                return withFile(QStringLiteral(
                    "Недостаточно места на диске: изменения в файле \"%1\" не сохранены."));
            }
            return QStringLiteral("Недостаточно места на диске: изменения не сохранены.");
        case SQLITE_TOOBIG:
            if (named) {
                return withFile(QStringLiteral(
                    "Файл или значение слишком велики для сохранения в базе данных \"%1\"."));
            }
            return QStringLiteral("Файл или значение слишком велики для сохранения в базе данных.");
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            if (named) {
                return withFile(
                    QStringLiteral("Файл \"%1\" не является базой данных или поврежден."));
            }
            return QStringLiteral("Файл не является базой данных или поврежден.");
        case SQLITE_CANTOPEN:
            if (named) {
                return withFile(QStringLiteral("Не удается открыть файл базы данных \"%1\"."));
            }
            return QStringLiteral("Не удается открыть файл базы данных.");
        case SQLITE_IOERR:
            if (named) {
                return withFile(
                    QStringLiteral("Ошибка чтения или записи файла базы данных \"%1\"."));
            }
            return QStringLiteral("Ошибка чтения или записи файла базы данных.");
        case SQLITE_NOMEM:
            // No file is named for a lack of memory.
            return QStringLiteral("Недостаточно памяти.");
        case SQLITE_PERM:
            return withFile(QStringLiteral("Нет прав доступа к файлу базы данных \"%1\"."));
        case SQLITE_NOLFS:
            return withFile(
                QStringLiteral("Файл \"%1\" слишком велик для файловой системы этого диска."));
        case SQLITE_INTERRUPT:
            // The run limit or a Cancel stopped a statement; SQLite undid what it began.
            return withFile(QStringLiteral(
                "Запрос к базе данных \"%1\" выполнялся слишком долго или был отменен и "
                "остановлен: возможно, в файле есть представление или триггер, запрос которого "
                "не кончается. Изменения не сохранены."));
        case SQLITE_ABORT:
            return withFile(
                QStringLiteral("Действие с базой данных \"%1\" прервано: изменения не сохранены."));
        case SQLITE_SCHEMA:
            return withFile(QStringLiteral(
                "Другая программа изменила устройство базы данных \"%1\" во время действия. "
                "Повторите действие."));
        case SQLITE_CONSTRAINT:
            // Constraint failures are told apart by the full extended code, not the masked one.
            switch (rc) {
                case SQLITE_CONSTRAINT_TRIGGER:
                    // A trigger's refusal (RAISE) says what the database's author wrote.
                    return QString();
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                    return withFile(QStringLiteral(
                        "Изменение не сохранено в базе данных \"%1\": в таблице уже есть строка "
                        "с теми же значениями."));
                case SQLITE_CONSTRAINT_NOTNULL:
                    return withFile(QStringLiteral(
                        "Изменение не сохранено в базе данных \"%1\": не заполнено обязательное "
                        "значение."));
                case SQLITE_CONSTRAINT_FOREIGNKEY:
                    return withFile(QStringLiteral(
                        "Изменение не сохранено в базе данных \"%1\": оно нарушает связь между "
                        "строками таблиц."));
                default:
                    return withFile(QStringLiteral(
                        "Изменение не сохранено в базе данных \"%1\": значение не отвечает "
                        "условию таблицы."));
            }
        case SQLITE_MISMATCH:
            return withFile(QStringLiteral(
                "Изменение не сохранено в базе данных \"%1\": значение не подходит к столбцу по "
                "типу."));
        default:
            break;
    }
    // What is left is the program's own business with the file (a table or column the file
    // lacks, a statement the engine refuses): SQLite's text names internal tables and columns,
    // and goes to the log only.
    if (sqliteText.startsWith(QLatin1String("no such table")) ||
        sqliteText.startsWith(QLatin1String("no such column")) ||
        sqliteText.contains(QLatin1String("has no column named"))) {
        return withFile(QStringLiteral(
            "Устройство базы данных \"%1\" не такое, какое ожидает программа: в файле нет "
            "нужной таблицы или столбца (файл другой версии или изменен другой программой)."));
    }
    // Any remaining failure shows its raw result code, which also appears in the logged detail.
    return withFile(QStringLiteral("Не удалось выполнить действие с базой данных \"%1\" (ошибка ") +
                    QString::number(rc) + QStringLiteral(")."));
}

base::Error sqliteError(sqlite3* db, int rc, const QString& fileName) {
    // SQLite leaves a null handle only when it could not allocate one, so a null handle is
    // reported as a lack of memory.
    if (db == nullptr) {
        return base::Error(userText(SQLITE_NOMEM), QStringLiteral("SQLite: out of memory"));
    }
    // An explicit rc wins; otherwise the connection's extended code is used, so the more specific
    // text can be chosen.
    const int code = rc != 0 ? rc : sqlite3_extended_errcode(db);
    QString own = QString::fromUtf8(sqlite3_errmsg(db));
    // Primary codes are compared, so an rc whose family matches the handle's last failure keeps
    // the handle's more detailed message.
    if (rc != 0 && (sqlite3_errcode(db) & 0xFF) != (rc & 0xFF)) {
        own = QString::fromUtf8(sqlite3_errstr(rc));  // the handle holds an older failure
    }
    const QString detail = QStringLiteral("SQLite (%1): %2").arg(code).arg(own);
    // The file the failure is about: the one the connection holds, else the one it was asked
    // to open.
    const char* held = sqlite3_db_filename(db, "main");
    // sqlite3_db_filename gives an empty name for an in-memory or temporary database; in that case
    // fileName is used.
    const QString file = held != nullptr && *held != '\0' ? QString::fromUtf8(held) : fileName;
    const QString shown = userText(code, file, own);
    // userText is empty only for a trigger's refusal, and then SQLite's own text, which carries
    // the trigger's message, is shown.
    return base::Error(shown.isEmpty() ? own : shown, detail);
}

}  // namespace db::detail
