#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/db/query.h"
#include "reports/periodic/skeleton/periodic_form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTabBar;
class QToolButton;

namespace ui {
class DbMemo;
class FieldLink;
}  // namespace ui

// The forest declaration dialog ("Лесная декларация"): the header of ForestDeclaration with
// the declared kinds of forest use, the object list over the host's forest layers, the six
// appendices of ForestData rows tied to the forest objects, and the project's documents and
// forest users. Unlike the other periodic dialogs each page carries its own commands (no
// toolbox, no keys). Its print is the declaration form with appendices 1, 2 and 5; its XML
// button writes forestDeclaration 4.4.
class TfmDeclaration : public periodic::TPeriodicReportForm {
    Q_OBJECT
  public:
    explicit TfmDeclaration(QWidget* parent = nullptr);
    ~TfmDeclaration() override;

    static periodic::PeriodicDialogSpec Description();

    // --- Components (valid once the module is attached) ---

    db::Query* qDec = nullptr;  // the header query (the skeleton's qHdr)
    db::Query* qUsageTypes = nullptr;
    db::Query* qData = nullptr;
    db::UpdateSql* qDataUSQL = nullptr;

    QWidget* tsBasics = nullptr;
    QWidget* tsObjectList = nullptr;
    QWidget* tsData = nullptr;
    QWidget* pnPage1 = nullptr;  // the header fields
    QWidget* pnPage2 = nullptr;  // usage types, basis, survey works, coordinate system
    ui::DataGrid* grUsageTypes = nullptr;
    QToolButton* sbUsageTypeAdd = nullptr;
    QToolButton* sbUsageTypesDel = nullptr;
    ui::DbMemo* mmBasis = nullptr;
    QCheckBox* cbSurveyWorkBool = nullptr;
    QComboBox* cbCoordSys = nullptr;
    ui::DataGrid* grLayers = nullptr;
    QTabBar* tcDataType = nullptr;
    ui::DataGrid* grData = nullptr;
    QMenu* pmLayers = nullptr;
    QMenu* pmData = nullptr;

    // The kind of the selected appendix tab (1 to 6).
    int DataType() const;
    // The state of qData just before its last post.
    db::State qDataState = db::State::Browse;

    // --- Handlers ---

    // Closes the object list, the appendix rows and the usage types, then as every periodic
    // dialog (every pending edit was stored first).
    void FormClose() override;
    void FormResize();
    void tabChanged(int index);  // pcChange of the declaration: focuses its page's grid
    void qDecBeforeClose(db::Query& DataSet);
    void qUsageTypesBeforePost(db::Query& DataSet);
    void edForestryChange();
    void cbSurveyWorkBoolClick();
    void ShowSurveyWork();  // the survey-work box shows the header row's flag
    void sbUsageTypeClick(int tag);
    void aDecContractSelectExecute();
    void aDecPartnerSelectExecute();

    void aDocAddExecute();
    void aDocEditExecute();
    void aDocDelExecute();
    void aDocFromDictionaryExecute();
    void aDocToDictiomaryExecute();
    void aPartnerAddExecute();
    void aPartnerEditExecute();
    void aPartnerDelExecute();
    void aPartnerFromDictionaryExecute();
    void aPartnerToDictionaryExecute();

    void DeclarationXmlClick();

    // Object list page.
    void aLayersDblClickExecute();
    void aLayersClearCellExecute();
    void aLayersFillColumnExecute();
    void aLayersClearColumnExecute();
    void aLayersForestryEditExecute();
    void aLayersSubForestryEditExecute();
    void aLayersTractEditExecute();

    // Appendices page.
    void qDataAfterOpen(db::Query& DataSet);
    void qDataAfterInsert(db::Query& DataSet);
    void qDataBeforePost(db::Query& DataSet);
    void qDataAfterPostDec(db::Query& DataSet);
    void qDataAfterDeleteDec(db::Query& DataSet);
    void qDataBeforeCloseDec(db::Query& DataSet);
    void tcDataTypeChange();
    void aDataDblClickExecute();
    void aDataClearCellExecute();
    void aDataAddRowExecute();
    void aDataDelRowExecute();
    void aDataCloneRowExecute();
    void aDataAddRowsExecute();
    void aDataPostExecute();
    void aDataRefreshExecute();
    void aDataLayerSelectExecute();
    // The pickers of the appendix columns with a button, by the column's field.
    void DataPickerExecute(const QString& field);
    // Copies the rows of kind `tag` (1 to 6) into the selected kind, or pastes the clipboard
    // (tag 7), after asking whether the kind's rows go first.
    void pmAddRowsClick(int tag);
    // Pastes the clipboard's rows into the selected kind (no question, no re-read).
    void PasteData();

    // The columns of grData shown for a kind (indexes into the grid's columns).
    static QList<int> VisibleDataColumns(int dataType);

  protected:
    void BuildHeader(periodic::HeaderPage& page) override;
    std::unique_ptr<periodic::TXmlPeriodicWriter> CreateWriter() override;
    void PrintReport() override;
    void AfterBuild() override;
    void OpenHeader() override;
    void HeaderRowMade() override;
    void AfterLoad() override;
    void PostForPrint() override;
    void PostForXml() override;
    QList<db::Query*> EditingQueries() const override;
    std::vector<db::Query*> PendingQueries() const override;
    void ShowUnstored(db::Query* firstFailed) override;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void buildPage2(QWidget* parent);
    QWidget* buildObjectList();
    QWidget* buildData();
    void buildSharedPageBars();
    QAction* command(const QString& name, const QString& caption,
                     void (TfmDeclaration::*handler)());
    // Puts a dataset's current row into editing (appending a row to an empty one), stores the
    // values and posts.
    void storeValues(db::Query& DataSet, const QList<QPair<QString, QVariant>>& values);
    // The stored field behind a grid column: the identifier of a column with a button.
    static QString storedField(const ui::DataGrid* grid, int column);
    void layersPicker(const QString& field);

    ui::FieldLink* coordLink_ = nullptr;
};
