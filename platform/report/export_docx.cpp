/*
 * Writes a prepared report as a DOCX package. Each sheet becomes a fixed-layout table laid on the
 * grid that buildGrid derives from its items' edges, followed by a 1 pt paragraph that closes the
 * sheet's own section with its paper, orientation and margins. DocumentWriter produces the body
 * part sheet by sheet and calls the progress before each sheet. stylesXml, the fixed content-type
 * and relationship parts and the body are then packed in memory by zipParts. The bytes reach
 * base::saveFileOrThrow only after every part is built and zipped, so a stop or a failure before
 * that writes nothing.
 */
#include <zip.h>

#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/base/error.h"
#include "platform/base/save_file.h"
#include "platform/report/export.h"
#include "platform/report/export_grid.h"
#include "platform/xml/document.h"

namespace report {

namespace {

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

// The room below a sheet's table for the paragraph that ends its section (a line of 1 pt), with
// a margin for word processors that measure the rows' texts a little taller than we do.
constexpr double kSectionEndRoom = 2.0;  // mm

// Converts millimetres to twentieths of a point, rounded to the nearest: 25.4 mm gives 1440, and
// 0.5 mm gives 28 (from 28.35).
int twips(double mm) {
    return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

// Writes document.xml for one report into xml_ through w_, by a single call to write; the report
// and progress it refers to must outlive it.
class DocumentWriter {
  public:
    DocumentWriter(const PreparedReport& report, const Progress& progress)
        : report_(report), progress_(progress), w_(&xml_) {}

    QByteArray write();

  private:
    void sheet(int index);
    void sectionProperties(const PreparedPage& page, double bottomMargin);
    void cell(const detail::SheetGrid& grid, const detail::GridCell* cell, int row, int col,
              int cols, bool continued);
    void borders(const PreparedText* item, bool top, bool bottom);
    void paragraph(const PreparedText* item);
    void tinyParagraphProperties();

    const PreparedReport& report_;
    const Progress& progress_;
    QByteArray xml_;
    QXmlStreamWriter w_;
};

// Wraps one table and one section per sheet in the document and body elements. The progress is
// told i of pageCount before sheet i is written, so its stop throws before that sheet and no bytes
// are returned.
QByteArray DocumentWriter::write() {
    w_.writeStartDocument(QStringLiteral("1.0"), true);
    w_.writeNamespace(kW, QStringLiteral("w"));
    w_.writeStartElement(kW, QStringLiteral("document"));
    w_.writeStartElement(kW, QStringLiteral("body"));
    for (int i = 0; i < report_.pageCount(); ++i) {
        detail::proceed(progress_, i, report_.pageCount());
        sheet(i);
    }
    w_.writeEndElement();  // body
    w_.writeEndElement();  // document
    w_.writeEndDocument();
    return xml_;
}

// Spacing for a paragraph that takes next to no room: nothing before or after, and a line fixed at
// 20 twips (1 pt). It serves empty cells and the paragraph that ends each sheet's section, so
// either fits in a row or under a table as low as 1 pt.
void DocumentWriter::tinyParagraphProperties() {
    w_.writeStartElement(kW, QStringLiteral("spacing"));
    w_.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
    w_.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    w_.writeAttribute(kW, QStringLiteral("line"), QStringLiteral("20"));
    w_.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("exact"));
    w_.writeEndElement();
}

// Writes a section's page set-up in twips: the sheet's paper size, the landscape orientation when
// set, its top, left and right margins, and the bottom margin the caller computed in place of the
// sheet's own. Header, footer and gutter distances are zero.
void DocumentWriter::sectionProperties(const PreparedPage& page, double bottomMargin) {
    w_.writeStartElement(kW, QStringLiteral("sectPr"));
    w_.writeEmptyElement(kW, QStringLiteral("pgSz"));
    w_.writeAttribute(kW, QStringLiteral("w"), QString::number(twips(page.size.width())));
    w_.writeAttribute(kW, QStringLiteral("h"), QString::number(twips(page.size.height())));
    if (page.landscape) {
        w_.writeAttribute(kW, QStringLiteral("orient"), QStringLiteral("landscape"));
    }
    w_.writeEmptyElement(kW, QStringLiteral("pgMar"));
    w_.writeAttribute(kW, QStringLiteral("top"), QString::number(twips(page.margins.top())));
    w_.writeAttribute(kW, QStringLiteral("right"), QString::number(twips(page.margins.right())));
    w_.writeAttribute(kW, QStringLiteral("bottom"), QString::number(twips(bottomMargin)));
    w_.writeAttribute(kW, QStringLiteral("left"), QString::number(twips(page.margins.left())));
    w_.writeAttribute(kW, QStringLiteral("header"), QStringLiteral("0"));
    w_.writeAttribute(kW, QStringLiteral("footer"), QStringLiteral("0"));
    w_.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
    w_.writeEndElement();
}

// Writes the four cell borders in the array's order. A side is a single black line only when the
// item exists, its frame has that side and the side is allowed. The caller allows the top only on
// a merged cell's first row and the bottom only on its last, so a cell spanning rows is framed
// once around its whole height.
void DocumentWriter::borders(const PreparedText* item, bool top, bool bottom) {
    w_.writeStartElement(kW, QStringLiteral("tcBorders"));
    const struct {
        const char* name;
        quint8 side;
        bool allowed;
    } sides[] = {{"top", frame::Top, top},
                 {"left", frame::Left, true},
                 {"bottom", frame::Bottom, bottom},
                 {"right", frame::Right, true}};
    for (const auto& s : sides) {
        w_.writeEmptyElement(kW, QLatin1String(s.name));
        const bool on = item && s.allowed && (item->frames & s.side);
        w_.writeAttribute(kW, QStringLiteral("val"),
                          on ? QStringLiteral("single") : QStringLiteral("nil"));
        // A frame of 0.2 mm is 0.567 pt, times 8 is 4.54, so sz is 5; a frame of 0.05 mm rounds to
        // 1 and is raised to 2.
        if (on) {
            // Eighths of a point.
            const int size =
                std::max(2, static_cast<int>(std::lround(item->frameWidth * 72.0 / 25.4 * 8.0)));
            w_.writeAttribute(kW, QStringLiteral("sz"), QString::number(size));
            w_.writeAttribute(kW, QStringLiteral("space"), QStringLiteral("0"));
            w_.writeAttribute(kW, QStringLiteral("color"), QStringLiteral("000000"));
        }
    }
    w_.writeEndElement();
}

// Writes the one paragraph that a table cell holds. With no item or no text it is a 1 pt paragraph
// whose mark is also 1 pt, so an empty cell, or a continued row of a merged cell, can be as low as
// its grid row. Otherwise it carries the item's alignment and one run in the item's font; any
// alignment other than centre and right becomes left.
void DocumentWriter::paragraph(const PreparedText* item) {
    w_.writeStartElement(kW, QStringLiteral("p"));
    w_.writeStartElement(kW, QStringLiteral("pPr"));
    if (!item || item->text.isEmpty()) {
        tinyParagraphProperties();
        w_.writeStartElement(kW, QStringLiteral("rPr"));
        w_.writeEmptyElement(kW, QStringLiteral("sz"));
        w_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("2"));
        w_.writeEndElement();
        w_.writeEndElement();  // pPr
        w_.writeEndElement();  // p
        return;
    }
    // No space around the paragraph and single line spacing (240 with the auto rule), so the
    // text's height depends on its font alone.
    w_.writeEmptyElement(kW, QStringLiteral("spacing"));
    w_.writeAttribute(kW, QStringLiteral("before"), QStringLiteral("0"));
    w_.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    w_.writeAttribute(kW, QStringLiteral("line"), QStringLiteral("240"));
    w_.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("auto"));
    w_.writeEmptyElement(kW, QStringLiteral("jc"));
    w_.writeAttribute(kW, QStringLiteral("val"),
                      item->align == HAlign::Center  ? QStringLiteral("center")
                      : item->align == HAlign::Right ? QStringLiteral("right")
                                                     : QStringLiteral("left"));
    w_.writeEndElement();  // pPr

    const FontSpec& font = report_.font(item->font);
    // officeText makes the text valid for XML and turns tabs into spaces. Each newline then starts
    // a new line of the same run, written as a br before every t but the first: "a\nb" gives t(a)
    // br t(b).
    const QStringList lines = detail::officeText(item->text).split(QLatin1Char('\n'));
    w_.writeStartElement(kW, QStringLiteral("r"));
    w_.writeStartElement(kW, QStringLiteral("rPr"));
    w_.writeEmptyElement(kW, QStringLiteral("rFonts"));
    // The family is set for the ASCII, high-ANSI and complex-script ranges, so text in any of them
    // keeps the item's font.
    for (const char* a : {"ascii", "hAnsi", "cs"}) {
        w_.writeAttribute(kW, QLatin1String(a), xml::validText(font.family));
    }
    if (font.bold) {
        w_.writeEmptyElement(kW, QStringLiteral("b"));
    }
    if (font.italic) {
        w_.writeEmptyElement(kW, QStringLiteral("i"));
    }
    // The schema fixes the order of run properties: the size comes before the underline.
    const QString halfPoints = QString::number(std::lround(font.size * 2));
    w_.writeEmptyElement(kW, QStringLiteral("sz"));
    w_.writeAttribute(kW, QStringLiteral("val"), halfPoints);
    w_.writeEmptyElement(kW, QStringLiteral("szCs"));
    w_.writeAttribute(kW, QStringLiteral("val"), halfPoints);
    if (font.underline) {
        w_.writeEmptyElement(kW, QStringLiteral("u"));
        w_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
    }
    w_.writeEndElement();  // rPr
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            w_.writeEmptyElement(kW, QStringLiteral("br"));
        }
        w_.writeStartElement(kW, QStringLiteral("t"));
        // preserve keeps leading, trailing and repeated spaces that a reader could otherwise drop
        // as XML whitespace.
        w_.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w_.writeCharacters(lines.at(i));
        w_.writeEndElement();
    }
    w_.writeEndElement();  // r
    w_.writeEndElement();  // p
}

// Writes one table cell covering cols grid columns from col, on grid row row; its width is the
// distance between column edges col and col+cols. A cell that spans rows is written on each of
// those rows: vMerge restart on its first row and vMerge with no value on the rows after it
// (continued). Continued rows carry only an empty paragraph, so the text appears once. A null c is
// a run of empty slots, with no borders and no alignment.
void DocumentWriter::cell(const detail::SheetGrid& grid, const detail::GridCell* c, int row,
                          int col, int cols, bool continued) {
    const PreparedText* item = c ? c->item : nullptr;
    w_.writeStartElement(kW, QStringLiteral("tc"));
    w_.writeStartElement(kW, QStringLiteral("tcPr"));
    w_.writeEmptyElement(kW, QStringLiteral("tcW"));
    const double width =
        grid.xs[static_cast<size_t>(col + cols)] - grid.xs[static_cast<size_t>(col)];
    w_.writeAttribute(kW, QStringLiteral("w"), QString::number(twips(width)));
    w_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    if (cols > 1) {
        w_.writeEmptyElement(kW, QStringLiteral("gridSpan"));
        w_.writeAttribute(kW, QStringLiteral("val"), QString::number(cols));
    }
    if (c && c->rows > 1) {
        w_.writeEmptyElement(kW, QStringLiteral("vMerge"));
        if (!continued) {
            w_.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("restart"));
        }
    }
    // first and last decide which of the top and bottom frames this row's piece shows: a cell over
    // rows 3 to 5 shows its top on row 3 and its bottom on row 5 only. An empty run counts as
    // both.
    const bool first = !c || row == c->row;
    const bool last = !c || row == c->row + c->rows - 1;
    borders(item, first, last);
    if (item) {
        w_.writeEmptyElement(kW, QStringLiteral("vAlign"));
        w_.writeAttribute(kW, QStringLiteral("val"),
                          item->valign == VAlign::Top      ? QStringLiteral("top")
                          : item->valign == VAlign::Bottom ? QStringLiteral("bottom")
                                                           : QStringLiteral("center"));
    }
    w_.writeEndElement();  // tcPr
    paragraph(continued ? nullptr : item);
    w_.writeEndElement();  // tc
}

// Writes sheet index as one table followed by the paragraph that closes its section. The columns
// are the sheet's own edges, with its left and top margins as the origin. The origin is itself an
// edge, so the first column edge is at most the left margin, and the table indent (first edge
// minus left margin) is zero, or negative when an item stands left of the margin.
void DocumentWriter::sheet(int index) {
    const PreparedPage& page = report_.page(index);
    const detail::SheetGrid grid =
        detail::buildGrid(page, nullptr, page.margins.left(), page.margins.top());
    const int cols = grid.colCount();

    w_.writeStartElement(kW, QStringLiteral("tbl"));
    w_.writeStartElement(kW, QStringLiteral("tblPr"));
    w_.writeEmptyElement(kW, QStringLiteral("tblW"));
    w_.writeAttribute(kW, QStringLiteral("w"),
                      QString::number(twips(grid.xs.back() - grid.xs.front())));
    w_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    w_.writeEmptyElement(kW, QStringLiteral("tblInd"));
    w_.writeAttribute(kW, QStringLiteral("w"),
                      QString::number(twips(grid.xs.front() - page.margins.left())));
    w_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    // A fixed layout keeps the written column widths rather than letting the word processor fit
    // them to their contents.
    w_.writeEmptyElement(kW, QStringLiteral("tblLayout"));
    w_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("fixed"));
    // Cell margins are 0.5 mm (28 twips) on the left and right, and none above or below.
    w_.writeStartElement(kW, QStringLiteral("tblCellMar"));
    for (const char* side : {"top", "left", "bottom", "right"}) {
        w_.writeEmptyElement(kW, QLatin1String(side));
        const bool horizontal = side[0] == 'l' || side[0] == 'r';
        w_.writeAttribute(kW, QStringLiteral("w"), QString::number(horizontal ? twips(0.5) : 0));
        w_.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    }
    w_.writeEndElement();  // tblCellMar
    w_.writeEndElement();  // tblPr
    w_.writeStartElement(kW, QStringLiteral("tblGrid"));
    for (int c = 0; c < cols; ++c) {
        w_.writeEmptyElement(kW, QStringLiteral("gridCol"));
        w_.writeAttribute(kW, QStringLiteral("w"),
                          QString::number(twips(grid.xs[static_cast<size_t>(c + 1)] -
                                                grid.xs[static_cast<size_t>(c)])));
    }
    w_.writeEndElement();  // tblGrid

    // A row may grow (atLeast) only when a cell that starts on it has text, since a word processor
    // can measure that text taller than the grid row. Other rows keep exactly the grid's height,
    // and cantSplit keeps each row on one page.
    for (int r = 0; r < grid.rowCount(); ++r) {
        bool text = false;
        for (const detail::GridCell& c : grid.cells) {
            if (c.row == r && !c.item->text.isEmpty()) {
                text = true;
                break;
            }
        }
        w_.writeStartElement(kW, QStringLiteral("tr"));
        w_.writeStartElement(kW, QStringLiteral("trPr"));
        w_.writeEmptyElement(kW, QStringLiteral("cantSplit"));
        w_.writeEmptyElement(kW, QStringLiteral("trHeight"));
        w_.writeAttribute(kW, QStringLiteral("val"),
                          QString::number(twips(grid.ys[static_cast<size_t>(r + 1)] -
                                                grid.ys[static_cast<size_t>(r)])));
        w_.writeAttribute(kW, QStringLiteral("hRule"),
                          text ? QStringLiteral("atLeast") : QStringLiteral("exact"));
        w_.writeEndElement();  // trPr
        // Walks the row's grid columns from left to right. A slot owned by a cell writes that
        // whole cell and skips its columns, and each run of unowned slots becomes one empty cell
        // spanning them, so the spans always add up to cols. With five columns and a cell owning
        // columns 2 and 3, the row is an empty cell over 0 and 1, the owned cell, and an empty
        // cell over 4.
        int c = 0;
        while (c < cols) {
            const int owner = grid.at(r, c);
            if (owner >= 0) {
                const detail::GridCell& gc = grid.cells[static_cast<size_t>(owner)];
                // gc.row != r marks a row below the cell's first row, which continues its vertical
                // merge.
                cell(grid, &gc, r, c, gc.cols, gc.row != r);
                c += gc.cols;
                continue;
            }
            int run = 1;
            while (c + run < cols && grid.at(r, c + run) < 0) {
                ++run;
            }
            cell(grid, nullptr, r, c, run, false);
            c += run;
        }
        w_.writeEndElement();  // tr
    }
    w_.writeEndElement();  // tbl

    // The paragraph after the table ends the sheet's section (the last one the body's). A sheet
    // whose cells reach its bottom margin (a signature footer stands there) leaves that
    // paragraph no room, and a word processor puts it on a page of its own: the section's
    // bottom margin gives the paragraph the room it needs below the table. The sheet's cells
    // keep their places.
    const double tableBottom = grid.ys.empty() ? page.margins.top() : grid.ys.back();
    // The room under the table is the bottom margin, or less when the table reaches into that
    // margin, and kSectionEndRoom of it is kept for the paragraph. On a 297 mm sheet with a 10 mm
    // margin, a table ending at 290 mm gives min(10, 7) - 2 = 5 mm. One ending at 280 mm gives 8
    // mm, and one ending at 296 mm gives 0.
    const double below = std::min(page.margins.bottom(), page.size.height() - tableBottom);
    const double bottomMargin = std::max(0.0, below - kSectionEndRoom);
    // Each sheet but the last puts its section properties in this paragraph's properties, which
    // ends the section there. The last sheet's are the body's final sectPr, written after the
    // paragraph, and write then closes the body.
    const bool lastSheet = index == report_.pageCount() - 1;
    w_.writeStartElement(kW, QStringLiteral("p"));
    w_.writeStartElement(kW, QStringLiteral("pPr"));
    tinyParagraphProperties();
    if (!lastSheet) {
        sectionProperties(page, bottomMargin);
    }
    w_.writeEndElement();  // pPr
    w_.writeEndElement();  // p
    if (lastSheet) {
        sectionProperties(page, bottomMargin);
    }
}

// Builds styles.xml with document defaults only. Runs default to the family of the report's first
// font (FontSpec's default family when there is none) at 8 pt (16 half-points) with the ru-RU
// language. Paragraphs default to no space after and single spacing. DocumentWriter's paragraphs
// set their own spacing and fonts, so these defaults reach only what those paragraphs leave unset.
QByteArray stylesXml(const PreparedReport& report) {
    const QString family = report.fontCount() > 0 ? report.font(0).family : FontSpec().family;
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeNamespace(kW, QStringLiteral("w"));
    w.writeStartElement(kW, QStringLiteral("styles"));
    w.writeStartElement(kW, QStringLiteral("docDefaults"));
    w.writeStartElement(kW, QStringLiteral("rPrDefault"));
    w.writeStartElement(kW, QStringLiteral("rPr"));
    w.writeEmptyElement(kW, QStringLiteral("rFonts"));
    for (const char* a : {"ascii", "hAnsi", "cs"}) {
        w.writeAttribute(kW, QLatin1String(a), xml::validText(family));
    }
    w.writeEmptyElement(kW, QStringLiteral("sz"));
    w.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("16"));
    w.writeEmptyElement(kW, QStringLiteral("lang"));
    w.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("ru-RU"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeStartElement(kW, QStringLiteral("pPrDefault"));
    w.writeStartElement(kW, QStringLiteral("pPr"));
    w.writeEmptyElement(kW, QStringLiteral("spacing"));
    w.writeAttribute(kW, QStringLiteral("after"), QStringLiteral("0"));
    w.writeAttribute(kW, QStringLiteral("line"), QStringLiteral("240"));
    w.writeAttribute(kW, QStringLiteral("lineRule"), QStringLiteral("auto"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();  // docDefaults
    w.writeEndElement();  // styles
    w.writeEndDocument();
    return out;
}

// The fixed parts of the package. They give content types for the rels and xml parts and overrides
// for document and styles, the package's relationship to word/document.xml, and the document's
// relationship to styles.xml. Their part names must match the names that exportDocx passes to
// zipParts.
const char* const kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

const char* const kPackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

const char* const kDocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// Deleters for libzip handles. SourceFree drops one reference to a source, and ZipDiscard closes
// an archive without writing it, so an archive left open by a failure is thrown away.
struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Throws base::Error naming the file and carrying libzip's message.
[[noreturn]] void zipFailure(const QString& fileName, const char* what) {
    throw base::Error(
        QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, QString::fromUtf8(what)));
}

// A ZIP archive built in memory: parts are added in order, deflated.
QByteArray zipParts(const std::vector<std::pair<const char*, QByteArray>>& parts,
                    const QString& fileName) {
    // The archive writes into a growable buffer source that starts empty, and ZIP_TRUNCATE starts
    // a new archive in it. If opening fails, the error is released before the throw.
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(
        zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        zipFailure(fileName, zip_error_strerror(&error));
    }
    std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        const QString message = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw base::Error(QStringLiteral("Не удалось записать файл %1: %2").arg(fileName, message));
    }
    // The archive now holds the buffer's reference and drops it when closed; one more keeps
    // the written bytes for us.
    zip_source_keep(buffer.get());
    for (const auto& [name, data] : parts) {
        // With freep 0 the source reads the part's bytes in place and never frees them. libzip
        // reads them only at zip_close, so parts must stay alive until then.
        zip_source_t* source = zip_source_buffer(archive.get(), data.constData(),
                                                 static_cast<zip_uint64_t>(data.size()), 0);
        if (!source) {
            zipFailure(fileName, zip_strerror(archive.get()));
        }
        const zip_int64_t index = zip_file_add(archive.get(), name, source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // A source that zip_file_add refuses is still the caller's to free; one it accepts
            // belongs to the archive.
            zip_source_free(source);
            zipFailure(fileName, zip_strerror(archive.get()));
        }
        // Each added part is deflated at level 6.
        zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 6);
    }
    // zip_close writes the whole archive into buffer and frees the archive when it succeeds, hence
    // the release below. When it fails the archive stays open, and ZipDiscard throws it away.
    if (zip_close(archive.get()) != 0) {
        zipFailure(fileName, zip_strerror(archive.get()));
    }
    archive.release();  // closed

    // Reads the finished archive back from buffer: its stat gives the size, then it is opened,
    // read into bytes in one call and closed. A short read fails like any other error, and
    // buffer's remaining reference is dropped when the function returns.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer.get(), &stat) != 0 || zip_source_open(buffer.get()) != 0) {
        zipFailure(fileName, zip_error_strerror(zip_source_error(buffer.get())));
    }
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read =
        zip_source_read(buffer.get(), bytes.data(), static_cast<zip_uint64_t>(bytes.size()));
    zip_source_close(buffer.get());
    if (read != static_cast<zip_int64_t>(bytes.size())) {
        zipFailure(fileName, zip_error_strerror(zip_source_error(buffer.get())));
    }
    return bytes;
}

}  // namespace

// An empty report is refused with base::Error before anything is built. The parts are built in
// list order with document.xml last, so a progress stop or a failure while writing sheets throws
// before zipping and saving, and the file is never opened.
void exportDocx(const PreparedReport& report, const QString& fileName, const Progress& progress) {
    if (report.isEmpty()) {
        throw base::Error(QStringLiteral("Отчет не содержит страниц"));
    }
    const std::vector<std::pair<const char*, QByteArray>> parts = {
        {"[Content_Types].xml", QByteArray(kContentTypes)},
        {"_rels/.rels", QByteArray(kPackageRels)},
        {"word/_rels/document.xml.rels", QByteArray(kDocumentRels)},
        {"word/styles.xml", stylesXml(report)},
        {"word/document.xml", DocumentWriter(report, progress).write()},
    };
    base::saveFileOrThrow(fileName, zipParts(parts, fileName));
}

}  // namespace report
