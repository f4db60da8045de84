/*
 * Tests the lookup list dialog TfmSprSelect and the SprSelect call that runs it modally. The
 * fixture builds a small t_Trees table and a v_Trees view over it, and routes the fake services'
 * lookup requests to RunSprSelect. request() fills a LookupRequest keyed and sorted by ID and
 * searched on Content, and shown() reads column 1 of the form's query. Some tests drive a form
 * directly through Prepare and its slots. Others hand onModal the steps to take while the dialog
 * that the following SprSelect call opens is up. Together they cover search, bound filters,
 * choosing, editing, deleting, focus return and sizing.
 */
#include "core/dialogs/spr_select.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "core/dialogs/tests/dialogs_fixture.h"
#include "core/testing/write_lock.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"

namespace {

using dialogs_test::onModal;

class SprSelectTest : public dialogs_test::DialogsTest {
  protected:
    void SetUp() override {
        DialogsTest::SetUp();
        // The Kind values hold a double quote and, doubled for SQL, a single quote, so the filter
        // tests can show they are bound rather than pasted into the SQL. In ID order the rows are
        // 1 Сосна, 2 сосна обыкн., 3 Ель, 4 Береза.
        dm->ExecSQL(QStringLiteral(
                        "Create Table t_Trees (ID INTEGER PRIMARY KEY AUTOINCREMENT, Content TEXT, "
                        "Kind TEXT);"
                        "Insert Into t_Trees (Content, Kind) Values ('Сосна', 'a\"b'), "
                        "('сосна обыкн.', 'c''d'), ('Ель', 'a\"b'), ('Береза', 'x');"
                        "Create View v_Trees As Select ID, Content, Kind From t_Trees;"),
                    {}, {}, true);
        fake.lookupHandler = &RunSprSelect;
    }

    ui::LookupRequest request(
        const QString& sql = QStringLiteral("Select ID, Content From t_Trees")) {
        ui::LookupRequest r;
        r.caption = QStringLiteral("Порода");
        r.connection = dm.get();
        r.sql = sql;
        r.keyField = QStringLiteral("ID");
        r.filterField = QStringLiteral("Content");
        r.sortField = QStringLiteral("ID");
        r.columnWidths = {200};
        return r;
    }

    QStringList shown(TfmSprSelect& form) {
        QStringList out;
        // Column 1 is Content in the queries this is used on; rows are read in the query's order.
        for (int r = 0; r < form.q->recordCount(); ++r) {
            out << form.q->text(r, 1);
        }
        return out;
    }
};

TEST_F(SprSelectTest, SearchNarrowsByTheUpperCasedTextAsABoundPattern) {
    TfmSprSelect form;
    form.Prepare(request());
    EXPECT_EQ(form.q->recordCount(), 4);
    form.edFilter->setText(QStringLiteral("сос"));
    EXPECT_EQ(shown(form), QStringList({"Сосна", "сосна обыкн."}));
    // The upper-cased search text never appears in the SQL, so it is passed as a parameter. "сос"
    // still finds both pine rows whatever their letter case.
    EXPECT_FALSE(form.q->sql().contains(QStringLiteral("СОС")));
    // In LIKE an underscore matches any single character, so "с_с" finds the same two rows.
    form.edFilter->setText(QStringLiteral("с_с"));  // the LIKE wildcards keep their meaning
    EXPECT_EQ(shown(form), QStringList({"Сосна", "сосна обыкн."}));
    form.bbClear->click();
    EXPECT_EQ(form.q->recordCount(), 4);
    form.edFilter->setText(QStringLiteral("Ель"));
    // With FilterField cleared, OpenSpr ignores the typed "Ель" and all four rows stay.
    form.FilterField.clear();  // no search field: the list is not narrowed
    form.OpenSpr();
    EXPECT_EQ(form.q->recordCount(), 4);
}

// Letters typed on the list go on into the search box: the list neither jumps to a row of its own
// accord nor loses what was typed; the list's own keys stay with the list.
TEST_F(SprSelectTest, LettersTypedOnTheListGoIntoTheSearchBox) {
    TfmSprSelect form;
    form.Prepare(request());
    // Down moves the current row from 0 to 1 and leaves the search box empty.
    QTest::keyClick(form.gr, Qt::Key_Down);
    EXPECT_EQ(form.gr->currentIndex().row(), 1);
    EXPECT_TRUE(form.edFilter->text().isEmpty());
    for (const QChar c : QStringLiteral("сос")) {  // as a Russian keyboard layout sends them
        // Key_unknown plus text is what a non-Latin layout sends: only the text carries the
        // letter, and it must still reach the search box.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(form.gr, &press);
    }
    EXPECT_EQ(form.edFilter->text(), QStringLiteral("сос"));
    EXPECT_EQ(shown(form), QStringList({"Сосна", "сосна обыкн."}));
    // Ctrl+C carries a modifier, so it is not taken as text to search for.
    QTest::keyClick(form.gr, Qt::Key_C, Qt::ControlModifier);  // a shortcut is not search text
    EXPECT_EQ(form.edFilter->text(), QStringLiteral("сос"));
}

// The dictionaries spell ё ("Берёзовское"), most people type е: the two are one letter in the
// search, either way round and in any letter case, as capital and small letters are.
TEST_F(SprSelectTest, SearchTakesЕAndЁForOneLetter) {
    dm->ExecSQL(QStringLiteral("Insert Into t_Trees (Content, Kind) Values ('Берёзовское', 'x'), "
                               "('ЁЛОЧНОЕ', 'x')"),
                {}, {}, true);
    // Each search is checked for the rows it shows. The OK button must be disabled exactly when no
    // row matches, as with "березовский".
    const struct {
        const char* search;
        QStringList rows;
    } cases[] = {
        {"берез", {"Береза", "Берёзовское"}},
        {"БЕРЕЗ", {"Береза", "Берёзовское"}},
        {"берёз", {"Береза", "Берёзовское"}},
        {"БЕРЁЗОВ", {"Берёзовское"}},
        {"елочн", {"ЁЛОЧНОЕ"}},
        {"ёль", {"Ель"}},
        {"березовский", {}},
    };
    TfmSprSelect form;
    form.Prepare(request());
    for (const auto& c : cases) {
        form.edFilter->setText(QString::fromUtf8(c.search));
        EXPECT_EQ(shown(form), c.rows) << c.search;
        EXPECT_EQ(form.bbOk->isEnabled(), !c.rows.isEmpty()) << c.search;
    }
}

// The base filter's :Kind is filled from baseFilterValues. The injection-shaped value matches no
// row, and no value ever shows up in the SQL text.
TEST_F(SprSelectTest, BasicFilterValuesAreBoundAndSelectExactlyTheirRows) {
    struct Case {
        QString value;
        QString search;
        QStringList rows;
    };
    const Case cases[] = {
        {"a\"b", "", {"Сосна", "Ель"}},
        {"c'd", "", {"сосна обыкн."}},
        {"a\"b", "сос", {"Сосна"}},
        {"x' or '1'='1", "", {}},
    };
    for (const Case& c : cases) {
        ui::LookupRequest r = request();
        r.baseFilter = QStringLiteral("Kind = :Kind");
        r.baseFilterValues = {c.value};
        TfmSprSelect form;
        form.Prepare(r);
        form.edFilter->setText(c.search);
        EXPECT_EQ(shown(form), c.rows) << c.value.toStdString();
        EXPECT_FALSE(form.q->sql().contains(c.value));
        // The expected SQL ending puts the base filter in parentheses. With a search, it adds
        // Content upper-cased with Ё replaced by Е, compared by LIKE against the bound
        // :SprSelectSearch.
        const QString tail = c.search.isEmpty()
                                 ? QStringLiteral(" Where (Kind = :Kind) Order By ID")
                                 : QStringLiteral(
                                       " Where (Kind = :Kind) and Replace(UCase(Content), 'Ё', "
                                       "'Е') Like :SprSelectSearch Order By ID");
        EXPECT_TRUE(form.q->sql().endsWith(tail)) << form.q->sql().toStdString();
        EXPECT_EQ(form.bbOk->isEnabled(), !c.rows.isEmpty());
    }
}

TEST_F(SprSelectTest, ChoosingReturnsTheKeyFieldOfTheRowAndCancelKeepsTheCode) {
    // Ель has ID 3; the code starts as that ID.
    const qint64 spruce = scalar(*dm, "Select ID From t_Trees Where Content = 'Ель'").toLongLong();
    QVariant code = spruce;
    onModal<TfmSprSelect>([&](TfmSprSelect& f) {
        EXPECT_EQ(f.q->field(1).asString(), QStringLiteral("Ель"));  // the code's row is current
        EXPECT_FALSE(f.pnEdit->isVisibleTo(&f));                     // no editor: no edit bar
        // Down in the search box moves the list; a double click chooses.
        QTest::keyClick(f.edFilter, Qt::Key_Down);
        EXPECT_EQ(f.q->field(1).asString(), QStringLiteral("Береза"));
        // recNo counts from one and model rows from zero, hence the minus one. Press and release
        // first make the row current, then the double click chooses it.
        const QRect cell = f.gr->visualRect(f.gr->model()->index(f.q->recNo() - 1, 0));
        QTest::mousePress(f.gr->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(f.gr->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(f.gr->viewport(), Qt::LeftButton, {}, cell.center());
    });
    // Content is passed as the key field here, so the code comes back as the chosen row's Content,
    // not its ID.
    EXPECT_TRUE(SprSelect(nullptr, "Порода", *dm, "Select ID, Content, Kind From t_Trees",
                          "Content", code, "", "Content", "ID", {200, 60}, 1, false));
    EXPECT_EQ(code, QVariant(QStringLiteral("Береза")));

    QVariant unknown = 999;  // no such row: the first row is current
    onModal<TfmSprSelect>([&](TfmSprSelect& f) {
        EXPECT_EQ(f.q->recNo(), 1);
        f.bbCancel->click();
    });
    // Cancel returns false and leaves the code as it was.
    EXPECT_FALSE(SprSelect(nullptr, "Порода", *dm, "Select ID, Content From t_Trees", "ID", unknown,
                           "", "Content", "ID", {200}, 1, false));
    EXPECT_EQ(unknown, QVariant(999));
}

// However the list closes, the keys go on where they were: the grid that opened it has the
// focus again, in the column it stood in, even when its dataset was re-read meanwhile.
TEST_F(SprSelectTest, TheFocusReturnsToTheGridCellThatOpenedTheList) {
    // The host has the grid and a second focusable button, so focus could land elsewhere if it
    // were not handed back.
    QDialog host;
    auto* grid = new ui::DataGrid(&host);
    auto* other = new QPushButton(QStringLiteral("Другое"), &host);
    auto rows = dm->OpenSQL(QStringLiteral("Select ID, Content, Kind From t_Trees Order By ID"));
    grid->setDataset(rows.get());
    grid->setColumns({ui::ColumnSpec(QStringLiteral("ID")),
                      ui::ColumnSpec(QStringLiteral("Content")),
                      ui::ColumnSpec(QStringLiteral("Kind"))});
    grid->setGeometry(0, 0, 300, 200);
    other->move(0, 210);
    host.resize(320, 260);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The four ways to close: Escape, Return, closing the window, and OK after the grid's dataset
    // has been re-read.
    const std::function<void(TfmSprSelect&)> closes[] = {
        [](TfmSprSelect& f) { QTest::keyClick(f.edFilter, Qt::Key_Escape); },
        [](TfmSprSelect& f) { QTest::keyClick(f.edFilter, Qt::Key_Return); },
        [](TfmSprSelect& f) { f.close(); },
        [&](TfmSprSelect& f) {
            rows->refresh();  // the grid's rows are read anew while the list is open
            f.bbOk->click();
        },
    };
    int n = 0;
    for (const auto& close : closes) {
        grid->setFocus();
        // Before each opening, row 1 and column 2 (Kind) are current and the grid holds focus.
        grid->setCurrentIndex(grid->model()->index(1, 2));
        ASSERT_EQ(QApplication::focusWidget(), grid);
        onModal<TfmSprSelect>(close);
        QVariant code;
        SprSelect(&host, "Порода", *dm, "Select ID, Content From t_Trees", "ID", code, "",
                  "Content", "ID", {200}, 1, false);
        // processEvents lets pending focus changes land before focus is checked.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), grid) << n;
        EXPECT_EQ(grid->selectedColumn(), 2) << n;
        // The grid takes its keys at once: Down moves its cursor.
        const int row = grid->currentRowIndex();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(grid->currentRowIndex(), row + 1) << n;
        ++n;
    }
    // rows is declared after host, so it is destroyed before host and its grid. The grid is
    // detached from it first.
    grid->setDataset(nullptr);
}

TEST_F(SprSelectTest, CancelAfterAddingKeepsTheNewRowAndTheCode) {
    qint64 added = 0;
    // The editor receives id 0 when asked for a new row. It inserts the row and sets id to the new
    // ID, which the form then uses.
    const TEditDialog editor = [&](QWidget*, TdmFDac& m, QVariant& id) {
        EXPECT_EQ(id, QVariant(0));  // add asks for a new row
        added = insert(m, "Insert Into t_Trees (Content) Values ('Лиственница')");
        id = added;
        return true;
    };
    QVariant code = 1;
    onModal<TfmSprSelect>([&](TfmSprSelect& f) {
        ASSERT_TRUE(f.pnEdit->isVisibleTo(&f));
        f.bbAdd->click();
        // After adding, the form's Code is the new ID, the list is re-read to five rows, and the
        // new row is current.
        EXPECT_EQ(f.Code, QVariant(added));
        EXPECT_EQ(f.q->recordCount(), 5);
        EXPECT_EQ(f.q->field(1).asString(), QStringLiteral("Лиственница"));  // the new row
        f.bbCancel->click();
    });
    EXPECT_FALSE(SprSelect(nullptr, "Порода", *dm, "Select ID, Content From t_Trees", "ID", code,
                           "", "Content", "ID", {200}, 1, false, editor));
    // Cancel still returns false and keeps the caller's code at 1. The inserted row stays in the
    // table.
    EXPECT_EQ(code, QVariant(1));
    EXPECT_EQ(scalar(*dm, "Select Count(*) From t_Trees Where ID = :id", {added}), 1);
}

TEST_F(SprSelectTest, ChangeCallsTheEditorWithTheRowIdAndDeclinedEditChangesNothing) {
    QList<QVariant> asked;
    bool confirm = false;
    ui::LookupRequest r = request(QStringLiteral("Select ID, Content From t_Trees"));
    r.editor = [&](QWidget*, QVariant& id) {
        asked << id;
        return confirm;
    };
    r.code = 3;
    TfmSprSelect form;
    form.Prepare(r);
    // sbEditClick(1) passes the current row's ID, 3 here, to the editor. When the editor declines,
    // the list stays on row 3.
    form.sbEditClick(1);
    EXPECT_EQ(form.q->recNo(), 3);
    confirm = true;
    form.q->first();
    // After first(), the editor is asked about ID 1 and confirms, so Code becomes 1.
    form.sbEditClick(1);
    EXPECT_EQ(asked, QList<QVariant>({3, 1}));
    EXPECT_EQ(form.Code, QVariant(1));
}

// sbEditClick(2) deletes after a confirmation, answered from fake.answers; the first answer, No,
// deletes nothing.
TEST_F(SprSelectTest, DeleteRemovesTheRowFromTheNamedTableByItsId) {
    ui::LookupRequest r = request(QStringLiteral("Select ID, Content From v_Trees"));
    r.editor = [](QWidget*, QVariant&) { return false; };
    r.editTable = QStringLiteral("t_Trees");  // a view lists them; the table holds them
    r.code = 2;
    TfmSprSelect form;
    form.Prepare(r);
    fake.answers = {ui::Answer::No};
    form.sbEditClick(2);
    EXPECT_EQ(form.q->recordCount(), 4);
    fake.answers = {ui::Answer::Yes};
    // Yes deletes ID 2 from t_Trees rather than from the view it was listed from. It then clears
    // Code and makes the first row current.
    form.sbEditClick(2);
    EXPECT_EQ(fake.messages.back().text,
              QStringLiteral("Вы действительно хотите удалить выбранную строку?"));
    EXPECT_EQ(fake.messages.back().caption, ui::kCaptionWarning);
    EXPECT_EQ(scalar(*dm, "Select Group_Concat(ID) From t_Trees"), QVariant("1,3,4"));
    EXPECT_TRUE(form.Code.isNull());
    EXPECT_EQ(form.q->recNo(), 1);  // the first row is current again
}

// When the query lists rowid as RowID, only the chosen row of the two sharing ID 5 is deleted.
// Without it, the delete by ID could not tell them apart, so it is refused with base::Error and
// all three rows remain.
TEST_F(SprSelectTest, WhereSeveralRowsShareTheIdOnlyTheChosenOneIsDeletedOrNoneIsRefused) {
    struct Case {
        const char* sql;
        const char* left;     // the rows left, by Content (when deleted)
        const char* refusal;  // nullptr: deleted
    };
    const Case cases[] = {
        {"Select ID, Content, rowid as RowID From t_Copy", "Договор,Схема", nullptr},
        {"Select ID, Content From t_Copy", nullptr,
         "В таблице t_Copy несколько строк с ключом 5: удалить только выбранную нельзя, ничего "
         "не удалено."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // Another program's copy of a table, without a primary key: two rows have the ID 5.
        dm->ExecSQL(QStringLiteral("Drop Table If Exists t_Copy; Create Table t_Copy (ID INT, "
                                   "Content TEXT); Insert Into t_Copy Values (5, 'Договор'), "
                                   "(5, 'Доверенность'), (6, 'Схема');"),
                    {}, {}, true);
        ui::LookupRequest r = request(QString::fromUtf8(c.sql));
        // Sorting by rowid keeps the duplicates in the order they were inserted.
        r.sortField = QStringLiteral("rowid");
        r.editor = [](QWidget*, QVariant&) { return false; };
        r.editTable = QStringLiteral("t_Copy");
        TfmSprSelect form;
        form.Prepare(r);
        // Доверенность is the second row with ID 5. Deleted by rowid it goes alone, leaving
        // Договор and Схема.
        ASSERT_TRUE(form.q->locate("Content", QStringLiteral("Доверенность")));
        fake.messages.clear();
        fake.answers = {ui::Answer::Yes};
        if (c.refusal == nullptr) {
            form.sbEditClick(2);
            EXPECT_EQ(scalar(*dm, "Select Group_Concat(Content) From t_Copy"),
                      QVariant(QString::fromUtf8(c.left)));
        } else {
            try {
                form.sbEditClick(2);
                ADD_FAILURE() << "deleted";
            } catch (const base::Error& e) {
                EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
            }
            EXPECT_EQ(scalar(*dm, "Select Count(*) From t_Copy").toInt(), 3);
        }
    }
    // Where the ID is the row's own identity the list deletes by it just the same.
    ui::LookupRequest r =
        request(QStringLiteral("Select ID, Content, rowid as RowID From t_Trees"));
    r.editor = [](QWidget*, QVariant&) { return false; };
    r.editTable = QStringLiteral("t_Trees");
    TfmSprSelect form;
    form.Prepare(r);
    ASSERT_TRUE(form.q->locate("Content", QStringLiteral("Ель")));
    fake.answers = {ui::Answer::Yes};
    form.sbEditClick(2);
    EXPECT_EQ(scalar(*dm, "Select Group_Concat(ID) From t_Trees"), QVariant("1,2,4"));
}

TEST_F(SprSelectTest, ADeleteInAListOfAnotherFileThatIsLockedNamesThatFile) {
    // The list reads a second database file, forestry_dictionary.db in the fixture folder, through
    // its own connection.
    auto dic = dictionary();
    insert(*dic, "Insert Into Documents (Doc_Type, Doc_Name) Values (1, 'Договор')");
    ui::LookupRequest r = request(QStringLiteral("Select ID, Doc_Name From Documents"));
    r.connection = dic.get();
    r.filterField.clear();
    r.editor = [](QWidget*, QVariant&) { return false; };
    r.editTable = QStringLiteral("Documents");
    TfmSprSelect form;
    form.Prepare(r);
    const QString file = dir.file("forestry_dictionary.db");
    // A write lock held on that file makes the delete fail. The error names the file, and after
    // release the row is still there.
    forestrytest::WriteLock lock(file);
    fake.answers = {ui::Answer::Yes};
    try {
        form.sbEditClick(2);
        ADD_FAILURE() << "deleted";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Файл \"%1\" занят или заблокирован другой программой. "
                                 "Закройте программу, которая работает с файлом \"%1\", и "
                                 "повторите действие.")
                      .arg(file));
    }
    lock.release();
    EXPECT_EQ(scalar(*dic, "Select Count(*) From Documents").toInt(), 1);
}

// IDs start at 1, so "ID < 0" leaves the list empty.
TEST_F(SprSelectTest, EmptyListCannotBeConfirmed) {
    ui::LookupRequest r = request();
    r.baseFilter = QStringLiteral("ID < :none");
    r.baseFilterValues = {0};
    TfmSprSelect form;
    form.Prepare(r);
    EXPECT_FALSE(form.bbOk->isEnabled());
    // Calling the OK slot directly still closes the form as rejected rather than returning a
    // choice from an empty list.
    form.bbOkClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SprSelectTest, SizeFollowsColumnsRowsAndScale) {
    struct Case {
        int records, lines;
        double scale;
        int height;
    };
    // The expected heights fit 125 + (records + 1) × 16 × lines, at most 450, times the scale and
    // truncated. For example, 3 records of 2 lines give 125 + 128 = 253, and 0.5 × 141 gives 70.
    const Case heights[] = {
        {0, 1, 1.0, 141}, {3, 2, 1.0, 253}, {30, 1, 1.0, 450}, {30, 1, 1.5, 675}, {0, 1, 0.5, 70},
    };
    for (const Case& c : heights) {
        EXPECT_EQ(TfmSprSelect::FormHeightFor(c.records, c.lines, c.scale), c.height)
            << c.records << " " << c.lines << " " << c.scale;
    }
    EXPECT_EQ(TfmSprSelect::FormWidthFor({200}, 1.0), 250);
    EXPECT_EQ(TfmSprSelect::FormWidthFor({400}, 1.0), 447);
    EXPECT_EQ(TfmSprSelect::FormWidthFor({60, 60, 250}, 1.5), 631);

    // A real form: an empty list, then four rows of two lines at 150 %.
    ui::LookupRequest r = request();
    r.baseFilter = QStringLiteral("ID < 0");
    TfmSprSelect empty;
    empty.Prepare(r);
    EXPECT_EQ(empty.size(), QSize(250, 141));
    // Both the scale factor and the stored setting are raised to 150 %.
    dm->cWinScale = 1.5;
    dm->Settings.WinScale = 150;
    ui::LookupRequest wide = request();
    wide.columnWidths = {400};
    wide.rowLines = 2;
    TfmSprSelect scaled;
    scaled.Prepare(wide);
    // A 400-wide column gives 447 at 100 %, and 447 × 1.5 = 670.5 becomes 670. The height is (4 +
    // 1) × 32 + 125 = 285, times 1.5, giving 427.
    EXPECT_EQ(scaled.size(), QSize(670, (5 * 32 + 125) * 3 / 2));
    // Wider or higher than the screen (a large scale, wide columns): no larger than the
    // screen, so that its buttons stay on it; the list scrolls.
    dm->cWinScale = 2;
    dm->Settings.WinScale = 200;
    // Twelve rows at 200 % with a 2000-wide column would overflow any screen, so the form must be
    // clamped to the available area.
    ui::LookupRequest huge = request(QStringLiteral(
        "Select ID, Content From t_Trees Union All Select ID + 100, Content From t_Trees "
        "Union All Select ID + 200, Content From t_Trees"));
    huge.columnWidths = {2000};
    huge.sortField.clear();
    TfmSprSelect fitted;
    fitted.Prepare(huge);
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(fitted.width(), area.width());
    EXPECT_LE(fitted.height(), area.height());
}

// Shows an edit bar and a record-number header on a three-column list with row 2 current. Layout
// faults are checked, and screenshots taken, before and after a search.
TEST_F(SprSelectTest, ScreenshotWithEditBarAndRecordNumbers) {
    ui::testing::ProductFont font;
    ui::LookupRequest r = request(QStringLiteral("Select ID, ID, Content, Kind From t_Trees"));
    r.caption = QStringLiteral("Выбор породы");
    r.columnWidths = {40, 200, 60};
    r.editor = [](QWidget*, QVariant&) { return false; };
    r.showRecordNumbers = true;
    r.code = 2;
    TfmSprSelect form;
    form.Prepare(r);
    form.show();
    EXPECT_TRUE(form.gr->verticalHeader()->isVisible());
    EXPECT_EQ(dialogs_test::layoutFaults(form), QStringList());
    dialogs_test::screenshot(form, "spr_select");
    form.edFilter->setText(QStringLiteral("сос"));
    EXPECT_EQ(dialogs_test::layoutFaults(form), QStringList());
    dialogs_test::screenshot(form, "spr_select_search");
}

}  // namespace
