#pragma once

#include "platform/report/prepared.h"

class QPrinter;

namespace report {

// Prints the prepared sheets (the printer's page range, if one was chosen) on the printer,
// each in its own size and orientation. An empty report or a printer that cannot start is
// base::Error.
void printReport(const PreparedReport& report, QPrinter& printer);

}  // namespace report
