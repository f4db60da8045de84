#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

#include "core/dialogs/edit_dialog.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TdmFDac;

namespace db {
class Connection;
class Query;
class UpdateSql;
}  // namespace db
namespace ui {
class DataGrid;
class LookupConnection;
struct LookupRequest;
}  // namespace ui

// The lookup selection dialog: every editor of the system lets the person pick a row of a list
// through it (a dictionary table, the documents or partners of a database, forest objects).
//
// SprSelect(AOwner, caption, dm, SprSQL, KeyField, Code, BasicFilter, FilterField, SortField,
//           ColWidths, RowLines, ShowRecNo, EditDialog, BasicFilterValues, EditTable)
//   SprSQL      a select without Where or Order By of its own; field 0 is the key compared with
//               Code and never shown, fields 1..ColWidths.size() are shown with those widths
//               (pixels at 100 %). A caller that wants the key visible selects it twice.
//   KeyField    the field whose value is returned in Code ("ID" for nearly every list).
//   Code        in: the key of the row to make current; out on true: the chosen row's KeyField.
//   BasicFilter a fixed condition (empty for none). Values go in as :Name placeholders whose
//               values BasicFilterValues gives in order of first appearance
//               ("Doc_Type = :Doc_Type", {2}); they are bound, never written into the text.
//   FilterField the field the search box narrows by (upper-cased, substring, LIKE wildcards
//               typed by the person keep their meaning); empty: no search.
//   SortField   the text after " Order By "; empty for none.
//   RowLines    text lines per grid row. ShowRecNo shows record numbers beside the rows.
//   EditDialog  the editor of the listed rows (empty: no add, change and delete buttons).
//   EditTable   the table whose row delete removes, by its ID; empty: the table of the ID field.
//               A list that selects the row's own identity as kSprRowIdField ("rowid as
//               RowID") deletes by that, so that a table whose IDs repeat loses only the row
//               chosen; without it, an ID that several rows share is refused by name.
//   Shown       out, where given: the chosen row as the list showed it (see TSprShownRow).
// Result: true when the person confirmed a row (Code set); false on cancel or close, Code as it
// was even when rows were added, changed or deleted meanwhile.
// The list's delete removes the row only while the list statement still gives it as shown
// (another program may have deleted, changed or renumbered the table's rows since); otherwise
// it says so, deletes nothing and reads the list again.
// Goes through ui::services().pickLookup, so tests script it; the dialog below is the installed
// picker. Errors of the list statement are base::Error to the caller.
inline constexpr char kSprRowIdField[] = "RowID";

// A row of a list as the person saw it: its fields and cells exactly as stored. What is done to
// the row later is done only while the list still gives it so (SprRowStillShown).
struct TSprShownRow {
    QStringList fields;
    QVariantList cells;
    bool isEmpty() const { return fields.isEmpty(); }
};

// Whether the list statement sql (a select without Where of its own, as SprSelect takes it)
// still gives a row with every field of `row` as shown. An empty row tells nothing: true.
// Failures are base::Error. A caller acting on the row checks inside the transaction it acts in.
bool SprRowStillShown(db::Connection& connection, const QString& sql, const TSprShownRow& row);

bool SprSelect(QWidget* AOwner, const QString& caption, TdmFDac& dm, const QString& SprSQL,
               const QString& KeyField, QVariant& Code, const QString& BasicFilter,
               const QString& FilterField, const QString& SortField, const QList<int>& ColWidths,
               int RowLines, bool ShowRecNo, const TEditDialog& EditDialog = {},
               const QVariantList& BasicFilterValues = {}, const QString& EditTable = {},
               TSprShownRow* Shown = nullptr);

// The picker behind ui::services().pickLookup: shows TfmSprSelect for a request with a
// connection (SprSelect gives its TdmFDac). Installed when this unit is linked; tests with fake
// services route their lookups here with `fake.lookupHandler = RunSprSelect`.
bool RunSprSelect(ui::LookupRequest& request);

// The modal list. One form per call; nothing survives it but the chosen code and what the
// editor or a delete wrote.
class TfmSprSelect : public QDialog {
    Q_OBJECT
  public:
    using Editor = std::function<bool(QWidget*, QVariant&)>;

    explicit TfmSprSelect(QWidget* AOwner = nullptr);
    ~TfmSprSelect() override;

    const ui::LookupConnection* connection = nullptr;  // the caller's, from the request
    QString SprSQL;
    QString BasicFilter;  // " Where (" condition ")", or empty
    QVariantList BasicFilterValues;
    QString FilterField;
    QString SortField;
    QVariant Code;  // the row to return to across rebuilds
    Editor EditDialog;
    QString EditTable;

    // Components.
    db::Query* q;
    db::UpdateSql* qUSQL;
    ui::DataGrid* gr;
    QFrame* pnEdit;
    QToolButton* bbAdd;   // tag 0
    QToolButton* bbEdit;  // tag 1
    QToolButton* bbDel;   // tag 2
    QLineEdit* edFilter;
    QToolButton* bbClear;
    QPushButton* bbOk;
    QPushButton* bbCancel;

    // Sets everything up from the request, builds and opens the list, sizes the form.
    // Errors of the list statement are base::Error.
    void Prepare(const ui::LookupRequest& request);

    // Builds and opens the list (at opening, on every change of the search text, after each
    // add, change and delete), keeps Code current and sizes the height.
    void OpenSpr();
    // The edit buttons: 0 add, 1 change, 2 delete.
    void sbEditClick(int tag);
    // "&Выбрать", Enter and a double click: only with rows.
    void bbOkClick();
    void bbClearClick();

    // The form's width for the shown columns and its height for a number of rows.
    static int FormWidthFor(const QList<int>& colWidths, double scale);
    static int FormHeightFor(int records, int rowLines, double scale);

  protected:
    void showEvent(QShowEvent* event) override;
    // The search box keeps the focus; the keys that move through a list move the grid.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    double scale() const;
    bool shown_ = false;
};
