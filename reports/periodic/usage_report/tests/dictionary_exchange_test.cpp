// The dictionary exchange of a report dialog ("Из справочника", "В справочник" on the documents
// and partners pages) with dictionaries users really keep: one rebuilt by another program
// (columns without declared types, no primary key), one of an earlier version (the older
// partner layout only) and one of a newer version (keys it does not generate, defaults).

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/spr_select.h"
#include "core/testing/made_dictionary.h"
#include "core/testing/report_dialog.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/usage_report/tests/fixture.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"

namespace {

// Document 1 has a text date, a Doc_Issue stored as text made from raw bytes, and two blob files;
// partner 1 is a person and partner 2 an organisation whose Org_Name is set by its own UPDATE.
// kStored must change with these rows.
const char kRows[] = R"(
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Name, Doc_Date, Doc_Issue,
                       File_Name, File_Ext, File_Obj, File_Sign) VALUES
  (1, 3, '0301', 'С-7', 'Схема расположения', '2024-02-01', Cast(X'CEC2C420E3EEF0EEE4E0' As Text),
   'scheme.pdf', 'PDF', X'FFD8FFE000104A464946', X'3082FFFE00');
INSERT INTO Partners (ID, PartnerType_ID, LastName, FirstName, Partmonic, Inn, Phone) VALUES
  (1, 1, 'Петров', 'Пётр', 'Петрович', '500100732260', '+7 1'),
  (2, 0, NULL, NULL, NULL, '7701234567', NULL);
UPDATE Partners SET Org_Name = 'ООО Лес' WHERE ID = 2;
)";

// The cells of a document as stored: kinds and bytes.
const QString kCells = QStringLiteral(
    "typeof(Doc_Date) || ':' || Doc_Date || '|' || typeof(Doc_Issue) || ':' || hex(Doc_Issue) || "
    "'|' || typeof(File_Obj) || ':' || hex(File_Obj) || '|' || typeof(File_Sign) || ':' || "
    "hex(File_Sign)");
// The kinds and hex bytes that kCells gives for document 1 as kRows stores it. Copies in either
// direction are compared with it, so turning the date into another kind, a text into a blob or
// re-encoding Doc_Issue fails the match.
const QString kStored = QStringLiteral(
    "text:2024-02-01|text:CEC2C420E3EEF0EEE4E0|blob:FFD8FFE000104A464946|blob:3082FFFE00");

// Each test gets a fresh project, may put a made dictionary in place, and drives the dialog inside
// open's callback; checks on the dictionary run after open returns.
class DictionaryExchange : public ::testing::Test {
  protected:
    void SetUp() override { project = std::make_unique<usagetest::Project>(kRows); }

    // Puts the dictionary the script makes (the delivered one attached as "delivered") in place
    // of the delivered one.
    void replaceDictionary(const QString& script) {
        // made.db is built beside the project with the current dictionary reachable as
        // "delivered", then renamed over it; the remove must come first because QFile::rename does
        // not overwrite an existing file.
        const QString file = project->dir.file("made.db");
        forestrytest::makeDictionary(file, project->dictionaryFile(), script);
        ASSERT_TRUE(QFile::remove(project->dictionaryFile()));
        ASSERT_TRUE(QFile::rename(file, project->dictionaryFile()));
    }

    void open(const std::function<void(TfmUsageReport&)>& drive) {
        forestrytest::openReportDialog<TfmUsageReport>(project->path(),
                                                       QStringLiteral("UsageReportDialog"), drive);
    }
    // Shows the named tab, lets the event loop handle the switch, then moves q to row id; a failed
    // ASSERT here only returns from this helper, not from the test.
    static void page(TfmUsageReport& form, const char* name, db::Query* q, qint64 id) {
        form.pc->setCurrentWidget(form.findChild<QWidget*>(name));
        QApplication::processEvents();
        ASSERT_TRUE(q->locate("ID", id));
    }
    // The person picks the row of the real list whose field has the value.
    void pick(const char* field, const QVariant& value, bool remove = false) {
        // The lookup goes through RunSprSelect, so the selection window is the real TfmSprSelect
        // list.
        fake.lookupHandler = RunSprSelect;
        // pick is called before the action that opens the list; the timer polls every 5 ms until a
        // visible TfmSprSelect appears.
        auto* timer = new QTimer();
        QObject::connect(timer, &QTimer::timeout, [timer, field, value, remove] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* f = qobject_cast<TfmSprSelect*>(w);
                if (f == nullptr || !f->isVisible()) {
                    continue;
                }
                // Stopped at the first visible list, so one pick answers one list; deleteLater is
                // used because this runs inside the timer's own timeout.
                timer->stop();
                timer->deleteLater();
                // A field the list lacks or a value no row holds is reported as a failure and the
                // list is rejected, rather than taking whichever row is current.
                if (f->q->findField(QLatin1String(field)) == nullptr ||
                    !f->q->locate(QLatin1String(field), value)) {
                    ADD_FAILURE() << "no row " << field;
                    f->reject();
                } else if (remove) {
                    // With remove, bbDel deletes the located row from the dictionary, and reject
                    // closes the list without taking a row.
                    f->bbDel->click();
                    f->reject();
                } else {
                    f->bbOk->click();
                }
                return;
            }
        });
        timer->start(5);
    }
    // A connection of its own on the dictionary file, so the test reads what the exchange stored
    // there.
    QVariant dictionary(const QString& sql) const {
        db::Connection c;
        c.open(project->dictionaryFile());
        return c.scalar(sql);
    }
    // Every message the fake services showed, one per line; tests compare it exactly, so an extra
    // message fails them.
    QString said() const { return fake.texts().join('\n'); }

    ui::testing::FakeServices fake;
    std::unique_ptr<usagetest::Project> project;
};

// Create Table As Select gives columns without declared types and no primary key, so nothing
// assigns an ID and two rows can share the key 5.
TEST_F(DictionaryExchange, ARebuiltDictionaryGetsAndGivesTheChosenRowsBytesExactly) {
    replaceDictionary(
        "Create Table Documents As Select * From delivered.Documents; "
        "Create Table Partners As Select * From delivered.Partners; "
        "Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Number) Values (5, 1, "
        "'Договор аренды лесного участка', '1'), (5, 1, 'Доверенность', '2')");
    // Copies the project's document 1 into the dictionary.
    open([&](TfmUsageReport& form) {
        page(form, "tsDocs", form.dm->qDocs, 1);
        form.aToDictionary->trigger();
        EXPECT_EQ(said(), "Выбранный документ скопирован в справочник.");

        // Copying it back must make a new project row, not reuse ID 1, whose cells match kStored
        // byte for byte.
        pick("Doc_Number", "С-7");
        form.aFromDictionary->trigger();
        EXPECT_EQ(form.dm->qDocs->fieldByName("Doc_Number").asString(), "С-7")
            << said().toStdString();
        EXPECT_NE(form.dm->qDocs->fieldByName("ID").asInteger(), 1);
        EXPECT_EQ(project->scalar("Select " + kCells + " From Documents Where ID = " +
                                  form.dm->qDocs->fieldByName("ID").asString()),
                  kStored);

        // Two rows share the key 5: the second is the one chosen, and the one deleted.
        pick("Doc_Number", "2");
        form.aFromDictionary->trigger();
        EXPECT_EQ(form.dm->qDocs->fieldByName("Doc_Name").asString(), "Доверенность");
        // The Yes answers the question the delete asks.
        fake.answers = {ui::Answer::Yes};
        pick("Doc_Number", "2", true);
        form.aFromDictionary->trigger();
    });
    // The copy into the dictionary kept the kinds and bytes as well.
    EXPECT_EQ(dictionary("Select " + kCells + " From Documents Where Doc_Number = 'С-7'"), kStored);
    // One row keyed 5 remains, the first: the located and deleted one was the second.
    EXPECT_EQ(dictionary("Select group_concat(Doc_Name, ';') From Documents Where ID = 5"),
              "Договор аренды лесного участка");
    // The copied row does not keep the project's ID 1; in this dictionary it gets 6.
    EXPECT_EQ(dictionary("Select ID From Documents Where Doc_Number = 'С-7'").toInt(), 6);
}

TEST_F(DictionaryExchange, ADictionaryOfTheOlderLayoutGetsAndGivesNamesNumbersAndDocuments) {
    // The older layout keeps person fields under Per_, Ip_ and Org_ prefixes and has no Doc_Code
    // column.
    replaceDictionary(
        "Create Table Documents (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nn INTEGER, Doc_Type "
        "INTEGER, Doc_Number VARCHAR(50), Doc_Series VARCHAR(50), Doc_Name VARCHAR(500), "
        "Doc_Issue VARCHAR(500), Doc_Date DATE, File_Name VARCHAR(255), File_Ext VARCHAR(10), "
        "File_Obj BLOB); "
        "Create Table Partners (ID INTEGER PRIMARY KEY AUTOINCREMENT, PartnerType_ID INTEGER, "
        "Org_Name VARCHAR(500), Phone VARCHAR(50), Per_FirstName VARCHAR(100), Per_LastName "
        "VARCHAR(100), Per_Partmonic VARCHAR(100), Per_Inn VARCHAR(12), Per_Document_ID INTEGER, "
        "Ip_FirstName VARCHAR(100), Ip_LastName VARCHAR(100), Ip_Partmonic VARCHAR(100), Ip_Inn "
        "VARCHAR(12), Ip_Ogrn VARCHAR(15), Org_Inn VARCHAR(12), Org_Ogrn VARCHAR(15)); "
        "Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Number) Values (9, 2, 'Паспорт', "
        "'4510'); "
        "Insert Into Partners (PartnerType_ID, Per_LastName, Per_FirstName, Per_Inn, "
        "Per_Document_ID) Values (1, 'Иванов', 'Иван', '500100732261', 9)");
    // Partner 1 goes to the dictionary first, then document 1 from the documents page.
    open([&](TfmUsageReport& form) {
        page(form, "tsPartners", form.dm->qPartners, 1);
        form.aToDictionary->trigger();
        EXPECT_EQ(said(), "Выбранный лесопользователь скопирован в справочник.");
        page(form, "tsDocs", form.dm->qDocs, 1);
        form.aToDictionary->trigger();

        page(form, "tsPartners", form.dm->qPartners, 1);
        // PartnerName is matched as last name and first name of the row the script inserted.
        pick("PartnerName", "Иванов Иван");
        form.aFromDictionary->trigger();
        // The picked partner becomes a new project row: its Per_ fields fill LastName, FirstName
        // and Inn, and Document_ID points to a project document holding the values of dictionary
        // document 9.
        const QString id = form.dm->qPartners->fieldByName("ID").asString();
        EXPECT_NE(id, "1") << said().toStdString();
        EXPECT_EQ(project->scalar("Select LastName || ' ' || FirstName || ' ' || Inn || ' ' || "
                                  "(Select Doc_Name || ' ' || Doc_Number From Documents Where "
                                  "ID = p.Document_ID) From Partners p Where ID = " +
                                  id),
                  "Иванов Иван 500100732261 Паспорт 4510");
    });
    // In the other direction, the project's person fields land in the older Per_ columns.
    EXPECT_EQ(dictionary("Select Per_LastName || ' ' || Per_FirstName || ' ' || Per_Partmonic || "
                         "' ' || Per_Inn || ' ' || Phone From Partners Where Phone = '+7 1'"),
              "Петров Пётр Петрович 500100732260 +7 1");
    // The document copied on the documents page must read back as kStored here too.
    EXPECT_EQ(dictionary("Select " + kCells + " From Documents Where Doc_Number = 'С-7'"), kStored);
}

TEST_F(DictionaryExchange, ANewerDictionaryGivesACopiedRowAKeyAndItsDefaults) {
    // INT PRIMARY KEY is not a rowid alias in SQLite, so the exchange must supply keys itself; the
    // NOT NULL columns with defaults are ones the project lacks.
    replaceDictionary(
        "Create Table Documents (ID INT PRIMARY KEY, Nn INTEGER, Doc_Type INTEGER, Doc_Code "
        "TEXT, Doc_Number VARCHAR(50), Doc_Series VARCHAR(50), Doc_Name VARCHAR(500), Doc_Issue "
        "VARCHAR(500), Doc_Date DATE, File_Name VARCHAR(255), File_Ext VARCHAR(10), File_Obj "
        "BLOB, File_Sign BLOB, Doc_CP VARCHAR(255), Doc_Version INTEGER NOT NULL DEFAULT 2); "
        "Create Table Partners (ID INT PRIMARY KEY, PartnerType_ID INTEGER, Org_Name "
        "VARCHAR(500), LastName VARCHAR(100), FirstName VARCHAR(100), Partmonic VARCHAR(100), "
        "Inn VARCHAR(12), Ogrn VARCHAR(15), Snils VARCHAR(14), BirthDate DATE, BirthPlace "
        "VARCHAR(500), Citizenship TEXT NOT NULL DEFAULT '643', Email VARCHAR(100), Phone "
        "VARCHAR(50), Document_ID INTEGER, Emp_LastName VARCHAR(100), Emp_FirstName "
        "VARCHAR(100), Emp_Partmonic VARCHAR(100), Emp_Post VARCHAR(255), Emp_Document_ID "
        "INTEGER, Emp_Phone VARCHAR(50), Emp_Email VARCHAR(100), Emp_Address VARCHAR(500)); "
        "Insert Into Documents (ID, Doc_Name) Values (41, 'Старый')");
    open([&](TfmUsageReport& form) {
        page(form, "tsDocs", form.dm->qDocs, 1);
        form.aToDictionary->trigger();
        // Partner 2 is the organisation named by the UPDATE in kRows.
        page(form, "tsPartners", form.dm->qPartners, 2);
        form.aToDictionary->trigger();
        EXPECT_EQ(said(),
                  "Выбранный документ скопирован в справочник.\n"
                  "Выбранный лесопользователь скопирован в справочник.");

        // Taking the copied document back must again make a new project row.
        page(form, "tsDocs", form.dm->qDocs, 1);
        pick("Doc_Number", "С-7");
        form.aFromDictionary->trigger();
        EXPECT_NE(form.dm->qDocs->fieldByName("ID").asInteger(), 1) << said().toStdString();
        EXPECT_EQ(form.dm->qDocs->fieldByName("Doc_Number").asString(), "С-7");
    });
    // ID 42 follows the only existing row, 41, and Doc_Version 2 comes from the column default, so
    // the copy leaves out columns the project lacks.
    EXPECT_EQ(dictionary("Select ID || ':' || Doc_Version From Documents Where Doc_Number = 'С-7'"),
              "42:2");
    // Partners was empty, so the partner gets key 1, and Citizenship takes its default.
    EXPECT_EQ(dictionary("Select ID || ':' || Org_Name || ':' || Citizenship From Partners"),
              "1:ООО Лес:643");
}

}  // namespace
