#pragma once

// For the writers' tests: what the export dialog does around a writer.

#include <QString>

#include "platform/ui/services.h"
#include "reports/xml_common/show_findings.h"

namespace xmlcommon::testing {

// Shows the writer's findings as they come, asks for the target proposing the writer's name
// and writes the document there (nothing when the choice is cancelled): CreateXml's result.
template <class Writer>
bool createXmlAsDialog(Writer& w) {
    showEachFinding(w.findings(), w.owner());
    return w.CreateXml(
        ui::services().saveFileName(w.owner(), QString(), w.proposedName(), QString()));
}

}  // namespace xmlcommon::testing
