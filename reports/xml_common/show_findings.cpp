#include "reports/xml_common/show_findings.h"

#include <exception>

#include "platform/ui/services.h"

namespace xmlcommon {

void showFindings(const Findings& findings, QWidget* owner) {
    for (const QString& message : findings.notices()) {
        ui::showError(nullptr, message);
    }
    for (const QString& message : findings.messages()) {
        ui::showError(owner, message);
    }
}

bool exportThenShowFindings(const Findings& findings, QWidget* owner,
                            const std::function<bool()>& runExport) {
    bool written = false;
    std::exception_ptr failure;
    try {
        written = runExport();
    } catch (...) {
        failure = std::current_exception();
    }
    // Outside the handler: the boxes run an event loop of their own.
    showFindings(findings, owner);
    if (failure) {
        std::rethrow_exception(failure);
    }
    return written;
}

}  // namespace xmlcommon
