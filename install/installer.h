#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace os {
class Registry;
}

namespace installer {

// What one run of the installer works with.
struct Run {
    QString programFolder;  // the folder of the program, with its trailing '/'
    QStringList arguments;  // the command line after the program's name
    // The program holds it for the run (os::Registry::Mode::HeldForRun): the run writes it
    // once after the browser emulation and once after the registration (also after an error,
    // so that what was registered before it stays).
    os::Registry* registry = nullptr;
    // Shows an error box without owner window (caption "Ошибка", one OK button).
    std::function<void(const QString& text)> showError;
    // Writes a report to the standard error stream.
    std::function<void(const QString& text)> writeError;
};

// Registers the tools listed in the configuration file ("install.ini" in the program folder,
// or the name given as the first argument, appended to the folder unchanged) with every
// MapInfo Professional version from 750 on whose Tools or Tools64 key exists, after setting the
// browser emulation of MapInfo's two executables. Returns the exit code (below): a script that
// runs the installer learns from it whether everything asked was registered.
int Install(const Run& run);

// Everything asked was registered (also when there was nothing to register).
constexpr int kExitDone = 0;
// The browser emulation could not be set: reported to the error stream, nothing registered.
constexpr int kExitNoEmulation = 1;
// An error stopped the registration (shown in an error box); what was written before it stays.
constexpr int kExitStopped = 2;

// A text read as an integer the way the desktop's conversion reads it: optional leading blanks,
// an optional sign, decimal digits or hexadecimal ones after "$" or "0x", nothing after them,
// within 32 bits.
std::optional<int> ReadInteger(const QString& text);

}  // namespace installer
