/*
 * Reads report templates from XML and writes them back as XML. Reader walks the document with one
 * QXmlStreamReader, and each read method handles one element and its children. On any unknown
 * element or attribute, bad value or duplicate it calls fail, which throws base::Error naming the
 * source and the reader's current line. The font and size on the report element become the
 * starting font of every cell read after it. The writing functions emit the same elements and
 * attributes the reader accepts, leaving out many attributes whose value equals the reader's
 * default.
 */
#include "platform/report/template_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/base/number.h"
#include "platform/base/save_file.h"

namespace report {

namespace {

class Reader {
  public:
    Reader(const QByteArray& xml, QString source) : xml_(xml), source_(std::move(source)) {}

    Report read();

  private:
    // [[noreturn]] lets value-returning readers such as flag end on fail() with no return after
    // it.
    [[noreturn]] void fail(const QString& what) const {
        throw base::Error(QStringLiteral("Ошибка в шаблоне отчета %1, строка %2: %3")
                              .arg(source_)
                              .arg(xml_.lineNumber())
                              .arg(what));
    }
    // Checks that the element carries no attribute outside the allowed ones.
    void allow(std::initializer_list<const char*> names) const;
    QString text(const char* name, const QString& def = QString()) const;
    double number(const char* name, double def) const;
    bool flag(const char* name, bool def) const;
    void nextChild(const char* parent);

    void readPage(Page& page);
    void readBand(Band& band);
    void readCell(TextCell& cell);
    void readData(DataBand& d);
    void readGroup(Group& g);

    QXmlStreamReader xml_;
    QString source_;
    FontSpec defaultFont_;
};

// Names are compared exactly, case included; the first unknown attribute fails and stops the read.
void Reader::allow(std::initializer_list<const char*> names) const {
    for (const QXmlStreamAttribute& a : xml_.attributes()) {
        bool known = false;
        for (const char* n : names) {
            if (a.name() == QLatin1String(n)) {
                known = true;
                break;
            }
        }
        if (!known) {
            fail(QStringLiteral("неизвестный атрибут %1 элемента %2")
                     .arg(a.name().toString(), xml_.name().toString()));
        }
    }
}

// An attribute that is present but empty gives the empty string, not def.
QString Reader::text(const char* name, const QString& def) const {
    const QXmlStreamAttributes attrs = xml_.attributes();
    return attrs.hasAttribute(QLatin1String(name)) ? attrs.value(QLatin1String(name)).toString()
                                                   : def;
}

double Reader::number(const char* name, double def) const {
    const QXmlStreamAttributes attrs = xml_.attributes();
    if (!attrs.hasAttribute(QLatin1String(name))) {
        return def;
    }
    bool ok = false;
    const double v = attrs.value(QLatin1String(name)).toString().trimmed().toDouble(&ok);
    if (!ok) {
        fail(QStringLiteral("неверное число в атрибуте %1").arg(QLatin1String(name)));
    }
    return v;
}

// Case and surrounding spaces are ignored, so " True " is true; any value besides 1, 0, true or
// false fails.
bool Reader::flag(const char* name, bool def) const {
    const QXmlStreamAttributes attrs = xml_.attributes();
    if (!attrs.hasAttribute(QLatin1String(name))) {
        return def;
    }
    const QString v = attrs.value(QLatin1String(name)).toString().trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true")) {
        return true;
    }
    if (v == QLatin1String("0") || v == QLatin1String("false")) {
        return false;
    }
    fail(QStringLiteral("неверное значение атрибута %1").arg(QLatin1String(name)));
}

Report Reader::read() {
    Report report;
    // readNextStartElement gives false both for a document with no element and on a parse error;
    // hasError tells the two apart for the message.
    if (!xml_.readNextStartElement()) {
        fail(xml_.hasError() ? xml_.errorString() : QStringLiteral("пустой файл"));
    }
    if (xml_.name() != QLatin1String("report")) {
        fail(QStringLiteral("ожидался элемент report"));
    }
    // version is accepted so that such files load, but nothing reads its value.
    allow({"name", "font", "size", "version"});
    report.name = text("name");
    // These fields set defaultFont_, so a report element's font or size reaches only the cells
    // that omit their own.
    defaultFont_.family = text("font", defaultFont_.family);
    defaultFont_.size = number("size", defaultFont_.size);
    while (xml_.readNextStartElement()) {
        if (xml_.name() == QLatin1String("variable")) {
            allow({"name"});
            const QString name = text("name");
            if (name.isEmpty()) {
                fail(QStringLiteral("переменная без имени"));
            }
            // readElementText leaves the reader at the variable's end tag; a later variable with
            // the same name replaces the earlier value in the map.
            report.variables.insert(name, xml_.readElementText());
        } else if (xml_.name() == QLatin1String("page")) {
            report.pages.emplace_back();
            readPage(report.pages.back());
        } else {
            fail(QStringLiteral("неизвестный элемент %1").arg(xml_.name().toString()));
        }
    }
    // The loop also ends on a parse error, not only at the report's end tag, so the error is
    // checked here.
    if (xml_.hasError()) {
        fail(xml_.errorString());
    }
    return report;
}

void Reader::readPage(Page& page) {
    allow({"name", "width", "height", "orientation", "margin-left", "margin-top", "margin-right",
           "margin-bottom"});
    page.name = text("name");
    // A missing width or height keeps the A4 value Page starts with; the values are stored as
    // written and only Page::sheetSize() applies the orientation.
    page.paper = QSizeF(number("width", page.paper.width()), number("height", page.paper.height()));
    const QString orientation = text("orientation", QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape")) {
        fail(QStringLiteral("неверная ориентация страницы %1").arg(orientation));
    }
    page.landscape = orientation == QLatin1String("landscape");
    // Each missing margin is 10 mm, as in Page.
    page.margins = QMarginsF(number("margin-left", 10), number("margin-top", 10),
                             number("margin-right", 10), number("margin-bottom", 10));
    while (xml_.readNextStartElement()) {
        const auto name = xml_.name();
        // Fills one optional band slot, failing on a second element of the same kind on the page.
        auto band = [&](std::optional<Band>& slot) {
            if (slot) {
                fail(QStringLiteral("повторный элемент %1").arg(name.toString()));
            }
            slot.emplace();
            readBand(*slot);
        };
        if (name == QLatin1String("title")) {
            band(page.title);
        } else if (name == QLatin1String("page-header")) {
            band(page.pageHeader);
        } else if (name == QLatin1String("page-footer")) {
            band(page.pageFooter);
        } else if (name == QLatin1String("summary")) {
            band(page.summary);
        } else if (name == QLatin1String("data")) {
            page.data.emplace_back();
            readData(page.data.back());
        } else {
            fail(QStringLiteral("неизвестный элемент %1").arg(name.toString()));
        }
    }
}

void Reader::readBand(Band& band) {
    allow({"name", "height", "visible"});
    band.name = text("name");
    // A band written without height is 0 mm high.
    band.height = number("height", 0);
    band.visible = flag("visible", true);
    while (xml_.readNextStartElement()) {
        // A band may hold only text elements.
        if (xml_.name() != QLatin1String("text")) {
            fail(QStringLiteral("неизвестный элемент %1").arg(xml_.name().toString()));
        }
        band.cells.emplace_back();
        readCell(band.cells.back());
    }
}

void Reader::readCell(TextCell& cell) {
    allow({"name", "left", "top", "width", "height", "font", "size", "bold", "italic", "underline",
           "align", "valign", "frame", "frame-width", "format", "wrap", "stretch", "merge"});
    cell.name = text("name");
    cell.rect =
        QRectF(number("left", 0), number("top", 0), number("width", 0), number("height", 0));
    // Each cell starts from the report's font and size and may override them; bold, italic and
    // underline come only from the cell and default to off.
    cell.font = defaultFont_;
    cell.font.family = text("font", cell.font.family);
    cell.font.size = number("size", cell.font.size);
    cell.font.bold = flag("bold", false);
    cell.font.italic = flag("italic", false);
    cell.font.underline = flag("underline", false);
    const QString align = text("align", QStringLiteral("left"));
    if (align == QLatin1String("left")) {
        cell.align = HAlign::Left;
    } else if (align == QLatin1String("center")) {
        cell.align = HAlign::Center;
    } else if (align == QLatin1String("right")) {
        cell.align = HAlign::Right;
    } else {
        fail(QStringLiteral("неверное выравнивание %1").arg(align));
    }
    const QString valign = text("valign", QStringLiteral("center"));
    if (valign == QLatin1String("top")) {
        cell.valign = VAlign::Top;
    } else if (valign == QLatin1String("center")) {
        cell.valign = VAlign::Center;
    } else if (valign == QLatin1String("bottom")) {
        cell.valign = VAlign::Bottom;
    } else {
        fail(QStringLiteral("неверное выравнивание %1").arg(valign));
    }
    cell.frames = frame::None;
    // The frame attribute lists sides separated by spaces, and their bits are ORed: "left right"
    // gives 1 | 4 = 5, and "none", absent or empty adds nothing.
    const QStringList sides = text("frame").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& side : sides) {
        if (side == QLatin1String("all")) {
            cell.frames |= frame::All;
        } else if (side == QLatin1String("none")) {
        } else if (side == QLatin1String("left")) {
            cell.frames |= frame::Left;
        } else if (side == QLatin1String("top")) {
            cell.frames |= frame::Top;
        } else if (side == QLatin1String("right")) {
            cell.frames |= frame::Right;
        } else if (side == QLatin1String("bottom")) {
            cell.frames |= frame::Bottom;
        } else {
            fail(QStringLiteral("неверная рамка %1").arg(side));
        }
    }
    cell.frameWidth = number("frame-width", cell.frameWidth);
    cell.format = text("format");
    cell.wordWrap = flag("wrap", true);
    cell.stretch = flag("stretch", false);
    cell.merge = flag("merge", false);
    // ErrorOnUnexpectedElement makes a child element inside a text cell a parse error instead of
    // skipping it; the check below turns it into fail.
    cell.text = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml_.hasError()) {
        fail(xml_.errorString());
    }
}

void Reader::readData(DataBand& d) {
    allow({"dataset", "repeat-header", "new-page", "blank-row"});
    d.dataset = text("dataset");
    d.repeatHeader = flag("repeat-header", false);
    d.newPagePerRow = flag("new-page", false);
    d.blankRowWhenEmpty = flag("blank-row", false);
    // The row band is a plain member, not an optional, so this flag finds a second one; a data
    // element without band keeps a default, empty Band.
    bool haveBand = false;
    while (xml_.readNextStartElement()) {
        const auto name = xml_.name();
        if (name == QLatin1String("filter")) {
            allow({"field", "equals"});
            d.filter.push_back({text("field"), text("equals")});
            if (d.filter.back().field.isEmpty()) {
                fail(QStringLiteral("фильтр без поля"));
            }
            // Moves past the filter's end tag, skipping any children it has.
            xml_.skipCurrentElement();
        } else if (name == QLatin1String("header")) {
            if (d.header) {
                fail(QStringLiteral("повторный элемент header"));
            }
            d.header.emplace();
            readBand(*d.header);
        } else if (name == QLatin1String("band")) {
            if (haveBand) {
                fail(QStringLiteral("повторный элемент band"));
            }
            haveBand = true;
            readBand(d.band);
        } else if (name == QLatin1String("footer")) {
            if (d.footer) {
                fail(QStringLiteral("повторный элемент footer"));
            }
            d.footer.emplace();
            readBand(*d.footer);
        } else if (name == QLatin1String("group")) {
            d.groups.emplace_back();
            readGroup(d.groups.back());
        } else if (name == QLatin1String("data")) {
            // Nested data elements become detail bands, read by this same method at any depth.
            d.details.emplace_back();
            readData(d.details.back());
        } else {
            fail(QStringLiteral("неизвестный элемент %1").arg(name.toString()));
        }
    }
}

void Reader::readGroup(Group& g) {
    allow({"fields", "condition"});
    // fields is a ';'-separated list: empty items are dropped and the rest trimmed, so "a; b;;"
    // gives a and b.
    g.fields = text("fields").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& f : g.fields) {
        f = f.trimmed();
    }
    g.condition = text("condition");
    // Without fields or a condition the group would have no key to break on.
    if (g.fields.isEmpty() && g.condition.isEmpty()) {
        fail(QStringLiteral("группа без условия"));
    }
    while (xml_.readNextStartElement()) {
        const auto name = xml_.name();
        // A second header or footer falls to the unknown-element failure below.
        if (name == QLatin1String("header") && !g.header) {
            g.header.emplace();
            readBand(*g.header);
        } else if (name == QLatin1String("footer") && !g.footer) {
            g.footer.emplace();
            readBand(*g.footer);
        } else {
            fail(QStringLiteral("неизвестный элемент %1").arg(name.toString()));
        }
    }
}

// --- Writing ---

QString num(double v) {
    return base::numberToText(v);
}

// height is always written; name and visible only when they differ from what the reader assumes
// without them.
void writeBand(QXmlStreamWriter& w, const char* element, const Band& band) {
    w.writeStartElement(QLatin1String(element));
    if (!band.name.isEmpty()) {
        w.writeAttribute(QStringLiteral("name"), band.name);
    }
    w.writeAttribute(QStringLiteral("height"), num(band.height));
    if (!band.visible) {
        w.writeAttribute(QStringLiteral("visible"), QStringLiteral("0"));
    }
    for (const TextCell& c : band.cells) {
        w.writeStartElement(QStringLiteral("text"));
        if (!c.name.isEmpty()) {
            w.writeAttribute(QStringLiteral("name"), c.name);
        }
        w.writeAttribute(QStringLiteral("left"), num(c.rect.left()));
        w.writeAttribute(QStringLiteral("top"), num(c.rect.top()));
        w.writeAttribute(QStringLiteral("width"), num(c.rect.width()));
        w.writeAttribute(QStringLiteral("height"), num(c.rect.height()));
        // Font and size are written for every cell, so each cell reads back with its own font
        // whatever the report element says.
        w.writeAttribute(QStringLiteral("font"), c.font.family);
        w.writeAttribute(QStringLiteral("size"), num(c.font.size));
        auto boolean = [&](const char* name, bool v, bool def) {
            if (v != def) {
                w.writeAttribute(QLatin1String(name),
                                 v ? QStringLiteral("1") : QStringLiteral("0"));
            }
        };
        boolean("bold", c.font.bold, false);
        boolean("italic", c.font.italic, false);
        boolean("underline", c.font.underline, false);
        // The tables are indexed by the enums' values, Left/Top, Center and Right/Bottom being 0,
        // 1 and 2 in declaration order.
        static const char* const aligns[] = {"left", "center", "right"};
        static const char* const valigns[] = {"top", "center", "bottom"};
        w.writeAttribute(QStringLiteral("align"), QLatin1String(aligns[static_cast<int>(c.align)]));
        w.writeAttribute(QStringLiteral("valign"),
                         QLatin1String(valigns[static_cast<int>(c.valign)]));
        // The full set is written as "all"; any other nonzero set as its sides in left, top,
        // right, bottom order, so 5 becomes "left right".
        if (c.frames == frame::All) {
            w.writeAttribute(QStringLiteral("frame"), QStringLiteral("all"));
        } else if (c.frames != frame::None) {
            QStringList sides;
            if (c.frames & frame::Left)
                sides << QStringLiteral("left");
            if (c.frames & frame::Top)
                sides << QStringLiteral("top");
            if (c.frames & frame::Right)
                sides << QStringLiteral("right");
            if (c.frames & frame::Bottom)
                sides << QStringLiteral("bottom");
            w.writeAttribute(QStringLiteral("frame"), sides.join(QLatin1Char(' ')));
        }
        // Only a width not exactly equal to CellStyle's default of 0.2 mm is written.
        if (c.frameWidth != CellStyle().frameWidth) {
            w.writeAttribute(QStringLiteral("frame-width"), num(c.frameWidth));
        }
        if (!c.format.isEmpty()) {
            w.writeAttribute(QStringLiteral("format"), c.format);
        }
        boolean("wrap", c.wordWrap, true);
        boolean("stretch", c.stretch, false);
        boolean("merge", c.merge, false);
        // writeCharacters escapes the text, so '<', '&' and bracketed references come back as
        // written.
        w.writeCharacters(c.text);
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Flags are written only when set, since the reader takes each as false when absent.
void writeData(QXmlStreamWriter& w, const DataBand& d) {
    w.writeStartElement(QStringLiteral("data"));
    if (!d.dataset.isEmpty()) {
        w.writeAttribute(QStringLiteral("dataset"), d.dataset);
    }
    if (d.repeatHeader) {
        w.writeAttribute(QStringLiteral("repeat-header"), QStringLiteral("1"));
    }
    if (d.newPagePerRow) {
        w.writeAttribute(QStringLiteral("new-page"), QStringLiteral("1"));
    }
    if (d.blankRowWhenEmpty) {
        w.writeAttribute(QStringLiteral("blank-row"), QStringLiteral("1"));
    }
    // Filters, then header, groups, row band, details and footer; the reader takes these children
    // in any order.
    for (const FilterTerm& f : d.filter) {
        w.writeStartElement(QStringLiteral("filter"));
        w.writeAttribute(QStringLiteral("field"), f.field);
        w.writeAttribute(QStringLiteral("equals"), f.equals);
        w.writeEndElement();
    }
    if (d.header) {
        writeBand(w, "header", *d.header);
    }
    for (const Group& g : d.groups) {
        w.writeStartElement(QStringLiteral("group"));
        if (!g.fields.isEmpty()) {
            w.writeAttribute(QStringLiteral("fields"), g.fields.join(QLatin1Char(';')));
        }
        if (!g.condition.isEmpty()) {
            w.writeAttribute(QStringLiteral("condition"), g.condition);
        }
        if (g.header) {
            writeBand(w, "header", *g.header);
        }
        if (g.footer) {
            writeBand(w, "footer", *g.footer);
        }
        w.writeEndElement();
    }
    writeBand(w, "band", d.band);
    for (const DataBand& detail : d.details) {
        writeData(w, detail);
    }
    if (d.footer) {
        writeBand(w, "footer", *d.footer);
    }
    w.writeEndElement();
}

}  // namespace

Report parseTemplate(const QByteArray& xml, const QString& sourceName) {
    // sourceName is used only to name the template in error messages.
    return Reader(xml, sourceName).read();
}

Report loadTemplate(const QString& fileName, MissingFile missing) {
    QFile file(fileName);
    // missing decides whether an absent file yields an empty Report or an error.
    if (!file.exists()) {
        if (missing == MissingFile::Empty) {
            return Report{};
        }
        throw base::Error(QStringLiteral("Файл шаблона отчета не найден: %1").arg(fileName));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(QStringLiteral("Не удалось прочитать шаблон отчета %1: %2.")
                              .arg(fileName, base::readFailureText(fileName)));
    }
    Report report = parseTemplate(file.readAll(), fileName);
    // A template without a name takes the file name minus its last suffix: "orders.v2.xml" gives
    // "orders.v2".
    if (report.name.isEmpty()) {
        report.name = QFileInfo(fileName).completeBaseName();
    }
    return report;
}

QByteArray templateXml(const Report& report) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    // The report element gets no font or size, since every cell writes its own.
    w.writeStartElement(QStringLiteral("report"));
    if (!report.name.isEmpty()) {
        w.writeAttribute(QStringLiteral("name"), report.name);
    }
    for (auto it = report.variables.cbegin(); it != report.variables.cend(); ++it) {
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), it.key());
        // Each variable is written as its toString() text and reads back as a string.
        w.writeCharacters(it.value().toString());
        w.writeEndElement();
    }
    for (const Page& page : report.pages) {
        w.writeStartElement(QStringLiteral("page"));
        if (!page.name.isEmpty()) {
            w.writeAttribute(QStringLiteral("name"), page.name);
        }
        w.writeAttribute(QStringLiteral("width"), num(page.paper.width()));
        w.writeAttribute(QStringLiteral("height"), num(page.paper.height()));
        w.writeAttribute(QStringLiteral("orientation"),
                         page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("margin-left"), num(page.margins.left()));
        w.writeAttribute(QStringLiteral("margin-top"), num(page.margins.top()));
        w.writeAttribute(QStringLiteral("margin-right"), num(page.margins.right()));
        w.writeAttribute(QStringLiteral("margin-bottom"), num(page.margins.bottom()));
        // The page header is written before the title; the reader accepts page children in any
        // order.
        if (page.pageHeader) {
            writeBand(w, "page-header", *page.pageHeader);
        }
        if (page.title) {
            writeBand(w, "title", *page.title);
        }
        for (const DataBand& d : page.data) {
            writeData(w, d);
        }
        if (page.summary) {
            writeBand(w, "summary", *page.summary);
        }
        if (page.pageFooter) {
            writeBand(w, "page-footer", *page.pageFooter);
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

void saveTemplate(const Report& report, const QString& fileName) {
    base::saveFileOrThrow(fileName, templateXml(report));
}

}  // namespace report
