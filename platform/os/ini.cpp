#include "platform/os/ini.h"

#include <QFile>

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

QString decoded(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        return QString::fromUtf8(bytes.mid(bom.size()));
    }
    return base::fromSystem(bytes);
}

}  // namespace

IniFile::IniFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString text = decoded(file.readAll());
    qsizetype current = -1;  // index of the section the lines belong to
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';')) {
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
