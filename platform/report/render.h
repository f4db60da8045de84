#pragma once

#include <memory>

#include "platform/report/prepared.h"

class QPainter;

namespace report {

// Paints one prepared sheet with the painter's origin at the sheet's top-left corner, at the
// given number of device pixels per millimetre. The one painting routine of the preview, the
// printer and the PDF export. With paper, the sheet is first filled white.
void renderPage(QPainter& painter, const PreparedReport& report, int page, double pixelsPerMm,
                bool paper = false);

// Paints the sheets of one prepared report one after another, as renderPage does, keeping the
// report's fonts and their metrics from sheet to sheet: what the PDF export and the printer use
// for a document of thousands of sheets. REQUIRES: the report outlives the renderer.
class PageRenderer {
  public:
    explicit PageRenderer(const PreparedReport& report);
    ~PageRenderer();
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    void render(QPainter& painter, int page, double pixelsPerMm, bool paper = false) const;

  private:
    class Fonts;
    const PreparedReport& report_;
    std::unique_ptr<Fonts> fonts_;
};

}  // namespace report
