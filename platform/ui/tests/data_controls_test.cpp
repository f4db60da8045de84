#include "platform/ui/data_controls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/testsupport/time_zone.h"
#include "platform/ui/actions.h"
#include "platform/ui/testing/fake_services.h"
#include "platform/ui/tests/db_fixture.h"

namespace {

// A header page: the controls of one row of the rows query.
class DataControlsTest : public ::testing::Test {
  protected:
    DataControlsTest() {
        auto* layout = new QVBoxLayout(&page);
        for (QWidget* w : std::initializer_list<QWidget*>{&name, &area, &memo, &date, &kind, &flag,
                                                          &kindText, &other}) {
            w->setParent(&page);
            layout->addWidget(w);
        }
        name.setField(&db.rows, "Name");
        area.setField(&db.rows, "Area");
        memo.setField(&db.rows, "Note");
        date.setField(&db.rows, "Doc_Date");
        kind.setList(&db.kinds, "ID", "Content");
        kind.setField(&db.rows, "Kind_ID");
        flag.setField(&db.rows, "Flag");
        kindText.setField(&db.rows, "Kind");
        page.show();
        page.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&page));
    }
    void typeInto(QWidget* w, const QString& text) {
        w->setFocus();
        uitest::type(w, text);
    }
    void leave() { other.setFocus(); }

    ui::testing::FakeServices fake;
    uitest::Database db{4};
    QWidget page;
    ui::DbLineEdit name, area;
    ui::DbMemo memo;
    ui::DbDateEdit date;
    ui::DbLookupCombo kind;
    ui::DbCheckBox flag;
    ui::DbEllipsisEdit kindText;
    QLineEdit other;
};

TEST_F(DataControlsTest, ShowTheCurrentRowAndFollowTheCursor) {
    EXPECT_EQ(name.text(), "r1");
    EXPECT_EQ(area.text(), "1.5");
    EXPECT_EQ(date.text(), "02.03.2024");
    EXPECT_EQ(kind.currentText(), "Посадка");
    EXPECT_EQ(kind.currentKey(), QVariant(qlonglong(2)));
    EXPECT_TRUE(flag.isChecked());
    EXPECT_EQ(kindText.text(), "Посадка");
    db.rows.next();
    EXPECT_EQ(name.text(), "r2");
    EXPECT_FALSE(flag.isChecked());
    EXPECT_EQ(kind.currentText(), "Уход");
    db.rows.next();
    EXPECT_EQ(date.text(), "..");  // no date: an empty box
    EXPECT_FALSE(date.date().isValid());
}

TEST_F(DataControlsTest, TypingPutsTheRowIntoEditingAndThePostStoresIt) {
    name.selectAll();
    typeInto(&name, "Сосна");
    EXPECT_EQ(db.rows.state(), db::State::Edit);
    EXPECT_EQ(db.rows.fieldByName("Name").value(), QVariant("Сосна"));
    area.selectAll();
    typeInto(&area, "2,75");
    memo.selectAll();
    typeInto(&memo, "первая");
    QTest::keyClick(&memo, Qt::Key_Return);
    uitest::type(&memo, "вторая");
    db.rows.post();
    EXPECT_EQ(db.stored("Select Name From Rows Where ID = 1").toString(), "Сосна");
    EXPECT_EQ(db.stored("Select Area From Rows Where ID = 1").toDouble(), 2.75);
    EXPECT_EQ(db.stored("Select Note From Rows Where ID = 1").toString(), "первая\nвторая");
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(DataControlsTest, AWrongNumberIsReportedWhenTheBoxIsLeftAndTheValueShownAgain) {
    area.selectAll();
    typeInto(&area, "абв");
    EXPECT_EQ(area.text(), "абв");
    leave();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Ошибка");
    EXPECT_EQ(area.text(), "1.5");
    EXPECT_DOUBLE_EQ(db.rows.fieldByName("Area").asFloat(), 1.5);
}

TEST_F(DataControlsTest, ANumberIsStoredWhenItsEntryEndsAndARefusedOneLeavesTheValueOfBefore) {
    // Every prefix of "1.234,5" but the whole reads as a number: none of them may be stored.
    enum class End { Leave, Return, Post };
    struct Case {
        const char* field;
        const char* typed;
        End end;
        const char* refusal;  // nullptr: taken
        QVariant stored;
    };
    const Case cases[] = {
        {"Area", "1.234,5", End::Leave, "'1.234,5' не является числом", 1.5},
        {"Area", "1.234,5", End::Post, "'1.234,5' не является числом", 1.5},
        {"Flag", "4,5", End::Return, "'4,5' не является целым числом", 1},
        {"Flag", "4,5", End::Post, "'4,5' не является целым числом", 1},
        {"Area", "12,25", End::Return, nullptr, 12.25},
        {"Flag", "10", End::Post, nullptr, 10},
    };
    ui::DbLineEdit flagBox(&page);
    flagBox.setField(&db.rows, "Flag");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        db.rows.cancel();
        db.rows.first();
        db.connection.execute(QStringLiteral("Update Rows Set Area = 1.5, Flag = 1 Where ID = 1"));
        db.rows.refresh();
        fake.messages.clear();
        ui::DbLineEdit& box = QLatin1String(c.field) == QLatin1String("Area") ? area : flagBox;
        const QString before = box.text();
        box.selectAll();
        typeInto(&box, QString::fromUtf8(c.typed));
        // While typing, the row is in editing and the field holds what it held.
        EXPECT_EQ(db.rows.state(), db::State::Edit);
        EXPECT_EQ(db.rows.fieldByName(c.field).asString(), before);
        switch (c.end) {
            case End::Leave:
                leave();
                break;
            case End::Return:
                QTest::keyClick(&box, Qt::Key_Return);
                break;
            case End::Post:
                break;
        }
        db.rows.post();
        EXPECT_EQ(
            db.stored(
                QStringLiteral("Select %1 From Rows Where ID = 1").arg(QLatin1String(c.field))),
            c.stored);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        } else {
            ASSERT_EQ(fake.messages.size(), 1);
            EXPECT_EQ(fake.messages[0].caption, "Ошибка");
            EXPECT_EQ(fake.messages[0].text, QString::fromUtf8(c.refusal));
            EXPECT_EQ(box.text(), before);
        }
    }
}

TEST_F(DataControlsTest, ABoxHoldsAWholeLongTextAndAnEditStoresAllOfIt) {
    // Another program stored a text longer than a line edit holds by default (32,767).
    const QString longText = QString(400000, QLatin1Char('x')) + QStringLiteral("конец текста..");
    memo.setField(nullptr, QString());  // the fixture's memo would lay all of it out each time
    db.connection.execute(QStringLiteral("Update Rows Set Note = :t Where ID = 1"), {longText});
    db.rows.refresh();
    ui::DbLineEdit note(&page);
    note.setField(&db.rows, "Note");
    ASSERT_TRUE(note.text() == longText) << note.text().size();
    note.setFocus();
    note.end(false);
    QTest::keyClick(&note, Qt::Key_Backspace);
    uitest::type(&note, QStringLiteral("!"));
    leave();
    db.rows.post();
    EXPECT_TRUE(db.stored("Select Note From Rows Where ID = 1").toString() ==
                longText.chopped(1) + QStringLiteral("!"))
        << db.stored("Select Length(Note) From Rows Where ID = 1").toLongLong();
    EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
}

TEST_F(DataControlsTest, TheDateBoxTakesWholeDatesAndCanBeEmptied) {
    struct Case {
        QString typed;
        QVariant stored;  // invalid: NULL
        bool error;
    };
    const Case cases[] = {
        {"15052023", QDate(2023, 5, 15), false},
        {"", QVariant(), false},
        {"31022024", QDate(2024, 3, 2), true},  // no such date: reported, the old one stays
    };
    for (const Case& c : cases) {
        db.rows.cancel();
        db.rows.first();
        fake.messages.clear();
        date.setFocus();
        date.selectAll();
        if (c.typed.isEmpty()) {
            QTest::keyClick(&date, Qt::Key_Delete);
        } else {
            uitest::type(&date, c.typed);  // over the selection
        }
        leave();
        EXPECT_EQ(db.rows.fieldByName("Doc_Date").value(), c.stored) << c.typed.toStdString();
        EXPECT_EQ(fake.messages.size(), c.error ? 1 : 0) << c.typed.toStdString();
    }
    db.rows.cancel();
    // The calendar below the box picks a date too.
    date.showCalendar();
    auto* calendar = date.findChild<QCalendarWidget*>("calendarPopup");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 2));
    emit calendar->clicked(QDate(2021, 7, 9));
    EXPECT_EQ(date.text(), "09.07.2021");
    EXPECT_EQ(db.rows.fieldByName("Doc_Date").value(), QVariant(QDate(2021, 7, 9)));
    EXPECT_TRUE(date.setDate(QDate(2020, 1, 31)));
    EXPECT_EQ(date.text(), "31.01.2020");
    date.clearDate();
    EXPECT_TRUE(db.rows.fieldByName("Doc_Date").isNull());
    db.rows.post();
    EXPECT_TRUE(db.stored("Select Doc_Date From Rows Where ID = 1").isNull());
}

// A date box shows and takes days of the calendar in every zone, also a day whose midnight
// the zone's clocks skipped: a stored day (with a time after it, as another program may
// write it) is shown as that day, and the day typed is stored as typed.
TEST_F(DataControlsTest, TheDateBoxKeepsTheDayInEveryTimeZone) {
    testsupport::forEachSkippedMidnight([&](const QDate& day) {
        const QString iso = day.toString("yyyy-MM-dd");
        db.connection.execute("Update Rows Set Doc_Date = :D Where ID = 1",
                              QVariantList{iso + " 00:00:00"});
        db.rows.refresh();
        db.rows.first();
        EXPECT_EQ(date.text(), day.toString("dd.MM.yyyy"));
        EXPECT_EQ(date.date(), day);
        db.connection.execute("Update Rows Set Doc_Date = NULL Where ID = 1");
        db.rows.refresh();
        db.rows.first();
        fake.messages.clear();
        date.setFocus();
        date.selectAll();
        uitest::type(&date, day.toString("ddMMyyyy"));
        leave();
        db.rows.post();
        EXPECT_TRUE(fake.messages.isEmpty()) << fake.texts().join("\n").toStdString();
        EXPECT_EQ(db.stored("Select Doc_Date From Rows Where ID = 1"), QVariant(iso));
        EXPECT_EQ(date.text(), day.toString("dd.MM.yyyy"));
    });
}

// A whole date met while typing is not stored: a rejected entry leaves the date of before the
// edit ("3" over the day of 01.01.2024 reads 31.01.2024 on the way to "32").
TEST_F(DataControlsTest, ARejectedDateLeavesTheDateOfBeforeTheEdit) {
    struct Case {
        QDate before;
        QString typed;  // over the start of the box
        QDate stored;
        bool error;
    };
    const Case cases[] = {
        {QDate(2024, 1, 1), "32", QDate(2024, 1, 1), true},
        {QDate(2024, 1, 15), "3002", QDate(2024, 1, 15), true},
        {QDate(2024, 1, 15), "3001", QDate(2024, 1, 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        db.rows.cancel();
        db.rows.first();
        ASSERT_TRUE(date.setDate(c.before));
        db.rows.post();
        fake.messages.clear();
        date.setFocus();
        date.deselect();
        date.setCursorPosition(0);
        uitest::type(&date, c.typed);
        EXPECT_EQ(db.rows.fieldByName("Doc_Date").value(), QVariant(c.before));  // still typing
        leave();
        EXPECT_EQ(fake.messages.size(), c.error ? 1 : 0);
        EXPECT_EQ(db.rows.fieldByName("Doc_Date").value(), QVariant(c.stored));
        EXPECT_EQ(date.text(), c.stored.toString("dd.MM.yyyy"));
        db.rows.post();
        EXPECT_EQ(db.stored("Select Doc_Date From Rows Where ID = 1").toString(),
                  c.stored.toString(Qt::ISODate));
    }
    // An entry still being typed when the row is posted is taken as finished.
    fake.messages.clear();
    date.setFocus();
    date.selectAll();
    uitest::type(&date, "05062022");
    db.rows.post();
    EXPECT_EQ(db.stored("Select Doc_Date From Rows Where ID = 1").toString(), "2022-06-05");
    EXPECT_TRUE(fake.messages.isEmpty());
}

TEST_F(DataControlsTest, TheLookupComboShowsTheTextAndStoresTheKey) {
    ASSERT_TRUE(kind.choose(2));  // "Уход", ID 3
    EXPECT_EQ(db.rows.fieldByName("Kind_ID").asInteger(), 3);
    EXPECT_EQ(kind.currentText(), "Уход");
    db.rows.post();
    EXPECT_EQ(db.stored("Select Kind_ID From Rows Where ID = 1").toInt(), 3);
    // A new list row, re-read: the box shows its text once the key points to it.
    db.connection.execute("Insert Into d_Kinds (Content) Values ('Отвод')");
    db.rows.edit();
    db.rows.fieldByName("Kind_ID").setValue(4);
    EXPECT_EQ(kind.currentIndex(), -1);  // not in the list read before
    db.kinds.refresh();
    EXPECT_EQ(kind.currentText(), "Отвод");
    // Del empties the field.
    kind.setFocus();
    QTest::keyClick(&kind, Qt::Key_Delete);
    EXPECT_TRUE(db.rows.fieldByName("Kind_ID").isNull());
    EXPECT_EQ(kind.currentIndex(), -1);
}

TEST_F(DataControlsTest, TheCheckBoxReadsAboveZeroAndStoresOneOrZero) {
    db.connection.execute("Update Rows Set Flag = 5 Where ID = 2");
    db.rows.refresh();
    db.rows.locate("ID", 2);
    EXPECT_TRUE(flag.isChecked());
    flag.click();
    EXPECT_EQ(db.rows.fieldByName("Flag").value(), QVariant(qlonglong(0)));
    flag.click();
    EXPECT_EQ(db.rows.fieldByName("Flag").value(), QVariant(qlonglong(1)));
}

// A dataset left without a row (a header the project could not take yet): no control takes
// input that would go nowhere, a value given to one anyway is refused by the control's name,
// and once a row is there the controls take input again, except those their dialog made
// read-only itself.
TEST_F(DataControlsTest, WithoutARowNoControlTakesInputUntilOneIsThere) {
    QLabel caption("Вид работ", &page);
    caption.setBuddy(&kind);
    area.setReadOnly(true);  // the dialog's own choice
    db.connection.execute("Delete From Rows");
    db.rows.refresh();
    ASSERT_TRUE(db.rows.isEmpty());

    const auto takesInput = [&] {
        return QStringList{!name.isReadOnly() ? "name" : "",    !area.isReadOnly() ? "area" : "",
                           !memo.isReadOnly() ? "memo" : "",    !date.isReadOnly() ? "date" : "",
                           kind.isEnabled() ? "kind" : "",      flag.isEnabled() ? "flag" : "",
                           !kindText.isReadOnly() ? "pick" : ""}
            .join(' ')
            .simplified();
    };
    EXPECT_EQ(takesInput(), "");
    typeInto(&name, "abc");
    EXPECT_EQ(name.text(), "");
    EXPECT_FALSE(kind.choose(1));
    EXPECT_EQ(fake.texts(), QStringList{"Значение \"Вид работ\" не сохранено: запись, в которую "
                                        "оно вносится, еще не создана."});
    EXPECT_TRUE(db.rows.isEmpty());
    EXPECT_EQ(db.stored("Select Count(*) From Rows").toInt(), 0);

    db.connection.execute("Insert Into Rows (Name) Values ('made')");
    db.rows.refresh();
    EXPECT_EQ(takesInput(), "name memo date kind flag");
    name.setFocus();
    name.selectAll();
    uitest::type(&name, "новое");
    db.rows.post();
    EXPECT_EQ(db.stored("Select Name From Rows").toString(), "новое");
}

TEST_F(DataControlsTest, TheEllipsisEditIsReadOnlyAndItsButtonRunsTheCommand) {
    int runs = 0;
    QAction* select = ui::makeAction(&page, "aKindSelect", "Вид", {}, [&] { ++runs; });
    kindText.setAction(select);
    EXPECT_TRUE(kindText.isReadOnly());
    QTest::mouseClick(kindText.ellipsisButton(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    select->setEnabled(false);
    EXPECT_FALSE(kindText.ellipsisButton()->isEnabled());
    // The computed text follows a re-read row.
    db.rows.edit();
    db.rows.fieldByName("Kind_ID").setValue(1);
    db.rows.post();
    db.rows.refresh();
    EXPECT_EQ(kindText.text(), "Рубка");
}

// Tab and Shift+Tab leave the memo for the next and previous control (Ctrl+Tab too); no key
// types a TAB into the field, while Enter still types a line break.
TEST_F(DataControlsTest, TabLeavesTheMemoAndEnterTypesALineBreak) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QWidget* next;
    };
    const Case cases[] = {{Qt::Key_Tab, Qt::NoModifier, &date},
                          {Qt::Key_Backtab, Qt::ShiftModifier, &area},
                          {Qt::Key_Tab, Qt::ControlModifier, &date},
                          {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, &area}};
    for (const Case& c : cases) {
        memo.setFocus();
        QTest::keyClick(&memo, c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.next) << c.key << " " << c.modifiers;
        EXPECT_FALSE(memo.text().contains(u'\t'));
    }
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    typeInto(&memo, "1");
    QTest::keyClick(&memo, Qt::Key_Return);
    typeInto(&memo, "2");
    QTest::keyClick(&memo, Qt::Key_Tab);
    db.rows.post();
    EXPECT_EQ(db.stored("Select Note From Rows Where ID = 1").toString(), "1\n2");
}

TEST_F(DataControlsTest, SuspendedDisplayUpdatesLeaveTheControlsUntilResumed) {
    db.rows.disableControls();
    db.rows.next();
    EXPECT_EQ(name.text(), "r1");
    db.rows.enableControls();
    EXPECT_EQ(name.text(), "r2");
}

TEST_F(DataControlsTest, TextStillPendingIsTakenBeforeThePost) {
    // Text that is no value yet is handed in when the row is posted: refused and reported, and
    // the row is posted with what it held.
    area.selectAll();
    typeInto(&area, "абв");
    db.rows.post();
    EXPECT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(area.text(), "1.5");
    EXPECT_EQ(db.rows.state(), db::State::Browse);
    EXPECT_EQ(db.stored("Select Area From Rows Where ID = 1").toDouble(), 1.5);
}

// An older project lacks columns a dialog binds its header boxes to: typing into such a box
// would store nothing. Every such control is read-only, and one warning names them all.
TEST(DataControlsMissingField, ControlsWithoutAColumnAreNamedOnceAndReadOnly) {
    ui::testing::FakeServices fake;
    uitest::Database db{2};
    db.rows.close();
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    const auto labelled = [&](const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption, &page);
        label->setBuddy(control);
        layout->addWidget(label);
        layout->addWidget(control);
    };
    auto* present = new ui::DbLineEdit(&page);
    labelled("&Наименование:", present);
    auto* number = new ui::DbLineEdit(&page);
    labelled("Рег. номер договора:", number);
    auto* date = new ui::DbDateEdit(&page);
    labelled("Дата регистрации", date);
    auto* memo = new ui::DbMemo(&page);
    memo->setToolTip("Основание");
    layout->addWidget(memo);
    auto* combo = new ui::DbLookupCombo(&page);
    labelled("Договор", combo);
    auto* check = new ui::DbCheckBox("Изыскательские работы", &page);
    layout->addWidget(check);
    auto* picked = new ui::DbEllipsisEdit(&page);
    labelled("Субъект РФ", picked);
    QAction* select = ui::makeAction(&page, "aSubjectSelect", "Субъект РФ", {}, [] {});
    picked->setAction(select);

    present->setField(&db.rows, "Name");
    number->setField(&db.rows, "Contract_RegNumber");
    date->setField(&db.rows, "Contract_RegDate");
    memo->setField(&db.rows, "Grounds");
    combo->setList(&db.kinds, "ID", "Content");
    combo->setField(&db.rows, "Contract_ID");
    check->setField(&db.rows, "SurveyWorkBool");
    picked->setField(&db.rows, "Subject");
    page.show();
    // The load opens the dataset; the warning comes once the load is over.
    db.rows.open();
    EXPECT_TRUE(fake.messages.isEmpty());
    QApplication::processEvents();
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_EQ(fake.messages[0].caption, "Предупреждение");
    EXPECT_EQ(fake.messages[0].text,
              "В базе данных проекта нет полей для следующих элементов окна, они доступны только "
              "для просмотра:\r\n"
              "\"Рег. номер договора\" (поле Contract_RegNumber)\r\n"
              "\"Дата регистрации\" (поле Contract_RegDate)\r\n"
              "\"Основание\" (поле Grounds)\r\n"
              "\"Договор\" (поле Contract_ID)\r\n"
              "\"Изыскательские работы\" (поле SurveyWorkBool)\r\n"
              "\"Субъект РФ\" (поле Subject)\r\n"
              "Обновите базу данных проекта.");
    EXPECT_FALSE(present->isReadOnly());
    EXPECT_TRUE(number->isReadOnly());
    EXPECT_TRUE(date->isReadOnly());
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(check->isEnabled());
    EXPECT_FALSE(picked->ellipsisButton()->isEnabled());
    select->setEnabled(false);
    select->setEnabled(true);
    EXPECT_FALSE(picked->ellipsisButton()->isEnabled());

    // Typing into the box changes nothing, the row is not put into editing.
    page.activateWindow();
    number->setFocus();
    uitest::type(number, "77");
    EXPECT_EQ(number->text(), "");
    EXPECT_EQ(db.rows.state(), db::State::Browse);

    // Refreshing and reopening the dataset does not repeat the warning.
    db.rows.refresh();
    db.rows.close();
    db.rows.open();
    QApplication::processEvents();
    EXPECT_EQ(fake.messages.size(), 1);
}

}  // namespace
