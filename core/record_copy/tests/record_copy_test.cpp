/*
 * Tests the row copy against a temporary SQLite database. Its schema holds one row in each
 * dictionary the conversions consult, a Legacy table of the older layout, and several target
 * tables. Each test puts rows into a source table, opens the target with db::Query, appends a row,
 * runs CopyDataSetRecord and posts, then reads the stored row back with plain SQL. ConversionTable
 * walks every conversion kind and its edge cases through copyOne. The other tests check exact
 * exclusion, the order of fills against copies, a missing fill target, both auto-increment modes,
 * and copying of stored cells byte for byte.
 */
#include "core/record_copy/record_copy.h"

#include <gtest/gtest.h>

#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/tests/fixture.h"
#include "platform/ui/testing/fake_services.h"

namespace {

// Dictionaries with one row of each kind the conversions consult, a table of the older layout
// and tables of the current one (the same columns in two orders).
const char* kSchema = R"(
CREATE TABLE d_Forestries (ID TEXT PRIMARY KEY, Content TEXT, Value TEXT);
INSERT INTO d_Forestries VALUES ('50:F_1', 'Лесничество', '12');
CREATE TABLE d_SubForestries (ID TEXT PRIMARY KEY, Content TEXT, Value TEXT);
INSERT INTO d_SubForestries VALUES ('50:S_1', 'Участковое', '7');
CREATE TABLE d_ExAuthorities (ID TEXT PRIMARY KEY, Content TEXT, ID_OLD TEXT);
INSERT INTO d_ExAuthorities VALUES ('0574', 'Управление', '574');
CREATE TABLE d_LandCategories (ID TEXT PRIMARY KEY, Content TEXT, ID_OLD TEXT);
INSERT INTO d_LandCategories VALUES ('0002', 'Гари', '2');
CREATE TABLE d_TypeCuttings (ID TEXT PRIMARY KEY, Content TEXT, ID_OLD TEXT);
INSERT INTO d_TypeCuttings VALUES ('0001', 'Рубка', '1');
CREATE TABLE d_Farms (ID TEXT PRIMARY KEY, Content TEXT);
INSERT INTO d_Farms VALUES ('3510001', 'Хвойное');
CREATE TABLE d_UnitTypes (ID TEXT PRIMARY KEY, Content TEXT, ShortName TEXT);
INSERT INTO d_UnitTypes VALUES ('008', 'Километр', 'км');
CREATE TABLE d_Bonitets (ID TEXT PRIMARY KEY, Content TEXT, ID_OLD TEXT);
INSERT INTO d_Bonitets VALUES ('2', 'Iа', 'Iа');
CREATE TABLE d_Completeness (ID TEXT PRIMARY KEY, Content TEXT, ID_OLD TEXT);
INSERT INTO d_Completeness VALUES ('01', '0.1', '0.1');
CREATE TABLE d_Documents (ID TEXT PRIMARY KEY, Content TEXT, Doc_Type INTEGER);
INSERT INTO d_Documents VALUES ('0101', 'Договор аренды лесного участка', 1);

CREATE TABLE Legacy (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nn INTEGER, Subject_ID,
  Forestry_ID TEXT, SubForestry_ID TEXT, ExAuthority_ID TEXT, LandCategory_ID TEXT,
  TypeCutting_ID TEXT, Farm TEXT, UnitType TEXT, Bonitet TEXT, Completeness TEXT,
  Org_Inn TEXT, Org_Ogrn TEXT, Per_FirstName TEXT, Per_LastName TEXT, Per_Partmonic TEXT,
  Per_Inn TEXT, Per_Document_ID INTEGER, Ip_FirstName TEXT, Ip_LastName TEXT,
  Ip_Partmonic TEXT, Ip_Inn TEXT, Ip_Ogrn TEXT, Doc_Name TEXT, FirstName TEXT, Comment TEXT);
CREATE TABLE Current (ID INTEGER PRIMARY KEY AUTOINCREMENT, nn INTEGER, Subject_ID TEXT,
  Forestry_ID TEXT, SubForestry_ID TEXT, ExAuthority_ID TEXT, LandCategory_ID TEXT,
  TypeCutting_ID TEXT, Farm_ID TEXT, Farm TEXT, UnitType_ID TEXT, UnitType TEXT,
  Bonitet_ID TEXT, Bonitet TEXT, Completeness_ID TEXT, Completeness TEXT,
  Inn TEXT, Ogrn TEXT, FirstName TEXT, LastName TEXT, Partmonic TEXT, Document_ID INTEGER,
  Doc_Code TEXT, Org_Inn TEXT, Org_Ogrn TEXT, Per_FirstName TEXT, Per_LastName TEXT,
  Per_Partmonic TEXT, Per_Inn TEXT, Per_Document_ID INTEGER, Ip_FirstName TEXT,
  Ip_LastName TEXT, Ip_Partmonic TEXT, Ip_Inn TEXT, Ip_Ogrn TEXT, Doc_Name TEXT, Extra TEXT
    DEFAULT 'по умолчанию');
CREATE TABLE NameFirst (ID INTEGER PRIMARY KEY AUTOINCREMENT, FirstName TEXT, Per_FirstName TEXT);
CREATE TABLE NameLast (ID INTEGER PRIMARY KEY AUTOINCREMENT, Per_FirstName TEXT, FirstName TEXT);
CREATE TABLE NoCode (ID INTEGER PRIMARY KEY AUTOINCREMENT, Doc_Name TEXT);
CREATE TABLE Scans (ID INTEGER PRIMARY KEY AUTOINCREMENT, Doc_Issue VARCHAR(500), Doc_Date DATE,
  File_Obj BLOB);
CREATE TABLE Rebuilt (ID INT, Doc_Issue TEXT, Doc_Date NUM, File_Obj);
)";

class RecordCopyTest : public ::testing::Test {
  protected:
    // Each test gets a fresh database file in its own temporary folder, and a failed connection
    // stops the test before any copy.
    void SetUp() override {
        dm.dbFile = dbtest::makeDatabase(dir, kSchema);
        ASSERT_TRUE(dm.Connect());
    }

    // Puts one Legacy row with the given columns, copies it into `table` and returns the new
    // row's value of `column`.
    QVariant copyOne(const QString& table, const QString& column, const QString& srcColumn,
                     const QVariant& value, const QStringList& exclude = {}) {
        // Legacy is emptied first, so the source holds exactly one row with only srcColumn set.
        // Every other column is NULL, which keeps the fills of NULL targets active.
        dm.con->execute(QStringLiteral("Delete From Legacy"));
        dm.con->execute(QStringLiteral("Insert Into Legacy (%1) Values (:v)").arg(srcColumn),
                        QVariantList{value});
        auto src = dm.OpenSQL(QStringLiteral("Select * From Legacy"));
        db::Query dst(dm.con);
        dst.setSql(QStringLiteral("Select * From %1").arg(table));
        dst.open();
        dst.append();
        // lastInsertRowId names the row that post just wrote, so the read-back below finds it by
        // ID.
        CopyDataSetRecord(dm, *src, dst, exclude, false);
        dst.post();
        return dm.con->scalar(QStringLiteral("Select %1 From %2 Where ID = %3")
                                  .arg(column, table)
                                  .arg(dm.con->lastInsertRowId()));
    }

    // dm is declared after dir, so it is constructed with dir's path already available and
    // destroyed before dir.
    ui::testing::FakeServices fake;
    testsupport::TempDir dir;
    TdmFDac dm{nullptr, 0, dir.path()};
};

TEST_F(RecordCopyTest, ConversionTable) {
    struct Case {
        const char* src;    // the Legacy column set
        QVariant value;     // its value
        const char* dst;    // the Current column read back
        QVariant expected;  // NULL: expect NULL
    };
    // Used as an expected value, a default QVariant means the read-back must be NULL, not empty
    // text.
    const QVariant null;
    // Each entry is copied alone. "Farm" fills Farm_ID by looking up Content in d_Farms and is
    // also copied into Farm unchanged. "Doc_Name" with no matching dictionary row leaves empty
    // text in Doc_Code, not NULL. Per_Document_ID both fills Document_ID and keeps its own column.
    const Case cases[] = {
        {"Subject_ID", "7", "Subject_ID", "07"},
        {"Subject_ID", "77", "Subject_ID", "77"},
        {"Subject_ID", 5, "Subject_ID", "05"},
        {"Forestry_ID", "12", "Forestry_ID", "50:F_1"},
        {"Forestry_ID", "50:F_9", "Forestry_ID", "50:F_9"},
        {"Forestry_ID", "99", "Forestry_ID", ""},  // no dictionary row: empty text
        {"Forestry_ID", null, "Forestry_ID", null},
        {"SubForestry_ID", "7", "SubForestry_ID", "50:S_1"},
        {"ExAuthority_ID", "574", "ExAuthority_ID", "0574"},
        {"ExAuthority_ID", "5740", "ExAuthority_ID", "5740"},
        {"LandCategory_ID", "2", "LandCategory_ID", "0002"},
        {"TypeCutting_ID", "1", "TypeCutting_ID", "0001"},
        {"Farm", "Хвойное", "Farm_ID", "3510001"},
        {"Farm", "Хвойное", "Farm", "Хвойное"},
        {"UnitType", "км", "UnitType_ID", "008"},
        {"Bonitet", "Iа", "Bonitet_ID", "2"},
        {"Completeness", "0.1", "Completeness_ID", "01"},
        {"Doc_Name", "Договор аренды лесного участка", "Doc_Code", "0101"},
        {"Doc_Name", "Неизвестный", "Doc_Code", ""},
        {"Org_Inn", "7701000000", "Inn", "7701000000"},
        {"Org_Ogrn", "1027700000000", "Ogrn", "1027700000000"},
        {"Per_FirstName", "Иван", "FirstName", "Иван"},
        {"Per_LastName", "Иванов", "LastName", "Иванов"},
        {"Per_Partmonic", "Иванович", "Partmonic", "Иванович"},
        {"Per_Inn", "770100000000", "Inn", "770100000000"},
        {"Per_Document_ID", 12, "Document_ID", 12},
        {"Per_Document_ID", 12, "Per_Document_ID", 12},
        {"Ip_FirstName", "Пётр", "FirstName", "Пётр"},
        {"Ip_LastName", "Петров", "LastName", "Петров"},
        {"Ip_Partmonic", "Петрович", "Partmonic", "Петрович"},
        {"Ip_Inn", "770200000000", "Inn", "770200000000"},
        {"Ip_Ogrn", "304770000000000", "Ogrn", "304770000000000"},
        {"Nn", 3, "nn", 3},                         // names pair without regard to case
        {"Comment", "x", "Extra", "по умолчанию"},  // no source column: left to its default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.src) + " -> " + c.dst);
        const QVariant got =
            copyOne(QStringLiteral("Current"), QLatin1String(c.dst), QLatin1String(c.src), c.value);
        // Non-null expectations are compared as text, so an integer such as 12 matches however its
        // type comes back.
        if (c.expected.isNull()) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        } else {
            EXPECT_EQ(got.toString(), c.expected.toString());
        }
    }
}

// Exclusion names target fields exactly. "nn" matches Current's column and leaves it NULL. "Nn"
// matches nothing there, so the value 4 still arrives through the case-insensitive pairing with
// Legacy's Nn.
TEST_F(RecordCopyTest, ExcludedFieldsAreComparedExactly) {
    EXPECT_TRUE(copyOne(QStringLiteral("Current"), QStringLiteral("nn"), QStringLiteral("Nn"), 4,
                        {QStringLiteral("nn")})
                    .isNull());
    EXPECT_EQ(copyOne(QStringLiteral("Current"), QStringLiteral("nn"), QStringLiteral("Nn"), 4,
                      {QStringLiteral("Nn")}),
              4);
}

// The Legacy row has Per_FirstName set and its own FirstName NULL. NameFirst and NameLast list
// FirstName and Per_FirstName in opposite orders, and that order decides whether the fill or the
// copy of NULL comes last.
TEST_F(RecordCopyTest, AFilledFieldHandledLaterIsCopiedAgainFromTheSource) {
    dm.con->execute(QStringLiteral("Insert Into Legacy (ID, Per_FirstName) Values (1, 'Иван')"));
    for (const char* table : {"NameFirst", "NameLast"}) {
        auto src = dm.OpenSQL(QStringLiteral("Select * From Legacy"));
        db::Query dst(dm.con);
        dst.setSql(QStringLiteral("Select * From %1").arg(QLatin1String(table)));
        dst.open();
        dst.append();
        CopyDataSetRecord(dm, *src, dst, {}, false);
        dst.post();
    }
    // The source's own FirstName is NULL: before Per_FirstName it is filled afterwards; after
    // it, the fill is overwritten by the copy.
    EXPECT_EQ(dm.con->scalar(QStringLiteral("Select FirstName From NameFirst")), "Иван");
    EXPECT_TRUE(dm.con->scalar(QStringLiteral("Select FirstName From NameLast")).isNull());
    EXPECT_EQ(dm.con->scalar(QStringLiteral("Select Per_FirstName From NameLast")), "Иван");
}

// NoCode has Doc_Name but no Doc_Code, so the lookup conversion finds no fill target and the name
// is copied unchanged.
TEST_F(RecordCopyTest, ADocumentNameWithoutACodeColumnIsCopiedWithoutTheConversion) {
    EXPECT_EQ(copyOne(QStringLiteral("NoCode"), QStringLiteral("Doc_Name"),
                      QStringLiteral("Doc_Name"), QStringLiteral("Договор аренды лесного участка")),
              QStringLiteral("Договор аренды лесного участка"));
}

// Both rows are copied inside one write transaction, so the sequence changes run in it. NoCode's
// sequence row is deleted first, so the first call has to insert it.
TEST_F(RecordCopyTest, FixAutoIncKeepsTheSourceKeys) {
    dm.con->execute(
        QStringLiteral("Insert Into Legacy (ID, Comment) Values (3, 'три'), (40, 'сорок');"
                       "Delete From SQLITE_SEQUENCE Where name = 'NoCode'"));
    auto src = dm.OpenSQL(QStringLiteral("Select ID, Doc_Name From Legacy Order By ID"));
    db::Query dst(dm.con);
    dst.setSql(QStringLiteral("Select * From NoCode"));
    dst.open();
    dm.trWrite->start();
    // Doc_Name is NULL in both Legacy rows; only ID carries data into NoCode.
    for (src->first(); !src->eof(); src->next()) {
        dst.append();
        CopyDataSetRecord(dm, *src, dst, {}, true);
        if (src->field(0).asInteger() == 40) {
            // The row of 3 left the sequence at 3; the fix sets it just below 40.
            EXPECT_EQ(dm.con->scalar(
                          QStringLiteral("Select seq From SQLITE_SEQUENCE Where name = 'NoCode'")),
                      39);
        }
        dst.post();
    }
    dm.trWrite->commit();
    const auto ids = dm.con->execute(QStringLiteral("Select ID From NoCode Order By ID"));
    ASSERT_EQ(ids.rows.size(), 2u);
    EXPECT_EQ(ids.rows[0][0], 3);
    EXPECT_EQ(ids.rows[1][0], 40);
    // Inserting the row with key 40 raises SQLite's stored seq from 39 to 40.
    EXPECT_EQ(
        dm.con->scalar(QStringLiteral("Select seq From SQLITE_SEQUENCE Where name = 'NoCode'")),
        40);
}

// NoCode already holds ID 7, and the new row is expected at 8 rather than at the source's 3.
TEST_F(RecordCopyTest, WithoutFixAutoIncTheTargetGeneratesItsKey) {
    dm.con->execute(QStringLiteral("Insert Into NoCode (ID) Values (7)"));
    dm.con->execute(QStringLiteral("Insert Into Legacy (ID, Doc_Name) Values (3, 'x')"));
    auto src = dm.OpenSQL(QStringLiteral("Select * From Legacy"));
    db::Query dst(dm.con);
    dst.setSql(QStringLiteral("Select * From NoCode"));
    dst.open();
    dst.append();
    CopyDataSetRecord(dm, *src, dst, {}, false);
    dst.post();
    EXPECT_EQ(dst.fieldByName(QStringLiteral("ID")).asInteger(), 8);
}

// Scans is read in Browse state, so each cell is written with its stored kind and bytes. ID is
// excluded, so Rebuilt's ID column receives nothing. The check reads typeof and hex, so any change
// of kind or bytes would show in the result.
TEST_F(RecordCopyTest, AValueIsCopiedAsTheBytesItHoldsWhateverTheTargetDeclares) {
    // A Windows-1251 text, a date and a scan (not UTF-8) into columns declared TEXT, NUM and
    // not at all.
    dm.con->execute(QStringLiteral(
        "Insert Into Scans (Doc_Issue, Doc_Date, File_Obj) Values (Cast(X'CEC2C4' As Text), "
        "'2024-02-01', X'FFD8FFE0')"));
    auto src = dm.OpenSQL(QStringLiteral("Select * From Scans"));
    db::Query dst(dm.con);
    dst.setSql(QStringLiteral("Select * From Rebuilt"));
    dst.open();
    dst.append();
    CopyDataSetRecord(dm, *src, dst, {QStringLiteral("ID")}, false);
    dst.post();
    EXPECT_EQ(dm.con->scalar(QStringLiteral(
                  "Select typeof(Doc_Issue) || ':' || hex(Doc_Issue) || '|' || Doc_Date || '|' "
                  "|| typeof(File_Obj) || ':' || hex(File_Obj) From Rebuilt")),
              QStringLiteral("text:CEC2C4|2024-02-01|blob:FFD8FFE0"));
}

}  // namespace
