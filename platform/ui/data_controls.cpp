/*
 * Binds editing widgets to one field of a db::Query. Each control holds a FieldLink that listens
 * to the query's row and field signals, calls the control's showValue to redraw, and writes back
 * through writeWith, which puts the row into editing and turns write exceptions into error text.
 * The link's writing flag stops it from redrawing the control while its own write runs. Controls
 * become read-only or disabled when the field is missing or read-only or the dataset has no
 * current row. A missing field is reported once per binding through a per-window report that
 * gathers all such controls into one message after the current event finishes.
 */
#include "platform/ui/data_controls.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <limits>

#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/services.h"

namespace ui {

namespace {

// The name a person knows a control by: the text of its label, else its own caption or hint.
QString shownName(QWidget* control) {
    // Strips mnemonic ampersands, surrounding blanks and one trailing colon, so a label "&Name:"
    // gives "Name".
    const auto clean = [](QString text) {
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (text.endsWith(QLatin1Char(':'))) {
            text.chop(1);
        }
        return text.trimmed();
    };
    // Searches every label of the window for one whose buddy is this control; the first with
    // nonempty cleaned text wins.
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() == control && !clean(label->text()).isEmpty()) {
            return clean(label->text());
        }
    }
    if (const auto* box = qobject_cast<QAbstractButton*>(control)) {
        if (!clean(box->text()).isEmpty()) {
            return clean(box->text());
        }
    }
    // Tooltip and placeholder are returned as they stand, without cleaning; the object name is the
    // last resort and may be empty.
    if (!control->toolTip().isEmpty()) {
        return control->toolTip();
    }
    if (const auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (!edit->placeholderText().isEmpty()) {
            return edit->placeholderText();
        }
    }
    return control->objectName();
}

// The controls of one window whose field the dataset lacks. A load opens all its datasets in
// one go, so the report waits until that is over and then names them all in one warning.
class MissingFieldsReport : public QObject {
  public:
    explicit MissingFieldsReport(QWidget* window) : QObject(window), window_(window) {
        setObjectName(QStringLiteral("missingFieldsReport"));
    }

    // A repeated line is kept once, and only the first add per event-loop pass queues a show, so a
    // load that binds many controls yields one message.
    void add(const QString& line) {
        if (!lines_.contains(line)) {
            lines_.append(line);
        }
        if (!scheduled_) {
            scheduled_ = true;
            QMetaObject::invokeMethod(
                this, [this] { show(); }, Qt::QueuedConnection);
        }
    }

  private:
    void show() {
        scheduled_ = false;
        // Lines are taken out before the message box runs, so adds made while it is open start a
        // new list and queue a new show.
        const QStringList lines = std::exchange(lines_, {});
        if (lines.isEmpty()) {
            return;
        }
        services().message(window_, kCaptionWarning,
                           QStringLiteral("В базе данных проекта нет полей для следующих "
                                          "элементов окна, они доступны только для просмотра:") +
                               QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) +
                               QStringLiteral("\r\nОбновите базу данных проекта."),
                           Buttons::Ok);
    }

    QWidget* window_;
    QStringList lines_;
    bool scheduled_ = false;
};

}  // namespace

void reportMissingField(QWidget* control, const QString& name, const QString& field) {
    QWidget* window = control->window();
    MissingFieldsReport* report = nullptr;
    for (QObject* child : window->children()) {
        // The report is a direct child of the window, so only direct children are searched, and
        // the first found collects every later line.
        if (auto* r = dynamic_cast<MissingFieldsReport*>(child)) {
            report = r;
            break;
        }
    }
    if (report == nullptr) {
        report = new MissingFieldsReport(window);
    }
    report->add(QStringLiteral("\"%1\" (поле %2)").arg(name, field));
}

// ---------------------------------------------------------------------------------------------
// FieldLink

FieldLink::FieldLink(QWidget* control, std::function<void()> refresh)
    : QObject(control), control_(control), refresh_(std::move(refresh)) {}

void FieldLink::bind(db::Query* query, const QString& field) {
    query_ = query;
    field_ = field;
    // A new binding may report its missing field again, even if the previous binding already did.
    missingReported_ = false;
    reconnect();
    refreshNow();
}

void FieldLink::reconnect() {
    // Old connections are cut first, so rebinding to another query leaves no handler refreshing
    // from the previous one.
    for (const QMetaObject::Connection& c : connections_) {
        disconnect(c);
    }
    connections_.clear();
    db::Query* q = query_;
    if (q == nullptr) {
        return;
    }
    auto again = [this] { refreshNow(); };
    connections_ << connect(q, &db::Query::currentChanged, this, again);
    connections_ << connect(q, &db::Query::rowsReset, this, again);
    connections_ << connect(q, &db::Query::stateChanged, this, again);
    // Row and field changes redraw only when they touch the current row, and for fieldChanged only
    // when they touch this field's index.
    connections_ << connect(q, &db::Query::rowChanged, this, [this](int row) {
        if (query_ != nullptr && row == query_->currentRow()) {
            refreshNow();
        }
    });
    connections_ << connect(q, &db::Query::fieldChanged, this, [this](int row, int field) {
        const db::Field* f = this->field();
        if (f != nullptr && f->index() == field && row == query_->currentRow()) {
            refreshNow();
        }
    });
    // A post or close asks the control to flush its pending typed text before the record is
    // written.
    connections_ << connect(q, &db::Query::updateRecordRequested, this, [this] {
        if (flush_) {
            flush_();
        }
    });
    // When the query is destroyed, the link forgets it and redraws, which shows an empty value.
    connections_ << connect(q, &QObject::destroyed, this, [this] {
        connections_.clear();
        query_ = nullptr;
        refreshNow();
    });
}

void FieldLink::refreshNow() {
    // Skipped while this link's own write runs, so signals raised by that write do not overwrite
    // the text being typed. Also skipped while the query has its controls disabled.
    if (writing_ || (query_ != nullptr && query_->controlsDisabled())) {
        return;
    }
    if (refresh_) {
        refresh_();
    }
    // isMissing is checked after the redraw, and the report is made once until the next bind.
    if (!missingReported_ && isMissing()) {
        missingReported_ = true;
        reportMissingField(control_, shownName(control_), field_);
    }
}

db::Field* FieldLink::field() const {
    // Also null when the query is closed or no field name was given, so callers treat those cases
    // like an absent field.
    if (query_ == nullptr || !query_->isOpen() || field_.isEmpty()) {
        return nullptr;
    }
    return query_->findField(field_);
}

bool FieldLink::hasRow() const {
    // A closed or empty dataset, or one positioned before the first row (currentRow -1), has no
    // row.
    return query_ != nullptr && query_->isOpen() && query_->currentRow() >= 0 &&
           query_->currentRow() < query_->rowCount();
}

QVariant FieldLink::value() const {
    const db::Field* f = field();
    if (f == nullptr || !hasRow()) {
        return {};
    }
    // A value that cannot be read shows as empty instead of throwing out of a redraw.
    try {
        return f->value();
    } catch (const std::exception&) {
        return {};
    }
}

QString FieldLink::text() const {
    const db::Field* f = field();
    return f != nullptr ? f->textOf(value()) : QString();
}

bool FieldLink::isMissing() const {
    // Missing only when an open query lacks the named field; a closed query or an empty name is
    // not reported.
    return query_ != nullptr && query_->isOpen() && !field_.isEmpty() &&
           query_->findField(field_) == nullptr;
}

bool FieldLink::canWrite() const {
    const db::Field* f = field();
    return f != nullptr && hasRow() && !f->isReadOnly() && !query_->isReadOnly();
}

bool FieldLink::lacksRow() const {
    // True for a bound field with no current row, such as an empty dataset just opened; false when
    // no field is bound.
    return field() != nullptr && !hasRow();
}

void FieldLink::holdWithoutRow(bool inputOff, bool keepOff,
                               const std::function<void(bool)>& setOff) {
    // A fixed control (missing or read-only field) keeps its state and the held mark is dropped,
    // so a later row does not re-enable it.
    if (keepOff) {
        heldWithoutRow_ = false;
        return;
    }
    const bool rowless = lacksRow();
    // The control is turned off only if it was on, and turned back on only if this link turned it
    // off: a box made read-only by its dialog stays so after a row appears.
    if (rowless && !inputOff) {
        heldWithoutRow_ = true;
        setOff(true);
    } else if (!rowless && heldWithoutRow_) {
        heldWithoutRow_ = false;
        setOff(false);
    }
}

namespace {

template <typename Write>
bool writeWith(db::Query* query, db::Field* field, bool& writing, QString* error, Write write) {
    if (field == nullptr || query == nullptr) {
        return false;
    }
    // The writing flag is cleared on every return path below, and refreshNow stays silent while it
    // is set.
    writing = true;
    try {
        // The row enters editing before the field is set; edit() is not repeated for a row already
        // in editing.
        if (!query->isEditing()) {
            query->edit();
        }
        write(*field);
        writing = false;
        return true;
    } catch (const db::Abort&) {
        writing = false;
        return false;
    } catch (const std::exception& e) {
        writing = false;
        if (error != nullptr) {
            *error = base::messageOf(e);
        }
        return false;
    }
}

// What a write into a dataset without a row answers: the value is refused by the control's
// name, never taken and dropped in silence.
bool refusedWithoutRow(const FieldLink& link, QWidget* control, QString* error) {
    // Always false. Error is filled only when the refusal comes from a missing row, so a read-only
    // field returns false with nothing to show.
    if (error != nullptr && link.lacksRow()) {
        *error = QStringLiteral(
                     "Значение \"%1\" не сохранено: запись, в которую оно вносится, еще не "
                     "создана.")
                     .arg(shownName(control));
    }
    return false;
}

}  // namespace

bool FieldLink::write(const QVariant& value, QString* error) {
    if (!canWrite()) {
        return refusedWithoutRow(*this, control_, error);
    }
    // field() is looked up again after canWrite; a null field here makes writeWith return false
    // without an error.
    return writeWith(query_, field(), writing_, error, [&](db::Field& f) { f.setValue(value); });
}

bool FieldLink::startEditing(QString* error) {
    if (!canWrite()) {
        return refusedWithoutRow(*this, control_, error);
    }
    // An empty write that only puts the row into editing and leaves the field's value as it is.
    return writeWith(query_, field(), writing_, error, [](db::Field&) {});
}

bool FieldLink::writeText(const QString& text, QString* error) {
    if (!canWrite()) {
        return refusedWithoutRow(*this, control_, error);
    }
    return writeWith(query_, field(), writing_, error, [&](db::Field& f) { f.setAsString(text); });
}

// ---------------------------------------------------------------------------------------------
// DbLineEdit

void holdWholeText(QLineEdit* box) {
    // QLineEdit clips text to 32767 characters by default; the largest int lets long field values
    // show and store whole.
    box->setMaxLength(std::numeric_limits<int>::max());
}

DbLineEdit::DbLineEdit(QWidget* parent) : QLineEdit(parent), link_(this, [this] { showValue(); }) {
    guardEditingKeys(this);
    holdWholeText(this);
    // Each keystroke marks the entry pending and tries a non-final store; editingFinished and the
    // query's flush store it as final only while it is still pending.
    connect(this, &QLineEdit::textEdited, this, [this] {
        pending_ = true;
        storeText(false);
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (pending_) {
            storeText(true);
        }
    });
    link_.setFlush([this] {
        if (pending_) {
            storeText(true);
        }
    });
}

void DbLineEdit::setField(db::Query* query, const QString& field) {
    link_.bind(query, field);
}

void DbLineEdit::updateReadOnly() {
    // A field the dataset will not write cannot be typed into; a box made read-only by its
    // dialog stays so. Without a row to write to, the box waits read-only until there is one.
    const db::Field* f = link_.field();
    // Fixed covers a read-only field, a read-only query or a missing field. Only that case forces
    // read-only here, and it also ends the hold without a row.
    const bool fixed =
        (f != nullptr && (f->isReadOnly() || link_.query()->isReadOnly())) || link_.isMissing();
    if (fixed) {
        setReadOnly(true);
    }
    link_.holdWithoutRow(isReadOnly(), fixed, [this](bool off) { setReadOnly(off); });
}

void DbLineEdit::showValue() {
    pending_ = false;
    // Setting the text discards any pending entry; cursor position 0 shows the start of long
    // values.
    setText(link_.text());
    setCursorPosition(0);
    updateReadOnly();
}

bool DbLineEdit::storeText(bool final) {
    const db::Field* f = link_.field();
    if (f == nullptr) {
        return false;
    }
    // Text and Blob fields are written on every keystroke; other types are only put into editing
    // until the entry is final.
    if (!final && f->type() != db::FieldType::Text && f->type() != db::FieldType::Blob) {
        // A number (or a date) is taken when the entry is finished, as a date box takes its
        // date: the prefixes of "1.234,5" read as numbers, but only the whole entry is meant,
        // and a refused entry leaves the value that stood before the edit. The row is in
        // editing all the same, so that a post or a close takes the entry (through the flush)
        // as finished.
        link_.startEditing();
        return false;
    }
    QString error;
    if (link_.writeText(text(), &error)) {
        pending_ = false;
        return true;
    }
    // A failed final store shows the field's error, if any, and puts the stored value back in the
    // box.
    if (final) {
        if (!error.isEmpty()) {
            showError(window(), error);
        }
        showValue();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// DbMemo

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), link_(this, [this] { showValue(); }) {
    guardEditingKeys(this);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // The showing flag stops setPlainText in showValue from writing the same text back, and
        // isWriting covers signals raised during the link's own write.
        if (!link_.isWriting() && !showing_) {
            QString error;
            if (link_.field() != nullptr && !link_.writeText(toPlainText(), &error) &&
                !error.isEmpty()) {
                showError(window(), error);
                showValue();
            }
        }
    });
}

void DbMemo::setField(db::Query* query, const QString& field) {
    link_.bind(query, field);
}

void DbMemo::keyPressEvent(QKeyEvent* event) {
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Tab and Backtab move the focus unless Alt or Meta is held; Shift+Tab arrives as Backtab, so
    // only a plain Tab moves forward.
    if (tab && !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
        focusNextPrevChild(event->key() == Qt::Key_Tab &&
                           !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DbMemo::showValue() {
    if (link_.isMissing()) {
        setReadOnly(true);
    }
    link_.holdWithoutRow(isReadOnly(), link_.isMissing(), [this](bool off) { setReadOnly(off); });
    const QString now = link_.text();
    // Equal text is left alone, so the cursor and scroll position survive redraws.
    if (now == toPlainText()) {
        return;
    }
    showing_ = true;
    setPlainText(now);
    showing_ = false;
}

// ---------------------------------------------------------------------------------------------
// DbDateEdit

namespace {
const QString kShownDate = QStringLiteral("dd.MM.yyyy");

bool hasDigits(const QString& text) {
    for (const QChar c : text) {
        if (c.isDigit()) {
            return true;
        }
    }
    return false;
}
}  // namespace

DbDateEdit::DbDateEdit(QWidget* parent) : DbLineEdit(parent) {
    // Each position takes an optional digit, with '_' shown for blanks; with the mask set, text()
    // of an emptied box still holds the two dots.
    setInputMask(QStringLiteral("99.99.9999;_"));
    calendarAction_ =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendarAction_->setObjectName(QStringLiteral("calendar"));
    connect(calendarAction_, &QAction::triggered, this, &DbDateEdit::showCalendar);
}

QDate DbDateEdit::date() const {
    // Gives a null QDate for any text that is not a complete dd.MM.yyyy date, such as a half-typed
    // "12.05.".
    return QDate::fromString(text(), kShownDate);
}

bool DbDateEdit::setDate(const QDate& date) {
    QString error;
    // An invalid date is stored as null, clearing the field; the box is redrawn from the field
    // whether or not the write succeeded.
    const bool ok = link_.write(date.isValid() ? QVariant(date) : QVariant(), &error);
    if (!ok && !error.isEmpty()) {
        showError(window(), error);
    }
    showValue();
    return ok;
}

void DbDateEdit::showCalendar() {
    // The calendar opens only when the box could store its choice.
    if (isReadOnly() || !link_.canWrite()) {
        return;
    }
    auto* calendar = new QCalendarWidget(this);
    calendar->setObjectName(QStringLiteral("calendarPopup"));
    calendar->setWindowFlags(Qt::Popup);
    // As a popup it closes on an outside click, and WA_DeleteOnClose frees it then; a chosen date
    // closes it too.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    // The calendar starts at the shown date, else at today.
    calendar->setSelectedDate(date().isValid() ? date() : QDate::currentDate());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](const QDate& d) {
        setDate(d);
        calendar->close();
    });
    // Placed just below the box's bottom-left corner, in screen coordinates.
    calendar->move(mapToGlobal(rect().bottomLeft()));
    calendar->show();
}

void DbDateEdit::showValue() {
    pending_ = false;
    const db::Field* f = link_.field();
    QDate d;
    if (f != nullptr && link_.hasRow()) {
        try {
            // An unreadable value shows as an empty box instead of throwing.
            d = f->asDate();
        } catch (const std::exception&) {
        }
    }
    setText(d.isValid() ? d.toString(kShownDate) : QString());
    setCursorPosition(0);
    updateReadOnly();
}

void DbDateEdit::focusOutEvent(QFocusEvent* event) {
    // A popup (the calendar, a context menu) is part of the entry, not its end.
    if (pending_ && event->reason() != Qt::PopupFocusReason) {
        storeText(true);
    }
    DbLineEdit::focusOutEvent(event);
}

void DbDateEdit::keyPressEvent(QKeyEvent* event) {
    // Enter stores the date first; pending_ is then false, so the base handler's editingFinished
    // does not store it again.
    if (pending_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        storeText(true);
    }
    DbLineEdit::keyPressEvent(event);
}

bool DbDateEdit::storeText(bool final) {
    if (link_.field() == nullptr) {
        return false;
    }
    if (!final) {
        // A date is taken when the entry is finished: a whole date met on the way ("3" typed
        // over the day of 01.01 reads 31.01) is not the one meant, and a rejected entry must
        // leave the date that stood before the edit. The row is in editing all the same, so
        // that a post or a close takes the entry (through the flush) as finished.
        link_.startEditing();
        return false;
    }
    const QString typed = text();
    QString error;
    bool ok = false;
    // An emptied masked box holds only separators, so the absence of digits, not empty text, marks
    // it as cleared.
    if (!hasDigits(typed)) {
        ok = link_.write(QVariant(), &error);  // an emptied box is no date
    } else {
        const QDate d = QDate::fromString(typed, kShownDate);
        if (d.isValid()) {
            ok = link_.write(d, &error);
        } else {
            // Text that QDate cannot parse goes to the field as text, so the field's own error
            // explains the refusal.
            ok = link_.writeText(typed, &error);  // the field says why it is no date
        }
    }
    if (ok) {
        pending_ = false;
        return true;
    }
    if (final) {
        // The entry is settled before it is reported: the message box takes the focus, and
        // the box left so must not report the same entry again.
        pending_ = false;
        if (!error.isEmpty()) {
            showError(window(), error);
        }
        showValue();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// DbLookupCombo

DbLookupCombo::DbLookupCombo(QWidget* parent)
    : QComboBox(parent), link_(this, [this] { showValue(); }) {
    setEditable(false);
    // The combo shows rows of the list dataset through a model with a single text column.
    listModel_ = new DatasetModel(this);
    setModel(listModel_);
    connect(listModel_, &QAbstractItemModel::modelReset, this, [this] { showValue(); });
    // Only user activation writes; setCurrentIndex in showValue emits no activated signal, so
    // redraws never write back.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int row) { choose(row); });
}

DbLookupCombo::~DbLookupCombo() {
    // The list model goes with the box; the box must not follow its reset on the way out.
    disconnect(listModel_, nullptr, this, nullptr);
}

void DbLookupCombo::setField(db::Query* query, const QString& field) {
    link_.bind(query, field);
}

void DbLookupCombo::setList(db::Query* list, const QString& keyField, const QString& textField) {
    list_ = list;
    keyField_ = keyField;
    ColumnSpec text;
    text.field = textField;
    listModel_->setColumns({text});
    listModel_->setDataset(list);
    setModelColumn(0);
    showValue();
}

QVariant DbLookupCombo::currentKey() const {
    const int row = currentIndex();
    // The combo's row index maps directly to the list dataset's row.
    if (list_ == nullptr || !list_->isOpen() || row < 0 || row >= list_->rowCount()) {
        return {};
    }
    const db::Field* key = list_->findField(keyField_);
    return key != nullptr ? list_->value(row, key->index()) : QVariant();
}

bool DbLookupCombo::choose(int listRow) {
    if (list_ == nullptr || !list_->isOpen() || listRow < 0 || listRow >= list_->rowCount()) {
        return false;
    }
    const db::Field* key = list_->findField(keyField_);
    if (key == nullptr) {
        return false;
    }
    QString error;
    // While choosing, showValue is suppressed so signals from the write do not move the combo
    // mid-write; it is redrawn once afterwards.
    choosing_ = true;
    const bool ok = link_.write(list_->value(listRow, key->index()), &error);
    choosing_ = false;
    if (!ok && !error.isEmpty()) {
        showError(window(), error);
    }
    showValue();
    return ok;
}

void DbLookupCombo::keyPressEvent(QKeyEvent* event) {
    // Delete or Backspace with no modifiers clears the field to null when it is writable;
    // otherwise the keys go to QComboBox.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier && link_.canWrite()) {
        QString error;
        if (!link_.write(QVariant(), &error) && !error.isEmpty()) {
            showError(window(), error);
        }
        showValue();
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void DbLookupCombo::showValue() {
    if (choosing_) {
        return;
    }
    if (link_.isMissing()) {
        setEnabled(false);
    }
    // WA_ForceDisabled is set when this widget itself was disabled with setEnabled(false), so the
    // hold re-enables only a combo it disabled.
    link_.holdWithoutRow(testAttribute(Qt::WA_ForceDisabled), link_.isMissing(),
                         [this](bool off) { setEnabled(!off); });
    const QVariant key = link_.value();
    int row = -1;
    if (list_ != nullptr && list_->isOpen() && !key.isNull() &&
        list_->findField(keyField_) != nullptr) {
        // A null key, a missing list field or no matching row leaves index -1, an empty combo.
        row = list_->findRow(keyField_, {key});
    }
    setCurrentIndex(row);
}

// ---------------------------------------------------------------------------------------------
// DbCheckBox

DbCheckBox::DbCheckBox(QWidget* parent) : DbCheckBox(QString(), parent) {}

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_(this, [this] { showValue(); }) {
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        QString error;
        // The new state is written as one of the two configured values. The box is then redrawn
        // from the field, which undoes the click if the write failed.
        if (!link_.write(checked ? checkedValue_ : uncheckedValue_, &error) && !error.isEmpty()) {
            showError(window(), error);
        }
        showValue();
    });
}

void DbCheckBox::setField(db::Query* query, const QString& field) {
    link_.bind(query, field);
}

void DbCheckBox::setValues(const QVariant& checked, const QVariant& unchecked) {
    checkedValue_ = checked;
    uncheckedValue_ = unchecked;
    showValue();
}

void DbCheckBox::showValue() {
    if (link_.isMissing()) {
        setEnabled(false);
    }
    link_.holdWithoutRow(testAttribute(Qt::WA_ForceDisabled), link_.isMissing(),
                         [this](bool off) { setEnabled(!off); });
    bool on = false;
    const db::Field* f = link_.field();
    const QVariant v = link_.value();
    if (f != nullptr && !v.isNull()) {
        // With the 1/0 pair, any positive integer counts as checked (2 shows checked). Other pairs
        // compare the field's text of the value with its text of the checked value.
        if (checkedValue_ == QVariant(1) && uncheckedValue_ == QVariant(0)) {
            try {
                on = f->asInteger() > 0;
            } catch (const std::exception&) {
                on = false;
            }
        } else {
            on = f->textOf(v) == f->textOf(checkedValue_);
        }
    }
    setChecked(on);
}

// ---------------------------------------------------------------------------------------------
// DbEllipsisEdit

DbEllipsisEdit::DbEllipsisEdit(QWidget* parent) : DbLineEdit(parent) {
    // The text is never typed into; values come from the button's command.
    setReadOnly(true);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("ellipsis"));
    button_->setText(QStringLiteral("..."));
    // NoFocus keeps the focus in the box when the button is clicked.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    connect(button_, &QToolButton::clicked, this, [this] {
        emit ellipsisClicked();
        if (command_) {
            command_();
        }
    });
}

void DbEllipsisEdit::setAction(QAction* action) {
    button_->setToolTip(action->toolTip());
    // The button follows the action's enabled state but stays off while the field is missing.
    button_->setEnabled(action->isEnabled() && !link_.isMissing());
    connect(action, &QAction::changed, button_,
            [this, action] { button_->setEnabled(action->isEnabled() && !link_.isMissing()); });
    // The QPointer turns the command into a no-op once the action has been deleted.
    setCommand([action = QPointer<QAction>(action)] {
        if (action) {
            action->trigger();
        }
    });
}

void DbEllipsisEdit::setCommand(std::function<void()> command) {
    command_ = std::move(command);
}

void DbEllipsisEdit::showValue() {
    DbLineEdit::showValue();
    // The picker would store a value the dataset has no field for.
    if (link_.isMissing() && button_ != nullptr) {
        button_->setEnabled(false);
    }
}

bool opensList(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        return key->key() == Qt::Key_F4;
    }
    // F4 alone, or Alt with Down or Up once the keypad flag is dropped; any other key does not
    // open the list.
    return mods == Qt::AltModifier && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up);
}

void DbEllipsisEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool opens = opensList(event) ||
                       (mods == Qt::NoModifier &&
                        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space));
    // These keys are consumed even with the button disabled, so Enter or Space never reaches the
    // read-only box or the dialog's default button.
    if (opens && button_ != nullptr) {
        event->accept();
        if (button_->isEnabled()) {
            button_->click();
        }
        return;
    }
    DbLineEdit::keyPressEvent(event);
}

void DbEllipsisEdit::resizeEvent(QResizeEvent* event) {
    DbLineEdit::resizeEvent(event);
    // The button is at least 20 pixels wide: with "..." 9 pixels wide, w = max(20, 19) = 20.
    const int w = std::max(20, fontMetrics().horizontalAdvance(QStringLiteral("...")) + 10);
    // Inset one pixel from the top, bottom and right edges; the right text margin keeps text from
    // running under the button.
    button_->setGeometry(width() - w - 1, 1, w, height() - 2);
    setTextMargins(0, 0, w, 0);
}

}  // namespace ui
