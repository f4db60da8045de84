/*
 * Edits one Partners row through TfmPartner, reached by EditPartner via RunRowEditor. The
 * constructor binds every box to the single editable query qPartner, and the panels of the three
 * partner kinds share one grid cell. FormShow opens the read-only lists on the read transaction,
 * then the partner row on the write transaction, and either appends or edits. Confirming clears
 * the other kinds' fields, mirrors the current columns into the older layout's columns, and posts,
 * taking its own ID when the table hands out none. done closes every query, so a row not posted is
 * discarded on both accept and reject.
 */
#include "core/dialogs/partner_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/date_boxes.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/edit_dialog.h"
#include "core/dialogs/partner_columns.h"
#include "core/dialogs/spr_select.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/focus_view.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"

namespace {

// A document's one-line description, as every list of documents shows it.
QString describe(const QString& alias) {
    // The alias prefixes each column: "d." gives d.Doc_Name, and an empty alias leaves the names
    // bare. Each part goes through ifnull because || with a null makes the whole text null. For
    // example, name Паспорт, null series, number 12 and null date give "Паспорт  №12 от", with
    // only the outer space trimmed.
    return QStringLiteral(
               "Trim(ifnull(%1Doc_Name, '') || ' ' || ifnull(%1Doc_Series, '') || ' №' || "
               "ifnull(%1Doc_Number, '') || ' от ' || ifnull(%1Doc_Date, ''))")
        .arg(alias);
}

// The two subqueries add read-only descriptions of the partner's document and the representative's
// document beside the row's own columns. FormShow binds :ID.
QString partnerSql() {
    return QStringLiteral(
               "Select p.*, (Select %1 From Documents d Where d.ID = p.Document_ID) as Document, "
               "(Select %1 From Documents d Where d.ID = p.Emp_Document_ID) as Emp_Document "
               "From Partners p Where p.ID = :ID")
        .arg(describe(QStringLiteral("d.")));
}

// The where text is appended directly after "Documents", so it must start with a space, as " Where
// Doc_Type = 2" does. An empty where lists every document.
QString documentsSql(const QString& where) {
    return QStringLiteral("Select ID, %1 as Content From Documents%2 Order By ID")
        .arg(describe(QString()), where);
}

const QStringList kPosts = {
    QStringLiteral("Директор "),
    QStringLiteral("Генеральный директор"),
    QStringLiteral("Исполняющий обязанности"),
    QStringLiteral("Представитель"),
    QStringLiteral("Заместитель"),
    QStringLiteral("Руководитель"),
    QStringLiteral("Управляющий"),
};

db::Query* makeQuery(QObject* owner, const char* name) {
    auto* q = new db::Query(owner);
    q->setObjectName(QString::fromLatin1(name));
    return q;
}

// Builds the rows of a panel: a label at the left, the controls at the right.
class PanelBuilder {
  public:
    // Labels go in column 0. Column 1 takes all spare width, so the controls widen with the
    // dialog.
    PanelBuilder(QWidget* panel, db::Query* q) : panel_(panel), q_(q) {
        grid_ = new QGridLayout(panel);
        grid_->setContentsMargins(0, 0, 0, 0);
        grid_->setHorizontalSpacing(8);
        grid_->setVerticalSpacing(6);
        grid_->setColumnStretch(1, 1);
    }

    ui::DbLineEdit* edit(const QString& name, const QString& field) {
        auto* e = new ui::DbLineEdit(panel_);
        e->setObjectName(name);
        e->setField(q_, field);
        return e;
    }
    ui::DbDateEdit* date(const QString& name, const QString& field) {
        auto* e = new ui::DbDateEdit(panel_);
        e->setObjectName(name);
        e->setField(q_, field);
        e->setMaximumWidth(110);
        return e;
    }

    // Each call fills the next grid row. Tool buttons keep their own width, and other controls
    // share the space. With stretchLast false, a stretch of 2 follows the last control, so a lone
    // field such as an INN box gets roughly a third of the spare width.
    void row(const QString& label, std::initializer_list<QWidget*> controls,
             bool stretchLast = true) {
        auto* l = new QLabel(label, panel_);
        grid_->addWidget(l, row_, 0);
        auto* line = new QHBoxLayout();
        line->setSpacing(4);
        int i = 0;
        const int n = static_cast<int>(controls.size());
        for (QWidget* c : controls) {
            ++i;
            const bool isButton = qobject_cast<QToolButton*>(c) != nullptr;
            line->addWidget(c, isButton ? 0 : 1);
            if (i == n && !stretchLast) {
                line->addStretch(2);
            }
        }
        grid_->addLayout(line, row_, 1);
        ++row_;
    }
    // The empty row after the last one takes the extra height, so the rows of a panel shorter than
    // its stacked siblings stay at the top.
    void fill() { grid_->setRowStretch(row_, 1); }

    // The three name parts in a row.
    void names(const QString& label, const QString& prefix, const QString& fieldPrefix) {
        // The prefix names the boxes, for example edEmpLastName. The field prefix, "" or "Emp_",
        // picks the columns LastName or Emp_LastName.
        row(label, {edit(QStringLiteral("ed%1LastName").arg(prefix), fieldPrefix + "LastName"),
                    edit(QStringLiteral("ed%1FirstName").arg(prefix), fieldPrefix + "FirstName"),
                    edit(QStringLiteral("ed%1Partmonic").arg(prefix), fieldPrefix + "Partmonic")});
    }

    QWidget* panel() const { return panel_; }

  private:
    QWidget* panel_;
    db::Query* q_;
    QGridLayout* grid_;
    int row_ = 0;
};

// A scroll area that asks for the whole room of its content, so that the dialog opens at the
// size the fields want, and scrolls them only where the screen gives less.
class WholeContentScroll : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    // Asks for the content's own hint plus the frame on both sides. With the NoFrame shape set in
    // the constructor, that frame adds nothing.
    QSize sizeHint() const override {
        if (widget() == nullptr) {
            return QScrollArea::sizeHint();
        }
        const int f = 2 * frameWidth();
        return widget()->sizeHint() + QSize(f, f);
    }
};

QToolButton* ellipsis(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFixedSize(24, 22);
    return b;
}

// The box stores the chosen ID in the field and shows the Content column of the list query. The
// minimum length of 20 characters keeps long descriptions from setting its width.
ui::DbLookupCombo* lookup(QWidget* parent, const QString& name, db::Query* q, const QString& field,
                          db::Query* list) {
    auto* c = new ui::DbLookupCombo(parent);
    c->setObjectName(name);
    c->setField(q, field);
    c->setList(list, QStringLiteral("ID"), QStringLiteral("Content"));
    c->setMinimumContentsLength(20);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

}  // namespace

// ParID carries the row identifier in and out. The form is scaled by the module's WinScale
// setting.
bool EditPartner(QWidget* Par, TdmFDac& dm_p, QVariant& p_id) {
    return RunRowEditor<TfmPartner>(Par, dm_p, p_id, &TfmPartner::ParID,
                                    WinScaleFactor(dm_p.Settings.WinScale));
}

namespace dialogs {

// An editable combo whose text goes to a bound field. Typing and picking a list item both reach
// store. NoInsert keeps typed text out of the item list, and the link is given showValue as the
// way to redisplay the field.
DbComboEdit::DbComboEdit(QWidget* parent)
    : QComboBox(parent), link_(this, [this] { showValue(); }) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    ui::guardEditingKeys(lineEdit());
    ui::holdWholeText(lineEdit());
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) { store(t); });
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { store(itemText(i)); });
}

void DbComboEdit::setField(db::Query* query, const QString& field) {
    link_.bind(query, field);
}

// Nothing is written while showValue is setting the text, or while no field is bound. A write that
// fails with a message shows the message and puts the field's own text back. A failure without a
// message leaves the typed text in the box.
void DbComboEdit::store(const QString& text) {
    if (showing_ || link_.field() == nullptr) {
        return;
    }
    QString error;
    if (!link_.writeText(text, &error) && !error.isEmpty()) {
        ui::showError(window(), error);
        showValue();
    }
}

// Index -1 keeps any list item from being selected for the stored text. Cursor position 0 shows
// the start of a long value.
void DbComboEdit::showValue() {
    showing_ = true;
    setCurrentIndex(-1);
    setEditText(link_.text());
    lineEdit()->setCursorPosition(0);
    showing_ = false;
}

}  // namespace dialogs

TfmPartner::TfmPartner(QWidget* Par)
    : QDialog(Par, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfmPartner"));
    setWindowTitle(QStringLiteral("Организация/физическое лицо"));
    dialogs::applyDialogFont(this);
    setSizeGripEnabled(true);

    // Only qPartner writes, to Partners by ID. The three lists are read-only sources for the
    // lookup boxes.
    qPartner = makeQuery(this, "qPartner");
    qPartner->setUpdateTable(QStringLiteral("Partners"));
    qPartner->setKeyFields(QStringLiteral("ID"));
    qDoc1 = makeQuery(this, "qDoc1");
    qDoc1->setReadOnly(true);
    qDoc2 = makeQuery(this, "qDoc2");
    qDoc2->setReadOnly(true);
    qCountries = makeQuery(this, "qCountries");
    qCountries->setReadOnly(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->setSpacing(8);
    // The fields scroll where the screen is lower than the dialog (a laptop with a scaled
    // desktop); OK and Cancel stay below them, always in sight.
    sbPartner = new WholeContentScroll(this);
    sbPartner->setObjectName(QStringLiteral("sbPartner"));
    sbPartner->setFrameShape(QFrame::NoFrame);
    sbPartner->setWidgetResizable(true);
    sbPartner->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(sbPartner);
    content->setObjectName(QStringLiteral("pnPartner"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(10, 10, 10, 0);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout();
    auto* llPartnerType = new QLabel(QStringLiteral("Правовая форма"), content);
    llPartnerType->setObjectName(QStringLiteral("llPartnerType"));
    edPartnerType = new QLineEdit(content);
    edPartnerType->setObjectName(QStringLiteral("edPartnerType"));
    edPartnerType->setReadOnly(true);
    bbPartnerType =
        ellipsis(content, QStringLiteral("bbPartnerType"), QStringLiteral("Правовая форма"));
    top->addWidget(llPartnerType);
    top->addWidget(edPartnerType, 1);
    top->addWidget(bbPartnerType);
    layout->addLayout(top);

    // The three kinds share one place; only the panel of the partner's kind is shown.
    auto* kinds = new QWidget(content);
    kinds->setObjectName(QStringLiteral("pnKinds"));
    auto* stack = new QGridLayout(kinds);
    stack->setContentsMargins(0, 0, 0, 0);

    pnOrg = new QWidget(kinds);
    pnOrg->setObjectName(QStringLiteral("pnOrg"));
    {
        PanelBuilder b(pnOrg, qPartner);
        b.row(QStringLiteral("Организация"), {b.edit(QStringLiteral("edOrgName"), "Org_Name")});
        // False keeps the fixed-length numbers narrow; see PanelBuilder::row.
        b.row(QStringLiteral("ИНН (10 цифр)"), {b.edit(QStringLiteral("edOrgInn"), "Inn")}, false);
        b.row(QStringLiteral("ОГРН (13 цифр)"), {b.edit(QStringLiteral("edOrgOgrn"), "Ogrn")},
              false);
        b.row(QStringLiteral("E-Mail"), {b.edit(QStringLiteral("edOrgEmail"), "Email")});
        b.row(QStringLiteral("Телефон"), {b.edit(QStringLiteral("edOrgPhone"), "Phone")}, false);
        b.fill();
    }

    // Builds the natural person or entrepreneur panel. Both panels bind the same columns, such as
    // LastName, Inn and Document_ID, so they show the same values and only the visible one
    // matters. The identity-document lists use qDoc2, which holds only documents of Doc_Type 2.
    // The returned combo and button are wired by the constructor.
    auto personPanel = [this](QWidget* panel, const QString& p, bool entrepreneur) {
        PanelBuilder b(panel, qPartner);
        b.names(entrepreneur ? QStringLiteral("ФИО ИП") : QStringLiteral("ФИО"), p, QString());
        b.row(QStringLiteral("Дата рождения"),
              {b.date(QStringLiteral("ed%1BirthDate").arg(p), "BirthDate")}, false);
        b.row(QStringLiteral("Гражданство"),
              {lookup(panel, QStringLiteral("cb%1Citizenship").arg(p), qPartner, "Citizenship",
                      qCountries)},
              false);
        b.row(QStringLiteral("Место рождения"),
              {b.edit(QStringLiteral("ed%1BirthPlace").arg(p), "BirthPlace")});
        b.row(QStringLiteral("ИНН (12 цифр)"), {b.edit(QStringLiteral("ed%1Inn").arg(p), "Inn")},
              false);
        if (entrepreneur) {
            b.row(QStringLiteral("ОГРНИП (15 цифр)"),
                  {b.edit(QStringLiteral("ed%1Ogrn").arg(p), "Ogrn")}, false);
        }
        b.row(QStringLiteral("СНИЛС (11 цифр)"),
              {b.edit(QStringLiteral("ed%1Snils").arg(p), "Snils")}, false);
        auto* doc =
            lookup(panel, QStringLiteral("cb%1Document").arg(p), qPartner, "Document_ID", qDoc2);
        auto* button = ellipsis(panel, QStringLiteral("bb%1Document").arg(p),
                                QStringLiteral("Документ, удостоверяющий личность"));
        b.row(QStringLiteral("Документ, удост. личность"), {doc, button});
        b.row(QStringLiteral("E-Mail"), {b.edit(QStringLiteral("ed%1Email").arg(p), "Email")});
        b.row(QStringLiteral("Телефон"), {b.edit(QStringLiteral("ed%1Phone").arg(p), "Phone")},
              false);
        b.fill();
        return std::pair{doc, button};
    };
    pnPer = new QWidget(kinds);
    pnPer->setObjectName(QStringLiteral("pnPer"));
    std::tie(cbPerDocument, bbPerDocument) = personPanel(pnPer, QStringLiteral("Per"), false);
    pnIp = new QWidget(kinds);
    pnIp->setObjectName(QStringLiteral("pnIp"));
    std::tie(cbIpDocument, bbIpDocument) = personPanel(pnIp, QStringLiteral("Ip"), true);
    // All three panels occupy cell (0,0) and overlap. ShowPartnerType leaves only one visible.
    for (QWidget* w : {pnOrg, pnPer, pnIp}) {
        stack->addWidget(w, 0, 0);
    }
    layout->addWidget(kinds, 1);

    gbEmp = new QGroupBox(QStringLiteral("Представитель"), content);
    gbEmp->setObjectName(QStringLiteral("gbEmp"));
    {
        auto* inner = new QWidget(gbEmp);
        auto* box = new QVBoxLayout(gbEmp);
        box->setContentsMargins(8, 6, 8, 8);
        box->addWidget(inner);
        PanelBuilder b(inner, qPartner);
        b.names(QStringLiteral("ФИО"), QStringLiteral("Emp"), QStringLiteral("Emp_"));
        cbEmpPost = new dialogs::DbComboEdit(inner);
        cbEmpPost->setObjectName(QStringLiteral("cbEmpPost"));
        cbEmpPost->addItems(kPosts);
        cbEmpPost->setField(qPartner, QStringLiteral("Emp_Post"));
        b.row(QStringLiteral("Должность"), {cbEmpPost});
        // The representative's document may be of any type, so its list is qDoc1, the unfiltered
        // one.
        cbEmpDocument = lookup(inner, QStringLiteral("cbEmpDocument"), qPartner,
                               QStringLiteral("Emp_Document_ID"), qDoc1);
        bbEmpDocument = ellipsis(inner, QStringLiteral("bbEmpDocument"),
                                 QStringLiteral("Документ представителя"));
        b.row(QStringLiteral("Документ"), {cbEmpDocument, bbEmpDocument});
        b.row(QStringLiteral("E-Mail"), {b.edit(QStringLiteral("edEmpEmail"), "Emp_Email")});
        b.row(QStringLiteral("Телефон"), {b.edit(QStringLiteral("edEmpPhone"), "Emp_Phone")},
              false);
        b.row(QStringLiteral("Адрес"), {b.edit(QStringLiteral("edEmpAddress"), "Emp_Address")});
    }
    layout->addWidget(gbEmp);
    sbPartner->setWidget(content);
    outer->addWidget(sbPartner, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->addStretch();
    bbOk = new QPushButton(QStringLiteral("&OK"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);
    outer->addLayout(buttons);

    connect(bbPartnerType, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbPartnerTypeClick(); }); });
    // Both person panels edit the same Document_ID column, so their buttons share one handler.
    for (QToolButton* b : {bbPerDocument, bbIpDocument}) {
        connect(b, &QToolButton::clicked, this,
                [this] { dialogs::guarded(this, [this] { bbDocumentClick(); }); });
    }
    connect(bbEmpDocument, &QToolButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbEmpDocumentClick(); }); });
    connect(bbOk, &QPushButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbOkClick(); }); });
    // Cancel goes through done like OK, so the queries are closed on both paths.
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);

    dateBoxes_ = new dialogs::DateBoxes(this);
    ui::keepFocusInView(this);
    // The width is fixed at 640; the height is whatever the content asks for, limited later by
    // showEvent.
    resize(640, sizeHint().height());
}

// Only shows requested by the program are limited to the screen. Spontaneous ones, sent by the
// window system, pass through unchanged.
void TfmPartner::showEvent(QShowEvent* event) {
    // No larger than the screen, then centred on the owner as every dialog is.
    if (!event->spontaneous()) {
        ui::limitToScreen(this);
    }
    QDialog::showEvent(event);
}

TfmPartner::~TfmPartner() {
    dialogs::detachChildren(this);
}

// After OK the row is already posted. After Cancel or closing, an appended or edited row is
// dropped here.
void TfmPartner::done(int result) {
    // An unposted row is discarded with the queries.
    qPartner->close();
    qDoc1->close();
    qDoc2->close();
    qCountries->close();
    QDialog::done(result);
}

// A missing, null or non-integer PartnerType_ID counts as 0, so a partner without a type shows the
// organisation panel. For example, "2" gives 2.
int TfmPartner::PartnerKind() const {
    const db::Field* f = qPartner->findField(QStringLiteral("PartnerType_ID"));
    if (f == nullptr || f->isNull()) {
        return 0;
    }
    bool ok = false;
    const int kind = f->value().toInt(&ok);
    return ok ? kind : 0;
}

// The lookup lists open before the partner row, so the boxes have their lists when the row shows
// its IDs. The lists read on trRead; the row uses trWrite, the transaction it posts on.
void TfmPartner::FormShow() {
    for (db::Query* q : {qCountries, qDoc1, qDoc2}) {
        q->close();
        q->setConnection(dm->con);
        q->setTransaction(dm->trRead);
    }
    qCountries->setSql(QStringLiteral("Select ID, Content From d_Countries Order By Content"));
    qDoc1->setSql(documentsSql(QString()));
    qDoc2->setSql(documentsSql(QStringLiteral(" Where Doc_Type = 2")));
    qCountries->open();
    qDoc1->open();
    qDoc2->open();

    qPartner->close();
    qPartner->setConnection(dm->con);
    qPartner->setTransaction(dm->trWrite);
    qPartner->setSql(partnerSql());
    qPartner->paramByName(QStringLiteral("ID")).setValue(ParID);
    // A table another program rebuilt without its key hands out no ID: a new row takes one of
    // its own when it is stored.
    givesId_ = TableGivesId(*dm->con, QStringLiteral("Partners"));
    // Without its own autoincrement field, a new row gets its ID in postWithOwnId.
    qPartner->setAutoIncrementField(givesId_ ? QStringLiteral("ID") : QString());
    qPartner->open();
    // A duplicated ID raises before any editing starts. A query with no row means a new partner,
    // for example ParID 0, and legacy columns are consulted only for an existing row.
    RequireRowAlone(*qPartner, QStringLiteral("Partners"), ParID);
    if (qPartner->isEmpty()) {
        qPartner->append();
    } else {
        qPartner->edit();
        ShowLegacyColumns();
    }
    ShowPartnerType();
}

void TfmPartner::ShowLegacyColumns() {
    // A partner entered in the older layout holds its names and numbers only there: the boxes
    // show them (those of its own kind first), and confirming stores them in the current
    // columns, so that what the user saw is what the row says.
    const int kind = PartnerKind();
    // Several legacy columns share one current column: Inn is fed by Org_Inn, Per_Inn and Ip_Inn.
    // Only a null current column is filled, so the first legacy value found wins. For kind 1 with
    // Per_Inn null, Inn then comes from Org_Inn, and only failing that from Ip_Inn, in table
    // order.
    for (const bool own : {true, false}) {
        for (const LegacyPartnerColumn& c : kLegacyPartnerColumns) {
            if ((c.kind == kind) != own) {
                continue;
            }
            db::Field* current = qPartner->findField(QString::fromLatin1(c.current));
            const db::Field* legacy = qPartner->findField(QString::fromLatin1(c.legacy));
            if (current != nullptr && legacy != nullptr && current->isNull() && !legacy->isNull()) {
                current->setValue(legacy->value());
            }
        }
    }
}

void TfmPartner::StoreLegacyColumns() {
    // The older layout's columns say what the confirmed row says: those of the partner's kind
    // repeat its current columns, the others are emptied. The dictionary's lists read them,
    // and the record copy fills a current column from them, so a name or number the user
    // no longer sees never reappears in a copy.
    const int kind = PartnerKind();
    // An unknown kind leaves every legacy column as it is.
    if (kind < 0 || kind > 2) {
        return;
    }
    // For kind 2, Ip_Inn gets Inn and Ip_Ogrn gets Ogrn, while Org_Inn, Per_Inn and the other
    // kinds' columns become null. Legacy columns the query lacks, or holds read-only, are skipped.
    for (const LegacyPartnerColumn& c : kLegacyPartnerColumns) {
        db::Field* legacy = qPartner->findField(QString::fromLatin1(c.legacy));
        const db::Field* current = qPartner->findField(QString::fromLatin1(c.current));
        if (legacy == nullptr || legacy->isReadOnly()) {
            continue;
        }
        const QVariant value = c.kind == kind && current != nullptr ? current->value() : QVariant();
        // A column is set only when its value or its nullness differs, so columns that already
        // agree are not set again.
        if (value != legacy->value() || value.isNull() != legacy->isNull()) {
            legacy->setValue(value);
        }
    }
}

void TfmPartner::ShowPartnerType() {
    const QString type = qPartner->fieldByName(QStringLiteral("PartnerType_ID")).asString();
    // The type's text is looked up in d_Partners. A null or empty type shows nothing. A kind
    // outside 0 to 2 hides all three panels.
    edPartnerType->setText(type.isEmpty()
                               ? QString()
                               : dm->GetContent(QStringLiteral("d_Partners"), QStringLiteral("ID"),
                                                type, QStringLiteral("Content"), false));
    edPartnerType->setCursorPosition(0);
    const int kind = PartnerKind();
    pnOrg->setVisible(kind == 0);
    pnPer->setVisible(kind == 1);
    pnIp->setVisible(kind == 2);
}

void TfmPartner::bbPartnerTypeClick() {
    QVariant code = qPartner->fieldByName(QStringLiteral("PartnerType_ID")).value();
    bool chosen = false;
    {
        // The chooser runs and the chosen code is written inside the ControlsSuspended scope. The
        // panels are switched only after that scope ends. Cancelling changes nothing.
        dialogs::ControlsSuspended suspended(qPartner);
        chosen = SprSelect(this, QStringLiteral("Правовая форма"), *dm,
                           QStringLiteral("Select ID, Content From d_Partners"),
                           QStringLiteral("ID"), code, QString(), QStringLiteral("Content"),
                           QStringLiteral("ID"), {200}, 1, false);
        if (chosen) {
            qPartner->fieldByName(QStringLiteral("PartnerType_ID")).setValue(code);
        }
    }
    if (chosen) {
        ShowPartnerType();
    }
}

void TfmPartner::bbDocumentClick() {
    // A null or 0 ID makes EditDocument create a document. On confirmation its ID is stored, and
    // both lists are refreshed, because a new or renamed document may belong to either one.
    QVariant id = qPartner->fieldByName(QStringLiteral("Document_ID")).value();
    if (EditDocument(this, *dm, id)) {
        qPartner->fieldByName(QStringLiteral("Document_ID")).setValue(id);
        qDoc2->refresh();
        qDoc1->refresh();
    }
}

void TfmPartner::bbEmpDocumentClick() {
    QVariant id = qPartner->fieldByName(QStringLiteral("Emp_Document_ID")).value();
    if (EditDocument(this, *dm, id)) {
        qPartner->fieldByName(QStringLiteral("Emp_Document_ID")).setValue(id);
        qDoc1->refresh();
        qDoc2->refresh();
    }
}

void TfmPartner::bbOkClick() {
    // A wrong date keeps the dialog open with nothing changed.
    if (dateBoxes_->stayOnWrongDate()) {
        return;
    }
    auto clear = [this](std::initializer_list<const char*> names) {
        for (const char* n : names) {
            qPartner->fieldByName(QString::fromLatin1(n)).clear();
        }
    };
    // Columns hidden for the chosen kind are emptied so the row holds only what was visible. An
    // organisation keeps Inn and Ogrn. An entrepreneur keeps Ogrn as the OGRNIP. A natural person
    // loses Ogrn.
    switch (PartnerKind()) {
        case 0:
            clear({"FirstName", "LastName", "Partmonic", "Snils"});
            break;
        case 1:
            clear({"Org_Name", "Ogrn"});
            break;
        case 2:
            clear({"Org_Name"});
            break;
        default:
            break;
    }
    StoreLegacyColumns();
    // Only a new row of a table that hands out no ID takes its own. Edits, and rows of a keyed
    // table, post directly.
    if (qPartner->state() == db::State::Insert && !givesId_) {
        postWithOwnId();
    } else {
        qPartner->post();
    }
    // Read after posting, so a generated ID is what goes back. accept is reached only when posting
    // returned normally.
    ParID = qPartner->fieldByName(QStringLiteral("ID")).asInteger();
    accept();
}

void TfmPartner::postWithOwnId() {
    // The next free ID is taken and stored in one transaction, so that no other workplace
    // takes it meanwhile.
    std::vector<std::pair<int, QVariant>> entered;
    // The entered values are taken by field index before ID is set. The snapshot includes a
    // writable ID column, so a failure also gives it back its earlier value.
    for (int i = 0; i < qPartner->fieldCount(); ++i) {
        const db::Field& f = qPartner->field(i);
        if (!f.isReadOnly() && !f.isComputed()) {
            entered.emplace_back(i, f.value());
        }
    }
    // NextFreeId reads the greatest ID inside the same transaction that inserts the row.
    db::Transaction& tr = *dm->trWrite;
    tr.start();
    bool posted = false;
    try {
        qPartner->fieldByName(QStringLiteral("ID"))
            .setValue(NextFreeId(*dm->con, QStringLiteral("Partners")));
        qPartner->post();
        posted = true;
        tr.commit();
    } catch (...) {
        if (tr.isActive()) {
            tr.rollback();
        }
        // The row taken back stays in the dialog as it was entered.
        try {
            // When the post succeeded but the commit failed, the buffer no longer holds an
            // inserted row, so a fresh row is appended for the snapshot to fill. When the failure
            // came earlier, the row is still being inserted and only its values are restored.
            if (posted) {
                qPartner->close();
                qPartner->open();
                qPartner->append();
            }
            for (const auto& [field, value] : entered) {
                if (qPartner->field(field).value() != value) {
                    qPartner->field(field).setValue(value);
                }
            }
        } catch (const std::exception&) {
            // The failure that brought us here is the one to tell.
        }
        // The original exception goes on to the caller; errors while restoring are swallowed in
        // its favour.
        throw;
    }
}
