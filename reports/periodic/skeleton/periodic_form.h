#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "core/forms/grid_report_form.h"
#include "reports/periodic/skeleton/dialog_spec.h"

class QAction;
class QMenu;
class QScrollArea;
class QTabWidget;
class TdmFDac;

namespace db {
class Query;
class UpdateSql;
}  // namespace db
namespace ui {
class DataGrid;
}  // namespace ui

namespace periodic {

class HeaderPage;
class TXmlPeriodicWriter;

// The report dialog skeleton shared by the periodic documents (forest use report, forest
// reproduction report, taxation description): a page control with the header page, one page
// per row table, the attachments page and the pages of the project's documents and forest
// users; a toolbar and a popup of row commands acting on the grid of the active page; pickers
// that fill identifier columns from dictionaries through the lookup dialog; rows added from
// another row table or pasted from the clipboard; the print and XML buttons. The deferred
// load, the row commands and the close that stores every pending edit are the frame's
// (TGridReportForm).
//
// A dialog derives from it, fills `spec` (PeriodicDialogSpec) in its constructor and adds what
// no table can say: the header page (BuildHeader), the writer (CreateWriter), the print
// (PrintReport) and any step of its own (the virtual functions below).
//
// The window is built when the connection module is attached (CreateModule or AttachModule),
// before the frame scales it. Ownership: the form owns its connection module (when it created
// it), its queries, grids and actions.
class TPeriodicReportForm : public TGridReportForm {
    Q_OBJECT
  public:
    TPeriodicReportForm(TRect TSettings::*rect, QWidget* parent = nullptr);
    ~TPeriodicReportForm() override;

    // --- The frame's part ---

    // Creates the form's own TdmFDac for the database file and builds the window.
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override;
    // Builds the window on a connection module of the caller's (not owned).
    // REQUIRES: called once, before the window is shown.
    void AttachModule(TdmFDac* module);

    TdmFDac* dm = nullptr;

    // --- Components (objectName as the system names them) ---

    QTabWidget* pc = nullptr;
    QWidget* tsHeader = nullptr;
    QScrollArea* sbHeader = nullptr;
    QMenu* pmAddRows = nullptr;

    db::Query* qHdr = nullptr;
    db::UpdateSql* qHdrUSQL = nullptr;
    db::Query* qDocList = nullptr;
    db::Query* qAtt = nullptr;  // the query of the attachments page (null: none)
    ui::DataGrid* grAttachments = nullptr;
    QWidget* tsAttachments = nullptr;

    QAction* aAddRows = nullptr;  // null when the dialog has no add-rows sources
    QAction* aPartnerSelect = nullptr;
    QAction* aContractSelect = nullptr;

    // One page with a grid on an editing query (the row tables and the attachments).
    struct RowPage {
        RowPageSpec spec;
        QWidget* page = nullptr;
        ui::DataGrid* grid = nullptr;
        db::Query* query = nullptr;
        db::UpdateSql* usql = nullptr;
    };
    const QList<RowPage>& rowPages() const { return rowPages_; }
    // The row page of a query, grid or page name; nullptr when none.
    const RowPage* rowPage(const QString& name) const;
    QAction* headerAction(const QString& name) const;
    const PeriodicDialogSpec& description() const { return spec; }
    // The pickers behind the "..." buttons of the header lines AddReportHeaderLines builds: the
    // subject (a new one clears the forestry), and the municipal district (when the report names
    // one), the authority and the forestry of the header's subject.
    static QList<HeaderPickerSpec> ReportHeaderPickers(bool municipalDistrict);

    // --- Handlers ---

    void FormShow() override;
    void tmrTimer() override;
    // Closes the queries and writes the closing line (every pending edit is stored first).
    void FormClose() override;
    void pcChange(int index);

    void qDataAfterPost(db::Query& DataSet);
    void qDataAfterDelete(db::Query& DataSet);
    void qDataBeforeClose(db::Query& DataSet);

    void HeaderPickerExecute(const HeaderPickerSpec& picker);
    void aPartnerSelectExecute();
    void aContractSelectExecute();

    void aAddRowsExecute();
    void pmAddRowsClick(int tag);

    void bbReportClick() override;
    void bbXmlClick() override;
    // On the header page: reads the header row again (a change refused because another
    // program stored the row meanwhile is dropped, and the stored values are shown); on the
    // other pages the grid's refresh.
    void aRefreshTableExecute() override;

    // --- Private operations of the system's dialogs ---

    ui::DataGrid* PageGrid(QWidget* page) const;

    // Runs the picker of a field on the dataset; false when the field has none.
    bool RunPicker(const QString& field, db::Query& DataSet) override;

    // Pastes the clipboard's rows into the table of a row page (no question, no refresh).
    void PasteRows(const RowPage& target);

    // Stores every pending edit of the window (StorePending: a new row nobody touched is
    // dropped). Failures are base::Error, naming nothing but the database's message.
    void PostPending();

  protected:
    // The dialog's own parts.
    virtual void BuildHeader(HeaderPage& page) = 0;
    virtual std::unique_ptr<TXmlPeriodicWriter> CreateWriter() = 0;
    // The print, between the posting and the suspended display updates of the skeleton.
    virtual void PrintReport() = 0;
    // Runs once the window is built (before it is scaled and shown).
    virtual void AfterBuild() {}
    // Opens the header query, creating its one row on first use.
    virtual void OpenHeader();
    // After every read of the header row: a header another program deleted while the window
    // was open is made again (TdmFDac::EnsureHeaderRow), so that what the person types next
    // is stored; then HeaderRowMade runs.
    void HeaderAfterRefresh();
    // A header row was made again, with a new ID: queries tied to the old one follow it.
    virtual void HeaderRowMade() {}
    // Runs after the row queries and the attachments are open, before the grids are scaled.
    virtual void AfterLoad() {}
    // Before print and XML: stores every pending edit (StorePending) and refreshes the editing
    // queries.
    virtual void PostForOutput();
    // What the print and the XML button post first (both PostForOutput unless a dialog posts
    // otherwise).
    virtual void PostForPrint() { PostForOutput(); }
    virtual void PostForXml() { PostForOutput(); }
    // The editing queries, in the order they are posted and closed (header, rows, attachments);
    // they are also the pending queries (PendingQueries) unless a dialog edits more.
    virtual QList<db::Query*> EditingQueries() const;

    TdmFDac* FrameModule() const override { return dm; }
    db::Query* HeaderQuery() const override { return qHdr; }
    db::Query* DocList() const override { return qDocList; }
    ui::DataGrid* ActiveGrid() const override;
    std::vector<db::Query*> PendingQueries() const override;
    // Shows the page of the first row that could not be stored.
    void ShowUnstored(db::Query* firstFailed) override;

    // The header lines the forest reports share, from the declared period on: the period, the
    // subject, the municipal district (when the report names one), the authority, the forestry,
    // the sender, the signing date and the basis document with its registration.
    void AddReportHeaderLines(HeaderPage& page, bool municipalDistrict);

    PeriodicDialogSpec spec;

  private:
    void Build();
    void buildRowPage(const RowPageSpec& s);
    ui::DataGrid* makeGrid(QWidget* page, const QString& name);
    void prepareUpdateSql(db::Query* q, db::UpdateSql* usql, const QString& table,
                          const QString& select);

    QList<RowPage> rowPages_;
    QHash<QString, QAction*> headerActions_;
    bool built_ = false;
    bool gridsScaled_ = false;
};

}  // namespace periodic
