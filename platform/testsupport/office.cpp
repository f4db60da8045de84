/*
 * Runs LibreOffice and pdfinfo as child processes so tests can check exported documents as an
 * office program renders them. officeToPdf converts every file in one soffice run into a scratch
 * folder, then moves each result beside its source as name.ext.pdf; pdfPageCount reads the page
 * count from pdfinfo's report.
 */
#include "platform/testsupport/office.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace testsupport {

// Without soffice, one empty name per file keeps the result aligned with the input.
QStringList officeToPdf(const QStringList& files) {
    QStringList pdfs;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "LibreOffice (soffice) is not installed; tools/setup.sh installs it";
        for (qsizetype i = 0; i < files.size(); ++i) {
            pdfs << QString();
        }
        return pdfs;
    }
    // A profile per call: two test processes must not share one.
    QTemporaryDir profile;
    // soffice names its output by the base name, so report.xlsx gives out/report.pdf, which is
    // later moved to report.xlsx.pdf beside the source.
    QTemporaryDir out;
    QStringList args = {
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--convert-to"),
        QStringLiteral("pdf"),
        QStringLiteral("--outdir"),
        out.path()};
    for (const QString& file : files) {
        args << QFileInfo(file).absoluteFilePath();
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice, args);
    // Five minutes; a failed run is reported, but each file is still checked below.
    const bool finished = p.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(p.readAll());
    if (!finished || p.exitCode() != 0) {
        ADD_FAILURE() << "soffice failed: " << output.toStdString();
    }
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString made = out.path() + QLatin1Char('/') + info.completeBaseName() + ".pdf";
        const QString pdf = info.absolutePath() + QLatin1Char('/') + info.fileName() + ".pdf";
        // QFile::rename does not overwrite, so a PDF left by an earlier run would make it fail.
        QFile::remove(pdf);
        if (!QFile::rename(made, pdf)) {
            ADD_FAILURE() << "soffice wrote no PDF for " << file.toStdString() << ": "
                          << output.toStdString();
            pdfs << QString();
            continue;
        }
        pdfs << pdf;
    }
    return pdfs;
}

int pdfPageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return -1;
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace testsupport
