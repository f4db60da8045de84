#include "reports/xml_common/show_findings.h"

#include "platform/ui/services.h"

namespace xmlcommon {

void showEachFinding(Findings& findings, QWidget* owner) {
    findings.onMessage = [owner](const QString& message) { ui::showError(owner, message); };
    findings.onNotice = [](const QString& message) { ui::showError(nullptr, message); };
}

}  // namespace xmlcommon
