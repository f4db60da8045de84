// The forest declaration's XML writer over generated projects, timed against xmllint --format
// of the very document it wrote: parsing and writing that text again is the floor any writer
// of it stands on.
//
//   declaration_bench [--keep DIR] [OBJECTS...]      default: 250 500 1000
//
// --keep copies each size's document to DIR/forestDeclaration_OBJECTS.xml, so that the output
// of two builds can be compared.
//
// Each object has one forest layer row, 20 appendix rows (four of each kind 1 to 4, two of
// each scheme kind) and 10 measured points (two on its tie line, eight on its contour); ten
// documents carry files. 500 objects are thus 10,000 appendix rows and 5,000 points. The
// writer's time is that of CreateXml (all sections, the attachment files and the save); the
// baseline is the wall time of "xmllint --format" on the written file, process start included.
// Both are the best of three runs.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/declaration/declaration_sql.h"
#include "reports/periodic/declaration/xml/xml_declaration.h"

namespace {

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

void exec(sqlite3* db, const QString& sql) {
    check(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), db,
          sql.left(60).toUtf8().constData());
}

// One prepared insert, run once per row with the values bound by position (text or NULL).
class Insert {
  public:
    Insert(sqlite3* db, const char* sql) : db_(db) {
        check(sqlite3_prepare_v2(db, sql, -1, &st_, nullptr), db, sql);
    }
    ~Insert() { sqlite3_finalize(st_); }
    void run(std::initializer_list<QVariant> values) {
        int i = 1;
        for (const QVariant& v : values) {
            if (v.isNull()) {
                sqlite3_bind_null(st_, i);
            } else if (v.typeId() == QMetaType::Double) {
                sqlite3_bind_double(st_, i, v.toDouble());
            } else if (v.typeId() == QMetaType::Int) {
                sqlite3_bind_int(st_, i, v.toInt());
            } else if (v.typeId() == QMetaType::QByteArray) {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(st_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            } else {
                const QByteArray t = v.toString().toUtf8();
                sqlite3_bind_text(st_, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            ++i;
        }
        check(sqlite3_step(st_), db_, "insert");
        sqlite3_reset(st_);
    }

  private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

QString code(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

// A project of the template with the declaration's header and `objects` forest objects.
void generate(const QString& file, int objects) {
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db, "open");
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"));
    exec(db, QStringLiteral(R"(
INSERT INTO d_Subjects (ID, Content) VALUES ('B50', 'Тестовая область');
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID) VALUES ('B050', 'Комитет', 'B50');
INSERT INTO d_TypeCuttings (ID, Content) VALUES ('B001', 'Сплошная рубка');
INSERT INTO d_Farms (ID, Content) VALUES ('B351', 'Хвойное');
INSERT INTO d_Trees (ID, Content) VALUES ('B100', 'Сосна');
INSERT INTO d_Measures (ID, Content) VALUES ('B10', 'Строительство');
INSERT INTO d_Objects (ID, Content) VALUES ('B01', 'Лесная дорога');
INSERT INTO d_UnitTypes (ID, Content, ShortName) VALUES ('B168', 'Кубический метр', 'куб.м');
INSERT INTO d_Resources (ID, Content) VALUES ('B1', 'Живица');
INSERT INTO d_UsageTypes (ID, Content) VALUES ('B2', 'Заготовка древесины');
INSERT INTO Documents (ID, Doc_Type, Doc_Number, Doc_Name, Doc_Date) VALUES
  (1, 1, '12/3', 'Договор аренды', '2020-01-15'), (2, 1, '7', 'Доверенность', '2023-05-04');
INSERT INTO Partners (ID, PartnerType_ID, Org_Name, Inn, Ogrn, Emp_FirstName, Emp_LastName,
    Emp_Post, Emp_Document_ID) VALUES
  (1, 0, 'ООО Лес', '7701234567', '1027700132195', 'Иван', 'Петров', 'Директор', 2);
INSERT INTO ForestDeclaration (ID, DecNumber, DecDate, Subject_ID, ExAuthority_ID, DateBegin,
    DateEnd, Partner_ID, Signer_Date, Contract_ID, CoordinateSystem, SurveyWorkBool) VALUES
  (1, '12', '2024-03-01', 'B50', 'B050', '2024-01-01', '2024-12-31', 1, '2024-03-02', 1,
   'WGS-84', 0);
INSERT INTO ForestDeclaration_UsageTypes (Declaration_ID, UsageType_ID) VALUES (1, 'B2');
)"));
    for (int f = 0; f < 5; ++f) {
        exec(db, QStringLiteral("INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('%1', "
                                "'Лесничество %2', 'B50')")
                     .arg(code("B:F", f))
                     .arg(f));
    }
    for (int s = 0; s < 10; ++s) {
        exec(db, QStringLiteral("INSERT INTO d_SubForestries (ID, Content, Forestry_ID) VALUES "
                                "('%1', 'Участковое %2', '%3')")
                     .arg(code("B:S", s))
                     .arg(s)
                     .arg(code("B:F", s % 5)));
    }
    exec(db, QStringLiteral("INSERT INTO d_Tracts (ID, Content) VALUES ('B:T1', 'Урочище')"));
    {
        Insert doc(db,
                   "INSERT INTO Documents (ID, Doc_Type, Doc_Name, File_Name, File_Ext, File_Obj, "
                   "File_Sign) VALUES (?, 3, ?, ?, 'pdf', ?, ?)");
        for (int d = 0; d < 10; ++d) {
            doc.run({10 + d, code("Схема ", d), code("scheme", d) + ".pdf",
                     QByteArray(4096, char('a' + d)),
                     d % 2 == 0 ? QVariant(QByteArray(256, 's')) : QVariant()});
        }
    }
    Insert contour(db, "INSERT INTO Obj_Contours (ID, Layer_Type) VALUES (?, 1)");
    Insert layer(db,
                 "INSERT INTO ForestLayers (Layer_Type, LayerMI_ID, ObjNumber, Forestry_ID, "
                 "SubForestry_ID, Tract_ID, Quarter, OverallArea, UsageArea) VALUES "
                 "(1, ?, ?, ?, ?, ?, ?, ?, ?)");
    Insert point(db,
                 "INSERT INTO Obj_Points (Object_ID, Binding_ID, Npol, Npnt1, Npnt2, Angle, "
                 "Length, X, Y) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?)");
    Insert data(db,
                "INSERT INTO ForestData (Data_Type, ObjNumber, Forestry_ID, SubForestry_ID, "
                "Tract_ID, Quarter, TaxationUnit, Area, AreaCutting, FormCutting, "
                "TypeCutting_ID, Farm_ID, Tree_ID, VolumeCutting, Object_ID, Object_Name, "
                "Measure_ID, UnitType_ID, Resource_ID, Volume, Scale, Scheme_ID) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < objects; ++i) {
        const int mi = 1000 + i;
        const QString number = QString::number(i + 1);
        const QString forestry = code("B:F", i % 5);
        const QString sub = code("B:S", i % 10);
        const QVariant tract = i % 3 == 0 ? QVariant(QStringLiteral("B:T1")) : QVariant();
        const QString quarter = QString::number(i % 40 + 1);
        contour.run({mi});
        layer.run({mi, number, forestry, sub, tract, quarter, 1.25 + i % 7, 1.0 + i % 3});
        for (int p = 0; p < 10; ++p) {
            point.run({mi, p < 2 ? -1 : 0, p, p + 1, 15.5 + p * 33, 10.0 + p * 1.5,
                       37.1 + i * 0.001 + p * 0.0001, 55.2 + i * 0.001 + p * 0.0001});
        }
        for (int r = 0; r < 20; ++r) {
            const int kind = r < 16 ? r / 4 + 1 : 5 + (r - 16) / 2;
            const bool object = kind == 2 || kind == 4;
            const bool scheme = kind >= 5;
            data.run({kind,
                      number,
                      forestry,
                      sub,
                      tract,
                      quarter,
                      QString::number(r % 4 + 1),
                      scheme ? QVariant() : QVariant(0.5 + r),
                      object ? QVariant(0.25) : QVariant(),
                      scheme ? QVariant() : QVariant(QStringLiteral("Сплошная рубка")),
                      scheme ? QVariant() : QVariant(QStringLiteral("B001")),
                      scheme ? QVariant() : QVariant(QStringLiteral("B351")),
                      scheme ? QVariant() : QVariant(QStringLiteral("B100")),
                      object || kind == 3 ? QVariant(12.5) : QVariant(),
                      object ? QVariant(QStringLiteral("B01")) : QVariant(),
                      object ? QVariant(QStringLiteral("Лесная дорога")) : QVariant(),
                      object ? QVariant(QStringLiteral("B10")) : QVariant(),
                      kind == 1 || kind == 3 ? QVariant(QStringLiteral("B168")) : QVariant(),
                      kind == 3 ? QVariant(QStringLiteral("B1")) : QVariant(),
                      kind == 1 || kind == 3 ? QVariant(100.0 + r) : QVariant(),
                      scheme ? QVariant(10000.0) : QVariant(),
                      scheme ? QVariant(10 + (i + r) % 10) : QVariant()});
        }
    }
    exec(db, QStringLiteral("COMMIT;"));
    sqlite3_close(db);
}

struct Run {
    double writer = 0;  // ms
    double xmllint = 0;
    qint64 bytes = 0;
};

// One export of the declaration into out/ of the folder; the writer's time in ms.
double writeOnce(const QString& folder, const QString& dbFile, QString* xmlFile) {
    ui::testing::FakeServices fake;
    TdmFDac dm(nullptr, 0, folder);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::exit(1);
    }
    dm.qDocs->open();
    db::Query qDec(dm.con), qUsageTypes(dm.con), qData(dm.con);
    qDec.setSql(declaration_sql::DecSelect());
    qDec.open();
    qUsageTypes.setSql(declaration_sql::UsageTypesSelect());
    qUsageTypes.paramByName(QStringLiteral("Declaration_ID"))
        .setValue(qDec.fieldByName(QStringLiteral("ID")).value());
    qUsageTypes.open();
    qData.setSql(declaration_sql::DataSelect());
    qData.paramByName(QStringLiteral("Data_Type")).setValue(1);
    qData.open();

    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    fake.saveNames = {folder + QStringLiteral("out")};
    TXmlDeclaration w(&dm, &qDec, &qUsageTypes, &qData);
    QElapsedTimer t;
    t.start();
    const bool written = w.CreateXml();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!written || !w.CheckOK) {
        std::fprintf(stderr, "the writer reported: %s\n",
                     fake.texts().join(QStringLiteral(" | ")).toUtf8().constData());
        std::exit(1);
    }
    *xmlFile = w.XmlFile;
    return ms;
}

double xmllintOnce(const QString& xmllint, const QString& xmlFile) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(xmllint, {QStringLiteral("--format"), xmlFile});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "xmllint failed\n");
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--keep") && i + 1 < argc) {
            keep = QString::fromLocal8Bit(argv[++i]);
        } else {
            sizes << arg.toInt();
        }
    }
    if (sizes.isEmpty()) {
        sizes = {250, 500, 1000};
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    const QString templateFile = QStringLiteral(FORESTRY_APP_DIR) + "template/forestry_template.db";
    if (!QFile::exists(templateFile)) {
        std::fprintf(stderr, "no template database at %s\n", templateFile.toUtf8().constData());
        return 1;
    }
    std::printf("%8s %10s %8s %8s %12s %12s %8s\n", "objects", "appendix", "points", "MB",
                "writer ms", "xmllint ms", "ratio");
    QList<double> times;
    for (int objects : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/");
        const QString dbFile = folder + QStringLiteral("forestry.db");
        QFile::copy(templateFile, dbFile);
        QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        generate(dbFile, objects);
        Run best{1e300, 1e300, 0};
        for (int k = 0; k < 3; ++k) {
            QString xmlFile;
            best.writer = std::min(best.writer, writeOnce(folder + "run/", dbFile, &xmlFile));
            if (!xmllint.isEmpty()) {
                best.xmllint = std::min(best.xmllint, xmllintOnce(xmllint, xmlFile));
            }
            best.bytes = QFileInfo(xmlFile).size();
            if (!keep.isEmpty() && k == 0) {
                const QString kept =
                    keep + QStringLiteral("/forestDeclaration_%1.xml").arg(objects);
                QFile::remove(kept);
                QFile::copy(xmlFile, kept);
            }
        }
        times << best.writer;
        if (xmllint.isEmpty()) {
            std::printf("%8d %10d %8d %8.1f %12.1f %12s %8s\n", objects, objects * 20, objects * 10,
                        double(best.bytes) / 1e6, best.writer, "-", "-");
        } else {
            std::printf("%8d %10d %8d %8.1f %12.1f %12.1f %8.2f\n", objects, objects * 20,
                        objects * 10, double(best.bytes) / 1e6, best.writer, best.xmllint,
                        best.writer / best.xmllint);
        }
        std::fflush(stdout);
    }
    for (int i = 1; i < sizes.size(); ++i) {
        std::printf("%d objects / %d objects: %.2f\n", sizes[i], sizes[i - 1],
                    times[i] / times[i - 1]);
    }
    if (xmllint.isEmpty()) {
        std::printf("xmllint not found: no baseline\n");
    }
    return 0;
}
