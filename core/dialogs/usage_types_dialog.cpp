/*
 * Shows the d_UsageTypes dictionary in a read-only grid where several rows can be marked, and on
 * "Выбрать" appends to the caller's query every marked ID it does not already hold. ShowUsageTypes
 * hands the module and the caller's query to the form, scales it, and calls FormShow before exec,
 * because FormShow reads the module's connection and read transaction. bbOkClick runs under
 * dialogs::guarded and writes through the caller's query in one transaction. It accepts the dialog
 * only after the commit, so a thrown error leaves the dialog open. done closes the dictionary
 * query whichever way the dialog ends.
 */
#include "core/dialogs/usage_types_dialog.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/dac/dm_fdac.h"
#include "core/dialogs/dialog_util.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/scaling.h"

bool ShowUsageTypes(QWidget* AOwner, TdmFDac& dm, db::Query& qUsageTypes) {
    // Declared before the form, so it is destroyed after it: whatever it does on exit happens once
    // the dialog is already gone, on every return path.
    const dialogs::RefocusOnExit refocusOwner(AOwner);
    TfmUsageTypes form(AOwner);
    // Both pointers must be set before FormShow, which dereferences dm at once; neither is owned
    // by the form.
    form.dm = &dm;
    form.qUsageTypes = &qUsageTypes;
    const int percent = dm.Settings.WinScale;
    ui::scaleForm(&form, WinScaleFactor(percent));
    form.FormShow();
    // Runs after scaling, so the size that is kept within the screen is the scaled one.
    ui::limitToScreen(&form);
    // Only bbOkClick's accept, reached after a commit, gives true; the Cancel button, the close
    // box and Escape all end in reject and give false.
    return form.exec() == QDialog::Accepted;
}

TfmUsageTypes::TfmUsageTypes(QWidget* AOwner)
    : QDialog(AOwner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfmUsageTypes"));
    setWindowTitle(QStringLiteral("Выбор видов использования лесов"));
    dialogs::applyDialogFont(this);
    setSizeGripEnabled(true);

    // A child of the dialog, so Qt deletes it with the form; rows here are only picked, never
    // edited.
    dUsageTypes = new db::Query(this);
    dUsageTypes->setObjectName(QStringLiteral("dUsageTypes"));
    dUsageTypes->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    gr = new ui::DataGrid(this);
    gr->setObjectName(QStringLiteral("gr"));
    gr->setRowSelect(true);
    gr->setReadOnly(true);
    gr->setFitColumns(true);
    // Several types can be marked at once; bbOkClick reads the whole selection, not the current
    // row.
    gr->setMultiSelect(true);
    gr->setRowLines(2);
    gr->setColumns({ui::ColumnSpec(QStringLiteral("ID"), QStringLiteral("ID"), 60).centred(),
                    ui::ColumnSpec(QStringLiteral("Content"), QStringLiteral("Content"), 540)});
    gr->setDataset(dUsageTypes);
    layout->addWidget(gr, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    bbOk = new QPushButton(QStringLiteral("&Выбрать"), this);
    bbOk->setObjectName(QStringLiteral("bbOk"));
    bbOk->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addWidget(bbOk);
    buttons->addWidget(bbCancel);
    layout->addLayout(buttons);

    connect(bbOk, &QPushButton::clicked, this,
            [this] { dialogs::guarded(this, [this] { bbOkClick(); }); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(642, 419);
}

TfmUsageTypes::~TfmUsageTypes() {
    // The grid lets go of dUsageTypes here; the query itself is deleted afterwards, with the other
    // children, by QObject's destructor.
    dialogs::detachChildren(this);
    gr->setDataset(nullptr);
}

void TfmUsageTypes::FormShow() {
    // Closing first lets a repeated FormShow reopen the query with the current connection,
    // transaction and SQL.
    dUsageTypes->close();
    dUsageTypes->setConnection(dm->con);
    dUsageTypes->setTransaction(dm->trRead);
    dUsageTypes->setSql(QStringLiteral("Select ID, Content From d_UsageTypes"));
    dUsageTypes->open();
    gr->setFocus();
    // With an empty dictionary no row is selected, so "Выбрать" adds nothing.
    if (!dUsageTypes->isEmpty()) {
        dUsageTypes->first();
        gr->selectRow(0);
    }
}

void TfmUsageTypes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        gr->setFocus();
        // Without a module the grids keep a scale of 1.0.
        ui::scaleGrids(this, dm != nullptr ? dm->cWinScale : 1.0);
    }
}

void TfmUsageTypes::done(int result) {
    // The dictionary query is closed on accept and on reject alike, before the base class ends the
    // dialog.
    dUsageTypes->close();
    QDialog::done(result);
}

void TfmUsageTypes::bbOkClick() {
    // The rows the person marked, not the row under the cursor: with no mark nothing is added.
    QList<int> rows;
    for (const QModelIndex& i : gr->selectionModel()->selectedRows()) {
        rows.append(i.row());
    }
    // Sorting fixes the order of the appends: marks on rows 4 and 1 add the type of row 1 first,
    // then that of row 4.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) {
        return;
    }
    // Controls stay disabled while rows are written; both the success path and the catch enable
    // them again.
    TdmFDac::DisableAllControls(dm);
    dialogs::ControlsSuspended suspended(qUsageTypes);
    // The caller's query writes in its own transaction when it has one, otherwise in the module's
    // write transaction.
    db::Transaction* tr =
        qUsageTypes->transaction() != nullptr ? qUsageTypes->transaction() : dm->trWrite;
    tr->start();
    try {
        // Another program may have listed a type since the page read its rows: the choice is
        // compared with what the project holds now, read inside the transaction that adds.
        qUsageTypes->postPending();
        qUsageTypes->refresh();
        // The column index is looked up once; each marked row's value is then read by row number,
        // without moving dUsageTypes' cursor.
        const int id = dUsageTypes->fieldByName(QStringLiteral("ID")).index();
        const QString key = QStringLiteral("UsageType_ID");
        for (int row : rows) {
            const QVariant type = dUsageTypes->value(row, id);
            // Duplicates are skipped: with types 3 and 5 marked and 3 already listed, only 5 is
            // appended.
            if (qUsageTypes->findRow(key, {type}) >= 0) {
                continue;  // already listed
            }
            qUsageTypes->append();
            qUsageTypes->fieldByName(key).setValue(type);
            qUsageTypes->post();
        }
        // A single commit after every post, so the added rows go in together or not at all.
        tr->commit();
    } catch (...) {
        // Nothing of a failed add is kept, and no transaction is left open to take in later
        // edits; the list shows again what the database holds.
        if (tr->isActive()) {
            // The transaction may already have ended if the failure came from the commit itself,
            // so a rollback is tried only while it is still active.
            tr->rollback();
        }
        // Drops the row that was being appended when the failure came, if there was one.
        qUsageTypes->cancel();
        TdmFDac::EnableAllControls(dm);
        try {
            // A failure of this refresh is swallowed so that the original error is the one
            // rethrown.
            qUsageTypes->refresh();
        } catch (...) {
        }
        // dialogs::guarded receives the error, and accept below is not reached, so the dialog
        // stays open for another try.
        throw;
    }
    TdmFDac::EnableAllControls(dm);
    accept();
}
