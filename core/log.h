#pragma once

#include <QString>

// The log files in a folder the caller names. The kind selects the file:
//   16 "log_forestry.txt", 1/4/8 "log_vesmar.txt", 2 "log_kolind.txt"; any other kind, or an
// empty folder, writes nothing. Entries are "[stamp] message" lines in the system code page,
// ended by CR LF. No failure of logging ever reaches the caller. Logging shows nothing: a
// failure a person must see is shown by the window that reports it (ReportError).

inline constexpr int kLogForestry = 16;

// The file name for a kind, or empty text when the kind writes nothing.
QString LogFileName(int kind);

// The full name of the log file: the folder and the file name joined by a separator of the
// log's own (always added, so a folder that ends with one gives a doubled separator).
QString LogFilePath(const QString& folder, int kind);

// Starts the log: creates or truncates the file and writes one entry stamped
// "yy.mm.dd hh:nn:ss".
void CreateLog(const QString& folder, int kind, const QString& message);

// Appends one entry stamped "yy.mm.dd hh:nn:ss zzz" to an existing log file; never creates it.
void WriteLog(const QString& folder, int kind, const QString& message);
