// The service exports with windows of their own.

#include "core/export.h"
#include "core/forms/about.h"
#include "core/forms/settings_dialog.h"
#include "core/forms/startup.h"
#include "core/log.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

FORESTRY_EXPORT void SettingsDialog(std::uintptr_t host, const char* appFolder) {
    // Declared outside the body so onError can name the log folder; it stays empty if the
    // conversion itself failed.
    QString app;
    guarded(
        [&] {
            app = base::fromFileName(appFolder);
            ui::ensureApplication();
            ui::setHostWindow(host);
            {
                TfmSettings form;
                ui::attachToHost(&form, host);
                form.AppPath = app;
                // Joined by concatenation, so the converted folder must end with a path separator.
                form.SettingsFile = app + QStringLiteral("forestry.cfg");
                form.exec();
            }
            ui::reactivateHost(host);
        },
        [&] {
            // The body may have thrown before its own reactivateHost, so the error path hands
            // activation back too.
            reportAtBoundary(host, app, kLogForestry, "SettingsDialog");
            ui::reactivateHost(host);
        });
}

FORESTRY_EXPORT void OpenAboutDialog(std::uintptr_t host, const char* appFolder) {
    QString app;
    guarded(
        [&] {
            app = base::fromFileName(appFolder);
            OpenAbout(host, app);
        },
        [&] {
            reportAtBoundary(host, app, kLogForestry, "OpenAboutDialog");
            ui::reactivateHost(host);
        });
}

FORESTRY_EXPORT const char* CreateLayersDialog(std::uintptr_t host) {
    return guarded([&]() -> const char* { return LayersDialogResult(host); },
                   [&]() -> const char* {
                       // No folder and kind 0: the report has no application folder to log into.
                       reportAtBoundary(host, QString(), 0, "CreateLayersDialog");
                       // A string literal has static storage, so the pointer stays valid after the
                       // export returns.
                       return "";
                   });
}

FORESTRY_EXPORT void CreateLogFile(std::uintptr_t host, const char* appFolder, std::int32_t kind,
                                   const char* message) {
    QString app;
    guarded(
        [&] {
            app = base::fromFileName(appFolder);
            CreateLog(app, kind, base::fromSystem(message));
            // Without a folder the log writes nothing, and there is no settings file either:
            // the process's working folder is no application folder.
            if (app.isEmpty()) {
                return;
            }
            // The settings check runs only after the log has been created for the same folder and
            // kind.
            StartupCheck(kind, app, app + QStringLiteral("forestry.cfg"));
        },
        [&] { reportAtBoundary(0, app, kind, "CreateLogFile"); });
}
