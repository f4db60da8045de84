/*
 * Stores a report window's pending edits in two passes. First, every open grid cell editor hands
 * its text to its dataset. Then each query's pending row goes through settleRow on its own, and
 * the distinct failure texts and the first failing query are collected. storeBeforeClose builds on
 * storePending. When everything went in, the window may close without a word. Otherwise it shows
 * every failure in one box and asks whether to close and cancel what is still pending.
 */
#include "core/forms/closing.h"

#include <exception>

#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"

namespace forms {

PendingEdits storePending(QWidget* window, const std::vector<db::Query*>& queries) {
    PendingEdits result;
    const auto failed = [&](const QString& text) {
        // The same cause (one locked file) behind several rows is told once.
        if (!result.failures.contains(text)) {
            result.failures.append(text);
        }
    };
    if (window != nullptr) {
        for (ui::DataGrid* grid : window->findChildren<ui::DataGrid*>()) {
            try {
                // Only grids with an editor open are committed; the others have nothing typed that
                // their dataset lacks.
                if (grid->cellEditor() != nullptr) {
                    grid->commitEditor();
                }
            } catch (const std::exception& e) {
                // A failed editor commit is listed but sets no firstFailed; only a query's failure
                // names where the window should point.
                failed(base::messageOf(e));
            }
        }
    }
    for (db::Query* q : queries) {
        try {
            settleRow(q);
        } catch (const db::StoredNotReadAgain&) {
            // Stored: what reads the project finds the row; a fresh copy of the table is the
            // business of whoever reads it next.
        } catch (const std::exception& e) {
            failed(base::messageOf(e));
            // Later failures keep the first query, so the window shows the earliest failing row in
            // the given order.
            if (result.firstFailed == nullptr) {
                result.firstFailed = q;
            }
        }
    }
    return result;
}

ClosingEdits storeBeforeClose(QWidget* window, const std::vector<db::Query*>& queries) {
    ClosingEdits result;
    const PendingEdits pending = storePending(window, queries);
    if (pending.allStored()) {
        return result;
    }
    ui::showError(window, kEditsNotStored + QStringLiteral("\n") + pending.failures.join(u'\n'));
    if (ui::services().message(window, ui::kCaptionWarning, kCloseWithoutEdits,
                               ui::Buttons::YesNo) != ui::Answer::Yes) {
        result.mayClose = false;
        result.firstFailed = pending.firstFailed;
        return result;
    }
    for (db::Query* q : queries) {
        // Only open queries still in edit are cancelled; rows stored by storePending stay stored.
        if (q != nullptr && q->isOpen() && q->isEditing()) {
            q->cancel();
        }
    }
    return result;
}

}  // namespace forms
