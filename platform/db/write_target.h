#pragma once

// Where and how a dataset (db::Query) writes its rows: its update object, what a post that
// stored nothing tells, and the write target that posts. Callers include query.h.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/base/error.h"
#include "platform/db/connection.h"
#include "platform/db/field.h"
#include "platform/db/params.h"

namespace db {

// The failure of a post whose row another user changed or deleted meanwhile.
inline const char* const kRecordChanged =
    "Запись изменена или удалена другим пользователем, изменение не сохранено. "
    "Обновите таблицу (F5) и повторите изменение.";

// The failures of a post the database itself passed over without an error (a trigger another
// program created skips the row with RAISE(IGNORE)): nothing was stored, and nothing another
// user did explains it, so refreshing and retrying would not help.
inline const char* const kInsertIgnored =
    "База данных не приняла новую запись, запись не сохранена. Возможно, запись отклоняет "
    "правило (триггер), созданное в базе данных другой программой.";
inline const char* const kChangeIgnored =
    "База данных не приняла изменение записи, изменение не сохранено. Возможно, изменение "
    "отклоняет правило (триггер), созданное в базе данных другой программой.";
inline const char* const kDeleteIgnored =
    "База данных не приняла удаление записи, запись не удалена. Возможно, удаление "
    "отклоняет правило (триггер), созданное в базе данных другой программой.";

// The statements through which a query writes its rows, the "update object" of a query.
// Each text may hold several statements (run in order, all or nothing). Parameters:
//   :NEW_<field>   the value the row is posted with (the edit buffer)
//   :OLD_<field>   the value the row had before the edit (NULL for an insert)
//   any other name the query's parameter of that name (NULL when none)
// The first row returned by a statement of the text (such as
// "Select Last_Insert_Autogen() AS ID") is written back into the fields of the same names:
// that is how a new row learns its ID.
// An empty text means: generate that statement (see Query). A modify text of its own writes
// whatever it names, changed or not, so it overwrites what another user stored meanwhile; the
// system's dialogs leave it empty and let the generated one write only what was changed.
// A modify text that changed no row stored nothing and fails as the generated one does:
// kRecordChanged when the row is no longer as it was read (another user changed or deleted
// it), kChangeIgnored when it is (the database passed the update over).
class UpdateSql : public QObject {
    Q_OBJECT
  public:
    explicit UpdateSql(QObject* parent = nullptr) : QObject(parent) {}

    QString insertSql;
    QString modifySql;
    QString deleteSql;
    // Re-reads one row by its old values (refreshRecord()).
    QString fetchRowSql;

    // A field the query computes from a column of its base table (a text shown in place of a
    // NULL) that the generated modify writes back all the same, when it was changed:
    // "column = <value>", and the row is matched by "<shown> IS :OLD_<field>". Both are SQL
    // over the base table's columns; value may use :NEW_/:OLD_ parameters. The declaration
    // also makes the field writable in every query that uses this update object, at every open
    // and refresh (as Query::setWritableFields would), so that what the field takes and how it
    // goes back are said in one place.
    struct ComputedColumn {
        QString field;
        QString column;
        QString value;
        QString shown;
    };
    QList<ComputedColumn> computedColumns;
};

namespace detail {

// The edit buffer as a post reads it: the values typed, the values the row had when the edit
// began (NULLs for a new row) and, per field, whether it was written in this edit.
struct EditBuffer {
    std::vector<QVariant>& values;  // a generated insert writes the new row's key into it
    const std::vector<QVariant>& old;
    const std::vector<char>& written;

    // The field was given a value other than the one it had when the edit began.
    bool changed(size_t field) const {
        return written[field] &&
               !(values[field] == old[field] && values[field].isNull() == old[field].isNull());
    }
};

// The first row a statement of a text returned (a new row's key, a row read again), held on
// the stack for the few columns it has.
struct ReturnedRow {
    QVarLengthArray<int, 4> fields;       // per column: the field of that name, or -1
    QVarLengthArray<QVariant, 4> values;  // exactly as stored
    bool found = false;
    int changes = 0;  // rows the text changed
};

// The write target of a dataset: it takes the edit buffer's values and the row's identity (its
// cells exactly as stored) and stores them, through the update object's text where it has one,
// else through a statement generated for the base table (see Query), all or nothing; it
// returns what the statement gave back, or raises why nothing was stored. It reads the
// dataset's connection, fields and parameters, which the dataset owns, as it owns the target.
class WriteTarget {
  public:
    WriteTarget(const QObject& dataset, Connection* const& connection,
                const std::vector<std::unique_ptr<Field>>& fields, const Params& params)
        : dataset_(dataset), connection_(connection), fields_(fields), params_(params) {}
    WriteTarget(const WriteTarget&) = delete;
    WriteTarget& operator=(const WriteTarget&) = delete;

    // --- Set-up (see the setters of Query) ---

    void setUpdateSql(UpdateSql* u) { updateSql_ = u; }
    UpdateSql* updateSql() const { return updateSql_; }
    void setUpdateTable(const QString& table) {
        updateTable_ = table;
        table_.valid = false;
    }
    const QString& updateTable() const { return updateTable_; }
    void setKeyFields(const QString& names) {
        keyFields_ = names;
        table_.valid = false;
    }
    const QString& keyFields() const { return keyFields_; }
    void setAutoIncrementField(const QString& name) {
        autoIncField_ = name;
        table_.valid = false;
    }
    const QString& autoIncrementField() const { return autoIncField_; }
    // The dataset's fields were built anew (an open, a refresh): what was worked out from the
    // ones before goes.
    void reset();

    // The table generated statements write; empty when none is known.
    QString baseTable() const { return table().base; }
    // The fields that find a row (generated statements, refresh positioning).
    std::vector<int> keyFieldIndexes() const { return table().keys; }

    // --- Writing ---

    // Stores a new row: what the insert text returned (nothing for a generated insert, which
    // writes the new key into the buffer). A row the database passed over is kInsertIgnored.
    ReturnedRow insert(const EditBuffer& edit);
    // Stores the changes of a stored row: what the modify text returned (nothing for a
    // generated update). Where the row was no longer as read, the database passed the change
    // over or the key names several rows, refused is set before the error is raised.
    ReturnedRow modify(const EditBuffer& edit, const std::vector<QVariant>& stored, bool& refused);
    // Deletes a stored row. A row another user deleted meanwhile is gone as wanted; one the
    // database kept is kDeleteIgnored.
    void remove(const std::vector<QVariant>& stored);
    // Reads a stored row again through the fetch-row text, or else through the dataset's text
    // restricted to the row's key. A row that is no longer found is base::Error.
    ReturnedRow readRow(const QString& datasetSql, const std::vector<QVariant>& stored);

    // The database file as messages name it.
    QString fileForMessages() const;

  private:
    // Where generated statements write, worked out once per set-up and column list.
    struct Table {
        bool valid = false;  // cleared by the setters of the set-up and by reset()
        QString base;
        int autoInc = -1;
        std::vector<int> keys;
        mutable std::vector<char> ofBase;  // per field: its column is the base table's
    };
    const Table& table() const;
    QString computeBaseTable() const;
    int computeAutoIncIndex(const QString& base) const;
    std::vector<int> computeKeyFieldIndexes(const QString& base, int autoInc) const;
    QString requireBaseTable() const;
    bool writable(const Field& f, const QString& base) const;
    // Generated statements, kept while the same columns are written.
    struct Generated {
        QString base;
        std::vector<int> cols;
        std::vector<int> where;
        QByteArray sql;
        const void* computed = nullptr;  // the computed columns it was built with
        QByteArray probe;                // a modify's: counts the rows its conditions match
    };
    const QByteArray& generatedText(Generated& cache, const QString& base,
                                    const std::vector<int>& cols, const std::vector<int>& where,
                                    const std::function<QString()>& build,
                                    const void* computed = nullptr);
    const UpdateSql::ComputedColumn* computedColumnOf(const Field& f) const;
    std::vector<int> whereFields(const std::vector<int>& keys, const QString& base) const;
    QString whereText(const std::vector<int>& fields) const;
    // A parameter of an update statement: >= 0 NEW_ of that field, <= -2 OLD_ of field
    // -code - 2, -1 a parameter of the query.
    int resolveUpdateParam(QByteArrayView name);
    // An update text as run: its UTF-8, converted once per text, and what each parameter it
    // asks for in a run names, in the order they are asked (the code resolveUpdateParam gives).
    struct UpdateText {
        QString source;
        QByteArray utf8;
        std::vector<int> codes;
    };
    UpdateText& updateTextOf(const QString& text);
    // insert: the text must store a row (else kInsertIgnored, and the text is rolled back).
    // verify (a modify's) is told the rows the text changed; what it throws rolls it back.
    ReturnedRow runUpdate(const QString& text, const std::vector<QVariant>& newValues,
                          const std::vector<QVariant>& oldValues, bool insert = false,
                          const Connection::ChangesCheck& verify = {});
    // A modify or delete text of the current row: NothingChanged when it changed no row,
    // SeveralChanged (all it wrote taken back) when it changed more than one.
    ReturnedRow runOnOneRow(const QString& text, const std::vector<QVariant>& newValues,
                            const std::vector<QVariant>& oldValues);
    int fieldOfColumn(const char* name);
    void generatedInsert(const EditBuffer& edit);
    void generatedModify(const EditBuffer& edit, const std::vector<QVariant>& stored,
                         bool& refused);
    void generatedDelete(const std::vector<QVariant>& values);
    // Runs a generated update or delete all or nothing; false when it changed no row, and
    // then nothing it wrote is left.
    bool runChecked(const QByteArray& sql, const Connection::Binder& binder);
    // A delete removed no row: kDeleteIgnored when the row (values as stored) is still in the
    // base table; nothing when it is gone or no base table is known.
    void requireRowGone(const std::vector<QVariant>& values);
    // The row (values as stored) is in the base table, found by its key (or, without one, by
    // all its written columns); unchanged: and every written column but blobs still holds
    // what was read. False when no base table is known.
    bool rowStored(const std::vector<QVariant>& values, bool unchanged = false);
    // The rows of base that hold the values (as stored) of a row's fields where.
    qint64 storedRows(const QString& base, const std::vector<int>& where,
                      const std::vector<QVariant>& values);
    // The key by which the generated statements find a row (values as stored) names several
    // rows of the base table: which of them is the row read nobody can tell.
    bool keyNamesSeveral(const std::vector<QVariant>& values);
    // What a change or a delete meant for such a row tells; nothing was written.
    base::Error severalRows(const std::vector<QVariant>& values, bool deleting) const;

    const QObject& dataset_;  // its name, in messages
    Connection* const& connection_;
    const std::vector<std::unique_ptr<Field>>& fields_;
    const Params& params_;
    UpdateSql* updateSql_ = nullptr;
    QString updateTable_;
    QString keyFields_;
    QString autoIncField_;

    mutable Table table_;
    Generated genInsert_, genModify_, genDelete_;
    std::vector<int> insertColumns_;  // the generated insert's columns, of the last post
    std::vector<UpdateText> updateTexts_;
    std::vector<std::pair<QByteArray, int>> updateParams_;  // see resolveUpdateParam
    size_t updateParamNext_ = 0;  // the entry after the last one found: a text's parameters
                                  // come in the same order at every post
    std::vector<std::pair<QByteArray, int>> columnFields_;  // result column -> field
};

}  // namespace detail
}  // namespace db
