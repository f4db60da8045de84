#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/ui/lookup_connection.h"
#include "platform/xml/document.h"

class QComboBox;
class QWidget;

// The connection module: the shared access object for one SQLite database file. Every report
// dialog owns one on the project database; the dictionary exchange and the upgrade open
// further ones on other files. Besides the connection it carries what every dialog needs: the
// application folder, the database file, the owner window of its message boxes, the loaded
// settings and the window scale, the shared queries of forest layers, layer objects and points,
// documents and partners, and the XML document the writers fill.
//
// Ownership: the module is a QObject owned by AOwner (or by its creator when AOwner is null).
// Its components are its children, each named as the system names it (objectName "qDocs").
// Queries returned by OpenSQL without a query of the caller's belong to the caller.
//
// It is the connection of the lookup lists opened on it (SprSelect): their queries read
// through trRead, or trWrite while their rows can be edited, at the module's window scale.
//
// Threads: the thread that created it only.
class TdmFDac : public QObject, public ui::LookupConnection {
    Q_OBJECT
  public:
    // Create: builds the components, stores the folder and the window; does not connect.
    // a_handle: owner window of the module's message boxes (a host window handle or the
    // winId() of a dialog of ours; 0: none). a_path: the application folder, used as passed.
    TdmFDac(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path);
    // DataModuleDestroy: closes the module's own queries (with their events), then the
    // connection: other queries on it are detached without events, an open transaction is
    // rolled back.
    ~TdmFDac() override;

    // --- Fields ---

    QString AppPath;         // application folder (ends with '/')
    QString dbFile;          // the database file Connect opens; empty after construction
    std::uintptr_t Handle;   // owner window of the module's message boxes
    TSettings Settings;      // loaded by the report export, saved when the dialog closes
    double cWinScale = 1.0;  // Settings.WinScale / 100, set by the report export

    // The owner of the module's message boxes as a widget (Handle resolved; may be null).
    QWidget* ownerWindow() const;

    // Components (children of the module).
    db::Connection* con;
    db::Transaction* trRead;   // the queries of OpenSQL, qObj, qPartners
    db::Transaction* trWrite;  // cmd, qLayers, qDocs, the default transaction
    db::Command* cmd;          // runs the statements of ExecSQL
    xml::Document xml;         // filled and saved by the XML writers

    // Forest layers with their contour comment; edited through qLayersUSQL (no inserts).
    db::Query* qLayers;
    db::UpdateSql* qLayersUSQL;
    // The forest objects (ForestLayers grouped by ObjID) and their measured points.
    db::Query* qObj;
    db::Query* qObjPoints;
    // Every Documents row with its one-line description and whether it stores a file and a
    // signature (never their bytes); edited through qDocsUSQL.
    db::Query* qDocs;
    db::UpdateSql* qDocsUSQL;
    // Every Partners row with display columns; posts write its base columns.
    db::Query* qPartners;

    // Bound by name each time qLayers (qDocs) opens; null after construction.
    db::Field* LayersIdField = nullptr;
    db::Field* LayersObjNumberField = nullptr;
    db::Field* LayersForestryField = nullptr;
    db::Field* LayersSubForestryField = nullptr;
    db::Field* LayersTractField = nullptr;
    db::Field* LayersQuarterField = nullptr;
    db::Field* LayersOverallAreaField = nullptr;
    db::Field* LayersUsageAreaField = nullptr;

    db::Field* DocsIdField = nullptr;
    db::Field* DocsDocTypeField = nullptr;
    db::Field* DocsDocSeriesField = nullptr;
    db::Field* DocsDocNumberField = nullptr;
    db::Field* DocsDocDateField = nullptr;
    db::Field* DocsDocNameField = nullptr;
    db::Field* DocsDocIssueField = nullptr;
    db::Field* DocsFileNameField = nullptr;
    db::Field* DocsFileExtField = nullptr;
    // Whether the row stores a file (File_Obj) and a signature (File_Sign): 1 or 0. The bytes
    // themselves are not read by qDocs; WriteStoredFile reads them by the row's key.
    db::Field* DocsHasFileObjField = nullptr;
    db::Field* DocsHasFileSignField = nullptr;

    // --- Operations ---

    // Opens dbFile (closing an open connection first). Never creates a file and never raises:
    // a missing file shows "Файл базы данных \"<name>\" не найден.", any other failure its
    // message, both captioned "Ошибка" and owned by Handle; the result is then false.
    bool Connect();

    // Closes q, sets its text to txt formatted with args (base::format: "%s", "%d", "%%"),
    // recreates its parameters from the :Name markers in order of first appearance, gives
    // parameter i the value par[i] (a null QVariant: NULL; further values ignored) and opens
    // it. The query keeps its connection (con when it has none) and its transaction.
    // Failures are base::Error.
    db::Query& OpenSQL(db::Query& q, const QString& txt, const QVariantList& args = {},
                       const QVariantList& par = {});
    // The same on a new query on con with trRead, which belongs to the caller.
    std::unique_ptr<db::Query> OpenSQL(const QString& txt, const QVariantList& args = {},
                                       const QVariantList& par = {});

    // Runs txt formatted with args through cmd, parameters bound as in OpenSQL.
    // AutoCommit: the text runs in a transaction of trWrite of its own, committed on success.
    // In every case a failure leaves nothing of the text behind: the statements of a failed
    // text are rolled back (the transaction of AutoCommit is rolled back, never committed;
    // without AutoCommit a savepoint undoes the text and an outer transaction stays open),
    // the failure is written to the log as "ExecSQL: <message>" and raised (base::Error).
    void ExecSQL(const QString& txt, const QVariantList& args, const QVariantList& par,
                 bool AutoCommit);

    // The column ContentName of the first row of TabName whose KeyName equals KeyValue
    // (IsPartial: begins with it, LIKE rules: '%' and '_' in the key are wildcards, Latin
    // letters ignore case), as text; empty text when no row matches or the value is NULL.
    // The key is bound as a text parameter, never written into the statement; table and
    // column names are written as identifiers. Failures are base::Error.
    QString GetContent(const QString& TabName, const QString& KeyName, const QString& KeyValue,
                       const QString& ContentName, bool IsPartial);

    // Fills a drop-down list from SQLText (run unchanged, no parameters): column 0 as text
    // into CodeLst, column 1 as text into Ctrl's items; with IsDash first an empty code and
    // the item "-". The selected index becomes that of the last row whose code equals
    // CurrentValue exactly (with IsDash 0 when none; else -1), also when the statement fails
    // (the failure is then raised).
    void GetComboBoxList(QComboBox* Ctrl, QStringList& CodeLst, const QString& SQLText,
                         const QString& CurrentValue, bool IsDash);

    // Suspend (resume) the bound controls of every query that is a direct child of Owner,
    // counted per query.
    static void DisableAllControls(QObject* Owner);
    static void EnableAllControls(QObject* Owner);

    // The one header row of a document: when the open header query holds no row (a new
    // project, or a project whose row another program deleted while the dialog was open), a
    // row is made, every column but ID empty, posted and read back, as the first opening makes
    // it, unless another workplace made one since the query read: the query then reads that
    // one. The look and the insert are one write transaction. True when the query holds a row
    // now that it did not hold. A query that is closed, editing or holds a row is left alone.
    // A failure of the post (a project that cannot be written) is raised.
    static bool EnsureHeaderRow(db::Query* q);

    // --- Event handlers of the shared queries ---

    void qLayersAfterOpen(db::Query& DataSet);  // binds the Layers*Field references
    void qDocsAfterOpen(db::Query& DataSet);    // binds the Docs*Field references
    void qBeforeClose(db::Query& DataSet);      // posts a pending edit
    void qAfterDelete(db::Query& DataSet);      // refreshes
    // Remembers the integer value of field 0, refreshes, locates it again. Bound to nothing
    // here; dialogs may bind it.
    void qAfterPost(db::Query& DataSet);

    // The statement texts put in place by the constructor.
    static const QString& LayersSelectSql();
    static const QString& DocsSelectSql();
    static const QString& ObjSelectSql();
    static const QString& ObjPointsSelectSql();
    static const QString& PartnersSelectSql();

  private:
    // The parameters ExecSQL read from cmd's text the last time it set one.
    int execParams_ = -1;
    // The format and arguments of ExecSQL's last text, and the text they made: a paste runs
    // the same insert for every line.
    QString execFormat_;
    QVariantList execArgs_;
    QString execText_;
    // The statements GetContent built, by the names they were built of.
    struct ContentSql {
        QString table;
        QString key;
        QString content;
        bool partial;
        QByteArray sql;
    };
    std::vector<ContentSql> contentSql_;
    const QByteArray& contentSql(const QString& TabName, const QString& KeyName,
                                 const QString& ContentName, bool IsPartial);

    // ui::LookupConnection: reached only through a lookup request.
    void attachLookupList(db::Query& list, bool editable) const override;
    double lookupFormScale() const override;
    double lookupGridScale() const override;
};
