#pragma once

#include <sys/types.h>
#include <QString>

// The file operations of the upgrade. None of them replaces a file by accident: new names are
// created exclusively, and the one replacing operation (putting the finished database under the
// project's name) is a single rename. Everything written is flushed to disk before it is relied
// upon. Failures are base::Error with the system's text for the error.

namespace upgrade::files {

// The system's text for an error number.
QString errorText(int error);

// True when something (a file, a folder, a dangling link) has that name.
bool exists(const QString& path);

// The permission bits of a file; 0644 when it cannot be read.
mode_t modeOf(const QString& path);

// Copies `from` into a new file whose name is `prefix` followed by a unique ending, created
// exclusively with `mode`, and flushes it to disk. Returns the new file's name. On failure no
// new file is left behind.
QString copyToNewFile(const QString& from, const QString& prefix, mode_t mode);

// Gives the file `from` the further name `to`, never replacing anything that has that name: a
// hard link, or where the file system has none, an exclusive copy flushed to disk. Returns true
// for a link (both names then stand for one file).
bool addName(const QString& from, const QString& to);

// Moves `from` to the new name `to`; fails (EEXIST) when `to` exists.
void moveNoReplace(const QString& from, const QString& to);

// Puts `from` under the name `to` in one step (rename), replacing the file of that name, and
// flushes the folder.
void replace(const QString& from, const QString& to);

// True when both names stand for the same file.
bool sameFile(const QString& a, const QString& b);

// Flushes a file's data to disk.
void syncFile(const QString& path);
// Flushes the folder holding `path` (its entries), best effort.
void syncFolderOf(const QString& path) noexcept;

// Removes a file; a missing one is no error.
void removeFile(const QString& path);

}  // namespace upgrade::files
