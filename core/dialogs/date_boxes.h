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

// The one rule of the row editors' date boxes: text that is no date is never confirmed. The
// box says once why the text is no date (its field's message), shows the stored date again
// and keeps the focus, with its text selected; the editor stays open. So it is with Enter in
// the box (the key does not reach the editor's default button), with leaving the box for
// another control of the editor (a click on "OK" takes the focus before the button is
// clicked: that click confirms nothing), and with a shortcut that confirms the editor while
// the focus stays in the box: the editor asks stayOnWrongDate() before it stores its row.
// Ownership: the rule belongs to the editor it was made for; the boxes are not owned.
class DateBoxes : public QObject {
  public:
    // Watches every ui::DbDateEdit the editor holds now.
    explicit DateBoxes(QDialog* editor);

    // True when the editor must stay open: a box holds text that is no date (it says why, as
    // when it is left), or a box has just said so when the confirming click took its focus.
    // That box has the focus with its text selected.
    bool stayOnWrongDate();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The focus leaves a box for another control of the editor: a wrong text is said and the
    // focus goes back. True when the event was handled so.
    bool keepOnLeaving(ui::DbDateEdit* box, QEvent* event);

    QDialog* editor_;
    QList<QPointer<ui::DbDateEdit>> boxes_;
    QPointer<ui::DbDateEdit> refused_;  // Enter in this box met text that is no date
    QPointer<ui::DbDateEdit> left_;     // left with text that is no date, and said so
    bool leaving_ = false;              // a box takes the focus event it was left with
};

// Text typed into a date box that is not a whole date (an empty mask is no text).
bool isWrongDateText(const QString& shown);

}  // namespace dialogs
