/*
 * Builds the key of a forest object in two ways: as an SQL expression over the five placing
 * columns and, in C++, from their values. Both read Columns() and kSeparator, so a key computed in
 * a statement equals the key of the same row's values.
 */
#include "core/dac/object_key.h"

namespace objectkey {

const QStringList& Columns() {
    static const QStringList columns = {QStringLiteral("ObjNumber"), QStringLiteral("Forestry_ID"),
                                        QStringLiteral("SubForestry_ID"),
                                        QStringLiteral("Tract_ID"), QStringLiteral("Quarter")};
    return columns;
}

QString Sql(const QString& prefix) {
    QStringList parts;
    for (const QString& column : Columns()) {
        // ifnull makes a NULL column empty text, as Of does with a null value. Without it, one
        // NULL would turn the whole joined key NULL.
        parts << QStringLiteral("ifnull(%1%2, '')").arg(prefix, column);
    }
    const QString separator = QStringLiteral(" || char(%1) || ").arg(static_cast<int>(kSeparator));
    return QLatin1Char('(') + parts.join(separator) + QLatin1Char(')');
}

QString Of(const QStringList& values) {
    QStringList parts = values;
    while (parts.size() < Columns().size()) {
        parts << QString();
    }
    // Missing values count as empty and values past the fifth are dropped. For example, {"1",
    // "23"} gives 1, 23 and three empty values, with four separators between them.
    return parts.mid(0, Columns().size()).join(QChar(kSeparator));
}

QString Of(const QVariantList& values) {
    QStringList parts;
    for (const QVariant& v : values) {
        parts << (v.isNull() || !v.isValid() ? QString() : v.toString());
    }
    return Of(parts);
}

bool IsEmpty(const QString& key) {
    // The key of no values is four separators with nothing between them.
    static const QString empty = Of(QStringList());
    return key == empty;
}

}  // namespace objectkey
