#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// The attachment files of one XML export: every writer of the system (the periodic documents,
// the development project, the federal reports) puts the files of its attachments into the
// "files" folder beside its document through this one class, so that two attachments never
// end as one file.
//
// A stored file name is reduced to its last component (split on '/' and '\'), so nothing is
// written outside the folder; two attachments whose names reduce alike ("a/plan.pdf" and
// "b\plan.pdf", or the same name twice) would then replace each other's file. claim() gives
// each attachment a name that no earlier attachment of the export holds: the first keeps its
// name, the second "plan.pdf" becomes "plan (2).pdf", the third "plan (3).pdf"; an attachment
// with a signature also needs its signature's name ("plan (2).pdf.sig") free. Names compare
// exactly, as the file system does. The writer writes the claimed name wherever its document
// names the file, so every entry, every file and every digest match.
//
// Usage (one object per export):
//   AttachmentFiles files(imgPath);
//   const QString name = files.claim(storedName, hasSignature);  // empty: no usable name
//   const QString md5 = files.write(name, bytes);
//   if (hasSignature) files.write(AttachmentFiles::signatureName(name), signBytes);
//
// Names are distinct within one export; files that an earlier export left in the folder are
// replaced when their names come again, and others stay.
class AttachmentFiles {
  public:
    // folder: the export's attachment folder, ending with '/'.
    explicit AttachmentFiles(const QString& folder);

    // The name the attachment stored as storedName takes in the folder (see the class
    // comment). Empty when the stored name has no usable last component (empty, "." or ".."):
    // nothing is claimed then and no file may be written for it.
    QString claim(const QString& storedName, bool withSignature);

    // Writes bytes as the file name of the folder, replacing a file of that name (written
    // beside it and renamed into place), and returns the MD5 digest of what was written, as
    // 32 lower-case hexadecimal digits. A file that cannot be written is base::Error.
    // REQUIRES: name is a claimed name or the signature name of one.
    QString write(const QString& name, const QByteArray& bytes) const;

    // The full path of a file of the folder.
    QString path(const QString& name) const;

    // The name of an attachment's signature file.
    static QString signatureName(const QString& name);

  private:
    bool isFree(const QString& name) const;

    QString folder_;
    QSet<QString> taken_;
};
