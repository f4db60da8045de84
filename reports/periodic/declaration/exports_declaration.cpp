// The export that opens the forest declaration dialog.

#include <memory>

#include "core/export.h"
#include "core/forms/report_frame.h"
#include "reports/periodic/declaration/declaration_dialog.h"

namespace {
// The dialog being shown during one export call.
TfmDeclaration* fmDeclaration = nullptr;
}  // namespace

FORESTRY_EXPORT void DeclarationDialog(std::uintptr_t host, const char* appFolder,
                                       const char* projectFolder) {
    RunReportDialog(host, appFolder, projectFolder, "DeclarationDialog", [] {
        auto form = std::make_unique<TfmDeclaration>();
        fmDeclaration = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fmDeclaration = nullptr; });
        return form;
    });
}
