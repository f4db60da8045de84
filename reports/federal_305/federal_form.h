#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/forms/grid_report_form.h"

class QAction;
class QMenu;
class QScrollArea;
class QTabWidget;
class TdmFDac;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DbDateEdit;
class DbEllipsisEdit;
class DbLineEdit;
}  // namespace ui

namespace federal305 {

class TdmFederalReport;
class TdmForestFireSecurity;
class TdmForestProtection;
struct ReportTraits;

// What the two 3.0.5 report dialogs differ in: texts, sizes, names, the rows' key handling, the
// saved window rectangle, the data module and the writer.
struct FederalDialogSpec {
    QString formName;       // "fmForestFireSecurity"
    QString caption;        // "Отчет об охране лесов от пожаров"
    QSize clientSize;       // at design size
    QString xmlCaption;     // the XML button
    QString reportCaption;  // the print button
    int buttonWidth = 220;
    QString rowsPage;     // "tsFireSecurity"
    QString rowsCaption;  // "Показатели охраны лесов от пожаров"
    QString rowsGrid;     // "grFireSecurity"
    QString openingLog;
    QString closingLog;
    QString xmlProposed;  // "forestFireSecurity_%s"
    QString xmlFile;      // "forestFireSecurity.xml"
    // The indicator picker writes the row also when this indicator is chosen again (its text
    // and unit are reset); 0: only a different indicator is written.
    int resetRate = 0;
    // Del inside the grids deletes the row (the protection dialog); otherwise Del clears the
    // cell and Ctrl+Del deletes the row.
    bool delDeletesRow = false;
    TRect TSettings::*rect = nullptr;
    // Creates the report's data module, owned by owner.
    TdmFederalReport* (*createModule)(QObject* owner, std::uintptr_t host, const QString& appFolder,
                                      const QString& databaseFile) = nullptr;
    // Writes the report's document; true when it was written without a problem found and
    // passed its schema. The writer tells the person about every problem it finds.
    bool (*writeXml)(QWidget* parent, TdmFederalReport& module, const QString& xmlPath,
                     const QString& xmlFile, const QString& imgPath, const QString& guid) = nullptr;

    static const FederalDialogSpec& FireSecurity();
    static const FederalDialogSpec& Protection();
};

// The dialog of one 3.0.5 report: the header of the report's single header row, the indicator
// rows, the attachment links and the project's documents and forest users, each edited straight
// into the project database; the print button shows the printed form, the XML button writes the
// report's document into a folder the person names. The deferred load, the row commands and the
// close that stores every pending edit are the frame's (TGridReportForm).
//
// Ownership: the form owns its data module, which owns nothing but its queries; the connection
// module is the form's child too. The grids let go of the queries before they go.
class TFederalReportForm : public TGridReportForm {
    Q_OBJECT
  public:
    explicit TFederalReportForm(const FederalDialogSpec& spec, QWidget* parent = nullptr);

    // --- The frame's part ---
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override;

    const FederalDialogSpec& description() const { return spec_; }
    TdmFederalReport* module() const { return module_; }
    TdmFDac* dm = nullptr;

    // --- Components (objectName as the system names them) ---
    QTabWidget* pc = nullptr;
    QWidget* tsHeader = nullptr;
    QScrollArea* sbHeader = nullptr;
    QWidget* tsRows = nullptr;  // tsFireSecurity / tsProtection
    ui::DataGrid* grRows = nullptr;
    QWidget* tsAttachments = nullptr;
    ui::DataGrid* grAttachments = nullptr;
    QMenu* pmAddRows = nullptr;

    // The header page.
    ui::DbLineEdit* edNumber = nullptr;
    ui::DbDateEdit* dtDate = nullptr;
    ui::DbDateEdit* dtDateBegin = nullptr;
    ui::DbDateEdit* dtDateEnd = nullptr;
    ui::DbEllipsisEdit* edSubject = nullptr;
    ui::DbEllipsisEdit* edMunicapalDictrict = nullptr;
    ui::DbEllipsisEdit* edExAuthority = nullptr;
    ui::DbEllipsisEdit* edForestry = nullptr;
    ui::DbDateEdit* dtSignerDate = nullptr;
    ui::DbLineEdit* edContractRegNumber = nullptr;
    ui::DbDateEdit* dtContractRegDate = nullptr;

    QAction* aSubjectSelect = nullptr;
    QAction* aMunicipalSelect = nullptr;
    QAction* aExAutoritySelect = nullptr;
    QAction* aForestrySelect = nullptr;
    QAction* aPartnerSelect = nullptr;
    QAction* aContractSelect = nullptr;
    QAction* aAddRows = nullptr;

    // --- Handlers ---
    void FormShow() override;
    void tmrTimer() override;
    void FormClose() override;
    void pcChange(int index);

    void aSubjectSelectExecute();
    void aMunicipalSelectExecute();
    void aExAutoritySelectExecute();
    void aForestrySelectExecute();
    void aPartnerSelectExecute();
    void aContractSelectExecute();
    void aAddRowsExecute();
    void pmAddRowsClick();
    void bbReportClick() override;
    void bbXmlClick() override;
    // On the header page: reads the header row again; on the other pages the grid's refresh.
    void aRefreshTableExecute() override;

    // --- Form methods ---
    ui::DataGrid* PageGrid(QWidget* page) const;
    void SelectReportRate(db::Query& DataSet);
    // The pickers of the rows' and attachments' columns; false for a column without one.
    bool RunPicker(const QString& field, db::Query& DataSet) override;

    // Stores every pending edit of the window and reads the header, the rows and the
    // attachments again (print and XML).
    void PostAndRefresh();

  protected:
    TdmFDac* FrameModule() const override { return dm; }
    db::Query* HeaderQuery() const override;
    db::Query* DocList() const override;
    ui::DataGrid* ActiveGrid() const override;
    std::vector<db::Query*> PendingQueries() const override;

  private:
    void Build();
    void buildHeader(QWidget* content);
    ui::DataGrid* makeGrid(const QString& name);
    QWidget* addGridPage(const QString& name, const QString& caption, ui::DataGrid* grid);
    void HeaderSelect(const QString& keyField, const QString& caption, const QString& sql,
                      bool bySubject, const QString& sortField, const QList<int>& widths, int lines,
                      const QStringList& clears);

    const FederalDialogSpec& spec_;
    TdmFederalReport* module_ = nullptr;
};

// The fire-security report dialog ("Отчет об охране лесов от пожаров").
class TfmForestFireSecurity : public TFederalReportForm {
    Q_OBJECT
  public:
    explicit TfmForestFireSecurity(QWidget* parent = nullptr);
};

// The forest-protection report dialog ("Отчет о защите лесов").
class TfmForestProtection : public TFederalReportForm {
    Q_OBJECT
  public:
    explicit TfmForestProtection(QWidget* parent = nullptr);
};

}  // namespace federal305
