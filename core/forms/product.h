#pragma once

#include <QPixmap>
#include <QString>

#include "core/product.h"

// The published version of the system: the first line of "published_version.txt" in the
// application folder, which an update service or the administrator drops there; empty text
// when there is none. Nothing is fetched from the network.
QString PublishedVersion(const QString& appFolder);

// Compares two version texts part by part, the parts split at dots and compared as numbers
// (1.9 < 1.30 < 1.100; a missing part counts as 0, so 1.30 equals 1.30.0). A part that is not
// a number is compared as text. Negative, zero or positive as a is older, equal or newer.
int CompareVersions(const QString& a, const QString& b);

// Whether the published version is newer than this system's (kProductVersion); an empty
// text is not.
bool IsNewerVersion(const QString& published);

// The product logo, drawn rather than shipped as a file.
QPixmap ProductLogo(int size);
