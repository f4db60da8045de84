#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

#include "platform/ui/grid_columns.h"

namespace db {
class Query;
}

namespace ui {

// A table model over a dataset that copies nothing: every cell is read from the dataset's own
// rows when the view asks for it, and the model follows the dataset through its notifications
// (rows inserted, deleted, changed, refreshed; the cursor moving; display updates suspended
// and resumed). Its columns are the grid's column specs, each showing one field by name.
//
// The dataset is not owned and must outlive the model or be detached first (setDataset(nullptr)).
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Role {
        GroupTitleRole = Qt::UserRole + 1,  // header: the group title above the column's own
        FieldNameRole,                      // header: the column's field
        RawValueRole,                       // cell: the field's value as stored
    };

    explicit DatasetModel(QObject* parent = nullptr);
    ~DatasetModel() override;

    void setDataset(db::Query* query);
    db::Query* dataset() const;

    void setColumns(QList<ColumnSpec> columns);
    const QList<ColumnSpec>& columns() const { return columns_; }
    // Changes a column's title (dialogs retitle columns per kind of data).
    void setColumnTitle(int column, const QString& title);
    // Keeps a column's shown/hidden state in its spec (the view hides it).
    void setColumnHidden(int column, bool hidden);
    // No cell accepts typing (whole-row read-only grids).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Typed text, as the field reads it (empty text is null for every kind but text; numbers
    // take "1,5" or "1.5"; dates "dd.mm.yyyy"). The cursor goes to the row and the row into
    // editing first. False (nothing stored, failed() emitted) for text that is no value of
    // the field.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The text a cell shows: numbers through the column's picture, dates as dd.mm.yyyy.
    QString displayText(int row, int column) const;
    // The field's value of a row, as stored (null when the dataset lacks the field).
    QVariant value(int row, const QString& field) const;
    // The sum of a field over every row of the dataset (nulls and non-numbers count 0).
    double sum(const QString& field) const;

    // What names a row of the dataset wherever a re-read puts it: its key fields (the
    // dataset's, else "ID") and their values in that row; no fields when the dataset has none
    // of them.
    struct RowKey {
        QString fields;  // ';'-separated, as locate takes them
        QVariantList values;
    };
    RowKey keyOf(int row) const;
    // The row that key names now; -1 when none does (or the key has no fields).
    int rowOf(const RowKey& key) const;

    // The dataset's cursor.
    int currentRow() const;
    // Moves the cursor to a row, finishing the row left first (finishRow). False with the
    // message when the post failed: the cursor then stays on the row being edited.
    bool moveTo(int row, QString* error = nullptr);
    // The row under the cursor is being edited / is a new row / holds changes.
    bool isEditing() const;
    bool isInserting() const;
    bool isModified() const;
    bool post(QString* error = nullptr);
    void cancel();
    // Appends a row to the dataset, which then edits it as a new row. False when the dataset
    // refused it: silently (error left empty) or with the message.
    bool append(QString* error = nullptr);
    // Ends the edit of the row under the cursor: a new row nobody changed is cancelled, any
    // other pending edit posted. False with the message when the post failed.
    bool finishRow(QString* error = nullptr);

  signals:
    // The dataset moved its cursor by itself (a locate, a refresh, an append).
    void cursorMoved(int row);
    // Typed text could not be stored; the message says why.
    void failed(const QString& message);

  private:
    struct Binding;
    void attach();
    void detach();
    void resolveFields();
    int fieldIndex(int column) const;

    db::Query* query_ = nullptr;
    QList<ColumnSpec> columns_;
    QList<int> fieldIndexes_;  // the dataset's field index per column, -1 when missing
    bool readOnly_ = false;
    std::unique_ptr<Binding> binding_;
};

}  // namespace ui
