/*
 * Checks a written .xlsx against a record of what was given to the spreadsheet library.
 * WorkbookRecord collects, for each sheet, columns, row heights, cells, merged ranges and page
 * breaks, and numbers texts in the order they were first given. readsBackWhole reads every part
 * through its checksum and makes sure it parses with consistent child counts. It then checks that
 * the package lists and relates the expected parts, that the shared texts match, and compares each
 * worksheet element by element; any mismatch gives false.
 */
#include "platform/report/xlsx_readback.h"

#include <zip.h>

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace report::detail {

namespace {

// A row of this height is the library's default: the file gives it no height of its own.
constexpr double kDefaultRowHeight = 15.0;

// The row goes in the bits above 16 and the column below them: columns stop at 16384, which fits
// in 16 bits, so keys sort by row, then by column.
quint64 keyOf(quint32 row, quint32 col) {
    return (quint64(row) << 16) | col;
}

// The row and column (from 0) a cell name gives; false for anything else.
bool cellPosition(QStringView name, quint32& row, quint32& col) {
    // Letters read as bijective base 26 (A = 1 … Z = 26) and digits as the 1-based row: "C22"
    // gives col 2, row 21, and "AA1" gives col 26. The letter loop stops once the column passes
    // 16384, so a long run of letters can't overflow.
    qsizetype i = 0;
    quint64 c = 0;
    while (i < name.size() && name[i] >= u'A' && name[i] <= u'Z' && c <= 16384) {
        c = c * 26 + quint64(name[i].unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const quint64 r = name.mid(i).toULongLong(&ok);
    if (i == 0 || !ok || r == 0 || c == 0 || c > 16384 || r > 1048576) {
        return false;
    }
    row = quint32(r - 1);
    col = quint32(c - 1);
    return true;
}

// A text as a reader takes it: the library writes a control character as "_xHHHH_", and a
// reader turns every such form back into its character.
QString readerText(const QString& text) {
    // Each underscore, x, four hex digits, underscore sequence becomes the character with that
    // code, e.g. "_x0041_" gives "A"; a sequence whose digits don't parse is copied as it is.
    // Shared texts read from the file and recorded texts both go through it, so they compare in
    // one form.
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        const ushort code =
            i + 7 <= text.size() && text[i] == u'_' && text[i + 1] == u'x' && text[i + 6] == u'_'
                ? text.mid(i + 2, 4).toUShort(&ok, 16)
                : 0;
        if (ok) {
            out += QChar(code);
            i += 6;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Equal, both NaN, or within a relative 1e-14 of the larger magnitude: 0.1 + 0.2 and 0.3, about
// 5.6e-17 apart, compare equal.
bool sameNumber(double a, double b) {
    if (a == b || (std::isnan(a) && std::isnan(b))) {
        return true;
    }
    return std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b));
}

struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The parts of a written workbook, each read whole (its checksum checked), or not at all.
class Parts {
  public:
    // A failed open leaves zip_ null, which isOpen reports; ZIP_CHECKCONS asks libzip for extra
    // consistency checks when it opens.
    explicit Parts(const QString& path) {
        int error = 0;
        zip_.reset(
            zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    }
    bool isOpen() const { return zip_ != nullptr; }
    QStringList names() const {
        QStringList out;
        const zip_int64_t n = zip_get_num_entries(zip_.get(), 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            if (const char* name = zip_get_name(zip_.get(), zip_uint64_t(i), 0)) {
                out.append(QString::fromUtf8(name));
            }
        }
        return out;
    }
    // Gives nothing for an entry that is missing, of unknown size or over 2 GiB, that can't be
    // opened, or whose read stops short; the size cap keeps the buffer within qsizetype.
    std::optional<QByteArray> part(const QString& name) const {
        const QByteArray native = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip_.get(), native.constData(), 0, &st) != 0 ||
            (st.valid & ZIP_STAT_SIZE) == 0 || st.size > zip_uint64_t(1) << 31) {
            return std::nullopt;
        }
        std::unique_ptr<zip_file_t, ZipFileClose> file(
            zip_fopen(zip_.get(), native.constData(), 0));
        if (file == nullptr) {
            return std::nullopt;
        }
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        qsizetype got = 0;
        while (got < out.size()) {
            const zip_int64_t n =
                zip_fread(file.get(), out.data() + got, zip_uint64_t(out.size() - got));
            if (n <= 0) {
                return std::nullopt;
            }
            got += qsizetype(n);
        }
        // The end of the entry, where the checksum is compared.
        char past = 0;
        // Only 0, the end of data, passes: a further byte or an error here rejects the part.
        if (zip_fread(file.get(), &past, 1) != 0) {
            return std::nullopt;
        }
        return out;
    }

  private:
    std::unique_ptr<zip_t, ZipDiscard> zip_;
};

// Whether the part parses as XML to its end, and every element of it that counts its
// children (a list of styles, of merged ranges, of page breaks) has as many as it says.
bool wellFormed(const QByteArray& xml, bool countsChildren) {
    // Keeps a stack of open elements, each with the count it declared (−1 for none) and the
    // children seen so far. Each start element counts toward its parent, and each end element
    // checks its own pair: a mergeCells with count="1" and no mergeCell inside fails at its end
    // tag. An empty part fails on root, and a part cut short fails through hasError.
    QXmlStreamReader r(xml);
    struct Open {
        qint64 said = -1;
        qint64 seen = 0;
    };
    std::vector<Open> open;
    bool root = false;
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            root = true;
            if (!open.empty()) {
                ++open.back().seen;
            }
            Open here;
            if (countsChildren && r.attributes().hasAttribute(QLatin1String("count"))) {
                bool ok = false;
                here.said = r.attributes().value(QLatin1String("count")).toLongLong(&ok);
                if (!ok) {
                    return false;
                }
            }
            open.push_back(here);
        } else if (token == QXmlStreamReader::EndElement) {
            if (open.back().said >= 0 && open.back().said != open.back().seen) {
                return false;
            }
            open.pop_back();
        }
    }
    return root && !r.hasError();
}

// The values of an attribute of every element of this local name.
QStringList attributeValues(const QByteArray& xml, QLatin1String element, QLatin1String name) {
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == element) {
            out.append(r.attributes().value(name).toString());
        }
    }
    return out;
}

// Order and repeats don't matter: each wanted value need only appear somewhere in have.
bool holdsAll(const QStringList& have, const QStringList& wanted) {
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const QString& w) { return have.contains(w); });
}

// The texts of the shared list, in order, as a reader takes them; nullopt where the list does
// not hold as many as it says.
std::optional<QStringList> sharedTexts(const QByteArray& xml) {
    // uniqueCount must parse and equal the number of si entries; a missing sst leaves -1 and
    // fails. Each si's text includes its child runs.
    QStringList out;
    QXmlStreamReader r(xml);
    qint64 unique = -1;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (r.name() == QLatin1String("sst")) {
            bool ok = false;
            unique = r.attributes().value(QLatin1String("uniqueCount")).toLongLong(&ok);
            if (!ok) {
                return std::nullopt;
            }
        } else if (r.name() == QLatin1String("si")) {
            out.append(readerText(r.readElementText(QXmlStreamReader::IncludeChildElements)));
        }
    }
    if (r.hasError() || unique != out.size()) {
        return std::nullopt;
    }
    return out;
}

}  // namespace

void WorkbookRecord::beginSheet() {
    sheets_.emplace_back();
}

void WorkbookRecord::column(quint32 col) {
    sheet().columns.append(col);
}

// A height equal to the default is dropped, since the file gives that row no ht; a later call for
// the same row replaces the earlier height.
void WorkbookRecord::row(quint32 row, double points) {
    if (points == kDefaultRowHeight) {
        sheet().heights.remove(row);
    } else {
        sheet().heights.insert(row, points);
    }
}

// Packs place and kind as readsBackWhole packs the cells it reads, the position shifted up two
// bits with the kind below, so both sides sort and compare on one key.
void WorkbookRecord::put(quint32 row, quint32 col, Cell::Kind kind, double value) {
    sheet().cells.push_back({keyOf(row, col) << 2 | kind, value});
}

// An empty text is recorded as a blank. Other texts are numbered in the order first given, and the
// cell holds that number as the shared index expected in the file: "a", "b", "a" give 0, 1, 0.
void WorkbookRecord::text(quint32 row, quint32 col, const QByteArray& utf8) {
    if (utf8.isEmpty()) {
        blank(row, col);
        return;
    }
    auto found = textIndex_.constFind(utf8);
    if (found == textIndex_.constEnd()) {
        found = textIndex_.insert(utf8, texts_.size());
        texts_.append(utf8);
    }
    put(row, col, Cell::Text, static_cast<double>(*found));
}

void WorkbookRecord::number(quint32 row, quint32 col, double value) {
    put(row, col, Cell::Number, value);
}

void WorkbookRecord::blank(quint32 row, quint32 col) {
    put(row, col, Cell::Blank, 0);
}

// The first cell takes the text and each other cell of the range a blank; lastRow and lastCol are
// inclusive.
void WorkbookRecord::merge(quint32 firstRow, quint32 firstCol, quint32 lastRow, quint32 lastCol,
                           const QByteArray& utf8) {
    text(firstRow, firstCol, utf8);
    for (quint32 r = firstRow; r <= lastRow; ++r) {
        for (quint32 c = firstCol; c <= lastCol; ++c) {
            if (r != firstRow || c != firstCol) {
                blank(r, c);
            }
        }
    }
    mergedRange(firstRow, firstCol, lastRow, lastCol);
}

void WorkbookRecord::mergedRange(quint32 firstRow, quint32 firstCol, quint32 lastRow,
                                 quint32 lastCol) {
    sheet().merges.emplace_back(keyOf(firstRow, firstCol), keyOf(lastRow, lastCol));
}

// Replaces any earlier list; the file's brk ids must later match it in order.
void WorkbookRecord::pageBreaks(const std::vector<quint32>& rows) {
    sheet().breaks = rows;
}

bool WorkbookRecord::readsBackWhole(const QString& path) const {
    const Parts parts(path);
    if (!parts.isOpen()) {
        return false;
    }
    const qsizetype sheetCount = qsizetype(sheets_.size());
    QStringList sheetParts;
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        sheetParts.append(QStringLiteral("worksheets/sheet%1.xml").arg(i));
    }
    // Every part parses. The worksheets, most of the workbook, are read one at a time as they
    // are compared below; the other parts are kept for the checks before.
    const QStringList names = parts.names();
    QSet<QString> worksheets;
    for (const QString& part : sheetParts) {
        worksheets.insert(QStringLiteral("xl/") + part);
    }
    const auto countsChildren = [](const QString& name) {
        return name.startsWith(QLatin1String("xl/styles")) ||
               name.startsWith(QLatin1String("xl/worksheets/"));
    };
    QHash<QString, QByteArray> read;
    // Worksheets are skipped here; any other part that fails its checksum or doesn't parse fails
    // the whole check.
    for (const QString& name : names) {
        if (worksheets.contains(name)) {
            continue;
        }
        const std::optional<QByteArray> bytes = parts.part(name);
        if (!bytes || !wellFormed(*bytes, countsChildren(name))) {
            return false;
        }
        read.insert(name, *bytes);
    }
    // Every part is there and listed where a reader looks for it.
    QStringList bookParts = sheetParts;
    bookParts << QStringLiteral("styles.xml") << QStringLiteral("theme/theme1.xml");
    if (!texts_.isEmpty()) {
        bookParts << QStringLiteral("sharedStrings.xml");
    }
    QStringList listed;
    for (const QString& part : bookParts) {
        // Content-type part names are absolute, hence the leading slash; name.mid(1) drops it to
        // look the part up by its entry name.
        listed.append(QStringLiteral("/xl/") + part);
    }
    listed << QStringLiteral("/xl/workbook.xml") << QStringLiteral("/docProps/app.xml")
           << QStringLiteral("/docProps/core.xml");
    for (const QString& name : listed) {
        // A worksheet isn't read yet, so for it being in the entry list is enough.
        if (!read.contains(name.mid(1)) &&
            !(worksheets.contains(name.mid(1)) && names.contains(name.mid(1)))) {
            return false;
        }
    }
    const QLatin1String target("Target");
    // Both relationship parts must exist; [Content_Types].xml must override each listed name; the
    // package relationships must point at the workbook and both docProps parts; the workbook's
    // relationships must point at each book part, relative to xl/; workbook.xml must name one
    // sheet per recorded sheet.
    if (!read.contains(QStringLiteral("_rels/.rels")) ||
        !read.contains(QStringLiteral("xl/_rels/workbook.xml.rels")) ||
        !holdsAll(attributeValues(read.value(QStringLiteral("[Content_Types].xml")),
                                  QLatin1String("Override"), QLatin1String("PartName")),
                  listed) ||
        !holdsAll(attributeValues(read.value(QStringLiteral("_rels/.rels")),
                                  QLatin1String("Relationship"), target),
                  {QStringLiteral("xl/workbook.xml"), QStringLiteral("docProps/app.xml"),
                   QStringLiteral("docProps/core.xml")}) ||
        !holdsAll(attributeValues(read.value(QStringLiteral("xl/_rels/workbook.xml.rels")),
                                  QLatin1String("Relationship"), target),
                  bookParts) ||
        attributeValues(read.value(QStringLiteral("xl/workbook.xml")), QLatin1String("sheet"),
                        QLatin1String("name"))
                .size() != sheetCount) {
        return false;
    }
    // The shared texts, in the order they were first given.
    qsizetype textCount = 0;
    if (!texts_.isEmpty()) {
        const std::optional<QStringList> shared =
            sharedTexts(read.value(QStringLiteral("xl/sharedStrings.xml")));
        if (!shared || shared->size() != texts_.size()) {
            return false;
        }
        // Position i in the file must hold the i-th distinct text recorded, both sides in reader
        // form.
        for (qsizetype i = 0; i < texts_.size(); ++i) {
            if (shared->at(i) != readerText(QString::fromUtf8(texts_.at(i)))) {
                return false;
            }
        }
        // textCount bounds the index a text cell may hold; with no texts it stays 0 and any t="s"
        // cell fails.
        textCount = shared->size();
    }
    const QStringList styleCounts =
        attributeValues(read.value(QStringLiteral("xl/styles.xml")), QLatin1String("cellXfs"),
                        QLatin1String("count"));
    // Only a single cellXfs count is taken; otherwise styles is 0 and only style 0 passes the cell
    // check.
    const qint64 styles = styleCounts.size() == 1 ? styleCounts.first().toLongLong() : 0;
    read.clear();
    // Each worksheet, cell by cell.
    const auto byPlace = [](const Cell& a, const Cell& b) { return a.place() < b.place(); };
    for (qsizetype i = 0; i < sheetCount; ++i) {
        const Sheet& expected = sheets_.at(size_t(i));
        const QString name = QStringLiteral("xl/") + sheetParts.at(i);
        const std::optional<QByteArray> bytes = parts.part(name);
        if (!bytes || !wellFormed(*bytes, true)) {
            return false;
        }
        QXmlStreamReader r(*bytes);
        std::vector<Cell> cells;
        QSet<quint32> columns;
        qsizetype heights = 0;
        std::vector<std::pair<quint64, quint64>> merges;
        std::vector<quint32> breaks;
        // row, col, kind and value describe the cell being read: a c start sets them, a v inside
        // fills the value, and the c end pushes the cell.
        quint32 row = 0;
        quint32 col = 0;
        bool inCell = false;
        Cell::Kind kind = Cell::Blank;
        double value = 0;
        while (!r.atEnd()) {
            const QXmlStreamReader::TokenType token = r.readNext();
            if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("c")) {
                cells.push_back({keyOf(row, col) << 2 | kind, value});
                inCell = false;
                continue;
            }
            if (token != QXmlStreamReader::StartElement) {
                continue;
            }
            const QXmlStreamAttributes a = r.attributes();
            const auto element = r.name();
            if (element == QLatin1String("col")) {
                const uint first = a.value(QLatin1String("min")).toUInt();
                const uint last = a.value(QLatin1String("max")).toUInt();
                // min and max are 1-based and inclusive; a column given twice fails, and a missing
                // or zero min adds nothing. Columns are compared as a set after the loop.
                for (uint c = first; c <= last && c > 0; ++c) {
                    if (columns.contains(c - 1)) {
                        return false;
                    }
                    columns.insert(c - 1);
                }
            } else if (element == QLatin1String("row")) {
                const quint32 number = a.value(QLatin1String("r")).toUInt();
                // Only rows with an ht are checked, against a height recorded for that row;
                // heights counts them, so a recorded height the file dropped shows in the count
                // after the loop.
                if (a.hasAttribute(QLatin1String("ht"))) {
                    const auto wanted = expected.heights.constFind(number - 1);
                    if (number == 0 || wanted == expected.heights.constEnd() ||
                        !sameNumber(a.value(QLatin1String("ht")).toDouble(), *wanted)) {
                        return false;
                    }
                    ++heights;
                }
            } else if (element == QLatin1String("c")) {
                const qint64 style = a.hasAttribute(QLatin1String("s"))
                                         ? a.value(QLatin1String("s")).toLongLong()
                                         : 0;
                if (!cellPosition(a.value(QLatin1String("r")), row, col) || style < 0 ||
                    style >= std::max<qint64>(styles, 1)) {
                    return false;
                }
                const auto type = a.value(QLatin1String("t"));
                // t="s" marks a shared text; no t or "n" starts as a blank and becomes a number
                // once a v arrives. Any other type fails.
                kind = type == QLatin1String("s") ? Cell::Text : Cell::Blank;
                value = 0;
                if (!type.isEmpty() && type != QLatin1String("s") && type != QLatin1String("n")) {
                    return false;
                }
                inCell = true;
            } else if (element == QLatin1String("v") && inCell) {
                bool ok = false;
                const QString v = r.readElementText();
                if (kind == Cell::Text) {
                    // A text cell's v is a shared index and must lie in [0, textCount).
                    const qlonglong text = v.toLongLong(&ok);
                    ok = ok && text >= 0 && text < textCount;
                    value = static_cast<double>(text);
                } else {
                    kind = Cell::Number;
                    value = v.toDouble(&ok);
                }
                if (!ok) {
                    return false;
                }
            } else if (element == QLatin1String("mergeCell")) {
                const auto ref = a.value(QLatin1String("ref"));
                // ref is first:last, e.g. "A61:D62" gives rows 60 to 61 and columns 0 to 3.
                const qsizetype colon = ref.indexOf(QLatin1Char(':'));
                quint32 r0 = 0;
                quint32 c0 = 0;
                quint32 r1 = 0;
                quint32 c1 = 0;
                if (colon < 0 || !cellPosition(ref.left(colon), r0, c0) ||
                    !cellPosition(ref.mid(colon + 1), r1, c1)) {
                    return false;
                }
                merges.emplace_back(keyOf(r0, c0), keyOf(r1, c1));
            } else if (element == QLatin1String("brk")) {
                breaks.push_back(a.value(QLatin1String("id")).toUInt());
            }
        }
        if (r.hasError() || heights != expected.heights.size() || breaks != expected.breaks ||
            columns != QSet<quint32>(expected.columns.begin(), expected.columns.end())) {
            return false;
        }
        // The ranges as a set, each once.
        std::vector<std::pair<quint64, quint64>> wantedMerges = expected.merges;
        std::sort(wantedMerges.begin(), wantedMerges.end());
        std::sort(merges.begin(), merges.end());
        if (merges != wantedMerges) {
            return false;
        }
        // The cells given, a later one at a place in place of an earlier one, against the
        // cells read, each place once.
        std::vector<Cell> wanted = expected.cells;
        // The stable sort keeps the recorded order within a place; reversing puts the latest
        // first, unique keeps it, and reversing back restores place order. B1 given a blank and
        // then a number keeps the number.
        std::stable_sort(wanted.begin(), wanted.end(), byPlace);
        const auto lastAt = [](const Cell& a, const Cell& b) { return a.place() == b.place(); };
        std::reverse(wanted.begin(), wanted.end());
        wanted.erase(std::unique(wanted.begin(), wanted.end(), lastAt), wanted.end());
        std::reverse(wanted.begin(), wanted.end());
        std::sort(cells.begin(), cells.end(), byPlace);
        // A place read twice, or more or fewer cells than recorded, fails.
        if (std::adjacent_find(cells.begin(), cells.end(), lastAt) != cells.end() ||
            cells.size() != wanted.size()) {
            return false;
        }
        for (size_t c = 0; c < cells.size(); ++c) {
            const Cell& got = cells[c];
            const Cell& want = wanted[c];
            // Blanks compare by place and kind alone, numbers through sameNumber, texts by shared
            // index exactly.
            if (got.place() != want.place() || got.kind() != want.kind() ||
                (want.kind() == Cell::Number && !sameNumber(got.value, want.value)) ||
                (want.kind() == Cell::Text && got.value != want.value)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace report::detail
