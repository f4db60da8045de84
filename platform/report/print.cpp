#include "platform/report/print.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QPageRanges>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <cstring>

#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/base/save_file.h"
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

// A request of the print system's protocol (IPP) and its answer, and the codes they use here.
struct Ipp;
struct IppAttribute;
constexpr int kGetPrinterAttributes = 0x000B;
constexpr int kTagOperation = 0x01;
constexpr int kTagEnum = 0x23;
constexpr int kTagText = 0x41;
constexpr int kTagKeyword = 0x44;
constexpr int kTagUri = 0x45;
constexpr int kPrinterStopped = 5;
constexpr int kHttpContinue = 100;
constexpr int kFirstIppError = 0x0100;

// The reasons a printer gives for being stopped that a user can act on, in the user's words;
// the print system's other reasons are its own vocabulary and are not shown.
QString reasonText(QByteArray keyword) {
    for (const char* suffix : {"-error", "-warning", "-report"}) {
        if (keyword.endsWith(suffix)) {
            if (std::strcmp(suffix, "-error") != 0) {
                return QString();  // a warning or a report does not stop a printer
            }
            keyword.chop(qsizetype(std::strlen(suffix)));
        }
    }
    static const struct {
        const char* keyword;
        const char* text;
    } known[] = {
        {"media-jam", "замятие бумаги"},
        {"media-empty", "нет бумаги"},
        {"media-needed", "нет бумаги"},
        {"input-tray-missing", "нет лотка для бумаги"},
        {"output-area-full", "выходной лоток переполнен"},
        {"toner-empty", "закончился тонер"},
        {"marker-supply-empty", "закончились чернила или тонер"},
        {"door-open", "открыта крышка принтера"},
        {"cover-open", "открыта крышка принтера"},
        {"offline", "принтер не на связи"},
    };
    for (const auto& k : known) {
        if (keyword == k.keyword) {
            return QString::fromUtf8(k.text);
        }
    }
    return QString();
}

// Why a queue holds its jobs: the print system says the printer is stopped (paused by the
// administrator, or stopped by the print system itself after a job failed, its usual policy).
struct Stopped {
    bool stopped = false;
    QString reason;  // the print system's message and the reasons known here; may be empty
};

Stopped stoppedState(const QString& queue) {
    const auto newRequest = symbol<Ipp* (*)(int)>("ippNewRequest");
    const auto addString =
        symbol<IppAttribute* (*)(Ipp*, int, int, const char*, const char*, const char*)>(
            "ippAddString");
    const auto addStrings = symbol<IppAttribute* (*)(Ipp*, int, int, const char*, int, const char*,
                                                     const char* const*)>("ippAddStrings");
    const auto doRequest = symbol<Ipp* (*)(void*, Ipp*, const char*)>("cupsDoRequest");
    const auto find = symbol<IppAttribute* (*)(Ipp*, const char*, int)>("ippFindAttribute");
    const auto getString =
        symbol<const char* (*)(IppAttribute*, int, const char**)>("ippGetString");
    const auto getInteger = symbol<int (*)(IppAttribute*, int)>("ippGetInteger");
    const auto getCount = symbol<int (*)(IppAttribute*)>("ippGetCount");
    const auto release = symbol<void (*)(Ipp*)>("ippDelete");
    if (newRequest == nullptr || addString == nullptr || addStrings == nullptr ||
        doRequest == nullptr || find == nullptr || getString == nullptr || getInteger == nullptr ||
        getCount == nullptr || release == nullptr) {
        return {};
    }
    const QByteArray uri = "ipp://localhost/printers/" + queue.section(u'/', 0, 0).toLocal8Bit();
    Ipp* request = newRequest(kGetPrinterAttributes);
    if (request == nullptr) {
        return {};
    }
    addString(request, kTagOperation, kTagUri, "printer-uri", nullptr, uri.constData());
    const char* const wanted[] = {"printer-state", "printer-state-message",
                                  "printer-state-reasons"};
    addStrings(request, kTagOperation, kTagKeyword, "requested-attributes", 3, nullptr, wanted);
    Ipp* answer = doRequest(nullptr, request, "/");  // takes the request
    if (answer == nullptr) {
        return {};
    }
    Stopped out;
    if (IppAttribute* state = find(answer, "printer-state", kTagEnum)) {
        out.stopped = getInteger(state, 0) == kPrinterStopped;
    }
    QStringList reasons;
    if (IppAttribute* message = find(answer, "printer-state-message", kTagText)) {
        const char* text = getString(message, 0, nullptr);
        // A pause without a reason carries the print system's default word for it.
        if (text != nullptr && *text != '\0' && std::strcmp(text, "Paused") != 0) {
            reasons.append(QString::fromUtf8(text));
        }
    }
    if (IppAttribute* keywords = find(answer, "printer-state-reasons", kTagKeyword)) {
        for (int i = 0; i < getCount(keywords); ++i) {
            const char* keyword = getString(keywords, i, nullptr);
            const QString text = keyword != nullptr ? reasonText(keyword) : QString();
            if (!text.isEmpty() && !reasons.contains(text)) {
                reasons.append(text);
            }
        }
    }
    release(answer);
    out.reason = reasons.join(QStringLiteral("; "));
    return out;
}

// Whether a job can be handed to the print system here, whole, by this code.
bool canSubmit() {
    for (const char* name : {"cupsCreateJob", "cupsStartDocument", "cupsWriteRequestData",
                             "cupsFinishDocument", "cupsCancelJob2"}) {
        if (symbol<void*>(name) == nullptr) {
            return false;
        }
    }
    return true;
}

// Hands the whole document to the queue as one job with these options (name, value); empty
// when the print system took all of it, else why not. A job the print system did not take
// whole is cancelled: no part of it is printed, nor kept to be tried again.
QString submit(const QString& queue, const QString& title, const QByteArray& document,
               const QList<QPair<QByteArray, QByteArray>>& options) {
    const auto createJob =
        symbol<int (*)(void*, const char*, const char*, int, Option*)>("cupsCreateJob");
    const auto startDocument =
        symbol<int (*)(void*, const char*, int, const char*, const char*, int)>(
            "cupsStartDocument");
    const auto writeData = symbol<int (*)(void*, const char*, size_t)>("cupsWriteRequestData");
    const auto finishDocument = symbol<int (*)(void*, const char*)>("cupsFinishDocument");
    const auto cancelJob = symbol<int (*)(void*, const char*, int, int)>("cupsCancelJob2");
    const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();  // the print system takes its texts in UTF-8
    QList<Option> list;
    for (const auto& [key, value] : options) {
        list.append(
            Option{const_cast<char*>(key.constData()), const_cast<char*>(value.constData())});
    }
    const int job = createJob(nullptr, name.constData(), jobTitle.constData(), int(list.size()),
                              list.isEmpty() ? nullptr : list.data());
    if (job <= 0) {
        const QString why = lastRefusal();
        return why.isEmpty() ? QStringLiteral("отказ") : why;
    }
    bool whole = startDocument(nullptr, name.constData(), job, jobTitle.constData(),
                               "application/pdf", 1) == kHttpContinue;
    if (whole) {
        constexpr qsizetype kPiece = 64 * 1024;
        for (qsizetype at = 0; whole && at < document.size(); at += kPiece) {
            whole = writeData(nullptr, document.constData() + at,
                              size_t(std::min(kPiece, document.size() - at))) == kHttpContinue;
        }
        whole = finishDocument(nullptr, name.constData()) < kFirstIppError && whole;
    }
    if (whole) {
        return QString();
    }
    QString why = lastRefusal();
    cancelJob(nullptr, name.constData(), job, 1);
    return why.isEmpty() ? QStringLiteral("задание передано не полностью") : why;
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

// Whether the document is a PDF as the print engine writes it, whole: it ends with its trailer,
// its table of objects stands where the trailer says, and every object the table lists begins
// where the table says. A piece lost anywhere before the table moves every object after it.
bool wholePdf(const QByteArray& pdf) {
    const QByteArrayView all(pdf);
    // Whether the text stands at the position.
    const auto stands = [&](qsizetype at, QByteArrayView text) {
        return at >= 0 && at <= all.size() && all.sliced(at).startsWith(text);
    };
    // The number written from the position to the end of its line; -1 where there is none.
    const auto number = [&](qsizetype at, qsizetype* end = nullptr) {
        const qsizetype eol = all.indexOf('\n', at);
        bool ok = false;
        const qlonglong n =
            eol < 0 ? -1 : QByteArray(all.sliced(at, eol - at).data(), eol - at).toLongLong(&ok);
        if (end != nullptr) {
            *end = eol;
        }
        return ok ? qsizetype(n) : qsizetype(-1);
    };
    if (!all.startsWith("%PDF-") || !all.endsWith("%%EOF\n")) {
        return false;
    }
    const qsizetype trailer = all.lastIndexOf(QByteArrayView("startxref\n"));
    const qsizetype table = trailer < 0 ? -1 : number(trailer + 10);
    if (table <= 0 || table >= trailer || !stands(table, "xref\n0 ")) {
        return false;
    }
    qsizetype countEnd = -1;
    const qsizetype count = number(table + 7, &countEnd);
    constexpr qsizetype kEntry = 20;  // "0000012345 00000 n \n"
    if (count < 1 || countEnd + 1 + count * kEntry > trailer ||
        !stands(countEnd + 1 + count * kEntry, "trailer\n")) {
        return false;
    }
    for (qsizetype i = 1; i < count; ++i) {
        const qsizetype entry = countEnd + 1 + i * kEntry;
        if (all.at(entry + 17) != 'n') {
            continue;
        }
        bool ok = false;
        const qlonglong at = QByteArray(all.sliced(entry, 10).data(), 10).toLongLong(&ok);
        if (!ok || at <= 0 || at >= table ||
            !stands(qsizetype(at), QByteArray::number(i) + " 0 obj")) {
            return false;
        }
    }
    return true;
}

// The document the print engine makes, kept in memory while it is made, never in a file of the
// temporary folder (which may be full, and the engine checks none of its writes): a memory file
// the engine writes through its name under /proc. The printer's output goes back to what it was
// when this ends.
class InMemoryOutput {
  public:
    explicit InMemoryOutput(QPrinter& printer)
        : printer_(printer), previous_(printer.outputFileName()) {
        fd_ = ::memfd_create("forestry-print", MFD_CLOEXEC);
        if (fd_ < 0) {
            throw base::Error(
                QStringLiteral("Не удалось начать печать: %1.").arg(base::errorText(errno)));
        }
        // A name without ".pdf" keeps the printer's output format: a printer's engine writes
        // its job there instead of handing it to the print system itself.
        printer_.setOutputFileName(QStringLiteral("/proc/self/fd/%1").arg(fd_));
    }
    ~InMemoryOutput() {
        printer_.setOutputFileName(previous_);
        ::close(fd_);
    }
    InMemoryOutput(const InMemoryOutput&) = delete;
    InMemoryOutput& operator=(const InMemoryOutput&) = delete;

    // The document the engine wrote; empty when it is not whole.
    QByteArray document() const {
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || st.st_size <= 0) {
            return {};
        }
        QByteArray out(qsizetype(st.st_size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < out.size()) {
            const ssize_t n = ::pread(fd_, out.data() + got, size_t(out.size() - got), got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return {};
            }
            got += n;
        }
        return wholePdf(out) ? out : QByteArray();
    }

  private:
    QPrinter& printer_;
    QString previous_;
    int fd_ = -1;
};

// The options the print system gets with the job, as the printer's own engine gives them: the
// paper and turn of the first sheet, the copies, two-sided printing, and what the print
// dialog set (name, value, name, …).
QList<QPair<QByteArray, QByteArray>> jobOptions(QPrinter& printer) {
    QList<QPair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer.pageLayout();
    options.emplaceBack("media", layout.pageSize().key().toLocal8Bit());
    if (printer.copyCount() > 1) {
        options.emplaceBack("copies", QByteArray::number(printer.copyCount()));
        if (printer.collateCopies()) {
            options.emplaceBack("Collate", "True");
        }
    }
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            options.emplaceBack("sides", "one-sided");
            break;
        case QPrinter::DuplexAuto:
            options.emplaceBack("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
            break;
        case QPrinter::DuplexLongSide:
            options.emplaceBack("sides", "two-sided-long-edge");
            break;
        case QPrinter::DuplexShortSide:
            options.emplaceBack("sides", "two-sided-short-edge");
            break;
    }
    if (!portrait) {
        options.emplaceBack("landscape", "");
    }
    const QPrintEngine* engine = printer.printEngine();
    const QStringList set =
        engine != nullptr ? engine->property(kCupsOptions).toStringList() : QStringList();
    for (qsizetype i = 0; i + 1 < set.size(); i += 2) {
        options.emplaceBack(set.at(i).toLocal8Bit(), set.at(i + 1).toLocal8Bit());
    }
    return options;
}

// Paints the sheets on the printer, each on its own paper and turn, telling the progress before
// each. A sheet the printer does not take, or a printer that does not start, is base::Error, and
// a stop asked is Stopped; nothing of the job goes out then, except where the printer's own
// engine hands it over (no print system this code can talk to): that engine sends whatever was
// painted as its painter ends, and a stop is then told as the job that went out.
void paintSheets(const PreparedReport& report, const QList<int>& sheets, QPrinter& printer,
                 const Progress& progress) {
    applySheet(printer, report.page(sheets.first()), sheets.first() + 1);
    const PdfScratchReserve reserve;
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw base::Error(QStringLiteral("Не удалось начать печать"));
    }
    try {
        for (qsizetype i = 0; i < sheets.size(); ++i) {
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
        printer.abort();
        painter.end();
        if (printer.outputFormat() == QPrinter::NativeFormat &&
            printer.outputFileName().isEmpty()) {
            notPrinted(QStringLiteral("печать отменена, но задание уже передано на принтер "
                                      "\"%1\"; его можно отменить в очереди печати.")
                           .arg(printer.printerName()));
        }
        throw;
    } catch (...) {
        // No part of a print that failed goes out.
        printer.abort();
        painter.end();
        throw;
    }
    // The job takes the paper of its first sheet; each sheet carries its own size and turn.
    printer.setPageOrientation(detail::pageLayout(report.page(sheets.first())).orientation());
    const bool ended = painter.end();
    const bool onPrinter = printer.outputFormat() == QPrinter::NativeFormat;
    const QString refusal =
        onPrinter && printer.outputFileName().isEmpty() ? cups::lastRefusal() : QString();
    if (!ended || !refusal.isEmpty() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        notPrinted(onPrinter
                       ? QStringLiteral("принтер \"%1\" не принял задание (%2).")
                             .arg(printer.printerName(),
                                  refusal.isEmpty() ? QStringLiteral("ошибка печати") : refusal)
                       : QStringLiteral("файл \"%1\" не записан.").arg(printer.outputFileName()));
    }
}

// The job painted on the printer into memory (InMemoryOutput), whole; base::Error where the
// engine did not make all of it.
QByteArray paintedInMemory(const PreparedReport& report, const QList<int>& sheets,
                           QPrinter& printer, const Progress& progress) {
    const QString target = printer.outputFileName();
    QByteArray document;
    {
        const InMemoryOutput output(printer);
        paintSheets(report, sheets, printer, progress);
        document = output.document();
    }
    if (document.isEmpty()) {
        notPrinted(printer.outputFormat() == QPrinter::NativeFormat
                       ? QStringLiteral("задание для принтера \"%1\" не подготовлено целиком.")
                             .arg(printer.printerName())
                       : QStringLiteral("файл \"%1\" не подготовлен целиком.").arg(target));
    }
    return document;
}

// The warning for a job a stopped printer holds in its queue.
QString heldByStoppedPrinter(const QString& printerName, const cups::Stopped& state) {
    return QStringLiteral(
               "Принтер \"%1\" остановлен%2. Отчет не напечатан: он поставлен в очередь "
               "печати и будет напечатан, когда принтер снова запустят.")
        .arg(printerName,
             state.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(state.reason));
}

}  // namespace

QString printReport(const PreparedReport& report, QPrinter& printer, const Progress& progress) {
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
    cups::Stopped stopped;
    if (onPrinter) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
        if (info.isNull()) {
            notPrinted(QStringLiteral("принтер \"%1\" не найден.").arg(printer.printerName()));
        }
        if (!cups::acceptsJobs(printer.printerName())) {
            notPrinted(
                QStringLiteral("принтер \"%1\" не принимает задания.").arg(printer.printerName()));
        }
        stopped = cups::stoppedState(printer.printerName());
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
    if (onPrinter && !cups::canSubmit()) {
        // No print system this code can talk to: the printer's engine hands the job over.
        paintSheets(report, sheets, printer, progress);
        return QString();
    }
    // The job is made whole in memory first: the file is saved as every export is (the old one
    // stays until the new one is complete), and the print system gets all of the job or none.
    const QString target = printer.outputFileName();
    if (!onPrinter && target.isEmpty()) {
        notPrinted(QStringLiteral("не указан файл, в который печатать."));
    }
    const QByteArray document = paintedInMemory(report, sheets, printer, progress);
    // A stop asked while the last sheet was painted is heeded too: the job is not out yet.
    detail::proceed(progress, static_cast<int>(sheets.size()), static_cast<int>(sheets.size()));
    if (!onPrinter) {
        base::saveFileOrThrow(target, document);
        return QString();
    }
    const QString refusal =
        cups::submit(printer.printerName(), printer.docName(), document, jobOptions(printer));
    if (!refusal.isEmpty()) {
        notPrinted(QStringLiteral("принтер \"%1\" не принял задание (%2).")
                       .arg(printer.printerName(), refusal));
    }
    return stopped.stopped ? heldByStoppedPrinter(printer.printerName(), stopped) : QString();
}

}  // namespace report
