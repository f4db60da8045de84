#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>

class QWidget;

// Shared routines of the documents: folders, identifiers, Base64, pattern checks, rhumbs,
// SQL quoting, XSD validation and date text.

// The system's temporary folder, ending with '/'; empty text when there is none.
QString GetTempDir();

// Creates one folder level (its parent must exist). True when the folder exists afterwards.
// Never throws: a failure shows its message in a box without owner window.
bool MakeDir(const QString& path);

// A new random identifier: 36 lower-case characters in the groups 8-4-4-4-12.
QString NewGuidStr();

// The bytes of a file in Base64. A file that cannot be read is base::Error.
QString FileToBase64(const QString& fileName);
QByteArray Base64Encode(const QByteArray& data);

// Clears check when the whole value does not match the pattern (PCRE2, case-sensitive) and,
// when messageFormat is not empty, shows it with the value in place of "%s" in an error box.
// REQUIRES: a valid pattern; an invalid one is base::Error.
void CheckByPattern(QWidget* owner, bool& check, const QString& value, const QString& pattern,
                    const QString& messageFormat);

// Rhumb text of an azimuth in degrees: format 0 "СВ-46", 1 "СВ 45° 30'", 2 "СВ 45° 30' 9\"".
// Empty text for an azimuth below 0, above 360 or not a number.
QString AzimuthToRumb(double azimuth, int format);
QString FormatRumbAngle(const QString& prefix, double angle, int format);

// S in double quotes with every double quote doubled.
QString QuoteStr(const QString& s);

// Validates an XML file against an XSD file (its imports resolved beside it, nothing fetched).
// True when valid; otherwise shows "Ошибка XML-файла:" with the first reasons and gives false.
// A schema or instance that cannot be loaded is base::Error, never "valid".
bool ValidateXml(QWidget* owner, const QString& xmlFile, const QString& xsdFile,
                 const QString& nameSpace);

// The text shown for validation reasons: at most five, each wrapped after every 80th
// character, the whole cut to 4000 characters.
QString ValidationReasonsText(const QStringList& reasons);

// A date/time value (stored ISO text, QDate or QDateTime) as text in the picture's form;
// empty text for NULL or a value that is not a date.
QString FieldDateToStr(const QVariant& value, const QString& picture);
