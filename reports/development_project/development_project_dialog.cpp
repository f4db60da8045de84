/*
 * A window for editing a forest development project: a section tree on the left and, on the right,
 * a stack of pages under a header label. The page area is framed by two memos bound to the
 * structure query qStruct, holding the texts before and after the page's tables. CreateModule
 * makes the data module and builds every widget once. FormShow then calls StartLoad, and tmrTimer
 * connects, builds the tree from d_DocumentStruct, opens the queries and fits the grids' columns.
 * tvChange shows the page whose index is the chosen node's position in nodes_ and moves qStruct to
 * the row with that ID. Markers kept on the tree items tell which pages hold content;
 * SetAllNodeStates recomputes them all and, before the XML export, also writes a content measure
 * per section.
 */
#include "reports/development_project/development_project_dialog.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/dialogs/document_dialog.h"
#include "core/dialogs/partner_dialog.h"
#include "core/dialogs/report_error.h"
#include "core/dialogs/spr_select.h"
#include "core/forms/closing.h"
#include "core/forms/report_buttons.h"
#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/db/query.h"
#include "platform/report/prepared.h"
#include "platform/ui/actions.h"
#include "platform/ui/data_controls.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/section_catalog.h"
#include "reports/development_project/xml/xml_development_project.h"

// Set by the constructor and cleared by the destructor only while it still points to that window,
// so a window destroyed later cannot clear a newer window's entry.
TfmDevelopmentProject* fmDevelopmentProject = nullptr;

namespace {

// The window's object name, and the prefix of the place names used in error reports, as in
// "fmDevelopmentProject.tvChange".
const QString kFormName = QStringLiteral("fmDevelopmentProject");
const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
// Item data role holding a node's marker: 0 when its page holds nothing. Otherwise it holds the
// page index, or for a parent node the first nonzero marker found below it.
constexpr int kMarkerRole = Qt::UserRole + 1;

// While the pass over every page runs, the failures of its pages are gathered here instead of
// each being shown: a project without the sections' tables fails every page the same way.
QStringList* nodeStateFailures = nullptr;

// Joins the form name and handler name with a dot, for ReportError's location argument.
QString place(const char* handler) {
    return kFormName + QLatin1Char('.') + QLatin1String(handler);
}

// The header's free texts on the heading pages: label and field.
struct TextPageField {
    // Index of the heading page the text sits on; one page may be listed more than once, as 44 is.
    int page;
    // Caption of the QLabel placed above the memo.
    const char* label;
    // Column of the header query qDevPrj that the memo edits and that HasOwnTexts reads.
    const char* field;
};
// BuildTextPage places the label and memo of each entry in list order. The memo is named "mm" plus
// the field without underscores, so Resin_Technologies gives mmResinTechnologies.
const TextPageField kTextPageFields[] = {
    {38, "Проектируемые технологии проведения работ по заготовке живицы", "Resin_Technologies"},
    {41, "Проектируемые технологии проведения работ по заготовке недревесных лесных ресурсов",
     "NonTimber_Technologies"},
    {44, "Характеристика лесных ресурсов (пищевые лесные ресурсы и лекарственные растения)",
     "Food_Characteristics"},
    {44,
     "Проектируемые технологии заготовки пищевых лесных ресурсов и сбора лекарственных "
     "растений",
     "Food_Technologies"},
    {50, "Характеристика проектируемых технологий ведения сельского хозяйства",
     "Agri_Technologies"},
};

}  // namespace

// The grid report base gets the settings of this report. The object name set here is also the one
// place() uses.
TfmDevelopmentProject::TfmDevelopmentProject(QWidget* parent)
    : TGridReportForm(&TSettings::DevelopmentProject, parent),
      prepared_(std::make_unique<report::PreparedReport>()) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("Проект освоения лесов"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    fmDevelopmentProject = this;
}

TfmDevelopmentProject::~TfmDevelopmentProject() {
    // This class's members, sectionGrids_ among them, are destroyed before the QWidget base
    // deletes the child widgets, and focus can move while those are deleted. Disconnecting first
    // keeps the focus lambda from running on members that are already gone.
    disconnect(focusWatch_);
    // The frame lets the grids go of the datasets.
    if (fmDevelopmentProject == this) {
        fmDevelopmentProject = nullptr;
    }
}

TdmFDac* TfmDevelopmentProject::dm() const {
    // Null until CreateModule has made dmPol; FormShow and FormClose test for that and return.
    return dmPol != nullptr ? dmPol->dm : nullptr;
}

void TfmDevelopmentProject::CreateModule(std::uintptr_t host, const QString& appFolder,
                                         const QString& databaseFile) {
    // A second call returns at once, so the data module and the widgets are made only once.
    if (built_) {
        return;
    }
    WriteLog(appFolder, kLogForestry, QStringLiteral("Проект освоения лесов..."));
    // Build binds controls to dmPol's queries, so the data module must exist before it runs.
    dmPol = new TdmDevelopmentProject(this, host, appFolder, databaseFile);
    WriteLog(appFolder, kLogForestry, QStringLiteral("Файл БД: ") + dm()->dbFile);
    Build();
    built_ = true;
}

db::Query* TfmDevelopmentProject::HeaderQuery() const {
    // The single header row of the project, which the header page's controls and the pickers edit.
    return dmPol->qDevPrj;
}

db::Query* TfmDevelopmentProject::DocList() const {
    // The documents list offered by the contract combo.
    return dmPol->qDocList;
}

// ---------------------------------------------------------------------------------------------
// Building the window

void TfmDevelopmentProject::Build() {
    // Everything from here on is created parented to this window; only the widget tree is built,
    // and no query is opened until tmrTimer.
    dialogs::applyDialogFont(this);
    resize(1200, 760);
    TdmFDac* d = dm();

    // Turns a member handler into a slot that calls it through run, as the tree's and the date
    // button's slots do too.
    const auto command = [this](void (TfmDevelopmentProject::*handler)()) {
        return [this, handler] { run([this, handler] { (this->*handler)(); }); };
    };
    CreateRowCommands({Qt::CTRL | Qt::Key_Delete, Qt::SHIFT | Qt::Key_Delete, {}});
    aPasteRows = ui::makeAction(this, QStringLiteral("aPasteRows"),
                                QStringLiteral("Встаить из буфера обмена"), {},
                                command(&TfmDevelopmentProject::aPasteRowsExecute));
    aPasteRows->setToolTip(QString());
    aReportXml = ui::makeAction(this, QStringLiteral("aReportXml"),
                                QStringLiteral("Проект освоения лесов (XML)"), {},
                                command(&TfmDevelopmentProject::aReportXmlExecute));
    aDevPrjSubjectSelect = ui::makeAction(
        this, QStringLiteral("aDevPrjSubjectSelect"), QStringLiteral("Выбор Субъекта РФ"), {},
        command(&TfmDevelopmentProject::aDevPrjSubjectSelectExecute));
    aDevPrjPartnerSelect = ui::makeAction(
        this, QStringLiteral("aDevPrjPartnerSelect"), QStringLiteral("Выбрать лесопользователя"),
        {}, command(&TfmDevelopmentProject::aDevPrjPartnerSelectExecute));
    aDevPrjContractSelect = ui::makeAction(
        this, QStringLiteral("aDevPrjContractSelect"), QStringLiteral("Выбор документа"), {},
        command(&TfmDevelopmentProject::aDevPrjContractSelectExecute));
    aDevPrjExAutoritySelect =
        ui::makeAction(this, QStringLiteral("aDevPrjExAutoritySelect"),
                       QStringLiteral("Выбрать орган гос. власти"), {},
                       command(&TfmDevelopmentProject::aDevPrjExAutoritySelectExecute));
    aDevPrjDeveloperSelect =
        ui::makeAction(this, QStringLiteral("aDevPrjDeveloperSelect"),
                       QStringLiteral("Выбрать разработчика проекта"), {},
                       command(&TfmDevelopmentProject::aDevPrjDeveloperSelectExecute));
    // aPasteRows is still placed on tbCmds further down.
    removeAction(aPasteRows);  // like the row commands, it works in the grids only
    QStyle* st = style();
    // Standard style icons for the row commands; tbCmds shows icons only.
    aAddRow->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    aEditRow->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    aDelRow->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    aClearCell->setIcon(st->standardIcon(QStyle::SP_DialogResetButton));
    aCommitRow->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    aRefreshTable->setIcon(st->standardIcon(QStyle::SP_BrowserReload));
    aCloneRow->setIcon(st->standardIcon(QStyle::SP_FileLinkIcon));
    aPasteRows->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    aFromDictionary->setIcon(st->standardIcon(QStyle::SP_ArrowLeft));
    aToDictionary->setIcon(st->standardIcon(QStyle::SP_ArrowRight));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // Tree on the left, page area on the right; the stretch factors set later give the page area
    // all the extra width.
    Sep1 = new QSplitter(Qt::Horizontal, this);
    Sep1->setObjectName(QStringLiteral("Sep1"));
    layout->addWidget(Sep1, 1);

    // The tree is read-only and single-column; each node's text is "ID. Name" for sections, built
    // in BuildSectionTree.
    tv = new QTreeWidget(Sep1);
    tv->setObjectName(QStringLiteral("tv"));
    tv->setHeaderHidden(true);
    tv->setColumnCount(1);
    tv->setRootIsDecorated(true);
    tv->setIndentation(12);
    tv->setSelectionBehavior(QAbstractItemView::SelectRows);
    tv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tv->setWordWrap(false);
    tv->setMinimumWidth(120);
    tv->resize(401, tv->height());
    // Every change of the current node, by mouse, keyboard or SelectNode, goes to tvChange.
    connect(tv, &QTreeWidget::currentItemChanged, this, [this] { run([this] { tvChange(); }); });
    // The section grid the person was in last, for the row commands of a page with two grids.
    // Only the widget that has the focus now is looked at: grids going away with the window
    // are never touched.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // The walk goes up from the new focus widget through its parents, so focus in a cell
        // editor or a grid's viewport still finds its grid.
        for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
            auto* g = qobject_cast<ui::DataGrid*>(w);
            // QHash::key returns an empty string for a grid that is not a value, so only grids
            // registered by BuildGridPage are remembered.
            if (g != nullptr && !sectionGrids_.key(g).isEmpty()) {
                usedGrid_ = g;
                return;
            }
        }
    });

    pn = new QWidget(Sep1);
    pn->setObjectName(QStringLiteral("pn"));
    auto* pnLayout = new QVBoxLayout(pn);
    pnLayout->setContentsMargins(0, 0, 0, 0);
    pnLayout->setSpacing(2);
    pnHeader = new QWidget(pn);
    pnHeader->setObjectName(QStringLiteral("pnHeader"));
    // The header label above the pages keeps a fixed band even when its node text wraps.
    pnHeader->setFixedHeight(46);
    auto* hl = new QHBoxLayout(pnHeader);
    hl->setContentsMargins(6, 2, 6, 2);
    llHeader = new QLabel(pnHeader);
    llHeader->setObjectName(QStringLiteral("llHeader"));
    llHeader->setWordWrap(true);
    QFont hf = llHeader->font();
    hf.setBold(true);
    llHeader->setFont(hf);
    hl->addWidget(llHeader);
    pnLayout->addWidget(pnHeader);

    spTexts = new QSplitter(Qt::Vertical, pn);
    spTexts->setObjectName(QStringLiteral("spTexts"));
    spTexts->setChildrenCollapsible(false);
    // The memo edits the BeforeTable column of whichever qStruct row is current; tvChange moves
    // that row to the shown page.
    mmBefore = new ui::DbMemo(spTexts);
    mmBefore->setObjectName(QStringLiteral("mmBefore"));
    mmBefore->setField(dmPol->qStruct, QStringLiteral("BeforeTable"));
    pnTables = new QWidget(spTexts);
    pnTables->setObjectName(QStringLiteral("pnTables"));
    auto* tl = new QVBoxLayout(pnTables);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(0);
    tbCmds = new QToolBar(pnTables);
    tbCmds->setObjectName(QStringLiteral("tbCmds"));
    tbCmds->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tbCmds->setIconSize(QSize(18, 18));
    for (QAction* a : {aAddRow, aEditRow, aDelRow, aClearCell, aCommitRow, aRefreshTable, aCloneRow,
                       aPasteRows}) {
        tbCmds->addAction(a);
    }
    tbCmds->addSeparator();
    tbCmds->addAction(aFromDictionary);
    tbCmds->addAction(aToDictionary);
    tl->addWidget(tbCmds);
    // One stacked page per index of pages_; pc's current index is the page index used everywhere
    // in this form.
    pc = new QStackedWidget(pnTables);
    pc->setObjectName(QStringLiteral("pc"));
    tl->addWidget(pc, 1);
    mmAfter = new ui::DbMemo(spTexts);
    mmAfter->setObjectName(QStringLiteral("mmAfter"));
    mmAfter->setField(dmPol->qStruct, QStringLiteral("AfterTable"));
    spTexts->addWidget(mmBefore);
    spTexts->addWidget(pnTables);
    spTexts->addWidget(mmAfter);
    // Wherever the structure's cursor goes, the texts shown are the shown page's or none.
    const auto follow = [this] {
        // built_ turns true only after Build returns, so resets and moves of qStruct while
        // building are ignored.
        if (built_) {
            UpdateTextEditors();
        }
    };
    connect(dmPol->qStruct, &db::Query::rowsReset, this, follow);
    connect(dmPol->qStruct, &db::Query::currentChanged, this, follow);
    // The memos keep their height when the window grows and the tables take the rest; 107/400/130
    // are the start heights.
    spTexts->setStretchFactor(0, 0);
    spTexts->setStretchFactor(1, 1);
    spTexts->setStretchFactor(2, 0);
    spTexts->setSizes({107, 400, 130});
    spTexts->handle(1)->setObjectName(QStringLiteral("Sep2"));
    spTexts->handle(2)->setObjectName(QStringLiteral("Sep3"));
    pnLayout->addWidget(spTexts, 1);
    Sep1->addWidget(tv);
    Sep1->addWidget(pn);
    Sep1->setStretchFactor(0, 0);
    Sep1->setStretchFactor(1, 1);
    // The tree starts 401 wide, the page area 800.
    Sep1->setSizes({401, 800});

    // Pages: 0 the header, 1..91 the sections, 92 the dictionaries' root, 93 partners, 94
    // documents.
    pages_.assign(pol::kPageCount, nullptr);
    // pages_ and pc are filled in the same order, so pages_[i] is pc's widget at index i.
    for (int i = 0; i < pol::kPageCount; ++i) {
        QWidget* page = nullptr;
        if (i == 0) {
            page = BuildHeaderPage();
        } else if (pol::IsTextPage(i)) {
            page = BuildTextPage(i);
        } else if (i == pol::kPagePartners || i == pol::kPageDocs) {
            page = new QWidget(pc);
            auto* l = new QVBoxLayout(page);
            l->setContentsMargins(0, 0, 0, 0);
            ui::DataGrid* g =
                MakeCommandGrid(page, i == pol::kPagePartners ? QStringLiteral("grPartners")
                                                              : QStringLiteral("grDocs"));
            // The two dictionaries are read-only listings with whole-row selection; a double-click
            // triggers aEditRow, as in the section grids.
            g->setReadOnly(true);
            g->setRowSelect(true);
            g->setTitleLines(2);
            if (i == pol::kPagePartners) {
                page->setObjectName(QStringLiteral("tsParthners"));
                tsPartners = page;
                g->setColumns(PartnerColumns(35));
                g->setDataset(d->qPartners);
                grPartners = g;
            } else {
                page->setObjectName(QStringLiteral("tsDocs"));
                tsDocs = page;
                g->setColumns(DocumentColumns(440));
                g->setDataset(d->qDocs);
                grDocs = g;
            }
            connect(g, &QAbstractItemView::doubleClicked, this, [this] { aEditRow->trigger(); });
            l->addWidget(g);
        } else if (pol::PageGridTable(i) != nullptr) {
            page = BuildGridPage(i);
        } else {
            // Any other page is left empty, with no child widgets. tvChange and UpdateTextEditors
            // test for child widgets, so neither the toolbar nor the memos show on it.
            page = new QWidget(pc);
            const QList<const pol::SectionTable*> tables = pol::TablesOfPage(i);
            page->setObjectName(tables.isEmpty()
                                    ? QStringLiteral("ts%1").arg(i)
                                    : QStringLiteral("ts") + QLatin1String(tables.first()->name));
        }
        pages_[static_cast<size_t>(i)] = page;
        pc->addWidget(page);
    }
    // The pages are made after the text below them: Tab goes from the text above through the
    // page's controls and only then to the text below, as they lie on the page.
    QWidget* lastOnPages = nullptr;
    // The focus chain is circular and comes back to this window. The last focusable widget inside
    // pnTables found on the way is the end of the page controls.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (pnTables->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus) {
            lastOnPages = w;
        }
    }
    if (lastOnPages != nullptr) {
        // Linking mmAfter after that widget puts it after every page's controls. With no focusable
        // widget on the pages the order is left as built.
        QWidget::setTabOrder(lastOnPages, mmAfter);
    }

    // BuildOutputButtons makes pnButtons, which is laid out under the splitter next.
    BuildOutputButtons(QStringLiteral("Проект освоения лесов (XML)"),
                       QStringLiteral("Проект освоения лесов (отчет)"));
    layout->addWidget(pnButtons);
}

// Builds a page stacking the grids of the page's tables, each bound to its section query and
// entered into sectionGrids_ under its table's name.
QWidget* TfmDevelopmentProject::BuildGridPage(int index) {
    auto* page = new QWidget(pc);
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    const QList<const pol::SectionTable*> tables = pol::TablesOfPage(index);
    // Build calls this only for pages with a PageGridTable. The name comes from the page's first
    // table, except page 27, which has a fixed name.
    page->setObjectName(index == 27 ? QStringLiteral("tsRefPlan")
                                    : QStringLiteral("ts") + QLatin1String(tables.first()->name));
    for (const pol::SectionTable* t : tables) {
        // A table of the page without a grid adds nothing here.
        if (!t->hasGrid()) {
            continue;
        }
        ui::DataGrid* grid = MakeCommandGrid(page, t->gridName());
        RememberTitlePresses(grid);
        QList<ui::ColumnSpec> columns = pol::GridColumnsOf(*t);
        // Column buttons are rebound here, with the column index captured by value. Clicking one
        // makes that column the grid's selected one and runs the edit command on it.
        for (int c = 0; c < columns.size(); ++c) {
            if (columns[c].button) {
                columns[c].button = [this, grid, c] {
                    grid->setSelectedColumn(c);
                    aEditRow->trigger();
                };
            }
        }
        grid->setColumns(columns);
        grid->setTitleLines(4);
        // The footer row count is derived from the same column list given to the grid.
        grid->setFooterRowCount(pol::FooterRowsOf(columns));
        grid->setDataset(dmPol->SectionQuery(*t));
        connect(grid, &QAbstractItemView::doubleClicked, this, [this] { aEditRow->trigger(); });
        // Keyed by table name: SectionGrid, CommandGrid, GetActiveGrid and the focus watcher all
        // look grids up here.
        sectionGrids_.insert(QLatin1String(t->name), grid);
        if (QLatin1String(t->name) == QLatin1String("AvAnVol")) {
            // One row at most: room for it, and the rest of the page for the land categories.
            grid->setMinimumRows(1);
            grid->setMaximumHeight(120);
            // Keys reach the grid itself and mouse clicks reach its viewport, so both are
            // filtered; VolumesGridEvent tells them apart by the watched object.
            grid->installEventFilter(this);
            grid->viewport()->installEventFilter(this);
            l->addWidget(grid, 0);
        } else {
            // However small the window, a few rows stay in sight: the pages scroll instead.
            grid->setMinimumRows(3);
            // The other grids share the page height equally, with stretch 1 each.
            l->addWidget(grid, 1);
        }
    }
    return page;
}

// A heading page: each of its kTextPageFields entries gets a label and a memo on the header row
// qDevPrj. Each memo takes an equal share of the height.
QWidget* TfmDevelopmentProject::BuildTextPage(int index) {
    auto* page = new QWidget(pc);
    page->setObjectName(QStringLiteral("ts%1").arg(index));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(6, 6, 6, 6);
    for (const TextPageField& f : kTextPageFields) {
        if (f.page != index) {
            continue;
        }
        auto* label = new QLabel(QString::fromUtf8(f.label), page);
        label->setWordWrap(true);
        auto* memo = new ui::DbMemo(page);
        // Removing the underscores gives names like mmFoodCharacteristics and mmFoodTechnologies
        // for the two texts of page 44.
        memo->setObjectName(QStringLiteral("mm") +
                            QString::fromLatin1(f.field).remove(QLatin1Char('_')));
        memo->setField(dmPol->qDevPrj, QLatin1String(f.field));
        l->addWidget(label);
        l->addWidget(memo, 1);
    }
    return page;
}

// Page 0: two fixed-width panels inside a scroll area that does not resize its content. pnPage1
// holds the form rows bound to qDevPrj; pnPage2 holds the longer texts and the introduction and
// comment grids. FormResize places pnPage2 beside or below pnPage1 and sizes the content to fit.
QWidget* TfmDevelopmentProject::BuildHeaderPage() {
    db::Query* h = dmPol->qDevPrj;
    TdmFDac* d = dm();
    auto* page = new QWidget(pc);
    page->setObjectName(QStringLiteral("tsBasics"));
    // F5 reads the header again, as it does a grid: how a refused header edit is left.
    page->addAction(aRefreshTable);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    sbBasics = new QScrollArea(page);
    sbBasics->setObjectName(QStringLiteral("sbBasics"));
    sbBasics->setFrameShape(QFrame::NoFrame);
    // The content keeps the size FormResize gives it, so the scroll area scrolls rather than
    // squeezing the panels.
    sbBasics->setWidgetResizable(false);
    auto* content = new QWidget(sbBasics);
    content->setObjectName(QStringLiteral("pnBasics"));
    pnPage1 = new QWidget(content);
    pnPage1->setObjectName(QStringLiteral("pnPage1"));
    auto* g = new QGridLayout(pnPage1);
    g->setContentsMargins(8, 8, 8, 8);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    int row = 0;
    // row is captured by reference, so the rows appear in the order addRow is called.
    const auto addRow = [&](const QString& label, QWidget* control, const QString& labelName = {}) {
        auto* l = new QLabel(label, pnPage1);
        if (!labelName.isEmpty()) {
            l->setObjectName(labelName);
        }
        l->setWordWrap(true);
        g->addWidget(l, row, 0, Qt::AlignTop);
        g->addWidget(control, row, 1);
        ++row;
    };
    const auto lineEdit = [&](const QString& name, const char* field) {
        auto* e = new ui::DbLineEdit(pnPage1);
        e->setObjectName(name);
        e->setField(h, QLatin1String(field));
        return e;
    };
    const auto memo = [&](const QString& name, const char* field, int height) {
        auto* m = new ui::DbMemo(pnPage1);
        m->setObjectName(name);
        m->setField(h, QLatin1String(field));
        m->setFixedHeight(height);
        // Memos below 30 pixels high are the one-line fields, heights 26 here.
        if (height < 30) {
            // A one-line text box: no scroll bar crowding its line.
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        return m;
    };
    // A lookup combo whose value is the ID of the list query and whose shown text is the given
    // column, with a "..." button that triggers the picker action.
    const auto combo = [&](const QString& name, const char* field, db::Query* list,
                           const char* text, QAction* picker) {
        auto* box = new QWidget(pnPage1);
        auto* bl = new QHBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(2);
        auto* c = new ui::DbLookupCombo(box);
        c->setObjectName(name);
        c->setField(h, QLatin1String(field));
        c->setList(list, QStringLiteral("ID"), QLatin1String(text));
        auto* b = new QToolButton(box);
        b->setObjectName(name + QStringLiteral("Button"));
        b->setText(QStringLiteral("..."));
        ui::setTabButton(b);
        // The button triggers the picker action, which goes through run like the other actions.
        connect(b, &QToolButton::clicked, picker, &QAction::trigger);
        bl->addWidget(c, 1);
        bl->addWidget(b);
        return std::pair<QWidget*, ui::DbLookupCombo*>(box, c);
    };

    edSubject = new ui::DbEllipsisEdit(pnPage1);
    edSubject->setObjectName(QStringLiteral("edSubject"));
    edSubject->setField(h, QStringLiteral("Subject"));
    // The ellipsis runs the subject picker, which writes Subject_ID rather than the Subject column
    // this edit shows.
    edSubject->setAction(aDevPrjSubjectSelect);
    addRow(QStringLiteral("Субъект РФ"), edSubject, QStringLiteral("llSubject"));
    // The partner and the developer both look up in qPartners, so refreshing that query after
    // either picker updates both combos.
    auto [partnerBox, partner] = combo(QStringLiteral("cbPartner"), "Partner_ID", d->qPartners,
                                       "PartnerName", aDevPrjPartnerSelect);
    cbPartner = partner;
    addRow(QStringLiteral("Лесопользователь"), partnerBox);
    addRow(QStringLiteral("Основание для предоставления лесного участка"),
           memo(QStringLiteral("mmGrounds"), "Grounds", 50));
    auto [contractBox, contract] = combo(QStringLiteral("cbContract"), "Contract_ID",
                                         dmPol->qDocList, "Content", aDevPrjContractSelect);
    cbContract = contract;
    addRow(QStringLiteral("Договор"), contractBox);
    addRow(QStringLiteral("Номер гос. регистрации права"),
           memo(QStringLiteral("mmContractRegNumber"), "Contract_RegNumber", 26));
    {
        auto* box = new QWidget(pnPage1);
        auto* bl = new QHBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(2);
        dtContractRegDate = new ui::DbDateEdit(box);
        dtContractRegDate->setObjectName(QStringLiteral("dtContractRegDate"));
        dtContractRegDate->setField(h, QStringLiteral("Contract_RegDate"));
        dtContractRegDate->setMaximumWidth(130);
        dtContractRegDateEditButtons0 = new QToolButton(box);
        dtContractRegDateEditButtons0->setObjectName(
            QStringLiteral("dtContractRegDateEditButtons0"));
        // This button clears the registration date through dtContractRegDateEditButtons0Click.
        dtContractRegDateEditButtons0->setText(QStringLiteral("−"));
        connect(dtContractRegDateEditButtons0, &QToolButton::clicked, this,
                [this] { run([this] { dtContractRegDateEditButtons0Click(); }); });
        bl->addWidget(dtContractRegDate);
        bl->addWidget(dtContractRegDateEditButtons0);
        bl->addStretch();
        addRow(QStringLiteral("Дата гос. регистрации права"), box);
    }
    edExAuthority = new ui::DbEllipsisEdit(pnPage1);
    edExAuthority->setObjectName(QStringLiteral("edExAuthority"));
    edExAuthority->setField(h, QStringLiteral("ExAuthority_Name"));
    edExAuthority->setAction(aDevPrjExAutoritySelect);
    // Unlike the subject, a text of its own beside the picked ID: an authority the
    // dictionary lacks is typed.
    edExAuthority->setReadOnly(false);
    // Its picker writes both ExAuthority_ID and this text, and the text may be changed afterwards.
    addRow(QStringLiteral("Орган гос. власти"), edExAuthority, QStringLiteral("llExAuthority"));
    auto [developerBox, developer] = combo(QStringLiteral("cbDeveloper"), "Developer_ID",
                                           d->qPartners, "PartnerName", aDevPrjDeveloperSelect);
    cbDeveloper = developer;
    addRow(QStringLiteral("Разработчик проекта"), developerBox);
    {
        auto* e = new ui::DbDateEdit(pnPage1);
        e->setObjectName(QStringLiteral("dtSignerDate"));
        e->setField(h, QStringLiteral("Signer_Date"));
        e->setMaximumWidth(130);
        addRow(QStringLiteral("Дата подписания"), e);
    }
    addRow(QStringLiteral("Организация"), lineEdit(QStringLiteral("edSignerOrg"), "Signer_Org"));
    addRow(QStringLiteral("Адрес"), memo(QStringLiteral("mmAddress"), "Address", 26));
    cbSurveyWorkBool = new ui::DbCheckBox(pnPage1);
    cbSurveyWorkBool->setObjectName(QStringLiteral("cbSurveyWorkBool"));
    cbSurveyWorkBool->setField(h, QStringLiteral("surveyWorkBool"));
    addRow(QStringLiteral("Признак проведения изыскательских работ"), cbSurveyWorkBool);
    addRow(QStringLiteral("Площадь лесного участка, га"),
           lineEdit(QStringLiteral("edTotalArea"), "TotalArea"));
    {
        auto* box = new QWidget(pnPage1);
        auto* bl = new QHBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        bl->setSpacing(4);
        // Three narrow fields on one line for years, months and days.
        for (const auto& [name, field] : {std::pair{"edUsePeriodYears", "UsePeriodYears"},
                                          std::pair{"edUsePeriodMonths", "UsePeriodMonths"},
                                          std::pair{"edUsePeriodDays", "UsePeriodDays"}}) {
            auto* e = lineEdit(QLatin1String(name), field);
            // lineEdit parents to pnPage1; the field is moved into the row's box before it is laid
            // out.
            e->setParent(box);
            e->setMaximumWidth(50);
            bl->addWidget(e);
        }
        bl->addWidget(new QLabel(QStringLiteral("лет/месяцев/дней"), box));
        bl->addStretch();
        addRow(QStringLiteral("Срок использования (если все значения 0 - бессрочный)"), box);
    }
    {
        auto* e = new ui::DbDateEdit(pnPage1);
        e->setObjectName(QStringLiteral("dtValidityPeriod"));
        e->setField(h, QStringLiteral("ValidityPeriod"));
        e->setMaximumWidth(130);
        addRow(QStringLiteral("Срок действия проекта о. л."), e);
    }
    addRow(QStringLiteral("Год последнего лесоустройства"),
           lineEdit(QStringLiteral("edYearForestManagement"), "YearForestManagement"));
    addRow(QStringLiteral("Кадастровый номер л/у"),
           lineEdit(QStringLiteral("edCadastralNumber"), "CadastralNumber"));
    addRow(QStringLiteral("Описание видов использования лесов"),
           memo(QStringLiteral("mmUsageType"), "UsageType", 60));
    addRow(QStringLiteral("Описание местоположения лесного участка"),
           memo(QStringLiteral("mmPosition"), "Position", 60));
    g->setColumnMinimumWidth(0, 170);
    g->setColumnStretch(1, 1);
    // Both panels are 577 wide; adjustSize fixes pnPage1's height, which FormResize uses when
    // pnPage2 goes below it.
    pnPage1->setFixedWidth(577);
    pnPage1->adjustSize();

    pnPage2 = new QWidget(content);
    pnPage2->setObjectName(QStringLiteral("pnPage2"));
    // As high as its design, or higher where the introduction's paragraph of 18 lines needs
    // it in the window's font (FormResize sizes it).
    pnPage2->setFixedWidth(577);
    // The 610 floor; FormResize raises the height to the layout's size hint where the font needs
    // more.
    pnPage2->setMinimumHeight(610);
    auto* p2 = new QVBoxLayout(pnPage2);
    p2->setContentsMargins(8, 8, 8, 8);
    p2->setSpacing(3);
    p2->addWidget(
        new QLabel(QStringLiteral("Перечень законодательных и иных документов"), pnPage2));
    auto* regulations = new ui::DbMemo(pnPage2);
    regulations->setObjectName(QStringLiteral("mmRegulations"));
    regulations->setField(h, QStringLiteral("Regulations"));
    p2->addWidget(regulations, 2);
    p2->addWidget(new QLabel(QStringLiteral("Основание для внесение изменений в ПОЛ"), pnPage2));
    auto* basis = new ui::DbMemo(pnPage2);
    basis->setObjectName(QStringLiteral("mmBasisForChange"));
    basis->setField(h, QStringLiteral("BasisForChange"));
    p2->addWidget(basis, 1);
    p2->addWidget(new QLabel(QStringLiteral("Введение"), pnPage2));
    grIntro = new ui::DataGrid(pnPage2);
    grIntro->setObjectName(QStringLiteral("grIntro"));
    grIntro->setColumns(
        {ui::ColumnSpec(QStringLiteral("Content"), QStringLiteral("Введение"), 520)});
    // Introduction rows are 18 lines high, comment rows 2.
    grIntro->setRowLines(18);
    // Page 0 has no page grid, so no row command serves these two: they start their rows.
    grIntro->setStartsRows(true);
    // With one visible row at least, and two for the comments, the grids do not collapse inside
    // the panel's layout.
    grIntro->setMinimumRows(1);
    grIntro->setDataset(dmPol->qIntro);
    grIntro->horizontalHeader()->setStretchLastSection(true);
    p2->addWidget(grIntro, 3);
    p2->addWidget(new QLabel(QStringLiteral("Комментарии к общим сведениям"), pnPage2));
    grComments = new ui::DataGrid(pnPage2);
    grComments->setObjectName(QStringLiteral("grComments"));
    grComments->setColumns(
        {ui::ColumnSpec(QStringLiteral("Content"), QStringLiteral("Комментарии"), 520)});
    grComments->setRowLines(2);
    grComments->setStartsRows(true);
    grComments->setMinimumRows(2);
    grComments->setDataset(dmPol->qComm);
    grComments->horizontalHeader()->setStretchLastSection(true);
    p2->addWidget(grComments, 2);

    // Set after both panels are built so the scroll area takes the content with its children.
    sbBasics->setWidget(content);
    outer->addWidget(sbBasics);
    return page;
}

// ---------------------------------------------------------------------------------------------
// Pages, nodes, grids

QWidget* TfmDevelopmentProject::Page(int index) const {
    // Out-of-range indexes, and any index before Build, give nullptr.
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

ui::DataGrid* TfmDevelopmentProject::SectionGrid(const QString& name) const {
    // nullptr for a name that has no grid.
    return sectionGrids_.value(name, nullptr);
}

int TfmDevelopmentProject::CurrentPage() const {
    // -1 before Build has made pc.
    return pc != nullptr ? pc->currentIndex() : -1;
}

QTreeWidgetItem* TfmDevelopmentProject::Node(int index) const {
    // nodes_ is filled by BuildSectionTree in tree pre-order, so the index is a page index too.
    return index >= 0 && index < static_cast<int>(nodes_.size()) ? nodes_[index] : nullptr;
}

int TfmDevelopmentProject::NodeMarker(int index) const {
    const QTreeWidgetItem* n = Node(index);
    // 0 for an index with no node.
    return n != nullptr ? n->data(0, kMarkerRole).toInt() : 0;
}

int TfmDevelopmentProject::NodeLevel(int index) const {
    // Counts the parents: the two top nodes are level 0 and the first-level sections are level 1.
    // An unknown index also gives 0.
    int level = 0;
    for (const QTreeWidgetItem* n = Node(index); n != nullptr && n->parent() != nullptr;
         n = n->parent()) {
        ++level;
    }
    return level;
}

void TfmDevelopmentProject::SelectNode(int index) {
    // An unknown index leaves the tree as it is. Changing the current item fires
    // currentItemChanged, and through it tvChange.
    if (QTreeWidgetItem* n = Node(index)) {
        tv->setCurrentItem(n);
    }
}

ui::DataGrid* TfmDevelopmentProject::GetActiveGrid(int Sheet) const {
    // The grid the page's row commands use by default. Pages 93 and 94 give the dictionary grids;
    // other pages give the grid of their PageGridTable, or nullptr for the header, heading and
    // empty pages.
    try {
        if (Sheet == pol::kPagePartners) {
            return grPartners;
        }
        if (Sheet == pol::kPageDocs) {
            return grDocs;
        }
        const pol::SectionTable* t = pol::PageGridTable(Sheet);
        return t != nullptr ? SectionGrid(QLatin1String(t->name)) : nullptr;
    } catch (const std::exception& e) {
        // A failure of the page lookup is reported and treated as a page without a grid.
        ReportError(const_cast<TfmDevelopmentProject*>(this), dm()->AppPath, kLogForestry,
                    ui::kCaptionError, place("GetActiveGrid"), base::messageOf(e));
        return nullptr;
    }
}

ui::DataGrid* TfmDevelopmentProject::CommandGrid() const {
    const int page = CurrentPage();
    // With fewer than two grids on the page, the page grid answers.
    ui::DataGrid* pageGrid = GetActiveGrid(page);
    QList<ui::DataGrid*> grids;
    for (const pol::SectionTable* t : pol::TablesOfPage(page)) {
        if (ui::DataGrid* g = t->hasGrid() ? SectionGrid(QLatin1String(t->name)) : nullptr) {
            grids.append(g);
        }
    }
    if (grids.size() < 2) {
        return pageGrid;
    }
    // Several grids on one page: the one the person is in, or was in last on this page (a
    // toolbar button or a text box took the focus since); the page grid before any was used.
    const QWidget* focus = QApplication::focusWidget();
    // Focus inside a grid, on a cell editor or viewport as well, picks that grid directly.
    for (ui::DataGrid* g : grids) {
        if (focus != nullptr && (focus == g || g->isAncestorOf(focus))) {
            return g;
        }
    }
    // usedGrid_ counts only when it is one of this page's grids; tvChange clears it whenever
    // another page is shown.
    return grids.contains(usedGrid_) ? usedGrid_ : pageGrid;
}

bool TfmDevelopmentProject::VolumesGridEvent(QObject* watched, QEvent* event) {
    // Only the AvAnVol grid's events are handled, and only while its open dataset is empty and no
    // cell editor is open.
    ui::DataGrid* grid = SectionGrid(QStringLiteral("AvAnVol"));
    if (grid == nullptr || (watched != grid && watched != grid->viewport())) {
        return false;
    }
    db::Query* q = grid->dataset();
    if (q == nullptr || !q->isOpen() || !q->isEmpty() || grid->cellEditor() != nullptr) {
        return false;
    }
    // The row has no cursor to start from: it is begun here, in the first volume column, and
    // the key or click then acts on it as on any row.
    const auto begin = [&] {
        // begun is set at the end of the body, so it stays false when the body does not run to its
        // end and the callers then do nothing more.
        bool begun = false;
        run([&] {
            q->append();
            // columnOf gives -1 when Synthetic is absent, and the max turns that into column 0.
            const int column = std::max(0, grid->columnOf(QStringLiteral("Synthetic")));
            grid->setCurrentIndex(grid->model()->index(q->currentRow(), column));
            begun = true;
        });
        return begun;
    };
    if (event->type() == QEvent::KeyPress && watched == grid) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift and the keypad flag are ignored, so capitals and keypad digits count as typing;
        // any other modifier leaves the key to the grid.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (mods != Qt::NoModifier) {
            return false;
        }
        // Down arrow begins the row and is consumed, so the grid does not also move.
        if (key->key() == Qt::Key_Down) {
            begin();
            return true;
        }
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
            // The grid goes on with the key: it opens the cell with what was typed.
            begin();
            // The filter returns false after beginning the row, so the typed key reaches the grid,
            // which opens the new cell with it.
            return false;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == grid->viewport()) {
        // A double-click on the empty grid begins the row and opens its editor. It is consumed
        // even when the row could not be begun.
        if (begin()) {
            grid->startEditing();
        }
        return true;
    }
    return false;
}

bool TfmDevelopmentProject::eventFilter(QObject* watched, QEvent* event) {
    // Events this form does not take go on to the base form's filter.
    if (VolumesGridEvent(watched, event)) {
        return true;
    }
    return TGridReportForm::eventFilter(watched, event);
}

void TfmDevelopmentProject::BuildSectionTree() {
    // Clearing nodes_ with the tree keeps both in step: every item made below is appended in
    // creation order.
    tv->clear();
    nodes_.clear();
    // Node 0 is the header page.
    auto* root = new QTreeWidgetItem(tv, {QStringLiteral("Основные сведения")});
    nodes_.push_back(root);
    // Children of a node in ID order, each followed by its own children: pre-order.
    std::function<void(QTreeWidgetItem*, int, int)> AddSectionNodes = [&](QTreeWidgetItem* node,
                                                                          int level, int parentId) {
        // One query per level and parent, in ID order. With sections 1 (children 2, 3) and 5,
        // nodes_ runs [root, 1, 2, 3, 5], so each node's position matches its page only when IDs
        // follow this pre-order.
        std::unique_ptr<db::Query> q =
            dm()->OpenSQL(QStringLiteral("Select * From d_DocumentStruct Where Level=:Level and "
                                         "Parent_Id=:Parent_Id Order By Id"),
                          {}, {level, parentId});
        std::vector<std::pair<int, QString>> rows;
        for (; !q->eof(); q->next()) {
            rows.emplace_back(q->fieldByName(QStringLiteral("ID")).asInt(),
                              q->fieldByName(QStringLiteral("Name")).asString());
        }
        // The rows are read out and the query released before recursing, so no cursor stays open
        // while deeper levels are read.
        q.reset();
        for (const auto& [id, name] : rows) {
            auto* child = new QTreeWidgetItem(node, {QStringLiteral("%1. %2").arg(id).arg(name)});
            nodes_.push_back(child);
            AddSectionNodes(child, level + 1, id);
        }
    };
    AddSectionNodes(root, 1, 0);
    // The dictionaries' root and its two children come last, after every section.
    auto* dicts = new QTreeWidgetItem(tv, {QStringLiteral("Справочники проекта")});
    nodes_.push_back(dicts);
    nodes_.push_back(new QTreeWidgetItem(dicts, {QStringLiteral("Лесопользователи")}));
    nodes_.push_back(new QTreeWidgetItem(dicts, {QStringLiteral("Документы")}));
    // Every node starts unmarked, and its font and colour are set from that.
    for (QTreeWidgetItem* n : nodes_) {
        n->setData(0, kMarkerRole, 0);
        n->setToolTip(0, QString());
        tvCustomDrawItem(n);
    }
}

void TfmDevelopmentProject::tvCustomDrawItem(QTreeWidgetItem* item) {
    // Top nodes are bold navy, first-level sections bold in the text colour, and deeper nodes
    // green when their marker is nonzero. First-level nodes never turn green, whatever their
    // marker.
    int level = 0;
    for (const QTreeWidgetItem* n = item; n->parent() != nullptr; n = n->parent()) {
        ++level;
    }
    QFont f = tv->font();
    QBrush brush = tv->palette().text();
    if (level <= 1) {
        f.setBold(true);
        if (level == 0) {
            brush = QBrush(kNavy);
        }
    } else if (item->data(0, kMarkerRole).toInt() != 0) {
        brush = QBrush(kGreen);
    }
    item->setFont(0, f);
    item->setForeground(0, brush);
}

// ---------------------------------------------------------------------------------------------
// Showing, loading, closing

void TfmDevelopmentProject::FormShow() {
    // Before CreateModule there is nothing to load.
    if (dm() == nullptr) {
        return;
    }
    WriteLog(dm()->AppPath, kLogForestry, QStringLiteral("Открыть окно begin"));
    // winId makes the native window if there is none yet, and the data module keeps its handle.
    dm()->Handle = static_cast<std::uintptr_t>(winId());
    WriteLog(dm()->AppPath, kLogForestry, QStringLiteral("Открыть окно end"));
    StartLoad();
}

void TfmDevelopmentProject::tmrTimer() {
    // A single-shot load: the timer is stopped before anything else, so an error does not run it
    // again.
    tmr->stop();
    TdmFDac* d = dm();
    try {
        WriteLog(d->AppPath, kLogForestry,
                 QStringLiteral("Открытие окна проекта освоения лесов..."));
        // When no connection is made the window closes without loading.
        if (!d->Connect()) {
            close();
            return;
        }
        WriteLog(d->AppPath, kLogForestry,
                 QStringLiteral("Соединение с БД: ") + d->con->fileName());
        // The tree is built before any page state is computed, since SetAllNodeStates and tvChange
        // work through nodes_.
        BuildSectionTree();
        dmPol->qDocList->open();
        d->qDocs->open();
        grDocs->setColumnWidths({50, 100, 300, 70, 440, 40});
        d->qPartners->open();
        // The project database holds its one header row from the first opening on; a row
        // another program deleted while the window is open is made again at its next read,
        // so that what the person types then is stored.
        dmPol->qDevPrj->events.afterRefresh = [](db::Query& q) { TdmFDac::EnsureHeaderRow(&q); };
        // The refresh hook is set before the first open.
        dmPol->qDevPrj->open();
        MakeHeaderRow();
        // Normalises the survey flag of the header row just read.
        cbSurveyWorkBoolClick();
        dmPol->qStruct->open();
        // Every section of the catalogue gets its structure row, also in a project made before
        // its template had that section; the rows it has keep their texts. Nothing is written
        // when nothing is missing (a read-only project opens as before).
        const QString missing = QStringLiteral(
            " From d_DocumentStruct d Where Not Exists (Select 1 From Pol_DocumentStructure p "
            "Where p.ID = d.ID)");
        // Counting first means a project with nothing missing is never written to. The insert
        // fills ID_Table with d.Id_Row and d.ID_Table concatenated by ||.
        if (d->con->scalar(QStringLiteral("Select Count(*)") + missing).toInt() > 0) {
            try {
                d->ExecSQL(QStringLiteral("Insert Into Pol_DocumentStructure (ID, ID_Table) "
                                          "Select d.ID, (d.Id_Row || d.ID_Table)") +
                               missing + QStringLiteral(" Order By d.ID"),
                           {}, {}, false);
            } catch (const std::exception& e) {
                // A project that cannot be written still opens: a section without its row
                // shows no texts to edit.
                ReportError(this, d->AppPath, kLogForestry, ui::kCaptionError, place("tmrTimer"),
                            base::messageOf(e));
            }
            // Refreshed after the insert, whether or not it failed, so qStruct shows every row the
            // table now has.
            dmPol->qStruct->refresh();
        }
        dmPol->qIntro->open();
        dmPol->qComm->open();
        // Each section query is opened before the column pass below, which looks up fields in the
        // open datasets.
        for (db::Query* q : dmPol->SectionQueries()) {
            q->open();
        }
        // Numbers stand at the right of their cells, as in the printed tables. A column whose
        // field the query lacks is read-only. It is named in the warning about the controls
        // without their fields only when the section's table keeps that column in the current
        // template: a column no table keeps (the hunting measures' year) stays empty, and
        // updating the project would not bring it.
        for (ui::DataGrid* g : sectionGrids_) {
            QList<ui::ColumnSpec> columns = g->columns();
            bool changed = false;
            for (ui::ColumnSpec& c : columns) {
                // A column whose field is missing from a query that failed to open is left alone.
                const db::Field* f = g->dataset()->findField(c.field);
                if (f == nullptr && g->dataset()->isOpen()) {
                    // changed records a real change only, a column that was not read-only already.
                    changed = changed || !c.readOnly;
                    c.asReadOnly();
                    const pol::SectionTable* t = pol::TableByName(g->objectName());
                    // A field the table does not select raises no warning; the column only turns
                    // read-only.
                    if (t != nullptr && !pol::SelectsField(*t, c.field)) {
                        continue;
                    }
                    // The warning names the section's tree node text and the column title, with
                    // title line breaks turned into spaces.
                    const QTreeWidgetItem* node = t != nullptr ? Node(t->page) : nullptr;
                    const QString title =
                        QString(c.title).replace(QLatin1Char('\n'), QLatin1Char(' '));
                    ui::reportMissingField(
                        g,
                        node != nullptr ? node->text(0) + QStringLiteral(": ") + title.simplified()
                                        : title.simplified(),
                        c.field);
                }
                // Integer and Float columns without a button are right-aligned; changed is set for
                // them each time, so their grids are always given the columns again.
                if (f != nullptr && !c.button &&
                    (f->type() == db::FieldType::Float || f->type() == db::FieldType::Integer)) {
                    c.right();
                    changed = true;
                }
            }
            // Columns are given back only when something changed, so untouched grids keep their
            // state.
            if (changed) {
                g->setColumns(columns);
            }
        }
        // The grids are scaled after their columns are final.
        ui::scaleGrids(this, d->cWinScale);
        // The markers are computed without writing anything. A failure throws, ends the load here
        // and is reported below.
        SetAllNodeStates(0);
        SelectNode(0);
        tvChange();
        FormResize();
    } catch (const std::exception& e) {
        ReportError(this, d->AppPath, kLogForestry, ui::kCaptionError, place("tmrTimer"),
                    base::messageOf(e));
    }
}

void TfmDevelopmentProject::aRefreshTableExecute() {
    // Other pages use the base refresh of their grid; page 0 has no grid, so the header query is
    // read again instead.
    if (CurrentPage() != 0) {
        TGridReportForm::aRefreshTableExecute();
        return;
    }
    // A change refused because another program stored the row meanwhile is dropped, and the
    // row is shown as stored.
    RefreshOpen({dmPol->qDevPrj});
    // The survey flag just read is normalised again.
    cbSurveyWorkBoolClick();
}

void TfmDevelopmentProject::cbSurveyWorkBoolClick() {
    // A stored value above 0 is shown checked and is written back as 1 with the next post.
    // What another program stored that is no number ('', 'да') is unchecked, as the writer
    // reads it, and stays as it is.
    db::Query* h = dmPol->qDevPrj;
    // Nothing happens without a header row or with the flag null.
    if (!h->isOpen() || h->isEmpty()) {
        return;
    }
    db::Field& f = h->fieldByName(QStringLiteral("surveyWorkBool"));
    if (f.isNull()) {
        return;
    }
    const std::optional<double> v = base::textToNumber(f.asString());
    // A value of 2 or 0.5 puts the row in edit mode with 1. A value of 1 or 0 is left, so the row
    // is not edited for nothing.
    if (v && *v > 0 && *v != 1) {
        h->edit();
        f.setValue(1);
    }
}

void TfmDevelopmentProject::dtContractRegDateEditButtons0Click() {
    // Sets the registration date to null in edit mode; posting is left to the frame's storing.
    db::Query* h = dmPol->qDevPrj;
    if (!h->isOpen()) {
        return;
    }
    // A row already in edit mode keeps its pending changes.
    if (!h->isEditing()) {
        h->edit();
    }
    h->fieldByName(QStringLiteral("Contract_RegDate")).clear();
}

void TfmDevelopmentProject::FormClose() {
    // Without a data module there is nothing open to close.
    TdmFDac* d = dm();
    if (d == nullptr) {
        return;
    }
    try {
        // What was pending has been stored (or let go) by the frame's closing.
        for (db::Query* q : dmPol->SectionQueries()) {
            // Each query is cancelled before it is closed, so nothing still pending is posted on
            // closing.
            q->cancel();
            q->close();
        }
        dmPol->qDocList->close();
        d->qDocs->cancel();
        d->qDocs->close();
        d->qPartners->cancel();
        d->qPartners->close();
        for (db::Query* q : {dmPol->qStruct, dmPol->qIntro, dmPol->qComm, dmPol->qDevPrj}) {
            q->cancel();
            q->close();
        }
        // The window's geometry is stored after the queries are closed.
        StoreRect();
        WriteLog(d->AppPath, kLogForestry, QStringLiteral("Окно проекта освоения лесов закрыто."));
    } catch (const std::exception& e) {
        ReportError(this, d->AppPath, kLogForestry, ui::kCaptionError, place("FormClose"),
                    base::messageOf(e));
    }
}

void TfmDevelopmentProject::UpdateTextEditors() {
    // The memos show on a section page only when the page has controls, its index is in
    // 1..kSectionCount, it is not a heading page, and qStruct stands on the row whose ID is the
    // page index.
    const int index = CurrentPage();
    QWidget* page = Page(index);
    const bool hasControls = page != nullptr && !page->findChildren<QWidget*>().isEmpty();
    // The texts are edited only on the page's own structure row: the project dictionaries
    // have none, and a section whose row is missing would show and overwrite another's.
    const db::Query* st = dmPol->qStruct;
    // When page 12 has no structure row, locate leaves qStruct elsewhere, the IDs differ and both
    // memos hide.
    const bool onOwnRow = st->isOpen() && !st->isEmpty() && st->currentRow() >= 0 &&
                          st->fieldByName(QStringLiteral("ID")).asInteger() == index;
    const bool texts = hasControls && index > 0 && index <= pol::kSectionCount &&
                       !pol::IsTextPage(index) && onOwnRow;
    mmBefore->setVisible(texts);
    mmAfter->setVisible(texts);
}

std::vector<db::Query*> TfmDevelopmentProject::PendingQueries() const {
    // The section queries plus structure, introduction, comments and header; the dictionary
    // queries are not among them.
    std::vector<db::Query*> queries = dmPol->SectionQueries();
    for (db::Query* q : {dmPol->qStruct, dmPol->qIntro, dmPol->qComm, dmPol->qDevPrj}) {
        queries.push_back(q);
    }
    return queries;
}

void TfmDevelopmentProject::resizeEvent(QResizeEvent* event) {
    TReportForm::resizeEvent(event);
    // Resizes before Build has finished are ignored.
    if (built_) {
        FormResize();
    }
}

void TfmDevelopmentProject::FormResize() {
    // Nothing to place before the header page exists.
    if (sbBasics == nullptr) {
        return;
    }
    // Scrolled back to the top first, so the positions below are the content's own.
    sbBasics->verticalScrollBar()->setValue(0);
    const double s = dm() != nullptr ? dm()->cWinScale : 1.0;
    pnPage1->adjustSize();
    pnPage1->move(0, 0);
    pnPage2->resize(pnPage2->width(),
                    std::max(pnPage2->minimumHeight(), pnPage2->minimumSizeHint().height()));
    // A frame 1530 or wider puts pnPage2 to the right of pnPage1; otherwise it goes below, at a
    // scaled 655 or pnPage1's height, whichever is larger.
    if (frameGeometry().width() >= 1530) {
        pnPage2->move(ui::scaledPixels(580, s), ui::scaledPixels(10, s));
    } else {
        pnPage2->move(0, std::max(ui::scaledPixels(655, s), pnPage1->height()));
    }
    QWidget* content = sbBasics->widget();
    const QRect r = pnPage1->geometry().united(pnPage2->geometry());
    // QRect::right() and bottom() are the last pixel (left + width - 1), so +1 gives the size that
    // holds both panels.
    content->resize(r.right() + 1, r.bottom() + 1);
}

// ---------------------------------------------------------------------------------------------
// The tree and its markers

void TfmDevelopmentProject::tvChange() {
    // Before another page shows, the marker of the page being left is recomputed without writing,
    // so edits made there colour the tree at once.
    TdmFDac* d = dm();
    try {
        const int left = pc->currentIndex();
        if (!nodes_.empty() && left >= 0) {
            tvSetNodeState(left, 0);
        }
        QTreeWidgetItem* item = tv->currentItem();
        const auto it = std::find(nodes_.begin(), nodes_.end(), item);
        if (it == nodes_.end()) {
            return;
        }
        // The node's position in nodes_ is the page index, as BuildSectionTree builds them in
        // step.
        const int index = static_cast<int>(it - nodes_.begin());
        if (index != pc->currentIndex()) {
            usedGrid_ = nullptr;  // a page shown anew starts from its page grid
        }
        pc->setCurrentIndex(index);
        // Moving qStruct to the page's row fires currentChanged, and through it the memo update.
        if (dmPol->qStruct->isOpen()) {
            dmPol->qStruct->locate(QStringLiteral("ID"), index);
        }
        QWidget* page = Page(index);
        const bool hasControls = page != nullptr && !page->findChildren<QWidget*>().isEmpty();
        // The row commands show on pages with controls, except the header and heading pages.
        const bool toolbar = hasControls && index != 0 && !pol::IsTextPage(index);
        tbCmds->setVisible(toolbar);
        UpdateTextEditors();
        // The dictionary transfer actions show only on the two dictionary pages.
        const bool dictionaries = index == pol::kPagePartners || index == pol::kPageDocs;
        aFromDictionary->setVisible(dictionaries);
        aToDictionary->setVisible(dictionaries);
        llHeader->setText(item->text(0));
    } catch (const std::exception& e) {
        ReportError(this, d->AppPath, kLogForestry, ui::kCaptionError, place("tvChange"),
                    base::messageOf(e));
    }
}

void TfmDevelopmentProject::tvSetNodeState(int Sheet, int Save) {
    // Recomputes one node's marker from what its page holds; Save 1 also stores the page's content
    // measure. Outside a pass, errors are reported at once. Inside SetAllNodeStates, each distinct
    // message is logged once and gathered.
    TdmFDac* d = dm();
    try {
        QTreeWidgetItem* node = Node(Sheet);
        if (node == nullptr) {
            return;
        }
        // Pages with a grid count grid rows and the structure texts.
        if (ui::DataGrid* grid = GetActiveGrid(Sheet)) {
            db::Query* q = grid->dataset();
            db::Query* st = dmPol->qStruct;
            // The texts belong to the page only when the structure stands on its row (the
            // dictionaries' pages have none).
            QString before, after;
            // The texts count only when qStruct stands on the page's own row, which
            // SetAllNodeStates makes so before each call.
            if (st->isOpen() && !st->isEmpty() &&
                st->fieldByName(QStringLiteral("ID")).asInteger() == Sheet) {
                before = st->fieldByName(QStringLiteral("BeforeTable")).asString();
                after = st->fieldByName(QStringLiteral("AfterTable")).asString();
            }
            // A closed or missing dataset counts as no rows.
            const int rows = q != nullptr && q->isOpen() ? q->recordCount() : 0;
            const bool empty = rows == 0 && before.isEmpty() && after.isEmpty();
            // The marker is the page index itself when anything is there, and 0 when nothing is.
            node->setData(0, kMarkerRole, empty ? 0 : Sheet);
            if (Save == 1) {
                // %0 takes the page and %1 the measure: 3 rows with a 10-character text before and
                // none after store 13.
                d->ExecSQL(QStringLiteral("Update Pol_DocumentStructure Set Table_Number=%1:d "
                                          "Where ID=%0:d"),
                           {Sheet, rows + static_cast<int>(before.size() + after.size())}, {},
                           false);
            }
            tvCustomDrawItem(node);
        } else if (pol::IsTextPage(Sheet) && HasOwnTexts(Sheet)) {
            // A heading whose own texts are filled holds content itself, whatever its
            // sections hold: it is offered for print like a section.
            node->setData(0, kMarkerRole, Sheet);
            tvCustomDrawItem(node);
        } else if (Save == 1 && node->childCount() > 0) {
            node->setData(0, kMarkerRole, 0);
            int sum = 0;
            SumChildNodeData(node, sum);
            if (sum > 0) {
                node->setData(0, kMarkerRole, sum);
            }
            tvCustomDrawItem(node);
        } else if (pol::IsTextPage(Sheet) && node->data(0, kMarkerRole).toInt() == Sheet) {
            // Its texts were emptied: what its sections hold counts again at the next pass.
            node->setData(0, kMarkerRole, 0);
            tvCustomDrawItem(node);
        }
    } catch (const std::exception& e) {
        if (nodeStateFailures == nullptr) {
            ReportError(this, d->AppPath, kLogForestry, ui::kCaptionError, place("tvSetNodeState"),
                        base::messageOf(e));
        } else if (!nodeStateFailures->contains(base::messageOf(e))) {
            WriteLog(d->AppPath, kLogForestry,
                     place("tvSetNodeState") + QStringLiteral(": ") + base::messageOf(e));
            nodeStateFailures->append(base::messageOf(e));
        }
    }
}

bool TfmDevelopmentProject::HasOwnTexts(int Sheet) const {
    // True when any of the page's text fields on the header row holds more than whitespace; a
    // field the query lacks counts as empty.
    db::Query* h = dmPol->qDevPrj;
    if (!h->isOpen() || h->isEmpty()) {
        return false;
    }
    for (const TextPageField& f : kTextPageFields) {
        if (f.page != Sheet) {
            continue;
        }
        const db::Field* field = h->findField(QLatin1String(f.field));
        if (field != nullptr && !field->asString().trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

void TfmDevelopmentProject::SumChildNodeData(QTreeWidgetItem* Node, int& Sum) const {
    // Depth-first, stopping at the first nonzero marker: children marked 0, 7 and 9 give 7. The
    // result says whether anything below holds content; it is not a total.
    for (int i = 0; i < Node->childCount(); ++i) {
        QTreeWidgetItem* child = Node->child(i);
        Sum += child->data(0, kMarkerRole).toInt();
        if (Sum > 0) {
            return;
        }
        SumChildNodeData(child, Sum);
        if (Sum > 0) {
            return;
        }
    }
}

void TfmDevelopmentProject::SetAllNodeStates(int Save) {
    // Tree painting is suspended and the data controls are disabled for the whole pass, and finish
    // restores both on every exit.
    tv->setUpdatesEnabled(false);
    treeLocked_ = true;
    TdmFDac::DisableAllControls(dmPol);
    const auto finish = [this] {
        tv->expandAll();
        TdmFDac::EnableAllControls(dmPol);
        treeLocked_ = false;
        tv->setUpdatesEnabled(true);
        tv->viewport()->update();
    };
    // Each different failure is named once, in one message, and the command that asked for
    // the pass (print, XML) stops there.
    QStringList failures;
    // While this points at failures, tvSetNodeState gathers its errors here rather than reporting
    // each.
    nodeStateFailures = &failures;
    try {
        // Each page in turn, with qStruct first moved to that page's row; qStruct is left on the
        // last page's row afterwards.
        for (int i = 0; i < pol::kPageCount; ++i) {
            if (dmPol->qStruct->isOpen()) {
                dmPol->qStruct->locate(QStringLiteral("ID"), i);
            }
            tvSetNodeState(i, Save);
        }
    } catch (...) {
        // Any exception that reaches here still clears the pointer and restores the tree before
        // going on.
        nodeStateFailures = nullptr;
        finish();
        throw;
    }
    nodeStateFailures = nullptr;
    finish();
    // All the distinct failures go up as one error, one line each, which stops the caller.
    if (!failures.isEmpty()) {
        throw base::Error(failures.join(QStringLiteral("\r\n")));
    }
}

// ---------------------------------------------------------------------------------------------
// Header pickers

void TfmDevelopmentProject::PostHeader() {
    db::Query* h = dmPol->qDevPrj;
    // Posting and then refreshing reads the row back as stored.
    h->post();
    h->refresh();
}

void TfmDevelopmentProject::aDevPrjSubjectSelectExecute() {
    db::Query* h = dmPol->qDevPrj;
    // Held for the whole handler, around the picker and the writes.
    dialogs::ControlsSuspended suspended(h);
    const QVariant current = h->fieldByName(QStringLiteral("Subject_ID")).value();
    QVariant code = current;
    if (!SprSelect(this, QStringLiteral("Субъект РФ"), *dm(),
                   QStringLiteral("Select ID, ID, Content From d_Subjects"), QStringLiteral("ID"),
                   code, QString(), QStringLiteral("Content"), QStringLiteral("ID"), {30, 300}, 1,
                   false)) {
        return;
    }
    // Compared as text, so the same ID as number or string writes nothing.
    if (code.toString() == current.toString()) {
        return;
    }
    if (!h->isEditing()) {
        h->edit();
    }
    h->fieldByName(QStringLiteral("Subject_ID")).setValue(code);
    // The new subject is posted and the row is read again.
    PostHeader();
}

void TfmDevelopmentProject::aDevPrjExAutoritySelectExecute() {
    db::Query* h = dmPol->qDevPrj;
    dialogs::ControlsSuspended suspended(h);
    const QVariant current = h->fieldByName(QStringLiteral("ExAuthority_ID")).value();
    QVariant code = current;
    // The authorities offered are filtered by the header's current Subject_ID.
    if (!SprSelect(this, QStringLiteral("Орган гос. власти"), *dm(),
                   QStringLiteral("Select ID, Content, (Select d.Content From d_LandTypes d Where "
                                  "d.ID = LandType_ID) as LandType, ID From d_ExAuthorities"),
                   QStringLiteral("ID"), code, QStringLiteral("Subject_ID = :Subject_ID"),
                   QStringLiteral("Content"), QStringLiteral("Content"), {310, 100, 40}, 2, false,
                   {}, {h->fieldByName(QStringLiteral("Subject_ID")).asString()})) {
        return;
    }
    if (code.toString() == current.toString()) {
        return;
    }
    if (!h->isEditing()) {
        h->edit();
    }
    h->fieldByName(QStringLiteral("ExAuthority_ID")).setValue(code);
    // The ID is posted and the row read again first, so ExAuthority, read with the row, is the
    // picked authority.
    PostHeader();
    h->edit();
    // The picked name is copied into the editable ExAuthority_Name and posted a second time.
    h->fieldByName(QStringLiteral("ExAuthority_Name"))
        .setValue(h->fieldByName(QStringLiteral("ExAuthority")).value());
    h->post();
}

void TfmDevelopmentProject::aDevPrjPartnerSelectExecute() {
    db::Query* h = dmPol->qDevPrj;
    dialogs::ControlsSuspended suspended(h);
    QVariant id = cbPartner->currentKey();
    // The editor may change the partner or make a new one, and the returned ID is written even
    // when it is the one already stored.
    if (!PartnerEditor(this, *dm(), id)) {
        return;
    }
    if (!h->isEditing()) {
        h->edit();
    }
    h->fieldByName(QStringLiteral("Partner_ID")).setValue(id);
    h->post();
    // The partner list is read again, so the combo shows the partner under its current name.
    dm()->qPartners->refresh();
}

void TfmDevelopmentProject::aDevPrjDeveloperSelectExecute() {
    db::Query* h = dmPol->qDevPrj;
    dialogs::ControlsSuspended suspended(h);
    QVariant id = cbDeveloper->currentKey();
    // The same flow as the partner picker, for Developer_ID, on the same partner list.
    if (!PartnerEditor(this, *dm(), id)) {
        return;
    }
    if (!h->isEditing()) {
        h->edit();
    }
    h->fieldByName(QStringLiteral("Developer_ID")).setValue(id);
    h->post();
    dm()->qPartners->refresh();
}

void TfmDevelopmentProject::aDevPrjContractSelectExecute() {
    db::Query* h = dmPol->qDevPrj;
    dialogs::ControlsSuspended suspended(h);
    QVariant id = cbContract->currentKey();
    // The document editor returns the chosen document's ID, which becomes Contract_ID.
    if (!DocumentEditor(this, *dm(), id)) {
        return;
    }
    if (!h->isEditing()) {
        h->edit();
    }
    h->fieldByName(QStringLiteral("Contract_ID")).setValue(id);
    h->post();
    // Both the documents dictionary and the contract combo's list are read again.
    dm()->qDocs->refresh();
    dmPol->qDocList->refresh();
}

// ---------------------------------------------------------------------------------------------
// XML

void TfmDevelopmentProject::bbXmlClick() {
    // The button only triggers the action, so it takes the same path through run as the menu
    // command.
    aReportXml->trigger();
}

void TfmDevelopmentProject::aReportXmlExecute() {
    // Everything pending is stored and every section's content measure is written first: the
    // writer reads the database.
    StorePending();
    // The header row is read again after storing, so the checks below see what was stored.
    if (dmPol->qDevPrj->isOpen()) {
        dmPol->qDevPrj->refresh();
    }
    const int page = CurrentPage();
    // A saving pass writes every section's measure; a failure throws here and no XML is made.
    SetAllNodeStates(1);
    // The pass left qStruct on the last page's row, so it is moved back to the page being shown.
    if (dmPol->qStruct->isOpen()) {
        dmPol->qStruct->locate(QStringLiteral("ID"), page);
    }
    // 0 is passed when there is no header row.
    const qint64 headerId = dmPol->qDevPrj->isOpen() && !dmPol->qDevPrj->isEmpty()
                                ? dmPol->qDevPrj->fieldByName(QStringLiteral("ID")).asInteger()
                                : 0;
    // The controls are disabled during the export and re-enabled on both the normal and the
    // exception path.
    TdmFDac::DisableAllControls(dmPol);
    try {
        RunDevelopmentProjectXml(*dm(), headerId, this);
    } catch (...) {
        TdmFDac::EnableAllControls(dmPol);
        throw;
    }
    TdmFDac::EnableAllControls(dmPol);
}
