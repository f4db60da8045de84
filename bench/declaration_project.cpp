/*
 * Builds a generated forest declaration project for the benchmarks. makeDeclarationProject copies
 * the template database into the folder and hands it to generateDeclarationProject, which opens it
 * and runs generate. generate fills the file in one transaction: fixed dictionary rows, one
 * declaration, ten scheme documents, and then, for each object, a contour, a forest layer row, its
 * points and twenty data rows. The object and data inserts go through Insert, which prepares each
 * statement once and reuses it for every row. A failure to open the file, or a base::Error thrown
 * while generating, prints a message and ends the process with exit code 1.
 */
#include "bench/declaration_project.h"

#include <sqlite3.h>

#include <QFile>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/base/error.h"
#include "platform/db/statement.h"

namespace {

void exec(sqlite3* db, const QString& sql) {
    db::Statement::execute(db, sql.toUtf8());
}

// One prepared insert, run once per row with the values bound by position.
class Insert {
  public:
    Insert(sqlite3* db, const char* sql) : st_(db, QByteArrayView(sql)) {}
    // Values are bound in list order to parameters 1, 2, 3 and so on, so each call must pass
    // exactly the columns its statement's placeholders expect.
    void run(std::initializer_list<QVariant> values) {
        int i = 1;
        for (const QVariant& v : values) {
            st_.bind(i++, v);
        }
        st_.run();
        // Resetting after each run lets the same prepared statement take the next row's values
        // without being prepared again.
        st_.reset();
    }

  private:
    db::Statement st_;
};

// For example, code("B:F", 3) gives "B:F3".
QString code(const char* prefix, int n) {
    return QString::fromLatin1(prefix) + QString::number(n);
}

}  // namespace

namespace {

void generate(sqlite3* db, int objects, int points) {
    // Journaling and syncing are turned off, and one transaction is opened here and committed at
    // the end, so tens of thousands of inserts cost one commit. The file is a fresh copy of the
    // template.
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
    // Five forestries, B:F0 to B:F4, all under subject B50.
    for (int f = 0; f < 5; ++f) {
        exec(db, QStringLiteral("INSERT INTO d_Forestries (ID, Content, Subject_ID) VALUES ('%1', "
                                "'Лесничество %2', 'B50')")
                     .arg(code("B:F", f))
                     .arg(f));
    }
    // Subforestry s hangs under forestry s % 5, so B:S7 belongs to B:F2. Object i takes B:S(i %
    // 10) and B:F(i % 5), and (i % 10) % 5 == i % 5, so each object's pair always agrees.
    for (int s = 0; s < 10; ++s) {
        exec(db, QStringLiteral("INSERT INTO d_SubForestries (ID, Content, Forestry_ID) VALUES "
                                "('%1', 'Участковое %2', '%3')")
                     .arg(code("B:S", s))
                     .arg(s)
                     .arg(code("B:F", s % 5)));
    }
    exec(db, QStringLiteral("INSERT INTO d_Tracts (ID, Content) VALUES ('B:T1', 'Урочище')"));
    {
        // Scheme documents with IDs 10 to 19, each with a 4096-byte file. Even ones also get a
        // 256-byte signature; odd ones get a null signature. These are the IDs that Scheme_ID
        // points to below.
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
        // mi = 1000 + i ties together the contour, the layer row (LayerMI_ID) and the points
        // (Object_ID) of one object.
        const int mi = 1000 + i;
        const QString number = QString::number(i + 1);
        const QString forestry = code("B:F", i % 5);
        const QString sub = code("B:S", i % 10);
        // Only every third object (i % 3 == 0) has the tract; the others store null.
        const QVariant tract = i % 3 == 0 ? QVariant(QStringLiteral("B:T1")) : QVariant();
        const QString quarter = QString::number(i % 40 + 1);
        contour.run({mi});
        layer.run({mi, number, forestry, sub, tract, quarter, 1.25 + i % 7, 1.0 + i % 3});
        for (int p = 0; p < points; ++p) {
            // The first two points get Binding_ID -1 and the rest 0. The coordinates shift with
            // both the object and the point, so no two points share a position.
            point.run({mi, p < 2 ? -1 : 0, p, p + 1, 15.5 + p * 33, 10.0 + p * 1.5,
                       37.1 + i * 0.001 + p * 0.0001, 55.2 + i * 0.001 + p * 0.0001});
        }
        for (int r = 0; r < 20; ++r) {
            // r 0 to 15 gives four rows of each kind 1 to 4 (r = 13 gives 4); r 16 to 19 gives
            // kinds 5, 5, 6, 6 (r = 18 gives 6).
            const int kind = r < 16 ? r / 4 + 1 : 5 + (r - 16) / 2;
            // Kinds 2 and 4 fill the object columns. Scheme kinds 5 and 6 leave the area and
            // cutting columns null and fill the scale and the scheme document instead.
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
}

}  // namespace

void generateDeclarationProject(const QString& file, int objects, int points) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open(file.toUtf8().constData(), &raw);
    // The result is wrapped before rc is checked because sqlite3_open can hand back a handle even
    // when it fails.
    const db::SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "open: %s\n", sqlite3_errstr(rc));
        std::exit(1);
    }
    try {
        generate(db.get(), objects, points);
    } catch (const base::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::exit(1);
    }
}

QString makeDeclarationProject(const QString& folder, int objects, int points) {
    const QString templateFile = QStringLiteral(FORESTRY_APP_DIR) + "template/forestry_template.db";
    if (!QFile::exists(templateFile)) {
        std::fprintf(stderr, "no template database at %s\n", templateFile.toUtf8().constData());
        std::exit(1);
    }
    const QString dbFile = folder + QStringLiteral("forestry.db");
    // The permissions are set after the copy because QFile::copy carries over the template's
    // permissions, which may leave the new file unwritable for the inserts.
    QFile::copy(templateFile, dbFile);
    QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    generateDeclarationProject(dbFile, objects, points);
    return dbFile;
}
