#include "platform/db/query.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/mman.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>

#include "platform/base/error.h"
#include "platform/db/sqlite_util.h"
#include "platform/db/tests/fixture.h"
#include "platform/testsupport/time_zone.h"

namespace {

using dbtest::makeDatabase;

const char* kSchema = R"(
CREATE TABLE d_Kinds (ID TEXT PRIMARY KEY NOT NULL, Content VARCHAR(100) NOT NULL);
INSERT INTO d_Kinds VALUES ('05', 'Пятый'), ('1:2', 'С двоеточием');
CREATE TABLE Items (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Num INTEGER,
  Amount REAL,
  Price NUMERIC(10,2),
  Name VARCHAR(50) NOT NULL,
  Note TEXT,
  Kind_ID TEXT,
  Day DATE,
  Stamp DATETIME,
  Data BLOB,
  Code VARCHAR(10) NOT NULL DEFAULT 'x'
);
CREATE UNIQUE INDEX Items_Name ON Items (Name);
INSERT INTO Items (Num, Amount, Price, Name, Note, Kind_ID, Day, Stamp, Data) VALUES
  (5, 2.0, 0.0, 'five', NULL, '05', '2024-03-31', '2024-03-31 10:20:30', x'0102'),
  (7, 2.5, 1.25, 'seven', 'n', '1:2', NULL, NULL, NULL),
  (9, 0.1, 3, 'nine', NULL, NULL, 'not a date', NULL, NULL);
)";

const char* kSelect =
    "Select i.ID, Num, Amount, Price, Name, Note, Kind_ID,\n"
    "(Select d.Content From d_Kinds d Where d.ID = Kind_ID) as Kind,\n"
    "Day, Stamp, Data, Code From Items i Order By i.ID";

class QueryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        con.open(makeDatabase(dir, kSchema));
        q.setObjectName(QStringLiteral("qItems"));
        q.setSql(QString::fromUtf8(kSelect));
    }
    QVariant one(const QString& sql) { return con.scalar(sql); }
    QVariant f(const char* name) { return q.fieldByName(QString::fromUtf8(name)).value(); }
    void set(const char* name, const QVariant& v) {
        q.fieldByName(QString::fromUtf8(name)).setValue(v);
    }
    QString names() {
        return one(QStringLiteral("Select group_concat(Name, ',') From (Select Name From Items "
                                  "Order By ID)"))
            .toString();
    }

    testsupport::TempDir dir;
    db::Connection con;
    db::Query q{&con};
};

TEST_F(QueryTest, FieldsAreTypedFromTheDeclaredTypes) {
    q.setSql(
        QString(q.sql()).replace(QStringLiteral("Code From"),
                                 QStringLiteral("Code, Num * 2 as Twice, Amount + Num as Total, "
                                                "i.ID as ID From")));
    q.open();
    struct Case {
        const char* name;
        db::FieldType type;
        int size;
        bool readOnly;
        bool required;
        const char* origin;
    };
    using T = db::FieldType;
    const Case cases[] = {
        {"ID", T::Integer, 0, false, false, "Items"},
        {"Num", T::Integer, 0, false, false, "Items"},
        {"Amount", T::Float, 0, false, false, "Items"},
        {"Price", T::Float, 0, false, false, "Items"},
        {"Name", T::Text, 50, false, true, "Items"},
        {"Note", T::Text, 0, false, false, "Items"},
        {"Kind_ID", T::Text, 0, false, false, "Items"},
        {"Kind", T::Text, 100, true, false, "d_Kinds"},  // a subselect of one column
        {"Day", T::Date, 0, false, false, "Items"},
        {"Stamp", T::DateTime, 0, false, false, "Items"},
        {"Data", T::Blob, 0, false, false, "Items"},
        {"Code", T::Text, 10, false, false, "Items"},  // NOT NULL with a default
        {"Twice", T::Integer, 0, true, false, ""},
        {"Total", T::Float, 0, true, false, ""},
        {"ID_1", T::Integer, 0, false, false, "Items"},  // a repeated name gets a suffix
    };
    ASSERT_EQ(q.fieldCount(), static_cast<int>(std::size(cases)));
    for (const Case& c : cases) {
        const db::Field& field = q.fieldByName(QString::fromUtf8(c.name));
        EXPECT_EQ(field.type(), c.type) << c.name;
        EXPECT_EQ(field.size(), c.size) << c.name;
        EXPECT_EQ(field.dataSize(), c.size > 0 ? c.size + 1 : 0) << c.name;
        EXPECT_EQ(field.isReadOnly(), c.readOnly) << c.name;
        EXPECT_EQ(field.isRequired(), c.required) << c.name;
        EXPECT_EQ(field.originTable(), QString::fromUtf8(c.origin)) << c.name;
    }
    EXPECT_TRUE(q.fieldByName(QStringLiteral("ID")).isAutoIncrement());
    EXPECT_TRUE(q.fieldByName(QStringLiteral("ID")).isKey());
    EXPECT_EQ(q.findField(QStringLiteral("kind")), &q.fieldByName(QStringLiteral("KIND")));
    EXPECT_EQ(q.findField(QStringLiteral("nothing")), nullptr);
    EXPECT_THROW(q.fieldByName(QStringLiteral("nothing")), base::Error);
}

TEST_F(QueryTest, ValuesAndTheirTexts) {
    q.open();
    EXPECT_EQ(f("Num"), QVariant(qlonglong(5)));
    EXPECT_EQ(f("Amount"), QVariant(2.0));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Amount")).asString(), QStringLiteral("2"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Price")).asString(), QStringLiteral("0"));
    EXPECT_EQ(f("Day"), QVariant(QDate(2024, 3, 31)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Day")).asString(), QStringLiteral("31.03.2024"));
    EXPECT_EQ(f("Stamp"), QVariant(QDateTime(QDate(2024, 3, 31), QTime(10, 20, 30))));
    EXPECT_EQ(f("Data"), QVariant(QByteArray("\x01\x02", 2)));
    EXPECT_EQ(f("Kind"), QVariant(QStringLiteral("Пятый")));
    EXPECT_TRUE(f("Note").isNull());
    EXPECT_EQ(q.fieldByName(QStringLiteral("Note")).asString(), QString());
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("Amount")).asString(), QStringLiteral("2.5"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Price")).asFloat(), 1.25);
    EXPECT_TRUE(f("Day").isNull());
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("Amount")).asString(), QStringLiteral("0.1"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Price")).asString(), QStringLiteral("3"));
    // What is stored is never lost: a date column holding other text keeps it.
    EXPECT_EQ(f("Day"), QVariant(QStringLiteral("not a date")));
    EXPECT_FALSE(q.fieldByName(QStringLiteral("Day")).asDate().isValid());
}

// A date column holds days of the calendar: a stored day, with or without a time after it, and
// a day typed in either form are the same day in every zone, also one whose midnight the
// zone's clocks skipped; it is stored back in its stored form.
TEST_F(QueryTest, ADateColumnHoldsTheSameDayInEveryTimeZone) {
    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        for (const QString& stored : {iso, iso + " 00:00:00", iso + "T00:30:00"}) {
            con.execute(QStringLiteral("Update Items Set Day = :D Where ID = 1"),
                        QVariantList{stored});
            q.close();
            q.open();
            EXPECT_EQ(f("Day"), QVariant(day)) << stored.toStdString();
            EXPECT_EQ(q.fieldByName(QStringLiteral("Day")).asDate(), day);
            EXPECT_EQ(q.fieldByName(QStringLiteral("Day")).asString(), day.toString("dd.MM.yyyy"));
        }
        for (const QString& typed :
             {day.toString("dd.MM.yyyy"), day.toString("dd.MM.yyyy") + " 00:00", iso,
              iso + " 00:00:00"}) {
            con.execute(QStringLiteral("Update Items Set Day = NULL Where ID = 1"));
            q.close();
            q.open();
            q.edit();
            EXPECT_NO_THROW(q.fieldByName(QStringLiteral("Day")).setAsString(typed))
                << typed.toStdString();
            q.post();
            EXPECT_EQ(one(QStringLiteral("Select Day From Items Where ID = 1")), QVariant(iso))
                << typed.toStdString();
        }
    });
}

TEST_F(QueryTest, AValueThatDoesNotFitItsColumnIsKeptAsStored) {
    con.execute(QStringLiteral("Insert Into Items (Num, Name) Values ('abc', 'odd')"));
    q.open();
    q.last();
    EXPECT_EQ(f("Num"), QVariant(QStringLiteral("abc")));
    q.first();
    EXPECT_EQ(f("Num"), QVariant(qlonglong(5)));
}

// A text another program stored in its own code page, or with a stray byte in it, reads as it
// is stored: never as U+FFFD. A writer that must not file it (KeepStoredBytes) gets the bytes
// that are no UTF-8 as they are, from a field and from a looked-up text alike.
TEST_F(QueryTest, TextThatIsNoUtf8ReadsAsItIsStoredAndAWriterGetsItsBytes) {
    const struct {
        const char* literal;  // hex of the stored bytes
        QString shown;
        QString kept;
    } cases[] = {
        // "ООО «ЛЕС»" in Windows-1251, where "С»" happens to be a UTF-8 sequence.
        {"CECECE20ABCBC5D1BB", "ООО «ЛЕС»",
         QString(3, QChar(0xDCCE)) + " " + QChar(0xDCAB) + QChar(0xDCCB) + QChar(0xDCC5) +
             QChar(0x047B)},
        {"31322F33FF37", "12/3я7", QString("12/3") + QChar(0xDCFF) + "7"},  // a stray byte
        {"31322F33EDA080", "12/3н\u00A0Ђ",  // the bytes of a lone surrogate
         QString("12/3") + QChar(0xDCED) + QChar(0xDCA0) + QChar(0xDC80)},
        // UTF-8 with one stray byte: only that byte is read in the code page.
        {"D09BD0B5D181FF", "Леся", QString("Лес") + QChar(0xDCFF)},
        {"EFBBBF41", "A", "A"},  // led by a byte-order mark, which reads as nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        con.execute(QStringLiteral("Update Items Set Note = CAST(x'%1' AS TEXT) Where ID = 2")
                        .arg(QLatin1String(c.literal)));
        const QByteArray lookUp = "Select Note From Items Where ID = :ID";
        q.close();
        q.open();
        q.goToRow(1);
        EXPECT_EQ(q.fieldByName("Note").asString(), c.shown);
        EXPECT_EQ(con.firstText(lookUp, 2), c.shown);
        {
            const db::KeepStoredBytes keep;
            EXPECT_EQ(q.fieldByName("Note").asString(), c.kept);
            EXPECT_EQ(con.firstText(lookUp, 2), c.kept);
        }
        EXPECT_EQ(q.fieldByName("Note").asString(), c.shown);
        EXPECT_EQ(db::holdsKeptBytes(c.kept), c.kept != QLatin1String("A"));
        EXPECT_EQ(db::shownKeptText(c.kept), c.shown);
    }
}

// An integer column takes only what a 64-bit integer holds: a number beyond it, typed, pasted
// in a spreadsheet's exponent form or handed over as a real, is refused by its text, and the
// field keeps its value; the bounds themselves are taken.
TEST_F(QueryTest, AnIntegerBeyondTheSixtyFourBitRangeIsRefusedNotWrapped) {
    q.open();
    q.edit();
    struct Case {
        QVariant given;
        const char* shown;  // in the refusal; nullptr: taken as stored
        qlonglong stored;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {QStringLiteral("99999999999999999999"), "99999999999999999999", 0},
        {QStringLiteral("1E+19"), "1E+19", 0},
        {QStringLiteral("-1e19"), "-1e19", 0},
        {QStringLiteral("9223372036854775808"), "9223372036854775808", 0},
        {QVariant(1e19), "1E19", 0},
        {QVariant(-inf), "-INF", 0},
        {QVariant(qulonglong(18446744073709551615ULL)), "18446744073709551615", 0},
        {QStringLiteral("9223372036854775807"), nullptr, std::numeric_limits<qint64>::max()},
        {QStringLiteral("-9223372036854775808"), nullptr, std::numeric_limits<qint64>::min()},
        {QVariant(-9223372036854775808.0), nullptr, std::numeric_limits<qint64>::min()},
        {QStringLiteral("1E+18"), nullptr, 1000000000000000000LL},
    };
    db::Field& num = q.fieldByName(QStringLiteral("Num"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toString().toStdString());
        num.setValue(qlonglong(5));
        if (c.shown == nullptr) {
            num.setValue(c.given);
            EXPECT_EQ(num.value(), QVariant(c.stored));
            continue;
        }
        try {
            num.setValue(c.given);
            ADD_FAILURE() << "taken as " << num.value().toString().toStdString();
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("'%1' не является целым числом").arg(QLatin1String(c.shown)));
        }
        EXPECT_EQ(num.value(), QVariant(qlonglong(5)));
    }
    q.cancel();
    // A real beyond the range that another program stored is not read as some integer.
    con.execute(QStringLiteral("Update Items Set Amount = 1e30 Where ID = 1"));
    q.refresh();
    EXPECT_THROW(q.fieldByName(QStringLiteral("Amount")).asInteger(), base::Error);
    EXPECT_EQ(one(QStringLiteral("Select Num From Items Where ID = 1")), QVariant(qlonglong(5)));
}

// A query that could not be opened (here its table's pages are damaged) tells whoever then asks
// it for rows, or for a refresh, why it holds none: the user reads that the file is damaged,
// never the program's own name of the dataset. Opened once the cause is gone, it is as any other.
TEST_F(QueryTest, AQueryThatCouldNotBeOpenedTellsWhyWhenAskedForRows) {
    const QString file = con.fileName();
    con.execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                       "WHERE i < 300) INSERT INTO Items (Name, Note) SELECT 'row ' || i, "
                       "printf('%0300d', i) FROM n"));
    const QByteArray whole = testsupport::readAll(file);
    const qint64 pageSize = one(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 itemsRoot =
        one(QStringLiteral("Select rootpage From sqlite_master Where name = 'Items'")).toLongLong();
    con.close();
    QByteArray damaged = whole;
    damaged.replace((itemsRoot - 1) * pageSize, pageSize, QByteArray(pageSize, '\x5a'));
    testsupport::writeAll(file, damaged);
    con.open(file);
    const QString told = QStringLiteral("Файл \"%1\" не является базой данных или поврежден.")
                             .arg(QFileInfo(file).canonicalFilePath());
    const auto tells = [&](const char* what, const std::function<void()>& ask) {
        SCOPED_TRACE(what);
        try {
            ask();
            ADD_FAILURE() << "no failure";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), told);
            EXPECT_FALSE(e.message().contains(QStringLiteral("qItems")));
        }
    };
    tells("open", [&] { q.open(); });
    EXPECT_FALSE(q.isOpen());
    tells("rows", [&] { q.first(); });
    tells("refresh", [&] { q.refresh(); });
    con.close();
    testsupport::writeAll(file, whole);
    con.open(file);
    q.open();
    EXPECT_EQ(q.recordCount(), 303);
    q.close();
    try {
        q.first();
        ADD_FAILURE() << "no failure";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Данные не прочитаны из базы данных."));
    }
}

TEST_F(QueryTest, NavigationAndRecordCount) {
    q.open();
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_TRUE(q.bof());
    QStringList seen;
    while (!q.eof()) {
        seen.append(q.fieldByName(QStringLiteral("Name")).asString());
        q.next();
    }
    EXPECT_EQ(seen, (QStringList{"five", "seven", "nine"}));
    EXPECT_EQ(q.currentRow(), 2);
    q.prior();
    EXPECT_EQ(q.recNo(), 2);
    EXPECT_FALSE(q.eof());
    q.first();
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.moveBy(10), 2);
    EXPECT_TRUE(q.eof());
    q.setRecNo(1);
    EXPECT_EQ(q.currentRow(), 0);

    q.close();
    EXPECT_THROW(q.fieldByName(QStringLiteral("Name")).value(), base::Error);
    q.setSql(QStringLiteral("Select * From Items Where Num > :n"));
    q.paramByName(QStringLiteral("N")).setValue(100);
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.bof() && q.eof());
    EXPECT_TRUE(f("Name").isNull());  // an empty dataset reads NULL
}

TEST_F(QueryTest, LocateIsExactAndTyped) {
    q.open();
    struct Case {
        const char* fields;
        QVariantList values;
        db::LocateOptions options;
        int row;
    };
    const Case cases[] = {
        {"Num", {QStringLiteral("7")}, {}, 1},  // text finds an integer
        {"Num", {qlonglong(9)}, {}, 2},
        {"Amount", {QStringLiteral("2,5")}, {}, 1},
        {"Kind_ID", {QStringLiteral("1:2")}, {}, 1},
        {"Kind_ID", {5}, {}, -1},  // the code is "05", not 5
        {"Name", {QStringLiteral("SEV")}, {}, -1},
        {"Name", {QStringLiteral("SEV")}, {true, true}, 1},
        {"Name", {QStringLiteral("Seven")}, {true, false}, 1},
        {"Num;Name", {9, QStringLiteral("nine")}, {}, 2},
        {"Num;Name", {9, QStringLiteral("five")}, {}, -1},
        {"Day", {QDate(2024, 3, 31)}, {}, 0},
        {"Note", {QVariant()}, {}, 0},  // NULL finds NULL
        {"Num", {QStringLiteral("abc")}, {}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(q.findRow(QString::fromUtf8(c.fields), c.values, c.options), c.row) << c.fields;
    }
    q.goToRow(1);
    EXPECT_FALSE(q.locate(QStringLiteral("Name"), QStringLiteral("none")));
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_TRUE(q.locate(QStringLiteral("Name"), QStringLiteral("nine")));
    EXPECT_EQ(q.currentRow(), 2);
}

// Every state change, once through update statements and once through generated ones.
class StatesTest : public QueryTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        QueryTest::SetUp();
        if (GetParam()) {
            usql.insertSql = QStringLiteral(
                "Insert Into Items (Num, Name, Kind_ID, Day) Values (:NEW_Num, :NEW_Name, "
                ":NEW_Kind_ID, :NEW_Day);\nSelect Last_Insert_Autogen() AS ID");
            usql.modifySql = QStringLiteral(
                "Update Items Set Num = :NEW_Num, Name = :NEW_Name, Kind_ID = :NEW_Kind_ID, "
                "Day = :NEW_Day Where ID = :OLD_ID;\nSelect ID From Items Where ID = :NEW_ID");
            usql.deleteSql = QStringLiteral("Delete From Items Where ID = :OLD_ID");
            usql.fetchRowSql = QString(q.sql()).replace(QStringLiteral("Order By i.ID"),
                                                        QStringLiteral("Where i.ID = :OLD_ID"));
            q.setUpdateSql(&usql);
        }
        q.open();
    }
    db::UpdateSql usql;
};

TEST_P(StatesTest, AppendEditCancelInsertDeleteAndRefreshRecord) {
    EXPECT_EQ(q.state(), db::State::Browse);
    q.append();
    EXPECT_EQ(q.state(), db::State::Insert);
    EXPECT_EQ(q.currentRow(), 3);
    EXPECT_EQ(q.rowCount(), 4);
    EXPECT_EQ(q.recordCount(), 3);
    set("Num", QStringLiteral("11"));
    set("Name", QStringLiteral("new"));
    set("Kind_ID", QStringLiteral("05"));
    q.fieldByName(QStringLiteral("Day")).setAsString(QStringLiteral("01.02.2024"));
    EXPECT_THROW(set("Kind", QStringLiteral("x")), base::Error);  // computed: read-only
    q.post();
    EXPECT_EQ(q.state(), db::State::Browse);
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(f("ID"), QVariant(qlonglong(4)));  // the new key came back
    EXPECT_EQ(f("Num"), QVariant(qlonglong(11)));
    EXPECT_EQ(one(QStringLiteral("Select Day || Num || Kind_ID From Items Where ID = 4")),
              QVariant(QStringLiteral("2024-02-011105")));

    q.edit();
    EXPECT_EQ(q.state(), db::State::Edit);
    set("Name", QStringLiteral("renamed"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Name")).oldValue(), QVariant(QStringLiteral("new")));
    q.post();
    EXPECT_EQ(one(QStringLiteral("Select Name From Items Where ID = 4")),
              QVariant(QStringLiteral("renamed")));

    q.edit();
    set("Name", QStringLiteral("dropped"));
    q.cancel();
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("renamed")));
    EXPECT_EQ(names(), QStringLiteral("five,seven,nine,renamed"));

    q.goToRow(1);
    q.insert();
    EXPECT_EQ(q.currentRow(), 1);
    set("Name", QStringLiteral("between"));
    q.post();
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(q.text(2, q.fieldByName(QStringLiteral("Name")).index()), QStringLiteral("seven"));
    EXPECT_EQ(names(), QStringLiteral("five,seven,nine,renamed,between"));

    q.remove();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
    EXPECT_EQ(names(), QStringLiteral("five,seven,nine,renamed"));

    // Fetch-row refresh: the row alone, computed columns included.
    con.execute(QStringLiteral("Update Items Set Kind_ID = '05', Name = 'changed' Where ID = 2"));
    q.refreshRecord();
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("changed")));
    EXPECT_EQ(f("Kind"), QVariant(QStringLiteral("Пятый")));
    con.execute(QStringLiteral("Delete From Items Where ID = 2"));
    EXPECT_THROW(q.refreshRecord(), base::Error);
}

TEST_P(StatesTest, AFailedPostLeavesTheRowInEditWithItsBuffer) {
    q.edit();
    set("Name", QStringLiteral("seven"));  // the unique index refuses it
    EXPECT_THROW(q.post(), base::Error);
    EXPECT_EQ(q.state(), db::State::Edit);
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
    EXPECT_TRUE(q.isModified());
    set("Name", QStringLiteral("fine"));
    q.post();
    EXPECT_EQ(names(), QStringLiteral("fine,seven,nine"));

    q.append();
    set("Num", 1);
    EXPECT_THROW(q.post(), base::Error);  // Name is required
    EXPECT_EQ(q.state(), db::State::Insert);
    EXPECT_EQ(f("Num"), QVariant(qlonglong(1)));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items")), QVariant(qlonglong(3)));
}

TEST_P(StatesTest, MovingPostsAModifiedRowAndCancelsAnUntouchedNewOne) {
    q.edit();
    set("Name", QStringLiteral("moved"));
    q.next();
    EXPECT_EQ(q.state(), db::State::Browse);
    EXPECT_EQ(names(), QStringLiteral("moved,seven,nine"));

    q.append();
    q.prior();  // untouched: cancelled
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items")), QVariant(qlonglong(3)));

    q.append();
    set("Name", QStringLiteral("kept"));
    q.first();
    EXPECT_EQ(q.recordCount(), 4);
    EXPECT_EQ(names(), QStringLiteral("moved,seven,nine,kept"));

    q.goToRow(1);
    q.insert();
    q.goToRow(4);  // view row 4 ("kept") is row 3 once the untouched row is cancelled
    EXPECT_EQ(q.currentRow(), 3);
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("kept")));

    q.append();
    q.refresh();
    EXPECT_EQ(q.recordCount(), 4);
    q.edit();
    q.next();  // an unmodified edit is cancelled, nothing written
    EXPECT_EQ(q.state(), db::State::Browse);
}

INSTANTIATE_TEST_SUITE_P(UpdateSqlAndGenerated, StatesTest, ::testing::Bool());

TEST_F(QueryTest, AMultiStatementUpdateIsAllOrNothing) {
    db::UpdateSql usql;
    usql.modifySql = QStringLiteral(
        "Update Items Set Name = :NEW_Name Where ID = :OLD_ID;\nInsert Into Missing Values (1)");
    q.setUpdateSql(&usql);
    q.open();
    q.edit();
    set("Name", QStringLiteral("half"));
    EXPECT_THROW(q.post(), base::Error);
    EXPECT_EQ(q.state(), db::State::Edit);
    EXPECT_EQ(names(), QStringLiteral("five,seven,nine"));
    EXPECT_FALSE(con.inTransaction());
}

TEST_F(QueryTest, GeneratedStatementsWriteOnlyBaseColumns) {
    // A joined column is read-only; a query without a base table cannot post.
    q.setSql(QStringLiteral(
        "Select i.ID, i.Name, d.Content From Items i Left Join d_Kinds d On d.ID = i.Kind_ID"));
    q.open();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("Content")).isReadOnly());
    EXPECT_EQ(q.fieldByName(QStringLiteral("Content")).originTable(), QStringLiteral("d_Kinds"));
    q.edit();
    EXPECT_THROW(set("Content", QStringLiteral("x")), base::Error);
    set("Name", QStringLiteral("only name"));
    q.post();
    EXPECT_EQ(one(QStringLiteral("Select Content From d_Kinds Where ID = '05'")),
              QVariant(QStringLiteral("Пятый")));
    EXPECT_EQ(names(), QStringLiteral("only name,seven,nine"));

    q.setSql(QStringLiteral("Select 1 as A"));
    q.open();
    q.edit();
    EXPECT_THROW(q.post(), base::Error);
}

TEST_F(QueryTest, ADeclaredWritableComputedFieldStaysWritableAcrossRefreshAndReopen) {
    // The shown text of a row is a computed column that the update object stores; it must
    // take a value after every way the rows are read again, not only after the first open.
    db::UpdateSql usql;
    usql.modifySql = QStringLiteral(
        "Update Items Set Note = NullIf(:NEW_Shown, Name) Where ID = :OLD_ID;\n"
        "Select ID From Items Where ID = :NEW_ID");
    q.setUpdateSql(&usql);
    q.setSql(QStringLiteral(
        "Select i.ID, i.Name, Coalesce(i.Note, i.Name) as Shown, Num * 2 as Twice From Items i "
        "Order By i.ID"));
    q.setWritableFields(QStringLiteral("Twice ; shown"));
    q.open();
    const std::vector<std::function<void()>> rereads = {
        [&] { q.refresh(); },
        [&] {
            q.close();
            q.open();
        },
        [&] { q.refresh(); },
    };
    for (size_t i = 0; i <= rereads.size(); ++i) {
        EXPECT_FALSE(q.fieldByName(QStringLiteral("Shown")).isReadOnly()) << i;
        ASSERT_TRUE(q.locate(QStringLiteral("Name"), QStringLiteral("seven")));
        q.edit();
        set("Shown", QStringLiteral("wording %1").arg(i));
        q.post();
        EXPECT_EQ(one(QStringLiteral("Select Note From Items Where Name = 'seven'")),
                  QVariant(QStringLiteral("wording %1").arg(i)));
        if (i < rereads.size()) {
            rereads[i]();
        }
    }
    // Undeclared computed fields stay read-only.
    q.setWritableFields(QString());
    q.refresh();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("Shown")).isReadOnly());

    // Generated statements have no column to write a computed field to: they leave it out.
    q.setUpdateSql(nullptr);
    q.setWritableFields(QStringLiteral("Twice"));
    q.refresh();
    q.edit();
    set("Twice", 100);
    set("Name", QStringLiteral("generated"));
    q.post();
    EXPECT_EQ(one(QStringLiteral("Select Num From Items Where Name = 'generated'")),
              QVariant(qlonglong(7)));
}

TEST_F(QueryTest, EventsComeInOrder) {
    QStringList log;
    auto rec = [&log](const char* name) {
        return [&log, name](db::Query&) { log.append(QString::fromUtf8(name)); };
    };
    db::DataSetEvents& e = q.events;
    e.beforeOpen = rec("BeforeOpen");
    e.afterOpen = rec("AfterOpen");
    e.beforeClose = rec("BeforeClose");
    e.afterClose = rec("AfterClose");
    e.beforeInsert = rec("BeforeInsert");
    e.onNewRecord = rec("OnNewRecord");
    e.afterInsert = rec("AfterInsert");
    e.beforeEdit = rec("BeforeEdit");
    e.afterEdit = rec("AfterEdit");
    e.beforePost = rec("BeforePost");
    e.afterPost = rec("AfterPost");
    e.beforeCancel = rec("BeforeCancel");
    e.afterCancel = rec("AfterCancel");
    e.beforeDelete = rec("BeforeDelete");
    e.afterDelete = rec("AfterDelete");
    e.beforeScroll = rec("BeforeScroll");
    e.afterScroll = rec("AfterScroll");
    e.beforeRefresh = rec("BeforeRefresh");
    e.afterRefresh = rec("AfterRefresh");

    struct Step {
        std::function<void()> run;
        QStringList events;
    };
    const Step steps[] = {
        {[&] { q.open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {[&] { q.next(); }, {"BeforeScroll", "AfterScroll"}},
        {[&] { q.append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {[&] { set("Name", QStringLiteral("ev")); }, {}},
        {[&] { q.prior(); }, {"BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {[&] { q.edit(); }, {"BeforeEdit", "AfterEdit"}},
        {[&] { q.cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {[&] { q.append(); },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {[&] { q.cancel(); }, {"BeforeCancel", "BeforeScroll", "AfterCancel", "AfterScroll"}},
        {[&] { q.remove(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {[&] { q.next(); }, {"BeforeScroll"}},  // at the last row: no move, no AfterScroll
        {[&] { q.refresh(); }, {"BeforeRefresh", "AfterRefresh"}},
        {[&] { q.close(); }, {"BeforeClose", "AfterClose"}},
    };
    int i = 0;
    for (const Step& s : steps) {
        log.clear();
        s.run();
        EXPECT_EQ(log, s.events) << "step " << i;
        ++i;
    }
}

TEST_F(QueryTest, HandlersMayRunOperationsOfTheirOwnDataset) {
    // The dialogs' AfterPost: remember the key, re-read everything, find the row again.
    q.setSql(QStringLiteral("Select ID, Name From Items Order By Name"));
    q.events.afterPost = [](db::Query& ds) {
        const qint64 id = ds.field(0).asInteger();
        ds.refresh();
        ds.locate(ds.field(0).name(), id);
    };
    // Closing never drops an edit.
    q.events.beforeClose = [](db::Query& ds) { ds.postPending(); };
    q.open();
    q.append();
    set("Name", QStringLiteral("g"));  // sorts between "five" and "nine"
    q.post();
    EXPECT_EQ(q.currentRow(), 1);
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("g")));
    EXPECT_EQ(f("ID"), QVariant(qlonglong(4)));
    q.edit();
    set("Name", QStringLiteral("on close"));
    q.close();
    EXPECT_EQ(one(QStringLiteral("Select Name From Items Where ID = 4")),
              QVariant(QStringLiteral("on close")));
}

TEST_F(QueryTest, ABeforeInsertHandlerCanRefuseSilently) {
    q.events.beforeInsert = [](db::Query& ds) {
        if (!ds.isEmpty()) {
            throw db::Abort();
        }
    };
    q.open();
    EXPECT_THROW(q.append(), db::Abort);
    EXPECT_EQ(q.state(), db::State::Browse);
    EXPECT_EQ(q.rowCount(), 3);
}

TEST_F(QueryTest, NewRecordDefaultsDoNotCountAsAChange) {
    q.events.onNewRecord = [](db::Query& ds) {
        ds.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("default"));
    };
    q.open();
    q.append();
    EXPECT_FALSE(q.isModified());
    q.first();
    EXPECT_EQ(q.recordCount(), 3);
    q.append();
    q.post();  // posting writes the new row with its defaults
    EXPECT_EQ(names(), QStringLiteral("five,seven,nine,default"));
}

TEST_F(QueryTest, RefreshKeepsThePositionByKey) {
    q.setSql(QStringLiteral("Select ID, Name From Items Order By Name"));
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("Name"), QStringLiteral("seven")));
    EXPECT_EQ(q.currentRow(), 2);
    con.execute(QStringLiteral("Insert Into Items (Name) Values ('a'), ('b')"));
    q.refresh();
    EXPECT_EQ(q.recordCount(), 5);
    EXPECT_EQ(q.currentRow(), 4);
    EXPECT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
    // The row itself is gone: the same row number, clamped.
    con.execute(QStringLiteral("Delete From Items Where Name = 'seven'"));
    q.refresh();
    EXPECT_EQ(q.currentRow(), 3);
}

TEST_F(QueryTest, FieldsKeepTheirIdentityAcrossRefreshAndReopen) {
    q.open();
    db::Field* name = &q.fieldByName(QStringLiteral("Name"));
    q.refresh();
    q.close();
    q.open();
    EXPECT_EQ(&q.fieldByName(QStringLiteral("Name")), name);
    EXPECT_EQ(name->value(), QVariant(QStringLiteral("five")));
}

TEST_F(QueryTest, ObserversSeeRowsWithoutCopiesAndDisabledControlsAreCounted) {
    QStringList signals_;
    QObject::connect(&q, &db::Query::aboutToInsertRow,
                     [&](int r) { signals_.append(QStringLiteral("aboutToInsert %1").arg(r)); });
    QObject::connect(&q, &db::Query::rowInserted,
                     [&](int r) { signals_.append(QStringLiteral("inserted %1").arg(r)); });
    QObject::connect(&q, &db::Query::rowRemoved,
                     [&](int r) { signals_.append(QStringLiteral("removed %1").arg(r)); });
    QObject::connect(&q, &db::Query::rowChanged,
                     [&](int r) { signals_.append(QStringLiteral("changed %1").arg(r)); });
    QObject::connect(&q, &db::Query::fieldChanged, [&](int r, int c) {
        signals_.append(QStringLiteral("field %1 %2").arg(r).arg(c));
    });
    QObject::connect(&q, &db::Query::rowsReset, [&] { signals_.append(QStringLiteral("reset")); });
    q.open();
    signals_.clear();
    q.append();
    const int name = q.fieldByName(QStringLiteral("Name")).index();
    set("Name", QStringLiteral("shown"));
    EXPECT_EQ(q.value(3, name), QVariant(QStringLiteral("shown")));  // the buffer of row 3
    q.cancel();
    EXPECT_EQ(signals_, (QStringList{"aboutToInsert 3", "inserted 3",
                                     QStringLiteral("field 3 %1").arg(name), "removed 3"}));

    signals_.clear();
    q.disableControls();
    q.disableControls();
    q.append();
    set("Name", QStringLiteral("quiet"));
    q.post();
    q.enableControls();
    EXPECT_TRUE(signals_.isEmpty());
    EXPECT_TRUE(q.controlsDisabled());
    q.enableControls();
    EXPECT_EQ(signals_, QStringList{"reset"});
    EXPECT_FALSE(q.controlsDisabled());
    q.enableControls();  // unbalanced: ignored
    EXPECT_FALSE(q.controlsDisabled());

    // A receiver that goes leaves the others informed.
    int seen = 0;
    auto first = QObject::connect(&q, &db::Query::fieldChanged, [](int, int) {});
    QObject::connect(&q, &db::Query::fieldChanged, [&seen](int, int) { ++seen; });
    QObject::disconnect(first);
    q.edit();
    set("Name", QStringLiteral("seen"));
    EXPECT_EQ(seen, 1);
}

}  // namespace

namespace {

// Two users of one database file: each has a connection of its own and a query over the
// same row.
class TwoUsersTest : public QueryTest {
  protected:
    void SetUp() override {
        QueryTest::SetUp();
        other.open(con.fileName());
        for (db::Query* d : {&q, &theirs}) {
            d->setSql(QString::fromUtf8(kSelect));
            d->open();
        }
    }
    static void change(db::Query& d, const char* field, const QVariant& v) {
        d.edit();
        d.fieldByName(QString::fromUtf8(field)).setValue(v);
        d.post();
    }
    QString row(int id) {
        return one(QStringLiteral("Select ifnull(Num, 'null') || '|' || ifnull(Note, 'null') || "
                                  "'|' || ifnull(Amount, 'null') || '|' || ifnull(Day, 'null') "
                                  "From Items Where ID = %1")
                       .arg(id))
            .toString();
    }
    db::Connection other;
    db::Query theirs{&other};
};

}  // namespace

TEST_F(TwoUsersTest, EachKeepsTheColumnsTheyChanged) {
    // Row 2: Num 7, Note 'n', Amount 2.5, Day NULL. Both read it, then each changes other
    // columns, NULLs included: neither overwrites the other from a stale copy.
    q.goToRow(1);
    theirs.goToRow(1);
    change(q, "Num", 70);
    change(theirs, "Note", QVariant());
    change(theirs, "Day", QDate(2024, 3, 5));
    EXPECT_EQ(row(2), QStringLiteral("70|null|2.5|2024-03-05"));
    change(q, "Amount", 3.75);  // q still holds Note 'n' and Day NULL
    EXPECT_EQ(row(2), QStringLiteral("70|null|3.75|2024-03-05"));
}

TEST_F(TwoUsersTest, AColumnChangedMeanwhileIsNotOverwrittenAndTheEditIsKept) {
    struct Case {
        const char* field;
        QVariant mine;
        QVariant theirs;
    };
    // Row 2 again: a value, a NULL made a value and a value made NULL.
    const Case cases[] = {
        {"Num", 71, 72},
        {"Day", QDate(2024, 1, 1), QDate(2024, 2, 2)},
        {"Note", QStringLiteral("mine"), QVariant()},
    };
    for (const Case& c : cases) {
        q.refresh();
        theirs.refresh();
        q.goToRow(1);
        theirs.goToRow(1);
        change(theirs, c.field, c.theirs);
        const QString stored = row(2);
        q.edit();
        set(c.field, c.mine);
        try {
            q.post();
            ADD_FAILURE() << c.field << ": a stale value was written over another user's";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(db::kRecordChanged)) << c.field;
        }
        EXPECT_EQ(row(2), stored) << c.field;
        EXPECT_EQ(q.state(), db::State::Edit) << c.field;
        EXPECT_EQ(f(c.field), c.mine) << c.field;
        // Refreshing shows the row as the other user left it; the edit is dropped then.
        q.refresh();
        EXPECT_EQ(q.state(), db::State::Browse) << c.field;
        EXPECT_EQ(f(c.field), c.theirs) << c.field;
        change(q, c.field, c.mine);
        EXPECT_EQ(f(c.field), c.mine) << c.field;
    }
}

TEST_F(TwoUsersTest, AChangeTheColumnsCollationCallsEqualIsStillAnotherUsersChange) {
    // A column may compare without case or trailing blanks; another user's change that such a
    // comparison would not see is a change all the same.
    con.execute(
        QStringLiteral("Create Table Tagged (ID INTEGER PRIMARY KEY, Folded TEXT COLLATE NOCASE, "
                       "Trimmed TEXT COLLATE RTRIM, Note TEXT);"
                       "Insert Into Tagged Values (1, 'abc', 'abc', 'n')"));
    struct Case {
        const char* field;
        QVariant theirs;
    };
    const Case cases[] = {
        {"Folded", QStringLiteral("ABC")},
        {"Trimmed", QStringLiteral("abc  ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        con.execute(QStringLiteral("Update Tagged Set Folded = 'abc', Trimmed = 'abc'"));
        for (db::Query* d : {&q, &theirs}) {
            d->close();
            d->setSql(QStringLiteral("Select ID, Folded, Trimmed, Note From Tagged"));
            d->open();
        }
        change(theirs, c.field, c.theirs);
        q.edit();
        set(c.field, QStringLiteral("mine"));
        EXPECT_THROW(q.post(), base::Error);
        EXPECT_EQ(one(QStringLiteral("Select %1 From Tagged").arg(QLatin1String(c.field))),
                  c.theirs);
        q.cancel();
        // Once the row is read again, the change goes in.
        q.refresh();
        change(q, c.field, QStringLiteral("mine"));
        EXPECT_EQ(one(QStringLiteral("Select %1 From Tagged").arg(QLatin1String(c.field))),
                  QStringLiteral("mine"));
    }
}

TEST_F(TwoUsersTest, ARowDeletedUnderTheEditorIsNotTakenForStored) {
    q.goToRow(2);
    theirs.goToRow(2);
    theirs.remove();
    q.edit();
    set("Note", QStringLiteral("lost?"));
    EXPECT_THROW(q.post(), base::Error);
    EXPECT_EQ(q.state(), db::State::Edit);
    EXPECT_EQ(f("Note"), QVariant(QStringLiteral("lost?")));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items")), QVariant(qlonglong(2)));
    // Moving away tries again and says so again; a refresh drops the edit of the gone row.
    EXPECT_THROW(q.prior(), base::Error);
    q.refresh();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.state(), db::State::Browse);
}

TEST_F(TwoUsersTest, ADeleteTheDatabaseIgnoredIsReportedAndTheRowStays) {
    // Another program's trigger keeps some rows without an error; a row another user deleted
    // meanwhile is gone as the person wanted, without a word.
    con.execute(
        QStringLiteral("Create Trigger Items_Keep Before Delete On Items When "
                       "old.Name = 'seven' Begin Select Raise(Ignore); End"));
    struct Case {
        const char* name;
        const char* deleteText;
    };
    const Case cases[] = {
        {"generated delete", ""},
        {"delete text", "Delete From Items Where ID = :OLD_ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::UpdateSql usql;
        usql.deleteSql = QString::fromUtf8(c.deleteText);
        q.close();
        q.setUpdateSql(&usql);
        q.open();
        theirs.refresh();
        q.goToRow(1);
        ASSERT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
        try {
            q.remove();
            ADD_FAILURE() << "a delete that removed nothing passed for done";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(db::kDeleteIgnored));
        }
        EXPECT_EQ(q.recordCount(), 3);
        EXPECT_EQ(q.currentRow(), 1);
        EXPECT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
        EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items Where Name = 'seven'")),
                  QVariant(qlonglong(1)));
        EXPECT_FALSE(con.inTransaction());
        // The row another user deleted leaves the dataset, and the rest can be deleted.
        theirs.goToRow(2);
        theirs.remove();
        q.goToRow(2);
        EXPECT_NO_THROW(q.remove());
        EXPECT_EQ(q.recordCount(), 2);
        q.goToRow(0);
        q.remove();
        EXPECT_EQ(one(QStringLiteral("Select group_concat(Name) From Items")),
                  QVariant(QStringLiteral("seven")));
        con.execute(
            QStringLiteral("Insert Into Items (ID, Num, Name) Values (1, 5, 'five'), "
                           "(3, 9, 'nine')"));
        q.close();
        q.setUpdateSql(nullptr);
    }
}

namespace {

// Another program rebuilds Items without its key (as "CREATE TABLE ... AS SELECT" does) and adds
// a row with the ID of "seven": two rows, one ID. Both hold Note 'n'.
const char* kRebuiltWithoutKey = R"(
CREATE TABLE Items_Copy AS SELECT * FROM Items;
DROP TABLE Items;
ALTER TABLE Items_Copy RENAME TO Items;
INSERT INTO Items (ID, Num, Name, Note, Code) VALUES (2, 8, 'eight', 'n', 'x');
)";

}  // namespace

// A change or a delete meant for one row is refused while the row's key names several, generated
// or a text of its own, whichever columns it changes, and nothing is written; a row whose key
// names it alone is written as ever, also in a table without rowids.
TEST_F(TwoUsersTest, AWriteOfOneRowWhoseKeyAnotherRowSharesIsRefusedAndWritesNothing) {
    struct Case {
        const char* name;
        const char* modifyText;
        const char* deleteText;
        // The act on the current row; true: a delete.
        std::function<bool(db::Query&)> act;
    };
    const auto changeNote = [](db::Query& d) {
        d.edit();
        d.fieldByName(QStringLiteral("Note")).setValue(QStringLiteral("mine"));
        d.post();
        return false;
    };
    const auto changeNum = [](db::Query& d) {
        d.edit();
        d.fieldByName(QStringLiteral("Num")).setValue(70);  // 7 is the chosen row's alone
        d.post();
        return false;
    };
    const auto remove = [](db::Query& d) {
        d.remove();
        return true;
    };
    const Case cases[] = {
        {"a generated change of a column both rows hold alike", "", "", changeNote},
        {"a generated change of a column only the chosen row holds so", "", "", changeNum},
        {"a change by a text of its own", "Update Items Set Note = :NEW_Note Where ID = :OLD_ID",
         "", changeNote},
        {"a generated delete", "", "", remove},
        {"a delete by a text of its own", "", "Delete From Items Where ID = :OLD_ID", remove},
    };
    const QString rows = QStringLiteral(
        "Select group_concat(ID || ':' || Name || ':' || ifnull(Num, '') || ':' || ifnull(Note, "
        "''), ',') From (Select * From Items Order By Name)");
    const QString file = QFileInfo(con.fileName()).absoluteFilePath();
    for (const bool inTransaction : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inTransaction ? ", in a transaction" : ""));
            other.execute(QStringLiteral(
                "Drop Table If Exists Items; Create Table Items (ID INTEGER PRIMARY KEY "
                "AUTOINCREMENT, Num INTEGER, Amount REAL, Price NUMERIC(10,2), Name VARCHAR(50) "
                "NOT NULL, Note TEXT, Kind_ID TEXT, Day DATE, Stamp DATETIME, Data BLOB, Code "
                "VARCHAR(10) NOT NULL DEFAULT 'x'); Insert Into Items (ID, Num, Name, Note) Values "
                "(1, 5, 'five', NULL), (2, 7, 'seven', 'n'), (3, 9, 'nine', NULL)"));
            db::UpdateSql usql;
            usql.modifySql = QString::fromUtf8(c.modifyText);
            usql.deleteSql = QString::fromUtf8(c.deleteText);
            q.close();
            q.setUpdateSql(&usql);
            q.open();
            // Rebuilt after the row was read: the check is made when it is written.
            other.execute(QString::fromUtf8(kRebuiltWithoutKey));
            const QVariant before = one(rows);
            db::Transaction tr(&con);
            if (inTransaction) {
                tr.start();
            }
            q.goToRow(1);
            ASSERT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
            bool deleting = false;
            try {
                deleting = c.act(q);
                ADD_FAILURE() << "a write of two rows with one ID passed";
            } catch (const base::Error& e) {
                deleting = q.state() == db::State::Browse;
                EXPECT_EQ(e.message(),
                          QStringLiteral("В таблице Items файла \"%1\" несколько строк с ключом 2: ")
                                  .arg(file) +
                              (deleting ? QStringLiteral("удалить только выбранную нельзя, ничего "
                                                         "не удалено.")
                                        : QStringLiteral("изменить только выбранную нельзя, "
                                                         "изменение не сохранено.")));
            }
            EXPECT_EQ(one(rows), before);
            EXPECT_EQ(q.recordCount(), 3);
            // The edit stays until a refresh drops it; a row kept stays in the dataset.
            q.refresh();
            EXPECT_EQ(q.state(), db::State::Browse);
            EXPECT_EQ(q.recordCount(), 4);
            // A row whose ID names it alone is changed and deleted as ever.
            q.goToRow(0);
            ASSERT_EQ(f("Name"), QVariant(QStringLiteral("five")));
            if (deleting) {
                q.remove();
            } else {
                c.act(q);
            }
            if (tr.isActive()) {
                tr.commit();
            }
            EXPECT_FALSE(con.inTransaction());
            EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items Where ID = 1")),
                      QVariant(qlonglong(deleting ? 0 : 1)));
            EXPECT_EQ(one(rows).toString().count(QStringLiteral(":mine")) +
                          one(rows).toString().count(QStringLiteral(":70:")),
                      deleting ? 0 : 1);
            q.close();
            q.setUpdateSql(nullptr);
        }
    }
    // A table without rowids has keys that cannot repeat: its rows are changed and deleted.
    other.execute(QStringLiteral(
        "Drop Table Items; Create Table Items (ID INTEGER NOT NULL PRIMARY KEY, Num INTEGER, "
        "Amount REAL, Price NUMERIC(10,2), Name VARCHAR(50) NOT NULL, Note TEXT, Kind_ID TEXT, "
        "Day DATE, Stamp DATETIME, Data BLOB, Code VARCHAR(10) NOT NULL DEFAULT 'x') Without "
        "Rowid; Insert Into Items (ID, Num, Name) Values (1, 5, 'five'), (2, 7, 'seven')"));
    q.open();
    q.goToRow(1);
    changeNote(q);
    q.goToRow(0);
    q.remove();
    EXPECT_EQ(one(rows), QVariant(QStringLiteral("2:seven:7:mine")));
}

namespace {

// What a column of row 2 holds, as SQLite stores it.
QString stored(db::Connection& con, const char* column) {
    return con
        .scalar(QStringLiteral("Select typeof(%1) || ':' || ifnull(hex(%1), '') From Items "
                               "Where ID = 2")
                    .arg(QLatin1String(column)))
        .toString();
}

}  // namespace

TEST_F(TwoUsersTest, AValueTheDatasetCannotHoldByteForByteCanStillBeChangedAndIsStillGuarded) {
    // Values another program wrote that a QString or a byte array cannot give back unchanged,
    // and the ordinary ones beside them.
    struct Case {
        const char* column;
        const char* theirs;  // SQL literal
        QVariant mine;
        const char* mineStored;
    };
    const Case cases[] = {
        // "Примечание" in the Windows Russian code page.
        {"Note", "CAST(x'CFF0E8ECE5F7E0EDE8E5' AS TEXT)", QStringLiteral("Примечание"),
         "text:D09FD180D0B8D0BCD0B5D187D0B0D0BDD0B8D0B5"},
        {"Note", "CAST(x'EFBBBF4E6F7465' AS TEXT)", QStringLiteral("Нота"),
         "text:D09DD0BED182D0B0"},
        {"Data", "'текст'", QByteArray("\x01", 1), "blob:01"},
        {"Data", "CAST(x'FF00FE' AS TEXT)", QByteArray("\x02", 1), "blob:02"},
        {"Note", "'обычный'", QStringLiteral("ok"), "text:6F6B"},
        {"Data", "x'0102'", QByteArray("\x03", 1), "blob:03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.theirs);
        other.execute(QStringLiteral("Update Items Set %1 = %2 Where ID = 2")
                          .arg(QLatin1String(c.column), QLatin1String(c.theirs)));
        const QString before = stored(other, c.column);
        q.refresh();
        q.goToRow(1);
        // Storing another column leaves the value as it is, and then the value itself changes.
        change(q, "Num", 700);
        EXPECT_EQ(stored(con, c.column), before);
        EXPECT_NO_THROW(change(q, c.column, c.mine));
        EXPECT_EQ(stored(con, c.column), QLatin1String(c.mineStored));

        // A real change by the other program is still one.
        other.execute(QStringLiteral("Update Items Set %1 = %2 Where ID = 2")
                          .arg(QLatin1String(c.column), QLatin1String(c.theirs)));
        q.refresh();
        q.goToRow(1);
        other.execute(QStringLiteral("Update Items Set %1 = CAST(x'C0C1' AS TEXT) Where ID = 2")
                          .arg(QLatin1String(c.column)));
        q.edit();
        set(c.column, c.mine);
        try {
            q.post();
            ADD_FAILURE() << "another program's value was overwritten";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(db::kRecordChanged));
        }
        EXPECT_EQ(stored(con, c.column), QStringLiteral("text:C0C1"));
        q.refresh();
    }
}

TEST_F(TwoUsersTest, AStoredDateOrTimeInAnotherFormTakesTheNextChangeAfterAStoreOfItsRow) {
    struct Case {
        const char* column;
        const char* theirs;
        QVariant mine;
        const char* mineStored;
    };
    const Case cases[] = {
        {"Day", "2024-01-05 00:00:00", QDate(2024, 2, 1), "2024-02-01"},
        {"Day", "2024-01-05T00:00:00", QDate(2024, 2, 1), "2024-02-01"},
        {"Day", "2024-01-05 10:30", QDate(2024, 1, 6), "2024-01-06"},
        {"Stamp", "2024-01-05 10:30", QDateTime(QDate(2024, 1, 5), QTime(11, 0)),
         "2024-01-05 11:00:00"},
        {"Stamp", "2024-01-05T10:30:00", QDateTime(QDate(2024, 1, 5), QTime(11, 0)),
         "2024-01-05 11:00:00"},
    };
    const auto value = [this](const char* column) {
        return one(QStringLiteral("Select %1 From Items Where ID = 2").arg(QLatin1String(column)))
            .toString();
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.theirs);
        other.execute(QStringLiteral("Update Items Set %1 = '%2' Where ID = 2")
                          .arg(QLatin1String(c.column), QLatin1String(c.theirs)));
        q.refresh();
        q.goToRow(1);
        change(q, "Num", ++n);  // the row is stored with its date untouched
        EXPECT_EQ(value(c.column), QLatin1String(c.theirs));
        change(q, "Note", QStringLiteral("second %1").arg(n));
        EXPECT_NO_THROW(change(q, c.column, c.mine));
        EXPECT_EQ(value(c.column), QLatin1String(c.mineStored));
        // The copy now holds the value as written: the next change finds the row by it, and a
        // change by the other program meanwhile is still refused.
        EXPECT_NO_THROW(change(q, "Num", ++n));
        other.execute(QStringLiteral("Update Items Set %1 = '%2' Where ID = 2")
                          .arg(QLatin1String(c.column), QLatin1String(c.theirs)));
        q.edit();
        set(c.column, QVariant());
        EXPECT_THROW(q.post(), base::Error);
        EXPECT_EQ(value(c.column), QLatin1String(c.theirs));
        q.refresh();
    }
}

TEST_F(TwoUsersTest, AModifyTextOfItsOwnWritesWhatWasNotChangedBackAsStored) {
    db::UpdateSql usql;
    usql.modifySql = QStringLiteral(
        "Update Items Set Num = :NEW_Num, Note = :NEW_Note, Day = :NEW_Day, Data = :NEW_Data "
        "Where ID = :OLD_ID And Day Is :OLD_Day");
    q.setUpdateSql(&usql);
    other.execute(QStringLiteral(
        "Update Items Set Note = CAST(x'CFF0E8ECE5F7E0EDE8E5' AS TEXT), Day = '2024-01-05 "
        "00:00:00', Data = 'текст' Where ID = 2"));
    const QStringList columns = {QStringLiteral("Note"), QStringLiteral("Day"),
                                 QStringLiteral("Data")};
    QStringList before;
    for (const QString& column : columns) {
        before << stored(con, column.toLatin1().constData());
    }
    q.refresh();
    q.goToRow(1);
    change(q, "Num", 1);
    change(q, "Num", 2);
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(stored(con, columns[i].toLatin1().constData()), before[i]) << i;
    }
    EXPECT_EQ(one(QStringLiteral("Select Num From Items Where ID = 2")), QVariant(qlonglong(2)));
    change(q, "Day", QDate(2024, 2, 1));
    change(q, "Num", 3);
    EXPECT_EQ(one(QStringLiteral("Select Day || Num From Items Where ID = 2")),
              QVariant(QStringLiteral("2024-02-013")));
}

TEST_F(QueryTest, AValueBeyondTheLengthLimitIsRefusedWholeNotStoredShort) {
    // 4 GiB and 16 bytes of address space that is never touched: a 32-bit length of it is 16.
    const size_t size = (size_t(1) << 32) + 16;
    void* mapped =
        mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    struct Unmap {
        void* p;
        size_t n;
        ~Unmap() { munmap(p, n); }
    } unmap{mapped, size};
    const QByteArray big =
        QByteArray::fromRawData(static_cast<const char*>(mapped), static_cast<qsizetype>(size));
    const QString tooBig =
        QStringLiteral("Файл или значение слишком велики для сохранения в базе данных \"%1\".")
            .arg(QString::fromUtf8(sqlite3_db_filename(con.handle(), "main")));
    const auto refused = [&](const std::function<void()>& store) {
        try {
            store();
            ADD_FAILURE() << "stored";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), tooBig);
        }
    };
    refused([&] {
        con.execute(QStringLiteral("Insert Into Items (Name, Data) Values ('big', :D)"),
                    QVariantList{big});
    });
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items")), QVariant(qlonglong(3)));
    q.open();
    q.edit();
    set("Data", big);
    refused([&] { q.post(); });
    EXPECT_EQ(q.state(), db::State::Edit);
    EXPECT_EQ(one(QStringLiteral("Select hex(Data) From Items Where ID = 1")),
              QVariant(QStringLiteral("0102")));
    q.cancel();
    // Text is bound the same way.
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(con.handle(), "Select ?", -1, &raw, nullptr), SQLITE_OK);
    const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, &sqlite3_finalize);
    refused([&] {
        db::detail::bindValue(stmt.get(), 1, QVariant::fromValue(db::detail::StoredText{big}));
    });
}

TEST_F(QueryTest, AComputedColumnIsWrittenThroughItsOwnSqlAndMatchedByWhatItShowed) {
    // The note shows the kind's text while it is NULL; a note equal to that text stays NULL.
    db::UpdateSql usql;
    usql.computedColumns.append(
        {QStringLiteral("Shown"), QStringLiteral("Note"),
         QStringLiteral("NullIf(:NEW_Shown, (Select d.Content From d_Kinds d Where d.ID = "
                        ":NEW_Kind_ID))"),
         QStringLiteral("Coalesce(Note, (Select d.Content From d_Kinds d Where d.ID = "
                        "Kind_ID))")});
    q.setUpdateSql(&usql);
    q.setUpdateTable(QStringLiteral("Items"));
    q.setSql(
        QStringLiteral("Select i.ID, i.Kind_ID, Coalesce(i.Note, (Select d.Content From "
                       "d_Kinds d Where d.ID = i.Kind_ID)) as Shown From Items i Order By "
                       "i.ID"));
    q.open();
    const auto note = [this] {
        return one(QStringLiteral("Select ifnull(Note, 'null') From Items Where ID = 1"));
    };
    q.fieldByName(QStringLiteral("Shown")).setReadOnly(false);
    EXPECT_EQ(f("Shown"), QVariant(QStringLiteral("Пятый")));
    q.edit();
    set("Shown", QStringLiteral("own text"));
    q.post();
    EXPECT_EQ(note(), QVariant(QStringLiteral("own text")));
    q.edit();
    set("Shown", QStringLiteral("Пятый"));
    q.post();
    EXPECT_EQ(note(), QVariant(QStringLiteral("null")));
    // Another user wrote a note meanwhile: what this user saw is no longer what the row shows.
    con.execute(QStringLiteral("Update Items Set Note = 'theirs' Where ID = 1"));
    q.edit();
    set("Shown", QStringLiteral("mine"));
    EXPECT_THROW(q.post(), base::Error);
    EXPECT_EQ(note(), QVariant(QStringLiteral("theirs")));
}

TEST_F(QueryTest, AComputedColumnsDeclarationAloneKeepsItsFieldWritableAcrossEveryReread) {
    // One declaration says both that the shown text takes a value and how it goes back; it
    // holds after every way the rows are read again, and without it the field stays read-only.
    db::UpdateSql usql;
    usql.computedColumns.append({QStringLiteral("Shown"), QStringLiteral("Note"),
                                 QStringLiteral("NullIf(:NEW_Shown, Name)"),
                                 QStringLiteral("Coalesce(Note, Name)")});
    q.setUpdateSql(&usql);
    q.setUpdateTable(QStringLiteral("Items"));
    q.setSql(QStringLiteral(
        "Select i.ID, i.Name, Coalesce(i.Note, i.Name) as Shown From Items i Order By i.ID"));
    q.open();
    const std::vector<std::function<void()>> rereads = {
        [&] { q.refresh(); },
        [&] {
            q.close();
            q.open();
        },
    };
    for (size_t i = 0; i <= rereads.size(); ++i) {
        ASSERT_FALSE(q.fieldByName(QStringLiteral("Shown")).isReadOnly()) << i;
        q.first();
        q.edit();
        set("Shown", QStringLiteral("wording %1").arg(i));
        q.post();
        EXPECT_EQ(one(QStringLiteral("Select Note From Items Where ID = 1")),
                  QVariant(QStringLiteral("wording %1").arg(i)));
        if (i < rereads.size()) {
            rereads[i]();
        }
    }
    usql.computedColumns.clear();
    q.refresh();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("Shown")).isReadOnly());
}

namespace {

// How a new row is written: through an insert text of the update object ("…;\nSelect
// Last_Insert_Autogen() AS ID") or through the generated insert.
struct InsertWay {
    const char* name;
    bool text;
};
const InsertWay kInsertWays[] = {{"insert text", true}, {"generated insert", false}};

void useInsertText(db::Query& q, db::UpdateSql& usql, bool text) {
    if (text) {
        usql.insertSql = QStringLiteral(
            "Insert Into Items (Num, Name) Values (:NEW_Num, :NEW_Name);\n"
            "Select Last_Insert_Autogen() AS ID");
        q.setUpdateSql(&usql);
    }
}

}  // namespace

TEST_F(QueryTest, AStoreRefusedAsBusyLeavesNoTransactionOpenAndTheNextStoreWritesOnce) {
    // Another program reads the project for longer than the connection waits: the commit at
    // the end of a statement text cannot take the file. Whatever statement failed, the text
    // is undone and the connection holds no transaction, so the other program can write, and
    // the next store writes the row once.
    const QString file = con.fileName();
    for (const InsertWay& way : kInsertWays) {
        SCOPED_TRACE(way.name);
        db::Connection mine;
        mine.open(file, db::ConnectionOptions{50, false});
        db::Query d(&mine);
        db::UpdateSql usql;
        useInsertText(d, usql, way.text);
        d.setSql(QString::fromUtf8(kSelect));
        d.open();
        const QString name = QString::fromLatin1(way.name);
        db::Connection reader;
        reader.open(file, db::ConnectionOptions{50, false});
        reader.execute(QStringLiteral("Begin"));
        reader.execute(QStringLiteral("Select Count(*) From Items"));
        d.append();
        d.fieldByName(QStringLiteral("Name")).setValue(name);
        try {
            d.post();
            ADD_FAILURE() << "stored while another program read the file";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(),
                      db::detail::userText(SQLITE_BUSY, QFileInfo(file).canonicalFilePath()));
        }
        EXPECT_FALSE(mine.inTransaction());
        EXPECT_EQ(d.state(), db::State::Insert);
        reader.execute(QStringLiteral("Commit"));
        // The other program writes while the dialog is open.
        EXPECT_NO_THROW(
            reader.execute(QStringLiteral("Update Items Set Note = 'theirs' Where "
                                          "ID = 1")));
        d.post();
        EXPECT_FALSE(mine.inTransaction());
        const QVariant id = d.fieldByName(QStringLiteral("ID")).value();
        const db::ExecResult rows = reader.execute(
            QStringLiteral("Select ID From Items Where Name = :N"), QVariantList{name});
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_EQ(rows.rows[0][0], id);
        reader.execute(QStringLiteral("Delete From Items Where Name = :N"), QVariantList{name});
    }
}

TEST_F(QueryTest, AnInsertTheDatabaseIgnoredIsReportedAndTakesNoOtherRowsKey) {
    // Another program's trigger skips some new rows without an error. The connection's last
    // row id then belongs to the row inserted before: it must not become the new row's key.
    con.execute(
        QStringLiteral("Create Trigger Items_Skip Before Insert On Items When "
                       "new.Name Like 'skipped%' Begin Select Raise(Ignore); End"));
    for (const InsertWay& way : kInsertWays) {
        SCOPED_TRACE(way.name);
        db::Query d(&con);
        db::UpdateSql usql;
        useInsertText(d, usql, way.text);
        d.setSql(QString::fromUtf8(kSelect));
        d.open();
        con.execute(QStringLiteral("Insert Into Items (Name) Values (:N)"),
                    QVariantList{QString::fromLatin1(way.name)});
        const QVariant count = one(QStringLiteral("Select Count(*) From Items"));
        d.append();
        d.fieldByName(QStringLiteral("Name"))
            .setValue(QStringLiteral("skipped ") + QString::fromLatin1(way.name));
        try {
            d.post();
            ADD_FAILURE() << "an insert that stored nothing passed for stored";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(db::kInsertIgnored));
        }
        EXPECT_EQ(d.state(), db::State::Insert);
        EXPECT_TRUE(d.fieldByName(QStringLiteral("ID")).isNull());
        EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items")), count);
        EXPECT_FALSE(con.inTransaction());
        // A row the database takes is stored with its own key.
        d.fieldByName(QStringLiteral("Name"))
            .setValue(QStringLiteral("taken ") + QString::fromLatin1(way.name));
        d.post();
        EXPECT_EQ(one(QStringLiteral("Select Name From Items Where ID = %1")
                          .arg(d.fieldByName(QStringLiteral("ID")).asInteger())),
                  QVariant(QStringLiteral("taken ") + QString::fromLatin1(way.name)));
    }
}

TEST_F(QueryTest, AnUpdateTheDatabaseIgnoredIsNamedForWhatItIs) {
    con.execute(
        QStringLiteral("Create Trigger Items_Keep Before Update Of Num On Items When "
                       "new.Num = 99 Begin Select Raise(Ignore); End"));
    q.open();
    q.goToRow(1);
    q.edit();
    set("Num", 99);
    try {
        q.post();
        ADD_FAILURE() << "an ignored update passed for stored";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(db::kChangeIgnored));
    }
    EXPECT_EQ(q.state(), db::State::Edit);
    EXPECT_EQ(one(QStringLiteral("Select Num From Items Where ID = 2")), QVariant(qlonglong(7)));
    // Refreshing shows the row as stored, and a change the database takes is stored.
    q.refresh();
    EXPECT_EQ(f("Num"), QVariant(qlonglong(7)));
    q.edit();
    set("Num", 98);
    q.post();
    EXPECT_EQ(one(QStringLiteral("Select Num From Items Where ID = 2")), QVariant(qlonglong(98)));
    // A row another user changed meanwhile is still reported as such.
    con.execute(QStringLiteral("Update Items Set Num = 5 Where ID = 2"));
    q.edit();
    set("Num", 97);
    try {
        q.post();
        ADD_FAILURE() << "a stale value was written";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(db::kRecordChanged));
    }
}

// Posting row after row inside one transaction runs the insert without a savepoint of its own
// where that is safe. Whenever a trigger can write before it ignores the row, the post is
// still undone whole: the trigger there before the rows, made by another workplace between
// two transactions, or made by this connection inside the transaction.
TEST_F(QueryTest, InsideACallersTransactionAnIgnoredInsertLeavesNothingOfItsTrigger) {
    enum class Comes { Before, BetweenTransactions, InsideTheTransaction };
    const struct {
        const char* name;
        Comes comes;
    } cases[] = {{"before the rows", Comes::Before},
                 {"from another workplace between two transactions", Comes::BetweenTransactions},
                 {"inside the transaction", Comes::InsideTheTransaction}};
    const QString trigger = QStringLiteral(
        "Create Trigger Items_Log Before Insert On Items Begin "
        "Insert Into Log (Name) Values (new.Name); "
        "Select Raise(Ignore) Where new.Name Like 'skipped%'; End");
    con.execute(QStringLiteral("Create Table Log (Name TEXT NOT NULL)"));
    db::Connection other;
    other.open(con.fileName());
    for (const InsertWay& way : kInsertWays) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", the trigger " + c.name);
            const QString tag =
                QString::fromLatin1(way.name) + u' ' + QString::number(int(c.comes));
            if (c.comes == Comes::Before) {
                con.execute(trigger);
            }
            db::Query d(&con);
            db::UpdateSql usql;
            useInsertText(d, usql, way.text);
            d.setSql(QString::fromUtf8(kSelect));
            d.open();
            const auto post = [&](const QString& name) {
                d.append();
                d.fieldByName(QStringLiteral("Name")).setValue(name);
                d.post();
            };
            db::Transaction tr(&con);
            tr.start();
            for (int i = 0; i < 3; ++i) {
                post(QStringLiteral("row %1 ").arg(i) + tag);
            }
            if (c.comes == Comes::BetweenTransactions) {
                tr.commit();
                other.execute(trigger);
                tr.start();
            } else if (c.comes == Comes::InsideTheTransaction) {
                con.execute(trigger);
            }
            for (int i = 0; i < 2; ++i) {
                const QString skipped = QStringLiteral("skipped %1 ").arg(i) + tag;
                try {
                    post(skipped);
                    ADD_FAILURE() << "an insert that stored nothing passed for stored";
                } catch (const base::Error& e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(db::kInsertIgnored));
                }
                d.cancel();
                EXPECT_EQ(
                    one(QStringLiteral("Select Count(*) From Log Where Name Like 'skipped%'")),
                    QVariant(qlonglong(0)));
                post(QStringLiteral("kept %1 ").arg(i) + tag);
            }
            tr.commit();
            EXPECT_EQ(one(QStringLiteral("Select group_concat(Name, ',') From Log Where Name "
                                         "Not Like 'row%'")),
                      QVariant(QStringLiteral("kept 0 %1,kept 1 %1").arg(tag)));
            EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items Where Name Like 'skipped%'")),
                      QVariant(qlonglong(0)));
            con.execute(QStringLiteral("Drop Trigger Items_Log; Delete From Log"));
        }
    }
}

// A text of two writes is undone whole when its second fails, however often it ran before in
// the same transaction.
TEST_F(QueryTest, InsideACallersTransactionATextOfTwoWritesIsUndoneWhole) {
    con.execute(QStringLiteral("Create Table Log (Name TEXT NOT NULL)"));
    db::Query d(&con);
    db::UpdateSql usql;
    usql.insertSql = QStringLiteral(
        "Insert Into Items (Name, Note) Values (:NEW_Name, :NEW_Note);\n"
        "Insert Into Log (Name) Values (:NEW_Note)");
    d.setUpdateSql(&usql);
    d.setSql(QString::fromUtf8(kSelect));
    d.open();
    db::Transaction tr(&con);
    tr.start();
    for (const char* note : {"a", "b", "c"}) {
        d.append();
        d.fieldByName(QStringLiteral("Name")).setValue(QString::fromLatin1(note));
        d.fieldByName(QStringLiteral("Note")).setValue(QString::fromLatin1(note));
        d.post();
    }
    d.append();
    d.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("without a note"));
    EXPECT_THROW(d.post(), base::Error);  // the log takes no NULL
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Items Where Name = 'without a note'")),
              QVariant(qlonglong(0)));
    d.cancel();
    tr.commit();
    EXPECT_EQ(one(QStringLiteral("Select group_concat(Name, ',') From Log")),
              QVariant(QStringLiteral("a,b,c")));
}

namespace {

// "Select i.*": the dialogs' texts take the table's columns as they are when the row is read.
const char* kStarSelect =
    "Select i.*, (Select d.Content From d_Kinds d Where d.ID = i.Kind_ID) as Kind\n"
    "From Items i Order By i.ID";

// Made anew with the same columns in another order (create, copy, drop, rename), as a newer
// version of a program rebuilds a table.
const char* kRebuilt = R"(
CREATE TABLE Items_New (
  Note TEXT, Kind_ID TEXT, Name VARCHAR(50) NOT NULL, Code VARCHAR(10) NOT NULL DEFAULT 'x',
  Data BLOB, Stamp DATETIME, Day DATE, Price NUMERIC(10,2), Amount REAL, Num INTEGER,
  ID INTEGER PRIMARY KEY AUTOINCREMENT, Revision TEXT);
INSERT INTO Items_New (ID, Num, Amount, Price, Name, Note, Kind_ID, Day, Stamp, Data, Code,
  Revision) SELECT ID, Num, Amount, Price, Name, Note, Kind_ID, Day, Stamp, Data, Code, Revision
  FROM Items;
DROP TABLE Items;
ALTER TABLE Items_New RENAME TO Items;
)";

}  // namespace

TEST_F(TwoUsersTest, RowsAreReadInTheColumnsTheTableHasAfterAnotherProgramChangedIt) {
    db::UpdateSql usql;
    // The record refresh and a modify text that reads its row back.
    usql.fetchRowSql =
        QString::fromUtf8(kStarSelect)
            .replace(QStringLiteral("Order By i.ID"), QStringLiteral("Where i.ID = :OLD_ID"));
    usql.modifySql = QStringLiteral(
        "Update Items Set Note = :NEW_Note, Num = :NEW_Num Where ID = :OLD_ID;\n"
        "Select * From Items Where ID = :OLD_ID");
    q.setSql(QString::fromUtf8(kStarSelect));
    q.setUpdateSql(&usql);
    q.open();
    q.refreshRecord();
    q.goToRow(1);
    change(q, "Note", QStringLiteral("n"));
    // A field taken at the open, as the writers and reports keep them.
    db::Field* kind = &q.fieldByName(QStringLiteral("Kind"));
    db::Field* num = &q.fieldByName(QStringLiteral("Num"));
    const auto expectRow = [&](const char* step) {
        SCOPED_TRACE(step);
        q.goToRow(0);
        EXPECT_EQ(kind->value(), QVariant(QStringLiteral("Пятый")));
        EXPECT_EQ(f("Kind"), QVariant(QStringLiteral("Пятый")));
        EXPECT_EQ(f("Name"), QVariant(QStringLiteral("five")));
        EXPECT_EQ(num->value(), QVariant(qlonglong(5)));
        EXPECT_EQ(f("Code"), QVariant(QStringLiteral("x")));
        q.goToRow(1);
        EXPECT_EQ(f("Kind"), QVariant(QStringLiteral("С двоеточием")));
        EXPECT_EQ(f("Amount"), QVariant(2.5));
    };
    struct Case {
        const char* name;
        const char* change;
    };
    const Case cases[] = {
        {"a column added", "Alter Table Items Add Column Revision TEXT"},
        {"the table made anew in another order", kRebuilt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        other.execute(QString::fromUtf8(c.change));
        other.execute(QStringLiteral("Update Items Set Revision = 'r' || ID"));
        // The record refresh first (its statement was prepared on the old layout), then F5.
        q.goToRow(0);
        q.refreshRecord();
        EXPECT_EQ(kind->value(), QVariant(QStringLiteral("Пятый")));
        EXPECT_EQ(num->value(), QVariant(qlonglong(5)));
        EXPECT_EQ(f("Name"), QVariant(QStringLiteral("five")));
        q.refresh();
        expectRow("after F5");
        EXPECT_EQ(f("Revision"), QVariant(QStringLiteral("r2")));
        // A change is stored in its own column, the row it reads back lands in the fields of
        // the same names, and a copy of a row stores what it shows.
        change(q, "Note", QStringLiteral("changed"));
        EXPECT_EQ(one(QStringLiteral("Select Note || '|' || Num || '|' || Name From Items "
                                     "Where ID = 2")),
                  QVariant(QStringLiteral("changed|7|seven")));
        EXPECT_EQ(f("Note"), QVariant(QStringLiteral("changed")));
        EXPECT_EQ(f("Name"), QVariant(QStringLiteral("seven")));
        EXPECT_EQ(f("Amount"), QVariant(2.5));
        q.append();
        set("Name", QStringLiteral("copy"));
        set("Num", 7);
        set("Kind_ID", QStringLiteral("1:2"));
        set("Note", QStringLiteral("copied"));
        q.post();
        EXPECT_EQ(one(QStringLiteral("Select Num || '|' || Kind_ID || '|' || Note From Items "
                                     "Where Name = 'copy'")),
                  QVariant(QStringLiteral("7|1:2|copied")));
        q.remove();
        change(q, "Note", QStringLiteral("n"));
    }
    // The field of a column another program dropped stands for no column.
    db::Field* note = &q.fieldByName(QStringLiteral("Note"));
    other.execute(QStringLiteral("Alter Table Items Drop Column Note"));
    q.refresh();
    expectRow("after a column was dropped");
    EXPECT_EQ(q.findField(QStringLiteral("Note")), nullptr);
    try {
        (void)note->value();
        ADD_FAILURE() << "a dropped column still gave a value";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Поле 'Note' не найдено"));
    }
    q.close();
    q.setUpdateSql(nullptr);
}

// Another program drops or renames a column the query reads while a row is edited. The post
// stores the row whatever reads it back; a text that names the column cannot read the table
// again, and then the post says the row was stored and the refresh says what is shown, both in
// the user's words with the file named; a "Select i.*" reads the table in its columns as they are
// now. Either way later edits are stored.
TEST_F(TwoUsersTest, APostThatStoredIsToldAsStoredWhenTheTableCannotBeReadAgain) {
    enum class ReadBack { AfterPostRefresh, RowRefresh, FetchRowText };
    struct Case {
        const char* name;
        const char* sql;
        ReadBack readBack;
        const char* change;
        bool readsAgain;  // the text reads the table as it is now
    };
    const char* drop = "Alter Table Items Drop Column Note";
    const char* rename = "Alter Table Items Rename Column Note To Remark";
    const Case cases[] = {
        {"the dialogs' re-read, a column dropped", kSelect, ReadBack::AfterPostRefresh, drop,
         false},
        {"the dialogs' re-read, a column renamed", kSelect, ReadBack::AfterPostRefresh, rename,
         false},
        {"the row's re-read, a column dropped", kSelect, ReadBack::RowRefresh, drop, false},
        {"the fetch-row text, a column renamed", kSelect, ReadBack::FetchRowText, rename, false},
        {"i.*, a column dropped", kStarSelect, ReadBack::AfterPostRefresh, drop, true},
        {"i.*, a column renamed", kStarSelect, ReadBack::RowRefresh, rename, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir own;
        db::Connection mine;
        mine.open(makeDatabase(own, kSchema));
        db::Connection another;
        another.open(mine.fileName());
        const QString shown = u'"' + mine.fileName() + u'"';
        // Whatever the message says beside the file's name is in Russian.
        const auto english = [&](const QString& text) {
            return QString(text).remove(shown).contains(QRegularExpression("[A-Za-z]"));
        };
        db::UpdateSql usql;
        db::Query d(&mine);
        d.setSql(QString::fromUtf8(c.sql));
        if (c.readBack == ReadBack::AfterPostRefresh) {
            d.events.afterPost = [](db::Query& ds) {
                const QVariant id = ds.field(0).value();
                ds.refresh();
                ds.locate(QStringLiteral("ID"), id);
            };
        } else {
            d.setRefreshAfterPost(true);
        }
        if (c.readBack == ReadBack::FetchRowText) {
            usql.fetchRowSql = QString::fromUtf8(c.sql).replace(
                QStringLiteral("Order By i.ID"), QStringLiteral("Where i.ID = :OLD_ID"));
            d.setUpdateSql(&usql);
        }
        d.open();
        d.goToRow(1);
        another.execute(QString::fromUtf8(c.change));
        const auto store = [&](const char* field, const QVariant& v) -> QString {
            d.edit();
            d.fieldByName(QString::fromUtf8(field)).setValue(v);
            try {
                d.post();
            } catch (const db::StoredNotReadAgain& e) {
                return e.message();
            }
            return QString();
        };
        QString told = store("Num", 70);
        EXPECT_EQ(mine.scalar(QStringLiteral("Select Num From Items Where ID = 2")), 70);
        EXPECT_EQ(d.state(), db::State::Browse);
        EXPECT_EQ(d.fieldByName(QStringLiteral("Num")).value(), 70);
        if (c.readsAgain) {
            EXPECT_EQ(told, QString());
        } else {
            EXPECT_TRUE(told.startsWith(QStringLiteral("Запись сохранена в базе данных")))
                << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("Таблицу не удалось прочитать заново")))
                << told.toStdString();
            EXPECT_EQ(told.count(shown), 1) << told.toStdString();
            EXPECT_FALSE(english(told)) << told.toStdString();
        }
        // F5: the table in its columns as they are now, or why it is not, and the rows read
        // before stay.
        try {
            d.refresh();
            EXPECT_TRUE(c.readsAgain) << "a text naming a gone column read the table";
            EXPECT_EQ(d.findField(QStringLiteral("Note")), nullptr);
            EXPECT_EQ(d.findField(QStringLiteral("Remark")) != nullptr,
                      QLatin1String(c.change) == QLatin1String(rename));
        } catch (const db::NotReadAgain& e) {
            EXPECT_FALSE(c.readsAgain) << e.message().toStdString();
            EXPECT_TRUE(
                e.message().startsWith(QStringLiteral("Таблицу не удалось прочитать заново")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(shown)) << e.message().toStdString();
            EXPECT_FALSE(english(e.message())) << e.message().toStdString();
            EXPECT_FALSE(dynamic_cast<const db::StoredNotReadAgain*>(&e));
        }
        EXPECT_EQ(d.recordCount(), 3);
        EXPECT_EQ(d.currentRow(), 1);
        EXPECT_EQ(d.fieldByName(QStringLiteral("Num")).value(), 70);
        // A later edit of the same row is stored, and told as the first one.
        told = store("Amount", 4.5);
        EXPECT_EQ(told.isEmpty(), c.readsAgain) << told.toStdString();
        EXPECT_EQ(
            mine.scalar(QStringLiteral("Select Amount || '|' || Num From Items Where ID = 2")),
            QStringLiteral("4.5|70"));
        EXPECT_EQ(d.state(), db::State::Browse);
        d.close();
    }
}

// The re-read after a post runs into a query that does not end (another program made the count
// it reads endless): the run limit stops it, and the post is told as stored, without the words
// a stopped write would add that the change was not stored.
TEST_F(TwoUsersTest, AReadBackTheRunLimitStopsStillSaysTheRowWasStored) {
    con.execute(
        QStringLiteral("Create Table Flags (Endless INTEGER); Insert Into Flags Values (0)"));
    const db::ScopedRunLimit limit(300);
    db::Connection mine;
    mine.open(con.fileName());
    db::Query d(&mine);
    d.setSql(QStringLiteral(
        "Select i.ID, i.Num, (With Recursive r(n) As (Select 1 Union All Select n + 1 From r "
        "Where (Select Endless From Flags) = 1) Select count(*) From r) as Counted From Items i "
        "Order By i.ID"));
    d.events.afterPost = [](db::Query& ds) { ds.refresh(); };
    d.open();
    other.execute(QStringLiteral("Update Flags Set Endless = 1"));
    d.edit();
    d.fieldByName(QStringLiteral("Num")).setValue(70);
    try {
        d.post();
        ADD_FAILURE() << "an endless re-read passed";
    } catch (const db::StoredNotReadAgain& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Запись сохранена в базе данных. "
                                                  "Таблицу не удалось прочитать заново")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("не сохранен")))
            << e.message().toStdString();
    }
    EXPECT_EQ(one(QStringLiteral("Select Num From Items Where ID = 1")), 70);
    EXPECT_EQ(d.state(), db::State::Browse);
    EXPECT_EQ(d.recordCount(), 3);
}

// What an AfterPost handler writes itself is no reading again: where that write fails, the
// failure is told as it is, not as a stored row whose table could not be read.
TEST_F(TwoUsersTest, AWriteOfAnAfterPostHandlerThatFailsIsNotToldAsStored) {
    db::Connection mine;
    mine.open(con.fileName());
    db::Query d(&mine);
    d.setSql(QString::fromUtf8(kSelect));
    d.events.afterPost = [&](db::Query&) {
        mine.execute(QStringLiteral("Insert Into Journal (Note) Values ('posted')"));
    };
    d.open();
    d.edit();
    d.fieldByName(QStringLiteral("Num")).setValue(70);
    try {
        d.post();
        ADD_FAILURE() << "a handler's failed write passed";
    } catch (const db::NotReadAgain& e) {
        ADD_FAILURE() << "told as not read again: " << e.message().toStdString();
    } catch (const base::Error& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("Запись сохранена")))
            << e.message().toStdString();
    }
    EXPECT_EQ(mine.scalar(QStringLiteral("Select Num From Items Where ID = 1")), 70);
    d.close();
}

TEST_F(TwoUsersTest, AModifyTextThatChangedNoRowIsReportedAsTheGeneratedUpdateIs) {
    con.execute(
        QStringLiteral("Create Trigger Items_Keep Before Update Of Num On Items When "
                       "new.Num = 99 Begin Select Raise(Ignore); End"));
    db::UpdateSql usql;
    usql.modifySql = QStringLiteral(
        "Update Items Set Num = :NEW_Num, Note = :NEW_Note Where ID = :OLD_ID;\n"
        "Select ID From Items Where ID = :OLD_ID");
    struct Case {
        const char* name;
        const char* theirs;  // what the other program does meanwhile
        int num;
        const char* message;
        const char* stored;  // Num of row 2 afterwards, 'gone' when deleted
    };
    const Case cases[] = {
        {"a trigger passes it over", "", 99, db::kChangeIgnored, "7"},
        {"the row was deleted", "Delete From Items Where ID = 2", 70, db::kRecordChanged, "gone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q.close();
        q.setUpdateSql(&usql);
        q.open();
        q.goToRow(1);
        if (c.theirs[0] != '\0') {
            other.execute(QString::fromUtf8(c.theirs));
        }
        q.edit();
        set("Num", c.num);
        try {
            q.post();
            ADD_FAILURE() << "a change that stored nothing passed for stored";
        } catch (const base::Error& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(q.state(), db::State::Edit);
        EXPECT_FALSE(con.inTransaction());
        EXPECT_EQ(one(QStringLiteral("Select ifnull((Select Num From Items Where ID = 2), "
                                     "'gone')"))
                      .toString(),
                  QString::fromUtf8(c.stored));
        // F5 drops the edit and shows what is stored.
        q.refresh();
        EXPECT_EQ(q.state(), db::State::Browse);
    }
    EXPECT_EQ(q.recordCount(), 2);
    q.close();
    q.setUpdateSql(nullptr);
}

namespace {

// Another program's triggers that keep a journal of their own and pass some changes over
// after writing their journal row: what a refused post must leave behind is nothing.
const char* kJournalTriggers = R"(
CREATE TRIGGER Items_JournalInsert BEFORE INSERT ON Items BEGIN
  INSERT INTO Journal VALUES ('insert', new.Name);
  SELECT RAISE(IGNORE) WHERE new.Num = 13;
END;
CREATE TRIGGER Items_JournalUpdate BEFORE UPDATE ON Items BEGIN
  INSERT INTO Journal VALUES ('update', old.Name);
  SELECT RAISE(IGNORE) WHERE old.Num = 13;
END;
CREATE TRIGGER Items_JournalDelete BEFORE DELETE ON Items BEGIN
  INSERT INTO Journal VALUES ('delete', old.Name);
  SELECT RAISE(IGNORE) WHERE old.Num = 13;
END;
)";

// The ways a dataset writes a row: its generated statements, or texts of its own as the
// dialogs give them.
struct WriteWay {
    const char* name;
    const char* insertText;
    const char* modifyText;
    const char* deleteText;
};
const WriteWay kWriteWays[] = {
    {"generated statements", "", "", ""},
    {"texts of its own",
     "Insert Into Items (Num, Name) Values (:NEW_Num, :NEW_Name);\n"
     "Select Last_Insert_Autogen() AS ID",
     "Update Items Set Num = :NEW_Num, Name = :NEW_Name Where ID = :OLD_ID",
     "Delete From Items Where ID = :OLD_ID"},
};

void useWriteWay(db::Query& d, db::UpdateSql& usql, const WriteWay& way) {
    usql.insertSql = QString::fromUtf8(way.insertText);
    usql.modifySql = QString::fromUtf8(way.modifyText);
    usql.deleteSql = QString::fromUtf8(way.deleteText);
    d.setUpdateSql(&usql);
}

}  // namespace

// The user edits or deletes a row that another program's trigger passes over after writing
// its journal row: the post is refused, and the journal row goes with it, at every retry,
// inside a caller's transaction or not, and when the trigger came while the rows were open.
TEST_F(TwoUsersTest, ARefusedEditOrDeleteLeavesNothingOfWhatAnotherProgramsTriggerWrote) {
    const struct {
        const char* name;
        bool inTransaction;
    } scopes[] = {{"alone", false}, {"inside a caller's transaction", true}};
    con.execute(QStringLiteral("Create Table Journal (What TEXT NOT NULL, Name TEXT)"));
    for (const WriteWay& way : kWriteWays) {
        for (const auto& scope : scopes) {
            SCOPED_TRACE(std::string(way.name) + ", " + scope.name);
            con.execute(QStringLiteral("Update Items Set Num = 13 Where ID = 2"));
            other.execute(QString::fromUtf8(kJournalTriggers));
            db::Query d(&con);
            db::UpdateSql usql;
            useWriteWay(d, usql, way);
            d.setSql(QString::fromUtf8(kSelect));
            d.open();
            db::Transaction tr(&con);
            if (scope.inTransaction) {
                tr.start();
                // Changes taken before: the same texts ran in this stretch of the transaction.
                d.goToRow(0);
                change(d, "Name", QStringLiteral("first"));
                d.goToRow(2);
                d.remove();
            }
            const QVariant journal = one(QStringLiteral("Select Count(*) From Journal"));
            for (int retry = 0; retry < 2; ++retry) {
                d.goToRow(1);
                ASSERT_EQ(d.fieldByName(QStringLiteral("Name")).value(),
                          QVariant(QStringLiteral("seven")));
                d.edit();
                d.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("renamed"));
                try {
                    d.post();
                    ADD_FAILURE() << "a change passed over was taken for stored";
                } catch (const base::Error& e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(db::kChangeIgnored));
                }
                d.cancel();
                try {
                    d.remove();
                    ADD_FAILURE() << "a delete passed over was taken for done";
                } catch (const base::Error& e) {
                    EXPECT_EQ(e.message(), QString::fromUtf8(db::kDeleteIgnored));
                }
                d.append();
                d.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("new"));
                d.fieldByName(QStringLiteral("Num")).setValue(13);
                EXPECT_THROW(d.post(), base::Error);
                d.cancel();
                EXPECT_EQ(one(QStringLiteral("Select Count(*) From Journal")), journal);
            }
            EXPECT_EQ(con.inTransaction(), scope.inTransaction);
            if (scope.inTransaction) {
                tr.commit();
            }
            EXPECT_EQ(one(QStringLiteral("Select Name From Items Where ID = 2")),
                      QVariant(QStringLiteral("seven")));
            EXPECT_EQ(one(QStringLiteral("Select Count(*) From Journal Where Name In ('seven', "
                                         "'new')")),
                      QVariant(qlonglong(0)));
            other.execute(QStringLiteral(
                "Drop Trigger Items_JournalInsert; Drop Trigger Items_JournalUpdate; Drop "
                "Trigger Items_JournalDelete; Delete From Items; Insert Into Items (ID, Num, "
                "Name) Values (1, 5, 'five'), (2, 7, 'seven'), (3, 9, 'nine'); Delete From "
                "Journal"));
        }
    }
}

// A statement that fails after it changed some rows keeps them where the trigger fails with
// FAIL or the statement or a column declares FAIL: a refused text still leaves nothing, also
// where the same text ran and was stored just before in a caller's transaction.
TEST_F(QueryTest, ATextThatFailsLeavesNothingWhereFailKeepsTheRowsBefore) {
    con.execute(QStringLiteral(
        "Create Table Journal (Name TEXT);"
        "Create Table Unique_Fail (ID INTEGER PRIMARY KEY, Code TEXT UNIQUE ON CONFLICT FAIL);"
        "Insert Into Unique_Fail Values (1, 'a'), (2, 'b'), (3, 'c');"
        "Create Trigger Items_Refuse Before Update Of Note On Items Begin "
        "Insert Into Journal Values (old.Name); "
        "Select Raise(Fail, 'refused') Where new.Note = 'refused'; End"));
    struct Case {
        const char* name;
        const char* text;  // with :V = taken stored, with :V = refused fails on its last row
        const char* taken;
        const char* refused;
        const char* check;
    };
    const Case cases[] = {
        {"a trigger failing with FAIL",
         "Update Items Set Note = iif(ID = 3, :V, 'ok') Where ID In (1, 3)", "fine", "refused",
         "Select ifnull(group_concat(Name), '') || '/' || (Select group_concat(ifnull(Note, "
         "'-')) From Items) From Journal"},
        {"a statement declaring FAIL",
         "Update Or Fail Items Set Name = iif(ID = 3, :V, Name || '!') Where ID > 1", "nine",
         "five", "Select group_concat(Name) From Items"},
        {"a column declaring FAIL",
         "Update Unique_Fail Set Code = iif(ID = 3, :V, Code || '!') Where ID > 1", "c", "a",
         "Select group_concat(Code) From Unique_Fail"},
    };
    const auto with = [](const char* v) {
        db::Params p;
        p.parse(QStringLiteral(":V"));
        p.assign({QString::fromUtf8(v)});
        return p;
    };
    db::Transaction tr(&con);
    for (const bool inTransaction : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inTransaction ? ", in a transaction" : ""));
            if (inTransaction) {
                tr.start();
            }
            for (int run = 0; run < 2; ++run) {
                con.executeAtomic(QString::fromUtf8(c.text), with(c.taken));
                const QVariant before = one(QString::fromUtf8(c.check));
                EXPECT_THROW(con.executeAtomic(QString::fromUtf8(c.text), with(c.refused)),
                             base::Error);
                EXPECT_EQ(one(QString::fromUtf8(c.check)), before);
            }
            EXPECT_EQ(con.inTransaction(), inTransaction);
            if (inTransaction) {
                tr.commit();
            }
        }
    }
}

// A seeded walk of posts (inserts, edits, deletes through the generated statements and through
// texts of their own, alone and in a caller's transaction) against triggers that journal every
// change and pass some over, triggers another program makes anew between transactions: every
// post either stores its change with one journal row, or is refused and leaves nothing.
TEST(RefusedPostWalk, NoRefusedPostLeavesAWrite) {
    testsupport::TempDir dir;
    db::Connection con;
    con.open(makeDatabase(dir, R"(
CREATE TABLE W (ID INTEGER PRIMARY KEY AUTOINCREMENT, Num INTEGER, Name TEXT NOT NULL);
CREATE TABLE Journal (What TEXT NOT NULL, Name TEXT);
)"));
    const QString triggers = QStringLiteral(R"(
CREATE TRIGGER W_Insert BEFORE INSERT ON W BEGIN
  INSERT INTO Journal VALUES ('insert', new.Name);
  SELECT RAISE(IGNORE) WHERE new.Num % 4 = 0;
END;
CREATE TRIGGER W_Update BEFORE UPDATE ON W BEGIN
  INSERT INTO Journal VALUES ('update', old.Name);
  SELECT RAISE(IGNORE) WHERE new.Num % 4 = 0;
END;
CREATE TRIGGER W_Delete BEFORE DELETE ON W BEGIN
  INSERT INTO Journal VALUES ('delete', old.Name);
  SELECT RAISE(IGNORE) WHERE old.Name LIKE 'keep%';
END;
)");
    const QString dropTriggers =
        QStringLiteral("DROP TRIGGER W_Insert; DROP TRIGGER W_Update; DROP TRIGGER W_Delete");
    db::Connection other;
    other.open(con.fileName());
    other.execute(triggers);

    db::UpdateSql texts;
    texts.insertSql = QStringLiteral(
        "Insert Into W (Num, Name) Values (:NEW_Num, :NEW_Name);\n"
        "Select Last_Insert_Autogen() AS ID");
    texts.modifySql =
        QStringLiteral("Update W Set Num = :NEW_Num, Name = :NEW_Name Where ID = :OLD_ID");
    texts.deleteSql = QStringLiteral("Delete From W Where ID = :OLD_ID");
    db::Query generated(&con);
    db::Query ownTexts(&con);
    ownTexts.setUpdateSql(&texts);
    for (db::Query* d : {&generated, &ownTexts}) {
        d->setSql(QStringLiteral("Select ID, Num, Name From W Order By ID"));
        d->open();
    }
    std::map<qlonglong, std::pair<qlonglong, QString>> model;  // ID -> Num, Name
    qlonglong journal = 0;
    const auto stored = [&] {
        std::map<qlonglong, std::pair<qlonglong, QString>> rows;
        for (const QVariantList& r :
             con.execute(QStringLiteral("Select ID, Num, Name From W")).rows) {
            rows[r[0].toLongLong()] = {r[1].toLongLong(), r[2].toString()};
        }
        return rows;
    };
    db::Transaction tr(&con);
    std::mt19937 random(20261217);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    int refused = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (pick(12) == 0) {
            if (tr.isActive()) {
                tr.commit();
            } else if (pick(3) == 0) {
                // Another program makes its triggers anew while no transaction is open.
                other.execute(dropTriggers);
                other.execute(triggers);
            } else {
                tr.start();
            }
        }
        db::Query& d = pick(2) == 0 ? generated : ownTexts;
        const qlonglong num = pick(12);
        const QString name = QString::fromLatin1(pick(3) == 0 ? "keep %1" : "row %1").arg(step);
        const int op = d.recordCount() == 0 ? 0 : pick(3);
        bool passedOver = false;
        qlonglong id = 0;
        try {
            if (op == 0) {
                passedOver = num % 4 == 0;
                d.append();
                d.fieldByName(QStringLiteral("Num")).setValue(num);
                d.fieldByName(QStringLiteral("Name")).setValue(name);
                d.post();
                id = d.fieldByName(QStringLiteral("ID")).asInteger();
            } else {
                d.goToRow(pick(d.recordCount()));
                id = d.fieldByName(QStringLiteral("ID")).asInteger();
                if (op == 1) {
                    passedOver = num % 4 == 0;
                    d.edit();
                    d.fieldByName(QStringLiteral("Num")).setValue(num);
                    d.fieldByName(QStringLiteral("Name")).setValue(name);
                    d.post();
                } else {
                    passedOver = model[id].second.startsWith(QLatin1String("keep"));
                    d.remove();
                }
            }
            EXPECT_FALSE(passedOver) << "a change passed over was taken for stored";
            ++journal;
            if (op == 2) {
                model.erase(id);
            } else {
                model[id] = {num, name};
            }
        } catch (const base::Error& e) {
            EXPECT_TRUE(passedOver) << e.message().toStdString();
            ++refused;
            d.cancel();
        }
        ASSERT_EQ(stored(), model);
        ASSERT_EQ(con.scalar(QStringLiteral("Select Count(*) From Journal")).toLongLong(), journal);
        for (db::Query* q : {&generated, &ownTexts}) {
            q->refresh();
        }
    }
    if (tr.isActive()) {
        tr.commit();
    }
    EXPECT_EQ(stored(), model);
    EXPECT_GT(refused, 60);
    EXPECT_GT(journal, 150);
}

// Another program shows Items through a view whose triggers write the table beneath: a row of it
// is changed and deleted as a row of the table is, and refused the same way while the table
// beneath, rebuilt without its key, holds two rows with its ID.
TEST_F(TwoUsersTest, ARowOfAViewWithTriggersIsWrittenAloneOrRefused) {
    const QString view = QStringLiteral(
        "Create View Items As Select * From Items_Base;"
        "Create Trigger items_upd Instead Of Update On Items Begin Update Items_Base Set Note = "
        "NEW.Note, Num = NEW.Num Where ID = OLD.ID; End;"
        "Create Trigger items_del Instead Of Delete On Items Begin Delete From Items_Base Where "
        "ID = OLD.ID; End;");
    other.execute(QStringLiteral("Alter Table Items Rename To Items_Base;") + view);
    const QString rows = QStringLiteral(
        "Select group_concat(ID || ':' || Name || ':' || ifnull(Note, ''), ',') From (Select * "
        "From Items_Base Order By Name)");
    q.close();
    q.open();
    q.goToRow(1);
    change(q, "Note", QStringLiteral("mine"));
    q.goToRow(0);
    q.remove();
    EXPECT_EQ(one(rows), QVariant(QStringLiteral("3:nine:,2:seven:mine")));

    other.execute(QStringLiteral(
                      "Drop View Items; Create Table Items_Copy As Select * From Items_Base; Drop "
                      "Table Items_Base; Alter Table Items_Copy Rename To Items_Base; Insert Into "
                      "Items_Base (ID, Num, Name, Note, Code) Values (2, 8, 'eight', 'n', 'x');") +
                  view);
    const QVariant before = one(rows);
    q.refresh();
    ASSERT_EQ(q.recordCount(), 3);
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "a delete" : "a change");
        ASSERT_TRUE(q.locate(QStringLiteral("Name"), QStringLiteral("seven")));
        try {
            if (deleting) {
                q.remove();
            } else {
                change(q, "Note", QStringLiteral("again"));
            }
            ADD_FAILURE() << "a write of two rows with one ID passed";
        } catch (const base::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("несколько строк с ключом 2")))
                << e.message().toStdString();
        }
        q.cancel();
        EXPECT_EQ(one(rows), before);
    }
}
