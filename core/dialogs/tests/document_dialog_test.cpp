/*
 * Exercises the document editor dialog TfmDocument and its modal entry point EditDocument against
 * a SQLite Documents table held by the fixture's dm. Each test drives the form through its widgets
 * or click handlers, then reads the row back with SQL. The fixture's fake records lookups,
 * messages, open dialogs and opened files, and it supplies queued answers. Because of that, a test
 * fills fake.openNames, fake.answers or fake.lookupAnswers before the click that uses them. The
 * tests cover enabling OK per group, storing the image and signature byte for byte, refusing
 * unusable files, viewing copies, and keeping entries when a store fails.
 */
#include "core/dialogs/document_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/dialogs/dialog_util.h"
#include "core/dialogs/private_temp.h"
#include "core/dialogs/spr_select.h"
#include "core/dialogs/tests/dialogs_fixture.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/tests/fixture.h"
#include "platform/ui/data_controls.h"

namespace {

using dialogs::LabelMark;

// Returns only the permission bits of the path's stat mode, so a regular file created with 0600
// gives 0600 rather than 0100600. A failed stat is recorded as a test failure, and the zeroed
// struct then yields 0.
unsigned modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 0777;
}
using dialogs_test::onModal;

// Adds the helpers shared by the tests on top of the dialogs fixture, which provides dm, dir,
// fake, insert and scalar.
class DocumentDialogTest : public dialogs_test::DialogsTest {
  protected:
    // A document of group 1 with an image and a signature.
    qint64 storedDocument(const QString& fileName = QStringLiteral("scan.pdf")) {
        // The byte arrays are built with an explicit length of 10, so the NUL inside each is kept.
        // This lets later byte-exact comparisons catch any text-style handling of the image or
        // signature.
        return insert(*dm,
                      "Insert Into Documents (Doc_Type, Doc_Code, Doc_Name, Doc_Number, Doc_Date, "
                      "File_Name, File_Ext, File_Obj, File_Sign) Values (1, '0101', 'Договор', "
                      "'12', '2024-03-01', :name, 'PDF', :obj, :sign)",
                      {fileName, QByteArray("%PDF\0image", 10), QByteArray("sig\0nature", 10)});
    }

    // dm and DocID are set before FormShow, and the tests rely on what follows: DocID 0 opens a
    // new document with its group still to choose, while a row id opens that stored row.
    void open(TfmDocument& form, qint64 id) {
        form.dm = dm.get();
        form.DocID = id;
        form.FormShow();
    }

    // Uses real key clicks after focusing, so the text goes through the widget's input handling as
    // a person's typing would. The OK button's enabling is checked after such input.
    static void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(DocumentDialogTest, OkWaitsForTheRequiredInputsOfTheGroup) {
    TfmDocument form;
    open(form, 0);
    // A new document starts with the group choosable but none chosen, so its label is marked
    // missing and OK stays disabled.
    EXPECT_TRUE(form.cbDocGroup->isEnabled());
    EXPECT_EQ(form.cbDocGroup->currentIndex(), -1);
    EXPECT_FALSE(form.bbOk->isEnabled());
    EXPECT_EQ(dialogs::labelMark(form.llDocGroup), LabelMark::Missing);

    form.cbDocGroup->setCurrentIndex(0);
    EXPECT_FALSE(form.bbOk->isEnabled());  // no type yet
    // The queued answer is what the type lookup returns when bbDocTypeClick opens it.
    fake.lookupAnswers = {QVariant(QStringLiteral("0102"))};
    form.bbDocTypeClick();
    ASSERT_EQ(fake.lookups.size(), 1);
    EXPECT_EQ(fake.lookups[0].caption, QStringLiteral("Выбрать тип документа"));
    // The lookup is restricted to the chosen group. Combo index 0 is bound as Doc_Type 1 here, and
    // index 2 as 3 further down.
    EXPECT_EQ(fake.lookups[0].baseFilter, QStringLiteral("Doc_Type = :Doc_Type"));
    EXPECT_EQ(fake.lookups[0].baseFilterValues, QVariantList({1}));
    EXPECT_EQ(form.edDocType->text(), QStringLiteral("Договор купли-продажи лесных насаждений"));
    EXPECT_EQ(dialogs::labelMark(form.llDocType), LabelMark::Given);

    struct Step {
        QLineEdit* edit;
        QString text;
        bool okAfter;
    };
    // Each entry leaves OK disabled until the last one. Only the completed date, typed as the
    // digits 01032024, makes every input group 1 needs present.
    const Step steps[] = {
        {form.edDocName, "Contract 7", false},
        {form.edDocNumber, "15/2", false},
        {form.edDocDate, "01032024", true},
    };
    for (const Step& s : steps) {
        EXPECT_FALSE(form.bbOk->isEnabled());
        type(s.edit, s.text);
        EXPECT_EQ(form.bbOk->isEnabled(), s.okAfter) << s.text.toStdString();
    }
    // In group 1 the image label stays normal: no file is required there.
    EXPECT_EQ(dialogs::labelMark(form.llFile), LabelMark::Normal);

    // Another group: the type is chosen again; a scheme needs an image, not a name or date.
    form.cbDocGroup->setCurrentIndex(2);
    // Changing the group clears the type code and its text, so the type has to be chosen again
    // within the new group.
    EXPECT_TRUE(form.DocCode().isEmpty());
    EXPECT_TRUE(form.edDocType->text().isEmpty());
    fake.lookupAnswers = {QVariant(QStringLiteral("0301"))};
    form.bbDocTypeClick();
    EXPECT_EQ(fake.lookups[1].baseFilterValues, QVariantList({3}));
    // A group 3 type marks the file as missing and the date as normal, so OK waits for an image
    // only.
    EXPECT_EQ(dialogs::labelMark(form.llFile), LabelMark::Missing);
    EXPECT_EQ(dialogs::labelMark(form.llDocDate), LabelMark::Normal);
    EXPECT_FALSE(form.bbOk->isEnabled());
    // The file is written first, then its path is queued for the open dialog that bbLoadFileClick
    // shows.
    testsupport::writeAll(dir.file("plan.zip"), "PK");
    fake.openNames = {dir.file("plan.zip")};
    form.bbLoadFileClick();
    EXPECT_EQ(dialogs::labelMark(form.llFile), LabelMark::Given);
    EXPECT_TRUE(form.bbOk->isEnabled());
}

TEST_F(DocumentDialogTest, LoadedFileIsStoredWithItsNameUpperCasedExtensionAndExactBytes) {
    // The 20 bytes include a NUL, CR LF and the bytes 0xff 0xfe. Any text conversion or line-end
    // translation on the way in would change them.
    const QByteArray bytes("%PDF-1.4\0\r\n\xff\xfe binary", 20);
    QDir().mkpath(dir.file("in"));
    testsupport::writeAll(dir.file("in/scan.Pdf"), bytes);
    // Passing a null id makes EditDocument create a row. On acceptance it returns the new ID in id
    // as a LongLong, as the assertion below checks.
    QVariant id;  // null: a new row
    // The callback runs on the dialog once EditDocument shows it modally, so it is registered
    // before that call.
    onModal<TfmDocument>([&](TfmDocument& f) {
        dialogs_test::screenshot(f, "document_new");
        // Index 1 is stored as Doc_Type 2, which the first column of the row check confirms.
        f.cbDocGroup->setCurrentIndex(1);
        // The code is set on its label directly, skipping the type lookup.
        f.lbDocCode->setText(QStringLiteral("21"));
        f.qDoc->fieldByName("Doc_Name").setValue(QStringLiteral("Паспорт"));
        f.qDoc->fieldByName("Doc_Number").setValue(QStringLiteral("123456"));
        f.qDoc->fieldByName("Doc_Date").setValue(QDate(2010, 5, 4));
        fake.openNames = {dir.file("in/scan.Pdf")};
        f.bbLoadFileClick();
        // The extension is taken from the chosen name and upper-cased: scan.Pdf gives PDF. The
        // name itself keeps its case.
        EXPECT_EQ(f.lbFileExt->text(), QStringLiteral("PDF"));
        EXPECT_EQ(f.edFileName->text(), QStringLiteral("scan.Pdf"));
        EXPECT_FALSE(f.lbViewFile->isEnabled());  // only a stored file is viewed
        EXPECT_TRUE(f.lbClearFile->isEnabled());
        dialogs_test::screenshot(f, "document_filled");
        f.bbOk->click();
    });
    ASSERT_TRUE(EditDocument(nullptr, *dm, id));
    ASSERT_EQ(id.typeId(), QMetaType::LongLong);
    auto row = dm->OpenSQL(
        "Select Doc_Type, Doc_Code, File_Name, File_Ext, File_Obj, File_Sign From Documents "
        "Where ID = :id",
        {}, {id});
    ASSERT_FALSE(row->isEmpty());
    EXPECT_EQ(row->field(0).value(), 2);
    EXPECT_EQ(row->field(1).value(), QStringLiteral("21"));
    EXPECT_EQ(row->field(2).value(), QStringLiteral("scan.Pdf"));
    EXPECT_EQ(row->field(3).value(), QStringLiteral("PDF"));
    EXPECT_EQ(row->field(4).asBytes(), bytes);
    // No signature was chosen, so File_Sign stays null.
    EXPECT_TRUE(row->field(5).isNull());
}

TEST_F(DocumentDialogTest, AnImageOverTheDatabasesLengthLimitIsRefusedAndNothingIsStoredShort) {
    // The limit lowered on this connection stands in for SQLite's own on a file of gigabytes.
    const qint64 id = storedDocument();
    // SQLITE_LIMIT_LENGTH caps string and blob size on this connection at 4096 bytes, so the
    // 5000-byte file chosen next cannot be bound.
    sqlite3_limit(dm->con->handle(), SQLITE_LIMIT_LENGTH, 4096);
    testsupport::writeAll(dir.file("big.zip"), QByteArray(5000, 'z'));
    TfmDocument form;
    open(form, id);
    fake.openNames = {dir.file("big.zip")};
    form.bbLoadFileClick();
    form.bbOk->click();
    // A single message names the database by its canonical path.
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("Файл или значение слишком велики для сохранения в базе данных "
                             "\"%1\".")
                  .arg(QFileInfo(dm->dbFile).canonicalFilePath()));
    // The dialog is not accepted, and the query stays in Edit, so what was entered remains for
    // another try.
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.qDoc->state(), db::State::Edit);
    // The concatenation gives scan.pdf10: the old name and the old 10-byte image are still in the
    // row.
    EXPECT_EQ(
        scalar(*dm, "Select File_Name || length(File_Obj) From Documents Where ID = :id", {id}),
        QVariant(QStringLiteral("scan.pdf10")));
}

TEST_F(DocumentDialogTest, ClearingTheSignatureKeepsTheImage) {
    const qint64 id = storedDocument();
    TfmDocument form;
    open(form, id);
    EXPECT_FALSE(form.cbDocGroup->isEnabled());  // an existing document keeps its group
    EXPECT_EQ(form.lbSignState->text(), QStringLiteral("ЭЦП"));
    EXPECT_EQ(form.edDocType->text(), QStringLiteral("Договор аренды лесного участка"));
    // The first confirmation is answered No and the second Yes.
    fake.answers = {ui::Answer::No, ui::Answer::Yes};
    form.lbClearSignClick();
    EXPECT_EQ(form.AppliedSignState, TAppliedState::asApplied);  // declined: nothing changes
    form.lbClearSignClick();
    // The last message is the confirmation that was answered Yes.
    EXPECT_EQ(fake.messages.back().text,
              QStringLiteral("Вы действительно хотите удалить прикрепленный образ документа?"));
    EXPECT_EQ(form.lbSignState->text(), QStringLiteral("Отсутствует"));
    EXPECT_FALSE(form.lbClearSign->isEnabled());
    form.edFileName->setText(QStringLiteral("renamed.pdf"));  // the kept image's new name
    ASSERT_TRUE(form.bbOk->isEnabled());
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    auto row = dm->OpenSQL("Select File_Name, File_Obj, File_Sign From Documents Where ID = :id",
                           {}, {id});
    EXPECT_EQ(row->field(0).value(), QStringLiteral("renamed.pdf"));
    // The image bytes are the ones storedDocument wrote; only the name and the signature changed.
    EXPECT_EQ(row->field(1).asBytes(), QByteArray("%PDF\0image", 10));
    EXPECT_TRUE(row->field(2).isNull());
}

TEST_F(DocumentDialogTest, ALongNameAnotherProgramStoredIsEditedWhole) {
    // At over 400000 characters the name is far beyond QLineEdit's default maxLength of 32767. The
    // edit therefore has to take the whole text for the round trip to hold.
    const QString longName = QString(400000, QLatin1Char('n')) + QStringLiteral("Договор 15 лет");
    const qint64 id = storedDocument();
    // The name is written with SQL, not through the dialog.
    dm->ExecSQL(QStringLiteral("Update Documents Set Doc_Name = :n Where ID = :id"), {},
                {longName, id}, true);
    TfmDocument form;
    open(form, id);
    form.show();
    // The comparison sits inside ASSERT_TRUE, so a failure prints only the length rather than the
    // whole text.
    ASSERT_TRUE(form.edDocName->text() == longName) << form.edDocName->text().size();
    form.edDocName->setFocus();
    // end(false) moves the cursor to the end without selecting, so the Backspace that follows
    // removes just the last character. The stored name is then longName.chopped(1).
    form.edDocName->end(false);
    QTest::keyClick(form.edDocName, Qt::Key_Backspace);
    ASSERT_TRUE(form.bbOk->isEnabled());
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(scalar(*dm, "Select Doc_Name From Documents Where ID = " + QString::number(id))
                    .toString() == longName.chopped(1))
        << scalar(*dm, "Select Length(Doc_Name) From Documents Where ID = " + QString::number(id))
               .toLongLong();
}

TEST_F(DocumentDialogTest, ClearingTheImageStoresNoFileAndNoSignature) {
    const qint64 id = storedDocument();
    TfmDocument form;
    open(form, id);
    // The confirmation gets the fake's answer for an empty queue, which the existing note says is
    // Yes.
    form.lbClearFileClick();  // answered Yes
    // With no image, the extension label shows the absent text, and the name box is empty.
    EXPECT_EQ(form.lbFileExt->text(), QStringLiteral("Отсутствует"));
    EXPECT_TRUE(form.edFileName->text().isEmpty());
    EXPECT_FALSE(form.lbViewFile->isEnabled());
    form.bbOkClick();
    auto row = dm->OpenSQL(
        "Select File_Name is Null, File_Ext is Null, File_Obj is Null, File_Sign is Null From "
        "Documents Where ID = :id",
        {}, {id});
    // Each IS NULL test yields 1, so all four file columns are empty.
    EXPECT_EQ(row->field(0).value(), 1);
    EXPECT_EQ(row->field(1).value(), 1);
    EXPECT_EQ(row->field(2).value(), 1);
    // A signature of an image no longer there signs nothing.
    EXPECT_EQ(row->field(3).value(), 1);
}

// The stored signature signs the stored image: a corrected image takes it away, and the
// package never files a signature that does not sign its file.
TEST_F(DocumentDialogTest, AReplacedImageDropsTheOldImagesSignature) {
    const qint64 id = storedDocument("old.pdf");
    testsupport::writeAll(dir.file("new.pdf"), "%PDF new");
    TfmDocument form;
    open(form, id);
    // The stored row has a signature, so the form shows it as present before the new image is
    // loaded.
    ASSERT_EQ(form.lbSignState->text(), QStringLiteral("ЭЦП"));
    fake.openNames = {dir.file("new.pdf")};
    form.bbLoadFileClick();
    // Loading another image resets the signature to absent and disables its clear button.
    EXPECT_EQ(form.lbSignState->text(), QStringLiteral("Отсутствует"));
    EXPECT_FALSE(form.lbClearSign->isEnabled());
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    auto row = dm->OpenSQL("Select File_Name, File_Obj, File_Sign From Documents Where ID = :id",
                           {}, {id});
    EXPECT_EQ(row->field(0).value(), QStringLiteral("new.pdf"));
    EXPECT_EQ(row->field(1).asBytes(), QByteArray("%PDF new"));
    EXPECT_TRUE(row->field(2).isNull());
}

// An image replaced in the dialog takes along the signature chosen for it a moment ago, as it
// does a stored one; only a signature chosen while there was no image waits for the image
// chosen next. Each case ends with "&OK" and reads the row back.
TEST_F(DocumentDialogTest, AReplacedImageTakesTheSignatureChosenForItInTheDialog) {
    testsupport::writeAll(dir.file("one.pdf"), "%PDF one");
    testsupport::writeAll(dir.file("one.sig"), "sig of one");
    testsupport::writeAll(dir.file("two.pdf"), "%PDF two");
    testsupport::writeAll(dir.file("two.sig"), "sig of two");
    struct Case {
        const char* name;
        // In the stored case the row has an image and no signature, and the form is opened on it.
        bool stored;        // a stored image without a signature, else a new document
        QStringList steps;  // "f" loads the image, "s" the signature, in the order of the files
        QStringList files;
        QVariant sign;  // what File_Sign holds afterwards; null: none
    };
    const auto f = [this](const char* n) { return dir.file(n); };
    // In the first case one.pdf is loaded, then one.sig, then two.pdf, so the signature leaves
    // with the replaced one.pdf. In the fourth case two.sig is chosen while there is no image yet,
    // so it stays with two.pdf.
    const Case cases[] = {
        {"scan, its signature, another scan",
         false,
         {"f", "s", "f"},
         {f("one.pdf"), f("one.sig"), f("two.pdf")},
         QVariant()},
        {"the stored image signed, then replaced",
         true,
         {"s", "f"},
         {f("one.sig"), f("two.pdf")},
         QVariant()},
        {"another scan, then its own signature",
         false,
         {"f", "s", "f", "s"},
         {f("one.pdf"), f("one.sig"), f("two.pdf"), f("two.sig")},
         QByteArray("sig of two")},
        {"a signature first, then the scan it signs",
         false,
         {"s", "f"},
         {f("two.sig"), f("two.pdf")},
         QByteArray("sig of two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 id = 0;
        // The stored row is in group 3, has a 4-byte image and no File_Sign.
        if (c.stored) {
            id = insert(*dm,
                        "Insert Into Documents (Doc_Type, Doc_Code, File_Name, File_Ext, "
                        "File_Obj) Values (3, '03', 'stored.pdf', 'PDF', X'25504446')");
        }
        TfmDocument form;
        open(form, id);
        // A new document gets group index 2 and code 03, which need only an image before OK is
        // enabled.
        if (!c.stored) {
            form.cbDocGroup->setCurrentIndex(2);
            form.lbDocCode->setText(QStringLiteral("03"));
        }
        // Each click takes the next queued name, so the file order matches the steps.
        fake.openNames.assign(c.files.begin(), c.files.end());
        for (const QString& step : c.steps) {
            (step == "f" ? form.bbLoadFile : form.bbLoadSign)->click();
        }
        EXPECT_EQ(form.lbSignState->text(), c.sign.isNull() ? "Отсутствует" : "ЭЦП");
        EXPECT_EQ(form.lbClearSign->isEnabled(), !c.sign.isNull());
        ASSERT_TRUE(form.bbOk->isEnabled());
        form.bbOk->click();
        // On failure, every message the fake recorded is printed.
        ASSERT_EQ(form.result(), QDialog::Accepted) << fake.texts().join("\n").toStdString();
        auto row =
            dm->OpenSQL("Select File_Name, File_Obj, File_Sign From Documents Where ID = :id", {},
                        {form.DocID});
        EXPECT_EQ(row->field(0).value(), QStringLiteral("two.pdf"));
        EXPECT_EQ(row->field(1).asBytes(), QByteArray("%PDF two"));
        EXPECT_EQ(row->field(2).isNull(), c.sign.isNull());
        if (!c.sign.isNull()) {
            EXPECT_EQ(row->field(2).asBytes(), c.sign.toByteArray());
        }
    }
    // No case produced any message, so no choice was refused along the way.
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

// A file refused after another was chosen leaves that choice as it was: "&OK" stores it.
TEST_F(DocumentDialogTest, AFileRefusedAfterAChoiceKeepsTheChosenFiles) {
    testsupport::writeAll(dir.file("one.pdf"), "%PDF one");
    testsupport::writeAll(dir.file("one.sig"), "sig of one");
    // A directory named like a PDF, which the open dialog hands back as a chosen file.
    QDir().mkpath(dir.file("folder.pdf"));
    TfmDocument form;
    open(form, 0);
    form.cbDocGroup->setCurrentIndex(2);
    form.lbDocCode->setText(QStringLiteral("03"));
    // There are four names for four clicks. The first two are accepted; the folder, chosen once as
    // a signature and once as an image, is refused both times.
    fake.openNames = {dir.file("one.pdf"), dir.file("one.sig"), dir.file("folder.pdf"),
                      dir.file("folder.pdf")};
    form.bbLoadFile->click();
    form.bbLoadSign->click();
    form.bbLoadSign->click();
    form.bbLoadFile->click();
    // Two messages, one for each refused folder.
    ASSERT_EQ(fake.messages.size(), 2);
    // The image and signature chosen before the refusals are still in place.
    EXPECT_EQ(form.edFileName->text(), QStringLiteral("one.pdf"));
    EXPECT_EQ(form.lbSignState->text(), QStringLiteral("ЭЦП"));
    form.bbOk->click();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    auto row =
        dm->OpenSQL("Select File_Obj, File_Sign From Documents Where ID = :id", {}, {form.DocID});
    EXPECT_EQ(row->field(0).asBytes(), QByteArray("%PDF one"));
    EXPECT_EQ(row->field(1).asBytes(), QByteArray("sig of one"));
}

// A pipe, a device or a folder would be opened and read for ever: refused before it is opened,
// and the dialog goes on with what it had.
TEST_F(DocumentDialogTest, AnImageOrSignatureThatIsNoPlainFileIsRefusedBeforeItIsOpened) {
    const qint64 id = storedDocument();
    const QString fifo = dir.file("scan.pdf");
    // With no writer, opening a named pipe for reading blocks. The refusal therefore has to come
    // before any open.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QDir().mkpath(dir.file("folder.pdf"));
    TfmDocument form;
    open(form, id);
    for (const QString& name : {fifo, dir.file("folder.pdf")}) {
        SCOPED_TRACE(name.toStdString());
        // Messages are cleared for each name, so each pass counts its own two refusals.
        fake.messages.clear();
        // One name for the image dialog and one for the signature dialog.
        fake.openNames = {name, name};
        dialogs::guarded(&form, [&] { form.bbLoadFileClick(); });
        dialogs::guarded(&form, [&] { form.bbLoadSignClick(); });
        // One message per refused file; the first is checked word for word.
        ASSERT_EQ(fake.messages.size(), 2);
        EXPECT_EQ(fake.messages[0].text, "Файл \"" + name +
                                             "\" не является обычным файлом и не может быть "
                                             "загружен.");
        // Both the stored image and the stored signature remain applied, and the name box keeps
        // the stored name.
        EXPECT_EQ(form.AppliedState, TAppliedState::asApplied);
        EXPECT_EQ(form.AppliedSignState, TAppliedState::asApplied);
        EXPECT_EQ(form.edFileName->text(), QStringLiteral("scan.pdf"));
    }
}

// Every stored image is viewed, from a copy of its own in the private folder, under a name the
// opener shows and never runs; a name a desktop would run refuses the view.
TEST_F(DocumentDialogTest, ViewingCopiesTheStoredBytesUnderANameTheOpenerShowsNeverRuns) {
    struct Case {
        QVariant stored;  // File_Name; the type is PDF
        QString shown;    // empty: refused
    };
    // Only the last path component is kept, with either separator, and the PDF type supplies .pdf:
    // ../../x becomes x.pdf. A name with no usable last part, or an empty or null name, falls back
    // to the default name. The 157 two-byte characters are cut to 125, which with .pdf makes 254
    // UTF-8 bytes. The last four names are refused.
    const Case cases[] = {
        {"../../x", "x.pdf"},
        {"..\\..\\evil.pdf", "evil.pdf"},
        {"C:\\Docs/sub\\scan.pdf", "scan.pdf"},
        {"..", "Документ.pdf"},
        {"dir/", "Документ.pdf"},
        {"C:\\Сканы\\", "Документ.pdf"},
        {"", "Документ.pdf"},
        {QVariant(), "Документ.pdf"},
        {QString(157, QChar(0x0416)) + ".pdf", QString(125, QChar(0x0416)) + ".pdf"},
        {"Схема.desktop", ""},
        {"scan.sh", ""},
        {"tool.jar", ""},
        {"Схема.pdf.exe", ""},
    };
    // Copies are expected under dir's tmp folder, in a per-user subfolder ending in the numeric
    // user id.
    const QString folder = dir.file("tmp/forestry-") + QString::number(::getuid()) + "/";
    QStringList copies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        fake.opened.clear();
        fake.messages.clear();
        // The null case first stores an empty name, then sets File_Name to Null.
        const qint64 id = storedDocument(c.stored.toString());
        if (c.stored.isNull()) {
            dm->ExecSQL(QStringLiteral("Update Documents Set File_Name = Null Where ID = :id"), {},
                        {id}, true);
        }
        TfmDocument form;
        open(form, id);
        // View is enabled for every stored image; a refused name is only turned down on click.
        ASSERT_TRUE(form.lbViewFile->isEnabled());
        dialogs::guarded(&form, [&] { form.lbViewFileClick(); });
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(fake.opened.isEmpty());
            ASSERT_EQ(fake.messages.size(), 1);
            // Only part of the message is checked, because the rest varies with the name.
            EXPECT_TRUE(fake.messages[0].text.contains("не открыт для просмотра"))
                << fake.messages[0].text.toStdString();
            continue;
        }
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        ASSERT_EQ(fake.opened.size(), 1);
        const QString copy = fake.opened[0];
        EXPECT_TRUE(copy.startsWith(folder)) << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).fileName(), c.shown);
        EXPECT_EQ(testsupport::readAll(copy), QByteArray("%PDF\0image", 10));
        // The copy is 0600 and its folder 0700, so only the owner can read them.
        EXPECT_EQ(modeOf(copy), 0600);
        EXPECT_EQ(modeOf(QFileInfo(copy).path()), 0700);
        copies.append(copy);
    }
    // Each view its own copy: the earlier ones are all still there.
    for (const QString& copy : copies) {
        EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    }
    // The names that climb upward wrote nothing outside the private folder.
    EXPECT_FALSE(QFileInfo::exists(dir.file("x")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("evil.pdf")));
}

TEST_F(DocumentDialogTest, CancelSavesNothingAndAnIdThatIsNoIntegerRaises) {
    const qint64 before = scalar(*dm, "Select Count(*) From Documents").toLongLong();
    // An id of 0 opens a new document, as open(form, 0) does.
    QVariant id = 0;
    onModal<TfmDocument>([](TfmDocument& f) {
        f.qDoc->fieldByName("Doc_Name").setValue(QStringLiteral("Черновик"));
        f.bbCancel->click();
    });
    // Cancel returns false, leaves id at 0 and adds no row, even though a name was entered.
    EXPECT_FALSE(EditDocument(nullptr, *dm, id));
    EXPECT_EQ(id, QVariant(0));
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents").toLongLong(), before);

    // A non-integer id raises base::Error before any dialog opens, and bad is left as it was.
    QVariant bad = QStringLiteral("abc");
    EXPECT_THROW(EditDocument(nullptr, *dm, bad), base::Error);
    EXPECT_EQ(bad, QVariant(QStringLiteral("abc")));
}

TEST_F(DocumentDialogTest, EnterAfterAWrongDateKeepsTheEditorOpenOnTheDate) {
    struct Case {
        const char* typed;
        const char* refused;  // the text the message quotes
    };
    // The message quotes the date as the editor shows it, with dots between the parts, so the six
    // digits 310220 appear as 31.02.20.
    const Case cases[] = {
        {"31022021", "31.02.2021"},  // a whole date that does not exist
        {"310220", "31.02.20"},      // an unfinished one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        fake.messages.clear();
        QVariant id = storedDocument();
        onModal<TfmDocument>([&](TfmDocument& f) {
            // Focus moves as a person's would: the default button follows it.
            f.activateWindow();
            // The window has to be active for key clicks to reach it and for the default button to
            // follow the focus.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
            f.edDocNumber->setFocus();
            f.edDocNumber->selectAll();
            QTest::keyClicks(f.edDocNumber, QStringLiteral("12/1"));
            f.edDocDate->setFocus();
            f.edDocDate->selectAll();
            QTest::keyClicks(f.edDocDate, QString::fromLatin1(c.typed));
            // Return in the date box presses the default button. The bad date keeps the dialog
            // open and unaccepted, with a single message and focus back on the date.
            QTest::keyClick(f.edDocDate, Qt::Key_Return);
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.result(), QDialog::Rejected);
            EXPECT_EQ(fake.messages.size(), 1);
            if (!fake.messages.isEmpty()) {
                EXPECT_EQ(fake.messages[0].text,
                          QStringLiteral("'%1' не является датой").arg(QLatin1String(c.refused)));
            }
            EXPECT_EQ(f.focusWidget(), f.edDocDate);
            // Corrected, the same key stores the row with every change.
            f.edDocDate->selectAll();
            // 05042021 is day, month, year, and it is stored as 2021-04-05.
            QTest::keyClicks(f.edDocDate, QStringLiteral("05042021"));
            QTest::keyClick(f.edDocDate, Qt::Key_Return);
            EXPECT_EQ(f.result(), QDialog::Accepted);
            // If acceptance left the dialog visible, it is rejected, so the modal call returns in
            // every case.
            if (f.isVisible()) {
                f.reject();
            }
        });
        ASSERT_TRUE(EditDocument(nullptr, *dm, id));
        EXPECT_EQ(
            scalar(*dm, "Select Doc_Number || ' ' || Doc_Date From Documents Where ID = :id", {id}),
            QVariant(QStringLiteral("12/1 2021-04-05")));
        // Across both presses of Return only the one message was shown.
        EXPECT_EQ(fake.messages.size(), 1);
    }
}

TEST_F(DocumentDialogTest, ANameTypedOverTheStoredImageIsTheNameItIsStoredUnder) {
    // The name box takes typing over an attached image: Enter stores the image (its bytes
    // unchanged) under the typed name, which its attachment file gets in the XML.
    QVariant id = storedDocument(QStringLiteral("scan0001.pdf"));
    onModal<TfmDocument>([&](TfmDocument& f) {
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.edFileName->setFocus();
        f.edFileName->selectAll();
        QTest::keyClicks(f.edFileName, QStringLiteral("plan_12.pdf"));
        // Return in the name box accepts the dialog, as it does in the date box.
        QTest::keyClick(f.edFileName, Qt::Key_Return);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        if (f.isVisible()) {
            f.reject();
        }
    });
    ASSERT_TRUE(EditDocument(nullptr, *dm, id));
    // The name and extension are compared together with the hex of the image, which must equal the
    // 10 bytes storedDocument wrote.
    EXPECT_EQ(scalar(*dm,
                     "Select File_Name || ' ' || File_Ext || ' ' || hex(File_Obj) From "
                     "Documents Where ID = :id",
                     {id}),
              QVariant(QStringLiteral("plan_12.pdf PDF ") +
                       QString::fromLatin1(QByteArray("%PDF\0image", 10).toHex().toUpper())));
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(DocumentDialogTest, ANewDocumentTheDatabaseIgnoresIsReportedAndGivesNoOtherRowsId) {
    // Another program's trigger skips new documents without an error. The editor says so and
    // stays open; confirmed nothing, it hands back no identifier, so the header's "..." never
    // files the document stored before (the connection's last row id) as the one typed.
    const qint64 before = storedDocument();
    // RAISE(IGNORE) in a BEFORE INSERT trigger makes SQLite skip the row without an error.
    dm->ExecSQL(
        "Create Trigger Documents_Skip Before Insert On Documents Begin Select "
        "Raise(Ignore); End",
        {}, {}, true);
    QVariant id;
    onModal<TfmDocument>([&](TfmDocument& f) {
        f.cbDocGroup->setCurrentIndex(0);
        fake.lookupAnswers = {QVariant(QStringLiteral("0101"))};
        f.bbDocTypeClick();
        type(f.edDocName, QStringLiteral("Contract 7"));
        type(f.edDocNumber, QStringLiteral("15/2"));
        type(f.edDocDate, QStringLiteral("01032024"));
        EXPECT_TRUE(f.bbOk->isEnabled());
        f.bbOk->click();
        EXPECT_TRUE(f.isVisible());
        // The only message is the one db::kInsertIgnored holds, and the dialog stays visible until
        // rejected here.
        EXPECT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kInsertIgnored)});
        f.reject();
    });
    // EditDocument returns false and leaves id null, rather than handing back the connection's
    // last row id.
    EXPECT_FALSE(EditDocument(nullptr, *dm, id));
    EXPECT_TRUE(id.isNull());
    // Only the row inserted before the trigger exists.
    EXPECT_EQ(scalar(*dm, "Select group_concat(ID) From Documents").toString(),
              QString::number(before));
}

TEST_F(DocumentDialogTest, ScreenshotOfAStoredDocument) {
    // A fixed font keeps the layout check and screenshot the same from run to run.
    ui::testing::ProductFont font;
    const qint64 id = storedDocument();
    TfmDocument form;
    open(form, id);
    form.show();
    // An empty list means no layout faults were found on the stored-document form.
    EXPECT_EQ(dialogs_test::layoutFaults(form), QStringList());
    dialogs_test::screenshot(form, "document_stored");
}

}  // namespace

// The image and the signature are chosen in open dialogs with their own filters and default
// extensions: a name typed without one opens the .pdf (or .sig) file of that name.
TEST_F(DocumentDialogTest, OpenDialogsCompleteATypedNameWithTheirDefaultExtension) {
    testsupport::writeAll(dir.file("scan.pdf"), "%PDF");
    testsupport::writeAll(dir.file("scan.sig"), "sig");
    TfmDocument form;
    open(form, 0);
    // The name is given without an extension to both dialogs. The recorded default suffix turns it
    // into scan.pdf for the image and scan.sig for the signature.
    fake.openNames = {dir.file("scan"), dir.file("scan")};
    form.bbLoadFileClick();
    form.bbLoadSignClick();
    ASSERT_EQ(fake.openDialogs.size(), 2);
    EXPECT_EQ(fake.openDialogs[0].defaultSuffix, QStringLiteral("pdf"));
    // The image dialog lists the PDF and ZIP filters together first, then each one alone, then all
    // files.
    EXPECT_EQ(fake.openDialogs[0].filter,
              QStringLiteral("Документы (*.pdf *.zip);;PDF документ (*.pdf);;ZIP документ "
                             "(*.zip);;Все файлы (*)"));
    EXPECT_EQ(fake.openDialogs[1].defaultSuffix, QStringLiteral("sig"));
    EXPECT_EQ(fake.openDialogs[1].filter, QStringLiteral("Файл подписи (*.sig)"));
    EXPECT_EQ(form.edFileName->text(), QStringLiteral("scan.pdf"));
    EXPECT_EQ(form.lbFileExt->text(), QStringLiteral("PDF"));
    EXPECT_EQ(form.lbSignState->text(), QStringLiteral("ЭЦП"));
}

namespace {

// A document with a scan of its own: the editor reads none of it, the view copies it a piece at
// a time, and a chosen file is stored a piece at a time, where the editor's query read the scan
// whole, the view wrote its copy from those bytes and "&OK" bound the chosen file's.
TEST_F(DocumentDialogTest, AScanIsNotHeldByTheEditorNorItsViewAndOnceAtMostByItsStore) {
    // 8 MiB, which is 8388608 bytes.
    const qint64 scan = 8 * 1024 * 1024;
    const qint64 id = insert(*dm,
                             "Insert Into Documents (Doc_Type, Doc_Code, Doc_Name, File_Name, "
                             "File_Ext, File_Obj, File_Sign) Values (3, '0301', 'Схема', "
                             "'scan.pdf', 'PDF', randomblob(:n), X'3082')",
                             {scan});
    // The scan is read whole once, here, only so the viewed copy can be compared with it.
    const QByteArray stored =
        scalar(*dm, "Select File_Obj From Documents Where ID = :id", {id}).toByteArray();
    ASSERT_EQ(stored.size(), scan);
    TfmDocument form;
    {
        // The peak holds SQLite's highest memory use within this scope. Opening and viewing must
        // stay below a quarter of the scan, so neither reads the blob whole.
        const dbtest::SqlitePeak peak;
        open(form, id);
        EXPECT_LT(peak.peak(), scan / 4);
        EXPECT_EQ(form.AppliedState, TAppliedState::asApplied);
        ASSERT_TRUE(form.lbViewFile->isEnabled());
        dialogs::guarded(&form, [&] { form.lbViewFileClick(); });
        EXPECT_LT(peak.peak(), scan / 4);
    }
    ASSERT_EQ(fake.opened.size(), 1) << fake.texts().join('\n').toStdString();
    EXPECT_TRUE(testsupport::readAll(fake.opened[0]) == stored);

    // Each byte is computed from its index, so the final comparison checks every position of the
    // stored image.
    QByteArray chosen(scan, Qt::Uninitialized);
    for (qint64 i = 0; i < scan; ++i) {
        chosen[i] = char((i * 13 + i / 4093) & 0xFF);
    }
    testsupport::writeAll(dir.file("new.pdf"), chosen);
    fake.openNames = {dir.file("new.pdf")};
    form.bbLoadFileClick();
    {
        // Storing on OK must peak below half the scan, so the chosen file is not bound whole more
        // than once.
        const dbtest::SqlitePeak peak;
        form.bbOk->click();
        EXPECT_LT(peak.peak(), scan / 2);
    }
    EXPECT_EQ(form.result(), QDialog::Accepted) << fake.texts().join('\n').toStdString();
    auto row = dm->OpenSQL("Select File_Obj, File_Sign, File_Name From Documents Where ID = :id",
                           {}, {id});
    EXPECT_TRUE(row->field(0).asBytes() == chosen);
    EXPECT_TRUE(row->field(1).isNull());  // the replaced image's signature went with it
    EXPECT_EQ(row->field(2).value(), QStringLiteral("new.pdf"));
}

// An image that cannot be stored once its row was (another program's trigger changes the cell
// under it) stores nothing: the message says why, the editor keeps what was entered, and "&OK"
// stores it all once the cause is gone.
TEST_F(DocumentDialogTest, AnImageThatCannotBeStoredLeavesTheRowAsItWasAndTheEntriesKept) {
    const qint64 id = storedDocument();
    // After any update of File_Obj, this trigger overwrites the cell with X'00'. The editor sees
    // the image change under it and stores nothing.
    dm->ExecSQL(QStringLiteral("Create Trigger Other_Program After Update Of File_Obj On "
                               "Documents Begin Update Documents Set File_Obj = X'00' Where ID = "
                               "New.ID; End"),
                {}, {}, true);
    const QByteArray chosen("%PDF-1.7 the new image", 22);
    testsupport::writeAll(dir.file("new.pdf"), chosen);
    TfmDocument form;
    open(form, id);
    form.qDoc->fieldByName("Doc_Name").setValue(QStringLiteral("Договор субаренды"));
    fake.openNames = {dir.file("new.pdf")};
    form.bbLoadFileClick();
    form.bbOk->click();
    ASSERT_EQ(fake.messages.size(), 1);
    // The message names the database by the connection's file name.
    EXPECT_EQ(fake.messages[0].text,
              QStringLiteral("Другая программа изменила запись в базе данных \"%1\" во время "
                             "сохранения файла. Ничего не сохранено.")
                  .arg(dm->con->fileName()));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.qDoc->state(), db::State::Edit);
    EXPECT_EQ(form.qDoc->fieldByName("Doc_Name").value(), QStringLiteral("Договор субаренды"));
    // The expected hex is the image and signature storedDocument wrote, and the name is the
    // original one, so the whole row is unchanged.
    EXPECT_EQ(scalar(*dm,
                     "Select Doc_Name || ' ' || File_Name || ' ' || hex(File_Obj) || ' ' || "
                     "hex(File_Sign) From Documents Where ID = :id",
                     {id}),
              QVariant(QStringLiteral("Договор scan.pdf 2550444600696D616765 736967006E61747572"
                                      "65")));

    // Once the trigger is gone, a second OK on the same form stores both the kept name and the
    // chosen image.
    dm->ExecSQL(QStringLiteral("Drop Trigger Other_Program"), {}, {}, true);
    fake.messages.clear();
    form.bbOk->click();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join('\n').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(
        scalar(*dm, "Select Doc_Name || ' ' || File_Name From Documents Where ID = :id", {id}),
        QVariant(QStringLiteral("Договор субаренды new.pdf")));
    EXPECT_EQ(scalar(*dm, "Select File_Obj From Documents Where ID = :id", {id}).toByteArray(),
              chosen);
}

}  // namespace
