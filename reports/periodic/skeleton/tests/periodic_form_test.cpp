// The skeleton serves a dialog other than the forest use report from its description alone: a
// reproduction-like dialog with one row page whose first column is not the ID, a picker of its
// own, only the clipboard as add-rows source and a closing log line.

#include "reports/periodic/skeleton/periodic_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include "core/dac/dm_fdac.h"
#include "core/testing/project_fixture.h"
#include "core/testing/write_lock.h"
#include "platform/db/query.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/common/xml_writer.h"
#include "reports/periodic/skeleton/header_page.h"

namespace {

using periodic::pickerColumn;
using periodic::RowPicker;

class TfmReproductionLike : public periodic::TPeriodicReportForm {
  public:
    TfmReproductionLike() : TPeriodicReportForm(&TSettings::Reproduction) {
        spec.caption = QStringLiteral("Отчет о воспроизводстве лесов");
        spec.closingLog = QStringLiteral("Окно отчета о воспроизводстве лесов.");
        spec.headerTable = QStringLiteral("Frp_Header");
        spec.headerSelect = QStringLiteral("Select h.* From Frp_Header h");
        spec.docListSql = QStringLiteral(
            "Select ID, Doc_Name as Content From Documents Where Doc_Type in (1, 2)");
        periodic::RowPageSpec rows;
        rows.page = QStringLiteral("tsReproduction");
        rows.caption = QStringLiteral("Показатели воспроизводства лесов");
        rows.grid = QStringLiteral("grReproduction");
        rows.query = QStringLiteral("qFrp");
        rows.table = QStringLiteral("Frp_Reproductions");
        rows.select = QStringLiteral(
            "Select r.*, (Select d.RowNn From d_ReportRates d Where d.ID = ReportRate_ID) as "
            "RowNn, (Select d.Content From d_ReportRates d Where d.ID = ReportRate_ID) as "
            "ReportRate, (Select d.Content From d_Forestries d Where d.ID = Forestry_ID) as "
            "Forestry From Frp_Reproductions r");
        rows.orderBy = QStringLiteral("ReportRate_ID");
        rows.columns = {
            ui::ColumnSpec(QStringLiteral("RowNn"), QStringLiteral("Nn"), 35),
            pickerColumn(QStringLiteral("ReportRate"), QStringLiteral("Показатели"), 500),
            pickerColumn(QStringLiteral("Forestry"), QStringLiteral("Лесничество"), 150),
            {QStringLiteral("Quarter"), QStringLiteral("N лесного квартала"), 60},
            ui::ColumnSpec(QStringLiteral("Value"), QStringLiteral("Объем"), 80)};
        periodic::RowPageSpec att;
        att.page = QStringLiteral("tsAttachments");
        att.caption = QStringLiteral(" Файлы вложений ");
        att.grid = QStringLiteral("grAttachments");
        att.query = QStringLiteral("qAtt");
        att.table = QStringLiteral("Frp_Attachments");
        att.select = QStringLiteral("Select ID, Attachment_ID From Frp_Attachments");
        att.columns = {{QStringLiteral("ID"), QStringLiteral("Nn"), 35}};
        att.attachments = true;
        spec.rowPages = {rows, att};
        spec.pickers = {RowPicker::custom(QStringLiteral("ReportRate"),
                                          [this](db::Query& q) {
                                              ++customPicks;
                                              (void)q;
                                          }),
                        RowPicker::of(QStringLiteral("Forestry"), RowPicker::Kind::Forestry)};
        spec.addRows = {{4, QStringLiteral("из буфера обмена"), QString(), false}};
        spec.pasteLookups = {{QStringLiteral("Forestry"), true},
                             {QStringLiteral("ReportRate"), false}};
    }
    int customPicks = 0;

  protected:
    void BuildHeader(periodic::HeaderPage& page) override {
        page.text(QStringLiteral("edFrpNumber"), QStringLiteral("Номер документа"),
                  QStringLiteral("FrpNumber"));
    }
    std::unique_ptr<periodic::TXmlPeriodicWriter> CreateWriter() override { return nullptr; }
    void PrintReport() override {}
};

class PeriodicForm : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(project.ready());
        form.CreateModule(0, dir.path(), db());
        form.show();
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !(form.qAtt && form.qAtt->isOpen())) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        ASSERT_TRUE(form.qAtt->isOpen()) << fake.texts().join("\n").toStdString();
    }
    QString db() const { return project.dbFile(); }
    QVariant sql(const QString& text) const { return project.scalar(text); }
    // The project database and the log only: no dictionary, no schemas.
    static forestrytest::Layout layout() {
        forestrytest::Layout layout;
        layout.dictionary = forestrytest::Layout::Dictionary::None;
        layout.appLink.clear();
        return layout;
    }

    ui::testing::FakeServices fake;
    forestrytest::Project project{QString(), layout()};
    testsupport::TempDir& dir = project.dir;
    TfmReproductionLike form;
};

TEST_F(PeriodicForm, HeaderRowOnFirstUseAndTheClosingLine) {
    EXPECT_EQ(sql("Select Count(*) From Frp_Header").toInt(), 1);
    EXPECT_EQ(form.aAddRows->text(), "Добавить строки");
    EXPECT_EQ(form.pmAddRows->actions().size(), 1);
    EXPECT_NE(form.cbForestryFilter, nullptr);
    form.done(QDialog::Rejected);
    const QString log = project.log();
    EXPECT_FALSE(log.contains("Открытие окна"));
    EXPECT_TRUE(log.contains("Соединение с БД: " + db()));
    EXPECT_TRUE(log.contains("Окно отчета о воспроизводстве лесов."));
}

TEST_F(PeriodicForm, ALockedProjectLetsThePersonCloseWithoutTheEditsOrStay) {
    // Another program holds the project's write lock: the edit cannot be stored, yet the
    // dialog can be closed (Esc, "Закрыть" and the close box all end in done).
    forestrytest::WriteLock::dontWait(*form.dm->con);
    form.qHdr->edit();
    form.qHdr->fieldByName("FrpNumber").setValue("5");
    {
        forestrytest::WriteLock lock(db());
        fake.answers = {ui::Answer::No};
        form.done(QDialog::Rejected);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_TRUE(fake.messages[0].text.startsWith("Не удалось сохранить изменения:"));
        EXPECT_EQ(fake.messages[1].text, "Закрыть окно без сохранения этих изменений?");
        EXPECT_EQ(form.qHdr->state(), db::State::Edit);
        EXPECT_EQ(form.qHdr->fieldByName("FrpNumber").asString(), "5");
        EXPECT_EQ(form.pc->currentWidget(), form.tsHeader);

        fake.messages.clear();
        fake.answers = {ui::Answer::Yes};
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(fake.messages.size(), 2);
    }
    EXPECT_EQ(sql("Select Count(*) From Frp_Header").toInt(), 1);
    EXPECT_TRUE(sql("Select FrpNumber From Frp_Header").isNull());
    EXPECT_TRUE(project.log().contains("Окно отчета о воспроизводстве лесов."));
}

TEST_F(PeriodicForm, AHeaderEditRefusedForAnotherProgramsChangeIsLeftByF5OnTheHeaderPage) {
    // Another program stores the header while the person types into it: the store is refused
    // with the advice to refresh, and F5 on the header page shows the other program's value,
    // so the person can type theirs again and store it.
    db::Connection other;
    other.open(db());
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* number = form.findChild<QLineEdit*>("edFrpNumber");
    ASSERT_NE(number, nullptr);
    number->setFocus();
    QTest::keyClicks(number, "AAA");
    other.execute(QStringLiteral("Update Frp_Header Set FrpNumber = 'BBB'"));
    form.bbReport->click();
    ASSERT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
    EXPECT_EQ(sql("Select FrpNumber From Frp_Header").toString(), "BBB");
    EXPECT_EQ(form.qHdr->state(), db::State::Edit);

    number->setFocus();
    QTest::keyClick(number, Qt::Key_F5);
    EXPECT_EQ(form.qHdr->state(), db::State::Browse);
    EXPECT_EQ(number->text(), "BBB");
    number->selectAll();
    QTest::keyClicks(number, "AAA");
    form.bbReport->click();
    EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(sql("Select FrpNumber From Frp_Header").toString(), "AAA");
    // The toolbar's command does the same on the header page.
    other.execute(QStringLiteral("Update Frp_Header Set FrpNumber = 'CCC'"));
    form.aRefreshTable->trigger();
    EXPECT_EQ(number->text(), "CCC");
}

TEST_F(PeriodicForm, AHeaderAnotherProgramDeletedIsMadeAgainAndWhatIsTypedThenIsStored) {
    db::Connection other;
    other.open(db());
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* number = form.findChild<QLineEdit*>("edFrpNumber");
    number->setFocus();
    QTest::keyClicks(number, "12");
    other.execute(QStringLiteral("Delete From Frp_Header"));
    form.bbReport->click();
    ASSERT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
    // As the message says: F5, then the number again.
    number->setFocus();
    QTest::keyClick(number, Qt::Key_F5);
    EXPECT_EQ(form.qHdr->recordCount(), 1);
    EXPECT_EQ(number->text(), "");
    QTest::keyClicks(number, "77");
    EXPECT_EQ(number->text(), "77");
    form.done(QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(sql("Select Count(*) || ':' || Group_Concat(FrpNumber) From Frp_Header").toString(),
              "1:77");
}

// Another program deletes the header and holds the project: F5 on the header page cannot make
// the row again. The person is told why, the header takes no typing meanwhile, and once the
// project is free the row is made again and what is typed then is stored.
TEST_F(PeriodicForm, AHeaderGoneWhileTheProjectIsHeldIsMadeAgainOnceItIsFree) {
    forestrytest::WriteLock::dontWait(*form.dm->con);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* number = form.findChild<QLineEdit*>("edFrpNumber");
    ASSERT_NE(number, nullptr);
    ASSERT_EQ(forestrytest::storeFromAnotherWorkplace(db(), "Delete From Frp_Header"), "");
    forestrytest::WriteLock lock(db());
    number->setFocus();
    QTest::keyClick(number, Qt::Key_F5);
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.texts()[0].startsWith("База данных занята")) << fake.texts()[0].toStdString();
    EXPECT_TRUE(form.qHdr->isEmpty());
    EXPECT_TRUE(number->isReadOnly());
    QTest::keyClicks(number, "12");
    EXPECT_EQ(number->text(), "");

    lock.release();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && form.qHdr->isEmpty()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_FALSE(form.qHdr->isEmpty());
    number->setFocus();
    QTest::keyClicks(number, "77");
    form.done(QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(sql("Select Count(*) || ':' || Group_Concat(FrpNumber) From Frp_Header").toString(),
              "1:77");
}

TEST_F(PeriodicForm, ItsOwnPickerAndItsOwnPasteLookups) {
    form.pc->setCurrentWidget(form.findChild<QWidget*>("tsReproduction"));
    ui::DataGrid* grid = form.findChild<ui::DataGrid*>("grReproduction");
    fake.clipboard = "Заготовка улучшенных\tДмитровское\t12\t1,5\n";
    fake.answers = {ui::Answer::No};
    form.pmAddRowsClick(4);
    EXPECT_EQ(sql("Select ReportRate_ID || '|' || Forestry_ID || '|' || Quarter || '|' || Value "
                  "From Frp_Reproductions")
                  .toString(),
              "302|50:G_01531|12|1.5");
    ASSERT_EQ(form.rowPage("qFrp")->query->recordCount(), 1);
    // The first column is the line's number, not the ID: it is never cleared or pasted into.
    grid->setSelectedColumn(1);
    form.aEditRowExecute();
    EXPECT_EQ(form.customPicks, 1);
    grid->setSelectedColumn(0);
    form.aClearCellExecute();
    EXPECT_EQ(sql("Select ReportRate_ID From Frp_Reproductions").toInt(), 302);

    // The attachments page is no target of add rows.
    form.pc->setCurrentWidget(form.tsAttachments);
    form.pmAddRowsClick(4);
    EXPECT_EQ(sql("Select Count(*) From Frp_Reproductions").toInt(), 1);
    EXPECT_EQ(fake.messages.size(), 1);
}

// A project older than the dialog lacks a header column: its box is named in one warning once
// the load is over, and takes no typing that would be stored nowhere.
TEST(PeriodicFormOlderProject, AHeaderBoxWithoutItsColumnIsNamedAndReadOnly) {
    ui::testing::FakeServices fake;
    forestrytest::Layout layout;
    layout.dictionary = forestrytest::Layout::Dictionary::None;
    layout.appLink.clear();
    forestrytest::Project project(QStringLiteral("Alter Table Frp_Header Drop Column FrpNumber;"),
                                  layout);
    ASSERT_TRUE(project.ready());
    TfmReproductionLike form;
    form.CreateModule(0, project.path(), project.dbFile());
    form.show();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(form.qAtt && form.qAtt->isOpen())) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(form.qAtt->isOpen()) << fake.texts().join("\n").toStdString();
    QApplication::processEvents();
    ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Предупреждение");
    EXPECT_TRUE(fake.messages[0].text.contains("\"Номер документа\" (поле FrpNumber)"))
        << fake.messages[0].text.toStdString();
    auto* number = form.findChild<QLineEdit*>("edFrpNumber");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->isReadOnly());
    form.done(QDialog::Rejected);
}

// A newer program added a column the dialog does not know, "NOT NULL" with a default: the
// header row made on first use and every new row take the default, not a refused NULL.
TEST(PeriodicFormNewerProject, ColumnsTheDialogDoesNotKnowTakeTheirDefaults) {
    ui::testing::FakeServices fake;
    forestrytest::Layout layout;
    layout.dictionary = forestrytest::Layout::Dictionary::None;
    layout.appLink.clear();
    forestrytest::Project project(
        QStringLiteral("Alter Table Frp_Header Add Column Revision INTEGER NOT NULL DEFAULT 1;"
                       "Alter Table Frp_Reproductions Add Column Revision INTEGER NOT NULL "
                       "DEFAULT 2;"),
        layout);
    ASSERT_TRUE(project.ready());
    TfmReproductionLike form;
    form.CreateModule(0, project.path(), project.dbFile());
    form.show();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(form.qAtt && form.qAtt->isOpen())) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(form.qAtt->isOpen()) << fake.texts().join("\n").toStdString();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project.scalar("Select Count(*) || '|' || Revision From Frp_Header").toString(),
              "1|1");
    db::Query* rows = form.rowPage("qFrp")->query;
    rows->append();
    rows->fieldByName("Quarter").setValue(12);
    rows->post();
    EXPECT_EQ(project.scalar("Select Quarter || '|' || Revision From Frp_Reproductions").toString(),
              "12|2");
    EXPECT_EQ(rows->recordCount(), 1);
    form.done(QDialog::Rejected);
}

}  // namespace

namespace {

// Two workplaces open a new project at about the same time: the other one makes the header and
// stores its number just after this one read the header table empty. This dialog takes that row
// instead of making a second one that the print and the XML would never show, and what is typed
// here goes into it.
TEST(PeriodicFormTwoWorkplaces, AHeaderTheOtherMadeMeanwhileIsTakenAndTheEditGoesIntoIt) {
    ui::testing::FakeServices fake;
    forestrytest::Layout layout;
    layout.dictionary = forestrytest::Layout::Dictionary::None;
    layout.appLink.clear();
    forestrytest::Project project(QString(), layout);
    ASSERT_TRUE(project.ready());
    TfmReproductionLike form;
    form.CreateModule(0, project.path(), project.dbFile());
    bool theirs = false;
    form.qHdr->events.afterOpen = [&](db::Query& q) {
        if (!theirs && q.isEmpty()) {
            theirs = true;
            project.exec(QStringLiteral("Insert Into Frp_Header (FrpNumber) Values ('12')"));
        }
    };
    form.show();
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && !(form.qAtt && form.qAtt->isOpen())) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(form.qAtt->isOpen()) << fake.texts().join("\n").toStdString();
    ASSERT_TRUE(theirs);
    EXPECT_EQ(project.scalar("Select Count(*) From Frp_Header").toInt(), 1);
    auto* number = form.findChild<QLineEdit*>("edFrpNumber");
    EXPECT_EQ(number->text(), "12");
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    number->setFocus();
    number->selectAll();
    QTest::keyClicks(number, "34");
    form.done(QDialog::Rejected);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project.scalar("Select Count(*) || ':' || Group_Concat(FrpNumber) From Frp_Header")
                  .toString(),
              "1:34");
}

// Another workplace changes the rows' table while a row is edited. The rows' text reads the
// table in its columns as they are now ("Select r.*"), so a column it does not name may go
// without a word; a column a looked-up text names cannot be read again: F2 then says the row
// was stored and F5 why the table is not read again, naming the project file in Russian, and a
// later edit is stored.
TEST_F(PeriodicForm, ARowStoredIsToldAsStoredAfterAnotherWorkplaceChangesItsTable) {
    struct Case {
        const char* change;
        bool readsAgain;
    };
    const Case cases[] = {
        {"Alter Table Frp_Reproductions Drop Column TaxationUnit", true},
        {"Alter Table Frp_Reproductions Rename Column Forestry_ID To Other", false},
    };
    form.pc->setCurrentWidget(form.findChild<QWidget*>("tsReproduction"));
    ui::DataGrid* grid = form.findChild<ui::DataGrid*>("grReproduction");
    ASSERT_NE(grid, nullptr);
    db::Query* rows = form.rowPage("qFrp")->query;
    project.exec(
        "Insert Into Frp_Reproductions (ReportRate_ID, Quarter, Value) Values (302, '1', 2)");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F5);
    ASSERT_EQ(rows->recordCount(), 1);
    const QString file = "\"" + db() + "\"";
    const auto told = [&](const char* begins) {
        if (begins == nullptr) {
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            return;
        }
        ASSERT_EQ(fake.messages.size(), 1);
        const QString text = fake.messages[0].text;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(begins))) << text.toStdString();
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_FALSE(QString(text).remove(file).contains(QRegularExpression("[A-Za-z]")))
            << text.toStdString();
    };
    int value = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        db::Connection other;
        other.open(db());
        other.execute(QString::fromUtf8(c.change));
        const auto store = [&] {
            fake.messages.clear();
            rows->edit();
            rows->fieldByName("Value").setValue(++value);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_F2);
            EXPECT_EQ(rows->state(), db::State::Browse);
            EXPECT_EQ(sql("Select Value From Frp_Reproductions").toInt(), value);
        };
        store();
        told(c.readsAgain ? nullptr : "Запись сохранена в базе данных");
        fake.messages.clear();
        QTest::keyClick(grid, Qt::Key_F5);
        told(c.readsAgain ? nullptr : "Таблицу не удалось прочитать заново");
        EXPECT_EQ(rows->recordCount(), 1);
        EXPECT_EQ(rows->findField("TaxationUnit"), nullptr);
        store();
        told(c.readsAgain ? nullptr : "Запись сохранена в базе данных");
    }
}

}  // namespace
