// The database exports: the version check and the upgrade of a project database.

#include "core/export.h"
#include "core/log.h"
#include "core/upgrade/upgrade.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

FORESTRY_EXPORT ExportBool CheckDbVersion(std::uintptr_t host, std::int32_t kind,
                                          const char* appFolder, const char* templateFolder,
                                          const char* dbFile) {
    // Declared outside both lambdas so the failure path can name the application folder; it is
    // still empty if the failure comes before it is converted.
    QString app;
    // The second lambda gives the answer when the first fails: it reports through reportAtBoundary
    // under this export's name and returns false to the host.
    return guarded(
        [&]() -> ExportBool {
            app = base::fromFileName(appFolder);
            const QString templates = base::fromFileName(templateFolder);
            const QString database = base::fromFileName(dbFile);
            // The application object is made sure to exist before upgrade code runs.
            ui::ensureApplication();
            return upgrade::CheckDbVersion(host, kind, app, templates, database) ? kExportTrue
                                                                                 : kExportFalse;
        },
        [&]() -> ExportBool {
            reportAtBoundary(host, app, kind, "CheckDbVersion");
            return kExportFalse;
        });
}

FORESTRY_EXPORT ExportBool UpdateDatabase(std::uintptr_t host, std::int32_t kind,
                                          const char* appFolder, const char* templateFolder,
                                          const char* dbFile) {
    QString app;
    return guarded(
        [&]() -> ExportBool {
            app = base::fromFileName(appFolder);
            const QString templates = base::fromFileName(templateFolder);
            const QString database = base::fromFileName(dbFile);
            ui::ensureApplication();
            // Only the upgrade registers the host window, so its dialogs relate to the host.
            ui::setHostWindow(host);
            const bool ok = upgrade::UpdateDatabase(host, kind, app, templates, database);
            // Reached only when UpdateDatabase returns; when it throws, the failure lambda runs
            // and the host is not reactivated here.
            ui::reactivateHost(host);
            return ok ? kExportTrue : kExportFalse;
        },
        [&]() -> ExportBool {
            reportAtBoundary(host, app, kind, "UpdateDatabase");
            return kExportFalse;
        });
}
