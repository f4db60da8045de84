#include "core/forms/paste.h"

#include <QRegularExpression>

#include "core/routines.h"
#include "platform/base/datetime.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/base/number.h"
#include "platform/db/field.h"

namespace forms {

QStringList pasteLines(const QString& text) {
    static const QRegularExpression kLineEnd(QStringLiteral("\r\n|\n"));
    QStringList lines;
    for (const QString& line : text.split(kLineEnd)) {
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

QStringList pasteCells(const QString& line, QString (*trim)(const QString&)) {
    QStringList cells = line.split(QLatin1Char('\t'));
    for (QString& c : cells) {
        c = trim != nullptr ? trim(c) : trimValue(c);
    }
    return cells;
}

QString pasteDictionary(const QString& field, bool exact) {
    // "d_%sies" and "d_%ss" filled in (a paste names one for every looked-up cell).
    if (exact) {
        return QStringLiteral("d_") + field.left(field.size() - 1) + QStringLiteral("ies");
    }
    return QStringLiteral("d_") + field + u's';
}

QString cutToLength(const QString& value, int length) {
    return length > 0 && value.size() > length ? value.left(length) : value;
}

QString pastedText(const db::Field* field, const QString& value) {
    if (field == nullptr || value.isEmpty()) {
        return value;
    }
    switch (field->type()) {
        case db::FieldType::Text:
            return cutToLength(value, field->size());
        case db::FieldType::Blob:
            return value;
        default:
            break;
    }
    // The conversion a typed value goes through, so that a paste stores nothing a person
    // could not have typed.
    const QVariant v = field->toFieldValue(QVariant(value));
    switch (v.typeId()) {
        case QMetaType::Double:
            return base::numberToText(v.toDouble());
        case QMetaType::QDate:
            return base::storedDate(v.toDate());
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        default:
            return v.toString();
    }
}

void refusePastedLine(int line, const QString& column, const QString& reason) {
    QString title = column;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    throw base::Error(base::format(
        QStringLiteral(
            "Строки из буфера обмена не добавлены.\r\n\r\nСтрока %d, столбец \"%s\": %s."),
        {line, title.simplified(), reason}));
}

}  // namespace forms
