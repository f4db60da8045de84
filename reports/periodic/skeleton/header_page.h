#pragma once

#include <QString>

class QAction;
class QGridLayout;
class QLabel;
class QWidget;

namespace db {
class Query;
}
namespace ui {
class DbDateEdit;
class DbEllipsisEdit;
class DbLineEdit;
class DbLookupCombo;
}  // namespace ui

namespace periodic {

// Lays out the data-bound controls of a header page, one labelled line each, in the order they
// are added (which is also the tab order): text boxes typed into, date boxes ("DD.MM.YYYY"),
// read-only boxes with a "..." button for values picked from dictionaries, and lookup combo
// boxes with a "..." button. Every control is named (objectName) as the system names it.
class HeaderPage {
  public:
    // content: the scroll box's inner widget; header: the header query the controls edit.
    HeaderPage(QWidget* content, db::Query* header);

    ui::DbLineEdit* text(const QString& name, const QString& label, const QString& field,
                         int width = 300);
    ui::DbDateEdit* date(const QString& name, const QString& label, const QString& field);
    // Two date boxes on one line, separated by the label "-".
    void period(const QString& label, const QString& beginName, const QString& beginField,
                const QString& endName, const QString& endField);
    // A read-only box showing textField, with the action on its "..." button.
    ui::DbEllipsisEdit* picker(const QString& name, const QString& labelName, const QString& label,
                               const QString& textField, QAction* action, int width = 500);
    // A lookup combo box over a list query, storing the list's key in field, shown by the list's
    // textField, with the action on a "..." button beside it.
    ui::DbLookupCombo* combo(const QString& name, const QString& label, const QString& field,
                             db::Query* list, const QString& keyField, const QString& textField,
                             QAction* action, int width = 500);

    // The document's number and date on one line: the number box of numberWidth, the label
    // "от" (fromName) and the date box.
    void numberAndDate(const QString& labelName, const QString& label, const QString& numberName,
                       const QString& numberField, int numberWidth, const QString& fromName,
                       const QString& dateName, const QString& dateField);

    // The label of the next line (for callers that add a control of their own).
    QLabel* label(const QString& name, const QString& text);
    // Adds a control of the caller's on a line of its own.
    void add(QLabel* label, QWidget* control);
    // Ends the page: what is left below the lines stays empty.
    void finish();

  private:
    QWidget* content_;
    db::Query* header_;
    QGridLayout* grid_;
    int row_ = 0;
};

}  // namespace periodic
