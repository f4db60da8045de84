#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/report/export.h"
#include "platform/report/prepared.h"

class QComboBox;
class QPrinter;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace report {

class PageView;

// What the person sees of a long step of the preview (its print, an export) beside the busy
// cursor the preview shows from the step's first moment: made as the step begins, told how far
// it has come, dropped as it ends.
class StepView {
  public:
    virtual ~StepView() = default;
    // The sheets done of all; false when the person asked to stop the step.
    virtual bool proceed(int done, int total) = 0;
};
// Makes the view of one step, given its owner and what the step does ("Печать", "Экспорт в
// PDF"); it may give none.
using StepViews = std::function<std::unique_ptr<StepView>(QWidget* owner, const QString& step)>;

// The modal preview of prepared sheets: page navigation, zoom, printing through the printer
// dialog and export to PDF, DOCX and XLSX through a save dialog of the UI services.
// The controls carry object names for tests: bbFirst, bbPrior, sePage, lbPageCount, bbNext,
// bbLast, cbZoom, bbPrint, bbExportPdf, bbExportDocx, bbExportXlsx, bbClose.
// A print or an export shows the busy cursor and, through the step views given (none: the
// cursor alone), its progress; a print stopped there says so, an export stopped replaces no file.
// REQUIRES: the prepared report outlives the dialog.
class PreviewDialog : public QDialog {
    Q_OBJECT
  public:
    explicit PreviewDialog(const PreparedReport& report, QWidget* parent = nullptr,
                           StepViews steps = {});
    ~PreviewDialog() override;

    int currentPage() const { return page_; }
    void setPage(int index);  // clamped to the sheets there are
    double zoom() const { return zoom_; }
    void setZoom(double factor);  // 1.0 shows the sheet at its size on the screen
    void fitWidth();

    // Asks for the file through the UI services' save dialog and writes it. False when the
    // person cancelled (the save dialog or the export) or the export failed (the failure shown
    // in an error box).
    bool exportTo(ExportFormat format);
    // Shows the printer dialog and prints the sheets on the chosen printer.
    void print();
    // Prints the sheets on the printer as set up (the printer dialog's part done): a failure
    // is shown in an error box, a print stopped by the person in an information box.
    void printOn(QPrinter& printer);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void updateControls();
    void zoomChosen(int index);

    const PreparedReport& report_;
    StepViews steps_;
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
void showPreview(const PreparedReport& report, QWidget* owner, StepViews steps = {});

}  // namespace report
