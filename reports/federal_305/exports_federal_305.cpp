// The exports that open the fire-security and the forest-protection report dialogs.

#include <memory>

#include "core/export.h"
#include "core/forms/report_frame.h"
#include "reports/federal_305/federal_form.h"

namespace {
// The dialogs being shown during one export call.
federal305::TfmForestFireSecurity* fmForestFireSecurity = nullptr;
// Each pointer is set when its form is made and cleared from that form's destroyed signal, so it
// does not outlive the dialog it names.
federal305::TfmForestProtection* fmForestProtection = nullptr;
}  // namespace

// Hands RunReportDialog the host handle, both folders, this export's name and a factory that makes
// the fire-security form.
FORESTRY_EXPORT void FireSecurityDialog(std::uintptr_t host, const char* appFolder,
                                        const char* projectFolder) {
    RunReportDialog(host, appFolder, projectFolder, "FireSecurityDialog", [] {
        auto form = std::make_unique<federal305::TfmForestFireSecurity>();
        // The raw pointer is taken before the unique_ptr, and with it ownership, is returned.
        fmForestFireSecurity = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fmForestFireSecurity = nullptr; });
        return form;
    });
}

// Same as FireSecurityDialog, but the factory makes the forest-protection form and fills the other
// pointer.
FORESTRY_EXPORT void ProtectionDialog(std::uintptr_t host, const char* appFolder,
                                      const char* projectFolder) {
    RunReportDialog(host, appFolder, projectFolder, "ProtectionDialog", [] {
        auto form = std::make_unique<federal305::TfmForestProtection>();
        fmForestProtection = form.get();
        QObject::connect(form.get(), &QObject::destroyed, [] { fmForestProtection = nullptr; });
        return form;
    });
}
