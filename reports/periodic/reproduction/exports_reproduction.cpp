// The export that opens the forest reproduction report dialog.

#include <memory>

#include "core/export.h"
#include "core/forms/report_frame.h"
#include "reports/periodic/reproduction/reproduction_dialog.h"

namespace {
// The dialog being shown during one export call.
TfmReproduction* fmReproduction = nullptr;
}  // namespace

FORESTRY_EXPORT void ReproductionDialog(std::uintptr_t host, const char* appFolder,
                                        const char* projectFolder) {
    RunReportDialog(host, appFolder, projectFolder, "ReproductionDialog", [] {
        auto form = std::make_unique<TfmReproduction>();
        fmReproduction = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fmReproduction = nullptr; });
        return form;
    });
}
