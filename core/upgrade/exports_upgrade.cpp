// The database exports: the version check and the upgrade of a project database.

#include "core/export.h"
#include "core/log.h"
#include "core/upgrade/upgrade.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

namespace {

// What escaped the routine itself (it reports its own failures): logged and shown, owned by
// the host window.
void reportEscaped(std::uintptr_t host, const QString& app, int kind, const char* place) {
    try {
        QString message = QStringLiteral("Неизвестная ошибка");
        try {
            throw;
        } catch (const std::exception& e) {
            message = base::messageOf(e);
        } catch (...) {
        }
        ReportError(host, app, kind, ui::kCaptionError, QString::fromLatin1(place), message);
    } catch (...) {
    }
}

}  // namespace

FORESTRY_EXPORT ExportBool CheckDbVersion(std::uintptr_t host, std::int32_t kind,
                                          const char* appFolder, const char* templateFolder,
                                          const char* dbFile) {
    QString app;
    return guarded(
        [&]() -> ExportBool {
            app = base::fromFileName(appFolder);
            const QString templates = base::fromFileName(templateFolder);
            const QString database = base::fromFileName(dbFile);
            ui::ensureApplication();
            return upgrade::CheckDbVersion(host, kind, app, templates, database) ? kExportTrue
                                                                                 : kExportFalse;
        },
        [&]() -> ExportBool {
            reportEscaped(host, app, kind, "CheckDbVersion");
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
            ui::setHostWindow(host);
            const bool ok = upgrade::UpdateDatabase(host, kind, app, templates, database);
            ui::reactivateHost(host);
            return ok ? kExportTrue : kExportFalse;
        },
        [&]() -> ExportBool {
            reportEscaped(host, app, kind, "UpdateDatabase");
            return kExportFalse;
        });
}
