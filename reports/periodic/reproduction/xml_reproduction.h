#pragma once

#include "reports/periodic/common/xml_writer.h"

class TdmFDac;
namespace db {
class Query;
}

// The writer of the forest reproduction report's XML document (forestReproduction 3.2 with the
// common and simple types 3.1): the service block, the date of the document, the header, the
// report rows and the attachments. It reads the header's current row and walks the report
// lines (the XML variant of qRepFrp: only lines with rows) from the first to the last with the
// dataset's own cursor. It writes nothing to the database.
//
// REQUIRES: the module and the datasets outlive the writer; they stay the caller's.
class TXmlReproduction : public periodic::TXmlPeriodicWriter {
  public:
    TXmlReproduction(TdmFDac* dm_p, db::Query* q_hdr, db::Query* q_frp);

  protected:
    void xml_Sections(xml::Element root) override;

    void xml_Header(xml::Element Root);
    void xml_Reproduction(xml::Element Root);
    // Reports the rows whose line is none of this report's (they have no place in it).
    void xml_UnmatchedRows();

  private:
    db::Query* qHdr;
    db::Query* qFrp;
};
