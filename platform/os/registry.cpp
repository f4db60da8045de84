#include "platform/os/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/base/error.h"
#include "platform/base/error_text.h"
#include "platform/base/save_file.h"

namespace os {

namespace {

const QString kHeader = QStringLiteral("Windows Registry Editor Version 5.00");
const QString kHeader4 = QStringLiteral("REGEDIT4");
const QString kRootName = QStringLiteral("HKEY_CURRENT_USER");

QStringList components(const QString& path) {
    return path.split(u'\\', Qt::SkipEmptyParts);
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A name with each code point case-folded, as the comparison without regard to case folds it:
// two names are the same key exactly when their folded names are equal.
QString foldedName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (c < 0x80) {
            out += QChar(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c));
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i].unicode(), name[i + 1].unicode());
            ++i;
        }
        const char32_t folded = QChar::toCaseFolded(c);
        if (QChar::requiresSurrogates(folded)) {
            out += QChar(QChar::highSurrogate(folded));
            out += QChar(QChar::lowSurrogate(folded));
        } else {
            out += QChar(char16_t(folded));
        }
    }
    return out;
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
            // The escapes a registry export knows; any other backslash is the text's own, as a
            // person or another program writes "C:\temp" or "\d+" by hand.
            const QChar e = text[pos];
            if (e == u'n') {
                out += u'\n';
            } else if (e == u'r') {
                out += u'\r';
            } else if (e == u'\\' || e == u'"') {
                out += e;
            } else {
                out += u'\\';
                out += e;
            }
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// The file a name finally reaches, as the file system resolves it (a relative link's text from
// the folder the link really lies in): the lock and the reads go there, as the save routine
// writes there.
QString finalTarget(const QString& name) {
    return base::finalFileName(QFileInfo(name).absoluteFilePath());
}

// A REGEDIT4 export is in the desktop's ANSI code page, as its registry editor writes it.
const char kAnsiCodePage[] = "Windows-1251";

}  // namespace

// A value of a key. What was read from the file keeps the form it was written in (its name and
// its data exactly as the file spells them), so that a value the program does not change is
// written back byte for byte, whatever escapes or number forms another program used.
struct Registry::Entry {
    QString name;
    Value value;
    QString writtenName;  // the quoted name (or "@") as read; empty for a name the program set
    QString writtenData;  // the data after '=' as read; empty once the program sets the value
};

struct Registry::Key {
    QString name;
    // The subkeys, in enumeration order (by name without regard to case) whenever they are
    // listed; a key read from an export comes in that order already, another is sorted once.
    mutable std::vector<std::unique_ptr<Key>> keys;
    mutable bool sorted = true;
    // The subkeys by their folded names: a key is found among any number of siblings at once.
    QHash<QString, Key*> byName;
    QList<Entry> values;  // in the order they were first written
    // The file's comment lines in the key, each with the number of values read before it.
    QList<QPair<qsizetype, QString>> comments;

    Key* child(const QString& n) const { return byName.value(foldedName(n), nullptr); }
    Key* add(const QString& n) {
        auto key = std::make_unique<Key>();
        key->name = n;
        Key* raw = key.get();
        if (!keys.empty() && keys.back()->name.compare(n, Qt::CaseInsensitive) > 0) {
            sorted = false;
        }
        keys.push_back(std::move(key));
        byName.insert(foldedName(n), raw);
        return raw;
    }
    void remove(const Key* k) {
        byName.remove(foldedName(k->name));
        std::erase_if(keys, [k](const auto& p) { return p.get() == k; });
    }
    const std::vector<std::unique_ptr<Key>>& ordered() const {
        if (!sorted) {
            std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) {
                return a->name.compare(b->name, Qt::CaseInsensitive) < 0;
            });
            sorted = true;
        }
        return keys;
    }
};

Registry::Registry(QString fileName, Mode mode)
    : fileName_(std::move(fileName)),
      target_(finalTarget(fileName_)),
      mode_(mode),
      root_(new Key),
      header_(kHeader) {
    try {
        if (mode_ == Mode::HeldForRun) {
            lock();
        }
        load();
    } catch (...) {
        unlock();
        throw;
    }
}

Registry::~Registry() {
    unlock();
}

void Registry::unlock() {
    for (int* fd : {&fileLock_, &lock_}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}

// Two locks, taken in this order by every run, so that runs on one hive take their turns
// whatever name reaches it:
// - a lock file of its own beside the file the name finally reaches (every link resolved): the
//   hive itself is replaced by every write, and a lock on the old one would not keep the next
//   reader out. Not the folder: every save in the folder holds a shared lock on it while its
//   new file exists, so an exclusive one held here would make each of our own saves wait.
// - the hive file's own descriptor, opened for reading: two names of one file (hard links) meet
//   only there, and a file with several names is written in place, so that lock holds. It also
//   serves alone where no lock file can be made (a folder this user may not write), since a
//   save cannot replace the file there either and writes it in place.
// A lock that cannot be had where the hive could still be replaced stops the run: writing
// without it could lose another run's entries.
void Registry::lock() {
    const QFileInfo hive(target_);
    QDir().mkpath(hive.absolutePath());
    const QByteArray folder = QFile::encodeName(hive.absolutePath());
    const QString lockFile =
        hive.absolutePath() + QStringLiteral("/.") + hive.fileName() + QStringLiteral(".lock");
    auto flockWaiting = [](int fd) {
        int rc = 0;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        return rc;
    };
    int lockError = 0;
    lock_ = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (lock_ < 0) {
        lockError = errno;
    } else if (flockWaiting(lock_) != 0) {
        lockError = errno;
        ::close(lock_);
        lock_ = -1;
    }
    const QByteArray path = QFile::encodeName(target_);
    bool hiveExists = false;
    for (int tries = 0; tries < 100; ++tries) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            break;  // no file to lock (or none this user may read: the read says why)
        }
        hiveExists = true;
        if (flockWaiting(fd) != 0) {
            ::close(fd);
            break;
        }
        struct stat held {};
        struct stat now {};
        if (::fstat(fd, &held) == 0 && ::stat(path.constData(), &now) == 0 &&
            held.st_dev == now.st_dev && held.st_ino == now.st_ino) {
            fileLock_ = fd;
            break;
        }
        // Replaced while this run waited: the lock belongs on the file that is there now.
        ::close(fd);
    }
    if (lock_ >= 0) {
        return;
    }
    const bool folderWritable =
        QFileInfo(hive.absolutePath()).isDir() && ::access(folder.constData(), W_OK) == 0;
    if (!folderWritable && (fileLock_ >= 0 || !hiveExists)) {
        // Nothing can replace the hive here: its own lock is enough, or there is nothing to
        // write into at all (the writes say why).
        return;
    }
    unlock();
    throw base::Error(
        QStringLiteral("Не удалось заблокировать файл реестра \"%1\" (файл блокировки \"%2\"): %3")
            .arg(fileName_, lockFile, base::errorText(lockError)));
}

QString Registry::defaultFileName() {
    const QByteArray chosen = qgetenv("FORESTRY_REGISTRY");
    if (!chosen.isEmpty()) {
        return QFile::decodeName(chosen);
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/forestry/registry.reg");
}

void Registry::load() {
    QFile file(target_);
    if (!QFileInfo::exists(target_)) {
        return;  // also a link to a file not yet made: an empty hive, the first save makes it
    }
    // A run killed while it wrote the file in place left it to be completed before it is read;
    // where that cannot be done, the read below says what it finds.
    static_cast<void>(base::recoverSave(target_));
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Error(QStringLiteral("Не удалось прочитать файл реестра \"%1\": %2.")
                              .arg(fileName_, base::readFailureText(target_)));
    }
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        // What the desktop's registry editor exports.
        utf16_ = true;
        QStringDecoder utf16(QStringConverter::Utf16LE);
        text = utf16(bytes.mid(2));
    } else {
        utf8Bom_ = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray body = utf8Bom_ ? bytes.mid(3) : bytes;
        QStringDecoder utf8(QStringConverter::Utf8);
        text = utf8(body);
        const bool validUtf8 = !utf8.hasError();
        const bool ascii = std::all_of(body.begin(), body.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // REGEDIT4 is another program's export in the ANSI code page; only one that is plainly
        // UTF-8 (letters beyond ASCII that read as UTF-8, or its mark) is taken as such.
        if (!utf8Bom_ && text.trimmed().startsWith(kHeader4) && (ascii || !validUtf8)) {
            codePage_ = QString::fromLatin1(kAnsiCodePage);
            QStringDecoder ansi(kAnsiCodePage);
            text = ansi(body);
        }
    }
    crlf_ = text.contains(QStringLiteral("\r\n"));
    QStringList lines = text.split(u'\n');
    for (QString& l : lines) {
        if (l.endsWith(u'\r')) {
            l.chop(1);
        }
    }
    auto damaged = [&](qsizetype line) {
        return base::Error(QStringLiteral("The registry file '%1' is damaged at line %2")
                               .arg(fileName_)
                               .arg(line + 1));
    };
    static const QRegularExpression hexForm(QStringLiteral("^hex(\\([0-9A-Fa-f]{1,8}\\))?:"));
    static const QRegularExpression hexBytes(
        QStringLiteral("^([0-9A-Fa-f]{2}(,[0-9A-Fa-f]{2})*)?$"));
    Key* current = nullptr;
    bool headerSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!headerSeen) {
            if (line != kHeader && line != kHeader4) {
                throw damaged(i);
            }
            header_ = line;
            headerSeen = true;
            continue;
        }
        if (line.startsWith(u';')) {
            Key* owner = current != nullptr ? current : root_.get();
            owner->comments.append({owner->values.size(), lines[i]});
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
        const qsizetype first = i;
        qsizetype pos = 0;
        const qsizetype lead = lines[i].indexOf(line.front());
        std::optional<QString> name;
        if (line.startsWith(u'@')) {
            name = QString();  // the key's default value
            pos = 1;
        } else {
            name = quoted(line, pos);
        }
        if (current == nullptr || !name || pos >= line.size() || line[pos] != u'=') {
            throw damaged(i);
        }
        const QString writtenName = line.left(pos);
        ++pos;
        const QString data = line.mid(pos);
        QString writtenData = lines[i].mid(lead + pos);
        Value v;
        if (data.startsWith(QStringLiteral("dword:"))) {
            bool ok = false;
            v.type = Type::DWord;
            v.number = data.mid(6).toUInt(&ok, 16);
            if (!ok) {
                throw damaged(i);
            }
        } else if (const QRegularExpressionMatch form = hexForm.match(data); form.hasMatch()) {
            // Kept as written, continuation lines and all.
            QString raw = data;
            QString digits = data.mid(form.capturedLength());
            while (digits.trimmed().endsWith(u'\\') && i + 1 < lines.size()) {
                digits = digits.trimmed().chopped(1) + lines[i + 1].trimmed();
                raw += u'\n' + lines[++i];
                writtenData += u'\n' + lines[i];
            }
            digits.remove(u' ').remove(u'\t');
            if (digits.endsWith(u',')) {
                digits.chop(1);
            }
            if (!hexBytes.match(digits).hasMatch()) {
                throw damaged(first);
            }
            v.type = Type::Other;
            v.text = raw;
        } else {
            qsizetype at = pos;
            const std::optional<QString> text = quoted(line, at);
            if (!text || at != line.size()) {
                throw damaged(i);
            }
            v.text = *text;
        }
        // Blanks after the data are the line's, not the value's.
        while (!writtenData.isEmpty() && writtenData.back().isSpace()) {
            writtenData.chop(1);
        }
        current->values.append({*name, v, writtenName, writtenData});
    }
}

base::SaveResult Registry::writeFile() const {
    QString out = header_ + QStringLiteral("\n");
    auto comments = [&](const Key* key, qsizetype before, bool rest) {
        for (const auto& [at, line] : key->comments) {
            if (at == before || (rest && at > before)) {
                out += line + u'\n';
            }
        }
    };
    // Every key in pre-order, also empty ones, so that a created key survives; the root
    // itself only when it holds values ("[HKEY_CURRENT_USER]" of an export of the whole hive).
    std::vector<std::pair<QString, const Key*>> stack;
    if (root_->values.isEmpty()) {
        comments(root_.get(), 0, true);
        const auto& keys = root_->ordered();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            stack.emplace_back(kRootName + u'\\' + (*it)->name, it->get());
        }
    } else {
        stack.emplace_back(kRootName, root_.get());
    }
    while (!stack.empty()) {
        auto [path, key] = stack.back();
        stack.pop_back();
        out += QStringLiteral("\n[%1]\n").arg(path);
        for (qsizetype n = 0; n < key->values.size(); ++n) {
            comments(key, n, false);
            const Entry& entry = key->values[n];
            const Value& v = entry.value;
            if (!entry.writtenName.isEmpty()) {
                out += entry.writtenName + u'=';
            } else {
                out += entry.name.isEmpty() ? QStringLiteral("@=")
                                            : u'"' + escaped(entry.name) + QStringLiteral("\"=");
            }
            if (!entry.writtenData.isEmpty()) {
                out += entry.writtenData + u'\n';
            } else if (v.type == Type::DWord) {
                out += QStringLiteral("dword:%1\n").arg(v.number, 8, 16, QChar(u'0'));
            } else if (v.type == Type::Other) {
                out += v.text + u'\n';
            } else {
                out += u'"' + escaped(v.text) + QStringLiteral("\"\n");
            }
        }
        comments(key, key->values.size(), true);
        const auto& keys = key->ordered();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            stack.emplace_back(path + u'\\' + (*it)->name, it->get());
        }
    }
    if (crlf_) {
        out.replace(u'\n', QStringLiteral("\r\n"));
    }
    QByteArray bytes;
    encodingProblem_.clear();
    if (utf16_) {
        QStringEncoder utf16(QStringConverter::Utf16LE);
        bytes = QByteArray("\xFF\xFE") + QByteArray(utf16(out));
    } else if (!codePage_.isEmpty()) {
        QStringEncoder ansi(codePage_.toLatin1().constData(), QStringConverter::Flag::Stateless);
        bytes = ansi(out);
        if (ansi.hasError()) {
            // Never a '?' in place of a letter: the file stays as it was.
            encodingProblem_ =
                QStringLiteral("в файле реестра \"%1\" (кодировка %2) нет знаков для этого текста")
                    .arg(fileName_, codePage_);
            return base::SaveResult::failure(fileName_, EILSEQ, QFileInfo::exists(target_));
        }
    } else {
        bytes = (utf8Bom_ ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + out.toUtf8();
    }
    QDir().mkpath(QFileInfo(target_).absolutePath());
    return base::saveFile(fileName_, bytes);
}

bool Registry::save() {
    if (mode_ == Mode::HeldForRun) {
        changed_ = true;
        return true;
    }
    lastFailure_ = writeFile();
    return lastFailure_.ok();
}

base::SaveResult Registry::flush() {
    if (mode_ == Mode::WriteThrough || !changed_) {
        return base::SaveResult::success(fileName_);
    }
    lastFailure_ = writeFile();
    if (lastFailure_.ok()) {
        changed_ = false;
    }
    return lastFailure_;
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
    const QFileInfo info(target_);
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
        if (!encodingProblem_.isEmpty()) {
            return encodingProblem_;
        }
        return lastFailure_.ok() ? QString() : lastFailure_.message();
    }
    const QFileInfo info(target_);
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
    return base::errorText(error);
}

QString Registry::cannotHold(const QString& text) const {
    if (codePage_.isEmpty()) {
        return QString();
    }
    QStringEncoder ansi(codePage_.toLatin1().constData(), QStringConverter::Flag::Stateless);
    const QByteArray bytes = ansi(text);
    if (!ansi.hasError()) {
        return QString();
    }
    return QStringLiteral("в файле реестра \"%1\" (кодировка %2) нет знаков для текста \"%3\"")
        .arg(fileName_, codePage_, text);
}

bool Registry::openKey(const QString& path, bool canCreate) {
    if (!writable()) {
        return false;
    }
    const QStringList parts = components(path);
    // A name the file cannot hold is refused before anything is made, in either mode.
    for (Key* key = root_.get(); const QString& part : parts) {
        key = key != nullptr ? key->child(part) : nullptr;
        if (key == nullptr) {
            if (const QString why = cannotHold(part); !why.isEmpty()) {
                encodingProblem_ = why;
                return false;
            }
        }
    }
    Key* key = root_.get();
    Key* firstCreated = nullptr;
    Key* parentOfFirst = nullptr;
    for (const QString& part : parts) {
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
        for (const auto& k : key->ordered()) {
            names.append(k->name);
        }
    }
    return names;
}

QStringList Registry::valueNames(const QString& path) const {
    QStringList names;
    if (const Key* key = find(path)) {
        for (const Entry& v : key->values) {
            names.append(v.name);
        }
    }
    return names;
}

std::optional<Registry::Value> Registry::value(const QString& path, const QString& name) const {
    if (const Key* key = find(path)) {
        for (const Entry& v : key->values) {
            if (sameName(v.name, name)) {
                return v.value;
            }
        }
    }
    return std::nullopt;
}

void Registry::writeValue(const QString& path, const QString& name, const Value& value) {
    const QString failed = QStringLiteral("Failed to set data for '%1'").arg(name);
    // Why, when it is known: the file that cannot be written, or the write that failed.
    auto failure = [&] {
        const QString why = writeProblem();
        return base::Error(why.isEmpty() ? failed : failed + QStringLiteral(": ") + why);
    };
    Key* key = find(path);
    if (key == nullptr) {
        throw base::Error(failed);
    }
    if (!writable()) {
        throw failure();
    }
    // Never stored as anything but what was written: a text the file's code page cannot hold is
    // refused at once, also when the hive is written only at the end of a run.
    for (const QString& text : {name, value.type == Type::String ? value.text : QString()}) {
        if (const QString why = cannotHold(text); !why.isEmpty()) {
            throw base::Error(failed + QStringLiteral(": ") + why);
        }
    }
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const Entry& v) { return sameName(v.name, name); });
    if (it != key->values.end()) {
        // The name stays as the file spells it; the data is the program's now.
        const Entry old = *it;
        it->value = value;
        it->writtenData.clear();
        if (!save()) {
            *it = old;
            throw failure();
        }
        return;
    }
    key->values.append({name, value, QString(), QString()});
    if (!save()) {
        key->values.removeLast();
        throw failure();
    }
}

void Registry::writeString(const QString& path, const QString& name, const QString& text) {
    writeValue(path, name, Value{Type::String, text, 0});
}

void Registry::writeInteger(const QString& path, const QString& name, std::int32_t number) {
    writeValue(path, name, Value{Type::DWord, QString(), static_cast<std::uint32_t>(number)});
}

}  // namespace os
