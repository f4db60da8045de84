#pragma once

#include <QString>
#include <QStringList>

namespace forms {

// The rows of a text copied from a spreadsheet: lines end at CR LF or at LF alone (what other
// programs put on the clipboard here); empty lines are left out.
QStringList pasteLines(const QString& text);

// The cells of one line, split at every TAB, each trimmed of leading and trailing blanks and
// control characters; empty cells count.
QStringList pasteCells(const QString& line);

// The dictionary a pasted dictionary text is looked up in, named after the grid's field:
// exact look-ups "d_%sies" from the field without its last letter (Forestry -> d_Forestries),
// the others "d_%ss" (Tract -> d_Tracts).
QString pasteDictionary(const QString& field, bool exact);

// A pasted value cut to a text column's declared length (0: no limit).
QString cutToLength(const QString& value, int length);

}  // namespace forms
