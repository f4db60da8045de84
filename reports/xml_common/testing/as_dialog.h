#pragma once

// For the writers' tests: what the export dialog does around a writer.

#include <QString>

#include "platform/ui/services.h"
#include "reports/xml_common/show_findings.h"

namespace xmlcommon::testing {

// Asks for the target proposing the writer's name, writes the document there (nothing when the
// choice is cancelled) and then shows the writer's findings: CreateXml's result.
template <class Writer>
bool createXmlAsDialog(Writer& w) {
    const QString target =
        ui::services().saveFileName(w.owner(), QString(), w.proposedName(), QString());
    return exportThenShowFindings(w.findings(), w.owner(), [&] { return w.CreateXml(target); });
}

}  // namespace xmlcommon::testing
