#pragma once

class QWidget;
class TdmFDac;
namespace db {
class Query;
}

// The printed taxation description of a cutting area: the dialog's print button hands over its
// connection module, its header query and its taxation rows; the print reads its own header
// query (qRepTdc), prepares the landscape table and shows it in the preview (print, PDF, DOCX,
// XLSX). The dialog posts every pending edit before it calls the print.
struct TaxDescCuttingPrintSources {
    TdmFDac* dm = nullptr;
    db::Query* qTdc = nullptr;
    db::Query* qTax = nullptr;
};

void PrintTaxDescCutting(QWidget* owner, const TaxDescCuttingPrintSources& sources);
