// The forest use report's XML document from the dialog's own queries on a project made from
// the template: a complete report validates against our 4.1 schema; the flag rules of the row
// sections decide which elements appear and which missing values are reported.

#include "reports/periodic/usage_report/xml_usage_report.h"
#include "reports/xml_common/testing/as_dialog.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <thread>

#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/db/query.h"
#include "platform/testsupport/printers.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/usage_report/tests/fixture.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"

namespace {

using usagetest::Project;

// Runs the usage report's XML writer end to end under GoogleTest. Each test builds a Project from
// SQL rows and opens the dialog form on it. It then creates a TXmlUsageReport over the form's data
// module and four queries, and runs it as the dialog would, with FakeServices answering the folder
// prompt and collecting messages. Results are read back in four ways: XPath through the profile's
// namespaces, CheckOK and the message texts, schema validation, and the files left under out/. Two
// tests add a second SQLite connection to check locking around the export. kComplete gives each
// row section a filled row and, in two of them, a sparse one.
const char kComplete[] = R"(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('0050', 'Комитет лесного хозяйства Московской области', '50', '1', '50', '50');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name,
                       File_Ext, File_Obj, File_Sign) VALUES
  (1, 1, '12/3', NULL, 'Договор аренды', '2020-01-15', NULL, NULL, NULL, NULL),
  (2, 1, '7', NULL, 'Доверенность', '2023-05-04', NULL, NULL, NULL, NULL),
  (3, 3, NULL, NULL, 'Схема', NULL, 'plan.pdf', 'pdf', X'25504446', X'0102');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Emp_FirstName,
                      Emp_LastName, Emp_Post, Emp_Document_ID, Emp_Address) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', '12', 'Иван', 'Петров', 'Директор', 2,
   'Москва');
INSERT INTO FUR_Header (FurNumber, DateBegin, DateEnd, Subject_ID, ExAuthority_ID, Forestry_ID,
                        Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber,
                        Contract_RegDate) VALUES
  ('5', '2024-01-01', '2024-12-31', '50', '0050', '50:G_01531', 1, '2025-01-20', 1, 'R-1',
   '2020-02-01');
INSERT INTO FUR_WoodHarvesting (ID, Forestry_ID, SubForestry_ID, Quarter, TaxationUnit,
    CuttingArea, AreaSquare, AreaCutting, Farm_ID, FormCutting_ID, TypeCutting_ID, Tree_ID,
    Wood_ID, Sortiment_ID, Value, Note) VALUES
  (4, '50:G_01531', '50:G_U3098', '12', '3', '1', 1.5, 1.25, '3510001', '1', '0001', '100100',
   '000001', '1', 120.5, 'пример'),
  (5, '50:G_01531', NULL, '13', NULL, '2', NULL, NULL, '3510002', NULL, '0001', NULL,
   '000002', NULL, NULL, NULL);
INSERT INTO FUR_NotWoodHarvesting (ID, UsageType_ID, Forestry_ID, SubForestry_ID, Tract_ID,
    Quarter, TaxationUnit, Area, Resource_ID, UnitType_ID, Volume) VALUES
  (6, '2', '50:G_01534', '50:G_U3148', 'P_3179', '7', '2', 10.25, '1', '168', 3),
  (7, '3', '50:G_01534', NULL, NULL, '8', '', 2, NULL, NULL, NULL);
INSERT INTO FUR_Measures (ID, Measure_ID, Object_ID, Forestry_ID, Quarter, TaxationUnit, Area,
                          Value, CommercialValue) VALUES
  (8, '100', '0001', '50:G_01531', '1', '1', 0.5, 0, 5.5);
INSERT INTO FUR_Attachments (ID, Attachment_ID) VALUES (1, 3);
)";

// Holds one project and one form per open(). A new open() replaces both, so a loop of cases starts
// each case from fresh rows.
class XmlUsageReport : public ::testing::Test {
  protected:
    // Builds the project from rows, creates the dialog module on its folder and database file, and
    // fires its timer tick. The measures query must be open after the tick, and if it is not, the
    // collected texts say why. Messages from opening are then cleared, so later checks see only
    // the export's.
    void open(const char* rows) {
        project = std::make_unique<Project>(rows);
        form = std::make_unique<TfmUsageReport>();
        form->CreateModule(0, project->path(), project->dbFile());
        form->tmrTimer();
        ASSERT_TRUE(form->qMeas->isOpen()) << fake.texts().join("\n").toStdString();
        fake.messages.clear();
    }
    // A new writer over the form's data module and its header, wood, non-wood and measure queries.
    // It walks their cursors, so a test that edits rows after open() refreshes these queries
    // first.
    std::unique_ptr<TXmlUsageReport> writer() {
        return std::make_unique<TXmlUsageReport>(form->dm, form->qHdr, form->qWH, form->qNotWH,
                                                 form->qMeas);
    }
    // Evaluates an XPath over the XML held by the form's data module. It binds d to the profile's
    // default namespace and ct to its first prefix entry, each mapped through agencyNamespace.
    // Results come back as text, so a count compares as "2".
    QString eval(const QString& xpath) {
        const auto& p = periodic::usageReportProfile();
        return form->dm->xml.evaluate(
            xpath, {{"d", periodic::agencyNamespace(p.defaultNamespace)},
                    {"ct", periodic::agencyNamespace(p.prefixes.value(0).second)}});
    }
    // The 4.1 XSD inside the project folder. It is joined directly to path(), as out/ is, so
    // path() ends with a separator.
    QString schema() const {
        return project->path() + "Схемы/forestry/forestUsageReport/4.1/forestUsageReport.xsd";
    }

    // Kept across open() calls. saveNames answers the writer's folder prompt, and texts() returns
    // what the writer reported.
    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
    std::unique_ptr<TfmUsageReport> form;
};

// Exports kComplete into out/. The writer must report nothing, the file must validate, and the
// attachment's bytes must land under files/. Each table case then checks one element.
TEST_F(XmlUsageReport, CompleteReportIsValidAndCarriesEverySection) {
    open(kComplete);
    // The prompt supplies only the folder; the writer picks the XML file's name itself, as the
    // XmlFile check below shows.
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    // Runs the writer as the dialog does. ASSERT stops the test on a false return, since nothing
    // afterwards could be read.
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    // CheckXml returns the validation errors as text, and an empty string when the file passes.
    EXPECT_EQ(w->CheckXml(schema()), "");
    EXPECT_EQ(w->XmlFile, project->path() + "out/forestUsageReport.xml");
    // Document 3, the only attachment in kComplete, is stored under files/ by its File_Name.
    EXPECT_EQ(testsupport::readAll(project->path() + "out/files/plan.pdf"), "%PDF");

    struct Case {
        const char* xpath;
        QString expected;
    };
    // Each case is an XPath and its expected text. string() of a missing node is also empty, so
    // absences are checked with count(). The forestry's and farm's names come from the template's
    // dictionaries, since kComplete stores only their ids.
    const Case cases[] = {
        {"string(//d:serviceInfo/ct:version)", "4.1"},
        {"string(//d:serviceInfo/ct:name)", "forestUsageReport"},
        {"string(//d:header/d:executiveAuthority/@id)", "0050"},
        {"string(//d:header/d:executiveAuthority/@name)",
         "Комитет лесного хозяйства Московской области"},
        {"string(//d:header/d:forestry/@name)", "Дмитровское"},
        {"string(//d:period/ct:end)", "2024-12-31"},
        {"string(//d:contract/ct:registrationNumber)", "R-1"},
        {"string(//d:signerData/ct:date)", "2025-01-20"},
        // Section I, in the dialog's order (the row without sub-forestry first); the row without
        // values gets the required zeros.
        {"count(//d:woodHarvesting/d:row)", "2"},
        {"string(//d:woodHarvesting/d:row[2]/d:location/ct:subforestry/@name)", "Деденевское"},
        {"string(//d:woodHarvesting/d:row[2]/d:areaCutting)", "1.25"},
        {"string(//d:woodHarvesting/d:row[2]/d:farm)", "Хвойное"},
        // The shipped dictionary's text, which the agency's schema enumerates.
        {"string(//d:woodHarvesting/d:row[2]/d:formCutting)", "Сплошная рубка"},
        {"string(//d:woodHarvesting/d:row[2]/d:tree/@id)", "100100"},
        {"string(//d:woodHarvesting/d:row[2]/d:value)", "120.5"},
        {"string(//d:woodHarvesting/d:row[2]/d:note)", "пример"},
        {"string(//d:woodHarvesting/d:row[1]/d:value)", "0"},
        {"string(//d:woodHarvesting/d:row[1]/d:areaSquare)", "0"},
        {"count(//d:woodHarvesting/d:row[1]/d:tree)", "0"},
        {"count(//d:woodHarvesting/d:row[1]/d:formCutting)", "0"},
        {"count(//d:woodHarvesting/d:row[1]/d:note)", "0"},
        // Section II: the unit by its full name; no resource, no unit, no volume on row 2.
        {"string(//d:notWoodHarvesting/d:row[1]/d:unitType/@name)", "Тонна"},
        {"string(//d:notWoodHarvesting/d:row[1]/d:location/ct:tract/@id)", "P_3179"},
        {"string(//d:notWoodHarvesting/d:row[1]/d:volume)", "3"},
        {"count(//d:notWoodHarvesting/d:row[2]/d:resourceType)", "0"},
        {"count(//d:notWoodHarvesting/d:row[2]/d:unitType)", "0"},
        {"count(//d:notWoodHarvesting/d:row[2]/d:volume)", "0"},
        // Section III: a zero volume and a missing farm leave their elements out.
        {"count(//d:measure/d:row)", "1"},
        {"string(//d:measure/d:row/d:measure/@name)", "Строительство объекта"},
        {"count(//d:measure/d:row/d:value)", "0"},
        {"count(//d:measure/d:row/d:farm)", "0"},
        {"string(//d:measure/d:row/d:commercialValue)", "5.5"},
        {"string(//d:attachments/d:file/ct:signature)", "AQI="},
    };
    // The xpath is streamed into each failure so a broken case names itself.
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.xpath), c.expected) << c.xpath;
    }
    // The writer walked the rows with the datasets' own cursors.
    EXPECT_TRUE(form->qWH->eof());
}

// Three attachments whose names reduce to one ("plan.pdf", "a/plan.pdf", "b\\plan.pdf") lie
// in "files" as three files with their own bytes and signatures, each entry naming its own.
TEST_F(XmlUsageReport, AttachmentsOfOneNameKeepTheirOwnFiles) {
    // Adds two documents whose File_Name differ only by a directory part, one per separator. They
    // are linked as attachments 2 and 3 after kComplete's attachment 1.
    open(kComplete);
    project->exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) Values (4, 3, 'План А', 'a/plan.pdf', 'pdf', X'41', NULL), "
        "(5, 3, 'План Б', 'b\\plan.pdf', 'pdf', X'42', X'5A');"
        "Insert Into FUR_Attachments (ID, Attachment_ID) Values (2, 4), (3, 5);");
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
    const QString files = project->path() + "out/files/";
    // Entry order follows the attachment IDs. This shows in the signatures below: entry 3 carries
    // document 5's and entry 2, for the unsigned document 4, has none.
    QStringList names, ids;
    for (int i = 1; i <= 3; ++i) {
        const QString file = "//d:attachments/d:file[" + QString::number(i) + "]";
        names << eval("string(" + file + "/ct:name)");
        ids << eval("string(" + file + "/ct:id)");
    }
    // A clash gets a counter before the extension, in entry order. The first keeps the bare name,
    // and the next become "plan (2).pdf" and "plan (3).pdf".
    EXPECT_EQ(names, QStringList({"plan.pdf", "plan (2).pdf", "plan (3).pdf"}));
    // Entries that share a file name still get their own ids.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf"), "%PDF");
    // Each numbered file holds its own document's one-byte File_Obj, not a copy of another.
    EXPECT_EQ(testsupport::readAll(files + "plan (2).pdf"), "A");
    EXPECT_EQ(testsupport::readAll(files + "plan (3).pdf"), "B");
    // Each signature beside its own file, and in Base64 in its own entry.
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf.sig"), "\x01\x02");
    // Document 4 has no File_Sign, so "plan (2).pdf" gets no .sig file.
    EXPECT_EQ(testsupport::readAll(files + "plan (3).pdf.sig"), "Z");
    EXPECT_EQ(eval("string(//d:attachments/d:file[3]/ct:signature)"), "Wg==");
    EXPECT_EQ(eval("count(//d:attachments/d:file[2]/ct:signature)"), "0");
    // Three files plus two signatures: nothing else is written to files/.
    EXPECT_EQ(QDir(files).entryList(QDir::Files).size(), 5);
}

// Another program (the host's tool) on the project file, with a connection of its own.
class HostsTool {
  public:
    // A connection separate from the form's. The busy timeout sets how long SQLite retries a
    // locked database before returning SQLITE_BUSY; 0 gives up at once.
    HostsTool(const QString& dbFile, int busyTimeoutMs) {
        sqlite3_open(QFile::encodeName(dbFile).constData(), &db_);
        sqlite3_busy_timeout(db_, busyTimeoutMs);
    }
    ~HostsTool() { sqlite3_close(db_); }
    // Returns sqlite3_exec's result code; result rows are discarded.
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    // The first column of the first row as text; empty without a row.
    QString text(const char* sql) {
        sqlite3_stmt* st = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            // Copied into a QString before finalize releases the column's text.
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        // sqlite3_finalize is a no-op on the null statement left by a failed prepare, so it runs
        // on every path.
        sqlite3_finalize(st);
        return value;
    }

  private:
    sqlite3* db_ = nullptr;
};

// The scheme of document 3 replaced by a photo, as the host's tool stores it.
const char kReplacePlan[] =
    "Update Documents Set File_Name = 'plan.jpg', File_Ext = 'JPG', File_Obj = X'FFD8FFE0', "
    "File_Sign = X'0A0B0C' Where ID = 3";

// While the scan (the first attachment) is being written, the host's tool replaces the signed
// plan (the second): the package holds the plan as the export read the project, its entry,
// its bytes and its signature of one version; the tool's change waits for the export and is
// stored after it.
TEST_F(XmlUsageReport, OneExportReadsOneStateOfTheProject) {
    // Starts from kComplete, whose document 3 is the signed plan the tool replaces.
    open(kComplete);
    // Rebuilds the attachments so a 200000-byte random scan comes first and the plan second. The
    // scan's long write gives the tool its window.
    project->exec(
        "Delete From FUR_Attachments;"
        "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj) Values "
        "(9, 3, 'Скан', 'scan.tif', 'tif', randomblob(200000));"
        "Insert Into FUR_Attachments (ID, Attachment_ID) Values (1, 9), (2, 3);");
    // Starts the tool's change at the scan's first write, and gives it time to reach the
    // database before the scan is done.
    class WhileTheScanIsWritten : public base::FileLayer {
      public:
        explicit WhileTheScanIsWritten(QString dbFile) : dbFile_(std::move(dbFile)) {}
        // Joins the tool's thread if write() started it. A joinable std::thread must never be
        // destroyed, or std::terminate is called.
        ~WhileTheScanIsWritten() override {
            if (tool_.joinable()) {
                tool_.join();
            }
        }
        // Passes every open through and remembers the descriptor of the file ending in /scan.tif,
        // so write() can tell the scan's writes apart.
        int open(const char* path, int flags, mode_t mode) override {
            const int fd = base::FileLayer::open(path, flags, mode);
            if (QByteArray(path).endsWith("/scan.tif")) {
                scan_ = fd;
            }
            return fd;
        }
        ssize_t write(int fd, const char* data, size_t size) override {
            // Only the scan's first write starts the tool, because afterwards the thread is
            // joinable. A 60000 ms busy timeout lets the tool wait out the export's lock instead
            // of failing.
            if (fd == scan_ && !tool_.joinable()) {
                tool_ = std::thread([this] {
                    HostsTool tool(dbFile_, 60000);
                    rc = tool.exec(kReplacePlan);
                });
                // Holding up this write for 500 ms lets the tool issue its update while the scan
                // is still unwritten.
                QThread::msleep(500);
            }
            return base::FileLayer::write(fd, data, size);
        }
        // Called after the guard's block. The thread then stops being joinable, and the destructor
        // skips its join.
        void join() { tool_.join(); }
        // The tool's sqlite3_exec code, set on its thread and read after join(); -1 until then.
        std::atomic<int> rc{-1};

      private:
        QString dbFile_;
        std::thread tool_;
        int scan_ = -1;
    };
    // Declared outside the block so the layer outlives the guard and can still be joined after the
    // export.
    WhileTheScanIsWritten layer(project->dbFile());
    {
        // The block bounds the guard's lifetime, so the layer is installed only around the export.
        base::ScopedFileLayer guard(layer);
        fake.saveNames = {project->path() + "out"};
        auto w = writer();
        ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
        EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    }
    layer.join();
    // SQLITE_OK means the update waited and then succeeded, rather than timing out.
    EXPECT_EQ(layer.rc.load(), SQLITE_OK);
    // Entry 2 is document 3 as it stood before the update: name, extension and signature all
    // belong to the old version.
    EXPECT_EQ(eval("string(//d:attachments/d:file[2]/ct:name)"), "plan.pdf");
    EXPECT_EQ(eval("string(//d:attachments/d:file[2]/ct:extension)"), "pdf");
    EXPECT_EQ(eval("string(//d:attachments/d:file[2]/ct:signature)"), "AQI=");
    const QString files = project->path() + "out/files/";
    // Only the old plan, its signature and the scan appear; no plan.jpg or its signature is
    // written.
    EXPECT_EQ(QDir(files).entryList(QDir::Files),
              (QStringList{"plan.pdf", "plan.pdf.sig", "scan.tif"}));
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf"), "%PDF");
    EXPECT_EQ(testsupport::readAll(files + "plan.pdf.sig"), "\x01\x02");
    EXPECT_EQ(QFileInfo(files + "scan.tif").size(), 200000);
    // The tool's change was stored once the export was done.
    HostsTool check(project->dbFile(), 1000);
    EXPECT_EQ(check.text("Select File_Name From Documents Where ID = 3"), "plan.jpg");
}

// A project another program is writing when the export starts (longer than the connection
// waits) refuses the export with a message that says so, before anything is written.
TEST_F(XmlUsageReport, AProjectBeingWrittenRefusesTheExportBeforeAnythingIsWritten) {
    open(kComplete);
    // Busy timeout 0: the tool's own statements never wait.
    HostsTool tool(project->dbFile(), 0);
    // Holds the database in an exclusive transaction until the Rollback below, so the export's
    // connection finds it locked from the start.
    ASSERT_EQ(tool.exec("Begin Exclusive"), SQLITE_OK);
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    // The export must throw base::Error here; a normal return reaches ADD_FAILURE.
    try {
        xmlcommon::testing::createXmlAsDialog(*w);
        ADD_FAILURE() << "the export did not fail";
    } catch (const base::Error& e) {
        // The message names the database by its canonical path, with links and relative parts
        // resolved, so the expected text is built the same way.
        EXPECT_EQ(e.message(),
                  "Xml-файл не создан: проект не удалось прочитать, ни один файл выгрузки не "
                  "записан. База данных занята или заблокирована другой программой. Закройте "
                  "программу, которая работает с файлом \"" +
                      QFileInfo(project->dbFile()).canonicalFilePath() +
                      "\", и повторите действие.");
    }
    // Releases the lock before the remaining checks. This also runs after a failed EXPECT, since
    // EXPECT does not return.
    tool.exec("Rollback");
    // The refusal comes before the output folder is created, and XmlFile stays unset.
    EXPECT_FALSE(QFileInfo::exists(project->path() + "out"));
    EXPECT_TRUE(w->XmlFile.isEmpty());
}

// Reals stored in SQLite must be written without an exponent, from tiny areas up to values near
// the types' upper bounds.
TEST_F(XmlUsageReport, VerySmallAndVeryLargeNumbersAreWrittenInPlainDecimals) {
    open(kComplete);
    project->exec(
        "Update FUR_WoodHarvesting Set AreaSquare = 5e-6, AreaCutting = 0.000001, Value = 1e6 "
        "Where ID = 4; Update FUR_NotWoodHarvesting Set Area = 9999999999.5, Volume = 1e9 "
        "Where ID = 6; Update FUR_Measures Set CommercialValue = 9999999.99 Where ID = 8");
    // The queries were opened before the updates, so each is refreshed to read the new values.
    form->qWH->refresh();
    form->qNotWH->refresh();
    form->qMeas->refresh();
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    // The schema's decimals take no exponent.
    EXPECT_EQ(w->CheckXml(schema()), "");
    struct Case {
        const char* xpath;
        const char* expected;
    };
    // For example, 5e-6 becomes 0.000005, 1e6 becomes 1000000, and 9999999999.5 keeps its one
    // fraction digit.
    const Case cases[] = {
        {"string(//d:woodHarvesting/d:row[2]/d:areaSquare)", "0.000005"},
        {"string(//d:woodHarvesting/d:row[2]/d:areaCutting)", "0.000001"},
        {"string(//d:woodHarvesting/d:row[2]/d:value)", "1000000"},
        {"string(//d:notWoodHarvesting/d:row[1]/d:area)", "9999999999.5"},
        {"string(//d:notWoodHarvesting/d:row[1]/d:volume)", "1000000000"},
        {"string(//d:measure/d:row[1]/d:commercialValue)", "9999999.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eval(c.xpath), c.expected) << c.xpath;
    }
}

// A value beyond the agency's limits of its type is reported with its field and row, and
// written as typed: neither cut to fit nor filed as valid.
TEST_F(XmlUsageReport, AValueBeyondTheAgencysLimitsIsReportedWithItsFieldAndRow) {
    // Each case holds a statement that breaks one limit and the element where the bad value must
    // still appear. It also holds the single message expected.
    struct Case {
        const char* update;
        const char* xpath;  // the element, written as stored
        QString written;
        QString message;
    };
    const Case cases[] = {
        {"Update FUR_WoodHarvesting Set CuttingArea = 'Делянка №3 (лесосека 2024)' Where ID = 4",
         "string(//d:woodHarvesting/d:row[2]/d:location/ct:cuttingArea)",
         "Делянка №3 (лесосека 2024)",
         "Слишком длинное значение поля \"Номер лесосеки\" в строке: 4: \"Делянка №3 (лесосека "
         "2024)\"\r\n\r\nДопускается не более 10 символов."},
        {"Update FUR_WoodHarvesting Set Value = 12.345 Where ID = 4",
         "string(//d:woodHarvesting/d:row[2]/d:value)", "12.345",
         "Недопустимое значение поля \"Объем древесины, куб. м.\" в строке: 4: \"12.345\"\r\n\r\n"
         "Допускается число от 0 до 9999999.99, не более 2 знаков после запятой."},
        {"Update FUR_WoodHarvesting Set AreaSquare = 0.0000001 Where ID = 4",
         "string(//d:woodHarvesting/d:row[2]/d:areaSquare)", "0.0000001",
         "Недопустимое значение поля \"Площадь лесосеки, га\" в строке: 4: \"0.0000001\"\r\n\r\n"
         "Допускается число от 0 до 9999999999.999999, не более 6 знаков после запятой."},
        {"Update FUR_NotWoodHarvesting Set Volume = -3 Where ID = 6",
         "string(//d:notWoodHarvesting/d:row[1]/d:volume)", "-3",
         "Недопустимое значение поля \"Объем использ. лесов\" в строке: 6: \"-3\"\r\n\r\n"
         "Допускается число от 0 до 9999999999.9999, не более 4 знаков после запятой."},
        {"Update FUR_Measures Set CommercialValue = 10000000 Where ID = 8",
         "string(//d:measure/d:row[1]/d:commercialValue)", "10000000",
         "Недопустимое значение поля \"Объем деловой древесины, куб. м.\" в строке: 8: "
         "\"10000000\"\r\n\r\nДопускается число от 0 до 9999999.99, не более 2 знаков после "
         "запятой."},
        // The limits the agency sets inside its elements.
        {"Update FUR_WoodHarvesting Set Note = replace(hex(zeroblob(320)), '00', 'ж') Where ID = 4",
         "string-length(//d:woodHarvesting/d:row[2]/d:note)", "320",
         "Слишком длинное значение поля \"Примечание\" в строке: 4: \"" + QString(320, u'ж') +
             "\"\r\n\r\nДопускается не более 300 символов."},
        {"Update d_FormCuttings Set Content = 'Сплошная' Where ID = '1'",
         "string(//d:woodHarvesting/d:row[2]/d:formCutting)", "Сплошная",
         "Недопустимое значение поля \"Форма рубки\" в строке: 4: \"Сплошная\"\r\n\r\n"
         "Допускается одно из значений: \"Сплошная рубка\", \"Выборочная рубка\"."},
        {"Update d_Farms Set Content = 'Хвойная' Where ID = '3510001'",
         "string(//d:woodHarvesting/d:row[2]/d:farm)", "Хвойная",
         "Недопустимое значение поля \"Хозяйство\" в строке: 4: \"Хвойная\"\r\n\r\n"
         "Допускается одно из значений: \"Мягколиственное\", \"Твердолиственное\", "
         "\"Хвойное\"."},
        {"Update FUR_Measures Set Farm_ID = '3510001' Where ID = 8; Update d_Farms Set Content "
         "= 'Хвойная' Where ID = '3510001'; Update FUR_WoodHarvesting Set Farm_ID = '3510002'",
         "string(//d:measure/d:row[1]/d:farm)", "Хвойная",
         "Недопустимое значение поля \"Хозяйство\" в строке: 8: \"Хвойная\"\r\n\r\n"
         "Допускается одно из значений: \"Мягколиственное\", \"Твердолиственное\", "
         "\"Хвойное\"."},
        {"Update Partners Set PartnerType_ID = 2, FirstName = 'Иван', LastName = 'Петров', "
         "Inn = '000123456789', Ogrn = '304770000123456' Where ID = 1",
         "string(//ct:individualEntrepreneur/ct:inn)", "000123456789",
         "Неправильный ИНН лесопользователя (ИП): \"000123456789\"\r\n\r\nИНН физ. лица "
         "должен состоять из 12 цифр (только цифры без пробелов и дефисов)."},
        {"Update FUR_Measures Set CuttingArea = '12345678901' Where ID = 8",
         "string(//d:measure/d:row[1]/d:location/ct:cuttingArea)", "12345678901",
         "Слишком длинное значение поля \"Номер лесосеки\" в строке: 8: \"12345678901\"\r\n\r\n"
         "Допускается не более 10 символов."},
    };
    // Each case reopens the project, so no update carries over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.update);
        open(kComplete);
        project->exec(c.update);
        form->qWH->refresh();
        form->qNotWH->refresh();
        form->qMeas->refresh();
        fake.saveNames = {project->path() + "out"};
        auto w = writer();
        ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
        // The file is still written, but the reported value turns CheckOK false.
        EXPECT_FALSE(w->CheckOK);
        // Exactly one message per case: the field's caption, the row's ID and the value, then the
        // rule. For example, 12.345 has three decimals where two are allowed, and 10000000 exceeds
        // 9999999.99.
        EXPECT_EQ(fake.texts(), QStringList({c.message}));
        EXPECT_EQ(eval(c.xpath), c.written);
        // The agency's schema refuses it too.
        EXPECT_NE(w->CheckXml(schema()), "");
    }
}

// Values at the agency's limits pass the writer and the schema alike.
TEST_F(XmlUsageReport, ValuesAtTheAgencysLimitsAreValid) {
    // Each value sits exactly on a bound. 'Делянка 12' has 10 characters, 0.000001 uses the 6
    // allowed decimals, 9999999.99 and 9999999999.9999 are the maxima, and Area 0 is the minimum.
    open(kComplete);
    project->exec(
        "Update FUR_WoodHarvesting Set CuttingArea = 'Делянка 12', AreaSquare = 0.000001, "
        "Value = 9999999.99 Where ID = 4; Update FUR_NotWoodHarvesting Set Volume = "
        "9999999999.9999, Area = 0 Where ID = 6; Update FUR_Measures Set Value = 0.01 Where ID = "
        "8");
    form->qWH->refresh();
    form->qNotWH->refresh();
    form->qMeas->refresh();
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(w->CheckXml(schema()), "");
    EXPECT_EQ(eval("string(//d:woodHarvesting/d:row[2]/d:location/ct:cuttingArea)"), "Делянка 12");
}

// The agency's limits count characters as its schema does: characters beyond the Basic
// Multilingual Plane count once, so a note of 300 of them passes the writer and the schema
// alike, and one of 301 is refused by both.
TEST_F(XmlUsageReport, TheLimitsCountCharactersOfEveryPlane) {
    const QString tree = QStringLiteral("\U0001F332");       // an emoji
    const QString ideograph = QStringLiteral("\U00020BB7");  // a rare ideograph
    const QString note300 = QString(290, u'ж') + tree.repeated(5) + ideograph.repeated(5);
    // QString::size counts UTF-16 units. Each of the 10 characters beyond the BMP takes a
    // surrogate pair, so the 300 characters are 310 units.
    ASSERT_EQ(note300.size(), 310);
    // 4 + 3 + 3 = 10 characters in 16 UTF-16 units, exactly the cutting-area limit.
    const QString area10 = QStringLiteral("Д-12") + tree.repeated(3) + ideograph.repeated(3);
    struct Case {
        QString note;
        QString cuttingArea;
        QString message;  // empty: valid
    };
    // Case 1 sits at both limits. Case 2 makes the note 301 characters, and case 3 makes the
    // cutting area 11.
    const Case cases[] = {
        {note300, area10, QString()},
        {note300 + tree, area10,
         "Слишком длинное значение поля \"Примечание\" в строке: 4: \"" + note300 + tree +
             "\"\r\n\r\nДопускается не более 300 символов."},
        {note300, area10 + ideograph,
         "Слишком длинное значение поля \"Номер лесосеки\" в строке: 4: \"" + area10 + ideograph +
             "\"\r\n\r\nДопускается не более 10 символов."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        open(kComplete);
        project->exec(QStringLiteral("Update FUR_WoodHarvesting Set Note = '%1', CuttingArea = "
                                     "'%2' Where ID = 4")
                          .arg(c.note, c.cuttingArea));
        // Only qWH is refreshed, since both columns belong to FUR_WoodHarvesting.
        form->qWH->refresh();
        fake.saveNames = {project->path() + "out"};
        auto w = writer();
        ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
        // Both values are written whole in every case, valid or not.
        EXPECT_EQ(eval("string(//d:woodHarvesting/d:row[2]/d:note)"), c.note);
        EXPECT_EQ(eval("string(//d:woodHarvesting/d:row[2]/d:location/ct:cuttingArea)"),
                  c.cuttingArea);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(w->CheckOK) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(w->CheckXml(schema()), "");
        } else {
            EXPECT_FALSE(w->CheckOK);
            EXPECT_EQ(fake.texts(), QStringList({c.message}));
            EXPECT_NE(w->CheckXml(schema()), "");
        }
    }
}

// The header's subject is not filed, but its authority and forestry must belong to it: a header
// moved to another subject names each place of the old one with both subjects.
TEST_F(XmlUsageReport, HeaderPlacesOfAnotherSubjectAreReported) {
    open(kComplete);
    // Only the header's subject changes; its authority and forestry keep their ids from subject
    // 50's dictionary entries.
    project->exec("Update FUR_Header Set Subject_ID = '29'");
    form->qHdr->refresh();
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_FALSE(w->CheckOK);
    const QString tail = QStringLiteral(
        " не относится к субъекту РФ \"Архангельская область (29)\", указанному в заголовке "
        "документа: по справочнику это субъект РФ \"Московская область (50)\".");
    // Two messages, authority first and then forestry. Each names the place with its id, and both
    // subjects by name and code.
    EXPECT_EQ(fake.texts(),
              QStringList({"Орган государственной власти \"Комитет лесного хозяйства Московской "
                           "области (0050)\"" +
                               tail,
                           "Лесничество \"Дмитровское (50:G_01531)\"" + tail}));
}

// The project has no rows at all. The header's empty fields yield three messages, and all four
// sections are written with no children.
TEST_F(XmlUsageReport, HeaderOnlyReportHasEmptySectionsAndReportsTheFirstMissingValue) {
    open("");
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_FALSE(w->CheckOK);
    // The first missing value of the document, then the fixed checks that report every time.
    const QStringList texts = fake.texts();
    // Asserted so the indexing below cannot run past the list.
    ASSERT_EQ(texts.size(), 3) << texts.join("\n").toStdString();
    EXPECT_EQ(texts[0],
              "Не заполнено поле \"Наименование органа государственной власти, органа местного "
              "самоуправления\".");
    // Only the start of this message is pinned; its remainder is not checked.
    EXPECT_TRUE(texts[1].startsWith("Неправильный ИНН лесопользователя (юр. лица): \"\""));
    EXPECT_EQ(texts[2], "Не указана дата договора аренды лесного участка или иного документа.");
    EXPECT_EQ(eval("count(//d:woodHarvesting/*)"), "0");
    EXPECT_EQ(eval("count(//d:notWoodHarvesting/*)"), "0");
    EXPECT_EQ(eval("count(//d:measure/*)"), "0");
    EXPECT_EQ(eval("count(//d:attachments/*)"), "0");
    // string() cannot tell an empty attribute from a missing one; either way the id reads as
    // empty.
    EXPECT_EQ(eval("string(//d:header/d:executiveAuthority/@id)"), "");
}

// Rows give only what the header and both row sections need, so the farm is the one missing value.
TEST_F(XmlUsageReport, MissingFarmOfAWoodHarvestingRowNamesTheRow) {
    open(R"(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID) VALUES ('0050', 'Комитет', '50');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName)
  VALUES (1, 0, 'ООО Лес', '7701234567', '1027700132195', 'Иван', 'Петров');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '1', 'Договор', '2020-01-15');
INSERT INTO FUR_Header (DateBegin, DateEnd, ExAuthority_ID, Forestry_ID, Partner_ID, Contract_ID)
  VALUES ('2024-01-01', '2024-12-31', '0050', '50:G_01531', 1, 1);
INSERT INTO FUR_WoodHarvesting (ID, Forestry_ID, Quarter, TypeCutting_ID, Wood_ID)
  VALUES (12, '50:G_01531', '1', '0001', '000001');
INSERT INTO FUR_Measures (ID, Measure_ID, Object_ID, Forestry_ID, Quarter)
  VALUES (13, '100', '0001', '50:G_01531', '1');
)");
    fake.saveNames = {project->path() + "out"};
    auto w = writer();
    ASSERT_TRUE(xmlcommon::testing::createXmlAsDialog(*w));
    EXPECT_EQ(fake.texts(), QStringList({"Не указано поле \"Хозяйство\" в строке: 12"}));
    // The wood row's farm element is still written, empty. count() on the measure row shows its
    // farm is left out and, per the single message above, goes unreported.
    EXPECT_EQ(eval("count(//d:woodHarvesting/d:row/d:farm)"), "1");
    EXPECT_EQ(eval("string(//d:woodHarvesting/d:row/d:farm)"), "");
    EXPECT_EQ(eval("count(//d:measure/d:row/d:farm)"), "0");
}

}  // namespace
