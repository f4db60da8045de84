/*
 * Builds and inspects SQLite files for the upgrade tests through the bare C API. A private Db
 * wrapper owns one connection and turns every failed open, prepare, step, insert or exec into
 * std::runtime_error. Each exported helper opens its own local Db, so no connection outlives a
 * call. makeTemplate copies the delivered template and adds the tests' dictionary rows.
 * makeOldProject derives an old-version project from that template's table SQL and the copy list,
 * and holdsEveryRow compares an original with an upgraded project table by table, skipping the
 * legacy rows makeOldProject recorded.
 */
#include "core/upgrade/tests/fixture.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "core/upgrade/copy_list.h"

namespace upgradetest {

namespace {

// Owns one sqlite3 handle. Copying is deleted, so the handle is closed once, by the destructor.
class Db {
  public:
    // With create true the file is opened read-write and made when missing. With false it is
    // opened read-only, so a missing file throws instead of leaving an empty database behind.
    explicit Db(const QString& file, bool create = true) {
        const int flags =
            create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        // sqlite3_open_v2 can hand back a handle even when it fails. The constructor closes it
        // itself before throwing, because a destructor does not run for a constructor that throws.
        if (sqlite3_open_v2(file.toUtf8().constData(), &h_, flags, nullptr) != SQLITE_OK) {
            const std::string message = sqlite3_errmsg(h_);
            sqlite3_close(h_);
            throw std::runtime_error("cannot open " + file.toStdString() + ": " + message);
        }
        // Waits up to five seconds on another connection's lock instead of failing at once with
        // SQLITE_BUSY.
        sqlite3_busy_timeout(h_, 5000);
    }
    ~Db() { sqlite3_close(h_); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs one or more semicolon-separated statements. The error text is copied into a std::string
    // before sqlite3_free releases it, and the SQL is added to the exception for context.
    void exec(const QString& sql) {
        char* error = nullptr;
        if (sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "";
            sqlite3_free(error);
            throw std::runtime_error("SQL failed: " + message + " in " + sql.toStdString());
        }
    }

    // Compiles only the first statement of sql. The caller owns the returned statement and must
    // finalize it.
    sqlite3_stmt* prepare(const QString& sql) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            throw std::runtime_error(std::string("prepare failed: ") + sqlite3_errmsg(h_) + " in " +
                                     sql.toStdString());
        }
        return st;
    }

    // Chooses the binding by the QVariant's type: null, Int or LongLong as a 64-bit integer,
    // Double, QByteArray as a blob, and anything else as UTF-8 text via toString. SQLITE_TRANSIENT
    // makes SQLite copy the bytes, which is needed because b and t are destroyed at the end of
    // their branch.
    void bind(sqlite3_stmt* st, int i, const QVariant& v) {
        if (v.isNull()) {
            sqlite3_bind_null(st, i);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(st, i, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i, v.toDouble());
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        }
    }

    // Binds params to ?1, ?2 and so on in order, then steps to the end. Each cell is converted by
    // its stored type, so integers come back as qlonglong, text as QString, blobs as QByteArray
    // and NULL as an invalid QVariant.
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {},
                                   QStringList* columns = nullptr) {
        sqlite3_stmt* st = prepare(sql);
        for (int i = 0; i < params.size(); ++i) {
            bind(st, i + 1, params[i]);
        }
        std::vector<QVariantList> out;
        // Column names are known once the statement is prepared, so they are filled even when no
        // row comes back.
        if (columns != nullptr) {
            columns->clear();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                columns->append(QString::fromUtf8(sqlite3_column_name(st, c)));
            }
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        row.append(QVariant(qlonglong(sqlite3_column_int64(st, c))));
                        break;
                    case SQLITE_FLOAT:
                        row.append(QVariant(sqlite3_column_double(st, c)));
                        break;
                    case SQLITE_TEXT:
                        row.append(QVariant(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                            sqlite3_column_bytes(st, c))));
                        break;
                    case SQLITE_BLOB:
                        row.append(QVariant(
                            QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)),
                                       sqlite3_column_bytes(st, c))));
                        break;
                    default:
                        row.append(QVariant());
                }
            }
            out.push_back(row);
        }
        // The message is read while the statement still exists. The statement is finalized on both
        // paths, so a failed step does not leak it.
        const std::string message = sqlite3_errmsg(h_);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error("step failed: " + message);
        }
        return out;
    }

    // Builds one placeholder per column, so three columns give "VALUES (?,?,?)". The table name is
    // quoted, but the column names are joined as given. values must line up with cols by position.
    void insert(const QString& table, const QStringList& cols, const QVariantList& values) {
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i) {
            marks.append(QStringLiteral("?"));
        }
        sqlite3_stmt* st = prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                       .arg(table, cols.join(u','), marks.join(u',')));
        for (int i = 0; i < values.size(); ++i) {
            bind(st, i + 1, values[i]);
        }
        const int rc = sqlite3_step(st);
        const std::string message = sqlite3_errmsg(h_);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            throw std::runtime_error("insert failed: " + message);
        }
    }

    // Finds a table case-insensitively and returns its name as the file spells it, or an empty
    // string when the table is absent. For example, "Fur_Header" finds "fur_header" in the old
    // project.
    QString tableName(const QString& name) {
        const auto r = rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                           "AND name = ?1 COLLATE NOCASE"),
                            {name});
        return r.empty() ? QString() : r[0][0].toString();
    }

  private:
    sqlite3* h_ = nullptr;
};

// Every generated table gets these identifiers, which have gaps. A copy that renumbered the rows
// would then fail holdsEveryRow, which pairs rows by ID.
const QList<qint64> kIds = {2, 3, 17, 40};

// Older layouts of three tables.
const QMap<QString, QString> kOldLayouts = {
    {QStringLiteral("Partners"),
     QStringLiteral("CREATE TABLE Partners (ID INTEGER PRIMARY KEY AUTOINCREMENT, PartnerType_ID "
                    "INTEGER, Org_Name VARCHAR(500), Org_Inn VARCHAR(12), Org_Ogrn VARCHAR(15), "
                    "Per_FirstName VARCHAR(100), Per_LastName VARCHAR(100), Per_Partmonic "
                    "VARCHAR(100), Per_Inn VARCHAR(12), Per_Document_ID INTEGER, Ip_FirstName "
                    "VARCHAR(100), Ip_LastName VARCHAR(100), Ip_Partmonic VARCHAR(100), Ip_Inn "
                    "VARCHAR(12), Ip_Ogrn VARCHAR(15), Email VARCHAR(100), Phone VARCHAR(50), "
                    "Emp_LastName VARCHAR(100), Emp_FirstName VARCHAR(100), Emp_Post "
                    "VARCHAR(255))")},
    {QStringLiteral("Documents"),
     QStringLiteral("CREATE TABLE Documents (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nn INTEGER, "
                    "Doc_Type INTEGER, Doc_Number VARCHAR(50), Doc_Series VARCHAR(50), Doc_Name "
                    "VARCHAR(500), Doc_Issue VARCHAR(500), Doc_Date DATE, File_Name "
                    "VARCHAR(255), File_Ext VARCHAR(10), File_Obj BLOB, File_Sign BLOB)")},
    {QStringLiteral("Pol_DocumentStructure"),
     QStringLiteral("CREATE TABLE Pol_DocumentStructure (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "Id_Row TEXT, Name TEXT)")},
};

// Tables the old database spells in another letter case.
const QMap<QString, QString> kOtherCase = {
    {QStringLiteral("Fur_Header"), QStringLiteral("fur_header")},
    {QStringLiteral("Tdc_Objects"), QStringLiteral("TDC_OBJECTS")},
};

// Derives a repeatable value from the column name, the declared type, the row id and the column
// index. The checks run in order: ID, Layer_ID, integer, real, DATE and BLOB types, then a few
// named code columns, then a label. For id 17 at index 3, an INTEGER column gives 173, a REAL
// column 17.75 and a DATE column "2024-06-04".
QVariant genericValue(const QString& table, const QString& col, const QString& type, qint64 id,
                      int index) {
    const QString t = type.toUpper();
    auto is = [&](const char* name) {
        return col.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (is("ID")) {
        return id;
    }
    if (is("Layer_ID")) {
        return qlonglong(0);
    }
    // The type test matches a substring, so both INTEGER and BIGINT take this branch.
    if (t.contains(QLatin1String("INT"))) {
        return id * 10 + index;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB"))) {
        return double(id) + index / 4.0;
    }
    // Only a type that is exactly DATE takes this branch. The month cycles 1 to 12 by id and the
    // day 1 to 28 by column index, so every generated date is valid.
    if (t == QLatin1String("DATE")) {
        return QStringLiteral("2024-%1-%2")
            .arg(1 + id % 12, 2, 10, QLatin1Char('0'))
            .arg(1 + index % 28, 2, 10, QLatin1Char('0'));
    }
    // Documents gets 64 KiB blobs and other tables get 700 bytes. The bytes come from a linear
    // congruential step seeded by id and column, keeping the top byte of each step. So contents
    // differ per row and per column yet are the same on every run.
    if (t.contains(QLatin1String("BLOB"))) {
        QByteArray bytes(table == QLatin1String("Documents") ? 64 * 1024 : 700, '\0');
        quint32 x = static_cast<quint32>(id * 7919 + index);
        for (char& c : bytes) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        return bytes;
    }
    // These code columns are reached only when the declared type matched none of the numeric, DATE
    // or BLOB branches. With id 3 the three columns below give "G0003".
    if (is("Forestry_ID") || is("SubForestry_ID")) {
        return QStringLiteral("g:%1").arg(id);
    }
    if (is("Subject_ID")) {
        return QStringLiteral("S%1").arg(id);
    }
    if (is("ExAuthority_ID") || is("LandCategory_ID") || is("TypeCutting_ID")) {
        return QStringLiteral("G%1").arg(id, 4, 10, QLatin1Char('0'));
    }
    // The last fallback is a readable label, for example "Partners Email №17".
    return QStringLiteral("%1 %2 №%3").arg(table, col).arg(id);
}

}  // namespace

// Opens read-write and creates the file when it is missing.
void exec(const QString& file, const QString& sql) {
    Db(file).exec(sql);
}

// Opens read-only, so a missing file throws instead of creating an empty database.
std::vector<QVariantList> rows(const QString& file, const QString& sql) {
    return Db(file, false).rows(sql);
}

// Returns the first column of the first row, or an invalid QVariant when the statement yields
// nothing.
QVariant scalar(const QString& file, const QString& sql) {
    const auto r = rows(file, sql);
    return r.empty() || r[0].isEmpty() ? QVariant() : r[0][0];
}

// folder is joined directly to the file name, so it must end with a separator. The inserted rows
// carry the codes that makeOldProject's legacy rows refer to, such as 'T5', 'T9', 'T001', 'T1' and
// 99901.
QString makeTemplate(const QString& folder) {
    const QString file = folder + QStringLiteral("forestry_template.db");
    QDir().mkpath(folder);
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(file);
    const QString delivered =
        QStringLiteral(FORESTRY_APP_DIR) + QStringLiteral("template/forestry_template.db");
    if (!QFile::copy(delivered, file)) {
        throw std::runtime_error("the delivered template is missing: " + delivered.toStdString());
    }
    exec(file, QStringLiteral(R"(
INSERT INTO d_Forestries (ID, Content, Subject_ID, Value) VALUES ('99:T12', 'Тестовое лесничество', '99', 'T12');
INSERT INTO d_ExAuthorities (ID, Content, Subject_ID, ID_OLD) VALUES ('T005', 'Тестовый орган', '99', 'T5');
INSERT INTO d_TypeCuttings (ID, Content, ID_OLD) VALUES ('T901', 'Тестовая рубка', 'T9');
INSERT INTO d_Documents (ID, Content, Doc_Type) VALUES ('T101', 'Тестовый документ', 1);
INSERT INTO d_Objects (ID, Content) VALUES ('T001', 'Тестовый объект');
INSERT INTO d_Measures (ID, Content) VALUES ('T1', 'Тестовая мера');
INSERT INTO d_ReportRates (ID, Content, RateType_ID) VALUES (99901, 'Тестовый показатель', 1);
)"));
    return file;
}

// Writes everything inside one transaction. If any step throws, the Db destructor closes the
// connection with the transaction still open, and SQLite rolls it back. The extra ids start at 100
// and step by 2, so three extra rows give 100, 102 and 104.
LegacyRows makeOldProject(const QString& templateFile, const QString& file, int extraRowsPerTable) {
    QFile::remove(file);
    Db tpl(templateFile, false);
    Db old(file);
    old.exec(QStringLiteral("BEGIN"));
    old.exec(QStringLiteral(
        "CREATE TABLE Settings (ID INTEGER PRIMARY KEY AUTOINCREMENT, Param_Name VARCHAR(50) NOT "
        "NULL UNIQUE, Param_Value VARCHAR(255));"
        "INSERT INTO Settings (Param_Name, Param_Value) VALUES ('ver_db', '0.48'), "
        "('triggers_state', 'on');"));
    QList<qint64> ids = kIds;
    for (int i = 0; i < extraRowsPerTable; ++i) {
        ids.append(100 + 2 * i);
    }
    for (const upgrade::CopyTable& entry : upgrade::copyList()) {
        const QString listed = QLatin1String(entry.name);
        // kOldLayouts supplies the SQL for the three tables with an older layout. Every other
        // table reuses the template's own CREATE statement under the old spelling of its name.
        const QString tplName = tpl.tableName(listed);
        QString sql = kOldLayouts.value(listed);
        QString oldName = kOtherCase.value(listed, listed);
        if (sql.isEmpty()) {
            sql = tpl.rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"),
                           {tplName})[0][0]
                      .toString();
            // Only the leading "CREATE TABLE <template name>" is replaced, by the quoted old name.
            // The column definitions stay exactly as the template declares them.
            const QString head = QStringLiteral("CREATE TABLE ") + tplName;
            if (!sql.startsWith(head)) {
                throw std::runtime_error("unexpected template SQL for " + listed.toStdString());
            }
            sql = QStringLiteral("CREATE TABLE \"%1\"").arg(oldName) + sql.mid(head.size());
        }
        old.exec(sql);
        QStringList cols;
        QStringList types;
        for (const QVariantList& c :
             old.rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(oldName))) {
            cols.append(c[1].toString());
            types.append(c[2].toString());
        }
        // This table gets two fixed rows and no generated ones. holdsEveryRow skips it because the
        // upgrade rebuilds it.
        if (listed == QLatin1String("Pol_DocumentStructure")) {
            old.exec(
                QStringLiteral("INSERT INTO Pol_DocumentStructure VALUES (500, '1', 'старый "
                               "раздел'), (501, '2', 'ещё один')"));
            continue;
        }
        for (qint64 id : ids) {
            QVariantList values;
            for (int c = 0; c < cols.size(); ++c) {
                values.append(genericValue(listed, cols[c], types[c], id, c));
            }
            old.insert(oldName, cols, values);
        }
    }

    // Rows of older versions, each showing one conversion or fix-up.
    LegacyRows legacy;
    // Each legacy row is recorded under the copy-list spelling, so Fur_Header is listed even
    // though its SQL writes fur_header. Their explicit ids (7, 9, 12, 50 to 54, 60 to 62) collide
    // neither with kIds nor with the extra ids from 100 up.
    auto add = [&](const QString& table, qint64 id, const QString& sql) {
        old.exec(sql);
        legacy.ids[table].insert(id);
    };
    add(QStringLiteral("Partners"), 7,
        QStringLiteral("INSERT INTO Partners (ID, PartnerType_ID, Per_FirstName, Per_LastName, "
                       "Per_Partmonic, Per_Inn, Per_Document_ID, Emp_LastName) VALUES (7, 1, "
                       "'Иван', 'Иванов', 'Иванович', '770100000001', 3, 'Петров')"));
    add(QStringLiteral("Documents"), 9,
        QStringLiteral("INSERT INTO Documents (ID, Doc_Type, Doc_Name) VALUES (9, 1, 'Тестовый "
                       "документ')"));
    add(QStringLiteral("ForestLayers"), 12,
        QStringLiteral("INSERT INTO ForestLayers (ID, Layer_Type, LayerMI_ID, ObjNumber, "
                       "Forestry_ID, SubForestry_ID, Tract_ID, Quarter) VALUES (12, 1, 12, '5', "
                       "'T12', 'g:12', 't12', '14')"));
    add(QStringLiteral("ForestData"), 50,
        QStringLiteral("INSERT INTO ForestData (ID, Quarter, Layer_ID, Object_Name) VALUES (50, "
                       "'77', 12, 'своё')"));
    add(QStringLiteral("ForestData"), 51,
        QStringLiteral("INSERT INTO ForestData (ID, Layer_ID, Object_Name) VALUES (51, 12, 'x')"));
    add(QStringLiteral("ForestData"), 52,
        QStringLiteral("INSERT INTO ForestData (ID, Layer_ID, Quarter, Object_Name) VALUES (52, "
                       "999, '8', 'x')"));
    add(QStringLiteral("ForestData"), 53,
        QStringLiteral("INSERT INTO ForestData (ID, Object_ID) VALUES (53, 'T001')"));
    add(QStringLiteral("ForestData"), 54,
        QStringLiteral("INSERT INTO ForestData (ID, Object_ID, TypeCutting_ID) VALUES (54, "
                       "'T001', 'T9')"));
    add(QStringLiteral("Pol_ObjectLocation"), 60,
        QStringLiteral("INSERT INTO Pol_ObjectLocation (ID, Object_ID, Measure_ID) VALUES (60, "
                       "'T001', 'T1')"));
    add(QStringLiteral("Ffs_FireSecurities"), 61,
        QStringLiteral("INSERT INTO Ffs_FireSecurities (ID, ReportRate_ID) VALUES (61, 99901)"));
    add(QStringLiteral("Fur_Header"), 62,
        QStringLiteral("INSERT INTO fur_header (ID, Subject_ID, ExAuthority_ID) VALUES (62, 5, "
                       "'T5')"));
    old.exec(QStringLiteral("COMMIT"));
    return legacy;
}

::testing::AssertionResult holdsEveryRow(const QString& original, const QString& project,
                                         const LegacyRows& legacy) {
    // Both files are opened read-only. Any exception from Db becomes an assertion failure carrying
    // its message instead of escaping the test.
    try {
        Db a(original, false);
        Db b(project, false);
        for (const upgrade::CopyTable& entry : upgrade::copyList()) {
            const QString listed = QLatin1String(entry.name);
            const QString oldName = a.tableName(listed);
            // A table absent from the original is not checked. A table present there but absent
            // from the project fails.
            if (oldName.isEmpty() || listed == QLatin1String("Pol_DocumentStructure")) {
                continue;
            }
            const QString newName = b.tableName(listed);
            if (newName.isEmpty()) {
                return ::testing::AssertionFailure() << "no table " << listed.toStdString();
            }
            QStringList oldCols;
            QStringList newCols;
            const auto oldRows = a.rows(
                QStringLiteral("SELECT * FROM \"%1\" ORDER BY ID").arg(oldName), {}, &oldCols);
            const auto newRows = b.rows(
                QStringLiteral("SELECT * FROM \"%1\" ORDER BY ID").arg(newName), {}, &newCols);
            // Row counts must match first. Rows are then paired by ID through a map over the new
            // rows, so row order and column order do not matter.
            if (oldRows.size() != newRows.size()) {
                return ::testing::AssertionFailure()
                       << listed.toStdString() << ": " << oldRows.size() << " rows became "
                       << newRows.size();
            }
            // The map holds pointers into newRows, which stays unchanged for as long as the map is
            // used.
            QMap<qint64, const QVariantList*> byId;
            const int newId = newCols.indexOf(QStringLiteral("ID"));
            for (const QVariantList& r : newRows) {
                byId.insert(r[newId].toLongLong(), &r);
            }
            const int oldId = oldCols.indexOf(QStringLiteral("ID"));
            for (const QVariantList& r : oldRows) {
                const qint64 id = r[oldId].toLongLong();
                const QVariantList* n = byId.value(id, nullptr);
                if (n == nullptr) {
                    return ::testing::AssertionFailure()
                           << listed.toStdString() << ": row " << id << " is missing";
                }
                // Legacy rows only have to exist under their ID, because the conversions change
                // their values.
                if (legacy.ids.value(listed).contains(id)) {
                    continue;
                }
                // Each old column is matched by name case-insensitively, and the last match wins.
                // Columns the new table lacks are skipped, and columns only the new table has are
                // not checked.
                for (int c = 0; c < oldCols.size(); ++c) {
                    int k = -1;
                    for (int j = 0; j < newCols.size(); ++j) {
                        if (newCols[j].compare(oldCols[c], Qt::CaseInsensitive) == 0) {
                            k = j;
                        }
                    }
                    if (k < 0) {
                        continue;
                    }
                    const QVariant& x = r[c];
                    const QVariant& y = (*n)[k];
                    // A NULL on one side only is a difference, and two NULLs count as equal. Both
                    // values are cut to 40 characters in the message.
                    if (x.isNull() != y.isNull() || (!x.isNull() && x != y)) {
                        return ::testing::AssertionFailure()
                               << listed.toStdString() << " row " << id << " column "
                               << oldCols[c].toStdString() << ": "
                               << x.toString().left(40).toStdString() << " became "
                               << y.toString().left(40).toStdString();
                    }
                }
            }
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << e.what();
    }
}

// Adds up count(*) over the copy-list tables present in the file, looked up case-insensitively.
// Absent tables add nothing.
qint64 totalRows(const QString& file) {
    Db db(file, false);
    qint64 total = 0;
    for (const upgrade::CopyTable& entry : upgrade::copyList()) {
        const QString name = db.tableName(QLatin1String(entry.name));
        if (!name.isEmpty()) {
            total +=
                db.rows(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name))[0][0].toLongLong();
        }
    }
    return total;
}

// Lists files, subfolders, hidden and system entries, sorted by name, so a test sees every entry
// left in the folder.
QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

}  // namespace upgradetest
