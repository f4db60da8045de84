#pragma once

#include <QByteArray>
#include <QMultiHash>
#include <QString>
#include <memory>

class AttachmentFiles;
class TdmFDac;

namespace db {
class Transaction;
}

// The file a Documents row stores (its File_Obj or File_Sign), read by the row's ID piece by
// piece: a scan of any size is written into an export without being held in memory, and no
// dataset keeps such bytes in its rows.

// One state of the project for one export. An export reads its lists first and each file's
// bytes only when it reaches it, minutes later for a large scan; another program (the host's
// tool) that changes a row in between would give the package an entry of one version and the
// bytes of another. While a snapshot lives, everything read on the module's connection comes
// from the state of the moment it was taken: the database is read in one read transaction, so
// a second program's write waits for it (or is refused as busy) instead of landing half way.
//
// The export reads only: the read is ended (never with a write of its own) when the snapshot
// goes. A project another program is writing at that moment, longer than the connection
// waits, refuses the export before anything is written, with kProjectBusy and the reason.
//
// Usage (around the whole of one export):
//   const ExportSnapshot snapshot(dm);
//   ... build the document, write its files ...
class ExportSnapshot {
  public:
    // A module without an open connection takes no snapshot (nothing is read then).
    explicit ExportSnapshot(TdmFDac& dm);
    ~ExportSnapshot();
    ExportSnapshot(const ExportSnapshot&) = delete;
    ExportSnapshot& operator=(const ExportSnapshot&) = delete;

  private:
    std::unique_ptr<db::Transaction> read_;
};

// The beginning of the message of an export the project could not be read for.
inline constexpr char16_t kProjectBusy[] =
    u"Xml-файл не создан: проект не удалось прочитать, ни один файл выгрузки не записан.";

// What one version of a Documents row says of its file: the name, the extension and whether
// the file and a signature are stored. Read with the bytes in one snapshot, the entry names
// what the file holds.
struct StoredFileRow {
    bool exists = false;  // the row is there
    QString fileName, fileExt;
    bool hasFile = false, hasSignature = false;
};
StoredFileRow ReadStoredFileRow(TdmFDac& dm, qint64 documentId);

// Writes the column's bytes of the Documents row documentId as the file name of files and
// returns the MD5 digest of what was written. A row that holds no such file any more (deleted
// or cleared since it was listed) and a file that cannot be written are base::Error.
QString WriteStoredFile(TdmFDac& dm, AttachmentFiles& files, const QString& name, qint64 documentId,
                        const QString& column);

// The column's bytes of the row, whole: for what is small (a signature). Empty when NULL.
QByteArray ReadStoredFile(TdmFDac& dm, qint64 documentId, const QString& column);

// Whether the Documents rows a and b are one document of a package: the same row, or a copy of
// it (the dictionary exchange brings a document in again as a row of its own) that stores the
// same file under the same name and extension, with the same signature or none in both. The
// files are compared a piece at a time. Rows that differ in any of these are two documents,
// also when their names are equal.
bool SameStoredDocument(TdmFDac& dm, qint64 a, qint64 b);

// The documents one export has filed, so that each goes into the package once (one entry, one
// file, one signature) however many attachment rows name it or copies of it.
class FiledDocuments {
  public:
    explicit FiledDocuments(TdmFDac& dm) : dm_(dm) {}

    // True when the Documents row, or a copy of it, was filed before in this export; otherwise
    // it counts as filed from now on.
    bool filedBefore(qint64 documentId);

  private:
    TdmFDac& dm_;
    QMultiHash<QString, qint64> filed_;  // by name and extension
};
