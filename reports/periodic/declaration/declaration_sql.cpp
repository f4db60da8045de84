/*
 * Builds the SQL text that the declaration dialog and print run against ForestDeclaration, its
 * usage types, ForestData and ForestLayers. Each function assembles a new QString from fixed
 * fragments. The reads bring dictionary, partner and document texts beside identifiers, through
 * correlated subselects or the left joins of periodic::DictionaryJoins. The ForestData columns are
 * listed three times: kDataColumns for reads, DataColumns for the insert, and CopyKindSql's
 * carried list. A column added to the table must therefore be added to each list that should see
 * it. Callers bind the named parameters: :Data_Type, :OLD_ID, :NEW_<column>, :Source, :Target,
 * :ObjID and :Declaration_ID.
 */
#include "reports/periodic/declaration/declaration_sql.h"

#include "core/dac/object_key.h"
#include "core/forms/print_forms.h"
#include "reports/periodic/common/dictionary_sql.h"

namespace declaration_sql {

using periodic::dictionaryText;

namespace {

// A column of the header's forest user.
QString partner(const QString& expression, const char* as) {
    // A correlated subselect on the header alias h that DecSelect's From clause declares, so it
    // yields NULL when the header has no partner. The two-argument arg() fills %1 and %2 in one
    // pass, so a '%' sequence inside the expression is not substituted again.
    return QStringLiteral("(Select %1 From Partners p Where p.ID = h.Partner_ID) as %2")
        .arg(expression, QLatin1String(as));
}

// A column of the representative's document of the header's forest user.
QString representativeDocument(const QString& expression, const char* as) {
    // The inner join needs both the partner and the partner's Emp_Document_ID document, so a
    // partner without that document gives NULL like a missing partner does.
    return QStringLiteral(
               "(Select %1 From Partners p Join Documents e On e.ID = p.Emp_Document_ID Where "
               "p.ID = h.Partner_ID) as %2")
        .arg(expression, QLatin1String(as));
}

// A column of the header's contract document, NULL when Contract_ID finds no document.
QString contract(const QString& expression, const char* as) {
    return QStringLiteral("(Select %1 From Documents c Where c.ID = h.Contract_ID) as %2")
        .arg(expression, QLatin1String(as));
}

// Series and number of the document alias, with NULL parts as empty text and the outer blanks
// trimmed. For example, series 'AB' and number '12' give "AB №12", and no series gives "№12".
QString number(const char* alias) {
    return QStringLiteral("Trim(ifnull(%1.Doc_Series, '') || ' №' || ifnull(%1.Doc_Number, ''))")
        .arg(QLatin1String(alias));
}

}  // namespace

// The columns are all correlated subselects on the single header table, so each header row stays
// one result row whatever the dictionaries hold.
QString DecSelect() {
    const QStringList columns = {
        QStringLiteral("h.*"),
        dictionaryText("d_Subjects", "h.Subject_ID", "Subject"),
        dictionaryText("d_ExAuthorities", "h.ExAuthority_ID", "ExAuthority"),
        dictionaryText("d_Forestries", "h.Forestry_ID", "Forestry"),
        partner(QStringLiteral("Trim(ifnull(p.Org_Name, '') || ' ' || ifnull(p.LastName, '') || "
                               "' ' || ifnull(p.FirstName, '') || ' ' || ifnull(p.Partmonic, ''))"),
                "Partner_Name"),
        partner(QStringLiteral("p.Inn"), "Partner_Inn"),
        // Whoever signs, named as the writer files him: the representative, or without one
        // the forest user himself.
        partner(print_forms::signerNameSql(QStringLiteral("p")), "Signer_Name"),
        partner(QStringLiteral("p.Emp_Post"), "Signer_Post"),
        representativeDocument(QStringLiteral("e.Doc_Name"), "Emp_DocName"),
        representativeDocument(number("e"), "Emp_DocNumber"),
        representativeDocument(QStringLiteral("e.Doc_Date"), "Emp_DocDate"),
        contract(QStringLiteral("Trim(ifnull(c.Doc_Name, '') || ' ' || ifnull(c.Doc_Series, '') || "
                                "' №' || ifnull(c.Doc_Number, '') || ' от ' || ifnull(c.Doc_Date, "
                                "''))"),
                 "Contract"),
        contract(QStringLiteral("c.Doc_Name"), "Contract_Name"),
        contract(number("c"), "Contract_Number"),
        contract(QStringLiteral("c.Doc_Date"), "Contract_Date"),
    };
    // No Where clause is added here: the caller appends its own filter after "From
    // ForestDeclaration h".
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) +
           QStringLiteral(" From ForestDeclaration h");
}

// The cast puts usage type '10' after '2'; a plain text order would put it before.
QString UsageTypesSelect() {
    return QStringLiteral(
        "Select u.ID, u.Declaration_ID, u.UsageType_ID, (Select d.Content From d_UsageTypes d "
        "Where d.ID = u.UsageType_ID) as UsageType From ForestDeclaration_UsageTypes u Where "
        "u.Declaration_ID = :Declaration_ID Order By CAST(u.UsageType_ID as integer)");
}

namespace {

// The rows' columns, each text beside its identifier (see periodic::DictionaryJoins).
struct DataColumn {
    const char* column;      // the ForestData column
    const char* dictionary;  // its dictionary, or nullptr
    const char* text;        // the dictionary's column
    const char* as;          // the name of the text
};

// Sets the order of the read columns. An entry with a dictionary adds a second column, its text,
// right after the identifier. Layer_ID is left out of the reads.
constexpr DataColumn kDataColumns[] = {
    {"ID", nullptr, nullptr, nullptr},
    {"Data_Type", nullptr, nullptr, nullptr},
    {"ObjNumber", nullptr, nullptr, nullptr},
    {"Forestry_ID", "d_Forestries", "Content", "Forestry"},
    {"SubForestry_ID", "d_SubForestries", "Content", "SubForestry"},
    {"Tract_ID", "d_Tracts", "Content", "Tract"},
    {"Quarter", nullptr, nullptr, nullptr},
    {"TaxationUnit", nullptr, nullptr, nullptr},
    {"Area", nullptr, nullptr, nullptr},
    {"AreaCutting", nullptr, nullptr, nullptr},
    {"FormCutting", nullptr, nullptr, nullptr},
    {"TypeCutting_ID", "d_TypeCuttings", "Content", "TypeCutting"},
    {"Farm_ID", "d_Farms", "Content", "Farm"},
    {"Tree_ID", "d_Trees", "Content", "Tree"},
    {"VolumeCutting", nullptr, nullptr, nullptr},
    {"Object_ID", nullptr, nullptr, nullptr},
    {"Object_Name", nullptr, nullptr, nullptr},
    {"Measure_ID", "d_Measures", "Content", "Measure"},
    {"UnitType_ID", "d_UnitTypes", "ShortName", "UnitType"},
    {"Resource_ID", "d_Resources", "Content", "Resource"},
    {"Volume", nullptr, nullptr, nullptr},
    {"Scale", nullptr, nullptr, nullptr},
    {"Scheme_ID", "Documents", "File_Name", "Scheme"},
};

// "Select <columns> From ForestData f Left Join ..."; extra follows the columns.
QString dataSelectFrom(const QString& extra = QString()) {
    // For kDataColumns the result has 23 identifier columns and 10 text columns, in table order.
    QStringList columns;
    periodic::DictionaryJoins texts(QStringLiteral("f"));
    for (const DataColumn& c : kDataColumns) {
        columns << QStringLiteral("f.") + QLatin1String(c.column);
        if (c.dictionary != nullptr) {
            columns << texts.text(c.dictionary, c.column, c.as, c.text);
        }
    }
    // The join clause comes from the same DictionaryJoins object that produced the texts, so it is
    // read only after the loop. `extra` lands between the columns and From, which is where
    // PrintDataBlankSelect puts its aggregate.
    return QStringLiteral("Select ") + columns.join(QStringLiteral(", ")) + extra +
           QStringLiteral(" From ForestData f") + texts.joins();
}

}  // namespace

QString DataSelectList() {
    return dataSelectFrom();
}

QString DataSelect() {
    return DataSelectList() + QStringLiteral(" Where f.Data_Type = :Data_Type");
}

// ID and Layer_ID are left out. The function-local static is built once, so the returned reference
// stays valid for the program's life.
const QStringList& DataColumns() {
    static const QStringList columns = {
        QStringLiteral("Data_Type"),      QStringLiteral("ObjNumber"),
        QStringLiteral("Forestry_ID"),    QStringLiteral("SubForestry_ID"),
        QStringLiteral("Tract_ID"),       QStringLiteral("Quarter"),
        QStringLiteral("TaxationUnit"),   QStringLiteral("Area"),
        QStringLiteral("AreaCutting"),    QStringLiteral("FormCutting"),
        QStringLiteral("TypeCutting_ID"), QStringLiteral("Farm_ID"),
        QStringLiteral("Tree_ID"),        QStringLiteral("VolumeCutting"),
        QStringLiteral("Object_ID"),      QStringLiteral("Object_Name"),
        QStringLiteral("Measure_ID"),     QStringLiteral("UnitType_ID"),
        QStringLiteral("Resource_ID"),    QStringLiteral("Volume"),
        QStringLiteral("Scale"),          QStringLiteral("Scheme_ID"),
    };
    return columns;
}

// Pairs each column with a parameter of the same name, for example "(Data_Type, ObjNumber, …)
// Values (:NEW_Data_Type, :NEW_ObjNumber, …)". A second statement returns the new row's ID.
QString DataInsertSql() {
    QStringList values;
    for (const QString& c : DataColumns()) {
        values.append(QStringLiteral(":NEW_") + c);
    }
    return QStringLiteral(
               "Insert Into ForestData (%1) Values (%2);\nSelect Last_Insert_Autogen() "
               "AS ID")
        .arg(DataColumns().join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QString DataDeleteSql() {
    return QStringLiteral("Delete From ForestData Where ID = :OLD_ID");
}

// Re-reads one row with the same columns and joins as the list, keyed by the row's old ID.
QString DataFetchRowSql() {
    return DataSelectList() + QStringLiteral(" Where f.ID = :OLD_ID");
}

// ID is not listed, so each copy gets a new one, and Layer_ID is carried even though the reads
// omit it. arg() fills both %1 markers. With :Source equal to :Target the kind's rows are doubled,
// in ID order.
QString CopyKindSql() {
    const QString carried = QStringLiteral(
        "ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, TaxationUnit, Area, "
        "AreaCutting, FormCutting, TypeCutting_ID, Farm_ID, Tree_ID, VolumeCutting, Object_ID, "
        "Object_Name, Measure_ID, UnitType_ID, Resource_ID, Volume, Scale, Scheme_ID, Layer_ID");
    return QStringLiteral(
               "Insert Into ForestData (Data_Type, %1) Select :Target, %1 From ForestData Where "
               "Data_Type = :Source Order By ID")
        .arg(carried);
}

// Grouping by the key gives one row per object; the remaining columns come from one layer row of
// that group.
QString ObjectListSql() {
    return QStringLiteral("Select ") + objectkey::Sql(QStringLiteral("fl.")) +
           QStringLiteral(
               " as ObjID, fl.ObjNumber, (Select d.Content From d_Forestries d Where d.ID = "
               "fl.Forestry_ID) as Forestry, (Select d.Content From d_SubForestries d Where d.ID "
               "= fl.SubForestry_ID) as SubForestry, (Select d.Content From d_Tracts d Where d.ID "
               "= fl.Tract_ID) as Tract, fl.Quarter From ForestLayers fl Group By ObjID");
}

// The unaliased key expression matches the unaliased ForestLayers. Ordering by ID makes the
// lowest-ID layer row the one returned.
QString ObjectRowSql() {
    return QStringLiteral(
               "Select ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter From ForestLayers "
               "Where ") +
           objectkey::Sql() + QStringLiteral(" = :ObjID Order By ID Limit 1");
}

// Farm is the joined text alias, so farms sort by their text. The other keys sort by identifier.
QString PrintDataSelect() {
    return DataSelect() + QStringLiteral(
                              " Order By f.ObjNumber, f.Forestry_ID, f.SubForestry_ID, f.Tract_ID, "
                              "f.Quarter, f.TypeCutting_ID, Farm, f.Tree_ID");
}

// RowCount is 0 for an empty kind. Otherwise it counts the kind's rows, while the other columns
// come from one of those rows.
QString PrintDataBlankSelect() {
    // An aggregate without grouping: exactly one row, its columns NULL when no row matches.
    return dataSelectFrom(QStringLiteral(", Count(*) as RowCount")) +
           QStringLiteral(" Where f.Data_Type = :Data_Type");
}

}  // namespace declaration_sql
