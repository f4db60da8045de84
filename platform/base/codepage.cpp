#include "platform/base/codepage.h"

#include <langinfo.h>
#include <locale.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>
#include <utility>

#include "platform/base/error.h"

namespace base {

namespace {

std::mutex g_lock;
QString g_pinned;
// The last code page checked against the converters, and what stands in for it.
QString g_checkedName;
QString g_checkedEffective;
QString g_notice;
bool g_noticeTaken = false;

QString localeCodeSet() {
    locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (loc == static_cast<locale_t>(nullptr)) {
        return QStringLiteral("UTF-8");
    }
    QString name = QString::fromLatin1(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    if (name.isEmpty() || name == QLatin1String("ANSI_X3.4-1968") ||
        name == QLatin1String("ASCII")) {
        return QStringLiteral("UTF-8");
    }
    return name;
}

// Qt knows the Windows code pages by their IANA names; "CP1251" is an alias ICU accepts too,
// but we spell it the way Qt's own table does to avoid depending on ICU for it.
QString canonical(const QString& name) {
    const QString n = name.trimmed().toUpper();
    if (n.startsWith(QLatin1String("CP")) && n.size() > 2 && n.at(2).isDigit()) {
        return QStringLiteral("windows-") + n.mid(2);
    }
    return name.trimmed();
}

bool isUtf8(const QString& name) {
    const QString n = name.toUpper().remove(QLatin1Char('-'));
    return n == QLatin1String("UTF8");
}

}  // namespace

QString systemCodePage() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_pinned.isEmpty()) {
        return g_pinned;
    }
    static const QString fromLocale = localeCodeSet();
    return fromLocale;
}

namespace {

bool knownToConverters(const QString& name) {
    return isUtf8(name) || QStringEncoder(canonical(name).toLatin1().constData()).isValid();
}

// The code page the conversions use: the system code page, or UTF-8 where the converters do
// not know it (noted once for the log).
QString effectiveCodePage() {
    const QString name = systemCodePage();
    std::lock_guard<std::mutex> guard(g_lock);
    if (name != g_checkedName || g_checkedEffective.isEmpty()) {
        g_checkedName = name;
        if (knownToConverters(name)) {
            g_checkedEffective = name;
        } else {
            g_checkedEffective = QStringLiteral("UTF-8");
            if (!g_noticeTaken && g_notice.isEmpty()) {
                g_notice = QStringLiteral(
                               "Кодовая страница \"%1\" не поддерживается, тексты передаются "
                               "в кодировке UTF-8")
                               .arg(name);
            }
        }
    }
    return g_checkedEffective;
}

}  // namespace

QString takeCodePageNotice() {
    effectiveCodePage();
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_notice.isEmpty()) {
        return QString();
    }
    g_noticeTaken = true;
    return std::exchange(g_notice, QString());
}

bool isFileNameText(const QByteArray& name) {
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

QString fileNameForMessage(const QByteArray& name) {
    QString out;
    qsizetype i = 0;
    while (i < name.size()) {
        // The shortest well-formed UTF-8 sequence starting here (1 to 4 bytes), else one byte.
        qsizetype taken = 0;
        for (qsizetype n = 1; n <= 4 && i + n <= name.size() && taken == 0; ++n) {
            if (isFileNameText(name.mid(i, n))) {
                taken = n;
            }
        }
        if (taken > 0) {
            out += QFile::decodeName(name.mid(i, taken));
            i += taken;
        } else {
            const auto byte = static_cast<unsigned char>(name.at(i));
            out += QStringLiteral("\\x") +
                   QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++i;
        }
    }
    return out;
}

QString ForeignFileNameMessage(const QByteArray& name) {
    return QStringLiteral(
               "Путь \"%1\" задан не в кодировке UTF-8: с папкой или файлом под таким именем "
               "программа работать не может. Переименуйте папку или файл.")
        .arg(fileNameForMessage(name));
}

QString fromFileName(const QByteArray& name) {
    if (!isFileNameText(name)) {
        throw Error(ForeignFileNameMessage(name));
    }
    return QFile::decodeName(name);
}

QString fromFileName(const char* name) {
    return name == nullptr ? QString() : fromFileName(QByteArray(name));
}

QByteArray toFileName(const QString& name) {
    return QFile::encodeName(name);
}

void setSystemCodePage(const QString& name) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_pinned = name;
}

QString decode(const QByteArray& bytes, const QString& codePage) {
    if (isUtf8(codePage)) {
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(canonical(codePage).toLatin1().constData());
    if (!decoder.isValid()) {
        throw Error(QStringLiteral("Неизвестная кодовая страница: %1").arg(codePage));
    }
    return decoder.decode(bytes);
}

QByteArray encode(const QString& text, const QString& codePage) {
    if (isUtf8(codePage)) {
        return text.toUtf8();
    }
    const QByteArray name = canonical(codePage).toLatin1();
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) {
        throw Error(QStringLiteral("Неизвестная кодовая страница: %1").arg(codePage));
    }
    QByteArray out = encoder.encode(text);
    // The converters put their own substitute (a control byte for the Windows code pages) or a
    // look-alike letter where the code page has no character; what does not come back as it
    // was written becomes '?'.
    QStringDecoder check(name.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.hasError() && QString(check.decode(out)) == text) {
        return out;
    }
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        const QStringView one = QStringView(text).mid(i, n);
        QStringEncoder single(name.constData(), QStringConverter::Flag::Stateless);
        QStringDecoder back(name.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = single.encode(one);
        if (!single.hasError() && !bytes.isEmpty() && QString(back.decode(bytes)) == one) {
            out += bytes;
        } else {
            out += '?';
        }
        i += n;
    }
    return out;
}

QString fromSystem(const char* text) {
    if (text == nullptr) {
        return QString();
    }
    return fromSystem(QByteArray(text));
}

QString fromSystem(const QByteArray& bytes) {
    return decode(bytes, effectiveCodePage());
}

QByteArray toSystem(const QString& text) {
    return encode(text, effectiveCodePage());
}

}  // namespace base
