#pragma once

#include <QString>
#include <QStringList>

// The statements through which the forest declaration's dialog and print see their tables
// (ForestDeclaration, ForestDeclaration_UsageTypes, ForestData) with the texts of the
// dictionary rows, documents and partners they refer to.
namespace declaration_sql {

// The header row with its derived texts (subject, authority, forestry, the forest user and
// the representative who signs, the representative's document, the contract). Ends with its
// From clause, so a Where may follow.
QString DecSelect();

// The declared kinds of forest use of one header row (:Declaration_ID), in the order of their
// identifiers compared as integers.
QString UsageTypesSelect();

// Every column of ForestData but Layer_ID, each identifier followed by its text, for the rows
// of one kind (:Data_Type); DataSelectList() is the same without the Where clause.
QString DataSelectList();
QString DataSelect();

// The write statements of the appendix rows.
QString DataInsertSql();
QString DataDeleteSql();
QString DataFetchRowSql();

// The 22 columns the appendix insert writes, in their order.
const QStringList& DataColumns();

// Copies every row of kind :Source as new rows of kind :Target, all columns carried.
QString CopyKindSql();

// The forest objects the binding picker lists: one row per object key (ObjID, hidden; see
// core/dac/object_key.h) with its number, the texts of its forestry, sub-forestry and tract,
// and its quarter.
QString ObjectListSql();
// The first forest layer row of an object key (:ObjID).
QString ObjectRowSql();

// The print's rows of one kind (:Data_Type) in the order of the appendix tables, and the
// statement that gives one row of NULLs when the kind has none.
QString PrintDataSelect();
QString PrintDataBlankSelect();

}  // namespace declaration_sql
