#pragma once

#include <QByteArray>
#include <QString>

namespace base {

// Relative paths written with Windows separators ("Схемы\forestry\x.xsd") in our own tables
// become '/' paths.
QString slashes(const QString& path);

// Joins a folder and a relative path with exactly one '/' between them; the relative part's
// '\' separators become '/'. An empty folder gives the relative part alone.
QString joinPath(const QString& folder, const QString& relative);

// Folders arrive from the host as prefixes: file names are appended directly, so a folder
// without its trailing separator yields "dirforestry.db", as the host's own tool expects.
QString appendName(const QString& folderPrefix, const QString& name);

// The last component of a stored file name, split on both '/' and '\'. Empty text when the
// component is empty, "." or "..": such names are refused by every caller that writes files.
QString lastComponent(const QString& storedName);

// Removes a folder of files of our own (a private work or view folder, given by its native
// name) with the files directly in it, following no link. What cannot be removed stays.
void removeFolderOfFiles(const QByteArray& nativePath);

}  // namespace base
