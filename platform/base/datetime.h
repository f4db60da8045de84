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
// A day in the same pictures (a time in the picture reads 00).
QString formatDate(const QDate& date, const QString& picture);

// Dates are stored as ISO text ("2024-03-31", optionally with a time); this reads that form and
// nothing else, never the locale's. An invalid QDate/QDateTime means the text is not a date.
// A date is read as a day of the calendar, a time after it only checked: the day is the same
// in every time zone, also where its midnight was skipped by a change of clocks.
QDate parseStoredDate(const QString& text);
// The local date-time of the text (a date alone at midnight): invalid where the zone's clocks
// skipped that time. Dates are read with parseStoredDate.
QDateTime parseStoredDateTime(const QString& text);
// The shown form "dd.mm.yyyy" (a time "hh:mm" or "hh:mm:ss" may follow after a blank), read
// as a day the same way.
QDate parseShownDate(const QString& text);

// The stored form of a date: "yyyy-MM-dd"; and the shown form "dd.MM.yyyy".
QString storedDate(const QDate& date);
QString shownDate(const QDate& date);

}  // namespace base
