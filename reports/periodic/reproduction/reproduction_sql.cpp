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
    // Each text is the row of its dictionary joined by primary key (a dictionary holds at most
    // one row of an ID, so every stored row stays one row, its text Null when no dictionary
    // row has the ID), which reads a report of thousands of rows in about two thirds of the
    // time a sub-select per text and row takes. The join stands in a select of its own, so
    // that the Where and Order By the dialog appends name the rows' columns alone ("ID" is a
    // column of every dictionary too); each column keeps the type and the origin it had.
    const struct {
        const char* table;
        const char* key;
        const char* column;
        const char* as;
    } texts[] = {
        {"d_ReportRates", "ReportRate_ID", "RowNn", "RowNn"},
        {"d_ReportRates", "ReportRate_ID", "Content", "ReportRate"},
        {"d_Forestries", "Forestry_ID", "Content", "Forestry"},
        {"d_SubForestries", "SubForestry_ID", "Content", "SubForestry"},
        {"d_Tracts", "Tract_ID", "Content", "Tract"},
        {"d_Trees", "Tree_ID", "Content", "Tree"},
        {"d_UnitTypes", "UnitType_ID", "ShortName", "UnitType"},
    };
    QStringList columns = {QStringLiteral("r.*")};
    QString joins;
    QString lastKey;
    int n = 0;
    for (const auto& t : texts) {
        if (lastKey != QLatin1String(t.key)) {
            lastKey = QLatin1String(t.key);
            ++n;
            joins += QStringLiteral(" Left Join %1 t%2 On t%2.ID = r.%3")
                         .arg(QLatin1String(t.table))
                         .arg(n)
                         .arg(lastKey);
        }
        columns << QStringLiteral("t%1.%2 as %3")
                       .arg(n)
                       .arg(QLatin1String(t.column), QLatin1String(t.as));
    }
    return QStringLiteral("Select * From (Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From Frp_Reproductions r") + joins + QStringLiteral(")");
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
    const auto text = [](const char* table, const char* alias, const char* key) {
        return QStringLiteral(" Left Join %1 %2 On %2.ID = g.%3")
            .arg(QLatin1String(table), QLatin1String(alias), QLatin1String(key));
    };
    return QStringLiteral(
               "Select rr.RowNn, rr.RowLine, rr.ID as ReportRate_ID, rr.Content as ReportRate, "
               "g.Forestry_ID, f.Content as Forestry, g.SubForestry_ID, sf.Content as "
               "SubForestry, g.Tract_ID, t.Content as Tract, g.Quarter, g.TaxationUnit, "
               "g.Value, g.Note, g.Tree_ID, tr.Content as Tree, g.UnitType_ID, u.ShortName as "
               "UnitType From (Select r.ReportRate_ID, r.Forestry_ID, r.SubForestry_ID, "
               "r.Tract_ID, r.Quarter, r.TaxationUnit, Sum(r.Value) as Value, Max(r.Note) as "
               "Note, r.Tree_ID, r.UnitType_ID From Frp_Reproductions r Group By "
               "r.ReportRate_ID, ") +
           kRowGroup +
           QStringLiteral(") g Inner Join d_ReportRates rr On rr.ID = g.ReportRate_ID") +
           text("d_Forestries", "f", "Forestry_ID") +
           text("d_SubForestries", "sf", "SubForestry_ID") + text("d_Tracts", "t", "Tract_ID") +
           text("d_Trees", "tr", "Tree_ID") + text("d_UnitTypes", "u", "UnitType_ID") +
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
