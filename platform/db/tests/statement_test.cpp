/*
 * Tests db::Statement against a fresh SQLite file that the fixture builds from kSchema. The tests
 * cover how each QVariant kind binds, checked by reading back the parameter's typeof(), hex() and
 * value. Text that is not UTF-8 must keep its bytes through bindText, exactValue and bindCell.
 * Other tests cover stepping and reset, and a script taken apart with Statement::first or run
 * whole with execute. The last tests check how failures become base::Error, with a translated
 * message naming the file and a detail that carries SQLite's own text.
 */
#include "platform/db/statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <limits>

#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/tests/fixture.h"

namespace {

using db::Statement;
using db::detail::StoredText;

// Column a is UNIQUE, so inserting a = 1 again gives the duplicate error. Row 2 holds a NULL b for
// the NULL check in the stepping test. Copy is where cells are copied to and where the trigger
// case installs its trigger.
const char* kSchema = R"(
CREATE TABLE T (a INTEGER UNIQUE, b TEXT);
INSERT INTO T VALUES (1, 'один'), (2, NULL), (3, 'три');
CREATE TABLE Copy (b TEXT);
)";

class StatementTest : public ::testing::Test {
  protected:
    // Each test gets its own database file, built anew in its own temporary directory.
    void SetUp() override { con.open(dbtest::makeDatabase(dir, kSchema)); }
    sqlite3* db() { return con.handle(); }

    // dir is declared before con, and members are destroyed in reverse order, so the connection is
    // closed before dir is destroyed.
    testsupport::TempDir dir;
    db::Connection con;
};

// "При" in the Windows code page: bytes that are no UTF-8, as old projects hold them.
const QByteArray kCp1251("\xcf\xf0\xe8");

// One row of the table-driven bind test. The name labels the failure through SCOPED_TRACE.
struct BindCase {
    const char* name;
    QVariant value;
    const char* type;   // typeof() of the bound parameter
    QByteArray stored;  // the stored bytes (hex() of the parameter), for text and blobs
    QVariant readBack;  // value() of the selected parameter
};

TEST_F(StatementTest, ValuesBindByTheDatasetsRules) {
    const qint64 big = std::numeric_limits<qint64>::max();
    const BindCase cases[] = {
        {"invalid", QVariant(), "null", {}, QVariant()},
        // Only an invalid value is NULL: a null QString is text, as the datasets bind it.
        {"null QString", QVariant(QString()), "text", "", QVariant(QString())},
        {"bool", QVariant(true), "integer", {}, QVariant(qlonglong(1))},
        {"int", QVariant(-42), "integer", {}, QVariant(qlonglong(-42))},
        {"int64", QVariant(big), "integer", {}, QVariant(qlonglong(big))},
        // Beyond what an INTEGER holds: a real, not a wrapped negative number.
        {"uint64",
         QVariant(std::numeric_limits<qulonglong>::max()),
         "real",
         {},
         QVariant(18446744073709551615.0)},
        {"double", QVariant(2.5), "real", {}, QVariant(2.5)},
        {"blob", QVariant(QByteArray("\x00\xff", 2)), "blob", QByteArray("\x00\xff", 2),
         QVariant(QByteArray("\x00\xff", 2))},
        {"date", QVariant(QDate(2024, 5, 17)), "text", "2024-05-17",
         QVariant(QStringLiteral("2024-05-17"))},
        {"date-time", QVariant(QDateTime(QDate(2024, 5, 17), QTime(8, 30, 0))), "text",
         "2024-05-17 08:30:00", QVariant(QStringLiteral("2024-05-17 08:30:00"))},
        {"cyrillic", QVariant(QStringLiteral("Лесничество")), "text",
         QStringLiteral("Лесничество").toUtf8(), QVariant(QStringLiteral("Лесничество"))},
        // Stored text that a QString cannot hold goes back as the very bytes it was read as.
        {"stored text", QVariant::fromValue(StoredText{kCp1251}), "text", kCp1251,
         QVariant(QString::fromUtf8(kCp1251))},
    };
    // The statement is prepared once and reused for every case. The three ?1 marks all read the
    // one bound parameter.
    Statement st(db(), QStringLiteral("SELECT typeof(?1), hex(?1), ?1"));
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the statement before binding. The SELECT has no FROM, so it yields
        // exactly one row, and the second step must report the end.
        st.reset();
        st.bind(1, c.value);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.text(0), QLatin1String(c.type));
        // A stored value left as {} is a null QByteArray and skips the hex check. The literal ""
        // is not null, so the null QString case still checks that its hex is empty.
        if (!c.stored.isNull()) {
            // hex() returns uppercase digits, so the expected bytes are uppercased too: the blob
            // 00 FF must read back as "00FF".
            EXPECT_EQ(st.textBytes(1).toByteArray(), c.stored.toHex().toUpper());
        }
        EXPECT_EQ(st.value(2), c.readBack);
        // Only the invalid QVariant binds as NULL, so isNull must hold exactly when readBack is
        // invalid.
        EXPECT_EQ(st.isNull(2), !c.readBack.isValid());
        EXPECT_FALSE(st.step());
    }
}

TEST_F(StatementTest, TextThatIsNoUtf8IsReadAndCopiedAsStored) {
    // The row is written from raw bytes, so the cell holds the cp1251 bytes unchanged.
    Statement put(db(), QByteArrayView("INSERT INTO T (a, b) VALUES (9, ?1)"));
    put.bindText(1, kCp1251);
    put.run();

    Statement get(db(), QByteArrayView("SELECT b FROM T WHERE a = 9"));
    ASSERT_TRUE(get.step());
    EXPECT_EQ(get.textBytes(0).toByteArray(), kCp1251);
    // value() decodes the bytes as UTF-8, but exactValue keeps them wrapped in StoredText.
    EXPECT_EQ(get.exactValue(0), QVariant::fromValue(StoredText{kCp1251}));
    // A cell bound from the other statement keeps its bytes; its decoded value would not.
    Statement copy(db(), QByteArrayView("INSERT INTO Copy (b) VALUES (?1), (?2)"));
    copy.bindCell(1, get, 0);
    // The second row is bound from the decoded QString, so it is stored as that string's UTF-8
    // encoding, which differs from the original bytes.
    copy.bind(2, get.value(0));
    copy.run();
    // Ordering by rowid makes the ?1 row come first and the ?2 row second.
    Statement copied(db(), QByteArrayView("SELECT b FROM Copy ORDER BY rowid"));
    ASSERT_TRUE(copied.step());
    EXPECT_EQ(copied.textBytes(0).toByteArray(), kCp1251);
    ASSERT_TRUE(copied.step());
    EXPECT_NE(copied.textBytes(0).toByteArray(), kCp1251);
}

TEST_F(StatementTest, StepsRowByRowAndResetsWithParametersUnbound) {
    // A NULL parameter makes coalesce fall back to 2. Binding 1 returns all three rows; after
    // reset only rows 2 and 3 qualify.
    Statement st(db(), QStringLiteral("SELECT a, b FROM T WHERE a >= coalesce(?1, 2) ORDER BY a"));
    ASSERT_EQ(st.columnCount(), 2);
    EXPECT_EQ(st.columnName(1), QStringLiteral("b"));
    st.bindInt64(1, 1);
    QStringList seen;
    while (st.step()) {
        // Row 2's NULL b is written as "NULL" to tell it apart from an empty text.
        seen.append(QString::number(st.int64(0)) + u'=' +
                    (st.isNull(1) ? QStringLiteral("NULL") : st.text(1)));
    }
    EXPECT_EQ(seen, (QStringList{"1=один", "2=NULL", "3=три"}));
    st.reset();
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.int64(0), 2) << "the parameter is NULL again after reset";
}

TEST_F(StatementTest, AScriptIsTakenOneStatementAtATime) {
    const QByteArray script =
        "CREATE TABLE S (x); -- first\n INSERT INTO S VALUES (1), (2);\n  /* the end */\n";
    qsizetype at = 0;
    int statements = 0;
    for (;;) {
        qsizetype used = 0;
        Statement st = Statement::first(db(), QByteArrayView(script).sliced(at), &used);
        if (!st.isValid()) {
            break;
        }
        st.run();
        ++statements;
        // Without advancing by used, the same CREATE would be prepared again on the next pass.
        at += used;
    }
    EXPECT_EQ(statements, 2);
    // The two inserted rows hold x = 1 and x = 2, so their sum is 3.
    EXPECT_EQ(con.scalar(QStringLiteral("SELECT sum(x) FROM S")), QVariant(qlonglong(3)));

    // The whole script at once: what ran before a failure stays, nothing after it runs.
    try {
        Statement::execute(db(),
                           "INSERT INTO S VALUES (5); INSERT INTO Nope VALUES (6);\n"
                           "INSERT INTO S VALUES (7);");
        ADD_FAILURE() << "no error";
    } catch (const base::Error& e) {
        EXPECT_TRUE(e.detail().endsWith(QStringLiteral("no such table: Nope"))) << e.what();
    }
    // The sum goes from 3 to 8 because the insert of 5 stayed; the insert of 7 never ran.
    EXPECT_EQ(con.scalar(QStringLiteral("SELECT sum(x) FROM S")), QVariant(qlonglong(8)));
}

struct ErrorCase {
    const char* name;
    const char* setup;  // run first, on a writable connection
    const char* sql;
    bool readOnly;
    bool failsAtPrepare;
    QString message;
};

// SQLite's own texts name tables and columns: the user reads the system's words with the file,
// except for a trigger's refusal, which its author wrote for them.
TEST(StatementErrorTest, FailuresAreInTheSystemsWordsNamingTheFile) {
    // failsAtPrepare marks the one case where the Statement constructor throws; the others throw
    // at step.
    const ErrorCase cases[] = {
        {"unknown table", "", "SELECT * FROM Nope", false, true,
         QStringLiteral("Устройство базы данных \"<file>\" не такое, какое ожидает программа: в "
                        "файле нет нужной таблицы или столбца (файл другой версии или изменен "
                        "другой программой).")},
        {"duplicate", "", "INSERT INTO T (a) VALUES (1)", false, false,
         QStringLiteral("Изменение не сохранено в базе данных \"<file>\": в таблице уже есть "
                        "строка с теми же значениями.")},
        // A trigger's own words reach the user as they are.
        {"trigger",
         "CREATE TRIGGER boom BEFORE INSERT ON Copy BEGIN "
         "SELECT RAISE(ABORT, 'сбой вставки'); END;",
         "INSERT INTO Copy VALUES ('x')", false, false, QStringLiteral("сбой вставки")},
        {"read-only file", "", "INSERT INTO Copy VALUES ('x')", true, false,
         QStringLiteral("Файл \"<file>\" доступен только для чтения: изменения не могут быть "
                        "сохранены.")},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh directory and file, so one case's trigger or read-only open
        // cannot affect the next.
        testsupport::TempDir dir;
        const QString file = dbtest::makeDatabase(dir, kSchema);
        if (*c.setup != '\0') {
            // The setup connection lives only inside this block, so it is closed before the tested
            // connection opens.
            db::Connection setup;
            setup.open(file);
            setup.execute(QString::fromUtf8(c.setup));
        }
        db::Connection con;
        db::ConnectionOptions options;
        options.readOnly = c.readOnly;
        con.open(file, options);
        try {
            Statement st(con.handle(), QByteArrayView(c.sql));
            // Reaching this line means prepare succeeded, which fails the unknown-table case.
            EXPECT_FALSE(c.failsAtPrepare);
            st.step();
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(),
                      QString(c.message).replace("<file>", QFileInfo(file).canonicalFilePath()));
            EXPECT_TRUE(e.detail().startsWith(QStringLiteral("SQLite (")))
                << e.detail().toStdString();
        }
    }
}

TEST_F(StatementTest, ABindOutsideTheParametersIsAnError) {
    Statement st(db(), QByteArrayView("SELECT ?1"));
    // Case 0 uses index 2 through bind and case 1 uses it through bindText; both lie past the
    // single ?1. Case 2 uses index 0, below the first parameter, since parameters count from 1.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        try {
            switch (kind) {
                case 0:
                    st.bind(2, QVariant(1));
                    break;
                case 1:
                    st.bindText(2, "x");
                    break;
                default:
                    st.bindNull(0);
                    break;
            }
            ADD_FAILURE() << "no error";
        } catch (const base::Error& e) {
            // Error 25 is SQLITE_RANGE. Unlike the failure test, the message names the file by the
            // path that sqlite3_db_filename returns, not by its canonical path.
            EXPECT_EQ(e.message(),
                      QStringLiteral("Не удалось выполнить действие с базой данных \"%1\" "
                                     "(ошибка 25).")
                          .arg(QString::fromUtf8(sqlite3_db_filename(db(), "main"))));
            EXPECT_TRUE(e.detail().contains(QStringLiteral("column index out of range")));
        }
    }
}

}  // namespace
