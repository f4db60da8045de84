#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>

class TdmFDac;

// The check and upgrade of a project database against the template.
//
// The upgrade never alters the project database in place and never lets it lose a row:
//   - the template is copied into a new file beside the project, which is filled with the old
//     rows while the old database stays the project, under its own name and locked against
//     writers;
//   - the old file gets its backup name as a second name (never replacing a file of that name;
//     a name taken already gives way to the next second's), after its WAL, if any, was
//     checkpointed into it; a read-only file in WAL mode, which cannot take its WAL in, is read
//     together with it, and its backup is a copy of what is read (an ordinary database); its WAL
//     stays the project's until the new database takes the name: it is set aside just before,
//     under a name of the upgrade's own form beside a second name of the old file, and removed
//     once the new database has the name (given back by the next start after a kill between the
//     two steps). Refused when another program has that database open or has written to it
//     meanwhile (its WAL or its file changed; the WAL index, which a reader that may not write it
//     builds anew for every read, is no sign of a change);
//   - only the complete new database is renamed into the project's place, in one step, and
//     only when nothing next to that name would be read into it: no WAL, no journal SQLite would
//     play back and no writer at work (an empty journal or one with a zeroed header, as other
//     programs' TRUNCATE and PERSIST modes leave them, is no obstacle);
//   - on a cancel or any failure the new file is removed and the old one is the project as
//     before; after a crash or a kill, at any moment, the project file is either the old
//     database or the complete new one;
//   - only after success is the old file packed into "<backup>.zip", which is reopened and
//     checked before the unpacked backup is removed; when packing fails the backup stays, and
//     the user is told where it is and why it is not packed;
//   - a project of another user is upgraded only where nobody loses by it: where the new file,
//     which is the upgrading user's, could not keep the project shared with its owner and group
//     as before (the project shared for writing through its group stays so), the project is left
//     to its owner, before any work and again once the new file has taken the project's access;
//   - the new file is the owner's alone while it is filled and takes the project's owner, group
//     and permissions only once it is complete (a read-only project stays read-only, and can be
//     upgraded; a project shared through its group stays shared); the backup copy and the archive
//     are never more readable than the project; where the file system refuses such changes
//     (FAT and exFAT media), files have what it gives every file, and the upgrade goes on;
//   - once the project is held, its version is read again: a project not older than the
//     template (upgraded meanwhile elsewhere, perhaps by a newer version) is left as it is;
//   - a project file of no bytes holds no database: the template takes its place;
//   - a table that another program shows through a view is copied as the view shows it;
//   - where the file system has no hard links the backup is a copy, read through a descriptor
//     kept open until the old connection is closed: closing any descriptor of the file would
//     drop the process's locks on it, and other programs' writes would go into the old file;
//   - an upgrade that waited for another's lock checks, once it holds it, that the file it
//     locked is still the project, and otherwise starts again on the current project (which
//     the other upgrade has left up to date: nothing is replaced);
//   - a project file that is a symbolic link is upgraded where the link leads (every level
//     followed); the links stay links, the backup and its archive go beside the real file;
//   - CheckDbVersion and UpdateDatabase first clear what a killed upgrade of the project left
//     beside it, and only what an upgrade made beyond doubt: hidden names of the upgrade's own
//     form (files::workPrefix) holding what that form holds, and the backup name while it is
//     only a second name of the project; a WAL set aside goes back to the project first while the
//     project is still the database it belongs to. A backup that is a file of its own is data and
//     is never removed there; lookalike names stay, with a log line saying why.

namespace upgrade {

// The moments of an upgrade at which tests interrupt or disturb it.
enum class Stage {
    TemplateCopied,  // the new file exists beside the project, still the template
    OldOpened,       // the old database is open, not yet locked (at every start again)
    OldLocked,       // the old database is open, checkpointed, locked and its version read
    BackupNamed,     // the old file has its backup name as well
    TablesCopied,    // every table is copied, "triggers_state" is "on", not yet flushed
    NewClosed,       // the new file is complete and on disk
    BeforeSwap,      // the new database is about to take the project's place
    WalSetAside,     // a read-only old database's WAL is set aside, the new one not yet in place
    Swapped,         // the new database is the project
    Packed,          // the verified archive exists; the backup is about to be removed
};

// Fault injection and test settings for one upgrade; every member is optional.
struct Hooks {
    // The clock of the backup name (default: the current local time).
    std::function<QDateTime()> now;
    // Called at each stage reached.
    std::function<void(Stage)> at;
    // Called before the n-th table of the copy list (from 0) is begun, with the new database.
    std::function<void(int n, const QString& table, TdmFDac& newDm)> beforeTable;
    // Called after each row copied, with the table number and the row number (from 0).
    std::function<void(int n, qint64 row)> afterRow;
    // Called on the thread that does the slow file work leading to the stage (NewClosed: the new
    // file flushed to disk; Packed: the old file packed and read back) while the calling thread
    // keeps the progress window's events running.
    std::function<void(Stage next)> inBackground;
    // How long the connections wait for another connection's lock (default: theirs).
    int busyTimeoutMs = -1;
};

// True when the project database must be created or upgraded: the file does not exist, or the
// template's version is greater than the project's. A version that cannot be read (the file is
// locked, not a database, unreadable) means "do not upgrade": the reason is shown and the result
// is false. The template file is templateFolder + "forestry_template.db".
bool CheckDbVersion(std::uintptr_t host, int kind, const QString& appFolder,
                    const QString& templateFolder, const QString& dbFile);

// Creates the project database from the template when it does not exist or is an empty file;
// otherwise rebuilds it from the template and copies the old rows into it, unless it is not older
// than the template by now (then it is left as it is). True when the project database now holds
// the template's schema (or a newer one) with the user's rows. Every failure is logged (kind,
// appFolder) and shown in a box owned by the host window; a cancel is logged and shown as a cancel.
bool UpdateDatabase(std::uintptr_t host, int kind, const QString& appFolder,
                    const QString& templateFolder, const QString& dbFile,
                    const Hooks* hooks = nullptr);

// The text logged and shown when the user cancels the upgrade.
QString CancelledText();

// The answer to a cancel asked for once the new database has taken the project's place, while
// the old file is packed.
QString CancelRefusedText();

}  // namespace upgrade
