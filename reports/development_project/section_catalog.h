#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ui/grid_columns.h"

// The section catalogue of the forest development project. The section number is at once the
// index of the section's node in the dialog's tree, the index of its page and the ID of its
// rows in d_DocumentStruct and Pol_DocumentStructure. Node 0 is the header, 1 to 91 are the
// sections of d_DocumentStruct, 92 the root of the project dictionaries, 93 the forest users,
// 94 the documents.
namespace pol {

inline constexpr int kPageCount = 95;
inline constexpr int kSectionCount = 91;
inline constexpr int kPagePartners = 93;
inline constexpr int kPageDocs = 94;

// One section table with its query (q + name), grid (gr + name), data source (ds + name) and
// report dataset (fr + name).
struct SectionTable {
    int page;           // the section number
    const char* name;   // "ListQTUnit"
    const char* table;  // "Pol_ListQuartersTaxationUnit"
    // The table's columns in insert order. "L" stands for the six location columns; a column
    // "X_ID" of a known dictionary is followed in the select list by its text (see
    // lookupOf); "X!" keeps a column without its text; "X=y" selects X under the name y.
    const char* columns;
    const char* extras;   // computed columns appended to the select list (may be empty)
    const char* orderBy;  // empty: no order
    // The grid's columns after "Nn": "Field=Title|flags;..." with "L" for the six location
    // columns. Flags: T footer "Итого:", S footer sum, S<fmt> sum shown with fmt,
    // F<field>:<fmt> footer sum of another field, X<text> fixed footer text, R read-only,
    // N no ellipsis button. Empty: the section has no grid.
    const char* grid;

    QString query() const { return QStringLiteral("q") + QLatin1String(name); }
    QString gridName() const { return QStringLiteral("gr") + QLatin1String(name); }
    QString dataSource() const { return QStringLiteral("ds") + QLatin1String(name); }
    QString reportDataset() const { return QStringLiteral("fr") + QLatin1String(name); }
    bool hasGrid() const { return grid != nullptr && grid[0] != '\0'; }
};

// The 71 section tables in the order of their pages (page 27 has two).
const std::vector<SectionTable>& SectionTables();
// The section tables of a page (page 27: LandCat, AvAnVol); empty for a page without a table.
QList<const SectionTable*> TablesOfPage(int page);
// The table whose rows the page grid shows; nullptr when the page has no page grid.
const SectionTable* PageGridTable(int page);
const SectionTable* TableByName(const QString& name);

// A column of a section table after the expansion of "L".
struct TableColumn {
    QString column;       // the table's column
    QString alias;        // the name the query selects it under (usually the column)
    QString lookupTable;  // the dictionary of an identifier column, else empty
    QString lookupAlias;  // the name of its text in the query
};
QList<TableColumn> ColumnsOf(const SectionTable& t);
// The section's query selects a field of that name (ignoring case): the key, a column of the
// table or the text of an identifier column. The tables of the template keep exactly the
// columns listed, so a grid field it does not select is one no version of the table has.
bool SelectsField(const SectionTable& t, const QString& field);

// The select list and source of a section query, without order ("Select t.ID, ... From X t");
// the full statement with its order.
QString SelectOf(const SectionTable& t);
QString StatementOf(const SectionTable& t);
// The insert, modify, delete and single-row refetch statements of its update object.
struct UpdateStatements {
    QString insertSql, modifySql, deleteSql, fetchRowSql;
};
UpdateStatements UpdateStatementsOf(const SectionTable& t);

// The dictionary of an identifier column and the name of its text ("Forestry_ID" ->
// d_Forestries, Forestry); false when the column is no known identifier.
bool lookupOf(const QString& column, QString* table, QString* alias);

// The grid columns of a section (after "Nn"), with titles, footers, read-only marks and the
// marker of a looked-up column (button set to an empty placeholder that the dialog replaces).
QList<ui::ColumnSpec> GridColumnsOf(const SectionTable& t);
// True for the field names whose grid columns carry an ellipsis button.
bool IsPickerField(const QString& field);
// The number of footer rows of a grid's columns.
int FooterRowsOf(const QList<ui::ColumnSpec>& columns);

// The heading pages that edit free texts of the header row.
bool IsTextPage(int page);

}  // namespace pol
