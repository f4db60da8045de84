#pragma once

#include <QString>

#include "platform/report/prepared.h"
#include "platform/report/progress.h"

namespace report {

enum class ExportFormat { Pdf, Docx, Xlsx };

// Writes the prepared sheets to a file, replacing an existing one only when the new one is
// complete. Failures are base::Error.
//   PDF:  the sheets as printed (fonts embedded), one PDF page per sheet.
//   DOCX: each sheet a table that keeps the cells' positions, frames and fonts, in a section of
//         the sheet's paper, orientation and margins.
//   XLSX: the sheets one under the other with page breaks between them, on a worksheet for
//         each run of sheets that share their page set-up and their table's columns (each
//         sheet's cell edges among those of the run's widest); cells that show one number are
//         typed numbers in their display picture.
// The progress is told, before each sheet, the sheets written of all; its stop (Stopped)
// leaves an existing file as it was and nothing else behind. What follows the last sheet
// (packing the document, saving it) is not stopped.
void exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                  const Progress& progress = {});
void exportPdf(const PreparedReport& report, const QString& fileName,
               const Progress& progress = {});
void exportDocx(const PreparedReport& report, const QString& fileName,
                const Progress& progress = {});
void exportXlsx(const PreparedReport& report, const QString& fileName,
                const Progress& progress = {});

// The file extension of a format, with its dot (".pdf").
QString exportExtension(ExportFormat format);

}  // namespace report
