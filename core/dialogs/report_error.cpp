/*
 * Logs "place: message" and then shows the message. The handle overload turns its owner into a
 * widget through ui::hostWidget and passes everything else on unchanged.
 */
#include "core/dialogs/report_error.h"

#include "platform/ui/application.h"
#include "platform/ui/services.h"

void ReportError(QWidget* owner, const QString& folder, int kind, const QString& caption,
                 const QString& place, const QString& message) {
    WriteLog(folder, kind, place + QLatin1String(": ") + message);
    ui::services().message(owner, caption, message, ui::Buttons::Ok);
}

void ReportError(std::uintptr_t owner, const QString& folder, int kind, const QString& caption,
                 const QString& place, const QString& message) {
    ReportError(ui::hostWidget(owner), folder, kind, caption, place, message);
}
