#pragma once

#include <QString>
#include <optional>

namespace base {

// The one routine that turns a number into text everywhere (fields, SQL values, XML, logs):
// '.' as separator, up to 15 significant digits, no trailing zeros or ".0" (2.0 -> "2",
// 0.0 -> "0", -0.0 -> "0"). Fixed notation while the value, rounded to those 15 digits, lies
// in 1e-5 <= |v| < 1e15; beyond that the exponent form with a capital E ("1E15", "1E-6").
// The notation is chosen on the rounded value: 999999999999999.9 is "1E15".
QString numberToText(double value);

// The same digits always in plain decimal notation, for the decimal elements of documents
// whose schemas take no exponent: 5e-6 -> "0.000005", 1e15 -> "1000000000000000".
// Not-a-number and the infinities read as numberToText gives them.
QString numberToPlainText(double value);

// Reads a number written by a person or by numberToText: '.' or ',' as the decimal separator,
// spaces ignored. Empty or malformed text gives nothing.
std::optional<double> textToNumber(const QString& text);

// Display pictures of grids and printed forms: "0", "0.00", "0.0000", "#,##0.00", "0.###".
// '0' is a digit always shown, '#' one shown when not zero, ',' groups thousands with a space.
// Exact for every finite value: the value is taken as the shortest decimal that reads back as
// it (at most 15 significant digits where the fraction needs them, so a sum such as 0.1 + 0.2
// counts as 0.3), and rounded half away from zero on those decimal digits (2.675 -> "2.68").
// Not-a-number and the infinities give numberToText's words.
QString formatNumber(double value, const QString& picture);

}  // namespace base
