#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The user's settings, kept in "forestry.cfg" (an XML file in the application folder).
// Each connection module, the settings dialog and the about box hold a copy of their own;
// there is no cache between calls: every load reads the file anew.

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

struct TSettings {
    // Full path of the dictionary database. Kept as Unicode text (the file stores it as UTF-8),
    // so a path the system code page cannot spell survives a load and a save unchanged.
    QString DicFile;
    int RumbFormat = 0;  // 0 "СВ-90", 1 "СВ 90° 60'", 2 "СВ 90° 60' 30\""
    int WinScale = 100;  // percent
    TRect Declaration;
    TRect DevelopmentProject;
    TRect UsageReport;
    TRect TaxDescCutting;
    TRect FireSecurity;
    TRect Reproduction;
    TRect Protection;
    // Why the settings file could not be read, naming it, when it is there and this user may not
    // read it (empty when it was read, or was missing or damaged and gave the defaults). The
    // record then holds the defaults and no dictionary: the one beside the application is not
    // the one the user chose, and nothing is copied into it in its place.
    QString ReadFailure;

    // Writes the record back into an existing settings file; nodes that do not exist are not
    // created. The file is replaced atomically. Failures are base::Error.
    void SaveSettings(const QString& fileName) const;
};

// A settings file larger than this (a thousand times a real one) is not read: it counts as
// damaged, so that no file can cost the host memory many times its size at every dialog.
inline constexpr qint64 kMaxSettingsFileSize = 1 << 20;

// Creates the settings file from the built-in template, or repairs it by adding the missing
// elements (a file with another root element, one that is not XML, or one larger than
// kMaxSettingsFileSize, is kept beside as "<name>.bak" and replaced by the template). The file
// is always written, in UTF-8, under the lock file a save holds (see SaveSettingsChanges).
void EnsureConfig(const QString& fileName);

// The rectangle of a window element in a new settings file, and of one that cannot be read.
inline constexpr TRect kDefaultWindowRect{0, 0, 1000, 800};

// Reads the file into the record. A missing, malformed or oversized file gives the defaults (the
// dictionary next to the application, rhumb format 0, scale 100) and leaves the rectangles
// unchanged. A file that is there but cannot be read gives rhumb format 0 and scale 100, no
// dictionary and the reason in ReadFailure, with a line in the log; the rectangles unchanged. A
// rhumb format the system does not know reads as 0. A window element without one of its four
// attributes, or with one that is not a number, costs that window only: its rectangle is the
// default one, one line of the log in appFolder names it, and everything else is read as usual
// (EnsureConfig repairs the element at the next start).
void LoadSettings(const QString& appFolder, TSettings& s, const QString& fileName);

// Stores what a dialog changed: every field in which `now` differs from `loaded` (the record as
// it was read when the dialog opened) is written into the file as it is at this moment, and
// nothing else, so that what another window stored meanwhile is kept. A file that is missing,
// damaged or lacks a node
// to be written is created or repaired first (EnsureConfig). Every such save holds the lock file
// "<name>.lock" beside the file from its read to its write, so that two workplaces saving at
// once each keep the other's change. With nothing changed the file is not touched. Failures (a
// file that cannot be written, a lock another saver holds for long) are base::Error with the
// file's name. Settings loaded from a file that could not be read (loaded.ReadFailure) are not
// stored: what the file holds is unknown, and it stays as it is.
void SaveSettingsChanges(const QString& fileName, const TSettings& loaded, const TSettings& now);

// The factor of a window scale in percent; a scale of zero or less would leave a window nobody
// can use, and counts as 100 %.
inline double WinScaleFactor(int percent) {
    return percent > 0 ? percent / 100.0 : 1.0;
}

// The window scale in percent that the dialogs apply for a stored one (100 for zero or less).
inline int EffectiveWinScale(int percent) {
    return percent > 0 ? percent : 100;
}

// The rectangle field of a window element name ("fmUsageReport" -> UsageReport).
TRect* RectOf(TSettings& s, const QString& elementName);

// The window elements in the order they are read and written.
const QStringList& WindowElements();
