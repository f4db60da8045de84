// The development project's XML writer over projects of N object rows must grow linearly with
// N and stay within a small multiple of what it takes xmllint to merely reformat the document
// the writer produced. Prints, for each size, the writer's time, xmllint's time on the same
// file, their ratio and the writer's growth against the previous size, as wall-clock and as
// CPU time.
//
//   devproject_xml_bench [ROWS...]      default: 5000 10000 20000
//
// The objects part's section gets ROWS object rows (existing and projected objects of both
// kinds, drawn in turn from the shipped objects dictionary with its names used twice); every
// other section table, the forest-use object sections among them, gets ROWS / 100 rows with
// dictionary keys, so that each kind of section is written as well.

#include <sqlite3.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/dac/dm_fdac.h"
#include "platform/base/error.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"
#include "reports/development_project/xml/xml_development_project.h"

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

std::vector<std::pair<QString, QString>> columnsOf(sqlite3* db, const QString& table) {
    std::vector<std::pair<QString, QString>> columns;
    db::Statement st(db, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (st.step()) {
        columns.emplace_back(st.text(1), st.text(2));
    }
    return columns;
}

QStringList sectionTables(sqlite3* db) {
    QStringList tables;
    db::Statement st(db, QByteArrayView("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                        "name LIKE 'Pol\\_%' ESCAPE '\\' ORDER BY name"));
    while (st.step()) {
        tables << st.text(0);
    }
    return tables;
}

QStringList keysOf(sqlite3* db, const QString& sql) {
    QStringList keys;
    db::Statement st(db, sql);
    while (st.step()) {
        keys << st.text(0);
    }
    if (keys.isEmpty()) {
        keys << QString();
    }
    return keys;
}

// The dictionaries the generated rows draw their keys and kept names from.
struct Dictionaries {
    explicit Dictionaries(sqlite3* db) : db_(db) {
        objects = keysOf(
            db, QStringLiteral("SELECT ID FROM d_Objects WHERE Kind IN ('1', '2') ORDER BY ID"));
        for (const QString& id : objects) {
            objectNames << keysOf(db, QStringLiteral("SELECT Content FROM d_Objects WHERE ID = "
                                                     "'%1'")
                                          .arg(id))
                               .value(0);
        }
        measures = keysOf(db, QStringLiteral("SELECT ID FROM d_Measures ORDER BY ID"));
        for (const QString& id : measures) {
            measureNames << keysOf(db, QStringLiteral("SELECT Content FROM d_Measures WHERE ID = "
                                                      "'%1'")
                                           .arg(id))
                                .value(0);
        }
        formCuttings = keysOf(db, QStringLiteral("SELECT Content FROM d_FormCuttings ORDER BY ID"));
    }

    const QStringList& keys(const QString& table, const QString& where = QString()) {
        const QString key = table + where;
        auto it = cache_.find(key);
        if (it == cache_.end()) {
            it = cache_.insert(
                key,
                keysOf(db_, QStringLiteral("SELECT ID FROM %1%2 ORDER BY ID")
                                .arg(table, where.isEmpty() ? QString()
                                                            : QStringLiteral(" WHERE ") + where)));
        }
        return *it;
    }

    QStringList objects, objectNames, measures, measureNames, formCuttings;

  private:
    sqlite3* db_;
    QHash<QString, QStringList> cache_;
};

// The value of a column in the generated row n: a dictionary key where the column holds one,
// else a value of the column's declared type.
QVariant valueFor(Dictionaries& d, const QString& column, const QString& type, int n) {
    static const std::vector<std::pair<const char*, const char*>> dictionaries = {
        {"Forestry_ID", "d_Forestries"},
        {"SubForestry_ID", "d_SubForestries"},
        {"Tract_ID", "d_Tracts"},
        {"SpecialPurpose_ID", "d_SpecialPurposes"},
        {"Farm_ID", "d_Farms"},
        {"Tree_ID", "d_Trees"},
        {"UnitType_ID", "d_UnitTypes"},
        {"Resource_ID", "d_Resources"},
        {"LandCategory_ID", "d_LandCategories"},
        {"SanRecreationalMeasure_ID", "d_Events"},
        {"ProtectionCategory_ID", "d_ProtectionCategories"},
        {"Bonitet_ID", "d_Bonitets"},
        {"Completeness_ID", "d_Completeness"},
    };
    auto cycle = [n](const QStringList& list, int step = 1) {
        return list.at((n / step) % list.size());
    };
    for (const auto& [name, dictionary] : dictionaries) {
        if (column == QLatin1String(name)) {
            return cycle(d.keys(QLatin1String(dictionary)));
        }
    }
    if (column == QLatin1String("TypeCutting_ID")) {
        return cycle(
            d.keys(QStringLiteral("d_TypeCuttings"), QStringLiteral("Content_POL IS NOT NULL")));
    }
    if (column == QLatin1String("Object_ID")) {
        return cycle(d.objects);
    }
    if (column == QLatin1String("Object_Name")) {
        return cycle(d.objectNames);
    }
    if (column == QLatin1String("Measure_ID")) {
        return cycle(d.measures);
    }
    if (column == QLatin1String("Measure_Name")) {
        return cycle(d.measureNames);
    }
    if (column == QLatin1String("Object_State")) {
        return (n / 2) % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (column == QLatin1String("FormCutting")) {
        return cycle(d.formCuttings, 7);
    }
    if (column == QLatin1String("Year")) {
        return 2025 + n % 5;
    }
    if (column == QLatin1String("Quarter") || column == QLatin1String("TaxationUnit") ||
        column == QLatin1String("ObjNumber") || column == QLatin1String("Number")) {
        return QString::number(1 + n % 150);
    }
    const QString t = type.toUpper();
    if (t.startsWith(QLatin1String("DATE"))) {
        return QStringLiteral("2025-06-01");
    }
    if (t.startsWith(QLatin1String("INT"))) {
        return 1 + n % 90;
    }
    if (t.startsWith(QLatin1String("REAL"))) {
        return (1 + n % 97) / 4.0;
    }
    return QStringLiteral("Текст %1").arg(n);
}

void fill(sqlite3* db, Dictionaries& d, const QString& table, int rows) {
    if (rows <= 0) {
        return;
    }
    const auto columns = columnsOf(db, table);
    QStringList names;
    QStringList marks;
    for (const auto& [name, type] : columns) {
        if (name != QLatin1String("ID")) {
            names << name;
            marks << QStringLiteral("?");
        }
    }
    db::Statement st(
        db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int n = 0; n < rows; ++n) {
        int i = 0;
        for (const auto& [name, type] : columns) {
            if (name == QLatin1String("ID")) {
                continue;
            }
            st.bind(++i, valueFor(d, name, type, n));
        }
        try {
            st.run();
        } catch (const base::Error& e) {
            std::fprintf(stderr, "%s: %s\n", table.toUtf8().constData(), e.what());
            std::exit(1);
        }
        st.reset();
    }
}

const char* const kObjectTables[] = {
    "Pol_ObjectLocation",
    "Pol_FishLocation",
    "Pol_RecreationLocationCapital",
    "Pol_RecreationLocationNonCapital",
    "Pol_GeologyLocation",
    "Pol_HydroLocation",
    "Pol_LinearLocation",
    "Pol_TimberLocation",
};

const char* const kHeader = R"SQL(
INSERT INTO Documents (ID, Doc_Type, Doc_Name, Doc_Number, Doc_Date) VALUES
  (1, 1, 'Договор аренды', '15/2024', '2024-03-01'), (2, 2, 'Доверенность', '7', '2024-01-10');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName,
                      Emp_Document_ID) VALUES
  (1, 0, 'ООО "Лес"', '7701234567', '1027700132195', 'Иван', 'Петров', 2),
  (2, 0, 'АО "Проект"', '7707654321', NULL, 'Анна', 'Смирнова', NULL);
INSERT INTO ForestDevelopmentProject (ID, Position, TotalArea, Grounds, Partner_ID, UsageType,
  Contract_ID, UsePeriodYears, Regulations, ValidityPeriod, Developer_ID, YearForestManagement,
  Resin_Technologies, NonTimber_Technologies, Food_Characteristics, Food_Technologies,
  Agri_Technologies, SurveyWorkBool) VALUES
  (1, 'Кварталы 1-150', 12500, 'Договор аренды', 1, 'Заготовка древесины', 1, 49,
   'Лесной кодекс', '2034-12-31', 2, '2015', 'Подсочка', 'Сбор', 'Ягоды', 'Сбор', 'Пашня', 1);
INSERT INTO Pol_DocumentStructure (ID, ID_Table, Table_Number)
  SELECT ID, IFNULL(Id_Row, '') || ID_Table, 1 FROM d_DocumentStruct;
)SQL";

// Answers the folder choice and counts what the writer reports.
class BenchServices : public ui::Services {
  public:
    QString folder;
    int messages = 0;
    ui::Answer message(QWidget*, const QString&, const QString&, ui::Buttons) override {
        ++messages;
        return ui::Answer::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return folder;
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
    int rows;
    double writer;
    double xmllint;
    double writerCpu;
    double xmllintCpu;
    qint64 bytes;
    int messages;
};

Result run(const QString& appDir, int rows) {
    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("forestry.db"));
    if (!QFile::copy(appDir + QStringLiteral("template/forestry_template.db"), dbFile)) {
        std::fprintf(stderr, "no template under %s\n", appDir.toUtf8().constData());
        std::exit(1);
    }
    QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* raw = nullptr;
    sqlite3_open(dbFile.toUtf8().constData(), &raw);
    db::SqliteHandle file(raw);
    sqlite3* db = file.get();
    exec(db, QStringLiteral("BEGIN"));
    exec(db, QString::fromUtf8(kHeader));
    Dictionaries dictionaries(db);
    QStringList objectTables;
    for (const char* t : kObjectTables) {
        objectTables << QLatin1String(t);
        fill(db, dictionaries, QLatin1String(t), objectTables.size() == 1 ? rows : rows / 100);
    }
    for (const QString& t : sectionTables(db)) {
        if (!objectTables.contains(t) && t != QLatin1String("Pol_DocumentStructure") &&
            t != QLatin1String("Pol_AverageAnnualVolumes")) {
            fill(db, dictionaries, t, rows / 100);
        }
    }
    exec(db, QStringLiteral("COMMIT"));
    file.reset();

    BenchServices services;
    services.folder = dir.filePath(QStringLiteral("out"));
    ui::setServices(&services);
    TdmFDac dm(nullptr, 0, appDir);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::exit(1);
    }
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    TXmlDevelopmentProject writer(dm, 1);
    writer.CreateXml(services.folder);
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
    return {rows,
            writerTime,
            lintTime,
            writerCpu,
            lintCpu,
            QFile(writer.XmlFile).size(),
            services.messages};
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
        sizes = {5000, 10000, 20000};
    }
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    // Wall-clock times, then CPU times (the writer's process, xmllint as a child), which a
    // machine busy with other work disturbs less.
    std::printf("%8s %9s %9s %7s %7s | %9s %9s %7s %7s | %6s %8s\n", "rows", "writer s",
                "xmllint s", "ratio", "growth", "writer c", "xmllint c", "ratio", "growth", "MB",
                "messages");
    // One small run first, so that what a process pays once (plugins, fonts, the first
    // connection) is not charged to the first size.
    run(appDir, 500);
    std::vector<Result> results;
    results.reserve(sizes.size());
    for (int rows : sizes) {
        results.push_back(run(appDir, rows));
        const Result& r = results.back();
        char growth[16] = "-";
        char growthCpu[16] = "-";
        if (results.size() > 1) {
            const Result& p = results[results.size() - 2];
            std::snprintf(growth, sizeof growth, "%.2fx", r.writer / p.writer);
            std::snprintf(growthCpu, sizeof growthCpu, "%.2fx", r.writerCpu / p.writerCpu);
        }
        std::printf("%8d %9.3f %9.3f %6.2fx %7s | %9.3f %9.3f %6.2fx %7s | %6.1f %8d\n", r.rows,
                    r.writer, r.xmllint, r.writer / r.xmllint, growth, r.writerCpu, r.xmllintCpu,
                    r.writerCpu / r.xmllintCpu, growthCpu, static_cast<double>(r.bytes) / 1e6,
                    r.messages);
        std::fflush(stdout);
    }
    return 0;
}
