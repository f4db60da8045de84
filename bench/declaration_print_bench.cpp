// The printed forest declaration over generated projects: preparing the report (appendix 5
// prints every object on a sheet of its own with its measured points under it) and writing the
// prepared sheets to PDF. Preparing and writing must both grow linearly with the objects (the
// ratios of each size to the one before it are printed last), and preparing cost no more than
// the PDF it feeds.
//
//   declaration_print_bench [--points N] [--runs N] [OBJECTS...]
//                                        default: --points 40 --runs 3  500 1000 2000
//
// Times are the best of the runs, in ms; faults are the page faults the best PDF run took (the
// memory it mapped afresh), which should double with the sheets as well.

#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/declaration_project.h"
#include "core/dac/dm_fdac.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/declaration/declaration_print.h"
#include "reports/periodic/declaration/declaration_sql.h"

namespace {

struct Times {
    double prepare = 1e300;  // ms
    double pdf = 1e300;
    long faults = 0;  // of the best PDF run
    int sheets = 0;
    qint64 bytes = 0;
};

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void printOnce(const QString& folder, const QString& dbFile, Times& best) {
    ui::testing::FakeServices fake;
    TdmFDac dm(nullptr, 0, folder);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::fprintf(stderr, "cannot open %s\n", dbFile.toUtf8().constData());
        std::exit(1);
    }
    db::Query qDec(dm.con), qUsageTypes(dm.con);
    qDec.setSql(declaration_sql::DecSelect());
    qDec.open();
    qUsageTypes.setSql(declaration_sql::UsageTypesSelect());
    qUsageTypes.paramByName(QStringLiteral("Declaration_ID"))
        .setValue(qDec.fieldByName(QStringLiteral("ID")).value());
    qUsageTypes.open();

    report::PreparedReport pages;
    QElapsedTimer t;
    t.start();
    declaration_print::PrepareDeclaration(DeclarationPrintSources{&dm, &qDec, &qUsageTypes}, pages);
    best.prepare = std::min(best.prepare, double(t.nsecsElapsed()) / 1e6);
    best.sheets = pages.pageCount();

    const QString pdf = folder + QStringLiteral("declaration.pdf");
    t.restart();
    const long faultsBefore = minorFaults();
    report::exportPdf(pages, pdf);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (ms < best.pdf) {
        best.pdf = ms;
        best.faults = minorFaults() - faultsBefore;
    }
    best.bytes = QFileInfo(pdf).size();
    QFile::remove(pdf);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    int points = 40;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--points") && i + 1 < argc) {
            points = QString::fromLocal8Bit(argv[++i]).toInt();
        } else if (arg == QLatin1String("--runs") && i + 1 < argc) {
            runs = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
        } else {
            sizes << arg.toInt();
        }
    }
    if (sizes.isEmpty()) {
        sizes = {500, 1000, 2000};
    }
    std::printf("%8s %8s %8s %12s %12s %8s %8s %8s\n", "objects", "points", "sheets",
                "prepare ms", "pdf ms", "faults", "MB", "ratio");
    QList<double> prepared;
    QList<double> written;
    for (int objects : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/");
        const QString dbFile = makeDeclarationProject(folder, objects, points);
        Times best;
        for (int k = 0; k < runs; ++k) {
            printOnce(folder, dbFile, best);
        }
        prepared << best.prepare;
        written << best.pdf;
        std::printf("%8d %8d %8d %12.1f %12.1f %8ld %8.1f %8.2f\n", objects, objects * points,
                    best.sheets, best.prepare, best.pdf, best.faults, double(best.bytes) / 1e6,
                    best.prepare / best.pdf);
        std::fflush(stdout);
    }
    // Doubling the objects doubles the sheets: both columns should double too.
    for (int i = 1; i < sizes.size(); ++i) {
        std::printf("prepare, %d objects / %d objects: %.2f\n", sizes[i], sizes[i - 1],
                    prepared[i] / prepared[i - 1]);
    }
    for (int i = 1; i < sizes.size(); ++i) {
        std::printf("pdf, %d objects / %d objects: %.2f\n", sizes[i], sizes[i - 1],
                    written[i] / written[i - 1]);
    }
    return 0;
}
