#pragma once

#include <QString>

#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"
#include "reports/periodic/reproduction/reproduction_print.h"

// The parts of the printed forest reproduction report that PrintReproduction puts together,
// open for the tests: the template and the preparation without the preview.
namespace reproduction_print {

// The report datasets of the template.
inline const QString kFrQHeader = QStringLiteral("frQHeader");              // qRepHdr
inline const QString kFrQReproduction = QStringLiteral("frQReproduction");  // qRepFrp

// The printed form "ФОРМА № 1-ВЛ" (template repFrp): one A4 portrait page with margins of
// 10 mm, the form's frame table, the authority, subject and district, the sender, the basis
// document with the period line, the report lines in twelve columns (their heads again on
// every further sheet) and the signature block.
report::Report repFrp();

// The print without the preview: posts the pending edits of the dialog's queries, opens
// qRepHdr and qRepFrp in its print variant, prepares repFrp anew into `pages` and closes both
// report queries again, also on failure. Failures are base::Error, a stop of the progress
// report::Stopped (`pages` unchanged then).
// REQUIRES: sources.dm connected, sources.qHdr open, sources.qRepFrp not null.
void PrepareReproduction(const ReproductionPrintSources& sources, report::PreparedReport& pages,
                         const report::Progress& progress = {});

}  // namespace reproduction_print
