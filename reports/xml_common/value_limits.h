#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The limits the agency's schemas set on the values of its documents. A value beyond them makes
// a document the agency refuses, so the writers report it (naming the row and the field)
// instead of filing it or cutting it to size. Our schemas carry the same facets, so a document
// that passes these checks passes its validation too.
namespace xmlcommon {

// A decimal type: from 0 to max, at most fractionDigits digits after the point. A type
// without max (null) has no upper bound.
struct DecimalType {
    const char* max;  // the largest value as the agency writes it; null: none
    int fractionDigits;
};

inline constexpr DecimalType kArea{"9999999999.999999", 6};             // st:area
inline constexpr DecimalType kAreaCutting{"9999999999.9999", 4};        // st:areaCutting
inline constexpr DecimalType kValueCutting{"9999999.99", 2};            // st:valueCutting
inline constexpr DecimalType kForestUsageVolume{"9999999999.9999", 4};  // st:forestUsageVolume
inline constexpr DecimalType kPercent{"100", 2};                        // st:percent
inline constexpr DecimalType kCompleteness{"1", 1};                     // st:completeness
inline constexpr DecimalType kLineLength{nullptr, 2};  // a measured line's length, in metres

inline constexpr int kCuttingAreaLength = 10;     // st:cuttingArea
inline constexpr int kObjectNumberLength = 50;    // st:objectNumber
inline constexpr int kNoteLength = 300;           // a row's note
inline constexpr int kContractNumberLength = 25;  // the contract's number (common types 3.1)
inline constexpr int kDocumentNumberLength = 25;  // the declaration's own number

// The agency's enumerations of the felling texts (its simple types formCutting and farm) and
// of the declaration's coordinate systems.
const QStringList& FormCuttings();
const QStringList& Farms();
const QStringList& CoordinateSystems();

// Whether a number as the writers render it (plain decimal, "." as separator) fits the type.
// Trailing zeros after the point do not count; an empty text is not checked (true); a text
// that is no plain decimal number does not fit.
bool FitsDecimal(const QString& text, const DecimalType& type);

// The message for a value that does not fit: the field's caption, the row as the document
// names it (empty for a header value) and the value.
QString DecimalMessage(const QString& caption, const QString& row, const QString& value,
                       const DecimalType& type);

// The length of a text as the schemas count it (xs:maxLength): in characters, so that a
// character beyond the Basic Multilingual Plane (two UTF-16 units) counts once.
qsizetype CharacterCount(QStringView text);
// Whether a text is at most maxLength characters long.
bool FitsLength(QStringView text, int maxLength);

// The message for a text longer than maxLength characters.
QString LengthMessage(const QString& caption, const QString& row, const QString& value,
                      int maxLength);

// The message for a text that is none of the allowed ones (a stored text of another wording).
QString EnumerationMessage(const QString& caption, const QString& row, const QString& value,
                           const QStringList& allowed);

// The message for a reporting period that ends before it begins; empty for any other period
// (a date not given is told as missing). The date boxes do not tie the two dates together, so
// the writers name such a period, under the end's caption, and file it as it stands.
QString ReversedPeriodMessage(const QDate& begin, const QDate& end);

}  // namespace xmlcommon
