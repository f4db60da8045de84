#pragma once

#include <QDialog>

class QPushButton;
class TdmFDac;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
}

// Lets the person pick several forest usage types at once from d_UsageTypes and adds each
// picked type that the caller's list does not hold yet as a row of that list.
//   qUsageTypes: an open query whose rows have the column UsageType_ID (the forest
//   declaration's ForestDeclaration_UsageTypes); not owned.
// True when the person confirmed (the missing types are added, in one transaction); false on
// cancel. A failed add rolls its transaction back, shows the error and keeps the dialog open.
bool ShowUsageTypes(QWidget* AOwner, TdmFDac& dm, db::Query& qUsageTypes);

class TfmUsageTypes : public QDialog {
    Q_OBJECT
  public:
    explicit TfmUsageTypes(QWidget* AOwner = nullptr);
    ~TfmUsageTypes() override;

    TdmFDac* dm = nullptr;
    db::Query* qUsageTypes = nullptr;  // the caller's list

    db::Query* dUsageTypes;  // ID, Content of d_UsageTypes; read-only
    ui::DataGrid* gr;
    QPushButton* bbOk;
    QPushButton* bbCancel;

    // Opens the list and marks its first row selected. Errors are base::Error.
    void FormShow();
    // "&Выбрать": adds the selected types that are missing and closes; with nothing selected
    // it does nothing. A failure is rolled back and raised (base::Error); the dialog stays.
    void bbOkClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    bool shown_ = false;
};
