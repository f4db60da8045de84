#pragma once

#include <QString>

namespace upgrade {

// Packs `file` into the new archive `archive` as its one entry, named after the file's own
// name and compressed with Deflate, then reopens the archive and reads the entry back: its
// name, size and CRC must be those of the file before the archive counts as written. An
// existing file named `archive` is never replaced. A failure is base::Error and leaves no
// archive behind; `file` itself is never changed. The archive is written under the name `part`
// (default: `archive` + ".part"), open only to its owner, and takes its own name only once
// checked, with the owner, group and permissions of `file` (files::takeAccess). Failures name
// the archive by its own name and give the cause in the user's words.
void PackVerified(const QString& file, const QString& archive, const QString& part = {});

// Reopens an archive and checks that it holds exactly one entry named `entryName`, compressed
// with Deflate, whose bytes read back have the given size and CRC-32. base::Error otherwise,
// naming the archive as shownAs (default: its own name).
void VerifyArchive(const QString& archive, const QString& entryName, qint64 size, quint32 crc,
                   const QString& shownAs = QString());

}  // namespace upgrade
