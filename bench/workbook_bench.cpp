// A print's workbook against its PDF: the memory the spreadsheet export adds at its peak must
// stay within three times what the PDF export of the same prepared print adds (and both grow
// linearly with the rows).
//
//   workbook_bench [--declaration OBJECTS] [--keep DIR] [ROWS...]
//                                                   default: --declaration 1000  4000 20000
//
// The development project of ROWS rows (the objects section; every other section a hundredth
// of it) is printed with every part chosen, through its dialog's print button, and the prepared
// print is exported from there as the preview exports it; then the forest declaration of
// OBJECTS objects (20 appendix rows and 10 points each) the same way (--declaration 0: none).
// Each export runs in a child process of its own that prepares the print first. The figure is
// the peak resident memory the print adds, from before it is prepared to the end of its export
// (VmHWM at the end less VmRSS before, "+MB"; the goal is a ratio of at most 3), and that of the
// export alone on the prepared print ("export"). Prints per document and size: the sheets, per
// format both peaks in MB and the export's seconds, the workbook's size in MB and its
// worksheets, and the ratios of the two. --keep copies the exported files into DIR
// (development-ROWS.xlsx/.pdf, declaration-OBJECTS.xlsx/.pdf), to open them in a reader.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "bench/declaration_project.h"
#include "bench/development_project_data.h"
#include "core/dac/dm_fdac.h"
#include "core/forms/report_frame.h"
#include "platform/db/query.h"
#include "platform/report/export.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/development_project/development_project_dialog.h"
#include "reports/development_project/development_project_print.h"
#include "reports/periodic/declaration/declaration_print.h"
#include "reports/periodic/declaration/declaration_sql.h"

namespace {

const QString kAppDir = QStringLiteral(FORESTRY_APP_DIR);

long long statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(key)) {
                return line.mid(static_cast<qsizetype>(std::strlen(key)))
                    .trimmed()
                    .split(' ')
                    .first()
                    .toLongLong();
            }
        }
    }
    return -1;
}

// What one child reports.
struct Run {
    int sheets = 0;
    double printMb = -1;   // the peak added from before the print to the end of the export
    double exportMb = -1;  // the peak the export adds to the prepared print
    double seconds = -1;   // of the export
    qint64 bytes = 0;
};

// Sets the peak of resident memory back to the resident memory of the moment (the kernel's
// clear_refs) and gives that, in kB.
long long resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
        std::fprintf(stderr, "the peak of resident memory cannot be set back here\n");
        std::exit(1);
    }
    clear.close();
    return statusKb("VmRSS:");
}

// One print, measured from before it is prepared (start) to the end of its export.
class Measure {
  public:
    Measure() : start_(resetPeak()) {}

    // The export of the prepared print into file.
    void exportNow(const report::PreparedReport& prepared, report::ExportFormat format,
                   const QString& file, Run& run) const {
        const long long preparedPeak = statusKb("VmHWM:");
        const long long before = resetPeak();
        QElapsedTimer t;
        t.start();
        report::exportReport(prepared, format, file);
        run.seconds = double(t.nsecsElapsed()) / 1e9;
        const long long peak = statusKb("VmHWM:");
        run.exportMb = double(peak - before) / 1024.0;
        run.printMb = double(std::max(peak, preparedPeak) - start_) / 1024.0;
        run.sheets = prepared.pageCount();
        run.bytes = QFileInfo(file).size();
    }

  private:
    long long start_;
};

// The development project's print through its dialog, every part chosen, exported as the
// preview exports it.
void developmentProject(const QString& folder, report::ExportFormat format, Run& run) {
    RunReportFrame(
        0, kAppDir, folder, QStringLiteral("DevelopmentProjectDialog"),
        [] { return std::make_unique<TfmDevelopmentProject>(); },
        [&](TReportForm* f) {
            auto& form = static_cast<TfmDevelopmentProject&>(*f);
            form.show();
            QDeadlineTimer deadline(60000);
            while (!deadline.hasExpired() && (form.tmr->isActive() || form.NodeCount() == 0)) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            QApplication::processEvents();
            QTimer::singleShot(0, [] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (auto* d = qobject_cast<TfmDevelopmentProjectSelect*>(w);
                        d && d->isVisible()) {
                        d->cbCheckAll->click();
                        d->bbOk->click();
                        return;
                    }
                }
            });
            const Measure m;
            form.ShowPrepared = [&](const report::PreparedReport& prepared) {
                m.exportNow(prepared, format,
                            folder + QStringLiteral("pol") + report::exportExtension(format), run);
            };
            form.bbReport->click();
            form.done(QDialog::Rejected);
        });
}

void declaration(const QString& folder, report::ExportFormat format, Run& run) {
    TdmFDac dm(nullptr, 0, folder);
    dm.dbFile = folder + QStringLiteral("forestry.db");
    if (!dm.Connect()) {
        std::exit(1);
    }
    db::Query qDec(dm.con), qUsageTypes(dm.con);
    qDec.setSql(declaration_sql::DecSelect());
    qDec.open();
    qUsageTypes.setSql(declaration_sql::UsageTypesSelect());
    qUsageTypes.paramByName(QStringLiteral("Declaration_ID"))
        .setValue(qDec.fieldByName(QStringLiteral("ID")).value());
    qUsageTypes.open();
    const Measure m;
    report::PreparedReport prepared;
    declaration_print::PrepareDeclaration(DeclarationPrintSources{&dm, &qDec, &qUsageTypes},
                                          prepared);
    m.exportNow(prepared, format, folder + QStringLiteral("dec") + report::exportExtension(format),
                run);
}

// Runs one export in a child process of its own.
Run inChild(int argc, char** argv, const std::function<void(Run&)>& f) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::exit(1);
    }
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Run run;
        int rc = 0;
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            QApplication app(argc, argv);
            ui::testing::FakeServices fake;
            try {
                f(run);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                rc = 1;
            }
        }
        if (::write(fds[1], &run, sizeof run) != sizeof run) {
            rc = 1;
        }
        _exit(rc);
    }
    ::close(fds[1]);
    Run run;
    if (::read(fds[0], &run, sizeof run) != sizeof run) {
        run = Run{};
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run = Run{};
    }
    return run;
}

// The worksheets of a workbook (-1 when it does not open).
int worksheets(const QString& file) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (z == nullptr) {
        return -1;
    }
    int count = 0;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        if (std::strncmp(zip_get_name(z, static_cast<zip_uint64_t>(i), 0), "xl/worksheets/sheet",
                         19) == 0) {
            ++count;
        }
    }
    zip_discard(z);
    return count;
}

void line(const char* document, int size, const Run& pdf, const Run& xlsx, int sheets) {
    std::printf("%-20s %6d %6d | %8.1f %8.1f %6.2f | %8.1f %8.1f %6.2f %7.1f %5d | %6.2fx %6.2fx\n",
                document, size, pdf.sheets, pdf.printMb, pdf.exportMb, pdf.seconds, xlsx.printMb,
                xlsx.exportMb, xlsx.seconds, double(xlsx.bytes) / 1e6, sheets,
                xlsx.printMb / pdf.printMb, xlsx.exportMb / pdf.exportMb);
    std::fflush(stdout);
}

// Copies the print's PDF and workbook (stem.pdf, stem.xlsx) into the folder keep as name.pdf and
// name.xlsx; nothing without a folder.
void keepFiles(const QString& keep, const QString& stem, const QString& name) {
    if (keep.isEmpty()) {
        return;
    }
    for (const char* extension : {".pdf", ".xlsx"}) {
        const QString target = keep + name + QLatin1String(extension);
        QFile::remove(target);
        if (!QFile::copy(stem + QLatin1String(extension), target)) {
            std::fprintf(stderr, "cannot keep %s\n", target.toUtf8().constData());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QList<int> sizes;
    int objects = 1000;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--declaration") == 0 && i + 1 < argc) {
            objects = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc) {
            keep = QString::fromLocal8Bit(argv[++i]) + QLatin1Char('/');
        } else {
            sizes << std::atoi(argv[i]);
        }
    }
    if (sizes.isEmpty()) {
        sizes = {4000, 20000};
    }
    std::printf("%-20s %6s %6s | %8s %8s %6s | %8s %8s %6s %7s %5s | %7s %7s\n", "document", "rows",
                "sheets", "PDF +MB", "export", "s", "XLSX +MB", "export", "s", "MB", "wsh", "ratio",
                "export");
    for (int rows : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QString dbFile = folder + QStringLiteral("forestry.db");
        if (!QFile::copy(kAppDir + QStringLiteral("template/forestry_template.db"), dbFile)) {
            std::fprintf(stderr, "no template under %s\n", kAppDir.toUtf8().constData());
            return 1;
        }
        QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        generateDevelopmentProject(dbFile, rows);
        const Run pdf = inChild(
            argc, argv, [&](Run& r) { developmentProject(folder, report::ExportFormat::Pdf, r); });
        const Run xlsx = inChild(
            argc, argv, [&](Run& r) { developmentProject(folder, report::ExportFormat::Xlsx, r); });
        line("development project", rows, pdf, xlsx,
             worksheets(folder + QStringLiteral("pol.xlsx")));
        keepFiles(keep, folder + QStringLiteral("pol"), QStringLiteral("development-%1").arg(rows));
    }
    if (objects > 0) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        makeDeclarationProject(folder, objects);
        const Run pdf =
            inChild(argc, argv, [&](Run& r) { declaration(folder, report::ExportFormat::Pdf, r); });
        const Run xlsx = inChild(
            argc, argv, [&](Run& r) { declaration(folder, report::ExportFormat::Xlsx, r); });
        line("declaration", objects, pdf, xlsx, worksheets(folder + QStringLiteral("dec.xlsx")));
        keepFiles(keep, folder + QStringLiteral("dec"),
                  QStringLiteral("declaration-%1").arg(objects));
    }
    return 0;
}
