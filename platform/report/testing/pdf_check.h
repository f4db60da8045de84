#pragma once

// Test support: a PDF read back as a reader sees it. The words come from pdftotext -bbox, the
// ink from a picture of the page made by pdftoppm (both from poppler-utils). Header-only, for
// the tests of every printed form.

#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <map>

#include "platform/report/prepared.h"
#include "platform/report/text_layout.h"

namespace report::testing {

// One word of a PDF: its sheet (from 0), its box in mm from the sheet's top-left corner.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

inline QByteArray runPoppler(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        return {};
    }
    return p.readAllStandardOutput();
}

// Every word pdftotext finds, sheet by sheet, top to bottom.
inline QList<PdfWord> pdfWords(const QString& pdf, int firstPage = 0, int lastPage = -1) {
    QStringList args{QStringLiteral("-bbox")};
    if (firstPage > 0) {
        args << QStringLiteral("-f") << QString::number(firstPage + 1);
    }
    if (lastPage >= 0) {
        args << QStringLiteral("-l") << QString::number(lastPage + 1);
    }
    args << pdf << QStringLiteral("-");
    const QByteArray xhtml = runPoppler(QStringLiteral("pdftotext"), args);
    constexpr double kMmPerPt = 25.4 / 72.0;
    QList<PdfWord> out;
    QXmlStreamReader r(xhtml);
    int page = firstPage - 1;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (r.name() == QLatin1String("page")) {
            ++page;
        } else if (r.name() == QLatin1String("word")) {
            const auto a = r.attributes();
            PdfWord w;
            w.page = page;
            w.box = QRectF(QPointF(a.value("xMin").toDouble() * kMmPerPt,
                                   a.value("yMin").toDouble() * kMmPerPt),
                           QPointF(a.value("xMax").toDouble() * kMmPerPt,
                                   a.value("yMax").toDouble() * kMmPerPt));
            w.text = r.readElementText();
            out << w;
        }
    }
    return out;
}

// The same words in reading order: sheet by sheet, each from the top down (words on one line
// keep pdftotext's order), as a person reads a text that goes on from cell to cell.
inline QList<PdfWord> pdfWordsTopDown(const QString& pdf) {
    QList<PdfWord> words = pdfWords(pdf);
    std::stable_sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        return a.page != b.page ? a.page < b.page : a.box.top() < b.box.top() - 0.5;
    });
    return words;
}

// The numbers marked "№N" in a text, in the order they stand. A long text whose lines or
// sentences carry such marks is read back whole, once and in order, when they come out as
// oneTo(count). A form that prints numbers of its own after "№" has its text's marks told by
// their width (digits, as in "№007").
inline QList<int> markedNumbers(const QString& text, int digits = 0) {
    const QRegularExpression mark(digits > 0 ? QStringLiteral("№(\\d{%1})").arg(digits)
                                             : QStringLiteral("№(\\d+)"));
    QList<int> out;
    for (auto it = mark.globalMatch(text); it.hasNext();) {
        out << it.next().captured(1).toInt();
    }
    return out;
}

inline QList<int> oneTo(int n) {
    QList<int> out;
    for (int i = 1; i <= n; ++i) {
        out << i;
    }
    return out;
}

// The sheet (from 0) as a picture of the given resolution; a null image when it cannot be made.
inline QImage pdfPageImage(const QString& pdf, int page, int dpi = 150) {
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    runPoppler(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                QStringLiteral("-f"), QString::number(page + 1), QStringLiteral("-l"),
                QString::number(page + 1), QStringLiteral("-singlefile"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// The share of dark pixels in the box (mm) of the picture made at dpi.
inline double inkIn(const QImage& image, const QRectF& boxMm, int dpi = 150) {
    const double px = dpi / 25.4;
    const QRect box = QRectF(boxMm.left() * px, boxMm.top() * px, boxMm.width() * px,
                             boxMm.height() * px)
                          .toAlignedRect()
                          .intersected(image.rect());
    if (box.isEmpty()) {
        return 0;
    }
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++dark;
            }
        }
    }
    return double(dark) / (double(box.width()) * box.height());
}

// The words of the PDF of these sheets that a reader cannot read whole, one line each: a
// word that stands outside the text area of every cell showing it (cut at the cell's edge:
// clipped, or run over its frame), and a word that leaves no ink on the page. Empty when every
// word is there to read. The sheets are those of the prepared report the PDF was made from.
inline QStringList unreadableWords(const PreparedReport& prepared, const QString& pdf,
                                   int firstPage = 0, int lastPage = -1) {
    if (lastPage < 0) {
        lastPage = prepared.pageCount() - 1;
    }
    constexpr double kSlack = 0.35;  // mm: glyph boxes reach a little into the padding
    QStringList out;
    // Every sheet drawn by one run of pdftoppm, read when a word asks for it.
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    runPoppler(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                QStringLiteral("-f"), QString::number(firstPage + 1), QStringLiteral("-l"),
                QString::number(lastPage + 1), pdf, base});
    const int digits = QString::number(prepared.pageCount()).size();
    std::map<int, QImage> images;
    for (const PdfWord& w : pdfWords(pdf, firstPage, lastPage)) {
        if (w.page < 0 || w.page >= prepared.pageCount()) {
            out << QStringLiteral("%1: on no sheet").arg(w.text);
            continue;
        }
        bool inside = false;
        for (const PreparedText& item : prepared.page(w.page).items) {
            QString shown = item.text;
            shown.remove(QChar(0x200B));
            if (!shown.contains(w.text)) {
                continue;
            }
            const QRectF area = item.rect.adjusted(detail::kPaddingX - kSlack,
                                                   detail::kPaddingY - kSlack,
                                                   -detail::kPaddingX + kSlack,
                                                   -detail::kPaddingY + kSlack);
            if (area.contains(w.box)) {
                inside = true;
                break;
            }
        }
        if (!inside) {
            out << QStringLiteral("%1: cut at its cell's edge (sheet %2, %3 mm from the top)")
                       .arg(w.text)
                       .arg(w.page + 1)
                       .arg(w.box.top(), 0, 'f', 1);
            continue;
        }
        auto image = images.find(w.page);
        if (image == images.end()) {
            // pdftoppm numbers its pictures from 1 with as many digits as the last page has.
            QImage picture;
            for (int d = 1; d <= digits + 1 && picture.isNull(); ++d) {
                picture = QImage(QStringLiteral("%1-%2.png")
                                     .arg(base)
                                     .arg(w.page + 1, d, 10, QLatin1Char('0')));
            }
            image = images.emplace(w.page, picture).first;
        }
        if (inkIn(image->second, w.box) < 0.02) {
            out << QStringLiteral("%1: no ink (sheet %2)").arg(w.text).arg(w.page + 1);
        }
    }
    return out;
}

}  // namespace report::testing
