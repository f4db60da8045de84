/*
 * One form class serves both the fire-security and the forest-protection report dialogs, and every
 * difference between them lives in a FederalDialogSpec that describe builds once for each kind.
 * CreateModule makes the report's data module through the spec's factory and then calls Build,
 * which lays out the header page, the indicator-row grid, the attachment grid and two read-only
 * grids over the shared documents and partners queries. FormShow starts the load, and tmrTimer
 * connects to the database and opens the queries in a fixed order; FormClose closes them. Pickers
 * write the header and row queries through lookup dialogs, pmAddRowsClick pastes clipboard lines
 * into the rows table, and the print and XML buttons first store pending edits and reread the
 * data.
 */
#include "reports/federal_305/federal_form.h"

#include <QAction>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/report_error.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/paste.h"
#include "core/forms/row_commands.h"
#include "core/routines.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "reports/federal_305/federal_module.h"
#include "reports/federal_305/federal_print.h"
#include "reports/federal_305/xml_federal_writer.h"
#include "reports/xml_common/show_findings.h"

namespace federal305 {

namespace {

using forms::keyText;
using forms::openForWriting;
using forms::textOf;
using forms::valueOf;
using ModuleControlsSuspended = forms::AllControlsSuspended;

// Returns a "..." tool button that triggers the given action and takes its tooltip; its name is
// the action's name plus "Button", so aPartnerSelect gives aPartnerSelectButton.
QToolButton* ellipsisButton(QWidget* parent, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setObjectName(action->objectName() + QStringLiteral("Button"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(action->toolTip());
    ui::setTabButton(b);
    QObject::connect(b, &QToolButton::clicked, action, [action] { action->trigger(); });
    return b;
}

// The empty handler only marks the column as having a button: Build tests each column's button and
// replaces every set one with a handler that triggers aEditRow for that column.
ui::ColumnSpec picker(const QString& field, const QString& title, int width) {
    return ui::ColumnSpec(field, title, width).withButton([] {});
}

// Writes the document with the report's own writer over its data module.
template <class Writer, class Module>
bool writeDocument(QWidget*, Module* module, const QString& xmlPath, const QString& xmlFile,
                   const QString& imgPath, const QString& guid) {
    Writer writer(module);
    writer.XmlPath = xmlPath;
    writer.XmlFile = xmlFile;
    writer.ImgPath = imgPath;
    writer.DocGUID = guid;
    // The writer's findings, once its read of the project has ended, then the schema's
    // verdict, in the module window's boxes.
    QWidget* owner = module->dm->ownerWindow();
    // CreateXml runs inside exportThenShowFindings through the lambda, so the writer's findings
    // are collected around the write itself, and ok is whatever that call returns.
    const bool ok = xmlcommon::exportThenShowFindings(writer.findings(), owner,
                                                      [&] { return writer.CreateXml(); });
    // This check does not depend on ok, so a schema message is shown even when the write itself
    // reported success.
    if (!writer.ValidationMessage.isEmpty()) {
        ui::showError(owner, writer.ValidationMessage);
    }
    return ok;
}

// Instantiated once per module type, so the spec can store a plain function pointer and the form
// can make its module without naming the concrete type.
template <class Module>
TdmFederalReport* createModule(QObject* owner, std::uintptr_t host, const QString& appFolder,
                               const QString& databaseFile) {
    return new Module(owner, host, appFolder, databaseFile);
}

// The static_cast relies on the module having been made by the createModule of the same spec;
// describe pairs the two per report kind, and mixing the pairs would cast to the wrong type.
template <class Writer, class Module>
bool writeXml(QWidget* parent, TdmFederalReport& module, const QString& xmlPath,
              const QString& xmlFile, const QString& imgPath, const QString& guid) {
    return writeDocument<Writer>(parent, static_cast<Module*>(&module), xmlPath, xmlFile, imgPath,
                                 guid);
}

// The two dialogs side by side, field by field: the fire-security value first, the protection
// value second.
FederalDialogSpec describe(bool fireSecurity) {
    // Picks the first argument for fire security and the second for protection. Both arguments are
    // evaluated and must share one type, because the conditional expression returns one of them.
    const auto either = [fireSecurity](auto fire, auto protection) {
        return fireSecurity ? fire : protection;
    };
    FederalDialogSpec d;
    d.formName =
        either(QStringLiteral("fmForestFireSecurity"), QStringLiteral("fmForestProtection"));
    d.caption = either(QStringLiteral("Отчет об охране лесов от пожаров"),
                       QStringLiteral("Отчет о защите лесов"));
    d.clientSize = either(QSize(1156, 561), QSize(1072, 553));
    d.xmlCaption = either(QStringLiteral("Отчет об охр. лесов от пож. (Xml-файл)"),
                          QStringLiteral("Отчет о защите лесов (Xml-файл)"));
    d.reportCaption = either(QStringLiteral("Отчет об охр. лесов от пож. (отчет)"),
                             QStringLiteral("Отчет о защите лесов (отчет)"));
    d.buttonWidth = either(220, 194);
    d.rowsPage = either(QStringLiteral("tsFireSecurity"), QStringLiteral("tsProtection"));
    d.rowsCaption = either(QStringLiteral("Показатели охраны лесов от пожаров"),
                           QStringLiteral("Мероприятия по защите лесов"));
    d.rowsGrid = either(QStringLiteral("grFireSecurity"), QStringLiteral("grProtection"));
    d.openingLog = either(QStringLiteral("Открытие отчета об охране лесов от пожаров..."),
                          QStringLiteral("Открытие отчета о защите лесов..."));
    d.closingLog = either(QStringLiteral("Окно отчета охраны лесов от пожаров закрыто."),
                          QStringLiteral("Окно отчета защиты лесов закрыто."));
    // The %s is filled with the export's GUID by base::format in bbXmlClick, so for example the
    // proposed name is forestFireSecurity_ followed by the GUID.
    d.xmlProposed =
        either(QStringLiteral("forestFireSecurity_%s"), QStringLiteral("forestProtection_%s"));
    d.xmlFile =
        either(QStringLiteral("forestFireSecurity.xml"), QStringLiteral("forestProtection.xml"));
    // SelectReportRate rewrites the row even when the picked indicator equals this value and is
    // unchanged; protection's 0 turns that off.
    d.resetRate = either(126, 0);
    // True only for protection; Build chooses the row-command key map from it.
    d.delDeletesRow = !fireSecurity;
    // A member pointer into TSettings that the constructor passes to TGridReportForm.
    d.rect = either(&TSettings::FireSecurity, &TSettings::Protection);
    d.createModule =
        either(&createModule<TdmForestFireSecurity>, &createModule<TdmForestProtection>);
    // Each writer is paired with its own module type; writeXml casts the module to that type.
    d.writeXml = either(&writeXml<TXmlForestFireSecurity_v3_0_5, TdmForestFireSecurity>,
                        &writeXml<TXmlForestProtection_v3_0_5, TdmForestProtection>);
    return d;
}

}  // namespace

const FederalDialogSpec& FederalDialogSpec::FireSecurity() {
    // A function-local static is built on its first call and reused by every later form of this
    // kind.
    static const FederalDialogSpec s = describe(true);
    return s;
}

const FederalDialogSpec& FederalDialogSpec::Protection() {
    static const FederalDialogSpec s = describe(false);
    return s;
}

TFederalReportForm::TFederalReportForm(const FederalDialogSpec& spec, QWidget* parent)
    : TGridReportForm(spec.rect, parent), spec_(spec) {
    // The object name comes from the spec, so the two dialogs are named fmForestFireSecurity and
    // fmForestProtection.
    setObjectName(spec_.formName);
}

void TFederalReportForm::CreateModule(std::uintptr_t host, const QString& appFolder,
                                      const QString& databaseFile) {
    // A second call returns early, so the module and every widget are made only once per form.
    if (module_ != nullptr) {
        return;
    }
    // The form itself is passed as the module's owner. dm is taken from the module, because Build
    // and the load both read dm.
    module_ = spec_.createModule(this, host, appFolder, databaseFile);
    dm = module_->dm;
    WriteLog(dm->AppPath, kLogForestry, QStringLiteral("Файл БД: ") + dm->dbFile);
    // Build reads module_ and dm, so it must run only after both are set.
    Build();
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TFederalReportForm::Build() {
    setWindowTitle(spec_.caption);
    dialogs::applyDialogFont(this);
    resize(spec_.clientSize);

    // Wraps a member handler so that each action's slot calls it through run rather than directly.
    const auto command = [this](void (TFederalReportForm::*handler)()) {
        return [this, handler] { run([this, handler] { (this->*handler)(); }); };
    };
    // Makes a header-picker action bound to its handler and tags it with the "Header" category.
    const auto header = [&](QAction*& a, const char* name, const char* caption,
                            void (TFederalReportForm::*handler)()) {
        a = ui::makeAction(this, QString::fromLatin1(name), QString::fromUtf8(caption), {},
                           command(handler));
        a->setProperty("category", QStringLiteral("Header"));
    };
    header(aSubjectSelect, "aSubjectSelect", "Субъект РФ",
           &TFederalReportForm::aSubjectSelectExecute);
    header(aMunicipalSelect, "aMunicipalSelect", "Выбрать муниципальный район",
           &TFederalReportForm::aMunicipalSelectExecute);
    header(aExAutoritySelect, "aExAutoritySelect", "Выбрать орган гос. власти",
           &TFederalReportForm::aExAutoritySelectExecute);
    header(aForestrySelect, "aForestrySelect", "Наименование лесничества",
           &TFederalReportForm::aForestrySelectExecute);
    header(aPartnerSelect, "aPartnerSelect", "Отправитель документа",
           &TFederalReportForm::aPartnerSelectExecute);
    header(aContractSelect, "aContractSelect", "Информация о документе основания",
           &TFederalReportForm::aContractSelectExecute);

    // The row commands' keys work while the focus is in a grid (its in-place editors
    // included), so a text box of the header keeps its own Del and Enter. The fire-security
    // grids clear a cell with Del and delete the row with Ctrl+Del; the protection grids
    // delete the row with Del and clear cells from the toolbar and menu only.
    if (spec_.delDeletesRow) {
        // The first key deletes a row and the second clears a cell, as the comment above
        // describes. The third slot carries Del only in the protection dialog.
        CreateRowCommands({Qt::Key_Delete, {}, Qt::Key_Delete});
    } else {
        CreateRowCommands({Qt::CTRL | Qt::Key_Delete, Qt::Key_Delete, {}});
    }
    aAddRows = ui::makeAction(this, QStringLiteral("aAddRows"), QStringLiteral("Добавить строки"),
                              {}, command(&TFederalReportForm::aAddRowsExecute));
    aAddRows->setProperty("category", QStringLiteral("Commands"));
    // The action is taken off the form's own action list, so it is reached only from the toolbar
    // that BuildCommandToolbar builds from it below.
    removeAction(aAddRows);

    pmAddRows = new QMenu(this);
    pmAddRows->setObjectName(QStringLiteral("pmAddRows"));
    QAction* fromClipboard = pmAddRows->addAction(QStringLiteral("из буфера обмена"));
    fromClipboard->setObjectName(QStringLiteral("miAddRows4"));
    fromClipboard->setData(4);
    // Like the actions, the menu item calls its handler through run.
    connect(fromClipboard, &QAction::triggered, this,
            [this] { run([this] { pmAddRowsClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // BuildCommandToolbar sets tbCmds, so it must run before tbCmds is added to the layout.
    BuildCommandToolbar(aAddRows, true);
    layout->addWidget(tbCmds);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    // The stretch factor of 1 gives all spare height to the tabs, so the toolbar and the button
    // panel keep their own heights.
    layout->addWidget(pc, 1);

    // Header page.
    tsHeader = new QWidget(pc);
    tsHeader->setObjectName(QStringLiteral("tsHeader"));
    auto* headerLayout = new QVBoxLayout(tsHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    sbHeader = new QScrollArea(tsHeader);
    sbHeader->setObjectName(QStringLiteral("sbHeader"));
    // A resizable scroll area lets the header fill the page and scroll when the window is too
    // small for it.
    sbHeader->setWidgetResizable(true);
    sbHeader->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(sbHeader);
    content->setObjectName(QStringLiteral("pnHeader"));
    buildHeader(content);
    sbHeader->setWidget(content);
    headerLayout->addWidget(sbHeader);
    // F5 reads the header again, as it does a grid: how a refused header edit is left.
    tsHeader->addAction(aRefreshTable);
    pc->addTab(tsHeader, QStringLiteral("Общие сведения"));
    // A header another program deleted while the window is open is made again at its next
    // read, so that what the person types then is stored.
    module_->qHdr->events.afterRefresh = [this](db::Query& q) { TdmFDac::EnsureHeaderRow(&q); };

    // The indicator rows.
    grRows = makeGrid(spec_.rowsGrid);
    {
        // The column order matters: RunPicker and the paste map cells by field name, but the
        // button handlers below capture each column's index.
        QList<ui::ColumnSpec> columns = {
            ui::ColumnSpec(QStringLiteral("RowNn"), QStringLiteral("Nn"), 35)
                .centred()
                .asReadOnly(),
            // The indicator is picked, and the row's wording of it typed.
            picker(QStringLiteral("ReportRate"), QStringLiteral("Мероприятие"), 500).typedToo(),
            picker(QStringLiteral("Forestry"), QStringLiteral("Лесничество"), 150),
            picker(QStringLiteral("SubForestry"), QStringLiteral("Участковое лесничество"), 170),
            picker(QStringLiteral("Tract"), QStringLiteral("Наименование урочища"), 150),
            {QStringLiteral("Quarter"), QStringLiteral("N лесного квартала"), 60},
            {QStringLiteral("TaxationUnit"), QStringLiteral("N л/т выдела"), 50},
            ui::ColumnSpec(QStringLiteral("Value"), QStringLiteral("Объем вып. мер."), 80).right(),
            picker(QStringLiteral("UnitType"), QStringLiteral("Ед. изм."), 70),
            ui::ColumnSpec(QStringLiteral("Year"), QStringLiteral("Год мер."), 40).centred(),
        };
        // Each marked button gets a handler that selects its own column and triggers aEditRow. The
        // index c is captured by value, so every button keeps its column.
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].button) {
                columns[c].button = [this, c] {
                    grRows->setSelectedColumn(c);
                    aEditRow->trigger();
                };
            }
        }
        grRows->setColumns(columns);
        // Three title lines leave room for the long wrapped captions; the rows are 19 pixels high
        // and may be resized.
        grRows->setTitleLines(3);
        grRows->setRowPixels(19);
        grRows->setRowsResizable(true);
        // The rows grid reads the module's qRows; qRows is opened later in tmrTimer.
        grRows->setDataset(module_->qRows);
    }
    tsRows = addGridPage(spec_.rowsPage, spec_.rowsCaption, grRows);

    grAttachments = makeGrid(QStringLiteral("grAttachments"));
    {
        QList<ui::ColumnSpec> columns = {
            ui::ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly(),
            picker(QStringLiteral("Attachment"), QStringLiteral("Файл вложения"), 600),
        };
        // Column 1 is the Attachment picker, the only column here with a button.
        columns[1].button = [this] {
            grAttachments->setSelectedColumn(1);
            aEditRow->trigger();
        };
        grAttachments->setColumns(columns);
        grAttachments->setTitleLines(2);
        grAttachments->setDataset(module_->qAtt);
    }
    tsAttachments = addGridPage(QStringLiteral("tsAttachments"), QStringLiteral(" Файлы вложений "),
                                grAttachments);

    // Builds a read-only, whole-row-select grid with fitted columns over one of dm's shared
    // queries, so it edits neither the documents nor the partners list.
    const auto sharedGrid = [this](const QString& name, db::Query* q,
                                   QList<ui::ColumnSpec> columns) {
        ui::DataGrid* grid = makeGrid(name);
        grid->setColumns(std::move(columns));
        grid->setTitleLines(2);
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setFitColumns(true);
        grid->setDataset(q);
        return grid;
    };
    // The column sets come from DocumentColumns and PartnerColumns, which this file does not
    // define.
    grDocs = sharedGrid(QStringLiteral("grDocs"), dm->qDocs, DocumentColumns());
    tsDocs = addGridPage(QStringLiteral("tsDocs"), QStringLiteral(" Документы "), grDocs);
    grPartners = sharedGrid(QStringLiteral("grPartners"), dm->qPartners, PartnerColumns());
    tsPartners =
        addGridPage(QStringLiteral("tsPartners"), QStringLiteral(" Лесопользователи "), grPartners);
    // Switching tabs moves focus into the page's grid; see pcChange.
    connect(pc, &QTabWidget::currentChanged, this, [this](int i) { pcChange(i); });

    // Buttons.
    BuildOutputButtons(spec_.xmlCaption, spec_.reportCaption, spec_.buttonWidth);
    // The output buttons come from BuildOutputButtons with the spec's captions and width, then sit
    // in a fixed 45-pixel panel under the tabs.
    pnButtons->setFixedHeight(45);
    pnButtons->layout()->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(pnButtons);
}

// A double click works like a column's "..." button: both trigger aEditRow.
ui::DataGrid* TFederalReportForm::makeGrid(const QString& name) {
    // Made on the form and moved onto its page by addGridPage.
    ui::DataGrid* grid = MakeCommandGrid(this, name);
    // The grid is made on the form, and addGridPage later moves it onto its page.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { aEditRow->trigger(); });
    return grid;
}

QWidget* TFederalReportForm::addGridPage(const QString& name, const QString& caption,
                                         ui::DataGrid* grid) {
    auto* page = new QWidget(pc);
    page->setObjectName(name);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    // setParent moves the grid from the form onto the page before it is added to the page's
    // layout.
    grid->setParent(page);
    l->addWidget(grid);
    pc->addTab(page, caption);
    return page;
}

// Lays the header's controls out as label and control rows on a grid layout; each control is bound
// to a field of qHdr. The line helper adds one row and moves the row counter on, so rows appear in
// call order.
void TFederalReportForm::buildHeader(QWidget* content) {
    db::Query* hdr = module_->qHdr;
    const ReportTraits& t = module_->traits();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // Column 2 is empty but stretches, taking the spare width, so the labels and controls stay
    // packed on the left.
    grid->setColumnStretch(2, 1);
    int row = 0;
    QToolButton* partnerButton = nullptr;
    QToolButton* contractButton = nullptr;
    const auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, content);
        l->setObjectName(name);
        return l;
    };
    // The label goes right-aligned in column 0 and the control left-aligned in column 1. Making
    // the control the label's buddy lets the label's mnemonic move focus to it.
    const auto line = [&](QLabel* l, QWidget* control) {
        l->setBuddy(control);
        grid->addWidget(l, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    const auto box = [&]() {
        auto* w = new QWidget(content);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        return std::make_pair(w, h);
    };
    // A date edit 100 pixels wide, bound to the given header field and placed on the given parent,
    // which is either a row box or the content itself.
    const auto date = [&](QWidget* parent, const QString& name, const QString& field) {
        auto* e = new ui::DbDateEdit(parent);
        e->setObjectName(name);
        e->setField(hdr, field);
        e->setFixedWidth(100);
        return e;
    };
    // A 500-pixel edit bound to a header field whose "..." runs the given picker action.
    const auto pickerEdit = [&](const QString& name, const QString& field, QAction* action) {
        auto* e = new ui::DbEllipsisEdit(content);
        e->setObjectName(name);
        e->setField(hdr, field);
        e->setAction(action);
        e->setFixedWidth(500);
        return e;
    };

    {
        auto [w, h] = box();
        edNumber = new ui::DbLineEdit(w);
        edNumber->setObjectName(QStringLiteral("edNumber"));
        // The number and date fields are named by the module's traits, so they can differ between
        // the reports; the other header fields are fixed names.
        edNumber->setField(hdr, t.number);
        edNumber->setFixedWidth(150);
        dtDate = date(w, QStringLiteral("dtDate"), t.date);
        h->addWidget(edNumber);
        h->addWidget(label(QStringLiteral("llDate"), QStringLiteral("от")));
        h->addWidget(dtDate);
        h->addStretch();
        line(label(QStringLiteral("llNumber"), QStringLiteral("Номер документа")), w);
    }
    {
        auto [w, h] = box();
        dtDateBegin = date(w, QStringLiteral("dtDateBegin"), QStringLiteral("DateBegin"));
        dtDateEnd = date(w, QStringLiteral("dtDateEnd"), QStringLiteral("DateEnd"));
        h->addWidget(dtDateBegin);
        h->addWidget(label(QStringLiteral("llPeriodDash"), QStringLiteral("-")));
        h->addWidget(dtDateEnd);
        h->addStretch();
        line(label(QStringLiteral("llPeriod"), QStringLiteral("Деклар. период")), w);
    }
    // The four picker edits bind the name fields, such as Subject, while the pickers write the _ID
    // keys through HeaderSelect.
    edSubject = pickerEdit(QStringLiteral("edSubject"), QStringLiteral("Subject"), aSubjectSelect);
    line(label(QStringLiteral("llSubject"), QStringLiteral("Субъект РФ")), edSubject);
    edMunicapalDictrict = pickerEdit(QStringLiteral("edMunicapalDictrict"),
                                     QStringLiteral("MunicipalDistrict"), aMunicipalSelect);
    line(label(QStringLiteral("llMunicipalDistrict"), QStringLiteral("Муниципал. район")),
         edMunicapalDictrict);
    edExAuthority = pickerEdit(QStringLiteral("edExAuthority"), QStringLiteral("ExAuthority"),
                               aExAutoritySelect);
    line(label(QStringLiteral("llExAuthority"), QStringLiteral("Орган гос. власти")),
         edExAuthority);
    edForestry =
        pickerEdit(QStringLiteral("edForestry"), QStringLiteral("Forestry"), aForestrySelect);
    line(label(QStringLiteral("llForestry"), QStringLiteral("Лесничество")), edForestry);
    {
        auto [w, h] = box();
        cbPartner = new ui::DbLookupCombo(w);
        cbPartner->setObjectName(QStringLiteral("cbPartner"));
        cbPartner->setField(hdr, QStringLiteral("Partner_ID"));
        // Shows PartnerName from dm's shared partners list and stores the chosen row's ID into the
        // header's Partner_ID.
        cbPartner->setList(dm->qPartners, QStringLiteral("ID"), QStringLiteral("PartnerName"));
        cbPartner->setFixedWidth(500);
        h->addWidget(cbPartner);
        partnerButton = ellipsisButton(w, aPartnerSelect);
        h->addWidget(partnerButton);
        h->addStretch();
        line(label(QStringLiteral("llPartner"), QStringLiteral("Отправитель документа")), w);
    }
    dtSignerDate = date(content, QStringLiteral("dtSignerDate"), QStringLiteral("Signer_Date"));
    line(label(QStringLiteral("llSignerDate"), QStringLiteral("Дата подписания")), dtSignerDate);
    {
        auto [w, h] = box();
        cbContract = new ui::DbLookupCombo(w);
        cbContract->setObjectName(QStringLiteral("cbContract"));
        cbContract->setField(hdr, QStringLiteral("Contract_ID"));
        // Lists the module's qDocList by Content and stores the chosen ID into Contract_ID.
        cbContract->setList(module_->qDocList, QStringLiteral("ID"), QStringLiteral("Content"));
        cbContract->setFixedWidth(500);
        h->addWidget(cbContract);
        contractButton = ellipsisButton(w, aContractSelect);
        h->addWidget(contractButton);
        h->addStretch();
        line(label(QStringLiteral("llContract"), QStringLiteral("Документ")), w);
    }
    edContractRegNumber = new ui::DbLineEdit(content);
    edContractRegNumber->setObjectName(QStringLiteral("edContractRegNumber"));
    edContractRegNumber->setField(hdr, QStringLiteral("Contract_RegNumber"));
    edContractRegNumber->setFixedWidth(300);
    line(label(QStringLiteral("llContractRegNumber"),
               QStringLiteral("Номер гос. регистрации права")),
         edContractRegNumber);
    dtContractRegDate =
        date(content, QStringLiteral("dtContractRegDate"), QStringLiteral("Contract_RegDate"));
    line(label(QStringLiteral("llContractRegDate"), QStringLiteral("Дата гос. регистрации права")),
         dtContractRegDate);
    // The stretch after the last row pushes every row to the top of the page.
    grid->setRowStretch(row, 1);
    // Sets the tab order explicitly, field by field, so focus moves in the order of the header's
    // lines.
    QWidget::setTabOrder(edNumber, dtDate);
    QWidget::setTabOrder(dtDate, dtDateBegin);
    QWidget::setTabOrder(dtDateBegin, dtDateEnd);
    QWidget::setTabOrder(dtDateEnd, edSubject);
    QWidget::setTabOrder(edSubject, edMunicapalDictrict);
    QWidget::setTabOrder(edMunicapalDictrict, edExAuthority);
    QWidget::setTabOrder(edExAuthority, edForestry);
    QWidget::setTabOrder(edForestry, cbPartner);
    // Each "..." follows the box it fills.
    QWidget::setTabOrder(cbPartner, partnerButton);
    QWidget::setTabOrder(partnerButton, dtSignerDate);
    QWidget::setTabOrder(dtSignerDate, cbContract);
    QWidget::setTabOrder(cbContract, contractButton);
    QWidget::setTabOrder(contractButton, edContractRegNumber);
    QWidget::setTabOrder(edContractRegNumber, dtContractRegDate);
}

// ---------------------------------------------------------------------------------------------
// Showing, loading, closing

void TFederalReportForm::FormShow() {
    // Returns at once when no module was made, or when the load has already started, so a second
    // show does not load the data again.
    if (dm == nullptr || loadStarted_) {
        return;
    }
    WriteLog(dm->AppPath, kLogForestry, QStringLiteral("Открыть окно begin"));
    // dm->Handle takes the window's native id; tmrTimer passes it to ReportError as the message's
    // window.
    dm->Handle = static_cast<std::uintptr_t>(winId());
    pc->setCurrentWidget(tsHeader);
    // The header tab is shown with the focus on the XML button before the load starts.
    bbXml->setFocus();
    StartLoad();
}

void TFederalReportForm::tmrTimer() {
    // The timer is stopped first, so the load runs once however the timer was set.
    tmr->stop();
    try {
        WriteLog(dm->AppPath, kLogForestry, spec_.openingLog);
        // When Connect fails, the window closes before any query is opened.
        if (!dm->Connect()) {
            // The module has shown its message.
            close();
            return;
        }
        WriteLog(dm->AppPath, kLogForestry,
                 QStringLiteral("Соединение с БД: ") + dm->con->fileName());
        // The lists read by the header's combos, qDocList and qPartners, are opened before qHdr.
        // The header row is made before the rows are opened.
        module_->qDocList->open();
        dm->qDocs->open();
        // Each grid's widths are set right after its query opens.
        grDocs->setColumnWidths({50, 100, 300, 70, 300, 40});
        dm->qPartners->open();
        grPartners->setColumnWidths({50, 350, 100, 105, 150, 100, 250});
        module_->qHdr->open();
        // The one header row of the project database, every column but ID empty.
        MakeHeaderRow();
        module_->qRows->open();
        grRows->setColumnWidths({35, 500, 150, 170, 150, 60, 50, 80, 70});
        module_->qAtt->open();
        // Grid sizes are scaled by dm->cWinScale only after every query is open.
        ui::scaleGrids(this, dm->cWinScale);
    } catch (const std::exception& e) {
        // Any std::exception is reported under the name tmrTimer. The window stays open with
        // whichever queries opened before the failure.
        ReportError(dm->Handle, dm->AppPath, kLogForestry, ui::kCaptionError,
                    QStringLiteral("tmrTimer"), base::messageOf(e));
    }
}

// Closes the same six queries that tmrTimer opens, the module's and dm's shared ones, then logs
// the closing line.
void TFederalReportForm::FormClose() {
    module_->qDocList->close();
    dm->qDocs->close();
    dm->qPartners->close();
    module_->qHdr->close();
    module_->qRows->close();
    module_->qAtt->close();
    WriteLog(dm->AppPath, kLogForestry, spec_.closingLog);
}

// Only the module's three editable queries count as pending; the shared documents and partners
// grids are read-only here.
std::vector<db::Query*> TFederalReportForm::PendingQueries() const {
    return {module_->qHdr, module_->qRows, module_->qAtt};
}

void TFederalReportForm::aRefreshTableExecute() {
    // Any page other than the header refreshes through the base class.
    if (pc->currentWidget() != tsHeader) {
        TGridReportForm::aRefreshTableExecute();
        return;
    }
    // A change refused because another program stored the row meanwhile is dropped, and the
    // row is shown as stored.
    RefreshOpen({module_->qHdr});
}

void TFederalReportForm::pcChange(int index) {
    // PageGrid returns null for the header page, so there the focus stays where it was.
    if (ui::DataGrid* grid = PageGrid(pc->widget(index))) {
        grid->setFocus();
    }
}

// Maps a page to its grid: the rows and attachments pages are this form's, and every other page
// goes to SharedPageGrid.
ui::DataGrid* TFederalReportForm::PageGrid(QWidget* page) const {
    if (page == nullptr) {
        return nullptr;
    }
    if (page == tsRows) {
        return grRows;
    }
    if (page == tsAttachments) {
        return grAttachments;
    }
    return SharedPageGrid(page);
}

ui::DataGrid* TFederalReportForm::ActiveGrid() const {
    return PageGrid(pc->currentWidget());
}

db::Query* TFederalReportForm::HeaderQuery() const {
    return module_->qHdr;
}

db::Query* TFederalReportForm::DocList() const {
    return module_->qDocList;
}

// ---------------------------------------------------------------------------------------------
// Header pickers

void TFederalReportForm::HeaderSelect(const QString& keyField, const QString& caption,
                                      const QString& sql, bool bySubject, const QString& sortField,
                                      const QList<int>& widths, int lines,
                                      const QStringList& clears) {
    // Flow: offer SprSelect starting at the current key; when the key changed, write it, clear the
    // fields that depend on it, and post at once.
    db::Query& hdr = *module_->qHdr;
    // The suspension lasts for the whole call, early returns included.
    dialogs::ControlsSuspended suspended(&hdr);
    QString filter;
    QVariantList values;
    if (bySubject) {
        // The header's subject is bound; with none the list is empty until one is chosen.
        filter = QStringLiteral("Subject_ID = :Subject_ID");
        // The value is bound to :Subject_ID. With an empty subject, the filter matches no row.
        values.append(textOf(hdr, QStringLiteral("Subject_ID")));
    }
    const QVariant current = valueOf(hdr, keyField);
    QVariant code = current;
    if (!SprSelect(this, caption, *dm, sql, QStringLiteral("ID"), code, filter,
                   QStringLiteral("Content"), sortField, widths, lines, false, {}, values)) {
        return;
    }
    // Keys are compared as text, so a value read as an integer and the same key read as a string
    // count as unchanged.
    if (keyText(code) == keyText(current)) {
        return;
    }
    if (!hdr.isEditing()) {
        hdr.edit();
    }
    hdr.fieldByName(keyField).setValue(code);
    // Dependent keys are cleared in the same post. Choosing a subject clears Forestry_ID, because
    // a forestry belongs to one subject.
    for (const QString& c : clears) {
        hdr.fieldByName(c).clear();
    }
    hdr.post();
}

void TFederalReportForm::aSubjectSelectExecute() {
    // The SQL lists ID twice and gives two widths. The list is not filtered by subject, and
    // Forestry_ID is cleared on change.
    HeaderSelect(QStringLiteral("Subject_ID"), QStringLiteral("Субъект РФ"),
                 QStringLiteral("Select ID, ID, Content From d_Subjects"), false,
                 QStringLiteral("ID"), {30, 300}, 1, {QStringLiteral("Forestry_ID")});
}

void TFederalReportForm::aMunicipalSelectExecute() {
    // Only the header's subject's districts: the document refuses a district of another one.
    HeaderSelect(QStringLiteral("MunicipalDistrict_ID"), QStringLiteral("Муниципал. район"),
                 QStringLiteral("Select ID, Content From d_MunicipalDistricts"), true,
                 QStringLiteral("ID"), {800}, 1, {});
}

// Filtered by the header's subject, sorted by Content, and shown with two title lines.
void TFederalReportForm::aExAutoritySelectExecute() {
    HeaderSelect(QStringLiteral("ExAuthority_ID"), QStringLiteral("Орган гос. власти"),
                 QStringLiteral("Select ID, Content, (Select d.Content From d_LandTypes d Where "
                                "d.ID = LandType_ID) as LandType, ID From d_ExAuthorities"),
                 true, QStringLiteral("Content"), {310, 100, 40}, 2, {});
}

// Forestries are filtered by the header's subject and sorted by Content.
void TFederalReportForm::aForestrySelectExecute() {
    HeaderSelect(QStringLiteral("Forestry_ID"), QStringLiteral("Лесничество"),
                 QStringLiteral("Select ID, Content, LandType_name, ID From d_Forestries"), true,
                 QStringLiteral("Content"), {200, 200, 60}, 1, {});
}

// The partners list is reread only when the editor returns true and the list is open.
void TFederalReportForm::aPartnerSelectExecute() {
    dialogs::ControlsSuspended suspended(module_->qHdr);
    const QVariant current = valueOf(*module_->qHdr, QStringLiteral("Partner_ID"));
    QVariant id = current;
    if (PartnerEditor(this, *dm, id) && dm->qPartners->isOpen()) {
        dm->qPartners->refresh();
    }
    // The partner the editor left becomes the header's, like a choice made in the box; it is
    // stored with the header's next post.
    if (keyText(id) != keyText(current) && dm->qPartners->isOpen()) {
        const int row = dm->qPartners->findRow(QStringLiteral("ID"), {id});
        if (row >= 0) {
            cbPartner->choose(row);
        }
    }
}

void TFederalReportForm::aContractSelectExecute() {
    db::Query& hdr = *module_->qHdr;
    dialogs::ControlsSuspended suspended(&hdr);
    QVariant id = valueOf(hdr, QStringLiteral("Contract_ID"));
    // When the editor returns false, nothing is reread and the header is left as it was.
    if (!DocumentEditor(this, *dm, id)) {
        return;
    }
    if (dm->qDocs->isOpen()) {
        dm->qDocs->refresh();
    }
    // The contract list is read again too, so that a new document shows in the box.
    if (module_->qDocList->isOpen()) {
        module_->qDocList->refresh();
    }
    // Unlike HeaderSelect, this writes and posts Contract_ID even when the editor left the same
    // ID.
    if (!hdr.isEditing()) {
        hdr.edit();
    }
    hdr.fieldByName(QStringLiteral("Contract_ID")).setValue(id);
    hdr.post();
}

// ---------------------------------------------------------------------------------------------
// Row pickers

void TFederalReportForm::SelectReportRate(db::Query& DataSet) {
    // Picks an indicator of this report's rate type, then writes its key, its text or a cleared
    // text, and its unit to the row in one post.
    dialogs::ControlsSuspended suspended(&DataSet);
    const QVariant current = valueOf(DataSet, QStringLiteral("ReportRate_ID"));
    QVariant code = current;
    // The rate type restricts the list to indicators with that RateType_ID.
    const int rateType = module_->traits().rateType;
    if (!SprSelect(this, QStringLiteral("Мероприятие"), *dm,
                   QStringLiteral("Select ID, RowNn, RowLine, Content, (Select d.ShortName From "
                                  "d_UnitTypes d Where d.ID = UnitType_ID) as UnitType From "
                                  "d_ReportRates"),
                   QStringLiteral("ID"), code, QStringLiteral("RateType_ID=%1").arg(rateType),
                   QStringLiteral("Content"), QStringLiteral("ID"), {25, 30, 500, 50}, 2, false)) {
        return;
    }
    // Example: in fire security, resetRate is 126, so picking 126 again on a row that already has
    // it still rewrites its text and unit. In protection, resetRate is 0, and an unchanged pick
    // returns here.
    const bool reset = spec_.resetRate != 0 && keyText(code) == QString::number(spec_.resetRate);
    if (keyText(code) == keyText(current) && !reset) {
        return;
    }
    const QString id = keyText(code);
    // The unit and the text are read before the row is opened, so a failed lookup leaves the row
    // unchanged.
    const QString unit = dm->GetContent(QStringLiteral("d_ReportRates"), QStringLiteral("ID"), id,
                                        QStringLiteral("UnitType_ID"), false);
    const QString content =
        module_->traits().rateText == ReportTraits::RateText::Inherited
            ? QString()
            : dm->GetContent(QStringLiteral("d_ReportRates"), QStringLiteral("ID"), id,
                             QStringLiteral("Content"), false);
    // wasEditing records whether an edit was already open, so that on failure only an edit this
    // method opened is cancelled.
    const bool wasEditing = DataSet.isEditing();
    openForWriting(DataSet);
    try {
        // The indicator, its text and its unit change together or not at all: a row left
        // with the new indicator and the old unit would be stored so by the next post.
        DataSet.fieldByName(QStringLiteral("ReportRate_ID")).setValue(code);
        db::Field& rate = DataSet.fieldByName(QStringLiteral("ReportRate"));
        if (module_->traits().rateText == ReportTraits::RateText::Inherited) {
            // The row shows the new indicator's own text: a wording of the old one does not
            // carry.
            rate.clear();
        } else {
            rate.setValue(content);
        }
        db::Field& unitField = DataSet.fieldByName(QStringLiteral("UnitType_ID"));
        if (unit.isEmpty()) {
            unitField.clear();
        } else {
            unitField.setValue(unit);
        }
    } catch (...) {
        if (!wasEditing) {
            DataSet.cancel();
        }
        // The error is rethrown after the cancel, so the caller still sees it.
        throw;
    }
    DataSet.post();
}

// Runs the picker for the grid's field and returns true. Fields without a picker, such as Quarter,
// TaxationUnit, Value and Year, return false.
bool TFederalReportForm::RunPicker(const QString& field, db::Query& DataSet) {
    if (field == QLatin1String("Forestry")) {
        SelectForestry(DataSet);
    } else if (field == QLatin1String("SubForestry")) {
        SelectSubForestry(DataSet);
    } else if (field == QLatin1String("Tract")) {
        SelectTract(DataSet);
    } else if (field == QLatin1String("ReportRate")) {
        SelectReportRate(DataSet);
    } else if (field == QLatin1String("UnitType")) {
        SelectFromTable(DataSet, QStringLiteral("Единицы измерения"), QStringLiteral("d_UnitTypes"),
                        QStringLiteral("UnitType_ID"), 200);
    } else if (field == QLatin1String("Attachment")) {
        SelectAttachment(DataSet);
    } else {
        return false;
    }
    return true;
}

void TFederalReportForm::aAddRowsExecute() {
    // The menu pops up at the mouse cursor, not under the toolbar button.
    pmAddRows->popup(QCursor::pos());
}

// ---------------------------------------------------------------------------------------------
// Rows from the clipboard

void TFederalReportForm::pmAddRowsClick() {
    // Pasting works only while the indicator rows page is current; on any other page the menu item
    // does nothing.
    if (PageGrid(pc->currentWidget()) != grRows) {
        return;
    }
    db::Query* q = module_->qRows;
    // A row still being edited on any page goes in first.
    StorePending();
    // Yes deletes the table's earlier rows inside the transaction, No keeps them, and Cancel stops
    // before anything is written.
    const ui::Answer answer = forms::askDeleteEarlierRows(this);
    if (answer == ui::Answer::Cancel) {
        return;
    }
    const QString table = module_->traits().rows;
    try {
        // The delete and the paste both run inside one forms::inWriteTransaction call.
        forms::inWriteTransaction(*dm, [&] {
            if (answer == ui::Answer::Yes) {
                // The %s is filled with the rows table named by the module's traits.
                dm->ExecSQL(QStringLiteral("Delete From %s"), {table}, {}, false);
            }
            // A line's forestry is one of the header's subject, its sub-forestry and tract
            // those of its own forestry.
            forms::PastedPlaces places(*dm,
                                       forms::textOf(*module_->qHdr, QStringLiteral("Subject_ID")));
            forms::PasteRules rules;
            // Each line start resets the per-line places, so a line's sub-forestry and tract are
            // looked up under that line's own forestry.
            rules.lineStart = [&] { places.newLine(); };
            // The first column (the indicator's number) never takes a cell.
            forms::pasteClipboardRows(
                *dm, table, grRows->columns(),
                [&](const QString& field, QString& name, QString& value) {
                    // Forestry and SubForestry must match exactly, while Tract, ReportRate and
                    // UnitType match by prefix. All five are stored under their _ID field.
                    const bool exact =
                        field == QLatin1String("Forestry") || field == QLatin1String("SubForestry");
                    const bool byPrefix = field == QLatin1String("Tract") ||
                                          field == QLatin1String("ReportRate") ||
                                          field == QLatin1String("UnitType");
                    if (exact || byPrefix) {
                        name = field + QStringLiteral("_ID");
                        // When resolve handles the cell it sets the value itself, and the callback
                        // returns.
                        if (places.resolve(field, value)) {
                            return;
                        }
                        // An indicator is one of this report's, never one of the other form's.
                        value = field == QLatin1String("ReportRate")
                                    ? module_->PastedReportRate(places.lookups(), value)
                                    : places.key(field, value, exact);
                    } else {
                        // Any other cell is converted by the type of the table's matching field.
                        value = forms::pastedValue(q->findField(field), value);
                    }
                },
                rules);
        });
    } catch (...) {
        // The rows are reread whether the paste fails or succeeds, so the grid shows what was
        // stored; a failure is then rethrown.
        q->refresh();
        throw;
    }
    q->refresh();
}

// ---------------------------------------------------------------------------------------------
// Print and XML

void TFederalReportForm::PostAndRefresh() {
    // Pending edits are stored, then the three module queries are reread, so the report and the
    // XML are built from stored data.
    StorePending();
    RefreshOpen({module_->qHdr, module_->qRows, module_->qAtt});
}

void TFederalReportForm::bbReportClick() {
    PostAndRefresh();
    ShowFederalReport(this, *module_);
}

void TFederalReportForm::bbXmlClick() {
    PostAndRefresh();
    // A new GUID for each export goes both into the proposed name and into the writer's DocGUID.
    const QString guid = NewGuidStr();
    const QString chosen =
        ui::services().saveFileName(this, QString(), base::format(spec_.xmlProposed, {guid}), {});
    if (chosen.isEmpty()) {
        return;
    }
    // The chosen name is the output folder, not a file.
    const QString folder = chosen.endsWith(QLatin1Char('/')) ? chosen : chosen + QLatin1Char('/');
    bool ok = false;
    {
        // The suspension ends with this block, before the result message is shown.
        ModuleControlsSuspended suspended(module_);
        ok = spec_.writeXml(this, *module_, folder, folder + spec_.xmlFile,
                            folder + QStringLiteral("files/"), guid);
    }
    // The message depends only on writeXml's result; the details have already been shown inside
    // writeDocument.
    ui::showInfo(this, ok ? QStringLiteral("Создание xml-файла успешно завершено.")
                          : QStringLiteral("Создание xml-файла выполнено с ошибками."));
}

// ---------------------------------------------------------------------------------------------
// The two dialogs

TfmForestFireSecurity::TfmForestFireSecurity(QWidget* parent)
    : TFederalReportForm(FederalDialogSpec::FireSecurity(), parent) {}

// Each dialog differs from the other only in the spec it passes on.
TfmForestProtection::TfmForestProtection(QWidget* parent)
    : TFederalReportForm(FederalDialogSpec::Protection(), parent) {}

}  // namespace federal305
