#include "platform/base/number.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace base {

namespace {

// A positive finite number as decimal digits: value = d[0].d[1]d[2]... x 10^exponent, the
// first digit not zero, no trailing zeros.
struct Digits {
    QString d;
    int exponent = 0;
};

void trimTrailingZeros(QString& d) {
    while (d.size() > 1 && d.endsWith(QLatin1Char('0'))) {
        d.chop(1);
    }
}

// From the exponent form of QString::number ("1.2345e+15", "5e-06").
Digits fromExponentForm(const QString& s) {
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    Digits x;
    x.d = s.left(e);
    x.d.remove(QLatin1Char('.'));
    x.exponent = s.mid(e + 1).toInt();
    trimTrailingZeros(x.d);
    return x;
}

// Adds one to the last digit of a digit string; false when it overflowed ("99" -> "00").
bool increment(QString& digits) {
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return true;
        }
    }
    return false;
}

// Rounds to n significant digits, half away from zero.
void roundTo(Digits& x, int n) {
    if (x.d.size() <= n) {
        return;
    }
    const bool up = x.d[n] >= QLatin1Char('5');
    x.d.truncate(n);
    if (up && !increment(x.d)) {
        x.d.prepend(QLatin1Char('1'));
        ++x.exponent;
    }
    trimTrailingZeros(x.d);
}

// The integer and fraction digits of the plain notation (integer "0" when below 1; the
// fraction without trailing zeros, empty for a whole number).
std::pair<QString, QString> plainParts(const Digits& x) {
    if (x.exponent >= 0) {
        QString ip = x.d.left(x.exponent + 1);
        while (ip.size() < x.exponent + 1) {
            ip.append(QLatin1Char('0'));
        }
        return {ip, x.d.mid(x.exponent + 1)};
    }
    return {QStringLiteral("0"), QString(-x.exponent - 1, QLatin1Char('0')) + x.d};
}

QString joinParts(bool negative, const std::pair<QString, QString>& parts) {
    QString s = negative ? QStringLiteral("-") : QString();
    s += parts.first;
    if (!parts.second.isEmpty()) {
        s += QLatin1Char('.') + parts.second;
    }
    return s;
}

QString special(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// The digits of a positive number written with at most six decimals and fifteen digits in all
// (the areas, volumes and ages of the documents), read off the integer m = a * 10^k: a is the
// double nearest to m / 10^k, so it lies within half a unit of its last binary digit of that
// decimal, far closer than half a unit of the fifteenth decimal digit, and rounding a to
// fifteen digits gives m's digits. Fifteen-digit rounding of the general case is slow.
// The integer m and the number of decimals k of such a number, the fewest decimals that read
// back as it.
bool shortScaled(double a, qint64* m, int* k) {
    static const double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    for (int i = 0; i < 7; ++i) {
        const double scaled = a * kScale[i];
        if (!(scaled < 1e15)) {
            return false;
        }
        const double r = std::nearbyint(scaled);
        if (r >= 1 && r / kScale[i] == a) {
            *m = static_cast<qint64>(r);
            *k = i;
            return true;
        }
    }
    return false;
}

bool shortDigits(double a, Digits* x) {
    qint64 m = 0;
    int k = 0;
    if (!shortScaled(a, &m, &k)) {
        return false;
    }
    x->d = QString::number(m);
    x->exponent = static_cast<int>(x->d.size()) - 1 - k;
    trimTrailingZeros(x->d);
    return true;
}

// The plain notation of such a number written straight from m and k: the digits of m with the
// point k places from the right, a zero before a point that would lead, no trailing zeros after
// the point and no point without decimals (what plainParts and joinParts make of its digits).
bool shortPlainText(double value, QString* text) {
    qint64 m = 0;
    int k = 0;
    if (!shortScaled(std::fabs(value), &m, &k)) {
        return false;
    }
    char digits[20];
    int n = 0;
    for (; m > 0; m /= 10) {
        digits[n++] = static_cast<char>('0' + m % 10);
    }
    // digits holds m from its last digit on; at most 15 digits and 6 decimals.
    char out[32];
    int len = 0;
    if (value < 0) {
        out[len++] = '-';
    }
    for (int i = n - 1; i >= k; --i) {
        out[len++] = digits[i];
    }
    if (n <= k) {
        out[len++] = '0';
    }
    if (k > 0) {
        out[len++] = '.';
        for (int i = k - 1; i >= 0; --i) {
            out[len++] = i < n ? digits[i] : '0';
        }
        while (out[len - 1] == '0') {
            --len;
        }
        if (out[len - 1] == '.') {
            --len;
        }
    }
    *text = QString::fromLatin1(out, len);
    return true;
}

// The 15 significant digits every number text is made of.
Digits textDigits(double value) {
    Digits x;
    if (shortDigits(std::fabs(value), &x)) {
        return x;
    }
    return fromExponentForm(QString::number(std::fabs(value), 'e', 14));
}

}  // namespace

QString numberToText(double value) {
    if (!std::isfinite(value)) {
        return special(value);
    }
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    // A number of a few decimals from 0.00001 on is written plainly, straight from its digits.
    if (QString text; std::fabs(value) >= 1e-5 && shortPlainText(value, &text)) {
        return text;
    }
    const Digits x = textDigits(value);
    // The notation follows the value as it is written, after rounding.
    if (x.exponent >= -5 && x.exponent < 15) {
        return joinParts(value < 0, plainParts(x));
    }
    QString s = value < 0 ? QStringLiteral("-") : QString();
    s += x.d.left(1);
    if (x.d.size() > 1) {
        s += QLatin1Char('.') + x.d.mid(1);
    }
    return s + QLatin1Char('E') + QString::number(x.exponent);
}

QString numberToPlainText(double value) {
    if (!std::isfinite(value)) {
        return special(value);
    }
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    if (QString text; shortPlainText(value, &text)) {
        return text;
    }
    return joinParts(value < 0, plainParts(textDigits(value)));
}

namespace {

// A plain decimal of at most 15 digits ("-12,5", "0.75", "300"), read without a copy: its
// digits as an integer and a power of ten are both exact doubles, so their quotient is the
// double nearest to the decimal, the value the general reading gives. nullopt for any other
// text (blanks, exponents, more digits, a zero, whose sign the general reading decides).
std::optional<double> plainDecimal(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && text.at(0) == u'-';
    if (negative) {
        ++i;
    }
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;  // digits after the separator; -1 before one
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9') {
            if (++count > 15) {
                return std::nullopt;
            }
            digits = digits * 10 + (c - u'0');
            if (decimals >= 0) {
                ++decimals;
            }
        } else if ((c == u',' || c == u'.') && decimals < 0 && count > 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    if (count == 0 || decimals == 0 || digits == 0) {
        return std::nullopt;
    }
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(digits) / kPowers[std::max(decimals, 0)];
    return negative ? -v : v;
}

}  // namespace

std::optional<double> textToNumber(const QString& text) {
    if (const std::optional<double> plain = plainDecimal(text)) {
        return plain;
    }
    QString s = text.trimmed();
    s.remove(QLatin1Char(' '));
    s.remove(QChar(0x00A0));
    if (s.isEmpty()) {
        return std::nullopt;
    }
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);  // QString::toDouble is locale-independent ("C").
    if (!ok || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

QString formatNumber(double value, const QString& picture) {
    if (picture.isEmpty() || !std::isfinite(value)) {
        return numberToText(value);
    }
    const qsizetype dot = picture.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? picture : picture.left(dot);
    const QString fracPart = dot < 0 ? QString() : picture.mid(dot + 1);
    const bool group = intPart.contains(QLatin1Char(','));
    const int minFrac = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + static_cast<int>(fracPart.count(QLatin1Char('#')));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));

    QString ip = QStringLiteral("0");
    QString fp;
    if (value != 0.0) {
        // The decimal the value stands for: the shortest digits that read back as it, with a
        // fraction beyond 15 significant digits (binary noise of a sum) rounded off; the
        // digits of the integer part are never touched.
        Digits x = fromExponentForm(
            QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest));
        if (x.d.size() > 15) {
            roundTo(x, std::max(15, x.exponent + 1));
        }
        std::tie(ip, fp) = plainParts(x);
    }
    // Half away from zero at the picture's last decimal, on the decimal digits.
    if (fp.size() > maxFrac) {
        const bool up = fp[maxFrac] >= QLatin1Char('5');
        fp.truncate(maxFrac);
        if (up) {
            QString all = ip + fp;
            if (!increment(all)) {
                all.prepend(QLatin1Char('1'));
            }
            ip = all.left(all.size() - maxFrac);
            fp = all.right(maxFrac);
        }
    }
    while (fp.size() < maxFrac) {
        fp.append(QLatin1Char('0'));
    }
    const auto allZeros = [](const QString& digits) {
        return std::all_of(digits.begin(), digits.end(),
                           [](QChar c) { return c == QLatin1Char('0'); });
    };
    const bool zero = allZeros(ip) && allZeros(fp);
    while (fp.size() > minFrac && fp.endsWith(QLatin1Char('0'))) {
        fp.chop(1);
    }
    while (ip.size() > 1 && ip.startsWith(QLatin1Char('0')) && ip.size() > minInt) {
        ip.remove(0, 1);
    }
    if (minInt == 0 && ip == QLatin1String("0") && !fp.isEmpty()) {
        ip.clear();
    }
    while (ip.size() < minInt) {
        ip.prepend(QLatin1Char('0'));
    }
    if (group) {
        QString g;
        for (qsizetype i = 0; i < ip.size(); ++i) {
            if (i > 0 && (ip.size() - i) % 3 == 0) {
                g += QLatin1Char(' ');
            }
            g += ip.at(i);
        }
        ip = g;
    }
    QString out = fp.isEmpty() ? ip : ip + QLatin1Char('.') + fp;
    if (value < 0 && !zero) {
        out.prepend(QLatin1Char('-'));
    }
    return out;
}

}  // namespace base
