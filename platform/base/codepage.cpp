#include "platform/base/codepage.h"

#include <langinfo.h>
#include <locale.h>

#include <QStringDecoder>
#include <QStringEncoder>
#include <mutex>

#include "platform/base/error.h"

namespace base {

namespace {

std::mutex g_lock;
QString g_pinned;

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
    QStringEncoder encoder(canonical(codePage).toLatin1().constData(),
                           QStringConverter::Flag::Default);
    if (!encoder.isValid()) {
        throw Error(QStringLiteral("Неизвестная кодовая страница: %1").arg(codePage));
    }
    QByteArray out = encoder.encode(text);
    return out;
}

QString fromSystem(const char* text) {
    if (text == nullptr) {
        return QString();
    }
    return fromSystem(QByteArray(text));
}

QString fromSystem(const QByteArray& bytes) {
    return decode(bytes, systemCodePage());
}

QByteArray toSystem(const QString& text) {
    return encode(text, systemCodePage());
}

}  // namespace base
