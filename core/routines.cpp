/*
 * Implements small shared routines: temporary-folder and one-level folder creation, identifiers
 * and Base64 text, whole-value PCRE2 checks, azimuth-to-rhumb text, quoting, reading stored dates,
 * and the text of XML validation reasons. The functions keep no shared state. AzimuthToRumb
 * reduces an azimuth to a quadrant angle and hands it to FormatRumbAngle. CheckByPattern relies on
 * the anonymous wholeMatch helper. ValidateXml passes the reasons from xml::validate to
 * ValidationReasonsText, and FieldDateToStr reads its value through ReadStoredDate.
 */
#include "core/routines.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>

#include "platform/base/datetime.h"
#include "platform/base/digest.h"
#include "platform/base/error.h"
#include "platform/base/format.h"
#include "platform/xml/schema.h"

QString GetTempDir() {
    QString dir = QDir::tempPath();
    if (dir.isEmpty() || !QFileInfo(dir).isDir()) {
        return QString();
    }
    // The trailing '/' lets callers append a file name directly.
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir;
}

bool MakeDir(const QString& path, QString* failure) {
    try {
        QString dir = path;
        // "a/b/" names the folder "b", as the host passes folders with their separator.
        while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) {
            dir.chop(1);
        }
        // Only an empty path is empty here, because the size check above keeps "/" whole.
        if (dir.isEmpty()) {
            return false;
        }
        const QFileInfo info(dir);
        if (info.isDir()) {
            return true;
        }
        // mkdir creates just the last level, so "a/b/c" with no "a/b" gives false instead of a
        // chain of folders.
        QDir parent = info.absoluteDir();
        if (!parent.exists()) {
            return false;
        }
        return parent.mkdir(info.fileName());
    } catch (const std::exception& e) {
        // The message is stored inside its own try, so a failure while building or assigning it
        // still ends in false and nothing escapes.
        try {
            if (failure != nullptr) {
                *failure = base::messageOf(e);
            }
        } catch (...) {
        }
        return false;
    } catch (...) {
        return false;
    }
}

QString NewGuidStr() {
    return base::newUuid();
}

QByteArray Base64Encode(const QByteArray& data) {
    return base::base64(data);
}

QString FileToBase64(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(
            QStringLiteral("Не удается открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // readAll does not throw and returns whatever it got, so a read error must be checked
    // separately.
    if (file.error() != QFileDevice::NoError) {
        throw base::Error(
            QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(fileName, file.errorString()));
    }
    // Base64 output is ASCII, so Latin-1 maps each byte to one character.
    return QString::fromLatin1(Base64Encode(bytes));
}

namespace {

// These deleters free the compiled pattern and match data on every exit, including the throw after
// a failed compile.
struct CodeDeleter {
    void operator()(pcre2_code_8* code) const { pcre2_code_free_8(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data_8* data) const { pcre2_match_data_free_8(data); }
};

// True when the whole value matches: the pattern is anchored at both ends, so "\d{10}" does not
// accept eleven digits or a trailing space.
bool wholeMatch(const QString& value, const QString& pattern) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    // The group keeps an alternation whole: "a|b" becomes "(?:a|b)\z", so "ab" cannot pass through
    // "a" alone. \z, unlike $, also rejects a trailing newline.
    const QByteArray anchored = (QStringLiteral("(?:") + pattern + QStringLiteral(")\\z")).toUtf8();
    std::unique_ptr<pcre2_code_8, CodeDeleter> code(
        pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(anchored.constData()),
                        static_cast<PCRE2_SIZE>(anchored.size()), PCRE2_ANCHORED | PCRE2_UTF,
                        &errorCode, &errorOffset, nullptr));
    if (!code) {
        // The library writes its message into this 256-unit buffer, cut if longer.
        PCRE2_UCHAR8 buffer[256];
        pcre2_get_error_message_8(errorCode, buffer, sizeof buffer);
        throw base::Error(QStringLiteral("Неверный шаблон \"%1\": %2")
                              .arg(pattern, QString::fromUtf8(reinterpret_cast<char*>(buffer))));
    }
    std::unique_ptr<pcre2_match_data_8, MatchDataDeleter> match(
        pcre2_match_data_create_from_pattern_8(code.get(), nullptr));
    const QByteArray subject = value.toUtf8();
    const int rc =
        pcre2_match_8(code.get(), reinterpret_cast<PCRE2_SPTR8>(subject.constData()),
                      static_cast<PCRE2_SIZE>(subject.size()), 0, 0, match.get(), nullptr);
    // pcre2_match returns a negative code both for no match and for a matching error, so both
    // count as a mismatch.
    return rc >= 0;
}

// The nearest integer; a half goes to the even neighbour.
long long roundEven(double x) {
    return std::llrint(std::nearbyint(x));
}

}  // namespace

QString CheckByPattern(bool& check, const QString& value, const QString& pattern,
                       const QString& messageFormat) {
    if (wholeMatch(value, pattern)) {
        return QString();
    }
    // check is only ever cleared, never set, so one flag can gather the results of several checks.
    check = false;
    return messageFormat.isEmpty() ? QString() : base::format(messageFormat, {value});
}

QString FormatRumbAngle(const QString& prefix, double angle, int format) {
    if (format == 1) {
        const double d = std::trunc(angle);
        // Worked example: 45.5 gives d = 45 and m = roundEven(30.0) = 30, which prints "45° 30'".
        const long long m = roundEven((angle - d) * 60.0);
        return base::format(QStringLiteral("%s %d° %d'"),
                            {prefix, static_cast<qlonglong>(d), static_cast<qlonglong>(m)});
    }
    if (format == 2) {
        const double d = std::trunc(angle);
        const double minutes = (angle - d) * 60.0;
        const double m = std::trunc(minutes);
        // Worked example: 45.5025 gives minutes 30.15, m = 30 and s = roundEven(9.0) = 9, which
        // prints "45° 30' 9\"".
        const long long s = roundEven((minutes - m) * 60.0);
        return base::format(QStringLiteral("%s %d° %d' %d\""),
                            {prefix, static_cast<qlonglong>(d), static_cast<qlonglong>(m),
                             static_cast<qlonglong>(s)});
    }
    // Format 0 and any other value print whole degrees, so 45.5 rounds to the even 46.
    return base::format(QStringLiteral("%s-%d"),
                        {prefix, static_cast<qlonglong>(roundEven(angle))});
}

QString AzimuthToRumb(double a, int format) {
    // NaN is tested explicitly because every comparison with it is false, so it would otherwise
    // reach the last branch.
    if (std::isnan(a) || a < 0.0 || a > 360.0) {
        return QString();
    }
    // At an exact cardinal direction the azimuth itself is passed as the angle, so 90 gives the
    // prefix with 90.
    if (a == 0.0 || a == 360.0) {
        return FormatRumbAngle(QStringLiteral("С"), a, format);
    }
    if (a < 90.0) {
        return FormatRumbAngle(QStringLiteral("СВ"), a, format);
    }
    if (a == 90.0) {
        return FormatRumbAngle(QStringLiteral("В"), a, format);
    }
    // Quadrant angles are measured from the north–south line: 135 gives 45, 200 gives 20 and 300
    // gives 60.
    if (a < 180.0) {
        return FormatRumbAngle(QStringLiteral("ЮВ"), 180.0 - a, format);
    }
    if (a == 180.0) {
        return FormatRumbAngle(QStringLiteral("Ю"), a, format);
    }
    if (a < 270.0) {
        return FormatRumbAngle(QStringLiteral("ЮЗ"), a - 180.0, format);
    }
    if (a == 270.0) {
        return FormatRumbAngle(QStringLiteral("З"), a, format);
    }
    return FormatRumbAngle(QStringLiteral("СЗ"), 360.0 - a, format);
}

QString QuoteStr(const QString& s) {
    QString out = s;
    // Doubling escapes embedded quotes, so a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

StoredDate ReadStoredDate(const QVariant& value) {
    StoredDate d;
    // Both fields stay empty here, so isNull holds for the result.
    if (value.isNull() || !value.isValid()) {
        return d;
    }
    // The text keeps the time, but day takes only the date part, with no time-zone conversion.
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime when = value.toDateTime();
        d.day = when.date();
        d.text = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return d;
    }
    if (value.typeId() == QMetaType::QDate) {
        d.day = value.toDate();
        d.text = base::storedDate(d.day);
        return d;
    }
    // Text is tried first in the stored form and then in the shown form. Text that parses as
    // neither keeps its text with an invalid day, so isBad tells it apart from NULL.
    d.text = value.toString().trimmed();
    if (d.text.isEmpty()) {
        return d;
    }
    d.day = base::parseStoredDate(d.text);
    if (!d.day.isValid()) {
        d.day = base::parseShownDate(d.text);
    }
    return d;
}

QString BadDateMessage(const QString& field, const QString& text) {
    return base::format(QStringLiteral("Неправильная дата в поле \"%s\": \"%s\"."), {field, text});
}

QString FieldDateToStr(const QVariant& value, const QString& picture) {
    const StoredDate d = ReadStoredDate(value);
    return d.isDate() ? base::formatDate(d.day, picture) : QString();
}

QString wrapReason(const QString& reason, int width) {
    QString out;
    // The reserve allows two characters per inserted break.
    out.reserve(reason.size() + reason.size() / width * 2 + 2);
    // counter counts the character just appended. With width 3, "abcdef" becomes "abc\r\ndef\r\n",
    // so a break also follows a last full line.
    int counter = 1;
    for (const QChar c : reason) {
        out.append(c);
        if (counter >= width) {
            out.append(QLatin1String("\r\n"));
            counter = 1;
        } else {
            ++counter;
        }
        // The carriage return was already counted, and the reset makes the next character position
        // 1.
        if (c == QLatin1Char('\r')) {
            counter = 1;
        }
    }
    return out;
}

QString trimValue(const QString& value) {
    qsizetype begin = 0;
    qsizetype end = value.size();
    // Everything up to U+0020 is removed, which covers tabs and line breaks but not U+00A0 or
    // other Unicode spaces.
    while (begin < end && value.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && value.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return value.mid(begin, end - begin);
}

QString ValidationReasonsText(const QStringList& reasons) {
    QString text;
    QStringList taken = reasons;
    if (taken.size() > 5) {
        text = QStringLiteral("Первые 5 ошибок.\r\n\r\n");
        taken = taken.mid(0, 5);
    }
    for (const QString& reason : taken) {
        // A break after every 80th character, counted from the start, from the last carriage
        // return of the reason or from the last inserted break.
        QString wrapped;
        int run = 0;
        for (const QChar c : reason) {
            wrapped += c;
            if (c == QLatin1Char('\r')) {
                run = 0;
                continue;
            }
            if (++run == 80) {
                wrapped += QLatin1String("\r\n");
                run = 0;
            }
        }
        text += wrapped + QStringLiteral("\r\n\r\n");
        // Once the text passes 4000 characters no further reasons are wrapped, and left() then
        // cuts the last one partly.
        if (text.size() > 4000) {
            break;
        }
    }
    return text.left(4000);
}

QString ValidateXml(const QString& xmlFile, const QString& xsdFile,
                    const QString& /*nameSpace: the schema file names its own target namespace*/) {
    const QStringList reasons = xml::validate(xmlFile, xsdFile);
    if (reasons.isEmpty()) {
        return QString();
    }
    // The file name stands on its own line, followed by a blank line and then the reasons.
    return QStringLiteral("Ошибка XML-файла:\r\n") + xmlFile + QStringLiteral("\r\n\r\n") +
           ValidationReasonsText(reasons);
}
