#pragma once

#include <QString>
#include <optional>

namespace base {

// The one routine that turns a number into text everywhere (fields, SQL values, XML, logs):
// '.' as separator, up to 15 significant digits, no exponent for ordinary values
// (1e-5 <= |v| < 1e15), no trailing zeros or ".0" (2.0 -> "2", 0.0 -> "0", -0.0 -> "0").
QString numberToText(double value);

// Reads a number written by a person or by numberToText: '.' or ',' as the decimal separator,
// spaces ignored. Empty or malformed text gives nothing.
std::optional<double> textToNumber(const QString& text);

// Display pictures of grids and printed forms: "0", "0.00", "0.0000", "#,##0.00", "0.###".
// '0' is a digit always shown, '#' one shown when not zero, ',' groups thousands with a space.
// Rounding is half away from zero on the decimal value.
QString formatNumber(double value, const QString& picture);

}  // namespace base
