#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class TdmFDac;

namespace db {
class Field;
}

namespace forms {

// The rows of a text copied from a spreadsheet, each as its cells, read as a spreadsheet writes
// them: a row ends at CR LF or at LF alone, a cell at TAB. A spreadsheet puts a cell in double
// quotes only when it holds a TAB, a line break or a quote (doubled): such a cell loses its
// quotes; quotes around any other cell are its own text, as typed ("Договор" in quotes), and so
// is a quote that does not close its cell just before a TAB, a line end or the end of the text.
// Empty lines are left out. Each cell is trimmed by trim (nullptr: of leading and trailing
// blanks and control characters, trimValue); empty cells count.
QList<QStringList> pasteRows(const QString& text, QString (*trim)(const QString&) = nullptr);

// The rows of the first table of an HTML text (what a text document or a spreadsheet offers
// beside the plain text of a copied table), each as its cells in the table's order, trimmed as
// pasteRows trims; the paragraphs and line breaks of a cell are joined by LF. Every row has a
// cell for every column of the table: a place that a cell merged over several rows or columns
// covers (which the HTML leaves out) holds that cell's text, as the person sees it standing
// there. nullopt when the text holds no table.
std::optional<QList<QStringList>> htmlTableRows(const QString& html,
                                                QString (*trim)(const QString&) = nullptr);

// The rows one paste takes from the clipboard (ui::Services::clipboardContent) for a grid that
// takes cells cells a line. The plain text is read (pasteRows) where no HTML table comes with
// it, or where it shows the rows and cells of that table, as a spreadsheet's text does; else
// the table is (a text document puts every cell of a table on its own line of the text).
// Either way a place that a merged cell of the table covers takes that cell's value (the text
// of a spreadsheet leaves such a place empty), so that every value stays in its column.
// A text with no table beside it whose line holds one cell where the grid takes more refuses
// the paste by that line (base::Error): it is not the grid's row but a cell of a table or a
// list, and stored as rows it would make a row of every cell. So does a line with a cell that
// holds a character XML does not allow between its other characters (xml::disallowedInside):
// no document could carry it unchanged.
QList<QStringList> clipboardRows(int cells, QString (*trim)(const QString&) = nullptr);

// The dictionary a pasted dictionary text is looked up in, named after the grid's field:
// exact look-ups "d_%sies" from the field without its last letter (Forestry -> d_Forestries),
// the others "d_%ss" (Tract -> d_Tracts).
QString pasteDictionary(const QString& field, bool exact);

// A pasted value cut to a text column's declared length (0: no limit).
QString cutToLength(const QString& value, int length);

// A pasted cell as the text stored in the field it goes to, read by the rules a typed value
// follows: a number with '.' or ',' and blanks between digit groups ("1 000,5" -> "1000.5"),
// an integer, a date as dd.mm.yyyy or yyyy-mm-dd (stored as yyyy-mm-dd); a text is cut to the
// column's declared length. An empty cell and a cell without a field stay as they are. A cell
// that cannot be read ('abc', '12 м3', 1e999, 31.02.2024) is base::Error with the typed
// value's message ("'abc' не является числом").
QString pastedText(const db::Field* field, const QString& value);

// Refuses the whole paste for a value of the line-th line (from 1) in the grid column titled
// column that cannot be read: base::Error naming both, with the reason.
[[noreturn]] void refusePastedLine(int line, const QString& column, const QString& reason);
// Refuses the whole paste for the line-th line as a whole, with the reason.
[[noreturn]] void refusePastedLine(int line, const QString& reason);

// --- Dictionary names --------------------------------------------------------------------------

// The names of the rows of one dictionary (or of the part of one that a paste may name), as a
// pasted text finds its row among them. People write a name as they like ("Сосна", "СОСНА",
// "сосна"), so names are compared without regard to letter case, Cyrillic as Latin; a text
// taken for the beginning of a name only names a row where it begins no other, so that a
// short text is never tied to whichever longer name comes first.
class PasteNames {
  public:
    struct Row {
        QString key;
        QString name;
    };
    // Several: more rows than one have the name; SeveralBeginning: no row has it, and more
    // than one begin with it.
    enum class Found { One, None, Several, SeveralBeginning };
    struct Match {
        Found found = Found::None;
        Row row{};  // Found::One only
    };

    void add(const QString& key, const QString& name);

    // The row whose name is text as written, else the one whose name is text in other letter
    // case; unless whole, else the one row whose name begins with text (letter case aside).
    Match match(const QString& text, bool whole) const;

  private:
    std::vector<Row> rows_;
    QHash<QString, std::vector<qsizetype>> byName_;    // name as written -> rows
    QHash<QString, std::vector<qsizetype>> byFolded_;  // name in folded case -> rows
    // Folded names in order, for the beginnings; sorted at the first such look-up.
    mutable std::vector<std::pair<QString, qsizetype>> sorted_;
    mutable bool sortedReady_ = false;
};

// base::Error for a pasted text that no dictionary row is named by, or several are: "'text' нет
// в справочнике", "в справочнике несколько записей 'text'", "в справочнике несколько записей,
// начинающихся с 'text'".
[[noreturn]] void refusePastedName(const QString& text, PasteNames::Found found);

// The dictionaries one paste looks its texts up in. Each table, or the part of a table that
// belongs to one parent row, is read once, at its first use, with one statement: a paste of
// thousands of lines costs a hash look-up a cell, not a statement.
//
// Ownership: keeps dm by reference; lives for one paste (rows a paste does not write cannot
// change under it, the paste runs inside one write transaction).
class PasteLookups {
  public:
    explicit PasteLookups(TdmFDac& dm) : dm_(dm) {}

    TdmFDac& dm() const { return dm_; }

    // The rows of table (their keyColumn and nameColumn), only those whose scopeColumn holds
    // scope when scopeColumn is not empty. Names go into the statement quoted; scope is bound.
    const PasteNames& names(const QString& table, const QString& keyColumn = QStringLiteral("ID"),
                            const QString& nameColumn = QStringLiteral("Content"),
                            const QString& scopeColumn = {}, const QVariant& scope = {});

    // The key of the row of table a pasted text names (PasteNames::match); base::Error when
    // none or several do (refusePastedName).
    QString key(const QString& table, const QString& text, bool whole,
                const QString& keyColumn = QStringLiteral("ID"), const QString& scopeColumn = {},
                const QVariant& scope = {});

  private:
    TdmFDac& dm_;
    std::map<QString, std::unique_ptr<PasteNames>> tables_;  // by the statement's names
};

// The places one pasted line names, and the paste's other dictionary names. A forestry is one
// of the header's subject (as the row's forestry picker lists them; without a subject in the
// header, any, where a name several subjects share refuses the line). Names of sub-forestries
// and tracts repeat across the catalogue ("Пригородное" stands in many forestries, a tract "1"
// in many sub-forestries), so a sub-forestry is looked up among those of the forestry named on
// the same line, and a tract among those of the sub-forestry named there; without such a name
// on the line (the grid has no column for it, or its cell is empty), among those of the header's
// subject. A forestry or sub-forestry is named by its whole name, a tract also by the beginning
// of one (PasteNames). A name found nowhere, or in several rows, is base::Error with the
// reason: the line is refused rather than tied to another place. The cells come in the grid's
// order, forestry before sub-forestry before tract.
class PastedPlaces {
  public:
    // subject: the header's Subject_ID (NULL or empty: none).
    PastedPlaces(TdmFDac& dm, const QVariant& subject);

    // Forgets the places of the line before; call before the first cell of every line.
    void newLine();
    // For the fields Forestry, SubForestry and Tract: value (non-empty) becomes the key of the
    // row it names, and true is returned; any other field is left alone (false).
    bool resolve(const QString& field, QString& value);

    // The key of the row of the field's dictionary (pasteDictionary) that value names: by its
    // whole name when exact, else also by its beginning. base::Error when none or several do.
    // An empty value stays empty.
    QString key(const QString& field, const QString& value, bool exact);

    PasteLookups& lookups() { return lookups_; }

  private:
    struct Parent {
        QString text;  // the pasted name; empty: none on this line
        QString key;   // its row's key
    };
    // The key of value in table among the rows of the line's parent (its parentColumn), or of
    // the subject; base::Error naming kind and the parent when none does.
    QString place(const QString& table, const QString& kind, const QString& value, bool whole,
                  const QString& parentColumn, const Parent& parent, const QString& parentKind);
    QString subjectName();

    PasteLookups lookups_;
    QString subject_;
    QString subjectName_;
    Parent forestry_;
    Parent subForestry_;
};

}  // namespace forms
