#include "core/dac/dm_fdac.h"
#include "core/dac/object_key.h"
#include "core/dac/stored_files.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <chrono>
#include <future>
#include <thread>

#include "core/log.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/tests/fixture.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/wait_cursor.h"

namespace {

// A project database from the delivered sources of the shared tables, with a few rows.
QString projectDatabase(const testsupport::TempDir& dir) {
    QByteArray sql;
    for (const char* file : {"data/sql/exchange.sql", "data/sql/shared.sql"}) {
        sql +=
            testsupport::readAll(QStringLiteral(FORESTRY_SOURCE_DIR) + QString::fromLatin1(file));
        sql += "\n";
    }
    sql += R"(
INSERT INTO Documents (Nn, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date) VALUES
  (1, 2, '123', 'AB', 'Паспорт', '2020-01-02'),
  (2, 1, '7', NULL, 'Договор', NULL),
  (3, 1, NULL, NULL, NULL, NULL);
INSERT INTO Partners (PartnerType_ID, Org_Name, LastName, Inn) VALUES
  (0, 'ООО Лес', NULL, '1234567890'),
  (1, NULL, 'Иванов', '123456789012');
INSERT INTO Obj_Contours (ID, Layer_Type, Comment) VALUES (10, 1, 'контур'), (11, 1, NULL);
INSERT INTO ForestLayers (Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, Quarter, OverallArea,
                          UsageArea) VALUES
  (1, 10, '2', '05:1', '7', 1.5, 1.0),
  (1, 11, '1', '05:1', '7', 2.0, 0.5);
INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, Length, X, Y) VALUES
  (10, -1, 1, 0, 1, 90.0, 10.0, 1.0, 2.0),
  (10, 0, 1, 1, 2, 180.0, 20.0, 3.0, 4.0);
CREATE TABLE Keys (ID INTEGER PRIMARY KEY AUTOINCREMENT, Code TEXT, Content TEXT);
INSERT INTO Keys (Code, Content) VALUES
  ('it''s', 'quote'), ('say "hi"', 'double'), ('05:12:3', 'colon'), ('12a', 'first 12'),
  ('120', 'second 12'), ('x', NULL), ('a_c', 'underscore');
)";
    return dbtest::makeDatabase(dir, sql.constData(), QStringLiteral("forestry.db"));
}

class DmFDacTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dm.dbFile = projectDatabase(dir);
        CreateLog(dir.path(), kLogForestry, QStringLiteral("start"));
    }
    QVariant one(const QString& sql) { return dm.con->scalar(sql); }

    ui::testing::FakeServices fake;
    testsupport::TempDir dir;
    TdmFDac dm{nullptr, 0, dir.path()};
};

TEST_F(DmFDacTest, CreateConnectsNothingAndConnectOpensTheFile) {
    TdmFDac fresh(nullptr, 0, dir.path());
    EXPECT_TRUE(fresh.dbFile.isEmpty());
    EXPECT_FALSE(fresh.con->isOpen());
    EXPECT_EQ(fresh.AppPath, dir.path());
    EXPECT_EQ(fresh.LayersIdField, nullptr);
    EXPECT_EQ(fresh.DocsIdField, nullptr);
    EXPECT_EQ(fresh.findChild<db::Query*>(QStringLiteral("qDocs")), fresh.qDocs);

    EXPECT_TRUE(dm.Connect());
    EXPECT_TRUE(dm.Connect());  // again: closes and reopens
    EXPECT_TRUE(dm.con->isOpen());
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(DmFDacTest, ConnectToAMissingFileShowsItsMessageAndCreatesNothing) {
    const QString missing = dir.file(QStringLiteral("нет.db"));
    dm.dbFile = missing;
    EXPECT_FALSE(dm.Connect());
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("Файл базы данных \"%1\" не найден.").arg(missing));
    EXPECT_EQ(fake.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(dm.con->isOpen());
}

TEST_F(DmFDacTest, ConnectToAFileThatIsNoDatabaseShowsTheFailure) {
    dm.dbFile = dir.file(QStringLiteral("junk.db"));
    testsupport::writeAll(dm.dbFile, QByteArray(2048, 'j'));
    EXPECT_FALSE(dm.Connect());
    ASSERT_EQ(fake.messages.size(), 1);
    // The user reads the system's words naming the file; SQLite's own text is for the log.
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("Файл \"%1\" не является базой данных или поврежден.")
                  .arg(QFileInfo(dm.dbFile).canonicalFilePath()));
    EXPECT_TRUE(testsupport::readAll(dir.file(QStringLiteral("log_forestry.txt")))
                    .contains("file is not a database"));
}

TEST_F(DmFDacTest, OpenSQLFormatsBindsAndReusesAPassedQuery) {
    ASSERT_TRUE(dm.Connect());
    std::unique_ptr<db::Query> q = dm.OpenSQL(
        QStringLiteral("Select Content From %s Where Code = :c or Code = :d Order By ID"),
        {QStringLiteral("Keys")}, {QStringLiteral("x"), QStringLiteral("it's")});
    EXPECT_EQ(q->transaction(), dm.trRead);
    EXPECT_EQ(q->recordCount(), 2);
    EXPECT_EQ(q->field(0).asString(), QStringLiteral("quote"));

    db::Transaction own(dm.con);
    db::Query mine(dm.con);
    mine.setTransaction(&own);
    dm.OpenSQL(mine, QStringLiteral("Select :a"), {}, {QStringLiteral("old")});
    dm.OpenSQL(mine, QStringLiteral("Select :b, %d"), {42}, {});
    EXPECT_EQ(mine.params().size(), 1);
    EXPECT_TRUE(mine.field(0).isNull());  // the old value is gone with its parameter
    EXPECT_EQ(mine.field(1).asInteger(), 42);
    EXPECT_EQ(mine.transaction(), &own);
}

// The module is the connection of the lookup lists opened on it: a list reads through trRead,
// one whose rows can be edited through trWrite; the form takes the settings' window scale, the
// grid the module's own (1 when it has none).
TEST_F(DmFDacTest, ALookupListWorksThroughTheModuleAtItsScales) {
    ASSERT_TRUE(dm.Connect());
    const ui::LookupConnection& lookup = dm;
    for (const bool editable : {false, true}) {
        db::Query list;
        lookup.attachLookupList(list, editable);
        EXPECT_EQ(list.connection(), dm.con);
        EXPECT_EQ(list.transaction(), editable ? dm.trWrite : dm.trRead);
        list.setSql(QStringLiteral("Select Content From Keys Where Code In ('x', '12a')"));
        list.open();
        EXPECT_EQ(list.recordCount(), 2);
    }
    struct Case {
        int percent;
        double factor;
        double form;
        double grid;
    };
    const Case cases[] = {{100, 1.0, 1.0, 1.0},
                          {150, 1.5, 1.5, 1.5},
                          {125, 2.0, 1.25, 2.0},
                          {0, 0.0, 1.0, 1.0},
                          {-5, -1.0, 1.0, 1.0}};
    for (const Case& c : cases) {
        dm.Settings.WinScale = c.percent;
        dm.cWinScale = c.factor;
        EXPECT_DOUBLE_EQ(lookup.lookupFormScale(), c.form) << c.percent;
        EXPECT_DOUBLE_EQ(lookup.lookupGridScale(), c.grid) << c.factor;
    }
}

TEST_F(DmFDacTest, ExecSQLFailingRollsBackAndCommitsNothing) {
    ASSERT_TRUE(dm.Connect());
    const QString twoStatements = QStringLiteral(
        "Insert Into Keys (Code) Values (:c); Insert Into Settings (Param_Name) Values (NULL)");
    EXPECT_THROW(dm.ExecSQL(twoStatements, {}, {QStringLiteral("half")}, true), base::Error);
    EXPECT_FALSE(dm.trWrite->isActive());
    EXPECT_FALSE(dm.con->inTransaction());
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Keys Where Code = 'half'")),
              QVariant(qlonglong(0)));
    EXPECT_TRUE(testsupport::readAll(LogFilePath(dir.path(), kLogForestry)).contains("ExecSQL: "));

    // Inside the caller's transaction: the failed text is undone, the transaction stays.
    dm.trWrite->start();
    dm.ExecSQL(QStringLiteral("Insert Into Keys (Code) Values ('before')"), {}, {}, false);
    EXPECT_THROW(dm.ExecSQL(twoStatements, {}, {QStringLiteral("half")}, false), base::Error);
    EXPECT_TRUE(dm.trWrite->isActive());
    dm.trWrite->commit();
    EXPECT_EQ(one(QStringLiteral("Select group_concat(Code) From Keys Where Code in "
                                 "('before', 'half')")),
              QVariant(QStringLiteral("before")));

    dm.ExecSQL(QStringLiteral("Update Keys Set Content = :v Where Code = 'x'"), {}, {QVariant()},
               true);
    EXPECT_TRUE(one(QStringLiteral("Select Content From Keys Where Code = 'x'")).isNull());
}

TEST_F(DmFDacTest, GetContentBindsTheKey) {
    ASSERT_TRUE(dm.Connect());
    struct Case {
        const char* key;
        bool partial;
        const char* content;
    };
    const Case cases[] = {
        {"it's", false, "quote"},
        {"say \"hi\"", false, "double"},
        {"05:12:3", false, "colon"},
        {"12", false, ""},
        {"12", true, "first 12"},  // the first row whose key begins with
                                   // 12
        {"x", false, ""},          // NULL content
        {"nothing", false, ""},
        {"' or 1=1 --", false, ""},
        {"a_", true, "underscore"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dm.GetContent(QStringLiteral("Keys"), QStringLiteral("Code"),
                                QString::fromUtf8(c.key), QStringLiteral("Content"), c.partial),
                  QString::fromUtf8(c.content))
            << c.key;
    }
    EXPECT_EQ(dm.GetContent(QStringLiteral("Keys"), QStringLiteral("Content"),
                            QStringLiteral("colon"), QStringLiteral("ID"), false),
              QStringLiteral("3"));
    EXPECT_THROW(dm.GetContent(QStringLiteral("Missing"), QStringLiteral("Code"), QString(),
                               QStringLiteral("Content"), false),
                 base::Error);
}

// A look-up gives the text a query's field shows, whatever the column holds (a date is shown as
// a date, a number as a number), also when the table is made anew between two look-ups; a text
// run again gives its parameters new values, those it is not given bind NULL.
TEST_F(DmFDacTest, RepeatedLookUpsAndStatementsAnswerAsAQueryWould) {
    ASSERT_TRUE(dm.Connect());
    const QString make = QStringLiteral(
        "Create Table Kinds (K TEXT, D DATE, R REAL, I INTEGER, T VARCHAR(5), B BLOB);"
        "Insert Into Kinds Values ('a', '2024-03-01', 2.5, 7, 'текст', X'4142'), "
        "('b', 'не дата', 1e20, NULL, NULL, NULL), ('c', NULL, 3, 12, '05', NULL);");
    // The reference reads through a dataset on a connection of its own.
    std::unique_ptr<TdmFDac> ref;
    const auto viaQuery = [&](const QString& key, const QString& column) {
        const auto q = ref->OpenSQL(QStringLiteral("Select %s From Kinds Where K = :K Limit 1"),
                                  {db::quoteIdentifier(column)}, {key});
        return q->isEmpty() ? QString() : q->field(0).asString();
    };
    dm.ExecSQL(make, {}, {}, true);
    for (int round = 0; round < 2; ++round) {
        ref = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
        ref->dbFile = dm.dbFile;
        ASSERT_TRUE(ref->Connect());
        for (const char* key : {"a", "b", "c", "none"}) {
            for (const char* column : {"D", "R", "I", "T", "B"}) {
                const QString k = QString::fromLatin1(key);
                const QString c = QString::fromLatin1(column);
                EXPECT_EQ(dm.GetContent(QStringLiteral("Kinds"), QStringLiteral("K"), k, c, false),
                          viaQuery(k, c))
                    << key << " " << column << " " << round;
            }
        }
        // The same names with other declared types.
        ref.reset();
        dm.ExecSQL(QStringLiteral("Drop Table Kinds"), {}, {}, true);
        QString other = make;
        other.replace("D DATE", "D TEXT").replace("R REAL", "R DATE");
        dm.ExecSQL(other, {}, {}, true);
    }
    EXPECT_EQ(dm.GetContent(QStringLiteral("Kinds"), QStringLiteral("K"), QStringLiteral("a"),
                            QStringLiteral("D"), false),
              QStringLiteral("2024-03-01"));

    const QString insert = QStringLiteral("Insert Into Keys (Code, Content) Values (:c, :v)");
    dm.ExecSQL(insert, {}, {QStringLiteral("r1"), QStringLiteral("first")}, false);
    dm.ExecSQL(insert, {}, {QStringLiteral("r2")}, false);
    EXPECT_EQ(one(QStringLiteral("Select group_concat(Code || '=' || ifnull(Content, 'NULL')) "
                                 "From Keys Where Code Like 'r_'")),
              QVariant(QStringLiteral("r1=first,r2=NULL")));

    // One format with other arguments makes its text anew: other values, and a number of
    // another type that the format refuses although it equals the one before.
    const QString format = QStringLiteral("Insert Into Keys (Code, Content) Values ('%s', %d)");
    dm.ExecSQL(format, {QStringLiteral("n1"), 1}, {}, false);
    dm.ExecSQL(format, {QStringLiteral("n2"), 2}, {}, false);
    EXPECT_THROW(dm.ExecSQL(format, {QStringLiteral("n2"), 2.0}, {}, false), base::Error);
    dm.ExecSQL(format, {QStringLiteral("n3"), 2}, {}, false);
    EXPECT_EQ(one(QStringLiteral("Select group_concat(Code || '=' || Content) From Keys Where "
                                 "Code Like 'n_'")),
              QVariant(QStringLiteral("n1=1,n2=2,n3=2")));
}

TEST_F(DmFDacTest, GetComboBoxListSelectsTheCurrentCode) {
    ASSERT_TRUE(dm.Connect());
    QComboBox box;
    QStringList codes;
    dm.GetComboBoxList(&box, codes, QStringLiteral("Select Code, Content From Keys Order By ID"),
                       QStringLiteral("120"), true);
    EXPECT_EQ(codes.size(), 8);
    EXPECT_EQ(codes[0], QString());
    EXPECT_EQ(box.itemText(0), QStringLiteral("-"));
    EXPECT_EQ(box.currentIndex(), 5);
    EXPECT_EQ(box.itemText(6), QString());  // NULL text

    dm.GetComboBoxList(&box, codes, QStringLiteral("Select Code, Content From Keys"),
                       QStringLiteral("none"), false);
    EXPECT_EQ(box.currentIndex(), -1);
    box.setCurrentIndex(2);
    EXPECT_THROW(dm.GetComboBoxList(&box, codes, QStringLiteral("Select nonsense"),
                                    QStringLiteral("x"), true),
                 base::Error);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.count(), 1);
}

TEST_F(DmFDacTest, DocumentsPostThroughTheirUpdateStatements) {
    ASSERT_TRUE(dm.Connect());
    dm.qDocs->open();
    ASSERT_NE(dm.DocsIdField, nullptr);
    EXPECT_EQ(dm.qDocs->recordCount(), 3);
    EXPECT_EQ(dm.DocsDocNameField->asString(), QStringLiteral("Договор"));  // ordered by type
    EXPECT_EQ(dm.qDocs->fieldByName(QStringLiteral("Content")).asString(),
              QStringLiteral("Договор  №7 от"));
    dm.qDocs->last();
    EXPECT_EQ(dm.qDocs->fieldByName(QStringLiteral("Content")).asString(),
              QStringLiteral("Паспорт AB №123 от 2020-01-02"));

    dm.qDocs->append();
    dm.DocsDocTypeField->setValue(3);
    dm.DocsDocNameField->setValue(QStringLiteral("Схема"));
    dm.DocsDocDateField->setValue(QDate(2024, 5, 6));
    dm.DocsFileNameField->setValue(QStringLiteral("plan.pdf"));
    dm.qDocs->post();
    EXPECT_EQ(dm.DocsIdField->asInteger(), 4);
    EXPECT_EQ(one(QStringLiteral("Select Doc_Date || File_Name From Documents Where ID = 4")),
              QVariant(QStringLiteral("2024-05-06plan.pdf")));
    // The rows tell whether a file and a signature are stored, never hold their bytes: a scan
    // of any size costs the grid nothing.
    EXPECT_EQ(dm.DocsHasFileObjField->asInteger(), 0);
    dm.ExecSQL(QStringLiteral("Update Documents Set File_Obj = zeroblob(50000000), File_Sign = "
                              "X'00' Where ID = 4"),
               {}, {}, true);
    dm.qDocs->refresh();
    ASSERT_TRUE(dm.qDocs->locate(QStringLiteral("ID"), 4));
    EXPECT_EQ(dm.DocsHasFileObjField->asInteger(), 1);
    EXPECT_EQ(dm.DocsHasFileSignField->asInteger(), 1);
    EXPECT_EQ(dm.qDocs->findField(QStringLiteral("File_Obj")), nullptr);
    EXPECT_EQ(dm.qDocs->findField(QStringLiteral("File_Sign")), nullptr);

    // Deleting re-reads the query: the order by type and ID holds.
    ASSERT_TRUE(dm.qDocs->locate(QStringLiteral("ID"), 2));
    dm.qDocs->remove();
    QStringList ids;
    for (int r = 0; r < dm.qDocs->recordCount(); ++r) {
        ids.append(dm.qDocs->text(r, 0));
    }
    EXPECT_EQ(ids, (QStringList{"3", "1", "4"}));
}

// One document of a package is one row, or a copy of it that stores the same file under the
// same name and extension with the same signature (what the dictionary exchange brings in
// again); rows that differ in any of these, down to one byte of a large scan, are two.
TEST_F(DmFDacTest, ADocumentAndItsCopyAreOneDocumentOfAPackage) {
    ASSERT_TRUE(dm.Connect());
    // The scans are 100,000 bytes: they are compared in pieces, the last byte in the last one.
    const QByteArray scan(100000, 'x');
    QByteArray lastByte = scan;
    lastByte[lastByte.size() - 1] = 'y';
    dm.ExecSQL(QStringLiteral(
                   "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
                   "File_Sign) Values "
                   "(10, 3, 'Схема', 'plan.pdf', 'pdf', :S0, X'5349'), "
                   "(11, 1, 'Копия', 'plan.pdf', 'pdf', :S1, X'5349'), "
                   "(12, 3, 'Схема', 'plan.pdf', 'pdf', :Longer, X'5349'), "
                   "(13, 3, 'Схема', 'plan.pdf', 'pdf', :LastByte, X'5349'), "
                   "(14, 3, 'Схема', 'Plan.pdf', 'pdf', :S4, X'5349'), "
                   "(15, 3, 'Схема', 'plan.pdf', 'zip', :S5, X'5349'), "
                   "(16, 3, 'Схема', 'plan.pdf', 'pdf', :S6, NULL), "
                   "(17, 3, 'Схема', 'plan.pdf', 'pdf', :S7, X'5350'), "
                   "(18, 3, 'Схема', 'plan.pdf', 'pdf', :S8, NULL)"),
               {}, {scan, scan, scan + 'x', lastByte, scan, scan, scan, scan, scan}, true);
    struct Case {
        qint64 a, b;
        bool same;
    };
    const Case cases[] = {
        {10, 10, true},   // the row itself
        {10, 11, true},   // a copy under another name and group of the document
        {10, 12, false},  // one byte longer
        {10, 13, false},  // the last byte differs
        {10, 14, false},  // the file name in other letters
        {10, 15, false},  // another extension
        {10, 16, false},  // unsigned
        {10, 17, false},  // another signature
        {16, 18, true},   // both unsigned
        {10, 99, false},  // no such row
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameStoredDocument(dm, c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(SameStoredDocument(dm, c.b, c.a), c.same) << c.b << " " << c.a;
    }
    FiledDocuments filed(dm);
    QList<qint64> firsts;
    for (qint64 id : {10, 12, 11, 10, 16, 18, 13}) {
        if (!filed.filedBefore(id)) {
            firsts << id;
        }
    }
    EXPECT_EQ(firsts, (QList<qint64>{10, 12, 16, 13}));
}

TEST_F(DmFDacTest, PartnersWriteOnlyTheirBaseColumns) {
    ASSERT_TRUE(dm.Connect());
    dm.qPartners->open();
    EXPECT_EQ(dm.qPartners->fieldByName(QStringLiteral("PartnerName")).asString(),
              QStringLiteral("ООО Лес"));
    EXPECT_TRUE(dm.qPartners->fieldByName(QStringLiteral("PartnerName")).isReadOnly());
    EXPECT_TRUE(dm.qPartners->fieldByName(QStringLiteral("PartnerType")).isReadOnly());
    dm.qPartners->append();
    dm.qPartners->fieldByName(QStringLiteral("PartnerType_ID")).setValue(2);
    dm.qPartners->fieldByName(QStringLiteral("Inn")).setValue(QStringLiteral("000000000001"));
    dm.qPartners->post();
    EXPECT_EQ(dm.qPartners->field(0).asInteger(), 3);
    EXPECT_EQ(one(QStringLiteral("Select PartnerType_ID || Inn From Partners Where ID = 3")),
              QVariant(QStringLiteral("2000000000001")));
}

TEST_F(DmFDacTest, LayersAndObjectsOfTheHost) {
    ASSERT_TRUE(dm.Connect());
    dm.qLayers->open();
    ASSERT_NE(dm.LayersUsageAreaField, nullptr);
    EXPECT_EQ(dm.qLayers->recordCount(), 2);
    EXPECT_EQ(dm.LayersObjNumberField->asString(), QStringLiteral("1"));
    EXPECT_TRUE(dm.qLayers->fieldByName(QStringLiteral("Comment")).isReadOnly());
    dm.qLayers->edit();
    dm.LayersUsageAreaField->setValue(QStringLiteral("0,75"));
    dm.qLayers->close();  // a pending edit is posted, not dropped
    EXPECT_EQ(one(QStringLiteral("Select UsageArea From ForestLayers Where LayerMI_ID = 11")),
              QVariant(0.75));

    dm.qObj->open();
    EXPECT_EQ(dm.qObj->recordCount(), 2);
    EXPECT_EQ(dm.qObj->fieldByName(QStringLiteral("ObjID")).asString(),
              objectkey::Of(QStringList{"1", "05:1", "", "", "7"}));
    EXPECT_EQ(dm.qObj->fieldByName(QStringLiteral("OverallArea")).asString(), QStringLiteral("2"));
    dm.qObjPoints->open();
    EXPECT_EQ(dm.qObjPoints->fieldByName(QStringLiteral("Binding")).asString(),
              QStringLiteral("Привязка"));
}

// Object 1 of forestry 23 and object 12 of forestry 3 join to the same text when nothing
// stands between the values: they stay two objects, each with its own area and points.
TEST_F(DmFDacTest, ObjectsWhoseValuesJoinAlikeStayApart) {
    ASSERT_TRUE(dm.Connect());
    dm.ExecSQL(QStringLiteral(
                   "Update ForestLayers Set ObjNumber = '1', Forestry_ID = '23', Quarter = '5', "
                   "OverallArea = 2.5 Where LayerMI_ID = 10; "
                   "Update ForestLayers Set ObjNumber = '12', Forestry_ID = '3', Quarter = '5', "
                   "OverallArea = 4 Where LayerMI_ID = 11; "
                   "Insert Into Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2) Values "
                   "(11, 0, 1, 1, 2)"),
               {}, {}, true);
    dm.qObj->open();
    ASSERT_EQ(dm.qObj->recordCount(), 2);
    QStringList objects;
    for (dm.qObj->first(); !dm.qObj->eof(); dm.qObj->next()) {
        objects << dm.qObj->fieldByName(QStringLiteral("ObjNumber")).asString() + "=" +
                       dm.qObj->fieldByName(QStringLiteral("OverallArea")).asString();
    }
    EXPECT_EQ(objects, QStringList({"1=2.5", "12=4"}));
    dm.qObjPoints->open();
    QStringList points;
    for (dm.qObjPoints->first(); !dm.qObjPoints->eof(); dm.qObjPoints->next()) {
        points << dm.qObjPoints->fieldByName(QStringLiteral("ObjID")).asString();
    }
    EXPECT_EQ(points, QStringList({objectkey::Of(QStringList{"1", "23", "", "", "5"}),
                                   objectkey::Of(QStringList{"1", "23", "", "", "5"}),
                                   objectkey::Of(QStringList{"12", "3", "", "", "5"})}));
}

// The key made in SQL equals the key made from the values, NULLs as empty text; values that
// joined alike without a separator give different keys.
TEST_F(DmFDacTest, TheObjectKeyOfAStatementEqualsTheKeyOfTheValues) {
    ASSERT_TRUE(dm.Connect());
    const struct {
        QVariantList values;
    } cases[] = {
        {{"1", "23", "S", "T", "5"}},
        {{"12", "3", "S", "T", "5"}},
        {{QVariant(), "23", QVariant(), "T", QVariant()}},
        {{"", "", "", "", ""}},
        {{QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}},
        {{"1 ", "05:1", "it's", "say \"hi\"", "7"}},
    };
    QStringList keys;
    for (const auto& c : cases) {
        const auto q = dm.OpenSQL(
            QStringLiteral("Select %s From (Select :a as ObjNumber, :b as Forestry_ID, :c as "
                           "SubForestry_ID, :d as Tract_ID, :e as Quarter)"),
            {objectkey::Sql()}, c.values);
        EXPECT_EQ(q->field(0).asString(), objectkey::Of(c.values));
        keys << objectkey::Of(c.values);
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_EQ(keys[3], keys[4]);
    EXPECT_TRUE(objectkey::IsEmpty(keys[4]));
    EXPECT_FALSE(objectkey::IsEmpty(keys[2]));
    EXPECT_EQ(objectkey::Sql(QStringLiteral("fl.")).count(QStringLiteral("ifnull(fl.")), 5);
}

TEST_F(DmFDacTest, DisableAndEnableAllControlsAreCountedPerQuery) {
    QObject owner;
    auto* a = new db::Query(&owner);
    auto* b = new db::Query(&owner);
    TdmFDac::DisableAllControls(&owner);
    TdmFDac::DisableAllControls(&owner);
    TdmFDac::EnableAllControls(&owner);
    EXPECT_TRUE(a->controlsDisabled());
    EXPECT_TRUE(b->controlsDisabled());
    TdmFDac::EnableAllControls(&owner);
    EXPECT_FALSE(a->controlsDisabled());
    EXPECT_FALSE(b->controlsDisabled());
}

TEST_F(DmFDacTest, AfterPostRefreshesAndFindsTheRowAgain) {
    ASSERT_TRUE(dm.Connect());
    dm.qDocs->events.afterPost = [this](db::Query& q) { dm.qAfterPost(q); };
    dm.qDocs->open();
    dm.qDocs->append();
    dm.DocsDocTypeField->setValue(1);  // sorts among the type 1 rows
    dm.qDocs->post();
    EXPECT_EQ(dm.qDocs->currentRow(), 2);
    EXPECT_EQ(dm.DocsIdField->asInteger(), 4);
}

TEST_F(DmFDacTest, DestroyingTheModuleRollsBackItsTransaction) {
    {
        TdmFDac other(nullptr, 0, dir.path());
        other.dbFile = dm.dbFile;
        ASSERT_TRUE(other.Connect());
        other.trWrite->start();
        other.ExecSQL(QStringLiteral("Delete From Keys"), {}, {}, false);
    }
    ASSERT_TRUE(dm.Connect());
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Keys")), QVariant(qlonglong(7)));
}

}  // namespace

namespace {

TEST_F(DmFDacTest, QueriesOfOtherOwnersOutliveTheModuleWithoutEvents) {
    auto module = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
    module->dbFile = dm.dbFile;
    ASSERT_TRUE(module->Connect());
    db::Query q(module->con);
    bool fired = false;
    q.events.beforeClose = [&fired](db::Query&) { fired = true; };
    q.setSql(QStringLiteral("Select * From Keys"));
    q.open();
    module.reset();
    EXPECT_FALSE(fired);
    EXPECT_FALSE(q.isOpen());
    EXPECT_EQ(q.connection(), nullptr);
}

}  // namespace

// The busy cursor while the module runs a statement: a function of the statement itself looks
// at the cursor; afterwards the cursor is the one before, also when the statement failed.
namespace {
int g_cursorSeen = -2;

void cursorShape(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QCursor* c = QGuiApplication::overrideCursor();
    g_cursorSeen = c != nullptr ? static_cast<int>(c->shape()) : -1;
    if (argc > 0 && sqlite3_value_int(argv[0]) != 0) {
        sqlite3_result_error(ctx, "failed on purpose", -1);
        return;
    }
    sqlite3_result_int(ctx, g_cursorSeen);
}
}  // namespace

TEST_F(DmFDacTest, StatementsRunUnderTheBusyCursorWhichComesBackAfterAFailure) {
    ASSERT_TRUE(dm.Connect());
    for (const int args : {0, 1}) {
        ASSERT_EQ(sqlite3_create_function(dm.con->handle(), "CursorShape", args, SQLITE_UTF8,
                                          nullptr, cursorShape, nullptr, nullptr),
                  SQLITE_OK);
    }
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    g_cursorSeen = -2;
    auto q = dm.OpenSQL(QStringLiteral("Select CursorShape()"));
    EXPECT_EQ(q->field(0).value().toInt(), static_cast<int>(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    struct Case {
        const char* sql;
        bool autoCommit;
    };
    for (const Case& c :
         {Case{"Select CursorShape(1)", true}, Case{"Select CursorShape(1)", false}}) {
        g_cursorSeen = -2;
        EXPECT_THROW(dm.ExecSQL(QString::fromLatin1(c.sql), {}, {}, c.autoCommit), std::exception);
        EXPECT_EQ(g_cursorSeen, static_cast<int>(Qt::WaitCursor)) << c.sql;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.sql;
    }
    g_cursorSeen = -2;
    EXPECT_THROW(dm.OpenSQL(QStringLiteral("Select CursorShape(1)")), std::exception);
    EXPECT_EQ(g_cursorSeen, static_cast<int>(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Nested guards: the outer cursor stays until the outer guard ends.
    {
        const ui::WaitCursor outer;
        dm.ExecSQL(QStringLiteral("Select CursorShape()"), {}, {}, false);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

namespace {

// The header query of one workplace's dialog over the table Hdr, open.
db::Query* openHeader(TdmFDac& module) {
    auto* q = new db::Query(module.con, &module);
    q->setSql(QStringLiteral("Select h.* From Hdr h"));
    q->setUpdateTable(QStringLiteral("Hdr"));
    q->open();
    return q;
}

// Two workplaces open a new project together: both read no header; the second takes the row
// the first made instead of making one of its own, so that both edit the document's one row and
// the later of two edits of one value is refused as every edit of a changed row is.
TEST_F(DmFDacTest, TwoWorkplacesThatFindNoHeaderMakeOneRowAndEditIt) {
    ASSERT_TRUE(dm.Connect());
    dm.con->execute(
        QStringLiteral("Create Table Hdr (ID INTEGER PRIMARY KEY AUTOINCREMENT, Number TEXT)"));
    TdmFDac other(nullptr, 0, dir.path());
    other.dbFile = dm.dbFile;
    ASSERT_TRUE(other.Connect());
    db::Query* mine = openHeader(dm);
    db::Query* theirs = openHeader(other);
    ASSERT_TRUE(mine->isEmpty() && theirs->isEmpty());

    EXPECT_TRUE(TdmFDac::EnsureHeaderRow(theirs));
    EXPECT_TRUE(TdmFDac::EnsureHeaderRow(mine));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Hdr")), QVariant(qlonglong(1)));
    ASSERT_EQ(mine->recordCount(), 1);
    EXPECT_EQ(mine->fieldByName("ID").asInteger(), theirs->fieldByName("ID").asInteger());
    EXPECT_FALSE(TdmFDac::EnsureHeaderRow(mine));  // a row there: nothing to do

    theirs->edit();
    theirs->fieldByName("Number").setValue("1");
    theirs->post();
    mine->edit();
    mine->fieldByName("Number").setValue("2");
    try {
        mine->post();
        ADD_FAILURE() << "the second edit of the number was stored over the first";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(db::kRecordChanged));
    }
    EXPECT_EQ(one(QStringLiteral("Select Count(*) || ':' || Group_Concat(Number) From Hdr")),
              QVariant("1:1"));
}

// Another program reads the project all the while (its read keeps the new row from being
// stored): the header is not made, and the query shows no row that is not stored; once the read
// is over, it is made.
TEST_F(DmFDacTest, AHeaderThatCouldNotBeStoredLeavesNoRowStanding) {
    ASSERT_TRUE(dm.Connect());
    dm.con->execute(
        QStringLiteral("Create Table Hdr (ID INTEGER PRIMARY KEY AUTOINCREMENT, Number TEXT)"));
    dm.con->execute(QStringLiteral("PRAGMA busy_timeout = 20"));
    db::Query* mine = openHeader(dm);
    db::Connection reader;
    reader.open(dm.dbFile);
    reader.execute(QStringLiteral("BEGIN"));
    reader.execute(QStringLiteral("Select Count(*) From Hdr"));
    EXPECT_THROW(TdmFDac::EnsureHeaderRow(mine), base::Error);
    EXPECT_TRUE(mine->isEmpty());
    EXPECT_EQ(mine->state(), db::State::Browse);
    EXPECT_FALSE(dm.con->inTransaction());
    reader.execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Hdr")), QVariant(qlonglong(0)));
    EXPECT_TRUE(TdmFDac::EnsureHeaderRow(mine));
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Hdr")), QVariant(qlonglong(1)));
}

// A third program writes the project for a moment while the dialog makes its header, and makes
// the header itself: the dialog waits for it and then takes that row, it does not add a second.
TEST_F(DmFDacTest, AHeaderMadeWhileTheProjectWasBusyIsTakenNotMadeAgain) {
    ASSERT_TRUE(dm.Connect());
    dm.con->execute(
        QStringLiteral("Create Table Hdr (ID INTEGER PRIMARY KEY AUTOINCREMENT, Number TEXT)"));
    db::Query* mine = openHeader(dm);
    ASSERT_TRUE(mine->isEmpty());
    std::promise<void> locked;
    std::thread third([&] {
        db::Connection c;
        c.open(dm.dbFile);
        c.execute(QStringLiteral("BEGIN IMMEDIATE"));
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        c.execute(QStringLiteral("Insert Into Hdr (Number) Values ('их')"));
        c.execute(QStringLiteral("COMMIT"));
    });
    locked.get_future().wait();
    bool made = false;
    EXPECT_NO_THROW(made = TdmFDac::EnsureHeaderRow(mine));
    third.join();
    EXPECT_TRUE(made);
    EXPECT_EQ(one(QStringLiteral("Select Count(*) From Hdr")), QVariant(qlonglong(1)));
    EXPECT_EQ(mine->fieldByName("Number").asString(), "их");
}

}  // namespace
