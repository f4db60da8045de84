#pragma once

// Test support: the cells of a written workbook as a spreadsheet reads them: each cell's kind
// (number or text), its value and the number format of its style, from the parts of the file
// itself (unzip, from the test tools). Header-only, for the tests of every printed form.

#include <gtest/gtest.h>

#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <vector>

namespace report::testing {

struct XlsxCell {
    QString ref;          // "B7"
    bool number = false;  // a number cell (dates are numbers: days with a date format)
    QString value;        // the number as the file has it, or the text
    QString format;       // the number format's code; "General" where the style has none
};

inline QByteArray xlsxPart(const QString& file, const QString& part) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return {};
    }
    return p.readAllStandardOutput();
}

// The texts of a part's elements (of a workbook or a document) with this local name, each with
// every text under it (the runs of a rich text joined); the part must parse as XML.
inline QStringList elementTexts(const QByteArray& xml, const QString& name) {
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name) {
            out << r.readElementText(QXmlStreamReader::IncludeChildElements);
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// The number format of every cell style, by the style's index.
inline QStringList xlsxStyleFormats(const QByteArray& styles) {
    // The formats a reader knows by number without the file naming them (the few a writer uses).
    QHash<int, QString> codes = {{0, QStringLiteral("General")},
                                 {1, QStringLiteral("0")},
                                 {2, QStringLiteral("0.00")},
                                 {14, QStringLiteral("mm-dd-yy")},
                                 {49, QStringLiteral("@")}};
    QStringList out;
    QXmlStreamReader r(styles);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (r.name() == QLatin1String("numFmt")) {
                codes.insert(r.attributes().value("numFmtId").toInt(),
                             r.attributes().value("formatCode").toString());
            } else if (r.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && r.name() == QLatin1String("xf")) {
                const int id = r.attributes().value("numFmtId").toInt();
                out << codes.value(id, QStringLiteral("#%1").arg(id));
            }
        } else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    return out;
}

// Every cell of the worksheet (from 1) that holds a value, row by row; blank cells are left out.
inline QList<XlsxCell> xlsxCells(const QString& file, int sheet = 1) {
    const QStringList strings =
        elementTexts(xlsxPart(file, QStringLiteral("xl/sharedStrings.xml")), "si");
    const QStringList formats = xlsxStyleFormats(xlsxPart(file, QStringLiteral("xl/styles.xml")));
    const QByteArray part = xlsxPart(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet));
    QList<XlsxCell> out;
    QXmlStreamReader r(part);
    XlsxCell cell;
    QString type;
    bool hasValue = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("c")) {
            cell = XlsxCell{};
            cell.ref = r.attributes().value("r").toString();
            const int style = r.attributes().value("s").toInt();
            cell.format = formats.value(style, QStringLiteral("General"));
            type = r.attributes().value("t").toString();
            cell.number = type.isEmpty() || type == QLatin1String("n");
            hasValue = false;
        } else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("v")) {
            const QString v = r.readElementText();
            cell.value = type == QLatin1String("s") ? strings.value(v.toInt()) : v;
            hasValue = true;
        } else if (token == QXmlStreamReader::StartElement && r.name() == QLatin1String("is")) {
            cell.value = r.readElementText(QXmlStreamReader::IncludeChildElements);
            hasValue = true;
        } else if (token == QXmlStreamReader::EndElement && r.name() == QLatin1String("c") &&
                   hasValue) {
            out << cell;
        }
    }
    return out;
}

// The cells whose value (text or number as written) is this one.
inline QList<XlsxCell> xlsxCellsOf(const QList<XlsxCell>& cells, const QString& value) {
    QList<XlsxCell> out;
    for (const XlsxCell& c : cells) {
        if (c.value == value) {
            out << c;
        }
    }
    return out;
}

// What a table of cells of a form should be: the value is in so many cells, each a number shown
// with the format, or each a text where the format is null.
struct XlsxExpected {
    const char* value;
    int cells;
    const char* format;
};

// One line per expectation the workbook's cells do not meet, and per cell whose text holds a
// zero-width space (a reader would carry it into what the user copies or searches); empty when
// the cells are as expected.
inline QStringList xlsxMismatches(const QList<XlsxCell>& cells,
                                  const std::vector<XlsxExpected>& expected) {
    QStringList out;
    for (const XlsxCell& c : cells) {
        if (c.value.contains(QChar(0x200B))) {
            out << QStringLiteral("%1: a zero-width space in \"%2\"").arg(c.ref, c.value);
        }
    }
    for (const XlsxExpected& e : expected) {
        const QString value = QString::fromUtf8(e.value);
        const QList<XlsxCell> found = xlsxCellsOf(cells, value);
        if (found.size() != e.cells) {
            out << QStringLiteral("%1: in %2 cells, not %3")
                       .arg(value)
                       .arg(found.size())
                       .arg(e.cells);
        }
        for (const XlsxCell& c : found) {
            if (c.number != (e.format != nullptr)) {
                out << QStringLiteral("%1: %2 is %3")
                           .arg(value, c.ref,
                                c.number ? QStringLiteral("a number") : QStringLiteral("a text"));
            } else if (e.format != nullptr && c.format != QString::fromUtf8(e.format)) {
                out << QStringLiteral("%1: %2 is shown as %3").arg(value, c.ref, c.format);
            }
        }
    }
    return out;
}

}  // namespace report::testing
