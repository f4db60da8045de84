// install [file name]: registers the tools listed in install.ini (or the named file, in the
// program's folder) with MapInfo Professional for the current user.

#include <QApplication>
#include <QFile>
#include <filesystem>
#include <iostream>
#include <memory>

#include "install/installer.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/os/registry.h"
#include "platform/ui/services.h"

namespace {

QString programFolder(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        exe = std::filesystem::absolute(argv0, ec);
    }
    QString folder = QFile::decodeName(exe.parent_path().string().c_str());
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

void writeError(const QString& text) {
    std::cerr << base::toSystem(text).constData() << '\n';
}

// A box needs a screen; without one (or offscreen, where nobody sees it) the text goes to the
// error stream.
void showError(int& argc, char** argv, const QString& text) {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool screen = platform.isEmpty() ? (qEnvironmentVariableIsSet("DISPLAY") ||
                                              qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
                                           : platform != "offscreen" && platform != "minimal";
    if (!screen) {
        writeError(ui::kCaptionError + QStringLiteral(": ") + text);
        return;
    }
    // A display that cannot be reached (a stale forwarding, a session without its cookie) would
    // end the program before the box: the window system falls back to no screen, and the text
    // goes to the error stream.
    QByteArray platforms = platform;
    if (platforms.isEmpty()) {
        platforms = qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ? "wayland;xcb" : "xcb";
    }
    qputenv("QT_QPA_PLATFORM", platforms + ";offscreen");
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        writeError(ui::kCaptionError + QStringLiteral(": ") + text);
        return;
    }
    ui::showError(nullptr, text);
}

}  // namespace

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
    }
    std::unique_ptr<os::Registry> registry;
    try {
        // Held for the whole run: a second install at the same time waits, then reads what
        // this one wrote, and the hive is written once per step instead of once per value.
        registry = std::make_unique<os::Registry>(os::Registry::defaultFileName(),
                                                  os::Registry::Mode::HeldForRun);
    } catch (const std::exception& e) {
        writeError(base::messageOf(e));
        return 1;
    }
    installer::Run run;
    run.programFolder = programFolder(argv[0]);
    run.arguments = arguments;
    run.registry = registry.get();
    run.showError = [&](const QString& text) { showError(argc, argv, text); };
    run.writeError = writeError;
    return installer::Install(run);
}
