/*
 * Builds the section-wise print of the forest development project, from the choice of parts to the
 * preview. The bbReportClick method stores pending edits and asks for a mask through the
 * TfmDevelopmentProjectSelect check list. It then prepares each ticked template in turn into the
 * one prepared report: first the fixed parts, then the numbered sections. A section whose grid is
 * open but empty is printed from a one-row statement built by EmptySectionSQL, and
 * AttachEmptyRowRule hides that row. PrintGaps gathers the templates that were not found and turns
 * them into one warning shown after the pages are prepared.
 */
#include "reports/development_project/development_project_print.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "core/forms/print_command.h"
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/template_file.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"
#include "platform/ui/services.h"
#include "reports/development_project/development_project_dialog.h"
#include "reports/development_project/dm_development_project.h"
#include "reports/development_project/section_catalog.h"

namespace {

// Item data role holding the section number taken from a tree node's text; the three fixed rows
// carry none.
constexpr int kSectionRole = Qt::UserRole + 1;
// The check list always begins with the title page, the introduction and the general information,
// in that order; bbOkClick maps these first rows to mask positions 92 to 94 and reads section
// numbers only after them.
constexpr int kFixedItems = 3;

// What a print left out that the user asked for, told once the templates are prepared. The
// fixed parts come with the system, so a missing one is a fault of the installation the user
// must hear of; a section template the delivery leaves out stays silent unless nothing at all
// could be printed.
struct PrintGaps {
    // Taken as the directory of a template path with an empty part, with a trailing slash added,
    // so it ends in the folder the templates live in.
    QString folder;       // the templates' folder
    QStringList missing;  // the fixed parts not found, each "file" (part)
    // Set from the mask holding any '1'; it decides whether a missing folder is reported and which
    // "nothing to print" line is chosen.
    bool chosen = false;  // the user ticked anything

    // The fixed part's template, or an empty name where it is missing (noted).
    QString fixed(const QString& appPath, const QString& part, const char* title) {
        // The name is returned whether or not the file exists, so the caller still calls
        // PrepareTemplate, which loads an empty report for a missing file and still moves First
        // on.
        const QString file = SectionTemplateFile(appPath, part);
        if (!QFileInfo::exists(file)) {
            missing << QStringLiteral("\"%1\" (%2)").arg(file, QString::fromUtf8(title));
        }
        return file;
    }

    // Empty when there is nothing to tell.
    QString text(bool nothingPrinted) const {
        // A missing folder explains every other gap at once, so it is reported alone and the
        // per-file lines are skipped.
        if (chosen && !QFileInfo(folder).isDir()) {
            return QStringLiteral(
                       "Не найдена папка шаблонов печати \"%1\": проект освоения "
                       "лесов не напечатан.")
                .arg(folder);
        }
        QStringList lines;
        for (const QString& m : missing) {
            lines << QStringLiteral(
                         "Не найден шаблон печати %1: эта часть проекта не "
                         "напечатана.")
                         .arg(m);
        }
        // Example: the title page is ticked, neither of its two files is found, and nothing is
        // prepared; the text is two "not found" lines followed by "Печатать нечего.".
        if (nothingPrinted) {
            if (!chosen) {
                lines << QStringLiteral("Не выбрано ни одного раздела: печатать нечего.");
            } else if (missing.isEmpty()) {
                lines << QStringLiteral(
                             "Для выбранных разделов нет шаблонов печати в папке "
                             "\"%1\": печатать нечего.")
                             .arg(folder);
            } else {
                lines << QStringLiteral("Печатать нечего.");
            }
        }
        return lines.join(QLatin1Char('\n'));
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The choice of the parts

TfmDevelopmentProjectSelect::TfmDevelopmentProjectSelect(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("fmDevelopmentProjectSelect"));
    setWindowTitle(QStringLiteral("Выбор разделов"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(font().pointSizeF());
    setFont(f);
    resize(550, 469);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    sbList = new QWidget(this);
    sbList->setObjectName(QStringLiteral("sbList"));
    auto* sl = new QHBoxLayout(sbList);
    sl->setContentsMargins(0, 0, 0, 0);
    cbCheckAll = new QToolButton(sbList);
    cbCheckAll->setObjectName(QStringLiteral("cbCheckAll"));
    cbCheckAll->setText(QStringLiteral("Все"));
    cbCheckAll->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    cbCheckAll->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The Tag property holds the same 1 or 0 that the lambdas below pass to cbCheckClick.
    cbCheckAll->setProperty("Tag", 1);
    cbCheckNone = new QToolButton(sbList);
    cbCheckNone->setObjectName(QStringLiteral("cbCheckNone"));
    cbCheckNone->setText(QStringLiteral("Все"));
    cbCheckNone->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cbCheckNone->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    cbCheckNone->setProperty("Tag", 0);
    connect(cbCheckAll, &QToolButton::clicked, this, [this] { cbCheckClick(1); });
    connect(cbCheckNone, &QToolButton::clicked, this, [this] { cbCheckClick(0); });
    sl->addWidget(cbCheckAll);
    sl->addWidget(cbCheckNone);
    sl->addStretch();
    layout->addWidget(sbList);

    clb = new QListWidget(this);
    clb->setObjectName(QStringLiteral("clb"));
    clb->setUniformItemSizes(true);
    layout->addWidget(clb, 1);

    pnButtons = new QWidget(this);
    pnButtons->setObjectName(QStringLiteral("pnButtons"));
    auto* bl = new QHBoxLayout(pnButtons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch();
    bbOk = new QPushButton(QStringLiteral("Выбрать"), pnButtons);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbCancel = new QPushButton(QStringLiteral("Отмена"), pnButtons);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    connect(bbOk, &QPushButton::clicked, this, [this] { bbOkClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    bl->addWidget(bbOk);
    bl->addWidget(bbCancel);
    layout->addWidget(pnButtons);
}

void TfmDevelopmentProjectSelect::FormShow() {
    clb->clear();
    for (const char* text : {"Титульный лист", "Введение", "Общие сведения"}) {
        auto* item = new QListWidgetItem(QString::fromUtf8(text), clb);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Rows are 18 pixels at 100 percent and grow with the window scale; WinScale 150 gives a
        // factor of 1.5 for scaledPixels.
        item->setSizeHint(QSize(0, ui::scaledPixels(18, WinScale / 100.0)));
    }
    // Without the owning dialog only the three fixed parts are offered.
    if (tv == nullptr) {
        return;
    }
    const QTreeWidgetItem* selected = tv->tv->currentItem();
    // Nodes with a zero marker or at level 0 are not offered; the currently selected node is the
    // only one ticked in advance.
    for (int i = 1; i <= tv->NodeCount() - 3; ++i) {
        if (tv->NodeMarker(i) == 0 || tv->NodeLevel(i) == 0) {
            continue;
        }
        const QString text = tv->Node(i)->text(0);
        // The number is the text before the first dot, so "12. ..." gives 12. Text with no dot is
        // taken whole and usually parses to 0, which bbOkClick then ignores.
        const int number = text.left(text.indexOf(QLatin1Char('.'))).toInt();
        auto* item = new QListWidgetItem(text, clb);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(kSectionRole, number);
        item->setSizeHint(QSize(0, ui::scaledPixels(18, WinScale / 100.0)));
        const bool current = tv->Node(i) == selected;
        item->setCheckState(current ? Qt::Checked : Qt::Unchecked);
        if (current) {
            clb->setCurrentItem(item);
        }
    }
}

void TfmDevelopmentProjectSelect::cbCheckClick(int Tag) {
    for (int i = 0; i < clb->count(); ++i) {
        clb->item(i)->setCheckState(Tag == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmDevelopmentProjectSelect::bbOkClick() {
    // All 94 positions start at '0', so parts that are not listed or not ticked stay off.
    QString mask(kSectionMaskLength, QLatin1Char('0'));
    for (int i = kFixedItems; i < clb->count(); ++i) {
        const QListWidgetItem* item = clb->item(i);
        const int number = item->data(kSectionRole).toInt();
        // A checked section numbered 5 sets mask[4]. Numbers outside 1..94 are dropped, so an
        // unparsed row never reaches the mask.
        if (item->checkState() == Qt::Checked && number >= 1 && number <= kSectionMaskLength) {
            mask[number - 1] = QLatin1Char('1');
        }
    }
    // This runs after the section loop, so positions 92 to 94 (indices 91 to 93) always end up
    // holding the fixed rows' states.
    for (int i = 0; i < kFixedItems && i < clb->count(); ++i) {
        mask[91 + i] =
            clb->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
    }
    Values = mask;
    accept();
}

QString SelectSections(TfmDevelopmentProject* Owner, int WinScale) {
    // The owner gets the focus back on every return from this function.
    const dialogs::RefocusOnExit refocusOwner(Owner);
    TfmDevelopmentProjectSelect form(Owner);
    form.WinScale = WinScale;
    ui::scaleForm(&form, WinScale / 100.0);
    form.tv = Owner;
    form.FormShow();
    // Runs after scaleForm, because scaling can make the form larger than the screen.
    ui::limitToScreen(&form);  // its buttons stay on a small or scaled screen
    if (form.exec() != QDialog::Accepted) {
        // An empty result is never 94 characters long, which is how bbReportClick recognises
        // Cancel.
        return {};
    }
    return form.Values;
}

// ---------------------------------------------------------------------------------------------
// Templates

QString EmptySectionSQL(int PageIndex, const QString& SQL) {
    // For this page, three union rows are built from fixed farm identifiers. Each row counts
    // Pol_AreaForestCare and gives zero areas, and the rows are ordered by farm.
    if (PageIndex == kPageAreaForestCare) {
        // The three farms of the area in need of care, each with zero areas.
        QStringList parts;
        for (const char* farm : {"3510001", "3510002", "3510003"}) {
            parts.append(QStringLiteral(
                             "Select Count(*) as Empty, 0 as ID, '%1' as Farm_ID, (Select Content "
                             "From d_Farms Where Id = '%1') as Farm, '' as Tree_ID, '' as Tree, 0 "
                             "as Area, 0 as AnnualArea, '' as TypeCare From Pol_AreaForestCare")
                             .arg(QLatin1String(farm)));
        }
        return parts.join(QStringLiteral(" union ")) + QStringLiteral(" Order By Farm_Id");
    }
    // Removes the leading seven characters, meaning "Select " must open SQL exactly. Example:
    // "Select a, b From T" becomes "Select Count(*) as Empty, a, b From T", an aggregate that
    // yields one row even when T is empty.
    return QStringLiteral("Select Count(*) as Empty, ") + SQL.mid(7);
}

QString SectionTemplateFile(const QString& appPath, const QString& part) {
    return appPath + QStringLiteral("Отчеты/Ворзалин/ПОЛ_%1.fr3").arg(part);
}

void AttachEmptyRowRule(report::Report& r) {
    // The area in need of forest care is printed with its three farms when it has no rows:
    // those rows of its empty-section statement are what the section shows, not a placeholder.
    const pol::SectionTable* farms = pol::PageGridTable(kPageAreaForestCare);
    // If the page has no table, printed stays empty; no dataset name then matches it, so every
    // dataset with an Empty field gets zero-height rows.
    const QString printed = farms != nullptr ? farms->reportDataset() : QString();
    r.beforeBandPrint = [printed](report::BandContext& c) {
        // Only data bands of a named dataset carrying the Empty field are collapsed; the dataset
        // name is compared without regard to case.
        if (c.kind() == report::BandKind::Data && !c.datasetName().isEmpty() &&
            c.datasetName().compare(printed, Qt::CaseInsensitive) != 0 &&
            c.hasField(QStringLiteral("Empty"))) {
            c.setHeight(0);
        }
    };
}

void PrepareTemplate(const QString& FileName, bool& First, const report::DataSources& sources,
                     report::PreparedReport& prepared, const report::Progress& progress) {
    report::Report r = report::loadTemplate(FileName, report::MissingFile::Empty);
    AttachEmptyRowRule(r);
    // The first template prepared in a print clears the earlier pages; every later one appends to
    // them.
    report::prepare(r, sources, prepared,
                    First ? report::PrepareMode::Clear : report::PrepareMode::Append, progress);
    // This is reached only if prepare returns, so a stop or failure leaves First as it was.
    First = false;
}

// ---------------------------------------------------------------------------------------------
// The print command of the dialog

report::PreparedReport& TfmDevelopmentProject::PreparedPages() {
    return *prepared_;
}

void TfmDevelopmentProject::bbReportClick() {
    // Every pending edit is stored first: the print reads the database.
    StorePending();
    // Each open query is re-read so that the print sees what StorePending just wrote.
    for (db::Query* q : {dmPol->qDevPrj, dmPol->qStruct}) {
        if (q->isOpen()) {
            q->refresh();
        }
    }
    // The page is read before SetAllNodeStates changes the tree, and qStruct is then positioned on
    // that page's row.
    const int page = CurrentPage();
    SetAllNodeStates(1);
    if (dmPol->qStruct->isOpen()) {
        dmPol->qStruct->locate(QStringLiteral("ID"), page);
    }
    const QString mask = SelectSections(this, dm()->Settings.WinScale);
    // Cancel in the choice returns an empty text, so nothing is disabled or prepared.
    if (mask.size() != kSectionMaskLength) {
        return;
    }
    TdmFDac::DisableAllControls(dmPol);
    // The destructor runs on every way out, including exceptions and the cancelled return below. A
    // failing close is swallowed so that the controls are always enabled again.
    struct Finish {
        TdmDevelopmentProject* m;
        ~Finish() {
            try {
                m->qStructRep->close();
            } catch (...) {
            }
            TdmFDac::EnableAllControls(m);
        }
    } finish{dmPol};
    // qStructRep backs the frStruct dataset that the templates read.
    dmPol->qStructRep->open();
    bool First = true;
    const QString app = dm()->AppPath;
    const report::DataSources& sources = dmPol->ReportSources();
    PrintGaps gaps;
    // Example: with an application path ending in '/', this gives "<app>Отчеты/Ворзалин/".
    gaps.folder = QFileInfo(SectionTemplateFile(app, QString())).path() + QLatin1Char('/');
    gaps.chosen = mask.contains(QLatin1Char('1'));
    // The templates are prepared one after another into one report, watched as one step.
    const bool done = forms::PrepareWatched(this, [&](const report::Progress& progress) {
        // A missing fixed template still starts the print afresh, as a loaded one does.
        if (mask.at(91) == QLatin1Char('1')) {
            PrepareTemplate(gaps.fixed(app, QStringLiteral("_0"), "Титульный лист"), First, sources,
                            *prepared_, progress);
            PrepareTemplate(gaps.fixed(app, QStringLiteral("_1"), "Титульный лист"), First, sources,
                            *prepared_, progress);
        }
        if (mask.at(92) == QLatin1Char('1')) {
            PrepareTemplate(gaps.fixed(app, QStringLiteral("_2"), "Введение"), First, sources,
                            *prepared_, progress);
        }
        if (mask.at(93) == QLatin1Char('1')) {
            PrepareTemplate(gaps.fixed(app, QStringLiteral("_3"), "Общие сведения"), First, sources,
                            *prepared_, progress);
        }
        // Section p uses a two-digit file name, so p = 7 gives "ПОЛ_07.fr3". A section whose file
        // is missing is skipped silently and is not added to gaps.
        for (int p = 1; p <= NodeCount() - 3; ++p) {
            const QString file =
                SectionTemplateFile(app, QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')));
            if (!QFileInfo::exists(file) || NodeMarker(p) == 0 ||
                mask.at(p - 1) != QLatin1Char('1')) {
                continue;
            }
            db::Query* q = nullptr;
            QString saved;
            // An open but empty grid dataset is given its one-row Empty statement for the time of
            // the print; its own statement is kept in saved.
            if (ui::DataGrid* grid = GetActiveGrid(p)) {
                if (grid->dataset() != nullptr && grid->dataset()->isOpen() &&
                    grid->dataset()->isEmpty()) {
                    q = grid->dataset();
                    saved = q->sql();
                    q->setSql(EmptySectionSQL(p, saved));
                    q->open();
                }
            }
            // The original statement is restored and reopened on both paths; on failure this
            // happens before the exception moves on, so the grid never keeps the Empty statement.
            try {
                PrepareTemplate(file, First, sources, *prepared_, progress);
            } catch (...) {
                if (q != nullptr) {
                    q->setSql(saved);
                    q->open();
                }
                throw;
            }
            if (q != nullptr) {
                q->setSql(saved);
                q->open();
            }
        }
    });
    if (!done) {
        // Cancelled: nothing is shown; pages this print had begun are not kept for the next one.
        if (!First) {
            prepared_->clear();
        }
        return;
    }
    prepared_->name = QStringLiteral("Проект освоения лесов");
    // Where nothing the user chose could be printed, the pages of an earlier print do not stand
    // in for it; an empty preview would say nothing of why: the message does, and no blank
    // sheet follows.
    if (gaps.chosen && First) {
        prepared_->clear();
    }
    // The warning is told even when pages were prepared, because a missing fixed part is reported
    // on its own.
    if (const QString told = gaps.text(prepared_->isEmpty()); !told.isEmpty()) {
        ui::showWarning(this, told);
    }
    if (prepared_->isEmpty()) {
        return;
    }
    // The ShowPrepared hook takes over the display when it is set; otherwise the standard preview
    // opens with this dialog as its parent.
    if (ShowPrepared) {
        ShowPrepared(*prepared_);
    } else {
        forms::ShowPreview(*prepared_, this);
    }
}
