#include "platform/db/blob.h"

#include <gtest/gtest.h>

#include "platform/base/error.h"
#include "platform/db/connection.h"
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
