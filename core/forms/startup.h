#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Starts work: logs the settings file check, creates or repairs "forestry.cfg", logs the
// published version and shows the new-version notice when that version is newer.
void StartupCheck(int kind, const QString& appFolder, const QString& settingsFile);

// Asks for the path of a new layer catalogue. Empty text when cancelled or when a file or
// folder of that name exists (the user is told so).
QString AskLayersCatalogue(std::uintptr_t host);

// The export's result: the chosen path in the system code page followed by one extra NUL, in a
// buffer of the library that stays valid until the next call; an empty string otherwise.
const char* LayersDialogResult(std::uintptr_t host);
