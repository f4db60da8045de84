/*
 * Finds text in a data grid's cells. cellMatches compares case-folded and ё-folded text. findRow
 * walks rows in either direction from a start row and tests the given columns in order.
 * GridFindDialog turns its controls into options and moves the grid's current cell to the hit.
 * searched_ links successive Find presses: it becomes true after a hit and is reset whenever the
 * text, the column scope or the match mode changes, so the next search includes the current row
 * again.
 */
#include "platform/ui/grid_find.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/base/search_text.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"

namespace ui {

// Empty search text matches nothing, not even an empty cell.
bool cellMatches(const QString& cell, const QString& text, bool wholeCell) {
    if (text.isEmpty()) {
        return false;
    }
    // The search text is folded once per call, and the cell is folded on every call.
    const QString folded = base::searchFolded(text);
    return wholeCell ? base::searchFolded(cell) == folded
                     : base::searchFolded(cell).contains(folded);
}

FindHit findRow(int rowCount, const QList<int>& columns,
                const std::function<QString(int, int)>& cellText, int from,
                const FindOptions& options) {
    if (options.text.isEmpty() || columns.isEmpty()) {
        return {};
    }
    const int step = options.backward ? -1 : 1;
    // A start of -1 begins at row 0 forward or at rowCount-1 backward, and any other start begins
    // one row past it. For example, from 4 starts at 5 forward or at 3 backward. The walk stops at
    // either end and never wraps.
    int row = from < 0 ? (options.backward ? rowCount - 1 : 0) : from + step;
    for (; row >= 0 && row < rowCount; row += step) {
        // Within a row the columns are tried in list order, so the first listed column that
        // matches is the one reported.
        for (const int column : columns) {
            if (cellMatches(cellText(row, column), options.text, options.wholeCell)) {
                return {row, column};
            }
        }
    }
    return {};
}

GridFindDialog::GridFindDialog(DataGrid* grid)
    : QDialog(grid, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), grid_(grid) {
    setObjectName(QStringLiteral("GridFindDialog"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    edText = new QLineEdit(this);
    edText->setObjectName(QStringLiteral("edText"));
    form->addRow(QStringLiteral("Текст для поиска"), edText);
    cbWhere = new QComboBox(this);
    cbWhere->setObjectName(QStringLiteral("cbWhere"));
    cbWhere->addItems({QStringLiteral("Текущий столбец"), QStringLiteral("Все столбцы")});
    form->addRow(QStringLiteral("Искать в"), cbWhere);
    cbMatch = new QComboBox(this);
    cbMatch->setObjectName(QStringLiteral("cbMatch"));
    cbMatch->addItems({QStringLiteral("С любой частью поля"), QStringLiteral("Поле целиком")});
    form->addRow(QStringLiteral("Совпадение"), cbMatch);
    layout->addLayout(form);
    auto* direction = new QGroupBox(QStringLiteral("Направление"), this);
    auto* dl = new QHBoxLayout(direction);
    rbForward = new QRadioButton(QStringLiteral("Вперед"), direction);
    rbForward->setObjectName(QStringLiteral("rbForward"));
    rbBackward = new QRadioButton(QStringLiteral("Назад"), direction);
    rbBackward->setObjectName(QStringLiteral("rbBackward"));
    rbForward->setChecked(true);
    dl->addWidget(rbForward);
    dl->addWidget(rbBackward);
    layout->addWidget(direction);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* find = buttons->addButton(QStringLiteral("Найти"), QDialogButtonBox::AcceptRole);
    find->setObjectName(QStringLiteral("bbFind"));
    find->setDefault(true);
    QPushButton* close =
        buttons->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("bbClose"));
    layout->addWidget(buttons);
    // Enter looks for the next row and leaves the dialog open for the one after.
    connect(find, &QPushButton::clicked, this, [this] { findNext(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A change of direction does not reset searched_; only changes to what is searched for or
    // where do.
    const auto restart = [this] { searched_ = false; };
    connect(edText, &QLineEdit::textChanged, this, restart);
    connect(cbWhere, &QComboBox::currentIndexChanged, this, restart);
    connect(cbMatch, &QComboBox::currentIndexChanged, this, restart);
    setFont(grid->font());
}

FindOptions GridFindDialog::options() const {
    FindOptions o;
    o.text = edText->text();
    // Index 1 is "Все столбцы" and index 0 is the current column.
    o.allColumns = cbWhere->currentIndex() == 1;
    o.wholeCell = cbMatch->currentIndex() == 1;
    o.backward = rbBackward->isChecked();
    return o;
}

bool GridFindDialog::findNext() {
    if (grid_ == nullptr) {
        return false;
    }
    DataGrid& g = *grid_;
    const FindOptions o = options();
    QList<int> columns;
    if (o.allColumns) {
        for (int c = 0; c < g.columnCount(); ++c) {
            if (g.isColumnVisible(c)) {
                columns << c;
            }
        }
    } else {
        // Without a selected column, the loop stops at the first visible column, because c is no
        // longer negative after it. If column 0 is hidden and column 1 is visible, c becomes 1.
        int c = g.selectedColumn();
        for (int v = 0; c < 0 && v < g.columnCount(); ++v) {
            if (g.isColumnVisible(v)) {
                c = v;
            }
        }
        if (c >= 0) {
            columns << c;
        }
    }
    // The first search of a text looks at the current row too; the next ones go past it.
    int from = g.currentRowIndex();
    // The start is shifted one row back so that findRow's step lands on the current row itself.
    // With current row 5, a first forward search passes 4 and starts at 5, and a first backward
    // search passes 6 and also starts at 5. Later searches pass 5 and start at 6 or 4.
    if (!searched_ && from >= 0) {
        from += o.backward ? 1 : -1;
    }
    // A grid without a model gives zero rows and therefore no hit.
    const FindHit hit = findRow(
        g.model() != nullptr ? g.model()->rowCount() : 0, columns,
        [&g](int row, int column) { return g.cellText(row, column); }, from, o);
    if (hit.row < 0) {
        // searched_ keeps its value after a miss, so the next press searches the same way.
        showInfo(this, QStringLiteral("не найдено"));
        return false;
    }
    searched_ = true;
    g.setCurrentIndex(g.model()->index(hit.row, hit.column));
    // True only when the grid's current row really became the hit row after the move.
    return g.currentRowIndex() == hit.row;
}

}  // namespace ui
