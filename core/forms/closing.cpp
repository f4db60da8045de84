#include "core/forms/closing.h"

#include <QStringList>
#include <exception>

#include "core/forms/row_commands.h"
#include "platform/base/error.h"
#include "platform/db/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/services.h"

namespace forms {

ClosingEdits storeBeforeClose(QWidget* window, const std::vector<db::Query*>& queries) {
    ClosingEdits result;
    QStringList failures;
    const auto failed = [&](const QString& text) {
        // The same cause (one locked file) behind several rows is told once.
        if (!failures.contains(text)) {
            failures.append(text);
        }
    };
    if (window != nullptr) {
        for (ui::DataGrid* grid : window->findChildren<ui::DataGrid*>()) {
            try {
                if (grid->cellEditor() != nullptr) {
                    grid->commitEditor();
                }
            } catch (const std::exception& e) {
                failed(base::messageOf(e));
            }
        }
    }
    for (db::Query* q : queries) {
        try {
            settleRow(q);
        } catch (const db::StoredNotReadAgain&) {
            // Stored; the window that closes needs no fresh copy of the table.
        } catch (const std::exception& e) {
            failed(base::messageOf(e));
            if (result.firstFailed == nullptr) {
                result.firstFailed = q;
            }
        }
    }
    if (failures.isEmpty()) {
        return result;
    }
    ui::showError(window, kEditsNotStored + QStringLiteral("\n") + failures.join(u'\n'));
    if (ui::services().message(window, ui::kCaptionWarning, kCloseWithoutEdits,
                               ui::Buttons::YesNo) != ui::Answer::Yes) {
        result.mayClose = false;
        return result;
    }
    for (db::Query* q : queries) {
        if (q != nullptr && q->isOpen() && q->isEditing()) {
            q->cancel();
        }
    }
    result.firstFailed = nullptr;
    return result;
}

}  // namespace forms
