#include "platform/os/registry.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/save_file.h"

namespace os {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kRootName = QStringLiteral("HKEY_CURRENT_USER");

QStringList components(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (QChar c : text) {
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'"':
                out += QStringLiteral("\\\"");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Reads a quoted text starting at text[pos] == '"'; pos ends after the closing quote.
std::optional<QString> quoted(const QString& text, qsizetype& pos) {
    if (pos >= text.size() || text[pos] != u'"') {
        return std::nullopt;
    }
    QString out;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == u'"') {
            ++pos;
            return out;
        }
        if (c == u'\\') {
            if (++pos >= text.size()) {
                return std::nullopt;
            }
            const QChar e = text[pos];
            out += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

}  // namespace

struct Registry::Key {
    QString name;
    std::vector<std::unique_ptr<Key>> keys;  // kept in enumeration order
    QList<QPair<QString, Value>> values;     // in the order they were first written

    Key* child(const QString& n) const {
        for (const auto& k : keys) {
            if (sameName(k->name, n)) {
                return k.get();
            }
        }
        return nullptr;
    }
    Key* add(const QString& n) {
        auto key = std::make_unique<Key>();
        key->name = n;
        Key* raw = key.get();
        auto at = std::find_if(keys.begin(), keys.end(), [&](const auto& k) {
            return k->name.compare(n, Qt::CaseInsensitive) > 0;
        });
        keys.insert(at, std::move(key));
        return raw;
    }
    void remove(const Key* k) {
        std::erase_if(keys, [k](const auto& p) { return p.get() == k; });
    }
};

Registry::Registry(QString fileName) : fileName_(std::move(fileName)), root_(new Key) {
    load();
}

Registry::~Registry() = default;

QString Registry::defaultFileName() {
    const QByteArray chosen = qgetenv("FORESTRY_REGISTRY");
    if (!chosen.isEmpty()) {
        return QFile::decodeName(chosen);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/forestry/registry.reg");
}

void Registry::load() {
    QFile file(fileName_);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(QStringLiteral("Cannot read the registry file '%1': %2")
                              .arg(fileName_, file.errorString()));
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    auto damaged = [&](qsizetype line) {
        return base::Error(QStringLiteral("The registry file '%1' is damaged at line %2")
                               .arg(fileName_)
                               .arg(line + 1));
    };
    Key* current = nullptr;
    bool headerSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!headerSeen) {
            if (line != kHeader) {
                throw damaged(i);
            }
            headerSeen = true;
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                throw damaged(i);
            }
            QStringList parts = components(line.mid(1, line.size() - 2));
            if (parts.isEmpty() || parts.takeFirst() != kRootName) {
                throw damaged(i);
            }
            current = root_.get();
            for (const QString& part : parts) {
                Key* next = current->child(part);
                current = next != nullptr ? next : current->add(part);
            }
            continue;
        }
        qsizetype pos = 0;
        const std::optional<QString> name = quoted(line, pos);
        if (current == nullptr || !name || pos >= line.size() || line[pos] != u'=') {
            throw damaged(i);
        }
        ++pos;
        Value v;
        if (line.mid(pos).startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            v.type = Type::DWord;
            v.number = line.mid(pos + 6).toUInt(&ok, 16);
            if (!ok) {
                throw damaged(i);
            }
        } else {
            const std::optional<QString> text = quoted(line, pos);
            if (!text || pos != line.size()) {
                throw damaged(i);
            }
            v.text = *text;
        }
        current->values.append({*name, v});
    }
}

bool Registry::save() const {
    QString out = kHeader + QStringLiteral("\n");
    // Every key in pre-order, also empty ones, so that a created key survives.
    std::vector<std::pair<QString, const Key*>> stack;
    for (auto it = root_->keys.rbegin(); it != root_->keys.rend(); ++it) {
        stack.emplace_back(kRootName + u'\\' + (*it)->name, it->get());
    }
    while (!stack.empty()) {
        auto [path, key] = stack.back();
        stack.pop_back();
        out += QStringLiteral("\n[%1]\n").arg(path);
        for (const auto& [name, v] : key->values) {
            out += u'"' + escaped(name) + QStringLiteral("\"=");
            if (v.type == Type::DWord) {
                out += QStringLiteral("dword:%1\n").arg(v.number, 8, 16, QChar(u'0'));
            } else {
                out += u'"' + escaped(v.text) + QStringLiteral("\"\n");
            }
        }
        for (auto it = key->keys.rbegin(); it != key->keys.rend(); ++it) {
            stack.emplace_back(path + u'\\' + (*it)->name, it->get());
        }
    }
    QDir().mkpath(QFileInfo(fileName_).absolutePath());
    return base::saveFile(fileName_, out.toUtf8()).ok();
}

Registry::Key* Registry::find(const QString& path) const {
    Key* key = root_.get();
    for (const QString& part : components(path)) {
        key = key->child(part);
        if (key == nullptr) {
            return nullptr;
        }
    }
    return key;
}

bool Registry::keyExists(const QString& path) const {
    return find(path) != nullptr;
}

bool Registry::writable() const {
    const QFileInfo info(fileName_);
    if (info.exists()) {
        return info.isWritable();
    }
    // The nearest existing folder decides whether the file and its folders can be made.
    QFileInfo folder(info.absolutePath());
    while (!folder.exists() && !folder.isRoot()) {
        folder = QFileInfo(folder.absolutePath());
    }
    return folder.isDir() && folder.isWritable();
}

QString Registry::writeProblem() const {
    if (writable()) {
        return QString();
    }
    const QFileInfo info(fileName_);
    QFileInfo target = info;
    if (!info.exists()) {
        target = QFileInfo(info.absolutePath());
        while (!target.exists() && !target.isRoot()) {
            target = QFileInfo(target.absolutePath());
        }
    }
    int error = EACCES;
    if (!info.exists() && !target.isDir()) {
        error = ENOTDIR;
    } else if (::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) != 0) {
        error = errno;
    }
    return QString::fromLocal8Bit(std::strerror(error));
}

bool Registry::openKey(const QString& path, bool canCreate) {
    if (!writable()) {
        return false;
    }
    Key* key = root_.get();
    Key* firstCreated = nullptr;
    Key* parentOfFirst = nullptr;
    for (const QString& part : components(path)) {
        Key* next = key->child(part);
        if (next == nullptr) {
            if (!canCreate) {
                return false;
            }
            next = key->add(part);
            if (firstCreated == nullptr) {
                firstCreated = next;
                parentOfFirst = key;
            }
        }
        key = next;
    }
    if (firstCreated != nullptr && !save()) {
        parentOfFirst->remove(firstCreated);
        return false;
    }
    return true;
}

QStringList Registry::subKeyNames(const QString& path) const {
    QStringList names;
    if (const Key* key = find(path)) {
        for (const auto& k : key->keys) {
            names.append(k->name);
        }
    }
    return names;
}

QStringList Registry::valueNames(const QString& path) const {
    QStringList names;
    if (const Key* key = find(path)) {
        for (const auto& v : key->values) {
            names.append(v.first);
        }
    }
    return names;
}

std::optional<Registry::Value> Registry::value(const QString& path, const QString& name) const {
    if (const Key* key = find(path)) {
        for (const auto& [n, v] : key->values) {
            if (sameName(n, name)) {
                return v;
            }
        }
    }
    return std::nullopt;
}

void Registry::writeValue(const QString& path, const QString& name, const Value& value) {
    const base::Error failed(QStringLiteral("Failed to set data for '%1'").arg(name));
    Key* key = find(path);
    if (key == nullptr || !writable()) {
        throw failed;
    }
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const auto& v) { return sameName(v.first, name); });
    if (it != key->values.end()) {
        const Value old = it->second;
        it->second = value;
        if (!save()) {
            it->second = old;
            throw failed;
        }
        return;
    }
    key->values.append({name, value});
    if (!save()) {
        key->values.removeLast();
        throw failed;
    }
}

void Registry::writeString(const QString& path, const QString& name, const QString& text) {
    writeValue(path, name, Value{Type::String, text, 0});
}

void Registry::writeInteger(const QString& path, const QString& name, std::int32_t number) {
    writeValue(path, name, Value{Type::DWord, QString(), static_cast<std::uint32_t>(number)});
}

}  // namespace os
