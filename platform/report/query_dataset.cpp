/*
 * Reads a database query as a report dataset by row number: rowCount and fieldIndex first require
 * the query to be open, and value reads the row that goToRow last set.
 */
#include "platform/report/query_dataset.h"

#include "platform/base/error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

namespace report {

namespace {

void ensureOpen(const db::Query& query) {
    if (!query.isOpen()) {
        throw base::Error(QStringLiteral("Набор данных не открыт: %1").arg(query.objectName()));
    }
}

}  // namespace

int QueryDataset::rowCount() const {
    ensureOpen(query_);
    return query_.rowCount();
}

int QueryDataset::fieldIndex(const QString& name) const {
    ensureOpen(query_);
    const db::Field* field = query_.findField(name);
    return field ? field->index() : -1;
}

QVariant QueryDataset::value(int field) const {
    // Rows outside 0 to rowCount()-1, such as -1, or 5 when there are 5 rows, read as an empty
    // QVariant without asking the query.
    if (row_ < 0 || row_ >= query_.rowCount()) {
        return {};
    }
    return query_.value(row_, field);
}

}  // namespace report
