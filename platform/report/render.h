#pragma once

#include "platform/report/prepared.h"

class QPainter;

namespace report {

// Paints one prepared sheet with the painter's origin at the sheet's top-left corner, at the
// given number of device pixels per millimetre. The one painting routine of the preview, the
// printer and the PDF export. With paper, the sheet is first filled white.
void renderPage(QPainter& painter, const PreparedReport& report, int page, double pixelsPerMm,
                bool paper = false);

}  // namespace report
