#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

class TdmFDac;

namespace db {
class Query;
class UpdateSql;
}  // namespace db

namespace federal305 {

// What the twin 3.0.5 reports (fire security, form 1-ОЛ, and forest protection, form 1-ЗЛ)
// differ in as far as their data modules go: the tables, the header's number and date columns,
// the component names and the indicators' rate type in d_ReportRates.
struct ReportTables {
    QString header;       // "Ffs_Header"
    QString rows;         // "Ffs_FireSecurities"
    QString attachments;  // "Ffs_Attachments"
    QString number;       // "FfsNumber"
    QString date;         // "FfsDate"
    QString rowsQuery;    // "qFfs"
    QString repRows;      // "qRepFfs"
    QString frRows;       // the report dataset of the printed rows, "frQFireSecurity"
    int rateType = 1;
    // The protection rows show the indicator's text where the row has no text of its own, and
    // store no copy of it (see RowsSelect); the printed form groups its rows by Grp_name.
    bool protection = false;

    static const ReportTables& FireSecurity();
    static const ReportTables& Protection();
};

// The report dataset of the print header (both reports).
inline const QString kFrQHeader = QStringLiteral("frQHeader");

// The data module of one 3.0.5 report: the one header row, the indicator rows, the attachment
// links, the contract list and the two print queries, all on its own connection module on the
// project database. Posts go to the database at once through the update statements; the module
// starts and commits no transaction of its own.
//
// Ownership: the module and its connection module are children of AOwner (the dialog), so the
// form frees both; the connection module is created first, since the queries run on it.
// Nothing is connected or opened by the constructor.
class TdmFederalReport : public QObject {
    Q_OBJECT
  public:
    TdmFederalReport(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path,
                     const QString& a_dbfile, const ReportTables& tables);
    ~TdmFederalReport() override;

    const ReportTables& tables() const { return tables_; }

    TdmFDac* dm = nullptr;

    db::Query* qHdr = nullptr;
    db::UpdateSql* qHdrUSQL = nullptr;
    db::Query* qRows = nullptr;  // qFfs / qFpt
    db::UpdateSql* qRowsUSQL = nullptr;
    db::Query* qAtt = nullptr;
    db::UpdateSql* qAttUSQL = nullptr;
    db::Query* qDocList = nullptr;
    db::Query* qRepHdr = nullptr;
    db::Query* qRepRows = nullptr;  // qRepFfs / qRepFpt

    // Handlers of the edited queries.
    // After a post the query is read again and stands on the posted row (by its ID).
    void qDataAfterPost(db::Query& DataSet);
    void qDataAfterDelete(db::Query& DataSet);
    // A pending edit is posted when the query closes (header and attachments).
    void qDataBeforeClose(db::Query& DataSet);

    // The statements of the queries (also what the tests read).
    QString HeaderSelect() const;
    QString RowsSelect() const;
    QString AttSelect() const;
    static QString DocListSql();
    QString RepHdrSql() const;
    // Every indicator of the report's rate type with the sums of its rows grouped by text,
    // place and unit; an indicator without rows gives one row with empty place and value.
    QString RepRowsSql() const;

  private:
    const ReportTables& tables_;
};

// The fire-security report's module (form "ФОРМА 1-ОЛ").
class TdmForestFireSecurity : public TdmFederalReport {
    Q_OBJECT
  public:
    TdmForestFireSecurity(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path,
                          const QString& a_dbfile);
    db::Query* qFfs;
    db::UpdateSql* qFfsUSQL;
    db::Query* qRepFfs;
};

// The forest-protection report's module (form "ФОРМА 1-ЗЛ").
class TdmForestProtection : public TdmFederalReport {
    Q_OBJECT
  public:
    TdmForestProtection(QObject* AOwner, std::uintptr_t a_handle, const QString& a_path,
                        const QString& a_dbfile);
    db::Query* qFpt;
    db::UpdateSql* qFptUSQL;
    db::Query* qRepFpt;
};

}  // namespace federal305
