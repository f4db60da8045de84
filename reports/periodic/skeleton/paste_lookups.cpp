/*
 * Turns pasted text into dictionary keys for unit types and objects. An empty text yields an empty
 * result and reads no dictionary. Any match other than exactly one row goes to refusePastedName.
 */
#include "reports/periodic/skeleton/paste_lookups.h"

#include "core/forms/paste.h"

namespace periodic {

// Tries the name with true, then ShortName with true, then the name with false. Only a None result
// moves on to the next try, so several matches at any step end the search and are refused.
QString pastedUnitKey(forms::PasteLookups& lookups, const QString& text) {
    if (text.isEmpty()) {
        return text;
    }
    const QString table = QStringLiteral("d_UnitTypes");
    const QString id = QStringLiteral("ID");
    forms::PasteNames::Match m = lookups.names(table).match(text, true);
    if (m.found == forms::PasteNames::Found::None) {
        m = lookups.names(table, id, QStringLiteral("ShortName")).match(text, true);
    }
    if (m.found == forms::PasteNames::Found::None) {
        m = lookups.names(table).match(text, false);
    }
    if (m.found != forms::PasteNames::Found::One) {
        forms::refusePastedName(text, m.found);
    }
    return m.row.key;
}

PastedObject pastedObject(forms::PasteLookups& lookups, const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    const forms::PasteNames::Match m =
        lookups.names(QStringLiteral("d_Objects")).match(text, false);
    if (m.found != forms::PasteNames::Found::One) {
        forms::refusePastedName(text, m.found);
    }
    return {m.row.key, m.row.name};
}

}  // namespace periodic
