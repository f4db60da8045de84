#include "core/forms/row_commands.h"

#include <gtest/gtest.h>

#include "core/dac/dm_fdac.h"
#include "core/testing/project_fixture.h"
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
            forms::pasteClipboardRows(dm, QStringLiteral("PasteTarget"), columns,
                                      [&](const QString& field, QString& name, QString& value) {
                                          if (field == QLatin1String("Color")) {
                                              name = QStringLiteral("Color_ID");
                                              value = forms::pastedKey(dm, field, value, false);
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
    p.paste(" один \tКрасный\t5\r\n\r\nдва\tЗел\nтри\r\nчетыре\tКрасный\t7\tлишнее\n");
    EXPECT_EQ(p.project.count("PasteTarget"), 4);
    EXPECT_EQ(p.project.count("PasteTarget Where Name = 'было'"), 0);
    EXPECT_EQ(p.project.scalar("Select Color_ID From PasteTarget Where Name = 'один'").toInt(), 1);
    EXPECT_EQ(p.project.scalar("Select Amount From PasteTarget Where Name = 'один'").toDouble(),
              5.0);
    EXPECT_EQ(p.project.scalar("Select Color_ID From PasteTarget Where Name = 'два'").toInt(), 2);
    EXPECT_TRUE(p.project.scalar("Select Color_ID From PasteTarget Where Name = 'три'").isNull());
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

}  // namespace
