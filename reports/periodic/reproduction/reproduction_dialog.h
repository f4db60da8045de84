#pragma once

#include <memory>

#include "reports/periodic/skeleton/periodic_form.h"

// The forest reproduction report dialog ("Отчет о воспроизводстве лесов"): the header of
// Frp_Header, the report rows of Frp_Reproductions against the report lines of d_ReportRates
// (RateType_ID 3), the attachments, and the project's documents and forest users, on the
// report dialog skeleton. Its print is the printed form "ФОРМА № 1-ВЛ"; its XML button writes
// forestReproduction 3.2 through TXmlReproduction over the report lines with their data.
class TfmReproduction : public periodic::TPeriodicReportForm {
    Q_OBJECT
  public:
    explicit TfmReproduction(QWidget* parent = nullptr);

    // The report rows (valid once the module is attached).
    db::Query* qFrp = nullptr;
    // The report lines with their data, opened by the print and the XML button only, each
    // time in its own variant, and closed again when they are done.
    db::Query* qRepFrp = nullptr;

    // The window's description, without the report-line picker (which needs the window).
    static periodic::PeriodicDialogSpec Description();

    // The report-line picker of a row: sets the line, copies its unit (a line without unit
    // clears the row's) and, when the row has no note yet, its note; then posts.
    void SelectReportRate(db::Query& DataSet);

  protected:
    void BuildHeader(periodic::HeaderPage& page) override;
    std::unique_ptr<periodic::TXmlPeriodicWriter> CreateWriter() override;
    void PrintReport() override;
    void AfterBuild() override;
};
