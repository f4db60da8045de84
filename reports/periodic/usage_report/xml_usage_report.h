#pragma once

#include "reports/periodic/common/xml_writer.h"

class TdmFDac;
namespace db {
class Query;
}

// The writer of the forest use report's XML document (forestUsageReport 4.1): the service
// block, the header, the three row sections and the attachments, from the dialog's datasets.
// It reads the header's current row and walks each row dataset from its first row to its end
// with the dataset's own cursor (the dialog has suspended its grids meanwhile), so the row
// datasets stand on their last row afterwards. It writes nothing to the database.
//
// REQUIRES: the module and the datasets outlive the writer; they stay the caller's.
class TXmlUsageReport : public periodic::TXmlPeriodicWriter {
  public:
    TXmlUsageReport(TdmFDac* dm_p, db::Query* q_hdr, db::Query* q_wh, db::Query* q_nwh,
                    db::Query* q_meas);

  protected:
    void xml_Sections(xml::Element root) override;

    void xml_Header(xml::Element Root);
    void xml_WoodHarvesting(xml::Element Root);
    void xml_NotWoodHarvesting(xml::Element Root);
    void xml_Measures(xml::Element Root);

  private:
    // The Content of a dictionary row by its ID (compared exactly); empty when none.
    QString contentOf(const QString& table, const QString& id);

    db::Query* qHdr;
    db::Query* qWH;
    db::Query* qNotWH;
    db::Query* qMeas;
};
