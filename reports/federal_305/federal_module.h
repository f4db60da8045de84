#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class TdmFDac;

namespace forms {
class PasteLookups;
}

namespace db {
class Query;
class UpdateSql;
}  // namespace db

namespace federal305 {

// What the twin 3.0.5 reports (fire security, form 1-ОЛ, and forest protection, form 1-ЗЛ)
// differ in outside their dialogs: the tables, the header's number and date columns, the
// component names, the indicators' rate type in d_ReportRates, how a row's indicator text is
// kept, the printed form's texts and group lines, and the schema of the written document. One
// per report, chosen by the report's module; everything else about the two is the same code.
struct ReportTraits {
    // How a row's text of its indicator relates to the indicator's own (d_ReportRates.Content).
    enum class RateText {
        // The row keeps its own copy: set when the indicator is chosen, then edited by the
        // person.
        Copied,
        // The row shows the indicator's text where it has no text of its own, and stores no
        // copy of it: what the grid shows is stored only when it says something else.
        Inherited,
    };

    // The texts in which the two printed forms differ.
    struct PrintTexts {
        QString formTitle;
        QString presentedBy;
        QString formName;
        QString quarterly;
        QString yearly;
        QString approved;
        QString reportTitle;
        QString personInfo;
        QString contractInfo;
        QString contractDate;
        std::vector<double> titleWidths;  // the columns of the form's title table
    };

    QString header;       // "Ffs_Header"
    QString rows;         // "Ffs_FireSecurities"
    QString attachments;  // "Ffs_Attachments"
    QString number;       // "FfsNumber"
    QString date;         // "FfsDate"
    QString rowsQuery;    // "qFfs"
    QString repRows;      // "qRepFfs"
    QString frRows;       // the report dataset of the printed rows, "frQFireSecurity"
    int rateType = 1;
    RateText rateText = RateText::Copied;
    // The printed rows stand under a line with this column of their indicator whenever it
    // changes ("Grp_name"); empty: no group lines.
    QString printGroup;
    QString printName;  // the printed form's name, "repFfs"
    PrintTexts print;
    // The schema the written document is validated against, under the application folder, and
    // the namespace of its root.
    QString schemaFile;
    QString xmlNamespace;

    static const ReportTraits& FireSecurity();
    static const ReportTraits& Protection();
};

// The report dataset of the print header (both reports).
inline const QString kFrQHeader = QStringLiteral("frQHeader");

// An amount stored as text, as the writer files it and the print sums it: a blank text is 0,
// a number is read with '.' or ',' as separator and blanks between digit groups ("1 000,5");
// anything else is no number (nullopt) and stands as it is stored.
std::optional<double> StoredAmount(const QString& text);

// The column of the printed rows that holds the stored amounts of a line kept as text, joined
// by char(31); its Value sums only the amounts stored as numbers.
inline const QString kValueTexts = QStringLiteral("Value_Texts");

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
                     const QString& a_dbfile, const ReportTraits& traits);
    ~TdmFederalReport() override;

    const ReportTraits& traits() const { return traits_; }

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

    // The ID of the report's own indicator (of its rate type) a pasted text names: the one of
    // that text, else the one that begins with it, letter case aside (forms::PasteNames);
    // base::Error when none or several do. An indicator of the other report's form is never
    // taken. An empty text stays empty.
    QString PastedReportRate(forms::PasteLookups& lookups, const QString& text) const;

    // The statements of the queries (also what the tests read).
    QString HeaderSelect() const;
    QString RowsSelect() const;
    QString AttSelect() const;
    static QString DocListSql();
    QString RepHdrSql() const;
    // Every indicator of the report's rate type with the sums of its rows grouped by text,
    // place and unit; an indicator without rows gives one row with empty place and value.
    // Amounts stored as text are not in Value but in kValueTexts (the print adds them).
    QString RepRowsSql() const;

  private:
    const ReportTraits& traits_;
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
