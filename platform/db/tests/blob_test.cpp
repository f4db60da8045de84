#include "platform/db/blob.h"

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/statement.h"
#include "platform/db/tests/fixture.h"

namespace {

const char* kSchema = R"(
CREATE TABLE Documents (ID INTEGER PRIMARY KEY, File_Obj BLOB);
INSERT INTO Documents VALUES (1, X'000102FF'), (2, NULL), (3, 'план'), (4, 42), (5, X'');
INSERT INTO Documents VALUES (6, randomblob(300000));
)";

// Every kind of cell reads as its bytes, piece by piece as well as whole.
TEST(BlobReader, ReadsEveryKindOfCellPieceByPiece) {
    testsupport::TempDir dir;
    db::Connection con;
    con.open(dbtest::makeDatabase(dir, kSchema));
    const struct {
        qint64 id;
        bool null;
        QByteArray bytes;
    } cases[] = {
        {1, false, QByteArray("\x00\x01\x02\xff", 4)},
        {2, true, QByteArray()},
        {3, false, QByteArray("план")},
        {4, false, QByteArray("42")},
        {5, false, QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        db::BlobReader whole(con, "Documents", "File_Obj", c.id);
        EXPECT_FALSE(whole.isMissing());
        EXPECT_EQ(whole.isNull(), c.null);
        EXPECT_EQ(whole.size(), c.bytes.size());
        EXPECT_EQ(whole.readAll(), c.bytes);
        db::BlobReader pieces(con, "Documents", "File_Obj", c.id);
        QByteArray read;
        char piece[3];
        for (qint64 n = pieces.read(piece, 3); n > 0; n = pieces.read(piece, 3)) {
            read.append(piece, n);
        }
        EXPECT_EQ(read, c.bytes);
    }
    db::BlobReader large(con, "Documents", "File_Obj", 6);
    QByteArray read;
    QByteArray piece(65536, Qt::Uninitialized);
    for (qint64 n = large.read(piece.data(), piece.size()); n > 0;
         n = large.read(piece.data(), piece.size())) {
        read.append(piece.constData(), n);
    }
    EXPECT_EQ(read.size(), 300000);
    EXPECT_EQ(read, db::BlobReader(con, "Documents", "File_Obj", 6).readAll());

    db::BlobReader missing(con, "Documents", "File_Obj", 99);
    EXPECT_TRUE(missing.isMissing());
    EXPECT_TRUE(missing.isNull());
    EXPECT_THROW(db::BlobReader(con, "Documents", "No_Such_Column", 1), base::Error);
}

}  // namespace

namespace {

const char* kCopySchema = R"(
CREATE TABLE Documents (ID INTEGER PRIMARY KEY, Name TEXT, File_Obj BLOB, File_Sign BLOB,
                        Doc_CP TEXT);
CREATE TABLE Indexed (ID INTEGER PRIMARY KEY, File_Obj BLOB);
CREATE INDEX Indexed_Obj ON Indexed (File_Obj);
CREATE TABLE Shadowed (rowid INTEGER, File_Obj BLOB);
CREATE TABLE Keyless (ID INTEGER PRIMARY KEY, File_Obj BLOB) WITHOUT ROWID;
)";

// The bytes of a scan of size bytes, different in every row.
QByteArray scanBytes(qint64 size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = char((i * 31 + i / 997 + seed) & 0xFF);
    }
    return bytes;
}

// Rows copied through largeBlobLeftOut, LargeBlobs and copyBlob arrive byte for byte, a scan
// before other cells and after them. SQLite holds none of the scan where nothing but NULLs and
// blobs follow it, and twice its size at most where a text does (the row it builds), against
// three times (the row read, its bound copy and the new row). Where SQLite cannot write the
// cell piece by piece (an indexed column) it still arrives.
TEST(LargeBlobs, RowsArriveByteForByteWithoutTheCopyHoldingTheScan) {
    testsupport::TempDir dir;
    db::Connection from;
    from.open(dbtest::makeDatabase(dir, kCopySchema, "from.db"));
    db::Connection to;
    to.open(dbtest::makeDatabase(dir, kCopySchema, "to.db"));
    EXPECT_TRUE(db::blobsCopyByRowid(from, "Documents"));
    EXPECT_FALSE(db::blobsCopyByRowid(from, "Shadowed"));
    EXPECT_FALSE(db::blobsCopyByRowid(from, "Keyless"));

    const qint64 scan = 6 * 1024 * 1024;
    struct Case {
        const char* table;
        QVariant sign, cp;  // what follows the scan in the row
        qint64 size;
        qint64 held;  // what SQLite may hold beyond its page caches
    } cases[] = {
        {"Documents", QByteArray("\x30\x82", 2), QStringLiteral("770-001"), scan, 2 * scan},
        {"Documents", QByteArray("\x30\x82", 2), QVariant(), scan, 0},
        {"Documents", QVariant(), QVariant(), scan, 0},
        {"Documents", scanBytes(3, 9), QVariant(), 1, 0},
        {"Documents", QVariant(), QVariant(), 0, 0},  // nothing to copy apart
        {"Indexed", QVariant(), QVariant(), 300000, 2 * 300000},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        SCOPED_TRACE(id);
        const QString table = QString::fromLatin1(c.table);
        const bool documents = table == QLatin1String("Documents");
        const QByteArray bytes = scanBytes(c.size, id);
        {
            db::Statement put(from.handle(),
                              documents
                                  ? QStringLiteral("Insert Into Documents Values "
                                                   "(?1, 'скан', ?2, ?3, ?4)")
                                  : QStringLiteral("Insert Into %1 Values (?1, ?2)").arg(table));
            put.bindInt64(1, id);
            put.bindBlob(2, bytes);
            if (documents) {
                put.bind(3, c.sign);
                put.bind(4, c.cp);
            }
            put.run();
        }
        const QStringList columns =
            documents ? QStringList{"ID", "Name", "File_Obj", "File_Sign", "Doc_CP"}
                      : QStringList{"ID", "File_Obj"};
        QStringList items;
        for (const QString& name : columns) {
            items.append(db::largeBlobLeftOut(name, name.startsWith("File_") ? "BLOB" : "TEXT"));
        }
        const dbtest::SqlitePeak peak;
        db::Statement select(
            from.handle(),
            QStringLiteral("Select %1, rowid From %2 Where ID = ?1").arg(items.join(u','), table));
        select.bindInt64(1, id);
        ASSERT_TRUE(select.step());
        const auto n = static_cast<int>(columns.size());
        db::Statement insert(to.handle(), QStringLiteral("Insert Into %1 Values (%2)")
                                              .arg(table, QStringList(n, "?").join(u',')));
        db::LargeBlobs large;
        for (int i = 0; i < n; ++i) {
            large.bindCell(insert, i + 1, select, i, columns[i], columns[i]);
        }
        EXPECT_EQ(large.isEmpty(), c.size <= db::kLargeBlob);
        to.execute("Begin");
        insert.run();
        insert.reset();
        large.fill(from, table, select.int64(n), to, table, to.lastInsertRowId());
        to.execute("Commit");
        EXPECT_LT(peak.peak(), c.held + 3 * 1024 * 1024);
        EXPECT_TRUE(large.isEmpty());

        db::Statement back(to.handle(),
                           QStringLiteral("Select * From %1 Where ID = ?1").arg(table));
        back.bindInt64(1, id);
        ASSERT_TRUE(back.step());
        EXPECT_TRUE(back.value(documents ? 2 : 1).toByteArray() == bytes);
        if (documents) {
            EXPECT_EQ(back.value(1), QVariant(QStringLiteral("скан")));
            EXPECT_EQ(back.value(3), c.sign);
            EXPECT_EQ(back.value(4), c.cp);
        }
    }
}

// A cell whose room does not match the source (another program changed the row meanwhile) is
// refused, not filled in part.
TEST(LargeBlobs, ARoomOfAnotherSizeIsRefused) {
    testsupport::TempDir dir;
    db::Connection from;
    from.open(dbtest::makeDatabase(dir,
                                   "CREATE TABLE Documents (ID INTEGER PRIMARY KEY, File_Obj BLOB);"
                                   "INSERT INTO Documents VALUES (1, randomblob(100000));",
                                   "from.db"));
    db::Connection to;
    to.open(dbtest::makeDatabase(dir,
                                 "CREATE TABLE Documents (ID INTEGER PRIMARY KEY, File_Obj BLOB);"
                                 "INSERT INTO Documents VALUES (1, zeroblob(99999));",
                                 "to.db"));
    EXPECT_THROW(db::copyBlob(from, "Documents", "File_Obj", 1, to, "Documents", "File_Obj", 1),
                 base::Error);
    EXPECT_EQ(to.scalar("Select count(*) From Documents Where File_Obj = zeroblob(99999)"), 1);
}

// A cell found by a key that is not the row's identifier: the row another program's rebuild
// numbered anew is read, not the one its old identifier now names.
TEST(BlobReader, FindsTheCellByAKeyColumn) {
    testsupport::TempDir dir;
    db::Connection con;
    con.open(dbtest::makeDatabase(
        dir,
        "CREATE TABLE Documents (ID INT, File_Obj BLOB);"
        "INSERT INTO Documents VALUES (7, X'0707'), (3, X'0303'), (5, NULL), (9, X'09'),"
        " (9, X'0909');"
        "CREATE TABLE Keyless (ID INTEGER PRIMARY KEY, File_Obj BLOB) WITHOUT ROWID;"
        "INSERT INTO Keyless VALUES (3, X'0303');"));
    EXPECT_EQ(db::BlobReader(con, "Documents", "File_Obj", "ID", 3).readAll(),
              QByteArray("\x03\x03", 2));
    EXPECT_TRUE(db::BlobReader(con, "Documents", "File_Obj", "ID", 5).isNull());
    EXPECT_TRUE(db::BlobReader(con, "Documents", "File_Obj", "ID", 4).isMissing());
    EXPECT_THROW(db::BlobReader(con, "Documents", "File_Obj", "ID", 9), base::Error);
    EXPECT_EQ(db::BlobReader(con, "Keyless", "File_Obj", "ID", 3).readAll(),
              QByteArray("\x03\x03", 2));
    EXPECT_TRUE(db::BlobReader(con, "Keyless", "File_Obj", "ID", 4).isMissing());
}

}  // namespace
