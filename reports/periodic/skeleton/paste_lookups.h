#pragma once

#include <QString>

namespace forms {
class PasteLookups;
}

// Look-ups of pasted texts the periodic documents' grids need beyond the plain dictionary
// rule: where a grid shows another name of a row than its Content, a text copied from the grid
// must find the row by that name too.
namespace periodic {

// The ID of the unit a pasted text names: by its full name (Content of d_UnitTypes), by the
// short name the grids show (ShortName; the short names are distinct), or else by the one
// full name beginning with it, letter case aside (forms::PasteNames). A text that names no
// unit, or several, is base::Error with the reason the paste shows for its line and column.
// An empty text stays empty.
QString pastedUnitKey(forms::PasteLookups& lookups, const QString& text);

// The d_Objects row a pasted object name names: by its whole Content, or else the one
// beginning with it, letter case aside; id and the object's own name. A name that names no
// object, or several, is base::Error as above. An empty text gives empty ones.
struct PastedObject {
    QString id;
    QString name;
};
PastedObject pastedObject(forms::PasteLookups& lookups, const QString& text);

}  // namespace periodic
