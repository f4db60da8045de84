#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <utility>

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

// The texts of dictionary rows beside their identifiers, each dictionary joined once by its
// primary key: "Left Join <table> tN On tN.ID = <row>.<key>". Every dictionary's ID is its
// primary key, so a row of the table read stays one row, its text Null where no dictionary row
// has the ID, in the order the table gives; and a text column keeps the name, the declared type
// and the origin a sub-select of the dictionary's column gives it (SQLite names a sub-select's
// column after the column it selects). A sub-select per text searches the dictionary anew for
// every row and every text: on thousands of rows about twice the time. The tables and the
// names are the system's own, never a value from outside.
class DictionaryJoins {
  public:
    // row: the alias of the table whose columns hold the identifiers.
    explicit DictionaryJoins(QString row) : row_(std::move(row)) {}

    // "tN.<column> as <as>", joining the dictionary on <row>.<key> unless it is joined on it
    // already.
    QString text(const char* table, const char* key, const char* as,
                 const char* column = "Content") {
        const QPair<QString, QString> on{QLatin1String(table), QLatin1String(key)};
        qsizetype n = joined_.indexOf(on) + 1;
        if (n == 0) {
            joined_.append(on);
            n = joined_.size();
            joins_ += QStringLiteral(" Left Join %1 t%2 On t%2.ID = %3.%4")
                          .arg(on.first)
                          .arg(n)
                          .arg(row_, on.second);
        }
        return QStringLiteral("t%1.%2 as %3")
            .arg(n)
            .arg(QLatin1String(column), QLatin1String(as));
    }

    // The joins, to follow "From <table> <row>".
    const QString& joins() const { return joins_; }

  private:
    QString row_;
    QString joins_;
    QList<QPair<QString, QString>> joined_;
};

}  // namespace periodic
