#pragma once

#include <memory>

#include "reports/periodic/skeleton/periodic_form.h"

// The forest use report dialog ("Отчет об использовании лесов"): the header of FUR_Header, the
// sections I to III (wood harvesting, other uses, measures), the attachments, and the project's
// documents and forest users, on the report dialog skeleton. Its print is the printed form
// "ФОРМА N 1-ИЛ"; its XML button writes forestUsageReport 4.1 through TXmlUsageReport.
class TfmUsageReport : public periodic::TPeriodicReportForm {
    Q_OBJECT
  public:
    explicit TfmUsageReport(QWidget* parent = nullptr);

    // The queries of the sections (valid once the module is attached).
    db::Query* qWH = nullptr;
    db::Query* qNotWH = nullptr;
    db::Query* qMeas = nullptr;

    // The window's description (also what the tests and the other dialogs read).
    static periodic::PeriodicDialogSpec Description();

  protected:
    void BuildHeader(periodic::HeaderPage& page) override;
    std::unique_ptr<periodic::TXmlPeriodicWriter> CreateWriter() override;
    void PrintReport() override;
    void AfterBuild() override;
};
