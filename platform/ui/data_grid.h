#pragma once

#include <QFontMetrics>
#include <QHeaderView>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <optional>
#include <vector>

#include "platform/ui/grid_columns.h"

namespace db {
class Query;
}

namespace ui {

class DatasetModel;
class GridHeader;
class GridFooter;
class GridDelegate;
class GridFindDialog;

// The data grid over a dataset: columns from specs (field, titles on several lines and two
// levels, width, alignment, picture, read-only, hidden, merged repeats, an ellipsis button),
// in-place editing with Tab, the row posted when the cursor leaves it and an untouched new row
// cancelled, footer rows, whole-row read-only mode with fitted columns, rows several lines
// high, multi-row selection and a popup menu. Alt+Down, Alt+Up and F4 run a look-up cell's
// button (its picker, for the row under the cursor) and move nothing elsewhere; a key no cell
// takes moves nothing either. The grid reads the dataset's rows in place (DatasetModel);
// 100,000 rows scroll without delay.
//
// The dataset is not owned; detach it (setDataset(nullptr)) before destroying it first.
class DataGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(db::Query* query);
    db::Query* dataset() const;
    DatasetModel* datasetModel() const { return model_; }

    // Columns. Widths are design pixels; scaleBy multiplies them (ScaleGrids).
    void setColumns(QList<ColumnSpec> columns);
    const QList<ColumnSpec>& columns() const;
    int columnCount() const;
    int columnOf(const QString& field) const;  // -1 when no column shows the field
    void setColumnTitle(int column, const QString& title);
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    // The dialogs' "set the widths": pixels column by column from the first; a shorter list
    // leaves the remaining columns.
    void setColumnWidths(const QList<int>& widths);
    void setDesignWidth(int column, int width);
    int designWidth(int column) const;
    void scaleBy(double factor);

    // Lines of text of the column titles (the group titles above take their own lines), and
    // of every row. Row heights follow the font; defaultRowPixels, when set, fixes them.
    void setTitleLines(int lines);
    int titleLines() const { return titleLines_; }
    void setRowLines(int lines);
    int rowLines() const { return rowLines_; }
    void setRowPixels(int pixels);  // 0: from the row lines and the font
    // Rows the grid keeps room for below its titles and above its footer, however small the
    // window: its minimum height holds them, so that the page around it scrolls instead of
    // hiding the row being typed. 0 (the default): no such minimum.
    void setMinimumRows(int rows);
    int minimumRows() const { return minimumRows_; }

    // Whole-row read-only mode: rows are selected whole, nothing is typed into, and the
    // columns are fitted to the grid's width in proportion to their widths.
    void setRowSelect(bool on);
    bool rowSelect() const { return rowSelect_; }
    void setFitColumns(bool on);
    void setReadOnly(bool on);
    bool isReadOnly() const;
    // Several rows may be selected (Ctrl and Shift with the mouse or the keys).
    void setMultiSelect(bool on);
    QList<int> selectedRows() const;  // in ascending order; the current row when none

    // Footer rows below the rows; their cells come from the columns' footers.
    void setFooterRowCount(int rows);
    int footerRowCount() const { return footerRows_; }
    QString footerText(int footerRow, int column) const;

    // The column the cursor stands in (-1: none) and its field.
    int selectedColumn() const;
    QString selectedField() const;
    void setSelectedColumn(int column);
    // The row under the cursor (-1: none).
    int currentRowIndex() const;

    // The grid starts its own rows where no row command serves it: Ins, Down on the last row
    // and typing into an empty grid append a row (a double click on an empty grid too), which
    // is stored when it is left, as any row. Default: off.
    void setStartsRows(bool on) { startsRows_ = on; }
    bool startsRows() const { return startsRows_; }
    // Stores the row being edited and appends a new one; false when the row left could not be
    // stored (the error shown) or the dataset refused a new row.
    bool appendRow();
    // The first visible column of a row that the person fills, typed or picked (-1: none);
    // the row number and computed columns are not. A new row's cursor starts there.
    int firstFilledColumn() const;

    // Starts editing the current cell (the first visible cell of the current row when the
    // cursor has no column); false when the cell takes no typing.
    bool startEditing();
    // The in-place editor while a cell is being edited, else nullptr.
    QWidget* cellEditor() const;
    // Commits an open editor into the dataset; the row itself stays in editing.
    void commitEditor();
    // Commits an open editor and posts the row; false with an error box on failure.
    bool postRow();

    bool hasButton(int column) const;
    // Runs the ellipsis command of a column for the current row.
    void runButton(int column);

    void setPopupMenu(QMenu* menu);
    QMenu* popupMenu() const { return popup_; }

    // Rows whose lower edge the person may drag on the row handle at the grid's left; the
    // row height set by setRowLines/setRowPixels stays every row's default.
    void setRowsResizable(bool on);
    bool rowsResizable() const { return rowsResizable_; }

    // The find dialog (Ctrl+F): created on first use, kept while the grid lives.
    GridFindDialog* openFindDialog();
    GridFindDialog* findDialog() const;

    // The text a cell shows (picture applied; empty where a merged value repeats).
    QString cellText(int row, int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The grid does no search by typing: a key that no cell takes leaves the cursor where it is.
    void keyboardSearch(const QString& search) override;

    // Whether Tab (next) or Shift+Tab from the current cell leaves the grid: past the last
    // visible cell of the last row, before the first of the first row, or with no cell.
    bool isTabEnd(bool next) const;
    // Gives the focus to the next (or previous) control of the window after the grid.
    void leaveGrid(bool next);

  signals:
    void buttonClicked(int column);

  protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    friend class GridDelegate;
    friend class GridFooter;

    void applyColumns();
    void applyWidths();
    void applyRowHeight();
    void followCursor(int row);
    void invalidateFooter();
    bool isMergedWithAbove(int row, int column) const;
    bool isMergedWithBelow(int row, int column) const;
    int footerHeight() const;
    void showFailure(const QString& message);

    // The cell and text an editor hands to the dataset while it does (a refusal reopens it).
    struct Committing {
        QPersistentModelIndex index;
        QString text;
    };
    Committing committing_;

    DatasetModel* model_ = nullptr;
    GridHeader* header_ = nullptr;
    GridFooter* footer_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    QPointer<QMenu> popup_;
    QPointer<GridFindDialog> find_;
    bool rowsResizable_ = false;
    bool startsRows_ = false;
    QList<int> widths_;  // design widths per column, scaled by scaleBy
    int titleLines_ = 1;
    int rowLines_ = 1;
    int rowPixels_ = 0;
    int minimumRows_ = 0;
    int footerRows_ = 0;
    int resetColumn_ = -1;  // the column of the cursor while the dataset is re-read
    bool rowSelect_ = false;
    bool fit_ = false;
    bool multi_ = false;
    bool leaving_ = false;     // the row left is being finished
    bool syncing_ = false;     // the cursor is being set from the dataset's side
    bool sizing_ = false;      // column widths are being applied
    bool inGeometry_ = false;  // the layout of header, rows and footer is being worked out
    mutable std::vector<std::optional<double>> sums_;  // per footer cell, computed when shown
};

// The lines a title is drawn as in a width of the given pixels: wrapped at blanks (and at its
// own line breaks), a word wider than the width elided at its end rather than cut through its
// letters, and the last of maxLines lines elided when the text needs more.
QStringList wrapTitle(const QString& text, const QFontMetrics& metrics, int width, int maxLines);

// The header of a data grid: titles wrapped over several lines, and two-level titles where
// adjacent columns share a group title drawn across them.
class GridHeader : public QHeaderView {
    Q_OBJECT
  public:
    explicit GridHeader(QWidget* parent = nullptr);
    void setTitleLines(int lines);
    int groupLines() const;
    QSize sizeHint() const override;
    // The area of a column's own title and of its group title (in viewport coordinates);
    // an empty group rectangle when the column has no group.
    QRect titleRect(int logical) const;
    QRect groupRect(int logical) const;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

  private:
    QString groupOf(int logical) const;
    QRect groupSpan(int logical) const;  // the columns under the group (height 1)
    int lineHeight() const;
    int titleLines_ = 1;
};

}  // namespace ui
