#pragma once

#include "platform/report/dataset.h"

namespace db {
class Query;
}

namespace report {

// A query of the database layer as a report dataset ("frQFur" over qRepHdr). The rows are
// read by their number without moving the query's cursor, so preparing a report fires no
// scroll events, posts nothing and leaves bound grids where they stand. A row being edited
// reads as its edit buffer shows it.
// REQUIRES: the query outlives the dataset. Reading a closed query is base::Error.
class QueryDataset : public Dataset {
  public:
    explicit QueryDataset(db::Query& query) : query_(query) {}

    int rowCount() const override;
    void goToRow(int row) override { row_ = row; }
    int fieldIndex(const QString& name) const override;
    QVariant value(int field) const override;
    using Dataset::value;

  private:
    db::Query& query_;
    int row_ = 0;
};

}  // namespace report
