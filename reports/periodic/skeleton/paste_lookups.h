#pragma once

#include <QString>

class TdmFDac;

// Look-ups of pasted texts the periodic documents' grids need beyond the plain dictionary
// rule: where a grid shows another name of a row than its Content, a text copied from the grid
// must find the row by that name too.
namespace periodic {

// The ID of the unit a pasted text names: by its full name (Content of d_UnitTypes), by the
// short name the grids show (ShortName; the short names are distinct), or else by the first
// full name beginning with it. A text that names no unit is base::Error with the reason the
// paste shows for its line and column. An empty text stays empty.
QString pastedUnitKey(TdmFDac& dm, const QString& text);

// The d_Objects row a pasted object name names: by its whole Content (unique), or else the
// first beginning with it; id and the object's own name. A name that names no object is
// base::Error as above. An empty text gives empty ones.
struct PastedObject {
    QString id;
    QString name;
};
PastedObject pastedObject(TdmFDac& dm, const QString& text);

}  // namespace periodic
