#pragma once

#include <QHash>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>

#include "core/dialogs/edit_dialog.h"
#include "core/forms/report_frame.h"

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolBar;
class TdmFDac;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class DbDateEdit;
class DbEllipsisEdit;
class DbLineEdit;
class DbLookupCombo;
}  // namespace ui

namespace federal305 {

class TdmFederalReport;
class TdmForestFireSecurity;
class TdmForestProtection;
struct ReportTraits;

// What the two 3.0.5 report dialogs differ in: texts, sizes, names and the rows' key handling.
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

    static const FederalDialogSpec& FireSecurity();
    static const FederalDialogSpec& Protection();
};

// The dialog of one 3.0.5 report: the header of the report's single header row, the indicator
// rows, the attachment links and the project's documents and forest users, each edited straight
// into the project database; the print button shows the printed form, the XML button writes the
// report's document into a folder the person names.
//
// Ownership: the form owns its data module, which owns nothing but its queries; the connection
// module is the form's child too. The grids let go of the queries before they go.
class TFederalReportForm : public TReportForm {
    Q_OBJECT
  public:
    TFederalReportForm(const FederalDialogSpec& spec, TRect TSettings::*rect,
                       QWidget* parent = nullptr);
    ~TFederalReportForm() override;

    // --- The frame's part ---
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override;
    TSettings& ModuleSettings() override;
    void SetWinScale(double factor) override;

    const FederalDialogSpec& description() const { return spec_; }
    TdmFederalReport* module() const { return module_; }
    TdmFDac* dm = nullptr;

    // The editors of documents and partners (replaceable, so tests can script them).
    TEditDialog DocumentEditor;
    TEditDialog PartnerEditor;

    // --- Components (objectName as the system names them) ---
    QToolBar* tbCmds = nullptr;
    QCheckBox* cbForestryFilter = nullptr;
    QTabWidget* pc = nullptr;
    QWidget* tsHeader = nullptr;
    QScrollArea* sbHeader = nullptr;
    QWidget* tsRows = nullptr;  // tsFireSecurity / tsProtection
    ui::DataGrid* grRows = nullptr;
    QWidget* tsAttachments = nullptr;
    ui::DataGrid* grAttachments = nullptr;
    QWidget* tsDocs = nullptr;
    ui::DataGrid* grDocs = nullptr;
    QWidget* tsPartners = nullptr;
    ui::DataGrid* grPartners = nullptr;
    QWidget* pnButtons = nullptr;
    QPushButton* bbXml = nullptr;
    QPushButton* bbReport = nullptr;
    QPushButton* bbCancel = nullptr;
    QTimer* tmr = nullptr;
    QMenu* pmCmds = nullptr;
    QMenu* pmAddRows = nullptr;

    ui::DbLineEdit* edNumber = nullptr;
    ui::DbDateEdit* dtDate = nullptr;
    ui::DbDateEdit* dtDateBegin = nullptr;
    ui::DbDateEdit* dtDateEnd = nullptr;
    ui::DbEllipsisEdit* edSubject = nullptr;
    ui::DbEllipsisEdit* edMunicapalDictrict = nullptr;
    ui::DbEllipsisEdit* edExAuthority = nullptr;
    ui::DbEllipsisEdit* edForestry = nullptr;
    ui::DbLookupCombo* cbPartner = nullptr;
    ui::DbDateEdit* dtSignerDate = nullptr;
    ui::DbLookupCombo* cbContract = nullptr;
    ui::DbLineEdit* edContractRegNumber = nullptr;
    ui::DbDateEdit* dtContractRegDate = nullptr;

    QAction* aSubjectSelect = nullptr;
    QAction* aMunicipalSelect = nullptr;
    QAction* aExAutoritySelect = nullptr;
    QAction* aForestrySelect = nullptr;
    QAction* aPartnerSelect = nullptr;
    QAction* aContractSelect = nullptr;
    QAction* aAddRow = nullptr;
    QAction* aEditRow = nullptr;
    QAction* aDelRow = nullptr;
    QAction* aCommitRow = nullptr;
    QAction* aRefreshTable = nullptr;
    QAction* aCloneRow = nullptr;
    QAction* aClearCell = nullptr;
    QAction* aAddRows = nullptr;
    QAction* aFromDictionary = nullptr;
    QAction* aToDictionary = nullptr;

    // --- Handlers ---
    void FormShow();
    void tmrTimer();
    void FormClose();
    void pcChange(int index);
    void done(int result) override;

    void aSubjectSelectExecute();
    void aMunicipalSelectExecute();
    void aExAutoritySelectExecute();
    void aForestrySelectExecute();
    void aPartnerSelectExecute();
    void aContractSelectExecute();
    void aAddRowExecute();
    void aEditRowExecute();
    void aDelRowExecute();
    void aCommitRowExecute();
    void aRefreshTableExecute();
    void aCloneRowExecute();
    void aClearCellExecute();
    void aAddRowsExecute();
    void aFromDictionaryExecute();
    void aToDictionaryExecute();
    void pmAddRowsClick();
    void bbReportClick();
    void bbXmlClick();

    // --- Form methods ---
    ui::DataGrid* PageGrid(QWidget* page) const;
    bool SelectFromTable(db::Query& DataSet, const QString& Caption, const QString& Table,
                         const QString& KeyField, int Width);
    void SelectForestry(db::Query& DataSet);
    void SelectSubForestry(db::Query& DataSet);
    void SelectTract(db::Query& DataSet);
    void SelectReportRate(db::Query& DataSet);
    bool SelectAttachment(db::Query& DataSet);

    // The grid's selected column: the cursor's, or on a grid without rows the column whose
    // cell was selected last; -1 when none.
    int SelectedColumn(const ui::DataGrid* grid) const;

    // Posts a pending edit of the header, the rows and the attachments and reads them again
    // (print and XML).
    void PostAndRefresh();

  protected:
    // Writes the report's document; true when it was written without a problem found and
    // passed its schema. The writer tells the person about every problem it finds.
    virtual bool RunWriter(const QString& xmlPath, const QString& xmlFile, const QString& imgPath,
                           const QString& guid) = 0;
    // Creates the report's data module.
    virtual TdmFederalReport* CreateDataModule(std::uintptr_t host, const QString& appFolder,
                                               const QString& databaseFile) = 0;

    void showEvent(QShowEvent* event) override;

  private:
    void Build();
    void buildHeader(QWidget* content);
    ui::DataGrid* makeGrid(QWidget* page, const QString& name);
    QWidget* addGridPage(const QString& name, const QString& caption, ui::DataGrid* grid);
    void HeaderSelect(const QString& keyField, const QString& caption, const QString& sql,
                      bool bySubject, const QString& sortField, const QList<int>& widths, int lines,
                      const QStringList& clears);
    bool run(const std::function<void()>& command);

    const FederalDialogSpec& spec_;
    TdmFederalReport* module_ = nullptr;
    QHash<const ui::DataGrid*, int> lastColumn_;
    bool loadStarted_ = false;
    bool closed_ = false;
};

// The fire-security report dialog ("Отчет об охране лесов от пожаров").
class TfmForestFireSecurity : public TFederalReportForm {
    Q_OBJECT
  public:
    explicit TfmForestFireSecurity(QWidget* parent = nullptr);
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override;
    TdmForestFireSecurity* dmFfs = nullptr;
    QWidget* tsFireSecurity = nullptr;
    ui::DataGrid* grFireSecurity = nullptr;

  protected:
    bool RunWriter(const QString& xmlPath, const QString& xmlFile, const QString& imgPath,
                   const QString& guid) override;
    TdmFederalReport* CreateDataModule(std::uintptr_t host, const QString& appFolder,
                                       const QString& databaseFile) override;
};

// The forest-protection report dialog ("Отчет о защите лесов").
class TfmForestProtection : public TFederalReportForm {
    Q_OBJECT
  public:
    explicit TfmForestProtection(QWidget* parent = nullptr);
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override;
    TdmForestProtection* dmFpt = nullptr;
    QWidget* tsProtection = nullptr;
    ui::DataGrid* grProtection = nullptr;

  protected:
    bool RunWriter(const QString& xmlPath, const QString& xmlFile, const QString& imgPath,
                   const QString& guid) override;
    TdmFederalReport* CreateDataModule(std::uintptr_t host, const QString& appFolder,
                                       const QString& databaseFile) override;
};

}  // namespace federal305
