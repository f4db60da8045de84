// The upgrade of a generated project database against the plain copy of the same rows with
// INSERT INTO ... SELECT between two attached SQLite files.
//
//   upgrade_bench [ROWS...]      default: 50000 200000
//
// For each size a project of ROWS rows over the copy list's largest tables is generated (the
// documents carry blobs, 50 MB at 200,000 rows), then two child processes each copy it once:
// one with INSERT ... SELECT into a copy of the template, one with the upgrade itself. Each
// child reports its time and its peak resident memory, so the memory figures belong to the
// copy alone.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "core/log.h"
#include "core/upgrade/copy_list.h"
#include "core/upgrade/upgrade.h"
#include "core/upgrade/zip_backup.h"
#include "platform/base/error.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"

namespace {

// A database file, created when missing; the program ends when it cannot be opened.
db::SqliteHandle openFile(const QString& file,
                          int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &raw, flags, nullptr);
    db::SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", file.toUtf8().constData(), sqlite3_errstr(rc));
        std::exit(1);
    }
    return db;
}

// The program ends when SQLite refuses a statement.
void exec(sqlite3* db, const QString& sql) {
    try {
        db::Statement::execute(db, sql.toUtf8());
    } catch (const base::Error& e) {
        std::fprintf(stderr, "%s: %s\n", sql.left(60).toUtf8().constData(), e.what());
        std::exit(1);
    }
}

QString templateSql(sqlite3* tpl, const char* table) {
    db::Statement st(
        tpl, QByteArrayView("SELECT sql FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"));
    st.bindText(1, table);
    return st.step() ? st.text(0) : QString();
}

// How the rows are spread over the tables, as fractions of the total.
struct Share {
    const char* table;
    double part;
};
const Share kShares[] = {
    {"Obj_Points", 0.50}, {"ForestLayers", 0.20},         {"Obj_Contours", 0.10},
    {"ForestData", 0.15}, {"Pol_ObjectLocation", 0.0475}, {"Documents", 0.0025},
};

// The old project: the template's layout of those tables with generated rows (codes of the
// current form, one row in a hundred with a legacy forestry code), identifiers with gaps.
void generate(const QString& templateFile, const QString& file, int rows) {
    const db::SqliteHandle tplFile = openFile(templateFile, SQLITE_OPEN_READONLY);
    sqlite3* tpl = tplFile.get();
    const db::SqliteHandle dbFile = openFile(file);
    sqlite3* db = dbFile.get();
    exec(db, QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;"));
    exec(db, templateSql(tpl, "Settings"));
    exec(db, QStringLiteral("INSERT INTO Settings (Param_Name, Param_Value) VALUES ('ver_db', "
                            "'0.49'), ('triggers_state', 'on')"));
    const char* legacyCode = nullptr;
    {
        db::Statement st(
            tpl, QByteArrayView("SELECT Value FROM d_Forestries WHERE Value IS NOT NULL LIMIT 1"));
        static QByteArray code = "T12";
        if (st.step()) {
            code = st.textBytes(0).toByteArray();
        }
        legacyCode = code.constData();
    }
    std::vector<char> blob(100 * 1024);
    quint32 x = 12345;
    for (const Share& s : kShares) {
        exec(db, templateSql(tpl, s.table));
        const int count = static_cast<int>(rows * s.part);
        // The columns and a prepared insert of all of them.
        std::vector<std::pair<QString, QString>> cols;
        {
            db::Statement info(db,
                               QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(s.table)));
            while (info.step()) {
                cols.emplace_back(info.text(1), info.text(2).toUpper());
            }
        }
        QStringList marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            marks.append(QStringLiteral("?"));
        }
        db::Statement ins(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                  .arg(QLatin1String(s.table), marks.join(u',')));
        for (int r = 0; r < count; ++r) {
            const qint64 id = 1 + r + r / 7;  // a gap every seven rows
            for (size_t c = 0; c < cols.size(); ++c) {
                const int k = static_cast<int>(c) + 1;
                const QString& name = cols[c].first;
                const QString& type = cols[c].second;
                if (name == QLatin1String("ID")) {
                    ins.bindInt64(k, id);
                } else if (name == QLatin1String("Layer_ID")) {
                    ins.bindInt64(k, 0);
                } else if (type.contains(QLatin1String("BLOB"))) {
                    if (name == QLatin1String("File_Obj")) {
                        for (char& b : blob) {
                            x = x * 1103515245u + 12345u;
                            b = static_cast<char>(x >> 24);
                        }
                        ins.bindBlob(
                            k, QByteArrayView(blob.data(), static_cast<qsizetype>(blob.size())));
                    } else {
                        ins.bindNull(k);
                    }
                } else if (type.contains(QLatin1String("INT"))) {
                    ins.bindInt64(k, id % 1000 + static_cast<qint64>(c));
                } else if (type.contains(QLatin1String("REAL"))) {
                    ins.bindDouble(k, id * 0.25 + static_cast<double>(c));
                } else if (name == QLatin1String("Forestry_ID")) {
                    const QByteArray v = r % 100 == 0
                                             ? QByteArray(legacyCode)
                                             : QByteArray("50:F_") + QByteArray::number(id % 90);
                    ins.bindText(k, v);
                } else if (name == QLatin1String("SubForestry_ID")) {
                    ins.bindText(k, QByteArray("50:S_") + QByteArray::number(id % 300));
                } else if (type == QLatin1String("DATE")) {
                    ins.bindText(k, "2024-05-17");
                } else {
                    ins.bindText(k, name.toUtf8() + " значение " + QByteArray::number(id));
                }
            }
            ins.run();
            ins.reset();
        }
    }
    exec(db, QStringLiteral("COMMIT"));
}

double maxRssMb() {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// INSERT INTO ... SELECT of every table into a copy of the template.
void baseline(const QString& templateFile, const QString& old, const QString& target) {
    QFile::remove(target);
    QFile::copy(templateFile, target);
    QElapsedTimer t;
    t.start();
    db::SqliteHandle file = openFile(target);
    sqlite3* db = file.get();
    exec(db, QStringLiteral("ATTACH DATABASE '%1' AS old").arg(old));
    exec(db, QStringLiteral("BEGIN"));
    for (const upgrade::CopyTable& table : upgrade::copyList()) {
        db::Statement st(db, QByteArrayView("SELECT name FROM old.sqlite_master WHERE type = "
                                            "'table' AND name = ?1 COLLATE NOCASE"));
        st.bindText(1, table.name);
        if (st.step()) {
            exec(db, QStringLiteral("INSERT INTO main.%1 SELECT * FROM old.%1 ORDER BY ID")
                         .arg(QLatin1String(table.name)));
        }
    }
    exec(db, QStringLiteral("COMMIT"));
    file.reset();
    std::printf("  INSERT ... SELECT : %8.2f s   peak memory %7.1f MB\n", t.elapsed() / 1000.0,
                maxRssMb());
}

// The archive alone: the old file packed and verified as the upgrade does after its copy.
void archiveOnly(const QString& project, const QString& folder) {
    const QString file = folder + QStringLiteral("archived.db");
    QFile::remove(file);
    QFile::copy(project, file);
    QElapsedTimer t;
    t.start();
    upgrade::PackVerified(file, file + QStringLiteral(".zip"));
    std::printf("  ZIP of the old file alone (Deflate, read back and checked): %.2f s, %.1f MB\n",
                t.elapsed() / 1000.0, QFile(file + QStringLiteral(".zip")).size() / 1e6);
}

// Answers every box with OK and prints it: nothing may wait for a person here.
class QuietServices : public ui::Services {
  public:
    ui::Answer message(QWidget*, const QString& caption, const QString& text,
                       ui::Buttons) override {
        std::fprintf(stderr, "[%s] %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
        return ui::Answer::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString clipboardText() override { return {}; }
    void setClipboardText(const QString&) override {}
    bool openExternally(const QString&) override { return false; }
};

void upgradeRun(int argc, char** argv, const QString& folder, const QString& templateFolder,
                const QString& project) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietServices quiet;
    ui::setServices(&quiet);
    CreateLog(folder, kLogForestry, QStringLiteral("bench"));
    QElapsedTimer t;
    qint64 swapped = 0;
    upgrade::Hooks hooks;
    hooks.at = [&](upgrade::Stage s) {
        if (s == upgrade::Stage::Swapped) {
            swapped = t.elapsed();
        }
    };
    t.start();
    const bool ok =
        upgrade::UpdateDatabase(0, kLogForestry, folder, templateFolder, project, &hooks);
    const qint64 total = t.elapsed();
    ui::setServices(nullptr);
    std::printf(
        "  UpdateDatabase    : %8.2f s   peak memory %7.1f MB   (%s; rows copied and new "
        "file in place %.2f s, old file packed and verified %.2f s)\n",
        total / 1000.0, maxRssMb(), ok ? "true" : "FALSE", swapped / 1000.0,
        (total - swapped) / 1000.0);
}

template <typename F>
void inChild(F&& f) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child never unwinds into the parent's frames (whose folder it would remove).
        int rc = 0;
        try {
            f();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            rc = 1;
        }
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

int benchMain(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {50000, 200000};
    }
    const QString delivered = QStringLiteral(FORESTRY_APP_DIR "template/forestry_template.db");
    for (int rows : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.path() + u'/';
        const QString templateFolder = folder + QStringLiteral("template/");
        QDir().mkpath(templateFolder);
        const QString templateFile = templateFolder + QStringLiteral("forestry_template.db");
        if (!QFile::copy(delivered, templateFile)) {
            std::fprintf(stderr, "no template at %s\n", delivered.toUtf8().constData());
            return 1;
        }
        const QString project = folder + QStringLiteral("forestry.db");
        generate(templateFile, project, rows);
        std::printf("%d rows, project file %.1f MB\n", rows, QFile(project).size() / 1e6);
        inChild([&] { baseline(templateFile, project, folder + QStringLiteral("baseline.db")); });
        inChild([&] { archiveOnly(project, folder); });
        inChild([&] { upgradeRun(argc, argv, folder, templateFolder, project); });
    }
    return 0;
}

int main(int argc, char** argv) {
    try {
        return benchMain(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
