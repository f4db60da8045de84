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

// The end of an XML run whose file was written: when the writer found nothing wrong (checkOK),
// validate() checks the file against its schema (empty text: valid), and what it finds, or why
// the check could not be made (a schema missing or not loadable, base::Error), is shown in an
// error box and clears checkOK; then the final notice, "Создание xml-файла успешно завершено."
// or "Создание xml-файла выполнено с ошибками.", so that every run that found something ends
// saying so. Boxes are owned by owner. Returns checkOK.
bool validateThenTell(bool& checkOK, QWidget* owner, const std::function<QString()>& validate);

}  // namespace xmlcommon
