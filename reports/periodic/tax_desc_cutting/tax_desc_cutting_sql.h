#pragma once

#include <QString>

// SQL pieces the taxation description's dialog and its print read alike.
namespace tdc_sql {

// The person's name as the signatures show it: the representative's names, or the person's
// own when the row names no representative (a specialist registered as a private person).
// key is the Partners ID the statement compares, qualified by its table's alias
// ("h.Inspector_ID").
inline QString personName(const QString& key) {
    return QStringLiteral(
               "(Select Coalesce(NullIf(Trim(ifnull(p.Emp_LastName, '') || ' ' || "
               "ifnull(p.Emp_FirstName, '') || ' ' || ifnull(p.Emp_Partmonic, '')), ''), "
               "Trim(ifnull(p.LastName, '') || ' ' || ifnull(p.FirstName, '') || ' ' || "
               "ifnull(p.Partmonic, ''))) From Partners p Where p.ID = %1)")
        .arg(key);
}

}  // namespace tdc_sql
