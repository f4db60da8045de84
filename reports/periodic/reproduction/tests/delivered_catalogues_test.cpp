// The reproduction report of a region the small test dictionaries do not hold, filled on a
// project made from the delivered template: every dictionary value of the header is chosen in
// the real look-up lists, opened with the "..." buttons and narrowed by typing as a person does,
// and the document reaches an XML file the schema takes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "core/dialogs/spr_select.h"
#include "core/testing/grid_input.h"
#include "core/testing/modal_dialog.h"
#include "core/testing/report_dialog.h"
#include "platform/db/query.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"
#include "reports/periodic/reproduction/tests/fixture.h"

namespace {

// A forest user of Республика Карелия with a lease contract; the header names no dictionary row.
const char kUserRows[] = R"sql(
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date) VALUES
  (1, 1, '7-2023', NULL, 'Договор аренды лесного участка', '2023-03-01'),
  (2, 2, '123456', '8601', 'Паспорт гражданина РФ', '2012-06-01');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, FirstName, LastName, Partmonic, Inn, Ogrn,
                      Phone, Document_ID, Emp_FirstName, Emp_LastName, Emp_Partmonic, Emp_Post,
                      Emp_Phone, Emp_Address, Emp_Document_ID) VALUES
  (1, 2, 'ИП Лесков Петр Ильич', 'Петр', 'Лесков', 'Ильич', '100100732251', '304100116000151',
   '+7 (8142) 12-34-56', 2, 'Петр', 'Лесков', 'Ильич', 'Предприниматель', '+7 (8142) 12-34-56',
   'Республика Карелия, г. Беломорск, ул. Лесная, д. 2', 2);
INSERT INTO Frp_Header (FrpNumber, FrpDate, DateBegin, DateEnd, Partner_ID, Signer_Date,
                        Contract_ID, Contract_RegNumber) VALUES
  ('1', '2024-04-05', '2024-01-01', '2024-03-31', 1, '2024-04-06', 1, '10-10/001-2023-1');
)sql";

class DeliveredCatalogues : public ::testing::Test {
  protected:
    void SetUp() override {
        // The project database is a copy of the template the build delivers.
        const QString db = project.dbFile();
        ASSERT_TRUE(QFile::remove(db));
        ASSERT_TRUE(QFile::copy(forestrytest::appDir() + "template/forestry_template.db", db));
        QFile(db).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        project.exec(QString::fromUtf8(kUserRows));
        fake.lookupHandler = RunSprSelect;
    }

    // The keys the shown list holds, in its order.
    static QStringList keys(TfmSprSelect& list) {
        QStringList out;
        for (int row = 0; row < list.q->recordCount(); ++row) {
            out << list.q->text(row, 0);
        }
        return out;
    }
    // The keys of a dictionary's rows of a subject, in order.
    QStringList keysOf(const char* table, const char* subject) const {
        return project
            .scalar(QStringLiteral("Select group_concat(ID, '|') From (Select ID From %1 Where "
                                   "Subject_ID = '%2' Order By ID)")
                        .arg(QLatin1String(table), QLatin1String(subject)))
            .toString()
            .split('|', Qt::SkipEmptyParts);
    }

    // Opens a list (open: the person's click), checks what it offers (look), types the search
    // text into its search box and clicks "Выбрать" on the one row left.
    static void choose(const std::function<void()>& open, const QString& search,
                       const std::function<void(TfmSprSelect&)>& look) {
        bool shown = false;
        forestrytest::whenShown<TfmSprSelect>([&](TfmSprSelect& list) {
            shown = true;
            look(list);
            forestrytest::type(list.edFilter, search);
            EXPECT_EQ(list.edFilter->text(), search);
            EXPECT_EQ(list.q->recordCount(), 1) << search.toStdString();
            QTest::mouseClick(list.bbOk, Qt::LeftButton);
            if (list.isVisible()) {  // nothing to choose: the test goes on without a choice
                ADD_FAILURE() << "nothing chosen for " << search.toStdString();
                list.reject();
            }
        });
        // What the last command left to do is done before the person acts again.
        QApplication::processEvents();
        open();
        EXPECT_TRUE(shown) << search.toStdString();
    }
    // The click on the "..." button of a header line.
    static std::function<void()> button(TfmReproduction& form, const char* edit) {
        return [&form, edit] {
            auto* e = form.findChild<ui::DbEllipsisEdit*>(edit);
            ASSERT_NE(e, nullptr) << edit;
            QTest::mouseClick(e->ellipsisButton(), Qt::LeftButton);
        };
    }
    QVariant header(const char* column) const {
        return project.scalar(QStringLiteral("Select %1 From Frp_Header").arg(column));
    }

    ui::testing::FakeServices fake;
    reprotest::Project project;
};

TEST_F(DeliveredCatalogues, AReportOfKareliaIsFilledThroughTheLookUpsToAValidXml) {
    const QString target = project.path() + "Карелия";
    fake.saveNames = {target};
    forestrytest::openReportDialog<TfmReproduction>(
        project.path(), QStringLiteral("ReproductionDialog"), [&](TfmReproduction& form) {
            // With no subject yet, the list of districts is empty.
            QStringList none = {"-"};
            forestrytest::whenShown<TfmSprSelect>([&](TfmSprSelect& list) {
                none = keys(list);
                list.reject();
            });
            button(form, "edMunicipalDistrict")();
            EXPECT_EQ(none, QStringList());

            choose(button(form, "edSubject"), "карел", [&](TfmSprSelect& list) {
                EXPECT_EQ(list.q->recordCount(), project.count("d_Subjects"));
                EXPECT_GE(list.q->recordCount(), 85);
            });
            EXPECT_EQ(header("Subject_ID").toString(), "10");
            EXPECT_EQ(form.findChild<QLineEdit*>("edSubject")->text(), "Республика Карелия");

            // Each list offers the rows of the header's subject, all of them.
            const auto ofKarelia = [&](const char* table) {
                return [this, table](TfmSprSelect& list) {
                    QStringList listed = keys(list);
                    listed.sort();
                    const QStringList wanted = keysOf(table, "10");
                    EXPECT_EQ(listed, wanted) << table;
                    EXPECT_GE(wanted.size(), 9) << table;
                };
            };
            choose(button(form, "edMunicipalDistrict"), "беломор",
                   ofKarelia("d_MunicipalDistricts"));
            choose(button(form, "edExAuthority"), "экологии", ofKarelia("d_ExAuthorities"));
            choose(button(form, "edForestry"), "беломор", ofKarelia("d_Forestries"));
            EXPECT_EQ(header("MunicipalDistrict_ID").toString(), "86604000");
            EXPECT_EQ(form.findChild<QLineEdit*>("edMunicipalDistrict")->text(),
                      "Беломорский муниципальный район");
            EXPECT_EQ(header("ExAuthority_ID").toString(), "0010");
            EXPECT_EQ(header("Forestry_ID").toString(), "10:G_01486");

            // One row: a line of this report, the header's forestry (the only one offered while
            // "По умолчанию" is ticked), a volume typed into its cell.
            form.pc->setCurrentWidget(form.findChild<QWidget*>("tsReproduction"));
            QApplication::processEvents();
            auto* grid = form.findChild<ui::DataGrid*>("grReproduction");
            ASSERT_NE(grid, nullptr);
            // The click on the "..." button of a cell of the current row.
            const auto cellButton = [&](int c) {
                return [&, c] {
                    const QRect cell =
                        grid->visualRect(grid->model()->index(grid->currentIndex().row(), c));
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      QPoint(cell.right() - 4, cell.top() + 4));
                };
            };
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Insert);  // "Добавить строку"
            ASSERT_EQ(grid->model()->rowCount(), 1);
            choose(cellButton(1), "лесосеменных плантаций", [](TfmSprSelect&) {});
            choose(cellButton(2), "",
                   [](TfmSprSelect& list) { EXPECT_EQ(keys(list), QStringList({"10:G_01486"})); });
            // A double click on the volume's cell edits it in place.
            const QRect volume = grid->visualRect(grid->model()->index(0, 8));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, volume.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, volume.center());
            ASSERT_NE(grid->cellEditor(), nullptr);
            forestrytest::type(grid->cellEditor(), "2.5");
            QTest::keyClick(grid->cellEditor(), Qt::Key_Return);

            // The XML command posts the row still being edited.
            form.bbXml->click();
        });
    EXPECT_EQ(fake.texts(), QStringList({"Создание xml-файла успешно завершено."}));
    EXPECT_EQ(project
                  .scalar("Select ReportRate_ID || '|' || Forestry_ID || '|' || UnitType_ID || "
                          "'|' || Value From Frp_Reproductions")
                  .toString(),
              "303|10:G_01486|059|2.5");
    const QByteArray xml = testsupport::readAll(target + "/forestReproduction.xml");
    for (const char* part :
         {"<subject id=\"10\" name=\"Республика Карелия\"",
          "<municipalDistrict id=\"86604000\" name=\"Беломорский муниципальный район\"",
          "<forestry id=\"10:G_01486\" name=\"Беломорское\""}) {
        EXPECT_TRUE(xml.contains(part)) << part;
    }
}

}  // namespace
