/*
 * Generates a development project's rows inside one transaction on an SQLite file: fixed header
 * rows first, then generated rows in the objects sections and every other section table.
 * Dictionaries reads the shipped dictionaries' keys and names once and caches further per-table
 * key lists. For each column, valueFor picks a value from those lists by cycling on the row
 * number. fill binds these values into one prepared INSERT per table. Any statement SQLite refuses
 * prints its error and ends the process with status 1.
 */
#include "bench/development_project_data.h"

#include <sqlite3.h>

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/error.h"
#include "platform/db/statement.h"

namespace {

// Prints the error and the first 200 characters of the SQL before exiting, so a long header script
// stays readable in the message.
void exec(sqlite3* db, const QString& sql) {
    try {
        db::Statement::execute(db, sql.toUtf8());
    } catch (const base::Error& e) {
        std::fprintf(stderr, "%s\n%s\n", e.what(), sql.left(200).toUtf8().constData());
        std::exit(1);
    }
}

// The program ends when SQLite refuses a statement.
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
    // The escaped underscore is literal, so only names starting with "Pol_" match, not e.g.
    // "Polx"; the ORDER BY makes the fill order repeatable.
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
    // An empty result becomes one empty string, so the modulo in valueFor's cycle never divides by
    // zero; e.g. an empty dictionary gives every row an empty key.
    if (keys.isEmpty()) {
        keys << QString();
    }
    return keys;
}

// The dictionaries the generated rows draw their keys and kept names from.
struct Dictionaries {
    explicit Dictionaries(sqlite3* db) : db_(db) {
        // Only objects of kinds '1' and '2' are drawn.
        objects = keysOf(
            db, QStringLiteral("SELECT ID FROM d_Objects WHERE Kind IN ('1', '2') ORDER BY ID"));
        for (const QString& id : objects) {
            // objectNames is filled index by index with objects, so the same row number picks an
            // ID and its own Content; a missing Content yields an empty name.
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
        // Holds the Content texts, not the IDs.
        formCuttings = keysOf(db, QStringLiteral("SELECT Content FROM d_FormCuttings ORDER BY ID"));
    }

    // Caches by table plus condition, so each distinct query runs once; e.g. ("d_TypeCuttings",
    // "Content_POL IS NOT NULL") runs "SELECT ID FROM d_TypeCuttings WHERE Content_POL IS NOT NULL
    // ORDER BY ID".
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
    // Takes element (n / step) % size; with step 7, rows 0 to 6 get the first form cutting and
    // rows 7 to 13 the second.
    auto cycle = [n](const QStringList& list, int step = 1) {
        return list.at((n / step) % list.size());
    };
    // Column names must match exactly, case included.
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
        // Alternates in pairs: rows 0 and 1 get "1", rows 2 and 3 get "0", and so on.
        return (n / 2) % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    if (column == QLatin1String("FormCutting")) {
        return cycle(d.formCuttings, 7);
    }
    if (column == QLatin1String("Year")) {
        // Years run from 2025 to 2029.
        return 2025 + n % 5;
    }
    if (column == QLatin1String("Quarter") || column == QLatin1String("TaxationUnit") ||
        column == QLatin1String("ObjNumber") || column == QLatin1String("Number")) {
        // Text numbers from 1 to 150, repeating every 150 rows.
        return QString::number(1 + n % 150);
    }
    // Upper-casing lets declared types such as "integer" match; any type not starting with DATE,
    // INT or REAL gets text.
    const QString t = type.toUpper();
    if (t.startsWith(QLatin1String("DATE"))) {
        return QStringLiteral("2025-06-01");
    }
    if (t.startsWith(QLatin1String("INT"))) {
        return 1 + n % 90;
    }
    if (t.startsWith(QLatin1String("REAL"))) {
        // E.g. n = 5 gives 6 / 4.0 = 1.5.
        return (1 + n % 97) / 4.0;
    }
    return QStringLiteral("Текст %1").arg(n);
}

void fill(sqlite3* db, Dictionaries& d, const QString& table, int rows) {
    // Returns before touching the table, so rows / 100 for fewer than 100 rows leaves sections
    // empty.
    if (rows <= 0) {
        return;
    }
    const auto columns = columnsOf(db, table);
    QStringList names;
    QStringList marks;
    for (const auto& [name, type] : columns) {
        // The ID column gets no value from the insert.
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
            // i counts only the non-ID columns, in the order the placeholder list was built, so
            // placeholder k gets the k-th non-ID column.
            st.bind(++i, valueFor(d, name, type, n));
        }
        try {
            st.run();
        } catch (const base::Error& e) {
            std::fprintf(stderr, "%s: %s\n", table.toUtf8().constData(), e.what());
            std::exit(1);
        }
        // Reset lets the same prepared insert serve the next row.
        st.reset();
    }
}

// The first table gets the full row count; the others get rows / 100.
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

// The header's fixed rows. The last statement fills Pol_DocumentStructure from d_DocumentStruct,
// prefixing ID_Table with Id_Row where Id_Row is set; this is why the section loop skips that
// table.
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

}  // namespace

void generateDevelopmentProject(const QString& dbFile, int rows) {
    sqlite3* raw = nullptr;
    sqlite3_open(dbFile.toUtf8().constData(), &raw);
    db::SqliteHandle file(raw);
    sqlite3* db = file.get();
    // Everything between BEGIN and COMMIT is one transaction.
    exec(db, QStringLiteral("BEGIN"));
    exec(db, QString::fromUtf8(kHeader));
    Dictionaries dictionaries(db);
    QStringList objectTables;
    for (const char* t : kObjectTables) {
        objectTables << QLatin1String(t);
        // objectTables.size() is 1 only on the first pass; e.g. rows = 5000 gives
        // Pol_ObjectLocation 5000 rows and each other object table 50.
        fill(db, dictionaries, QLatin1String(t), objectTables.size() == 1 ? rows : rows / 100);
    }
    for (const QString& t : sectionTables(db)) {
        // Object tables are skipped here because they were already filled above.
        if (!objectTables.contains(t) && t != QLatin1String("Pol_DocumentStructure") &&
            t != QLatin1String("Pol_AverageAnnualVolumes")) {
            fill(db, dictionaries, t, rows / 100);
        }
    }
    exec(db, QStringLiteral("COMMIT"));
    file.reset();
}
