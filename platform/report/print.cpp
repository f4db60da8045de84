#include "platform/report/print.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

#include "platform/base/error.h"
#include "platform/report/render.h"
#include "platform/report/text_layout.h"

namespace report {

void printReport(const PreparedReport& report, QPrinter& printer) {
    if (report.isEmpty()) {
        throw base::Error(QStringLiteral("Отчет не содержит страниц"));
    }
    int first = 0;
    int last = report.pageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(0, printer.fromPage() - 1);
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() - 1 : last);
    }
    if (first > last) {
        return;
    }
    printer.setFullPage(true);
    printer.setPageLayout(detail::pageLayout(report.page(first)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw base::Error(QStringLiteral("Не удалось начать печать"));
    }
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer.setPageLayout(detail::pageLayout(report.page(i)));
            printer.newPage();
        }
        renderPage(painter, report, i, printer.resolution() / 25.4);
    }
    painter.end();
}

}  // namespace report
