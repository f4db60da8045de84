#pragma once

#include <QDialog>

#include "platform/report/export.h"
#include "platform/report/prepared.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PageView;

// The modal preview of prepared sheets: page navigation, zoom, printing through the printer
// dialog and export to PDF, DOCX and XLSX through a save dialog of the UI services.
// The controls carry object names for tests: bbFirst, bbPrior, sePage, lbPageCount, bbNext,
// bbLast, cbZoom, bbPrint, bbExportPdf, bbExportDocx, bbExportXlsx, bbClose.
// REQUIRES: the prepared report outlives the dialog.
class PreviewDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PreviewDialog(const PreparedReport& report, QWidget* parent = nullptr);
    ~PreviewDialog() override;

    int currentPage() const { return page_; }
    void setPage(int index);  // clamped to the sheets there are
    double zoom() const { return zoom_; }
    void setZoom(double factor);  // 1.0 shows the sheet at its size on the screen
    void fitWidth();

    // Asks for the file through the UI services' save dialog and writes it. False when the
    // person cancelled or the export failed (the failure shown in an error box).
    bool exportTo(ExportFormat format);
    // Shows the printer dialog and prints the sheets on the chosen printer.
    void print();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void updateControls();
    void zoomChosen(int index);

    const PreparedReport& report_;
    int page_ = 0;
    double zoom_ = 1.0;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QSpinBox* sePage_ = nullptr;
    QLabel* lbPageCount_ = nullptr;
    QComboBox* cbZoom_ = nullptr;
    QToolButton* bbFirst_ = nullptr;
    QToolButton* bbPrior_ = nullptr;
    QToolButton* bbNext_ = nullptr;
    QToolButton* bbLast_ = nullptr;
};

// Shows the prepared report in the modal preview until the person closes it.
void showPreview(const PreparedReport& report, QWidget* owner);

}  // namespace report
