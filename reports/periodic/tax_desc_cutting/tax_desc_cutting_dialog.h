#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <memory>

#include "reports/periodic/skeleton/periodic_form.h"

class QAction;
class QWidget;

// The taxation description of a cutting area ("Таксационное описание лесосеки"): the header of
// TDC_Header with its location row (ForestLocations, named by the header's Location_ID), the
// stand data by taxation unit, storey and species, the biodiversity objects, the attachments,
// and the project's documents and forest users, on the report dialog skeleton (toolbox without
// add rows, no forestry filter). Its print is the landscape table repTdc; its XML button writes
// pilTaxationDescriptionCuttingArea 0.1.9 through TXmlTaxDescCutting.
//
// Within one taxation unit the unit columns, and within one unit and storey the storey
// columns, are kept equal: every post of a row spreads its values to its sister rows.
class TfmTaxDescCutting : public periodic::TPeriodicReportForm {
    Q_OBJECT
  public:
    explicit TfmTaxDescCutting(QWidget* parent = nullptr);

    // The window's description.
    static periodic::PeriodicDialogSpec Description();

    // The header query (the skeleton's qHdr), the location row, the row queries and the list
    // of coordinate systems (valid once the module is attached).
    db::Query* qTdc = nullptr;
    db::Query* qLoc = nullptr;
    db::UpdateSql* qLocUSQL = nullptr;
    db::Query* qTax = nullptr;
    db::Query* qObj = nullptr;
    db::Query* qCS = nullptr;

    QWidget* pnLocation = nullptr;
    QWidget* pnPage2 = nullptr;

    QAction* aSubjectSelect = nullptr;
    QAction* aForestrySelect = nullptr;
    QAction* aSubForestrySelect = nullptr;
    QAction* aTractSelect = nullptr;
    QAction* aInspectorSelect = nullptr;
    QAction* aApplicantSelect = nullptr;

    // --- Handlers of the dialog's own ---

    void aSubjectSelectExecute();
    void aForestrySelectExecute();
    void aSubForestrySelectExecute();
    void aTractSelectExecute();
    void aInspectorSelectExecute();
    void aApplicantSelectExecute();

    // A contour picker storing the chosen Obj_Contours ID in Contour_ID of the dataset.
    bool SelectContour(db::Query& DataSet, const QString& Caption);

    // Before a taxation row is posted: whether it joins a unit (and storey) it was not in
    // (a new row, or a changed unit number or storey).
    void qTaxBeforePost(db::Query& DataSet);
    // After every post of a taxation row: its unit columns go to every row of its unit, its
    // storey columns to every row of its unit and storey, in one transaction; then qTax is
    // read again and the row found again. A row that joined its unit or storey takes the
    // sister rows' values for every cell not entered in that edit: only what the person typed
    // spreads, neither the values it brings from its old unit nor an empty cell of a new row.
    void qTaxAfterPost(db::Query& DataSet);
    // Reopens qLoc on the header's Location_ID.
    void qTdcAfterScroll();
    // Posts a pending location edit before another query of the dialog moves.
    void qBeforeScroll();

    // Places pnPage2 beside the left column (wide window) or below it.
    void FormResize();

    // The 14 unit columns and the 3 storey columns, in the order they are spread.
    static const QStringList& UnitColumns();
    static const QStringList& StoreyColumns();

  protected:
    void BuildHeader(periodic::HeaderPage& page) override;
    std::unique_ptr<periodic::TXmlPeriodicWriter> CreateWriter() override;
    void PrintReport() override;
    void AfterBuild() override;
    void OpenHeader() override;
    void AfterLoad() override;
    QList<db::Query*> EditingQueries() const override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // A location picker: the list, the current code, the filter on the given header or
    // location value; on a new choice `store` writes the location row.
    void locationPick(const QString& caption, const QString& sql, const QVariant& current,
                      const QString& filterKey, const QVariant& filterValue,
                      const QList<int>& widths, const std::function<void(const QVariant&)>& store);
    // Puts qLoc into editing: edit its row, or append one when it has none.
    void editLocation();
    void partnerButton(const QString& comboName, const QString& field);
    // A unit or storey column as the person knows it: the title of its grid column, quoted.
    QString columnTitle(const QString& column) const;

    QWidget* canvas_ = nullptr;
    QWidget* pnLeft_ = nullptr;
    QVariant locationId_;  // the Location_ID qLoc was opened on
    // Set by qTaxBeforePost for the post that follows.
    bool joinsUnit_ = false;
    bool joinsStorey_ = false;
    // The unit and storey columns entered in the edit being posted, and the values they held
    // when the edit began.
    QSet<QString> typed_;
    QHash<QString, QVariant> typedOld_;
};
