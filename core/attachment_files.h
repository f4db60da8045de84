#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

// The files of one XML export, replaced as one: the document and every attachment and
// signature beside it either all take their names in the output folder or none does.
//
// Each file is first written in full (and checked) into a hidden staging folder
// (".forestry-export-XXXXXX", the one name form of its kind) inside the output folder, or,
// for a file whose name is a symbolic link into another folder (another disk, a share),
// inside the folder of the file the link names, so that every move is a rename on one file
// system; only when every file of the export is there does commit() move them to their names,
// renames that need no space. Should a move fail, the ones made are taken back, so the folder
// is as the earlier export left it. An export that is abandoned (an exception, a full disk)
// takes its staging folders away with it.
//
// A staging folder carries a mark of its own, owned by the user who exports: a random token,
// which the user's own state folder ("$XDG_STATE_HOME/forestry/exports", by default under
// "~/.local/state") keeps too, with the staging folder's name, for as long as the staging
// folder is there. Both outlast a stick unplugged and plugged back, where the folder comes back
// with other inode numbers and maybe on another device. A folder of that name form whose token
// the user's state does not keep (one copied from elsewhere, received with a package, or made
// by hand) is never touched. The state keeps the token before the folder is made, so that a
// folder an export was killed in before its mark was written whole (none yet, or one left empty
// or cut short) is known as ours by the state's record of its name alone.
//
// A run killed while staging leaves its staging folder; one killed while moving leaves the
// rest of its complete files there; one killed while cleaning up leaves what it had not yet
// removed. The next export, into that folder or any other, finds such a folder (one no live
// export holds; the user's state keeps the full name each staging folder was made under, so
// that a folder the user never exports into again is looked at too), finishes the moves of a
// complete one and removes it, so that nothing of the kind piles up or goes to the agency with
// the package. It finishes them only where the folder still holds what the killed run left:
// before its first move an export keeps, in its staging folder, what each of its names held
// (kind, size and modification time) and what it puts there, and a name that holds anything
// else now (a newer document another workplace or the user put in since) makes the whole
// leftover be given up: none of its files moves in, the earlier files it had moved aside go
// back to their names where those are free, and the rest goes. The clean-up removes the mark last,
// so that a kill at any of its steps leaves a folder still known as ours. Finishing moves no file
// through a symbolic link: a file whose way runs through one is left, and so is the staging folder
// with it.
//
// Usage (one object per export):
//   ExportFiles out(XmlPath);
//   AttachmentFiles files(out);          // the attachments, in "files/"
//   ... files.write(...) ...
//   out.stage("forestUsageReport.xml", doc.toBytes());
//   out.commit();
class ExportFiles {
  public:
    // What a symbolic link standing under a file's name means to the export.
    enum class AtLink {
        // The file the link names (through every level) is replaced and the link stays: the
        // document the user named in the save dialog, as every save of the system treats it.
        Follow,
        // The link is replaced by the file: a package holds its files, not links to others.
        Replace,
    };

    // Gives the next bytes of a file into buffer (at most size of them) and returns how many;
    // 0 at the end. A failure to read is base::Error.
    using Source = std::function<qint64(char* buffer, qint64 size)>;

    // folder: the export's output folder, ending with '/'; it exists.
    explicit ExportFiles(QString folder);
    ~ExportFiles();
    ExportFiles(const ExportFiles&) = delete;
    ExportFiles& operator=(const ExportFiles&) = delete;

    const QString& folder() const { return folder_; }

    // Writes bytes as the folder's file name (a path below the folder: "files/plan.pdf") into
    // a staging folder and returns where the bytes lie until commit(). A file that cannot be
    // written, and a name under which a folder stands, is base::Error: its message names the
    // file of the folder, why it was not written and that nothing of the folder was changed.
    QString stage(const QString& name, const QByteArray& bytes, AtLink atLink = AtLink::Follow);
    // The same, the bytes read from source piece by piece, so that a file of any size passes
    // through little memory.
    QString stage(const QString& name, const Source& source, AtLink atLink = AtLink::Follow);

    // Moves every staged file to its name, replacing a file of that name (which keeps its
    // permissions and group; a symbolic link is treated as its entry's AtLink says). A folder
    // under a name of the export is not replaced: nothing is moved then. On a failure the
    // moves made are taken back and the message (base::Error) says that nothing was changed;
    // should a move back fail too, it says instead which earlier files were not put back and
    // where they lie.
    // REQUIRES: called once, after the last stage().
    void commit();

  private:
    struct Staging {
        QString parent;  // the folder its files go to, ending with '/'
        QString path;    // the staging folder itself
        QString token;   // its mark's, kept in the user's state; empty: none kept
        int lock = -1;
        bool keep = false;  // it holds earlier files that could not be put back
    };
    struct Entry {
        QString name;      // below the folder: what the user reads
        QString target;    // full path the file takes
        QString relative;  // below its staging's parent
        QString staged;    // full path of the written bytes
        int staging = 0;   // index in stagings_
        AtLink atLink = AtLink::Follow;
    };
    Entry prepare(const QString& name, AtLink atLink);
    void record(Entry entry);
    int stagingFor(const QString& parent, const QString& forName);
    [[noreturn]] void fail(const QString& target, int errorNumber) const;
    bool targetsExisted() const;

    QString folder_;
    QList<Staging> stagings_;  // [0]: the one in the folder, once made
    QList<Entry> entries_;
    bool committed_ = false;
};

// The attachment files of one XML export: every writer of the system (the periodic documents,
// the development project, the federal reports) puts the files of its attachments into the
// "files" folder beside its document through this one class, so that two attachments never
// end as one file and every entry of the document names a file that is in the package.
//
// A stored file name is reduced to its last component (split on '/' and '\'), so nothing is
// written outside the folder, and made safe for every place the package passes through (FAT
// and exFAT media, ZIPs unpacked on Windows, the agency's side, the XML entry that names it):
// blanks at either end go, and so do characters XML 1.0 forbids, control characters, the
// characters Windows refuses in names (< > : " / \ | ? *) and dots and blanks at the end; a
// name longer than 255 bytes loses the end of what comes before its extension. A name that
// Windows takes for a device, with any extension and in any letter case ("CON", "nul.pdf",
// "Com1.tar.gz", "LPT9"), is given a leading "_" ("_nul.pdf"), which no device name has. The
// name is written in its composed Unicode form (NFC), whichever form it was stored in: "й" as
// the one letter U+0439, never as "и" and the combining breve U+0306 that macOS and some ZIP
// tools hand over. The stored name itself is left as it is.
//
// Two attachments whose names reduce alike ("a/plan.pdf" and "b\plan.pdf", the same name
// twice, names equal but for letter case, "Plan.pdf" and "PLAN.PDF", which one folder of a
// case-blind file system cannot hold apart, or names that differ only in their Unicode form,
// which a normalising folder, ZIP tool or receiver takes for one) would then replace each
// other's file. claim()
// gives each attachment a name that no earlier attachment of the export holds: the first keeps
// its name, the second "plan.pdf" becomes "plan (2).pdf", the third "plan (3).pdf" (a long
// name gives up the end of its stem to the number, so that it still fits); an
// attachment with a signature also needs its signature's name ("plan (2).pdf.sig") free. The
// writer writes the claimed name wherever its document names the file, so every entry, every
// file and every digest match.
//
// Usage (one object per export):
//   AttachmentFiles files(out);  // out: the export's ExportFiles
//   const QString name = files.claim(storedName, hasSignature);  // empty: no usable name
//   const QString md5 = files.write(name, bytes);
//   if (hasSignature) files.write(AttachmentFiles::signatureName(name), signBytes);
//
// Names are distinct within one export; files that an earlier export left in the folder are
// replaced when their names come again, and others stay.
class AttachmentFiles {
  public:
    // The attachments go to out's folder + subfolder (ending with '/').
    explicit AttachmentFiles(ExportFiles& out, QString subfolder = QStringLiteral("files/"));

    // The name the attachment stored as storedName takes in the folder (see the class
    // comment). Empty when nothing of the stored name is usable (empty, "." or "..", or only
    // characters that are dropped): nothing is claimed then and no file may be written for it;
    // the writer reports the attachment.
    QString claim(const QString& storedName, bool withSignature);

    // Writes bytes as the file name of the folder (staged with the export, see ExportFiles)
    // and returns the MD5 digest of what was written, as 32 lower-case hexadecimal digits. A
    // file that cannot be written is base::Error.
    // REQUIRES: name is a claimed name or the signature name of one.
    QString write(const QString& name, const QByteArray& bytes);
    // The same, the bytes read from source piece by piece (see ExportFiles::Source).
    QString write(const QString& name, const ExportFiles::Source& source);

    // Where the file's bytes are now: the staged file once written, until the export is
    // committed.
    QString path(const QString& name) const;

    // The name of an attachment's signature file.
    static QString signatureName(const QString& name);

    // storedName's last component made safe as described in the class comment; empty when
    // nothing usable is left.
    static QString safeName(const QString& storedName);

  private:
    static QString sameNameKey(const QString& name);
    bool isFree(const QString& name) const;

    ExportFiles& out_;
    QString subfolder_;
    QSet<QString> taken_;            // sameNameKey() of each claimed name
    QHash<QString, QString> where_;  // written name -> staged path
};
