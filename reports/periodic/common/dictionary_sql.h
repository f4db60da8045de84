#pragma once

#include <QString>

namespace periodic {

// The text of a dictionary row beside its identifier, as a column of a select list:
// "(Select d.<column> From <table> d Where d.ID = <key>) as <as>". key is the statement's
// column holding the ID; it is qualified by its table's alias wherever a dictionary has a
// column of the same name, so that the dictionary's column never stands in for it. The table
// and the names are the system's own, never a value from outside.
inline QString dictionaryText(const QString& table, const QString& key, const QString& as,
                              const QString& column = QStringLiteral("Content")) {
    return QStringLiteral("(Select d.%1 From %2 d Where d.ID = %3) as %4")
        .arg(column, table, key, as);
}

}  // namespace periodic
