/*
 * Builds the data module behind the two 3.0.5 report dialogs, where one set of report traits picks
 * the tables, key columns, indicator type, print texts and schema for each report. The constructor
 * creates the connection module, then three editable queries (header, rows, attachments) with
 * generated insert, delete and fetch statements, and three read-only ones (document list, print
 * header, print rows). All SQL text is assembled from small helpers that put a dictionary row's
 * text beside each key column. After a post the edited query re-reads and returns to the same ID,
 * and after a delete it re-reads. Before the header or attachments query closes, a pending edit is
 * posted, and the destructor clears these handlers before the owner frees the queries.
 */
#include "reports/federal_305/federal_module.h"

#include <QStringList>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/forms/paste.h"
#include "core/forms/print_forms.h"
#include "core/forms/row_commands.h"
#include "core/log.h"
#include "platform/base/number.h"
#include "platform/db/query.h"
#include "reports/federal_305/binding/namespaces.h"

namespace federal305 {

// A blank or all-space cell counts as 0 rather than as no amount, so "  " gives 0.0. Any other
// text is trimmed and handed to base::textToNumber, whose result is returned as it is.
std::optional<double> StoredAmount(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return 0.0;
    }
    return base::textToNumber(trimmed);
}

// Built once on first call and kept for the program's life, so callers may hold the reference.
// rateType 1 restricts the print rows and pasted indicators to d_ReportRates rows of that type.
// RateText::Copied means rows keep their own text, so no computed column is declared. The empty
// printGroup adds no group column to the print rows.
const ReportTraits& ReportTraits::FireSecurity() {
    static const ReportTraits t{
        .header = QStringLiteral("Ffs_Header"),
        .rows = QStringLiteral("Ffs_FireSecurities"),
        .attachments = QStringLiteral("Ffs_Attachments"),
        .number = QStringLiteral("FfsNumber"),
        .date = QStringLiteral("FfsDate"),
        .rowsQuery = QStringLiteral("qFfs"),
        .repRows = QStringLiteral("qRepFfs"),
        .frRows = QStringLiteral("frQFireSecurity"),
        .rateType = 1,
        .rateText = RateText::Copied,
        .printGroup = QString(),
        .printName = QStringLiteral("repFfs"),
        .print = {QStringLiteral("Форма отчета об охране лесов от пожаров"),
                  QStringLiteral(
                      "Представляется: гражданами, в том числе индивидуальными "
                      "предпринимателями, юридическими лицами, осуществляющими в соответствии с "
                      "Лесным кодексом Российской Федерации использование лесов, а также "
                      "осуществляющими мероприятия по охране лесов от пожаров"),
                  QStringLiteral("ФОРМА 1-ОЛ"),
                  QStringLiteral("При использовании лесов, а также осуществлении мероприятий по "
                                 "охране лесов от пожаров"),
                  QStringLiteral("Если проектом освоения лесов, лесохозяйственным регламентом в "
                                 "отчетном квартале не предусмотрены мероприятия по охране лесов "
                                 "от пожаров"),
                  QStringLiteral("Утверждена приказом Минприроды России от 09.03.2017 N 78"),
                  QStringLiteral("ОТЧЕТ ОБ ОХРАНЕ ЛЕСОВ ОТ ПОЖАРОВ"),
                  QStringLiteral("Информация о лице, представляющем отчет об охране лесов от "
                                 "пожаров"),
                  QStringLiteral("Информация о договоре аренды или ином документе, на основании "
                                 "которого представляется отчет об охране лесов от пожаров"),
                  QStringLiteral("Дата договора аренды лесного участка или иного документа"),
                  {87.1, 23.0, 79.9}},
        .schemaFile =
            QStringLiteral("Схемы/forestry_fgis/forestFireSecurity/forestFireSecurity_v3.0.5.xsd"),
        .xmlNamespace = fgis::kNsForestFireSecurity};
    return t;
}

// rateType 2 selects this report's indicators. RateText::Inherited turns on the computed
// ReportRate column and the Coalesce in RowsSelect. printGroup adds rr.Grp_name to the print rows.
const ReportTraits& ReportTraits::Protection() {
    static const ReportTraits t{
        .header = QStringLiteral("Fpt_Header"),
        .rows = QStringLiteral("Fpt_Protections"),
        .attachments = QStringLiteral("Fpt_Attachments"),
        .number = QStringLiteral("FptNumber"),
        .date = QStringLiteral("FptDate"),
        .rowsQuery = QStringLiteral("qFpt"),
        .repRows = QStringLiteral("qRepFpt"),
        .frRows = QStringLiteral("frQProtection"),
        .rateType = 2,
        .rateText = RateText::Inherited,
        .printGroup = QStringLiteral("Grp_name"),
        .printName = QStringLiteral("repFpt"),
        .print = {QStringLiteral("Форма отчета о защите лесов"),
                  QStringLiteral(
                      "Представляется: гражданами, в том числе индивидуальными "
                      "предпринимателями, юридическими лицами, осуществляющими в соответствии с "
                      "Лесным кодексом Российской Федерации использование лесов, а также "
                      "осуществляющими мероприятия по защите лесов"),
                  QStringLiteral("ФОРМА 1-ЗЛ"),
                  QStringLiteral("При использовании лесов, а также осуществлении мероприятий по "
                                 "защите лесов"),
                  QStringLiteral("Если проектом освоения лесов, лесохозяйственным регламентом не "
                                 "предусмотрены рубки лесных насаждений, связанные с "
                                 "осуществлением мероприятий по защите лесов"),
                  QStringLiteral("Утверждена приказом Минприроды России от 09.03.2017 № 78"),
                  QStringLiteral("ОТЧЕТ О ЗАЩИТЕ ЛЕСОВ"),
                  QStringLiteral("Информация о лице, представляющем отчет о защите лесов"),
                  QStringLiteral("Информация о договоре аренды или ином документе, на основании "
                                 "которого представляется отчет о защите лесов"),
                  QStringLiteral("Дата договора аренды или иного документа"),
                  {85.0, 22.9, 82.1}},
        .schemaFile =
            QStringLiteral("Схемы/forestry_fgis/forestProtection/forestProtection_v3.0.5.xsd"),
        .xmlNamespace = fgis::kNsForestProtection};
    return t;
}

namespace {

// The text of a dictionary row beside its identifier.
QString lookup(const QString& table, const QString& key, const QString& as,
               const QString& column = QStringLiteral("Content")) {
    // For example, lookup("d_Forestries", "h.Forestry_ID", "Forestry") gives "(Select d.Content
    // From d_Forestries d Where d.ID = h.Forestry_ID) as Forestry". A key with no dictionary row
    // yields NULL text, and the outer row is still returned.
    return QStringLiteral("(Select d.%1 From %2 d Where d.ID = %3) as %4")
        .arg(column, table, key, as);
}

// A document's one-line description ("Договор аренды №12 от 2020-01-15").
QString docContent(const QString& alias) {
    // ifnull turns each missing part into an empty string, and Trim only strips the ends. A
    // document named "Договор" with no series, number 12 and date 2020-01-15 therefore reads
    // "Договор  №12 от 2020-01-15", with the doubled inner space kept.
    return QStringLiteral(
               "Trim(ifnull(%1.Doc_Name, '') || ' ' || ifnull(%1.Doc_Series, '') || ' №' || "
               "ifnull(%1.Doc_Number, '') || ' от ' || ifnull(%1.Doc_Date, ''))")
        .arg(alias);
}

// Last name, first name and Emp_Partmonic, joined by single spaces; a partner with only a last
// name gives just that name, because Trim drops the spaces at the end.
QString signerName(const QString& alias) {
    return QStringLiteral(
               "Trim(ifnull(%1.Emp_LastName, '') || ' ' || ifnull(%1.Emp_FirstName, '') || ' ' || "
               "ifnull(%1.Emp_Partmonic, ''))")
        .arg(alias);
}

// Key columns, each with the text of its dictionary row beside it ("h.Forestry_ID, (Select ...)
// as Forestry").
struct KeyText {
    // Plain C strings, so the lists can be brace literals; they are wrapped as QLatin1String, so
    // they must hold Latin-1 text only.
    const char* key;
    const char* table;
    const char* as;
    const char* column = "Content";
};

// Emits each key and then its lookup, in the order given, so the select's column order follows the
// list. Alias "f" with the tract entry gives "f.Tract_ID, (Select d.Content From d_Tracts d Where
// d.ID = f.Tract_ID) as Tract".
QString keysWithTexts(const QString& alias, std::initializer_list<KeyText> keys) {
    QStringList parts;
    for (const KeyText& k : keys) {
        const QString key = alias + QLatin1Char('.') + QLatin1String(k.key);
        parts << key
              << lookup(QLatin1String(k.table), key, QLatin1String(k.as), QLatin1String(k.column));
    }
    return parts.join(QStringLiteral(", "));
}

// The subject, district, executive authority and forestry of a report header.
QString headerPlaces() {
    // Shared by the editable header select and the print header, so both show the same place
    // columns under the same names.
    return keysWithTexts(QStringLiteral("h"),
                         {{"Subject_ID", "d_Subjects", "Subject"},
                          {"MunicipalDistrict_ID", "d_MunicipalDistricts", "MunicipalDistrict"},
                          {"ExAuthority_ID", "d_ExAuthorities", "ExAuthority"},
                          {"Forestry_ID", "d_Forestries", "Forestry"}});
}

// The forestry, sub-forestry and tract of a report row.
QString rowPlaces() {
    // Shared by the rows select and the print rows.
    return keysWithTexts(QStringLiteral("f"), {{"Forestry_ID", "d_Forestries", "Forestry"},
                                               {"SubForestry_ID", "d_SubForestries", "SubForestry"},
                                               {"Tract_ID", "d_Tracts", "Tract"}});
}

QString rowUnitType() {
    // The unit is shown by its ShortName, not its Content.
    return keysWithTexts(QStringLiteral("f"),
                         {{"UnitType_ID", "d_UnitTypes", "UnitType", "ShortName"}});
}

QString contractColumn(const QString& expr, const QString& as) {
    // Each contract field is its own scalar subquery keyed by h.Contract_ID, so the editable
    // header select needs no join and yields NULLs when no contract is set. The outer query must
    // alias the header as h.
    return QStringLiteral("(Select %1 From Documents cd Where cd.ID = h.Contract_ID) as %2")
        .arg(expr, as);
}

QStringList headerColumns(const ReportTraits& t) {
    // The columns the header insert writes. Only the number and date names come from the traits.
    // ID is absent because the insert reads it back through Last_Insert_Autogen.
    return {t.number,
            t.date,
            QStringLiteral("DateBegin"),
            QStringLiteral("DateEnd"),
            QStringLiteral("Subject_ID"),
            QStringLiteral("MunicipalDistrict_ID"),
            QStringLiteral("ExAuthority_ID"),
            QStringLiteral("Forestry_ID"),
            QStringLiteral("Partner_ID"),
            QStringLiteral("Signer_Date"),
            QStringLiteral("Contract_ID"),
            QStringLiteral("Contract_RegNumber"),
            QStringLiteral("Contract_RegDate")};
}

const QStringList& rowColumns() {
    // ReportRate is listed even for the inherited report; there its insert value is swapped for
    // the computed expression.
    static const QStringList c{QStringLiteral("ReportRate_ID"), QStringLiteral("ReportRate"),
                               QStringLiteral("Forestry_ID"),   QStringLiteral("SubForestry_ID"),
                               QStringLiteral("Tract_ID"),      QStringLiteral("Quarter"),
                               QStringLiteral("TaxationUnit"),  QStringLiteral("Value"),
                               QStringLiteral("UnitType_ID"),   QStringLiteral("Year")};
    return c;
}

// The four statements through which an edited query writes its table. `valueOf` gives the
// value written for a column (":NEW_<column>" unless a column needs more).
void prepareUpdateSql(db::UpdateSql& u, const QString& table, const QStringList& columns,
                      const QString& fetch, const std::function<QString(const QString&)>& valueOf) {
    // Table names are upper-cased in every generated statement, as in the selects.
    const QString upper = table.toUpper();
    QStringList values;
    for (const QString& c : columns) {
        values.append(valueOf(c));
    }
    // The second statement reads the generated key back under the name ID, so a new row gets its
    // identifier without another query.
    u.insertSql =
        QStringLiteral(
            "Insert Into %1 (%2) Values (%3);\n"
            "Select Last_Insert_Autogen() AS ID")
            .arg(upper, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    // No modify text: the data layer writes only the columns changed and matches their old
    // values, so that a second user's change of the same row is neither overwritten from this
    // window's copy nor lost without a word.
    u.modifySql.clear();
    // Deletes by the row's stored ID alone, whatever its other columns hold.
    u.deleteSql = QStringLiteral("Delete From %1 Where ID = :OLD_ID").arg(upper);
    // The caller's own select narrowed to :OLD_ID, so one row is re-read with the same looked-up
    // texts the grid shows.
    u.fetchRowSql = fetch;
}

// For example, "Value" gives ":NEW_Value".
QString newValue(const QString& column) {
    return QStringLiteral(":NEW_") + column;
}

// Writing queries run on trWrite and stay editable; the others use trRead and are read-only. The
// given owner frees each query.
db::Query* makeQuery(QObject* owner, TdmFDac* dm, const QString& name, bool write) {
    auto* q = new db::Query(dm->con, owner);
    q->setObjectName(name);
    q->setTransaction(write ? dm->trWrite : dm->trRead);
    q->setReadOnly(!write);
    return q;
}

// The update object is named after its query, for example "qHdrUSQL". ID is both key and
// auto-increment field, so every edited table needs an ID column.
db::UpdateSql* makeUpdate(QObject* owner, db::Query* q) {
    auto* u = new db::UpdateSql(owner);
    u->setObjectName(q->objectName() + QStringLiteral("USQL"));
    q->setUpdateSql(u);
    q->setKeyFields(QStringLiteral("ID"));
    q->setAutoIncrementField(QStringLiteral("ID"));
    return u;
}

}  // namespace

TdmFederalReport::TdmFederalReport(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path,
                                   const QString& a_dbfile, const ReportTraits& traits)
    : QObject(AOwner), traits_(traits) {
    // The connection module comes first: every query below runs on its connection.
    dm = new TdmFDac(AOwner, a_handle, a_path);
    dm->dbFile = a_dbfile;

    qHdr = makeQuery(this, dm, QStringLiteral("qHdr"), true);
    qHdrUSQL = makeUpdate(this, qHdr);
    qHdr->setUpdateTable(traits_.header);
    // This text and the fetch below share one select, so a re-read row has the same columns as the
    // opened query.
    qHdr->setSql(HeaderSelect());
    prepareUpdateSql(*qHdrUSQL, traits_.header, headerColumns(traits_),
                     HeaderSelect() + QStringLiteral(" Where h.ID = :OLD_ID"), newValue);

    qRows = makeQuery(this, dm, traits_.rowsQuery, true);
    qRowsUSQL = makeUpdate(this, qRows);
    qRows->setUpdateTable(traits_.rows);
    // The order groups rows by indicator, then by place, from forestry down to taxation unit.
    qRows->setSql(RowsSelect() +
                  QStringLiteral(" Order By f.ReportRate_ID, f.Forestry_ID, f.SubForestry_ID, "
                                 "f.Tract_ID, f.Quarter, f.TaxationUnit"));
    if (traits_.rateText == ReportTraits::RateText::Inherited) {
        // A row that inherits its indicator's text keeps no copy of it: what the grid shows is
        // stored only when it says something else, a changed text goes back the same way, and
        // the row is matched by the text it showed. The declaration keeps the shown text
        // writable through every refresh.
        qRowsUSQL->computedColumns.append(
            {QStringLiteral("ReportRate"), QStringLiteral("ReportRate"),
             QStringLiteral("NullIf(:NEW_ReportRate, (Select d.Content From d_ReportRates d "
                            "Where d.ID = :NEW_ReportRate_ID))"),
             QStringLiteral("Coalesce(NullIf(%1.ReportRate, ''), (Select d.Content From "
                            "d_ReportRates d Where d.ID = %1.ReportRate_ID))")
                 .arg(traits_.rows.toUpper())});
    }
    // The insert stores a computed column as its modify writes it back.
    prepareUpdateSql(
        *qRowsUSQL, traits_.rows, rowColumns(),
        RowsSelect() + QStringLiteral(" Where f.ID = :OLD_ID"), [this](const QString& c) {
            // Evaluated inside prepareUpdateSql, so the computed column must already be appended
            // above. For the protection report a new row's ReportRate is inserted as
            // NullIf(:NEW_ReportRate, indicator text), so a text equal to the indicator's is
            // stored as NULL. The fire-security report declares none, so every value is
            // :NEW_<column>.
            for (const db::UpdateSql::ComputedColumn& cc : qRowsUSQL->computedColumns) {
                if (cc.column == c) {
                    return cc.value;
                }
            }
            return newValue(c);
        });

    qAtt = makeQuery(this, dm, QStringLiteral("qAtt"), true);
    qAttUSQL = makeUpdate(this, qAtt);
    qAtt->setUpdateTable(traits_.attachments);
    qAtt->setSql(AttSelect() + QStringLiteral(" Order By a.ID"));
    // Only the link to the attached document is written; the file name is looked up on each read.
    prepareUpdateSql(*qAttUSQL, traits_.attachments, {QStringLiteral("Attachment_ID")},
                     AttSelect() + QStringLiteral(" Where a.ID = :OLD_ID"), newValue);

    // qDocList, qRepHdr and qRepRows get no update object; they only read.
    qDocList = makeQuery(this, dm, QStringLiteral("qDocList"), false);
    qDocList->setSql(DocListSql());
    qRepHdr = makeQuery(this, dm, QStringLiteral("qRepHdr"), false);
    qRepHdr->setSql(RepHdrSql());
    qRepRows = makeQuery(this, dm, traits_.repRows, false);
    qRepRows->setSql(RepRowsSql());

    // All three editable queries re-read after a post, so looked-up texts and the new ID appear at
    // once.
    for (db::Query* q : {qHdr, qRows, qAtt}) {
        q->events.afterPost = [this](db::Query& d) { qDataAfterPost(d); };
    }
    // Only rows and attachments re-read after a delete; the header query gets no such handler.
    for (db::Query* q : {qRows, qAtt}) {
        q->events.afterDelete = [this](db::Query& d) { qDataAfterDelete(d); };
    }
    // The rows query gets no close handler; only the header and attachments post a pending edit on
    // close.
    for (db::Query* q : {qHdr, qAtt}) {
        q->events.beforeClose = [this](db::Query& d) { qDataBeforeClose(d); };
    }
}

TdmFederalReport::~TdmFederalReport() {
    // Handlers first, so that queries closing while the owner goes fire nothing of ours.
    for (db::Query* q : {qHdr, qRows, qAtt}) {
        // A default-constructed event set drops all three handlers, each of which captures this.
        q->events = db::DataSetEvents();
    }
}

// Serves as qHdr's text and, with a Where clause, as its fetch row, so both must change together.
// The contract appears four ways: a full line, its name, series with number, and its date.
QString TdmFederalReport::HeaderSelect() const {
    const ReportTraits& t = traits_;
    return QStringLiteral("Select h.ID, h.%1, h.%2, h.DateBegin, h.DateEnd, ")
               .arg(t.number, t.date) +
           headerPlaces() +
           QStringLiteral(
               ", h.Partner_ID, (Select %1 From Partners p Where p.ID = h.Partner_ID) "
               "as Signer_Name, h.Signer_Date, h.Contract_ID, ")
               .arg(signerName(QStringLiteral("p"))) +
           contractColumn(docContent(QStringLiteral("cd")), QStringLiteral("Contract")) +
           QStringLiteral(", ") +
           contractColumn(QStringLiteral("cd.Doc_Name"), QStringLiteral("Contract_Name")) +
           QStringLiteral(", ") +
           contractColumn(QStringLiteral("Trim(ifnull(cd.Doc_Series, '') || ' №' || "
                                         "ifnull(cd.Doc_Number, ''))"),
                          QStringLiteral("Contract_Number")) +
           QStringLiteral(", ") +
           contractColumn(QStringLiteral("cd.Doc_Date"), QStringLiteral("Contract_Date")) +
           QStringLiteral(", h.Contract_RegNumber, h.Contract_RegDate From %1 h")
               .arg(t.header.toUpper());
}

// The left join keeps a row whose indicator has no dictionary row, with its rr columns NULL.
QString TdmFederalReport::RowsSelect() const {
    // A row with its own copy shows it; a row that inherits its indicator's text shows it unless
    // the person wrote another.
    const QString rate = traits_.rateText == ReportTraits::RateText::Inherited
                             ? QStringLiteral("Coalesce(NullIf(f.ReportRate, ''), rr.Content)")
                             : QStringLiteral("f.ReportRate");
    return QStringLiteral(
               "Select f.ID, f.ReportRate_ID, rr.RowNn, rr.RowLine, rr.Content as "
               "ReportRate_Content, rr.Measure_Code, %1 as ReportRate, ")
               .arg(rate) +
           rowPlaces() + QStringLiteral(", f.Quarter, f.TaxationUnit, f.Value, f.Year, ") +
           rowUnitType() +
           QStringLiteral(" From %1 f Left Join d_ReportRates rr On rr.ID = f.ReportRate_ID")
               .arg(traits_.rows.toUpper());
}

// Attachment is the linked document's File_Name, or NULL when the link points nowhere.
QString TdmFederalReport::AttSelect() const {
    return QStringLiteral(
               "Select a.ID, a.Attachment_ID, (Select d.File_Name From Documents d Where d.ID = "
               "a.Attachment_ID) as Attachment From %1 a")
        .arg(traits_.attachments.toUpper());
}

// Lists every document of types 1 and 2 with the one-line description built by docContent.
QString TdmFederalReport::DocListSql() {
    return QStringLiteral("Select d.ID, ") + docContent(QStringLiteral("d")) +
           QStringLiteral(" as Content From Documents d Where d.Doc_Type In (1, 2)");
}

QString TdmFederalReport::RepHdrSql() const {
    const ReportTraits& t = traits_;
    // When the partner's PartnerType_ID is NULL or 0, the identity document columns print empty.
    // For example, PartnerType_ID 0 gives Emp_Doc_Name ''.
    const auto identity = [](const char* column) {
        return QStringLiteral(
                   "Case When ifnull(p.PartnerType_ID, 0) = 0 Then '' Else ifnull(ed.%1, '') End "
                   "as Emp_%1")
            .arg(QLatin1String(column));
    };
    // Left joins keep the header row even with no partner, no partner document or no contract;
    // their columns are then NULL.
    return QStringLiteral("Select h.ID, h.%1, h.%2, ").arg(t.number, t.date) +
           // The periodic prints' period line: a stored text that is no date is printed as
           // stored, never as another month, and a period over two years names both.
           print_forms::periodColumnsSql().join(QStringLiteral(", ")) + QStringLiteral(", ") +
           headerPlaces() +
           QStringLiteral(
               ", h.Partner_ID, p.Org_Name, p.Emp_LastName, p.Emp_FirstName, "
               "p.Emp_Partmonic, p.Emp_Address, p.Inn, p.Ogrn, p.Phone, ") +
           signerName(QStringLiteral("p")) + QStringLiteral(" as Signer_Name, ") +
           identity("Doc_Name") + QStringLiteral(", ") + identity("Doc_Series") +
           QStringLiteral(", ") + identity("Doc_Number") +
           QStringLiteral(
               ", h.Signer_Date, h.Contract_ID, cd.Doc_Name as Contract_Name, cd.Doc_Series as "
               "Contract_Series, cd.Doc_Number as Contract_Number, cd.Doc_Date as "
               "Contract_Date, h.Contract_RegNumber, h.Contract_RegDate From %1 h "
               "Left Join Partners p On p.ID = h.Partner_ID "
               "Left Join Documents ed On ed.ID = p.Emp_Document_ID "
               "Left Join Documents cd On cd.ID = h.Contract_ID")
               .arg(t.header.toUpper());
}

QString TdmFederalReport::RepRowsSql() const {
    const ReportTraits& t = traits_;
    // Starts from the indicators of this report's type and left-joins the rows, so every indicator
    // prints even with no rows. Rows agreeing on text, place and unit form one line. The text
    // reads "Площадь" when the row's own text is empty or equals the indicator's, and "Площадь
    // (X)" when the row says X.
    return QStringLiteral("Select rr.RowNn, rr.RowLine, ") +
           (t.printGroup.isEmpty() ? QString() : QStringLiteral("rr.%1, ").arg(t.printGroup)) +
           QStringLiteral(
               "rr.ID as ReportRate_ID, Case When ifnull(f.ReportRate, '') = '' Or f.ReportRate "
               "= rr.Content Then rr.Content Else rr.Content || ' (' || f.ReportRate || ')' End "
               "as ReportRateContent, ") +
           rowPlaces() +
           // SQL reads a stored text ("1,5", as other programs leave it) as far as it looks
           // like a number (1): the texts are summed by the print as the writer reads them.
           QStringLiteral(
               ", f.Quarter, f.TaxationUnit, Sum(Case When typeof(f.Value) In ('integer', "
               "'real') Then f.Value End) as Value, group_concat(Case When typeof(f.Value) In "
               "('text', 'blob') Then Cast(f.Value As Text) End, char(31)) as %1, ")
               .arg(kValueTexts) +
           rowUnitType() +
           QStringLiteral(
               " From d_ReportRates rr Left Join %1 f On rr.ID = f.ReportRate_ID Where "
               "rr.RateType_ID = %2 Group By rr.RowNn, rr.ID, f.ReportRate, rr.RowLine, "
               "f.Forestry_ID, f.SubForestry_ID, f.Tract_ID, f.Quarter, f.TaxationUnit, "
               "f.UnitType_ID Order By rr.ID")
               .arg(t.rows.toUpper())
               .arg(t.rateType);
}

QString TdmFederalReport::PastedReportRate(forms::PasteLookups& lookups,
                                           const QString& text) const {
    // An empty cell passes through unchanged. Other text is matched against d_ReportRates limited
    // to this report's RateType_ID and resolved to its ID.
    if (text.isEmpty()) {
        return text;
    }
    return lookups.key(QStringLiteral("d_ReportRates"), text, false, QStringLiteral("ID"),
                       QStringLiteral("RateType_ID"), traits_.rateType);
}

void TdmFederalReport::qDataAfterPost(db::Query& DataSet) {
    // The ID is taken from the first field, which every editable select puts first, before the
    // refresh can move the cursor; the locate then returns to the posted row. Bound controls stay
    // suspended throughout.
    dialogs::ControlsSuspended suspended(&DataSet);
    const qint64 id = DataSet.field(0).asInteger();
    DataSet.refresh();
    DataSet.locate(DataSet.field(0).name(), QVariant::fromValue<qlonglong>(id));
}

void TdmFederalReport::qDataAfterDelete(db::Query& DataSet) {
    // Re-reading after a delete keeps the grid in step with the table.
    DataSet.refresh();
}

void TdmFederalReport::qDataBeforeClose(db::Query& DataSet) {
    // Posts an edit still in progress, so closing does not drop it.
    if (DataSet.isEditing()) {
        DataSet.post();
    }
}

// qFfs, qFfsUSQL and qRepFfs are further names for the shared rows, rows update and print rows
// objects, not new queries.
TdmForestFireSecurity::TdmForestFireSecurity(QObject* AOwner, std::uintptr_t a_handle,
                                             const QString& a_path, const QString& a_dbfile)
    : TdmFederalReport(AOwner, a_handle, a_path, a_dbfile, ReportTraits::FireSecurity()),
      qFfs(qRows),
      qFfsUSQL(qRowsUSQL),
      qRepFfs(qRepRows) {
    setObjectName(QStringLiteral("dmForestFireSecurity"));
}

// qFpt, qFptUSQL and qRepFpt likewise name the shared rows objects.
TdmForestProtection::TdmForestProtection(QObject* AOwner, std::uintptr_t a_handle,
                                         const QString& a_path, const QString& a_dbfile)
    : TdmFederalReport(AOwner, a_handle, a_path, a_dbfile, ReportTraits::Protection()),
      qFpt(qRows),
      qFptUSQL(qRowsUSQL),
      qRepFpt(qRepRows) {
    setObjectName(QStringLiteral("dmForestProtection"));
}

}  // namespace federal305
