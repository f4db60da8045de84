#pragma once

class QWidget;
class TdmFDac;
namespace db {
class Query;
}

// The printed forest reproduction report ("ФОРМА № 1-ВЛ"): the dialog's print button hands
// over its connection module, its editing queries and its report-lines query; the print posts
// the pending edits, reads its own header query and the report lines in their print variant,
// prepares the form and shows it in the preview (print, PDF, DOCX, XLSX). Both report queries
// are closed again however the print ends.
struct ReproductionPrintSources {
    TdmFDac* dm = nullptr;
    db::Query* qHdr = nullptr;
    db::Query* qFrp = nullptr;
    db::Query* qAtt = nullptr;
    db::Query* qRepFrp = nullptr;
};

void PrintReproduction(QWidget* owner, const ReproductionPrintSources& sources);
