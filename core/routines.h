#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/base/datetime.h"

// Shared routines of the documents: folders, identifiers, Base64, pattern checks, rhumbs,
// SQL quoting, XSD validation and date text.

// The system's temporary folder, ending with '/'; empty text when there is none.
QString GetTempDir();

// Creates one folder level (its parent must exist). True when the folder exists afterwards.
// Never throws: an unexpected failure gives false and, when failure is given, its message
// there (for the caller to show); a folder that cannot be made leaves failure empty.
bool MakeDir(const QString& path, QString* failure = nullptr);

// A new random identifier: 36 lower-case characters in the groups 8-4-4-4-12.
QString NewGuidStr();

// The bytes of a file in Base64. A file that cannot be read is base::Error.
QString FileToBase64(const QString& fileName);
QByteArray Base64Encode(const QByteArray& data);

// Clears check when the whole value does not match the pattern (PCRE2, case-sensitive) and
// then gives messageFormat with the value in place of "%s", for the caller to show; empty text
// when the value matches or messageFormat is empty.
// REQUIRES: a valid pattern; an invalid one is base::Error.
[[nodiscard]] QString CheckByPattern(bool& check, const QString& value, const QString& pattern,
                                     const QString& messageFormat);

// Rhumb text of an azimuth in degrees: format 0 "СВ-46", 1 "СВ 45° 30'", 2 "СВ 45° 30' 9\"".
// Empty text for an azimuth below 0, above 360 or not a number.
QString AzimuthToRumb(double azimuth, int format);
QString FormatRumbAngle(const QString& prefix, double angle, int format);

// S in double quotes with every double quote doubled.
QString QuoteStr(const QString& s);

// Validates an XML file against an XSD file (its imports resolved beside it, nothing fetched).
// Empty text when valid; otherwise "Ошибка XML-файла:", the file and the first reasons
// (ValidationReasonsText), for the caller to show. A schema or instance that cannot be loaded
// is base::Error, never "valid".
[[nodiscard]] QString ValidateXml(const QString& xmlFile, const QString& xsdFile,
                                  const QString& nameSpace);

// The text shown for validation reasons: at most five, each wrapped after every 80th
// character, the whole cut to 4000 characters.
QString ValidationReasonsText(const QStringList& reasons);

// The reason of a document's "Ошибка XML-файла:" text: a line break after every width-th
// character of a line (characters, not bytes; the count starts again after each carriage
// return of the reason).
QString wrapReason(const QString& reason, int width = 55);

// A value as the documents write it: leading and trailing blanks and control characters
// removed (characters up to U+0020).
QString trimValue(const QString& value);

// A date as a document reads it from the project database: a QDate or QDateTime, ISO text
// ("yyyy-mm-dd", a time may follow) or the form the dialogs show ("dd.mm.yyyy"). Text that
// is none of these ("2024-02-31", "0000-00-00", "март") is not taken for a missing date: the
// writers report it with BadDateMessage and mark the document erroneous. The date is a day of
// the calendar, never a local date-time: it is the same day in every time zone, also one
// whose midnight a change of clocks skipped.
struct StoredDate {
    QDate day;     // valid when the value is a date
    QString text;  // the stored text, trimmed; empty for NULL and empty text
    QDate date() const { return day; }
    bool isDate() const { return day.isValid(); }
    bool isNull() const { return !day.isValid() && text.isEmpty(); }
    bool isBad() const { return !day.isValid() && !text.isEmpty(); }
    // The day as the documents file it ("yyyy-mm-dd"); empty unless it is a date.
    QString filed() const { return base::storedDate(day); }
};
StoredDate ReadStoredDate(const QVariant& value);

// "Неправильная дата в поле \"<field>\": \"<stored text>\"."
QString BadDateMessage(const QString& field, const QString& text);

// A date value (ReadStoredDate) as text in the picture's form; empty text for NULL or a
// value that is not a date.
QString FieldDateToStr(const QVariant& value, const QString& picture);
