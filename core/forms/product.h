#pragma once

#include <QPixmap>
#include <QString>

#include "core/product.h"

// The published version of the system: the first line of "published_version.txt" in the
// application folder, which an update service or the administrator drops there; empty text
// when there is none. Nothing is fetched from the network. Only the file's start is read: a
// first line that is no version (an error page, binary bytes, a line far longer than a version)
// counts as none. A file with a byte order mark is read in the encoding it names (UTF-16).
QString PublishedVersion(const QString& appFolder);

// Whether the text begins with a version: a number, then further numbers after dots ("1.30",
// "2.0-beta"). An error page or an empty text does not.
bool IsVersionText(const QString& text);

// Compares two version texts by the numbers they begin with, split at dots and compared as
// numbers (1.9 < 1.30 < 1.100; a missing part counts as 0, so 1.30 equals 1.30.0). A tag
// after the numbers marks a pre-release, which comes before its release (1.30-rc1 < 1.30 <
// 2.0-beta < 2.0); tags compare with their digits as numbers (rc2 < rc10). A text that is no
// version comes before every version. Negative, zero or positive as a is older, equal or newer.
int CompareVersions(const QString& a, const QString& b);

// Whether the published version is newer than this system's (kProductVersion); a text that
// does not begin with a version (empty, an error page) is not.
bool IsNewerVersion(const QString& published);

// The product logo, drawn rather than shipped as a file.
QPixmap ProductLogo(int size);
