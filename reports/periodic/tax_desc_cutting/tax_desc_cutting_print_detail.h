#pragma once

#include <QString>

#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"
#include "reports/periodic/tax_desc_cutting/tax_desc_cutting_print.h"

// The parts of the printed taxation description that PrintTaxDescCutting puts together, open
// for the tests: the template, the header query and the preparation without the preview.
namespace tdc_print {

inline const QString kFrQTdc = QStringLiteral("frQTdc");  // qRepTdc
inline const QString kFrQTax = QStringLiteral("frQTax");  // the dialog's qTax

// The template repTdc: A4 landscape, margins of 10 mm, Arial. The title and the location line
// with the column heads; the rows of qTax grouped by taxation unit, repeated values merged,
// the unit's additional characteristics listed in its first rows; the unit's and the cutting
// area's totals; the signatures at the foot of every sheet.
// The footer's applicant line is as tall as his post and name need, so that the line he signs
// on runs below them.
struct FooterTexts {
    QString applicantPost;
    QString applicantName;
};
report::Report repTdc(const FooterTexts& footer = {});

// The statement of the print header qRepTdc: the header row with its location and the texts
// of the inspector, the applicant and the basis document.
QString RepTdcSql();

// The print without the preview: opens qRepTdc, prepares repTdc into `pages` and closes it.
// The dialog's queries keep their rows and cursors. Failures are base::Error, a stop of the
// progress report::Stopped. REQUIRES: sources.dm connected; qTax open.
void PrepareTaxDescCutting(const TaxDescCuttingPrintSources& sources, report::PreparedReport& pages,
                           const report::Progress& progress = {});

}  // namespace tdc_print
