#include "reports/federal_305/federal_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/dictionary_exchange.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/closing.h"
#include "core/forms/paste.h"
#include "core/forms/report_buttons.h"
#include "core/forms/row_commands.h"
#include "core/forms/toolbar_glyphs.h"
#include "core/log.h"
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

namespace federal305 {

const FederalDialogSpec& FederalDialogSpec::FireSecurity() {
    static const FederalDialogSpec s = [] {
        FederalDialogSpec d;
        d.formName = QStringLiteral("fmForestFireSecurity");
        d.caption = QStringLiteral("Отчет об охране лесов от пожаров");
        d.clientSize = QSize(1156, 561);
        d.xmlCaption = QStringLiteral("Отчет об охр. лесов от пож. (Xml-файл)");
        d.reportCaption = QStringLiteral("Отчет об охр. лесов от пож. (отчет)");
        d.buttonWidth = 220;
        d.rowsPage = QStringLiteral("tsFireSecurity");
        d.rowsCaption = QStringLiteral("Показатели охраны лесов от пожаров");
        d.rowsGrid = QStringLiteral("grFireSecurity");
        d.openingLog = QStringLiteral("Открытие отчета об охране лесов от пожаров...");
        d.closingLog = QStringLiteral("Окно отчета охраны лесов от пожаров закрыто.");
        d.xmlProposed = QStringLiteral("forestFireSecurity_%s");
        d.xmlFile = QStringLiteral("forestFireSecurity.xml");
        d.resetRate = 126;
        d.delDeletesRow = false;
        return d;
    }();
    return s;
}

const FederalDialogSpec& FederalDialogSpec::Protection() {
    static const FederalDialogSpec s = [] {
        FederalDialogSpec d;
        d.formName = QStringLiteral("fmForestProtection");
        d.caption = QStringLiteral("Отчет о защите лесов");
        d.clientSize = QSize(1072, 553);
        d.xmlCaption = QStringLiteral("Отчет о защите лесов (Xml-файл)");
        d.reportCaption = QStringLiteral("Отчет о защите лесов (отчет)");
        d.buttonWidth = 194;
        d.rowsPage = QStringLiteral("tsProtection");
        d.rowsCaption = QStringLiteral("Мероприятия по защите лесов");
        d.rowsGrid = QStringLiteral("grProtection");
        d.openingLog = QStringLiteral("Открытие отчета о защите лесов...");
        d.closingLog = QStringLiteral("Окно отчета защиты лесов закрыто.");
        d.xmlProposed = QStringLiteral("forestProtection_%s");
        d.xmlFile = QStringLiteral("forestProtection.xml");
        d.resetRate = 0;
        d.delDeletesRow = true;
        return d;
    }();
    return s;
}

namespace {

using forms::keyText;
using forms::openForWriting;
using forms::postGrid;
using forms::textOf;
using forms::valueOf;
using ModuleControlsSuspended = forms::AllControlsSuspended;

QToolButton* ellipsisButton(QWidget* parent, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setObjectName(action->objectName() + QStringLiteral("Button"));
    b->setText(QStringLiteral("..."));
    b->setToolTip(action->toolTip());
    b->setFocusPolicy(Qt::NoFocus);
    QObject::connect(b, &QToolButton::clicked, action, [action] { action->trigger(); });
    return b;
}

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
    return writer.CreateXml();
}

}  // namespace

TFederalReportForm::TFederalReportForm(const FederalDialogSpec& spec, TRect TSettings::*rect,
                                       QWidget* parent)
    : TReportForm(rect, parent),
      DocumentEditor(EditDocument),
      PartnerEditor(EditPartner),
      spec_(spec) {
    setObjectName(spec_.formName);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(5);
    tmr->setSingleShot(true);
    connect(tmr, &QTimer::timeout, this, [this] { tmrTimer(); });
}

TFederalReportForm::~TFederalReportForm() {
    dialogs::detachChildren(this);
    const QList<ui::DataGrid*> grids = findChildren<ui::DataGrid*>();
    for (ui::DataGrid* g : grids) {
        g->setDataset(nullptr);
    }
}

void TFederalReportForm::CreateModule(std::uintptr_t host, const QString& appFolder,
                                      const QString& databaseFile) {
    if (module_ != nullptr) {
        return;
    }
    module_ = CreateDataModule(host, appFolder, databaseFile);
    dm = module_->dm;
    WriteLog(dm->AppPath, kLogForestry, QStringLiteral("Файл БД: ") + dm->dbFile);
    Build();
}

TSettings& TFederalReportForm::ModuleSettings() {
    if (dm == nullptr) {
        throw base::Error(QStringLiteral("Модуль соединения не создан"));
    }
    return dm->Settings;
}

void TFederalReportForm::SetWinScale(double factor) {
    if (dm != nullptr) {
        dm->cWinScale = factor;
    }
}

bool TFederalReportForm::run(const std::function<void()>& command) {
    return dialogs::guarded(this, command);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TFederalReportForm::Build() {
    setWindowTitle(spec_.caption);
    dialogs::applyDialogFont(this);
    resize(spec_.clientSize);

    const auto command = [this](void (TFederalReportForm::*handler)()) {
        return [this, handler] { run([this, handler] { (this->*handler)(); }); };
    };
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
    // included), so a text box of the header keeps its own Del and Enter.
    const auto cmd = [&](QAction*& a, const char* name, const char* caption, QKeySequence key,
                         void (TFederalReportForm::*handler)()) {
        a = ui::makeAction(this, QString::fromLatin1(name), QString::fromUtf8(caption), key,
                           command(handler));
        a->setProperty("category", QStringLiteral("Commands"));
        removeAction(a);
    };
    cmd(aAddRow, "aAddRow", "Добавить строку", Qt::Key_Insert, &TFederalReportForm::aAddRowExecute);
    cmd(aEditRow, "aEditRow", "Изменить строку", Qt::Key_Return,
        &TFederalReportForm::aEditRowExecute);
    aEditRow->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // The fire-security grids clear a cell with Del and delete the row with Ctrl+Del; the
    // protection grids delete the row with Del and clear cells from the toolbar and menu only.
    cmd(aDelRow, "aDelRow", "Удалить строку",
        spec_.delDeletesRow ? QKeySequence(Qt::Key_Delete)
                            : QKeySequence(Qt::CTRL | Qt::Key_Delete),
        &TFederalReportForm::aDelRowExecute);
    cmd(aCommitRow, "aCommitRow", "Сохранить изменения", Qt::Key_F2,
        &TFederalReportForm::aCommitRowExecute);
    cmd(aRefreshTable, "aRefreshTable", "Обновить таблицу", Qt::Key_F5,
        &TFederalReportForm::aRefreshTableExecute);
    cmd(aCloneRow, "aCloneRow", "Клонировать строку", {}, &TFederalReportForm::aCloneRowExecute);
    cmd(aClearCell, "aClearCell", "Очистить поле",
        spec_.delDeletesRow ? QKeySequence() : QKeySequence(Qt::Key_Delete),
        &TFederalReportForm::aClearCellExecute);
    if (spec_.delDeletesRow) {
        ui::setShownShortcut(aClearCell, Qt::Key_Delete);
    }
    cmd(aAddRows, "aAddRows", "Добавить строки", {}, &TFederalReportForm::aAddRowsExecute);
    cmd(aFromDictionary, "aFromDictionary", "Из справочника", {},
        &TFederalReportForm::aFromDictionaryExecute);
    cmd(aToDictionary, "aToDictionary", "В справочник", {},
        &TFederalReportForm::aToDictionaryExecute);

    pmCmds = new QMenu(this);
    pmCmds->setObjectName(QStringLiteral("pmCmds"));
    for (QAction* a : {aAddRow, aEditRow, aDelRow, aCommitRow, aRefreshTable, aClearCell,
                       aFromDictionary, aToDictionary}) {
        pmCmds->addAction(a);
    }
    pmAddRows = new QMenu(this);
    pmAddRows->setObjectName(QStringLiteral("pmAddRows"));
    QAction* fromClipboard = pmAddRows->addAction(QStringLiteral("из буфера обмена"));
    fromClipboard->setObjectName(QStringLiteral("miAddRows4"));
    fromClipboard->setData(4);
    connect(fromClipboard, &QAction::triggered, this,
            [this] { run([this] { pmAddRowsClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // Toolbar.
    tbCmds = new QToolBar(this);
    tbCmds->setObjectName(QStringLiteral("tbCmds"));
    tbCmds->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbCmds->setIconSize(QSize(20, 20));
    const std::pair<QAction*, forms::CommandGlyph> glyphs[] = {
        {aAddRow, forms::CommandGlyph::AddRow},
        {aEditRow, forms::CommandGlyph::EditRow},
        {aDelRow, forms::CommandGlyph::DeleteRow},
        {aClearCell, forms::CommandGlyph::ClearCell},
        {aCloneRow, forms::CommandGlyph::CloneRow},
        {aAddRows, forms::CommandGlyph::AddRows},
        {aCommitRow, forms::CommandGlyph::CommitRow},
        {aRefreshTable, forms::CommandGlyph::RefreshTable},
        {aFromDictionary, forms::CommandGlyph::FromDictionary},
        {aToDictionary, forms::CommandGlyph::ToDictionary},
    };
    for (const auto& [action, g] : glyphs) {
        action->setIcon(forms::commandGlyph(g));
    }
    for (QAction* a :
         {aAddRow, aEditRow, aDelRow, aClearCell, aCloneRow, aAddRows, aCommitRow, aRefreshTable}) {
        tbCmds->addAction(a);
    }
    tbCmds->addSeparator();
    tbCmds->addAction(aFromDictionary);
    tbCmds->addAction(aToDictionary);
    auto* gap = new QWidget(tbCmds);
    gap->setFixedWidth(30);
    tbCmds->addWidget(gap);
    cbForestryFilter = new QCheckBox(QStringLiteral("По умолчанию"), tbCmds);
    cbForestryFilter->setObjectName(QStringLiteral("cbForestryFilter"));
    cbForestryFilter->setChecked(true);
    tbCmds->addWidget(cbForestryFilter);
    layout->addWidget(tbCmds);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    layout->addWidget(pc, 1);

    // Header page.
    tsHeader = new QWidget(pc);
    tsHeader->setObjectName(QStringLiteral("tsHeader"));
    auto* headerLayout = new QVBoxLayout(tsHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    sbHeader = new QScrollArea(tsHeader);
    sbHeader->setObjectName(QStringLiteral("sbHeader"));
    sbHeader->setWidgetResizable(true);
    sbHeader->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(sbHeader);
    content->setObjectName(QStringLiteral("pnHeader"));
    buildHeader(content);
    sbHeader->setWidget(content);
    headerLayout->addWidget(sbHeader);
    pc->addTab(tsHeader, QStringLiteral("Общие сведения"));

    // The indicator rows.
    grRows = makeGrid(nullptr, spec_.rowsGrid);
    {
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
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].button) {
                columns[c].button = [this, c] {
                    grRows->setSelectedColumn(c);
                    aEditRow->trigger();
                };
            }
        }
        grRows->setColumns(columns);
        grRows->setTitleLines(3);
        grRows->setRowPixels(19);
        grRows->setRowsResizable(true);
        grRows->setDataset(module_->qRows);
    }
    tsRows = addGridPage(spec_.rowsPage, spec_.rowsCaption, grRows);

    grAttachments = makeGrid(nullptr, QStringLiteral("grAttachments"));
    {
        QList<ui::ColumnSpec> columns = {
            ui::ColumnSpec(QStringLiteral("ID"), QStringLiteral("Nn"), 35).centred().asReadOnly(),
            picker(QStringLiteral("Attachment"), QStringLiteral("Файл вложения"), 600),
        };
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

    const auto sharedGrid = [this](const QString& name, db::Query* q,
                                   QList<ui::ColumnSpec> columns) {
        ui::DataGrid* grid = makeGrid(nullptr, name);
        grid->setColumns(std::move(columns));
        grid->setTitleLines(2);
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setFitColumns(true);
        grid->setDataset(q);
        return grid;
    };
    grDocs = sharedGrid(QStringLiteral("grDocs"), dm->qDocs,
                        {{QStringLiteral("Doc_Series"), QStringLiteral("Серия"), 50},
                         {QStringLiteral("Doc_Number"), QStringLiteral("Номер"), 100},
                         {QStringLiteral("Doc_Name"), QStringLiteral("Наименование"), 300},
                         {QStringLiteral("Doc_Date"), QStringLiteral("Дата"), 70},
                         {QStringLiteral("File_Name"), QStringLiteral("Название файла"), 300},
                         {QStringLiteral("File_Ext"), QStringLiteral("Образ"), 40}});
    tsDocs = addGridPage(QStringLiteral("tsDocs"), QStringLiteral(" Документы "), grDocs);
    grPartners =
        sharedGrid(QStringLiteral("grPartners"), dm->qPartners,
                   {{QStringLiteral("ID"), QStringLiteral("Nn"), 50},
                    {QStringLiteral("PartnerName"), QStringLiteral("Наименование/ФИО"), 350},
                    {QStringLiteral("Inn"), QStringLiteral("ИНН"), 100},
                    {QStringLiteral("PartnerOgrn"), QStringLiteral("ОГРН/СНИЛС"), 105},
                    {QStringLiteral("Email"), QStringLiteral("E-mail"), 150},
                    {QStringLiteral("Phone"), QStringLiteral("Телефон"), 100},
                    {QStringLiteral("EmployeeName"), QStringLiteral("ФИО представителя"), 250}});
    tsPartners =
        addGridPage(QStringLiteral("tsPartners"), QStringLiteral(" Лесопользователи "), grPartners);
    connect(pc, &QTabWidget::currentChanged, this, [this](int i) { pcChange(i); });

    // Buttons.
    const forms::OutputButtons buttons =
        forms::makeOutputButtons(this, spec_.xmlCaption, spec_.reportCaption, spec_.buttonWidth);
    pnButtons = buttons.panel;
    pnButtons->setFixedHeight(45);
    pnButtons->layout()->setContentsMargins(4, 2, 4, 2);
    bbXml = buttons.xml;
    bbReport = buttons.report;
    bbCancel = buttons.cancel;
    connect(bbXml, &QPushButton::clicked, this, [this] { run([this] { bbXmlClick(); }); });
    connect(bbReport, &QPushButton::clicked, this, [this] { run([this] { bbReportClick(); }); });
    layout->addWidget(pnButtons);
}

ui::DataGrid* TFederalReportForm::makeGrid(QWidget* page, const QString& name) {
    auto* grid = new ui::DataGrid(page != nullptr ? page : this);
    grid->setObjectName(name);
    grid->setPopupMenu(pmCmds);
    grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { aEditRow->trigger(); });
    // A grid without rows has no cursor: the column a person points at is remembered, so a
    // picker can fill the first row.
    forms::rememberCurrentColumn(this, grid, lastColumn_);
    for (QAction* a : {aAddRow, aEditRow, aDelRow, aCommitRow, aRefreshTable, aClearCell}) {
        if (!a->shortcut().isEmpty()) {
            grid->addAction(a);
        }
    }
    return grid;
}

QWidget* TFederalReportForm::addGridPage(const QString& name, const QString& caption,
                                         ui::DataGrid* grid) {
    auto* page = new QWidget(pc);
    page->setObjectName(name);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    grid->setParent(page);
    l->addWidget(grid);
    pc->addTab(page, caption);
    return page;
}

void TFederalReportForm::buildHeader(QWidget* content) {
    db::Query* hdr = module_->qHdr;
    const ReportTraits& t = module_->traits();
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(2, 1);
    int row = 0;
    const auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, content);
        l->setObjectName(name);
        return l;
    };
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
    const auto date = [&](QWidget* parent, const QString& name, const QString& field) {
        auto* e = new ui::DbDateEdit(parent);
        e->setObjectName(name);
        e->setField(hdr, field);
        e->setFixedWidth(100);
        return e;
    };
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
        cbPartner->setList(dm->qPartners, QStringLiteral("ID"), QStringLiteral("PartnerName"));
        cbPartner->setFixedWidth(500);
        h->addWidget(cbPartner);
        h->addWidget(ellipsisButton(w, aPartnerSelect));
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
        cbContract->setList(module_->qDocList, QStringLiteral("ID"), QStringLiteral("Content"));
        cbContract->setFixedWidth(500);
        h->addWidget(cbContract);
        h->addWidget(ellipsisButton(w, aContractSelect));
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
    grid->setRowStretch(row, 1);
    QWidget::setTabOrder(edNumber, dtDate);
    QWidget::setTabOrder(dtDate, dtDateBegin);
    QWidget::setTabOrder(dtDateBegin, dtDateEnd);
    QWidget::setTabOrder(dtDateEnd, edSubject);
    QWidget::setTabOrder(edSubject, edMunicapalDictrict);
    QWidget::setTabOrder(edMunicapalDictrict, edExAuthority);
    QWidget::setTabOrder(edExAuthority, edForestry);
    QWidget::setTabOrder(edForestry, cbPartner);
    QWidget::setTabOrder(cbPartner, dtSignerDate);
    QWidget::setTabOrder(dtSignerDate, cbContract);
    QWidget::setTabOrder(cbContract, edContractRegNumber);
    QWidget::setTabOrder(edContractRegNumber, dtContractRegDate);
}

// ---------------------------------------------------------------------------------------------
// Showing, loading, closing

void TFederalReportForm::showEvent(QShowEvent* event) {
    TReportForm::showEvent(event);
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TFederalReportForm::FormShow() {
    if (dm == nullptr || loadStarted_) {
        return;
    }
    loadStarted_ = true;
    WriteLog(dm->AppPath, kLogForestry, QStringLiteral("Открыть окно begin"));
    dm->Handle = static_cast<std::uintptr_t>(winId());
    pc->setCurrentWidget(tsHeader);
    bbXml->setFocus();
    tmr->start();
}

void TFederalReportForm::tmrTimer() {
    tmr->stop();
    try {
        WriteLog(dm->AppPath, kLogForestry, spec_.openingLog);
        if (!dm->Connect()) {
            // The module has shown its message.
            close();
            return;
        }
        WriteLog(dm->AppPath, kLogForestry,
                 QStringLiteral("Соединение с БД: ") + dm->con->fileName());
        module_->qDocList->open();
        dm->qDocs->open();
        grDocs->setColumnWidths({50, 100, 300, 70, 300, 40});
        dm->qPartners->open();
        grPartners->setColumnWidths({50, 350, 100, 105, 150, 100, 250});
        db::Query* hdr = module_->qHdr;
        hdr->open();
        if (hdr->isEmpty()) {
            // The one header row of the project database, every column but ID empty.
            hdr->append();
            hdr->post();
            hdr->refresh();
        }
        module_->qRows->open();
        grRows->setColumnWidths({35, 500, 150, 170, 150, 60, 50, 80, 70});
        module_->qAtt->open();
        ui::scaleGrids(this, dm->cWinScale);
    } catch (const std::exception& e) {
        ReportError(dm->Handle, dm->AppPath, kLogForestry, ui::kCaptionError,
                    QStringLiteral("tmrTimer"), base::messageOf(e));
    }
}

void TFederalReportForm::FormClose() {
    if (dm == nullptr) {
        return;
    }
    module_->qDocList->close();
    dm->qDocs->close();
    dm->qPartners->close();
    module_->qHdr->close();
    module_->qRows->close();
    module_->qAtt->close();
    WriteLog(dm->AppPath, kLogForestry, spec_.closingLog);
}

void TFederalReportForm::done(int result) {
    if (!closed_ && dm != nullptr) {
        // What was typed goes in before the queries close: rows that cannot be stored keep the
        // window open unless the person chooses to close without them.
        if (!forms::storeBeforeClose(this, {module_->qHdr, module_->qRows, module_->qAtt})
                 .mayClose) {
            return;
        }
        closed_ = true;
        try {
            FormClose();
        } catch (const std::exception& e) {
            ui::showError(this, base::messageOf(e));
        }
    }
    TReportForm::done(result);
}

void TFederalReportForm::pcChange(int index) {
    if (ui::DataGrid* grid = PageGrid(pc->widget(index))) {
        grid->setFocus();
    }
}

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
    if (page == tsPartners) {
        return grPartners;
    }
    if (page == tsDocs) {
        return grDocs;
    }
    return nullptr;
}

int TFederalReportForm::SelectedColumn(const ui::DataGrid* grid) const {
    return forms::selectedColumn(grid, lastColumn_);
}

// ---------------------------------------------------------------------------------------------
// Header pickers

void TFederalReportForm::HeaderSelect(const QString& keyField, const QString& caption,
                                      const QString& sql, bool bySubject, const QString& sortField,
                                      const QList<int>& widths, int lines,
                                      const QStringList& clears) {
    db::Query& hdr = *module_->qHdr;
    dialogs::ControlsSuspended suspended(&hdr);
    QString filter;
    QVariantList values;
    if (bySubject) {
        // The header's subject is bound; with none the list is empty until one is chosen.
        filter = QStringLiteral("Subject_ID = :Subject_ID");
        values.append(textOf(hdr, QStringLiteral("Subject_ID")));
    }
    const QVariant current = valueOf(hdr, keyField);
    QVariant code = current;
    if (!SprSelect(this, caption, *dm, sql, QStringLiteral("ID"), code, filter,
                   QStringLiteral("Content"), sortField, widths, lines, false, {}, values)) {
        return;
    }
    if (keyText(code) == keyText(current)) {
        return;
    }
    if (!hdr.isEditing()) {
        hdr.edit();
    }
    hdr.fieldByName(keyField).setValue(code);
    for (const QString& c : clears) {
        hdr.fieldByName(c).clear();
    }
    hdr.post();
}

void TFederalReportForm::aSubjectSelectExecute() {
    HeaderSelect(QStringLiteral("Subject_ID"), QStringLiteral("Субъект РФ"),
                 QStringLiteral("Select ID, ID, Content From d_Subjects"), false,
                 QStringLiteral("ID"), {30, 300}, 1, {QStringLiteral("Forestry_ID")});
}

void TFederalReportForm::aMunicipalSelectExecute() {
    HeaderSelect(QStringLiteral("MunicipalDistrict_ID"), QStringLiteral("Муниципал. район"),
                 QStringLiteral("Select ID, Content From d_MunicipalDistricts"), false,
                 QStringLiteral("ID"), {800}, 1, {});
}

void TFederalReportForm::aExAutoritySelectExecute() {
    HeaderSelect(QStringLiteral("ExAuthority_ID"), QStringLiteral("Орган гос. власти"),
                 QStringLiteral("Select ID, Content, (Select d.Content From d_LandTypes d Where "
                                "d.ID = LandType_ID) as LandType, ID From d_ExAuthorities"),
                 true, QStringLiteral("Content"), {310, 100, 40}, 2, {});
}

void TFederalReportForm::aForestrySelectExecute() {
    HeaderSelect(QStringLiteral("Forestry_ID"), QStringLiteral("Лесничество"),
                 QStringLiteral("Select ID, Content, LandType_name, ID From d_Forestries"), true,
                 QStringLiteral("Content"), {200, 200, 60}, 1, {});
}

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
    if (!hdr.isEditing()) {
        hdr.edit();
    }
    hdr.fieldByName(QStringLiteral("Contract_ID")).setValue(id);
    hdr.post();
}

// ---------------------------------------------------------------------------------------------
// Row pickers

bool TFederalReportForm::SelectFromTable(db::Query& DataSet, const QString& Caption,
                                         const QString& Table, const QString& KeyField, int Width) {
    return forms::selectFromTable(this, *dm, DataSet, Caption, Table, KeyField, Width);
}

void TFederalReportForm::SelectForestry(db::Query& DataSet) {
    forms::selectForestry(this, *dm, DataSet, *module_->qHdr, cbForestryFilter->isChecked());
}

void TFederalReportForm::SelectSubForestry(db::Query& DataSet) {
    forms::selectSubForestry(this, *dm, DataSet);
}

void TFederalReportForm::SelectTract(db::Query& DataSet) {
    forms::selectTract(this, *dm, DataSet);
}

void TFederalReportForm::SelectReportRate(db::Query& DataSet) {
    dialogs::ControlsSuspended suspended(&DataSet);
    const QVariant current = valueOf(DataSet, QStringLiteral("ReportRate_ID"));
    QVariant code = current;
    const int rateType = module_->traits().rateType;
    if (!SprSelect(this, QStringLiteral("Мероприятие"), *dm,
                   QStringLiteral("Select ID, RowNn, RowLine, Content, (Select d.ShortName From "
                                  "d_UnitTypes d Where d.ID = UnitType_ID) as UnitType From "
                                  "d_ReportRates"),
                   QStringLiteral("ID"), code, QStringLiteral("RateType_ID=%1").arg(rateType),
                   QStringLiteral("Content"), QStringLiteral("ID"), {25, 30, 500, 50}, 2, false)) {
        return;
    }
    const bool reset = spec_.resetRate != 0 && keyText(code) == QString::number(spec_.resetRate);
    if (keyText(code) == keyText(current) && !reset) {
        return;
    }
    const QString id = keyText(code);
    const QString unit = dm->GetContent(QStringLiteral("d_ReportRates"), QStringLiteral("ID"), id,
                                        QStringLiteral("UnitType_ID"), false);
    const QString content =
        module_->traits().rateText == ReportTraits::RateText::Inherited
            ? QString()
            : dm->GetContent(QStringLiteral("d_ReportRates"), QStringLiteral("ID"), id,
                             QStringLiteral("Content"), false);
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
        throw;
    }
    DataSet.post();
}

bool TFederalReportForm::SelectAttachment(db::Query& DataSet) {
    return forms::selectAttachment(this, *dm, DataSet, DocumentEditor);
}

// ---------------------------------------------------------------------------------------------
// Row commands

void TFederalReportForm::aAddRowExecute() {
    ui::DataGrid* grid = PageGrid(pc->currentWidget());
    if (grid == nullptr || grid->dataset() == nullptr) {
        return;
    }
    postGrid(grid);
    db::Query* q = grid->dataset();
    if (grid == grDocs || grid == grPartners) {
        forms::editDictionaryRow(this, *dm, grid == grDocs ? DocumentEditor : PartnerEditor, *q, 0,
                                 *module_->qDocList);
        return;
    }
    q->append();
    grid->setFocus();
}

void TFederalReportForm::aEditRowExecute() {
    ui::DataGrid* grid = PageGrid(pc->currentWidget());
    if (grid == nullptr || grid->dataset() == nullptr) {
        return;
    }
    db::Query* q = grid->dataset();
    if (grid == grDocs || grid == grPartners) {
        forms::editDictionaryRow(this, *dm, grid == grDocs ? DocumentEditor : PartnerEditor, *q,
                                 valueOf(*q, QStringLiteral("ID")), *module_->qDocList);
        return;
    }
    const int column = SelectedColumn(grid);
    if (column < 0) {
        return;
    }
    const QString field = grid->columns().at(column).field;
    if (field == QLatin1String("Forestry")) {
        SelectForestry(*q);
    } else if (field == QLatin1String("SubForestry")) {
        SelectSubForestry(*q);
    } else if (field == QLatin1String("Tract")) {
        SelectTract(*q);
    } else if (field == QLatin1String("ReportRate")) {
        SelectReportRate(*q);
    } else if (field == QLatin1String("UnitType")) {
        SelectFromTable(*q, QStringLiteral("Единицы измерения"), QStringLiteral("d_UnitTypes"),
                        QStringLiteral("UnitType_ID"), 200);
    } else if (field == QLatin1String("Attachment")) {
        SelectAttachment(*q);
    } else {
        grid->startEditing();
    }
}

void TFederalReportForm::aDelRowExecute() {
    ui::DataGrid* grid = PageGrid(pc->currentWidget());
    forms::deleteRow(this, grid != nullptr ? grid->dataset() : nullptr);
}

void TFederalReportForm::aCommitRowExecute() {
    postGrid(PageGrid(pc->currentWidget()));
}

void TFederalReportForm::aRefreshTableExecute() {
    forms::refreshRows(PageGrid(pc->currentWidget()));
}

void TFederalReportForm::aCloneRowExecute() {
    forms::cloneRow(PageGrid(pc->currentWidget()));
}

void TFederalReportForm::aClearCellExecute() {
    forms::clearCell(PageGrid(pc->currentWidget()));
}

void TFederalReportForm::aAddRowsExecute() {
    pmAddRows->popup(QCursor::pos());
}

void TFederalReportForm::aFromDictionaryExecute() {
    ui::DataGrid* grid = PageGrid(pc->currentWidget());
    if (grid != grDocs && grid != grPartners) {
        return;
    }
    forms::copyFromDictionary(this, *dm, grid->dataset(), *module_->qDocList);
}

void TFederalReportForm::aToDictionaryExecute() {
    ui::DataGrid* grid = PageGrid(pc->currentWidget());
    if (grid != grDocs && grid != grPartners) {
        return;
    }
    CopyToDictionary(this, *dm, grid->dataset(), QStringLiteral("aToDictionaryExecute"));
}

// ---------------------------------------------------------------------------------------------
// Rows from the clipboard

void TFederalReportForm::pmAddRowsClick() {
    if (PageGrid(pc->currentWidget()) != grRows) {
        return;
    }
    db::Query* q = module_->qRows;
    postGrid(grRows);
    const ui::Answer answer = forms::askDeleteEarlierRows(this);
    if (answer == ui::Answer::Cancel) {
        return;
    }
    const QString table = module_->traits().rows;
    try {
        forms::inWriteTransaction(*dm, [&] {
            if (answer == ui::Answer::Yes) {
                dm->ExecSQL(QStringLiteral("Delete From %s"), {table}, {}, false);
            }
            // The first column (the indicator's number) never takes a cell.
            forms::pasteClipboardRows(
                *dm, table, grRows->columns(),
                [&](const QString& field, QString& name, QString& value) {
                    const bool exact =
                        field == QLatin1String("Forestry") || field == QLatin1String("SubForestry");
                    const bool byPrefix = field == QLatin1String("Tract") ||
                                          field == QLatin1String("ReportRate") ||
                                          field == QLatin1String("UnitType");
                    if (exact || byPrefix) {
                        name = field + QStringLiteral("_ID");
                        if (!value.isEmpty()) {
                            value = forms::pastedKey(*dm, field, value, exact);
                        }
                    } else {
                        value = forms::pastedValue(q->findField(field), value);
                    }
                });
        });
    } catch (...) {
        q->refresh();
        throw;
    }
    q->refresh();
}

// ---------------------------------------------------------------------------------------------
// Print and XML

void TFederalReportForm::PostAndRefresh() {
    for (ui::DataGrid* g : {grRows, grAttachments}) {
        if (g->cellEditor() != nullptr) {
            g->commitEditor();
        }
    }
    for (db::Query* q : {module_->qHdr, module_->qRows, module_->qAtt}) {
        forms::settleRow(q);
    }
    for (db::Query* q : {module_->qHdr, module_->qRows, module_->qAtt}) {
        if (q->isOpen()) {
            q->refresh();
        }
    }
}

void TFederalReportForm::bbReportClick() {
    PostAndRefresh();
    ShowFederalReport(this, *module_);
}

void TFederalReportForm::bbXmlClick() {
    PostAndRefresh();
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
        ModuleControlsSuspended suspended(module_);
        ok = RunWriter(folder, folder + spec_.xmlFile, folder + QStringLiteral("files/"), guid);
    }
    ui::showInfo(this, ok ? QStringLiteral("Создание xml-файла успешно завершено.")
                          : QStringLiteral("Создание xml-файла выполнено с ошибками."));
}

// ---------------------------------------------------------------------------------------------
// The two dialogs

TfmForestFireSecurity::TfmForestFireSecurity(QWidget* parent)
    : TFederalReportForm(FederalDialogSpec::FireSecurity(), &TSettings::FireSecurity, parent) {}

void TfmForestFireSecurity::CreateModule(std::uintptr_t host, const QString& appFolder,
                                         const QString& databaseFile) {
    TFederalReportForm::CreateModule(host, appFolder, databaseFile);
    tsFireSecurity = tsRows;
    grFireSecurity = grRows;
}

TdmFederalReport* TfmForestFireSecurity::CreateDataModule(std::uintptr_t host,
                                                          const QString& appFolder,
                                                          const QString& databaseFile) {
    dmFfs = new TdmForestFireSecurity(this, host, appFolder, databaseFile);
    return dmFfs;
}

bool TfmForestFireSecurity::RunWriter(const QString& xmlPath, const QString& xmlFile,
                                      const QString& imgPath, const QString& guid) {
    return writeDocument<TXmlForestFireSecurity_v3_0_5>(this, dmFfs, xmlPath, xmlFile, imgPath,
                                                        guid);
}

TfmForestProtection::TfmForestProtection(QWidget* parent)
    : TFederalReportForm(FederalDialogSpec::Protection(), &TSettings::Protection, parent) {}

void TfmForestProtection::CreateModule(std::uintptr_t host, const QString& appFolder,
                                       const QString& databaseFile) {
    TFederalReportForm::CreateModule(host, appFolder, databaseFile);
    tsProtection = tsRows;
    grProtection = grRows;
}

TdmFederalReport* TfmForestProtection::CreateDataModule(std::uintptr_t host,
                                                        const QString& appFolder,
                                                        const QString& databaseFile) {
    dmFpt = new TdmForestProtection(this, host, appFolder, databaseFile);
    return dmFpt;
}

bool TfmForestProtection::RunWriter(const QString& xmlPath, const QString& xmlFile,
                                    const QString& imgPath, const QString& guid) {
    return writeDocument<TXmlForestProtection_v3_0_5>(this, dmFpt, xmlPath, xmlFile, imgPath, guid);
}

}  // namespace federal305
