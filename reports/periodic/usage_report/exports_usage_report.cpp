// The export that opens the forest use report dialog.

#include <memory>

#include "core/export.h"
#include "core/forms/report_frame.h"
#include "reports/periodic/usage_report/usage_report_dialog.h"

namespace {
// The dialog being shown during one export call.
TfmUsageReport* fmUsageReport = nullptr;
}  // namespace

FORESTRY_EXPORT void UsageReportDialog(std::uintptr_t host, const char* appFolder,
                                       const char* projectFolder) {
    RunReportDialog(host, appFolder, projectFolder, "UsageReportDialog", [] {
        auto form = std::make_unique<TfmUsageReport>();
        fmUsageReport = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fmUsageReport = nullptr; });
        return form;
    });
}
