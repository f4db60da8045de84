#pragma once

#include <QByteArray>
#include <QString>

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

    // Writes the record back into an existing settings file; nodes that do not exist are not
    // created. The file is replaced atomically. Failures are base::Error.
    void SaveSettings(const QString& fileName) const;
};

// Creates the settings file from the built-in template, or repairs it by adding the missing
// elements (a file with another root element, or one that is not XML, is kept beside as
// "<name>.bak" and replaced by the template). The file is always written, in UTF-8.
void EnsureConfig(const QString& fileName);

// Reads the file into the record. A missing or malformed file gives the defaults (the
// dictionary next to the application, rhumb format 0, scale 100) and leaves the rectangles
// unchanged. A window element without one of its four attributes, or with one that is not a
// number, is base::Error; the fields read before it keep their new values.
void LoadSettings(const QString& appFolder, TSettings& s, const QString& fileName);

// The factor of a window scale in percent; a scale of zero or less would leave a window nobody
// can use, and counts as 100 %.
inline double WinScaleFactor(int percent) { return percent > 0 ? percent / 100.0 : 1.0; }

// The rectangle field of a window element name ("fmUsageReport" -> UsageReport).
TRect* RectOf(TSettings& s, const QString& elementName);

// The window elements in the order they are read and written.
const QStringList& WindowElements();
