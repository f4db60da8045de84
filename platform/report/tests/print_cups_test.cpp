// Printing through a print system of the test's own: cupsd with its configuration, spool and
// socket in a temporary folder, A4 and Letter queues of a PDF printer with margins of its own
// behind the system's filters, and a backend that keeps every job it is given. What the
// printer received is then read as the preview's own export is: pages, sizes and text.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "platform/base/error.h"
#include "platform/report/export.h"
#include "platform/report/preview.h"
#include "platform/report/print.h"
#include "platform/report/text_layout.h"
#include "platform/testsupport/faulty_files.h"
#include "platform/testsupport/tempdir.h"
#include "platform/ui/testing/fake_services.h"

namespace {

const QString kPpd = QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

QString run(const QString& program, const QStringList& args, int* code = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    if (code != nullptr) {
        *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    return QString::fromUtf8(p.readAll());
}

void writeText(const QString& file, const QString& text, QFile::Permissions mode = {}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    f.write(text.toUtf8());
    f.close();
    if (mode != QFile::Permissions()) {
        f.setPermissions(mode);
    }
}

class PrivateCups {
  public:
    // Started once for the whole test program; why() tells what is missing when it cannot.
    static PrivateCups& instance() {
        static PrivateCups cups;
        return cups;
    }
    bool ready() const { return why_.isEmpty(); }
    const QString& why() const { return why_; }

    // The jobs the backend kept, oldest first.
    QStringList jobs() const {
        QStringList out;
        const QFileInfoList files =
            QDir(jobs_).entryInfoList({QStringLiteral("job-*.pdf")}, QDir::Files, QDir::Name);
        for (const QFileInfo& f : files) {
            out.append(f.absoluteFilePath());
        }
        std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
            return QFileInfo(a).baseName().mid(4).toInt() < QFileInfo(b).baseName().mid(4).toInt();
        });
        return out;
    }
    // Waits until the print system has no job left to do; the jobs kept then.
    QStringList settle() const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            if (run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed().isEmpty()) {
                break;
            }
            QThread::msleep(200);
        }
        return jobs();
    }
    QString admin(const QStringList& args) const {
        int code = 0;
        const QString out = run(QStringLiteral("lpadmin"), args, &code);
        EXPECT_EQ(code, 0) << out.toStdString();
        return out;
    }
    // A queue of the PDF printer on the paper; its jobs are kept, or fail where failing says,
    // and the print system then stops the queue (the error policy it has by default).
    void addQueue(const QString& name, const QString& paper, bool failing = false) const {
        admin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
               (failing ? QStringLiteral("failing:") : QStringLiteral("capture:")) + jobs_,
               QStringLiteral("-P"), kPpd, QStringLiteral("-o"),
               QStringLiteral("PageSize=") + paper, QStringLiteral("-o"),
               QStringLiteral("printer-error-policy=stop-printer")});
    }

    ~PrivateCups() {
        if (daemon_ != nullptr) {
            daemon_->terminate();
            daemon_->waitForFinished(10000);
        }
    }

  private:
    PrivateCups() { start(); }

    void start() {
        if (::geteuid() != 0) {
            why_ = QStringLiteral("a print system of its own needs the root user here");
            return;
        }
        for (const QString& tool :
             {QStringLiteral("/usr/sbin/cupsd"), QStringLiteral("/usr/sbin/lpadmin"), kPpd,
              QStringLiteral("/usr/lib/cups/filter/pdftopdf")}) {
            if (!QFileInfo::exists(tool)) {
                why_ = tool + QStringLiteral(" is not installed");
                return;
            }
        }
        // A short path: the socket's name must fit a socket address.
        dir_ = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/fxcups-XXXXXX"));
        const QString root = dir_->path();
        ::chmod(QFile::encodeName(root).constData(), 0755);
        for (const char* sub :
             {"etc", "spool", "cache", "state", "log", "bin", "bin/backend", "jobs", "tmp"}) {
            QDir().mkpath(root + u'/' + QLatin1String(sub));
        }
        // The filters and helpers are the system's; only the backend is ours.
        for (const char* sub : {"filter", "daemon", "notifier", "cgi-bin", "monitor"}) {
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(sub),
                        root + QStringLiteral("/bin/") + QLatin1String(sub));
        }
        jobs_ = root + QStringLiteral("/jobs");
        socket_ = root + QStringLiteral("/cups.sock");
        // The backend runs as root (mode 0700) and keeps each job under its number.
        writeText(root + QStringLiteral("/bin/backend/capture"),
                  QStringLiteral("#!/bin/sh\n"
                                 "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" "
                                 "\"Capture\"'; exit 0; fi\n"
                                 "out=\"${DEVICE_URI#capture:}/job-$1.pdf\"\n"
                                 "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > "
                                 "\"$out.part\"; fi\n"
                                 "mv \"$out.part\" \"$out\"\n"),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A backend that fails every job, as a printer that cannot be reached does.
        writeText(root + QStringLiteral("/bin/backend/failing"),
                  QStringLiteral("#!/bin/sh\n"
                                 "if [ $# -eq 0 ]; then echo 'direct failing \"Unknown\" "
                                 "\"Failing\"'; exit 0; fi\n"
                                 "cat > /dev/null; echo 'ERROR: the printer cannot be reached' "
                                 ">&2; exit 1\n"),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        run(QStringLiteral("chown"), {QStringLiteral("root:lp"), root + QStringLiteral("/tmp")});
        ::chmod(QFile::encodeName(root + QStringLiteral("/tmp")).constData(), 01770);
        writeText(root + QStringLiteral("/etc/cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                 "DefaultAuthType None\n<Location />\n  Order allow,deny\n"
                                 "  Allow all\n</Location>\n<Policy default>\n  <Limit All>\n"
                                 "    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n")
                      .arg(socket_));
        writeText(root + QStringLiteral("/etc/cups-files.conf"),
                  QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                 "CacheDir %1/cache\nStateDir %1/state\n"
                                 "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                 "PageLog %1/log/page_log\nServerBin %1/bin\n"
                                 "DataDir /usr/share/cups\nSandboxing relaxed\nUser lp\n"
                                 "Group lp\nSystemGroup root\n")
                      .arg(root));
        daemon_ = std::make_unique<QProcess>();
        daemon_->setProcessChannelMode(QProcess::MergedChannels);
        daemon_->start(
            QStringLiteral("/usr/sbin/cupsd"),
            {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/etc/cupsd.conf"),
             QStringLiteral("-s"), root + QStringLiteral("/etc/cups-files.conf")});
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(socket_) && t.elapsed() < 20000 &&
               daemon_->state() != QProcess::NotRunning) {
            QThread::msleep(100);
        }
        if (!QFileInfo::exists(socket_)) {
            why_ = QStringLiteral("cupsd did not start: ") + QString::fromUtf8(daemon_->readAll());
            return;
        }
        // Every client of this program, Qt's print support among them, talks to this one.
        qputenv("CUPS_SERVER", QFile::encodeName(socket_));
        addQueue(QStringLiteral("fx-a4"), QStringLiteral("A4"));
        addQueue(QStringLiteral("fx-letter"), QStringLiteral("Letter"));
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> daemon_;
    QString jobs_;
    QString socket_;
    QString why_;
};

// Landscape and portrait sheets, each with words along all four edges and its own number.
report::PreparedReport sheets(const QList<bool>& landscape) {
    report::PreparedReport r;
    r.name = QStringLiteral("Печать");
    const quint16 font = r.fontIndex(report::FontSpec{});
    for (qsizetype i = 0; i < landscape.size(); ++i) {
        const QSizeF size = landscape.at(i) ? QSizeF(297, 210) : QSizeF(210, 297);
        report::PreparedPage& p = r.addPage(size, landscape.at(i), QMarginsF(10, 10, 10, 10));
        const auto text = [&](double x, double y, const QString& t) {
            report::PreparedText cell;
            cell.rect = QRectF(x, y, 60, 8);
            cell.text = t;
            cell.font = font;
            p.items.push_back(cell);
        };
        const QString n = QString::number(i + 1);
        text(15, 15, QStringLiteral("Лист%1слева").arg(n));
        text(size.width() - 75, 15, QStringLiteral("Лист%1справа").arg(n));
        text(15, size.height() - 25, QStringLiteral("Лист%1внизу").arg(n));
        text(size.width() - 75, size.height() - 25, QStringLiteral("Лист%1подпись").arg(n));
    }
    return r;
}

QStringList words(const QString& pdf, int page = 0) {
    QStringList args;
    if (page > 0) {
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    }
    args << pdf << QStringLiteral("-");
    QStringList out = run(QStringLiteral("pdftotext"), args)
                          .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    out.sort();
    return out;
}

int pages(const QString& pdf) {
    const QRegularExpression re(QStringLiteral("Pages:\\s+(\\d+)"));
    return re.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

class PrintCups : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateCups::instance().ready()) {
            GTEST_SKIP() << PrivateCups::instance().why().toStdString();
        }
        before_ = PrivateCups::instance().settle().size();
    }
    // The one job printed since the test began.
    QString job() {
        const QStringList all = PrivateCups::instance().settle();
        EXPECT_EQ(all.size(), before_ + 1);
        return all.size() == before_ + 1 ? all.last() : QString();
    }
    QString exported(const report::PreparedReport& r) {
        const QString file = dir_.filePath(QStringLiteral("export.pdf"));
        report::exportReport(r, report::ExportFormat::Pdf, file);
        return file;
    }
    QTemporaryDir dir_;
    qsizetype before_ = 0;
};

// The landscape form comes out whole on either paper, and a print of portrait and landscape
// sheets keeps each sheet's own turn: every word of the preview's export is on paper.
TEST_F(PrintCups, EverySheetPrintsWholeInItsOwnOrientationOnEitherPaper) {
    const struct {
        QString queue;
        QList<bool> landscape;
    } cases[] = {
        {"fx-a4", {true, true, true}},
        {"fx-letter", {true, true}},
        {"fx-a4", {false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue.toStdString());
        before_ = PrivateCups::instance().settle().size();
        const report::PreparedReport r = sheets(c.landscape);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(c.queue);
        report::printReport(r, printer);
        const QString printed = job();
        ASSERT_FALSE(printed.isEmpty());
        EXPECT_EQ(pages(printed), r.pageCount());
        EXPECT_EQ(words(printed), words(exported(r)));
    }
}

// The list reaches the print system twice (as the sheets sent and as the job's own page
// ranges, the way the print dialog hands it over): the listed sheets come out once, in order.
TEST_F(PrintCups, APageListPrintsExactlyTheListedSheetsOnce) {
    const report::PreparedReport r = sheets({true, true, true, true});
    const struct {
        QString list;
        QList<int> sheets;
    } cases[] = {{"2", {2}}, {"2-3", {2, 3}}, {"1,3", {1, 3}}, {"4,1-2", {1, 2, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        for (bool toFile : {false, true}) {
            before_ = PrivateCups::instance().settle().size();
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(QStringLiteral("fx-a4"));
            const QString file = dir_.filePath(QStringLiteral("printed.pdf"));
            if (toFile) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(file);
            } else {
                printer.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00),
                                                   QStringList{"page-ranges", c.list});
            }
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(c.list));
            report::printReport(r, printer);
            const QString printed = toFile ? file : job();
            ASSERT_FALSE(printed.isEmpty());
            ASSERT_EQ(pages(printed), c.sheets.size()) << (toFile ? "file" : "printer");
            for (qsizetype i = 0; i < c.sheets.size(); ++i) {
                EXPECT_TRUE(words(printed, int(i) + 1)
                                .contains(QStringLiteral("Лист%1слева").arg(c.sheets.at(i))))
                    << i;
            }
        }
    }
}

// The print dialog as the preview opens it, filled in as a person does: pages typed in, a page
// set chosen under Options (0 all, 1 odd, 2 even), the copies; then OK.
// A file name given: "Print to File (PDF)" into it.
void choose(QPrinter& printer, int sheets, const QString& pages, int pageSet, int copies = 1,
            const QString& file = QString()) {
    printer.setFromTo(1, sheets);
    QPrintDialog dialog(&printer);
    dialog.setMinMax(1, sheets);
    dialog.show();
    if (!file.isEmpty()) {
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
        ASSERT_TRUE(printers != nullptr && name != nullptr);
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(file);
    }
    if (!pages.isEmpty()) {
        auto* list = dialog.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* text = dialog.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        ASSERT_TRUE(list != nullptr && text != nullptr);
        list->setChecked(true);
        text->setText(pages);
    }
    auto* set = dialog.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
    auto* count = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
    ASSERT_TRUE(set != nullptr && count != nullptr);
    ASSERT_EQ(set->count(), 3);
    set->setCurrentIndex(pageSet);
    count->setValue(copies);
    dialog.accept();
}

// Odd or even pages of a page list, as for a two-sided print by hand: exactly the report's own
// odd or even pages among those listed come out, whatever the list begins with.
TEST_F(PrintCups, OddOrEvenPagesOfAPageListAreTheReportsOwn) {
    const report::PreparedReport r = sheets({true, true, true, true, true});
    const struct {
        QString list;
        int set;
        QList<int> sheets;
    } cases[] = {
        {"2,4-5", 1, {5}}, {"2,4-5", 2, {2, 4}}, {"1-2,4", 1, {1}},  {"1-2,4", 2, {2, 4}},
        {"2-4", 1, {3}},   {"2-4", 2, {2, 4}},   {"", 1, {1, 3, 5}}, {"", 2, {2, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.list + (c.set == 1 ? " odd" : " even")).toStdString());
        before_ = PrivateCups::instance().settle().size();
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(QStringLiteral("fx-a4"));
        choose(printer, r.pageCount(), c.list, c.set);
        report::printReport(r, printer);
        const QString printed = job();
        ASSERT_FALSE(printed.isEmpty());
        ASSERT_EQ(pages(printed), c.sheets.size());
        for (qsizetype i = 0; i < c.sheets.size(); ++i) {
            EXPECT_TRUE(words(printed, int(i) + 1)
                            .contains(QStringLiteral("Лист%1слева").arg(c.sheets.at(i))))
                << i;
        }
    }
    // A list without a page of the set prints nothing and says so.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("fx-a4"));
    choose(printer, r.pageCount(), QStringLiteral("2,4"), 1);
    before_ = PrivateCups::instance().settle().size();
    try {
        report::printReport(r, printer);
        ADD_FAILURE() << "taken for printed";
    } catch (const base::Error& e) {
        EXPECT_EQ(e.message(),
                  "Не удалось напечатать отчет: среди выбранных страниц нет ни одной нечетной.");
    }
    EXPECT_EQ(PrivateCups::instance().settle().size(), before_);
}

// Printed to a file with two copies: the file holds both, collated or sheet by sheet.
TEST_F(PrintCups, CopiesPrintedToAFileAreAllInTheFile) {
    const report::PreparedReport r = sheets({true, false, true});
    for (const bool collate : {true, false}) {
        SCOPED_TRACE(collate ? "collated" : "not collated");
        const QString file = dir_.filePath(QStringLiteral("copies.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        choose(printer, r.pageCount(), QString(), 0, 2, file);
        ASSERT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        ASSERT_EQ(printer.copyCount(), 2);
        printer.setCollateCopies(collate);
        report::printReport(r, printer);
        const QList<int> order =
            collate ? QList<int>{1, 2, 3, 1, 2, 3} : QList<int>{1, 1, 2, 2, 3, 3};
        ASSERT_EQ(pages(file), order.size());
        for (qsizetype i = 0; i < order.size(); ++i) {
            EXPECT_TRUE(
                words(file, int(i) + 1).contains(QStringLiteral("Лист%1слева").arg(order.at(i))))
                << i;
        }
    }
}

// A printer gone or refusing jobs: told, never taken for printed.
TEST_F(PrintCups, APrintThatDidNotHappenIsTold) {
    PrivateCups& cups = PrivateCups::instance();
    const report::PreparedReport r = sheets({true});
    cups.addQueue(QStringLiteral("fx-gone"), QStringLiteral("A4"));
    cups.addQueue(QStringLiteral("fx-closed"), QStringLiteral("A4"));
    QPrinter gone(QPrinter::HighResolution);
    gone.setPrinterName(QStringLiteral("fx-gone"));
    QPrinter closed(QPrinter::HighResolution);
    closed.setPrinterName(QStringLiteral("fx-closed"));
    cups.admin({QStringLiteral("-x"), QStringLiteral("fx-gone")});
    run(QStringLiteral("cupsreject"), {QStringLiteral("fx-closed")});
    for (QPrinter* printer : {&gone, &closed}) {
        SCOPED_TRACE(printer->printerName().toStdString());
        try {
            report::printReport(r, *printer);
            ADD_FAILURE() << "taken for printed";
        } catch (const base::Error& e) {
            EXPECT_TRUE(e.message().startsWith("Не удалось напечатать отчет: принтер \"" +
                                               printer->printerName() + "\""))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(cups.settle().size(), before_);
}

// A print stopped half-way through its sheets, or when all of them are painted but before the job
// goes out, sends no job at all, and a print let go on sends its one job whole; the progress is
// told the sheets painted of all, before each, and all once more before the job goes out.
TEST_F(PrintCups, AStoppedPrintSendsNoJob) {
    const report::PreparedReport r = sheets({true, false, true, false});
    QList<int> told;
    const auto tell = [&](int stopAt) {
        return [&told, stopAt, &r](int done, int total) {
            told << done;
            EXPECT_EQ(total, r.pageCount());
            return done != stopAt;
        };
    };
    QPrinter stopped(QPrinter::HighResolution);
    stopped.setPrinterName(QStringLiteral("fx-a4"));
    EXPECT_THROW(report::printReport(r, stopped, tell(2)), report::Stopped);
    EXPECT_EQ(told, (QList<int>{0, 1, 2}));
    EXPECT_EQ(PrivateCups::instance().settle().size(), before_);
    // Not even a held job is left in the queue.
    EXPECT_EQ(run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed(), QString());
    told.clear();
    QPrinter stoppedLast(QPrinter::HighResolution);
    stoppedLast.setPrinterName(QStringLiteral("fx-a4"));
    EXPECT_THROW(report::printReport(r, stoppedLast, tell(r.pageCount())), report::Stopped);
    EXPECT_EQ(told, (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(PrivateCups::instance().settle().size(), before_);
    EXPECT_EQ(run(QStringLiteral("lpstat"), {QStringLiteral("-o")}).trimmed(), QString());

    // Stopped in the preview: the person is told that nothing went to the printer.
    ui::testing::FakeServices services;
    class StopAtSecond : public report::StepView {
      public:
        bool proceed(int done, int) override { return done < 1; }
    };
    report::PreviewDialog preview(
        r, nullptr, [](QWidget*, const QString&) { return std::make_unique<StopAtSecond>(); });
    QPrinter fromPreview(QPrinter::HighResolution);
    fromPreview.setPrinterName(QStringLiteral("fx-a4"));
    preview.printOn(fromPreview);
    EXPECT_EQ(services.texts(),
              QStringList{"Печать отменена: на принтер \"fx-a4\" ничего не отправлено."});
    EXPECT_EQ(PrivateCups::instance().settle().size(), before_);

    told.clear();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("fx-a4"));
    EXPECT_EQ(report::printReport(r, printer, tell(-1)), QString());
    EXPECT_EQ(told, (QList<int>{0, 1, 2, 3, 4}));
    const QString printed = job();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(pages(printed), r.pageCount());
}

// The temporary folder, where the job used to wait before it went to the print system, has
// room for 16 KB of it (a full home or temporary disk): the form comes out whole all the same,
// since the job is made in memory and handed over whole.
TEST_F(PrintCups, AFullTemporaryFolderNeverCutsAJobShort) {
    testsupport::SmallDevice device(256 * 1024);
    if (!device.available()) {
        GTEST_SKIP() << "no small device can be mounted here";
    }
    device.fill();
    QFile filler(device.path() + "filler");
    ASSERT_TRUE(filler.resize(filler.size() - 16 * 1024));
    const report::PreparedReport r = sheets(QList<bool>(60, true));
    const QString whole = exported(r);
    ASSERT_GT(QFileInfo(whole).size(), 32 * 1024);
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(device.path()));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(QStringLiteral("fx-a4"));
    QString warning;
    try {
        warning = report::printReport(r, printer);
    } catch (const base::Error& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmpdir);
    EXPECT_EQ(warning, QString());
    const QString printed = job();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(pages(printed), r.pageCount());
    EXPECT_EQ(words(printed), words(whole));
}

// Prints from the preview as a person does: "Печать..." (bbPrint), the printer chosen in the
// print dialog (or, with a file named, "Print to File (PDF)" into it), OK. The messages the
// preview then showed.
QList<ui::testing::FakeServices::Message> printedFromThePreview(const report::PreparedReport& r,
                                                                const QString& queue,
                                                                const QString& file = QString()) {
    ui::testing::FakeServices services;
    report::PreviewDialog preview(r);
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        timer.stop();
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        const int index = file.isEmpty() ? printers->findText(queue) : printers->count() - 1;
        EXPECT_TRUE(printers != nullptr && name != nullptr && index >= 0);
        if (printers != nullptr && name != nullptr) {
            printers->setCurrentIndex(index);
            if (!file.isEmpty()) {
                name->setText(file);
            }
        }
        dialog->accept();
    });
    timer.start();
    auto* print = preview.findChild<QAbstractButton*>(QStringLiteral("bbPrint"));
    EXPECT_TRUE(print != nullptr);
    if (print != nullptr) {
        print->click();
    }
    return services.messages;
}

// The queue is stopped: paused by the administrator with a reason, or stopped by the print
// system itself after a job failed half-way (its usual error policy). The print says that the
// printer named is stopped, and why, and that the form only waits in its queue; started again,
// the queue prints it whole, once.
TEST_F(PrintCups, AStoppedPrinterIsToldAndTheFormWaitsInItsQueue) {
    PrivateCups& cups = PrivateCups::instance();
    const report::PreparedReport r = sheets({true, true});
    const QString tail = QStringLiteral(
        ". Отчет не напечатан: он поставлен в очередь печати и будет напечатан, когда принтер "
        "снова запустят.");
    struct Case {
        const char* what;
        QString queue;
        bool failing;
    } cases[] = {
        {"stopped after a job failed", "fx-failed", true},
        {"paused for a paper jam", "fx-paused", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cups.addQueue(c.queue, QStringLiteral("A4"), c.failing);
        QString reason;
        if (c.failing) {
            // The job before fails, and the print system stops the queue, the job kept in it.
            QPrinter first(QPrinter::HighResolution);
            first.setPrinterName(c.queue);
            report::printReport(r, first);
            QElapsedTimer t;
            t.start();
            while (!run("lpstat", {"-p", c.queue}).contains("disabled") && t.elapsed() < 30000) {
                QThread::msleep(100);
            }
            // The print system's own word, as lpstat shows it under the printer.
            reason = run("lpstat", {"-p", c.queue}).section('\n', 1, 1).trimmed();
            ASSERT_FALSE(reason.isEmpty());
        } else {
            reason = QStringLiteral("Замятие бумаги в лотке 2");
            run("cupsdisable", {"-r", reason, c.queue});
        }
        const int waiting = run("lpstat", {"-o", c.queue}).count('\n');
        const auto told = printedFromThePreview(r, c.queue);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.front().caption, "Предупреждение");
        EXPECT_EQ(told.front().text,
                  QStringLiteral("Принтер \"%1\" остановлен (%2)").arg(c.queue, reason) + tail);
        EXPECT_EQ(run("lpstat", {"-o", c.queue}).count('\n'), waiting + 1);
        if (c.failing) {
            run("cancel", {"-a", c.queue});
        } else {
            before_ = cups.jobs().size();
            run("cupsenable", {c.queue});
            const QString printed = job();
            ASSERT_FALSE(printed.isEmpty());
            EXPECT_EQ(pages(printed), r.pageCount());
            EXPECT_EQ(words(printed), words(exported(r)));
        }
        cups.admin({QStringLiteral("-x"), c.queue});
    }
}

// "Print to File (PDF)" from the preview onto a disk that is full: the preview says that the file
// was not written, names it, and the earlier print of that name is there as it was.
TEST_F(PrintCups, APrintToAFullDiskFromThePreviewSaysSoAndKeepsTheEarlierFile) {
    testsupport::SmallDevice device(256 * 1024);
    if (!device.available()) {
        GTEST_SKIP() << "no small device can be mounted here";
    }
    const report::PreparedReport r = sheets(QList<bool>(20, true));
    const QString file = device.path() + QStringLiteral("Печать.pdf");
    report::exportPdf(sheets({true}), file);
    const QByteArray earlier = testsupport::readAll(file);
    device.fill();
    const auto told = printedFromThePreview(r, QString(), file);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front().caption, "Ошибка");
    EXPECT_EQ(told.front().text,
              QStringLiteral("Недостаточно места на диске: файл \"%1\" не записан. Прежний файл "
                             "сохранен без изменений.")
                  .arg(file));
    EXPECT_EQ(testsupport::readAll(file), earlier);
}

}  // namespace
