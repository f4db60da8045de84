/*
 * Exports a prepared report: maps each format to its file extension and its exporter, and makes
 * the PDF itself. exportPdf draws every sheet with renderPage onto a QPdfWriter at 600 dpi, gives
 * each sheet its own page layout before its page begins, and saves the finished buffer to the file
 * in one write.
 */
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/report/export.h"
#include "platform/report/render.h"
#include "platform/report/text_layout.h"

namespace report {

QString exportExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::Pdf:
            return QStringLiteral(".pdf");
        case ExportFormat::Docx:
            return QStringLiteral(".docx");
        case ExportFormat::Xlsx:
            return QStringLiteral(".xlsx");
    }
    // Reached only for a value outside the enum's cases, giving an empty extension.
    return QString();
}

void exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName,
                  const Progress& progress) {
    switch (format) {
        case ExportFormat::Pdf:
            exportPdf(report, fileName, progress);
            return;
        case ExportFormat::Docx:
            exportDocx(report, fileName, progress);
            return;
        case ExportFormat::Xlsx:
            exportXlsx(report, fileName, progress);
            return;
    }
}

void exportPdf(const PreparedReport& report, const QString& fileName, const Progress& progress) {
    if (report.isEmpty()) {
        throw base::Error(QStringLiteral("Отчет не содержит страниц"));
    }
    // The engine's scratch memory stays mapped from sheet to sheet.
    const PdfScratchReserve reserve;
    // The document is made in memory and saved whole: a device that fills up halfway never
    // leaves half a document in place of the old one.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(report.name);
        writer.setCreator(QStringLiteral("forestry"));
        // The first sheet's layout must be set before painter.begin, which opens page 0; later
        // sheets set theirs before newPage.
        writer.setPageLayout(detail::pageLayout(report.page(0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw base::Error(QStringLiteral("Не удалось создать файл %1").arg(fileName));
        }
        // At 600 dpi this is 600 / 25.4 ≈ 23.62 pixels per millimetre, the scale renderPage draws
        // with.
        const double pixelsPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            detail::proceed(progress, i, report.pageCount());
            if (i > 0) {
                writer.setPageLayout(detail::pageLayout(report.page(i)));
                writer.newPage();
            }
            renderPage(painter, report, i, pixelsPerMm);
        }
        // Ending the painter and leaving the scope closes the writer, so the buffer holds the
        // whole document before it is saved.
        painter.end();
    }
    base::saveFileOrThrow(fileName, buffer.data());
}

}  // namespace report
