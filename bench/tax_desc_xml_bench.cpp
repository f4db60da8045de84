// The taxation description's XML writer over projects of N taxation units must grow linearly
// with N and stay within a small multiple of what it takes xmllint to merely reformat the
// document the writer produced. Prints, for each size, the writer's time, xmllint's time on the
// same file, their ratio and the writer's growth against the previous size, as wall-clock and
// as CPU time.
//
//   tax_desc_xml_bench [UNITS...]      default: 1000 2000
//
// Each unit has two rows: a pine of the first storey and a spruce of the second, with the
// unit's characteristics and an activity, so that every block of a unit is written.

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"
#include "reports/periodic/tax_desc_cutting/xml_tax_desc_cutting.h"

namespace {

// The program ends when SQLite refuses a statement.
void exec(sqlite3* db, const QString& sql) {
    try {
        db::Statement::execute(db, sql.toUtf8());
    } catch (const base::Error& e) {
        std::fprintf(stderr, "%s\n%s\n", e.what(), sql.left(200).toUtf8().constData());
        std::exit(1);
    }
}

const char* const kHeader = R"SQL(
INSERT INTO Documents (ID, Doc_Type, Doc_Code, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '05', '12/3', 'Договор аренды', '2020-01-15'),
  (2, 1, NULL, '7', 'Доверенность', '2023-05-04');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName,
                      Emp_Partmonic, Emp_Post, Emp_Document_ID) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', 'Иван', 'Петров', 'Сергеевич', 'Директор', 2);
INSERT INTO TDC_Header (TdcNumber) VALUES (NULL);
UPDATE TDC_Header SET TdcNumber = '15', TdcDate = '2024-03-01', Subject_ID = '50',
  PurposeForest_ID = '2', AreaSquare = 2.5, InaccuracySquare = 0.1, AreaCutting = 2.25,
  FormCutting_ID = '1', TypeCutting_ID = '0001', Farm_ID = '3510001', Intensity = 100,
  Completeness_ID = '03', ValueCuttingOver = 210, Inspector_ID = 1, Applicant_ID = 1,
  Signer_Date = '2024-03-02', Signer_Org = 'ООО Лес', Contract_ID = 1;
UPDATE ForestLocations SET ForestryName = 'Дмитровское', ForestryNo = '50:G_01531',
  Quarter = '21', CuttingArea = '3' WHERE ID = (SELECT Location_ID FROM TDC_Header);
)SQL";

void fill(sqlite3* db, int units) {
    db::Statement st(db, QByteArrayView(
        "INSERT INTO TDC_TaxationDescriptions (TaxationNumber, TaxationSquare, CuttingSquares, "
        "Bonitet_ID, DiscriptionTree_ID, CompositionForestPlantation, TreeStorey_ID, "
        "TreeStoreyHeight, Completeness_ID, Tree_ID, Age, Height, Diameter, "
        "MarketabilityClass_ID, StockOnHectare, Stock, StockForTree, Volume, "
        "VolumeWoodCommodity, VolumeFuelWood, Undergrowth, UndergrowthAge, UndergrowthHeight, "
        "UndergrowthCount, UndergrowthSquare, LandTwo_ID, Relief_ID, ReliefSlope_ID, "
        "ReliefDirection, LandFour_ID, Activities_ID) VALUES (?, ?, ?, '3', '100100', '7С3Е', ?, "
        "?, '07', ?, ?, ?, ?, '1', ?, ?, ?, ?, ?, ?, '5Е5Б', 15, 2.5, 1200, 0.5, '1', '1', '2', "
        "5, '3', ?)"));
    for (int u = 1; u <= units; ++u) {
        for (int storey = 1; storey <= 2; ++storey) {
            int i = 0;
            st.bindInt64(++i, u);
            st.bindDouble(++i, 1.5 + u % 7);
            st.bindDouble(++i, 0.25 * (1 + u % 5));
            st.bindText(++i, storey == 1 ? "1" : "2");
            st.bindDouble(++i, storey == 1 ? 24 : 12.5);
            st.bindText(++i, storey == 1 ? "100100" : "100200");
            st.bindInt64(++i, 40 + u % 30 + storey);
            st.bindDouble(++i, 20 + u % 9);
            st.bindDouble(++i, 22.5 + u % 11);
            st.bindDouble(++i, 150 + u % 40);
            st.bindDouble(++i, 200.25 + u % 70);
            st.bindDouble(++i, 120 + u % 13);
            st.bindDouble(++i, 37.5 + u % 17);
            st.bindDouble(++i, 30 + u % 3);
            st.bindDouble(++i, 7.5);
            st.bindText(++i, storey == 1 ? "1" : "3");
            st.run();
            st.reset();
        }
    }
}

class BenchServices : public ui::Services {
  public:
    int messages = 0;
    ui::Answer message(QWidget*, const QString&, const QString&, ui::Buttons) override {
        ++messages;
        return ui::Answer::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QString clipboardText() override { return QString(); }
    void setClipboardText(const QString&) override {}
    bool openExternally(const QString&) override { return false; }
};

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Result {
    int units;
    double writer;
    double xmllint;
    double writerCpu;
    double xmllintCpu;
    qint64 bytes;
    int messages;
};

Result run(const QString& appDir, int units) {
    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("forestry.db"));
    if (!QFile::copy(appDir + QStringLiteral("template/forestry_template.db"), dbFile)) {
        std::fprintf(stderr, "no template under %s\n", appDir.toUtf8().constData());
        std::exit(1);
    }
    QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        sqlite3* raw = nullptr;
        sqlite3_open(dbFile.toUtf8().constData(), &raw);
        db::SqliteHandle file(raw);
        exec(file.get(), QStringLiteral("BEGIN"));
        exec(file.get(), QString::fromUtf8(kHeader));
        fill(file.get(), units);
        exec(file.get(), QStringLiteral("COMMIT"));
    }

    BenchServices services;
    ui::setServices(&services);
    TdmFDac dm(nullptr, 0, appDir);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::exit(1);
    }
    const auto header = dm.OpenSQL(QStringLiteral("Select * From TDC_Header"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    TXmlTaxDescCutting writer(&dm, header.get());
    if (!writer.CreateXml(out) || writer.XmlFile.isEmpty()) {
        std::fprintf(stderr, "the writer wrote nothing\n");
        std::exit(1);
    }
    const double writerTime = timer.nsecsElapsed() / 1e9;
    const double writerCpu = cpuSeconds() - cpuStart;
    ui::setServices(nullptr);

    QProcess lint;
    lint.setStandardOutputFile(QProcess::nullDevice());
    timer.restart();
    const double childStart = childCpuSeconds();
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--format"), writer.XmlFile});
    if (!lint.waitForFinished(-1) || lint.exitCode() != 0) {
        std::fprintf(stderr, "xmllint failed on %s\n", writer.XmlFile.toUtf8().constData());
        std::exit(1);
    }
    const double lintTime = timer.nsecsElapsed() / 1e9;
    const double lintCpu = childCpuSeconds() - childStart;
    return {units,
            writerTime,
            lintTime,
            writerCpu,
            lintCpu,
            QFile(writer.XmlFile).size(),
            static_cast<int>(writer.findings().messages().size())};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 2000};
    }
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    // Wall-clock times, then CPU times (the writer's process, xmllint as a child), which a
    // machine busy with other work disturbs less.
    std::printf("%8s %9s %9s %7s %7s | %9s %9s %7s %7s | %6s %8s\n", "units", "writer s",
                "xmllint s", "ratio", "2N/N", "writer c", "xmllint c", "ratio", "2N/N", "MB",
                "messages");
    // One small run first, so that what a process pays once (plugins, the first connection)
    // is not charged to the first size.
    run(appDir, 50);
    std::vector<Result> results;
    results.reserve(sizes.size());
    for (int units : sizes) {
        results.push_back(run(appDir, units));
        const Result& r = results.back();
        char growth[16] = "-";
        char growthCpu[16] = "-";
        if (results.size() > 1) {
            const Result& p = results[results.size() - 2];
            std::snprintf(growth, sizeof growth, "%.2fx", r.writer / p.writer);
            std::snprintf(growthCpu, sizeof growthCpu, "%.2fx", r.writerCpu / p.writerCpu);
        }
        std::printf("%8d %9.3f %9.3f %6.2fx %7s | %9.3f %9.3f %6.2fx %7s | %6.1f %8d\n", r.units,
                    r.writer, r.xmllint, r.writer / r.xmllint, growth, r.writerCpu, r.xmllintCpu,
                    r.writerCpu / r.xmllintCpu, growthCpu, static_cast<double>(r.bytes) / 1e6,
                    r.messages);
        std::fflush(stdout);
    }
    return 0;
}
