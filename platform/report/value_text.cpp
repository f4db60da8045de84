/*
 * Turns field values into printed text: NULL and invalid values print as nothing, numbers and
 * numeric texts go through a non-empty picture, date-times at midnight print as their date alone,
 * and everything else falls back to db::shownText. isNumericValue and dayValue apply the same
 * tests, so a caller that classifies a value agrees with the text it prints as.
 */
#include "platform/report/value_text.h"

#include <QDate>
#include <QDateTime>

#include "platform/base/datetime.h"
#include "platform/base/number.h"
#include "platform/db/field.h"

namespace report {

namespace {

// Bool prints as it is, never through a picture.
bool isNumberType(const QVariant& v) {
    const db::NumberKind kind = db::numberKind(v);
    return kind == db::NumberKind::Integer || kind == db::NumberKind::Real;
}

}  // namespace

bool isNumericValue(const QVariant& value, const QString& format) {
    if (value.isNull()) {
        return false;
    }
    if (isNumberType(value)) {
        return true;
    }
    // A numeric text counts only under a picture, since without one valueText prints it as its own
    // text.
    return !format.isEmpty() && value.typeId() == QMetaType::QString &&
           base::textToNumber(value.toString()).has_value();
}

QDate dayValue(const QVariant& value) {
    if (value.isNull()) {
        return QDate();
    }
    if (value.typeId() == QMetaType::QDate) {
        return value.toDate();
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // QTime(0, 0) is exact midnight: a single second or millisecond past it keeps the time.
        if (dt.time() == QTime(0, 0)) {
            return dt.date();
        }
    }
    return QDate();
}

// What a print shows beyond a field's own text: the display picture, and date-times at
// midnight as their date.
QString valueText(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    if (!format.isEmpty()) {
        if (isNumberType(value)) {
            return base::formatNumber(value.toDouble(), format);
        }
        if (value.typeId() == QMetaType::QString) {
            if (const auto n = base::textToNumber(value.toString())) {
                return base::formatNumber(*n, format);
            }
        }
    }
    if (value.typeId() == QMetaType::QDateTime) {
        const QDate day = dayValue(value);
        // Other date-times get their date and time in a fixed picture.
        return day.isValid() ? base::shownDate(day)
                             : base::formatDateTime(value.toDateTime(),
                                                    QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    }
    return db::shownText(value);
}

}  // namespace report
