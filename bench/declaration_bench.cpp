// The forest declaration's XML writer over generated projects, timed against xmllint --format
// of the very document it wrote: parsing and writing that text again is the floor any writer
// of it stands on.
//
//   declaration_bench [--keep DIR] [OBJECTS...]      default: 100 200 1000
//
// --keep copies each size's document to DIR/forestDeclaration_OBJECTS.xml, so that the output
// of two builds can be compared, and its project to DIR/forestDeclaration_OBJECTS.db.
//
// Each object has one forest layer row, 20 appendix rows (four of each kind 1 to 4, two of
// each scheme kind) and 10 measured points (two on its tie line, eight on its contour); ten
// documents carry files. 500 objects are thus 10,000 appendix rows and 5,000 points. Three
// times per size: the writer's (CreateXml: all sections, the attachment files and the save),
// the document written and checked (CreateXml and CheckXml, the validation of the saved file
// against the schema: what the dialog's XML command makes of the document), and the dialog's
// XML button, opened through the report frame as the export opens it (besides, the header
// stored and the appendix shown read again). The baseline is "xmllint --format" on the written
// file, process start included. Each time is the best of five runs, as wall-clock and as CPU
// time (the benchmark's process; xmllint as a child), which a machine busy with other work
// disturbs less.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/declaration_project.h"
#include "bench/xml_bench.h"
#include "core/dac/dm_fdac.h"
#include "core/forms/report_frame.h"
#include "platform/db/query.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/declaration/declaration_dialog.h"
#include "reports/periodic/declaration/declaration_sql.h"
#include "reports/periodic/declaration/xml/xml_declaration.h"

namespace {

// One time, wall-clock and CPU, in ms.
struct Time {
    double wall = 1e300;
    double cpu = 1e300;
    void keepBest(const Time& t) {
        wall = std::min(wall, t.wall);
        cpu = std::min(cpu, t.cpu);
    }
};

// Times f as wall-clock and as the process's CPU time.
template <class F>
Time timed(F&& f) {
    QElapsedTimer t;
    t.start();
    const double cpu = xmlbench::cpuSeconds();
    f();
    return {double(t.nsecsElapsed()) / 1e6, (xmlbench::cpuSeconds() - cpu) * 1e3};
}

struct Run {
    Time writer;
    Time checked;  // the writer and the validation of its file
    Time button;
    Time xmllint;
    qint64 bytes = 0;
};

// One export of the declaration into out/ of the folder, then its validation: the writer's
// time, and that of the writer and the validation together.
void writeOnce(const QString& folder, const QString& dbFile, QString* xmlFile, Run& run) {
    ui::testing::FakeServices fake;
    TdmFDac dm(nullptr, 0, folder);
    dm.dbFile = dbFile;
    if (!dm.Connect()) {
        std::exit(1);
    }
    dm.qDocs->open();
    db::Query qDec(dm.con), qUsageTypes(dm.con), qData(dm.con);
    qDec.setSql(declaration_sql::DecSelect());
    qDec.open();
    qUsageTypes.setSql(declaration_sql::UsageTypesSelect());
    qUsageTypes.paramByName(QStringLiteral("Declaration_ID"))
        .setValue(qDec.fieldByName(QStringLiteral("ID")).value());
    qUsageTypes.open();
    qData.setSql(declaration_sql::DataSelect());
    qData.paramByName(QStringLiteral("Data_Type")).setValue(1);
    qData.open();

    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    TXmlDeclaration w(&dm, &qDec, &qUsageTypes, &qData);
    bool written = false;
    const Time writer = timed([&] { written = w.CreateXml(folder + QStringLiteral("out")); });
    if (!written || !w.CheckOK) {
        std::fprintf(stderr, "the writer reported: %s\n",
                     w.findings().messages().join(QStringLiteral(" | ")).toUtf8().constData());
        std::exit(1);
    }
    QString invalid;
    const Time check = timed(
        [&] { invalid = w.CheckXml(TXmlDeclaration::XsdFile(QStringLiteral(FORESTRY_APP_DIR))); });
    if (!invalid.isEmpty()) {
        std::fprintf(stderr, "%s\n", invalid.toUtf8().constData());
        std::exit(1);
    }
    run.writer.keepBest(writer);
    run.checked.keepBest({writer.wall + check.wall, writer.cpu + check.cpu});
    *xmlFile = w.XmlFile;
}

// One click of the dialog's XML button on the project of the folder (the application folder
// is the staged one); the button's time. The save dialog names out/ of the folder.
Time buttonOnce(const QString& folder) {
    ui::testing::FakeServices fake;
    const QString target = folder + QStringLiteral("button");
    QDir(target).removeRecursively();
    fake.saveNames.push_back(target);
    Time time;
    RunReportFrame(
        0, QStringLiteral(FORESTRY_APP_DIR), folder, QStringLiteral("DeclarationDialog"),
        [] { return std::make_unique<TfmDeclaration>(); },
        [&](TReportForm* f) {
            auto& form = static_cast<TfmDeclaration&>(*f);
            form.show();
            (void)QTest::qWaitForWindowExposed(&form);
            while (form.tmr->isActive()) {
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            }
            time = timed([&] { form.bbXml->click(); });
            form.done(QDialog::Rejected);
        });
    if (fake.texts() != QStringList{QStringLiteral("Создание xml-файла успешно завершено.")}) {
        std::fprintf(stderr, "the button told: %s\n",
                     fake.texts().join(QStringLiteral(" | ")).toUtf8().constData());
        std::exit(1);
    }
    return time;
}

// xmllint's reformatting of the file, as wall-clock and as the child's CPU time.
Time xmllintOnce(const QString& xmllint, const QString& xmlFile) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    const double child = xmlbench::childCpuSeconds();
    p.start(xmllint, {QStringLiteral("--format"), xmlFile});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "xmllint failed\n");
        std::exit(1);
    }
    return {double(t.nsecsElapsed()) / 1e6, (xmlbench::childCpuSeconds() - child) * 1e3};
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--keep") && i + 1 < argc) {
            keep = QString::fromLocal8Bit(argv[++i]);
        } else {
            sizes << arg.toInt();
        }
    }
    if (sizes.isEmpty()) {
        sizes = {100, 200, 1000};
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty()) {
        std::printf("xmllint not found: no baseline\n");
    }
    std::printf(
        "%7s %8s %6s %5s | %7s %7s %7s %7s  ratio: %6s %6s %6s | cpu %7s %7s %7s %7s  "
        "ratio: %6s %6s %6s\n",
        "objects", "appendix", "points", "MB", "writer", "checked", "button", "xmllint", "writer",
        "check", "button", "writer", "checked", "button", "xmllint", "writer", "check", "button");
    QList<Run> runs;
    for (int objects : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/");
        const QString dbFile = makeDeclarationProject(folder, objects);
        Run best;
        for (int k = 0; k < 5; ++k) {
            QString xmlFile;
            writeOnce(folder + "run/", dbFile, &xmlFile, best);
            if (!xmllint.isEmpty()) {
                best.xmllint.keepBest(xmllintOnce(xmllint, xmlFile));
            }
            best.bytes = QFileInfo(xmlFile).size();
            best.button.keepBest(buttonOnce(folder));
            if (!keep.isEmpty() && k == 0) {
                const QString kept =
                    keep + QStringLiteral("/forestDeclaration_%1.xml").arg(objects);
                QFile::remove(kept);
                QFile::copy(xmlFile, kept);
                const QString keptProject =
                    keep + QStringLiteral("/forestDeclaration_%1.db").arg(objects);
                QFile::remove(keptProject);
                QFile::copy(dbFile, keptProject);
            }
        }
        runs << best;
        const double lint = xmllint.isEmpty() ? qQNaN() : best.xmllint.wall;
        const double lintCpu = xmllint.isEmpty() ? qQNaN() : best.xmllint.cpu;
        std::printf(
            "%7d %8d %6d %5.1f | %7.1f %7.1f %7.1f %7.1f  ratio: %6.2f %6.2f %6.2f | cpu "
            "%7.1f %7.1f %7.1f %7.1f  ratio: %6.2f %6.2f %6.2f\n",
            objects, objects * 20, objects * 10, double(best.bytes) / 1e6, best.writer.wall,
            best.checked.wall, best.button.wall, lint, best.writer.wall / lint,
            best.checked.wall / lint, best.button.wall / lint, best.writer.cpu, best.checked.cpu,
            best.button.cpu, lintCpu, best.writer.cpu / lintCpu, best.checked.cpu / lintCpu,
            best.button.cpu / lintCpu);
        std::fflush(stdout);
    }
    for (int i = 1; i < sizes.size(); ++i) {
        std::printf("%d objects / %d objects: writer %.2f, checked %.2f, button %.2f\n", sizes[i],
                    sizes[i - 1], runs[i].writer.wall / runs[i - 1].writer.wall,
                    runs[i].checked.wall / runs[i - 1].checked.wall,
                    runs[i].button.wall / runs[i - 1].button.wall);
    }
    return 0;
}
