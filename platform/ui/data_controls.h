#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

#include "platform/db/query.h"

class QAction;
class QKeyEvent;
class QToolButton;

namespace ui {

class DatasetModel;

// The link of one control to one field of a dataset: it tells the control when the shown
// value must be read again (another row, a changed or re-read row, a reopened dataset, the end
// of suspended display updates) and writes what the person typed into the current row, putting
// it into editing first. While the dataset's controls are suspended the control is not updated.
// The dataset is not owned; a destroyed dataset leaves the control empty.
class FieldLink : public QObject {
    Q_OBJECT
  public:
    // refresh is called whenever the control must show the field anew.
    FieldLink(QWidget* control, std::function<void()> refresh);

    void bind(db::Query* query, const QString& field);
    db::Query* query() const { return query_; }
    const QString& fieldName() const { return field_; }
    // The field while the dataset is open and has it, else nullptr.
    db::Field* field() const;
    // Open, with a current row.
    bool hasRow() const;
    QVariant value() const;  // null without a row
    QString text() const;    // the field's text (numbers plain, dates dd.mm.yyyy)
    // The field can take a value now (a row, a writable field, a writable dataset).
    bool canWrite() const;
    // The dataset is open and has the field but no row to write it to (a document's header
    // that a busy project kept from being made): what the person typed would go nowhere.
    bool lacksRow() const;
    // Keeps the control from taking input while the dataset lacks a row, and gives it back
    // once a row is there: setOff(true) when the control takes input now (inputOff false),
    // setOff(false) only where this link took the input away. keepOff: the control stays
    // without input for a reason of its own (a missing or read-only field), whatever comes.
    void holdWithoutRow(bool inputOff, bool keepOff, const std::function<void(bool)>& setOff);
    // The dataset is open and has no field of this name (a project older than the dialog).
    // Such a control is made read-only, and the controls of one window found so are named
    // together in one warning once the event that opened their datasets has been handled.
    bool isMissing() const;

    // Puts the row into editing and writes the value (setValue) or the typed text
    // (setAsString). False with the message when the dataset refused, or has no row to write
    // to.
    bool write(const QVariant& value, QString* error = nullptr);
    bool writeText(const QString& text, QString* error = nullptr);
    // Puts the row into editing without writing anything (an entry still being typed).
    bool startEditing(QString* error = nullptr);
    // True while this link writes: the control's own change is not read back into it.
    bool isWriting() const { return writing_; }

    // Called before the row is posted, so that text still pending in the control gets in.
    void setFlush(std::function<void()> flush) { flush_ = std::move(flush); }

  private:
    void reconnect();
    void refreshNow();

    QWidget* control_;
    std::function<void()> refresh_;
    std::function<void()> flush_;
    QPointer<db::Query> query_;
    QString field_;
    QList<QMetaObject::Connection> connections_;
    bool writing_ = false;
    bool missingReported_ = false;
    bool heldWithoutRow_ = false;
};

// Names an element of the window (a control, a grid's column) whose field the dataset lacks in
// the window's one warning about such elements (see FieldLink::isMissing); name is what the
// person knows it by.
void reportMissingField(QWidget* control, const QString& name, const QString& field);

// Lets a single-line box hold a text of any length. A line edit cuts what it is given at its
// maximum length (32,767 characters unless told otherwise), and a box over a field would store
// the cut text back with the next edit, losing the rest without a word. The data-aware boxes
// and the grid's in-place editors do this themselves.
void holdWholeText(QLineEdit* box);

// The keys that open a combo box's list: Alt+Down, Alt+Up and F4 (keypad keys too). A look-up
// box and a grid's look-up cell open their picker on them.
bool opensList(const QKeyEvent* key);

// A text box over a field. Typing puts the row into editing; text fields take every key at
// once, numbers and dates when the entry is finished (the box is left, Enter, or the row is
// posted), where a wrong value is reported and the value stored before the edit shown again.
// While the dataset has no row to write to, this box and every other data control takes no
// input (a box is read-only, a list or a check box disabled) until a row is there.
class DbLineEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit DbLineEdit(QWidget* parent = nullptr);
    void setField(db::Query* query, const QString& field);
    FieldLink& link() { return link_; }

  protected:
    virtual void showValue();
    virtual bool storeText(bool final);
    // Read-only when the field or its dataset is, or the dataset lacks the field.
    void updateReadOnly();
    FieldLink link_;
    bool pending_ = false;  // typed text not yet taken by the field
    bool ownReadOnly_ = false;
};

// A multi-line text box over a text field; Enter types a line break. Tab and Shift+Tab (Ctrl
// too) move to the next and previous control, as in every other box: no key types a TAB
// character, which would go into the print and the XML.
class DbMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit DbMemo(QWidget* parent = nullptr);
    void setField(db::Query* query, const QString& field);
    FieldLink& link() { return link_; }
    QString text() const { return toPlainText(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showValue();
    FieldLink link_;
    bool showing_ = false;
};

// A date box over a date field, edited as "DD.MM.YYYY", which can be empty (a null date).
// The typed date is stored when the entry is finished (the box is left, Enter, or the row is
// posted), never a whole date met while typing; a rejected entry is reported and the date
// stored before the edit shown again. The button at its right opens a calendar.
class DbDateEdit : public DbLineEdit {
    Q_OBJECT
  public:
    explicit DbDateEdit(QWidget* parent = nullptr);
    // The date shown, invalid when empty or not a whole date.
    QDate date() const;
    // Sets the field to a date (an invalid date empties it), as a person picking it would.
    bool setDate(const QDate& date);
    void clearDate() { setDate(QDate()); }
    // Opens the calendar below the box (non-blocking).
    void showCalendar();

  protected:
    void showValue() override;
    bool storeText(bool final) override;
    // The entry ends when the box is left or Enter is pressed, also when the text does not
    // fill the mask (an emptied or half-typed box, which the line edit itself never finishes).
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QAction* calendarAction_ = nullptr;
};

// A drop-down list over a list dataset that shows a text of the chosen list row and stores its
// key in the field (a contract's ID in Contract_ID, shown by the document's Content). A key
// that no list row has shows nothing. Del clears the field. The list is re-read whenever its
// dataset is (the "show its text anew" of the dialogs).
class DbLookupCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    ~DbLookupCombo() override;
    void setField(db::Query* query, const QString& field);
    void setList(db::Query* list, const QString& keyField, const QString& textField);
    FieldLink& link() { return link_; }
    // The key of the shown list row; null when none is shown.
    QVariant currentKey() const;
    // Stores the key of a list row in the field, as choosing it would; false when the dataset
    // refused.
    bool choose(int listRow);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void showValue();
    FieldLink link_;
    DatasetModel* listModel_ = nullptr;
    QPointer<db::Query> list_;
    QString keyField_;
    bool choosing_ = false;
};

// A check box over a field: ticked when the field read as an integer is above 0; a click
// stores 1 or 0 (or the values given).
class DbCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    DbCheckBox(const QString& text, QWidget* parent = nullptr);
    void setField(db::Query* query, const QString& field);
    void setValues(const QVariant& checked, const QVariant& unchecked);
    FieldLink& link() { return link_; }

  private:
    void showValue();
    FieldLink link_;
    QVariant checkedValue_ = 1;
    QVariant uncheckedValue_ = 0;
};

// A read-only text box over a field with an ellipsis button at its right that runs a command
// (the picker of a value taken from a dictionary). Without a field it shows what it is given.
// The box opens its picker from the keyboard as a drop-down list does: F4, Alt+Down, Enter or
// Space; the button is part of the box, as a drop-down's arrow is, not a stop of its own.
class DbEllipsisEdit : public DbLineEdit {
    Q_OBJECT
  public:
    explicit DbEllipsisEdit(QWidget* parent = nullptr);
    QToolButton* ellipsisButton() const { return button_; }
    // The button triggers the action (and follows its enabled state).
    void setAction(QAction* action);
    void setCommand(std::function<void()> command);

  signals:
    void ellipsisClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showValue() override;

  private:
    QToolButton* button_ = nullptr;
    std::function<void()> command_;
};

}  // namespace ui
