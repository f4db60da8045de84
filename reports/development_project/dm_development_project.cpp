/*
 * Sets up the project's data module: a connection module, and queries for the header, the document
 * structure, the introduction, the comments, the contract list and every section table of
 * pol::SectionTables. Editable queries get insert, delete and re-fetch statements; their modify
 * text is left empty. Section queries re-read themselves after a post or delete, and two of them
 * enforce extra row rules. Each query the print uses is registered under a report dataset name,
 * and these named sources are what the templates are prepared against.
 */
#include "reports/development_project/dm_development_project.h"

#include "core/dac/dm_fdac.h"
#include "core/forms/print_forms.h"
#include "platform/base/error.h"
#include "platform/db/query.h"

namespace {

// The trimmed name of a Partners row p: the organisation and the person's names; rows kept in
// the plain name columns only are named from those.
const char* const kPartnerName =
    "coalesce(nullif(Trim(ifnull(p.Org_Name, '') || ' ' || ifnull(p.Per_FirstName, '') || ' ' || "
    "ifnull(p.Per_LastName, '') || ' ' || ifnull(p.Per_Partmonic, '') || ' ' || "
    "ifnull(p.Ip_FirstName, '') || ' ' || ifnull(p.Ip_LastName, '') || ' ' || "
    "ifnull(p.Ip_Partmonic, '')), ''), Trim(ifnull(p.Org_Name, '') || ' ' || "
    "ifnull(p.LastName, '') || ' ' || ifnull(p.FirstName, '') || ' ' || ifnull(p.Partmonic, "
    "'')))";

// The contract's one-line description of a Documents row d.
const char* const kDocContent =
    "Trim(ifnull(d.Doc_Name, '') || ' ' || ifnull(d.Doc_Series, '') || ' №' || "
    "ifnull(d.Doc_Number, '') || ' от ' || ifnull(strftime('%d.%m.%Y', d.Doc_Date), ''))";

// One list serves both the select list of DevPrjSelectSql and the insert statement in the
// constructor, so the read and the write columns stay in the same order. SurveyWorkBool is the one
// column read under a lower-case alias.
const char* const kHeaderColumns[] = {
    "Subject_ID",
    "Position",
    "TotalArea",
    "Grounds",
    "Partner_ID",
    "UsageType",
    "Address",
    "Contract_ID",
    "Contract_RegNumber",
    "Contract_RegDate",
    "UsePeriodYears",
    "UsePeriodMonths",
    "UsePeriodDays",
    "ExAuthority_ID",
    "ExAuthority_Name",
    "Regulations",
    "ValidityPeriod",
    "Developer_ID",
    "Signer_Date",
    "Signer_Org",
    "YearForestManagement",
    "BasisForChange",
    "CadastralNumber",
    "Resin_Technologies",
    "NonTimber_Technologies",
    "Food_Characteristics",
    "Food_Technologies",
    "Agri_Technologies",
    "SurveyWorkBool",
};

}  // namespace

QString TdmDevelopmentProject::DevPrjSelectSql() {
    // The ID comes first, so field 0 of qDevPrj is the key, and qAfterPost relies on that.
    QStringList items{QStringLiteral("h.ID")};
    for (const char* c : kHeaderColumns) {
        items.append(qstrcmp(c, "SurveyWorkBool") == 0
                         ? QStringLiteral("h.SurveyWorkBool as surveyWorkBool")
                         : QStringLiteral("h.") + QLatin1String(c));
    }
    items.append(QStringLiteral(
        "(Select s.Content From d_Subjects s Where s.ID = h.Subject_ID) as Subject"));
    // The Partners name is built once and used twice, for the user and the developer. When every
    // first-style column is empty, nullif turns the trimmed text to null and the plain name
    // columns are used instead.
    items.append(QStringLiteral("(Select %1 From Partners p Where p.ID = h.Partner_ID) as "
                                "Partner_Name")
                     .arg(QLatin1String(kPartnerName)));
    items.append(QStringLiteral("(Select %1 From Partners p Where p.ID = h.Developer_ID) as "
                                "Developer_Name")
                     .arg(QLatin1String(kPartnerName)));
    // The forest user's contact as the XML files it: the contact phone and mail, trimmed,
    // each only when there is one.
    const QString phone = print_forms::trimmedSql(QStringLiteral("p.Emp_Phone"));
    const QString mail = print_forms::trimmedSql(QStringLiteral("p.Emp_Email"));
    // Example: a phone with no mail gives "Телефон: <phone>"; when both are present they are
    // joined by ", "; when neither is present the result is empty.
    items.append(QStringLiteral("(Select iif(%1 <> '', 'Телефон: ' || %1, '') || iif(%1 <> '' and "
                                "%2 <> '', ', ', '') || iif(%2 <> '', 'Адрес электронной почты: "
                                "' || %2, '') From Partners p Where p.ID = h.Partner_ID) as "
                                "Partner_ContactInformation")
                     .arg(phone, mail));
    // This one is not conditional: the labels appear even when the developer's address, phone or
    // mail is empty.
    items.append(QStringLiteral(
        "(Select Trim('Адрес: ' || ifnull(p.Emp_Address, '') || ', Телефон: ' || "
        "ifnull(p.Emp_Phone, '') || ', Адрес электронной почты: ' || ifnull(p.Emp_Email, '')) "
        "From Partners p Where p.ID = h.Developer_ID) as Developer_ContactInformation"));
    items.append(
        QStringLiteral("(Select %1 From Documents d Where d.ID = h.Contract_ID) as Contract")
            .arg(QString::fromUtf8(kDocContent)));
    items.append(QStringLiteral(
        "(Select a.Content From d_ExAuthorities a Where a.ID = h.ExAuthority_ID) as ExAuthority"));
    return QStringLiteral("Select ") + items.join(QStringLiteral(", ")) +
           QStringLiteral(" From ForestDevelopmentProject h");
}

QString TdmDevelopmentProject::StructSelectSql() {
    return QStringLiteral(
        "Select ID, BeforeTable, Table_Number, ID_Table as Id_Table, AfterTable From "
        "Pol_DocumentStructure Order By ID");
}

QString TdmDevelopmentProject::StructRepSelectSql() {
    // Only rows with a positive table number are kept, a null number counting as 0. Empty before
    // and after texts come out as a single space.
    return QStringLiteral(
        "Select ID, ID_Table as Id_Table, ifnull(Table_Number, 0) as Table_Number, "
        "iif(ifnull(BeforeTable, '') = '', ' ', BeforeTable) as BeforeTable, "
        "iif(ifnull(AfterTable, '') = '', ' ', AfterTable) as AfterTable From "
        "Pol_DocumentStructure Where ifnull(Table_Number, 0) > 0 Order By ID");
}

QString TdmDevelopmentProject::DocListSelectSql() {
    // The contract list keeps only documents of type 1 or 2, each described the same way as the
    // header's Contract field.
    return QStringLiteral("Select d.ID, %1 as Content From Documents d Where d.Doc_Type in (1, 2)")
        .arg(QString::fromUtf8(kDocContent));
}

TdmDevelopmentProject::TdmDevelopmentProject(QObject* AOwner, std::uintptr_t a_handle,
                                             const QString& a_path, const QString& a_dbfile)
    : QObject(AOwner) {
    setObjectName(QStringLiteral("dmDevelopmentProject"));
    // The connection module comes first, with the module's own owner, so that every component
    // below finds its connection.
    // Without an owner the module keeps the connection module itself.
    dm = new TdmFDac(AOwner != nullptr ? AOwner : this, a_handle, a_path);
    dm->dbFile = a_dbfile;

    const auto makeQuery = [this](const QString& name, const QString& sql) {
        // Every query shares the connection and the write transaction; qDocList alone is switched
        // to the read transaction below.
        auto* q = new db::Query(dm->con, this);
        q->setObjectName(name);
        q->setTransaction(dm->trWrite);
        q->setSql(sql);
        return q;
    };
    const auto makeUpdate = [this](db::Query* q) {
        auto* u = new db::UpdateSql(this);
        // The update object takes the query's name with "USQL" appended, for example
        // "qDevPrjUSQL".
        u->setObjectName(q->objectName() + QStringLiteral("USQL"));
        q->setUpdateSql(u);
        return u;
    };

    qDevPrj = makeQuery(QStringLiteral("qDevPrj"), DevPrjSelectSql());
    qDevPrjUSQL = makeUpdate(qDevPrj);
    {
        QStringList columns, values;
        for (const char* c : kHeaderColumns) {
            // Parameters follow the field names as selected, so the aliased column binds
            // :NEW_surveyWorkBool while the column list keeps SurveyWorkBool.
            const QString field = qstrcmp(c, "SurveyWorkBool") == 0
                                      ? QStringLiteral("surveyWorkBool")
                                      : QLatin1String(c);
            columns.append(QLatin1String(c));
            values.append(QStringLiteral(":NEW_") + field);
        }
        // The second statement returns the new row's ID so that the inserted row gets its key.
        qDevPrjUSQL->insertSql =
            QStringLiteral(
                "Insert Into ForestDevelopmentProject (%1) Values (%2);\nSelect "
                "Last_Insert_Autogen() as ID")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
        // Changes are written by the data layer: only the columns changed, matched by their
        // old values, so that two users of one project keep each other's changes.
        qDevPrjUSQL->modifySql.clear();
        qDevPrjUSQL->deleteSql =
            QStringLiteral("Delete From ForestDevelopmentProject Where ID = :OLD_ID");
        // The re-fetch reuses the full select, lookups included, limited to the old ID.
        qDevPrjUSQL->fetchRowSql = DevPrjSelectSql() + QStringLiteral(" Where h.ID = :OLD_ID");
    }

    qStruct = makeQuery(QStringLiteral("qStruct"), StructSelectSql());
    // qStruct has no update object; edits go to Pol_DocumentStructure through its update table and
    // ID key.
    qStruct->setUpdateTable(QStringLiteral("Pol_DocumentStructure"));
    qStruct->setKeyFields(QStringLiteral("ID"));

    qStructRep = makeQuery(QStringLiteral("qStructRep"), StructRepSelectSql());
    qStructRep->setReadOnly(true);

    // The paragraphs carry their row identifier, so that two equal paragraphs stay two rows.
    qIntro = makeQuery(QStringLiteral("qIntro"),
                       QStringLiteral("Select ID, Content From Pol_Introduction Order By ID"));
    qIntroUSQL = makeUpdate(qIntro);
    qComm = makeQuery(QStringLiteral("qComm"),
                      QStringLiteral("Select ID, Content From Pol_Comments Order By ID"));
    qCommUSQL = makeUpdate(qComm);
    // The introduction and the comments share the same statements, differing only in the table
    // name.
    for (auto [u, table] : {std::pair{qIntroUSQL, QStringLiteral("Pol_Introduction")},
                            std::pair{qCommUSQL, QStringLiteral("Pol_Comments")}}) {
        u->insertSql = QStringLiteral(
                           "Insert Into %1 (Content) Values (:NEW_Content);\nSelect "
                           "Last_Insert_Autogen() as ID")
                           .arg(table);
        u->deleteSql = QStringLiteral("Delete From %1 Where ID = :OLD_ID").arg(table);
        u->fetchRowSql = QStringLiteral("Select ID, Content From %1 Where ID = :OLD_ID").arg(table);
    }

    qDocList = makeQuery(QStringLiteral("qDocList"), DocListSelectSql());
    qDocList->setTransaction(dm->trRead);
    qDocList->setReadOnly(true);

    // Each section query is filed under its query name in byName_, which SectionQuery and the
    // member binding below read.
    for (const pol::SectionTable& t : pol::SectionTables()) {
        db::Query* q = makeQuery(t.query(), pol::StatementOf(t));
        db::UpdateSql* u = makeUpdate(q);
        const pol::UpdateStatements s = pol::UpdateStatementsOf(t);
        u->insertSql = s.insertSql;
        // The section's modify text would write every column from this window's copy; the
        // data layer's own writes only what was changed.
        u->deleteSql = s.deleteSql;
        u->fetchRowSql = s.fetchRowSql;
        q->setUpdateTable(QLatin1String(t.table));
        q->setKeyFields(QStringLiteral("ID"));
        q->events.afterPost = [this](db::Query& d) { qAfterPost(d); };
        q->events.afterDelete = [this](db::Query& d) { qAfterDelete(d); };
        sectionQueries_.push_back(q);
        byName_.insert(t.query(), q);
    }
// Each member qXxx named by POL_SECTION_QUERIES is taken from byName_; a name without a section
// table leaves that member null.
#define POL_BIND_QUERY(n) q##n = byName_.value(QStringLiteral("q" #n));
    POL_SECTION_QUERIES(POL_BIND_QUERY)
#undef POL_BIND_QUERY
    qAvAnVol->events.beforeInsert = [this](db::Query& d) { qAvAnVolBeforeInsert(d); };
    qFireChar->events.beforePost = [this](db::Query& d) { qFireCharBeforePost(d); };

    // These names are what the templates refer to; the section names are the same reportDataset
    // names that AttachEmptyRowRule compares against.
    addDataset(QStringLiteral("frPolHdr"), qDevPrj);
    addDataset(QStringLiteral("frPolIntro"), qIntro);
    addDataset(QStringLiteral("frStruct"), qStructRep);
    for (const pol::SectionTable& t : pol::SectionTables()) {
        addDataset(t.reportDataset(), byName_.value(t.query()));
    }
}

TdmDevelopmentProject::~TdmDevelopmentProject() = default;

void TdmDevelopmentProject::addDataset(const QString& name, db::Query* q) {
    // The wrappers are held through unique_ptr, so each one keeps its address when the vector
    // grows, because sources_ keeps a reference to it.
    datasets_.push_back(std::make_unique<report::QueryDataset>(*q));
    sources_.add(name, *datasets_.back());
}

db::Query* TdmDevelopmentProject::SectionQuery(const pol::SectionTable& t) const {
    // Null for a table or name that was never registered.
    return byName_.value(t.query(), nullptr);
}

db::Query* TdmDevelopmentProject::SectionQuery(const QString& name) const {
    return byName_.value(name, nullptr);
}

void TdmDevelopmentProject::qAfterPost(db::Query& DataSet) {
    // The re-read brings the lookup texts, totals and percentages of the posted row; the row
    // stays current wherever the order put it.
    const QVariant id = DataSet.field(0).value();
    DataSet.disableControls();
    try {
        DataSet.refresh();
        DataSet.locate(DataSet.field(0).name(), id);
    } catch (...) {
        DataSet.enableControls();
        throw;
    }
    DataSet.enableControls();
}

void TdmDevelopmentProject::qAfterDelete(db::Query& DataSet) {
    DataSet.refresh();
}

void TdmDevelopmentProject::qAvAnVolBeforeInsert(db::Query& DataSet) {
    // The average annual volumes are one row at most; a second one is refused silently.
    if (DataSet.recordCount() > 0) {
        // db::Abort stops the insert without an error message.
        throw db::Abort();
    }
}

void TdmDevelopmentProject::qFireCharBeforePost(db::Query& DataSet) {
    // Null values in AreaFireClasses_1 to AreaFireClasses_5 are stored as 0 before each post.
    for (int i = 1; i <= 5; ++i) {
        db::Field& f = DataSet.fieldByName(QStringLiteral("AreaFireClasses_%1").arg(i));
        if (f.isNull()) {
            f.setValue(0);
        }
    }
}
