#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

// What the spreadsheet export handed the spreadsheet library for one workbook, kept to read
// the written workbook back against. The library writes each part of the workbook (the
// worksheets, the shared texts, the styles, the lists of parts) into a temporary file of its
// own and packs it from there, but it does not look at what its writes return: a write the
// system refused (a device full for a moment, a quota, a flaky disk) leaves the part shorter
// than it was made, and the archive, consistent in itself, still passes for whole. Only the
// parts read back tell: each must be there and parse, and each worksheet must hold exactly the
// cells, rows, columns, merged ranges and page breaks it was given, its texts among the shared
// ones.
namespace report::detail {

class WorkbookRecord {
  public:
    // The next worksheet; the calls below are about the last one begun.
    void beginSheet();
    // As the library's calls of the same kind take them: rows and columns from 0, texts in
    // UTF-8. An empty text is a blank cell (the library writes a formatted blank for it); a
    // later cell at a position replaces an earlier one; a merged range takes its text (or
    // nothing) in its first cell and blank cells everywhere else, or, given neither text nor
    // format (mergedRange), no cell at all.
    void column(quint32 col);
    void row(quint32 row, double points);
    void text(quint32 row, quint32 col, const QByteArray& utf8);
    void number(quint32 row, quint32 col, double value);
    void blank(quint32 row, quint32 col);
    void merge(quint32 firstRow, quint32 firstCol, quint32 lastRow, quint32 lastCol,
               const QByteArray& utf8);
    void mergedRange(quint32 firstRow, quint32 firstCol, quint32 lastRow, quint32 lastCol);
    void pageBreaks(const std::vector<quint32>& rows);

    // Whether the workbook file holds every part, whole, with exactly what was recorded.
    bool readsBackWhole(const QString& path) const;

    // A cell as given, in 16 bytes (a workbook holds hundreds of thousands): its place
    // (row << 16 | col) and kind, and the number or the index into texts_.
    struct Cell {
        enum Kind : quint8 { Blank, Number, Text };
        quint64 placeAndKind = 0;  // place << 2 | kind
        double value = 0;          // the number; the text's index
        quint64 place() const { return placeAndKind >> 2; }
        Kind kind() const { return static_cast<Kind>(placeAndKind & 3); }
    };
    struct Sheet {
        std::vector<Cell> cells;         // in the order given, a later one at a place counting
        QHash<quint32, double> heights;  // rows of a height other than the default
        QList<quint32> columns;
        std::vector<std::pair<quint64, quint64>> merges;  // first and last place
        std::vector<quint32> breaks;
    };
    Sheet& sheet() { return sheets_.back(); }
    void put(quint32 row, quint32 col, Cell::Kind kind, double value);

    std::vector<Sheet> sheets_;
    QList<QByteArray> texts_;
    QHash<QByteArray, qsizetype> textIndex_;
};

}  // namespace report::detail
