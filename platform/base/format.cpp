/*
 * Fills a printf-like pattern from a list of QVariants: each directive
 * %[index:][-][width][.precision]type takes the next argument, or the one the index names, after
 * which numbering continues from there. Width and precision may be '*', which first consumes an
 * integer argument. The types d, u and x take integers; f, n, e and g take any number; s takes
 * text; and type letters are case-insensitive. A type mismatch, a missing argument or a malformed
 * directive throws base::Error naming the pattern. Each piece is padded with blanks up to the
 * width, on the left unless '-' is given.
 */
#include "platform/base/format.h"

#include <cmath>

#include "platform/base/error.h"

namespace base {

namespace {

// Every failure of the pattern ends here, so the caller gets one message whatever went wrong.
[[noreturn]] void invalid(const QString& pattern) {
    throw Error(QStringLiteral("Формат '%1' неверен или несовместим с аргументом").arg(pattern));
}

// Only integral types count: a bool, or a double holding 3.0, is rejected by %d.
bool isInteger(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::SChar:
        case QMetaType::UChar:
            return true;
        default:
            return false;
    }
}

// Integers pass too, so %f accepts 3 and prints "3.00".
bool isFloat(const QVariant& v) {
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float || isInteger(v);
}

bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
           v.typeId() == QMetaType::QChar || v.typeId() == QMetaType::Char;
}

// Puts a blank before each group of three digits counted from the right: "1234567" gives "1 234
// 567". It expects digits only, with no sign.
QString groupThousands(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            out += QLatin1Char(' ');
        }
        out += digits.at(i);
    }
    return out;
}

// Writes precision significant digits (15 when precision is outside 1..18) and an exponent of at
// least three digits: 1500 with precision 2 gives "1.5E+003".
QString scientific(double v, int precision) {
    if (precision <= 0 || precision > 18) {
        precision = 15;
    }
    QString s = QString::number(v, 'E', precision - 1);  // 1.5E+03
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    // Infinity and NaN have no exponent and come back as Qt writes them.
    if (e < 0) {
        return s;
    }
    QString mant = s.left(e);
    QChar sign = s.at(e + 1);
    QString exp = s.mid(e + 2);
    while (exp.size() < 3) {
        exp.prepend(QLatin1Char('0'));
    }
    return mant + QLatin1Char('E') + sign + exp;
}

}  // namespace

QString format(const QString& pattern, const QVariantList& args) {
    QString out;
    // The index of the argument the next directive takes; an explicit index resets it.
    int next = 0;
    const qsizetype n = pattern.size();
    // Any index outside the list throws instead of reading past its end.
    auto argAt = [&](int index) -> const QVariant& {
        if (index < 0 || index >= args.size()) {
            invalid(pattern);
        }
        return args.at(index);
    };
    // Reads either '*', taking the next argument as an int, or decimal digits capped at 100000; it
    // returns false when neither is present, leaving value at 0.
    auto readNumber = [&](qsizetype& i, int& value) -> bool {
        if (i < n && pattern.at(i) == QLatin1Char('*')) {
            const QVariant& v = argAt(next++);
            if (!isInteger(v)) {
                invalid(pattern);
            }
            value = v.toInt();
            ++i;
            return true;
        }
        bool any = false;
        value = 0;
        while (i < n && pattern.at(i).isDigit()) {
            value = value * 10 + pattern.at(i).digitValue();
            if (value > 100000) {
                invalid(pattern);
            }
            any = true;
            ++i;
        }
        return any;
    };

    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        ++i;
        if (i >= n) {
            invalid(pattern);
        }
        // "%%" writes a single percent sign and takes no argument.
        if (pattern.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // [index ":"]
        {
            // Digits count as an index only when a colon follows; otherwise i stays put and the
            // same digits are read again as the width. So "%3:5d" takes argument 3 with width 5,
            // while "%5d" takes the next argument with width 5. The cap stops the sum from
            // overflowing.
            qsizetype j = i;
            int index = 0;
            while (j < n && pattern.at(j).isDigit() && index <= 100000) {
                index = index * 10 + pattern.at(j).digitValue();
                ++j;
            }
            if (j > i && j < n && pattern.at(j) == QLatin1Char(':')) {
                next = index;
                i = j + 1;
            }
        }
        bool left = false;
        if (i < n && pattern.at(i) == QLatin1Char('-')) {
            left = true;
            ++i;
        }
        int width = 0;
        // A missing width leaves 0, which means no padding.
        readNumber(i, width);
        int precision = -1;
        if (i < n && pattern.at(i) == QLatin1Char('.')) {
            ++i;
            // A dot must be followed by a precision, so "%.d" throws.
            if (!readNumber(i, precision)) {
                invalid(pattern);
            }
        }
        if (i >= n) {
            invalid(pattern);
        }
        const QChar type = pattern.at(i).toLower();
        const QVariant& v = argAt(next++);
        QString piece;
        switch (type.unicode()) {
            case 'd':
            case 'u':
            case 'x': {
                if (!isInteger(v)) {
                    invalid(pattern);
                }
                // For x and u the 64-bit value is reinterpreted as unsigned, so -1 with %x gives
                // "FFFFFFFFFFFFFFFF".
                const qlonglong value = v.toLongLong();
                QString digits;
                if (type == QLatin1Char('x')) {
                    digits = QString::number(static_cast<qulonglong>(value), 16).toUpper();
                } else if (type == QLatin1Char('u')) {
                    digits = QString::number(static_cast<qulonglong>(value));
                } else {
                    // d zero-pads the magnitude and adds the sign afterwards: -5 with precision 3
                    // gives "-005".
                    digits = QString::number(value < 0 ? -value : value);
                }
                // A precision of 0 or less adds no zeros.
                if (precision > 0) {
                    while (digits.size() < precision) {
                        digits.prepend(QLatin1Char('0'));
                    }
                }
                piece =
                    (type == QLatin1Char('d') && value < 0) ? QLatin1Char('-') + digits : digits;
                break;
            }
            case 'f':
            case 'n':
            case 'e':
            case 'g': {
                if (!isFloat(v)) {
                    invalid(pattern);
                }
                const double value = v.toDouble();
                if (type == QLatin1Char('e')) {
                    piece = scientific(value, precision);
                } else if (type == QLatin1Char('g')) {
                    // g uses 15 significant digits by default and at least 1; Qt's lower-case
                    // exponent marker is turned into E.
                    piece =
                        QString::number(value, 'g', precision < 0 ? 15 : std::max(1, precision));
                    piece.replace(QLatin1Char('e'), QLatin1Char('E'));
                } else {
                    // f and n default to two decimals and allow at most 18; the absolute value is
                    // written and the sign decided afterwards.
                    const int digits = precision < 0 ? 2 : std::min(precision, 18);
                    piece = QString::number(std::fabs(value), 'f', digits);
                    if (type == QLatin1Char('n')) {
                        const qsizetype dot = piece.indexOf(QLatin1Char('.'));
                        // n groups only the integer part: 1234567.891 with %.2n gives "1 234
                        // 567.89".
                        piece = groupThousands(dot < 0 ? piece : piece.left(dot)) +
                                (dot < 0 ? QString() : piece.mid(dot));
                    }
                    // A result that rounds to zero drops the minus sign, so -0.001 with %f gives
                    // "0.00" rather than "-0.00"; signbit also catches -0.0.
                    const bool allZero = piece.count(QLatin1Char('0')) +
                                             piece.count(QLatin1Char('.')) +
                                             piece.count(QLatin1Char(' ')) ==
                                         piece.size();
                    if (std::signbit(value) && !allZero) {
                        piece.prepend(QLatin1Char('-'));
                    }
                }
                break;
            }
            case 's': {
                if (!isText(v)) {
                    invalid(pattern);
                }
                piece = v.toString();
                // For s the precision is a maximum length: "abcdef" with %.3s gives "abc".
                if (precision >= 0 && piece.size() > precision) {
                    piece.truncate(precision);
                }
                break;
            }
            default:
                invalid(pattern);
        }
        // Width is only a minimum; a longer piece is never cut.
        if (piece.size() < width) {
            const QString pad(width - piece.size(), QLatin1Char(' '));
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

}  // namespace base
