#pragma once

// For code that writes its own statements and steps them one row at a time (the upgrade's
// table copy, the database build tool, the benchmarks): the names written, the values bound and
// the cells read by the rules the datasets use.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include "platform/db/handles.h"

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// A table or column name written into statement text, so that any name stands for itself:
// [name]; a name holding ']', which brackets cannot carry, goes in grave accents with each
// grave accent inside doubled. Never in double quotes: a double-quoted name that matches no
// column would be read as a string literal (our connections accept those), where a bracketed
// one is an error. An empty name is base::Error.
QString quoteIdentifier(const QString& name);

// One prepared statement, stepped row by row: nothing is cached, so memory does not grow with
// the rows it walks (the datasets, which keep their rows, are db::Query).
//
// Values bind by the rules of db::Param (detail::bindValue: NULL for an invalid QVariant, integers,
// reals, blobs, dates in their stored form, text as UTF-8, StoredText as its own bytes); cells
// read as detail::columnValue() gives them, or exactly as stored (exactValue()). Every failure of
// prepare, bind or step is base::Error in the words of detail::sqliteError.
//
// Ownership: the statement owns its sqlite3_stmt and finalizes it when destroyed; the database
// handle it was prepared on must stay open while it lives. Move-only. One thread.
class Statement {
  public:
    // An empty statement (!isValid()), to be assigned one later.
    Statement() = default;
    // Prepares the first statement of the text (UTF-8). REQUIRES: db is open.
    Statement(sqlite3* db, QByteArrayView sql);
    Statement(sqlite3* db, const QString& sql);

    // Prepares the first statement of a script of several and tells in *used the bytes of the
    // script it took (its end, where the next statement's text begins). The rest of a script
    // that holds only blanks and comments gives an empty statement.
    static Statement first(sqlite3* db, QByteArrayView script, qsizetype* used);
    // Runs every statement of a script in order, for their effect (no parameters); the first
    // failure ends the script (the statements before it stay run).
    static void execute(sqlite3* db, QByteArrayView script);

    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;
    ~Statement() = default;

    bool isValid() const { return stmt_ != nullptr; }
    // REQUIRES for everything below: isValid().
    sqlite3_stmt* handle() const { return stmt_.get(); }

    // Parameters are numbered from 1.
    void bind(int index, const QVariant& value);
    void bindNull(int index);
    void bindInt64(int index, qint64 value);
    void bindDouble(int index, double value);
    // TEXT of exactly these bytes (meant to be UTF-8; nothing is checked or converted).
    void bindText(int index, QByteArrayView utf8);
    void bindBlob(int index, QByteArrayView bytes);
    // The cell of another statement's current row, exactly as stored: no value is decoded, so
    // text that is not UTF-8 and large blobs pass unchanged and uncopied.
    // REQUIRES: source stands on a row.
    void bindCell(int index, const Statement& source, int col);
    // A blob of size zero bytes, which SQLite keeps as a count (zeroblob): the room of a large
    // cell, filled afterwards a piece at a time (db::BlobWriter). It costs no memory where
    // nothing but NULLs and other such rooms follow it in the row SQLite builds; otherwise
    // SQLite makes the zeros in memory while it builds the row.
    void bindZeros(int index, qint64 size);

    // Steps to the next row: true when one is there, false when the statement is done. After a
    // failure the statement is used again only after reset().
    bool step();
    // Steps to the end, for a statement run for its effect.
    void run();
    // Back to before the first row, with every parameter unbound (NULL).
    void reset();

    // The result's columns, numbered from 0. Before the first step they are those of the
    // statement as prepared; when another connection changed the schema meanwhile, SQLite
    // prepares the statement again inside the step, so code that reads rows takes the
    // columns after the first step.
    int columnCount() const;
    QString columnName(int col) const;
    // The cells of the current row (REQUIRES: the last step() gave true).
    bool isNull(int col) const;
    QVariant value(int col) const;       // as detail::columnValue()
    QVariant exactValue(int col) const;  // as detail::exactValue(): text not UTF-8 as StoredText
    qint64 int64(int col) const;         // SQLite's conversion; NULL is 0
    double real(int col) const;          // SQLite's conversion; NULL is 0
    QString text(int col) const;         // the cell as text (UTF-8 decoded); NULL is empty
    // The cell's text bytes, valid until the next step, reset or read of the cell in another
    // form; NULL is empty.
    QByteArrayView textBytes(int col) const;

  private:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    [[noreturn]] void fail() const;
    StatementHandle stmt_;
};

}  // namespace db
