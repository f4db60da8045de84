#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/base/number.h"
#include "platform/base/path.h"
#include "platform/base/save_file.h"
#include "platform/report/export.h"
#include "platform/report/export_grid.h"
#include "platform/report/text_layout.h"
#include "platform/report/xlsx_readback.h"
#include "platform/xml/document.h"

namespace report {

namespace {

// Excel keeps at most this many manual page breaks.
constexpr size_t kMaxPageBreaks = 1023;
// The spreadsheet library counts a worksheet's merged ranges in 16 bits: a worksheet of more
// would name fewer than it holds.
constexpr size_t kMaxMerges = 65535;
// A row of a worksheet is at most 409 points high: a text cell higher than that takes several
// rows, each a part of its lines.
constexpr double kMaxRowMm = 400 * 25.4 / 72.0;
// The number format of a day: as the print shows it.
constexpr char kDayFormat[] = "dd.mm.yyyy";

// What a cell holds for a reader: the number it prints, or the day it shows as the days a
// spreadsheet counts (with the day's format); none for a text.
struct CellValue {
    std::optional<double> number;
    bool day = false;
};

// The day as a spreadsheet counts it: days from 30 December 1899, so that 1 March 1900 is 61
// as readers have it (they count a 29 February 1900 that never was). A day before that has no
// count every reader takes alike, and stays its text. Counted on the calendar, never through a
// local time.
std::optional<double> daySerial(const QDate& day) {
    if (!day.isValid() || day < QDate(1900, 3, 1)) {
        return std::nullopt;
    }
    return static_cast<double>(QDate(1899, 12, 30).daysTo(day));
}

// A number only where the text is the number and nothing else, a day only where it is the
// day's own text: the text is what the print shows, and it is never typed as something else.
CellValue cellValue(const PreparedText& item) {
    if (item.numeric) {
        return {base::textToNumber(item.text), false};
    }
    if (item.day.isValid() && item.text == base::shownDate(item.day)) {
        if (const std::optional<double> serial = daySerial(item.day)) {
            return {serial, true};
        }
    }
    return {};
}

class FormatCache {
  public:
    FormatCache(lxw_workbook* workbook, const PreparedReport& report)
        : workbook_(workbook), report_(report) {}

    lxw_format* get(const PreparedText& item, bool day, bool top, bool bottom);

  private:
    lxw_workbook* workbook_;
    const PreparedReport& report_;
    QHash<QString, lxw_format*> formats_;
};

lxw_format* FormatCache::get(const PreparedText& item, bool day, bool top, bool bottom) {
    const quint8 frames =
        static_cast<quint8>(item.frames & ~(top ? 0 : frame::Top) & ~(bottom ? 0 : frame::Bottom));
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                            .arg(item.font)
                            .arg(static_cast<int>(item.align))
                            .arg(static_cast<int>(item.valign))
                            .arg(frames)
                            .arg(item.wordWrap)
                            .arg(item.numeric ? item.format : QString())
                            .arg(item.numeric)
                            .arg(day);
    if (lxw_format* f = formats_.value(key)) {
        return f;
    }
    lxw_format* f = workbook_add_format(workbook_);
    const FontSpec& font = report_.font(item.font);
    format_set_font_name(f, xml::validText(font.family).toUtf8().constData());
    format_set_font_size(f, font.size);
    if (font.bold) {
        format_set_bold(f);
    }
    if (font.italic) {
        format_set_italic(f);
    }
    if (font.underline) {
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    }
    format_set_align(f, item.align == HAlign::Center  ? LXW_ALIGN_CENTER
                        : item.align == HAlign::Right ? LXW_ALIGN_RIGHT
                                                      : LXW_ALIGN_LEFT);
    format_set_align(f, item.valign == VAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                        : item.valign == VAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                        : LXW_ALIGN_VERTICAL_CENTER);
    if (item.wordWrap) {
        format_set_text_wrap(f);
    }
    if (frames & frame::Left) {
        format_set_left(f, LXW_BORDER_THIN);
    }
    if (frames & frame::Top) {
        format_set_top(f, LXW_BORDER_THIN);
    }
    if (frames & frame::Right) {
        format_set_right(f, LXW_BORDER_THIN);
    }
    if (frames & frame::Bottom) {
        format_set_bottom(f, LXW_BORDER_THIN);
    }
    if (item.numeric && !item.format.isEmpty()) {
        format_set_num_format(f, xml::validText(item.format).toUtf8().constData());
    } else if (day) {
        format_set_num_format(f, kDayFormat);
    }
    formats_.insert(key, f);
    return f;
}

// Cell texts in the spreadsheet: as the print shows them (officeText), at most the spreadsheet's
// limit of characters.
QByteArray cellText(const QString& text) {
    QString out = detail::officeText(text).left(32767);
    if (!out.isEmpty() && out.back().isHighSurrogate()) {
        out.chop(1);
    }
    return out.toUtf8();
}

// The sheet as the worksheet holds it: a text cell higher than a row may be is cut between its
// lines into cells one under the other, framed as one, so that a reader shows every line.
// Texts are written as the print has them: a cell that wraps its text lets the reader break
// its lines, a word wider than the cell included, so nothing is put into a text for that (a
// number, a code or a word copied or searched for in the reader would carry it).
PreparedPage worksheetPage(const PreparedReport& report, const PreparedPage& page,
                           detail::TextMeasure& measure) {
    PreparedPage out = page;
    out.items.clear();
    out.items.reserve(page.items.size());
    for (const PreparedText& item : page.items) {
        PreparedText cell = item;
        const FontSpec& font = report.font(item.font);
        if (cell.rect.height() <= kMaxRowMm || cell.text.isEmpty() || cell.numeric ||
            cell.day.isValid()) {
            out.items.push_back(std::move(cell));
            continue;
        }
        const quint8 frames = cell.frames;
        double top = cell.rect.top();
        QString text = cell.text;
        bool firstPart = true;
        while (cell.rect.bottom() - top > kMaxRowMm) {
            const detail::TextBreak broken =
                measure.breakAt(font, text, cell.rect.width(), kMaxRowMm, cell.wordWrap);
            if (broken.kind != detail::TextBreak::Split) {
                break;
            }
            PreparedText part = cell;
            part.rect = QRectF(cell.rect.left(), top, cell.rect.width(), kMaxRowMm);
            part.text = broken.first;
            part.valign = VAlign::Top;
            part.frames =
                static_cast<quint8>(frames & ~frame::Bottom & ~(firstPart ? 0 : frame::Top));
            out.items.push_back(std::move(part));
            top += kMaxRowMm;
            text = broken.rest;
            firstPart = false;
        }
        PreparedText last = cell;
        last.rect.setTop(top);
        last.text = text;
        if (!firstPart) {
            last.valign = VAlign::Top;
            last.frames = static_cast<quint8>(frames & ~frame::Top);
        }
        out.items.push_back(std::move(last));
    }
    return out;
}

// The workbook is built in the temporary folder, which the user did not choose and would not
// look at: a failure there names that folder and says why in the user's words (the library's
// own texts are English and name only the target).
[[noreturn]] void workFolderFailure(const QString& fileName, const QString& cause) {
    QString text = QStringLiteral(
                       "Не удалось записать файл \"%1\": не удалось собрать книгу во временной "
                       "папке \"%2\" (%3).")
                       .arg(fileName, QDir::tempPath() + QLatin1Char('/'), cause);
    if (QFileInfo::exists(fileName)) {
        text += QStringLiteral(" Прежний файл сохранен без изменений.");
    }
    throw base::Error(text);
}

[[noreturn]] void workFolderFailure(const QString& fileName, int errorNumber) {
    workFolderFailure(fileName, base::errorText(errorNumber));
}

// Why a write into the folder failed, where the failing call's error number is lost: a device
// without a free block is full, a folder the user may not write says so.
int folderProblem(const QString& folder, int reported) {
    if (reported == ENOSPC || reported == EDQUOT || reported == EACCES || reported == EPERM ||
        reported == EROFS || reported == EFBIG || reported == ENOENT || reported == ENOTDIR) {
        return reported;
    }
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs device {};
    if (::statvfs(native.constData(), &device) == 0 &&
        (device.f_bavail == 0 || device.f_favail == 0)) {
        return ENOSPC;
    }
    if (::access(native.constData(), W_OK | X_OK) != 0) {
        return errno;
    }
    return reported != 0 ? reported : EIO;
}

void check(lxw_error error, const QString& fileName) {
    if (error != LXW_NO_ERROR) {
        throw base::Error(QStringLiteral("Не удалось записать файл %1: %2")
                              .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
    }
}

// The spreadsheet library prints its numbers (cell values, row heights, column widths,
// margins) with the C library's formatting, which follows the process's numeric locale: under a
// Russian or German desktop a value would come out as "1,5", which no reader takes for 1.5. The
// calling thread's numeric locale is held at "C" while the library runs; the rest of the
// process keeps the user's.
class CNumbersOnThisThread {
  public:
    explicit CNumbersOnThisThread(const QString& fileName) {
        const locale_t current = ::uselocale(static_cast<locale_t>(nullptr));
        const locale_t copy = ::duplocale(current);
        if (copy != static_cast<locale_t>(nullptr)) {
            c_ = ::newlocale(LC_NUMERIC_MASK, "C", copy);
            if (c_ == static_cast<locale_t>(nullptr)) {
                ::freelocale(copy);
            }
        }
        if (c_ == static_cast<locale_t>(nullptr)) {
            throw base::Error(QStringLiteral("Не удалось создать файл %1").arg(fileName));
        }
        previous_ = ::uselocale(c_);
    }
    ~CNumbersOnThisThread() {
        ::uselocale(previous_);
        ::freelocale(c_);
    }
    CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
    CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

  private:
    locale_t c_ = static_cast<locale_t>(nullptr);
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

// A workbook given up before it was closed (a failure, a stop) is freed without being written:
// closing it would write the whole workbook only to throw it away.
struct WorkbookFree {
    void operator()(lxw_workbook* w) const { lxw_workbook_free(w); }
};

// Whether two sheets print on the same page set-up: paper, orientation and margins.
bool samePageSetup(const PreparedPage& a, const PreparedPage& b) {
    constexpr double kMm = 0.01;
    return a.landscape == b.landscape && std::fabs(a.size.width() - b.size.width()) < kMm &&
           std::fabs(a.size.height() - b.size.height()) < kMm &&
           std::fabs(a.margins.left() - b.margins.left()) < kMm &&
           std::fabs(a.margins.top() - b.margins.top()) < kMm &&
           std::fabs(a.margins.right() - b.margins.right()) < kMm &&
           std::fabs(a.margins.bottom() - b.margins.bottom()) < kMm;
}

// The paper code of the spreadsheet's page set-up for a sheet's size (either orientation).
uint8_t paperOf(const QSizeF& size) {
    const double shortSide = std::min(size.width(), size.height());
    const double longSide = std::max(size.width(), size.height());
    const struct {
        double w, h;
        uint8_t code;
    } papers[] = {{210, 297, 9}, {297, 420, 8}, {148, 210, 11}, {250, 353, 12}, {216, 279, 1}};
    for (const auto& p : papers) {
        if (std::fabs(shortSide - p.w) < 1 && std::fabs(longSide - p.h) < 1) {
            return p.code;
        }
    }
    return 9;  // A4
}

// A worksheet of the library and the record of what the export puts into it, to read the
// written workbook back against (detail::WorkbookRecord): every call that fills the worksheet
// goes through here.
class RecordedSheet {
  public:
    RecordedSheet(lxw_worksheet* sheet, detail::WorkbookRecord& record)
        : sheet_(sheet), record_(record) {
        record_.beginSheet();
    }

    void setColumn(lxw_col_t col, uint32_t pixels) {
        record_.column(col);
        worksheet_set_column_pixels(sheet_, col, col, pixels, nullptr);
    }
    void setRow(lxw_row_t row, double points) {
        record_.row(row, points);
        worksheet_set_row(sheet_, row, points, nullptr);
    }
    // The range merged, no cell of it written: given no text and no format, the library
    // writes none.
    lxw_error merge(lxw_row_t r0, lxw_col_t c0, lxw_row_t r1, lxw_col_t c1) {
        record_.mergedRange(r0, c0, r1, c1);
        return worksheet_merge_range(sheet_, r0, c0, r1, c1, "", nullptr);
    }
    lxw_error number(lxw_row_t row, lxw_col_t col, double value, lxw_format* format) {
        record_.number(row, col, value);
        return worksheet_write_number(sheet_, row, col, value, format);
    }
    lxw_error blank(lxw_row_t row, lxw_col_t col, lxw_format* format) {
        record_.blank(row, col);
        return worksheet_write_blank(sheet_, row, col, format);
    }
    lxw_error text(lxw_row_t row, lxw_col_t col, const char* text, lxw_format* format) {
        record_.text(row, col, text);
        return worksheet_write_string(sheet_, row, col, text, format);
    }
    // breaks: the rows a new page begins at, then 0.
    lxw_error pageBreaks(std::vector<lxw_row_t>& breaks) {
        record_.pageBreaks(std::vector<quint32>(breaks.begin(), breaks.end() - 1));
        return worksheet_set_h_pagebreaks(sheet_, breaks.data());
    }

  private:
    lxw_worksheet* sheet_;
    detail::WorkbookRecord& record_;
};

// A cell over several grid rows or columns: the range is merged, its first cell holds the
// value, and of the others only those along a framed side of the range are written (blank, in
// the cell's format), so that every reader draws the frame along the whole range; a cell inside
// the range would show nothing and is not written.
void writeMergedCell(RecordedSheet& sheet, lxw_row_t r0, lxw_col_t c0, lxw_row_t r1, lxw_col_t c1,
                     quint8 frames, lxw_format* format, const QString& fileName) {
    check(sheet.merge(r0, c0, r1, c1), fileName);
    const bool top = (frames & frame::Top) != 0;
    const bool bottom = (frames & frame::Bottom) != 0;
    const bool left = (frames & frame::Left) != 0;
    const bool right = (frames & frame::Right) != 0;
    const auto blank = [&](lxw_row_t r, lxw_col_t c) {
        if (r != r0 || c != c0) {
            check(sheet.blank(r, c, format), fileName);
        }
    };
    for (lxw_row_t r = r0; r <= r1; ++r) {
        if ((r == r0 && top) || (r == r1 && bottom)) {
            for (lxw_col_t c = c0; c <= c1; ++c) {
                blank(r, c);
            }
            continue;
        }
        if (left || (right && c1 == c0)) {
            blank(r, c0);
        }
        if (right && c1 > c0) {
            blank(r, c1);
        }
    }
}

// One worksheet of a run of sheets that print alike and share their columns: the columns'
// edges, the sheets one under the other with a page break before each, and the run's page
// set-up, one sheet wide. The sheets from first on go in as long as the worksheet can merge
// their cells (kMaxMerges); the first one left out is returned (last + 1: none).
int writeWorksheet(lxw_workbook* workbook, FormatCache& formats, const PreparedReport& report,
                   int first, int last, const detail::EdgeSet& columns, const QString& fileName,
                   detail::WorkbookRecord& record, const Progress& progress) {
    lxw_worksheet* added = workbook_add_worksheet(workbook, nullptr);
    if (!added) {
        throw base::Error(QStringLiteral("Не удалось создать файл %1").arg(fileName));
    }
    RecordedSheet sheet(added, record);
    const std::vector<double>& xs = columns.edges();
    for (size_t c = 0; c + 1 < xs.size(); ++c) {
        const double px = (xs[c + 1] - xs[c]) * 96.0 / 25.4;
        sheet.setColumn(static_cast<lxw_col_t>(c),
                        static_cast<uint32_t>(std::max(1L, std::lround(px))));
    }

    std::vector<lxw_row_t> breaks;
    lxw_row_t base = 0;
    size_t merges = 0;
    detail::TextMeasure measure;
    int p = first;
    for (; p <= last && columns.count() >= 2; ++p) {
        detail::proceed(progress, p, report.pageCount());
        const PreparedPage page = worksheetPage(report, report.page(p), measure);
        const detail::SheetGrid grid = detail::buildGrid(page, &columns, 0, page.margins.top());
        const auto merged = static_cast<size_t>(
            std::count_if(grid.cells.begin(), grid.cells.end(),
                          [](const detail::GridCell& c) { return c.rows > 1 || c.cols > 1; }));
        if (p > first && merges + merged > kMaxMerges) {
            break;
        }
        merges += merged;
        if (base > 0 && breaks.size() < kMaxPageBreaks) {
            breaks.push_back(base);
        }
        for (int r = 0; r < grid.rowCount(); ++r) {
            const double points =
                (grid.ys[static_cast<size_t>(r + 1)] - grid.ys[static_cast<size_t>(r)]) * 72.0 /
                25.4;
            sheet.setRow(base + static_cast<lxw_row_t>(r), points);
        }
        for (const detail::GridCell& c : grid.cells) {
            const PreparedText& item = *c.item;
            const CellValue value = cellValue(item);
            const std::optional<double>& number = value.number;
            lxw_format* format = formats.get(item, value.day, true, true);
            const lxw_row_t r0 = base + static_cast<lxw_row_t>(c.row);
            const lxw_row_t r1 = r0 + static_cast<lxw_row_t>(c.rows - 1);
            const auto c0 = static_cast<lxw_col_t>(c.col);
            const auto c1 = static_cast<lxw_col_t>(c.col + c.cols - 1);
            const QByteArray text = cellText(item.text);
            if (r1 > r0 || c1 > c0) {
                writeMergedCell(sheet, r0, c0, r1, c1, item.frames, format, fileName);
            }
            if (number) {
                check(sheet.number(r0, c0, *number, format), fileName);
            } else if (item.text.isEmpty()) {
                check(sheet.blank(r0, c0, format), fileName);
            } else {
                check(sheet.text(r0, c0, text.constData(), format), fileName);
            }
        }
        base += static_cast<lxw_row_t>(grid.rowCount());
    }

    const PreparedPage& setup = report.page(first);
    worksheet_set_paper(added, paperOf(setup.size));
    if (setup.landscape) {
        worksheet_set_landscape(added);
    } else {
        worksheet_set_portrait(added);
    }
    worksheet_set_margins(added, setup.margins.left() / 25.4, setup.margins.right() / 25.4,
                          setup.margins.top() / 25.4, setup.margins.bottom() / 25.4);
    worksheet_fit_to_pages(added, 1, 0);
    breaks.push_back(0);
    if (breaks.size() > 1) {
        check(sheet.pageBreaks(breaks), fileName);
    }
    // Sheets without two column edges have no cell to write.
    return columns.count() >= 2 ? p : last + 1;
}

// Whether the library failed at a file of its own (the workbook, its temporary parts), rather
// than at what it was given.
bool fileFailure(lxw_error error) {
    switch (error) {
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        case LXW_ERROR_ZIP_INTERNAL_ERROR:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return true;
        default:
            return false;
    }
}

// Writes the workbook to path, a file of the folder, which also takes the library's temporary
// files (else they go to the system's folder for them, whatever the user's temporary folder is).
// record: what was put into each worksheet.
void writeWorkbook(const PreparedReport& report, const QString& folder, const QString& path,
                   const QString& fileName, detail::WorkbookRecord& record,
                   const Progress& progress) {
    const CNumbersOnThisThread cNumbers(fileName);
    QByteArray tmpdir = QFile::encodeName(folder);
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    errno = 0;
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(QFile::encodeName(path).constData(), &options));
    if (!workbook) {
        workFolderFailure(fileName, folderProblem(folder, errno));
    }
    FormatCache formats(workbook.get(), report);
    // A worksheet has one page set-up and one set of columns: the sheets are written as runs
    // of those that print alike and lay out their cells on one set of column edges (each
    // sheet's edges among those of the run's widest layout), each run a worksheet of its own.
    // So every sheet keeps its orientation and size, and a cell spans only the columns of its
    // own layout, never those another table of the print put between its edges.
    int first = 0;
    detail::EdgeSet columns = detail::columnEdges(report.page(0));
    for (int p = 1; p <= report.pageCount(); ++p) {
        detail::EdgeSet next;
        if (p < report.pageCount()) {
            next = detail::columnEdges(report.page(p));
            if (samePageSetup(report.page(first), report.page(p))) {
                if (columns.covers(next)) {
                    continue;
                }
                if (next.covers(columns)) {
                    columns = std::move(next);
                    continue;
                }
            }
        }
        for (int from = first; from < p;) {
            from = writeWorksheet(workbook.get(), formats, report, from, p - 1, columns, fileName,
                                  record, progress);
        }
        first = p;
        columns = std::move(next);
    }
    // Closing writes the whole workbook, most of a long export's time: it runs aside while the
    // progress is told, so that a window showing it goes on answering.
    int closeError = 0;
    const lxw_error closed = detail::aside(progress, report.pageCount(), [&] {
        const CNumbersOnThisThread numbersThere(fileName);
        errno = 0;
        const lxw_error result = workbook_close(workbook.release());
        closeError = errno;
        return result;
    });
    if (closed != LXW_NO_ERROR && fileFailure(closed)) {
        workFolderFailure(fileName, folderProblem(folder, closeError));
    }
    check(closed, fileName);
}

// The private folder a workbook is built in, under the temporary folder: "forestry-xlsx-XXXXXX"
// (a name form of its own), mode 0700, locked while its export lives. The lock is the kernel's,
// so a killed export leaves an unlocked folder, and the next export removes every such folder
// of the user's, with the copy of a printed report it holds.
class WorkFolder {
  public:
    explicit WorkFolder(const QString& fileName) {
        const QString temp = QDir::tempPath() + QLatin1Char('/');
        clearKilled(temp);
        int error = 0;
        for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
            QByteArray pattern = QFile::encodeName(temp + QLatin1String(kPrefix)) + "XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) {
                error = errno;
                break;
            }
            const int fd = lockedFolder(pattern);
            struct stat st {};
            // Another export's clean-up may have taken the folder in the moment before the lock.
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
                fd_ = fd;
                path_ = QFile::decodeName(pattern);
            } else if (fd >= 0) {
                ::close(fd);
            }
        }
        if (fd_ < 0) {
            workFolderFailure(fileName, folderProblem(temp, error));
        }
    }
    ~WorkFolder() {
        base::removeFolderOfFiles(QFile::encodeName(path_));
        ::close(fd_);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const QString& path() const { return path_; }
    QString filePath(const QString& name) const { return path_ + QLatin1Char('/') + name; }

  private:
    static constexpr char kPrefix[] = "forestry-xlsx-";

    // The folder open and locked, never through a link; -1 when it is locked elsewhere.
    static int lockedFolder(const QByteArray& path) {
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // The work folders of the user's killed exports: no live export holds their lock.
    static void clearKilled(const QString& temp) {
        const QByteArray native = QFile::encodeName(temp);
        DIR* d = ::opendir(native.constData());
        if (d == nullptr) {
            return;
        }
        QList<QByteArray> found;
        while (const dirent* e = ::readdir(d)) {
            if (std::strncmp(e->d_name, kPrefix, sizeof kPrefix - 1) == 0 &&
                std::strlen(e->d_name) == sizeof kPrefix - 1 + 6) {
                found.append(native + e->d_name);
            }
        }
        ::closedir(d);
        for (const QByteArray& path : found) {
            struct stat st {};
            if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
                st.st_uid != ::geteuid()) {
                continue;
            }
            const int fd = lockedFolder(path);
            if (fd >= 0) {
                base::removeFolderOfFiles(path);
                ::close(fd);
            }
        }
    }

    QString path_;
    int fd_ = -1;
};

}  // namespace

void exportXlsx(const PreparedReport& report, const QString& fileName, const Progress& progress) {
    if (report.isEmpty()) {
        throw base::Error(QStringLiteral("Отчет не содержит страниц"));
    }
    // The library writes only to a file name of its own: it writes into a private folder,
    // and the finished workbook replaces the target in one step.
    const WorkFolder dir(fileName);
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    detail::WorkbookRecord record;
    writeWorkbook(report, dir.path(), path, fileName, record, progress);
    // The library's own writes go to the temporary folder, which can be full too, even for a
    // moment, and the library notices none that failed: a workbook whose parts do not read
    // back whole, with all they were given, is not put in place of the user's file. Reading
    // every part back takes a while of its own: it runs aside as the close did.
    const bool whole = detail::aside(progress, report.pageCount(),
                                     [&record, &path] { return record.readsBackWhole(path); });
    if (!whole) {
        const int problem = folderProblem(dir.path(), 0);
        workFolderFailure(fileName, problem != EIO
                                        ? base::errorText(problem)
                                        : QStringLiteral("часть книги записана не полностью"));
    }
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly)) {
        workFolderFailure(fileName, folderProblem(dir.path(), EIO));
    }
    base::saveFileOrThrow(fileName, written.readAll());
}

}  // namespace report
