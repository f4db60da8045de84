// The writers of the two federal reports (fire security, forest protection) over projects of N
// report rows must grow linearly with N and stay within a small multiple of what it takes xmllint
// to merely reformat the document the writer produced. Prints, per report and size, the writer's
// time (building, saving and validating the document), xmllint's time on the same file, their
// ratio and the writer's growth against the previous size, as wall-clock and as CPU time.
//
//   federal_xml_bench [--keep DIR] [ROWS...]      default: 8000 16000 32000
//
// --keep copies each size's document to DIR/<root>_ROWS.xml (forestFireSecurity_2000.xml,
// forestProtection_2000.xml), so that the output of two builds can be compared byte for byte.
//
// Each time is the best of three runs.
//
// The rows cycle through the report's lines, each with a forestry, sub-forestry, tract, quarter,
// taxation unit, value and year, so that every element of a row is written.

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/xml_bench.h"
#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"
#include "reports/federal_305/federal_module.h"
#include "reports/federal_305/xml_federal_writer.h"

namespace {

constexpr int kRuns = 3;

// The program ends when SQLite refuses a statement. The authority's code is one of the
// bench's own, of a form the agency's catalogue never gives (its codes are digits), so that
// the row is ours in a template with the catalogues loaded as in one without.
const char* const kRows = R"SQL(
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, LandType_ID, Value, ID_OLD) VALUES
  ('B050', 'Комитет лесного хозяйства Московской области', '50', '1', '050', '50');
INSERT INTO d_MunicipalDistricts (ID, Content, Subject_ID) VALUES ('M1', 'Истринский район', '50');
INSERT INTO d_Forestries (ID, Content, Subject_ID, LandType_ID, LandType_name, Value) VALUES
  ('50:F1', 'Истринское лесничество', '50', '1', 'Земли лесного фонда', 'F1');
INSERT INTO d_SubForestries (ID, Content, Subject_ID, Forestry_ID, Value) VALUES
  ('50:S1', 'Павловское участковое', '50', '50:F1', 'S1');
INSERT INTO d_Tracts (ID, Content, Subject_ID, SubForestry_ID) VALUES
  ('50:T1', 'Урочище Тестовое', '50', '50:S1');
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '01', '12/3', 'Договор аренды', '2020-01-15'),
  (2, 1, '02', '7', 'Доверенность', '2023-05-04');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Phone, Email, Emp_FirstName,
                      Emp_LastName, Emp_Partmonic, Emp_Post, Emp_Document_ID) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', '+7 495 1234567', 'les@example.ru', 'Иван',
   'Петров', 'Сергеевич', 'Директор', 2);
)SQL";

struct Report {
    const char* name;
    const char* prefix;     // of the header's columns and tables
    const char* rowsTable;  // the report's rows
    int rateType;           // of its lines in d_ReportRates
    const char* root;       // the document's root element, the name of a kept copy
};

const Report kReports[] = {
    {"fire security", "Ffs", "Ffs_FireSecurities", 1, "forestFireSecurity"},
    {"protection", "Fpt", "Fpt_Protections", 2, "forestProtection"},
};

// Where --keep puts the documents written (empty: nowhere).
QString gKeep;

void fill(sqlite3* db, const Report& report, int rows) {
    xmlbench::exec(db,
                   QStringLiteral("INSERT INTO %1_Header (%1Number, %1Date, DateBegin, DateEnd, "
                                  "Subject_ID, MunicipalDistrict_ID, ExAuthority_ID, Forestry_ID, "
                                  "Partner_ID, Signer_Date, Contract_ID, Contract_RegNumber, "
                                  "Contract_RegDate) VALUES ('15', '2024-04-05', '2024-01-01', "
                                  "'2024-03-31', '50', 'M1', 'B050', '50:F1', 1, '2024-04-06', 1, "
                                  "'R-1', '2020-02-01')")
                       .arg(QLatin1String(report.prefix)));
    // The report's lines that take a value (no group headings), with their units.
    std::vector<std::pair<qint64, QByteArray>> lines;
    {
        db::Statement st(db, QByteArrayView("Select ID, UnitType_ID From d_ReportRates Where "
                                            "RateType_ID = ? And UnitType_ID Is Not Null "
                                            "Order By Nn"));
        st.bindInt64(1, report.rateType);
        while (st.step()) {
            lines.emplace_back(st.int64(0), st.text(1).toUtf8());
        }
    }
    if (lines.empty()) {
        std::fprintf(stderr, "the template has no lines of the %s report\n", report.name);
        std::exit(1);
    }
    db::Statement st(
        db, QByteArrayView(QStringLiteral("INSERT INTO %1 (ReportRate_ID, Forestry_ID, "
                                          "SubForestry_ID, Tract_ID, Quarter, TaxationUnit, "
                                          "Value, UnitType_ID, Year) VALUES (?, '50:F1', "
                                          "'50:S1', '50:T1', ?, ?, ?, ?, 2024)")
                               .arg(QLatin1String(report.rowsTable))
                               .toUtf8()));
    for (int r = 0; r < rows; ++r) {
        const auto& line = lines[static_cast<size_t>(r) % lines.size()];
        st.bindInt64(1, line.first);
        st.bindText(2, QByteArray::number(1 + r % 150));
        st.bindText(3, QByteArray::number(1 + r % 40));
        st.bindDouble(4, 0.5 + r % 97);
        st.bindText(5, line.second);
        st.run();
        st.reset();
    }
}

xmlbench::Result run(const QString& appDir, const Report& report, int rows) {
    QTemporaryDir dir;
    const QString dbFile = xmlbench::newProject(dir, appDir);
    {
        sqlite3* raw = nullptr;
        sqlite3_open(dbFile.toUtf8().constData(), &raw);
        db::SqliteHandle file(raw);
        xmlbench::exec(file.get(), QStringLiteral("BEGIN"));
        xmlbench::exec(file.get(), QString::fromUtf8(kRows));
        fill(file.get(), report, rows);
        xmlbench::exec(file.get(), QStringLiteral("COMMIT"));
    }

    xmlbench::BenchServices services;
    ui::setServices(&services);
    QObject owner;
    federal305::TdmFederalReport* module = nullptr;
    std::unique_ptr<federal305::TXmlFederalReport305> writer;
    if (report.rateType == 2) {
        auto* m = new federal305::TdmForestProtection(&owner, 0, appDir, dbFile);
        module = m;
        writer = std::make_unique<federal305::TXmlForestProtection_v3_0_5>(m);
    } else {
        auto* m = new federal305::TdmForestFireSecurity(&owner, 0, appDir, dbFile);
        module = m;
        writer = std::make_unique<federal305::TXmlForestFireSecurity_v3_0_5>(m);
    }
    if (!module->dm->Connect()) {
        std::exit(1);
    }
    module->qHdr->open();
    module->qRows->open();
    const QString out = dir.filePath(QStringLiteral("out")) + QLatin1Char('/');
    writer->XmlPath = out;
    writer->XmlFile = out + QStringLiteral("report.xml");
    writer->ImgPath = out + QStringLiteral("files/");
    writer->DocGUID = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    xmlbench::Result r = xmlbench::timeWriterAndXmllint(rows, [&] {
        writer->CreateXml();
        if (!QFile::exists(writer->XmlFile)) {
            std::fprintf(stderr, "the writer wrote nothing\n");
            std::exit(1);
        }
        return writer->XmlFile;
    });
    // A document that is not the complete report would measure less than the writer's work.
    if (!writer->CheckOk || !writer->ValidationMessage.isEmpty()) {
        std::fprintf(stderr, "the %s report is not valid: %s %s\n", report.name,
                     writer->findings().messages().join(QLatin1Char(' ')).toUtf8().constData(),
                     writer->ValidationMessage.toUtf8().constData());
        std::exit(1);
    }
    if (!gKeep.isEmpty()) {
        const QString kept =
            gKeep + QStringLiteral("/%1_%2.xml").arg(QLatin1String(report.root)).arg(rows);
        QFile::remove(kept);
        QFile::copy(writer->XmlFile, kept);
    }
    ui::setServices(nullptr);
    r.messages = static_cast<int>(writer->findings().messages().size());
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    // --keep DIR is taken out of the arguments; the rest are the sizes.
    std::vector<char*> args(argv, argv + argc + 1);  // with the null that ends them
    for (size_t i = 1; i + 2 < args.size(); ++i) {
        if (std::strcmp(args[i], "--keep") == 0) {
            gKeep = QString::fromLocal8Bit(args[i + 1]);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    for (const Report& report : kReports) {
        std::printf("%s report:\n", report.name);
        std::fflush(stdout);
        // The best of a few runs: the first run of a size pays for growing the heap.
        const auto best = [&](int rows) {
            xmlbench::Result r = run(appDir, report, rows);
            for (int i = 1; i < kRuns; ++i) {
                const xmlbench::Result again = run(appDir, report, rows);
                r.writer = std::min(r.writer, again.writer);
                r.writerCpu = std::min(r.writerCpu, again.writerCpu);
                r.xmllint = std::min(r.xmllint, again.xmllint);
                r.xmllintCpu = std::min(r.xmllintCpu, again.xmllintCpu);
            }
            return r;
        };
        if (const int rc = xmlbench::main(argc, argv, "rows", {8000, 16000, 32000}, 200, best);
            rc != 0) {
            return rc;
        }
    }
    return 0;
}
