#pragma once

#include <QVariant>
#include <functional>

class QWidget;
class TdmFDac;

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
