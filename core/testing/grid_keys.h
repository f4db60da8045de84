#pragma once

// A dialog's grid walked with real keys where its cells differ: a read-only cell, a look-up
// cell and a typed one, on the first of two rows. The keys go through the grid's own handling
// and the dialog's commands bound to it; the lookup picker is the scripted one of the fake
// services. Every value is checked where it is stored, by the row's ID.

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QString>
#include <QTest>
#include <QVariant>
#include <functional>

#include "core/testing/grid_input.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/testing/fake_services.h"

namespace forestrytest {

// The cells of one grid the keys are tried on (columns by their fields).
struct GridKeyCells {
    QString readOnly;   // a read-only cell
    QString typed;      // a cell typed into, right of readOnly
    QString lookUp;     // a look-up cell: its button runs a picker
    QString pickedKey;  // the stored column the picker sets
    // Two values the picker may answer: each time the one the row does not hold.
    QVariant answers[2];
};

// A stored value of the grid's table: the row by its ID, the column by its name.
using StoredValue = std::function<QVariant(const QVariant& id, const QString& column)>;

namespace gridkeys {

inline QVariant idOf(const ui::DataGrid* g, int row) {
    const db::Query* q = g->dataset();
    return q->value(row, q->fieldByName(QStringLiteral("ID")).index());
}

inline int rowOfId(const ui::DataGrid* g, const QVariant& id) {
    for (int row = 0; row < g->model()->rowCount(); ++row) {
        if (idOf(g, row) == id) {
            return row;
        }
    }
    return -1;
}

// The ID of the row under the cursor and the field of its column.
inline QString cursorAt(const ui::DataGrid* g) {
    if (!g->currentIndex().isValid()) {
        return QStringLiteral("(none)");
    }
    return idOf(g, g->currentIndex().row()).toString() + u'/' + g->selectedField();
}

inline void putCursor(ui::DataGrid* g, const QVariant& id, const QString& field) {
    g->setFocus();
    g->setCurrentIndex(g->model()->index(rowOfId(g, id), g->columnOf(field)));
}

// The row stored as the dialog stores it: F2 where the dialog binds it to its commit command,
// the grid's own post otherwise (as when the row is left).
inline void storeRow(ui::DataGrid* g) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    ASSERT_TRUE(g->postRow());
}

struct ListKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* name;
};
inline const ListKey kListKeys[] = {
    {Qt::Key_Down, Qt::AltModifier, "Alt+Down"},
    {Qt::Key_F4, Qt::NoModifier, "F4"},
    {Qt::Key_Up, Qt::AltModifier, "Alt+Up"},
};

}  // namespace gridkeys

// A key the read-only cell of the first row does not take (the first letter of the second
// row's cell) moves nothing: Right then goes on to the first row's typed cell, and 9, Enter and
// F2 store 9 there, the second row unchanged.
inline void checkReadOnlyCellKeepsTheRow(ui::DataGrid* g, const GridKeyCells& cells,
                                         const StoredValue& stored) {
    using namespace gridkeys;
    ASSERT_GE(g->model()->rowCount(), 2);
    const QVariant first = idOf(g, 0);
    const QVariant second = idOf(g, 1);
    const int readOnly = g->columnOf(cells.readOnly);
    const QString key = g->cellText(1, readOnly).left(1);
    ASSERT_FALSE(key.isEmpty()) << "the second row's " << cells.readOnly.toStdString();
    const QVariant secondBefore = stored(second, cells.typed);
    putCursor(g, first, cells.readOnly);
    type(g, key);
    EXPECT_EQ(cursorAt(g), first.toString() + u'/' + cells.readOnly);
    EXPECT_EQ(g->cellEditor(), nullptr);
    const QHeaderView* header = g->horizontalHeader();
    for (int v = header->visualIndex(readOnly); v < header->visualIndex(g->columnOf(cells.typed));
         ++v) {
        if (!header->isSectionHidden(header->logicalIndex(v))) {
            QTest::keyClick(g, Qt::Key_Right);
        }
    }
    ASSERT_EQ(cursorAt(g), first.toString() + u'/' + cells.typed);
    type(g, QStringLiteral("9"));
    ASSERT_NE(g->cellEditor(), nullptr);
    QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    storeRow(g);
    EXPECT_EQ(stored(first, cells.typed).toDouble(), 9.0)
        << "the first row's " << cells.typed.toStdString();
    EXPECT_EQ(stored(second, cells.typed), secondBefore)
        << "the second row's " << cells.typed.toStdString();
}

// Alt+Down, F4 and Alt+Up on the first row's look-up cell open its picker for that row: the
// picker starts from that row's value, the choice is stored there, and the cursor stays.
inline void checkListKeysPickForTheRow(ui::DataGrid* g, const GridKeyCells& cells,
                                       ui::testing::FakeServices& fake, const StoredValue& stored) {
    using namespace gridkeys;
    ASSERT_GE(g->model()->rowCount(), 2);
    const QVariant first = idOf(g, 0);
    const QVariant second = idOf(g, 1);
    const QVariant secondBefore = stored(second, cells.pickedKey);
    for (const ListKey& k : kListKeys) {
        SCOPED_TRACE(k.name);
        const QVariant before = stored(first, cells.pickedKey);
        const QVariant answer =
            cells.answers[before.toString() == cells.answers[0].toString() ? 1 : 0];
        putCursor(g, first, cells.lookUp);
        const qsizetype asked = fake.lookups.size();
        fake.lookupAnswers = {answer};
        QTest::keyClick(g, k.key, k.modifiers);
        ASSERT_EQ(fake.lookups.size(), asked + 1) << "no picker opened";
        EXPECT_EQ(fake.lookups.last().code.toString(), before.toString());
        EXPECT_EQ(stored(first, cells.pickedKey).toString(), answer.toString());
        EXPECT_EQ(stored(second, cells.pickedKey), secondBefore);
        EXPECT_EQ(cursorAt(g), first.toString() + u'/' + cells.lookUp);
    }
}

// On a cell that is no look-up, read-only or typed, with its editor open or not, the same keys
// do nothing: no picker, the cursor where it was, and what is typed next stays in that row.
inline void checkListKeysElsewhereMoveNothing(ui::DataGrid* g, const GridKeyCells& cells,
                                              ui::testing::FakeServices& fake,
                                              const StoredValue& stored) {
    using namespace gridkeys;
    ASSERT_GE(g->model()->rowCount(), 2);
    const QVariant first = idOf(g, 0);
    const QVariant second = idOf(g, 1);
    const QVariant secondBefore = stored(second, cells.typed);
    const qsizetype asked = fake.lookups.size();
    for (const QString& field : {cells.readOnly, cells.typed}) {
        for (const ListKey& k : kListKeys) {
            SCOPED_TRACE(std::string(k.name) + " on " + field.toStdString());
            putCursor(g, first, field);
            QTest::keyClick(g, k.key, k.modifiers);
            EXPECT_EQ(cursorAt(g), first.toString() + u'/' + field);
            EXPECT_EQ(g->cellEditor(), nullptr);
        }
    }
    putCursor(g, first, cells.typed);
    type(g, QStringLiteral("7"));
    for (const ListKey& k : kListKeys) {
        SCOPED_TRACE(std::string(k.name) + " in the editor");
        ASSERT_NE(g->cellEditor(), nullptr);
        QTest::keyClick(g->cellEditor(), k.key, k.modifiers);
        EXPECT_EQ(cursorAt(g), first.toString() + u'/' + cells.typed);
    }
    type(QApplication::focusWidget(), QStringLiteral("8"));
    ASSERT_NE(g->cellEditor(), nullptr);
    QTest::keyClick(g->cellEditor(), Qt::Key_Return);
    QApplication::processEvents();
    storeRow(g);
    EXPECT_EQ(fake.lookups.size(), asked) << "a picker opened";
    EXPECT_EQ(stored(first, cells.typed).toDouble(), 78.0);
    EXPECT_EQ(stored(second, cells.typed), secondBefore);
}

// All three on one grid.
inline void checkGridKeys(ui::DataGrid* g, const GridKeyCells& cells,
                          ui::testing::FakeServices& fake, const StoredValue& stored) {
    {
        SCOPED_TRACE("a key the read-only cell does not take");
        checkReadOnlyCellKeepsTheRow(g, cells, stored);
    }
    {
        SCOPED_TRACE("the list keys on the look-up cell");
        checkListKeysPickForTheRow(g, cells, fake, stored);
    }
    {
        SCOPED_TRACE("the list keys elsewhere");
        checkListKeysElsewhereMoveNothing(g, cells, fake, stored);
    }
}

}  // namespace forestrytest
