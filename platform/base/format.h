#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace base {

// The Format-style formatting of our messages and texts:
//   "%" [index ":"] ["-"] [width] ["." precision] type,  "%%" is a percent sign.
// Types: d u x (integers; the precision is the minimum digit count, zero-filled),
//        f e g n (numbers; '.' is always the decimal separator), s (text; the precision cuts it).
// Index, width and precision may be '*' (taken from the next argument). After an indexed
// directive the following plain ones continue with the next argument.
// A malformed directive, a missing argument or an argument of the wrong kind is base::Error.
QString format(const QString& pattern, const QVariantList& args);

template <typename... Args>
QString fmt(const QString& pattern, Args&&... args) {
    return format(pattern, QVariantList{QVariant::fromValue(std::forward<Args>(args))...});
}

}  // namespace base
