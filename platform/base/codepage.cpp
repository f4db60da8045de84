#include "platform/base/codepage.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cerrno>
#include <mutex>
#include <utility>

#include "platform/base/error.h"

namespace base {

namespace {

// The UTF-16 units of the character at i: two for a whole surrogate pair, else one.
qsizetype characterLength(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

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

// The C library's converters, for the code sets Qt's own do not know (PT154, KOI8-U, CP1125
// and others a locale may have).
class Iconv {
  public:
    Iconv(const char* to, const QString& from)
        : cd_(::iconv_open(to, from.toLatin1().constData())) {}
    Iconv(const QString& to, const char* from)
        : cd_(::iconv_open(to.toLatin1().constData(), from)) {}
    ~Iconv() {
        if (valid()) {
            ::iconv_close(cd_);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts what it can of in; false at a byte it cannot (in then points at it).
    bool convert(const char*& in, size_t& inLeft, QByteArray& out) {
        char buffer[256];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            char* i = const_cast<char*>(in);
            const size_t r = ::iconv(cd_, &i, &inLeft, &o, &oLeft);
            in = i;
            out.append(buffer, qsizetype(o - buffer));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                return false;
            }
        }
        return true;
    }
    // Ends the output (a stateful code set returns to its initial state).
    void finish(QByteArray& out) {
        char buffer[64];
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        ::iconv(cd_, nullptr, nullptr, &o, &oLeft);
        out.append(buffer, qsizetype(o - buffer));
    }

  private:
    iconv_t cd_;
};

bool qtKnows(const QString& name) {
    return QStringEncoder(canonical(name).toLatin1().constData()).isValid();
}

bool iconvKnows(const QString& name) {
    return Iconv("UTF-8", name).valid() && Iconv(name, "UTF-8").valid();
}

// Bytes that no converter can read keep their value through the text: each becomes one of the
// code points U+DC80..U+DCFF (a lone low surrogate, which no well-formed text holds), and goes
// back out as the byte it was.
constexpr char16_t kEscapedByte = 0xDC00;

// The length of the well-formed UTF-8 sequence at the start of bytes, 0 when there is none.
qsizetype utf8Sequence(const unsigned char* b, qsizetype left) {
    const unsigned char c = b[0];
    if (c < 0x80) {
        return 1;
    }
    const auto cont = [&](qsizetype i) { return i < left && (b[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) {
        return cont(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2) || (c == 0xE0 && b[1] < 0xA0) || (c == 0xED && b[1] > 0x9F)) {
            return 0;
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3) || (c == 0xF0 && b[1] < 0x90) ||
            (c == 0xF4 && b[1] > 0x8F)) {
            return 0;
        }
        return 4;
    }
    return 0;
}

QString iconvDecode(const QByteArray& bytes, const QString& codePage) {
    Iconv cd("UTF-8", codePage);
    QByteArray utf8;
    const char* in = bytes.constData();
    size_t left = size_t(bytes.size());
    while (!cd.convert(in, left, utf8)) {
        // A byte the code set has no character for (or a sequence cut short at the end).
        utf8 += "\xEF\xBF\xBD";
        ++in;
        --left;
    }
    return QString::fromUtf8(utf8);
}

QByteArray iconvEncode(const QString& text, const QString& codePage) {
    Iconv cd(codePage, "UTF-8");
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = characterLength(text, i);
        const QByteArray one = QStringView(text).mid(i, n).toUtf8();
        const char* in = one.constData();
        size_t left = size_t(one.size());
        QByteArray bytes;
        if (!text.at(i).isSurrogate() || n == 2) {
            if (cd.convert(in, left, bytes)) {
                out += bytes;
            } else {
                out += '?';
            }
        } else {
            out += '?';
        }
        i += n;
    }
    cd.finish(out);
    return out;
}

}  // namespace

QString decodeKeepingBytes(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype i = 0;
    qsizetype run = 0;  // start of the well-formed run not yet taken
    while (i < bytes.size()) {
        const qsizetype n = utf8Sequence(b + i, bytes.size() - i);
        if (n > 0) {
            i += n;
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + run, i - run);
        out += QChar(char16_t(kEscapedByte + b[i]));
        run = ++i;
    }
    out += QString::fromUtf8(bytes.constData() + run, i - run);
    return out;
}

bool isEscapedByte(QStringView text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    return c >= kEscapedByte + 0x80 && c <= kEscapedByte + 0xFF &&
           (i == 0 || !text.at(i - 1).isHighSurrogate());
}

QByteArray encodeKeepingBytes(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapedByte(text, i)) {
            out += text.mid(run, i - run).toUtf8();
            out += char(text.at(i).unicode() - kEscapedByte);
            run = i + 1;
        }
    }
    out += text.mid(run).toUtf8();
    return out;
}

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
    return isUtf8(name) || qtKnows(name) || iconvKnows(name);
}

// The code page the conversions use: the system code page, or, where no converter knows it,
// UTF-8 that keeps every other byte as it came (noted once for the log); empty for that.
QString effectiveCodePage() {
    const QString name = systemCodePage();
    std::lock_guard<std::mutex> guard(g_lock);
    if (name != g_checkedName || g_checkedEffective.isEmpty()) {
        g_checkedName = name;
        if (knownToConverters(name)) {
            g_checkedEffective = name;
        } else {
            g_checkedEffective = QStringLiteral("-");
            if (!g_noticeTaken && g_notice.isEmpty()) {
                g_notice = QStringLiteral(
                               "Кодовая страница \"%1\" не поддерживается, тексты передаются "
                               "в кодировке UTF-8")
                               .arg(name);
            }
        }
    }
    return g_checkedEffective == QLatin1String("-") ? QString() : g_checkedEffective;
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
        if (iconvKnows(codePage)) {
            return iconvDecode(bytes, codePage);
        }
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
        if (iconvKnows(codePage)) {
            return iconvEncode(text, codePage);
        }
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
        const qsizetype n = characterLength(text, i);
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
    const QString page = effectiveCodePage();
    return page.isEmpty() ? decodeKeepingBytes(bytes) : decode(bytes, page);
}

QByteArray toSystem(const QString& text) {
    const QString page = effectiveCodePage();
    return page.isEmpty() ? encodeKeepingBytes(text) : encode(text, page);
}

}  // namespace base
