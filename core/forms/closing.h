#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

namespace db {
class Query;
}  // namespace db

// How a report dialog stores what is still pending: before a command that reads the project's
// rows, and when it closes. One rule for every dialog: what the window shows is what the
// project holds when a command reads it, nothing typed is lost by any way of closing, and a
// dialog whose edits cannot be stored (a read-only project file, a database locked by another
// program) can still be closed.
namespace forms {

// What storing the pending edits of a window left undone.
struct PendingEdits {
    // The causes of the rows that could not be stored, each told once.
    QStringList failures;
    // The first query whose row could not be stored.
    db::Query* firstFailed = nullptr;

    bool allStored() const { return failures.isEmpty(); }
};

// Hands the text of every open cell editor of the window's grids to its dataset, then stores
// the pending row of each query on its own, in the order given, as the grid stores a row the
// cursor leaves (settleRow: a new row nobody typed into is dropped; what a header box holds
// goes in with the post), so that one row that cannot be stored keeps none of the others from
// going in. A row that was stored although its table could not be read back counts as stored.
// REQUIRES: the queries belong to the window's dialog; nullptr entries are passed over.
PendingEdits storePending(QWidget* window, const std::vector<db::Query*>& queries);

// The outcome of storeBeforeClose.
struct ClosingEdits {
    // Everything pending was stored, or the person chose to close without what was not.
    bool mayClose = true;
    // When the window stays open: the first query whose edit could not be stored.
    db::Query* firstFailed = nullptr;
};

// The text that lists what could not be stored, and the question that follows it.
inline const QString kEditsNotStored = QStringLiteral("Не удалось сохранить изменения:");
inline const QString kCloseWithoutEdits =
    QStringLiteral("Закрыть окно без сохранения этих изменений?");

// Stores what is pending as storePending does. When some could not be stored, one message
// (caption "Ошибка") lists every failure; then the person is asked (caption "Предупреждение",
// Yes/No) whether to close without them: Yes cancels every edit still pending and lets the
// window close, No keeps the edits and the window. What was stored stays stored either way.
ClosingEdits storeBeforeClose(QWidget* window, const std::vector<db::Query*>& queries);

}  // namespace forms
