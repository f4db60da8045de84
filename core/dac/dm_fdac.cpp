#include "core/dac/dm_fdac.h"

#include <QComboBox>
#include <QFileInfo>

#include "core/dac/object_key.h"
#include "core/log.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"
#include "platform/ui/wait_cursor.h"

namespace {

QString lines(std::initializer_list<const char*> parts) {
    QStringList out;
    for (const char* p : parts) {
        out.append(QString::fromUtf8(p));
    }
    return out.join(u'\n');
}

const QString& layersSelectList() {
    static const QString s = QStringLiteral(
        "Select fl.ID, ObjNumber, Forestry_ID, (Select d.Content From d_Forestries d Where d.ID = "
        "Forestry_ID) as Forestry, SubForestry_ID, (Select d.Content From d_SubForestries d Where "
        "d.ID = SubForestry_ID) as SubForestry, Tract_ID, (Select d.Content From d_Tracts d Where "
        "d.ID = Tract_ID) as Tract, Quarter, OverallArea, UsageArea, Comment From ForestLayers fl "
        "Inner Join Obj_Contours l On fl.Layer_Type = l.Layer_Type and fl.LayerMI_ID = l.ID");
    return s;
}

const QString& docsSelectList() {
    static const QString s = QStringLiteral(
        "Select ID, Nn, Doc_Type, Doc_Number, Doc_Date, Doc_Series, Doc_Name, Doc_Issue, "
        "Trim(ifnull(Doc_Name, \"\") || \" \" || ifnull(Doc_Series, \"\") || \" №\" || "
        "ifnull(Doc_Number, \"\") || \" от \" || ifnull(Doc_Date, \"\")) as Content, File_Name, "
        "File_Ext, typeof(File_Obj) <> 'null' as Has_File_Obj, typeof(File_Sign) <> 'null' as "
        "Has_File_Sign From Documents");
    return s;
}

db::Query* makeQuery(QObject* owner, db::Connection* con, db::Transaction* tr, const char* name) {
    auto* q = new db::Query(con, owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setTransaction(tr);
    return q;
}

// A text matched literally by Like ... Escape '\': its wildcards and the escape itself escaped.
QString likeLiteral(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') {
            out += u'\\';
        }
        out += c;
    }
    return out;
}

}  // namespace

const QString& TdmFDac::LayersSelectSql() {
    static const QString s =
        layersSelectList() +
        QStringLiteral(" Order By ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter");
    return s;
}

const QString& TdmFDac::DocsSelectSql() {
    static const QString s = docsSelectList() + QStringLiteral(" Order By Doc_Type, ID");
    return s;
}

const QString& TdmFDac::ObjSelectSql() {
    static const QString s =
        lines({
                  "Select ",
                  "%1 as ObjID,",
                  "ObjNumber, Forestry_ID, SubForestry_ID, Tract_ID, Quarter, "
                  "Sum(OverallArea) as OverallArea, Sum(UsageArea) as UsageArea",
                  "From ForestLayers ",
                  "Group By ObjID",
                  "Order By ObjID, Quarter",
                  "",
              })
            .arg(objectkey::Sql());
    return s;
}

const QString& TdmFDac::ObjPointsSelectSql() {
    static const QString s =
        lines({
                  "Select ",
                  "ObjNumber, ",
                  "iif (Binding_ID < 0, \"Привязка\", \"Лесосека (объект)\") Binding,",
                  "Npnt1, Npnt2, Angle, Length, X, Y,",
                  "Object_ID, %1 as ObjID",
                  "From ForestLayers fl Inner Join Obj_Points op On fl.LayerMI_ID = op.Object_ID",
                  "Order By Object_ID, Binding_ID, Npol, Npnt1",
              })
            .arg(objectkey::Sql(QStringLiteral("fl.")));
    return s;
}

const QString& TdmFDac::PartnersSelectSql() {
    static const QString s = lines({
        "Select",
        "ID, PartnerType_ID,",
        "(Select d.Content From d_Partners d Where d.ID = PartnerType_ID) as PartnerType,",
        "(Trim(",
        " ifnull(Org_Name, \"\") || \" \" ||",
        " ifnull(LastName, \"\") || \" \" ||",
        " ifnull(FirstName, \"\") || \" \" ||",
        " ifnull(Partmonic, \"\"))) as PartnerName,",
        "Inn, ",
        "(Trim(",
        " ifnull(Ogrn, \"\") || \" \" ||",
        " ifnull(Snils, \"\"))) as PartnerOgrn,",
        "Email, Phone,",
        "(Trim(",
        " ifnull(Emp_LastName, \"\") || \" \" ||",
        " ifnull(Emp_FirstName, \"\") || \" \" ||",
        " ifnull(Emp_Partmonic, \"\"))) as EmployeeName",
        "From Partners",
    });
    return s;
}

TdmFDac::TdmFDac(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path)
    : QObject(AOwner), AppPath(a_path), Handle(a_handle) {
    setObjectName(QStringLiteral("dmFDac"));
    con = new db::Connection(this);
    con->setObjectName(QStringLiteral("con"));
    // The user reads a failure in the system's words; SQLite's own text goes to the log.
    con->setErrorLog([this](const QString& text) { WriteLog(AppPath, kLogForestry, text); });
    trRead = new db::Transaction(con, this);
    trRead->setObjectName(QStringLiteral("trRead"));
    trWrite = new db::Transaction(con, this);
    trWrite->setObjectName(QStringLiteral("trWrite"));
    cmd = new db::Command(con, this);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setTransaction(trWrite);

    qLayersUSQL = new db::UpdateSql(this);
    qLayersUSQL->setObjectName(QStringLiteral("qLayersUSQL"));
    qLayers = makeQuery(this, con, trWrite, "qLayers");
    qLayers->setUpdateSql(qLayersUSQL);
    qLayers->setKeyFields(QStringLiteral("ID"));
    qLayers->setAutoIncrementField(QStringLiteral("ID"));
    qLayers->events.afterOpen = [this](db::Query& q) { qLayersAfterOpen(q); };
    qLayers->events.beforeClose = [this](db::Query& q) { qBeforeClose(q); };

    qObj = makeQuery(this, con, trRead, "qObj");
    qObjPoints = makeQuery(this, con, trWrite, "qObjPoints");

    qDocsUSQL = new db::UpdateSql(this);
    qDocsUSQL->setObjectName(QStringLiteral("qDocsUSQL"));
    qDocs = makeQuery(this, con, trWrite, "qDocs");
    qDocs->setUpdateSql(qDocsUSQL);
    qDocs->setAutoIncrementField(QStringLiteral("ID"));
    qDocs->events.afterOpen = [this](db::Query& q) { qDocsAfterOpen(q); };
    qDocs->events.afterDelete = [this](db::Query& q) { qAfterDelete(q); };

    // No update statements of its own: posts write the base columns of Partners.
    qPartners = makeQuery(this, con, trRead, "qPartners");
    qPartners->setUpdateTable(QStringLiteral("Partners"));
    qPartners->setKeyFields(QStringLiteral("ID"));
    qPartners->setAutoIncrementField(QStringLiteral("ID"));
    qPartners->events.afterDelete = [this](db::Query& q) { qAfterDelete(q); };

    qLayers->setSql(LayersSelectSql());
    qLayersUSQL->fetchRowSql = layersSelectList() + QStringLiteral(" Where fl.ID = :OLD_ID");
    qLayersUSQL->deleteSql = QStringLiteral("Delete From ForestLayers Where ID = :OLD_ID");
    // Layer and document rows are changed by the data layer's own statement: only the columns
    // changed, matched by their old values, so that the host's tool or a second user editing
    // the same row keeps what it stored, and a row gone meanwhile is reported.

    qDocs->setSql(DocsSelectSql());
    qDocsUSQL->fetchRowSql = docsSelectList() + QStringLiteral(" Where ID = :OLD_ID");
    qDocsUSQL->deleteSql = QStringLiteral("Delete From Documents Where ID = :OLD_ID");
    // The stored files are not among the rows a grid holds: a scan may take hundreds of
    // megabytes. The editor stores them, and the writers read them by the row's key, a piece at
    // a time (WriteStoredFile).
    qDocsUSQL->insertSql = QStringLiteral(
        "Insert Into Documents ( NN, Doc_Type, Doc_Series, Doc_Number, Doc_Date, Doc_Name, "
        "Doc_Issue, File_Name, File_Ext) Values ( :NEW_Nn, :NEW_Doc_Type, "
        ":NEW_Doc_Series, :NEW_Doc_Number, :NEW_Doc_Date, :NEW_Doc_Name, :NEW_Doc_Issue, "
        ":NEW_File_Name, :NEW_File_Ext);\n"
        "Select Last_Insert_Autogen() AS ID");

    qObj->setSql(ObjSelectSql());
    qObjPoints->setSql(ObjPointsSelectSql());
    qPartners->setSql(PartnersSelectSql());
}

TdmFDac::~TdmFDac() {
    // DataModuleDestroy. The module's own queries close with their events (a pending layer
    // edit is posted); queries of other owners on this connection are only detached: their
    // owner may be half destroyed already (a dialog deletes its children after its own
    // destructor), so no handler of theirs may run now. Destroying the connection rolls back
    // an open transaction.
    for (db::Query* q : {qLayers, qObj, qObjPoints, qDocs, qPartners}) {
        try {
            q->close();
        } catch (...) {
            // A pending edit that cannot be posted any more is lost with the window.
        }
    }
    delete con;
    con = nullptr;
}

void TdmFDac::attachLookupList(db::Query& list, bool editable) const {
    list.setConnection(con);
    list.setTransaction(editable ? trWrite : trRead);
}

double TdmFDac::lookupFormScale() const {
    return WinScaleFactor(Settings.WinScale);
}

double TdmFDac::lookupGridScale() const {
    return cWinScale > 0 ? cWinScale : 1.0;
}

QWidget* TdmFDac::ownerWindow() const {
    return ui::hostWidget(Handle);
}

bool TdmFDac::Connect() {
    try {
        if (con->isOpen()) {
            con->close();
        }
        if (!QFileInfo::exists(dbFile)) {
            ui::services().message(ownerWindow(), ui::kCaptionError,
                                   QStringLiteral("Файл базы данных \"%1\" не найден.").arg(dbFile),
                                   ui::Buttons::Ok);
            return false;
        }
        con->open(dbFile);
        return con->isOpen();
    } catch (const std::exception& e) {
        ui::services().message(ownerWindow(), ui::kCaptionError, base::messageOf(e),
                               ui::Buttons::Ok);
        return false;
    }
}

db::Query& TdmFDac::OpenSQL(db::Query& q, const QString& txt, const QVariantList& args,
                            const QVariantList& par) {
    const ui::WaitCursor busy;
    q.close();
    if (q.connection() == nullptr) {
        q.setConnection(con);
    }
    q.params().clear();
    q.setSql(base::format(txt, args));
    q.params().assign(par);
    q.open();
    return q;
}

std::unique_ptr<db::Query> TdmFDac::OpenSQL(const QString& txt, const QVariantList& args,
                                            const QVariantList& par) {
    auto q = std::make_unique<db::Query>(con);
    q->setTransaction(trRead);
    OpenSQL(*q, txt, args, par);
    return q;
}

void TdmFDac::ExecSQL(const QString& txt, const QVariantList& args, const QVariantList& par,
                      bool AutoCommit) {
    const ui::WaitCursor busy;
    bool started = false;
    try {
        // The same format with arguments of the same types and values gives the same text.
        const auto sameArgs = [&] {
            if (args.size() != execArgs_.size()) {
                return false;
            }
            for (qsizetype i = 0; i < args.size(); ++i) {
                if (args[i].typeId() != execArgs_[i].typeId() || args[i] != execArgs_[i]) {
                    return false;
                }
            }
            return true;
        };
        if (execText_.isNull() || txt != execFormat_ || !sameArgs()) {
            execText_ = base::format(txt, args);  // a refused format keeps the texts of before
            execFormat_ = txt;
            execArgs_ = args;
        }
        const QString text = execText_;
        if (text != cmd->sql() || cmd->params().size() != execParams_) {
            cmd->params().clear();
            cmd->setSql(text);
            execParams_ = cmd->params().size();
        } else {
            // The same text again (a paste runs one insert per line): its parameters stay as
            // they were read, their values go.
            for (int i = 0; i < cmd->params().size(); ++i) {
                cmd->params().at(i).clear();
            }
        }
        cmd->params().assign(par);
        if (AutoCommit) {
            trWrite->start();
            started = true;
        }
        // The text runs all or nothing, also inside a caller's transaction.
        cmd->executeAtomic();
        if (AutoCommit) {
            trWrite->commit();
        }
    } catch (const std::exception& e) {
        if (started && trWrite->isActive()) {
            try {
                trWrite->rollback();
            } catch (...) {
            }
        }
        WriteLog(AppPath, kLogForestry, QStringLiteral("ExecSQL: ") + base::messageOf(e));
        throw;
    }
}

const QByteArray& TdmFDac::contentSql(const QString& TabName, const QString& KeyName,
                                      const QString& ContentName, bool IsPartial) {
    for (const ContentSql& c : contentSql_) {
        if (c.partial == IsPartial && c.table == TabName && c.key == KeyName &&
            c.content == ContentName) {
            return c.sql;
        }
    }
    const auto quote = db::quoteIdentifier;
    // A prefix match takes the text literally: its own % and _ are no wildcards.
    const QString sql = QStringLiteral("Select %1 From %2 Where %3 %4 Limit 1")
                            .arg(quote(ContentName), quote(TabName), quote(KeyName),
                                 IsPartial ? QStringLiteral("Like :KeyValue Escape '\\'")
                                           : QStringLiteral("= :KeyValue"));
    // The names come from the program, not from data: a few dozen at most.
    if (contentSql_.size() >= 64) {
        contentSql_.clear();
    }
    contentSql_.push_back({TabName, KeyName, ContentName, IsPartial, sql.toUtf8()});
    return contentSql_.back().sql;
}

QString TdmFDac::GetContent(const QString& TabName, const QString& KeyName, const QString& KeyValue,
                            const QString& ContentName, bool IsPartial) {
    const QByteArray& sql = contentSql(TabName, KeyName, ContentName, IsPartial);
    const QString key = IsPartial ? likeLiteral(KeyValue) + u'%' : KeyValue;
    // A paste looks up every cell of every line: the connection keeps the statement prepared
    // and a text comes back without a dataset. A value a field would show otherwise (a
    // number, a date) is read through one.
    if (const std::optional<QString> text = con->firstText(sql, QVariant(key))) {
        return *text;
    }
    db::Query q(con);
    q.setTransaction(trRead);
    q.setSql(QString::fromUtf8(sql));
    q.params().byName(QStringLiteral("KeyValue")).setValue(key);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

void TdmFDac::GetComboBoxList(QComboBox* Ctrl, QStringList& CodeLst, const QString& SQLText,
                              const QString& CurrentValue, bool IsDash) {
    int selected = -1;
    Ctrl->clear();
    CodeLst.clear();
    if (IsDash) {
        CodeLst.append(QString());
        Ctrl->addItem(QStringLiteral("-"));
        selected = 0;
    }
    try {
        db::Query q(con);
        q.setSql(SQLText);
        q.open();
        const int rows = q.recordCount();
        for (int r = 0; r < rows; ++r) {
            const QString code = q.text(r, 0);
            CodeLst.append(code);
            Ctrl->addItem(q.text(r, 1));
            if (code == CurrentValue) {
                selected = Ctrl->count() - 1;
            }
        }
    } catch (...) {
        Ctrl->setCurrentIndex(selected);
        throw;
    }
    Ctrl->setCurrentIndex(selected);
}

void TdmFDac::DisableAllControls(QObject* Owner) {
    if (Owner == nullptr) {
        return;
    }
    for (QObject* child : Owner->children()) {
        if (auto* q = qobject_cast<db::Query*>(child)) {
            q->disableControls();
        }
    }
}

void TdmFDac::EnableAllControls(QObject* Owner) {
    if (Owner == nullptr) {
        return;
    }
    for (QObject* child : Owner->children()) {
        if (auto* q = qobject_cast<db::Query*>(child)) {
            q->enableControls();
        }
    }
}

bool TdmFDac::EnsureHeaderRow(db::Query* q) {
    if (q == nullptr || !q->isOpen() || q->isEditing() || !q->isEmpty()) {
        return false;
    }
    // Two workplaces opening a new project together both find the header empty; the second must
    // take the row the first made, or each would type into a row of its own and the document
    // would show only one of them. The header is looked for again and made in one write
    // transaction, taken before the look, so that no other program can make it in between.
    db::Connection* con = q->connection();
    const bool own = !con->inTransaction();
    if (own) {
        con->execute(QStringLiteral("BEGIN IMMEDIATE"));
    }
    bool posted = false;
    try {
        const bool none =
            con->scalar(QStringLiteral("Select Not Exists (%1)").arg(q->sql()), q->params())
                .toBool();
        if (none) {
            q->append();
            q->post();
            posted = true;
        }
        if (own) {
            con->execute(QStringLiteral("COMMIT"));
        }
    } catch (...) {
        // Nothing was stored: no empty row is left standing for a header that is not there.
        if (q->isEditing()) {
            q->cancel();
        }
        if (own && con->inTransaction()) {
            try {
                con->execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        if (posted) {
            // The commit failed after the post: the query shows what is stored, not that row.
            try {
                q->refresh();
            } catch (...) {
            }
        }
        throw;
    }
    q->refresh();
    return !q->isEmpty();
}

void TdmFDac::qLayersAfterOpen(db::Query& DataSet) {
    LayersIdField = &DataSet.fieldByName(QStringLiteral("ID"));
    LayersObjNumberField = &DataSet.fieldByName(QStringLiteral("ObjNumber"));
    LayersForestryField = &DataSet.fieldByName(QStringLiteral("Forestry_ID"));
    LayersSubForestryField = &DataSet.fieldByName(QStringLiteral("SubForestry_ID"));
    LayersTractField = &DataSet.fieldByName(QStringLiteral("Tract_ID"));
    LayersQuarterField = &DataSet.fieldByName(QStringLiteral("Quarter"));
    LayersOverallAreaField = &DataSet.fieldByName(QStringLiteral("OverallArea"));
    LayersUsageAreaField = &DataSet.fieldByName(QStringLiteral("UsageArea"));
}

void TdmFDac::qDocsAfterOpen(db::Query& DataSet) {
    DocsIdField = &DataSet.fieldByName(QStringLiteral("ID"));
    DocsDocTypeField = &DataSet.fieldByName(QStringLiteral("Doc_Type"));
    DocsDocSeriesField = &DataSet.fieldByName(QStringLiteral("Doc_Series"));
    DocsDocNumberField = &DataSet.fieldByName(QStringLiteral("Doc_Number"));
    DocsDocDateField = &DataSet.fieldByName(QStringLiteral("Doc_Date"));
    DocsDocNameField = &DataSet.fieldByName(QStringLiteral("Doc_Name"));
    DocsDocIssueField = &DataSet.fieldByName(QStringLiteral("Doc_Issue"));
    DocsFileNameField = &DataSet.fieldByName(QStringLiteral("File_Name"));
    DocsFileExtField = &DataSet.fieldByName(QStringLiteral("File_Ext"));
    DocsHasFileObjField = &DataSet.fieldByName(QStringLiteral("Has_File_Obj"));
    DocsHasFileSignField = &DataSet.fieldByName(QStringLiteral("Has_File_Sign"));
}

void TdmFDac::qBeforeClose(db::Query& DataSet) {
    DataSet.postPending();
}

void TdmFDac::qAfterDelete(db::Query& DataSet) {
    DataSet.refresh();
}

void TdmFDac::qAfterPost(db::Query& DataSet) {
    const qint64 id = DataSet.field(0).asInteger();
    DataSet.refresh();
    DataSet.locate(DataSet.field(0).name(), id);
}
