#pragma once

#include <QString>

#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"
#include "reports/periodic/usage_report/usage_report_print.h"

// The parts of the printed forest use report that PrintUsageReport puts together, open for
// the tests: the template, the header query and the preparation without the preview.
namespace usage_print {

// The report datasets of the template.
inline const QString kFrQFur = QStringLiteral("frQFur");                  // qRepHdr
inline const QString kFrQWH = QStringLiteral("frQWoodHarvesting");        // qWH
inline const QString kFrQNotWH = QStringLiteral("frQNotWoodHarvesting");  // qNotWH
inline const QString kFrQMeas = QStringLiteral("frQMeasures");            // qMeas

// The printed form "ФОРМА N 1-ИЛ" (template repFur): one A4 portrait page with margins of
// 10 mm, the form's frame table, the sender and the basis document, the period line and the
// three sections with their totals. A section without rows prints its heads, one blank line
// and its total line. Head rows are sized to their texts when the template is built.
report::Report repFur();

// The statement of the print header qRepHdr: the FUR_Header row with the texts of its
// dictionary values, the sender with its identity document (empty texts for a legal entity),
// the basis document, and the period as Russian month names and the year of its end.
QString RepHdrSql();

// The print without the preview: posts and refreshes the dialog's queries, opens qRepHdr,
// prepares repFur anew into `pages` and closes qRepHdr again. The dialog's queries keep their
// statements, rows and cursors. Failures are base::Error, a stop of the progress
// report::Stopped (`pages` unchanged then).
// REQUIRES: sources.dm connected; the row queries and qHdr open.
void PrepareUsageReport(const UsageReportPrintSources& sources, report::PreparedReport& pages,
                        const report::Progress& progress = {});

}  // namespace usage_print
