#pragma once

// The dialogs' side of the writers' findings: the writers themselves show nothing.

#include "reports/xml_common/xml_tags.h"

class QWidget;

namespace xmlcommon {

// Shows each finding, as the writer records it, in an error box owned by owner (null: none),
// so that the boxes come in the order and at the moments the document's values are met, also
// when the writer stops on an error later; a notice in an error box without owner window, as
// the export MakeDir shows its failure.
void showEachFinding(Findings& findings, QWidget* owner);

}  // namespace xmlcommon
