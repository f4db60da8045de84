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

// A claim on a file that says "a running operation of this process works on it": an open
// file description holding a lock on the file's first byte. The lock is the kernel's, so a
// process killed at any moment leaves no claim behind; it goes with the file through renames.
// Databases never lock that byte, so the claim does not hinder SQLite on the same file.
class Claim {
  public:
    Claim() = default;
    ~Claim();
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    // Takes over the claim held by the descriptor fd (which it then owns).
    void adopt(int fd);
    void release() noexcept;

  private:
    int fd_ = -1;
};

// True when a running operation (of any process) holds a claim on the file.
bool claimed(const QString& path);

// Copies `from` into a new file whose name is `prefix` followed by a unique ending (eight
// lower-case letters and digits), created exclusively, open only to its owner while it is
// filled, and flushes it to disk. Returns the new file's name. With `claim`, the new file is
// claimed from the moment it exists. On failure no new file is left behind.
QString copyToNewFile(const QString& from, const QString& prefix, Claim* claim = nullptr);

// Gives a file the permission bits `mode`.
void setMode(const QString& path, mode_t mode);

// True when the name stands for a regular file itself (not a link, folder or device).
bool isPlainFile(const QString& path);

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
