/*
 * Checks the exchange of documents and partners between the project database and a dictionary file
 * through CopyFromDictionary and CopyToDictionary, in both directions. The fixture opens the
 * delivered dictionary and can also build dictionaries of other layouts (rebuilt, older, newer)
 * and point the settings at them. The fake UI from the base fixture records each lookup and
 * message; a lookup is answered either from lookupAnswers or by a handler, and RunSprSelect plus
 * pickInList drive the real selection list instead. Forked processes, separate SQLite connections
 * and write locks play the part of another program changing or holding a file between the choice
 * and the copy.
 */
#include "core/dialogs/dictionary_exchange.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>

#include "core/dialogs/document_dialog.h"
#include "core/dialogs/spr_select.h"
#include "core/dialogs/tests/dialogs_fixture.h"
#include "core/log.h"
#include "core/settings.h"
#include "core/testing/made_dictionary.h"
#include "core/testing/write_lock.h"
#include "platform/db/query.h"
#include "platform/testsupport/unprivileged.h"
#include "platform/db/tests/fixture.h"
#include "platform/ui/data_grid.h"

namespace {

// The fixture keeps a module on the dictionary in dic and opens the shared document and partner
// queries, so each copy finds a current row to send and a list to refresh after it receives one.
class ExchangeTest : public dialogs_test::DialogsTest {
  protected:
    void SetUp() override {
        // The base setup runs first, because dictionary(), dir and the queries used below all come
        // from it.
        DialogsTest::SetUp();
        dic = dictionary();
        // Both queries are opened here because CopyToDictionary reads their current row and the
        // tests locate rows in them.
        dm->qDocs->open();
        dm->qPartners->open();
    }

    // Inserts a complete dictionary document with fixed values and returns its key. The file
    // object is built with an explicit length of 3, so its embedded zero byte is kept rather than
    // ending the literal. Tests compare every one of these columns after a copy.
    qint64 dictionaryDocument(const QString& name) {
        return insert(*dic,
                      "Insert Into Documents (Nn, Doc_Type, Doc_Code, Doc_Name, Doc_Series, "
                      "Doc_Number, Doc_Date, Doc_Issue, File_Name, File_Ext, File_Obj, File_Sign, "
                      "Doc_CP) Values (7, 2, '21', :name, '4510', '654321', '2012-04-05', 'ОВД', "
                      "'pass.pdf', 'PDF', :obj, :sign, 'cp')",
                      {name, QByteArray("\x01\x00\x02", 3), QByteArray("S", 1)});
    }

    // A dictionary of its own in the test folder, made by the script with the delivered
    // dictionary attached as "delivered" (its dictionaries d_* come from there); the exchange
    // then works on it.
    QString ownDictionary(const char* name, const QString& script) {
        // The file goes into the test folder, and the script runs with the delivered dictionary
        // attached under the name "delivered".
        const QString file = dir.file(QString::fromLatin1(name));
        forestrytest::makeDictionary(file, dir.file("forestry_dictionary.db"), script);
        // Pointing the settings at the new file makes every later exchange call in the test use it
        // rather than the delivered dictionary.
        dm->Settings.DicFile = file;
        return file;
    }
    // What another program that rebuilt the tables keeps: "Create Table … As Select" declares
    // no type for a blob, NUM for a date, INT for the key, and no primary key.
    QString rebuiltDictionary() {
        // The copied tables keep the delivered rows, but their ID is no longer a rowid alias, so
        // nothing assigns a key on insert.
        return ownDictionary("rebuilt.db",
                             "Create Table Documents As Select * From delivered.Documents; "
                             "Create Table Partners As Select * From delivered.Partners");
    }
    // A dictionary of an earlier version: the older partner layout only, documents without
    // type code, signature and Doc_CP.
    QString olderDictionary() {
        // In this layout the person, entrepreneur and organisation fields live in separate Per_*,
        // Ip_* and Org_* columns, and Per_Document_ID holds the person's document.
        return ownDictionary(
            "older.db",
            "Create Table Documents (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nn INTEGER, Doc_Type "
            "INTEGER, Doc_Number VARCHAR(50), Doc_Series VARCHAR(50), Doc_Name VARCHAR(500), "
            "Doc_Issue VARCHAR(500), Doc_Date DATE, File_Name VARCHAR(255), File_Ext "
            "VARCHAR(10), File_Obj BLOB); "
            "Create Table Partners (ID INTEGER PRIMARY KEY AUTOINCREMENT, PartnerType_ID "
            "INTEGER, Org_Name VARCHAR(500), Phone VARCHAR(50), Per_FirstName VARCHAR(100), "
            "Per_LastName VARCHAR(100), Per_Partmonic VARCHAR(100), Per_Inn VARCHAR(12), "
            "Per_Document_ID INTEGER, Ip_FirstName VARCHAR(100), Ip_LastName VARCHAR(100), "
            "Ip_Partmonic VARCHAR(100), Ip_Inn VARCHAR(12), Ip_Ogrn VARCHAR(15), Org_Inn "
            "VARCHAR(12), Org_Ogrn VARCHAR(15))");
    }
    // A dictionary of a newer version: keys it does not generate, more columns, NOT NULL
    // columns with defaults, a unique INN.
    QString newerDictionary() {
        // With ID INT PRIMARY KEY the key is not a rowid alias, so the exchange must choose it
        // itself. A later test seeds ID 41 and expects the copy to get 42.
        return ownDictionary(
            "newer.db",
            "Create Table Documents (ID INT PRIMARY KEY, Nn INTEGER, Doc_Type INTEGER, Doc_Code "
            "TEXT, Doc_Number VARCHAR(50), Doc_Series VARCHAR(50), Doc_Name VARCHAR(500), "
            "Doc_Issue VARCHAR(500), Doc_Date DATE, File_Name VARCHAR(255), File_Ext "
            "VARCHAR(10), File_Obj BLOB, File_Sign BLOB, Doc_CP VARCHAR(255), Doc_Version "
            "INTEGER NOT NULL DEFAULT 2); "
            "Create Table Partners (ID INT PRIMARY KEY, PartnerType_ID INTEGER, Org_Name "
            "VARCHAR(500), LastName VARCHAR(100), FirstName VARCHAR(100), Partmonic "
            "VARCHAR(100), Inn VARCHAR(12) UNIQUE, Ogrn VARCHAR(15), Snils VARCHAR(14), "
            "BirthDate DATE, BirthPlace VARCHAR(500), Citizenship TEXT NOT NULL DEFAULT '643', "
            "Email VARCHAR(100), Phone VARCHAR(50), Document_ID INTEGER, Emp_LastName "
            "VARCHAR(100), Emp_FirstName VARCHAR(100), Emp_Partmonic VARCHAR(100), Emp_Post "
            "VARCHAR(255), Emp_Document_ID INTEGER, Emp_Phone VARCHAR(50), Emp_Email "
            "VARCHAR(100), Emp_Address VARCHAR(500), Kpp VARCHAR(9) NOT NULL DEFAULT '')");
    }
    // Opens a separate module on the given file, so a test can seed or inspect a dictionary apart
    // from the exchange's own connection. EXPECT is used rather than ASSERT because ASSERT cannot
    // be used in a function that returns a value.
    std::unique_ptr<TdmFDac> module(const QString& file) {
        auto m = std::make_unique<TdmFDac>(nullptr, 0, dir.path());
        m->dbFile = file;
        EXPECT_TRUE(m->Connect());
        return m;
    }
    // Refreshes first, so a row inserted after the query was opened can be located and made
    // current for CopyToDictionary. A failed ASSERT here returns from this helper only, not from
    // the calling test.
    void current(db::Query* q, qint64 id) {
        q->refresh();
        ASSERT_TRUE(q->locate("ID", id));
    }

    // The module on the delivered dictionary that the fixture opens in SetUp.
    std::unique_ptr<TdmFDac> dic;
};

// The row of the list the person picks in the real dialog, by a value of one of its fields;
// meanwhile runs once the row is current, before it is chosen or deleted.
void pickInList(const char* field, const QVariant& value, bool del = false,
                const std::function<void()>& meanwhile = {}) {
    // The handler receives the selection form. The copy call that shows the list returns only
    // after one of its buttons closes it.
    dialogs_test::onModal<TfmSprSelect>([=](TfmSprSelect& f) {
        // A missing column is checked before locate, so a list without that field is reported as a
        // test failure instead of being searched.
        if (f.q->findField(QLatin1String(field)) == nullptr ||
            !f.q->locate(QLatin1String(field), value)) {
            ADD_FAILURE() << "no row with " << field << " = " << value.toString().toStdString();
            // Cancelling closes the list, so the pending copy call returns with nothing chosen and
            // the test does not stop at the dialog.
            f.bbCancel->click();
            return;
        }
        if (meanwhile) {
            // Runs after locate, so whatever meanwhile changes happens to the row already shown as
            // current, just before Delete or OK acts on it.
            meanwhile();
        }
        if (del) {
            // Delete is followed by Cancel because deleting chooses nothing; the copy therefore
            // returns a null key.
            f.bbDel->click();
            f.bbCancel->click();
            return;
        }
        f.bbOk->click();
    });
}

// A dictionary partner stored in the entrepreneur columns arrives in the project's unified
// columns, together with copies of both its documents under new keys.
TEST_F(ExchangeTest, ALegacyDictionaryPartnerArrivesWithNamesOgrnRepresentativeAndItsDocument) {
    // Unrelated project documents, so that a copied identifier would point at one of them.
    for (int i = 0; i < 3; ++i) {
        insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Чужой')");
    }
    const qint64 passport = dictionaryDocument(QStringLiteral("Паспорт гражданина"));
    const qint64 warrant = dictionaryDocument(QStringLiteral("Доверенность"));
    // The partner has type 2 and is filled through Ip_* columns. Document_ID and Per_Document_ID
    // both name the passport, and Emp_Document_ID names the warrant.
    const qint64 legacy = insert(
        *dic,
        "Insert Into Partners (PartnerType_ID, Ip_LastName, Ip_FirstName, Ip_Partmonic, Ip_Inn, "
        "Ip_Ogrn, Document_ID, Per_Document_ID, Emp_LastName, Emp_FirstName, Emp_Post, "
        "Emp_Document_ID, Emp_Phone) Values (2, 'Сидоров', 'Семён', 'Ильич', '500100732259', "
        "'304500116000157', :doc, :doc, 'Кузнецова', 'Анна', 'Представитель', :warrant, '+7 1')",
        {passport, warrant});
    // The fake lookup answers with the partner's dictionary key, as if the person had picked it.
    fake.lookupAnswers = {QVariant(legacy)};
    const QVariant id =
        CopyFromDictionary(nullptr, *dm, TExchangeTable::Partners, TExchangeVariant::Toolbox,
                           QStringLiteral("aFromDictionaryExecute"));
    ASSERT_FALSE(id.isNull());
    // Only the choice list is expected; no second lookup takes place.
    ASSERT_EQ(fake.lookups.size(), 1);
    EXPECT_EQ(fake.lookups[0].caption, QStringLiteral("Выбор лесопользователя"));
    EXPECT_EQ(fake.lookups[0].editTable, QStringLiteral("Partners"));
    // An editor is passed with the request, so the list can open rows for editing.
    EXPECT_TRUE(static_cast<bool>(fake.lookups[0].editor));

    // Columns 0 to 9 are compared with expected; 10 is Emp_Document_ID, 11 Per_Document_ID and 12
    // Document_ID.
    auto p = dm->OpenSQL(
        "Select PartnerType_ID, LastName, FirstName, Partmonic, Inn, Ogrn, Emp_LastName, "
        "Emp_FirstName, Emp_Post, Emp_Phone, Emp_Document_ID, Per_Document_ID, Document_ID From "
        "Partners Where ID = :id",
        {}, {id});
    ASSERT_FALSE(p->isEmpty());
    const QVariantList expected = {
        2,           "Сидоров", "Семён",         "Ильич", "500100732259", "304500116000157",
        "Кузнецова", "Анна",    "Представитель", "+7 1"};
    // Values are compared as strings, so the integer 2 matches PartnerType_ID whatever type the
    // query returns.
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p->field(i).value().toString(), expected[i].toString()) << i;
    }
    // The passport reached from both legacy columns ends up only in Document_ID; Per_Document_ID
    // stays empty in the project.
    EXPECT_TRUE(p->field(11).isNull());
    // The identity document and the representative's document came along, and the partner
    // refers to the copies.
    const QVariant doc = p->field(12).value();
    const QVariant empDoc = p->field(10).value();
    ASSERT_FALSE(empDoc.isNull());
    // The warrant and the passport were copied as two separate rows.
    EXPECT_NE(empDoc, doc);
    auto d =
        dm->OpenSQL("Select Doc_Name, Doc_Code, File_Obj From Documents Where ID = :id", {}, {doc});
    ASSERT_FALSE(d->isEmpty());
    EXPECT_EQ(d->field(0).value(), QStringLiteral("Паспорт гражданина"));
    EXPECT_EQ(d->field(1).value(), QStringLiteral("21"));
    // asBytes shows that all three bytes, the zero included, arrived.
    EXPECT_EQ(d->field(2).asBytes(), QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(scalar(*dm, "Select Doc_Name From Documents Where ID = " + empDoc.toString()),
              QStringLiteral("Доверенность"));
    // The shared query stands on the new partner; its documents are listed too.
    EXPECT_EQ(dm->qPartners->fieldByName("ID").value(), id);
    EXPECT_GE(dm->qDocs->findRow("ID", {doc}), 0);
    EXPECT_GE(dm->qDocs->findRow("ID", {empDoc}), 0);
}

// A project partner goes to the dictionary with copies of the documents it names, under dictionary
// keys, for each mix of identity and representative documents.
TEST_F(ExchangeTest, APartnerGoesToTheDictionaryWithItsIdentityAndRepresentativesDocuments) {
    // Dictionary documents that a copied key would point at.
    for (int i = 0; i < 4; ++i) {
        insert(*dic, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Чужой')");
    }
    const qint64 passport =
        insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (2, 'Паспорт гражданина')");
    const qint64 warrant =
        insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Доверенность №77')");
    // newDocuments is how many rows the dictionary's Documents table must gain in that case.
    struct Case {
        const char* name;
        QVariant identity;
        QVariant representative;
        const char* identityName;        // nullptr: no document
        const char* representativeName;  // nullptr: no document
        int newDocuments;
    };
    // In "one for both" the shared document is copied once. In the last case key 9999 names no
    // project document, so no document is copied and both references stay empty.
    const Case cases[] = {
        {"both", passport, warrant, "Паспорт гражданина", "Доверенность №77", 2},
        {"one for both", warrant, warrant, "Доверенность №77", "Доверенность №77", 1},
        {"only the representative's", QVariant(), warrant, nullptr, "Доверенность №77", 1},
        {"a document the project lacks", QVariant(), 9999, nullptr, nullptr, 0},
    };
    // Each case inserts its own partner and makes it current, because CopyToDictionary sends the
    // current row of the partner list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 partner =
            insert(*dm,
                   "Insert Into Partners (PartnerType_ID, Org_Name, Document_ID, Emp_LastName, "
                   "Emp_Document_ID) Values (0, 'ООО Лес', :d, 'Кузнецова', :e)",
                   {c.identity, c.representative});
        dm->qPartners->refresh();
        ASSERT_TRUE(dm->qPartners->locate("ID", partner));
        // Counted before the copy, so only the rows this case adds are compared.
        const qint64 documents = scalar(*dic, "Select Count(*) From Documents").toLongLong();
        fake.messages.clear();
        ASSERT_TRUE(CopyToDictionary(nullptr, *dm, TExchangeTable::Partners,
                                     TExchangeVariant::Toolbox, "aToDictionaryExecute"));
        EXPECT_EQ(scalar(*dic, "Select Count(*) From Documents").toLongLong(),
                  documents + c.newDocuments);
        // Every case appends one partner, so Max(ID) selects the one just copied.
        auto p = dic->OpenSQL(
            "Select Org_Name, Emp_LastName, (Select Doc_Name From Documents Where ID = "
            "p.Document_ID), (Select Doc_Name From Documents Where ID = p.Emp_Document_ID), "
            "Document_ID, Emp_Document_ID From Partners p Where ID = (Select Max(ID) From "
            "Partners)",
            {}, {});
        ASSERT_FALSE(p->isEmpty());
        EXPECT_EQ(p->field(0).value(), QStringLiteral("ООО Лес"));
        EXPECT_EQ(p->field(1).value(), QStringLiteral("Кузнецова"));
        // Fields 2 and 3 hold the documents' names. When a case has no document, key fields 4 and
        // 5 (i + 2) must be null rather than refer to anything.
        for (const auto& [i, name] : {std::pair{2, c.identityName}, {3, c.representativeName}}) {
            if (name == nullptr) {
                EXPECT_TRUE(p->field(i + 2).isNull()) << i;
            } else {
                EXPECT_EQ(p->field(i).value().toString(), QString::fromUtf8(name)) << i;
            }
        }
        // A document shared by both roles must give both references the same single dictionary
        // key.
        if (c.identity == c.representative && c.identityName != nullptr) {
            EXPECT_EQ(p->field(4).value(), p->field(5).value());
        }
    }
}

// A document goes from the dictionary to the project and back, each time as a new row that carries
// every column except Nn.
TEST_F(ExchangeTest, ADocumentTravelsWholeUnderANewIdBothWays) {
    const qint64 source = dictionaryDocument(QStringLiteral("Паспорт"));
    // An extra dictionary row, so the dictionary holds more keys than just the source.
    dic->ExecSQL("Insert Into Documents (Doc_Name) Values ('занимает ключ')", {}, {}, true);
    fake.lookupAnswers = {QVariant(source)};
    const QVariant id =
        CopyFromDictionary(nullptr, *dm, TExchangeTable::Documents, TExchangeVariant::Declaration,
                           QStringLiteral("aDocFromDictionaryExecute"));
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(fake.lookups[0].caption, QStringLiteral("Выбор документа"));
    // The list selects rowid as RowID and is keyed by it, so a row is chosen by its storage
    // position rather than by ID.
    EXPECT_EQ(fake.lookups[0].sql,
              QStringLiteral("Select ID, Doc_Number, Doc_Date, Doc_Name, rowid as RowID From "
                             "Documents"));
    EXPECT_EQ(fake.lookups[0].keyField, QStringLiteral("RowID"));
    const QString columns = QStringLiteral(
        "Doc_Type, Doc_Code, Doc_Name, Doc_Series, Doc_Number, Doc_Date, Doc_Issue, File_Name, "
        "File_Ext, File_Obj, File_Sign, Doc_CP");
    // Reads the twelve carried columns followed by Nn, so Nn can be split off the end of each
    // list.
    auto row = [&](TdmFDac& m, const QVariant& key) {
        auto q = m.OpenSQL("Select " + columns + ", Nn From Documents Where ID = :id", {}, {key});
        QVariantList out;
        for (int i = 0; i < q->fieldCount(); ++i) {
            out << q->field(i).value();
        }
        return out;
    };
    QVariantList copied = row(*dm, id);
    QVariantList original = row(*dic, source);
    // The source has Nn 7, and the copy must leave it empty.
    EXPECT_TRUE(copied.takeLast().isNull());  // Nn is not carried
    original.removeLast();
    EXPECT_EQ(copied, original);
    EXPECT_EQ(dm->qDocs->fieldByName("ID").value(), id);

    // And back: the project's current document goes to the dictionary as a new row.
    fake.messages.clear();
    // The greatest key before the copy back, so the returned row can be found as the one above it.
    const qint64 before = scalar(*dic, "Select Max(ID) From Documents").toLongLong();
    EXPECT_TRUE(CopyToDictionary(nullptr, *dm, TExchangeTable::Documents,
                                 TExchangeVariant::Declaration, "aDocToDictiomaryExecute"));
    // The only message is the information that the copy succeeded.
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, ui::kCaptionInfo);
    EXPECT_EQ(fake.messages[0].text, QStringLiteral("Выбранный документ скопирован в справочник."));
    const qint64 back = scalar(*dic, "Select Max(ID) From Documents").toLongLong();
    EXPECT_GT(back, before);
    // The round trip gives back the original values, Nn aside.
    QVariantList returned = row(*dic, back);
    returned.removeLast();
    EXPECT_EQ(returned, original);
}

// Another program deletes a row in a second process, between the choice and the copy.
void deleteInAnotherProcess(const QString& file, const QString& table, qint64 id) {
    // A forked child deletes the row through its own SQLite connection, the way a separate program
    // would, and the parent waits for it. The child leaves with _exit, so it skips the atexit
    // handlers and stdio flushing it inherited from the test process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr);
        const QByteArray sql =
            QStringLiteral("Delete From %1 Where ID = %2").arg(table).arg(id).toUtf8();
        if (rc == SQLITE_OK) {
            // A five-second busy timeout makes the child wait out a short lock held by the parent
            // rather than fail at once.
            sqlite3_busy_timeout(db, 5000);
            rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        ::_exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit status 0 means that both the open and the delete succeeded.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A row that vanishes between the choice and the copy is reported, and nothing is written in
// either direction.
TEST_F(ExchangeTest, ARowAnotherProgramDeletedMeanwhileIsToldAndNothingIsCopied) {
    const QString gone =
        "Выбранный документ больше не существует: его удалила другая программа. "
        "Ничего не скопировано.";
    // From the dictionary: the chosen document goes while the list is still open.
    const qint64 source = dictionaryDocument(QStringLiteral("Паспорт"));
    // The handler deletes the document from the dictionary file and only then hands back its key,
    // so the copy looks for a row that has just gone.
    fake.lookupHandler = [&](ui::LookupRequest& request) {
        deleteInAnotherProcess(dir.file("forestry_dictionary.db"), "Documents", source);
        request.code = source;
        return true;
    };
    // The project's document count is compared before and after, to show that nothing arrived.
    const qint64 before = scalar(*dm, "Select Count(*) From Documents").toLongLong();
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, TExchangeTable::Documents,
                                   TExchangeVariant::Toolbox, "aFromDictionaryExecute")
                    .isNull());
    EXPECT_EQ(fake.texts(), QStringList{gone});
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents").toLongLong(), before);

    // To the dictionary: the current project document is gone from the file.
    fake.messages.clear();
    // The project's own document is located in the list first, so the list still shows it after
    // the file loses it.
    const qint64 mine = insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Мой')");
    dm->qDocs->refresh();
    ASSERT_TRUE(dm->qDocs->locate("ID", mine));
    deleteInAnotherProcess(dir.file("forestry.db"), "Documents", mine);
    const qint64 inDictionary = scalar(*dic, "Select Count(*) From Documents").toLongLong();
    // The copy to the dictionary fails with the same message, and the dictionary's count stays
    // unchanged.
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, TExchangeTable::Documents,
                                  TExchangeVariant::Toolbox, "aToDictionaryExecute"));
    EXPECT_EQ(fake.texts(), QStringList{gone});
    EXPECT_EQ(scalar(*dic, "Select Count(*) From Documents").toLongLong(), inDictionary);
}

TEST_F(ExchangeTest, ToDictionaryWithAnEmptyListWarnsAndCopiesNothing) {
    // Refreshing confirms that the partner list is empty, so there is no current partner to send.
    dm->qPartners->refresh();
    ASSERT_TRUE(dm->qPartners->isEmpty());
    const QVariant before = scalar(*dic, "Select Count(*) From Partners");
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, TExchangeTable::Partners,
                                  TExchangeVariant::Declaration, "aPartnerToDictionaryExecute"));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, ui::kCaptionWarning);
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("Не выбран лесопользователь для копирования в справочник."));
    EXPECT_EQ(scalar(*dic, "Select Count(*) From Partners"), before);
}

// Each dictionary that cannot be opened gives an error message, and a log line that starts with
// the action name passed in.
TEST_F(ExchangeTest, ADictionaryThatCannotBeOpenedIsLoggedUnderTheActionsName) {
    struct Case {
        const char* file;
        bool to;
        const char* place;
        // A missing file or a file of garbage also makes the connection module report, so two
        // messages are expected. An empty file gives only the exchange's own message.
        int messages;  // the connection module's own message comes first when it has one
    };
    const Case cases[] = {
        {"missing.db", false, "aPartnerFromDictionaryExecute", 2},
        {"not_a_database.db", true, "aToDictionaryExecute", 2},
        {"empty.db", false, "aFromDictionaryExecute", 1},
        {"empty.db", true, "aToDictionaryExecute", 1},
    };
    // A 4096-byte file of a repeated letter, which is not an SQLite database.
    testsupport::writeAll(dir.file("not_a_database.db"), QByteArray(4096, 'x'));
    testsupport::writeAll(dir.file("empty.db"), QByteArray());
    // A project document in the list, so the copy to the dictionary gets as far as opening the
    // file.
    insert(*dm, "Insert Into Documents (Doc_Name) Values ('есть')");
    dm->qDocs->refresh();
    for (const Case& c : cases) {
        // A log is started for each case before the call, so the expected line can be searched for
        // in it.
        CreateLog(dir.path(), kLogForestry, QStringLiteral("start"));
        fake.messages.clear();
        dm->Settings.DicFile = dir.file(c.file);
        if (c.to) {
            // This overload takes the list itself rather than a table and variant.
            EXPECT_FALSE(CopyToDictionary(nullptr, *dm, dm->qDocs, c.place));
        } else {
            EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, TExchangeTable::Partners,
                                           TExchangeVariant::Toolbox, c.place)
                            .isNull());
        }
        const QString message =
            QStringLiteral("Не удалось подключиться к справочнику: ") + dir.file(c.file);
        const QString log =
            QString::fromLocal8Bit(testsupport::readAll(LogFilePath(dir.path(), kLogForestry)));
        // The log line is the action name, a colon and a space, and then the message shown to the
        // user.
        EXPECT_TRUE(log.contains(QLatin1String(c.place) + ": " + message)) << log.toStdString();
        ASSERT_EQ(fake.messages.size(), c.messages) << c.file;
        EXPECT_EQ(fake.messages.back().text, message);
        EXPECT_EQ(fake.messages.back().caption, ui::kCaptionError);
        // The failure comes before any list is shown.
        EXPECT_TRUE(fake.lookups.isEmpty());
    }
    // The empty file was not turned into a database by the attempts to open it.
    EXPECT_EQ(QFileInfo(dir.file("empty.db")).size(), 0);  // left as it was
}

// When the partner cannot be inserted, the document copied before it in the same step is undone,
// and no transaction is left open.
TEST_F(ExchangeTest, AFailedCopyLeavesNothingBehind) {
    const qint64 passport = dictionaryDocument(QStringLiteral("Паспорт"));
    const qint64 partner = insert(
        *dic, "Insert Into Partners (PartnerType_ID, LastName, Document_ID) Values (1, 'X', :d)",
        {passport});
    // The trigger aborts every insert into the project's Partners table with its own message,
    // which must reach the user.
    dm->ExecSQL(QStringLiteral("Create Trigger refuse Before Insert On Partners Begin "
                               "Select Raise(Abort, 'нельзя'); End"),
                {}, {}, true);
    const QVariant documents = scalar(*dm, "Select Count(*) From Documents");
    fake.lookupAnswers = {QVariant(partner)};
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, TExchangeTable::Partners,
                                   TExchangeVariant::Toolbox, "aFromDictionaryExecute")
                    .isNull());
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].text.contains(QStringLiteral("нельзя")));
    // The passport is copied first; its row must have rolled back together with the refused
    // partner.
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents"), documents);  // document rolled back
    EXPECT_FALSE(dm->con->inTransaction());
}

TEST_F(ExchangeTest, CancelledOrOtherPagesCopyNothing) {
    const QVariant before = scalar(*dm, "Select Count(*) From Documents");
    // std::nullopt plays a person who closes the list without choosing.
    fake.lookupAnswers = {std::nullopt};
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute").isNull());
    EXPECT_EQ(fake.lookups.size(), 1);
    // A query that is neither the document list nor the partner list: both directions do nothing,
    // show no list and give no message.
    db::Query other(dm->con);
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, &other, "aFromDictionaryExecute").isNull());
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, &other, "aToDictionaryExecute"));
    EXPECT_EQ(fake.lookups.size(), 1);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents"), before);
}

// --- Dictionaries users keep ------------------------------------------------------------------

const QString kCells = QStringLiteral(
    "typeof(Doc_Date) || ':' || Doc_Date || '|' || typeof(Doc_Issue) || ':' || hex(Doc_Issue) || "
    "'|' || typeof(File_Obj) || ':' || hex(File_Obj) || '|' || typeof(File_Sign) || ':' || "
    "hex(File_Sign)");

// The bytes and storage class of each cell survive a round trip through a dictionary whose columns
// declare no type, NUM or TEXT.
TEST_F(ExchangeTest, EveryValueArrivesAsTheBytesItHoldsWhateverTheDictionaryDeclares) {
    // A scan (not UTF-8), its signature, a date and an issuing body another program stored in
    // Windows-1251, into a dictionary whose columns declare no type, NUM and TEXT.
    const QString file = rebuiltDictionary();
    // The issuing body is text made by casting bytes given in hex, and the scan and signature are
    // blobs given in hex.
    const qint64 mine = insert(
        *dm,
        "Insert Into Documents (Doc_Type, Doc_Code, Doc_Name, Doc_Number, Doc_Date, Doc_Issue, "
        "File_Name, File_Ext, File_Obj, File_Sign) Values (3, '0301', 'Схема расположения', "
        "'7', '2024-02-01', Cast(X'CEC2C420E3EEF0EEE4E0' As Text), 'scheme.pdf', 'PDF', "
        "X'FFD8FFE000104A464946', X'3082FFFE00')");
    // kCells gives each cell as its storage class and hex, so a converted value or a text/blob
    // swap would show as a difference.
    const QVariant expected = QStringLiteral(
        "text:2024-02-01|text:CEC2C420E3EEF0EEE4E0|blob:FFD8FFE000104A464946|blob:3082FFFE00");
    current(dm->qDocs, mine);
    ASSERT_TRUE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"))
        << fake.texts().join('\n').toStdString();
    EXPECT_EQ(fake.texts().last(), QStringLiteral("Выбранный документ скопирован в справочник."));
    auto d = module(file);
    EXPECT_EQ(scalar(*d, "Select " + kCells + " From Documents Where Doc_Number = '7'"), expected);
    // A key the rebuilt table does not generate: the next after the greatest.
    EXPECT_EQ(scalar(*d, "Select ID From Documents Where Doc_Number = '7'").toLongLong(), 1);

    // From here on, lookups open the real selection list, which pickInList drives.
    fake.lookupHandler = RunSprSelect;
    pickInList("Doc_Number", "7");
    const QVariant id = CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute");
    ASSERT_FALSE(id.isNull()) << fake.texts().join('\n').toStdString();
    // The copy back is a new project row, not the original.
    EXPECT_NE(id.toLongLong(), mine);
    EXPECT_EQ(scalar(*dm, "Select " + kCells + " From Documents Where ID = :id", {id}), expected);
}

// A rebuilt table has no primary key, so two rows can share ID 5. The list goes by rowid, so
// picking number 2 copies the warrant and not the lease.
TEST_F(ExchangeTest, WhereTheDictionaryRepeatsAKeyTheChosenRowAndOnlyItIsCopiedOrDeleted) {
    const QString file = rebuiltDictionary();
    {
        auto d = module(file);
        d->ExecSQL(
            "Insert Into Documents (ID, Doc_Type, Doc_Name, Doc_Number) Values (5, 1, "
            "'Договор аренды лесного участка', '1'), (5, 1, 'Доверенность', '2')",
            {}, {}, true);
    }
    const QString described = "Select Doc_Name || ' №' || Doc_Number From Documents ";
    fake.lookupHandler = RunSprSelect;
    pickInList("Doc_Number", "2");
    const QVariant id = CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute");
    ASSERT_FALSE(id.isNull()) << fake.texts().join('\n').toStdString();
    EXPECT_EQ(scalar(*dm, described + "Where ID = :id", {id}), QStringLiteral("Доверенность №2"));

    // "Удалить" in the list takes the chosen row only.
    fake.answers = {ui::Answer::Yes};
    pickInList("Doc_Number", "2", true);
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute").isNull());
    auto d = module(file);
    // Only the chosen row was deleted; its twin with the same ID remains.
    EXPECT_EQ(scalar(*d, "Select group_concat(Doc_Name || ' №' || Doc_Number) From Documents"),
              QStringLiteral("Договор аренды лесного участка №1"));

    // A partner's document named by that key: which one is meant cannot be told, nothing is
    // copied, and the message says why.
    d->ExecSQL("Insert Into Documents (ID, Doc_Type, Doc_Name) Values (5, 2, 'Паспорт')", {}, {},
               true);
    // A partner whose Document_ID 5 now matches two documents, the remaining lease and a new
    // passport.
    d->ExecSQL(
        "Insert Into Partners (ID, PartnerType_ID, LastName, Document_ID) Values (1, 1, "
        "'Петров', 5)",
        {}, {}, true);
    const QVariant partners = scalar(*dm, "Select Count(*) From Partners");
    const QVariant documents = scalar(*dm, "Select Count(*) From Documents");
    fake.messages.clear();
    // Without the handler the lookup answers from lookupAnswers again, and the answer is the
    // partner's rowid because the list is keyed by rowid.
    fake.lookupHandler = {};
    fake.lookupAnswers = {scalar(*d, "Select rowid From Partners Where ID = 1")};
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, dm->qPartners, "aFromDictionaryExecute").isNull());
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("В таблице Documents файла \"%1\" несколько строк с ключом 5: какая "
                             "из них нужна, неизвестно. Ничего не скопировано.")
                  .arg(file));
    // Neither the partner nor a document reached the project.
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Partners"), partners);
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents"), documents);
}

// In a newer dictionary that assigns no keys, a copy gets the key after the greatest and the
// defaults of columns it does not carry.
TEST_F(ExchangeTest, ACopiedRowGetsAKeyItCanBeFoundByAndTheDictionarysDefaults) {
    const QString file = newerDictionary();
    {
        auto d = module(file);
        // With key 41 already taken, the next document copy must receive 42.
        d->ExecSQL("Insert Into Documents (ID, Doc_Type, Doc_Name) Values (41, 1, 'Старый')", {},
                   {}, true);
    }
    const qint64 doc = insert(
        *dm, "Insert Into Documents (Doc_Type, Doc_Name, Doc_Number) Values (1, 'Договор', '9')");
    current(dm->qDocs, doc);
    ASSERT_TRUE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"))
        << fake.texts().join('\n').toStdString();
    const qint64 legal = insert(*dm,
                                "Insert Into Partners (PartnerType_ID, Org_Name, Inn) Values (0, "
                                "'ООО Лес', '7701234567')");
    current(dm->qPartners, legal);
    ASSERT_TRUE(CopyToDictionary(nullptr, *dm, dm->qPartners, "aToDictionaryExecute"))
        << fake.texts().join('\n').toStdString();
    auto d = module(file);
    // 42 follows 41, and Doc_Version takes its default of 2.
    EXPECT_EQ(scalar(*d, "Select ID || ':' || Doc_Version From Documents Where Doc_Number = '9'"),
              QStringLiteral("42:2"));
    // The partner table was empty, so the key is 1. Kpp defaults to an empty string, so the text
    // ends with a colon.
    EXPECT_EQ(scalar(*d,
                     "Select ID || ':' || Citizenship || ':' || Kpp From Partners Where "
                     "Inn = '7701234567'"),
              QStringLiteral("1:643:"));

    // Chosen later, the copy is found again.
    fake.lookupHandler = RunSprSelect;
    pickInList("Doc_Number", "9");
    const QVariant id = CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute");
    ASSERT_FALSE(id.isNull()) << fake.texts().join('\n').toStdString();
    EXPECT_EQ(scalar(*dm, "Select Doc_Name From Documents Where ID = :id", {id}),
              QStringLiteral("Договор"));

    // The same INN again: the dictionary's unique key refuses it, in the user's words.
    fake.messages.clear();
    // Sending the same partner again breaks the unique Inn, and the message names the table,
    // column and value.
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, dm->qPartners, "aToDictionaryExecute"));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("В таблице Partners файла \"%1\" уже есть строка с тем же "
                             "значением: Inn = 7701234567. Ничего не скопировано.")
                  .arg(file));
    // The refused row was not added.
    EXPECT_EQ(scalar(*d, "Select Count(*) From Partners").toInt(), 1);
}

// The project's unified columns map onto the older person, entrepreneur and organisation columns
// and back, and the document columns missing from the older table are added to it.
TEST_F(ExchangeTest, ADictionaryOfTheOlderLayoutGetsAndGivesNamesNumbersDocumentsAndSignatures) {
    const QString file = olderDictionary();
    // A person, an entrepreneur and a legal entity with their numbers; the person's passport.
    const qint64 passport =
        insert(*dm,
               "Insert Into Documents (Doc_Type, Doc_Code, Doc_Name, Doc_Number) Values (2, '21', "
               "'Паспорт гражданина', '654321')");
    const qint64 scheme = insert(*dm,
                                 "Insert Into Documents (Doc_Type, Doc_Name, File_Name, File_Ext, "
                                 "File_Obj, File_Sign, Doc_CP) Values (3, 'Схема', 'plan.pdf', "
                                 "'PDF', X'25504446', X'30820102', 'cp')");
    // kind is PartnerType_ID; stored reads the older columns that this kind must fill in the
    // dictionary.
    struct Case {
        int kind;
        const char* insert;
        const char* stored;  // the dictionary's older columns of that kind
    };
    const Case cases[] = {
        {1,
         "Insert Into Partners (PartnerType_ID, LastName, FirstName, Partmonic, Inn, Phone, "
         "Document_ID) Values (1, 'Петров', 'Пётр', 'Петрович', '500100732260', '+7 1', :d)",
         "Per_LastName || ' ' || Per_FirstName || ' ' || Per_Partmonic || ' ' || Per_Inn || ' "
         "' || (Select Doc_Name From Documents Where ID = p.Per_Document_ID)"},
        {2,
         "Insert Into Partners (PartnerType_ID, LastName, FirstName, Partmonic, Inn, Ogrn) "
         "Values (2, 'Сидоров', 'Семён', 'Ильич', '500100732259', '304500116000157')",
         "Ip_LastName || ' ' || Ip_FirstName || ' ' || Ip_Partmonic || ' ' || Ip_Inn || ' ' || "
         "Ip_Ogrn"},
        {0,
         "Insert Into Partners (PartnerType_ID, Org_Name, Inn, Ogrn) Values (0, 'ООО Лес', "
         "'7701234567', '1027700132195')",
         "Org_Name || ' ' || Org_Inn || ' ' || Org_Ogrn"},
    };
    const char* expected[] = {"Петров Пётр Петрович 500100732260 Паспорт гражданина",
                              "Сидоров Семён Ильич 500100732259 304500116000157",
                              "ООО Лес 7701234567 1027700132195"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].kind);
        // Every case binds the passport's key; only the person's statement names :d.
        const qint64 id = insert(*dm, QString::fromUtf8(cases[i].insert), {passport});
        current(dm->qPartners, id);
        ASSERT_TRUE(CopyToDictionary(nullptr, *dm, dm->qPartners, "aToDictionaryExecute"))
            << fake.texts().join('\n').toStdString();
        auto d = module(file);
        // Max(ID) selects the partner that this case has just copied.
        EXPECT_EQ(scalar(*d, QStringLiteral("Select %1 From Partners p Where ID = (Select "
                                            "Max(ID) From Partners)")
                                 .arg(QString::fromUtf8(cases[i].stored))),
                  QString::fromUtf8(expected[i]));
    }
    // The signed scheme keeps its signature and Doc_CP: the dictionary was given the columns.
    current(dm->qDocs, scheme);
    // The older table has no File_Sign or Doc_CP, so the copy has to add them before the scheme
    // can keep its signature.
    ASSERT_TRUE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"))
        << fake.texts().join('\n').toStdString();
    {
        auto d = module(file);
        EXPECT_EQ(scalar(*d,
                         "Select hex(File_Obj) || ':' || hex(File_Sign) || ':' || Doc_CP "
                         "From Documents Where File_Name = 'plan.pdf'"),
                  QStringLiteral("25504446:30820102:cp"));
        // A person entered in the older layout with the passport in Per_Document_ID only.
        const QVariant older = insert(*d,
                                      "Insert Into Documents (Doc_Type, Doc_Name) Values (2, "
                                      "'Паспорт старый')");
        d->ExecSQL(
            "Insert Into Partners (PartnerType_ID, Per_LastName, Per_FirstName, Per_Inn, "
            "Per_Document_ID) Values (1, 'Иванов', 'Иван', '500100732261', :d)",
            {}, {older}, true);
    }

    // Back into the project, chosen in the list, which reads what the dictionary has.
    fake.lookupHandler = RunSprSelect;
    // The list's PartnerName for this person reads "Иванов Иван", built from the older columns.
    pickInList("PartnerName", "Иванов Иван");
    const QVariant person =
        CopyFromDictionary(nullptr, *dm, dm->qPartners, "aFromDictionaryExecute");
    ASSERT_FALSE(person.isNull()) << fake.texts().join('\n').toStdString();
    // The older Per_* values and Per_Document_ID arrive as LastName, FirstName, Inn and a copied
    // Document_ID.
    EXPECT_EQ(scalar(*dm,
                     "Select LastName || ' ' || FirstName || ' ' || Inn || ' ' || (Select "
                     "Doc_Name From Documents Where ID = p.Document_ID) From Partners p Where "
                     "ID = :id",
                     {person}),
              QStringLiteral("Иванов Иван 500100732261 Паспорт старый"));
    pickInList("Doc_Name", "Схема");
    const QVariant signedScheme =
        CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute");
    ASSERT_FALSE(signedScheme.isNull()) << fake.texts().join('\n').toStdString();
    EXPECT_EQ(scalar(*dm,
                     "Select hex(File_Obj) || ':' || hex(File_Sign) || ':' || Doc_CP From "
                     "Documents Where ID = :id",
                     {signedScheme}),
              QStringLiteral("25504446:30820102:cp"));

    // "Изменить" in the list opens the editor on the dictionary's row.
    bool opened = false;
    // Edit on a listed dictionary document opens the document editor. It is rejected and the list
    // cancelled, so nothing is copied and no message is shown.
    dialogs_test::onModal<TfmSprSelect>([&](TfmSprSelect& f) {
        ASSERT_TRUE(f.q->locate("Doc_Name", "Схема"));
        dialogs_test::onModal<TfmDocument>([&](TfmDocument& editor) {
            opened = true;
            editor.reject();
        });
        f.bbEdit->click();
        f.bbCancel->click();
    });
    const int shown = fake.messages.size();
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute").isNull());
    EXPECT_TRUE(opened);
    EXPECT_EQ(fake.messages.size(), shown) << fake.texts().join('\n').toStdString();
}

// An older dictionary that cannot be given this version's columns while another program writes to
// it is named in the message, and nothing is written to it.
TEST_F(ExchangeTest, ADictionaryThatCannotTakeTheColumnsOfThisVersionIsNamedAndGetsNothing) {
    const QString file = olderDictionary();
    const qint64 scheme = insert(
        *dm, "Insert Into Documents (Doc_Type, Doc_Name, File_Sign) Values (3, 'Схема', X'3082')");
    current(dm->qDocs, scheme);
    {
        // The lock is held only during the copy and is released at the end of the block, before
        // the file is inspected.
        forestrytest::WriteLock lock(file);  // another program writes to it meanwhile
        EXPECT_FALSE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"));
    }
    ASSERT_EQ(fake.messages.size(), 1);
    const QString text = fake.messages[0].text;
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("В справочнике \"%1\" нет столбцов этой версии (").arg(file)))
        << text.toStdString();
    // The message lists the missing columns as Table.Column, for example Documents.File_Sign and
    // Partners.LastName.
    EXPECT_TRUE(text.contains(QStringLiteral("Documents.File_Sign"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Partners.LastName"))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Закройте программу, которая работает с файлом \"%1\"").arg(file)))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Ничего не скопировано."))) << text.toStdString();
    auto d = module(file);
    // No document was added, and the File_Sign column was not created.
    EXPECT_EQ(scalar(*d, "Select Count(*) From Documents").toInt(), 0);
    EXPECT_EQ(scalar(*d,
                     "Select Count(*) From pragma_table_info('Documents') Where name = "
                     "'File_Sign'")
                  .toInt(),
              0);
}

// "В справочник" with the dictionary the settings name: a settings file that names the user's
// own dictionary but that this user may not read (another user's, mode 600) is told, naming it,
// and nothing goes into the dictionary beside the application in its place; a missing settings
// file still means that default one. Run as a user would (no power to override file modes).
TEST_F(ExchangeTest, ASettingsFileThatCannotBeReadIsToldAndNoOtherDictionaryTakesTheCopy) {
    // When the environment variable is set, the test acts as the child started below. It connects
    // to the project in that folder, loads the settings file from there, copies the current
    // document, and prints each message and the result for the parent to compare.
    if (const QByteArray folder = qgetenv("FORESTRY_TEST_EXCHANGE_IN"); !folder.isEmpty()) {
        const QString app = QString::fromUtf8(folder);
        fake.messages.clear();
        // The folder is used as given and joined with file names without a separator, so the
        // parent passes a path that already ends in one.
        TdmFDac project(nullptr, 0, app);
        project.dbFile = app + QStringLiteral("forestry.db");
        ASSERT_TRUE(project.Connect());
        LoadSettings(app, project.Settings, app + QStringLiteral("forestry.cfg"));
        project.qDocs->open();
        const bool copied = CopyToDictionary(nullptr, project, project.qDocs,
                                             QStringLiteral("aToDictionaryExecute"));
        for (const auto& m : fake.messages) {
            std::printf("%s: %s\n", m.caption.toUtf8().constData(), m.text.toUtf8().constData());
        }
        std::printf("copied %d\n", copied ? 1 : 0);
        return;
    }
    // The parent: own.db is a copy of the delivered dictionary. The settings file names it or is
    // absent, and each case counts the copies that reach own.db and the default dictionary.
    const QString cfg = dir.file("forestry.cfg");
    const QString own = dir.file("own.db");
    ASSERT_TRUE(QFile::copy(dir.file("forestry_dictionary.db"), own));
    // The document numbered 7 that the child copies; count() looks for it in either dictionary.
    insert(*dm, "Insert Into Documents (Doc_Name, Doc_Number) Values ('Договор аренды', '7')");
    const auto count = [&](const QString& file) {
        return scalar(*module(file), "Select Count(*) From Documents Where Doc_Number = '7'")
            .toInt();
    };
    struct Case {
        const char* name;
        bool cfgThere;
        bool readable;
        QString output;  // <cfg> for the settings file
        int intoOwn;
        int intoDefault;
    };
    // A readable file sends the copy to own.db. An unreadable one gives an error naming it and
    // copies nowhere. Without a settings file the copy goes to the default dictionary.
    const Case cases[] = {
        {"read", true, true, "Информация: Выбранный документ скопирован в справочник.\ncopied 1\n",
         1, 0},
        {"another user's", true, false,
         "Ошибка: Не удается прочитать файл \"<cfg>\": нет прав доступа. Справочник, выбранный "
         "в файле настроек, неизвестен: ничего не скопировано.\ncopied 0\n",
         0, 0},
        {"missing", false, true,
         "Информация: Выбранный документ скопирован в справочник.\ncopied 1\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cfg);
        // The settings file names own.db as the dictionary to use.
        if (c.cfgThere) {
            testsupport::writeAll(
                cfg, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<forestDeclaration><settings><dictionary_file>%1"
                                    "</dictionary_file><rumb_format>0</rumb_format><win_scale>100"
                                    "</win_scale></settings><forms/></forestDeclaration>\n")
                         .arg(own)
                         .toUtf8());
        }
        if (!c.readable) {
            // Another user's file, which only its owner may read (where the test may give it
            // away; else one nobody may read).
            if (::geteuid() != 0 ||
                ::chown(QFile::encodeName(cfg).constData(), 65534, 65534) != 0) {
                ASSERT_TRUE(QFile::setPermissions(cfg, QFileDevice::Permissions()));
            } else {
                ASSERT_TRUE(QFile::setPermissions(cfg, QFile::ReadOwner | QFile::WriteOwner));
            }
        }
        const int ownBefore = count(own);
        const int defaultBefore = count(dir.file("forestry_dictionary.db"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FORESTRY_TEST_EXCHANGE_IN"), dir.path());
        child.setProcessEnvironment(env);
        // The child runs without the power to override file modes, so it meets the permissions as
        // an ordinary user would.
        testsupport::withoutPermissionOverride(child);
        // The test binary runs itself, filtered to this test only.
        child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                    {QStringLiteral("--gtest_filter=ExchangeTest."
                                    "ASettingsFileThatCannotBeReadIsToldAndNoOtherDictionaryTake"
                                    "sTheCopy")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // The child's output is taken from the line after the RUN marker up to the OK marker. If
        // the child fails, OK is missing, mid runs to the end of the output, and the comparison
        // shows all of it.
        const qsizetype from = out.indexOf(QStringLiteral("[ RUN      ]"));
        const qsizetype line = out.indexOf(u'\n', from) + 1;
        const qsizetype to = out.indexOf(QStringLiteral("[       OK ]"), line);
        EXPECT_EQ(out.mid(line, to - line), QString(c.output).replace("<cfg>", cfg))
            << out.toStdString();
        // Counted as differences, since earlier cases have already added rows.
        EXPECT_EQ(count(own) - ownBefore, c.intoOwn);
        EXPECT_EQ(count(dir.file("forestry_dictionary.db")) - defaultBefore, c.intoDefault);
    }
}

// A dictionary locked by another program is named in the message; nothing is added and no
// transaction stays open.
TEST_F(ExchangeTest, ADictionaryLockedByAnotherProgramIsNamed) {
    const qint64 doc = insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Мой')");
    current(dm->qDocs, doc);
    const QString file = dir.file("forestry_dictionary.db");
    const QVariant before = scalar(*dic, "Select Count(*) From Documents");
    {
        forestrytest::WriteLock lock(file);
        EXPECT_FALSE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"));
    }
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("Файл \"%1\" занят или заблокирован другой программой. Закройте "
                             "программу, которая работает с файлом \"%1\", и повторите действие. "
                             "Ничего не скопировано.")
                  .arg(file));
    EXPECT_EQ(scalar(*dic, "Select Count(*) From Documents"), before);
    EXPECT_FALSE(dm->con->inTransaction());
}

// An older dictionary that cannot be upgraded while another program writes to it is still read in
// its own layout.
TEST_F(ExchangeTest, AnOlderDictionaryThatCannotBeChangedNowIsStillReadAsItIs) {
    const QString file = olderDictionary();
    {
        auto d = module(file);
        d->ExecSQL(
            "Insert Into Partners (PartnerType_ID, Ip_LastName, Ip_FirstName, Ip_Inn) "
            "Values (2, 'Сидоров', 'Семён', '500100732259')",
            {}, {}, true);
    }
    fake.lookupHandler = RunSprSelect;
    // The list shows the entrepreneur's Ip_Inn as PartnerInn.
    pickInList("PartnerInn", "500100732259");
    QVariant id;
    {
        forestrytest::WriteLock lock(file);  // another program writes to it meanwhile
        id = CopyFromDictionary(nullptr, *dm, dm->qPartners, "aFromDictionaryExecute");
    }
    ASSERT_FALSE(id.isNull()) << fake.texts().join('\n').toStdString();
    // Reading does not complain about the columns it could not add.
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join('\n').toStdString();
    EXPECT_EQ(scalar(*dm,
                     "Select LastName || ' ' || FirstName || ' ' || Inn From Partners Where "
                     "ID = :id",
                     {id}),
              QStringLiteral("Сидоров Семён 500100732259"));
}

// A NOT NULL column without a default, for which the copied row has no value, is named in the
// message, and the row is not inserted.
TEST_F(ExchangeTest, AColumnTheDictionaryRequiresIsNamedWhenTheRowHasNoValueForIt) {
    const QString file = ownDictionary(
        "required.db",
        "Create Table Documents (ID INTEGER PRIMARY KEY AUTOINCREMENT, Doc_Type INTEGER, "
        "Doc_Name VARCHAR(500), Doc_Kind TEXT NOT NULL); "
        "Create Table Partners As Select * From delivered.Partners");
    const qint64 doc = insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Мой')");
    current(dm->qDocs, doc);
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("В таблице Documents файла \"%1\" столбец Doc_Kind должен иметь "
                             "значение, а у строки оно не задано. Ничего не скопировано.")
                  .arg(file));
    auto d = module(file);
    EXPECT_EQ(scalar(*d, "Select Count(*) From Documents").toInt(), 0);
}

}  // namespace

namespace {

// Another program's statements on a database file, through a connection of its own.
void inAnotherConnection(const QString& file, const char* sql) {
    // sqlite3_open opens the file on its own connection with the usual read, write and create
    // flags.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    // A five-second busy timeout makes the statements wait out a short lock held by the exchange's
    // connection.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    const QString message = QString::fromUtf8(error != nullptr ? error : "");
    sqlite3_free(error);
    // The connection is closed before the assertion, so a failed statement does not leave it open.
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// A dictionary another program rebuilt (no primary key: the list goes by rowid) and then
// compacted or changed while the list was open: what is copied or deleted is the row the
// person saw, or nothing, with the reason.
TEST_F(ExchangeTest, AListedRowAnotherProgramRenumberedOrReplacedIsNeitherCopiedNorDeleted) {
    // Without a primary key the list is keyed by rowid. A VACUUM can renumber rowids, and a new
    // row can take a freed one, so the key the list saw may name another row.
    const QString file = rebuiltDictionary();
    // Resets both tables with keys 1 to 3 and then deletes key 1. The rowids left are 2 and 3;
    // compacting can move them to 1 and 2, so rowid 2 (Устав) would name Доверенность.
    const char* rows =
        "Delete From Documents; Delete From Partners;"
        "Insert Into Documents (ID, Doc_Type, Doc_Name) Values (1, 1, 'Лишний'), (2, 1, 'Устав'),"
        " (3, 1, 'Доверенность');"
        "Insert Into Partners (ID, PartnerType_ID, Org_Name) Values (1, 0, 'ООО Лишний'),"
        " (2, 0, 'ООО Устав'), (3, 0, 'ООО Доверенность');"
        // An earlier deletion leaves a gap, which compacting closes.
        "Delete From Documents Where ID = 1; Delete From Partners Where ID = 1;";
    const QString changedDocument = QStringLiteral(
        "Выбранный документ больше не существует в том виде, в каком он показан в списке: "
        "другая программа изменила справочник. Ничего не скопировано.");
    const QString changedPartner = QStringLiteral(
        "Выбранный лесопользователь больше не существует в том виде, в каком он показан в "
        "списке: другая программа изменила справочник. Ничего не скопировано.");
    const QString changedRow = QStringLiteral(
        "Выбранная строка больше не существует в том виде, в каком она показана в списке: "
        "другая программа удалила или изменила ее. Ничего не удалено, список прочитан заново.");
    const char* vacuum = "Vacuum";
    // Deleting the last row and inserting a new one gives the new row the greatest rowid plus one,
    // the rowid 3 that Доверенность had, but with other content.
    const char* replaceDocument =
        "Delete From Documents Where ID = 3;"
        "Insert Into Documents (ID, Doc_Type, Doc_Name) Values (4, 1, 'Чужой проект освоения')";
    const struct Case {
        const char* what;
        bool partners;
        const char* field;
        const char* chosen;
        const char* meanwhile;
        bool del;
        QString told;
    } cases[] = {
        {"compacted, then chosen", false, "Doc_Name", "Устав", vacuum, false, changedDocument},
        {"replaced, then chosen", false, "Doc_Name", "Доверенность", replaceDocument, false,
         changedDocument},
        {"compacted, then deleted", false, "Doc_Name", "Устав", vacuum, true, changedRow},
        {"partner compacted, then chosen", true, "PartnerName", "ООО Устав", vacuum, false,
         changedPartner},
        {"partner compacted, then deleted", true, "PartnerName", "ООО Устав", vacuum, true,
         changedRow},
    };
    fake.lookupHandler = RunSprSelect;
    // Each case restores the rows, picks a row, lets the other program change the file while that
    // row is current, and expects a null copy with the message given.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inAnotherConnection(file, rows);
        fake.messages.clear();
        fake.answers = {ui::Answer::Yes};
        auto d = module(file);
        const QString table = c.partners ? "Partners" : "Documents";
        const QString names = c.partners ? "Org_Name" : "Doc_Name";
        const QVariant before =
            scalar(*d, "Select group_concat(" + names + ", ', ') From " + table);
        const QVariant projectRows = scalar(*dm, "Select Count(*) From " + table);
        const QString dictionaryFile = file;
        const char* sql = c.meanwhile;
        pickInList(c.field, QString::fromUtf8(c.chosen), c.del,
                   [dictionaryFile, sql] { inAnotherConnection(dictionaryFile, sql); });
        EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, c.partners ? dm->qPartners : dm->qDocs,
                                       "aFromDictionaryExecute")
                        .isNull());
        // A delete first asks for confirmation, so that question comes before the message.
        QStringList told{c.told};
        if (c.del) {
            told.prepend(QStringLiteral("Вы действительно хотите удалить выбранную строку?"));
        }
        EXPECT_EQ(fake.texts(), told);
        EXPECT_EQ(scalar(*dm, "Select Count(*) From " + table), projectRows);
        // Compacting or a refused delete must leave the dictionary's rows as they were; the
        // replace case changes them itself.
        if (c.del || c.meanwhile == vacuum) {
            EXPECT_EQ(scalar(*d, "Select group_concat(" + names + ", ', ') From " + table), before);
        }
    }

    // Shown as it is stored, the row is copied and deleted as before.
    inAnotherConnection(file, rows);
    fake.messages.clear();
    pickInList("Doc_Name", QStringLiteral("Устав"));
    const QVariant id = CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute");
    ASSERT_FALSE(id.isNull()) << fake.texts().join('\n').toStdString();
    EXPECT_EQ(scalar(*dm, "Select Doc_Name From Documents Where ID = :id", {id}),
              QStringLiteral("Устав"));
    fake.answers = {ui::Answer::Yes};
    pickInList("Doc_Name", QStringLiteral("Устав"), true);
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute").isNull());
    EXPECT_EQ(scalar(*module(file), "Select group_concat(Doc_Name, ', ') From Documents"),
              QStringLiteral("Доверенность"));
}

}  // namespace

namespace {

// A document's scan and signature travel both ways byte for byte, and neither direction holds
// the scan in memory, where the row read, its bound copy and the new row held it three times.
TEST_F(ExchangeTest, AScanAndItsSignatureTravelBothWaysWholeAndAreHeldAtMostOnce) {
    // Eight MiB of random bytes for the scan, large enough to stand out from the rest of the
    // memory used.
    const qint64 scan = 8 * 1024 * 1024;
    const qint64 mine = insert(*dm,
                               "Insert Into Documents (Doc_Type, Doc_Name, Doc_Number, File_Name, "
                               "File_Ext, File_Obj, File_Sign) Values (3, 'Схема', '5', "
                               "'scan.tif', 'TIF', randomblob(:n), randomblob(3000))",
                               {scan});
    const QString cells =
        QStringLiteral("Select File_Obj, File_Sign, File_Name || File_Ext From Documents ");
    // Reads the scan, the signature and the joined file name of exactly one row.
    const auto cellsOf = [&](TdmFDac& m, const QString& where, const QVariantList& values) {
        auto q = m.OpenSQL(cells + where, {}, values);
        EXPECT_EQ(q->recordCount(), 1);
        return QVariantList{q->field(0).value(), q->field(1).value(), q->field(2).value()};
    };
    const QVariantList original = cellsOf(*dm, "Where ID = :id", {mine});
    ASSERT_EQ(original[0].toByteArray().size(), scan);
    current(dm->qDocs, mine);
    {
        // The peak reported for the copy to the dictionary must stay under half the scan, 4 MiB,
        // so not even one whole copy of it is held.
        const dbtest::SqlitePeak peak;
        ASSERT_TRUE(CopyToDictionary(nullptr, *dm, dm->qDocs, "aToDictionaryExecute"))
            << fake.texts().join('\n').toStdString();
        EXPECT_LT(peak.peak(), scan / 2);
    }
    // The dictionary row has the same bytes as the project's original.
    EXPECT_TRUE(cellsOf(*dic, "Where Doc_Number = '5'", {}) == original);

    fake.lookupHandler = RunSprSelect;
    pickInList("Doc_Number", "5");
    QVariant id;
    {
        // The same limit holds for the copy back from the dictionary.
        const dbtest::SqlitePeak peak;
        id = CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute");
        EXPECT_LT(peak.peak(), scan / 2);
    }
    ASSERT_FALSE(id.isNull()) << fake.texts().join('\n').toStdString();
    EXPECT_NE(id.toLongLong(), mine);
    // The new project row matches the original byte for byte, under a new key.
    EXPECT_TRUE(cellsOf(*dm, "Where ID = :id", {id}) == original);
}

}  // namespace
