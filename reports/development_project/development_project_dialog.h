#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "core/forms/grid_report_form.h"

class QAction;
class QLabel;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TdmDevelopmentProject;
class TdmFDac;

namespace db {
class Query;
}
namespace report {
class PreparedReport;
}
namespace ui {
class DataGrid;
class DbCheckBox;
class DbDateEdit;
class DbEllipsisEdit;
class DbLookupCombo;
class DbMemo;
}  // namespace ui

// The forest development project dialog: the section tree on the left, the page of the
// selected section on the right (the header, a grid over the section's table, free texts of
// the header, the project's partners and documents), the section's texts before and after its
// table above and below the grid, the row commands, the print of chosen sections and the XML
// document. Node n of the tree, page n and section n are one (section_catalog.h). The deferred
// load, the row commands and the close that stores every pending edit are the frame's
// (TGridReportForm).
//
// Ownership: the form owns its data module, which owns the queries; the grids let go of the
// datasets before they go. One instance is shown at a time (fmDevelopmentProject).
class TfmDevelopmentProject : public TGridReportForm {
    Q_OBJECT
  public:
    explicit TfmDevelopmentProject(QWidget* parent = nullptr);
    ~TfmDevelopmentProject() override;

    // --- The frame's part ---
    void CreateModule(std::uintptr_t host, const QString& appFolder,
                      const QString& databaseFile) override;

    TdmDevelopmentProject* dmPol = nullptr;
    TdmFDac* dm() const;

    // --- Components ---
    QTreeWidget* tv = nullptr;
    QSplitter* Sep1 = nullptr;
    QWidget* pn = nullptr;
    QWidget* pnHeader = nullptr;
    QLabel* llHeader = nullptr;
    QSplitter* spTexts = nullptr;  // holds mmBefore, pnTables, mmAfter; its handles Sep2, Sep3
    ui::DbMemo* mmBefore = nullptr;
    ui::DbMemo* mmAfter = nullptr;
    QWidget* pnTables = nullptr;
    QStackedWidget* pc = nullptr;

    // The header page.
    QScrollArea* sbBasics = nullptr;
    QWidget* pnPage1 = nullptr;
    QWidget* pnPage2 = nullptr;
    ui::DbEllipsisEdit* edSubject = nullptr;
    ui::DbDateEdit* dtContractRegDate = nullptr;
    QToolButton* dtContractRegDateEditButtons0 = nullptr;
    ui::DbEllipsisEdit* edExAuthority = nullptr;
    ui::DbLookupCombo* cbDeveloper = nullptr;
    ui::DbCheckBox* cbSurveyWorkBool = nullptr;
    ui::DataGrid* grIntro = nullptr;
    ui::DataGrid* grComments = nullptr;

    QAction* aPasteRows = nullptr;
    QAction* aReportXml = nullptr;
    QAction* aDevPrjSubjectSelect = nullptr;
    QAction* aDevPrjPartnerSelect = nullptr;
    QAction* aDevPrjContractSelect = nullptr;
    QAction* aDevPrjExAutoritySelect = nullptr;
    QAction* aDevPrjDeveloperSelect = nullptr;

    // The page of an index (0..94) and the grid of a section table by its catalogue name.
    QWidget* Page(int index) const;
    ui::DataGrid* SectionGrid(const QString& name) const;
    int CurrentPage() const;
    // The tree node of an index in pre-order; nullptr out of range.
    QTreeWidgetItem* Node(int index) const;
    int NodeCount() const { return static_cast<int>(nodes_.size()); }
    int NodeMarker(int index) const;
    int NodeLevel(int index) const;
    // Selects a tree node (the change handler shows its page).
    void SelectNode(int index);

    // --- Handlers ---
    void FormShow() override;
    void tmrTimer() override;
    // What was pending has been stored (or let go) before.
    void FormClose() override;
    void FormResize();
    void tvChange();
    void tvCustomDrawItem(QTreeWidgetItem* item);
    void cbSurveyWorkBoolClick();
    void dtContractRegDateEditButtons0Click();
    void aDevPrjSubjectSelectExecute();
    void aDevPrjPartnerSelectExecute();
    void aDevPrjContractSelectExecute();
    void aDevPrjExAutoritySelectExecute();
    void aDevPrjDeveloperSelectExecute();
    void aReportXmlExecute();
    // The XML button runs aReportXml.
    void bbXmlClick() override;

    // --- Methods of the sections ---
    ui::DataGrid* GetActiveGrid(int Sheet) const;
    void tvSetNodeState(int Sheet, int Save);
    void SetAllNodeStates(int Save);
    void SumChildNodeData(QTreeWidgetItem* Node, int& Sum) const;
    // A heading page (38, 41, 44, 50) whose header texts hold more than blanks.
    bool HasOwnTexts(int Sheet) const;
    void BuildSectionTree();

    // --- Section commands (section_commands.cpp; add, delete, commit and refresh are the
    // frame's) ---
    // On the header page: reads the header row again; on the other pages the grid's refresh.
    void aRefreshTableExecute() override;
    void aEditRowExecute() override;
    void aCloneRowExecute() override;
    void aClearCellExecute() override;
    void aPasteRowsExecute();
    void aFromDictionaryExecute() override;
    void aToDictionaryExecute() override;
    // The picker of a grid field on a dataset; false when the field has none.
    bool RunPicker(const QString& field, db::Query& DataSet) override;
    void SelectForestry(db::Query& DataSet);
    void SelectSubForestry(db::Query& DataSet);
    void SelectTract(db::Query& DataSet);
    void SelectSpecialPurpose(db::Query& DataSet);
    void SelectProtectionCategory(db::Query& DataSet);
    void SelectFarm(db::Query& DataSet);
    void SelectTree(db::Query& DataSet);
    void SelectObject(db::Query& DataSet);
    void SelectObjectState(db::Query& DataSet);
    void SelectMeasure(db::Query& DataSet);
    void SelectBonitet(db::Query& DataSet);
    void SelectCompleteness(db::Query& DataSet);
    void SelectUnitType(db::Query& DataSet);
    void SelectSanRecreationalMeasure(db::Query& DataSet);
    void SelectLandCategory(db::Query& DataSet);
    void SelectFormCutting(db::Query& DataSet);
    void SelectTypeCutting(db::Query& DataSet);
    void SelectResource(db::Query& DataSet);
    // The grid every row command acts on: the page grid; on a page with two grids (27) the
    // one the person is in, else the one used last on the page, else the page grid.
    ui::DataGrid* CommandGrid() const override;

    // --- Printing (development_project_print.cpp) ---
    void bbReportClick() override;
    // The prepared pages of the last print (kept until the next print).
    report::PreparedReport& PreparedPages();
    // Replaces the preview (tests): called with the prepared pages instead of showing them.
    std::function<void(const report::PreparedReport&)> ShowPrepared;

  protected:
    TdmFDac* FrameModule() const override { return dm(); }
    db::Query* HeaderQuery() const override;
    db::Query* DocList() const override;
    ui::DataGrid* ActiveGrid() const override { return GetActiveGrid(CurrentPage()); }
    // Each query on its own: one section that cannot be stored keeps neither the others nor
    // the texts and the header from going in.
    std::vector<db::Query*> PendingQueries() const override;

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build();
    QWidget* BuildHeaderPage();
    QWidget* BuildGridPage(int index);
    QWidget* BuildTextPage(int index);
    ui::DataGrid* MakeGrid(QWidget* parent, const QString& name);
    void PostHeader();
    // Shows the before and after texts only while the structure stands on the shown page's
    // own row.
    void UpdateTextEditors();
    // Keys and clicks in the grid of the average annual volumes that begin its one row while
    // it has none (typing, Down, a double click); true when the event was used up.
    bool VolumesGridEvent(QObject* watched, QEvent* event);

    std::vector<QWidget*> pages_;
    std::vector<QTreeWidgetItem*> nodes_;
    QHash<QString, ui::DataGrid*> sectionGrids_;
    std::unique_ptr<report::PreparedReport> prepared_;
    bool built_ = false;
    bool treeLocked_ = false;
    ui::DataGrid* usedGrid_ = nullptr;    // the section grid that had the focus last
    QMetaObject::Connection focusWatch_;  // keeps usedGrid_; let go before the grids go
};

// The dialog being shown (null when none).
extern TfmDevelopmentProject* fmDevelopmentProject;
