// Preparing and exporting to PDF a report of N rows must grow linearly with N, and memory
// must stay bounded by the prepared pages. Prints the times, their ratio and the memory used.
//
//   report_bench [rows...]      default: 1000 10000
#include <sys/resource.h>
#include <time.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "platform/report/engine.h"
#include "platform/report/export.h"

namespace {

// Builds a one-page report whose data band runs over the dataset "frRows": a header repeated on
// each page, a group with a footer of sums, a band footer of totals, and a page footer that reads
// the variable Signer. The nine column widths add up to 190, the same width as the page footer's
// text.
report::Report makeReport() {
    using namespace report;
    Report r;
    r.name = QStringLiteral("bench");
    Page page;
    CellStyle head;
    head.frames = frame::All;
    head.align = HAlign::Center;
    head.font.bold = true;
    head.font.size = 7;
    CellStyle cell;
    cell.frames = frame::All;
    cell.font.size = 7;
    cell.stretch = true;
    // number starts as a copy of cell, so it keeps the frames, the size 7 font and the stretch,
    // and adds right alignment and a four-decimal format.
    CellStyle number = cell;
    number.align = HAlign::Right;
    number.format = QStringLiteral("0.0000");
    const std::vector<double> widths = {10, 34, 30, 24, 16, 16, 20, 20, 20};

    DataBand d;
    d.dataset = QStringLiteral("frRows");
    d.repeatHeader = true;
    d.header.emplace();
    d.header->height = 8;
    addRow(*d.header, 0, 0, 8, widths,
           {QStringLiteral("N"), QStringLiteral("Лесничество"), QStringLiteral("Участковое"),
            QStringLiteral("Урочище"), QStringLiteral("Квартал"), QStringLiteral("Выдел"),
            QStringLiteral("Площадь, га"), QStringLiteral("Объем"), QStringLiteral("Примечание")},
           head);
    d.band.height = 5;
    // The returned x is passed as the left edge of the next addRow call, so the text columns, the
    // two number columns and the note column sit side by side in one band.
    double x = addRow(d.band, 0, 0, 5, std::span(widths).first(6),
                      {QStringLiteral("[frRows.N]"), QStringLiteral("[frRows.Forestry]"),
                       QStringLiteral("[frRows.SubForestry]"), QStringLiteral("[frRows.Tract]"),
                       QStringLiteral("[frRows.Quarter]"), QStringLiteral("[frRows.Unit]")},
                      cell);
    x = addRow(d.band, x, 0, 5, std::span(widths).subspan(6, 2),
               {QStringLiteral("[frRows.Area]"), QStringLiteral("[frRows.Volume]")}, number);
    addRow(d.band, x, 0, 5, std::span(widths).subspan(8), {QStringLiteral("[frRows.Note]")}, cell);
    // The group breaks on Quarter, which makeRows sets to i / 20, so each 20 rows close with a
    // footer summing Area and Volume: 1000 rows give 50 group footers.
    Group g;
    g.fields = QStringList{QStringLiteral("Quarter")};
    g.footer.emplace();
    g.footer->height = 5;
    // Copied from number so the totals keep the right alignment and the 0.0000 format, only in
    // bold.
    CellStyle bold = number;
    bold.font.bold = true;
    addRow(*g.footer, 0, 0, 5, std::span(widths).first(6), {QStringLiteral("Итого по кварталу")},
           bold);
    addRow(*g.footer, 150, 0, 5, std::span(widths).subspan(6, 2),
           {QStringLiteral("[SUM(frRows.Area)]"), QStringLiteral("[SUM(frRows.Volume)]")}, bold);
    d.groups.push_back(g);
    d.footer.emplace();
    d.footer->height = 5;
    addRow(*d.footer, 150, 0, 5, std::span(widths).subspan(6, 2),
           {QStringLiteral("[SUM(frRows.Area)]"), QStringLiteral("[SUM(frRows.Volume)]")}, bold);
    page.data.push_back(d);
    page.pageFooter.emplace();
    page.pageFooter->height = 6;
    page.pageFooter->add(QRectF(0, 1, 190, 5), QStringLiteral("Исполнитель: [Signer]"));
    r.variables.insert(QStringLiteral("Signer"), QStringLiteral("Иванов И. И."));
    r.pages.push_back(page);
    return r;
}

report::MemoryDataset makeRows(int n) {
    report::MemoryDataset ds(
        {QStringLiteral("N"), QStringLiteral("Forestry"), QStringLiteral("SubForestry"),
         QStringLiteral("Tract"), QStringLiteral("Quarter"), QStringLiteral("Unit"),
         QStringLiteral("Area"), QStringLiteral("Volume"), QStringLiteral("Note")});
    // Every seventh row (i % 7 == 0) carries a note too long for one line, which makes the
    // stretching cells grow. Forestry changes every 500 rows and SubForestry every 100.
    for (int i = 0; i < n; ++i) {
        const QString note = i % 7 == 0 ? QStringLiteral(
                                              "длинное примечание, которое не "
                                              "помещается в одну строку ячейки")
                                        : QString();
        ds.addRow({i + 1, QStringLiteral("Лесничество %1").arg(i / 500),
                   QStringLiteral("Участковое %1").arg(i / 100), QStringLiteral("Урочище"), i / 20,
                   i % 20 + 1, 0.25 + i % 13, 12.5 * (i % 9), note});
    }
    return ds;
}

// The peak over the whole process so far, so it never falls: a later size's figure also covers the
// warm-up run and the earlier sizes. On Linux ru_maxrss is in kilobytes.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// CPU time of the process: on a busy machine it tells the work done better than the clock.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One measured run, with the prepare and PDF times taken from the wall clock.
struct Run {
    double cpuMs = 0;  // prepare and PDF together
    double prepareMs = 0;
    double pdfMs = 0;
    int pages = 0;
    size_t items = 0;
    size_t bytes = 0;  // what the prepared pages hold
};

Run runOnce(const report::Report& r, int rows, const QString& pdf) {
    // The rows are built before the timers start, so filling the dataset is not counted.
    report::MemoryDataset ds = makeRows(rows);
    report::DataSources src;
    src.add(QStringLiteral("frRows"), ds);
    Run run;
    const double cpu0 = cpuMs();
    QElapsedTimer t;
    t.start();
    report::PreparedReport prepared;
    report::prepare(r, src, prepared);
    run.prepareMs = t.nsecsElapsed() / 1e6;
    t.restart();
    report::exportPdf(prepared, pdf);
    run.pdfMs = t.nsecsElapsed() / 1e6;
    run.cpuMs = cpuMs() - cpu0;
    run.pages = prepared.pageCount();
    for (const auto& page : prepared.pages()) {
        run.items += page.items.size();
        for (const auto& item : page.items) {
            // An estimate: each item's size plus its text's capacity at two bytes per UTF-16
            // character. Other heap memory the items hold is not counted.
            run.bytes += sizeof(item) + static_cast<size_t>(item.text.capacity()) * 2;
        }
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    // An offscreen platform lets the bench run without a display, while a platform the user has
    // already chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        // atoi turns an argument that is not a number into 0, and that becomes a size of 0 rows.
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1000, 10000};
    }
    QTemporaryDir dir;
    const report::Report r = makeReport();
    // The result of this run is thrown away, so the first measured size does not also pay for
    // loading fonts.
    runOnce(r, 100, dir.filePath(QStringLiteral("warm.pdf")));  // fonts loaded, caches warm

    // The best of five runs of each size, by wall clock and by CPU time separately.
    std::vector<double> walls;
    std::vector<double> cpus;
    for (const int n : sizes) {
        Run best;
        double bestCpu = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            const Run run = runOnce(r, n, dir.filePath(QStringLiteral("bench.pdf")));
            // The run with the best wall time is kept whole, so its pages, cells and bytes are
            // printed. The best CPU time is tracked on its own and may come from a different
            // attempt.
            if (attempt == 0 || run.prepareMs + run.pdfMs < best.prepareMs + best.pdfMs) {
                best = run;
            }
            if (attempt == 0 || run.cpuMs < bestCpu) {
                bestCpu = run.cpuMs;
            }
        }
        walls.push_back(best.prepareMs + best.pdfMs);
        cpus.push_back(bestCpu);
        std::printf(
            "%6d rows: %4d pages, %7zu cells, prepare %7.1f ms, PDF %7.1f ms, total %7.1f ms "
            "(CPU %7.1f ms), prepared pages %6zu KiB, peak RSS %ld KiB\n",
            n, best.pages, best.items, best.prepareMs, best.pdfMs, best.prepareMs + best.pdfMs,
            bestCpu, best.bytes / 1024, peakRssKb());
    }
    // Divides the last size by the first. With the defaults that is 10000/1000, where linear
    // growth gives about 10 against the printed limit of 12. The guard skips the line when only
    // one size was given or a time is zero.
    if (walls.size() >= 2 && walls.front() > 0 && cpus.front() > 0) {
        std::printf("ratio %d/%d rows: %.2f by the clock, %.2f by CPU time (limit 12)\n",
                    sizes.back(), sizes.front(), walls.back() / walls.front(),
                    cpus.back() / cpus.front());
    }
    return 0;
}
