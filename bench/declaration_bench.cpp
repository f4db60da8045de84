// The forest declaration's XML writer over generated projects, timed against xmllint --format
// of the very document it wrote: parsing and writing that text again is the floor any writer
// of it stands on.
//
//   declaration_bench [--keep DIR] [OBJECTS...]      default: 100 200 1000
//
// --keep copies each size's document to DIR/forestDeclaration_OBJECTS.xml, so that the output
// of two builds can be compared.
//
// Each object has one forest layer row, 20 appendix rows (four of each kind 1 to 4, two of
// each scheme kind) and 10 measured points (two on its tie line, eight on its contour); ten
// documents carry files. 500 objects are thus 10,000 appendix rows and 5,000 points. The
// writer's time is that of CreateXml (all sections, the attachment files and the save); the
// button's is that of the dialog's XML button, opened through the report frame as the export
// opens it (the header stored, the document written, validated and told, the appendix shown
// read again). The baseline is the wall time of "xmllint --format" on the written file,
// process start included. Each is the best of three runs.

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
#include "core/dac/dm_fdac.h"
#include "core/forms/report_frame.h"
#include "platform/db/query.h"
#include "platform/ui/testing/fake_services.h"
#include "reports/periodic/declaration/declaration_dialog.h"
#include "reports/periodic/declaration/declaration_sql.h"
#include "reports/periodic/declaration/xml/xml_declaration.h"

namespace {

struct Run {
    double writer = 0;  // ms
    double button = 0;
    double xmllint = 0;
    qint64 bytes = 0;
};

// One export of the declaration into out/ of the folder; the writer's time in ms.
double writeOnce(const QString& folder, const QString& dbFile, QString* xmlFile) {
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
    QElapsedTimer t;
    t.start();
    const bool written = w.CreateXml(folder + QStringLiteral("out"));
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!written || !w.CheckOK) {
        std::fprintf(stderr, "the writer reported: %s\n",
                     w.findings().messages().join(QStringLiteral(" | ")).toUtf8().constData());
        std::exit(1);
    }
    *xmlFile = w.XmlFile;
    return ms;
}

// One click of the dialog's XML button on the project of the folder (the application folder
// is the staged one); the button's time in ms. The save dialog names out/ of the folder.
double buttonOnce(const QString& folder) {
    ui::testing::FakeServices fake;
    const QString target = folder + QStringLiteral("button");
    QDir(target).removeRecursively();
    fake.saveNames.push_back(target);
    double ms = -1;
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
            QElapsedTimer t;
            t.start();
            form.bbXml->click();
            ms = double(t.nsecsElapsed()) / 1e6;
            form.done(QDialog::Rejected);
        });
    if (fake.texts() != QStringList{QStringLiteral("Создание xml-файла успешно завершено.")}) {
        std::fprintf(stderr, "the button told: %s\n",
                     fake.texts().join(QStringLiteral(" | ")).toUtf8().constData());
        std::exit(1);
    }
    return ms;
}

double xmllintOnce(const QString& xmllint, const QString& xmlFile) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(xmllint, {QStringLiteral("--format"), xmlFile});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "xmllint failed\n");
        std::exit(1);
    }
    return double(t.nsecsElapsed()) / 1e6;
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
    std::printf("%8s %10s %8s %8s %12s %12s %12s %8s %8s\n", "objects", "appendix", "points", "MB",
                "writer ms", "button ms", "xmllint ms", "ratio", "button");
    QList<double> times;
    QList<double> buttons;
    for (int objects : sizes) {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/");
        const QString dbFile = makeDeclarationProject(folder, objects);
        Run best{1e300, 1e300, 1e300, 0};
        for (int k = 0; k < 3; ++k) {
            QString xmlFile;
            best.writer = std::min(best.writer, writeOnce(folder + "run/", dbFile, &xmlFile));
            if (!xmllint.isEmpty()) {
                best.xmllint = std::min(best.xmllint, xmllintOnce(xmllint, xmlFile));
            }
            best.bytes = QFileInfo(xmlFile).size();
            best.button = std::min(best.button, buttonOnce(folder));
            if (!keep.isEmpty() && k == 0) {
                const QString kept =
                    keep + QStringLiteral("/forestDeclaration_%1.xml").arg(objects);
                QFile::remove(kept);
                QFile::copy(xmlFile, kept);
            }
        }
        times << best.writer;
        buttons << best.button;
        if (xmllint.isEmpty()) {
            std::printf("%8d %10d %8d %8.1f %12.1f %12.1f %12s %8s %8s\n", objects, objects * 20,
                        objects * 10, double(best.bytes) / 1e6, best.writer, best.button, "-", "-",
                        "-");
        } else {
            std::printf("%8d %10d %8d %8.1f %12.1f %12.1f %12.1f %8.2f %8.2f\n", objects,
                        objects * 20, objects * 10, double(best.bytes) / 1e6, best.writer,
                        best.button, best.xmllint, best.writer / best.xmllint,
                        best.button / best.xmllint);
        }
        std::fflush(stdout);
    }
    for (int i = 1; i < sizes.size(); ++i) {
        std::printf("%d objects / %d objects: writer %.2f, button %.2f\n", sizes[i], sizes[i - 1],
                    times[i] / times[i - 1], buttons[i] / buttons[i - 1]);
    }
    if (xmllint.isEmpty()) {
        std::printf("xmllint not found: no baseline\n");
    }
    return 0;
}
