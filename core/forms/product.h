#pragma once

#include <QPixmap>
#include <QString>

#include "core/product.h"

// The published version of the system: the first line of "published_version.txt" in the
// application folder, which an update service or the administrator drops there; empty text
// when there is none. Nothing is fetched from the network.
QString PublishedVersion(const QString& appFolder);

// Versions are texts of one fixed form ("1.30"), compared character by character.
bool IsNewerVersion(const QString& published);

// The product logo, drawn rather than shipped as a file.
QPixmap ProductLogo(int size);
