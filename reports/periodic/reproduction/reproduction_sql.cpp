#include "reports/periodic/reproduction/reproduction_sql.h"

#include <QStringList>
#include <array>

namespace reproduction {

namespace {

// The Content of a dictionary row beside its identifier; the key is qualified by the table's
// alias, since several dictionaries have columns named like the keys of the others.
QString lookup(const char* table, const char* alias, const char* key, const char* as,
               const char* column = "Content") {
    return QStringLiteral("(Select d.%5 From %1 d Where d.ID = %2.%3) as %4")
        .arg(QLatin1String(table), QLatin1String(alias), QLatin1String(key), QLatin1String(as),
             QLatin1String(column));
}

// The basis document's one-line description, as the contract list shows it.
QString docContent(const char* alias) {
    return QStringLiteral(
               "Trim(ifnull(%1.Doc_Name, '') || ' ' || ifnull(%1.Doc_Series, '') || ' №' || "
               "ifnull(%1.Doc_Number, '') || ' от ' || ifnull(%1.Doc_Date, ''))")
        .arg(QLatin1String(alias));
}

const std::array<const char*, 12> kMonths = {"Январь",   "Февраль", "Март",   "Апрель",
                                             "Май",      "Июнь",    "Июль",   "Август",
                                             "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};

// True in SQL when the column holds a stored date ("yyyy-mm-dd"): the month and the year are
// read from a stored date only, anything else prints empty.
QString isStoredDate(const QString& column) {
    return QStringLiteral("ifnull(%1, '') Glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*'")
        .arg(column);
}

QString monthName(const QString& column) {
    QString sql =
        QStringLiteral("Case When %1 Then Case substr(%2, 6, 2)").arg(isStoredDate(column), column);
    for (size_t i = 0; i < kMonths.size(); ++i) {
        sql += QStringLiteral(" When '%1' Then '%2'")
                   .arg(static_cast<int>(i) + 1, 2, 10, QLatin1Char('0'))
                   .arg(QString::fromUtf8(kMonths[i]));
    }
    return sql + QStringLiteral(" Else '' End Else '' End");
}

// The representative's identity document, empty for a legal entity (type 0, or none given).
QString identityColumn(const char* column, const char* as) {
    return QStringLiteral("Case When ifnull(p.PartnerType_ID, 0) = 0 Then '' Else ed.%1 End as %2")
        .arg(QLatin1String(column), QLatin1String(as));
}

}  // namespace

QString HeaderSelect() {
    const QStringList columns = {
        QStringLiteral("h.*"),
        lookup("d_Subjects", "h", "Subject_ID", "Subject"),
        lookup("d_MunicipalDistricts", "h", "MunicipalDistrict_ID", "MunicipalDistrict"),
        lookup("d_ExAuthorities", "h", "ExAuthority_ID", "ExAuthority"),
        lookup("d_Forestries", "h", "Forestry_ID", "Forestry"),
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
    const QStringList columns = {
        QStringLiteral("r.*"),
        lookup("d_ReportRates", "r", "ReportRate_ID", "RowNn", "RowNn"),
        lookup("d_ReportRates", "r", "ReportRate_ID", "ReportRate"),
        lookup("d_Forestries", "r", "Forestry_ID", "Forestry"),
        lookup("d_SubForestries", "r", "SubForestry_ID", "SubForestry"),
        lookup("d_Tracts", "r", "Tract_ID", "Tract"),
        lookup("d_Trees", "r", "Tree_ID", "Tree"),
        lookup("d_UnitTypes", "r", "UnitType_ID", "UnitType", "ShortName"),
    };
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From Frp_Reproductions r");
}

QString DocListSql() {
    return QStringLiteral("Select d.ID, ") + docContent("d") +
           QStringLiteral(" as Content From Documents d Where d.Doc_Type in (1, 2)");
}

QString RepFrpSql(RepFrpVariant variant) {
    // Both tables have ID, UnitType_ID and Note: every column is named with its table.
    const QStringList columns = {
        QStringLiteral("rr.RowNn"),
        QStringLiteral("rr.RowLine"),
        QStringLiteral("rr.ID as ReportRate_ID"),
        QStringLiteral("rr.Content as ReportRate"),
        QStringLiteral("r.Forestry_ID"),
        lookup("d_Forestries", "r", "Forestry_ID", "Forestry"),
        QStringLiteral("r.SubForestry_ID"),
        lookup("d_SubForestries", "r", "SubForestry_ID", "SubForestry"),
        QStringLiteral("r.Tract_ID"),
        lookup("d_Tracts", "r", "Tract_ID", "Tract"),
        QStringLiteral("r.Quarter"),
        QStringLiteral("r.TaxationUnit"),
        QStringLiteral("Sum(r.Value) as Value"),
        // One note of the group's rows.
        QStringLiteral("Max(r.Note) as Note"),
        QStringLiteral("r.Tree_ID"),
        lookup("d_Trees", "r", "Tree_ID", "Tree"),
        QStringLiteral("r.UnitType_ID"),
        lookup("d_UnitTypes", "r", "UnitType_ID", "UnitType", "ShortName"),
    };
    const QString join = variant == RepFrpVariant::Print ? QStringLiteral(" Left Join ")
                                                         : QStringLiteral(" Inner Join ");
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From d_ReportRates rr") + join +
           QStringLiteral(
               "Frp_Reproductions r On r.ReportRate_ID = rr.ID Where rr.RateType_ID = 3 "
               "Group By rr.RowNn, rr.ID, rr.RowLine, r.Forestry_ID, r.SubForestry_ID, "
               "r.Tract_ID, r.Quarter, r.TaxationUnit, r.Tree_ID, r.UnitType_ID "
               "Order By rr.Nn, rr.ID, r.Forestry_ID, r.SubForestry_ID, r.Tract_ID, r.Quarter, "
               "r.TaxationUnit, r.Tree_ID, r.UnitType_ID");
}

QString RepHdrSql() {
    const QStringList columns = {
        QStringLiteral("h.ID"),
        QStringLiteral("h.FrpNumber"),
        QStringLiteral("h.FrpDate"),
        monthName(QStringLiteral("h.DateBegin")) + QStringLiteral(" as MonthBegin"),
        monthName(QStringLiteral("h.DateEnd")) + QStringLiteral(" as MonthEnd"),
        QStringLiteral("Case When %1 Then substr(h.DateEnd, 1, 4) Else '' End as YearEnd")
            .arg(isStoredDate(QStringLiteral("h.DateEnd"))),
        QStringLiteral("h.Subject_ID"),
        lookup("d_Subjects", "h", "Subject_ID", "Subject"),
        QStringLiteral("h.MunicipalDistrict_ID"),
        lookup("d_MunicipalDistricts", "h", "MunicipalDistrict_ID", "MunicipalDistrict"),
        QStringLiteral("h.ExAuthority_ID"),
        lookup("d_ExAuthorities", "h", "ExAuthority_ID", "ExAuthority"),
        QStringLiteral("h.Forestry_ID"),
        lookup("d_Forestries", "h", "Forestry_ID", "Forestry"),
        QStringLiteral("h.Partner_ID"),
        QStringLiteral("p.Org_Name"),
        QStringLiteral("p.Emp_LastName"),
        QStringLiteral("p.Emp_FirstName"),
        QStringLiteral("p.Emp_Partmonic"),
        QStringLiteral("p.Emp_Address"),
        QStringLiteral("p.Inn"),
        QStringLiteral("p.Ogrn"),
        QStringLiteral("p.Phone"),
        QStringLiteral("Case When p.ID Is Null Then Null Else Trim(ifnull(p.Emp_LastName, '') || "
                       "' ' || ifnull(p.Emp_FirstName, '') || ' ' || ifnull(p.Emp_Partmonic, "
                       "'')) End as Signer_Name"),
        identityColumn("Doc_Name", "Emp_Doc_Name"),
        identityColumn("Doc_Series", "Emp_Doc_Series"),
        identityColumn("Doc_Number", "Emp_Doc_Number"),
        QStringLiteral("h.Signer_Date"),
        QStringLiteral("h.Contract_ID"),
        QStringLiteral("c.Doc_Name as Contract_Name"),
        QStringLiteral("c.Doc_Series as Contract_Series"),
        QStringLiteral("c.Doc_Number as Contract_Number"),
        QStringLiteral("c.Doc_Date as Contract_Date"),
        QStringLiteral("h.Contract_RegNumber"),
        QStringLiteral("h.Contract_RegDate"),
    };
    // The header has one row; should a second have crept in, the form still shows one sender.
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(
               " From Frp_Header h Left Join Partners p On p.ID = h.Partner_ID Left Join "
               "Documents ed On ed.ID = p.Emp_Document_ID Left Join Documents c On c.ID = "
               "h.Contract_ID Order By h.ID Limit 1");
}

}  // namespace reproduction
