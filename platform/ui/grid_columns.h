#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <functional>

class QAction;

namespace ui {

// One footer cell of a grid column: nothing, a fixed text ("Итого:"), or the sum of a field
// over every row of the dataset, shown with a display picture.
struct FooterCell {
    enum class Kind { None, Text, Sum };
    Kind kind = Kind::None;
    QString text;    // Text: the text shown
    QString field;   // Sum: the field summed; empty means the column's own field
    QString format;  // Sum: the picture ("0.00"); empty: the column's format, else plain number

    static FooterCell fixed(const QString& text) { return {Kind::Text, text, {}, {}}; }
    static FooterCell sum(const QString& format = {}, const QString& field = {}) {
        return {Kind::Sum, {}, field, format};
    }
};

// How one grid column shows a field of the dataset. The grid keeps the list in column order;
// the column index of the grid is the index in that list. Written as a table:
//   {"ID", "Nn", 35}, {"Area", "Площадь, га", 70}, ...
// with the rest chained where needed:
//   ColumnSpec("Area", "Площадь, га", 70).withFormat("0.00").withFooter(FooterCell::sum())
struct ColumnSpec {
    QString field;  // a field of the dataset; one the dataset lacks shows an empty column
    // The column's own title; it wraps at blanks to the grid's title lines, and '\n' breaks it.
    QString title;
    int width = 64;  // design width in pixels (before scaling, before fitting)
    // Two-level titles: adjacent columns with the same group text share one title cell above
    // their own titles. Empty: the own title fills the whole title height.
    QString group;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString format;  // display picture of numbers ("0.00", "0.0000"); empty: plain number text
    bool readOnly = false;
    bool hidden = false;
    // Repeated values: the value is not shown where it equals the one of the row above, and the
    // line between such cells is not drawn.
    bool merge = false;
    // An always-visible ellipsis button that runs this command (the column's picker or the
    // edit command). A column with a button is not typed into; a column narrower than the
    // button shows only the button.
    std::function<void()> button;
    // A column with a button that is typed into all the same (a text picked from a list that
    // the person may reword); default: a column with a button takes no typing.
    bool typedWithButton = false;
    // The column's cells of the footer rows, by footer row; missing cells stay empty.
    QList<FooterCell> footers;

    ColumnSpec() = default;
    ColumnSpec(QString fieldName, QString titleText = {}, int widthPixels = 64)
        : field(std::move(fieldName)), title(std::move(titleText)), width(widthPixels) {}

    ColumnSpec& withGroup(const QString& g) {
        group = g;
        return *this;
    }
    ColumnSpec& withAlignment(Qt::Alignment a) {
        alignment = a;
        return *this;
    }
    ColumnSpec& centred() { return withAlignment(Qt::AlignHCenter | Qt::AlignVCenter); }
    ColumnSpec& right() { return withAlignment(Qt::AlignRight | Qt::AlignVCenter); }
    ColumnSpec& withFormat(const QString& picture) {
        format = picture;
        return *this;
    }
    ColumnSpec& asReadOnly(bool on = true) {
        readOnly = on;
        return *this;
    }
    ColumnSpec& asHidden(bool on = true) {
        hidden = on;
        return *this;
    }
    ColumnSpec& merged(bool on = true) {
        merge = on;
        return *this;
    }
    ColumnSpec& withButton(std::function<void()> command) {
        button = std::move(command);
        return *this;
    }
    ColumnSpec& typedToo(bool on = true) {
        typedWithButton = on;
        return *this;
    }
    // Appends the cell of the next footer row.
    ColumnSpec& withFooter(FooterCell cell) {
        footers.append(std::move(cell));
        return *this;
    }
};

// A button command that triggers an action (the way the dialogs bind buttons to their
// commands).
std::function<void()> triggers(QAction* action);

}  // namespace ui
