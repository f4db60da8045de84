#include "core/forms/paste.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <iterator>

#include "core/dac/dm_fdac.h"
#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/number.h"
#include "platform/base/search_text.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/statement.h"
#include "platform/ui/services.h"
#include "platform/xml/document.h"

namespace forms {

namespace {

bool lineEndAt(const QString& text, qsizetype i) {
    return text.at(i) == u'\n' ||
           (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n');
}

// Where a cell that starts at i ends: at a TAB, a line end or the end of the text.
bool cellEndAt(const QString& text, qsizetype i) {
    return i == text.size() || text.at(i) == u'\t' || lineEndAt(text, i);
}

// The quoted cell that starts at text[i] == '"': its value and the position after its closing
// quote, or false when it is no cell a spreadsheet quoted (then it is plain text). A spreadsheet
// quotes a cell only when it must, because the cell holds a TAB, a line break or a quote (then
// doubled): quotes around a cell without one are the person's own ("Договор" in quotes).
bool quotedCell(const QString& text, qsizetype i, QString& value, qsizetype& end) {
    value.clear();
    bool hadTo = false;
    qsizetype j = i + 1;
    while (j < text.size()) {
        const QChar c = text.at(j);
        if (c != u'"') {
            hadTo = hadTo || c == u'\t' || c == u'\n' || c == u'\r';
            value += c;
            ++j;
        } else if (j + 1 < text.size() && text.at(j + 1) == u'"') {
            value += c;  // a doubled quote stands for one
            hadTo = true;
            j += 2;
        } else if (cellEndAt(text, j + 1)) {
            end = j + 1;
            return hadTo;
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace

QList<QStringList> pasteRows(const QString& text, QString (*trim)(const QString&)) {
    QList<QStringList> rows;
    QStringList cells;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool lineStart = true;
    while (i < n) {
        if (lineStart && lineEndAt(text, i)) {
            i += text.at(i) == u'\r' ? 2 : 1;  // an empty line
            continue;
        }
        lineStart = false;
        QString value;
        qsizetype end = i;
        if (text.at(i) != u'"' || !quotedCell(text, i, value, end)) {
            end = i;
            while (!cellEndAt(text, end)) {
                ++end;
            }
            value = text.mid(i, end - i);
        }
        cells.append(trim != nullptr ? trim(value) : trimValue(value));
        i = end;
        if (i < n && text.at(i) == u'\t') {
            ++i;
            if (i == n) {
                cells.append(QString());  // a TAB at the very end leaves an empty last cell
            }
            continue;
        }
        if (i < n) {
            i += text.at(i) == u'\r' ? 2 : 1;
        }
        rows.append(cells);
        cells.clear();
        lineStart = true;
    }
    if (!cells.isEmpty()) {
        rows.append(cells);
    }
    return rows;
}

namespace {

QTextTable* firstTable(QTextFrame* frame) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            return table;
        }
        if (QTextTable* table = firstTable(child)) {
            return table;
        }
    }
    return nullptr;
}

// Whether two readings of one copy show the same rows with the same number of cells each.
bool sameShape(const QList<QStringList>& a, const QList<QStringList>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype r = 0; r < a.size(); ++r) {
        if (a.at(r).size() != b.at(r).size()) {
            return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// One place of the grid of a table read from HTML: the text of the cell there, and where that
// cell begins (the place itself, unless a cell merged over several rows or columns covers it).
struct TablePlace {
    QString text;
    int row = 0;
    int column = 0;
};
using TablePlaces = QList<QList<TablePlace>>;

// The text of one cell of a table, its paragraphs and line breaks joined by LF, trimmed.
QString cellText(const QTextTableCell& cell, QString (*trim)(const QString&)) {
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QString value = cursor.selectedText();
    value.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    value.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return trim != nullptr ? trim(value) : trimValue(value);
}

// Every place of the first table of html, row by row; nullopt when html holds no table. The
// HTML of a merged cell stands once, where it begins (rowspan, colspan), and leaves the places
// it covers out of the rows below and the cells beside it; the table's grid puts them back.
std::optional<TablePlaces> htmlTablePlaces(const QString& html, QString (*trim)(const QString&)) {
    if (!html.contains(QLatin1String("<table"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    QTextDocument doc;
    doc.setHtml(html);
    const QTextTable* table = firstTable(doc.rootFrame());
    if (table == nullptr) {
        return std::nullopt;
    }
    TablePlaces places;
    for (int r = 0; r < table->rows(); ++r) {
        QList<TablePlace> line;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid()) {
                line.append({QString(), r, c});
            } else if (cell.row() == r && cell.column() == c) {
                line.append({cellText(cell, trim), r, c});
            } else {
                // A place the merged cell covers: its text is read where the cell begins.
                const TablePlace& begins =
                    cell.row() < r ? places.at(cell.row()).at(c) : line.at(cell.column());
                line.append({begins.text, cell.row(), cell.column()});
            }
        }
        places.append(line);
    }
    return places;
}

QList<QStringList> textsOf(const TablePlaces& places) {
    QList<QStringList> rows;
    for (const QList<TablePlace>& line : places) {
        QStringList cells;
        for (const TablePlace& place : line) {
            cells.append(place.text);
        }
        rows.append(cells);
    }
    return rows;
}

// A cell holding a character XML does not allow between its other characters (a control
// character another program left in it) would be stored, but no document could file it
// unchanged: its line is refused, as a line with a number that is no number is.
QList<QStringList> withoutDisallowedCells(QList<QStringList> rows) {
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows.at(r).size(); ++c) {
            const QString& cell = rows.at(r).at(c);
            if (const qsizetype at = xml::disallowedInside(cell); at >= 0) {
                const QString code = QString::number(cell.at(at).unicode(), 16).toUpper();
                refusePastedLine(static_cast<int>(r + 1),
                                 base::format(QStringLiteral("в ячейке %d символ с кодом U+%s, "
                                                             "который нельзя передать в xml-файл"),
                                              {static_cast<int>(c + 1),
                                               code.rightJustified(4, QLatin1Char('0'))}));
            }
        }
    }
    return rows;
}

// The rows of a spreadsheet's text that shows the rows and cells of its HTML table, every place
// a merged cell covers given the text of the place where that cell begins: the spreadsheet's
// text leaves such a place empty, where the person sees the merged cell's value.
QList<QStringList> withMergedCellsSpread(QList<QStringList> rows, const TablePlaces& places) {
    for (qsizetype r = 0; r < places.size(); ++r) {
        for (qsizetype c = 0; c < places.at(r).size(); ++c) {
            const TablePlace& place = places.at(r).at(c);
            if (place.row != r || place.column != c) {
                rows[r][c] = rows.at(place.row).at(place.column);
            }
        }
    }
    return rows;
}

}  // namespace

std::optional<QList<QStringList>> htmlTableRows(const QString& html,
                                                QString (*trim)(const QString&)) {
    const std::optional<TablePlaces> places = htmlTablePlaces(html, trim);
    if (!places.has_value()) {
        return std::nullopt;
    }
    return textsOf(*places);
}

QList<QStringList> clipboardRows(int cells, QString (*trim)(const QString&)) {
    const ui::ClipboardContent content = ui::services().clipboardContent();
    QList<QStringList> rows = pasteRows(content.text, trim);
    std::optional<TablePlaces> table =
        content.html.isEmpty() ? std::nullopt : htmlTablePlaces(content.html, trim);
    if (table.has_value()) {
        QList<QStringList> tableRows = textsOf(*table);
        return withoutDisallowedCells(sameShape(rows, tableRows)
                                          ? withMergedCellsSpread(std::move(rows), *table)
                                          : std::move(tableRows));
    }
    // Nothing says where the rows of the text are: a line of one cell where the grid takes
    // several is a table's cell or a list's item, not a row (a line of blanks stays the row of
    // empty cells it always was).
    for (qsizetype r = 0; r < rows.size() && cells > 1; ++r) {
        if (rows.at(r).size() == 1 && !rows.at(r).constFirst().isEmpty()) {
            refusePastedLine(
                static_cast<int>(r + 1),
                base::format(QStringLiteral("в строке одна ячейка, а столбцов в таблице %d; "
                                            "ячейки одной строки разделяет табуляция, как при "
                                            "копировании из электронной таблицы"),
                             {cells}));
        }
    }
    return withoutDisallowedCells(std::move(rows));
}

QString pasteDictionary(const QString& field, bool exact) {
    // "d_%sies" and "d_%ss" filled in (a paste names one for every looked-up cell).
    if (exact) {
        return QStringLiteral("d_") + field.left(field.size() - 1) + QStringLiteral("ies");
    }
    return QStringLiteral("d_") + field + u's';
}

QString cutToLength(const QString& value, int length) {
    return length > 0 && value.size() > length ? value.left(length) : value;
}

QString pastedText(const db::Field* field, const QString& value) {
    if (field == nullptr || value.isEmpty()) {
        return value;
    }
    switch (field->type()) {
        case db::FieldType::Text:
            return cutToLength(value, field->size());
        case db::FieldType::Blob:
            return value;
        default:
            break;
    }
    // The conversion a typed value goes through, so that a paste stores nothing a person
    // could not have typed.
    const QVariant v = field->toFieldValue(QVariant(value));
    switch (v.typeId()) {
        case QMetaType::Double:
            return base::numberToText(v.toDouble());
        case QMetaType::QDate:
            return base::storedDate(v.toDate());
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return v.toString();
    }
}

void refusePastedLine(int line, const QString& column, const QString& reason) {
    QString title = column;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    throw base::Error(base::format(
        QStringLiteral(
            "Строки из буфера обмена не добавлены.\r\n\r\nСтрока %d, столбец \"%s\": %s."),
        {line, title.simplified(), reason}));
}

void refusePastedLine(int line, const QString& reason) {
    throw base::Error(
        base::format(QStringLiteral("Строки из буфера обмена не добавлены.\r\n\r\nСтрока %d: %s."),
                     {line, reason}));
}

// ---------------------------------------------------------------------------------------------
// Dictionary names

void PasteNames::add(const QString& key, const QString& name) {
    const qsizetype row = static_cast<qsizetype>(rows_.size());
    rows_.push_back({key, name});
    byName_[name].push_back(row);
    byFolded_[base::searchFolded(name)].push_back(row);
    sortedReady_ = false;
}

PasteNames::Match PasteNames::match(const QString& text, bool whole) const {
    const auto of = [this](const std::vector<qsizetype>& found) {
        return found.size() == 1 ? Match{Found::One, rows_.at(found.front())}
                                 : Match{Found::Several, {}};
    };
    if (const auto it = byName_.constFind(text); it != byName_.constEnd()) {
        return of(*it);
    }
    const QString folded = base::searchFolded(text);
    if (const auto it = byFolded_.constFind(folded); it != byFolded_.constEnd()) {
        return of(*it);
    }
    if (whole || folded.isEmpty()) {
        return {};
    }
    if (!sortedReady_) {
        sorted_.clear();
        sorted_.reserve(rows_.size());
        for (qsizetype r = 0; r < static_cast<qsizetype>(rows_.size()); ++r) {
            sorted_.emplace_back(base::searchFolded(rows_.at(r).name), r);
        }
        std::sort(sorted_.begin(), sorted_.end());
        sortedReady_ = true;
    }
    // The names beginning with the text stand together from the first not less than it.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), folded,
                               [](const auto& e, const QString& t) { return e.first < t; });
    if (it == sorted_.end() || !it->first.startsWith(folded)) {
        return {};
    }
    const auto next = std::next(it);
    if (next != sorted_.end() && next->first.startsWith(folded)) {
        return {Found::SeveralBeginning, {}};
    }
    return {Found::One, rows_.at(it->second)};
}

void refusePastedName(const QString& text, PasteNames::Found found) {
    switch (found) {
        case PasteNames::Found::Several:
            throw base::Error(
                base::format(QStringLiteral("в справочнике несколько записей '%s'"), {text}));
        case PasteNames::Found::SeveralBeginning:
            throw base::Error(base::format(
                QStringLiteral("в справочнике несколько записей, начинающихся с '%s'"), {text}));
        default:
            throw base::Error(base::format(QStringLiteral("'%s' нет в справочнике"), {text}));
    }
}

const PasteNames& PasteLookups::names(const QString& table, const QString& keyColumn,
                                      const QString& nameColumn, const QString& scopeColumn,
                                      const QVariant& scope) {
    const QString id = QStringList{table, keyColumn, nameColumn, scopeColumn,
                                   scopeColumn.isEmpty() ? QString() : scope.toString()}
                           .join(QChar(0x1f));
    std::unique_ptr<PasteNames>& names = tables_[id];
    if (names != nullptr) {
        return *names;
    }
    // The names are the program's, quoted all the same; the parent's key is bound.
    QString sql = QStringLiteral("Select %1, %2 From %3")
                      .arg(db::quoteIdentifier(keyColumn), db::quoteIdentifier(nameColumn),
                           db::quoteIdentifier(table));
    QVariantList values;
    if (!scopeColumn.isEmpty()) {
        sql += QStringLiteral(" Where %1 = :Scope").arg(db::quoteIdentifier(scopeColumn));
        values.append(scope);
    }
    auto read = std::make_unique<PasteNames>();
    for (const QVariantList& row : dm_.con->execute(sql, values).rows) {
        if (row.value(1).isValid() && row.value(0).isValid()) {
            read->add(row.value(0).toString(), row.value(1).toString());
        }
    }
    names = std::move(read);
    return *names;
}

QString PasteLookups::key(const QString& table, const QString& text, bool whole,
                          const QString& keyColumn, const QString& scopeColumn,
                          const QVariant& scope) {
    const PasteNames::Match m =
        names(table, keyColumn, QStringLiteral("Content"), scopeColumn, scope).match(text, whole);
    if (m.found != PasteNames::Found::One) {
        refusePastedName(text, m.found);
    }
    return m.row.key;
}

// ---------------------------------------------------------------------------------------------
// Places

PastedPlaces::PastedPlaces(TdmFDac& dm, const QVariant& subject)
    : lookups_(dm), subject_(subject.isValid() ? subject.toString() : QString()) {}

void PastedPlaces::newLine() {
    forestry_ = {};
    subForestry_ = {};
}

QString PastedPlaces::subjectName() {
    if (subjectName_.isEmpty()) {
        subjectName_ = lookups_.dm().GetContent(QStringLiteral("d_Subjects"), QStringLiteral("ID"),
                                                subject_, QStringLiteral("Content"), false);
        if (subjectName_.isEmpty()) {
            subjectName_ = subject_;
        }
    }
    return subjectName_;
}

QString PastedPlaces::place(const QString& table, const QString& kind, const QString& value,
                            bool whole, const QString& parentColumn, const Parent& parent,
                            const QString& parentKind) {
    PasteNames::Match m;
    QString within;
    if (!parent.text.isEmpty()) {
        m = lookups_
                .names(table, QStringLiteral("ID"), QStringLiteral("Content"), parentColumn,
                       parent.key)
                .match(value, whole);
        within = parentKind + QStringLiteral(" '") + parent.text + u'\'';
    } else if (!subject_.isEmpty()) {
        m = lookups_
                .names(table, QStringLiteral("ID"), QStringLiteral("Content"),
                       QStringLiteral("Subject_ID"), subject_)
                .match(value, whole);
        within = QStringLiteral("субъекте РФ '") + subjectName() + u'\'';
    } else {
        m = lookups_.names(table).match(value, whole);
    }
    if (m.found == PasteNames::Found::None && !within.isEmpty()) {
        throw base::Error(base::format(QStringLiteral("%s '%s' нет в %s"), {kind, value, within}));
    }
    if (m.found != PasteNames::Found::One) {
        refusePastedName(value, m.found);
    }
    return m.row.key;
}

bool PastedPlaces::resolve(const QString& field, QString& value) {
    if (field == QLatin1String("Forestry")) {
        forestry_.text = value;
        forestry_.key = value.isEmpty()
                            ? QString()
                            : place(QStringLiteral("d_Forestries"), QStringLiteral("лесничества"),
                                    value, true, {}, {}, {});
        value = forestry_.key;
        return true;
    }
    if (field == QLatin1String("SubForestry")) {
        subForestry_.text = value;
        subForestry_.key = value.isEmpty() ? QString()
                                           : place(QStringLiteral("d_SubForestries"),
                                                   QStringLiteral("участкового лесничества"), value,
                                                   true, QStringLiteral("Forestry_ID"), forestry_,
                                                   QStringLiteral("лесничестве"));
        value = subForestry_.key;
        return true;
    }
    if (field == QLatin1String("Tract")) {
        if (!value.isEmpty()) {
            value = place(QStringLiteral("d_Tracts"), QStringLiteral("урочища"), value, false,
                          QStringLiteral("SubForestry_ID"), subForestry_,
                          QStringLiteral("участковом лесничестве"));
        }
        return true;
    }
    return false;
}

QString PastedPlaces::key(const QString& field, const QString& value, bool exact) {
    if (value.isEmpty()) {
        return value;
    }
    return lookups_.key(pasteDictionary(field, exact), value, exact);
}

}  // namespace forms
