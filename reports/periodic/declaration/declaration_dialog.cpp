/*
 * Builds and runs the forest declaration window on top of the periodic report frame. Description
 * supplies the frame's captions, queries and header pickers; BuildHeader and buildPage2 lay out
 * two header panels; AfterBuild adds the object list and appendix tabs and the button bars of the
 * documents and partners pages. The header row (qDec, the same query as the frame's qHdr) gives
 * its ID to the usage-type list, and its SurveyWorkBool and CoordinateSystem fields are mirrored
 * by controls bound by hand. AfterLoad sets up the appendix query qData, while PendingQueries,
 * ShowUnstored and the Post hooks store the object list, appendices and header before print or XML
 * and show the page of a failed store. Each command runs through run(), and the XML run is wrapped
 * so the appendix rows are reopened afterwards.
 */
#include "reports/periodic/declaration/declaration_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/usage_types_dialog.h"
#include "core/forms/row_commands.h"
#include "core/forms/toolbar_glyphs.h"
#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "reports/periodic/common/xml_profile.h"
#include "reports/periodic/declaration/declaration_print.h"
#include "reports/periodic/declaration/declaration_sql.h"
#include "reports/periodic/declaration/xml/xml_declaration.h"
#include "reports/periodic/skeleton/header_page.h"

using periodic::PeriodicDialogSpec;

namespace {

// Shared by all three delete commands of the window: kinds of use, documents and partners.
const QString kDeleteSelectedQuestion =
    QStringLiteral("Вы действительно хотите удалить выбранную строку?");

using forms::hasRows;
using forms::valueOf;

// True only when the person answers Yes; every other answer leaves the row in place.
bool askDelete(QWidget* owner) {
    return ui::services().message(owner, ui::kCaptionWarning, kDeleteSelectedQuestion,
                                  ui::Buttons::YesNo) == ui::Answer::Yes;
}

}  // namespace

// Fills the frame's spec for this window; the constructor stores the result in spec for the frame
// to read.
PeriodicDialogSpec TfmDeclaration::Description() {
    PeriodicDialogSpec d;
    d.caption = QStringLiteral("Лесная декларация");
    d.clientSize = QSize(1184, 600);
    d.openingLog = QStringLiteral("Открытие окна лесной декларации...");
    // The closing line is written as the system has always written it.
    d.closingLog = QStringLiteral("Оокно лесной декларации закрыто.");
    d.headerPage = QStringLiteral("tsBasics");
    d.headerCaption = QStringLiteral("Общие сведения");
    d.headerQuery = QStringLiteral("qDec");
    d.headerTable = QStringLiteral("ForestDeclaration");
    d.headerSelect = declaration_sql::DecSelect();
    // Joins a document's name, series, number and date into one Content line. Each ifnull turns a
    // missing part into empty text so one null does not blank the whole line, and Trim drops the
    // spaces left at the ends, e.g. the leading one when the name is missing. Only rows with
    // Doc_Type 1 are listed.
    d.docListSql = QStringLiteral(
        "Select d.ID, Trim(ifnull(d.Doc_Name, '') || ' ' || ifnull(d.Doc_Series, '') || ' №' || "
        "ifnull(d.Doc_Number, '') || ' от ' || ifnull(d.Doc_Date, '')) as Content From "
        "Documents d Where d.Doc_Type = 1");
    d.docsWidths = {50, 100, 300, 70, 440, 40};
    d.partnersWidths = {};

    // A new subject keeps the authority and the forestry chosen before.
    d.headerPickers = {
        {.action = QStringLiteral("aDecSubjectSelect"),
         .hint = QStringLiteral("Субъект РФ"),
         .label = QStringLiteral("llSubject"),
         .sql = QStringLiteral("Select ID, ID, Content From d_Subjects"),
         .sortField = QStringLiteral("ID"),
         .widths = {30, 300},
         .column = QStringLiteral("Subject_ID")},
        {.action = QStringLiteral("aDecExAutoritySelect"),
         .hint = QStringLiteral("Орган гос. власти"),
         .label = QStringLiteral("llExAuthority"),
         .sql =
             QStringLiteral("Select ID, Content, (Select d.Content From d_LandTypes d Where d.ID = "
                            "LandType_ID) as LandType, ID From d_ExAuthorities"),
         .filterKey = QStringLiteral("Subject_ID"),
         .filterValue = QStringLiteral("Subject_ID"),
         .sortField = QStringLiteral("Content"),
         .widths = {310, 100, 40},
         .lines = 2,
         .column = QStringLiteral("ExAuthority_ID")},
        {.action = QStringLiteral("aDecForestrySelect"),
         .hint = QStringLiteral("Лесничество"),
         .label = QStringLiteral("llForestry"),
         .sql = QStringLiteral("Select ID, Content, LandType_name, ID From d_Forestries"),
         .filterKey = QStringLiteral("Subject_ID"),
         .filterValue = QStringLiteral("Subject_ID"),
         .sortField = QStringLiteral("Content"),
         .widths = {200, 200, 60},
         .column = QStringLiteral("Forestry_ID")},
    };

    d.toolbox = false;
    d.forestryFilter = false;  // the declaration's own is on the object list page
    d.xmlCaption = QStringLiteral("Декларация (Xml-файл)");
    d.reportCaption = QStringLiteral("Декларация (отчет)");
    d.xsdPath = periodic::declarationProfile().xsdPath;
    return d;
}

// Passes the declaration's settings entry to the frame; the object name and the spec are set here
// in the constructor.
TfmDeclaration::TfmDeclaration(QWidget* parent)
    : TPeriodicReportForm(&TSettings::Declaration, parent) {
    setObjectName(QStringLiteral("fmDeclaration"));
    spec = Description();
}

TfmDeclaration::~TfmDeclaration() {
    // Pages, tabs and queries going away must not call back into a half-destroyed form.
    dialogs::detachChildren(this);
}

// Makes a form-owned action with no key whose trigger calls the given member through run(), so
// header commands and the page bars' buttons go the same way as the other clicks of the window.
QAction* TfmDeclaration::command(const QString& name, const QString& caption,
                                 void (TfmDeclaration::*handler)()) {
    // No command of the declaration has a key.
    return ui::makeAction(this, name, caption, {},
                          [this, handler] { run([this, handler] { (this->*handler)(); }); });
}

// ---------------------------------------------------------------------------------------------
// The window

void TfmDeclaration::BuildHeader(periodic::HeaderPage&) {
    // The header fields and the panel of usage types stand side by side or one under the
    // other, by the window's width: both are placed by hand (FormResize).
    auto* content = findChild<QWidget*>(QStringLiteral("pnHeader"));
    pnPage1 = new QWidget(content);
    pnPage1->setObjectName(QStringLiteral("pnPage1"));
    // The page is built against qHdr, the header query, and lays its rows out on pnPage1.
    periodic::HeaderPage page(pnPage1, qHdr);
    // The contract and partner commands are made before their combo boxes because each box is
    // given its edit command.
    QAction* contract = command(QStringLiteral("aDecContractSelect"),
                                QStringLiteral("Информация о документе основания"),
                                &TfmDeclaration::aDecContractSelectExecute);
    QAction* partner =
        command(QStringLiteral("aDecPartnerSelect"), QStringLiteral("Лесопользователь"),
                &TfmDeclaration::aDecPartnerSelectExecute);

    {
        // Number and date share one row under the single label llDecNumber; the label "от" is the
        // date field's buddy, so its mnemonic focuses the date.
        auto* box = new QWidget(pnPage1);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        auto* number = new ui::DbLineEdit(box);
        number->setObjectName(QStringLiteral("edDecNumber"));
        number->setField(qHdr, QStringLiteral("DecNumber"));
        number->setFixedWidth(150);
        auto* from = new QLabel(QStringLiteral("от"), box);
        from->setObjectName(QStringLiteral("llDecDate"));
        auto* date = new ui::DbDateEdit(box);
        date->setObjectName(QStringLiteral("dtDecDate"));
        date->setField(qHdr, QStringLiteral("DecDate"));
        date->setFixedWidth(100);
        from->setBuddy(date);
        h->addWidget(number);
        h->addWidget(from);
        h->addWidget(date);
        // The stretch keeps the three widgets at their fixed widths on the left instead of
        // spreading them over the row.
        h->addStretch();
        page.add(page.label(QStringLiteral("llDecNumber"), QStringLiteral("Номер документа")), box);
    }
    page.period(QStringLiteral("Деклар. период"), QStringLiteral("dtDateBegin"),
                QStringLiteral("DateBegin"), QStringLiteral("dtDateEnd"),
                QStringLiteral("DateEnd"));
    // The contract box lists qDocList's rows by ID with Content as the text and stores the choice
    // in Contract_ID; the attached command edits the chosen document.
    page.combo(QStringLiteral("cbContract"), QStringLiteral("Договор"),
               QStringLiteral("Contract_ID"), qDocList, QStringLiteral("ID"),
               QStringLiteral("Content"), contract, 420);
    // Each picker takes the action Description named for it, found through headerAction by the
    // same action name, so the three lists and their Subject_ID filters come from the spec.
    page.picker(QStringLiteral("edSubject"), QStringLiteral("llSubject"),
                QStringLiteral("Субъект РФ"), QStringLiteral("Subject"),
                headerAction(QStringLiteral("aDecSubjectSelect")), 445);
    page.picker(QStringLiteral("edExAuthority"), QStringLiteral("llExAuthority"),
                QStringLiteral("Орган гос. власти"), QStringLiteral("ExAuthority"),
                headerAction(QStringLiteral("aDecExAutoritySelect")), 445);
    ui::DbEllipsisEdit* edForestry = page.picker(
        QStringLiteral("edForestry"), QStringLiteral("llForestry"), QStringLiteral("Лесничество"),
        QStringLiteral("Forestry"), headerAction(QStringLiteral("aDecForestrySelect")), 445);
    // Keeps the forestry filter caption on the object list page in step with the header's forestry
    // text as it changes.
    connect(edForestry, &QLineEdit::textChanged, this, [this] { edForestryChange(); });
    page.combo(QStringLiteral("cbPartner"), QStringLiteral("Лесопользователь"),
               QStringLiteral("Partner_ID"), dm->qPartners, QStringLiteral("ID"),
               QStringLiteral("PartnerName"), partner, 420);
    ui::DbLineEdit* signer = page.text(QStringLiteral("edSigner"), QStringLiteral("Подписант"),
                                       QStringLiteral("Signer_Name"), 445);
    // The signer is shown but not typed; it changes when the header is re-read after a partner
    // change.
    signer->setReadOnly(true);
    page.date(QStringLiteral("dtSignerDate"), QStringLiteral("Дата подписания"),
              QStringLiteral("Signer_Date"));
    page.text(QStringLiteral("edSignerOrg"), QStringLiteral("Организация"),
              QStringLiteral("Signer_Org"), 445);
    page.finish();
    // The margins and spacing are tightened only when finish() left a QGridLayout on the panel.
    if (auto* grid = qobject_cast<QGridLayout*>(pnPage1->layout())) {
        grid->setContentsMargins(8, 8, 8, 4);
        grid->setVerticalSpacing(4);
    }
    // The first panel has a fixed width of 595 and sits at the top left; FormResize then puts the
    // second panel beside it or under it.
    pnPage1->setFixedWidth(595);
    pnPage1->adjustSize();
    pnPage1->move(0, 0);

    buildPage2(content);
}

// Builds the second header panel: the list of kinds of forest use with its add and delete buttons,
// the basis memo, the survey-work box and the coordinate system box. It starts at a fixed 600 by
// 269; FormResize later changes only its width and position.
void TfmDeclaration::buildPage2(QWidget* parent) {
    pnPage2 = new QWidget(parent);
    pnPage2->setObjectName(QStringLiteral("pnPage2"));
    pnPage2->setFixedSize(600, 269);
    auto* grid = new QGridLayout(pnPage2);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(4);

    auto* llUsageTypes = new QLabel(QStringLiteral("Виды использования лесов"), pnPage2);
    llUsageTypes->setObjectName(QStringLiteral("llUsageTypes"));
    grid->addWidget(llUsageTypes, 0, 0, 1, 2);

    // The kinds of use have a query of their own on the write transaction; each row's ID comes
    // from the auto-increment field, its Declaration_ID from qUsageTypesBeforePost, and OpenHeader
    // opens the list for the header's ID.
    qUsageTypes = new db::Query(dm->con, this);
    qUsageTypes->setObjectName(QStringLiteral("qUsageTypes"));
    qUsageTypes->setTransaction(dm->trWrite);
    qUsageTypes->setSql(declaration_sql::UsageTypesSelect());
    qUsageTypes->setUpdateTable(QStringLiteral("ForestDeclaration_UsageTypes"));
    qUsageTypes->setKeyFields(QStringLiteral("ID"));
    qUsageTypes->setAutoIncrementField(QStringLiteral("ID"));
    qUsageTypes->events.beforePost = [this](db::Query& q) { qUsageTypesBeforePost(q); };

    grUsageTypes = new ui::DataGrid(pnPage2);
    grUsageTypes->setObjectName(QStringLiteral("grUsageTypes"));
    grUsageTypes->setColumns(
        {{QStringLiteral("UsageType_ID"), QStringLiteral("Код"), 40},
         {QStringLiteral("UsageType"), QStringLiteral("Вид использования"), 400}});
    // The grid is read-only: rows change only through the buttons and key actions below, which all
    // end in sbUsageTypeClick.
    grUsageTypes->setReadOnly(true);
    grUsageTypes->setRowSelect(true);
    grUsageTypes->setDataset(qUsageTypes);
    grid->addWidget(grUsageTypes, 1, 0, 2, 1);

    // Tag 0 adds and tag 1 deletes; the same number is kept in the Tag property and passed to
    // sbUsageTypeClick on a click.
    const auto smallButton = [this](const QString& name, const QString& hint,
                                    forms::CommandGlyph glyph, int tag) {
        auto* b = new QToolButton(pnPage2);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(forms::commandGlyph(glyph));
        b->setProperty("Tag", tag);
        ui::setTabButton(b);
        connect(b, &QToolButton::clicked, this,
                [this, tag] { run([this, tag] { sbUsageTypeClick(tag); }); });
        return b;
    };
    sbUsageTypeAdd = smallButton(QStringLiteral("sbUsageTypeAdd"),
                                 QStringLiteral("Добавить виды использования лесов"),
                                 forms::CommandGlyph::AddRow, 0);
    sbUsageTypesDel = smallButton(QStringLiteral("sbUsageTypesDel"),
                                  QStringLiteral("Удалить вид использования лесов"),
                                  forms::CommandGlyph::DeleteRow, 1);
    // From the keyboard as with the buttons: Ins and Enter in the list choose further kinds,
    // Del removes the current one.
    QAction* addKinds =
        ui::makeAction(grUsageTypes, QStringLiteral("aUsageTypeAdd"), sbUsageTypeAdd->toolTip(),
                       Qt::Key_Insert, [this] { run([this] { sbUsageTypeClick(0); }); });
    // setShortcuts replaces the single Insert given above with three keys; Return is the main
    // keyboard's key and Enter the keypad's.
    addKinds->setShortcuts(
        {QKeySequence(Qt::Key_Insert), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ui::makeAction(grUsageTypes, QStringLiteral("aUsageTypeDel"), sbUsageTypesDel->toolTip(),
                   Qt::Key_Delete, [this] { run([this] { sbUsageTypeClick(1); }); });
    auto* buttons = new QVBoxLayout();
    buttons->setSpacing(2);
    buttons->addWidget(sbUsageTypeAdd);
    buttons->addWidget(sbUsageTypesDel);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1, 2, 1);

    auto* llBasis =
        new QLabel(QStringLiteral("Основание внесения изменений в лесную декларацию"), pnPage2);
    llBasis->setObjectName(QStringLiteral("llBasis"));
    grid->addWidget(llBasis, 3, 0, 1, 2);
    mmBasis = new ui::DbMemo(pnPage2);
    mmBasis->setObjectName(QStringLiteral("mmBasis"));
    mmBasis->setField(qHdr, QStringLiteral("BasisForChange"));
    mmBasis->setFixedHeight(48);
    llBasis->setBuddy(mmBasis);
    grid->addWidget(mmBasis, 4, 0, 1, 1);

    cbSurveyWorkBool =
        new QCheckBox(QStringLiteral("Признак проведения изыскательских работ"), pnPage2);
    cbSurveyWorkBool->setObjectName(QStringLiteral("cbSurveyWorkBool"));
    connect(cbSurveyWorkBool, &QCheckBox::clicked, this,
            [this] { run([this] { cbSurveyWorkBoolClick(); }); });
    grid->addWidget(cbSurveyWorkBool, 5, 0, 1, 2);

    auto* coord = new QWidget(pnPage2);
    auto* h = new QHBoxLayout(coord);
    h->setContentsMargins(0, 0, 0, 0);
    auto* llCoordSys = new QLabel(QStringLiteral("Система координат"), coord);
    llCoordSys->setObjectName(QStringLiteral("llCoordSys"));
    cbCoordSys = new QComboBox(coord);
    cbCoordSys->setObjectName(QStringLiteral("cbCoordSys"));
    // The first item is empty so a person can clear the field.
    cbCoordSys->addItems({QString(), QStringLiteral("WGS-84"), QStringLiteral("ГСК-2011")});
    cbCoordSys->setFixedWidth(150);
    llCoordSys->setBuddy(cbCoordSys);
    h->addWidget(llCoordSys);
    h->addWidget(cbCoordSys);
    h->addStretch();
    grid->addWidget(coord, 6, 0, 1, 2);
    // Row 2 takes the spare height, so the usage-type grid, which spans rows 1 and 2, grows while
    // the other rows keep their size.
    grid->setRowStretch(2, 1);

    // The combo box shows the stored text (a text the list lacks is shown as it is) and
    // stores the one chosen; the empty item clears it.
    // The link outlives nothing of the form: it is the combo box's child and refers to it alone.
    auto* combo = cbCoordSys;
    // The callback is made before the link exists, so it reaches the link through a shared
    // QPointer filled in just after; before that, or once the link is gone, the callback returns
    // at once.
    auto link = std::make_shared<QPointer<ui::FieldLink>>();
    coordLink_ = new ui::FieldLink(combo, [combo, link] {
        if (link->isNull()) {
            return;
        }
        const QString text = (*link)->text();
        // Example: a null or empty field gives empty text, which matches the empty first item at
        // index 0; a stored text that is not in the list is appended as a new last item and
        // chosen.
        int index = combo->findText(text);
        if (index < 0) {
            combo->addItem(text);
            index = combo->count() - 1;
        }
        // Signals stay quiet while the box follows the row, so setting the index is not taken for
        // a change of the box.
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    });
    *link = coordLink_;
    // From here on the box follows CoordinateSystem of the header row.
    coordLink_->bind(qHdr, QStringLiteral("CoordinateSystem"));
    // Only activated, which a person's choice raises, writes back: the empty item writes null, any
    // other item its text. An error is shown only when the write fails and gives a message; a
    // failure without one stays silent.
    connect(cbCoordSys, &QComboBox::activated, this, [this](int index) {
        const QString text = cbCoordSys->itemText(index);
        QString error;
        if (!coordLink_->write(text.isEmpty() ? QVariant() : QVariant(text), &error) &&
            !error.isEmpty()) {
            ui::showError(this, error);
        }
    });
}

void TfmDeclaration::AfterBuild() {
    // qDec and tsBasics are the names this form uses; they point at the same query and page as the
    // frame's qHdr and tsHeader.
    qDec = qHdr;
    tsBasics = tsHeader;
    // Closing the header first posts an edit in progress, see qDecBeforeClose.
    qDec->events.beforeClose = [this](db::Query& q) { qDecBeforeClose(q); };
    // The flag's box is no data-aware control: it shows the header row whenever the row is
    // read again (F5 on the header page, a refused change dropped) or stored.
    connect(qDec, &db::Query::rowsReset, this, [this] { ShowSurveyWork(); });
    connect(qDec, &db::Query::rowChanged, this, [this] { ShowSurveyWork(); });

    // The object list and the appendices stand between the header and the documents.
    tsObjectList = buildObjectList();
    // Inserted at 1 and then at 2, so the tabs read header, object list, appendices, then the
    // frame's later pages.
    pc->insertTab(1, tsObjectList, QStringLiteral("Список объектов"));
    tsData = buildData();
    pc->insertTab(2, tsData, QStringLiteral("Приложения"));
    // indexOf is looked up after the insertions, so the renaming finds the pages wherever they now
    // stand.
    pc->setTabText(pc->indexOf(tsDocs), QStringLiteral("Документы"));
    pc->setTabText(pc->indexOf(tsPartners), QStringLiteral("Лесопользователи"));
    buildSharedPageBars();
    connect(pc, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });

    // The XML run reopens the appendix rows on the selected tab whatever happens.
    disconnect(bbXml, &QPushButton::clicked, this, nullptr);
    connect(bbXml, &QPushButton::clicked, this, [this] { run([this] { DeclarationXmlClick(); }); });
}

// Puts a bar of push buttons above the documents grid and above the partners grid, one per
// command, each button triggering its action.
void TfmDeclaration::buildSharedPageBars() {
    const auto bar = [this](QWidget* page, ui::DataGrid* grid,
                            const QList<QPair<QAction*, bool>>& actions) {
        auto* panel = new QWidget(page);
        auto* h = new QHBoxLayout(panel);
        h->setContentsMargins(2, 2, 2, 2);
        for (const auto& [action, right] : actions) {
            // A right-hand command starts the right group: a stretch goes in before it unless the
            // row is empty or already ends in one. In the documents bar, Add, Edit and Delete stay
            // left, a stretch comes before From dictionary, and To dictionary follows it on the
            // right.
            if (right && h->count() > 0 && h->itemAt(h->count() - 1)->spacerItem() == nullptr) {
                h->addStretch();
            }
            auto* b = new QPushButton(action->text(), panel);
            // Button names follow their actions: aDocAdd becomes bbDocAdd, mid(1) dropping the
            // leading a.
            b->setObjectName(QStringLiteral("bb") + action->objectName().mid(1));
            b->setAutoDefault(false);
            connect(b, &QPushButton::clicked, action, &QAction::trigger);
            h->addWidget(b);
        }
        // The page's layout must be a QVBoxLayout; the bar goes in first, above the grid.
        auto* l = qobject_cast<QVBoxLayout*>(page->layout());
        l->insertWidget(0, panel);
        // A double click edits the row under it.
        connect(grid, &QAbstractItemView::doubleClicked, actions.at(1).first, &QAction::trigger);
    };
    // In both bars the second command is the edit one, which the double click in lambda above
    // triggers; only the From dictionary entry is marked for the right side.
    bar(tsDocs, grDocs,
        {{command(QStringLiteral("aDocAdd"), QStringLiteral("Добавить документ"),
                  &TfmDeclaration::aDocAddExecute),
          false},
         {command(QStringLiteral("aDocEdit"), QStringLiteral("Изменить документ"),
                  &TfmDeclaration::aDocEditExecute),
          false},
         {command(QStringLiteral("aDocDel"), QStringLiteral("Удалить документ"),
                  &TfmDeclaration::aDocDelExecute),
          false},
         {command(QStringLiteral("aDocFromDictionary"), QStringLiteral("Из справочника"),
                  &TfmDeclaration::aDocFromDictionaryExecute),
          true},
         {command(QStringLiteral("aDocToDictiomary"), QStringLiteral("В справочник"),
                  &TfmDeclaration::aDocToDictiomaryExecute),
          false}});
    bar(tsPartners, grPartners,
        {{command(QStringLiteral("aPartnerAdd"), QStringLiteral("Добавить лесопол."),
                  &TfmDeclaration::aPartnerAddExecute),
          false},
         {command(QStringLiteral("aPartnerEdit"), QStringLiteral("Изменить лесопол."),
                  &TfmDeclaration::aPartnerEditExecute),
          false},
         {command(QStringLiteral("aPartnerDel"), QStringLiteral("Удалить лесопол."),
                  &TfmDeclaration::aPartnerDelExecute),
          false},
         {command(QStringLiteral("aPartnerFromDictionary"), QStringLiteral("Из справочника"),
                  &TfmDeclaration::aPartnerFromDictionaryExecute),
          true},
         {command(QStringLiteral("aPartnerToDictionary"), QStringLiteral("В справочник"),
                  &TfmDeclaration::aPartnerToDictionaryExecute),
          false}});
}

void TfmDeclaration::showEvent(QShowEvent* event) {
    TPeriodicReportForm::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored;
    // only a show the program asks for moves focus to the XML button and places the header panels
    // again.
    if (!event->spontaneous()) {
        bbXml->setFocus();
        FormResize();
    }
}

void TfmDeclaration::resizeEvent(QResizeEvent* event) {
    TPeriodicReportForm::resizeEvent(event);
    FormResize();
}

void TfmDeclaration::FormResize() {
    // Resize events can arrive before buildPage2 has made the second panel or while the data
    // module is missing; then nothing is placed.
    if (pnPage2 == nullptr || dm == nullptr) {
        return;
    }
    const int designWidth = ui::scaledPixels(600, dm->cWinScale);
    // The 1100 threshold is compared with the unscaled window width, while the offsets below are
    // scaled by dm->cWinScale.
    if (width() >= 1100) {
        const int left = ui::scaledPixels(600, dm->cWinScale);
        pnPage2->move(left, 0);
        // Beside the fields the panel gives up what the window lacks of its design width, so
        // its buttons stay in sight.
        const int room = sbHeader->viewport()->width() - left;
        // Example at a scale that leaves 600 and 420 unchanged: a viewport 1150 wide leaves room
        // 550, so the panel is 550 wide; at 1300 it is held to 600; at 950 it is raised to 420 and
        // the rest needs scrolling.
        pnPage2->setFixedWidth(std::clamp(room, ui::scaledPixels(420, dm->cWinScale), designWidth));
    } else {
        // Narrower windows put the panel under the fields at its full design width.
        pnPage2->move(0, ui::scaledPixels(300, dm->cWinScale));
        pnPage2->setFixedWidth(designWidth);
    }
    // The scroll box scrolls over both panels.
    const QRect both = pnPage1->geometry().united(pnPage2->geometry());
    if (QWidget* content = pnPage1->parentWidget()) {
        // QRect's right and bottom are inclusive, hence the +1: a panel at x 600 and 550 wide has
        // right 1149, so the content needs a minimum width of 1150.
        content->setMinimumSize(both.right() + 1, both.bottom() + 1);
    }
}

// Moves focus into the grid of the object list or appendix page when one is chosen; other pages
// keep whatever focus they had.
void TfmDeclaration::tabChanged(int index) {
    QWidget* page = pc->widget(index);
    if (page == tsObjectList) {
        grLayers->setFocus();
    } else if (page == tsData) {
        grData->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// Loading, closing

void TfmDeclaration::OpenHeader() {
    // The frame opens the header first, so the survey box and the usage-type parameter below read
    // the loaded row.
    TPeriodicReportForm::OpenHeader();
    ShowSurveyWork();
    qUsageTypes->paramByName(QStringLiteral("Declaration_ID"))
        .setValue(valueOf(*qDec, QStringLiteral("ID")));
    qUsageTypes->open();
}

void TfmDeclaration::HeaderRowMade() {
    // The kinds of use belong to the header's ID: the new row has none yet.
    if (qUsageTypes->isOpen()) {
        // Closing, setting the new ID and opening again makes the list show the new header's rows,
        // which are none yet.
        qUsageTypes->close();
        qUsageTypes->paramByName(QStringLiteral("Declaration_ID"))
            .setValue(valueOf(*qDec, QStringLiteral("ID")));
        qUsageTypes->open();
    }
}

void TfmDeclaration::AfterLoad() {
    // The object list's rows are opened here and closed again in FormClose.
    dm->qLayers->open();
    grLayers->setColumnWidths({35, 120, 100, 130, 200, 60, 60, 60, 150});
    qData->setSql(declaration_sql::DataSelect());
    // Insert, delete and fetch-row texts come from declaration_sql; with the update table
    // ForestData they tell the data layer how appendix rows are stored.
    qDataUSQL->insertSql = declaration_sql::DataInsertSql();
    // No modify text of its own: the data layer writes only the columns the person changed,
    // matched by their old values, so a second user's change to another column stays.
    qDataUSQL->modifySql.clear();
    qData->setUpdateTable(QStringLiteral("ForestData"));
    qDataUSQL->deleteSql = declaration_sql::DataDeleteSql();
    qDataUSQL->fetchRowSql = declaration_sql::DataFetchRowSql();
    // Each new appendix row passes through qDataAfterInsert.
    qData->events.afterInsert = [this](db::Query& q) { qDataAfterInsert(q); };
    // With the SQL in place, the appendix rows are opened for the kind the selected tab shows.
    tcDataTypeChange();
    // Twenty-two widths, one for each column of the appendix grid.
    grData->setColumnWidths({35, 120, 100, 130, 100, 17, 60,  60, 200, 200, 65,
                             65, 130, 250, 120, 200, 60, 140, 70, 60,  60,  440});
}

QList<db::Query*> TfmDeclaration::EditingQueries() const {
    return {qHdr, qData};
}

std::vector<db::Query*> TfmDeclaration::PendingQueries() const {
    // The object list is edited here too: its rows are the host's forest layers the print and
    // the XML read, and the appendices' object picker lists.
    return {dm->qLayers, qData, qDec};
}

// Shows the page of the query that first failed to store: the object list for dm->qLayers, the
// appendices for qData, and the frame's choice for anything else, the header included.
void TfmDeclaration::ShowUnstored(db::Query* firstFailed) {
    if (firstFailed == dm->qLayers) {
        pc->setCurrentWidget(tsObjectList);
    } else if (firstFailed == qData) {
        pc->setCurrentWidget(tsData);
    } else {
        TPeriodicReportForm::ShowUnstored(firstFailed);
    }
}

void TfmDeclaration::PostForPrint() {
    // Print and XML both store the object list, appendices and header first, so what they read
    // holds the person's last edits.
    StorePending();
}

void TfmDeclaration::PostForXml() {
    StorePending();
}

void TfmDeclaration::FormClose() {
    // What was pending has been stored (or let go) by the frame's closing.
    try {
        dm->qLayers->close();
        qData->close();
        qUsageTypes->close();
    } catch (const std::exception& e) {
        ui::showError(this, base::messageOf(e));
    }
    TPeriodicReportForm::FormClose();
}

// ---------------------------------------------------------------------------------------------
// Header page

void TfmDeclaration::qDecBeforeClose(db::Query& DataSet) {
    // Posts an edit in progress so closing the header does not drop it.
    if (DataSet.isEditing()) {
        DataSet.post();
    }
}

void TfmDeclaration::qUsageTypesBeforePost(db::Query& DataSet) {
    // Each usage-type row gets the current header's ID just before it is stored.
    DataSet.fieldByName(QStringLiteral("Declaration_ID")).setValue(valueOf(*qDec, "ID"));
}

void TfmDeclaration::edForestryChange() {
    // The filter box may not exist; then a change of the forestry text is ignored.
    if (cbForestryFilter != nullptr) {
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("edForestry"))) {
            // Without a header forestry the box keeps a caption a person can read.
            cbForestryFilter->setText(e->text().isEmpty() ? QStringLiteral("По умолчанию")
                                                          : e->text());
        }
    }
}

// Sets the survey box from the header row; called from OpenHeader and whenever the header rows are
// reset or the row changes.
void TfmDeclaration::ShowSurveyWork() {
    const QSignalBlocker block(cbSurveyWorkBool);
    // A closed or empty header shows the box unchecked.
    if (!qDec->isOpen() || qDec->isEmpty()) {
        cbSurveyWorkBool->setChecked(false);
        return;
    }
    // Read as the writer reads it: an integer above 0 is checked; what another program
    // stored that is no number ('', 'да') is unchecked and does not stop the load.
    const db::Field& f = qDec->fieldByName(QStringLiteral("SurveyWorkBool"));
    const std::optional<double> v = base::textToNumber(f.asString());
    // The cast truncates toward zero: "3" and "2.7" check the box, "0", "0.5" and "-1" leave it
    // clear, and text that is no number leaves it clear.
    cbSurveyWorkBool->setChecked(v && static_cast<qint64>(*v) > 0);
}

// Puts the header into edit if needed and writes 1 or 0; the row is not posted here and is stored
// with the header's other pending changes.
void TfmDeclaration::cbSurveyWorkBoolClick() {
    if (!qDec->isOpen() || qDec->isEmpty()) {
        return;
    }
    if (!qDec->isEditing()) {
        qDec->edit();
    }
    qDec->fieldByName(QStringLiteral("SurveyWorkBool"))
        .setValue(cbSurveyWorkBool->isChecked() ? 1 : 0);
}

// Tag 0 opens the usage-type chooser, tag 1 deletes the current row after confirmation, and any
// other tag only returns focus. The list is read again only when something changed; focus goes
// back to the grid whenever the list is open.
void TfmDeclaration::sbUsageTypeClick(int tag) {
    if (!qUsageTypes->isOpen()) {
        return;
    }
    bool changed = false;
    if (tag == 0) {
        // ShowUsageTypes reports whether the kinds of use changed.
        changed = ShowUsageTypes(this, *dm, *qUsageTypes);
    } else if (tag == 1) {
        if (hasRows(qUsageTypes) && askDelete(this)) {
            qUsageTypes->remove();
            changed = true;
        }
    }
    if (changed) {
        qUsageTypes->refresh();
    }
    grUsageTypes->setFocus();
}

// Opens the document editor on the contract the box shows; only when the editor confirms is the ID
// written to Contract_ID.
void TfmDeclaration::aDecContractSelectExecute() {
    QVariant id = cbContract != nullptr ? cbContract->currentKey() : QVariant();
    if (!DocumentEditor(this, *dm, id)) {
        return;
    }
    if (!qDec->isEditing()) {
        qDec->edit();
    }
    qDec->fieldByName(QStringLiteral("Contract_ID")).setValue(id);
    // Posted at once, so the header holds the new contract before both document lists are read
    // again.
    qDec->post();
    dm->qDocs->refresh();
    // The list is read again, so the box shows a new or renamed contract.
    qDocList->refresh();
}

// Works like the contract command: the editor opens on the partner the box shows, and only a
// confirmed edit writes Partner_ID and posts.
void TfmDeclaration::aDecPartnerSelectExecute() {
    QVariant id = cbPartner != nullptr ? cbPartner->currentKey() : QVariant();
    if (!PartnerEditor(this, *dm, id)) {
        return;
    }
    if (!qDec->isEditing()) {
        qDec->edit();
    }
    qDec->fieldByName(QStringLiteral("Partner_ID")).setValue(id);
    // The post re-reads the header: the signer comes from the partner.
    qDec->post();
    dm->qPartners->refresh();
}

// ---------------------------------------------------------------------------------------------
// Documents and partners pages

void TfmDeclaration::aDocAddExecute() {
    // Add starts the editor with ID 0 where Edit passes the current row's ID; afterwards the
    // documents grid is read again, placed on id as it stands after the editor, and the contract
    // list is read again too.
    QVariant id = 0;
    if (!DocumentEditor(this, *dm, id)) {
        return;
    }
    dm->qDocs->refresh();
    dm->qDocs->locate(QStringLiteral("ID"), id);
    qDocList->refresh();
}

void TfmDeclaration::aDocEditExecute() {
    if (!hasRows(dm->qDocs)) {
        return;
    }
    QVariant id = valueOf(*dm->qDocs, QStringLiteral("ID"));
    if (!DocumentEditor(this, *dm, id)) {
        return;
    }
    dm->qDocs->refresh();
    dm->qDocs->locate(QStringLiteral("ID"), id);
    qDocList->refresh();
}

void TfmDeclaration::aDocDelExecute() {
    if (!hasRows(dm->qDocs) || !askDelete(this)) {
        return;
    }
    // Removes the current document and reads the contract list again so the box no longer offers
    // it.
    dm->qDocs->remove();
    qDocList->refresh();
}

void TfmDeclaration::aDocFromDictionaryExecute() {
    // Pending edits are stored first so the copy works on stored rows; the contract list is read
    // again only when the copy returns a non-null ID.
    StorePending();
    const QVariant id =
        CopyFromDictionary(this, *dm, TExchangeTable::Documents, TExchangeVariant::Declaration,
                           QStringLiteral("aDocFromDictionaryExecute"));
    if (!id.isNull()) {
        qDocList->refresh();
    }
}

void TfmDeclaration::aDocToDictiomaryExecute() {
    // Pending edits are stored first so what goes to the dictionary is what the person sees.
    StorePending();
    CopyToDictionary(this, *dm, TExchangeTable::Documents, TExchangeVariant::Declaration,
                     QStringLiteral("aDocToDictiomaryExecute"));
}

void TfmDeclaration::aPartnerAddExecute() {
    QVariant id = 0;
    if (!PartnerEditor(this, *dm, id)) {
        return;
    }
    dm->qPartners->refresh();
    dm->qPartners->locate(QStringLiteral("ID"), id);
}

void TfmDeclaration::aPartnerEditExecute() {
    if (!hasRows(dm->qPartners)) {
        return;
    }
    QVariant id = valueOf(*dm->qPartners, QStringLiteral("ID"));
    if (!PartnerEditor(this, *dm, id)) {
        return;
    }
    dm->qPartners->refresh();
    dm->qPartners->locate(QStringLiteral("ID"), id);
    // The header shows the forest user's representative as signer.
    if (qDec->isOpen() && !qDec->isEditing()) {
        qDec->refresh();
    }
}

void TfmDeclaration::aPartnerDelExecute() {
    if (!hasRows(dm->qPartners) || !askDelete(this)) {
        return;
    }
    dm->qPartners->remove();
}

void TfmDeclaration::aPartnerFromDictionaryExecute() {
    // Pending edits are stored first, as for documents.
    StorePending();
    const QVariant id =
        CopyFromDictionary(this, *dm, TExchangeTable::Partners, TExchangeVariant::Declaration,
                           QStringLiteral("aPartnerFromDictionaryExecute"));
    if (!id.isNull()) {
        // The forest user's identity document came along.
        dm->qDocs->refresh();
        qDocList->refresh();
    }
}

void TfmDeclaration::aPartnerToDictionaryExecute() {
    StorePending();
    CopyToDictionary(this, *dm, TExchangeTable::Partners, TExchangeVariant::Declaration,
                     QStringLiteral("aPartnerToDictionaryExecute"));
}

// ---------------------------------------------------------------------------------------------
// Print and XML

std::unique_ptr<periodic::TXmlPeriodicWriter> TfmDeclaration::CreateWriter() {
    // The XML writer reads the header, the kinds of use and the appendix rows through these four.
    return std::make_unique<TXmlDeclaration>(dm, qDec, qUsageTypes, qData);
}

void TfmDeclaration::DeclarationXmlClick() {
    // The writer reopens the appendix rows kind by kind; whatever happens, they show the
    // selected tab again afterwards.
    struct Reopen {
        // Its destructor runs when the function leaves, normally or by an exception; it catches
        // inside because a throw from a destructor during unwinding would end the program.
        TfmDeclaration* form;
        ~Reopen() {
            try {
                form->tcDataTypeChange();
            } catch (const std::exception& e) {
                ui::showError(form, base::messageOf(e));
            }
        }
    } reopen{this};
    // The frame's XML routine, now reached only through this wrapper.
    bbXmlClick();
}

void TfmDeclaration::PrintReport() {
    // The print is given the header and the kinds of use as its sources.
    PrintDeclaration(this, DeclarationPrintSources{dm, qDec, qUsageTypes});
}
