#include "reports/xml_common/value_limits.h"

#include <algorithm>

#include "platform/base/datetime.h"
#include "platform/base/format.h"

namespace xmlcommon {

namespace {

// The integer and fraction digits of a non-negative plain decimal, without leading zeros of
// the one and trailing zeros of the other; false for any other text. A plain decimal is an
// optional minus, digits, and optionally a point with digits (digits on one side at least);
// like the pattern's end, one line feed may follow it. The digits are views into text: a
// writer checks a number in every row.
template <class View>
bool splitDecimal(View text, View& integer, View& fraction) {
    const auto at = [&](qsizetype k) { return char16_t(text[k].unicode()); };
    if (!text.isEmpty() && at(text.size() - 1) == u'\n') {
        text.chop(1);
    }
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = i < n && at(i) == u'-';
    if (negative) {
        ++i;
    }
    const auto digit = [&](qsizetype k) { return at(k) >= u'0' && at(k) <= u'9'; };
    const qsizetype intStart = i;
    while (i < n && digit(i)) {
        ++i;
    }
    integer = text.sliced(intStart, i - intStart);
    fraction = text.sliced(i, 0);
    if (i < n && at(i) == u'.') {
        const qsizetype fracStart = ++i;
        while (i < n && digit(i)) {
            ++i;
        }
        fraction = text.sliced(fracStart, i - fracStart);
    }
    if (i != n || (integer.isEmpty() && fraction.isEmpty())) {
        return false;
    }
    while (!integer.isEmpty() && char16_t(integer.front().unicode()) == u'0') {
        integer = integer.sliced(1);
    }
    while (!fraction.isEmpty() && char16_t(fraction.back().unicode()) == u'0') {
        fraction.chop(1);
    }
    // Below zero is beyond every type; "-0" is zero.
    return !negative || (integer.isEmpty() && fraction.isEmpty());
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
    QStringView integer, fraction;
    if (!splitDecimal(QStringView(text), integer, fraction) ||
        fraction.size() > type.fractionDigits) {
        return false;
    }
    if (type.max == nullptr) {
        return true;
    }
    QLatin1StringView maxInteger, maxFraction;
    splitDecimal(QLatin1StringView(type.max), maxInteger, maxFraction);
    if (integer.size() != maxInteger.size()) {
        return integer.size() < maxInteger.size();
    }
    // Digits of one length compare as their numbers do.
    if (const int c = integer.compare(maxInteger); c != 0) {
        return c < 0;
    }
    // Equal integer parts: compare the fractions digit by digit, the shorter padded with zeros.
    const qsizetype n = std::max(fraction.size(), maxFraction.size());
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t a = k < fraction.size() ? fraction[k].unicode() : u'0';
        const char16_t b = k < maxFraction.size() ? char16_t(maxFraction[k].unicode()) : u'0';
        if (a != b) {
            return a < b;
        }
    }
    return true;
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
