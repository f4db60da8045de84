/*
 * Implements the lookup picker. SprSelect packs its arguments into a ui::LookupRequest and hands
 * it to the window layer's picker, which this unit installs as RunSprSelect. RunSprSelect runs a
 * TfmSprSelect dialog over the request, and the chosen key, column names and cells go back through
 * the request. Prepare copies the request into the dialog's fields, then OpenSpr rebuilds and
 * reopens the query q from the list SQL, the base filter, the search text and the sort field; it
 * does this again whenever the search text or the list's rows change. The add, change and delete
 * buttons show only when an editor is given. Deleting first checks, through SprRowStillShown, that
 * the row is still what the list shows. eventFilter routes navigation keys from the search box to
 * the grid, and typed letters from the grid to the search box.
 */
#include "core/dialogs/spr_select.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/glyphs.h"
#include "core/record_copy/record_copy.h"
#include "platform/base/error.h"
#include "platform/base/search_text.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"

namespace {

// The dialog is the lookup picker of the window layer from the moment this unit is linked.
const bool kPickerInstalled = [] {
    // This runs during static initialization of the unit, so any lookup the window layer asks for
    // after start-up opens this dialog.
    ui::setLookupPicker(&RunSprSelect);
    return true;
}();

// This names the parameter of the search condition that OpenSpr appends. It is bound to the folded
// search text wrapped in %, so Like matches the text anywhere in the field.
const QString kSearchParam = QStringLiteral("SprSelectSearch");

// Shown when the check before a deletion finds the row no longer listed as shown. The list is then
// reopened and nothing is deleted.
const QString kSprRowChanged = QStringLiteral(
    "Выбранная строка больше не существует в том виде, в каком она показана в списке: другая "
    "программа удалила или изменила ее. Ничего не удалено, список прочитан заново.");

// The table a deletion goes to: a list whose rows stand on no table cannot delete.
QString quotedTable(const QString& name) {
    // An empty name comes when the ID column has no origin table and no EditTable is given. The
    // error is raised before any Delete statement is built.
    if (name.isEmpty()) {
        throw base::Error(QStringLiteral("Недопустимое имя таблицы '%1'").arg(name));
    }
    return db::quoteIdentifier(name);
}

// The tag picks the action in sbEditClick (0 adds, 1 changes, 2 deletes). The shared click handler
// reads it back from the button's property.
QToolButton* makeEditButton(QWidget* parent, const char* name, const QString& hint,
                            dialogs::Glyph g, int tag) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(dialogs::glyph(g));
    b->setIconSize(QSize(16, 16));
    b->setAutoRaise(true);
    b->setFixedSize(26, 24);
    b->setProperty("tag", tag);
    return b;
}

}  // namespace

// Code is written back only when a row is chosen; false means the user cancelled, and Code and
// Shown are left as they were. Shown, when given, receives the chosen row's column names and
// stored cells, ready for a later SprRowStillShown check.
bool SprSelect(QWidget* AOwner, const QString& caption, TdmFDac& dm, const QString& SprSQL,
               const QString& KeyField, QVariant& Code, const QString& BasicFilter,
               const QString& FilterField, const QString& SortField, const QList<int>& ColWidths,
               int RowLines, bool ShowRecNo, const TEditDialog& EditDialog,
               const QVariantList& BasicFilterValues, const QString& EditTable,
               TSprShownRow* Shown) {
    (void)kPickerInstalled;
    ui::LookupRequest request;
    request.owner = AOwner;
    request.caption = caption;
    request.connection = &dm;
    request.sql = SprSQL;
    request.keyField = KeyField;
    request.code = Code;
    request.baseFilter = BasicFilter;
    request.baseFilterValues = BasicFilterValues;
    request.filterField = FilterField;
    request.sortField = SortField;
    request.columnWidths = ColWidths;
    request.rowLines = RowLines;
    request.showRecordNumbers = ShowRecNo;
    // The TEditDialog gets the same connection module that the list reads, captured by pointer.
    // Without an editor, Prepare hides the edit buttons.
    if (EditDialog) {
        TdmFDac* module = &dm;
        request.editor = [EditDialog, module](QWidget* owner, QVariant& id) {
            return EditDialog(owner, *module, id);
        };
    }
    request.editTable = EditTable;
    if (!ui::services().pickLookup(request)) {
        return false;
    }
    Code = request.code;
    if (Shown != nullptr) {
        Shown->fields = request.chosenFields;
        Shown->cells = request.chosenCells;
    }
    return true;
}

// Reruns the list's SQL as a subquery filtered on the value of each shown column, so the result is
// true only if some listed row still matches all the cells. Is compares two nulls as equal, which
// = would not. Example: fields {ID, Name} with cells {5, "Дуб"} give Select 1 From (sql) Where
// "ID" Is ?1 And "Name" Is ?2 Limit 1.
bool SprRowStillShown(db::Connection& connection, const QString& sql, const TSprShownRow& row) {
    QStringList conditions;
    QVariantList values;
    // Only positions present in both lists are compared. Extra names or extra cells are ignored.
    for (int i = 0; i < row.fields.size() && i < row.cells.size(); ++i) {
        // A name the list gives twice stands for no one column of it.
        if (row.fields.count(row.fields[i]) != 1) {
            continue;
        }
        conditions.append(QStringLiteral("%1 Is ?%2")
                              .arg(db::quoteIdentifier(row.fields[i]))
                              .arg(values.size() + 1));
        values.append(row.cells[i]);
    }
    // With no usable column (none shown, or every name repeated) nothing can be checked, so the
    // row counts as still shown.
    if (conditions.isEmpty()) {
        return true;
    }
    db::Statement still(connection.handle(),
                        QStringLiteral("Select 1 From (%1) Where %2 Limit 1")
                            .arg(sql, conditions.join(QStringLiteral(" And "))));
    // Parameters are numbered by their place in values, not by i, because skipped duplicate
    // columns leave gaps in i.
    for (int i = 0; i < values.size(); ++i) {
        still.bind(i + 1, values[i]);
    }
    return still.step();
}

// Runs the dialog modally. On a choice, it reads the key by keyField, plus every column name and
// stored cell of the current row. q is closed whether or not a row was chosen.
bool RunSprSelect(ui::LookupRequest& request) {
    const dialogs::RefocusOnExit refocusOwner(request.owner);
    TfmSprSelect form(request.owner);
    form.Prepare(request);
    const bool chosen = form.exec() == QDialog::Accepted;
    if (chosen) {
        request.code = form.q->fieldByName(request.keyField).value();
        request.chosenFields.clear();
        for (int i = 0; i < form.q->fieldCount(); ++i) {
            request.chosenFields.append(form.q->field(i).name());
        }
        const std::vector<QVariant> cells = form.q->storedCells(form.q->currentRow());
        request.chosenCells = QVariantList(cells.begin(), cells.end());
    }
    form.q->close();
    return chosen;
}

TfmSprSelect::TfmSprSelect(QWidget* AOwner)
    : QDialog(AOwner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfmSprSelect"));
    dialogs::applyDialogFont(this);
    setSizeGripEnabled(true);

    // Only widgets are built here; nothing is opened until Prepare. The key field ID and the
    // update object qUSQL let sbEditClick delete through q->remove, after it has set deleteSql.
    q = new db::Query(this);
    q->setObjectName(QStringLiteral("q"));
    q->setKeyFields(QStringLiteral("ID"));
    qUSQL = new db::UpdateSql(this);
    qUSQL->setObjectName(QStringLiteral("qUSQL"));
    q->setUpdateSql(qUSQL);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnEdit = new QFrame(this);
    pnEdit->setObjectName(QStringLiteral("pnEdit"));
    auto* top = new QHBoxLayout(pnEdit);
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(2);
    top->addStretch();
    bbAdd = makeEditButton(pnEdit, "bbAdd", QStringLiteral("Добавить"), dialogs::Glyph::Add, 0);
    bbEdit = makeEditButton(pnEdit, "bbEdit", QStringLiteral("Изменить"), dialogs::Glyph::Edit, 1);
    bbDel = makeEditButton(pnEdit, "bbDel", QStringLiteral("Удалить"), dialogs::Glyph::Delete, 2);
    for (QToolButton* b : {bbAdd, bbEdit, bbDel}) {
        top->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] {
            dialogs::guarded(this, [&] { sbEditClick(b->property("tag").toInt()); });
        });
    }
    layout->addWidget(pnEdit);

    gr = new ui::DataGrid(this);
    gr->setObjectName(QStringLiteral("gr"));
    gr->setRowSelect(true);
    gr->setReadOnly(true);
    gr->setMinimumSize(60, 40);
    gr->horizontalHeader()->setSectionsMovable(true);
    gr->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    gr->setDataset(q);
    // A double click chooses the row, with the same check for an empty list as the button has.
    connect(gr, &QAbstractItemView::doubleClicked, this, [this] { bbOkClick(); });
    layout->addWidget(gr, 1);

    auto* pnBottom = new QFrame(this);
    pnBottom->setObjectName(QStringLiteral("pnBottom"));
    auto* bottom = new QHBoxLayout(pnBottom);
    bottom->setContentsMargins(6, 5, 6, 5);
    bottom->setSpacing(4);
    auto* llFilter = new QLabel(QStringLiteral("Поиск"), pnBottom);
    llFilter->setObjectName(QStringLiteral("llFilter"));
    edFilter = new QLineEdit(pnBottom);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    edFilter->setMinimumWidth(40);
    llFilter->setBuddy(edFilter);
    bbClear = new QToolButton(pnBottom);
    bbClear->setObjectName(QStringLiteral("bbClear"));
    bbClear->setText(QStringLiteral("X"));
    bbClear->setToolTip(QStringLiteral("Очистить"));
    bbClear->setFixedSize(22, 22);
    bbOk = new QPushButton(QStringLiteral("&Выбрать"), pnBottom);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Отмена"), pnBottom);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    bottom->addWidget(llFilter);
    bottom->addWidget(edFilter, 1);
    bottom->addWidget(bbClear);
    bottom->addSpacing(8);
    bottom->addWidget(bbOk);
    bottom->addWidget(bbCancel);
    layout->addWidget(pnBottom);

    // Both filters feed eventFilter. The search box passes navigation keys to the grid, and the
    // grid passes printable keys back.
    edFilter->installEventFilter(this);
    gr->installEventFilter(this);
    // Each change of the search text reopens the list, so the list narrows as the user types.
    connect(edFilter, &QLineEdit::textChanged, this,
            [this] { dialogs::guarded(this, [this] { OpenSpr(); }); });
    connect(bbClear, &QToolButton::clicked, this, [this] { bbClearClick(); });
    connect(bbOk, &QPushButton::clicked, this, [this] { bbOkClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmSprSelect::~TfmSprSelect() {
    dialogs::detachChildren(this);
    // The grid is taken off q before the dialog's children, q among them, are destroyed.
    gr->setDataset(nullptr);
}

double TfmSprSelect::scale() const {
    // Before Prepare there is no connection, so the scale is 1.
    return connection != nullptr ? connection->lookupGridScale() : 1.0;
}

// The width is the column widths plus 2 each, plus 45, at least 250, then scaled. Example: widths
// {100, 200} give 45 + 102 + 202 = 349 pixels before scaling.
int TfmSprSelect::FormWidthFor(const QList<int>& colWidths, double scale) {
    int width = 45;
    for (int w : colWidths) {
        width += w + 2;
    }
    return ui::scaledPixels(std::max(width, 250), scale);
}

// Example: 10 records of one line give (10 + 1) * 16 + 125 = 301. Thirty records would give 621,
// which is held at 450, before scaling.
int TfmSprSelect::FormHeightFor(int records, int rowLines, double scale) {
    const int height = (records + 1) * 16 * rowLines + 125;
    return ui::scaledPixels(std::clamp(height, 60, 450), scale);
}

// Must run before exec, because it sets the connection that every other method uses. The list
// opens before the columns are set, since the column names come from the opened query.
void TfmSprSelect::Prepare(const ui::LookupRequest& request) {
    if (request.connection == nullptr) {
        throw base::Error(QStringLiteral("SprSelect: не задан модуль соединения"));
    }
    connection = request.connection;
    setWindowTitle(request.caption);
    ui::scaleForm(this, connection->lookupFormScale());

    SprSQL = request.sql;
    // A blank base filter adds nothing. Otherwise it is wrapped in parentheses, so an Or inside it
    // cannot swallow the search condition that OpenSpr joins with "and".
    BasicFilter = request.baseFilter.trimmed().isEmpty()
                      ? QString()
                      : QStringLiteral(" Where (") + request.baseFilter + u')';
    BasicFilterValues = request.baseFilterValues;
    FilterField = request.filterField;
    SortField = request.sortField;
    Code = request.code;
    EditDialog = request.editor;
    EditTable = request.editTable;
    // The height starts small, and OpenSpr then sets it from the row count.
    resize(width(), 60);

    gr->setRowLines(std::max(1, request.rowLines));
    gr->verticalHeader()->setVisible(request.showRecordNumbers);
    gr->setColumns({});

    OpenSpr();

    QList<ui::ColumnSpec> columns;
    // Width i belongs to field i + 1, because field 0, on which Code is located, gets no column.
    // Widths beyond the query's fields make columns with empty names.
    for (int i = 0; i < request.columnWidths.size(); ++i) {
        const int field = i + 1;
        const QString name = field < q->fieldCount() ? q->field(field).name() : QString();
        columns.append(ui::ColumnSpec(name, name, request.columnWidths[i]));
    }
    gr->setColumns(columns);

    // The edit buttons show only when an editor is given.
    pnEdit->setVisible(static_cast<bool>(EditDialog));
    resize(FormWidthFor(request.columnWidths, scale()), height());
    ui::limitToScreen(this);
}

void TfmSprSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Grid scaling and focus are done on the first show only, so later shows leave the sizes and
    // focus as the user left them.
    if (!shown_) {
        shown_ = true;
        ui::scaleGrids(this, scale());
        edFilter->setFocus();
    }
}

bool TfmSprSelect::eventFilter(QObject* watched, QEvent* event) {
    // Up, Down, PageUp and PageDown typed in the search box move the list's current row while the
    // focus stays in the box.
    if (watched == edFilter && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                QCoreApplication::sendEvent(gr, event);
                return true;
            default:
                break;
        }
    }
    // The list searches through the search box only: letters typed while the list has the focus
    // go on into the box, as if the user had typed them there.
    if (watched == gr && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys with Ctrl, Alt or Meta keep going to the grid.
        if (!text.isEmpty() && text.at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            edFilter->setFocus();
            QCoreApplication::sendEvent(edFilter, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The statement is rebuilt from scratch each time. Afterwards the current row is the row of Code
// when it is listed, otherwise the first row. Choosing is enabled only when there are rows.
void TfmSprSelect::OpenSpr() {
    dialogs::ControlsSuspended suspended(q);
    q->close();
    connection->attachLookupList(*q, static_cast<bool>(EditDialog));

    QString sql = SprSQL + BasicFilter;
    // Ё and Е count as one letter on both sides, as letter case does: the dictionaries spell
    // "Берёзовское", most people type "березовское".
    const QString search = base::searchUpper(edFilter->text());
    // A search without a FilterField is ignored: the list stays unfiltered, but the text stays in
    // the box.
    const bool searching = !search.isEmpty() && !FilterField.isEmpty();
    if (searching) {
        // BasicFilter already begins with Where when it is present.
        sql += BasicFilter.isEmpty() ? QStringLiteral(" Where ") : QStringLiteral(" and ");
        sql += QStringLiteral("Replace(UCase(") + FilterField +
               QStringLiteral("), 'Ё', 'Е') Like :") + kSearchParam;
    }
    if (!SortField.isEmpty()) {
        sql += QStringLiteral(" Order By ") + SortField;
    }
    q->setSql(sql);
    // The previous statement's parameters are cleared first, so a parameter that BasicFilterValues
    // does not reach keeps no stale value.
    for (int i = 0; i < q->params().size(); ++i) {
        q->params().at(i).clear();
    }
    q->params().assign(BasicFilterValues);
    if (searching) {
        // Example: typing "дуб" binds "%ДУБ%", which matches the text anywhere in the field.
        q->paramByName(kSearchParam).setValue(u'%' + search + u'%');
    }
    q->open();

    bool found = false;
    // The selection follows Code, so after adding, editing or searching, the same row stays
    // current while it is still listed.
    if (!Code.isNull() && q->fieldCount() > 0) {
        try {
            found = q->locate(q->field(0).name(), Code);
        } catch (const std::exception&) {
            found = false;  // a code of another kind than the key matches no row
        }
    }
    if (!found && !q->isEmpty()) {
        q->first();
    }
    bbOk->setEnabled(q->recordCount() > 0);
    // The height follows the row count on each reopen, so the dialog shrinks and grows as the
    // search narrows the list.
    resize(width(), FormHeightFor(q->recordCount(), gr->rowLines(), scale()));
    // A large scale would put the buttons below a small screen: the list then scrolls.
    ui::limitToScreen(this);
}

// When something changed, each action ends by reopening the list. The list then selects Code: the
// new or edited row, or none after a deletion.
void TfmSprSelect::sbEditClick(int tag) {
    if (!EditDialog) {
        return;
    }
    dialogs::ControlsSuspended suspended(q);
    bool changed = false;
    switch (tag) {
        case 0: {
            // An ID of 0 asks the editor for a new row; on success, id holds the new row's ID.
            QVariant id = 0;
            if (EditDialog(this, id)) {
                Code = id;
                changed = true;
            }
            break;
        }
        case 1: {
            if (q->recordCount() == 0) {
                break;
            }
            // The editor gets the current row's ID and may give back another one in id.
            QVariant id = q->fieldByName(QStringLiteral("ID")).value();
            if (EditDialog(this, id)) {
                Code = id;
                changed = true;
            }
            break;
        }
        case 2: {
            if (q->recordCount() == 0 ||
                ui::services().message(this, ui::kCaptionWarning,
                                       QStringLiteral("Вы действительно хотите удалить выбранную "
                                                      "строку?"),
                                       ui::Buttons::YesNo) != ui::Answer::Yes) {
                break;
            }
            // Without an EditTable, the table is the one the ID column was read from.
            const QString table = EditTable.isEmpty()
                                      ? q->fieldByName(QStringLiteral("ID")).originTable()
                                      : EditTable;
            // The row goes only while the list still gives it as shown, checked in the
            // transaction of the delete: another program may have deleted it, changed it or
            // (compacting a table without a key of its own) given its rowid to another row.
            TSprShownRow shown;
            for (int i = 0; i < q->fieldCount(); ++i) {
                shown.fields.append(q->field(i).name());
            }
            const std::vector<QVariant> cells = q->storedCells(q->currentRow());
            shown.cells = QVariantList(cells.begin(), cells.end());
            db::Transaction deleting(q->connection());
            try {
                deleting.start();
                if (!SprRowStillShown(*q->connection(), SprSQL, shown)) {
                    // The rollback ends the transaction before the message is shown. The break
                    // skips the delete, and the reopen then shows the list as it now is.
                    deleting.rollback();
                    ui::services().message(this, ui::kCaptionWarning, kSprRowChanged,
                                           ui::Buttons::Ok);
                    Code = QVariant();
                    changed = true;
                    break;
                }
            } catch (const base::Error& e) {
                // Errors of the check are put into the user's words together with the list's
                // database file.
                throw record_copy::fileFailureInUserWords(e, q->connection()->fileName());
            }
            // A list that carries the rowid column deletes by rowid, which picks exactly the shown
            // row even when ID repeats.
            if (q->findField(QLatin1String(kSprRowIdField)) != nullptr) {
                qUSQL->deleteSql = QStringLiteral("Delete From ") + quotedTable(table) +
                                   QStringLiteral(" Where rowid = :OLD_") +
                                   QLatin1String(kSprRowIdField);
            } else {
                // Otherwise the delete goes by ID, and only when one row holds that ID. Counting
                // first keeps the delete from removing every row that shares the key.
                const QVariant id = q->fieldByName(QStringLiteral("ID")).value();
                db::Params key;
                key.set(QStringLiteral("ID"), id);
                const QVariant rows = q->connection()->scalar(
                    QStringLiteral("Select Count(*) From ") + quotedTable(table) +
                        QStringLiteral(" Where ID = :ID"),
                    key);
                if (rows.toLongLong() > 1) {
                    throw base::Error(QStringLiteral("В таблице %1 несколько строк с ключом %2: "
                                                     "удалить только выбранную нельзя, ничего не "
                                                     "удалено.")
                                          .arg(table, id.toString()));
                }
                qUSQL->deleteSql = QStringLiteral("Delete From ") + quotedTable(table) +
                                   QStringLiteral(" Where ID = :OLD_ID");
            }
            try {
                // q->remove uses the deleteSql just set, and the commit follows only if it
                // succeeds.
                q->remove();
                deleting.commit();
            } catch (const base::Error& e) {
                // The list may be another database than the project (the dictionary).
                throw record_copy::fileFailureInUserWords(e, q->connection()->fileName());
            }
            // The deleted row cannot be selected again, so the reopened list starts at its first
            // row.
            Code = QVariant();
            changed = true;
            break;
        }
        default:
            break;
    }
    if (changed) {
        OpenSpr();
    }
}

void TfmSprSelect::bbOkClick() {
    // Choosing with a closed or empty list does nothing, and the dialog stays open.
    if (q->isOpen() && q->recordCount() > 0) {
        accept();
    }
}

void TfmSprSelect::bbClearClick() {
    // Clearing the box fires textChanged, which reopens the list unfiltered.
    edFilter->clear();
}
