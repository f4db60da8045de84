#pragma once

#include "platform/report/prepared.h"

class QPainter;
class QPrinter;

namespace report {

// Paints one prepared sheet with the painter's origin at the sheet's top-left corner, at the
// given number of device pixels per millimetre. The one painting routine of the preview, the
// printer and the PDF export. With paper, the sheet is first filled white.
void renderPage(QPainter& painter, const PreparedReport& report, int page, double pixelsPerMm,
                bool paper = false);

// Prints the prepared sheets (the printer's page range, if one was chosen) on the printer,
// each in its own size and orientation. An empty report or a printer that cannot start is
// base::Error.
void printReport(const PreparedReport& report, QPrinter& printer);

}  // namespace report
