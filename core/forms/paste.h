#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Field;
}

namespace forms {

// The rows of a text copied from a spreadsheet: lines end at CR LF or at LF alone (what other
// programs put on the clipboard here); empty lines are left out.
QStringList pasteLines(const QString& text);

// The cells of one line, split at every TAB, each trimmed by trim (nullptr: of leading and
// trailing blanks and control characters, trimValue); empty cells count.
QStringList pasteCells(const QString& line, QString (*trim)(const QString&) = nullptr);

// The dictionary a pasted dictionary text is looked up in, named after the grid's field:
// exact look-ups "d_%sies" from the field without its last letter (Forestry -> d_Forestries),
// the others "d_%ss" (Tract -> d_Tracts).
QString pasteDictionary(const QString& field, bool exact);

// A pasted value cut to a text column's declared length (0: no limit).
QString cutToLength(const QString& value, int length);

// A pasted cell as the text stored in the field it goes to, read by the rules a typed value
// follows: a number with '.' or ',' and blanks between digit groups ("1 000,5" -> "1000.5"),
// an integer, a date as dd.mm.yyyy or yyyy-mm-dd (stored as yyyy-mm-dd); a text is cut to the
// column's declared length. An empty cell and a cell without a field stay as they are. A cell
// that cannot be read ('abc', '12 м3', 1e999, 31.02.2024) is base::Error with the typed
// value's message ("'abc' не является числом").
QString pastedText(const db::Field* field, const QString& value);

// Refuses the whole paste for a value of the line-th line (from 1) in the grid column titled
// column that cannot be read: base::Error naming both, with the reason.
[[noreturn]] void refusePastedLine(int line, const QString& column, const QString& reason);

}  // namespace forms
