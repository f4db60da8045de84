/*
 * Tests the per-column cell storage of the row store, the UTF-8 helpers beneath it, and fetching
 * rows from a real SQLite file. Each ColumnData gets a kind and a flag through setup, is changed
 * with insert, set and erase, and is read back with get and kind. isExactUtf8, TextArena::put and
 * ByteArena::putUtf8 are each checked against what Qt's own conversion produces. The database
 * tests build a file in a temporary directory, open a Connection and a Query on it, and read cells
 * through value, text and field.
 */
#include "platform/db/row_store.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include "platform/db/query.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/tests/fixture.h"

namespace {

using Kind = db::ColumnData::Kind;

// A plain vector receives every change in step with the column, so each cell can be compared by
// index at the end: 30000 appended, plus 1 inserted, minus 1 erased, leaves 30000.
TEST(RowStoreTest, CellsSurviveGrowthEditsInsertsAndErases) {
    // Text across many blocks, values larger than a block, edits that leave garbage behind.
    db::ColumnData text;
    text.setup(Kind::Text, true);
    std::vector<QVariant> expected;
    for (int i = 0; i < 30000; ++i) {
        // Every seventh value, index 0 included, is a null QVariant, so nulls are scattered among
        // the text cells.
        const QVariant v = i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("строка %1").arg(i));
        text.insert(text.size(), v);
        expected.push_back(v);
    }
    const QString big(300000, u'ж');  // larger than one block
    // The big value goes in at position 5, ahead of nearly all existing cells, so every later
    // index shifts by one; the expected vector is shifted the same way.
    text.insert(5, big);
    expected.insert(expected.begin() + 5, big);
    // Only multiples of 3 are rewritten, and 5 is not one, so the big value is never overwritten
    // and must come through the rewrites intact.
    for (int i = 0; i < 20000; i += 3) {  // rewrite: the old bytes become garbage, then compacted
        const QVariant v = QStringLiteral("новое значение %1").arg(i);
        text.set(i, v);
        expected[static_cast<size_t>(i)] = v;
    }
    // Erasing index 0 shifts every cell down by one, so the big value is now expected at index 4.
    text.erase(0);
    expected.erase(expected.begin());
    ASSERT_EQ(text.size(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Streaming i puts the first mismatching index into the failure message.
        ASSERT_EQ(text.get(static_cast<int>(i)), expected[i]) << i;
    }
}

// After a null and then a string are written into an Integer column, kind must report Variant,
// while the integers, the string and the null all read back as written.
TEST(RowStoreTest, AValueOfAnotherKindTurnsTheColumnIntoVariants) {
    db::ColumnData ints;
    ints.setup(Kind::Integer, false);
    for (int i = 0; i < 1000; ++i) {
        ints.insert(i, QVariant(qlonglong(i)));
    }
    ints.set(10, QVariant());
    ints.set(3, QStringLiteral("abc"));
    EXPECT_EQ(ints.kind(), Kind::Variant);
    EXPECT_EQ(ints.get(999), QVariant(qlonglong(999)));
    EXPECT_EQ(ints.get(3), QVariant(QStringLiteral("abc")));
    EXPECT_FALSE(ints.get(10).isValid());

    // An Undecided column that takes a null and then 2.5 must end up Real rather than Variant,
    // with the earlier null still reading back as invalid.
    db::ColumnData undecided;
    undecided.setup(Kind::Undecided, false);
    undecided.insert(0, QVariant());
    undecided.insert(1, QVariant(2.5));
    EXPECT_EQ(undecided.kind(), Kind::Real);
    EXPECT_FALSE(undecided.get(0).isValid());
    EXPECT_EQ(undecided.get(1), QVariant(2.5));
}

TEST(RowStoreTest, TextIsHeldAsAStringExactlyWhenTheStringGivesItsBytesBack) {
    const QByteArray cases[] = {
        "",
        "plain ascii text longer than eight",
        "текст",
        QByteArray("a\0b", 3),
        "\xF0\x9F\x98\x80",
        "\xEF\xBF\xBF",
        "\xF4\x8F\xBF\xBF",  // valid
        "\xEF\xBB\xBF"
        "abc",  // a byte-order mark
        "\xCF\xF0\xE8",
        "abcdefgh\xFF",
        "abcdefghijklmno\xD0",  // code page, cut short
        "\xC0\x80",
        "\xE0\x80\xAF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xF5\x80\x80\x80",
        "\xD0\xD0",
        "\x80",
        // Runs of two-byte letters broken by a bad byte, an overlong form or the end.
        "\xD1\x82\xD0\xB5\xD0",
        "\xD1\x82\xD0\x41\xD0\xB5",
        "\xD1\x82\xC1\x81",
        "\xD1\x82\xD0\xB5\xE2\x84\x96 5",
    };
    for (const QByteArray& bytes : cases) {
        // The expected answer comes from Qt: bytes count as exact UTF-8 only when decoding and
        // re-encoding gives back the same bytes, so no expected flag is written by hand.
        const bool roundTrips = QString::fromUtf8(bytes).toUtf8() == bytes;
        EXPECT_EQ(db::detail::isExactUtf8(bytes.constData(), static_cast<size_t>(bytes.size())),
                  roundTrips)
            << bytes.toHex().toStdString();
    }
}

// The texts a post binds and the row store keeps are encoded by the system's own routine; it
// writes what Qt's encoder writes, lone surrogates (Qt's replacement character) included.
TEST(RowStoreTest, TextIsEncodedAsQtEncodesIt) {
    // These strings are built from raw UTF-16 units so they can hold unpaired surrogates: a high
    // one in the middle, a low one at the start, a high one at the end, and two highs before a
    // low.
    const char16_t loneHigh[] = {u'a', 0xD83D, u'b'};
    const char16_t loneLow[] = {0xDE00, u'z'};
    const char16_t highAtEnd[] = {u'\u0436', 0xD83D};
    const char16_t twoHighs[] = {0xD83D, 0xD83D, 0xDE00};
    const QString cases[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("Лесничество 12"),
        QStringLiteral("№ 5 — ёлка € 中文"),
        QStringLiteral("смесь Latin и кириллицы, 05:12"),
        QStringLiteral("ж"),
        QStringLiteral("жж"),
        QStringLiteral("жжж"),
        QStringLiteral("ёЁ\u07FF\u0080жa"),
        QStringLiteral("Комментарий к строке №"),
        QString::fromUtf8("\xF0\x9F\x98\x80 smile \xF4\x8F\xBF\xBF"),
        QString(1, QChar(0x7F)) + QChar(0x80) + QChar(0x7FF) + QChar(0x800) + QChar(0xFFFF),
        QString::fromUtf16(loneHigh, 3),
        QString::fromUtf16(loneLow, 2),
        QString::fromUtf16(highAtEnd, 2),
        QString::fromUtf16(twoHighs, 3),
    };
    db::detail::TextArena arena;
    db::ByteArena store;
    for (const QString& text : cases) {
        // A fresh stateless encoder is made for each case, so a surrogate left open at the end of
        // one string cannot carry into the next.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const QByteArray expected = encoder.encode(text);
        size_t length = 0;
        // Both routines report the byte length through an out parameter; put returns a pointer
        // into the arena, while putUtf8 returns an offset that at turns back into a pointer.
        const char* bound = arena.put(text, length);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(QByteArray(bound, static_cast<qsizetype>(length)), expected)
            << expected.toHex().toStdString();
        uint32_t kept = 0;
        const uint32_t at = store.putUtf8(text, kept);
        EXPECT_EQ(QByteArray(store.at(at), static_cast<qsizetype>(kept)), expected)
            << expected.toHex().toStdString();
    }
}

TEST(RowStoreTest, TextAndBlobCellsKeepTheirStoredFormWithoutTurningIntoVariants) {
    testsupport::TempDir dir;
    const QString file = dbtest::makeDatabase(dir, R"(
CREATE TABLE T (ID INTEGER PRIMARY KEY, Note TEXT, Data BLOB);
INSERT INTO T VALUES
  (1, CAST(x'CFF0E8EC' AS TEXT), 'текст'),
  (2, CAST(x'EFBBBF41' AS TEXT), CAST(x'FF41' AS TEXT)),
  (3, 'обычный', x'00FF'),
  (4, NULL, NULL);
)");
    db::Connection con;
    con.open(file);
    db::Query q(&con);
    q.setSql(QStringLiteral("Select Note, Data From T Order By ID"));
    q.open();
    using db::detail::StoredText;
    // StoredText wraps raw bytes that do not read as exact UTF-8; such cells must stay in this
    // form instead of becoming a QString.
    auto raw = [](const char* bytes, qsizetype n) {
        return QVariant::fromValue(StoredText{QByteArray(bytes, n)});
    };
    // The cells exactly as stored, and what the fields show of them.
    const QVariant note[] = {raw("\xCF\xF0\xE8\xEC", 4),
                             raw("\xEF\xBB\xBF"
                                 "A",
                                 4),
                             QStringLiteral("обычный"), QVariant()};
    const QVariant data[] = {QStringLiteral("текст"),
                             raw("\xFF"
                                 "A",
                                 2),
                             QByteArray("\x00\xFF", 2), QVariant()};
    // Because the Data field's type is Blob, value returns every non-null cell of that column as a
    // QByteArray, text cells included.
    const QVariant shownData[] = {QStringLiteral("текст").toUtf8(),
                                  QByteArray("\xFF"
                                             "A",
                                             2),
                                  QByteArray("\x00\xFF", 2), QVariant()};
    db::ColumnData notes;
    notes.setup(Kind::Text, true);
    db::ColumnData blobs;
    blobs.setup(Kind::Blob, false);
    for (int i = 0; i < 4; ++i) {
        notes.insert(i, note[i]);
        blobs.insert(i, data[i]);
        EXPECT_EQ(q.value(i, 1), shownData[i]) << i;
    }
    // The field shows the bytes as they read: the Windows code page they were written in.
    EXPECT_EQ(q.value(0, 0), QVariant(QStringLiteral("Прим")));
    // The field shows only A for the cell that starts with a byte-order mark, while the stored
    // cell keeps all 4 bytes.
    EXPECT_EQ(q.value(1, 0), QVariant(QStringLiteral("A")));
    EXPECT_EQ(q.field(1).type(), db::FieldType::Blob);
    // Written, moved and compacted, the cells stay what they were.
    for (int round = 0; round < 200; ++round) {
        notes.set(2, QString(100, u'ж'));
        blobs.set(2, QByteArray(100, 'x'));
    }
    notes.set(2, note[2]);
    blobs.set(2, data[2]);
    // An insert and then an erase at 0 shift every row and back again; the kinds must still be
    // Text and Blob, so holding StoredText cells has not turned either column into Variant.
    notes.insert(0, QStringLiteral("первый"));
    notes.erase(0);
    EXPECT_EQ(notes.kind(), Kind::Text);
    EXPECT_EQ(blobs.kind(), Kind::Blob);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(notes.get(i), note[i]) << i;
        EXPECT_EQ(blobs.get(i), data[i]) << i;
    }
}

// The table has 50000 rows, of which two carry large Data cells: 1,500,000 zero bytes at ID 2, and
// 262144 random bytes at ID 3, which are checked against a separate scalar read.
TEST(RowStoreTest, LargeBlobsAndManyRowsFetchIntact) {
    testsupport::TempDir dir;
    const QString file = dbtest::makeDatabase(dir, R"(
CREATE TABLE B (ID INTEGER PRIMARY KEY, Data BLOB, Sum REAL);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
  INSERT INTO B (ID, Data, Sum) SELECT i, CAST('v' || i AS BLOB), i * 0.5 FROM n;
UPDATE B SET Data = zeroblob(1500000) WHERE ID = 2;
UPDATE B SET Data = randomblob(262144) WHERE ID = 3;
)");
    db::Connection con;
    con.open(file);
    db::Query q(&con);
    q.setSql(QStringLiteral("Select ID, Data, Sum, Sum * 2 as Twice From B Order By ID"));
    q.open();
    ASSERT_EQ(q.recordCount(), 50000);
    // Row indexes start at zero, so ID 2 is row 1 and ID 50000 is row 49999, whose Sum is 50000 *
    // 0.5 = 25000.
    EXPECT_EQ(q.value(1, 1).toByteArray(), QByteArray(1500000, '\0'));
    EXPECT_EQ(q.value(2, 1).toByteArray(),
              con.scalar(QStringLiteral("Select Data From B Where ID = 3")).toByteArray());
    EXPECT_EQ(q.value(49999, 1).toByteArray(), QByteArray("v50000"));
    EXPECT_EQ(q.value(49999, 2), QVariant(25000.0));
    // Twice is a computed column; its type must be Float, and text must still show row 0's 0.5 * 2
    // as 1.
    EXPECT_EQ(q.field(3).type(), db::FieldType::Float);
    EXPECT_EQ(q.text(0, 3), QStringLiteral("1"));
}

}  // namespace
