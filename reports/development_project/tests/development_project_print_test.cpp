// The section-wise print: the choice of parts, the chain of templates, empty sections with
// texts, and every delivered template prepared against the data module.

#include "reports/development_project/development_project_print.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "core/dac/dm_fdac.h"
#include "core/forms/progress.h"
#include "core/testing/long_step.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/export.h"
#include "platform/report/template_file.h"
#include "platform/report/testing/cut_off.h"
#include "platform/report/testing/pdf_check.h"
#include "platform/testsupport/office.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/xml/document.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/tests/fixture.h"

namespace {

using poltest::openDialog;
using poltest::Project;

const char kRows[] = R"(
INSERT INTO Pol_DocumentStructure (ID, ID_Table) SELECT ID, (Id_Row || ID_Table) FROM d_DocumentStruct;
UPDATE Pol_DocumentStructure SET BeforeTable = 'Текст перед таблицей' WHERE ID = 7;
UPDATE Pol_DocumentStructure SET AfterTable = 'Текст после таблицы' WHERE ID = 2;
INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('F1', 'Лесничество Первое', '50');
INSERT INTO Pol_ListQuartersTaxationUnit (Forestry_ID, Quarter, TaxationUnit, Area) VALUES
  ('F1', '12', '3', 4.5), ('F1', '13', '1', 2);
INSERT INTO Pol_Introduction (Content) VALUES ('Проект разработан в соответствии с договором.');
INSERT INTO ForestDevelopmentProject (Subject_ID, TotalArea, Grounds) VALUES ('50', 120.5, 'Аренда');
)";

// Answers the choice dialog once it is shown: drive gets it, then OK (or Cancel).
void answerChoice(const std::function<void(TfmDevelopmentProjectSelect&)>& drive, bool ok = true) {
    QTimer::singleShot(0, [=] {
        auto* d = qobject_cast<TfmDevelopmentProjectSelect*>(QApplication::activeModalWidget());
        if (d == nullptr) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* s = qobject_cast<TfmDevelopmentProjectSelect*>(w); s && s->isVisible()) {
                    d = s;
                }
            }
        }
        ASSERT_NE(d, nullptr);
        drive(*d);
        if (ok) {
            d->bbOk->click();
        } else {
            d->bbCancel->click();
        }
    });
}

QListWidgetItem* item(TfmDevelopmentProjectSelect& d, const QString& startsWith) {
    for (int i = 0; i < d.clb->count(); ++i) {
        if (d.clb->item(i)->text().startsWith(startsWith)) {
            return d.clb->item(i);
        }
    }
    return nullptr;
}

class SectionPrint : public ::testing::Test {
  protected:
    void SetUp() override { project = std::make_unique<Project>(kRows); }
    ui::testing::FakeServices fake;
    std::unique_ptr<Project> project;
};

TEST_F(SectionPrint, TheChoiceOffersTheSectionsWithContentAndChecksTheSelectedOne) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        form.SelectNode(2);
        QApplication::processEvents();
        QString offered;
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            EXPECT_EQ(d.windowTitle(), "Выбор разделов");
            EXPECT_EQ(d.clb->item(0)->text(), "Титульный лист");
            EXPECT_EQ(d.clb->item(1)->text(), "Введение");
            EXPECT_EQ(d.clb->item(2)->text(), "Общие сведения");
            ASSERT_NE(item(d, "2. "), nullptr);
            EXPECT_EQ(item(d, "2. ")->checkState(), Qt::Checked);
            ASSERT_NE(item(d, "7. "), nullptr);
            EXPECT_EQ(item(d, "7. ")->checkState(), Qt::Unchecked);
            EXPECT_NE(item(d, "1. "), nullptr);  // the heading of a section with content
            EXPECT_EQ(item(d, "8. "), nullptr);
            EXPECT_EQ(item(d, "12. "), nullptr);
            for (int i = 0; i < d.clb->count(); ++i) {
                EXPECT_FALSE(d.clb->item(i)->text().startsWith("Справочники"));
            }
            poltest::screenshot(&d, "development_project_choice");
            d.cbCheckNone->click();
            EXPECT_EQ(item(d, "2. ")->checkState(), Qt::Unchecked);
            d.cbCheckAll->click();
            EXPECT_EQ(d.clb->item(0)->checkState(), Qt::Checked);
            item(d, "1. ")->setCheckState(Qt::Unchecked);
            d.clb->item(1)->setCheckState(Qt::Unchecked);
        });
        form.ShowPrepared = [&](const report::PreparedReport& pages) {
            offered = pages.texts().join("\n");
        };
        form.bbReport->click();
        // Title page first (its two sheets), then the general information, then the sections
        // by number; the unchecked introduction and heading are left out.
        EXPECT_TRUE(offered.contains("ПРОЕКТ ОСВОЕНИЯ ЛЕСОВ"));
        EXPECT_TRUE(offered.contains("Общие сведения"));
        EXPECT_FALSE(offered.contains("Проект разработан в соответствии"));
        EXPECT_LT(offered.indexOf("ПРОЕКТ ОСВОЕНИЯ ЛЕСОВ"), offered.indexOf("Сведения о проекте"));
        EXPECT_LT(offered.indexOf("Сведения о проекте"), offered.indexOf("Аренда"));
        EXPECT_LT(offered.indexOf("Аренда"), offered.indexOf("Лесничество Первое"));
        EXPECT_FALSE(offered.contains("1. Общие сведения о лесном участке"));
        EXPECT_TRUE(offered.contains("Текст после таблицы"));
        EXPECT_TRUE(offered.contains("Текст перед таблицей"));
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();

        const QString pdf = QStringLiteral(FORESTRY_BINARY_DIR) + "screenshots/pol_print.pdf";
        QDir().mkpath(QStringLiteral(FORESTRY_BINARY_DIR) + "screenshots");
        report::exportPdf(form.PreparedPages(), pdf);
    });
}

TEST_F(SectionPrint, OnlyTheIntroductionPrintsItsTemplateAloneAndASecondPrintStartsAfresh) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        QStringList printed;
        int pages = 0;
        form.ShowPrepared = [&](const report::PreparedReport& p) {
            printed = p.texts();
            pages = p.pageCount();
        };
        for (int run = 0; run < 2; ++run) {
            answerChoice([&](TfmDevelopmentProjectSelect& d) {
                d.cbCheckNone->click();
                d.clb->item(1)->setCheckState(Qt::Checked);
            });
            form.bbReport->click();
            EXPECT_EQ(pages, 1);
            EXPECT_EQ(printed,
                      QStringList({"Введение", "Проект разработан в соответствии с договором."}));
        }
        // Cancel prints nothing.
        printed.clear();
        answerChoice([](TfmDevelopmentProjectSelect&) {}, false);
        form.bbReport->click();
        EXPECT_TRUE(printed.isEmpty());
    });
}

// The templates are prepared as one watched step: "&Отмена" pressed once the first of them
// is done and the next has begun shows nothing and says nothing, and the print keeps none of
// its pages (the pages of the earlier print were already given up for it); a print cancelled
// within its first template leaves the earlier pages as they were.
TEST_F(SectionPrint, APrintCancelledBetweenItsTemplatesShowsAndKeepsNothing) {
    struct Timing {
        TProgressWatch::Timing saved = TProgressWatch::setTiming({0, 0});
        ~Timing() { TProgressWatch::setTiming(saved); }
    } timing;
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        int shown = 0;
        form.ShowPrepared = [&](const report::PreparedReport&) { ++shown; };
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            d.cbCheckNone->click();
            d.clb->item(1)->setCheckState(Qt::Checked);
        });
        form.bbReport->click();
        ASSERT_EQ(shown, 1);
        const QStringList earlier = form.PreparedPages().texts();

        const struct {
            const char* when;
            bool keepsEarlier;
            forestrytest::LongStep::CancelWhen cancel;
        } cases[] = {
            {"within the first template", true,
             [](const TfmProgress&, const QStringList&) { return true; }},
            {"after the first template", false,
             [](const TfmProgress&, const QStringList& captions) {
                 // A template done ("N из N") and another one's count after it.
                 static const QRegularExpression whole(" (\\d+) из \\1$");
                 for (qsizetype i = 0; i + 1 < captions.size(); ++i) {
                     if (whole.match(captions[i]).hasMatch()) {
                         return true;
                     }
                 }
                 return false;
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.when);
            forestrytest::LongStep step(c.cancel, 0);
            answerChoice([](TfmDevelopmentProjectSelect& d) { d.cbCheckAll->click(); });
            form.bbReport->click();
            step.stop();
            EXPECT_TRUE(step.pressedCancel());
            EXPECT_EQ(shown, 1);
            EXPECT_EQ(form.PreparedPages().texts(), c.keepsEarlier ? earlier : QStringList());
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            EXPECT_EQ(forestrytest::LongStep::progressWindow(), nullptr);
            for (db::Query* q : form.dmPol->SectionQueries()) {
                EXPECT_FALSE(q->controlsDisabled()) << q->objectName().toStdString();
            }
        }
    });
}

TEST_F(SectionPrint, AnEmptySectionWithATextPrintsItsTextsAndHeadsWithoutADataLine) {
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        db::Query* q = form.dmPol->qProtNatAr;
        const QString own = q->sql();
        QStringList printed;
        form.ShowPrepared = [&](const report::PreparedReport& p) { printed = p.texts(); };
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            d.cbCheckNone->click();
            item(d, "7. ")->setCheckState(Qt::Checked);
        });
        form.bbReport->click();
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.first().startsWith("7. Особо охраняемые"));
        EXPECT_TRUE(printed.contains("Текст перед таблицей"));
        EXPECT_TRUE(printed.contains("Режим охраны"));
        // The query has its own statement back, open and empty.
        EXPECT_EQ(q->sql(), own);
        EXPECT_TRUE(q->isOpen());
        EXPECT_EQ(q->recordCount(), 0);
        EXPECT_FALSE(form.dmPol->qStructRep->isOpen());
    });
}

TEST_F(SectionPrint, AHeadingWhoseOwnTextsAreFilledIsOfferedAndPrintedWithThem) {
    // Resin and food have their descriptions typed on their heading pages and no rows in
    // their sections: both headings are offered and print their texts; the headings of
    // non-timber and agriculture, without texts or rows, are not offered.
    project->exec(
        "UPDATE ForestDevelopmentProject SET Resin_Technologies = 'Подсочка сосны', "
        "Food_Characteristics = 'Брусника', NonTimber_Technologies = '  '");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        EXPECT_EQ(form.NodeMarker(38), 38);
        EXPECT_EQ(form.NodeMarker(41), 0);
        QStringList printed;
        form.ShowPrepared = [&](const report::PreparedReport& p) { printed = p.texts(); };
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            EXPECT_NE(item(d, "38. "), nullptr);
            EXPECT_NE(item(d, "44. "), nullptr);
            EXPECT_EQ(item(d, "41. "), nullptr);
            EXPECT_EQ(item(d, "50. "), nullptr);
            EXPECT_EQ(item(d, "39. "), nullptr);  // its sections stay empty
            d.cbCheckNone->click();
            for (const char* n : {"38. ", "44. "}) {
                if (QListWidgetItem* i = item(d, n)) {
                    i->setCheckState(Qt::Checked);
                }
            }
        });
        form.bbReport->click();
        const QString all = printed.join("\n");
        EXPECT_TRUE(all.contains("Подсочка сосны")) << all.toStdString();
        EXPECT_TRUE(all.contains("Брусника")) << all.toStdString();
        EXPECT_LT(all.indexOf("Подсочка сосны"), all.indexOf("Брусника"));
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        // Emptied, the text no longer makes the heading content of its own.
        form.SelectNode(38);
        QApplication::processEvents();
        form.dmPol->qDevPrj->edit();
        form.dmPol->qDevPrj->fieldByName("Resin_Technologies").clear();
        form.SelectNode(39);
        QApplication::processEvents();
        EXPECT_EQ(form.NodeMarker(38), 0);
    });
}

TEST_F(SectionPrint, TheEmptyAreaOfForestCareGivesTheThreeFarms) {
    TdmDevelopmentProject module(nullptr, 0, project->path(), project->dbFile());
    ASSERT_TRUE(module.dm->Connect());
    db::Query* q = module.qArForCare;
    q->setSql(EmptySectionSQL(30, q->sql()));
    q->open();
    ASSERT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldByName("Farm_ID").asString(), "3510001");
    EXPECT_EQ(q->fieldByName("Empty").asInteger(), 0);
    EXPECT_FALSE(q->fieldByName("Farm").asString().isEmpty());

    db::Query* other = module.qWaterChar;
    other->setSql(EmptySectionSQL(17, other->sql()));
    other->open();
    ASSERT_EQ(other->recordCount(), 1);
    EXPECT_TRUE(other->fieldByName("WaterObject").isNull());
}

TEST_F(SectionPrint, TheEmptyAreaOfForestCarePrintsItsThreeFarmRows) {
    // An empty section with a text: other sections print their heads without a data line,
    // this one its three farms with zero areas.
    project->exec(
        "UPDATE Pol_DocumentStructure SET BeforeTable = 'Уход не требуется' WHERE ID = 30;");
    const QStringList farms = {
        project->scalar("Select Content From d_Farms Where ID = '3510001'").toString(),
        project->scalar("Select Content From d_Farms Where ID = '3510002'").toString(),
        project->scalar("Select Content From d_Farms Where ID = '3510003'").toString()};
    for (const QString& f : farms) {
        ASSERT_FALSE(f.isEmpty());
    }
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        QStringList printed;
        form.ShowPrepared = [&](const report::PreparedReport& p) { printed = p.texts(); };
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            d.cbCheckNone->click();
            item(d, "30. ")->setCheckState(Qt::Checked);
            item(d, "7. ")->setCheckState(Qt::Checked);
        });
        form.bbReport->click();
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed.contains("Уход не требуется"));
        for (const QString& f : farms) {
            EXPECT_EQ(printed.count(f), 1) << f.toStdString() << "\n"
                                           << printed.join("|").toStdString();
        }
        EXPECT_TRUE(printed.contains("Хозяйство"));
        // The empty section of page 7 keeps its data line hidden.
        EXPECT_TRUE(printed.contains("Режим охраны"));
        EXPECT_EQ(form.dmPol->qArForCare->recordCount(), 0);
    });
}

TEST_F(SectionPrint, EveryDeliveredTemplatePreparesAgainstTheModulesDatasets) {
    // One row in every section table, so that every band prints.
    QStringList inserts;
    for (const pol::SectionTable& t : pol::SectionTables()) {
        inserts << QStringLiteral("Insert Into %1 Default Values;").arg(QLatin1String(t.table));
    }
    project->exec(inserts.join('\n'));
    project->exec("Update Pol_DocumentStructure Set Table_Number = 1");
    TdmDevelopmentProject module(nullptr, 0, project->path(), project->dbFile());
    ASSERT_TRUE(module.dm->Connect());
    for (db::Query* q : module.SectionQueries()) {
        q->open();
    }
    for (db::Query* q : {module.qDevPrj, module.qIntro, module.qStructRep}) {
        q->open();
    }
    const QDir folder(project->path() + "Отчеты/Ворзалин");
    const QStringList files = folder.entryList({"ПОЛ_*.fr3"}, QDir::Files);
    EXPECT_EQ(files.size(), 95);
    report::PreparedReport prepared;
    bool first = true;
    for (const QString& f : files) {
        EXPECT_NO_THROW(
            PrepareTemplate(folder.filePath(f), first, module.ReportSources(), prepared))
            << f.toStdString();
    }
    EXPECT_GE(prepared.pageCount(), 95);
    // A missing template prepares nothing and is no error.
    const int pages = prepared.pageCount();
    PrepareTemplate(folder.filePath("ПОЛ_99.fr3"), first, module.ReportSources(), prepared);
    EXPECT_EQ(prepared.pageCount(), pages);
}

TEST_F(SectionPrint, EveryDeliveredTemplateShowsEveryLineOfItsLongTexts) {
    // Texts of several lines wherever a template prints a text of the user: the texts before
    // and after every section's table, the introduction, the header fields of the title page,
    // the general information and the text pages.
    const QString text =
        "Первая строка текста, который пользователь ввел в раздел проекта освоения лесов; "
        "он продолжается на второй строке листа, потом на третьей и заканчивается словом "
        "последнее";
    QStringList sql = {
        "Update Pol_DocumentStructure Set BeforeTable = :t, AfterTable = :t, Table_Number = 1",
        "Update Pol_Introduction Set Content = :t",
    };
    QStringList header;
    QStringList filled = {"BeforeTable", "AfterTable", "Content"};
    for (const char* c :
         {"Position", "Grounds", "UsageType", "Address", "ExAuthority_Name", "Regulations",
          "Signer_Org", "BasisForChange", "Resin_Technologies", "NonTimber_Technologies",
          "Food_Characteristics", "Food_Technologies", "Agri_Technologies"}) {
        header << QStringLiteral("%1 = :t").arg(QLatin1String(c));
        filled << QLatin1String(c);
    }
    sql << "Update ForestDevelopmentProject Set " + header.join(", ");
    TdmDevelopmentProject module(nullptr, 0, project->path(), project->dbFile());
    ASSERT_TRUE(module.dm->Connect());
    for (const QString& s : sql) {
        db::Command c(module.dm->con);
        c.setSql(s);
        c.params().byName("t").setValue(text);
        c.execute();
    }
    for (db::Query* q : module.SectionQueries()) {
        q->open();
    }
    for (db::Query* q : {module.qDevPrj, module.qIntro, module.qStructRep}) {
        q->open();
    }
    const QDir folder(project->path() + "Отчеты/Ворзалин");
    report::PreparedReport prepared;
    bool first = true;
    QStringList files = folder.entryList({"ПОЛ_*.fr3"}, QDir::Files);
    ASSERT_EQ(files.size(), 95);
    // The cells that print one of those texts.
    int cells = 0;
    const QRegularExpression field(R"(^\[(?:frStruct|frPolHdr|frPolIntro)\.(\w+)\]$)");
    for (const QString& f : files) {
        report::Report r = report::loadTemplate(folder.filePath(f));
        r.forEachBand([&](report::Band& band) {
            for (const report::TextCell& cell : band.cells) {
                const auto m = field.match(cell.text);
                cells += m.hasMatch() && filled.contains(m.captured(1)) ? 1 : 0;
            }
        });
        PrepareTemplate(folder.filePath(f), first, module.ReportSources(), prepared);
    }
    ASSERT_GE(cells, 2 * 75);
    // Every text is whole: none higher than its cell, and the last word of each is printed.
    EXPECT_EQ(report::testing::cutOffTexts(prepared), QStringList());
    const QString all = prepared.texts().join("\n");
    EXPECT_EQ(all.count(text), cells);

    // The paper as a reader sees it: every word inside its cell and inked.
    const QString pdf = QDir(project->path()).filePath("pol.pdf");
    report::exportPdf(prepared, pdf);
    const QList<report::testing::PdfWord> words = report::testing::pdfWords(pdf);
    EXPECT_GE(std::count_if(words.begin(), words.end(),
                            [](const auto& w) { return w.text == "последнее"; }),
              cells);
    EXPECT_EQ(report::testing::unreadableWords(prepared, pdf), QStringList());
    const QString shots = QStringLiteral(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    // A section, then the title page, its second sheet, the introduction and the general
    // information, for a person to look at.
    QProcess::execute("pdftoppm", {"-r", "60", "-png", "-f", "2", "-l", "2", "-singlefile", pdf,
                                   shots + "/pol_long_texts_section"});
    QProcess::execute("pdftoppm",
                      {"-r", "60", "-png", "-f", QString::number(prepared.pageCount() - 3), pdf,
                       shots + "/pol_long_texts_title"});
}

// An introduction of one paragraph taller than a sheet, printed with every part of the project:
// its heading stands with its first lines, and every sentence is read once and in order, inside
// its sheet, in the PDF and in the office files as a reader opens them.
TEST_F(SectionPrint, AnIntroductionTallerThanASheetPrintsEverySentenceAfterItsHeading) {
    QStringList sentences;
    for (int i = 1; i <= 150; ++i) {
        sentences << QString("Предложение №%1 введения к проекту освоения лесов.")
                         .arg(i, 3, 10, QChar('0'));
    }
    project->exec("Update Pol_Introduction Set Content = '" + sentences.join(' ') + "'");
    report::PreparedReport prepared;
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        answerChoice([](TfmDevelopmentProjectSelect& d) { d.cbCheckAll->click(); });
        form.ShowPrepared = [&](const report::PreparedReport& pages) { prepared = pages; };
        form.bbReport->click();
    });
    ASSERT_FALSE(prepared.isEmpty());
    // The form prints numbers of its own after "№": the text's marks have three digits.
    auto markedNumbers = [](const QString& text) {
        return report::testing::markedNumbers(text, 3);
    };
    const QList<int> everySentence = report::testing::oneTo(150);

    const QString pdf = QDir(project->path()).filePath("pol.pdf");
    report::exportPdf(prepared, pdf);
    EXPECT_EQ(report::testing::unreadableWords(prepared, pdf), QStringList());
    const QList<report::testing::PdfWord> words = report::testing::pdfWordsTopDown(pdf);
    QString read;
    int headingSheet = -1;
    int firstSheet = -1;
    for (const auto& w : words) {
        if (w.text == "Введение" && headingSheet < 0) {
            headingSheet = w.page;
        }
        if (markedNumbers(w.text).isEmpty()) {
            continue;
        }
        if (firstSheet < 0) {
            firstSheet = w.page;
        }
        read += w.text + " ";
        const report::PreparedPage& sheet = prepared.page(w.page);
        EXPECT_LE(w.box.bottom(), sheet.size.height() - sheet.margins.bottom() + 0.01)
            << w.text.toStdString() << " on sheet " << w.page + 1;
    }
    EXPECT_EQ(markedNumbers(read), everySentence);
    EXPECT_GE(headingSheet, 0);
    EXPECT_EQ(headingSheet, firstSheet);
    // The heading's sheet and the one the introduction goes on to, for a person to look at.
    const QString shots = QStringLiteral(FORESTRY_BINARY_DIR) + "screenshots";
    QDir().mkpath(shots);
    QProcess::execute("pdftoppm",
                      {"-r", "60", "-png", "-f", QString::number(headingSheet + 1), "-l",
                       QString::number(headingSheet + 2), pdf, shots + "/pol_long_introduction"});

    // Of names of their own: each is opened into a PDF of its name.
    const QString docx = QDir(project->path()).filePath("pol_text.docx");
    const QString xlsx = QDir(project->path()).filePath("pol_table.xlsx");
    report::exportDocx(prepared, docx);
    report::exportXlsx(prepared, xlsx);
    const QStringList opened = testsupport::officeToPdf({docx, xlsx});
    ASSERT_EQ(opened.size(), 2);
    for (const QString& file : opened) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_FALSE(file.isEmpty());
        QProcess text;
        text.start("pdftotext", {file, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_EQ(markedNumbers(QString::fromUtf8(text.readAllStandardOutput())), everySentence);
    }
}

TEST_F(SectionPrint, TheTitlePageGivesTheForestUsersContactAsTheXmlFilesIt) {
    // The organisation's own phone and mail stand beside its representative's contact ones;
    // the paper shows what the XML files: the contact phone and mail, each when there is one.
    struct Case {
        const char* phone;
        const char* mail;
        const char* printed;  // the text after "Контактная информация"
    } cases[] = {
        {"+7 495 111-22-33", "les@example.ru",
         "Телефон: +7 495 111-22-33, Адрес электронной почты: les@example.ru"},
        {" +7 495 111-22-33 ", nullptr, "Телефон: +7 495 111-22-33"},
        {nullptr, "les@example.ru", "Адрес электронной почты: les@example.ru"},
        {nullptr, " ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        const auto value = [](const char* v) {
            return v ? QStringLiteral("'%1'").arg(QString::fromUtf8(v)) : QStringLiteral("NULL");
        };
        project->exec(
            QStringLiteral("Delete From Partners; Insert Into Partners (ID, PartnerType_ID, "
                           "Org_Name, Phone, Email, Emp_Phone, Emp_Email) Values (1, 0, 'ООО Лес', "
                           "'+7 000 000-00-00', 'own@example.ru', %1, %2); Update "
                           "ForestDevelopmentProject Set Partner_ID = 1")
                .arg(value(c.phone), value(c.mail)));
        TdmDevelopmentProject module(nullptr, 0, project->path(), project->dbFile());
        ASSERT_TRUE(module.dm->Connect());
        module.qDevPrj->open();
        report::PreparedReport prepared;
        bool first = true;
        PrepareTemplate(SectionTemplateFile(project->path(), "_1"), first, module.ReportSources(),
                        prepared);
        const QString pdf = QDir(project->path()).filePath("title.pdf");
        report::exportPdf(prepared, pdf);
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(p.waitForFinished(60000));
        // The lines from the forest user's contact to the developer's name.
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        const qsizetype from = text.indexOf("Контактная информация");
        const QString line = text.mid(from, text.indexOf("Разработчик проекта") - from).trimmed();
        EXPECT_EQ(line, QString("Контактная информация %1").arg(c.printed).trimmed());
        EXPECT_FALSE(line.contains("000-00-00"));
        EXPECT_FALSE(line.contains("own@"));
    }
}

TEST_F(SectionPrint, TheSpreadsheetPrintsEachPartInTheOrientationOfItsSheets) {
    // The title page, its second sheet, the introduction and the general information are
    // portrait, the sections landscape: opened in a spreadsheet program, the XLSX prints each
    // sheet as the PDF does.
    project->exec("Update Pol_DocumentStructure Set Table_Number = 1");
    TdmDevelopmentProject module(nullptr, 0, project->path(), project->dbFile());
    ASSERT_TRUE(module.dm->Connect());
    for (db::Query* q : module.SectionQueries()) {
        q->open();
    }
    for (db::Query* q : {module.qDevPrj, module.qIntro, module.qStructRep}) {
        q->open();
    }
    report::PreparedReport prepared;
    bool first = true;
    for (const char* part : {"_0", "_1", "_2", "_3", "02", "27"}) {
        PrepareTemplate(SectionTemplateFile(project->path(), part), first, module.ReportSources(),
                        prepared);
    }
    QString made;
    for (const report::PreparedPage& page : prepared.pages()) {
        made += page.landscape ? 'L' : 'P';
    }
    ASSERT_EQ(made, "PPPPLL");
    const QString xlsx = QDir(project->path()).filePath("pol.xlsx");
    report::exportXlsx(prepared, xlsx);
    const QStringList opened = testsupport::officeToPdf({xlsx});
    ASSERT_FALSE(opened.value(0).isEmpty());
    QProcess p;
    p.start("pdfinfo", {"-f", "1", "-l", "99", opened[0]});
    ASSERT_TRUE(p.waitForFinished(60000));
    QString printed;
    static const QRegularExpression size(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+))");
    for (auto it = size.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        printed += m.captured(1).toDouble() > m.captured(2).toDouble() ? 'L' : 'P';
    }
    EXPECT_EQ(printed, made);
}

// Sections 27 and 16 as a user fills them in: two land categories with the parts of their
// artificial reforestation, the average annual volumes typed in, a fire class row with three
// classes left blank. The grid's totals, the printed sections (as a reader gets them from the
// PDF) and the XML the dialog files carry the same numbers.
TEST_F(SectionPrint, ThePlanAndTheFireClassesPrintAndFileTheNumbersTheGridShows) {
    project->exec(
        "INSERT OR REPLACE INTO d_LandCategories (ID, Content) VALUES ('xL1', 'Вырубки'), "
        "('xL2', 'Гари');"
        "INSERT INTO Pol_ForLandCategory (LandCategory_ID, Synthetic, Sowing, Landing, Combined, "
        "FNatural) VALUES ('xL1', 10, 4, 6, 2.5, 1.25), ('xL2', 5, 2, 3, 0, 1);"
        "INSERT INTO Pol_AverageAnnualVolumes (Synthetic, Sowing, Landing, Combined, FNatural) "
        "VALUES (1.5, 0.6, 0.9, 0.25, 0.125);"
        "INSERT INTO Pol_FireCharacteristics (Forestry_ID, Quarter, AreaFireClasses_1, "
        "AreaFireClasses_2, AreaFireClasses_3, AreaFireClasses_4, AreaFireClasses_5) VALUES "
        "('F1', '1', 10, 20, 30, 20, 20), ('F1', '2', 50, 50, NULL, NULL, NULL);");
    QString printed;
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        form.SelectNode(27);
        QApplication::processEvents();
        ui::DataGrid* land = form.SectionGrid("LandCat");
        ASSERT_NE(land, nullptr);
        // Nn, category, artificial, sowing, planting, combined, natural, total.
        EXPECT_EQ(land->cellText(0, 7), "13.75");
        EXPECT_EQ(land->cellText(1, 7), "6");
        EXPECT_EQ(land->footerText(0, 7).toDouble(), 19.75) << land->footerText(0, 7).toStdString();
        ui::DataGrid* average = form.SectionGrid("AvAnVol");
        ASSERT_NE(average, nullptr);
        EXPECT_EQ(average->cellText(0, 2), "1.5");
        EXPECT_EQ(average->cellText(0, 7), "1.875");
        form.SelectNode(16);
        QApplication::processEvents();
        ui::DataGrid* fire = form.SectionGrid("FireChar");
        ASSERT_NE(fire, nullptr);
        // Nn, forestry, subforestry, classes I to V, the area.
        EXPECT_EQ(fire->cellText(1, 8), "100");
        EXPECT_EQ(fire->footerText(0, 8).toDouble(), 200);
        EXPECT_EQ(fire->footerText(1, 4).toDouble(), 35);

        form.ShowPrepared = [&](const report::PreparedReport&) {};
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            d.cbCheckNone->click();
            ASSERT_NE(item(d, "16. "), nullptr);
            ASSERT_NE(item(d, "27. "), nullptr);
            item(d, "16. ")->setCheckState(Qt::Checked);
            item(d, "27. ")->setCheckState(Qt::Checked);
        });
        form.bbReport->click();
        const QString pdf = QDir(project->path()).filePath("sections.pdf");
        report::exportPdf(form.PreparedPages(), pdf);
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        printed = QString::fromUtf8(text.readAllStandardOutput());

        fake.saveNames.push_back(project->dir.file("out"));
        form.bbXml->click();
    });
    QStringList lines;
    for (const QString& l : printed.split('\n')) {
        lines << l.simplified();
    }
    const auto printedLine = [&](const QString& start) {
        for (const QString& l : lines) {
            if (l.startsWith(start)) {
                return l;
            }
        }
        return QString();
    };
    EXPECT_EQ(printedLine("Вырубки"), "Вырубки 10 4 6 2.5 1.25 13.75") << printed.toStdString();
    EXPECT_EQ(printedLine("Гари"), "Гари 5 2 3 0 1 6");
    EXPECT_EQ(lines.filter("1.5 0.6 0.9 0.25 0.125 1.875").size(), 1) << printed.toStdString();
    EXPECT_EQ(lines.filter("60 70 30 20 20 200").size(), 1) << printed.toStdString();
    EXPECT_EQ(lines.filter("30.00 35.00 15.00 10.00 10.00 100%").size(), 1);
    EXPECT_TRUE(printed.contains("Итого искусственное"));
    EXPECT_FALSE(printed.contains("Игого"));

    const QStringList written =
        QDir(project->dir.file("out")).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    const xml::Document doc = xml::Document::load(project->dir.file("out") + "/" + written[0]);
    const QString base = QStringLiteral("http://rosleshoz.gov.ru/xmlns/");
    const xml::Namespaces spaces = {{"d", base + "forestDevelopmentProject/5.2.1"},
                                    {"mt", base + "measuresType/5.2.1"},
                                    {"rp", base + "reforestationPlanType/5.2.1"},
                                    {"cfct", base + "characteristicFireClassesType/5.2.1"}};
    const auto filed = [&](const QString& path, const QStringList& names) {
        QStringList out;
        for (const QString& n : names) {
            out << doc.evaluate("/d:forestDevelopmentProject/d:general/d:measures/" + path + n,
                                spaces);
        }
        return out.join(' ');
    };
    const QStringList plan = {"synthetic", "sowing", "landing", "combined", "natural", "total"};
    const QString r = "d:reforestationPlan/mt:table/";
    EXPECT_EQ(filed(r + "rp:landCategoryInfo/rp:row[1]/rp:resources/rp:", plan),
              "10 4 6 2.5 1.25 13.75");
    EXPECT_EQ(filed(r + "rp:landCategoryInfo/rp:row[2]/rp:resources/rp:", plan), "5 2 3 0 1 6");
    EXPECT_EQ(filed(r + "rp:volumes/rp:", plan), "15 6 9 2.5 2.25 19.75");
    EXPECT_EQ(filed(r + "rp:averageAnnualVolumes/rp:", plan), "1.5 0.6 0.9 0.25 0.125 1.875");
    const QStringList classes = {"areaFireClasses_I",  "areaFireClasses_II", "areaFireClasses_III",
                                 "areaFireClasses_IV", "areaFireClasses_V",  "area"};
    const QString f = "d:characteristicFireClasses/mt:table/";
    EXPECT_EQ(filed(f + "cfct:locationInfo/cfct:row[2]/cfct:amount/cfct:", classes),
              "50 50 0 0 0 100");
    EXPECT_EQ(filed(f + "cfct:amount/cfct:", classes), "60 70 30 20 20 200");
    EXPECT_EQ(filed(f + "cfct:percent/cfct:", classes), "30.00 35.00 15.00 10.00 10.00 100");
}

// The words of a printed PDF, as pdftotext reads them.
QStringList pdfWordTexts(const QString& pdf) {
    QStringList out;
    for (const report::testing::PdfWord& w : report::testing::pdfWords(pdf)) {
        out << w.text;
    }
    return out;
}

// Page 20 has 21 narrow columns: its totals (pesticides 2150.375 + 1306.414 ha, fertilizers
// 9000.5 + 1000.25 ha) are printed whole, each number on one line and inside its cell, as a
// reader gets them from the PDF.
TEST_F(SectionPrint, EveryTotalOfTheNarrowPreventionColumnsIsWholeOnPaper) {
    project->exec(
        "INSERT INTO Pol_Prevention (Forestry_ID, Quarter, PesticideApplication, "
        "PesticideApplicationAnnual, FertilizerUse) VALUES ('F1', '1', 2150.375, 215.0375, "
        "9000.5), ('F1', '2', 1306.414, 130.6414, 1000.25);");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        form.ShowPrepared = [&](const report::PreparedReport&) {};
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            d.cbCheckNone->click();
            ASSERT_NE(item(d, "20. "), nullptr);
            item(d, "20. ")->setCheckState(Qt::Checked);
        });
        form.bbReport->click();
        const report::PreparedReport& prepared = form.PreparedPages();
        ASSERT_FALSE(prepared.isEmpty());
        EXPECT_EQ(report::testing::cutOffTexts(prepared), QStringList());
        const QString pdf = QDir(project->path()).filePath("prevention.pdf");
        report::exportPdf(prepared, pdf);
        const QStringList words = pdfWordTexts(pdf);
        for (const char* total : {"3456.789", "345.6789", "10000.75"}) {
            EXPECT_EQ(words.count(total), 1) << total << "\n" << words.join(' ').toStdString();
        }
        EXPECT_EQ(report::testing::unreadableWords(prepared, pdf), QStringList());
    });
}

// The plantation and nursery locations keep the kind of works planned on each unit: their
// grids and printed pages head the column so, not as the length of an object.
TEST_F(SectionPrint, ThePlantationAndNurseryLocationsHeadTheKindOfWorksOnGridAndPaper) {
    project->exec(
        "INSERT INTO Pol_PlantationLocation (Forestry_ID, Quarter, TypeWork, Area) VALUES "
        "('F1', '5', 'Посадка сеянцев ели', 2.5);"
        "INSERT INTO Pol_NurserieLocation (Forestry_ID, Quarter, TypeWork, Area) VALUES "
        "('F1', '6', 'Посев семян сосны', 1);");
    openDialog(*project, [&](TfmDevelopmentProject& form) {
        for (const char* name : {"PlanLoc", "NurLoc"}) {
            SCOPED_TRACE(name);
            form.SelectNode(pol::TableByName(name)->page);
            QApplication::processEvents();
            ui::DataGrid* grid = form.SectionGrid(name);
            ASSERT_NE(grid, nullptr);
            const int column = grid->columnOf("TypeWork");
            ASSERT_GE(column, 0);
            EXPECT_EQ(grid->model()->headerData(column, Qt::Horizontal).toString(),
                      "Вид проектируемых работ");
        }
        form.ShowPrepared = [&](const report::PreparedReport&) {};
        answerChoice([&](TfmDevelopmentProjectSelect& d) {
            d.cbCheckNone->click();
            for (const char* n : {"66. ", "69. "}) {
                ASSERT_NE(item(d, n), nullptr) << n;
                item(d, n)->setCheckState(Qt::Checked);
            }
        });
        form.bbReport->click();
        const QString pdf = QDir(project->path()).filePath("plantations.pdf");
        report::exportPdf(form.PreparedPages(), pdf);
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        EXPECT_EQ(printed.count("Вид проектируемых работ"), 2) << printed.toStdString();
        EXPECT_FALSE(printed.contains("Протяженность")) << printed.toStdString();
        EXPECT_TRUE(printed.contains("Посадка сеянцев ели"));
        EXPECT_TRUE(printed.contains("Посев семян сосны"));
    });
}

// The print's templates as an installation may have them: the delivered folder less some
// files, or no folder at all. A fixed part the user ticked and whose template is missing is
// named; a section template left out is passed over silently unless nothing is left to show,
// and an empty print says why instead of opening a blank preview or the pages of the print
// before it.
TEST_F(SectionPrint, AMissingFixedTemplateIsNamedAndAPrintWithNothingToShowSaysWhy) {
    const QString folder = project->path() + "Отчеты/Ворзалин/";
    struct Case {
        const char* name;
        QStringList leftOut;  // files of the delivered folder; "*": the folder itself
        QStringList ticked;   // items of the choice
        QStringList told;     // what the message names, in order; empty: no message
        int sheets;           // of the preview; 0: no preview
    };
    const Case cases[] = {
        {"the title page's first template",
         {"ПОЛ__0.fr3"},
         {"Титульный лист", "Введение"},
         {folder + "ПОЛ__0.fr3", "Титульный лист", "не напечатана"},
         2},
        {"the introduction, ticked alone",
         {"ПОЛ__2.fr3"},
         {"Введение"},
         {folder + "ПОЛ__2.fr3", "Введение", "Печатать нечего"},
         0},
        {"the general information beside a section",
         {"ПОЛ__3.fr3"},
         {"Общие сведения", "2. "},
         {folder + "ПОЛ__3.fr3", "Общие сведения"},
         1},
        {"the whole folder", {"*"}, {"Титульный лист", "Введение", "2. "}, {folder}, 0},
        {"a section left out of the delivery", {"ПОЛ_02.fr3"}, {"2. ", "7. "}, {}, 1},
        {"nothing ticked", {}, {}, {}, 2},  // the pages of the print before, as they were
        {"the only section ticked left out",
         {"ПОЛ_02.fr3"},
         {"2. "},
         {"нет шаблонов печати", folder},
         0},
    };
    const QString delivered = poltest::kAppDir + "Отчеты/Ворзалин/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reports = project->path() + "Отчеты";
        // The application folder's templates: a copy of the delivery less what the case leaves
        // out, in place of the link to the staged folder.
        const auto install = [&](const QStringList& leftOut) {
            if (QFileInfo(reports).isSymLink()) {
                ASSERT_TRUE(QFile::remove(reports));  // the link only, never the staged folder
            } else {
                QDir(reports).removeRecursively();
            }
            if (leftOut != QStringList{"*"}) {
                ASSERT_TRUE(QDir().mkpath(folder));
                for (const QString& f : QDir(delivered).entryList({"ПОЛ_*.fr3"}, QDir::Files)) {
                    if (!leftOut.contains(f)) {
                        ASSERT_TRUE(QFile::copy(delivered + f, folder + f)) << f.toStdString();
                    }
                }
            }
        };
        const auto print = [&](TfmDevelopmentProject& form, const QStringList& ticked) {
            answerChoice([&](TfmDevelopmentProjectSelect& d) {
                d.cbCheckNone->click();
                for (const QString& t : ticked) {
                    ASSERT_NE(item(d, t), nullptr) << t.toStdString();
                    item(d, t)->setCheckState(Qt::Checked);
                }
            });
            form.bbReport->click();
        };
        openDialog(*project, [&](TfmDevelopmentProject& form) {
            int sheets = 0;
            form.ShowPrepared = [&](const report::PreparedReport& p) { sheets = p.pageCount(); };
            // A print with every template first: its pages are not the next one's.
            install({});
            print(form, {"2. ", "7. "});
            ASSERT_EQ(sheets, 2);
            sheets = 0;
            fake.messages.clear();
            install(c.leftOut);
            print(form, c.ticked);
            EXPECT_EQ(sheets, c.sheets);
        });
        if (c.told.isEmpty()) {
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
            continue;
        }
        ASSERT_EQ(fake.messages.size(), 1) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(fake.messages[0].caption, ui::kCaptionWarning);
        const QString text = fake.messages[0].text;
        qsizetype at = 0;
        for (const QString& part : c.told) {
            const qsizetype found = text.indexOf(part, at);
            EXPECT_GE(found, 0) << part.toStdString() << " in: " << text.toStdString();
            at = std::max(at, found);
        }
    }
}

}  // namespace
