#pragma once

#include <QString>

#include "platform/report/prepared.h"
#include "platform/report/progress.h"
#include "platform/report/template.h"

class QWidget;
class TdmFDac;
namespace db {
class Query;
}

// The printed forest declaration: the declaration form, appendix 1 (cutting areas and objects
// of forest infrastructure), appendix 2 (areas and objects not tied to harvesting) and
// appendix 5 (the explication of every forest object, one object a sheet). The dialog's print
// button hands over its connection module, its header query (for the pending edit) and its
// usage types; the print reads the database with queries of its own and never writes it.
struct DeclarationPrintSources {
    TdmFDac* dm = nullptr;
    db::Query* qDec = nullptr;
    db::Query* qUsageTypes = nullptr;
};

// Prepares the report and shows it in the modal preview (print, PDF, DOCX, XLSX).
void PrintDeclaration(QWidget* owner, const DeclarationPrintSources& sources);

// The parts PrintDeclaration puts together, open for the tests.
namespace declaration_print {

inline const QString kFrQDec = QStringLiteral("frQDec");
inline const QString kFrQData1 = QStringLiteral("frQData1");
inline const QString kFrQData2 = QStringLiteral("frQData2");
inline const QString kFrQData3 = QStringLiteral("frQData3");
inline const QString kFrQData4 = QStringLiteral("frQData4");
inline const QString kFrQObj = QStringLiteral("frQObj");
inline const QString kFrQPoints = QStringLiteral("frQPoints");

// The template repDec: four A4 landscape pages (pgDecTitle, pgDecData1, pgDecData2,
// pgDecPoints) with margins of 10 mm, the signer's line at the foot of every sheet; the
// variables UsageType and RumbFormat.
report::Report repDec();

// The usage-type list of the variable UsageType: every text of the query, in its order,
// each followed by "; ". Walks the query from its first row to its end.
QString UsageTypeList(db::Query& qUsageTypes);

// The direction column of the explication: the rhumb of an azimuth in the settings' format.
QString AngleToRumb(double angle, int rf);

// The print without the preview: posts a pending header edit, opens the report's queries,
// prepares repDec anew into `pages` and closes the queries again, also after a failure
// (base::Error, or report::Stopped for a stop of the progress; `pages` unchanged then).
// REQUIRES: sources.dm connected, qDec and qUsageTypes open.
void PrepareDeclaration(const DeclarationPrintSources& sources, report::PreparedReport& pages,
                        const report::Progress& progress = {});

}  // namespace declaration_print
