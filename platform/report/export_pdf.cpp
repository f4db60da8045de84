#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "platform/base/error.h"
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
    return QString();
}

void exportReport(const PreparedReport& report, ExportFormat format, const QString& fileName) {
    switch (format) {
        case ExportFormat::Pdf:
            exportPdf(report, fileName);
            return;
        case ExportFormat::Docx:
            exportDocx(report, fileName);
            return;
        case ExportFormat::Xlsx:
            exportXlsx(report, fileName);
            return;
    }
}

void exportPdf(const PreparedReport& report, const QString& fileName) {
    if (report.isEmpty()) {
        throw base::Error(QStringLiteral("Отчет не содержит страниц"));
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        throw base::Error(
            QStringLiteral("Не удалось создать файл %1: %2").arg(fileName, file.errorString()));
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setTitle(report.name);
        writer.setCreator(QStringLiteral("forestry"));
        writer.setPageLayout(detail::pageLayout(report.page(0)));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            throw base::Error(QStringLiteral("Не удалось создать файл %1").arg(fileName));
        }
        const double pixelsPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < report.pageCount(); ++i) {
            if (i > 0) {
                writer.setPageLayout(detail::pageLayout(report.page(i)));
                writer.newPage();
            }
            renderPage(painter, report, i, pixelsPerMm);
        }
        painter.end();
    }
    if (!file.commit()) {
        throw base::Error(
            QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, file.errorString()));
    }
}

}  // namespace report
