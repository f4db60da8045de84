#pragma once

#include <QString>

namespace forms {
class PasteLookups;
}

// The statements of the forest reproduction report that more than one part reads: the dialog's
// editing queries, the report lines with their data (print and XML) and the print header.
namespace reproduction {

// The header query qHdr: every column of Frp_Header with the texts of its dictionary values,
// the signer's name and the basis document's description, name, number and date.
QString HeaderSelect();

// The rows query qFrp: every column of Frp_Reproductions with the line's number and text, the
// texts of the location, the species and the unit's short name (without Where and Order By).
QString RowsSelect();

// The contract list of the header: ID and Content of every Documents row of type 1 or 2.
QString DocListSql();

// The report lines with their data (qRepFrp): one row per line, location, species and unit,
// with the summed volume, ordered by the line's Nn, then its ID.
enum class RepFrpVariant {
    Print,  // every line of RateType_ID 3; a line without rows once, with empty data; then the
            // rows without a line of this report, grouped alike, their ReportRate saying so
    Xml,    // only the lines that have rows
};
QString RepFrpSql(RepFrpVariant variant);

// The rows of Frp_Reproductions whose ReportRate_ID names no line of this report (NULL, empty,
// or a line of another report), with the texts of their location and species and their value,
// ordered by ID. The XML cannot file them under a line.
QString UnmatchedRowsSql();

// The print header qRepHdr: the Frp_Header row with the texts of its dictionary values, the
// sender with the representative's identity document (empty texts for a legal entity), the
// basis document, and the period as Russian month names and the year of its end.
QString RepHdrSql();

// The report line (a d_ReportRates row of this report, RateType_ID 3) that a pasted text
// names: the line of that text, else the one whose text begins with it, letter case aside
// (forms::PasteNames); base::Error when no line of the report, or several, have it. Lines of
// the other reports are never found.
QString PastedReportLine(forms::PasteLookups& lookups, const QString& text);

}  // namespace reproduction
