#include "platform/base/number.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace base {

namespace {

QString trimZeros(QString s) {
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) {
            s.chop(1);
        }
        if (s.endsWith(QLatin1Char('.'))) {
            s.chop(1);
        }
    }
    return s;
}

}  // namespace

QString numberToText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    if (value == 0.0) {
        return QStringLiteral("0");
    }
    const double a = std::fabs(value);
    if (a >= 1e-5 && a < 1e15) {
        // Round to 15 significant digits, then print in fixed form.
        const int exponent = static_cast<int>(std::floor(std::log10(a)));
        const int decimals = std::clamp(14 - exponent, 0, 20);
        QString s = QString::number(value, 'f', decimals);
        s = trimZeros(s);
        // Fixed printing of a value like 0.99999999999999999 may carry one digit too many.
        if (s == QLatin1String("-0")) {
            return QStringLiteral("0");
        }
        return s;
    }
    QString s = QString::number(value, 'E', 14);  // d.ddddddddddddddE+xx
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    QString mant = trimZeros(s.left(e));
    QString exp = s.mid(e + 1);
    const QChar sign = exp.at(0);
    exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) {
        exp.remove(0, 1);
    }
    return mant + QLatin1Char('E') + (sign == QLatin1Char('-') ? QStringLiteral("-") : QString()) +
           exp;
}

std::optional<double> textToNumber(const QString& text) {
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
    if (picture.isEmpty()) {
        return numberToText(value);
    }
    const qsizetype dot = picture.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? picture : picture.left(dot);
    const QString fracPart = dot < 0 ? QString() : picture.mid(dot + 1);
    const bool group = intPart.contains(QLatin1Char(','));
    const int minFrac = static_cast<int>(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + static_cast<int>(fracPart.count(QLatin1Char('#')));
    const int minInt = static_cast<int>(intPart.count(QLatin1Char('0')));

    // Half away from zero on the decimal value: nudge by a relative epsilon so that 2.675
    // (stored as 2.67499999...) rounds the way a person reads it.
    const double scale = std::pow(10.0, maxFrac);
    double scaled = std::fabs(value) * scale;
    scaled = std::floor(scaled * (1.0 + 4 * std::numeric_limits<double>::epsilon()) + 0.5);
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() <= maxFrac) {
        digits.prepend(QLatin1Char('0'));
    }
    QString ip = digits.left(digits.size() - maxFrac);
    QString fp = digits.right(maxFrac);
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
    const bool zero = scaled == 0.0;
    if (value < 0 && !zero) {
        out.prepend(QLatin1Char('-'));
    }
    return out;
}

}  // namespace base
