#pragma once

class QWidget;
class TdmFDac;
namespace db {
class Query;
}

// The printed forest use report ("ФОРМА N 1-ИЛ"): the dialog's print button hands over its
// connection module and its open queries; the print posts and refreshes them, reads its own
// header query, prepares the form and shows it in the preview (print, PDF, DOCX, XLSX).
struct UsageReportPrintSources {
    TdmFDac* dm = nullptr;
    db::Query* qHdr = nullptr;
    db::Query* qAtt = nullptr;
    db::Query* qWH = nullptr;
    db::Query* qNotWH = nullptr;
    db::Query* qMeas = nullptr;
};

void PrintUsageReport(QWidget* owner, const UsageReportPrintSources& sources);
