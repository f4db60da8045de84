#include "platform/base/search_text.h"

namespace base {

QString searchFolded(const QString& text) {
    // Case folding turns Ё into ё first, so one replacement covers both.
    return text.toCaseFolded().replace(QChar(0x0451), QChar(0x0435));
}

QString searchUpper(const QString& text) {
    return text.toUpper().replace(QChar(0x0401), QChar(0x0415));
}

}  // namespace base
