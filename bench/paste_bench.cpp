// Pasting N lines of a spreadsheet into section I of the forest use report must stay within a
// small multiple of a bare loop that does the same dictionary look-ups and inserts through
// prepared statements, and grow linearly with N. Prints, for each size, the paste's time (the
// dialog's paste into the section's table in its write transaction, without the re-read of the
// grid), the loop's time on a copy of the same project, their ratio and the growth against the
// previous size.
//
//   paste_bench [--full] [LINES...]      default: 5000 10000
//
// The project is made from the template of the seed dictionaries, or with --full from the
// application's template with the agency's full catalogues (whose unindexed look-ups of
// dictionary texts then weigh on both sides). The lines carry the dictionary texts as the grid
// shows them, so each is found by its whole text, and numbers with a decimal comma.

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"

namespace {

// The grid's dictionary columns of section I, by the cell they take (0: the first cell), with
// the dictionary and whether the text must match whole. As the paste does, a sub-forestry is
// looked up among its forestry's and a tract among its sub-forestry's: `within` names the column
// of the parent's key, whose cell comes just before.
struct Lookup {
    int cell;
    const char* table;
    bool exact;
    const char* within = nullptr;
};
const Lookup kLookups[] = {
    {0, "d_Forestries", true},
    {1, "d_SubForestries", true, "Forestry_ID"},
    {2, "d_Tracts", false, "SubForestry_ID"},
    {8, "d_Farms", false},
    {9, "d_FormCuttings", false},
    {10, "d_TypeCuttings", false},
    {11, "d_Trees", false},
    {12, "d_Woods", false},
    {13, "d_Sortiments", false},
};
// Section I's columns in the grid's order, after the row number.
const char* const kColumns[] = {"Forestry_ID", "SubForestry_ID", "Tract_ID",     "Quarter",
                                "TaxationUnit", "CuttingArea",   "AreaSquare",   "AreaCutting",
                                "Farm_ID",      "FormCutting_ID", "TypeCutting_ID", "Tree_ID",
                                "Wood_ID",      "Sortiment_ID",  "Value",        "Note"};
const int kNumberCells[] = {6, 7, 14};

QStringList contents(sqlite3* db, const char* table) {
    QStringList texts;
    db::Statement st(db, QStringLiteral("SELECT Content FROM %1 WHERE Content <> '' ORDER BY ID "
                                        "LIMIT 40")
                             .arg(QLatin1String(table)));
    while (st.step()) {
        texts << st.text(0);
    }
    if (texts.isEmpty()) {
        std::fprintf(stderr, "%s is empty\n", table);
        std::exit(1);
    }
    return texts;
}

// Places as a line names them: a forestry, one of its sub-forestries and one of that one's
// tracts (the paste refuses a place its forestry or sub-forestry does not hold), each name the
// only one of its kind there, so that every rule of picking among like names finds the same row.
std::vector<QStringList> places(sqlite3* db) {
    std::vector<QStringList> found;
    db::Statement st(
        db, QByteArrayView(
                "SELECT f.Content, s.Content, t.Content FROM d_Tracts t JOIN d_SubForestries s ON "
                "s.ID = t.SubForestry_ID JOIN d_Forestries f ON f.ID = s.Forestry_ID WHERE "
                "f.Content <> '' AND s.Content <> '' AND t.Content <> '' "
                "AND (SELECT count(*) FROM d_Forestries x WHERE x.Content = f.Content) = 1 "
                "AND (SELECT count(*) FROM d_SubForestries x WHERE x.Forestry_ID = f.ID AND "
                "x.Content = s.Content) = 1 "
                "AND (SELECT count(*) FROM d_Tracts x WHERE x.SubForestry_ID = s.ID AND "
                "x.Content LIKE t.Content || '%') = 1 "
                "ORDER BY t.ID LIMIT 40"));
    while (st.step()) {
        found.push_back({st.text(0), st.text(1), st.text(2)});
    }
    if (found.empty()) {
        std::fprintf(stderr, "no tract with its sub-forestry and forestry\n");
        std::exit(1);
    }
    return found;
}

QString clipboard(sqlite3* db, int lines) {
    std::vector<QStringList> texts;
    for (const Lookup& l : kLookups) {
        texts.push_back(l.cell > 2 ? contents(db, l.table) : QStringList());
    }
    const std::vector<QStringList> place = places(db);
    QString text;
    for (int n = 0; n < lines; ++n) {
        QStringList cells(16);
        for (size_t k = 0; k < std::size(kLookups); ++k) {
            const QStringList& t = texts[k];
            cells[kLookups[k].cell] =
                kLookups[k].cell <= 2
                    ? place[static_cast<size_t>(n) % place.size()].at(kLookups[k].cell)
                    : t.at((n + static_cast<int>(k)) % t.size());
        }
        cells[3] = QString::number(1 + n % 150);
        cells[4] = QString::number(1 + n % 40);
        cells[5] = QStringLiteral("Л-%1").arg(n % 12);
        cells[6] = QStringLiteral("%1,5").arg(n % 9);
        cells[7] = QStringLiteral("%1,25").arg(n % 7);
        cells[14] = QStringLiteral("%1,75").arg(100 + n % 300);
        cells[15] = QStringLiteral("строка %1").arg(n);
        text += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

// The same look-ups and inserts, each statement prepared once, in one transaction.
double bareLoop(const QString& dbFile, const QString& text) {
    sqlite3* raw = nullptr;
    sqlite3_open(dbFile.toUtf8().constData(), &raw);
    db::SqliteHandle file(raw);
    sqlite3* db = file.get();
    QElapsedTimer timer;
    timer.start();
    struct Prepared {
        db::Statement exact;
        db::Statement prefix;
    };
    std::vector<Prepared> lookups;
    for (const Lookup& l : kLookups) {
        const QString t = QLatin1String(l.table);
        const QString parent =
            l.within == nullptr
                ? QString()
                : QStringLiteral(" AND %1 = ?2 ORDER BY ID").arg(QLatin1String(l.within));
        lookups.push_back(
            {db::Statement(
                 db,
                 QStringLiteral("SELECT ID FROM %1 WHERE Content = ?1%2 LIMIT 1").arg(t, parent)),
             db::Statement(db, QStringLiteral("SELECT ID FROM %1 WHERE Content LIKE ?1 ESCAPE "
                                              "'\\'%2 LIMIT 1")
                                   .arg(t, parent))});
    }
    QStringList names;
    QStringList marks;
    for (const char* c : kColumns) {
        names << QLatin1String(c);
        marks << QStringLiteral("?");
    }
    db::Statement insert(db, QStringLiteral("INSERT INTO FUR_WoodHarvesting (%1) VALUES (%2)")
                                 .arg(names.join(u','), marks.join(u',')));
    db::Statement::execute(db, "BEGIN");
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        QStringList cells = line.split(u'\t');
        for (QString& c : cells) {
            c = c.trimmed();
        }
        for (size_t k = 0; k < std::size(kLookups); ++k) {
            QString& cell = cells[kLookups[k].cell];
            if (cell.isEmpty()) {
                continue;
            }
            Prepared& p = lookups[k];
            if (kLookups[k].within != nullptr) {
                const QByteArray parent = cells[kLookups[k].cell - 1].toUtf8();
                p.exact.bindText(2, parent);
                p.prefix.bindText(2, parent);
            }
            p.exact.bindText(1, cell.toUtf8());
            QString id = p.exact.step() ? p.exact.text(0) : QString();
            p.exact.reset();
            if (id.isEmpty() && !kLookups[k].exact) {
                QString like = cell;
                like.replace(u'\\', QStringLiteral("\\\\"))
                    .replace(u'%', QStringLiteral("\\%"))
                    .replace(u'_', QStringLiteral("\\_"));
                p.prefix.bindText(1, (like + u'%').toUtf8());
                id = p.prefix.step() ? p.prefix.text(0) : QString();
                p.prefix.reset();
            }
            if (id.isEmpty() && kLookups[k].within != nullptr) {
                std::fprintf(stderr, "the loop found no %s\n", kLookups[k].table);
                std::exit(1);
            }
            cell = id;
        }
        for (int k : kNumberCells) {
            cells[k].replace(u',', u'.');
        }
        for (int i = 0; i < cells.size(); ++i) {
            insert.bindText(i + 1, cells[i].toUtf8());
        }
        insert.run();
        insert.reset();
    }
    db::Statement::execute(db, "COMMIT");
    return timer.nsecsElapsed() / 1e9;
}

struct Result {
    int lines;
    double paste;
    double loop;
};

Result run(const QString& appDir, const QString& templateFile, int lines) {
    QTemporaryDir dir;
    const QString dbFile = dir.filePath(QStringLiteral("forestry.db"));
    const QString copy = dir.filePath(QStringLiteral("copy.db"));
    if (!QFile::copy(templateFile, dbFile)) {
        std::fprintf(stderr, "no template %s\n", templateFile.toUtf8().constData());
        std::exit(1);
    }
    QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QString text;
    {
        sqlite3* raw = nullptr;
        sqlite3_open(dbFile.toUtf8().constData(), &raw);
        db::SqliteHandle file(raw);
        text = clipboard(file.get(), lines);
    }
    QFile::copy(dbFile, copy);

    ui::testing::FakeServices fake;
    fake.clipboard = text;
    double paste = 0;
    {
        TfmUsageReport form;
        form.CreateModule(0, appDir, dbFile);
        form.tmrTimer();
        const auto* page = form.rowPage(QStringLiteral("qWH"));
        if (page == nullptr || !form.qWH->isOpen()) {
            std::fprintf(stderr, "the dialog did not load\n");
            std::exit(1);
        }
        QElapsedTimer timer;
        timer.start();
        forms::inWriteTransaction(*form.dm, [&] { form.PasteRows(*page); });
        paste = timer.nsecsElapsed() / 1e9;
        form.qWH->refresh();
        if (form.qWH->recordCount() != lines) {
            std::fprintf(stderr, "pasted %d of %d lines: %s\n", form.qWH->recordCount(), lines,
                         fake.texts().join(u'\n').toUtf8().constData());
            std::exit(1);
        }
    }
    return {lines, paste, bareLoop(copy, text)};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::vector<int> sizes;
    const QString appDir = QStringLiteral(FORESTRY_APP_DIR);
    QString templateFile = QStringLiteral(FORESTRY_SEED_TEMPLATE);
    for (int i = 1; i < argc; ++i) {
        if (QByteArrayView(argv[i]) == "--full") {
            templateFile = appDir + QStringLiteral("template/forestry_template.db");
        } else {
            sizes.push_back(std::atoi(argv[i]));
        }
    }
    if (sizes.empty()) {
        sizes = {5000, 10000};
    }
    std::printf("%8s %9s %9s %7s %7s\n", "lines", "paste s", "loop s", "ratio", "2N/N");
    // One small run first, so that what a process pays once is not charged to the first size.
    run(appDir, templateFile, 200);
    std::vector<Result> results;
    for (int lines : sizes) {
        results.push_back(run(appDir, templateFile, lines));
        const Result& r = results.back();
        char growth[16] = "-";
        if (results.size() > 1) {
            std::snprintf(growth, sizeof growth, "%.2fx",
                          r.paste / results[results.size() - 2].paste);
        }
        std::printf("%8d %9.3f %9.3f %6.2fx %7s\n", r.lines, r.paste, r.loop, r.paste / r.loop,
                    growth);
        std::fflush(stdout);
    }
    return 0;
}
