#include "platform/report/value_text.h"

#include <QDate>
#include <QDateTime>

#include "platform/base/datetime.h"
#include "platform/base/number.h"

namespace report {

namespace {

bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool isNumericValue(const QVariant& value, const QString& format) {
    if (value.isNull()) {
        return false;
    }
    if (isNumberType(value)) {
        return true;
    }
    return !format.isEmpty() && value.typeId() == QMetaType::QString &&
           base::textToNumber(value.toString()).has_value();
}

QString valueText(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull()) {
        return QString();
    }
    if (isNumberType(value)) {
        const int type = value.typeId();
        if (format.isEmpty() && type != QMetaType::Double && type != QMetaType::Float) {
            return value.toString();
        }
        return base::formatNumber(value.toDouble(), format);
    }
    switch (value.typeId()) {
        case QMetaType::QDate:
            return base::shownDate(value.toDate());
        case QMetaType::QDateTime: {
            const QDateTime dt = value.toDateTime();
            if (dt.time() == QTime(0, 0)) {
                return base::shownDate(dt.date());
            }
            return base::formatDateTime(dt, QStringLiteral("dd.mm.yyyy hh:nn:ss"));
        }
        case QMetaType::QString:
            if (!format.isEmpty()) {
                if (const auto n = base::textToNumber(value.toString())) {
                    return base::formatNumber(*n, format);
                }
            }
            return value.toString();
        default:
            return value.toString();
    }
}

}  // namespace report
