// The two 3.0.5 report dialogs, opened through the report dialog frame on a project made from
// the seed template, driven offscreen with scripted message boxes, save dialogs, clipboard and
// lookup picker.

#include "reports/federal_305/federal_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/spr_select.h"
#include "core/testing/grid_keys.h"
#include "core/testing/other_workplace.h"
#include "core/testing/paste_catalogue.h"
#include "core/testing/report_dialog.h"
#include "core/testing/scan_replaced.h"
#include "core/testing/write_lock.h"
#include "platform/db/query.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/testing/layout_check.h"
#include "reports/federal_305/federal_module.h"
#include "reports/federal_305/tests/fixture.h"

namespace {

using fed305test::Project;
using federal305::TFederalReportForm;
using federal305::TfmForestFireSecurity;
using federal305::TfmForestProtection;
using ui::Answer;

// Grid titles the dialog is known to shorten: none, every title fits its design width in the
// dialogs' face (Tahoma, or the face standing in for it).
const std::vector<ui::testing::KnownLayoutFault> kKnownLayoutFaults = {};

// The window as a person sees it: every text fits its control, every control lies inside the
// window and none covers another; the picture is saved for tools/screenshots.sh.
void screenshot(QWidget* w, const QString& name) {
    ui::testing::ProductFont font;
    EXPECT_EQ(ui::testing::unexpectedLayoutFaults(w, kKnownLayoutFaults), QStringList())
        << name.toStdString();
    ui::testing::saveScreenshot(w, name);
}

class FederalForm : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        protection = GetParam();
        prefix = protection ? QStringLiteral("Fpt") : QStringLiteral("Ffs");
        rowsTable =
            protection ? QStringLiteral("Fpt_Protections") : QStringLiteral("Ffs_FireSecurities");
        project = std::make_unique<Project>();
    }

    // Opens the dialog through the frame, lets it load, runs drive and closes it when drive
    // left it open.
    void open(const std::function<void(TFederalReportForm&)>& drive) {
        forestrytest::openReportDialog<TFederalReportForm>(
            project->path(),
            protection ? QStringLiteral("ProtectionDialog") : QStringLiteral("FireSecurityDialog"),
            [this]() -> std::unique_ptr<TReportForm> {
                if (protection) {
                    return std::make_unique<TfmForestProtection>();
                }
                return std::make_unique<TfmForestFireSecurity>();
            },
            drive);
    }

    int rows() { return project->scalar("Select Count(*) From " + rowsTable).toInt(); }

    // A report the schema takes, with the scheme "plan.pdf" attached.
    QString report() const {
        return fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
               " (ReportRate_ID, Forestry_ID, Value, UnitType_ID, Year) VALUES (" +
               (protection ? "201" : "101") + ", '50:F1', 2.25, '008', 2024);" + "INSERT INTO " +
               prefix + "_Attachments (Attachment_ID) VALUES (3);";
    }
    QString xmlOf(const QString& target) const {
        return QString::fromUtf8(testsupport::readAll(
            target + (protection ? "/forestProtection.xml" : "/forestFireSecurity.xml")));
    }
    // The files of the package's "files" folder, by name.
    static QStringList filesOf(const QString& target) {
        QStringList names = QDir(target + "/files").entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    bool protection = false;
    QString prefix;
    QString rowsTable;
    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

TEST_P(FederalForm, FirstOpeningCreatesTheOneHeaderRowAndLaterOnesNone) {
    const QString header = prefix + "_Header";
    ASSERT_EQ(project->scalar("Select Count(*) From " + header).toInt(), 0);
    open([&](TFederalReportForm& form) {
        EXPECT_EQ(form.windowTitle(),
                  protection ? "Отчет о защите лесов" : "Отчет об охране лесов от пожаров");
        EXPECT_EQ(form.pc->count(), 5);
        EXPECT_EQ(form.pc->tabText(1), protection ? "Мероприятия по защите лесов"
                                                  : "Показатели охраны лесов от пожаров");
        EXPECT_NE(form.findChild<ui::DataGrid*>(protection ? "grProtection" : "grFireSecurity"),
                  nullptr);
        EXPECT_TRUE(form.module()->qHdr->isOpen());
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    });
    open({});
    EXPECT_EQ(project->scalar("Select Count(*) From " + header).toInt(), 1);
    const QString log = project->log();
    EXPECT_TRUE(log.contains(protection ? "Открытие отчета о защите лесов..."
                                        : "Открытие отчета об охране лесов от пожаров..."));
    EXPECT_TRUE(log.contains(protection ? "Окно отчета защиты лесов закрыто."
                                        : "Окно отчета охраны лесов от пожаров закрыто."));
    EXPECT_TRUE(log.contains("Файл БД: "));
}

TEST_P(FederalForm, WindowIsAtLeast800By600AndItsRectangleIsKept) {
    // A small stored rectangle opens at the least size; closing stores the real one.
    EnsureConfig(project->dir.file("forestry.cfg"));
    TSettings before;
    LoadSettings(project->path(), before, project->dir.file("forestry.cfg"));
    open([&](TFederalReportForm& form) {
        EXPECT_GE(form.width(), 800);
        EXPECT_GE(form.height(), 600);
        form.resize(900, 700);
    });
    TSettings s;
    LoadSettings(project->path(), s, project->dir.file("forestry.cfg"));
    const TRect r = protection ? s.Protection : s.FireSecurity;
    const TRect other = protection ? s.FireSecurity : s.Protection;
    EXPECT_EQ(r.width(), 900);
    EXPECT_EQ(r.height(), 700);
    EXPECT_EQ(other, protection ? before.FireSecurity : before.Protection);
}

// Tab goes through the header in the order of its lines, each "..." right after its box.
TEST_P(FederalForm, TheHeaderTabsInTheOrderOfItsLines) {
    open([&](TFederalReportForm& form) {
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.pc->setCurrentWidget(form.tsHeader);
        form.findChild<QWidget*>("edNumber")->setFocus();
        QStringList chain = {QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 20 && !chain.contains("dtContractRegDate"); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget()->objectName();
        }
        const QStringList wanted = {"edNumber",
                                    "dtDate",
                                    "dtDateBegin",
                                    "dtDateEnd",
                                    "edSubject",
                                    "edMunicapalDictrict",
                                    "edExAuthority",
                                    "edForestry",
                                    "cbPartner",
                                    "aPartnerSelectButton",
                                    "dtSignerDate",
                                    "cbContract",
                                    "aContractSelectButton",
                                    "edContractRegNumber",
                                    "dtContractRegDate"};
        EXPECT_EQ(chain, wanted) << chain.join(' ').toStdString();
    });
}

TEST_P(FederalForm, SubjectChoiceClearsTheForestryAndTheSameChoiceChangesNothing) {
    project->exec(fed305test::headerRow(prefix));
    fake.lookupAnswers = {QVariant("50"), QVariant("77")};
    open([&](TFederalReportForm& form) {
        form.aSubjectSelect->trigger();
        EXPECT_EQ(project->scalar("Select Forestry_ID From " + prefix + "_Header").toString(),
                  "50:F1");
        form.aSubjectSelect->trigger();
        EXPECT_TRUE(project->scalar("Select Forestry_ID From " + prefix + "_Header").isNull());
        EXPECT_EQ(form.edSubject->text(), "Москва");
        // The authority list is bound to the header's subject, never written into the text.
        form.aExAutoritySelect->trigger();
        ASSERT_EQ(fake.lookups.size(), 3);
        EXPECT_EQ(fake.lookups.last().baseFilterValues, QVariantList{"77"});
    });
}

TEST_P(FederalForm, MunicipalDistrictListHoldsTheHeaderSubjectsDistrictsOnly) {
    project->exec(fed305test::headerRow(prefix) +
                  "INSERT INTO d_MunicipalDistricts (ID, Content, Subject_ID) VALUES "
                  "('M2', 'Район Москвы', '77');");
    // The subject is chosen as scripted; of the districts, what the real list shows is kept.
    QList<QStringList> shown;
    QVariant subject;
    fake.lookupHandler = [&](ui::LookupRequest& r) {
        if (r.sql.contains("d_Subjects")) {
            r.code = subject;
            return true;
        }
        TfmSprSelect list;
        list.Prepare(r);
        QStringList keys;
        for (int row = 0; row < list.q->recordCount(); ++row) {
            keys << list.q->text(row, 0);
        }
        shown << keys;
        return false;
    };
    open([&](TFederalReportForm& form) {
        form.aMunicipalSelect->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(fake.lookups[0].caption, "Муниципал. район");
        EXPECT_EQ(fake.lookups[0].baseFilterValues, QVariantList{"50"});
        subject = "77";
        form.aSubjectSelect->trigger();
        form.aMunicipalSelect->trigger();
        // No subject: no district until one is chosen.
        db::Query& hdr = *form.module()->qHdr;
        hdr.edit();
        hdr.fieldByName("Subject_ID").clear();
        hdr.post();
        form.aMunicipalSelect->trigger();
    });
    // The seed districts of subject 50 and the fixture's; then the one of subject 77.
    EXPECT_EQ(shown, (QList<QStringList>{{"1", "2", "M1"}, {"M2"}, {}}));
}

TEST_P(FederalForm, IndicatorPickerSetsTheUnitAndTheRowsOwnTextAsTheReportSays) {
    const QString same = protection ? "201" : "126";
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, ReportRate, UnitType_ID) VALUES (" + same +
                  ", 'своими словами', '006');");
    fake.lookupAnswers = {QVariant(same), QVariant(protection ? "205" : "101")};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.grRows->setSelectedColumn(1);
        form.aEditRow->trigger();
        // Choosing the current indicator again: only the fire report's indicator 126 resets
        // the row's text and unit.
        const QString text = project->scalar("Select ReportRate From " + rowsTable).toString();
        const QString unit = project->scalar("Select UnitType_ID From " + rowsTable).toString();
        if (protection) {
            EXPECT_EQ(text, "своими словами");
            EXPECT_EQ(unit, "006");
        } else {
            EXPECT_TRUE(text.startsWith("Иные меры по охране лесов от пожаров"));
            EXPECT_EQ(unit, "");
        }
        form.grRows->setSelectedColumn(1);
        form.aEditRow->trigger();
        EXPECT_EQ(project->scalar("Select ReportRate_ID From " + rowsTable).toInt(),
                  protection ? 205 : 101);
        EXPECT_EQ(project->scalar("Select UnitType_ID From " + rowsTable).toString(),
                  protection ? "059" : "008");
        const QVariant stored = project->scalar("Select ReportRate From " + rowsTable);
        // The protection row keeps no copy of the indicator's text but shows it.
        if (protection) {
            EXPECT_TRUE(stored.isNull());
        } else {
            EXPECT_TRUE(stored.toString().startsWith("Строительство лесных дорог"));
        }
        EXPECT_TRUE(form.grRows->cellText(0, 1).startsWith(
            protection ? "Предупреждение распространения" : "Строительство лесных дорог"));
    });
}

TEST_P(FederalForm, IndicatorPicksAndWordingSurviveEveryRefresh) {
    // pick → F5 → pick → typed wording → F5 → post → print → XML: every read of the rows again
    // keeps the indicator column writable, and the unit always follows the indicator.
    const QString first = protection ? "201" : "101";
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Forestry_ID, Value, UnitType_ID, Year) VALUES (" + first +
                  ", '50:F1', 3, '006', 2024);");
    const QString second = protection ? "205" : "102";
    const QString third = protection ? "209" : "104";
    const QString thirdUnit = "796";
    fake.lookupAnswers = {QVariant(second), QVariant(third)};
    QDir().mkpath(project->dir.file("out"));
    fake.saveNames = {project->dir.file("out/report")};
    const QString file = protection ? "forestProtection.xml" : "forestFireSecurity.xml";
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        const auto pick = [&] {
            form.grRows->setCurrentIndex(form.grRows->model()->index(0, 1));
            form.grRows->setSelectedColumn(1);
            form.aEditRow->trigger();
        };
        pick();
        form.aRefreshTable->trigger();
        pick();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(form.module()->qRows->state(), db::State::Browse);
        EXPECT_EQ(project->scalar("Select ReportRate_ID From " + rowsTable).toString(), third);
        EXPECT_EQ(project->scalar("Select UnitType_ID From " + rowsTable).toString(), thirdUnit);

        form.aRefreshTable->trigger();
        form.grRows->setCurrentIndex(form.grRows->model()->index(0, 1));
        ASSERT_TRUE(form.grRows->startEditing());
        auto* editor = qobject_cast<QLineEdit*>(form.grRows->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText("Своя формулировка");
        form.aCommitRow->trigger();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(project->scalar("Select ReportRate From " + rowsTable).toString(),
                  "Своя формулировка");
        form.aRefreshTable->trigger();
        EXPECT_FALSE(form.module()->qRows->fieldByName("ReportRate").isReadOnly());

        QTimer::singleShot(200, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->inherits("report::PreviewDialog") && w->isVisible()) {
                    static_cast<QDialog*>(w)->reject();
                }
            }
        });
        form.bbReport->click();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_FALSE(form.module()->qRows->fieldByName("ReportRate").isReadOnly());
        form.bbXml->click();
        EXPECT_EQ(fake.texts(), QStringList{"Создание xml-файла успешно завершено."});
        EXPECT_FALSE(form.module()->qRows->fieldByName("ReportRate").isReadOnly());
    });
    const QString doc =
        QString::fromUtf8(testsupport::readAll(project->dir.file("out/report/") + file));
    EXPECT_TRUE(doc.contains("<unitType>" + thirdUnit + "</unitType>")) << doc.toStdString();
    EXPECT_FALSE(doc.contains("<unitType/>"));
    EXPECT_EQ(project->scalar("Select UnitType_ID From " + rowsTable).toString(), thirdUnit);
}

TEST_P(FederalForm, ALockedProjectLetsThePersonCloseWithoutTheEditsOrStay) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Value, Year) VALUES (" + (protection ? "201" : "101") +
                  ", 3, 2024);");
    open([&](TFederalReportForm& form) {
        forestrytest::WriteLock::dontWait(*form.dm->con);
        db::Query& hdr = *form.module()->qHdr;
        db::Query& rows = *form.module()->qRows;
        hdr.edit();
        hdr.fieldByName(prefix + "Number").setValue("99");
        rows.edit();
        rows.fieldByName("Value").setValue(8);
        forestrytest::WriteLock lock(project->dbFile());
        // No: both edits stay, and so does the window.
        fake.answers = {Answer::No};
        form.done(QDialog::Rejected);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[0].caption, "Ошибка");
        EXPECT_TRUE(fake.messages[0].text.startsWith("Не удалось сохранить изменения:"));
        EXPECT_EQ(fake.messages[1].caption, "Предупреждение");
        EXPECT_EQ(fake.messages[1].text, "Закрыть окно без сохранения этих изменений?");
        EXPECT_EQ(hdr.fieldByName(prefix + "Number").asString(), "99");
        EXPECT_EQ(rows.fieldByName("Value").asFloat(), 8);
        EXPECT_TRUE(hdr.isEditing());
        EXPECT_TRUE(rows.isEditing());
        // Yes: the window closes; what was stored stays.
        fake.messages.clear();
        fake.answers = {Answer::Yes};
        form.close();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(fake.messages.size(), 2);
    });
    EXPECT_EQ(project->scalar("Select " + prefix + "Number From " + prefix + "_Header").toString(),
              "15");
    EXPECT_EQ(project->scalar("Select Value From " + rowsTable).toDouble(), 3);
    EXPECT_EQ(rows(), 1);
}

TEST_P(FederalForm, F5OnTheHeaderPageLeavesAHeaderConflictAndMakesADeletedHeaderAgain) {
    project->exec(fed305test::headerRow(prefix));
    const QString header = prefix + "_Header";
    const QString number = prefix + "Number";
    // Types into the number box; another program does its work; the print's store is refused;
    // F5 in the box reads the header again.
    const auto refusedThenF5 = [&](TFederalReportForm& form, const QString& theirs) {
        form.edNumber->setFocus();
        form.edNumber->selectAll();
        QTest::keyClicks(form.edNumber, "AAA");
        project->exec(theirs);
        form.bbReport->click();
        EXPECT_EQ(fake.texts(), QStringList{QString::fromUtf8(db::kRecordChanged)});
        fake.messages.clear();
        form.edNumber->setFocus();
        QTest::keyClick(form.edNumber, Qt::Key_F5);
        EXPECT_EQ(form.module()->qHdr->state(), db::State::Browse);
    };
    open([&](TFederalReportForm& form) {
        refusedThenF5(form, "Update " + header + " Set " + number + " = 'BBB'");
        EXPECT_EQ(form.edNumber->text(), "BBB");
        form.edNumber->selectAll();
        QTest::keyClicks(form.edNumber, "CCC");
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(project->scalar("Select " + number + " From " + header).toString(), "CCC");
    open([&](TFederalReportForm& form) {
        refusedThenF5(form, "Delete From " + header);
        EXPECT_EQ(form.module()->qHdr->recordCount(), 1);
        EXPECT_EQ(form.edNumber->text(), "");
        QTest::keyClicks(form.edNumber, "77");
    });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(
        project->scalar("Select Count(*) || ':' || Group_Concat(" + number + ") From " + header)
            .toString(),
        "1:77");
}

TEST_P(FederalForm, ForestryPickersFollowTheHeaderAndClearTheirDependants) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID) VALUES (" +
                  (protection ? "201" : "101") + ", '50:F1', '50:S1', '50:T1');");
    fake.lookupAnswers = {QVariant("50:F2")};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.grRows->setSelectedColumn(2);
        form.aEditRow->trigger();
        ASSERT_EQ(fake.lookups.size(), 1);
        // "По умолчанию": only the header's forestry of the header's subject.
        EXPECT_EQ(fake.lookups[0].baseFilterValues, (QVariantList{"50", "50:F1"}));
        EXPECT_EQ(project->scalar("Select Forestry_ID From " + rowsTable).toString(), "50:F2");
        EXPECT_TRUE(project->scalar("Select SubForestry_ID From " + rowsTable).isNull());
        EXPECT_TRUE(project->scalar("Select Tract_ID From " + rowsTable).isNull());
        form.cbForestryFilter->setChecked(false);
        form.grRows->setSelectedColumn(2);
        form.aEditRow->trigger();
        EXPECT_EQ(fake.lookups[1].baseFilterValues, QVariantList{"50"});
    });
}

// Types into whatever has the focus, one key at a time, as a keyboard does.
void typeHere(const QString& text) {
    for (const QChar c : text) {
        const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_A;
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(c),
                            Qt::NoModifier);
    }
}

// A new row walked with real keys: a refused number leaves the keys in its cell, on the refused
// text, and the unit's list closed without a choice leaves them in the unit's cell, so the
// corrected value and the year typed next are the row's.
TEST_P(FederalForm, TheKeysStayInTheCellOfARefusedValueAndOfALookUpClosedWithoutAChoice) {
    project->exec(fed305test::headerRow(prefix));
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        ui::DataGrid* g = form.grRows;
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Insert);
        ASSERT_EQ(g->selectedField(), "ReportRate");
        g->setSelectedColumn(g->columnOf("Quarter"));
        typeHere("12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClick(g, Qt::Key_Right);
        ASSERT_EQ(g->selectedField(), "Value");
        // The box takes the focus while it is shown, as a real one does.
        fake.whileShown = [&](const ui::testing::FakeServices::Message&) {
            form.findChild<QTabWidget*>()->setFocus();
        };
        typeHere("abc");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The box, then the turn of the event loop after the editor closed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !fake.messages.isEmpty() && g->selectedField() == "Value" &&
                       g->cellEditor() != nullptr && QApplication::focusWidget() == g->cellEditor();
            },
            5000));
        fake.whileShown = nullptr;
        ASSERT_EQ(fake.texts(), QStringList{"'abc' не является числом"});
        ASSERT_EQ(g->selectedField(), "Value");
        ASSERT_EQ(QApplication::focusWidget(), g->cellEditor());
        typeHere("7");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(g, Qt::Key_Right);
        ASSERT_EQ(g->selectedField(), "UnitType");
        QTest::keyClick(g, Qt::Key_Return);  // the list of units, closed without a choice
        EXPECT_EQ(fake.lookups.size(), 1);
        EXPECT_EQ(g->selectedField(), "UnitType");
        QTest::keyClick(g, Qt::Key_Right);
        EXPECT_EQ(g->selectedField(), "Year");
        typeHere("2024");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        form.aCommitRow->trigger();
    });
    EXPECT_EQ(project->scalar("Select Quarter || '/' || Value || '/' || Year From " + rowsTable)
                  .toString(),
              "12/7.0/2024");
    EXPECT_EQ(fake.texts().size(), 1) << fake.texts().join("\n").toStdString();
}

// The indicator rows with real keys: a key the row number does not take moves nothing, and the
// keys that open a combo box's list open a look-up cell's picker for its own row and do nothing
// on other cells.
TEST_P(FederalForm, KeysOnTheRowsStayOnTheirRow) {
    const QString first = protection ? "201" : "101";
    const QString second = protection ? "205" : "102";
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Forestry_ID, Quarter) VALUES (" + first + ", '50:F1', '5'), (" +
                  second + ", '50:F1', '6');");
    const forestrytest::GridKeyCells cells = {
        "RowNn", "Quarter", "Forestry", "Forestry_ID", {"50:F2", "50:F1"}};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        forestrytest::checkGridKeys(
            form.grRows, cells, fake, [&](const QVariant& id, const QString& column) {
                return project->scalar(QStringLiteral("Select %1 From %2 Where ID = %3")
                                           .arg(column, rowsTable, id.toString()));
            });
    });
}

TEST_P(FederalForm, DeleteAsksAndTheKeysFollowTheReport) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Quarter) VALUES (" + (protection ? "201" : "101") + ", '12');");
    fake.answers = {Answer::No, Answer::Yes};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.grRows->setFocus();
        form.grRows->setSelectedColumn(5);
        // Del deletes the protection row and clears the fire-security cell; Ctrl+Del deletes
        // the fire-security row.
        QTest::keyClick(form.grRows, Qt::Key_Delete);
        if (protection) {
            ASSERT_EQ(fake.messages.size(), 1);
            EXPECT_EQ(fake.messages[0].text, "Вы действительно хотите удалить строку?");
            EXPECT_EQ(rows(), 1);  // answered No
            QTest::keyClick(form.grRows, Qt::Key_Delete);
        } else {
            EXPECT_TRUE(fake.messages.isEmpty());
            EXPECT_TRUE(project->scalar("Select Quarter From " + rowsTable).isNull());
            QTest::keyClick(form.grRows, Qt::Key_Delete, Qt::ControlModifier);
            ASSERT_EQ(fake.messages.size(), 1);
            QTest::keyClick(form.grRows, Qt::Key_Delete, Qt::ControlModifier);
        }
        EXPECT_EQ(rows(), 0);
        // An empty grid asks nothing.
        fake.messages.clear();
        form.aDelRow->trigger();
        form.aCloneRow->trigger();
        EXPECT_TRUE(fake.messages.isEmpty());
        EXPECT_EQ(rows(), 0);
    });
}

// A line another program's trigger passes over (after a journal row of its own) refuses the
// paste by its number: nothing of it is stored, the journal's row included, and the rows a Yes
// was to replace stay.
TEST_P(FederalForm, APastedLineTheDatabasePassesOverRefusesThePaste) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (Quarter) VALUES ('было'); CREATE TABLE OtherJournal (ID INTEGER PRIMARY "
                  "KEY, Quarter TEXT); CREATE TRIGGER other_pass_over BEFORE INSERT ON " +
                  rowsTable +
                  " WHEN NEW.Quarter = '13' BEGIN INSERT INTO OtherJournal (Quarter) VALUES "
                  "(NEW.Quarter); SELECT RAISE(IGNORE); END;");
    const QString rate =
        protection ? "при выполнении визуальным способом" : "Тушение лесных пожаров";
    fake.clipboard = rate + "\tИстринское лесничество\t\t\t12\r\n" + rate +
                     "\tИстринское лесничество\t\t\t13\r\n";
    fake.answers = {Answer::Yes};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.findChild<QAction*>("miAddRows4")->trigger();
        EXPECT_EQ(form.module()->qRows->recordCount(), 1);
    });
    EXPECT_EQ(fake.texts().last(),
              "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 2: база "
              "данных не приняла новую запись.");
    EXPECT_EQ(project->scalar("Select group_concat(Quarter) From " + rowsTable).toString(), "было");
    EXPECT_EQ(project->scalar("Select Count(*) From OtherJournal").toInt(), 0);
}

TEST_P(FederalForm, PasteLooksUpTheDictionariesAndYesReplacesTheRows) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID) VALUES (1);");
    const QString rate =
        protection ? "при выполнении визуальным способом" : "Тушение лесных пожаров";
    fake.clipboard = rate + "\tИстринское лесничество\t\t\t12\t3\t1,5\r\n   \r\n";
    fake.answers = {Answer::Yes};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.findChild<QAction*>("miAddRows4")->trigger();
        EXPECT_EQ(fake.messages.value(0).text, "Удалить внесенные ранее строки?");
        ASSERT_EQ(rows(), 2);
        EXPECT_EQ(
            project->scalar("Select ReportRate_ID From " + rowsTable + " Order By ID").toInt(),
            protection ? 201 : 125);
        EXPECT_EQ(
            project->scalar("Select Forestry_ID From " + rowsTable + " Order By ID").toString(),
            "50:F1");
        EXPECT_EQ(project->scalar("Select Value From " + rowsTable + " Order By ID").toDouble(),
                  1.5);
        EXPECT_EQ(
            project
                ->scalar("Select Quarter || '/' || TaxationUnit From " + rowsTable + " Order By ID")
                .toString(),
            "12/3");
        EXPECT_TRUE(
            project->scalar("Select UnitType_ID From " + rowsTable + " Order By ID").isNull());
        // A line of blanks is not empty: a row with an empty indicator.
        EXPECT_EQ(
            project->scalar("Select ReportRate_ID From " + rowsTable + " Order By ID Desc Limit 1")
                .toString(),
            "");
        EXPECT_EQ(form.module()->qRows->recordCount(), 2);
    });
}

// A pasted indicator is one of the report's own: the other form's indicator of that text (or
// beginning) is never taken, so no pasted amount is filed under a code the print leaves out;
// such a text refuses the paste.
TEST_P(FederalForm, PastedIndicatorsAreTheReportsOwn) {
    project->exec(fed305test::headerRow(prefix));
    struct Line {
        const char* text;
        const char* fire;        // the indicator stored in the fire-security report
        const char* protection;  // and in the protection report
    };
    const Line lines[] = {
        {"Тушение лесных пожаров", "125", ""},
        {"лесопатологические обследования", "", "200"},
        {"при выполнении визуальным", "", "201"},
        {"Строительство лесных дорог", "101", ""},
    };
    for (const Line& l : lines) {
        SCOPED_TRACE(l.text);
        const QString text = QString::fromUtf8(l.text);
        const QString stored = QString::fromUtf8(protection ? l.protection : l.fire);
        fake.messages.clear();
        fake.clipboard = text + "\tИстринское лесничество\t\t\t\t\t3,5\r\n";
        fake.answers = {Answer::Yes};
        open([&](TFederalReportForm& form) {
            form.pc->setCurrentWidget(form.tsRows);
            form.findChild<QAction*>("miAddRows4")->trigger();
        });
        if (stored.isEmpty()) {
            EXPECT_EQ(fake.texts().last(),
                      "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 1, столбец "
                      "\"Мероприятие\": '" +
                          text + "' нет в справочнике.");
        } else {
            EXPECT_EQ(
                project->scalar("Select group_concat(ReportRate_ID) From " + rowsTable).toString(),
                stored);
        }
    }
}

// A pasted sub-forestry and tract are those of the pasted forestry, however many others bear
// their names; a place its forestry does not hold refuses the paste.
TEST_P(FederalForm, PastedPlacesAreThoseOfThePastedForestry) {
    project->exec(fed305test::headerRow(prefix) +
                  "INSERT INTO d_SubForestries (rowid, ID, Content, Subject_ID, Forestry_ID) "
                  "VALUES (-1, '50:S9', 'Павловское участковое', '50', '50:F2');"
                  "INSERT INTO d_Tracts (rowid, ID, Content, Subject_ID, SubForestry_ID) VALUES "
                  "(-1, '50:T9', 'Урочище Тестовое', '50', '50:S9');");
    const QString rate = protection ? "Лесопатологические обследования" : "Тушение лесных пожаров";
    const auto line = [&](const QString& forestry, const QString& tract) {
        return rate + "\t" + forestry + "\tПавловское участковое\t" + tract + "\t12\t3\t3,5\r\n";
    };
    fake.clipboard = line("Истринское лесничество", "Урочище Тестовое");
    fake.answers = {Answer::Yes, Answer::Yes};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.findChild<QAction*>("miAddRows4")->trigger();
        fake.clipboard = line("Клинское лесничество", "Урочище Тестовое") +
                         line("Истринское лесничество", "Урочище Другое");
        form.findChild<QAction*>("miAddRows4")->trigger();
    });
    EXPECT_EQ(project
                  ->scalar(QStringLiteral("Select Group_Concat(Forestry_ID || '/' || "
                                          "SubForestry_ID || '/' || Tract_ID, '|') From %1")
                               .arg(rowsTable))
                  .toString(),
              "50:F1/50:S1/50:T1");
    EXPECT_TRUE(
        fake.texts().last().endsWith("Строка 2, столбец \"Наименование урочища\": урочища 'Урочище "
                                     "Другое' нет в участковом лесничестве "
                                     "'Павловское участковое'."))
        << fake.texts().join("\n").toStdString();
}

// What a spreadsheet copies: the indicator in quotes with a quote of its own doubled, the
// forestry of the header's subject (another subject's namesake comes first in the dictionary),
// names in any letter case; a name found nowhere refuses the paste with its line and column.
TEST_P(FederalForm, PastedNamesAreFoundAsWrittenAmongTheHeaderSubjectsOrRefused) {
    project->exec(fed305test::headerRow(prefix) + forestrytest::kPasteCatalogue +
                  QStringLiteral("Update %1_Header Set Subject_ID = '%2', Forestry_ID = NULL;")
                      .arg(prefix, forestrytest::kPasteSubject));
    project->exec(QStringLiteral("Update d_ReportRates Set Content = Content || ' \"тест\"' "
                                 "Where ID = %1")
                      .arg(protection ? 201 : 125));
    const QString rate = protection ? "\"при выполнении визуальным способом \"\"ТЕСТ\"\"\""
                                    : "\"тушение лесных пожаров \"\"тест\"\"\"";
    fake.clipboard =
        rate + "\tоктябрьское\tЕНДЫРСКОЕ\tендырский\t12\t3\t1,5\r\n" + rate + "\tОктябрьское\r\n";
    fake.answers = {Answer::Yes, Answer::No};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.findChild<QAction*>("miAddRows4")->trigger();
        fake.clipboard = rate + "\tОктябрьское\r\n" + rate + "\tДмитровскоее\r\n";
        form.findChild<QAction*>("miAddRows4")->trigger();
    });
    EXPECT_EQ(project
                  ->scalar(QStringLiteral("Select Group_Concat(ReportRate_ID || '/' || "
                                          "Forestry_ID || '/' || ifnull(SubForestry_ID, '-') || "
                                          "'/' || ifnull(Tract_ID, '-'), '|') From %1")
                               .arg(rowsTable))
                  .toString(),
              QStringLiteral("%1/%2/%3/%4|%1/%2/-/-")
                  .arg(protection ? "201" : "125", forestrytest::kPasteForestry,
                       forestrytest::kPasteSubForestry, forestrytest::kPasteTract));
    EXPECT_EQ(fake.texts().last(),
              "Строки из буфера обмена не добавлены.\r\n\r\nСтрока 2, столбец \"Лесничество\": "
              "лесничества 'Дмитровскоее' нет в субъекте РФ 'Ханты-Мансийский автономный округ "
              "- Югра'.");
}

TEST_P(FederalForm, PrintShowsThePreviewAndTheXmlCancelWritesNothing) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, "
                  "Value, UnitType_ID, Year) VALUES (" +
                  (protection ? "201" : "101") +
                  ", '50:F1', '50:S1', '50:T1', '12', '3', 1.5, '008', 2024), (" +
                  (protection ? "205" : "125") +
                  ", '50:F1', NULL, NULL, NULL, NULL, 7, '059', 2024);");
    fake.saveNames = {QString()};
    open([&](TFederalReportForm& form) {
        screenshot(&form, protection ? "protection_header" : "fire_security_header");
        form.pc->setCurrentWidget(form.tsRows);
        screenshot(&form, protection ? "protection_rows" : "fire_security_rows");
        QTimer::singleShot(200, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->inherits("report::PreviewDialog") && w->isVisible()) {
                    screenshot(w, QStringLiteral("preview"));
                    static_cast<QDialog*>(w)->reject();
                }
            }
        });
        form.bbReport->click();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_FALSE(form.module()->qRepHdr->isOpen());
        form.bbXml->click();
        ASSERT_EQ(fake.savePrompts.size(), 1);
        EXPECT_TRUE(fake.savePrompts[0].startsWith(protection ? "forestProtection_"
                                                              : "forestFireSecurity_"));
        EXPECT_TRUE(fake.messages.isEmpty());
    });
    EXPECT_EQ(QDir(project->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks),
              QStringList());
}

TEST_P(FederalForm, IndicatorTextIsTypedIntoTheRow) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID) VALUES (" + (protection ? "201" : "126") + ");");
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsRows);
        form.grRows->setCurrentIndex(form.grRows->model()->index(0, 1));
        ASSERT_TRUE(form.grRows->startEditing());
        auto* editor = qobject_cast<QLineEdit*>(form.grRows->cellEditor());
        ASSERT_NE(editor, nullptr);
        editor->setText("Уборка захламленности");
        form.aCommitRow->trigger();
        EXPECT_EQ(project->scalar("Select ReportRate From " + rowsTable).toString(),
                  "Уборка захламленности");
        EXPECT_EQ(form.grRows->cellText(0, 1), "Уборка захламленности");
    });
}

TEST_P(FederalForm, WindowScaleWidensTheGridColumns) {
    EnsureConfig(project->dir.file("forestry.cfg"));
    QString cfg = QString::fromUtf8(testsupport::readAll(project->dir.file("forestry.cfg")));
    const QRegularExpression scale(QStringLiteral("<win_scale>[0-9]*</win_scale>"));
    ASSERT_TRUE(cfg.contains(scale)) << cfg.toStdString();
    cfg.replace(scale, QStringLiteral("<win_scale>150</win_scale>"));
    testsupport::writeAll(project->dir.file("forestry.cfg"), cfg.toUtf8());
    open([&](TFederalReportForm& form) {
        EXPECT_DOUBLE_EQ(form.dm->cWinScale, 1.5);
        EXPECT_EQ(form.grRows->designWidth(1), 750);
        EXPECT_EQ(form.grRows->designWidth(9), 60);
        EXPECT_EQ(form.grAttachments->designWidth(1), 900);
    });
}

TEST_P(FederalForm, XmlIsWrittenIntoTheFolderOfTheChosenName) {
    project->exec(fed305test::headerRow(prefix) + "INSERT INTO " + rowsTable +
                  " (ReportRate_ID, Forestry_ID, Value, UnitType_ID, Year) VALUES (" +
                  (protection ? "201" : "101") + ", '50:F1', 2.25, '008', 2024);" + "INSERT INTO " +
                  prefix + "_Attachments (Attachment_ID) VALUES (3);");
    QDir().mkpath(project->dir.file("out"));
    fake.saveNames = {project->dir.file("out/report")};
    const QString file = protection ? "forestProtection.xml" : "forestFireSecurity.xml";
    open([&](TFederalReportForm& form) {
        // A value typed and not yet posted goes into the document.
        form.module()->qHdr->edit();
        form.module()->qHdr->fieldByName(prefix + "Number").setValue("77");
        form.bbXml->click();
        EXPECT_EQ(fake.texts(), QStringList{"Создание xml-файла успешно завершено."});
        EXPECT_EQ(fake.messages.value(0).caption, "Информация");
    });
    const QString doc =
        QString::fromUtf8(testsupport::readAll(project->dir.file("out/report/") + file));
    EXPECT_TRUE(doc.contains("<ID>77</ID>"));
    EXPECT_TRUE(doc.contains("<value>2.25</value>"));
    EXPECT_TRUE(QFile::exists(project->dir.file("out/report/files/plan.pdf")));
    // The guid of the document is the one the proposed name carried.
    const QString guid = fake.savePrompts.value(0).section('_', 1);
    EXPECT_TRUE(doc.contains("<guid>" + guid + "</guid>")) << guid.toStdString();
    QDir().mkpath(QStringLiteral(FORESTRY_BINARY_DIR "screenshots"));
    QFile::copy(project->dir.file("out/report/") + file,
                QStringLiteral(FORESTRY_BINARY_DIR "screenshots/") + file);
}

// --- A document in the package ---------------------------------------------------------------

// The document editor of the documents page: a scan, its signature, then another scan in its
// place. The package files the second scan without the first one's signature.
TEST_P(FederalForm, AScanReplacedInTheEditorIsFiledWithoutTheFirstScansSignature) {
    project->exec(report());
    const QString in = project->path();
    const QString target = project->dir.file("out/report");
    QDir().mkpath(project->dir.file("out"));
    fake.saveNames = {target};
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsDocs);
        forestrytest::replaceTheScanInTheNextEditor(in, fake);
        form.aAddRow->trigger();
        const QVariant id = project->scalar("Select ID From Documents Where File_Name = 'two.pdf'");
        ASSERT_FALSE(id.isNull());
        form.pc->setCurrentWidget(form.tsAttachments);
        form.aAddRow->trigger();
        form.grAttachments->setSelectedColumn(1);
        fake.lookupAnswers = {id};
        form.aEditRow->trigger();
        form.bbXml->click();
    });
    EXPECT_EQ(fake.texts(), QStringList({"Создание xml-файла успешно завершено."}));
    EXPECT_EQ(filesOf(target), QStringList({"plan.pdf", "plan.pdf.sig", "two.pdf"}));
    EXPECT_EQ(testsupport::readAll(target + "/files/two.pdf"), "%PDF two");
    const QString doc = xmlOf(target);
    EXPECT_EQ(doc.count("<attach:attachment>"), 2);
    EXPECT_FALSE(doc.contains("two.pdf.sig"));
}

// The picker of "Файлы вложений" takes a document once: a second row of it is refused, and so
// is a row of its copy the dictionary exchange brought in; a document that only shares the
// file name is another document and is taken.
TEST_P(FederalForm, ThePickerRefusesADocumentOrItsCopyInASecondRow) {
    project->exec("INSERT INTO " + prefix + "_Attachments (ID, Attachment_ID) VALUES (1, 3);");
    project->exec(
        "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
        "File_Sign) Values (40, 3, 'Схема', 'plan.pdf', 'pdf', X'25504446', X'5349'), (41, 3, "
        "'Другая схема', 'plan.pdf', 'pdf', X'414243', NULL)",
        project->dictionaryFile());
    open([&](TFederalReportForm& form) {
        form.pc->setCurrentWidget(form.tsDocs);
        for (int dictionaryId : {40, 41}) {
            fake.lookupAnswers = {QVariant(dictionaryId)};
            form.aFromDictionary->trigger();
        }
        const QVariant copy =
            project->scalar("Select ID From Documents Where File_Sign Is Not Null And ID <> 3");
        const QVariant other =
            project->scalar("Select ID From Documents Where Doc_Name = 'Другая схема'");
        ASSERT_FALSE(copy.isNull());
        form.pc->setCurrentWidget(form.tsAttachments);
        for (const QVariant& answer : {QVariant(3), copy, other}) {
            form.aAddRow->trigger();
            form.grAttachments->setSelectedColumn(1);
            fake.lookupAnswers = {answer};
            form.aEditRow->trigger();
            if (form.module()->qAtt->isEditing()) {
                form.module()->qAtt->cancel();
            }
        }
    });
    EXPECT_EQ(fake.texts(),
              QStringList({"Документ \"plan.pdf\" уже выбран в строке 1 вложений. Один документ "
                           "прикладывается один раз.",
                           "Документ \"plan.pdf\" — копия документа, уже выбранного в строке 1 "
                           "вложений. Один документ прикладывается один раз."}));
    EXPECT_EQ(
        project
            ->scalar("Select group_concat(Attachment_ID) From (Select Attachment_ID From " +
                     prefix + "_Attachments Order By ID)")
            .toString(),
        "3," +
            project->scalar("Select ID From Documents Where Doc_Name = 'Другая схема'").toString());
}

// Rows that name one document twice all the same (a slip, a list merged by a copy) and a row of
// its copy from the dictionary file it once: one entry, one file, one signature.
TEST_P(FederalForm, ADocumentAttachedTwiceIsFiledOnce) {
    project->exec(report() +
                  "Insert Into Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
                  "File_Sign) Select 5, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
                  "File_Sign From Documents Where ID = 3;"
                  "INSERT INTO " +
                  prefix + "_Attachments (Attachment_ID) VALUES (3), (5);");
    const QString target = project->dir.file("out/report");
    QDir().mkpath(project->dir.file("out"));
    fake.saveNames = {target};
    open([&](TFederalReportForm& form) { form.bbXml->click(); });
    EXPECT_EQ(fake.texts(), QStringList({"Создание xml-файла успешно завершено."}));
    EXPECT_EQ(filesOf(target), QStringList({"plan.pdf", "plan.pdf.sig"}));
    EXPECT_EQ(testsupport::readAll(target + "/files/plan.pdf.sig"), "SI");
    const QString doc = xmlOf(target);
    EXPECT_EQ(doc.count("<attach:attachment>"), 1);
    EXPECT_EQ(doc.count("<attach:fileURI>plan.pdf.sig</attach:fileURI>"), 1);
}

// No box of the export waits while the export holds the project: at every box (the missing
// values, then the outcome) the person at another workplace stores the report's number.
TEST_P(FederalForm, AnotherWorkplaceStoresItsEditWhileEachBoxOfTheExportWaits) {
    QDir().mkpath(project->dir.file("out"));
    fake.saveNames = {project->dir.file("out/report")};
    QStringList refused;
    int stored = 0;
    fake.whileShown = [&](const ui::testing::FakeServices::Message& m) {
        const QString why = forestrytest::storeFromAnotherWorkplace(
            project->dbFile(),
            QStringLiteral("Update %1_Header Set %1Number = '%2'").arg(prefix).arg(stored + 1));
        if (why.isEmpty()) {
            ++stored;
        } else {
            refused << m.text + QStringLiteral(" -> ") + why;
        }
    };
    open([&](TFederalReportForm& form) { form.bbXml->click(); });
    EXPECT_TRUE(refused.isEmpty()) << refused.join("\n").toStdString();
    ASSERT_GE(fake.messages.size(), 2) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_EQ(stored, fake.messages.size());
    EXPECT_EQ(project->scalar("Select " + prefix + "Number From " + prefix + "_Header").toInt(),
              stored);
}

// Two workplaces open a new project at about the same time: the other one makes the header, and
// stores its number, just after this dialog read the header table empty. This dialog takes that
// row, and what is typed here goes into it.
TEST_P(FederalForm, AHeaderTheOtherWorkplaceMadeMeanwhileIsTakenAndTheEditGoesIntoIt) {
    const QString header = prefix + "_Header";
    const QString number = prefix + "Number";
    forestrytest::openReportDialog<TFederalReportForm>(
        project->path(),
        protection ? QStringLiteral("ProtectionDialog") : QStringLiteral("FireSecurityDialog"),
        [&]() -> std::unique_ptr<TReportForm> {
            const QString theirs =
                QStringLiteral("Insert Into %1 (%2) Values ('12')").arg(header, number);
            if (protection) {
                return std::make_unique<
                    forestrytest::TheOtherMakesTheHeaderFirst<TfmForestProtection>>(theirs);
            }
            return std::make_unique<
                forestrytest::TheOtherMakesTheHeaderFirst<TfmForestFireSecurity>>(theirs);
        },
        [&](TFederalReportForm& form) {
            EXPECT_EQ(project->scalar("Select Count(*) From " + header).toInt(), 1);
            EXPECT_EQ(form.edNumber->text(), "12");
            form.edNumber->setFocus();
            form.edNumber->selectAll();
            QTest::keyClicks(form.edNumber, "34");
        });
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(
        project->scalar("Select Count(*) || ':' || Group_Concat(" + number + ") From " + header)
            .toString(),
        "1:34");
}

// A new project opened while another program holds it for longer than the dialog waits: the
// header row cannot be made. The person is told so, the number box takes no typing that would
// go nowhere, a notice says why, and once the project is free the row is made and the number
// typed then is stored.
TEST_P(FederalForm, TypingAfterABusyOpeningIsRefusedThenStoredOnceTheProjectIsFree) {
    const QString header = prefix + "_Header";
    forestrytest::TypingAfterABusyOpening seen;
    const auto drive = [&](auto& form) {
        ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
        EXPECT_TRUE(fake.texts()[0].startsWith(
            "Общие сведения документа недоступны для ввода: их запись не создана. База данных "
            "занята"))
            << fake.texts()[0].toStdString();
        EXPECT_TRUE(form.module()->qRows->isOpen());  // the rest of the load went on
        seen = forestrytest::typeAfterABusyOpening(form, form.edNumber);
    };
    forestrytest::openReportDialog<TFederalReportForm>(
        project->path(),
        protection ? QStringLiteral("ProtectionDialog") : QStringLiteral("FireSecurityDialog"),
        [&]() -> std::unique_ptr<TReportForm> {
            if (protection) {
                return std::make_unique<
                    forestrytest::TheProjectIsHeldAtOpening<TfmForestProtection>>();
            }
            return std::make_unique<
                forestrytest::TheProjectIsHeldAtOpening<TfmForestFireSecurity>>();
        },
        [&](TFederalReportForm& form) {
            if (protection) {
                drive(static_cast<forestrytest::TheProjectIsHeldAtOpening<TfmForestProtection>&>(
                    form));
            } else {
                drive(static_cast<forestrytest::TheProjectIsHeldAtOpening<TfmForestFireSecurity>&>(
                    form));
            }
        });
    EXPECT_EQ(forestrytest::faultsOf(seen, fake.texts().value(0)), QStringList());
    EXPECT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
    EXPECT_EQ(
        project
            ->scalar("Select Count(*) || ':' || Group_Concat(" + prefix + "Number) From " + header)
            .toString(),
        "1:N-77");
}

INSTANTIATE_TEST_SUITE_P(Reports, FederalForm, ::testing::Values(false, true),
                         [](const auto& info) {
                             return info.param ? std::string("Protection")
                                               : std::string("FireSecurity");
                         });

}  // namespace
