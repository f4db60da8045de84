// The forest reproduction report dialog, opened through the report dialog frame on a project
// made from the template, driven offscreen with scripted message boxes, save dialogs, clipboard
// and lookup picker.

#include "reports/periodic/reproduction/reproduction_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/spr_select.h"
#include "core/testing/grid_input.h"
#include "core/testing/other_workplace.h"
#include "core/testing/paste_catalogue.h"
#include "core/testing/report_dialog.h"
#include "core/testing/scan_replaced.h"
#include "platform/db/query.h"
#include "platform/testsupport/printers.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "reports/periodic/common/tests/period_cases.h"
#include "reports/periodic/reproduction/tests/fixture.h"
#include "reports/periodic/reproduction/tests/rows.h"

namespace {

using forestrytest::selectColumn;
using forestrytest::type;
using reprotest::Project;
using ui::Answer;

class ReproductionDialog : public ::testing::Test {
  protected:
    void SetUp() override { project = std::make_unique<Project>(reprotest::kRows); }

    // Opens the dialog through the frame, lets it load, runs drive and closes it when drive
    // left it open.
    void open(const std::function<void(TfmReproduction&)>& drive) {
        forestrytest::openReportDialog<TfmReproduction>(
            project->path(), QStringLiteral("ReproductionDialog"), drive);
    }

    static void page(TfmReproduction& form, const char* name) {
        form.pc->setCurrentWidget(form.findChild<QWidget*>(name));
        QApplication::processEvents();
    }
    static ui::DataGrid* rows(TfmReproduction& form) {
        return form.findChild<ui::DataGrid*>("grReproduction");
    }

    static ui::DataGrid* attachments(TfmReproduction& form) {
        return form.findChild<ui::DataGrid*>("grAttachments");
    }
    // The files of the package's "files" folder, by name.
    static QStringList filesOf(const QString& target) {
        QStringList names = QDir(target + "/files").entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    QVariant sql(const QString& text) const { return project->scalar(text); }
    int count(const QString& table) const {
        return sql(QStringLiteral("Select Count(*) From ") + table).toInt();
    }

    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

// --- Opening and closing ----------------------------------------------------------------------

TEST_F(ReproductionDialog, OpeningCreatesTheOneHeaderRowOnceAndClosingLogsIt) {
    project = std::make_unique<Project>();
    open([&](TfmReproduction& form) {
        EXPECT_EQ(form.windowTitle(), "Отчет о воспроизводстве лесов");
        EXPECT_EQ(form.pc->currentWidget(), form.tsHeader);
        QStringList pages;
        for (int i = 0; i < form.pc->count(); ++i) {
            pages << form.pc->widget(i)->objectName() + "=" + form.pc->tabText(i);
        }
        EXPECT_EQ(pages, QStringList({"tsHeader=Общие сведения",
                                      "tsReproduction=Показатели воспроизводства лесов",
                                      "tsAttachments= Файлы вложений ", "tsDocs= Документы ",
                                      "tsPartners= Лесопользователи "}));
        EXPECT_EQ(form.bbXml->text(), "Отчет о вост. лесов (Xml-файл)");
        EXPECT_EQ(form.bbReport->text(), "Отчет о вост. лесов (отчет)");
        EXPECT_EQ(rows(form)->columnWidth(1), 500);
        EXPECT_EQ(rows(form)->columnWidth(7), 250);
        EXPECT_EQ(form.qHdr->recordCount(), 1);
        EXPECT_TRUE(form.qAtt->isOpen());
        EXPECT_FALSE(form.qRepFrp->isOpen());
        EXPECT_TRUE(form.cbForestryFilter->isChecked());
        ASSERT_NE(form.findChild<QMenu*>("pmAddRows"), nullptr);
        EXPECT_EQ(form.pmAddRows->actions().size(), 1);
        EXPECT_EQ(form.pmAddRows->actions()[0]->text(), "из буфера обмена");
    });
    EXPECT_EQ(count("Frp_Header"), 1);
    EXPECT_EQ(sql("Select Count(*) From Frp_Header Where FrpNumber is NULL and FrpDate is NULL "
                  "and MunicipalDistrict_ID is NULL and Contract_RegDate is NULL")
                  .toInt(),
              1);
    open(nullptr);
    EXPECT_EQ(count("Frp_Header"), 1);
    const QString log = project->log();
    EXPECT_EQ(log.count("Окно отчета о воспроизводстве лесов."), 2);
    EXPECT_EQ(log.count("Соединение с БД: " + project->dbFile()), 2);
    EXPECT_FALSE(log.contains("Открытие окна"));
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(ReproductionDialog, ClosingStoresTheRectangleAndThePendingHeaderEdit) {
    project->writeSettings(QStringLiteral("fmReproduction"), 1000, 800);
    open([&](TfmReproduction& form) {
        EXPECT_EQ(form.findChild<QLineEdit*>("edSubject")->text(), "Московская область");
        EXPECT_EQ(form.findChild<QLineEdit*>("edMunicipalDistrict")->text(),
                  "Дмитровский городской округ");
        EXPECT_EQ(form.cbContract->currentText(),
                  "Договор аренды лесного участка АБ №15-2023 от 2023-05-17");
        auto* number = form.findChild<QLineEdit*>("edFrpNumber");
        number->setFocus();
        number->selectAll();
        type(number, "17");
        form.resize(1100, 700);
        form.done(QDialog::Rejected);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(sql("Select FrpNumber From Frp_Header").toString(), "17");
    const QSize stored = project->storedWindowSize(QStringLiteral("fmReproduction"));
    EXPECT_EQ(stored.width(), 1100);
    EXPECT_EQ(stored.height(), 700);
}

// --- Pickers ----------------------------------------------------------------------------------

TEST_F(ReproductionDialog, HeaderPickersOfSubjectAndMunicipalDistrict) {
    open([&](TfmReproduction& form) {
        fake.lookupAnswers = {QVariant("2")};
        form.headerAction("aMunicipalSelect")->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        const ui::LookupRequest& m = fake.lookups[0];
        EXPECT_EQ(m.caption, "Муниципал. район");
        EXPECT_EQ(m.sql, "Select ID, Content From d_MunicipalDistricts");
        // The header's subject's districts only: the document takes no other.
        EXPECT_EQ(m.baseFilter, "Subject_ID = :Subject_ID");
        EXPECT_EQ(m.baseFilterValues, QVariantList({"50"}));
        EXPECT_EQ(m.code.toString(), "1");
        EXPECT_EQ(m.sortField, "ID");
        EXPECT_EQ(m.columnWidths, QList<int>({800}));
        EXPECT_EQ(sql("Select MunicipalDistrict_ID From Frp_Header").toString(), "2");
        EXPECT_EQ(form.findChild<QLineEdit*>("edMunicipalDistrict")->text(),
                  "Волоколамский городской округ");
        EXPECT_EQ(form.headerAction("aMunicipalSelect")->text(), "Выбрать муниципальный район");

        // A new subject clears the header's forestry only.
        fake.lookupAnswers = {QVariant("29")};
        form.headerAction("aSubjectSelect")->trigger();
        EXPECT_EQ(sql("Select Subject_ID From Frp_Header").toString(), "29");
        EXPECT_TRUE(sql("Select Forestry_ID From Frp_Header").isNull());
        EXPECT_EQ(sql("Select MunicipalDistrict_ID From Frp_Header").toString(), "2");
        EXPECT_EQ(sql("Select ExAuthority_ID From Frp_Header").toString(), "0050");

        // The real list shows the districts of the subject now in the header.
        QStringList listed;
        fake.lookupHandler = [&](ui::LookupRequest& r) {
            TfmSprSelect list;
            list.Prepare(r);
            for (int row = 0; row < list.q->recordCount(); ++row) {
                listed << list.q->text(row, 1);
            }
            return false;
        };
        form.headerAction("aMunicipalSelect")->trigger();
        EXPECT_EQ(listed, QStringList({"Котласский муниципальный округ"}));
    });
}

TEST_F(ReproductionDialog, ReportLinePickerCopiesTheUnitAndANoteOnlyIntoAnEmptyNote) {
    project->exec(
        "Delete From Frp_Reproductions;"
        "Insert Into d_ReportRates (ID, Content, RateType_ID, RowNn, RowLine, Nn, UnitType_ID, "
        "Note) Values (399, 'Прочие мероприятия', 3, 99, '999', 99, NULL, 'по плану');"
        "Update d_ReportRates Set Note = 'в переводе на однолетние' Where ID = 300");
    open([&](TfmReproduction& form) {
        page(form, "tsReproduction");
        ui::DataGrid* g = rows(form);
        const auto pick = [&](const QVariant& line) {
            selectColumn(g, 1);
            fake.lookupAnswers = {line};
            form.aEditRow->trigger();
        };
        // On an empty grid the choice appends a row; the line's unit and note come with it.
        pick(300);
        ASSERT_EQ(fake.lookups.size(), 1);
        const ui::LookupRequest& r = fake.lookups[0];
        EXPECT_EQ(r.caption, "Мероприятие");
        EXPECT_EQ(r.sql,
                  "Select ID, RowNn, RowLine, Content, (Select d.ShortName From d_UnitTypes d "
                  "Where d.ID = UnitType_ID) as UnitType, Note From d_ReportRates");
        EXPECT_EQ(r.baseFilter, "RateType_ID=3");
        EXPECT_EQ(r.sortField, "Nn, ID");
        EXPECT_EQ(r.columnWidths, QList<int>({60, 30, 450, 50, 20}));
        EXPECT_EQ(r.rowLines, 2);
        EXPECT_EQ(count("Frp_Reproductions"), 1);
        EXPECT_EQ(sql("Select ReportRate_ID || '|' || UnitType_ID || '|' || Note From "
                      "Frp_Reproductions")
                      .toString(),
                  "300|166|в переводе на однолетние");
        EXPECT_EQ(g->cellText(0, 0), "1");
        EXPECT_EQ(g->cellText(0, 9), "кг");

        // Another line: its unit replaces the row's, its note does not replace the row's own.
        pick(303);
        EXPECT_EQ(sql("Select ReportRate_ID || '|' || UnitType_ID || '|' || Note From "
                      "Frp_Reproductions")
                      .toString(),
                  "303|059|в переводе на однолетние");
        // A line without unit clears the row's; an empty note takes the line's.
        project->exec("Update Frp_Reproductions Set Note = ''");
        form.aRefreshTable->trigger();
        pick(399);
        EXPECT_TRUE(sql("Select UnitType_ID From Frp_Reproductions").isNull());
        EXPECT_EQ(sql("Select Note From Frp_Reproductions").toString(), "по плану");
        // The same line again changes nothing; a cancelled picker neither.
        project->exec("Update Frp_Reproductions Set Note = 'своё'");
        form.aRefreshTable->trigger();
        pick(399);
        fake.lookupAnswers = {std::nullopt};
        form.aEditRow->trigger();
        EXPECT_EQ(sql("Select Note From Frp_Reproductions").toString(), "своё");
        EXPECT_EQ(count("Frp_Reproductions"), 1);
    });
}

TEST_F(ReproductionDialog, RowPickersOfPlaceSpeciesAndUnit) {
    open([&](TfmReproduction& form) {
        page(form, "tsReproduction");
        ui::DataGrid* g = rows(form);
        ASSERT_EQ(form.qFrp->recordCount(), 3);
        form.qFrp->locate("ID", 3);
        const auto pick = [&](int column, const QVariant& answer) {
            g->setSelectedColumn(column);
            fake.lookupAnswers = {answer};
            form.aEditRow->trigger();
            return fake.lookups.last();
        };
        // "По умолчанию": only the header's forestry; another forestry clears place below it.
        ui::LookupRequest r = pick(2, "50:G_01531");
        EXPECT_EQ(r.baseFilter, "Subject_ID = :Subject_ID and ID = :ID");
        EXPECT_EQ(r.baseFilterValues, QVariantList({"50", "50:G_01531"}));
        EXPECT_EQ(sql("Select Forestry_ID || '|' || ifnull(SubForestry_ID, '-') || '|' || "
                      "ifnull(Tract_ID, '-') From Frp_Reproductions Where ID = 3")
                      .toString(),
                  "50:G_01531|-|-");
        r = pick(7, "100200");
        EXPECT_EQ(r.caption, "Породы древесины");
        EXPECT_EQ(r.sql, "Select ID, Content From d_Trees");
        EXPECT_EQ(r.columnWidths, QList<int>({300}));
        r = pick(9, "113");
        EXPECT_EQ(r.caption, "Единицы измерения");
        EXPECT_EQ(r.columnWidths, QList<int>({200}));
        EXPECT_EQ(sql("Select Tree_ID || '|' || UnitType_ID From Frp_Reproductions Where ID = 3")
                      .toString(),
                  "100200|113");
        EXPECT_EQ(g->cellText(form.qFrp->currentRow(), 9), "м3");

        // Enter on a column without a button edits the cell; the first column is never cleared.
        g->setSelectedColumn(8);
        form.aEditRow->trigger();
        EXPECT_NE(g->cellEditor(), nullptr);
        g->commitEditor();
        g->setSelectedColumn(0);
        form.aClearCell->trigger();
        EXPECT_EQ(count("Frp_Reproductions Where ID = 3 and ReportRate_ID = 303"), 1);
    });
}

// --- Paste ------------------------------------------------------------------------------------

TEST_F(ReproductionDialog, PastingRowsFromTheClipboard) {
    // Report line by the beginning of its text (a line of this report only), forestry by its
    // name, a decimal comma in the volume, a cell beyond the last column.
    const QString line1 = QStringList({"Лесовосстановление", "Дмитровское", "Деденевское", "", "12",
                                       "4", "СОС", "1,5", "Гектар", "пересчёт 1,5", "лишняя"})
                              .join('\t');
    // Names in another letter case; a short line.
    const QString line2 = "создание лесосеменных\tдмитровское\t\t\t7";
    // A note in quotes holding a line break, TABs and quotes, as a spreadsheet copies it.
    const QString line3 = "Лесовосстановление\t\t\t\t8\t\t\t\t\t\"с \"\"переносом\"\"\n\tи TAB\"";
    fake.clipboard = line1 + "\r\n\r\n" + line2 + "\r\n" + line3;
    open([&](TfmReproduction& form) {
        // Not on the header page.
        form.pmAddRowsClick(4);
        EXPECT_TRUE(fake.messages.isEmpty());
        page(form, "tsReproduction");
        fake.answers = {Answer::Cancel};
        form.pmAddRowsClick(4);
        EXPECT_EQ(count("Frp_Reproductions"), 3);
        fake.answers = {Answer::Yes};
        form.findChild<QAction*>("miAddRows4")->trigger();
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[1].text, "Удалить внесенные ранее строки?");
        EXPECT_EQ(form.qFrp->recordCount(), 3);
    });
    ASSERT_EQ(count("Frp_Reproductions"), 3);
    const QString all = QStringLiteral(
        "ReportRate_ID || '|' || Forestry_ID || '|' || SubForestry_ID || '|' || Tract_ID || '|' "
        "|| Quarter || '|' || TaxationUnit || '|' || Tree_ID || '|' || Value || '|' || "
        "UnitType_ID || '|' || Note");
    EXPECT_EQ(sql("Select " + all + " From Frp_Reproductions Where Quarter = '12'").toString(),
              "329|50:G_01531|50:G_U3098||12|4|100100|1.5|059|пересчёт 1,5");
    EXPECT_EQ(sql("Select typeof(Value) From Frp_Reproductions Where Quarter = '12'").toString(),
              "real");
    // The columns after the short line's last cell stay NULL.
    EXPECT_EQ(sql("Select ReportRate_ID || '|' || Forestry_ID || '|' || Quarter || '|' || "
                  "ifnull(Value, 'NULL') From Frp_Reproductions Where Quarter = '7'")
                  .toString(),
              "303|50:G_01531|7|NULL");
    EXPECT_EQ(sql("Select Note From Frp_Reproductions Where Quarter = '8'").toString(),
              "с \"переносом\"\n\tи TAB");
    // The grid, the print and the XML agree: every stored line is one of the report's.
    EXPECT_EQ(count("Frp_Reproductions r Join d_ReportRates d On d.ID = r.ReportRate_ID Where "
                    "d.RateType_ID <> 3"),
              0);
}

// The forestry of the header's subject, the species as people write it; a name found nowhere
// (another report's line, a wildcard), or only as the beginning of several, refuses the paste
// with its line and column.
TEST_F(ReproductionDialog, PastedNamesAreFoundAsWrittenAmongTheHeaderSubjectsOrRefused) {
    project->exec(forestrytest::kPasteCatalogue);
    project->exec(QStringLiteral("Update Frp_Header Set Subject_ID = '%1', Forestry_ID = NULL")
                      .arg(forestrytest::kPasteSubject));
    const QString first = "Лесовосстановление\tОктябрьское\tендырское\tЕНДЫРСКИЙ\t1\t\tСосна";
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    const struct {
        QString second;
        QString stored;  // the rows' keys, or the message
    } cases[] = {
        {"лесовосстановление\tоктябрьское\t\t\t2\t\tель",
         QStringLiteral("329|%1|%2|%3|%4#329|%1|||%5")
             .arg(forestrytest::kPasteForestry, forestrytest::kPasteSubForestry,
                  forestrytest::kPasteTract, forestrytest::kPastePine, forestrytest::kPasteSpruce)},
        {"Строительство лесных дорог", refused + "Строка 2, столбец \"Показатели\": 'Строительство "
                                                 "лесных дорог' нет в справочнике."},
        {"Создание", refused + "Строка 2, столбец \"Показатели\": в справочнике несколько "
                               "записей, начинающихся с 'Создание'."},
        {"\tДмитровское", refused + "Строка 2, столбец \"Лесничество\": лесничества "
                                    "'Дмитровское' нет в субъекте РФ 'Ханты-Мансийский "
                                    "автономный округ - Югра'."},
        {"\t\t\t_", refused + "Строка 2, столбец \"Наименование урочища\": урочища '_' нет в "
                              "субъекте РФ 'Ханты-Мансийский автономный округ - Югра'."},
        {"\t\t\t\t\t\t%",
         refused + "Строка 2, столбец \"Порода древесины\": '%' нет в справочнике."},
        {"\t\t\t\t\t\tсос", refused + "Строка 2, столбец \"Порода древесины\": в справочнике "
                                      "несколько записей, начинающихся с 'сос'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second.toStdString());
        const int before = count("Frp_Reproductions");
        fake.messages.clear();
        fake.clipboard = first + "\r\n" + c.second + "\t\r\n";  // a line of cells
        open([&](TfmReproduction& form) {
            page(form, "tsReproduction");
            fake.answers = {Answer::No};
            form.findChild<QAction*>("miAddRows4")->trigger();
        });
        if (c.stored.startsWith(refused)) {
            EXPECT_EQ(fake.texts().last(), c.stored);
            EXPECT_EQ(count("Frp_Reproductions"), before);
        } else {
            EXPECT_EQ(sql("Select group_concat(ReportRate_ID || '|' || Forestry_ID || '|' || "
                          "SubForestry_ID || '|' || Tract_ID || '|' || Tree_ID, '#') From (Select "
                          "* From Frp_Reproductions Where ID > (Select Max(ID) - 2 From "
                          "Frp_Reproductions) Order By ID)")
                          .toString(),
                      c.stored);
        }
    }
}

TEST_F(ReproductionDialog, APastedUnitIsFoundByItsShortNameOrThePasteIsRefused) {
    // Report line, forestry, sub-forestry, tract, quarter, unit, species, value, unit of measure.
    const auto line = [](const QString& quarter, const QString& unit) {
        return QStringList({"Лесовосстановление", "", "", "", quarter, "", "", "1", unit})
            .join('\t');
    };
    const int before = count("Frp_Reproductions");
    // Copied from the grid, the unit is its short name.
    fake.clipboard = line("31", "га") + "\r\n" + line("32", "тыс. шт");
    open([&](TfmReproduction& form) {
        page(form, "tsReproduction");
        fake.answers = {Answer::No};
        form.findChild<QAction*>("miAddRows4")->trigger();
        ASSERT_TRUE(form.qFrp->locate("Quarter", "31"));
        EXPECT_EQ(form.qFrp->fieldByName("UnitType").asString(), "га");
    });
    EXPECT_EQ(sql("Select group_concat(UnitType_ID, '|') From (Select UnitType_ID From "
                  "Frp_Reproductions Where Quarter In ('31', '32') Order By Quarter)")
                  .toString(),
              "059|798");
    // A unit no dictionary row is named by refuses the paste: no line of it is stored.
    fake.clipboard = line("33", "га") + "\r\n" + line("34", "Гектары");
    open([&](TfmReproduction& form) {
        page(form, "tsReproduction");
        fake.answers = {Answer::Yes};
        form.findChild<QAction*>("miAddRows4")->trigger();
    });
    EXPECT_EQ(fake.texts().last(),
              "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 2, столбец \"Ед. изм.\": "
              "'Гектары' нет в справочнике.");
    EXPECT_EQ(count("Frp_Reproductions"), before + 2);
    EXPECT_EQ(count("Frp_Reproductions Where Quarter In ('33', '34')"), 0);
}

// --- Print and XML ----------------------------------------------------------------------------

// A period within a year or over New Year is filed as stored, in every zone, and one that
// ends before it begins is named.
TEST_F(ReproductionDialog, APeriodIsFiledAsStoredInEveryTimeZone) {
    int run = 0;
    periodictest::expectPeriodFiledAsStored(
        "Frp_Header", [&](const QString& sql) { project->exec(sql); },
        [&] {
            const QString target = project->path() + QStringLiteral("out%1").arg(++run);
            fake.saveNames = {target};
            fake.messages.clear();
            open([&](TfmReproduction& form) { form.bbXml->click(); });
            return std::pair(fake.texts(),
                             testsupport::readAll(target + "/forestReproduction.xml"));
        });
}

TEST_F(ReproductionDialog, XmlButtonWritesAndValidatesTheDocument) {
    const QString target = project->path() + "Отчет 2024";
    fake.saveNames = {target};
    open([&](TfmReproduction& form) {
        // A value still being typed goes into the document.
        form.qHdr->edit();
        form.qHdr->fieldByName("Contract_RegNumber").setValue("R-2");
        form.bbXml->click();
        EXPECT_FALSE(form.qRepFrp->isOpen());
        EXPECT_FALSE(form.qFrp->controlsDisabled());
    });
    ASSERT_EQ(fake.savePrompts.size(), 1);
    EXPECT_TRUE(fake.savePrompts[0].startsWith("forestReproduction_"));
    ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Информация");
    EXPECT_EQ(fake.messages[0].text, "Создание xml-файла успешно завершено.");
    const QByteArray written = testsupport::readAll(target + "/forestReproduction.xml");
    EXPECT_TRUE(written.contains("R-2"));
    EXPECT_EQ(testsupport::readAll(target + "/files/plan.pdf"), "%PDF");
}

TEST_F(ReproductionDialog, ADocumentTheSchemaRefusesShowsTheReasonThenTheOutcome) {
    // A forest user of no known kind: the writer leaves the partner empty without a word, the
    // schema wants a person and a phone.
    project->exec("Update Partners Set PartnerType_ID = 3");
    fake.saveNames = {project->path() + "out"};
    open([&](TfmReproduction& form) { form.bbXml->click(); });
    ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_TRUE(fake.messages[0].text.startsWith("Ошибка XML-файла:\r\n" + project->path() +
                                                 "out/forestReproduction.xml\r\n\r\n"));
    EXPECT_EQ(fake.messages[1].text, "Создание xml-файла выполнено с ошибками.");
}

TEST_F(ReproductionDialog, WriterErrorsSkipTheValidation) {
    project->exec("Update Frp_Header Set FrpDate = NULL");
    fake.saveNames = {project->path() + "out"};
    open([&](TfmReproduction& form) { form.bbXml->click(); });
    EXPECT_EQ(fake.texts(), QStringList({"Не заполнено поле \"Дата составления документа\".",
                                         "Создание xml-файла выполнено с ошибками."}));
    EXPECT_TRUE(QFile::exists(project->path() + "out/forestReproduction.xml"));
}

TEST_F(ReproductionDialog, PrintPostsTheEditsShowsThePreviewAndClosesItsQueries) {
    open([&](TfmReproduction& form) {
        page(form, "tsReproduction");
        form.qFrp->edit();
        form.qFrp->fieldByName("Note").setValue("к печати");
        bool previewShown = false;
        QTimer::singleShot(200, [&] {
            if (QWidget* preview = QApplication::activeModalWidget()) {
                previewShown = preview != &form;
                preview->close();
            }
        });
        form.bbReport->click();
        EXPECT_TRUE(previewShown);
        EXPECT_EQ(form.qFrp->state(), db::State::Browse);
        EXPECT_FALSE(form.qRepFrp->isOpen());
        EXPECT_FALSE(form.qFrp->controlsDisabled());
        EXPECT_FALSE(form.qHdr->controlsDisabled());
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(count("Frp_Reproductions Where Note = 'к печати'"), 1);
}

// --- A document in the package ---------------------------------------------------------------

// The document editor of the documents page: a scan, its signature, then another scan in its
// place. The package files the second scan without the first one's signature.
TEST_F(ReproductionDialog, AScanReplacedInTheEditorIsFiledWithoutTheFirstScansSignature) {
    const QString in = project->path();
    const QString target = project->path() + "out";
    fake.saveNames = {target};
    open([&](TfmReproduction& form) {
        page(form, "tsDocs");
        forestrytest::replaceTheScanInTheNextEditor(in, fake);
        form.aAddRow->trigger();
        const QVariant id = sql("Select ID From Documents Where File_Name = 'two.pdf'");
        ASSERT_FALSE(id.isNull());
        page(form, "tsAttachments");
        form.aAddRow->trigger();
        selectColumn(attachments(form), 1);
        fake.lookupAnswers = {id};
        form.aEditRow->trigger();
        form.bbXml->click();
    });
    EXPECT_EQ(fake.texts(), QStringList({"Создание xml-файла успешно завершено."}));
    EXPECT_EQ(filesOf(target), QStringList({"plan.pdf", "plan.pdf.sig", "two.pdf"}));
    EXPECT_EQ(testsupport::readAll(target + "/files/two.pdf"), "%PDF two");
    const QString doc = QString::fromUtf8(testsupport::readAll(target + "/forestReproduction.xml"));
    const qsizetype two = doc.indexOf("<ct:name>two.pdf</ct:name>");
    ASSERT_GE(two, 0);
    EXPECT_FALSE(doc.mid(two, doc.indexOf("</file>", two) - two).contains("signature"));
}

// The picker of "Файлы вложений" takes a document once: a second row of it is refused, and so
// is a row of its copy the dictionary exchange brought in; a document that only shares the
// file name is another document and is taken.
TEST_F(ReproductionDialog, ThePickerRefusesADocumentOrItsCopyInASecondRow) {
    project->exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Number, Doc_Name, File_Name, File_Ext, "
        "File_Obj, File_Sign) Values (40, 3, 'С-1', 'Схема', 'plan.pdf', 'pdf', X'25504446', "
        "X'0102'), (41, 3, 'С-2', 'Другая схема', 'plan.pdf', 'pdf', X'414243', NULL)",
        project->dictionaryFile());
    open([&](TfmReproduction& form) {
        page(form, "tsDocs");
        for (int dictionaryId : {40, 41}) {
            fake.lookupAnswers = {QVariant(dictionaryId)};
            form.aFromDictionary->trigger();
        }
        const QVariant copy =
            sql("Select ID From Documents Where File_Sign Is Not Null And ID <> 3");
        const QVariant other = sql("Select ID From Documents Where Doc_Name = 'Другая схема'");
        ASSERT_FALSE(copy.isNull());
        page(form, "tsAttachments");
        ui::DataGrid* g = attachments(form);
        for (const QVariant& answer : {QVariant(3), copy, other}) {
            form.aAddRow->trigger();
            selectColumn(g, 1);
            fake.lookupAnswers = {answer};
            form.aEditRow->trigger();
            if (g->dataset()->isEditing()) {
                g->dataset()->cancel();
            }
        }
    });
    EXPECT_EQ(fake.texts(),
              QStringList({"Документ \"plan.pdf\" уже выбран в строке 1 вложений. Один документ "
                           "прикладывается один раз.",
                           "Документ \"plan.pdf\" — копия документа, уже выбранного в строке 1 "
                           "вложений. Один документ прикладывается один раз."}));
    EXPECT_EQ(sql("Select group_concat(Attachment_ID) From (Select Attachment_ID From "
                  "Frp_Attachments Order By ID)")
                  .toString(),
              "3," + sql("Select ID From Documents Where Doc_Name = 'Другая схема'").toString());
}

// Rows that name one document twice all the same (a slip, a list merged by a copy) and a row of
// its copy from the dictionary file it once: one entry, one file, one signature.
TEST_F(ReproductionDialog, ADocumentAttachedTwiceIsFiledOnce) {
    project->exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) Select 4, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, File_Sign From "
        "Documents Where ID = 3;"
        "Insert Into Frp_Attachments (ID, Attachment_ID) Values (2, 3), (3, 4)");
    const QString target = project->path() + "out";
    fake.saveNames = {target};
    open([&](TfmReproduction& form) { form.bbXml->click(); });
    EXPECT_EQ(fake.texts(), QStringList({"Создание xml-файла успешно завершено."}));
    EXPECT_EQ(filesOf(target), QStringList({"plan.pdf", "plan.pdf.sig"}));
    EXPECT_EQ(testsupport::readAll(target + "/files/plan.pdf.sig"), "\x01\x02");
    const QString doc = QString::fromUtf8(testsupport::readAll(target + "/forestReproduction.xml"));
    EXPECT_EQ(doc.count("<file>"), 1);
    EXPECT_EQ(doc.count("<ct:signature>"), 1);
}

// --- What a person sees -----------------------------------------------------------------------

// Grid titles the dialog is known to shorten: none, every title fits its design width in the
// dialogs' face (Tahoma, or the face standing in for it).
const std::vector<ui::testing::KnownLayoutFault> kKnownLayoutFaults = {};

TEST_F(ReproductionDialog, ScreenshotOfEveryPage) {
    ui::testing::ProductFont font;
    open([&](TfmReproduction& form) {
        form.resize(1048, 560);
        for (int i = 0; i < form.pc->count(); ++i) {
            form.pc->setCurrentIndex(i);
            QTest::qWait(20);
            const QString name = form.pc->widget(i)->objectName();
            EXPECT_EQ(ui::testing::unexpectedLayoutFaults(&form, kKnownLayoutFaults), QStringList())
                << name.toStdString();
            ui::testing::saveScreenshot(&form, "reproduction_" + name);
        }
    });
}

// Two workplaces open a new project at about the same time: the other one makes the header, with
// its number, just after this dialog read the header table empty. This dialog takes that row
// instead of making a second one that the print and the XML would never show.
TEST_F(ReproductionDialog, AHeaderTheOtherWorkplaceMadeMeanwhileIsTakenNotMadeAgain) {
    project = std::make_unique<Project>();
    using Form = forestrytest::TheOtherMakesTheHeaderFirst<TfmReproduction>;
    forestrytest::openReportDialog<TfmReproduction>(
        project->path(), QStringLiteral("ReproductionDialog"),
        [] {
            return std::make_unique<Form>(
                QStringLiteral("Insert Into Frp_Header (FrpNumber) Values ('12')"));
        },
        [&](TfmReproduction& form) {
            EXPECT_TRUE(static_cast<Form&>(form).made());
            ASSERT_EQ(form.qHdr->recordCount(), 1);
            EXPECT_EQ(form.qHdr->fieldByName("FrpNumber").asString(), "12");
        });
    EXPECT_EQ(project->count(QStringLiteral("Frp_Header")), 1);
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

}  // namespace
