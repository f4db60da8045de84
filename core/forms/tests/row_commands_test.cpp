#include "core/forms/row_commands.h"

#include <gtest/gtest.h>

#include "core/dac/dm_fdac.h"
#include "core/testing/project_fixture.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"
#include "platform/ui/testing/fake_services.h"

namespace {

// A project with a table of its own to paste into and a dictionary of colours named by the
// grid's "Color" column.
struct PasteProject {
    PasteProject()
        : project(
              "CREATE TABLE PasteTarget (ID INTEGER PRIMARY KEY, Name TEXT, "
              "Color_ID INTEGER, Amount REAL CHECK (Amount < 100));"
              "CREATE TABLE d_Colors (ID INTEGER PRIMARY KEY, Content TEXT);"
              "INSERT INTO d_Colors VALUES (1, 'Красный'), (2, 'Зелёный');"
              "INSERT INTO PasteTarget (Name) VALUES ('было')"),
          dm(nullptr, 0, project.path()) {
        dm.dbFile = project.dbFile();
        connected = dm.Connect();
    }

    // Pastes the clipboard the way a dialog's "add rows" does: the old rows go first, in one
    // transaction with the new ones.
    void paste(const QString& text) {
        fake.clipboard = text;
        forms::inWriteTransaction(dm, [&] {
            dm.ExecSQL(QStringLiteral("Delete From PasteTarget"), {}, {}, false);
            forms::PastedPlaces places(dm, {});
            forms::pasteClipboardRows(dm, QStringLiteral("PasteTarget"), columns,
                                      [&](const QString& field, QString& name, QString& value) {
                                          if (field == QLatin1String("Color")) {
                                              name = QStringLiteral("Color_ID");
                                              value = places.key(field, value, false);
                                          }
                                      });
        });
    }

    ui::testing::FakeServices fake;
    forestrytest::Project project;
    TdmFDac dm;
    bool connected = false;
    const QList<ui::ColumnSpec> columns{{QStringLiteral("RowNo"), QStringLiteral("№"), 30},
                                        {QStringLiteral("Name"), QStringLiteral("Имя"), 100},
                                        {QStringLiteral("Color"), QStringLiteral("Цвет"), 100},
                                        {QStringLiteral("Amount"), QStringLiteral("Сумма"), 60}};
};

TEST(RowCommands, PastedLinesFillTheColumnsAfterTheNumberAndNamesBecomeKeys) {
    PasteProject p;
    ASSERT_TRUE(p.connected);
    // A whole name, a name's beginning, a line shorter than the grid, an empty line and a cell
    // more than the grid has.
    p.paste(" один \tКрасный\t5\r\n\r\nдва\tЗел\nтри\t\r\nчетыре\tКрасный\t7\tлишнее\n");
    EXPECT_EQ(p.project.count("PasteTarget"), 4);
    EXPECT_EQ(p.project.count("PasteTarget Where Name = 'было'"), 0);
    EXPECT_EQ(p.project.scalar("Select Color_ID From PasteTarget Where Name = 'один'").toInt(), 1);
    EXPECT_EQ(p.project.scalar("Select Amount From PasteTarget Where Name = 'один'").toDouble(),
              5.0);
    EXPECT_EQ(p.project.scalar("Select Color_ID From PasteTarget Where Name = 'два'").toInt(), 2);
    EXPECT_TRUE(p.project.scalar("Select Amount From PasteTarget Where Name = 'два'").isNull());
    EXPECT_EQ(p.project.scalar("Select Amount From PasteTarget Where Name = 'четыре'").toDouble(),
              7.0);
}

TEST(RowCommands, AFailedPastedLineLeavesTheTableAsItWas) {
    PasteProject p;
    ASSERT_TRUE(p.connected);
    EXPECT_ANY_THROW(p.paste("один\tКрасный\t5\nдва\tКрасный\t500\n"));
    EXPECT_EQ(p.project.count("PasteTarget"), 1);
    EXPECT_EQ(p.project.count("PasteTarget Where Name = 'было'"), 1);
}

// What another program's trigger passes over (RAISE(IGNORE), after writing a journal row of its
// own) refuses the paste by its line: nothing is stored, the journal's row included, and the rows
// a Yes was to replace stay.
TEST(RowCommands, APastedLineTheDatabasePassesOverRefusesThePaste) {
    PasteProject p;
    ASSERT_TRUE(p.connected);
    p.project.exec(
        "CREATE TABLE Journal (ID INTEGER PRIMARY KEY, Note TEXT);"
        "CREATE TRIGGER pass_over BEFORE INSERT ON PasteTarget WHEN NEW.Name = 'пропуск' BEGIN "
        "INSERT INTO Journal (Note) VALUES (NEW.Name); SELECT RAISE(IGNORE); END;");
    try {
        p.paste("один\tКрасный\t5\nпропуск\tКрасный\t6\nтри\tЗел\t7\n");
        ADD_FAILURE() << "the paste was not refused";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n"
                                              "Строка 2: база данных не приняла новую запись."));
    }
    EXPECT_EQ(p.project.count("PasteTarget"), 1);
    EXPECT_EQ(p.project.count("PasteTarget Where Name = 'было'"), 1);
    EXPECT_EQ(p.project.count("Journal"), 0);
    p.paste("один\tКрасный\t5\nтри\tЗел\t7\n");  // the lines the trigger lets in go
    EXPECT_EQ(p.project.count("PasteTarget"), 2);
}

// A table of typed columns, pasted into through a query's fields the way the dialogs do.
struct TypedPaste {
    TypedPaste()
        : project(
              "CREATE TABLE Typed (ID INTEGER PRIMARY KEY, Amount REAL, Num INTEGER, Day DATE, "
              "Name VARCHAR(5))"),
          dm(nullptr, 0, project.path()) {
        dm.dbFile = project.dbFile();
        connected = dm.Connect();
        if (connected) {
            q.setSql(QStringLiteral("Select ID, Amount, Num, Day, Name From Typed"));
            q.open();
        }
    }
    // The stored row of a one-line paste (typeof shows a number is stored as a number), or
    // the message that refused it.
    QString paste(const QString& text) {
        fake.clipboard = text;
        try {
            forms::inWriteTransaction(dm, [&] {
                forms::pasteClipboardRows(dm, QStringLiteral("Typed"), columns,
                                          [&](const QString& field, QString&, QString& value) {
                                              value = forms::pastedValue(q.findField(field), value);
                                          });
            });
        } catch (const base::Error& e) {
            return e.message();
        }
        const QString row =
            project
                .scalar(
                    "Select group_concat(typeof(Amount) || ':' || ifnull(Amount, '') || '|' "
                    "|| ifnull(Num, '') || '|' || ifnull(Day, '') || '|' || ifnull(Name, ''), "
                    "';') From Typed")
                .toString();
        project.exec(QStringLiteral("Delete From Typed"));
        return row;
    }

    ui::testing::FakeServices fake;
    forestrytest::Project project;
    TdmFDac dm;
    db::Query q{dm.con};
    bool connected = false;
    const QList<ui::ColumnSpec> columns{{QStringLiteral("ID"), QStringLiteral("Nn"), 30},
                                        {QStringLiteral("Amount"), QStringLiteral("Объем"), 60},
                                        {QStringLiteral("Num"), QStringLiteral("Год"), 60},
                                        {QStringLiteral("Day"), QStringLiteral("Дата"), 60},
                                        {QStringLiteral("Name"), QStringLiteral("Имя"), 60}};
};

TEST(RowCommands, PastedValuesAreReadLikeTypedOnesOrTheLineIsRefused) {
    TypedPaste p;
    ASSERT_TRUE(p.connected);
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    struct Case {
        const char* line;
        QString stored;
    };
    const Case cases[] = {
        {"1 000,5\t2024\t05.03.2024\tабвгдеж", "real:1000.5|2024|2024-03-05|абвгд"},
        {"12.25\t 7 \t2024-02-29\t", "real:12.25|7|2024-02-29|"},
        {"\t\t\tx", "text:|||x"},  // empty cells stay the empty texts they were
        {"abc\t1", refused + "Строка 1, столбец \"Объем\": 'abc' не является числом."},
        {"12 м3\t1", refused + "Строка 1, столбец \"Объем\": '12 м3' не является числом."},
        {"1e999\t1", refused + "Строка 1, столбец \"Объем\": '1e999' не является числом."},
        {"1\t2,5", refused + "Строка 1, столбец \"Год\": '2,5' не является целым числом."},
        // Beyond a 64-bit integer, also in a spreadsheet's exponent form.
        {"1\t1E+19", refused + "Строка 1, столбец \"Год\": '1E+19' не является целым числом."},
        {"1\t99999999999999999999",
         refused + "Строка 1, столбец \"Год\": '99999999999999999999' не является целым числом."},
        {"1\t2\t31.02.2024",
         refused + "Строка 1, столбец \"Дата\": '31.02.2024' не является датой."},
        {"1\t2\t2024-13-01",
         refused + "Строка 1, столбец \"Дата\": '2024-13-01' не является датой."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.paste(QString::fromUtf8(c.line)), c.stored) << c.line;
    }
    // All or nothing: a bad fourth line takes the three before it back.
    EXPECT_EQ(p.paste(QStringLiteral("1\t1\n2\t2\n3 000\t3\n4x\t4\n")),
              refused + QStringLiteral("Строка 4, столбец \"Объем\": '4x' не является числом."));
    EXPECT_EQ(p.project.count("Typed"), 0);
}

// A cell trimmed of stars only, so that the rule is seen to be the one used.
QString trimStars(const QString& cell) {
    qsizetype b = 0;
    qsizetype e = cell.size();
    while (b < e && cell.at(b) == QLatin1Char('*')) {
        ++b;
    }
    while (e > b && cell.at(e - 1) == QLatin1Char('*')) {
        --e;
    }
    return cell.mid(b, e - b);
}

TEST(RowCommands, AGridsPasteRulesTrimSkipTypeAndStoreEmptyCellsAsNull) {
    TypedPaste p;
    ASSERT_TRUE(p.connected);
    const forms::PasteRules rules{
        .trim = trimStars, .typedBy = &p.q, .refuseCellErrors = false, .emptyAsNull = true};
    const auto paste = [&](const QString& text) -> QString {
        p.fake.clipboard = text;
        try {
            forms::inWriteTransaction(p.dm, [&] {
                forms::pasteClipboardRows(
                    p.dm, QStringLiteral("Typed"), p.columns,
                    [](const QString& field, QString& name, QString& value) {
                        if (field == QLatin1String("Num")) {
                            name.clear();  // a column the table would lack
                        } else if (field == QLatin1String("Day") && value == QLatin1String("?")) {
                            throw base::Error(QStringLiteral("Справочник недоступен"));
                        }
                    },
                    rules);
            });
        } catch (const base::Error& e) {
            return e.message();
        }
        const QString row = p.project
                                .scalar(
                                    "Select group_concat(typeof(Amount) || ':' || "
                                    "ifnull(Amount, '') || '|' || typeof(Num) || '|' || "
                                    "typeof(Day) || ':' || ifnull(Day, '') || '|' || "
                                    "typeof(Name) || ':' || ifnull(Name, ''), ';') From Typed")
                                .toString();
        p.project.exec(QStringLiteral("Delete From Typed"));
        return row;
    };
    const QString refused = QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\n");
    struct Case {
        const char* text;
        QString result;
    };
    const Case cases[] = {
        // The grid's trimming takes the stars; a skipped cell is neither read nor stored, an
        // empty one is NULL.
        {"*1 000,5*\t*2,5*\t**\t*абвгдеж*", "real:1000.5|null|null:|text:абвгд"},
        {"\tabc\t05.03.2024\t", "null:|null|text:2024-03-05|null:"},
        {"*abc*\t", refused + "Строка 1, столбец \"Объем\": 'abc' не является числом."},
        {"1\t\t?", "Справочник недоступен"},  // the cell function's failure as it was raised
        {"1\t\n2\t\nx\t", refused + "Строка 3, столбец \"Объем\": 'x' не является числом."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paste(QString::fromUtf8(c.text)), c.result) << c.text;
    }
    EXPECT_EQ(p.project.count("Typed"), 0);
}

}  // namespace

namespace {

// Rows another program stored: text in number columns, a date with a time part, a whole
// number in a REAL column.
struct CloneProject {
    CloneProject()
        : project(
              "CREATE TABLE Cutting (ID INTEGER PRIMARY KEY AUTOINCREMENT, Quarter TEXT, "
              "Area REAL, Volume REAL, Trees INTEGER, Day DATE, Note TEXT);"
              "INSERT INTO Cutting (Quarter, Area, Volume, Trees, Day, Note) VALUES "
              "('12', 'н/д', 40, 'много', '2024-05-06 10:20:30', 'после паста'), "
              "('13', 2.5, 3.25, 7, '2024-05-07', NULL);"),
          dm(nullptr, 0, project.path()) {
        dm.dbFile = project.dbFile();
        connected = dm.Connect();
        rows.setObjectName(QStringLiteral("qCutting"));
        rows.setSql(
            QStringLiteral("Select ID, Quarter, Area, Volume, Trees, Day, Note, "
                           "(Select Count(*) From Cutting) as Total From Cutting "
                           "Order By ID"));
        grid.setDataset(&rows);
    }

    // Every stored column of row b holds what row a holds, type and bytes alike.
    bool sameCells(qint64 a, qint64 b) {
        return project
                   .scalar(QStringLiteral(
                               "Select Count(*) From Cutting x, Cutting y Where x.ID = %1 And "
                               "y.ID = %2 And x.Quarter Is y.Quarter And x.Area Is y.Area And "
                               "typeof(x.Area) = typeof(y.Area) And x.Volume Is y.Volume And "
                               "typeof(x.Volume) = typeof(y.Volume) And x.Trees Is y.Trees And "
                               "typeof(x.Trees) = typeof(y.Trees) And x.Day Is y.Day And "
                               "x.Note Is y.Note")
                               .arg(a)
                               .arg(b))
                   .toInt() == 1;
    }

    ui::testing::FakeServices fake;
    forestrytest::Project project;
    TdmFDac dm;
    bool connected = false;
    db::Query rows;
    ui::DataGrid grid;
};

}  // namespace

TEST(RowCommands, ACloneCopiesEveryCellAsStoredOrLeavesNoRow) {
    CloneProject p;
    ASSERT_TRUE(p.connected);
    p.rows.setConnection(p.dm.con);
    p.rows.open();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        p.rows.goToRow(row);
        const qint64 source = p.rows.fieldByName("ID").asInteger();
        const int before = p.project.count("Cutting");
        forms::cloneRow(&p.grid);
        ASSERT_EQ(p.project.count("Cutting"), before + 1);
        const qint64 clone = p.project.scalar("Select Max(ID) From Cutting").toLongLong();
        EXPECT_TRUE(p.sameCells(source, clone));
        EXPECT_EQ(p.rows.state(), db::State::Browse);
        EXPECT_EQ(p.rows.fieldByName("ID").asInteger(), clone);
        EXPECT_EQ(p.rows.fieldByName("Area").asString(), row == 0 ? "н/д" : "2.5");
    }
    // A clone the database refuses leaves no row behind, neither stored nor being entered.
    p.project.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Cutting BEGIN SELECT RAISE(ABORT, 'нельзя'); END");
    p.rows.first();
    const int before = p.project.count("Cutting");
    const int shown = p.rows.recordCount();
    EXPECT_THROW(forms::cloneRow(&p.grid), base::Error);
    EXPECT_EQ(p.rows.state(), db::State::Browse);
    EXPECT_EQ(p.rows.recordCount(), shown);
    EXPECT_EQ(p.project.count("Cutting"), before);
}
