#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace base {

// The date-time pictures of our texts: yyyy, yy, mm (month), dd, hh, nn (minutes), ss, zzz;
// '/' is the date separator ('.'), ':' the time separator; text in quotes and every other
// character is copied. "yy.mm.dd hh:nn:ss zzz" is the log's stamp.
QString formatDateTime(const QDateTime& when, const QString& picture);

// Dates are stored as ISO text ("2024-03-31", optionally with a time); this reads that form and
// nothing else, never the locale's. An invalid QDate/QDateTime means the text is not a date.
QDate parseStoredDate(const QString& text);
QDateTime parseStoredDateTime(const QString& text);

// The stored form of a date: "yyyy-MM-dd"; and the shown form "dd.MM.yyyy".
QString storedDate(const QDate& date);
QString shownDate(const QDate& date);

}  // namespace base
