/*
 * Helpers shared by the row editors. They turn a row key from a variant into an integer and refuse
 * a key that several rows share. They decide whether a table's ID is handed out by the database or
 * must be found as one past the greatest numeric ID. The rest are small widget aids: the dialog
 * font, a handler runner that turns exceptions into an error box, scoped suspension of a dataset's
 * controls, label colour marks kept as a property, link labels greyed while disabled, signal
 * cutting and refocusing.
 */
#include "core/dialogs/dialog_util.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/edit_dialog.h"
#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/application.h"
#include "platform/ui/services.h"

// A null, invalid or blank-text key means no row and gives 0: "  " gives 0, "12" gives 12, "abc"
// throws base::Error quoting the text.
qint64 EditDialogRowId(const QVariant& p_id) {
    if (p_id.isNull() || !p_id.isValid()) {
        return 0;
    }
    if (p_id.typeId() == QMetaType::QString && p_id.toString().trimmed().isEmpty()) {
        return 0;
    }
    bool ok = false;
    const qint64 id = p_id.toLongLong(&ok);
    if (!ok) {
        throw base::Error(
            QStringLiteral("'%1' не является допустимым целым числом").arg(p_id.toString()));
    }
    return id;
}

void RequireRowAlone(const db::Query& row, const QString& table, qint64 id) {
    // Zero or one record passes; two or more throw before anything is changed.
    if (row.recordCount() <= 1) {
        return;
    }
    throw base::Error(QStringLiteral("В таблице %1 файла \"%2\" несколько строк с ключом %3: "
                                     "изменить только выбранную нельзя, ничего не изменено.")
                          .arg(table, row.connection()->fileName())
                          .arg(id));
}

// True only when exactly one column is in the primary key, that column is ID in any case, it is
// declared exactly INTEGER and the table has rowids. "ID INT PRIMARY KEY" gives false, and a key
// over (ID, Code) counts 2 keys and gives false.
bool TableGivesId(db::Connection& con, const QString& table) {
    const QString quoted = db::quoteIdentifier(table);
    int keys = 0;
    bool idIsKey = false;
    db::Statement info(con.handle(), QStringLiteral("PRAGMA table_info(%1)").arg(quoted));
    while (info.step()) {
        // In table_info, column 1 is the name, 2 the declared type and 5 the position in the
        // primary key (0 when not in it).
        const bool key = info.int64(5) > 0;
        keys += key ? 1 : 0;
        if (key && info.text(1).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            idIsKey = info.text(2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
    }
    if (!idIsKey || keys != 1) {
        return false;
    }
    // A table without rowids keeps an INTEGER key of its own that nothing hands out.
    try {
        // The statement is only built, never stepped: a base::Error while building it is the sign.
        db::Statement(con.handle(), QStringLiteral("Select rowid From %1 Limit 0").arg(quoted));
    } catch (const base::Error&) {
        return false;
    }
    return true;
}

qint64 NextFreeId(db::Connection& con, const QString& table) {
    // Only integer and real IDs count, so text IDs never raise the maximum: an empty table gives
    // 1, a greatest ID of 41 gives 42.
    db::Statement max(con.handle(), QStringLiteral("Select Max(ID) From %1 Where typeof(ID) In "
                                                   "('integer', 'real')")
                                        .arg(db::quoteIdentifier(table)));
    max.step();
    return (max.isNull(0) ? 0 : max.int64(0)) + 1;
}

namespace dialogs {

namespace {
const char* const kMarkProperty = "forestryLabelMark";
}

void applyDialogFont(QWidget* form) {
    form->setFont(ui::dialogFont());
}

// db::Abort ends the handler with false and no message; an exception not derived from
// std::exception is not caught here.
bool guarded(QWidget* owner, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        ui::showError(owner, base::messageOf(e));
        return false;
    }
}

// A null query suspends nothing. The destructor enables the controls again, also when the scope is
// left by an exception.
ControlsSuspended::ControlsSuspended(db::Query* q) : q_(q) {
    if (q_ != nullptr) {
        q_->disableControls();
    }
}

ControlsSuspended::~ControlsSuspended() {
    if (q_ != nullptr) {
        q_->enableControls();
    }
}

void setLabelMark(QLabel* label, LabelMark mark) {
    // The mark is kept as an int property so that labelMark can read it back.
    label->setProperty(kMarkProperty, static_cast<int>(mark));
    // The palette starts from the parent's, so Normal brings back the parent's text colour; a
    // label without a parent starts from a default QPalette.
    QPalette p = label->parentWidget() != nullptr ? label->parentWidget()->palette() : QPalette();
    switch (mark) {
        case LabelMark::Missing:
            p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));  // maroon
            break;
        case LabelMark::Given:
            p.setColor(QPalette::WindowText, QColor(0x00, 0x80, 0x00));  // green
            break;
        case LabelMark::Normal:
            break;
    }
    label->setPalette(p);
}

LabelMark labelMark(const QLabel* label) {
    const QVariant v = label->property(kMarkProperty);
    // A label that was never marked reads as Normal.
    return v.isValid() ? static_cast<LabelMark>(v.toInt()) : LabelMark::Normal;
}

namespace {

// A link drawn as plain grey text while disabled, so that it does not look clickable.
class LinkLabel : public QLabel {
  public:
    LinkLabel(const QString& text, QWidget* parent) : QLabel(parent), caption_(text) {
        setTextFormat(Qt::RichText);
        setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        showCaption();
    }

  protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        // The caption is rebuilt on each enabled change, because the disabled colour is written
        // into the markup itself.
        if (event->type() == QEvent::EnabledChange) {
            showCaption();
        }
    }

  private:
    void showCaption() {
        // Escaped so that & or < in the caption shows as typed. The "#" anchor exists only so that
        // linkActivated fires.
        const QString escaped = caption_.toHtmlEscaped();
        if (isEnabled()) {
            setText(QStringLiteral("<a href=\"#\">%1</a>").arg(escaped));
            setCursor(Qt::PointingHandCursor);
        } else {
            setText(QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(palette().color(QPalette::Disabled, QPalette::WindowText).name(),
                             escaped));
            unsetCursor();
        }
    }
    QString caption_;
};

}  // namespace

QLabel* makeLinkLabel(const QString& text, const QString& name, QWidget* parent,
                      std::function<void()> onClick) {
    auto* label = new LinkLabel(text, parent);
    label->setObjectName(name);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [onClick = std::move(onClick)](const QString&) { onClick(); });
    return label;
}

void detachChildren(QObject* form) {
    // findChildren searches recursively, so grandchildren are cut too; only connections to the
    // form are dropped.
    for (QObject* child : form->findChildren<QObject*>()) {
        child->disconnect(form);
    }
}

void refocus(QWidget* owner) {
    // A null owner does nothing.
    if (owner != nullptr) {
        owner->activateWindow();
        owner->setFocus();
    }
}

}  // namespace dialogs
