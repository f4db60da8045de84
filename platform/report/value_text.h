#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace report {

// The text a field value prints as: NULL as nothing, numbers through the display picture
// ("0.0000", base::formatNumber) or as stored (base::numberToText), dates as "dd.mm.yyyy",
// texts as they are (a numeric text takes the picture too).
QString valueText(const QVariant& value, const QString& format = QString());

// Whether the value is a number for printing (numbers, and numeric texts under a picture).
bool isNumericValue(const QVariant& value, const QString& format);

// The stored day a value prints as, when it prints as that day alone (valueText): a date, or a
// date-time at midnight; otherwise an invalid date. Read from the value's own date, never
// through a local time, whose midnight may not exist.
QDate dayValue(const QVariant& value);

}  // namespace report
