// Timed run of the data grid over a large dataset: opening 100,000 rows, the first paint, a
// scroll to the end, paging through and the cursor moved to the last row. Prints milliseconds.
//
//   ui_grid_bench [ROWS]          (offscreen by default)

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/data_grid.h"

namespace {

// Builds a four-species lookup table and fills Rows with a recursive CTE counting i from 1 to
// rows. For example, i = 1000 gives 'Лесничество 1', 'кв. 41' (1000 % 137), Tree_ID 1 (1 + 1000 %
// 4) and date '2024-05-21' (month 1 + 1000 % 12, day 1 + 1000 % 28).
void createDatabase(const QString& file, int rows) {
    sqlite3* raw = nullptr;
    sqlite3_open(file.toUtf8().constData(), &raw);
    const db::SqliteHandle db(raw);
    const QString sql =
        QStringLiteral(
            "CREATE TABLE d_Trees (ID INTEGER PRIMARY KEY AUTOINCREMENT, Content TEXT);"
            "INSERT INTO d_Trees (Content) VALUES ('Сосна'), ('Ель'), ('Береза'), ('Осина');"
            "CREATE TABLE Rows (ID INTEGER PRIMARY KEY AUTOINCREMENT, Forestry TEXT, "
            "Quarter TEXT, Tree_ID INTEGER, Area REAL, Volume REAL, Doc_Date DATE);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO Rows (Forestry, Quarter, Tree_ID, Area, Volume, Doc_Date) "
            "SELECT 'Лесничество ' || (i / 1000), 'кв. ' || (i % 137), 1 + i % 4, i * 0.01, "
            "i * 0.37, printf('2024-%02d-%02d', 1 + i % 12, 1 + i % 28) FROM n;")
            .arg(rows);
    db::Statement::execute(db.get(), sql.toUtf8());
}

// Returns the milliseconds since the timer's last start or restart, then restarts it. Each call
// therefore times only the phase since the previous call.
double ms(QElapsedTimer& t) {
    const double v = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is the default, but a platform the user has already set is kept. It
    // must be chosen before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.db"));
    createDatabase(file, rows);

    QElapsedTimer t;
    t.start();
    db::Connection connection;
    connection.open(file);
    db::Query query(&connection);
    query.setSql(QStringLiteral(
        "Select ID, Forestry, Quarter, Tree_ID, (Select t.Content From d_Trees t Where t.ID = "
        "Tree_ID) as Tree, Area, Volume, Doc_Date From Rows Order By ID"));
    query.open();
    // Covers both opening the connection and opening the query.
    const double openMs = ms(t);

    ui::DataGrid grid;
    grid.resize(1200, 700);
    grid.setTitleLines(2);
    grid.setFooterRowCount(1);
    using ui::ColumnSpec;
    using ui::FooterCell;
    grid.setColumns({
        ColumnSpec("ID", "Nn", 50).withFooter(FooterCell::fixed("Итого:")),
        ColumnSpec("Forestry", "Лесничество", 200).withGroup("Местоположение").merged(),
        ColumnSpec("Quarter", "N лесного квартала", 90).withGroup("Местоположение"),
        ColumnSpec("Tree", "Порода", 150).withButton([] {}),
        ColumnSpec("Area", "Площадь, га", 90)
            .right()
            .withFormat("0.00")
            .withFooter(FooterCell::sum()),
        ColumnSpec("Volume", "Запас, м3", 90)
            .right()
            .withFormat("0.0000")
            .withFooter(FooterCell::sum()),
        {"Doc_Date", "Дата", 90},
    });
    grid.setDataset(&query);
    const double bindMs = ms(t);

    grid.show();
    // repaint paints synchronously, and processEvents then drains the queued events so their cost
    // falls inside this phase.
    grid.repaint();
    QApplication::processEvents();
    const double firstPaintMs = ms(t);

    grid.scrollToBottom();
    grid.repaint();
    QApplication::processEvents();
    const double scrollEndMs = ms(t);

    grid.scrollToTop();
    QApplication::processEvents();
    // Restarts the timer so that the scroll back to the top and its events are left out of the
    // paging time.
    t.restart();
    const int pages = 200;
    QScrollBar* bar = grid.verticalScrollBar();
    for (int i = 0; i < pages; ++i) {
        // Each jump moves a whole number of pages, sized so that the 200 jumps span every row.
        // With a page step of 25 and 100,000 rows, the integer division gives 100000 / 5000 = 20,
        // plus 1 makes 21 pages, or 525 per jump. That reaches 105,000, and the scroll bar clamps
        // the value at its maximum.
        bar->setValue(bar->value() + bar->pageStep() * (rows / (pages * bar->pageStep()) + 1));
        grid.repaint();
    }
    // Mean time per jump. Inside the loop only repaint runs, with no event processing.
    const double pagingMs = ms(t) / pages;

    // Moves the current cell to the last row in column 1. The printout reports where the query's
    // own row ended up.
    grid.setCurrentIndex(grid.model()->index(rows - 1, 1));
    grid.repaint();
    QApplication::processEvents();
    const double lastRowMs = ms(t);

    std::printf("rows                     %d\n", rows);
    std::printf("open query               %.1f ms\n", openMs);
    std::printf("bind grid                %.1f ms\n", bindMs);
    std::printf("first paint              %.1f ms\n", firstPaintMs);
    std::printf("scroll to the end        %.1f ms\n", scrollEndMs);
    std::printf("one jump and repaint     %.2f ms (mean of %d)\n", pagingMs, pages);
    std::printf("cursor to the last row   %.1f ms (dataset row %d)\n", lastRowMs,
                query.currentRow());
    // Detaches the grid from the query before either is destroyed.
    grid.setDataset(nullptr);
    return 0;
}
