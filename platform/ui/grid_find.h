#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace ui {

class DataGrid;

// What the find dialog of a grid looks for.
struct FindOptions {
    QString text;
    bool allColumns = false;  // else the current column only
    bool wholeCell = false;   // else any part of the cell
    bool backward = false;    // else towards the last row
};

// Whether a cell's text matches: letter case is ignored (Cyrillic included), and е and ё are
// one letter ("березовское" finds "Берёзовское", and "ё" an "е"), base::searchFolded.
bool cellMatches(const QString& cell, const QString& text, bool wholeCell);

struct FindHit {
    int row = -1;  // -1: nothing matches
    int column = -1;
};

// The first row after `from` (before it, backward) with a matching cell among `columns`, in
// their order; `from` -1 starts at the first row (rowCount at the last, backward).
FindHit findRow(int rowCount, const QList<int>& columns,
                const std::function<QString(int row, int column)>& cellText, int from,
                const FindOptions& options);

// "Поиск": the small find dialog of a data grid. Enter finds the next matching row and makes
// it the grid's current row; nothing found is said in a message box. It stays open over the
// grid until closed.
class GridFindDialog : public QDialog {
    Q_OBJECT
  public:
    explicit GridFindDialog(DataGrid* grid);

    FindOptions options() const;
    // Looks for the next row; false (after the message) when none matches.
    bool findNext();

    QLineEdit* edText;
    QComboBox* cbWhere;
    QComboBox* cbMatch;
    QRadioButton* rbForward;
    QRadioButton* rbBackward;

  private:
    QPointer<DataGrid> grid_;
    bool searched_ = false;  // a row was found for the text as it stands
};

}  // namespace ui
