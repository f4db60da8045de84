#include "core/dialogs/dictionary_exchange.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "core/dialogs/tests/dialogs_fixture.h"
#include "core/log.h"
#include "platform/db/query.h"

namespace {

class ExchangeTest : public dialogs_test::DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        dic = dictionary();
        dm->qDocs->open();
        dm->qPartners->open();
    }

    qint64 dictionaryDocument(const QString& name) {
        return insert(*dic,
                      "Insert Into Documents (Nn, Doc_Type, Doc_Code, Doc_Name, Doc_Series, "
                      "Doc_Number, Doc_Date, Doc_Issue, File_Name, File_Ext, File_Obj, File_Sign, "
                      "Doc_CP) Values (7, 2, '21', :name, '4510', '654321', '2012-04-05', 'ОВД', "
                      "'pass.pdf', 'PDF', :obj, :sign, 'cp')",
                      {name, QByteArray("\x01\x00\x02", 3), QByteArray("S", 1)});
    }

    std::unique_ptr<TdmFDac> dic;
};

TEST_F(ExchangeTest, ALegacyDictionaryPartnerArrivesWithNamesOgrnRepresentativeAndItsDocument) {
    // Unrelated project documents, so that a copied identifier would point at one of them.
    for (int i = 0; i < 3; ++i) {
        insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Чужой')");
    }
    const qint64 passport = dictionaryDocument(QStringLiteral("Паспорт гражданина"));
    const qint64 warrant = dictionaryDocument(QStringLiteral("Доверенность"));
    const qint64 legacy = insert(
        *dic,
        "Insert Into Partners (PartnerType_ID, Ip_LastName, Ip_FirstName, Ip_Partmonic, Ip_Inn, "
        "Ip_Ogrn, Document_ID, Per_Document_ID, Emp_LastName, Emp_FirstName, Emp_Post, "
        "Emp_Document_ID, Emp_Phone) Values (2, 'Сидоров', 'Семён', 'Ильич', '500100732259', "
        "'304500116000157', :doc, :doc, 'Кузнецова', 'Анна', 'Представитель', :warrant, '+7 1')",
        {passport, warrant});
    fake.lookupAnswers = {QVariant(legacy)};
    const QVariant id =
        CopyFromDictionary(nullptr, *dm, TExchangeTable::Partners, TExchangeVariant::Toolbox,
                           QStringLiteral("aFromDictionaryExecute"));
    ASSERT_FALSE(id.isNull());
    ASSERT_EQ(fake.lookups.size(), 1);
    EXPECT_EQ(fake.lookups[0].caption, QStringLiteral("Выбор лесопользователя"));
    EXPECT_EQ(fake.lookups[0].editTable, QStringLiteral("Partners"));
    EXPECT_TRUE(static_cast<bool>(fake.lookups[0].editor));

    auto p = dm->OpenSQL(
        "Select PartnerType_ID, LastName, FirstName, Partmonic, Inn, Ogrn, Emp_LastName, "
        "Emp_FirstName, Emp_Post, Emp_Phone, Emp_Document_ID, Per_Document_ID, Document_ID From "
        "Partners Where ID = :id",
        {}, {id});
    ASSERT_FALSE(p->isEmpty());
    const QVariantList expected = {
        2,           "Сидоров", "Семён",         "Ильич", "500100732259", "304500116000157",
        "Кузнецова", "Анна",    "Представитель", "+7 1"};
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(p->field(i).value().toString(), expected[i].toString()) << i;
    }
    EXPECT_TRUE(p->field(11).isNull());
    // The identity document and the representative's document came along, and the partner
    // refers to the copies.
    const QVariant doc = p->field(12).value();
    const QVariant empDoc = p->field(10).value();
    ASSERT_FALSE(empDoc.isNull());
    EXPECT_NE(empDoc, doc);
    auto d =
        dm->OpenSQL("Select Doc_Name, Doc_Code, File_Obj From Documents Where ID = :id", {}, {doc});
    ASSERT_FALSE(d->isEmpty());
    EXPECT_EQ(d->field(0).value(), QStringLiteral("Паспорт гражданина"));
    EXPECT_EQ(d->field(1).value(), QStringLiteral("21"));
    EXPECT_EQ(d->field(2).asBytes(), QByteArray("\x01\x00\x02", 3));
    EXPECT_EQ(scalar(*dm, "Select Doc_Name From Documents Where ID = " + empDoc.toString()),
              QStringLiteral("Доверенность"));
    // The shared query stands on the new partner; its documents are listed too.
    EXPECT_EQ(dm->qPartners->fieldByName("ID").value(), id);
    EXPECT_GE(dm->qDocs->findRow("ID", {doc}), 0);
    EXPECT_GE(dm->qDocs->findRow("ID", {empDoc}), 0);
}

TEST_F(ExchangeTest, APartnerGoesToTheDictionaryWithItsIdentityAndRepresentativesDocuments) {
    // Dictionary documents that a copied key would point at.
    for (int i = 0; i < 4; ++i) {
        insert(*dic, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Чужой')");
    }
    const qint64 passport =
        insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (2, 'Паспорт гражданина')");
    const qint64 warrant =
        insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Доверенность №77')");
    struct Case {
        const char* name;
        QVariant identity;
        QVariant representative;
        const char* identityName;        // nullptr: no document
        const char* representativeName;  // nullptr: no document
        int newDocuments;
    };
    const Case cases[] = {
        {"both", passport, warrant, "Паспорт гражданина", "Доверенность №77", 2},
        {"one for both", warrant, warrant, "Доверенность №77", "Доверенность №77", 1},
        {"only the representative's", QVariant(), warrant, nullptr, "Доверенность №77", 1},
        {"a document the project lacks", QVariant(), 9999, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 partner =
            insert(*dm,
                   "Insert Into Partners (PartnerType_ID, Org_Name, Document_ID, Emp_LastName, "
                   "Emp_Document_ID) Values (0, 'ООО Лес', :d, 'Кузнецова', :e)",
                   {c.identity, c.representative});
        dm->qPartners->refresh();
        ASSERT_TRUE(dm->qPartners->locate("ID", partner));
        const qint64 documents = scalar(*dic, "Select Count(*) From Documents").toLongLong();
        fake.messages.clear();
        ASSERT_TRUE(CopyToDictionary(nullptr, *dm, TExchangeTable::Partners,
                                     TExchangeVariant::Toolbox, "aToDictionaryExecute"));
        EXPECT_EQ(scalar(*dic, "Select Count(*) From Documents").toLongLong(),
                  documents + c.newDocuments);
        auto p = dic->OpenSQL(
            "Select Org_Name, Emp_LastName, (Select Doc_Name From Documents Where ID = "
            "p.Document_ID), (Select Doc_Name From Documents Where ID = p.Emp_Document_ID), "
            "Document_ID, Emp_Document_ID From Partners p Where ID = (Select Max(ID) From "
            "Partners)",
            {}, {});
        ASSERT_FALSE(p->isEmpty());
        EXPECT_EQ(p->field(0).value(), QStringLiteral("ООО Лес"));
        EXPECT_EQ(p->field(1).value(), QStringLiteral("Кузнецова"));
        for (const auto& [i, name] : {std::pair{2, c.identityName}, {3, c.representativeName}}) {
            if (name == nullptr) {
                EXPECT_TRUE(p->field(i + 2).isNull()) << i;
            } else {
                EXPECT_EQ(p->field(i).value().toString(), QString::fromUtf8(name)) << i;
            }
        }
        if (c.identity == c.representative && c.identityName != nullptr) {
            EXPECT_EQ(p->field(4).value(), p->field(5).value());
        }
    }
}

TEST_F(ExchangeTest, ADocumentTravelsWholeUnderANewIdBothWays) {
    const qint64 source = dictionaryDocument(QStringLiteral("Паспорт"));
    dic->ExecSQL("Insert Into Documents (Doc_Name) Values ('занимает ключ')", {}, {}, true);
    fake.lookupAnswers = {QVariant(source)};
    const QVariant id =
        CopyFromDictionary(nullptr, *dm, TExchangeTable::Documents, TExchangeVariant::Declaration,
                           QStringLiteral("aDocFromDictionaryExecute"));
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(fake.lookups[0].caption, QStringLiteral("Выбор документа"));
    EXPECT_EQ(fake.lookups[0].sql,
              QStringLiteral("Select ID, Doc_Number, Doc_Date, Doc_Name  From Documents"));
    const QString columns = QStringLiteral(
        "Doc_Type, Doc_Code, Doc_Name, Doc_Series, Doc_Number, Doc_Date, Doc_Issue, File_Name, "
        "File_Ext, File_Obj, File_Sign, Doc_CP");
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
    EXPECT_TRUE(copied.takeLast().isNull());  // Nn is not carried
    original.removeLast();
    EXPECT_EQ(copied, original);
    EXPECT_EQ(dm->qDocs->fieldByName("ID").value(), id);

    // And back: the project's current document goes to the dictionary as a new row.
    fake.messages.clear();
    const qint64 before = scalar(*dic, "Select Max(ID) From Documents").toLongLong();
    EXPECT_TRUE(CopyToDictionary(nullptr, *dm, TExchangeTable::Documents,
                                 TExchangeVariant::Declaration, "aDocToDictiomaryExecute"));
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, ui::kCaptionInfo);
    EXPECT_EQ(fake.messages[0].text, QStringLiteral("Выбранный документ скопирован в справочник."));
    const qint64 back = scalar(*dic, "Select Max(ID) From Documents").toLongLong();
    EXPECT_GT(back, before);
    QVariantList returned = row(*dic, back);
    returned.removeLast();
    EXPECT_EQ(returned, original);
}

// Another program deletes a row in a second process, between the choice and the copy.
void deleteInAnotherProcess(const QString& file, const QString& table, qint64 id) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr);
        const QByteArray sql =
            QStringLiteral("Delete From %1 Where ID = %2").arg(table).arg(id).toUtf8();
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        ::_exit(rc == SQLITE_OK ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ExchangeTest, ARowAnotherProgramDeletedMeanwhileIsToldAndNothingIsCopied) {
    const QString gone =
        "Выбранный документ больше не существует: его удалила другая программа. "
        "Ничего не скопировано.";
    // From the dictionary: the chosen document goes while the list is still open.
    const qint64 source = dictionaryDocument(QStringLiteral("Паспорт"));
    fake.lookupHandler = [&](ui::LookupRequest& request) {
        deleteInAnotherProcess(dir.file("forestry_dictionary.db"), "Documents", source);
        request.code = source;
        return true;
    };
    const qint64 before = scalar(*dm, "Select Count(*) From Documents").toLongLong();
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, TExchangeTable::Documents,
                                   TExchangeVariant::Toolbox, "aFromDictionaryExecute")
                    .isNull());
    EXPECT_EQ(fake.texts(), QStringList{gone});
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents").toLongLong(), before);

    // To the dictionary: the current project document is gone from the file.
    fake.messages.clear();
    const qint64 mine = insert(*dm, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Мой')");
    dm->qDocs->refresh();
    ASSERT_TRUE(dm->qDocs->locate("ID", mine));
    deleteInAnotherProcess(dir.file("forestry.db"), "Documents", mine);
    const qint64 inDictionary = scalar(*dic, "Select Count(*) From Documents").toLongLong();
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, TExchangeTable::Documents,
                                  TExchangeVariant::Toolbox, "aToDictionaryExecute"));
    EXPECT_EQ(fake.texts(), QStringList{gone});
    EXPECT_EQ(scalar(*dic, "Select Count(*) From Documents").toLongLong(), inDictionary);
}

TEST_F(ExchangeTest, ToDictionaryWithAnEmptyListWarnsAndCopiesNothing) {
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

TEST_F(ExchangeTest, ADictionaryThatCannotBeOpenedIsLoggedUnderTheActionsName) {
    struct Case {
        const char* file;
        bool to;
        const char* place;
        int messages;  // the connection module's own message comes first when it has one
    };
    const Case cases[] = {
        {"missing.db", false, "aPartnerFromDictionaryExecute", 2},
        {"not_a_database.db", true, "aToDictionaryExecute", 2},
        {"empty.db", false, "aFromDictionaryExecute", 1},
        {"empty.db", true, "aToDictionaryExecute", 1},
    };
    testsupport::writeAll(dir.file("not_a_database.db"), QByteArray(4096, 'x'));
    testsupport::writeAll(dir.file("empty.db"), QByteArray());
    insert(*dm, "Insert Into Documents (Doc_Name) Values ('есть')");
    dm->qDocs->refresh();
    for (const Case& c : cases) {
        CreateLog(dir.path(), kLogForestry, QStringLiteral("start"));
        fake.messages.clear();
        dm->Settings.DicFile = dir.file(c.file);
        if (c.to) {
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
        EXPECT_TRUE(log.contains(QLatin1String(c.place) + ": " + message)) << log.toStdString();
        ASSERT_EQ(fake.messages.size(), c.messages) << c.file;
        EXPECT_EQ(fake.messages.back().text, message);
        EXPECT_EQ(fake.messages.back().caption, ui::kCaptionError);
        EXPECT_TRUE(fake.lookups.isEmpty());
    }
    EXPECT_EQ(QFileInfo(dir.file("empty.db")).size(), 0);  // left as it was
}

TEST_F(ExchangeTest, AFailedCopyLeavesNothingBehind) {
    const qint64 passport = dictionaryDocument(QStringLiteral("Паспорт"));
    const qint64 partner = insert(
        *dic, "Insert Into Partners (PartnerType_ID, LastName, Document_ID) Values (1, 'X', :d)",
        {passport});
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
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents"), documents);  // document rolled back
    EXPECT_FALSE(dm->con->inTransaction());
}

TEST_F(ExchangeTest, CancelledOrOtherPagesCopyNothing) {
    const QVariant before = scalar(*dm, "Select Count(*) From Documents");
    fake.lookupAnswers = {std::nullopt};
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, dm->qDocs, "aFromDictionaryExecute").isNull());
    EXPECT_EQ(fake.lookups.size(), 1);
    db::Query other(dm->con);
    EXPECT_TRUE(CopyFromDictionary(nullptr, *dm, &other, "aFromDictionaryExecute").isNull());
    EXPECT_FALSE(CopyToDictionary(nullptr, *dm, &other, "aToDictionaryExecute"));
    EXPECT_EQ(fake.lookups.size(), 1);
    EXPECT_TRUE(fake.messages.isEmpty());
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents"), before);
}

}  // namespace
