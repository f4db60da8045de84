#include "platform/os/ini.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/base/codepage.h"

namespace os {

namespace {

QString unquoted(const QString& value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

// The text as the desktop's own INI reading takes it: UTF-16 by its byte-order mark, UTF-8
// when the bytes are valid UTF-8 (with or without a mark), else the Windows Russian code page
// in which such files are saved there.
QString decoded(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF") ? QStringConverter::Utf16LE
                                                      : QStringConverter::Utf16BE);
        return utf16(bytes.mid(2));
    }
    static const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray body = bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8(body);
    if (!utf8.hasError()) {
        return text;
    }
    return base::decode(bytes, QStringLiteral("CP1251"));
}

}  // namespace

IniFile::IniFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString text = decoded(file.readAll());
    // A text with NUL characters is no INI text (UTF-16 without its mark, a binary file).
    const bool binary = text.contains(QChar(0));
    qsizetype current = -1;  // index of the section the lines belong to
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) {
            continue;
        }
        hasContent_ = true;
        if (binary) {
            continue;
        }
        if (line.startsWith(u'[')) {
            const qsizetype end = line.indexOf(u']');
            if (end < 0) {
                continue;
            }
            const QString name = line.mid(1, end - 1).trimmed();
            const Section* known = find(name);
            if (known != nullptr) {
                current = known - sections_.constData();
            } else {
                sections_.append(Section{name, {}});
                current = sections_.size() - 1;
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (current < 0 || eq < 0) {
            continue;
        }
        const QString key = line.left(eq).trimmed();
        sections_[current].values.append({key, unquoted(line.mid(eq + 1).trimmed())});
    }
}

const IniFile::Section* IniFile::find(const QString& section) const {
    for (const Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            return &s;
        }
    }
    return nullptr;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : sections_) {
        names.append(s.name);
    }
    return names;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const Section* s = find(section);
    if (s == nullptr) {
        return defaultValue;
    }
    for (const auto& [name, value] : s->values) {
        if (name.compare(key, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return defaultValue;
}

}  // namespace os
