#pragma once

// The dialogs' side of the writers' findings: the writers themselves show nothing.

#include <functional>

#include "reports/xml_common/xml_tags.h"

class QWidget;

namespace xmlcommon {

// Shows what a writer recorded: each notice in an error box without owner window, as the export
// MakeDir shows its failure (the output folder is made before any value is read), then each
// finding of the document in the order it was found, in an error box owned by owner (null:
// none).
void showFindings(const Findings& findings, QWidget* owner);

// Runs one export of a writer (its CreateXml) and then shows what the writer found, also when
// the export stopped on an error, before that error goes on. The export reads the project in one
// read transaction, which keeps every other workplace from storing an edit: no box may wait for
// the person while it is open, so the boxes come once the export is over. The export's result.
bool exportThenShowFindings(const Findings& findings, QWidget* owner,
                            const std::function<bool()>& runExport);

}  // namespace xmlcommon
