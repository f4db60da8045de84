#pragma once

#include "platform/report/prepared.h"
#include "platform/report/progress.h"

class QPrinter;

namespace report {

// Prints the prepared sheets (the printer's page range, if one was chosen) on the printer,
// each in its own size and orientation. An empty report or a printer that cannot start is
// base::Error. The progress is told, before each sheet, the sheets handed to the printer of
// all to print; its stop (Stopped) ends the print as a failure does: no part of it goes out.
void printReport(const PreparedReport& report, QPrinter& printer, const Progress& progress = {});

}  // namespace report
