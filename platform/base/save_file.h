#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>

#include "platform/base/error.h"

namespace base {

// Every file the system writes (settings, XML documents and their attachments, exports, report
// templates, the registry hive) is saved through saveFile. A path that is a symbolic link, or
// runs through linked folders, is resolved through the file system to the file it finally names;
// that file is replaced and every link stays a link.
//
// The bytes go into a new file in the target's folder, are written out in full, flushed to the
// device and checked for their size, and only then is the new file put in the old one's place.
// The new file has no name while it is written (where the file system allows, else a short
// hidden name of the one form ".forestry-save-XXXXXX", whatever the target is called), so an
// interrupted save leaves nothing a user could take for a document; a later save in that folder
// removes what interrupted saves left under that form. The replaced file keeps its owner, group,
// permissions and access list. Where the new file cannot be made in the folder (a folder the
// user may not write) or could not keep those, and for a file with several names (hard links), a
// writable file is written in place: its old bytes are held in memory and written back when the
// new ones do not go out in full.
// Written in place, the old and the new bytes first go to a recovery copy: beside the file
// (".forestry-recovery-<name>", shared as the file is) where its folder takes new files and the
// file has one name, so that every user of a shared folder finds it; else in the user's own state
// folder ($XDG_STATE_HOME/forestry/saves, else ~/.local/state/forestry/saves). A save killed
// while it wrote (or a machine that stopped) is completed by the next save of that file, or by
// recoverSave before a read, so that no reader finds new bytes followed by old ones.
// A file the user may not write is left alone. On any failure the old file stays as it was,
// byte for byte; the result says which file and why.

// The kind of failure, from the system's error number.
enum class SaveFailure {
    None,
    NoSpace,       // ENOSPC, EDQUOT: the device (or the user's quota) is full
    AccessDenied,  // EACCES, EPERM
    ReadOnly,      // EROFS
    NoFolder,      // ENOENT, ENOTDIR: the folder of the file does not exist
    IsFolder,      // EISDIR: a folder stands under the file's name
    ReadOnlyFile,  // the file itself may not be written by this user (its permissions say so)
    Other,
};

SaveFailure saveFailureOf(int errorNumber);

// The outcome of one save. A default-constructed result is a success without a file name.
class SaveResult {
  public:
    SaveResult() = default;
    static SaveResult success(QString fileName);
    // errorNumber: the errno of the failing call (EIO when the system reported none).
    // keptOld: an earlier file of that name exists and was left unchanged.
    static SaveResult failure(QString fileName, int errorNumber, bool keptOld);
    // The file exists and this user may not write it; it was left unchanged.
    static SaveResult readOnlyFile(QString fileName);
    // The file is written in place and its recovery copy could not be made in the folder; it
    // was left unchanged.
    static SaveResult noRecoveryCopy(QString fileName, QString folder, int errorNumber);

    bool ok() const { return errorNumber_ == 0; }
    explicit operator bool() const { return ok(); }
    const QString& fileName() const { return fileName_; }
    int errorNumber() const { return errorNumber_; }
    SaveFailure failure() const {
        return readOnlyFile_ ? SaveFailure::ReadOnlyFile : saveFailureOf(errorNumber_);
    }
    bool keptOld() const { return keptOld_; }

    // What the user reads: the file's name and why it was not written ("Недостаточно места на
    // диске..." for a full device). Empty for a success.
    QString message() const;

    // Throws SaveError when the save failed.
    void check() const;

  private:
    QString fileName_;
    int errorNumber_ = 0;
    bool keptOld_ = false;
    bool readOnlyFile_ = false;
    QString recoveryFolder_;
};

// A failed save as an exception: the message is SaveResult::message().
class SaveError : public Error {
  public:
    explicit SaveError(const SaveResult& result);
    const SaveResult& result() const { return result_; }

  private:
    SaveResult result_;
};

// Replaces (or creates) the file with the bytes, as described above. An existing file keeps its
// owner, group and permissions; a new one gets the usual ones (0666 less the process's umask).
// A link that names no file yet creates the file it names. Two processes may save into one
// folder at the same time; each leaves the other's file in progress alone.
[[nodiscard]] SaveResult saveFile(const QString& path, const QByteArray& bytes);

// Completes a save of the file that was stopped while it wrote in place (see above), if its
// recovery copy lies beside it or in this user's state folder; nothing to do otherwise. Readers of
// a file the system saves and reads back (the registry, the settings) call it before they read. A
// failure says why the file could not be completed; its copy then stays for a later try.
[[nodiscard]] SaveResult recoverSave(const QString& path);

// The file a save of the path writes (the rules above): every symbolic link resolved by the file
// system, a relative link's text taken from the folder the link really lies in. Folders not yet
// made are kept as named below the deepest one that exists. The path itself when it cannot be
// resolved (a loop of links). Readers and locks of a file the system saves go there.
QString finalFileName(const QString& path);

// The same; a failure is SaveError.
void saveFileOrThrow(const QString& path, const QByteArray& bytes);

// The system calls a save goes through. Each returns what the system call returns and sets
// errno on failure. The default passes them to the system; tests put in a layer that fails on
// purpose (a full device, a short write, a failing rename) without needing such a device.
// open is also called on the target's folder with O_TMPFILE for a new file without a name; a
// layer that fails that call with EOPNOTSUPP stands for a file system without such files.
class FileLayer {
  public:
    virtual ~FileLayer();
    virtual int open(const char* path, int flags, mode_t mode);
    virtual ssize_t write(int fd, const char* data, size_t size);
    virtual int sync(int fd);
    // The size of the open file in bytes, or -1.
    virtual qint64 size(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    virtual int remove(const char* path);
};

// The layer in use: the system's unless a ScopedFileLayer is alive.
FileLayer& fileLayer();

// Puts a layer in place for its own lifetime (tests). Guards nest; the layer is not owned.
// REQUIRES: created and destroyed on the thread that saves, while no save runs.
class ScopedFileLayer {
  public:
    explicit ScopedFileLayer(FileLayer& layer);
    ~ScopedFileLayer();
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;

  private:
    FileLayer* previous_;
};

}  // namespace base
