#pragma once

#include <QByteArray>
#include <QString>

// Temporary copies of stored attachments, opened for viewing with their program. They live in
// one private folder per user under the system's temporary folder, which nobody else can read
// or plant files in, and are left there after viewing (the program may still hold them).

// The private folder, ending with '/': "<temp>/forestry-<uid>/", created with mode 0700. A
// folder of that name that is not a plain folder owned by the user (a link, another user's) is
// refused; one of ours with wider rights is narrowed to 0700. Failures are base::Error.
QString PrivateTempDir();

// Writes bytes into the private folder under the last component of a stored file name (split
// on '/' and '\'; empty, "." and ".." are refused with base::Error). The file is created
// exclusively with mode 0600, never through a link; an older copy of that name is removed
// first. Returns the file's full name.
QString WritePrivateTempFile(const QString& storedName, const QByteArray& bytes);
