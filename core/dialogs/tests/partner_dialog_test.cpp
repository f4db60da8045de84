/*
 * Exercises the partner editor TfmPartner against the fixture's database. Each test inserts rows
 * through the fixture's helpers and opens the form on them, either directly (dm and ParID set,
 * then FormShow) or through EditPartner inside onModal. It then drives the form's buttons and
 * fields and checks the stored rows with SQL. row() reads a partner back in the order of kColumns,
 * so a whole row can be compared column by column before and after a save. Other tests check the
 * form's layout, its focus and scrolling at a large window scale, and take screenshots.
 */
#include "core/dialogs/partner_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/tests/dialogs_fixture.h"
#include "platform/db/query.h"
#include "platform/ui/testing/layout_check.h"

namespace {

using dialogs_test::onModal;

// Every column the partner editor shows, with a value of each.
const QStringList kColumns = {
    "PartnerType_ID",
    "Org_Name",
    "LastName",
    "FirstName",
    "Partmonic",
    "Inn",
    "Ogrn",
    "Snils",
    "BirthDate",
    "BirthPlace",
    "Citizenship",
    "Email",
    "Phone",
    "Document_ID",
    "Emp_LastName",
    "Emp_FirstName",
    "Emp_Partmonic",
    "Emp_Post",
    "Emp_Document_ID",
    "Emp_Phone",
    "Emp_Email",
    "Emp_Address",
};

class PartnerDialogTest : public dialogs_test::DialogsTest {
  protected:
    // Inserts a document of the given Doc_Type with number '1' and date 2020-01-02 and no series,
    // and returns its new ID.
    qint64 document(int group, const QString& name) {
        return insert(*dm,
                      "Insert Into Documents (Doc_Type, Doc_Name, Doc_Number, Doc_Date) Values "
                      "(:t, :n, '1', '2020-01-02')",
                      {group, name});
    }

    // Stores a partner of the given PartnerType_ID with a value in every kColumns column, so any
    // column a save clears or changes shows up. It also inserts two new Documents rows, linked as
    // Document_ID and Emp_Document_ID.
    qint64 fullPartner(int kind) {
        const qint64 passport = document(2, QStringLiteral("Паспорт"));
        const qint64 warrant = document(1, QStringLiteral("Доверенность"));
        return insert(
            *dm,
            "Insert Into Partners (PartnerType_ID, Org_Name, LastName, FirstName, Partmonic, Inn, "
            "Ogrn, Snils, BirthDate, BirthPlace, Citizenship, Email, Phone, Document_ID, "
            "Emp_LastName, Emp_FirstName, Emp_Partmonic, Emp_Post, Emp_Document_ID, Emp_Phone, "
            "Emp_Email, Emp_Address) Values (:k, 'ООО Лес', 'Иванов', 'Иван', 'Иванович', "
            "'7701234567', '1027700000000', '112-233-445 95', '1980-02-03', 'Москва', '643', "
            "'a@b.ru', '123', :doc, 'Петров', 'Пётр', 'Петрович', 'Директор', :warrant, '456', "
            "'c@d.ru', 'ул. Лесная, 1')",
            {kind, passport, warrant});
    }

    // Selects exactly kColumns in their order, so index i of the result always names kColumns[i];
    // the first test walks both lists together on that basis.
    QVariantList row(qint64 id) {
        auto q = dm->OpenSQL("Select " + kColumns.join(", ") + " From Partners Where ID = :id", {},
                             {id});
        QVariantList out;
        for (int i = 0; i < q->fieldCount(); ++i) {
            out << q->field(i).value();
        }
        return out;
    }

    // Sets the data module and partner ID on the form, then calls FormShow, the order the tests
    // use to open an existing partner without EditPartner.
    void open(TfmPartner& form, qint64 id) {
        form.dm = dm.get();
        form.ParID = id;
        form.FormShow();
    }
};

// For each change of kind, only the columns of panels the new kind hides end up null after OK, and
// every other column keeps fullPartner's value. For example, going from 1 to 0 clears the person's
// names and Snils and leaves pnOrg as the only visible panel, while 2 to 2 still clears Org_Name.
TEST_F(PartnerDialogTest, SwitchingTheKindClearsExactlyItsColumns) {
    struct Case {
        int from, to;
        QStringList cleared;
        const char* panel;
    };
    const Case cases[] = {
        {1, 0, {"LastName", "FirstName", "Partmonic", "Snils"}, "pnOrg"},
        {0, 1, {"Org_Name", "Ogrn"}, "pnPer"},
        {0, 2, {"Org_Name"}, "pnIp"},
        {2, 2, {"Org_Name"}, "pnIp"},
    };
    for (const Case& c : cases) {
        const qint64 id = fullPartner(c.from);
        const QVariantList before = row(id);
        TfmPartner form;
        open(form, id);
        // The queued answer is what the faked lookup returns, so bbPartnerTypeClick picks c.to
        // with no user; the recorded lookup must also have been opened on the current kind c.from.
        fake.lookupAnswers = {QVariant(c.to)};
        form.bbPartnerTypeClick();
        EXPECT_EQ(fake.lookups.back().caption, QStringLiteral("Правовая форма"));
        EXPECT_EQ(fake.lookups.back().code, QVariant(c.from));
        // The form is never shown here, so isVisibleTo(&form) is used to read each panel's own
        // hidden state relative to the form.
        for (QWidget* p : {form.pnOrg, form.pnPer, form.pnIp}) {
            EXPECT_EQ(p->isVisibleTo(&form), p->objectName() == QLatin1String(c.panel))
                << p->objectName().toStdString() << " " << c.to;
        }
        form.bbOkClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);
        const QVariantList after = row(id);
        for (int i = 0; i < kColumns.size(); ++i) {
            const QString& col = kColumns[i];
            if (col == QLatin1String("PartnerType_ID")) {
                EXPECT_EQ(after[i], c.to);
            } else if (c.cleared.contains(col)) {
                EXPECT_TRUE(after[i].isNull()) << col.toStdString() << " " << c.to;
            } else {
                EXPECT_EQ(after[i], before[i]) << col.toStdString() << " " << c.to;
            }
        }
    }
}

// A post of 40000 characters plus " директора" (40010 in all) is stored with ExecSQL, bypassing
// the form. The editor must show it whole, and one Backspace at its end must save the first 40009
// characters.
TEST_F(PartnerDialogTest, ALongPostAnotherProgramStoredIsEditedWhole) {
    const QString longPost = QString(40000, QLatin1Char('p')) + QStringLiteral(" директора");
    const qint64 id = fullPartner(0);
    dm->ExecSQL(QStringLiteral("Update Partners Set Emp_Post = :p Where ID = :id"), {},
                {longPost, id}, true);
    TfmPartner form;
    open(form, id);
    // Shown so the line edit can take focus and receive the key press.
    form.show();
    QLineEdit* post = form.cbEmpPost->lineEdit();
    // Compared inside ASSERT_TRUE so that a failure prints only the length rather than the whole
    // text.
    ASSERT_TRUE(post->text() == longPost) << post->text().size();
    post->setFocus();
    // Moves the cursor to the end without selecting, so the Backspace deletes one character
    // instead of a selection.
    post->end(false);
    QTest::keyClick(post, Qt::Key_Backspace);
    form.bbOkClick();
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_TRUE(
        scalar(*dm, "Select Emp_Post From Partners Where ID = " + QString::number(id)).toString() ==
        longPost.chopped(1))
        << scalar(*dm, "Select Length(Emp_Post) From Partners Where ID = " + QString::number(id))
               .toLongLong();
}

// With an empty id, EditPartner opens a new record, and the lambda runs on the modal form. No kind
// is shown yet, and the legal-entity panel is the only one visible.
TEST_F(PartnerDialogTest, ANewPartnerShowsTheLegalEntityAndSavesUnderANewId) {
    QVariant id;
    onModal<TfmPartner>([](TfmPartner& f) {
        EXPECT_TRUE(f.edPartnerType->text().isEmpty());
        EXPECT_TRUE(f.pnOrg->isVisible());
        EXPECT_FALSE(f.pnPer->isVisible());
        f.qPartner->fieldByName("Org_Name").setValue(QStringLiteral("АО Тайга"));
        f.qPartner->fieldByName("Inn").setValue(QStringLiteral("5401234567"));
        f.cbEmpPost->setCurrentIndex(1);
        // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so it is
        // emitted here by hand to run the form's handler; the saved Emp_Post is expected to be
        // item 1's text.
        f.cbEmpPost->activated(1);
        dialogs_test::screenshot(f, "partner_legal_entity");
        f.bbOk->click();
    });
    // OK makes EditPartner return true and write the new partner's ID into id.
    ASSERT_TRUE(EditPartner(nullptr, *dm, id));
    auto q = dm->OpenSQL("Select Org_Name, Inn, Emp_Post From Partners Where ID = :id", {}, {id});
    ASSERT_FALSE(q->isEmpty());
    EXPECT_EQ(q->field(0).value(), QStringLiteral("АО Тайга"));
    EXPECT_EQ(q->field(1).value(), QStringLiteral("5401234567"));
    EXPECT_EQ(q->field(2).value(), QStringLiteral("Генеральный директор"));
}

// A document created through bbPerDocument is saved on its own. After the partner is cancelled,
// Documents holds one more row, while Partners and the id passed in are unchanged.
TEST_F(PartnerDialogTest, ADocumentCreatedFromTheIdentityButtonStaysWhenThePartnerIsCancelled) {
    const qint64 documents = scalar(*dm, "Select Count(*) From Documents").toLongLong();
    const qint64 partners = scalar(*dm, "Select Count(*) From Partners").toLongLong();
    QVariant id = 0;
    qint64 created = 0;
    onModal<TfmPartner>([&](TfmPartner& f) {
        // The kind is written straight into the record, so ShowPartnerType is called to refresh
        // the kind's caption.
        f.qPartner->fieldByName("PartnerType_ID").setValue(1);
        f.ShowPartnerType();
        EXPECT_EQ(f.edPartnerType->text(), QStringLiteral("Физическое лицо"));
        // Set up before the click below, which opens the document dialog this lambda fills in and
        // accepts.
        onModal<TfmDocument>([](TfmDocument& d) {
            d.cbDocGroup->setCurrentIndex(1);
            d.lbDocCode->setText(QStringLiteral("21"));
            d.qDoc->fieldByName("Doc_Name").setValue(QStringLiteral("Паспорт"));
            d.qDoc->fieldByName("Doc_Series").setValue(QStringLiteral("4510"));
            d.qDoc->fieldByName("Doc_Number").setValue(QStringLiteral("123456"));
            d.qDoc->fieldByName("Doc_Date").setValue(QDate(2015, 6, 7));
            d.CheckDocumentInput();
            d.bbOk->click();
        });
        f.bbPerDocument->click();
        // The new document's ID lands in Document_ID. The person and entrepreneur combos then show
        // the same text, built from name, series, number and date.
        created = f.qPartner->fieldByName("Document_ID").asInteger();
        EXPECT_GT(created, 0);
        EXPECT_EQ(f.cbPerDocument->currentText(),
                  QStringLiteral("Паспорт 4510 №123456 от 2015-06-07"));
        EXPECT_EQ(f.cbIpDocument->currentText(), f.cbPerDocument->currentText());
        dialogs_test::screenshot(f, "partner_person");
        f.bbCancel->click();
    });
    // Cancel makes EditPartner return false and leaves id at the 0 it was given.
    EXPECT_FALSE(EditPartner(nullptr, *dm, id));
    EXPECT_EQ(id, QVariant(0));
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Documents").toLongLong(), documents + 1);
    EXPECT_EQ(scalar(*dm, "Select Count(*) From Partners").toLongLong(), partners);
}

// A person stored in the dictionary only in the older Per_ columns must appear in the person
// fields when opened. After being confirmed as a person (1), or switched to a legal entity (0)
// with a new name and INN, both PartnerListSql and CopyExchangeRow must carry the confirmed values
// in the current columns.
TEST_F(PartnerDialogTest, APartnerOfTheOlderLayoutShowsWhatItHoldsAndTravelsAsConfirmed) {
    // A natural person stored only in the older layout's columns of the dictionary.
    struct Case {
        int kind;              // confirmed as
        QVariantList project;  // kind, Org_Name, LastName, FirstName, Partmonic, Inn
        const char* listed;    // name and number in the dictionary's list
    };
    const Case cases[] = {
        {1,
         {1, QVariant(), "Петров", "Иван", "Ильич", "500100732259"},
         "Петров Иван Ильич|500100732259"},
        {0, {0, "ООО Лес", QVariant(), QVariant(), QVariant(), "7701234567"}, "ООО Лес|7701234567"},
    };
    // A second database, kept apart from dm, which is the target of CopyExchangeRow below.
    const std::unique_ptr<TdmFDac> dic = dictionary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case inserts its own legacy row, so the cases do not affect each other.
        const qint64 legacy =
            insert(*dic,
                   "Insert Into Partners (PartnerType_ID, Per_LastName, Per_FirstName, "
                   "Per_Partmonic, Per_Inn) Values (1, 'Петров', 'Иван', 'Ильич', '500100732259')");
        TfmPartner form;
        form.dm = dic.get();
        form.ParID = legacy;
        form.FormShow();
        const auto shown = [&](const char* name) {
            const auto* e = form.findChild<QLineEdit*>(QLatin1String(name));
            return e != nullptr ? e->text() : QStringLiteral("<none>");
        };
        EXPECT_EQ(shown("edPerLastName") + ' ' + shown("edPerFirstName") + ' ' +
                      shown("edPerPartmonic") + ' ' + shown("edPerInn"),
                  QStringLiteral("Петров Иван Ильич 500100732259"));
        if (c.kind == 0) {
            fake.lookupAnswers = {QVariant(0)};
            form.bbPartnerTypeClick();
            // After the switch to a legal entity, the organization's INN field shows the INN the
            // person row held, before the test replaces it.
            EXPECT_EQ(shown("edOrgInn"), QStringLiteral("500100732259"));  // what it holds
            form.qPartner->fieldByName("Org_Name").setValue(QStringLiteral("ООО Лес"));
            form.qPartner->fieldByName("Inn").setValue(QStringLiteral("7701234567"));
        }
        form.bbOkClick();
        ASSERT_EQ(form.result(), QDialog::Accepted);

        // PartnerListSql is wrapped as a subquery, so its PartnerName and PartnerInn can be joined
        // with '|' and compared to c.listed as one value.
        const QVariant listed = scalar(*dic,
                                       "Select PartnerName || '|' || PartnerInn From (" +
                                           PartnerListSql() + ") Where ID = :id",
                                       {legacy});
        EXPECT_EQ(listed, QVariant(QString::fromUtf8(c.listed)));
        // Returns the ID of the copy in dm. Comparing text and nullness separately tells an empty
        // string from a null, for example Org_Name null for the person but LastName null for the
        // legal entity.
        const QVariant copied = CopyExchangeRow(*dic, *dm, TExchangeTable::Partners, legacy);
        auto p = dm->OpenSQL(
            "Select PartnerType_ID, Org_Name, LastName, FirstName, Partmonic, Inn From Partners "
            "Where ID = :id",
            {}, {copied});
        ASSERT_FALSE(p->isEmpty());
        for (int i = 0; i < c.project.size(); ++i) {
            EXPECT_EQ(p->field(i).value().toString(), c.project[i].toString()) << i;
            EXPECT_EQ(p->field(i).isNull(), c.project[i].isNull()) << i;
        }
    }
}

// At a window scale that makes the editor far higher than the screen (as at 2 on a laptop): it
// opens no larger than the screen, its fields scroll and follow the focus, and OK and Cancel
// stay in sight, also when the keyboard goes round from them either way.
TEST_F(PartnerDialogTest, AScaledEditorFitsTheScreenAndItsFieldsScrollToTheFocus) {
    ui::testing::ProductFont font;
    const qint64 id = fullPartner(2);
    // The design is about 570 pixels high; the offscreen screen's size is Qt's choice.
    dm->Settings.WinScale =
        std::max(200, QGuiApplication::primaryScreen()->availableGeometry().height() * 100 / 400);
    QVariant p_id = id;
    onModal<TfmPartner>([](TfmPartner& f) {
        f.activateWindow();
        // The focus checks below need the form to be the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        const QRect area = f.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(f.frameGeometry()))
            << f.frameGeometry().width() << "x" << f.frameGeometry().height();
        // The content being taller than the viewport proves the fields scroll rather than being
        // squeezed.
        EXPECT_LT(f.sbPartner->viewport()->height(), f.sbPartner->widget()->height());
        for (QWidget* b : {static_cast<QWidget*>(f.bbOk), static_cast<QWidget*>(f.bbCancel)}) {
            // An empty string is the expected answer for each button.
            EXPECT_EQ(ui::testing::focusOutOfSight(b), QString());
        }
        // Starts from OK each time and goes round the tab order backward, then forward.
        for (const bool forward : {false, true}) {
            f.bbOk->setFocus();
            EXPECT_EQ(ui::testing::focusRoundFaults(forward), QStringList()) << forward;
        }
        dialogs_test::screenshot(f, "partner_scaled_small_screen");
        f.bbCancel->click();
    });
    // Cancel leaves EditPartner returning false.
    EXPECT_FALSE(EditPartner(nullptr, *dm, p_id));
}

TEST_F(PartnerDialogTest, ScreenshotOfAnEntrepreneur) {
    ui::testing::ProductFont font;
    const qint64 id = fullPartner(2);
    TfmPartner form;
    open(form, id);
    form.show();
    EXPECT_TRUE(form.pnIp->isVisible());
    // The double space sits where the series goes, since document() stores none.
    EXPECT_EQ(form.cbEmpDocument->currentText(), QStringLiteral("Доверенность  №1 от 2020-01-02"));
    EXPECT_EQ(dialogs_test::layoutFaults(form), QStringList());
    dialogs_test::screenshot(form, "partner_entrepreneur");
}

}  // namespace
