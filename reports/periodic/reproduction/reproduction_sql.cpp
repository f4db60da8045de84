#include "reports/periodic/reproduction/reproduction_sql.h"

#include <QStringList>

#include "core/dac/dm_fdac.h"
#include "core/forms/paste.h"
#include "core/forms/print_forms.h"
#include "platform/db/query.h"
#include "reports/periodic/common/dictionary_sql.h"

namespace reproduction {

using periodic::dictionaryText;

namespace {

// The basis document's one-line description, as the contract list shows it.
QString docContent(const char* alias) {
    return QStringLiteral(
               "Trim(ifnull(%1.Doc_Name, '') || ' ' || ifnull(%1.Doc_Series, '') || ' №' || "
               "ifnull(%1.Doc_Number, '') || ' от ' || ifnull(%1.Doc_Date, ''))")
        .arg(QLatin1String(alias));
}

}  // namespace

QString HeaderSelect() {
    const QStringList columns = {
        QStringLiteral("h.*"),
        dictionaryText("d_Subjects", "h.Subject_ID", "Subject"),
        dictionaryText("d_MunicipalDistricts", "h.MunicipalDistrict_ID", "MunicipalDistrict"),
        dictionaryText("d_ExAuthorities", "h.ExAuthority_ID", "ExAuthority"),
        dictionaryText("d_Forestries", "h.Forestry_ID", "Forestry"),
        QStringLiteral("(Select Trim(ifnull(p.Emp_LastName, '') || ' ' || ifnull(p.Emp_FirstName, "
                       "'') || ' ' || ifnull(p.Emp_Partmonic, '')) From Partners p Where p.ID = "
                       "h.Partner_ID) as Signer_Name"),
        QStringLiteral("(Select ") + docContent("d") +
            QStringLiteral(" From Documents d Where d.ID = h.Contract_ID) as Contract"),
        QStringLiteral(
            "(Select d.Doc_Name From Documents d Where d.ID = h.Contract_ID) as Contract_Name"),
        QStringLiteral("(Select Trim(ifnull(d.Doc_Series, '') || ' №' || ifnull(d.Doc_Number, "
                       "'')) From Documents d Where d.ID = h.Contract_ID) as Contract_Number"),
        QStringLiteral(
            "(Select d.Doc_Date From Documents d Where d.ID = h.Contract_ID) as Contract_Date"),
    };
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From Frp_Header h");
}

QString RowsSelect() {
    // The texts are joined (periodic::DictionaryJoins) in a select of its own, so that the
    // Where and Order By the dialog appends name the rows' columns alone ("ID" is a column of
    // every dictionary too).
    periodic::DictionaryJoins texts(QStringLiteral("r"));
    const QStringList columns = {
        QStringLiteral("r.*"),
        texts.text("d_ReportRates", "ReportRate_ID", "RowNn", "RowNn"),
        texts.text("d_ReportRates", "ReportRate_ID", "ReportRate"),
        texts.text("d_Forestries", "Forestry_ID", "Forestry"),
        texts.text("d_SubForestries", "SubForestry_ID", "SubForestry"),
        texts.text("d_Tracts", "Tract_ID", "Tract"),
        texts.text("d_Trees", "Tree_ID", "Tree"),
        texts.text("d_UnitTypes", "UnitType_ID", "UnitType", "ShortName"),
    };
    return QStringLiteral("Select * From (Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From Frp_Reproductions r") + texts.joins() + QStringLiteral(")");
}

QString DocListSql() {
    return QStringLiteral("Select d.ID, ") + docContent("d") +
           QStringLiteral(" as Content From Documents d Where d.Doc_Type in (1, 2)");
}

namespace {

// The data columns of a group of rows, after the line's own columns.
QStringList rowGroupColumns() {
    return {
        QStringLiteral("r.Forestry_ID"),
        dictionaryText("d_Forestries", "r.Forestry_ID", "Forestry"),
        QStringLiteral("r.SubForestry_ID"),
        dictionaryText("d_SubForestries", "r.SubForestry_ID", "SubForestry"),
        QStringLiteral("r.Tract_ID"),
        dictionaryText("d_Tracts", "r.Tract_ID", "Tract"),
        QStringLiteral("r.Quarter"),
        QStringLiteral("r.TaxationUnit"),
        QStringLiteral("Sum(r.Value) as Value"),
        // One note of the group's rows.
        QStringLiteral("Max(r.Note) as Note"),
        QStringLiteral("r.Tree_ID"),
        dictionaryText("d_Trees", "r.Tree_ID", "Tree"),
        QStringLiteral("r.UnitType_ID"),
        dictionaryText("d_UnitTypes", "r.UnitType_ID", "UnitType", "ShortName"),
    };
}

const QString kRowGroup = QStringLiteral(
    "r.Forestry_ID, r.SubForestry_ID, r.Tract_ID, r.Quarter, r.TaxationUnit, r.Tree_ID, "
    "r.UnitType_ID");

// A row whose line is none of this report's: stored so by a paste whose line text matched no
// line (or by an older version).
const QString kUnmatched = QStringLiteral(
    "Not Exists (Select 1 From d_ReportRates rr Where rr.ID = r.ReportRate_ID And "
    "rr.RateType_ID = 3)");

// The lines of the XML document: the rows grouped first, by their line's key and the rest of
// the group, and the group's texts joined to it afterwards, each dictionary row by its primary
// key. The same rows, values and order as the lines of the print, grouped by the line's
// columns with the texts looked up row by row, at a fraction of the work: a report of
// thousands of rows read each text once per group instead of once per row, and sorted the
// rows without the line's long text.
QString XmlLinesSql() {
    periodic::DictionaryJoins texts(QStringLiteral("g"));
    const QStringList columns = {
        QStringLiteral("rr.RowNn, rr.RowLine, rr.ID as ReportRate_ID, rr.Content as ReportRate"),
        QStringLiteral("g.Forestry_ID"),
        texts.text("d_Forestries", "Forestry_ID", "Forestry"),
        QStringLiteral("g.SubForestry_ID"),
        texts.text("d_SubForestries", "SubForestry_ID", "SubForestry"),
        QStringLiteral("g.Tract_ID"),
        texts.text("d_Tracts", "Tract_ID", "Tract"),
        QStringLiteral("g.Quarter, g.TaxationUnit, g.Value, g.Note, g.Tree_ID"),
        texts.text("d_Trees", "Tree_ID", "Tree"),
        QStringLiteral("g.UnitType_ID"),
        texts.text("d_UnitTypes", "UnitType_ID", "UnitType", "ShortName"),
    };
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(
               " From (Select r.ReportRate_ID, r.Forestry_ID, r.SubForestry_ID, r.Tract_ID, "
               "r.Quarter, r.TaxationUnit, Sum(r.Value) as Value, Max(r.Note) as Note, "
               "r.Tree_ID, r.UnitType_ID From Frp_Reproductions r Group By r.ReportRate_ID, ") +
           kRowGroup +
           QStringLiteral(") g Inner Join d_ReportRates rr On rr.ID = g.ReportRate_ID") +
           texts.joins() +
           QStringLiteral(
               " Where rr.RateType_ID = 3 Order By rr.Nn, rr.ID, g.Forestry_ID, "
               "g.SubForestry_ID, g.Tract_ID, g.Quarter, g.TaxationUnit, g.Tree_ID, "
               "g.UnitType_ID");
}

}  // namespace

QString RepFrpSql(RepFrpVariant variant) {
    // Both tables have ID, UnitType_ID and Note: every column is named with its table.
    const QStringList columns =
        QStringList{
            QStringLiteral("rr.RowNn"),
            QStringLiteral("rr.RowLine"),
            QStringLiteral("rr.ID as ReportRate_ID"),
            QStringLiteral("rr.Content as ReportRate"),
        } +
        rowGroupColumns();
    const QString join = variant == RepFrpVariant::Print ? QStringLiteral(" Left Join ")
                                                         : QStringLiteral(" Inner Join ");
    const QString lines =
        QStringLiteral(" From d_ReportRates rr") + join +
        QStringLiteral(
            "Frp_Reproductions r On r.ReportRate_ID = rr.ID Where rr.RateType_ID = 3 "
            "Group By rr.RowNn, rr.ID, rr.RowLine, ") +
        kRowGroup;
    if (variant == RepFrpVariant::Xml) {
        return XmlLinesSql();
    }
    // The paper shows every stored row: rows without a line of this report follow the lines,
    // under a text that says what they lack, rather than being left off.
    const QStringList unmatched =
        QStringList{
            QStringLiteral("Null as RowNn"),
            QStringLiteral("Null as RowLine"),
            QStringLiteral("Null as ReportRate_ID"),
            QStringLiteral("'(показатель отчета не указан)' as ReportRate"),
        } +
        rowGroupColumns();
    return QStringLiteral("Select * From (Select 0 as Unmatched, rr.Nn as LineNn, ") +
           columns.join(QStringLiteral(", ")) + lines +
           QStringLiteral(" Union All Select 1, Null, ") + unmatched.join(QStringLiteral(", ")) +
           QStringLiteral(" From Frp_Reproductions r Where ") + kUnmatched +
           QStringLiteral(" Group By ") + kRowGroup +
           QStringLiteral(
               ") Order By Unmatched, LineNn, ReportRate_ID, Forestry_ID, "
               "SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Tree_ID, UnitType_ID");
}

QString UnmatchedRowsSql() {
    const QStringList columns = {
        QStringLiteral("r.ID"),
        dictionaryText("d_Forestries", "r.Forestry_ID", "Forestry"),
        dictionaryText("d_SubForestries", "r.SubForestry_ID", "SubForestry"),
        dictionaryText("d_Tracts", "r.Tract_ID", "Tract"),
        QStringLiteral("r.Quarter"),
        QStringLiteral("r.TaxationUnit"),
        dictionaryText("d_Trees", "r.Tree_ID", "Tree"),
        QStringLiteral("r.Value"),
    };
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From Frp_Reproductions r Where ") + kUnmatched +
           QStringLiteral(" Order By r.ID");
}

QString RepHdrSql() {
    QStringList columns = {
        QStringLiteral("h.ID"),
        QStringLiteral("h.FrpNumber"),
        QStringLiteral("h.FrpDate"),
    };
    columns << print_forms::periodColumnsSql()
            << QStringList{
                   QStringLiteral("h.Subject_ID"),
                   dictionaryText("d_Subjects", "h.Subject_ID", "Subject"),
                   QStringLiteral("h.MunicipalDistrict_ID"),
                   dictionaryText("d_MunicipalDistricts", "h.MunicipalDistrict_ID",
                                  "MunicipalDistrict"),
                   QStringLiteral("h.ExAuthority_ID"),
                   dictionaryText("d_ExAuthorities", "h.ExAuthority_ID", "ExAuthority"),
                   QStringLiteral("h.Forestry_ID"),
                   dictionaryText("d_Forestries", "h.Forestry_ID", "Forestry"),
               };
    columns << print_forms::senderContractColumnsSql(print_forms::UnknownPartnerType::LegalEntity);
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           print_forms::headerFromSql(QStringLiteral("Frp_Header"));
}

QString PastedReportLine(forms::PasteLookups& lookups, const QString& text) {
    return lookups.key(QStringLiteral("d_ReportRates"), text, false, QStringLiteral("ID"),
                       QStringLiteral("RateType_ID"), 3);
}

}  // namespace reproduction
