#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Temporary copies of stored attachments, opened for viewing with their program. They live in
// one private folder per user under the system's temporary folder, which nobody else can read
// or plant files in, each view in a folder of its own inside it, and are left there after
// viewing (the program may still hold them); view folders older than a day are removed by a
// later view.

// The private folder, ending with '/': "<temp>/forestry-<uid>/", created with mode 0700; one
// of ours with wider rights is narrowed to 0700. When that name is taken by anything else (a
// link, a plain file, another user's folder: in a shared temporary folder anybody may leave
// one), nothing is written through it: a fresh private folder "<temp>/forestry-<uid>-XXXXXX/"
// is made instead and used for the rest of the process. Failures are base::Error.
QString PrivateTempDir();

// The name a viewed copy of a stored image gets, from its stored name and its stored type
// (File_Ext). Only documents a viewer shows are handed to the desktop's opener, as the opener
// runs by the name's extension whatever the bytes are: the name's extension must be one of
// those and agree with the stored type; a name without an extension takes the type's. A name
// that is empty, a folder or a path gives a name made of the type; a name longer than the file
// system takes is shortened with its extension kept. Anything else (a program, a desktop
// entry, a script, a name whose type says otherwise) is base::Error with the reason in the
// user's words.
QString ViewCopyName(const QString& storedName, const QString& storedType);

// Writes bytes into a new view folder of the private folder under name (a last component, as
// ViewCopyName gives it). The file is created exclusively with mode 0600, never through a link.
// Returns the file's full name. Failures are base::Error.
QString WritePrivateTempFile(const QString& name, const QByteArray& bytes);
// The same with the bytes given a piece at a time: read puts the next ones (at most max) into
// the buffer and returns how many, 0 at the end, so that a scan of any size passes through one
// piece of memory. A failure of read removes the unfinished copy and goes on to the caller.
QString WritePrivateTempFile(const QString& name,
                             const std::function<qint64(char* buffer, qint64 max)>& read);
