// The forest reproduction report's XML button over projects of N report rows, timed against
// xmllint --format of the very document it wrote: parsing and writing that text again is the
// floor any writer of it stands on.
//
//   reproduction_xml_bench [--parts] [--keep DIR] [ROWS...]      default: 2000 4000 20000
//
// --parts times the button's steps one by one after each run (on standard error): the rows
// read again, the report lines, the document and its validation.
// --keep copies each size's document to DIR/forestReproduction_ROWS.xml, so that the output of
// two builds can be compared byte for byte, and its project to DIR/forestReproduction_ROWS.db,
// so that its statements can be tried on their own.
//
// The dialog is opened through the report frame on the project, as its export opens it, and
// its XML button is clicked: the time is the whole click (storing and reading the rows again,
// the report lines, the document with its attachment, the save and the validation). Each row
// is a line of the report with a place of its own, so that every row is a row of the document.
// Each time is the best of three runs.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/xml_bench.h"
#include "core/dac/dm_fdac.h"
#include "core/forms/report_frame.h"
#include "platform/base/path.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"
#include "reports/periodic/reproduction/reproduction_sql.h"
#include "reports/periodic/reproduction/xml_reproduction.h"

namespace {

constexpr int kRuns = 3;

// The dictionary rows take codes of the bench's own (no agency catalogue gives them), so that
// the rows are the same with the catalogues loaded and without.
const char* const kHeader = R"SQL(
INSERT INTO d_Subjects (ID, Content) VALUES ('B50', 'Тестовая область');
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('B050', 'Комитет лесного хозяйства', 'B50', '1', '050', '50');
INSERT INTO d_MunicipalDistricts (ID, Content, Subject_ID) VALUES ('B:M1', 'Истринский район', 'B50');
INSERT INTO d_Forestries (ID, Content, Subject_ID, LandType_ID, LandType_name, Value) VALUES
  ('B:F1', 'Истринское лесничество', 'B50', '1', 'Земли лесного фонда', 'F1');
INSERT INTO d_SubForestries (ID, Content, Subject_ID, Forestry_ID, Value) VALUES
  ('B:S1', 'Павловское участковое', 'B50', 'B:F1', 'S1');
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('B:T1', 'Урочище Тестовое', 'B50', 'B:S1');
INSERT INTO d_Trees (ID, Content) VALUES ('B100', 'Сосна обыкновенная');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Series, Doc_Name, Doc_Date, File_Name,
                       File_Ext, File_Obj, File_Sign) VALUES
  (1, 1, '12/3', 'АБ', 'Договор аренды', '2020-01-15', NULL, NULL, NULL, NULL),
  (2, 2, '7', NULL, 'Доверенность', '2023-05-04', NULL, NULL, NULL, NULL),
  (3, 3, 'С-1', NULL, 'Схема', NULL, 'plan.pdf', 'pdf', X'255044462D312E340A', X'0102');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Email, Emp_FirstName,
                      Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Phone, Emp_Address,
                      Emp_Document_ID) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', '+7 495 1234567', 'les@example.ru', 'Иван',
   'Петров', 'Сергеевич', 'Директор', '+7 495 1234567', 'г. Истра, ул. Лесная, д. 1', 2);
INSERT INTO Frp_Header (FrpNumber, FrpDate, DateBegin, DateEnd, Subject_ID, MunicipalDistrict_ID,
                        ExAuthority_ID, Forestry_ID, Partner_ID, Signer_Date, Contract_ID,
                        Contract_RegNumber, Contract_RegDate) VALUES
  ('3', '2024-04-05', '2024-01-01', '2024-03-31', 'B50', 'B:M1', 'B050', 'B:F1', 1, '2024-04-06',
   1, 'R-1', '2020-02-01');
INSERT INTO Frp_Attachments (Attachment_ID) VALUES (3);
)SQL";

void fill(sqlite3* db, int rows) {
    // The report's lines with their units.
    std::vector<std::pair<qint64, QByteArray>> lines;
    {
        db::Statement st(db, QByteArrayView("Select ID, UnitType_ID From d_ReportRates Where "
                                            "RateType_ID = 3 And UnitType_ID Is Not Null "
                                            "Order By Nn"));
        while (st.step()) {
            lines.emplace_back(st.int64(0), st.text(1).toUtf8());
        }
    }
    if (lines.empty()) {
        std::fprintf(stderr, "the template has no lines of the reproduction report\n");
        std::exit(1);
    }
    db::Statement st(db, QByteArrayView("INSERT INTO Frp_Reproductions (ReportRate_ID, "
                                        "Forestry_ID, SubForestry_ID, Tract_ID, Quarter, "
                                        "TaxationUnit, Tree_ID, Value, UnitType_ID, Note) VALUES "
                                        "(?, 'B:F1', 'B:S1', 'B:T1', ?, ?, ?, ?, ?, ?)"));
    for (int r = 0; r < rows; ++r) {
        const auto& line = lines[static_cast<size_t>(r) % lines.size()];
        st.bindInt64(1, line.first);
        // A place of its own for each row: no two rows are summed into one.
        st.bindText(2, QByteArray::number(1 + r / 40));
        st.bindText(3, QByteArray::number(1 + r % 40));
        if (r % 3 == 0) {
            st.bindNull(4);
        } else {
            st.bindText(4, "B100");
        }
        st.bindDouble(5, 0.5 + r % 97);
        st.bindText(6, line.second);
        if (r % 5 == 0) {
            st.bindText(7, "весенняя посадка");
        } else {
            st.bindNull(7);
        }
        st.run();
        st.reset();
    }
}

// Answers the save dialog with the output folder and records every message.
class Services : public xmlbench::BenchServices {
  public:
    QStringList texts;
    ui::Answer message(QWidget* owner, const QString& caption, const QString& text,
                       ui::Buttons buttons) override {
        texts << text;
        return xmlbench::BenchServices::message(owner, caption, text, buttons);
    }
};

// Where --keep puts the documents written (empty: nowhere).
QString gKeep;
// --parts: the steps of the button timed one by one after each run.
bool gParts = false;

// The button's steps one by one, as it takes them: the rows read again, the report lines, the
// document, its validation (ms, on standard error).
void parts(TfmReproduction& form, const QString& target) {
    QElapsedTimer t;
    t.start();
    form.qHdr->refresh();
    form.qFrp->refresh();
    const double refresh = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    form.qRepFrp->close();
    form.qRepFrp->setSql(reproduction::RepFrpSql(reproduction::RepFrpVariant::Xml));
    form.qRepFrp->open();
    const double lines = double(t.nsecsElapsed()) / 1e6;
    TXmlReproduction writer(form.dm, form.qHdr, form.qRepFrp);
    t.restart();
    writer.CreateXml(target);
    const double write = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    const QString invalid =
        writer.CheckXml(base::joinPath(form.dm->AppPath, periodic::reproductionProfile().xsdPath));
    const double check = double(t.nsecsElapsed()) / 1e6;
    form.qRepFrp->close();
    std::fprintf(stderr,
                 "  rows again %.1f ms, report lines %.1f ms, document %.1f ms, "
                 "validation %.1f ms%s\n",
                 refresh, lines, write, check, invalid.isEmpty() ? "" : " (invalid)");
}

xmlbench::Result runOnce(const QString& appDir, int rows) {
    QTemporaryDir dir;
    const QString project = dir.path() + QLatin1Char('/');
    const QString dbFile = xmlbench::newProject(dir, appDir);
    {
        sqlite3* raw = nullptr;
        sqlite3_open(dbFile.toUtf8().constData(), &raw);
        db::SqliteHandle file(raw);
        xmlbench::exec(file.get(), QStringLiteral("BEGIN"));
        xmlbench::exec(file.get(), QString::fromUtf8(kHeader));
        fill(file.get(), rows);
        xmlbench::exec(file.get(), QStringLiteral("COMMIT"));
    }
    Services services;
    services.folder = project + QStringLiteral("out");
    ui::setServices(&services);
    xmlbench::Result r;
    RunReportFrame(
        0, appDir, project, QStringLiteral("ReproductionDialog"),
        [] { return std::make_unique<TfmReproduction>(); },
        [&](TReportForm* f) {
            auto& form = static_cast<TfmReproduction&>(*f);
            form.show();
            (void)QTest::qWaitForWindowExposed(&form);
            while (form.tmr->isActive()) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            r = xmlbench::timeWriterAndXmllint(rows, [&] {
                form.bbXml->click();
                return services.folder + QStringLiteral("/forestReproduction.xml");
            });
            if (gParts) {
                parts(form, project + QStringLiteral("parts"));
            }
            form.done(QDialog::Rejected);
        });
    ui::setServices(nullptr);
    // A document that is not the complete report would measure less than the writer's work.
    if (services.texts != QStringList{QStringLiteral("Создание xml-файла успешно завершено.")}) {
        std::fprintf(stderr, "the export told: %s\n",
                     services.texts.join(QStringLiteral(" | ")).toUtf8().constData());
        std::exit(1);
    }
    if (!gKeep.isEmpty()) {
        const QString kept = gKeep + QStringLiteral("/forestReproduction_%1.xml").arg(rows);
        QFile::remove(kept);
        QFile::copy(services.folder + QStringLiteral("/forestReproduction.xml"), kept);
        const QString keptProject = gKeep + QStringLiteral("/forestReproduction_%1.db").arg(rows);
        QFile::remove(keptProject);
        QFile::copy(dbFile, keptProject);
    }
    r.messages = 0;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    // --parts and --keep DIR are taken out of the arguments; the rest are the sizes.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--parts") == 0) {
            gParts = true;
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            gKeep = QString::fromLocal8Bit(argv[++i]);
        } else {
            args.push_back(argv[i]);
        }
    }
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    const auto best = [&](int rows) {
        xmlbench::Result r = runOnce(appDir, rows);
        for (int i = 1; i < kRuns; ++i) {
            const xmlbench::Result again = runOnce(appDir, rows);
            r.writer = std::min(r.writer, again.writer);
            r.writerCpu = std::min(r.writerCpu, again.writerCpu);
            r.xmllint = std::min(r.xmllint, again.xmllint);
            r.xmllintCpu = std::min(r.xmllintCpu, again.xmllintCpu);
        }
        return r;
    };
    return xmlbench::main(argc, argv, "rows", {2000, 4000, 20000}, 100, best);
}
