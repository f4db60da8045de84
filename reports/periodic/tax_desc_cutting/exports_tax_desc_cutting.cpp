// The export that opens the taxation description dialog.

#include <memory>

#include "core/export.h"
#include "core/forms/report_frame.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_dialog.h"

namespace {
// The dialog being shown during one export call.
TfmTaxDescCutting* fmTaxDescCutting = nullptr;
}  // namespace

FORESTRY_EXPORT void TaxDescCuttingDialog(std::uintptr_t host, const char* appFolder,
                                          const char* projectFolder) {
    RunReportDialog(host, appFolder, projectFolder, "TaxDescCuttingDialog", [] {
        auto form = std::make_unique<TfmTaxDescCutting>();
        fmTaxDescCutting = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fmTaxDescCutting = nullptr; });
        return form;
    });
}
