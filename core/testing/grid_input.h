#pragma once

// Input as a person gives it to the dialogs under test: keys typed one at a time, a column of a
// grid pointed at.

#include <QHeaderView>
#include <QString>
#include <QTest>
#include <QWidget>

#include "platform/ui/data_grid.h"

namespace forestrytest {

// Types text the way a keyboard does, one key at a time (any script).
inline void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const Qt::Key key = c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_A;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// The column a person points at: a cell of the current row, or on a grid without rows the
// column's title.
inline void selectColumn(ui::DataGrid* g, int column) {
    if (g->model()->rowCount() > 0) {
        g->setSelectedColumn(column);
        return;
    }
    QHeaderView* h = g->horizontalHeader();
    const QPoint at(h->sectionViewportPosition(column) + 5, 5);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace forestrytest
