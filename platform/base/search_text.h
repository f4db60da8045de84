#pragma once

#include <QString>

namespace base {

// A text in the form a person's search compares it by: letter case aside (Cyrillic as Latin),
// and ё read as е. Russian print mostly writes е for ё, and so do most people typing, while the
// agency's dictionaries spell ё ("Берёзовское"): "березовское", "БЕРЁЗОВСКОЕ" and
// "Берёзовское" are one text.
QString searchFolded(const QString& text);

// The same for a text already in upper case (as the connection's UCase gives it): Ё read as Е.
QString searchUpper(const QString& text);

}  // namespace base
