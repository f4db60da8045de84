#pragma once

#include "platform/report/prepared.h"

class QPainter;

namespace report {

// Paints one prepared sheet with the painter's origin at the sheet's top-left corner, at the
// given number of device pixels per millimetre. The one painting routine of the preview, the
// printer and the PDF export. With paper, the sheet is first filled white.
void renderPage(QPainter& painter, const PreparedReport& report, int page, double pixelsPerMm,
                bool paper = false);

// Qt's PDF engine (behind the PDF export and every print through CUPS) compresses each sheet
// through two scratch buffers of 16 MB that it takes from the heap and gives back when the sheet
// is written. Given back at the top of glibc's heap, the memory goes back to the system, so the
// next sheet maps it again and pays for every page it touches: past a few thousand sheets most
// of the time beyond the drawing, growing faster than the sheets (the first ones were spared
// while the document itself still lay in the heap above the buffers). While one of these lives,
// a free reserve big enough for the buffers stays in the heap below a block it keeps, so the
// engine reuses the same memory for every sheet; all of it goes back when it ends. Other
// allocators (and the sanitizers' one) are left to themselves.
class PdfScratchReserve {
  public:
    PdfScratchReserve();
    ~PdfScratchReserve();
    PdfScratchReserve(const PdfScratchReserve&) = delete;
    PdfScratchReserve& operator=(const PdfScratchReserve&) = delete;

  private:
    void* pin_ = nullptr;
};

}  // namespace report
