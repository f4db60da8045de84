/*
 * Overloads of PrintTo, which gtest finds by name, print Qt strings and byte arrays in quotes,
 * lists as bracketed quoted items, and variants as type name with value, so failed assertions show
 * readable values.
 */
#pragma once

// Readable gtest output for Qt values; force-included into every test source.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[';
    for (qsizetype i = 0; i < l.size(); ++i) {
        *os << (i ? ", " : "") << '"' << l[i].toStdString() << '"';
    }
    *os << ']';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    if (v.isNull()) {
        *os << "NULL";
    } else {
        *os << v.typeName() << '(' << v.toString().toStdString() << ')';
    }
}
