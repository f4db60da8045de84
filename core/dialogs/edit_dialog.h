#pragma once

#include <QDialog>
#include <QVariant>
#include <functional>

#include "core/dialogs/dialog_util.h"
#include "platform/ui/scaling.h"

class QWidget;
class TdmFDac;

namespace db {
class Connection;
class Query;
}  // namespace db

// The shape of a row editor that the lookup selection dialog calls to add or change a row of
// its list, and that the report dialogs call directly: the owner window, the connection module
// on which the row lives and the row identifier, in and out.
//   In:  p_id null, empty text or 0 creates a new row; otherwise the integer ID of the row.
//   Out: true when the person confirmed and the row was saved; p_id then holds the saved row's
//        ID (the generated one for a new row). On false nothing was saved and p_id is unchanged.
// An empty function stands for "no editor".
using TEditDialog = std::function<bool(QWidget* Par, TdmFDac& dm_p, QVariant& p_id)>;

// The row identifier an editor is given: 0 for a new row (null, empty text or 0), else the
// integer value. A value that is no integer is base::Error.
qint64 EditDialogRowId(const QVariant& p_id);

// The rows an editor opened by its ID: more than one where another program rebuilt the table
// without its key, and which of them the person chose nobody can tell. base::Error, naming the
// table, the file and the key, when the ID names several; nothing is changed.
void RequireRowAlone(const db::Query& row, const QString& table, qint64 id);

// Whether the database hands out the table's ID to a new row (its INTEGER PRIMARY KEY). A table
// another program rebuilt without its key does not: a new row would have none.
bool TableGivesId(db::Connection& con, const QString& table);

// The ID a new row of such a table takes: the one after the greatest. Run inside the
// transaction of the insert.
qint64 NextFreeId(db::Connection& con, const QString& table);

// The one way a row editor form runs: the row identifier given to the form's id field (0 for a
// new row), the form scaled by the module's window scale and shown modally; on confirmation
// the saved row's identifier comes back in p_id. The owner gets the focus back in every case.
// REQUIRES: Form has a public `dm` (TdmFDac*), the id field, FormShow() and is a QDialog.
template <class Form, class Module>
bool RunRowEditor(QWidget* owner, Module& dm, QVariant& p_id, qint64 Form::*idField,
                  double scaleFactor) {
    const qint64 id = EditDialogRowId(p_id);
    const dialogs::RefocusOnExit refocusOwner(owner);
    Form form(owner);
    form.dm = &dm;
    ui::scaleForm(&form, scaleFactor);
    form.*idField = id;
    form.FormShow();
    if (form.exec() != QDialog::Accepted) {
        return false;
    }
    p_id = QVariant(form.*idField);
    return true;
}
