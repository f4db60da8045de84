// The export that opens the forest development project dialog.

#include <memory>

#include "core/export.h"
#include "core/forms/report_frame.h"
#include "reports/development_project/development_project_dialog.h"

FORESTRY_EXPORT void DevelopmentProjectDialog(std::uintptr_t host, const char* appFolder,
                                              const char* projectFolder) {
    // Passes the host handle and both folders through unchanged, together with a factory lambda
    // that creates a new TfmDevelopmentProject each time it is called.
    RunReportDialog(host, appFolder, projectFolder, "DevelopmentProjectDialog",
                    [] { return std::make_unique<TfmDevelopmentProject>(); });
}
