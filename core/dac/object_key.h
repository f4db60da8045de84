#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The key of a forest object. A forest object is the group of ForestLayers rows with equal
// ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID and Quarter; appendix rows (ForestData) and
// measured points refer to it by the same five values. The key joins the five values in this
// order, a NULL taken as empty text, with the unit separator (U+001F) between them: no value a
// person types or a dictionary holds contains it, so two objects never share a key (without
// it object 1 of forestry 23 and object 12 of forestry 3 were one object).
//
// The SQL expression and the C++ helper below are made from the one definition of the columns
// and the separator, so a key computed in a statement equals one computed from a row's values.
namespace objectkey {

// The separator between the five values: char(31) in SQL.
inline constexpr char16_t kSeparator = u'\x1F';

// The five placing columns, in the order the key joins them.
const QStringList& Columns();

// The key as an SQL expression over the columns of one table: prefix is the table's alias
// with its dot ("fl.") or empty. The result is parenthesised and may be aliased ("as ObjID").
QString Sql(const QString& prefix = QString());

// The key of five values given in the order of Columns(); a null value counts as empty text.
// Values are taken as their text, as SQLite joins the stored text of a TEXT column.
QString Of(const QVariantList& values);
QString Of(const QStringList& values);

// Whether a key is that of a row without any placing value (all five NULL or empty): such
// rows are tied to no object.
bool IsEmpty(const QString& key);

}  // namespace objectkey
