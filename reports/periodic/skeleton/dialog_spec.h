#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "platform/ui/grid_columns.h"

class TdmFDac;
namespace db {
class Query;
}
namespace forms {
class PasteLookups;
}

namespace periodic {

// The description of one periodic report dialog: everything in which the four dialogs differ
// as far as the shared skeleton (TPeriodicReportForm) goes. Each dialog fills one in its
// constructor; the skeleton builds the window, the queries, the grids, the commands, the
// pickers, the add-rows menu and the paste from it. What no table can say (the header page,
// the writer, the print, a picker of the dialog's own) the dialog adds through the skeleton's
// virtual functions.
//
// The row types below are aggregates whose every member has its default ({} where nothing
// else is said), so that a row written with designated initialisers names only the fields it
// sets, in the order they are declared here.

// The picker behind a grid column's ellipsis button, chosen by the column's field. The same
// field opens the same picker in every grid of the dialog.
struct RowPicker {
    enum class Kind {
        Table,        // SelectFromTable: a plain dictionary (ID, Content)
        Forestry,     // SelectForestry: the header's subject, with the forestry filter
        SubForestry,  // SelectSubForestry: the row's forestry
        Tract,        // SelectTract: the row's sub-forestry
        Attachment,   // SelectAttachment: the project's documents that carry a file
        Custom,       // the dialog's own picker (run)
    };
    QString field{};  // the field the grid column shows ("Farm")
    Kind kind = Kind::Table;
    // Table: the list's caption, the dictionary table, the key column set, the list's width.
    QString caption{};
    QString table{};
    QString keyColumn{};
    int width = 200;
    // Custom: runs on the page grid's dataset.
    std::function<void(db::Query&)> run{};

    static RowPicker of(const QString& field, Kind kind) {
        RowPicker p;
        p.field = field;
        p.kind = kind;
        return p;
    }
    static RowPicker custom(const QString& field, std::function<void(db::Query&)> run) {
        RowPicker p;
        p.field = field;
        p.kind = Kind::Custom;
        p.run = std::move(run);
        return p;
    }
};

// A grid column with an ellipsis button: the skeleton binds the button to the edit command,
// which runs the picker of the column's field (a column with a button whose field has no
// picker does nothing).
inline ui::ColumnSpec pickerColumn(const QString& field, const QString& title, int width) {
    return ui::ColumnSpec(field, title, width).withButton([] {});
}

// A page with an editable grid on an editing query of one table: a row table of the document,
// or its attachments table.
struct RowPageSpec {
    QString page;     // the page's objectName ("tsWoodHarvesting")
    QString caption;  // its tab caption, kept with its blanks
    QString grid;     // "grWoodHarvesting"
    QString query;    // "qWH"
    QString table;    // "FUR_WoodHarvesting": the table the query edits and add rows fill
    // The select list with its From clause, without Where and Order By; its outer "ID" is the
    // table's key (the row's fetch statement appends " Where ID = :OLD_ID").
    QString select;
    QString orderBy;  // empty: no order
    QList<ui::ColumnSpec> columns;
    // The widths set at load, column by column from the first (a shorter list leaves the other
    // columns at their design width); empty: the design widths stay.
    QList<int> widths;
    int titleLines = 3;
    // The attachments page: never a target of add rows.
    bool attachments = false;
};

// The attachments page of a document on its attachments table (a table name of this system's,
// never a value from outside): the row's number and the file chosen from the project's
// documents.
inline RowPageSpec attachmentsPageSpec(const QString& table, const QString& caption) {
    RowPageSpec s;
    s.page = QStringLiteral("tsAttachments");
    s.caption = caption;
    s.grid = QStringLiteral("grAttachments");
    s.query = QStringLiteral("qAtt");
    s.table = table;
    s.select = QStringLiteral(
                   "Select ID, Attachment_ID, (Select d.File_Name From Documents d Where d.ID = "
                   "Attachment_ID) as Attachment From ") +
               table;
    s.orderBy = QStringLiteral("ID");
    s.columns = {
        ui::ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly(),
        pickerColumn(QStringLiteral("Attachment"), QStringLiteral("Файл вложения"), 600)};
    s.titleLines = 2;
    s.attachments = true;
    return s;
}

// A picker of a header column through the lookup dialog.
struct HeaderPickerSpec {
    QString action{};   // "aSubjectSelect": the action the "..." button of the header page runs
    QString hint{};     // the action's caption and hint
    QString caption{};  // the list's caption; empty: the text of the label `label`
    QString label{};    // the objectName of the label whose text is the caption ("llSubject")
    QString sql{};      // the list statement; field 0 is the hidden key
    // The list is limited to the rows whose filterKey column equals the header's filterValue
    // column ("Subject_ID" = the header's Subject_ID); empty: no limit.
    QString filterKey{};
    QString filterValue{};
    QString filterField = QStringLiteral("Content");  // narrowed by the typed text
    QString sortField{};
    QList<int> widths{};
    int lines = 1;
    QString column{};      // the header column set
    QStringList clears{};  // the header columns cleared with a new value
};

// An item of the add-rows popup: another row table of the dialog, or the clipboard.
struct AddRowsSource {
    int tag = 0;
    QString caption{};
    QString table{};  // the source table; empty: the clipboard
    bool separatorBefore = false;
};

// The statement that copies every row of one row table into another: a format filled with the
// target table and then the source table.
struct CopyStatement {
    QString source{};
    QString target{};
    QString sql{};
};

// A grid field whose pasted text is looked up in its dictionary: by the whole name only
// ("d_%sies" from the field without its last letter: Forestry -> d_Forestries) or also by the
// beginning of one ("d_%ss" from the field: Tract -> d_Tracts), letter case aside either way
// (forms::PasteNames); a text that names no row, or several, refuses its line. The column
// inserted is the field followed by "_ID". A lookup of its own (a dictionary of which the
// document uses a part) replaces both; it reads its dictionary through the paste's lookups.
struct PasteLookup {
    using Resolver = std::function<QString(forms::PasteLookups&, const QString&)>;

    QString field{};
    bool exact = false;
    // The ID the pasted text names (base::Error when none); empty function: the rule above.
    Resolver resolve{};
};

struct PeriodicDialogSpec {
    QString caption;     // the window's title
    QSize clientSize;    // the designed client area (the frame sizes the window afterwards)
    QString openingLog;  // written when the load starts; empty: none
    QString closingLog;  // written when the window closes; empty: none

    // The header page and query: one row per project database.
    QString headerPage = QStringLiteral("tsHeader");
    QString headerCaption = QStringLiteral("Общие сведения");
    QString headerQuery = QStringLiteral("qHdr");
    QString headerTable;
    QString headerSelect;  // select list with From, as for RowPageSpec

    // The list of the contract combo box: ID and Content.
    QString docListSql;

    // The widths the load gives the documents and partners grids, column by column.
    QList<int> docsWidths = {50, 100, 300, 70, 300, 40};
    QList<int> partnersWidths = {50, 350, 100, 105, 150, 100, 250};

    // The pages with row grids, in page order; the attachments page last.
    QList<RowPageSpec> rowPages;

    QList<RowPicker> pickers;
    QList<HeaderPickerSpec> headerPickers;

    // The add-rows popup and its copy statements; no sources: no add-rows command.
    QList<AddRowsSource> addRows;
    QList<CopyStatement> copies;
    QList<PasteLookup> pasteLookups;

    // The toolbar and popup of row commands with their keys; a dialog with commands of its own
    // on each page (the forest declaration) has none.
    bool toolbox = true;

    // The check box "По умолчанию" on the toolbar, limiting the rows' forestry picker to the
    // header's forestry.
    bool forestryFilter = true;

    // The buttons below the pages.
    QString xmlCaption;
    QString reportCaption;
    // The document's schema under the application folder, as the system names it.
    QString xsdPath;
};

}  // namespace periodic
