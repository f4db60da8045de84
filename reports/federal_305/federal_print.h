#pragma once

#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"

class QWidget;

namespace federal305 {

class TdmFederalReport;
struct ReportTraits;

// The printed forms of the two reports: "ФОРМА 1-ОЛ" (repFfs) and "ФОРМА 1-ЗЛ" (repFpt). One A4
// portrait page, margins of 10 mm, Arial 8 pt: the form's title table, the report's heading
// with the subject, district and authority, the forest user, the basis document, the period
// line and every indicator of the report with the sums of its rows (the protection form under
// the group lines of its indicators). Built in code over the report datasets frQHeader (the
// module's qRepHdr) and frQFireSecurity / frQProtection (qRepFfs / qRepFpt).
report::Report FederalReportTemplate(const ReportTraits& traits);

// The print without the preview: opens qRepHdr, gives the printed-rows query its statement and
// opens it, prepares the form anew into `pages`, and closes both print queries whatever
// happens. Failures are base::Error, a stop of the progress report::Stopped.
// REQUIRES: the module connected.
void PrepareFederalReport(TdmFederalReport& module, report::PreparedReport& pages,
                          const report::Progress& progress = {});

// Prepares the form and shows it in the preview (print, PDF, DOCX, XLSX).
void ShowFederalReport(QWidget* owner, TdmFederalReport& module);

}  // namespace federal305
