#include "reports/xml_common/value_limits.h"

#include <QRegularExpression>
#include <algorithm>

#include "platform/base/datetime.h"
#include "platform/base/format.h"

namespace xmlcommon {

namespace {

// The integer and fraction digits of a non-negative plain decimal, without leading zeros of
// the one and trailing zeros of the other; false for any other text.
bool splitDecimal(const QString& text, QString& integer, QString& fraction) {
    static const QRegularExpression plain(QStringLiteral("^(-?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) {
        return false;
    }
    integer = m.captured(2);
    fraction = m.captured(3);
    while (integer.startsWith(QLatin1Char('0'))) {
        integer.remove(0, 1);
    }
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    // Below zero is beyond every type; "-0" is zero.
    return m.captured(1).isEmpty() || (integer.isEmpty() && fraction.isEmpty());
}

QString where(const QString& caption, const QString& row) {
    return row.isEmpty() ? base::format(QStringLiteral("поля \"%s\""), {caption})
                         : base::format(QStringLiteral("поля \"%s\" в строке: %s"), {caption, row});
}

}  // namespace

const QStringList& FormCuttings() {
    static const QStringList values{QStringLiteral("Сплошная рубка"),
                                    QStringLiteral("Выборочная рубка")};
    return values;
}

const QStringList& Farms() {
    static const QStringList values{QStringLiteral("Мягколиственное"),
                                    QStringLiteral("Твердолиственное"), QStringLiteral("Хвойное")};
    return values;
}

const QStringList& CoordinateSystems() {
    static const QStringList values{QStringLiteral("WGS-84"), QStringLiteral("ГСК-2011")};
    return values;
}

bool FitsDecimal(const QString& text, const DecimalType& type) {
    if (text.isEmpty()) {
        return true;
    }
    QString integer, fraction;
    if (!splitDecimal(text, integer, fraction) || fraction.size() > type.fractionDigits) {
        return false;
    }
    if (type.max == nullptr) {
        return true;
    }
    QString maxInteger, maxFraction;
    splitDecimal(QString::fromLatin1(type.max), maxInteger, maxFraction);
    if (integer.size() != maxInteger.size()) {
        return integer.size() < maxInteger.size();
    }
    if (integer != maxInteger) {
        return integer < maxInteger;
    }
    // Equal integer parts: compare the fractions digit by digit, the shorter padded.
    const int n = static_cast<int>(std::max(fraction.size(), maxFraction.size()));
    return fraction.leftJustified(n, QLatin1Char('0')) <=
           maxFraction.leftJustified(n, QLatin1Char('0'));
}

qsizetype CharacterCount(QStringView text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            ++i;
        }
        ++count;
    }
    return count;
}

bool FitsLength(QStringView text, int maxLength) {
    // A text of no more units than the limit cannot hold more characters.
    return text.size() <= maxLength || CharacterCount(text) <= maxLength;
}

QString DecimalMessage(const QString& caption, const QString& row, const QString& value,
                       const DecimalType& type) {
    if (type.max == nullptr) {
        return base::format(
            QStringLiteral("Недопустимое значение %s: \"%s\"\r\n\r\nДопускается число не меньше "
                           "0, не более %d знаков после запятой."),
            {where(caption, row), value, type.fractionDigits});
    }
    return base::format(
        QStringLiteral("Недопустимое значение %s: \"%s\"\r\n\r\nДопускается число от 0 до %s, "
                       "не более %d знаков после запятой."),
        {where(caption, row), value, QString::fromLatin1(type.max), type.fractionDigits});
}

QString LengthMessage(const QString& caption, const QString& row, const QString& value,
                      int maxLength) {
    return base::format(QStringLiteral("Слишком длинное значение %s: \"%s\"\r\n\r\nДопускается "
                                       "не более %d символов."),
                        {where(caption, row), value, maxLength});
}

QString EnumerationMessage(const QString& caption, const QString& row, const QString& value,
                           const QStringList& allowed) {
    QStringList quoted;
    for (const QString& a : allowed) {
        quoted << QLatin1Char('"') + a + QLatin1Char('"');
    }
    return base::format(QStringLiteral("Недопустимое значение %s: \"%s\"\r\n\r\nДопускается "
                                       "одно из значений: %s."),
                        {where(caption, row), value, quoted.join(QStringLiteral(", "))});
}

QString ReversedPeriodMessage(const QDate& begin, const QDate& end) {
    if (!begin.isValid() || !end.isValid() || !(end < begin)) {
        return QString();
    }
    return base::format(QStringLiteral("Недопустимое значение %s: \"%s\"\r\n\r\nОтчетный период "
                                       "кончается раньше, чем начинается: начальная дата \"%s\"."),
                        {where(QStringLiteral("Конечная дата"), QString()), base::shownDate(end),
                         base::shownDate(begin)});
}

}  // namespace xmlcommon
