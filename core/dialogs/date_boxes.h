#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QDialog;
class QEvent;

namespace ui {
class DbDateEdit;
}

namespace dialogs {

// The one rule of the row editors' date boxes. Enter in a box whose text is no date is no
// confirmation: the box says once why the text is no date, shows the stored date again and
// keeps the focus; the key does not reach the editor's default button. An editor asks
// stayOnWrongDate() before it stores its row, for the text a box still holds when the
// editor is confirmed otherwise (a shortcut while the focus stays in the box).
// Ownership: the rule belongs to the editor it was made for; the boxes are not owned.
class DateBoxes : public QObject {
  public:
    // Watches every ui::DbDateEdit the editor holds now.
    explicit DateBoxes(QDialog* editor);

    // True when a box shows text that is no date: that box says why (its field's message),
    // takes the focus with its text selected, and the editor stays open.
    bool stayOnWrongDate();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QDialog* editor_;
    QList<QPointer<ui::DbDateEdit>> boxes_;
    QPointer<ui::DbDateEdit> refused_;  // Enter in this box met text that is no date
};

// Text typed into a date box that is not a whole date (an empty mask is no text).
bool isWrongDateText(const QString& shown);

}  // namespace dialogs
