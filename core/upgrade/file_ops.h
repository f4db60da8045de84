#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/base/error.h"

// The file operations of the upgrade. None of them replaces a file by accident: new names are
// created exclusively, and the one replacing operation (putting the finished database under the
// project's name) is a single rename. Everything written is flushed to disk before it is relied
// upon. Failures are FileError, in the user's words.

namespace upgrade::files {

// A failed file operation. Its message names what failed as the user knows it, with the cause in
// Russian: the file that could not be read, or the folder that could not be written (the files
// the upgrade makes there have names of its own, which mean nothing to the user).
class FileError : public base::Error {
  public:
    enum class Side {
        Unknown,  // neither is known: the message is the cause alone
        Reading,  // path is the file that could not be read
        Writing,  // path is the folder that could not be written
    };
    explicit FileError(int error, Side side = Side::Unknown, const QString& path = QString());
    int error() const { return error_; }
    Side side() const { return side_; }
    const QString& path() const { return path_; }

  private:
    int error_;
    Side side_;
    QString path_;
};

// True when something (a file, a folder, a dangling link) has that name.
bool exists(const QString& path);

// The permission bits of a file; 0644 when it cannot be read.
mode_t modeOf(const QString& path);

// Who may read and write a file: its owner, group and permission bits, and its access list
// (the users and groups it is shared with one by one; empty when it has none).
struct Access {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    QByteArray accessList;
};
// The access of the file the name stands for (every link followed); base::Error when it cannot
// be read. It opens and closes a descriptor of the file: not for a file that an SQLite
// connection of the process holds (see OpenFile).
Access accessOf(const QString& path);
// The access of an open file.
Access accessOf(int fd);

// True when the error says that the file system keeps no owners or permission bits, or that it
// refuses to change them (FAT and exFAT media, some network shares): EPERM, ENOSYS, EOPNOTSUPP.
bool changeRefused(int error);

// Gives a file the owner and group of `like` as far as the process may (where it may not give it
// the owner, the group alone; as the files the saves replace), then like's permission bits and
// access list. A file whose group could not be given gets no permission bits for its group and
// no access list, so that it is never readable by more people than a file of `like`'s access. A
// change the file system refuses (changeRefused) is no error: such files have what the file system
// gives every file.
void takeAccess(int fd, const Access& like);
void takeAccess(const QString& path, const Access& like);

// What takeAccess would give the open file, changing nothing: like's owner only where the process
// has the power to give owners away (or has it already), like's group where the process is one of
// the group or the file has it already, and the permission bits as takeAccess sets them.
Access accessTakeable(int fd, const Access& like);

// True when a file with the access `now` lets every user who could reach a file with the access
// `was` reach it as before: the file is still its owner's, or, where another user owns it now, it
// was shared through its group and stays so (same group, permission bits and access list, the
// group allowed all the owner was allowed, and the owner is one of the group). An owner this
// system knows nothing of (a file from another machine) is taken for one of the file's group.
bool keepsEveryonesAccess(const Access& was, const Access& now);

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

// A descriptor of a file open for reading, closed when the object goes.
//
// Closing any descriptor of a file drops every POSIX lock the process holds on it, SQLite's
// locks included. A file that one of the process's SQLite connections holds is therefore read
// through an OpenFile opened beside the connection and kept until the connection is closed.
class OpenFile {
  public:
    OpenFile() = default;
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Opens the file `path` for reading (a failure is base::Error); an open one is closed first.
    void open(const QString& path);
    // REQUIRES: no SQLite connection of the process holds the file any more.
    void close() noexcept;
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The names an upgrade gives the files it makes beside the project file `dbFile`: a hidden name
// of a form of their own, "." + the project's file name + "~upgrade~" + twelve lower-case letters
// and digits, and after it "-journal" (the new database's journal) or ".zip" (the archive being
// written, and a further ending of libzip's while it writes it). Nobody names a file so, and a
// start clears such a name only when its content is of the kind that the name form says.
QString workPrefix(const QString& dbFile);
// workPrefix(dbFile) with a unique ending, for a name not yet taken.
QString workName(const QString& dbFile);

// The file that `path` finally names: every symbolic link on the way is followed, those of the
// folders too, relative targets read from the link's own folder. A chain that ends at a name not
// there yet yields that name (in its resolved folder). A path that is no link is returned as
// it is. base::Error for a loop.
QString finalTarget(const QString& path);

// Copies `from` into a new file whose name is `prefix` followed by a unique ending (twelve
// lower-case letters and digits), created exclusively, open only to its owner while it is
// filled, and flushes it to disk. Returns the new file's name. With `claim`, the new file is
// claimed from the moment it exists. On failure no new file is left behind.
QString copyToNewFile(const QString& from, const QString& prefix, Claim* claim = nullptr);

// Creates the new, empty file `path`, open only to its owner (EEXIST when the name is taken).
void createPrivate(const QString& path);

// Gives a file the permission bits `mode`; a change the file system refuses (changeRefused) is
// no error.
void setMode(const QString& path, mode_t mode);

// The size of an open file in bytes; base::Error when it cannot be read.
qint64 sizeOf(int fd);

// True when another process holds a POSIX lock (of either kind) on `length` bytes of the file
// from `start` (length 0: to its end). The process's own locks are not seen.
bool lockedByOthers(int fd, off_t start, off_t length);
bool lockedByOthers(const QString& path, off_t start, off_t length);

// True when the name stands for a regular file itself (not a link, folder or device).
bool isPlainFile(const QString& path);

// Gives the file `from`, open on `held`, the further name `to`, never replacing anything that
// has that name: a hard link, or where the file system has none, a copy read through `held`
// (no further descriptor of `from` is opened and closed), written under a name of workPrefix's
// form, flushed, given the access of `from` (takeAccess) and then moved to `to`. Returns true
// for a link (both names then stand for one file).
bool addName(const OpenFile& held, const QString& from, const QString& to,
             const QString& workPrefix);

// Gives the file `from` the further name `to` by a hard link, never replacing anything that has
// that name; false where the file system has no hard links (or refuses them for this file).
bool addLink(const QString& from, const QString& to);

// Moves `from` to the new name `to`; fails (EEXIST) when `to` exists.
void moveNoReplace(const QString& from, const QString& to);

// Puts `from` under the name `to` in one step (rename), replacing the file of that name, and
// flushes the folder.
void replace(const QString& from, const QString& to);

// True when both names stand for the same file.
bool sameFile(const QString& a, const QString& b);
// True when the open file is the one the name stands for (same device and inode).
bool sameFile(const OpenFile& file, const QString& name);

// Flushes a file's data to disk.
void syncFile(const QString& path);
// Flushes the folder holding `path` (its entries), best effort.
void syncFolderOf(const QString& path) noexcept;

// The other plain files beside `file` whose names are backup names of the project `dbFile`
// (its name, then ".yymmdd_hhnnss") and that hold the very bytes of `file`: copies of the same
// old data that killed upgrades left. Those that cannot be read are not among them.
QStringList identicalBackups(const QString& file, const QString& dbFile);

// Removes a file; a missing one is no error.
void removeFile(const QString& path);

}  // namespace upgrade::files
