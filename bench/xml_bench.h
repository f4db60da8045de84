#pragma once

// What the XML writers' benchmarks share: silent services, CPU clocks, timing a writer and
// xmllint's reformatting of the same file, and the table they print.

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/base/error.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"

namespace xmlbench {

// Runs a script on the benchmark's project; a failure ends the program with the statement.
inline void exec(sqlite3* db, const QString& sql) {
    try {
        db::Statement::execute(db, sql.toUtf8());
    } catch (const base::Error& e) {
        std::fprintf(stderr, "%s\n%s\n", e.what(), sql.left(200).toUtf8().constData());
        std::exit(1);
    }
}

// A new project in `dir`, copied from the staged template of `appDir`: its file name. The
// program ends when there is no template.
inline QString newProject(const QTemporaryDir& dir, const QString& appDir) {
    const QString dbFile = dir.filePath(QStringLiteral("forestry.db"));
    if (!QFile::copy(appDir + QStringLiteral("template/forestry_template.db"), dbFile)) {
        std::fprintf(stderr, "no template under %s\n", appDir.toUtf8().constData());
        std::exit(1);
    }
    QFile(dbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return dbFile;
}

// Answers every question silently; the save dialog returns `folder`.
class BenchServices : public ui::Services {
  public:
    QString folder;
    int messages = 0;
    ui::Answer message(QWidget*, const QString&, const QString&, ui::Buttons) override {
        ++messages;
        return ui::Answer::Ok;
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return folder;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QString clipboardText() override { return QString(); }
    void setClipboardText(const QString&) override {}
    bool openExternally(const QString&) override { return false; }
};

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Result {
    int size = 0;
    double writer = 0;
    double xmllint = 0;
    double writerCpu = 0;
    double xmllintCpu = 0;
    qint64 bytes = 0;
    int messages = 0;
};

// Times `write` (which returns the file it wrote), then `xmllint --format` of that file.
// The program ends when xmllint fails.
inline Result timeWriterAndXmllint(int size, const std::function<QString()>& write) {
    Result r;
    r.size = size;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    const QString file = write();
    r.writer = timer.nsecsElapsed() / 1e9;
    r.writerCpu = cpuSeconds() - cpuStart;

    QProcess lint;
    lint.setStandardOutputFile(QProcess::nullDevice());
    timer.restart();
    const double childStart = childCpuSeconds();
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--format"), file});
    if (!lint.waitForFinished(-1) || lint.exitCode() != 0) {
        std::fprintf(stderr, "xmllint failed on %s\n", file.toUtf8().constData());
        std::exit(1);
    }
    r.xmllint = timer.nsecsElapsed() / 1e9;
    r.xmllintCpu = childCpuSeconds() - childStart;
    r.bytes = QFile(file).size();
    return r;
}

// The benchmark's main: the sizes from the command line (else `defaults`), one small run of
// `warmUp` first, so that what a process pays once (plugins, fonts, the first connection) is
// not charged to the first size, then one line per size: wall-clock times, then CPU times (the
// writer's process, xmllint as a child), which a machine busy with other work disturbs less.
inline int main(int argc, char** argv, const char* sizeName, std::vector<int> defaults, int warmUp,
                const std::function<Result(int)>& run) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = std::move(defaults);
    }
    std::printf("%8s %9s %9s %7s %7s | %9s %9s %7s %7s | %6s %8s\n", sizeName, "writer s",
                "xmllint s", "ratio", "2N/N", "writer c", "xmllint c", "ratio", "2N/N", "MB",
                "messages");
    run(warmUp);
    std::vector<Result> results;
    results.reserve(sizes.size());
    for (int size : sizes) {
        results.push_back(run(size));
        const Result& r = results.back();
        char growth[16] = "-";
        char growthCpu[16] = "-";
        if (results.size() > 1) {
            const Result& p = results[results.size() - 2];
            std::snprintf(growth, sizeof growth, "%.2fx", r.writer / p.writer);
            std::snprintf(growthCpu, sizeof growthCpu, "%.2fx", r.writerCpu / p.writerCpu);
        }
        std::printf("%8d %9.3f %9.3f %6.2fx %7s | %9.3f %9.3f %6.2fx %7s | %6.1f %8d\n", r.size,
                    r.writer, r.xmllint, r.writer / r.xmllint, growth, r.writerCpu, r.xmllintCpu,
                    r.writerCpu / r.xmllintCpu, growthCpu, static_cast<double>(r.bytes) / 1e6,
                    r.messages);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace xmlbench
