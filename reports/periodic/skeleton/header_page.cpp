/*
 * Lays out a header page as a grid with the label in column 0, right-aligned, and the control in
 * column 1, left-aligned. row_ advances by one for each line added. Each builder creates a control
 * bound to the header query, names it, fixes its width and places it through add(). The composite
 * lines (number and date, period, and a combo with its button) first pack their parts into a
 * margin-free horizontal box, which then becomes the line's control. finish() belongs after the
 * last line, because it stretches the row following it.
 */
#include "reports/periodic/skeleton/header_page.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"

namespace periodic {

namespace {

// One width for every date box, whether it stands alone, in a period or beside a number.
constexpr int kDateWidth = 100;

// A "..." button named after the action plus "Button" and carrying the action's tooltip. The
// action is given as the connection's context, so the connection ends if the action is destroyed.
QToolButton* actionButton(QWidget* parent, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setObjectName(action->objectName() + QStringLiteral("Button"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(action->toolTip());
    ui::setTabButton(b);
    QObject::connect(b, &QToolButton::clicked, action, [action] { action->trigger(); });
    return b;
}

}  // namespace

HeaderPage::HeaderPage(QWidget* content, db::Query* header) : content_(content), header_(header) {
    grid_ = new QGridLayout(content_);
    grid_->setContentsMargins(12, 12, 12, 12);
    grid_->setHorizontalSpacing(10);
    grid_->setVerticalSpacing(8);
    // Only the empty column 2 takes extra width, so labels and fixed-width controls keep their
    // sizes when the window widens.
    grid_->setColumnStretch(2, 1);
}

void HeaderPage::numberAndDate(const QString& labelName, const QString& label,
                               const QString& numberName, const QString& numberField,
                               int numberWidth, const QString& fromName, const QString& dateName,
                               const QString& dateField) {
    auto* box = new QWidget(content_);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    auto* number = new ui::DbLineEdit(box);
    number->setObjectName(numberName);
    number->setField(header_, numberField);
    number->setFixedWidth(numberWidth);
    auto* date = new ui::DbDateEdit(box);
    date->setObjectName(dateName);
    date->setField(header_, dateField);
    date->setFixedWidth(kDateWidth);
    auto* from = new QLabel(QStringLiteral("от"), box);
    from->setObjectName(fromName);
    // The "от" label leads to the date box, while the line's own label, set in add(), leads to the
    // whole box.
    from->setBuddy(date);
    line->addWidget(number);
    line->addWidget(from);
    line->addWidget(date);
    line->addStretch();
    add(this->label(labelName, label), box);
}

QLabel* HeaderPage::label(const QString& name, const QString& text) {
    auto* l = new QLabel(text, content_);
    l->setObjectName(name);
    return l;
}

void HeaderPage::add(QLabel* label, QWidget* control) {
    // With no label, the control still takes a row of its own and column 0 of that row stays
    // empty.
    if (label != nullptr) {
        label->setBuddy(control);
        grid_->addWidget(label, row_, 0, Qt::AlignRight | Qt::AlignVCenter);
    }
    grid_->addWidget(control, row_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // Incremented after placing, so each call fills exactly one grid row.
    ++row_;
}

ui::DbLineEdit* HeaderPage::text(const QString& name, const QString& label, const QString& field,
                                 int width) {
    auto* e = new ui::DbLineEdit(content_);
    e->setObjectName(name);
    e->setField(header_, field);
    e->setFixedWidth(width);
    // The label's name comes from the field, not the control's name: field "Subject" gives
    // "llSubject".
    add(this->label(QStringLiteral("ll") + field, label), e);
    return e;
}

ui::DbDateEdit* HeaderPage::date(const QString& name, const QString& label, const QString& field) {
    auto* e = new ui::DbDateEdit(content_);
    e->setObjectName(name);
    e->setField(header_, field);
    e->setFixedWidth(kDateWidth);
    add(this->label(QStringLiteral("ll") + field, label), e);
    return e;
}

void HeaderPage::period(const QString& label, const QString& beginName, const QString& beginField,
                        const QString& endName, const QString& endField) {
    auto* box = new QWidget(content_);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* begin = new ui::DbDateEdit(box);
    begin->setObjectName(beginName);
    begin->setField(header_, beginField);
    begin->setFixedWidth(kDateWidth);
    auto* dash = new QLabel(QStringLiteral("-"), box);
    auto* end = new ui::DbDateEdit(box);
    end->setObjectName(endName);
    end->setField(header_, endField);
    end->setFixedWidth(kDateWidth);
    h->addWidget(begin);
    h->addWidget(dash);
    h->addWidget(end);
    h->addStretch();
    // This line's label is always named llPeriod, whatever fields it shows.
    add(this->label(QStringLiteral("llPeriod"), label), box);
}

ui::DbEllipsisEdit* HeaderPage::picker(const QString& name, const QString& labelName,
                                       const QString& label, const QString& textField,
                                       QAction* action, int width) {
    auto* e = new ui::DbEllipsisEdit(content_);
    e->setObjectName(name);
    // The box shows textField; the label name is passed explicitly, unlike text() and date().
    e->setField(header_, textField);
    e->setAction(action);
    e->setFixedWidth(width);
    add(this->label(labelName, label), e);
    return e;
}

ui::DbLookupCombo* HeaderPage::combo(const QString& name, const QString& label,
                                     const QString& field, db::Query* list, const QString& keyField,
                                     const QString& textField, QAction* action, int width) {
    auto* box = new QWidget(content_);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    auto* c = new ui::DbLookupCombo(box);
    c->setObjectName(name);
    c->setField(header_, field);
    c->setList(list, keyField, textField);
    c->setFixedWidth(width);
    h->addWidget(c);
    // Without an action, the combo stands alone and no button is built.
    if (action != nullptr) {
        h->addWidget(actionButton(box, action));
    }
    h->addStretch();
    add(this->label(QStringLiteral("ll") + field, label), box);
    return c;
}

void HeaderPage::finish() {
    // Row row_ is the first one past the last line; stretching it keeps the lines packed at the
    // top.
    grid_->setRowStretch(row_, 1);
}

}  // namespace periodic
