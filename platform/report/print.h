#pragma once

#include "platform/report/prepared.h"
#include "platform/report/progress.h"

class QPrinter;

namespace report {

// Prints the prepared sheets (the printer's page range, if one was chosen) on the printer,
// each in its own size and orientation. An empty report, a printer that cannot start, and a
// job the print system did not take whole are base::Error. The job is made whole in memory
// before any of it goes out: the print system gets all of it or none. Printed to a file, the
// file is saved as the exports save theirs: an earlier file of that name stays as it was until
// the new one is complete, and a file that cannot be written is base::SaveError, which names
// it and says why.
// The progress is told, before each sheet, the sheets painted of all to print, and all of them
// once more before the job goes out; its stop (Stopped) ends the print as a failure does:
// nothing of it goes out, and an earlier file stays as it was.
// Returns what the user must still be told of a print that went out: a warning where the
// printer is stopped (the job waits in its queue), with the print system's reason; else empty.
QString printReport(const PreparedReport& report, QPrinter& printer, const Progress& progress = {});

}  // namespace report
