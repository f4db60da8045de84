#pragma once

#include <QString>

// The limits the agency's simple types set on the values of the periodic documents. A value
// beyond them makes a document the agency refuses, so the writers report it (naming the row
// and the field) instead of filing it or cutting it to size. Our schemas carry the same
// facets, so a document that passes these checks passes its validation too.
namespace periodic {

// A decimal type: from 0 to max, at most fractionDigits digits after the point.
struct DecimalType {
    const char* max;  // the largest value as the agency writes it
    int fractionDigits;
};

inline constexpr DecimalType kArea{"9999999999.999999", 6};             // st:area
inline constexpr DecimalType kAreaCutting{"9999999999.9999", 4};        // st:areaCutting
inline constexpr DecimalType kValueCutting{"9999999.99", 2};            // st:valueCutting
inline constexpr DecimalType kForestUsageVolume{"9999999999.9999", 4};  // st:forestUsageVolume
inline constexpr DecimalType kPercent{"100", 2};                        // st:percent
inline constexpr DecimalType kCompleteness{"1", 1};                     // st:completeness

inline constexpr int kCuttingAreaLength = 10;   // st:cuttingArea
inline constexpr int kObjectNumberLength = 50;  // st:objectNumber

// Whether a number as the writers render it (plain decimal, "." as separator) fits the type.
// Trailing zeros after the point do not count; an empty text is not checked (true); a text
// that is no plain decimal number does not fit.
bool FitsDecimal(const QString& text, const DecimalType& type);

// The message for a value that does not fit: the field's caption, the row as the document
// names it (empty for a header value) and the value.
QString DecimalMessage(const QString& caption, const QString& row, const QString& value,
                       const DecimalType& type);

// The message for a text longer than maxLength characters.
QString LengthMessage(const QString& caption, const QString& row, const QString& value,
                      int maxLength);

}  // namespace periodic
