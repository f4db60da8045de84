#include "platform/report/print.h"

#include <dlfcn.h>

#include <QFile>
#include <QPageRanges>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstring>
#include <ctime>

#include "platform/base/error.h"
#include "platform/report/render.h"
#include "platform/report/text_layout.h"

namespace report {

namespace {

// The options a print dialog hands to the print system with the job (name, value, name, …);
// the key is the one Qt's print dialog and CUPS engine use for them.
const auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The print system's own word on a queue and on the job just handed to it. Qt's print support
// talks to CUPS but keeps its answers to itself: a job the queue refused leaves no trace in the
// printer's state. The same library Qt uses is asked here, where it is there at all.
namespace cups {

struct Option {
    char* name;
    char* value;
};
struct Dest {
    char* name;
    char* instance;
    int isDefault;
    int optionCount;
    Option* options;
};

void* library() {
    static void* handle = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
    return handle;
}

template <typename F>
F symbol(const char* name) {
    void* lib = library();
    return lib != nullptr ? reinterpret_cast<F>(::dlsym(lib, name)) : nullptr;
}

// False when the print system says the queue takes no jobs now; true when it takes them or
// cannot be asked.
bool acceptsJobs(const QString& queue) {
    const auto getDest = symbol<Dest* (*)(void*, const char*, const char*)>("cupsGetNamedDest");
    const auto getOption = symbol<const char* (*)(const char*, int, Option*)>("cupsGetOption");
    const auto freeDests = symbol<void (*)(int, Dest*)>("cupsFreeDests");
    if (getDest == nullptr || getOption == nullptr || freeDests == nullptr) {
        return true;
    }
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    Dest* dest = getDest(nullptr, name.constData(), nullptr);
    if (dest == nullptr) {
        return true;  // not one of CUPS's: the printer's information has told already
    }
    const char* accepting =
        getOption("printer-is-accepting-jobs", dest->optionCount, dest->options);
    const bool yes = accepting == nullptr || std::strcmp(accepting, "false") != 0;
    freeDests(1, dest);
    return yes;
}

// The reason the last request of this thread failed (the job Qt just handed over), or an
// empty text when it succeeded or cannot be asked.
QString lastRefusal() {
    const auto lastError = symbol<int (*)()>("cupsLastError");
    const auto lastErrorString = symbol<const char* (*)()>("cupsLastErrorString");
    if (lastError == nullptr || lastError() < 0x0100) {
        return {};
    }
    const char* text = lastErrorString != nullptr ? lastErrorString() : nullptr;
    return text != nullptr ? QString::fromLocal8Bit(text) : QStringLiteral("отказ");
}

struct Job {
    int id;
    char* dest;
    char* title;
    char* user;
    char* format;
    int state;
    int size;
    int priority;
    time_t completedTime;
    time_t creationTime;
    time_t processingTime;
};
constexpr int kJobHeld = 4;
constexpr int kActiveJobs = 0;

// Qt's print support hands the job over only as the painter ends, whatever came before, and its
// abort does not stop that. A print given up half-way (stopped or failed) is ended as a job held
// indefinitely, which the printer never gets, and that job is cancelled at once. False when it
// could not be withdrawn so (no CUPS to ask): the job has then gone to the printer.
bool endWithdrawn(QPainter& painter, QPrinter& printer) {
    const auto getJobs = symbol<int (*)(void*, Job**, const char*, int, int)>("cupsGetJobs2");
    const auto freeJobs = symbol<void (*)(int, Job*)>("cupsFreeJobs");
    const auto cancelJob = symbol<int (*)(const char*, int)>("cupsCancelJob");
    QPrintEngine* engine = printer.printEngine();
    if (getJobs == nullptr || freeJobs == nullptr || cancelJob == nullptr || engine == nullptr) {
        painter.end();
        return false;
    }
    QStringList options = engine->property(kCupsOptions).toStringList();
    options << QStringLiteral("job-hold-until") << QStringLiteral("indefinite");
    engine->setProperty(kCupsOptions, options);
    const time_t began = ::time(nullptr);
    painter.end();
    // The job just made: the newest of this user's held jobs on the queue.
    const QByteArray queue = printer.printerName().section(u'/', 0, 0).toLocal8Bit();
    Job* jobs = nullptr;
    const int count = getJobs(nullptr, &jobs, queue.constData(), 1, kActiveJobs);
    int ours = 0;
    for (int i = 0; i < count; ++i) {
        if (jobs[i].state == kJobHeld && jobs[i].creationTime + 1 >= began && jobs[i].id > ours) {
            ours = jobs[i].id;
        }
    }
    if (jobs != nullptr) {
        freeJobs(count, jobs);
    }
    return ours > 0 && cancelJob(queue.constData(), ours) != 0;
}

}  // namespace cups

[[noreturn]] void notPrinted(const QString& why) {
    throw base::Error(QStringLiteral("Не удалось напечатать отчет: ") + why);
}

// The sheets to print, from 0, in order, each once: the page list of the print dialog, or all.
QList<int> sheetsToPrint(const PreparedReport& report, const QPrinter& printer) {
    QList<int> sheets;
    const int count = report.pageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        const QPageRanges ranges = printer.pageRanges();
        if (!ranges.isEmpty()) {
            // The ranges come sorted and merged: "3,1-2,2" is sheets 1, 2 and 3.
            for (const QPageRanges::Range& r : ranges.toRangeList()) {
                for (int p = std::max(1, r.from); p <= std::min(count, r.to); ++p) {
                    sheets.append(p - 1);
                }
            }
            return sheets;
        }
        if (printer.fromPage() > 0) {
            const int last = printer.toPage() > 0 ? std::min(count, printer.toPage()) : count;
            for (int p = printer.fromPage(); p <= last; ++p) {
                sheets.append(p - 1);
            }
            return sheets;
        }
    }
    for (int i = 0; i < count; ++i) {
        sheets.append(i);
    }
    return sheets;
}

enum class PageSet { All, Odd, Even };

// The print dialog also hands its page list and its page set ("Odd pages", "Even pages") to the
// print system as the job's own options: the sheets sent are already those, and a second
// selection would pick among them again, counting odd and even among the sheets it was sent.
// Both are taken out of the job; the page set the user chose is returned.
PageSet takeJobSelection(QPrinter& printer) {
    QPrintEngine* engine = printer.printEngine();
    if (engine == nullptr) {
        return PageSet::All;
    }
    QStringList options = engine->property(kCupsOptions).toStringList();
    bool changed = false;
    PageSet set = PageSet::All;
    for (qsizetype i = 0; i + 1 < options.size();) {
        if (options.at(i) == QLatin1String("page-ranges") ||
            options.at(i) == QLatin1String("page-set")) {
            if (options.at(i) == QLatin1String("page-set")) {
                set = options.at(i + 1) == QLatin1String("odd")    ? PageSet::Odd
                      : options.at(i + 1) == QLatin1String("even") ? PageSet::Even
                                                                   : PageSet::All;
            }
            options.remove(i, 2);
            changed = true;
        } else {
            i += 2;
        }
    }
    if (changed) {
        engine->setProperty(kCupsOptions, options);
    }
    // For a page list that begins with an even page, the dialog hands over the other set, so
    // that the print system, counting from the first sheet sent, would hit the report's pages
    // of a run without gaps: the user's choice is the set before that exchange.
    if (set != PageSet::All && printer.printRange() == QPrinter::PageRange &&
        printer.fromPage() % 2 == 0) {
        set = set == PageSet::Odd ? PageSet::Even : PageSet::Odd;
    }
    return set;
}

// The sheets of the report's own odd or even page numbers (from 1) among those listed.
QList<int> ofPageSet(const QList<int>& sheets, PageSet set) {
    if (set == PageSet::All) {
        return sheets;
    }
    QList<int> out;
    for (const int sheet : sheets) {
        if (((sheet + 1) % 2 == 1) == (set == PageSet::Odd)) {
            out.append(sheet);
        }
    }
    return out;
}

// The sheet's paper and orientation, set one by one: a layout asked for at once with margins
// of zero is refused whole by a printer with margins of its own, which then keeps its paper as
// it was. Painting starts at the paper's corner, as on the screen and in the PDF.
void applySheet(QPrinter& printer, const PreparedPage& page, int number) {
    const QPageLayout wanted = detail::pageLayout(page);
    printer.setFullPage(true);
    const bool sized = printer.setPageSize(wanted.pageSize());
    const bool turned = printer.setPageOrientation(wanted.orientation());
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    const QPageLayout got = printer.pageLayout();
    if (!sized || !turned || got.orientation() != wanted.orientation() ||
        !got.pageSize().isEquivalentTo(wanted.pageSize())) {
        notPrinted(QStringLiteral("принтер \"%1\" не принимает лист %2 (%3, %4).")
                       .arg(printer.printerName())
                       .arg(number)
                       .arg(wanted.pageSize().name(), wanted.orientation() == QPageLayout::Landscape
                                                          ? QStringLiteral("альбомная ориентация")
                                                          : QStringLiteral("книжная ориентация")));
    }
}

}  // namespace

void printReport(const PreparedReport& report, QPrinter& printer, const Progress& progress) {
    if (report.isEmpty()) {
        throw base::Error(QStringLiteral("Отчет не содержит страниц"));
    }
    const QList<int> listed = sheetsToPrint(report, printer);
    if (listed.isEmpty()) {
        notPrinted(QStringLiteral("в списке страниц нет ни одного листа отчета (всего листов: %1).")
                       .arg(report.pageCount()));
    }
    const bool onPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    const PageSet set = takeJobSelection(printer);
    QList<int> sheets = ofPageSet(listed, set);
    if (sheets.isEmpty()) {
        notPrinted(
            QStringLiteral("среди выбранных страниц нет ни одной %1.")
                .arg(set == PageSet::Odd ? QStringLiteral("нечетной") : QStringLiteral("четной")));
    }
    if (onPrinter) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        if (info.isNull()) {
            notPrinted(QStringLiteral("принтер \"%1\" не найден.").arg(printer.printerName()));
        }
        if (!cups::acceptsJobs(printer.printerName())) {
            notPrinted(
                QStringLiteral("принтер \"%1\" не принимает задания.").arg(printer.printerName()));
        }
    } else if (printer.copyCount() > 1) {
        // A file has no print system to make the copies: they are written into it, one after
        // the other, or sheet by sheet where the copies are not collated.
        const int copies = printer.copyCount();
        QList<int> all;
        for (int c = 0; c < copies && printer.collateCopies(); ++c) {
            all += sheets;
        }
        for (const int sheet : sheets) {
            for (int c = 0; c < copies && !printer.collateCopies(); ++c) {
                all.append(sheet);
            }
        }
        sheets = all;
        printer.setCopyCount(1);
    }
    applySheet(printer, report.page(sheets.first()), sheets.first() + 1);
    const PdfScratchReserve reserve;
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw base::Error(QStringLiteral("Не удалось начать печать"));
    }
    try {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            // A stop goes the way of a failure: nothing of the job goes out.
            detail::proceed(progress, static_cast<int>(i), static_cast<int>(sheets.size()));
            if (i > 0) {
                applySheet(printer, report.page(sheets.at(i)), sheets.at(i) + 1);
                if (!printer.newPage()) {
                    notPrinted(QStringLiteral("принтер не начал лист %1.").arg(sheets.at(i) + 1));
                }
            }
            renderPage(painter, report, sheets.at(i), printer.resolution() / 25.4);
        }
    } catch (const Stopped&) {
        // No part of a print that was stopped goes out; where that cannot be made sure of, the
        // person is told what did.
        printer.abort();
        if (onPrinter && !cups::endWithdrawn(painter, printer)) {
            notPrinted(QStringLiteral("печать отменена, но задание уже передано на принтер "
                                      "\"%1\"; его можно отменить в очереди печати.")
                           .arg(printer.printerName()));
        }
        if (painter.isActive()) {
            painter.end();
        }
        // The sheets written so far are no print the person wants.
        if (!onPrinter) {
            QFile::remove(printer.outputFileName());
        }
        throw;
    } catch (...) {
        // No part of a print that failed goes out.
        printer.abort();
        if (onPrinter) {
            cups::endWithdrawn(painter, printer);
        }
        if (painter.isActive()) {
            painter.end();
        }
        throw;
    }
    // The job takes the paper of its first sheet; each sheet carries its own size and turn.
    printer.setPageOrientation(detail::pageLayout(report.page(sheets.first())).orientation());
    const bool ended = painter.end();
    const QString refusal = onPrinter ? cups::lastRefusal() : QString();
    if (!ended || !refusal.isEmpty() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        notPrinted(onPrinter
                       ? QStringLiteral("принтер \"%1\" не принял задание (%2).")
                             .arg(printer.printerName(),
                                  refusal.isEmpty() ? QStringLiteral("ошибка печати") : refusal)
                       : QStringLiteral("файл \"%1\" не записан.").arg(printer.outputFileName()));
    }
}

}  // namespace report
