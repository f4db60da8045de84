/*
 * Builds and runs the report window that the periodic documents share, driven by the
 * PeriodicDialogSpec a derived dialog fills in. Attaching a connection module builds the window
 * once: the header query, the contract list, one editing query with its grid and page per row page
 * spec, read-only pages over the module's document and partner queries, and the header and
 * add-rows actions. FormShow starts the frame's deferred load, and tmrTimer then connects,
 * prepares each editing query's update texts and opens everything. Post and delete events re-read
 * the rows; header pickers and the partner and contract editors store choices in the header row.
 * Adding rows either copies them from another table or pastes the clipboard inside one write
 * transaction, and print and XML store pending edits first.
 */
#include "reports/periodic/skeleton/periodic_form.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/report_error.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/paste.h"
#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/path.h"
#include "platform/db/query.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "reports/periodic/common/xml_writer.h"
#include "reports/periodic/skeleton/header_page.h"
#include "reports/xml_common/show_findings.h"

namespace periodic {

namespace {

using forms::AllControlsSuspended;
using forms::keyText;
using forms::textOf;
using forms::valueOf;

}  // namespace

// Nothing is built here. The window is made only when a module is attached, because Build reads
// the module's connection, transactions and shared queries.
TPeriodicReportForm::TPeriodicReportForm(TRect TSettings::*rect, QWidget* parent)
    : TGridReportForm(rect, parent) {
    setObjectName(QStringLiteral("fmPeriodicReport"));
}

// The frame lets the grids go of the datasets.
TPeriodicReportForm::~TPeriodicReportForm() = default;

// The module is parented to the form, so the form owns it. dbFile is only recorded here; the
// connection is opened later, when tmrTimer calls dm->Connect.
void TPeriodicReportForm::CreateModule(std::uintptr_t host, const QString& appFolder,
                                       const QString& databaseFile) {
    auto* module = new TdmFDac(this, host, appFolder);
    module->dbFile = databaseFile;
    AttachModule(module);
}

void TPeriodicReportForm::AttachModule(TdmFDac* module) {
    // Building happens once. A later call returns at once and leaves the first module in dm.
    if (built_) {
        return;
    }
    // dm is set before Build because Build reads dm->con, dm->trWrite, dm->trRead, dm->qDocs and
    // dm->qPartners.
    dm = module;
    Build();
    built_ = true;
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TPeriodicReportForm::Build() {
    setWindowTitle(spec.caption);
    dialogs::applyDialogFont(this);
    // Without a valid size in the spec, the window keeps the size the layout gives it.
    if (spec.clientSize.isValid()) {
        resize(spec.clientSize);
    }

    // Queries: the header, the contract list, one per row page.
    qHdr = new db::Query(dm->con, this);
    qHdr->setObjectName(spec.headerQuery);
    qHdr->setTransaction(dm->trWrite);
    qHdr->setSql(spec.headerSelect);
    // This UpdateSql stays empty until OpenHeader calls prepareUpdateSql, which checks that the
    // table exists and fills the delete and fetch-row texts.
    qHdrUSQL = new db::UpdateSql(this);
    qHdrUSQL->setObjectName(spec.headerQuery + QStringLiteral("USQL"));
    qHdr->setUpdateSql(qHdrUSQL);
    // After a post, the header is re-read and kept on its row. Before a close, an open edit is
    // posted. After each refresh, a deleted header row is made again.
    qHdr->events.afterPost = [this](db::Query& q) { qDataAfterPost(q); };
    qHdr->events.beforeClose = [this](db::Query& q) { qDataBeforeClose(q); };
    qHdr->events.afterRefresh = [this](db::Query&) { HeaderAfterRefresh(); };

    qDocList = new db::Query(dm->con, this);
    qDocList->setObjectName(QStringLiteral("qDocList"));
    // The contract list only feeds the cbContract box, so it reads through the read transaction
    // and is never edited.
    qDocList->setTransaction(dm->trRead);
    qDocList->setReadOnly(true);
    qDocList->setSql(spec.docListSql);

    // Actions. The row commands' keys work while the focus is in a grid (its in-place editors
    // included), so a text box of the header keeps its own Del and Enter. Del is shown beside
    // "Очистить поле", but the key belongs to the delete command.
    CreateRowCommands({Qt::Key_Delete, {}, Qt::Key_Delete});
    // Wraps a member handler so that each action runs it through run(), the same way the picker
    // actions and popup items do.
    const auto command = [this](void (TPeriodicReportForm::*handler)()) {
        return [this, handler] { run([this, handler] { (this->*handler)(); }); };
    };
    // Without add-rows sources, aAddRows stays null and BuildCommandToolbar receives null for it.
    if (!spec.addRows.isEmpty()) {
        aAddRows =
            ui::makeAction(this, QStringLiteral("aAddRows"), QStringLiteral("Добавить строки"), {},
                           command(&TPeriodicReportForm::aAddRowsExecute));
        aAddRows->setProperty("category", QStringLiteral("Commands"));
        removeAction(aAddRows);  // bound to the grids below, not to the whole window
    }

    // Header actions.
    for (const HeaderPickerSpec& p : spec.headerPickers) {
        // Each picker action is stored under its action name, so that header lines built later by
        // BuildHeader can find it through headerAction. That is why the actions exist before the
        // header page is built.
        QAction* a = ui::makeAction(this, p.action, p.hint, {},
                                    [this, p] { run([this, &p] { HeaderPickerExecute(p); }); });
        a->setProperty("category", QStringLiteral("Header"));
        headerActions_.insert(p.action, a);
    }
    aPartnerSelect = ui::makeAction(this, QStringLiteral("aPartnerSelect"),
                                    QStringLiteral("Отправитель документа"), {},
                                    command(&TPeriodicReportForm::aPartnerSelectExecute));
    aContractSelect = ui::makeAction(this, QStringLiteral("aContractSelect"),
                                     QStringLiteral("Информация о документе основания"), {},
                                     command(&TPeriodicReportForm::aContractSelectExecute));
    // The partner and contract actions are also stored under their object names, next to the
    // spec's pickers.
    for (QAction* a : {aPartnerSelect, aContractSelect}) {
        a->setProperty("category", QStringLiteral("Header"));
        headerActions_.insert(a->objectName(), a);
    }

    // Popups.
    pmAddRows = new QMenu(this);
    pmAddRows->setObjectName(QStringLiteral("pmAddRows"));
    // Each source becomes one popup item. Its tag is kept in the item's data and passed on to
    // pmAddRowsClick, which looks the source up again by that tag.
    for (const AddRowsSource& s : spec.addRows) {
        if (s.separatorBefore) {
            pmAddRows->addSeparator();
        }
        QAction* item = pmAddRows->addAction(s.caption);
        item->setObjectName(QStringLiteral("miAddRows%1").arg(s.tag));
        item->setData(s.tag);
        connect(item, &QAction::triggered, this,
                [this, tag = s.tag] { run([this, tag] { pmAddRowsClick(tag); }); });
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // The frame's call creates tbCmds, which is used right after. With spec.toolbox false the
    // toolbar still exists but is hidden.
    BuildCommandToolbar(aAddRows, spec.forestryFilter);
    layout->addWidget(tbCmds);
    tbCmds->setVisible(spec.toolbox);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    layout->addWidget(pc, 1);

    // Header page: the dialog's own controls in a scroll box.
    tsHeader = new QWidget(pc);
    tsHeader->setObjectName(spec.headerPage);
    auto* headerLayout = new QVBoxLayout(tsHeader);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    sbHeader = new QScrollArea(tsHeader);
    sbHeader->setObjectName(QStringLiteral("sbHeader"));
    sbHeader->setWidgetResizable(true);
    sbHeader->setFrameShape(QFrame::NoFrame);
    auto* headerContent = new QWidget(sbHeader);
    headerContent->setObjectName(QStringLiteral("pnHeader"));
    {
        // The HeaderPage lives only in this block. finish() completes its layout before the
        // content widget is put into the scroll area.
        HeaderPage page(headerContent, qHdr);
        BuildHeader(page);
        page.finish();
    }
    sbHeader->setWidget(headerContent);
    headerLayout->addWidget(sbHeader);
    // F5 reads the header again, as it does a grid: how a refused header edit is left.
    tsHeader->addAction(aRefreshTable);
    pc->addTab(tsHeader, spec.headerCaption);
    // These are looked up by name after BuildHeader. They are null when the dialog's header has no
    // such box, and aPartnerSelectExecute checks for that.
    cbPartner = findChild<ui::DbLookupCombo*>(QStringLiteral("cbPartner"));
    cbContract = findChild<ui::DbLookupCombo*>(QStringLiteral("cbContract"));

    // Row pages are added in spec order, so their tabs follow that order after the header tab.
    for (const RowPageSpec& s : spec.rowPages) {
        buildRowPage(s);
    }

    // Documents and forest users of the project, read-only, through the shared queries.
    const auto sharedPage = [this](const QString& name, const QString& caption,
                                   const QString& gridName, db::Query* q,
                                   QList<ui::ColumnSpec> columns, ui::DataGrid*& grid) {
        auto* page = new QWidget(pc);
        page->setObjectName(name);
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        grid = makeGrid(page, gridName);
        grid->setColumns(std::move(columns));
        grid->setTitleLines(2);
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setFitColumns(true);
        grid->setDataset(q);
        l->addWidget(grid);
        pc->addTab(page, caption);
        return page;
    };
    tsDocs = sharedPage(QStringLiteral("tsDocs"), QStringLiteral(" Документы "),
                        QStringLiteral("grDocs"), dm->qDocs, DocumentColumns(), grDocs);
    tsPartners =
        sharedPage(QStringLiteral("tsPartners"), QStringLiteral(" Лесопользователи "),
                   QStringLiteral("grPartners"), dm->qPartners, PartnerColumns(), grPartners);
    // This is connected only after every tab exists, so the currentChanged signal that the first
    // addTab emits does not reach pcChange during the build.
    connect(pc, &QTabWidget::currentChanged, this, [this](int i) { pcChange(i); });

    // Buttons below the pages.
    BuildOutputButtons(spec.xmlCaption, spec.reportCaption);
    layout->addWidget(pnButtons);
    // The dialog's hook runs last, when every page, grid and action exists but nothing is open
    // yet.
    AfterBuild();
}

ui::DataGrid* TPeriodicReportForm::makeGrid(QWidget* page, const QString& name) {
    // The double-click binding depends on spec.toolbox, just as the toolbar's visibility does.
    ui::DataGrid* grid = MakeCommandGrid(page, name, spec.toolbox);
    if (spec.toolbox) {
        // A double click runs the edit command (a picker or the cell's editing).
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { aEditRow->trigger(); });
    }
    return grid;
}

void TPeriodicReportForm::buildRowPage(const RowPageSpec& s) {
    RowPage rp;
    rp.spec = s;
    rp.query = new db::Query(dm->con, this);
    rp.query->setObjectName(s.query);
    rp.query->setTransaction(dm->trWrite);
    // The order clause is kept out of s.select because prepareUpdateSql later appends " Where ID =
    // :OLD_ID" to the bare select. For example, select "Select * From r_A" with orderBy "NN" reads
    // "Select * From r_A Order By NN".
    rp.query->setSql(s.orderBy.isEmpty() ? s.select
                                         : s.select + QStringLiteral(" Order By ") + s.orderBy);
    rp.usql = new db::UpdateSql(this);
    rp.usql->setObjectName(s.query + QStringLiteral("USQL"));
    rp.query->setUpdateSql(rp.usql);
    rp.query->events.afterPost = [this](db::Query& q) { qDataAfterPost(q); };
    rp.query->events.afterDelete = [this](db::Query& q) { qDataAfterDelete(q); };
    // Only the attachments page posts an open edit before its query closes.
    if (s.attachments) {
        rp.query->events.beforeClose = [this](db::Query& q) { qDataBeforeClose(q); };
    }

    rp.page = new QWidget(pc);
    rp.page->setObjectName(s.page);
    auto* l = new QVBoxLayout(rp.page);
    l->setContentsMargins(0, 0, 0, 0);
    rp.grid = makeGrid(rp.page, s.grid);
    RememberTitlePresses(rp.grid);
    // The spec's columns are copied. A column whose button callable is set gets a replacement that
    // selects that column and runs the edit command; the spec's own callable only marks that the
    // column has a button.
    QList<ui::ColumnSpec> columns = s.columns;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].button) {
            columns[c].button = [this, grid = rp.grid, c] {
                grid->setSelectedColumn(c);
                aEditRow->trigger();
            };
        }
    }
    rp.grid->setColumns(columns);
    rp.grid->setTitleLines(s.titleLines);
    rp.grid->setRowsResizable(true);
    rp.grid->setDataset(rp.query);
    l->addWidget(rp.grid);
    pc->addTab(rp.page, s.caption);
    // The page flagged as attachments is also exposed through qAtt, grAttachments and
    // tsAttachments. If several specs carry the flag, the last one wins.
    if (s.attachments) {
        qAtt = rp.query;
        grAttachments = rp.grid;
        tsAttachments = rp.page;
    }
    // The pointers that rowPage and pmAddRowsClick take point into this list, which grows only
    // here during Build.
    rowPages_.append(rp);
}

// ---------------------------------------------------------------------------------------------
// Look-ups of the window's parts

const TPeriodicReportForm::RowPage* TPeriodicReportForm::rowPage(const QString& name) const {
    // A name matches a page by its query, grid, page or table name. The first page in spec order
    // that matches is returned.
    for (const RowPage& rp : rowPages_) {
        if (rp.spec.query == name || rp.spec.grid == name || rp.spec.page == name ||
            rp.spec.table == name) {
            return &rp;
        }
    }
    return nullptr;
}

QAction* TPeriodicReportForm::headerAction(const QString& name) const {
    // Returns null for a name that was never registered, for example aMunicipalSelect when the
    // dialog built no municipal picker.
    return headerActions_.value(name, nullptr);
}

QList<HeaderPickerSpec> TPeriodicReportForm::ReportHeaderPickers(bool municipalDistrict) {
    HeaderPickerSpec subject;
    subject.action = QStringLiteral("aSubjectSelect");
    subject.hint = QStringLiteral("Субъект РФ");
    subject.label = QStringLiteral("llSubject");
    subject.sql = QStringLiteral("Select ID, ID, Content From d_Subjects");
    subject.sortField = QStringLiteral("ID");
    subject.widths = {30, 300};
    subject.column = QStringLiteral("Subject_ID");
    // Choosing a different subject empties Forestry_ID, because the forestry list is filtered by
    // the header's subject.
    subject.clears = {QStringLiteral("Forestry_ID")};

    QList<HeaderPickerSpec> pickers = {subject};
    if (municipalDistrict) {
        HeaderPickerSpec municipal;
        municipal.action = QStringLiteral("aMunicipalSelect");
        municipal.hint = QStringLiteral("Выбрать муниципальный район");
        municipal.label = QStringLiteral("llMunicipalDistrict");
        municipal.sql = QStringLiteral("Select ID, Content From d_MunicipalDistricts");
        // Only the header's subject's districts, as for the authority and the forestry: the
        // document refuses a district of another subject.
        municipal.filterKey = QStringLiteral("Subject_ID");
        municipal.filterValue = QStringLiteral("Subject_ID");
        municipal.sortField = QStringLiteral("ID");
        municipal.widths = {800};
        municipal.column = QStringLiteral("MunicipalDistrict_ID");
        pickers.append(municipal);
    }
    HeaderPickerSpec authority;
    authority.action = QStringLiteral("aExAutoritySelect");
    authority.hint = QStringLiteral("Выбрать орган гос. власти");
    authority.label = QStringLiteral("llExAuthority");
    authority.sql = QStringLiteral(
        "Select ID, Content, (Select d.Content From d_LandTypes d Where d.ID = LandType_ID) as "
        "LandType, ID From d_ExAuthorities");
    // filterKey names the list's column and filterValue the header column bound to it, so only
    // authorities of the header's Subject_ID are listed.
    authority.filterKey = QStringLiteral("Subject_ID");
    authority.filterValue = QStringLiteral("Subject_ID");
    authority.sortField = QStringLiteral("Content");
    authority.widths = {310, 100, 40};
    // The authority list shows two-line rows in the lookup dialog.
    authority.lines = 2;
    authority.column = QStringLiteral("ExAuthority_ID");

    HeaderPickerSpec forestry;
    forestry.action = QStringLiteral("aForestrySelect");
    forestry.hint = QStringLiteral("Наименование лесничества");
    forestry.caption = QStringLiteral("Лесничество");
    forestry.sql = QStringLiteral("Select ID, Content, LandType_name, ID From d_Forestries");
    forestry.filterKey = QStringLiteral("Subject_ID");
    forestry.filterValue = QStringLiteral("Subject_ID");
    forestry.sortField = QStringLiteral("Content");
    forestry.widths = {200, 200, 60};
    forestry.column = QStringLiteral("Forestry_ID");
    pickers << authority << forestry;
    return pickers;
}

void TPeriodicReportForm::AddReportHeaderLines(HeaderPage& page, bool municipalDistrict) {
    // Each line takes the action that ReportHeaderPickers registered under the same name. The
    // dialog must build its pickers with the same municipalDistrict value, or headerAction passes
    // null for the missing action.
    page.period(QStringLiteral("Деклар. период"), QStringLiteral("deDateBegin"),
                QStringLiteral("DateBegin"), QStringLiteral("deDateEnd"),
                QStringLiteral("DateEnd"));
    page.picker(QStringLiteral("edSubject"), QStringLiteral("llSubject"),
                QStringLiteral("Субъект РФ"), QStringLiteral("Subject"),
                headerAction(QStringLiteral("aSubjectSelect")));
    if (municipalDistrict) {
        page.picker(QStringLiteral("edMunicipalDistrict"), QStringLiteral("llMunicipalDistrict"),
                    QStringLiteral("Муниципал. район"), QStringLiteral("MunicipalDistrict"),
                    headerAction(QStringLiteral("aMunicipalSelect")));
    }
    page.picker(QStringLiteral("edExAuthority"), QStringLiteral("llExAuthority"),
                QStringLiteral("Орган гос. власти"), QStringLiteral("ExAuthority"),
                headerAction(QStringLiteral("aExAutoritySelect")));
    page.picker(QStringLiteral("edForestry"), QStringLiteral("llForestry"),
                QStringLiteral("Лесничество"), QStringLiteral("Forestry"),
                headerAction(QStringLiteral("aForestrySelect")));
    page.combo(QStringLiteral("cbPartner"), QStringLiteral("Отправитель документа"),
               QStringLiteral("Partner_ID"), dm->qPartners, QStringLiteral("ID"),
               QStringLiteral("PartnerName"), aPartnerSelect);
    page.date(QStringLiteral("deSignerDate"), QStringLiteral("Дата подписания"),
              QStringLiteral("Signer_Date"));
    page.combo(QStringLiteral("cbContract"), QStringLiteral("Документ"),
               QStringLiteral("Contract_ID"), qDocList, QStringLiteral("ID"),
               QStringLiteral("Content"), aContractSelect);
    page.text(QStringLiteral("edContractRegNumber"), QStringLiteral("Номер гос. регистрации права"),
              QStringLiteral("Contract_RegNumber"), 200);
    page.date(QStringLiteral("deContractRegDate"), QStringLiteral("Дата гос. регистрации права"),
              QStringLiteral("Contract_RegDate"));
}

ui::DataGrid* TPeriodicReportForm::PageGrid(QWidget* page) const {
    // The header page has no grid: a null or unknown page gives null. The frame's shared pages
    // (documents, partners) are checked before the row pages.
    if (page == nullptr) {
        return nullptr;
    }
    if (ui::DataGrid* shared = SharedPageGrid(page)) {
        return shared;
    }
    for (const RowPage& rp : rowPages_) {
        if (rp.page == page) {
            return rp.grid;
        }
    }
    return nullptr;
}

ui::DataGrid* TPeriodicReportForm::ActiveGrid() const {
    return PageGrid(pc->currentWidget());
}

QList<db::Query*> TPeriodicReportForm::EditingQueries() const {
    // The header comes first, then the row pages in spec order, the attachments page among them.
    QList<db::Query*> list{qHdr};
    for (const RowPage& rp : rowPages_) {
        list.append(rp.query);
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// Showing, loading, closing

void TPeriodicReportForm::FormShow() {
    // Without an attached module nothing was built, so there is nothing to show or load.
    if (dm == nullptr) {
        return;
    }
    // The module's message boxes belong to this window from now on.
    dm->Handle = static_cast<std::uintptr_t>(winId());
    // Every load starts on the header page.
    pc->setCurrentWidget(tsHeader);
    StartLoad();
}

void TPeriodicReportForm::prepareUpdateSql(db::Query* q, db::UpdateSql* usql, const QString& table,
                                           const QString& select) {
    const db::ExecResult info = dm->con->execute(
        QStringLiteral("Select name From pragma_table_info(:T)"), QVariantList{table});
    if (info.rows.empty()) {
        throw base::Error(QStringLiteral("no such table: ") + table);
    }
    // No insert text of its own either: the data layer inserts the columns the dialog gave a
    // value and reads the new ID back, so a column a newer program added to the table
    // ("NOT NULL DEFAULT …") takes the database's default instead of a NULL it refuses.
    usql->insertSql.clear();
    // No modify text of its own: the data layer writes only the columns the person changed
    // and matches their old values, so a second user of the project keeps what they stored
    // and a row changed or deleted meanwhile is reported instead of taken for stored.
    usql->modifySql.clear();
    // Rows are deleted and re-read by their ID alone. The fetch text appends a Where clause, so a
    // page's select must not carry its own Where or Order By.
    usql->deleteSql = QStringLiteral("Delete From %1 Where ID = :OLD_ID").arg(table);
    usql->fetchRowSql = select + QStringLiteral(" Where ID = :OLD_ID");
    q->setUpdateTable(table);
}

void TPeriodicReportForm::OpenHeader() {
    prepareUpdateSql(qHdr, qHdrUSQL, spec.headerTable, spec.headerSelect);
    qHdr->open();
    // The one header row of the project database, every column but ID empty.
    MakeHeaderRow();
}

void TPeriodicReportForm::HeaderAfterRefresh() {
    // EnsureHeaderRow returns true only when it had to insert a new header row, and only then do
    // the dialog's dependent queries follow it.
    if (TdmFDac::EnsureHeaderRow(qHdr)) {
        HeaderRowMade();
    }
}

void TPeriodicReportForm::tmrTimer() {
    // The timer is stopped first, so each start runs the load once.
    tmr->stop();
    if (!spec.openingLog.isEmpty()) {
        WriteLog(dm->AppPath, kLogForestry, spec.openingLog);
    }
    // When the connection fails, the window closes, and no query is opened.
    if (!dm->Connect()) {
        // The module has shown its message.
        close();
        return;
    }
    try {
        WriteLog(dm->AppPath, kLogForestry,
                 QStringLiteral("Соединение с БД: ") + dm->con->fileName());
        // The lists behind the header's combo boxes are opened before the header row itself.
        qDocList->open();
        dm->qDocs->open();
        grDocs->setColumnWidths(spec.docsWidths);
        dm->qPartners->open();
        grPartners->setColumnWidths(spec.partnersWidths);
        OpenHeader();
        // Every row page gets its update texts from its bare select and its own table before it
        // opens. A missing table stops the load at that page.
        for (const RowPage& rp : rowPages_) {
            prepareUpdateSql(rp.query, rp.usql, rp.spec.table, rp.spec.select);
            rp.query->open();
            // An empty width list keeps the widths the grid already has.
            if (!rp.spec.widths.isEmpty()) {
                rp.grid->setColumnWidths(rp.spec.widths);
            }
        }
        AfterLoad();
        // Grids are scaled on the first successful load only, so later loads do not scale them
        // again.
        if (!gridsScaled_) {
            gridsScaled_ = true;
            ui::scaleGrids(this, dm->cWinScale);
        }
    } catch (const std::exception& e) {
        ReportError(this, dm->AppPath, kLogForestry, ui::kCaptionError, QStringLiteral("tmrTimer"),
                    base::messageOf(e));
    }
}

void TPeriodicReportForm::PostPending() {
    // A text typed into a header box that has not left it yet gets in with the post.
    StorePending();
}

void TPeriodicReportForm::PostForOutput() {
    StorePending();
    // After storing, the editing queries are read again, so the output sees what the database
    // holds.
    RefreshOpen(EditingQueries());
}

std::vector<db::Query*> TPeriodicReportForm::PendingQueries() const {
    const QList<db::Query*> queries = EditingQueries();
    // Copies the editing queries into the vector the frame expects, keeping their order.
    return {queries.begin(), queries.end()};
}

void TPeriodicReportForm::ShowUnstored(db::Query* firstFailed) {
    // A query that is neither the header nor a row page's leaves the current page as it is.
    if (firstFailed == qHdr) {
        pc->setCurrentWidget(tsHeader);
    } else {
        for (const RowPage& rp : rowPages_) {
            if (rp.query == firstFailed) {
                pc->setCurrentWidget(rp.page);
            }
        }
    }
}

void TPeriodicReportForm::FormClose() {
    // Queries with a beforeClose hook (the header and the attachments) post an open edit as they
    // close. A failure skips the closes after it, is shown, and the closing log line is still
    // written.
    try {
        qDocList->close();
        dm->qDocs->close();
        dm->qPartners->close();
        qHdr->close();
        for (const RowPage& rp : rowPages_) {
            rp.query->close();
        }
    } catch (const std::exception& e) {
        ui::showError(this, base::messageOf(e));
    }
    if (!spec.closingLog.isEmpty()) {
        WriteLog(dm->AppPath, kLogForestry, spec.closingLog);
    }
}

void TPeriodicReportForm::pcChange(int index) {
    // Moves the focus to the grid of the new page. The header page has none, so nothing happens
    // there.
    if (ui::DataGrid* grid = PageGrid(pc->widget(index))) {
        grid->setFocus();
    }
}

// ---------------------------------------------------------------------------------------------
// Dataset events

void TPeriodicReportForm::qDataAfterPost(db::Query& DataSet) {
    // Field 0 is taken as the row's ID. Controls are suspended while the query is re-read, then
    // the cursor is put back on the posted row: posting row 17 refreshes the query and locates ID
    // = 17.
    dialogs::ControlsSuspended suspended(&DataSet);
    const qint64 id = DataSet.field(0).asInteger();
    DataSet.refresh();
    DataSet.locate(DataSet.field(0).name(), QVariant::fromValue<qlonglong>(id));
}

void TPeriodicReportForm::qDataAfterDelete(db::Query& DataSet) {
    // After a delete the query is re-read, so the grid shows what the database holds.
    DataSet.refresh();
}

void TPeriodicReportForm::qDataBeforeClose(db::Query& DataSet) {
    // Posts an open edit before the query closes, so an unposted change goes in rather than being
    // dropped.
    if (DataSet.isEditing()) {
        DataSet.post();
    }
}

// ---------------------------------------------------------------------------------------------
// Header pickers and buttons

void TPeriodicReportForm::HeaderPickerExecute(const HeaderPickerSpec& p) {
    dialogs::ControlsSuspended suspended(qHdr);
    // The caption is the spec's own or, failing that, the text of the header label named in the
    // spec. Otherwise it is empty.
    QString caption = p.caption;
    if (caption.isEmpty() && !p.label.isEmpty()) {
        if (const auto* l = findChild<QLabel*>(p.label)) {
            caption = l->text();
        }
    }
    QString filter;
    QVariantList filterValues;
    if (!p.filterKey.isEmpty()) {
        // The header's value is bound; an empty one matches no row, so the list is empty.
        filter = p.filterKey + QStringLiteral(" = :") + p.filterKey;
        filterValues.append(textOf(*qHdr, p.filterValue));
    }
    const QVariant current = valueOf(*qHdr, p.column);
    QVariant code = current;
    // False means the person cancelled the lookup, and the header is left untouched.
    if (!SprSelect(this, caption, *dm, p.sql, QStringLiteral("ID"), code, filter, p.filterField,
                   p.sortField, p.widths, p.lines, false, {}, filterValues)) {
        return;
    }
    // Choosing the key already stored changes nothing, so the columns in p.clears keep their
    // values too.
    if (keyText(code) == keyText(current)) {
        return;
    }
    forms::storeChoice(*qHdr, p.column, code, p.clears);
}

void TPeriodicReportForm::aPartnerSelectExecute() {
    const QVariant current = valueOf(*qHdr, QStringLiteral("Partner_ID"));
    QVariant id = current;
    // The partner list is re-read only when the editor reports a change and the list is open.
    if (PartnerEditor(this, *dm, id) && dm->qPartners->isOpen()) {
        dm->qPartners->refresh();
    }
    // The partner the editor left becomes the header's, like a choice made in the box; it is
    // stored with the header's next post.
    if (cbPartner != nullptr && keyText(id) != keyText(current) && dm->qPartners->isOpen()) {
        // A partner that is not in the re-read list leaves the box as it was.
        const int row = dm->qPartners->findRow(QStringLiteral("ID"), {id});
        if (row >= 0) {
            cbPartner->choose(row);
        }
    }
}

void TPeriodicReportForm::aContractSelectExecute() {
    QVariant id = valueOf(*qHdr, QStringLiteral("Contract_ID"));
    // If the editor returns false, no list is re-read and the header keeps its contract.
    if (!DocumentEditor(this, *dm, id)) {
        return;
    }
    if (dm->qDocs->isOpen()) {
        dm->qDocs->refresh();
    }
    // The contract list is read again too: a new document must be shown in the box.
    if (qDocList->isOpen()) {
        qDocList->refresh();
    }
    // The editor's ID is stored even when it equals the current one; no other column is cleared.
    forms::storeChoice(*qHdr, QStringLiteral("Contract_ID"), id, {});
}

// ---------------------------------------------------------------------------------------------
// Row pickers

bool TPeriodicReportForm::RunPicker(const QString& field, db::Query& DataSet) {
    // The field name matches case-insensitively, and the first spec picker that matches handles
    // it. The result is true even for a Custom picker without a run function.
    for (const RowPicker& p : spec.pickers) {
        if (p.field.compare(field, Qt::CaseInsensitive) != 0) {
            continue;
        }
        switch (p.kind) {
            case RowPicker::Kind::Table:
                SelectFromTable(DataSet, p.caption, p.table, p.keyColumn, p.width);
                break;
            case RowPicker::Kind::Forestry:
                SelectForestry(DataSet);
                break;
            case RowPicker::Kind::SubForestry:
                SelectSubForestry(DataSet);
                break;
            case RowPicker::Kind::Tract:
                SelectTract(DataSet);
                break;
            case RowPicker::Kind::Attachment:
                SelectAttachment(DataSet);
                break;
            case RowPicker::Kind::Custom:
                if (p.run) {
                    p.run(DataSet);
                }
                break;
        }
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Adding rows

void TPeriodicReportForm::aAddRowsExecute() {
    // The menu opens at the mouse pointer, not under the toolbar button.
    pmAddRows->popup(QCursor::pos());
}

void TPeriodicReportForm::pmAddRowsClick(int tag) {
    const RowPage* target = nullptr;
    for (const RowPage& rp : rowPages_) {
        // Rows are added only to the current page's table, and never to the attachments page.
        if (rp.page == pc->currentWidget() && !rp.spec.attachments) {
            target = &rp;
        }
    }
    if (target == nullptr) {
        return;
    }
    // The rows come from the project: a row still being edited on any page goes in first.
    StorePending();
    const AddRowsSource* source = nullptr;
    for (const AddRowsSource& s : spec.addRows) {
        if (s.tag == tag) {
            source = &s;
        }
    }
    if (source == nullptr) {
        return;
    }
    const CopyStatement* copy = nullptr;
    if (!source->table.isEmpty()) {
        // A table source needs a CopyStatement from it into the target's table. Copying a table
        // into itself, or a pair with no statement, does nothing. A source with no table pastes
        // the clipboard.
        if (source->table == target->spec.table) {
            return;
        }
        for (const CopyStatement& c : spec.copies) {
            if (c.source == source->table && c.target == target->spec.table) {
                copy = &c;
            }
        }
        if (copy == nullptr) {
            return;
        }
    }
    // Cancel stops before any write. Yes empties the target table first, and No keeps its rows and
    // adds to them.
    const ui::Answer answer = forms::askDeleteEarlierRows(this);
    if (answer == ui::Answer::Cancel) {
        return;
    }
    // The delete and the copy or paste run inside one forms::inWriteTransaction call. The target
    // query is re-read after it.
    forms::inWriteTransaction(*dm, [&] {
        if (answer == ui::Answer::Yes) {
            dm->ExecSQL(QStringLiteral("Delete From %s"), {target->spec.table}, {}, false);
        }
        if (copy != nullptr) {
            dm->ExecSQL(copy->sql, {target->spec.table, source->table}, {}, false);
        } else {
            PasteRows(*target);
        }
    });
    target->query->refresh();
}

void TPeriodicReportForm::PasteRows(const RowPage& target) {
    // A line's forestry is one of the header's subject, its sub-forestry and tract those of
    // its own forestry.
    forms::PastedPlaces places(*dm, forms::textOf(*qHdr, QStringLiteral("Subject_ID")));
    forms::PasteRules rules;
    rules.lineStart = [&] { places.newLine(); };
    forms::pasteClipboardRows(
        *dm, target.spec.table, target.grid->columns(),
        [&](const QString& field, QString& name, QString& value) {
            // For a field with a PasteLookup, the value is written to the field's _ID column: a
            // pasted "Forestry" text becomes a key in Forestry_ID. Without a custom resolve,
            // places.resolve may handle the field itself. Otherwise a non-empty text goes through
            // the lookup's resolver, or through places.key with the lookup's exact flag.
            for (const PasteLookup& l : spec.pasteLookups) {
                if (l.field != field) {
                    continue;
                }
                name = field + QStringLiteral("_ID");
                if (!l.resolve && places.resolve(field, value)) {
                    continue;
                }
                if (!value.isEmpty()) {
                    value = l.resolve ? l.resolve(places.lookups(), value)
                                      : places.key(field, value, l.exact);
                }
            }
            // By the type of the field the column shows (the text of a dictionary column).
            value = forms::pastedValue(target.query->findField(field), value);
        },
        rules);
}

// ---------------------------------------------------------------------------------------------
// Print and XML

void TPeriodicReportForm::aRefreshTableExecute() {
    // Pages other than the header refresh their grid in the frame's way.
    if (pc->currentWidget() != tsHeader) {
        TGridReportForm::aRefreshTableExecute();
        return;
    }
    // The header row, and the rows of other editing queries whose boxes the page shows (the
    // taxation description's location), those first: the header's refresh may post them.
    const QList<db::Query*> editing = EditingQueries();
    QList<db::Query*> shown;
    // A query is taken once, and only if it is an editing query other than the header. qHdr is
    // appended after the loop, so it is always refreshed last.
    const auto take = [&](ui::FieldLink& link) {
        db::Query* q = link.query();
        if (q != nullptr && q != qHdr && !shown.contains(q) && editing.contains(q)) {
            shown.append(q);
        }
    };
    for (ui::DbLineEdit* c : tsHeader->findChildren<ui::DbLineEdit*>()) {
        take(c->link());
    }
    for (ui::DbMemo* c : tsHeader->findChildren<ui::DbMemo*>()) {
        take(c->link());
    }
    for (ui::DbLookupCombo* c : tsHeader->findChildren<ui::DbLookupCombo*>()) {
        take(c->link());
    }
    for (ui::DbCheckBox* c : tsHeader->findChildren<ui::DbCheckBox*>()) {
        take(c->link());
    }
    shown.append(qHdr);
    RefreshOpen(shown);
}

void TPeriodicReportForm::bbReportClick() {
    // Pending edits are stored before display updates are suspended, and the print runs while they
    // stay suspended.
    PostForPrint();
    AllControlsSuspended suspended(this);
    PrintReport();
}

void TPeriodicReportForm::bbXmlClick() {
    PostForXml();
    // The writer is created only after the posting, and its owner window is the parent of the save
    // dialog.
    std::unique_ptr<TXmlPeriodicWriter> writer = CreateWriter();
    AllControlsSuspended suspended(this);
    const QString target =
        ui::services().saveFileName(writer->owner(), QString(), writer->proposedName(), QString());
    // The writer's findings, in its window's boxes, once its read of the project has ended.
    if (!xmlcommon::exportThenShowFindings(writer->findings(), writer->owner(),
                                           [&] { return writer->CreateXml(target); })) {
        return;  // the save dialog was cancelled
    }
    // Validation runs only after a completed export, against the schema found under the
    // application folder at spec.xsdPath.
    xmlcommon::validateThenTell(writer->CheckOK, this, [&] {
        return writer->CheckXml(base::joinPath(dm->AppPath, spec.xsdPath));
    });
}

}  // namespace periodic
