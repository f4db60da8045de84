#pragma once

#include <QByteArray>
#include <QString>

class AttachmentFiles;
class TdmFDac;

// The file a Documents row stores (its File_Obj or File_Sign), read by the row's ID piece by
// piece: a scan of any size is written into an export without being held in memory, and no
// dataset keeps such bytes in its rows.

// Writes the column's bytes of the Documents row documentId as the file name of files and
// returns the MD5 digest of what was written. A row that holds no such file any more (deleted
// or cleared since it was listed) and a file that cannot be written are base::Error.
QString WriteStoredFile(TdmFDac& dm, AttachmentFiles& files, const QString& name,
                        qint64 documentId, const QString& column);

// The column's bytes of the row, whole: for what is small (a signature). Empty when NULL.
QByteArray ReadStoredFile(TdmFDac& dm, qint64 documentId, const QString& column);
