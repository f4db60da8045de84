#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace db {

// One named parameter of a statement text (":Name" in the text, name() without the colon).
//
// Binding: a null value (invalid QVariant, or a null QVariant of any type) binds NULL; a
// QString binds text; integers and bool bind integers; double binds a real; QByteArray binds a
// blob; QDate binds its stored form "yyyy-MM-dd"; QDateTime binds "yyyy-MM-dd hh:mm:ss"
// (with ".zzz" when it has milliseconds); any other type binds its text (QVariant::toString).
// A parameter that was never given a value binds NULL.
class Param {
  public:
    explicit Param(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }
    const QVariant& value() const { return value_; }
    void setValue(const QVariant& value) { value_ = value; }
    void clear() { value_ = QVariant(); }
    bool isNull() const { return value_.isNull(); }

  private:
    QString name_;
    QVariant value_;
};

// The parameters of a statement text, in the order of their first appearance. Names compare
// without regard to case (":id" and ":ID" are one parameter).
class Params {
  public:
    Params() = default;

    // The :Name markers of a text, in order of first appearance, each name once. Markers
    // inside string literals ('...', "..."), quoted identifiers ([...], `...`) and comments
    // (-- ..., /* ... */) are not parameters; "::" is not a marker.
    static QStringList namesIn(const QString& sql);

    // Replaces the list by the markers of the text, keeping the values of names that stay.
    void parse(const QString& sql);

    int size() const { return static_cast<int>(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    // REQUIRES: 0 <= i < size().
    Param& at(int i) { return items_[static_cast<size_t>(i)]; }
    const Param& at(int i) const { return items_[static_cast<size_t>(i)]; }

    // nullptr when no parameter has that name.
    Param* find(const QString& name);
    const Param* find(const QString& name) const;
    // base::Error "Параметр 'X' не найден" when none has that name.
    Param& byName(const QString& name);

    // Adds a parameter (or returns the existing one of that name).
    Param& add(const QString& name);
    // Convenience: add(name).setValue(value); returns *this for chaining.
    Params& set(const QString& name, const QVariant& value);

    // Gives parameter i the value values[i]; values beyond the parameters are ignored, and
    // parameters beyond the values keep theirs.
    void assign(const QVariantList& values);

    void clear() { items_.clear(); }

  private:
    std::vector<Param> items_;
};

}  // namespace db
