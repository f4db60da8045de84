#include "core/settings.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QSaveFile>
#include <QVariant>
#include <chrono>
#include <memory>
#include <optional>

#include "core/log.h"
#include "core/txml.h"
#include "platform/base/codepage.h"
#include "platform/base/error.h"
#include "platform/base/save_file.h"

namespace {

const QString kRoot = QStringLiteral("forestDeclaration");

// The template's own order of the window elements (the order new files have).
const QStringList& templateOrder() {
    static const QStringList order = {
        QStringLiteral("fmDeclartation"), QStringLiteral("fmDevelopmentProject"),
        QStringLiteral("fmUsageReport"),  QStringLiteral("fmTaxDescCutting"),
        QStringLiteral("fmFireSecurity"), QStringLiteral("fmReproduction"),
        QStringLiteral("fmProtection")};
    return order;
}

// The built-in template of a new settings file, line by line.
QString configTemplate() {
    QStringList lines = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1251\" standalone=\"yes\"?>"),
        QStringLiteral("<forestDeclaration>"),
        QStringLiteral("<settings>"),
        QStringLiteral("  <dictionary_file/>"),
        QStringLiteral("  <rumb_format>0</rumb_format>"),
        QStringLiteral("  <win_scale>100</win_scale>"),
        QStringLiteral("</settings>"),
        QStringLiteral("<forms>"),
    };
    for (const QString& name : templateOrder()) {
        lines << QStringLiteral("  <%1 left=\"0\" top=\"0\" right=\"1000\" bottom=\"800\"/>")
                     .arg(name);
    }
    lines << QStringLiteral("</forms>") << QStringLiteral("</forestDeclaration>");
    return lines.join(QStringLiteral("\r\n"));
}

xml::Document templateDocument() {
    return xml::Document::parse(base::encode(configTemplate(), QStringLiteral("CP1251")));
}

xml::Element ensureChild(xml::Element parent, const QString& name) {
    xml::Element child = parent.firstChild(name);
    return child.isNull() ? parent.appendChild(name) : child;
}

// A settings file holds well under a kilobyte. Read as a document, a file costs many times its
// size in memory (a long list of empty elements some thirty times), and it is read at every
// dialog: one far beyond any real size is no settings file of ours, and counts as damaged.
bool oversized(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.exists() && info.size() > kMaxSettingsFileSize;
}

// Copies an oversized file a piece at a time; it is never held in memory whole.
void copyInPieces(QFile& from, const QString& to) {
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly)) {
        throw base::Error(QStringLiteral("Не удалось сохранить копию файла настроек \"%1\": %2")
                              .arg(from.fileName(), copy.errorString()));
    }
    QByteArray piece(64 << 10, Qt::Uninitialized);
    for (qint64 n; (n = from.read(piece.data(), piece.size())) > 0;) {
        if (copy.write(piece.constData(), n) != n) {
            break;
        }
    }
    if (from.error() != QFileDevice::NoError || !copy.commit()) {
        throw base::Error(QStringLiteral("Не удалось сохранить копию файла настроек \"%1\": %2")
                              .arg(from.fileName(), copy.errorString()));
    }
}

// Whether the file at path holds what from holds from its start (read a piece at a time).
bool sameBytes(QFile& from, const QString& path) {
    QFile other(path);
    if (!other.open(QIODevice::ReadOnly) || other.size() != from.size() || !from.seek(0)) {
        return false;
    }
    constexpr qint64 kPiece = 64 << 10;
    bool same = true;
    while (same && !from.atEnd()) {
        const QByteArray piece = from.read(kPiece);
        same = !piece.isEmpty() && other.read(kPiece) == piece;
    }
    const bool read = from.error() == QFileDevice::NoError;
    from.seek(0);
    return same && read;
}

// Keeps a damaged settings file beside itself before the template replaces it; an existing
// copy is never overwritten. A file that stays damaged (one the user may not write is left as
// it is) is kept once, not once more at every start.
void keepDamaged(const QString& fileName) {
    QFile damaged(fileName);
    if (!damaged.open(QIODevice::ReadOnly)) {
        throw base::Error(
            QStringLiteral("Не удалось сохранить копию файла настроек \"%1\"").arg(fileName));
    }
    QString copy = fileName + QStringLiteral(".bak");
    for (int n = 1; QFileInfo::exists(copy); ++n) {
        if (sameBytes(damaged, copy)) {
            return;
        }
        copy = fileName + QStringLiteral(".bak%1").arg(n);
    }
    if (damaged.size() <= kMaxSettingsFileSize) {
        base::saveFileOrThrow(copy, damaged.readAll());
        return;
    }
    copyInPieces(damaged, copy);
}

int readInt(const QString& text, bool* ok) {
    return text.trimmed().toInt(ok, 10);
}

const char* const kRectAttributes[] = {"left", "top", "right", "bottom"};

bool isKnownRumbFormat(int format) {
    return format >= 0 && format <= 2;
}

// Whether a window element holds four whole numbers; the reason when it does not.
bool readableRect(const xml::Element& e, TRect* rect, QString* why) {
    int* parts[] = {&rect->Left, &rect->Top, &rect->Right, &rect->Bottom};
    for (int i = 0; i < 4; ++i) {
        const QString name = QString::fromLatin1(kRectAttributes[i]);
        if (!e.hasAttribute(name)) {
            *why = QStringLiteral("нет атрибута \"%1\"").arg(name);
            return false;
        }
        bool ok = false;
        *parts[i] = readInt(e.attribute(name), &ok);
        if (!ok) {
            *why = QStringLiteral("'%1' не является допустимым целым значением")
                       .arg(e.attribute(name));
            return false;
        }
    }
    return true;
}

// Every saver of one settings file holds a lock file beside it (the file's name and ".lock")
// across its read, change and write. The file may be shared by several workplaces, on a device
// that takes a moment to put a saved file in place: a second saver waits, then reads the file as
// the first left it, so that each writes its own change into the other's.
class SaveLock {
  public:
    explicit SaveLock(const QString& fileName)
        : lock_(base::finalFileName(fileName) + QStringLiteral(".lock")) {
        // A saver killed with the lock leaves it behind: one of this machine is known to be gone
        // at once, one of another workplace after this long (a save takes well under it).
        lock_.setStaleLockTime(std::chrono::seconds(15));
        if (lock_.tryLock(std::chrono::seconds(20)) ||
            lock_.error() != QLockFile::LockFailedError) {
            // Locked; or the folder takes no file of this user: the settings file is then
            // written in place, as it always was there, and the save tells its own failure.
            return;
        }
        throw base::Error(
            QStringLiteral("Настройки не сохранены: файл настроек \"%1\" сохраняет другое рабочее "
                           "место, и он не освободился.")
                .arg(fileName));
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

  private:
    QLockFile lock_;
};

void setRect(xml::Element e, const TRect& r) {
    const int values[] = {r.Left, r.Top, r.Right, r.Bottom};
    for (int i = 0; i < 4; ++i) {
        e.setAttribute(QString::fromLatin1(kRectAttributes[i]), QString::number(values[i]));
    }
}

}  // namespace

const QStringList& WindowElements() {
    static const QStringList order = {
        QStringLiteral("fmDevelopmentProject"), QStringLiteral("fmDeclartation"),
        QStringLiteral("fmUsageReport"),        QStringLiteral("fmTaxDescCutting"),
        QStringLiteral("fmFireSecurity"),       QStringLiteral("fmReproduction"),
        QStringLiteral("fmProtection")};
    return order;
}

TRect* RectOf(TSettings& s, const QString& elementName) {
    if (elementName == QLatin1String("fmDeclartation"))
        return &s.Declaration;
    if (elementName == QLatin1String("fmDevelopmentProject"))
        return &s.DevelopmentProject;
    if (elementName == QLatin1String("fmUsageReport"))
        return &s.UsageReport;
    if (elementName == QLatin1String("fmTaxDescCutting"))
        return &s.TaxDescCutting;
    if (elementName == QLatin1String("fmFireSecurity"))
        return &s.FireSecurity;
    if (elementName == QLatin1String("fmReproduction"))
        return &s.Reproduction;
    if (elementName == QLatin1String("fmProtection"))
        return &s.Protection;
    return nullptr;
}

namespace {

// EnsureConfig's work, for a caller that holds the file's SaveLock.
void ensureConfigLocked(const QString& fileName) {
    xml::Document doc;
    if (QFileInfo::exists(fileName)) {
        static_cast<void>(base::recoverSave(fileName));  // a save killed while it wrote in place
        if (!oversized(fileName)) {
            doc = xml::Document::loadOrEmpty(fileName);
        }
        if (doc.isEmpty() || doc.root().name() != kRoot) {
            keepDamaged(fileName);
            doc = templateDocument();
        } else {
            xml::Element root = doc.root();
            xml::Element settings = ensureChild(root, QStringLiteral("settings"));
            if (settings.firstChild(QStringLiteral("dictionary_file")).isNull()) {
                settings.appendChild(QStringLiteral("dictionary_file"));
            }
            if (settings.firstChild(QStringLiteral("rumb_format")).isNull()) {
                settings.appendTextChild(QStringLiteral("rumb_format"), QStringLiteral("0"));
            }
            if (settings.firstChild(QStringLiteral("win_scale")).isNull()) {
                settings.appendTextChild(QStringLiteral("win_scale"), QStringLiteral("100"));
            }
            xml::Element forms = ensureChild(root, QStringLiteral("forms"));
            for (const QString& name : templateOrder()) {
                xml::Element e = forms.firstChild(name);
                TRect unused;
                QString why;
                if (e.isNull()) {
                    setRect(forms.appendChild(name), kDefaultWindowRect);
                } else if (!readableRect(e, &unused, &why)) {
                    // A rectangle no window can use is repaired like a missing one.
                    setRect(e, kDefaultWindowRect);
                }
            }
        }
    } else {
        doc = templateDocument();
    }
    doc.setEncoding(QStringLiteral("UTF-8"));
    doc.save(fileName);
}

}  // namespace

// The start-up writes the file back too: it waits for another workplace's save, so that it
// repairs the file that save left and never puts back the file as it was before it.
void EnsureConfig(const QString& fileName) {
    const SaveLock lock(fileName);
    ensureConfigLocked(fileName);
}

void LoadSettings(const QString& appFolder, TSettings& s, const QString& fileName) {
    s.ReadFailure.clear();
    const bool tooLarge = oversized(fileName);
    if (tooLarge) {
        WriteLog(appFolder, kLogForestry,
                 QStringLiteral("Файл настроек \"%1\" слишком велик (%2 байт): он не читается, "
                                "действуют настройки по умолчанию")
                     .arg(fileName)
                     .arg(QFileInfo(fileName).size()));
    }
    std::optional<TXml> read;
    try {
        read.emplace(tooLarge ? QString() : fileName);
    } catch (const base::Error& e) {
        // A file this user may not read is no missing file: it may well name a dictionary of
        // the user's own, which the default one must not stand in for.
        s.ReadFailure = e.message();
        s.DicFile.clear();
        s.RumbFormat = 0;
        s.WinScale = 100;
        WriteLog(appFolder, kLogForestry,
                 s.ReadFailure + QStringLiteral(" Действуют настройки по умолчанию, справочник "
                                                "не выбран."));
        return;
    }
    TXml& xml = *read;
    const QString base = kRoot + QStringLiteral("/settings/");
    s.DicFile = GetXmlValue(&xml, fileName, base + QStringLiteral("dictionary_file"));
    if (s.DicFile.isEmpty()) {
        s.DicFile = appFolder + QStringLiteral("forestry_dictionary.db");
    }
    bool ok = false;
    s.RumbFormat = readInt(GetXmlValue(&xml, fileName, base + QStringLiteral("rumb_format")), &ok);
    if (!ok || !isKnownRumbFormat(s.RumbFormat)) {
        s.RumbFormat = 0;
    }
    s.WinScale = readInt(GetXmlValue(&xml, fileName, base + QStringLiteral("win_scale")), &ok);
    if (!ok) {
        s.WinScale = 100;
    }
    for (const QString& name : WindowElements()) {
        const QString path = kRoot + QStringLiteral("/forms/") + name;
        const xml::Element e = xml.xmlRoot.select(path);
        if (e.isNull()) {
            continue;
        }
        TRect read;
        QString why;
        if (readableRect(e, &read, &why)) {
            *RectOf(s, name) = read;
        } else {
            *RectOf(s, name) = kDefaultWindowRect;
            WriteLog(appFolder, kLogForestry,
                     QStringLiteral("Файл настроек \"%1\": в элементе \"%2\" %3; окно "
                                    "открывается с размерами по умолчанию")
                         .arg(fileName, path, why));
        }
    }
}

void TSettings::SaveSettings(const QString& fileName) const {
    TXml xml(oversized(fileName) ? QString() : fileName);
    if (!xml.loaded()) {
        return;  // only EnsureConfig creates the file's structure
    }
    const QString base = kRoot + QStringLiteral("/settings/");
    SetXmlValue(&xml, fileName, base + QStringLiteral("dictionary_file"), DicFile);
    SetXmlValue(&xml, fileName, base + QStringLiteral("rumb_format"), RumbFormat);
    SetXmlValue(&xml, fileName, base + QStringLiteral("win_scale"), WinScale);
    TSettings copy = *this;
    for (const QString& name : WindowElements()) {
        const QString path = kRoot + QStringLiteral("/forms/") + name;
        const TRect* r = RectOf(copy, name);
        if (xml.xmlRoot.select(path).isNull()) {
            continue;
        }
        SetXmlValue(&xml, fileName, path, r->Left, QStringLiteral("left"));
        SetXmlValue(&xml, fileName, path, r->Top, QStringLiteral("top"));
        SetXmlValue(&xml, fileName, path, r->Right, QStringLiteral("right"));
        SetXmlValue(&xml, fileName, path, r->Bottom, QStringLiteral("bottom"));
    }
    xml.Save();
}

void SaveSettingsChanges(const QString& fileName, const TSettings& loaded, const TSettings& now) {
    if (!loaded.ReadFailure.isEmpty()) {
        return;  // what the file holds was never read: nothing is written over it
    }
    const QString base = kRoot + QStringLiteral("/settings/");
    struct Change {
        QString path;
        QVariant value;
    };
    QList<Change> values;
    if (now.DicFile != loaded.DicFile) {
        values.append({base + QStringLiteral("dictionary_file"), now.DicFile});
    }
    if (now.RumbFormat != loaded.RumbFormat) {
        values.append({base + QStringLiteral("rumb_format"), now.RumbFormat});
    }
    if (now.WinScale != loaded.WinScale) {
        values.append({base + QStringLiteral("win_scale"), now.WinScale});
    }
    QStringList rects;
    TSettings before = loaded;
    TSettings after = now;
    for (const QString& name : WindowElements()) {
        if (!(*RectOf(before, name) == *RectOf(after, name))) {
            rects << name;
        }
    }
    auto usable = [&](TXml& xml) {
        if (!xml.loaded() || xml.xmlRoot.root().name() != kRoot) {
            return false;
        }
        for (const Change& c : values) {
            if (xml.xmlRoot.select(c.path).isNull()) {
                return false;
            }
        }
        for (const QString& name : rects) {
            if (xml.xmlRoot.select(kRoot + QStringLiteral("/forms/") + name).isNull()) {
                return false;
            }
        }
        return true;
    };
    if (values.isEmpty() && rects.isEmpty()) {
        return;  // nothing changed: the file is not touched
    }
    const SaveLock lock(fileName);
    auto xml = std::make_unique<TXml>(oversized(fileName) ? QString() : fileName);
    if (!usable(*xml)) {
        ensureConfigLocked(fileName);
        xml = std::make_unique<TXml>(fileName);
    }
    for (const Change& c : values) {
        SetXmlValue(xml.get(), fileName, c.path, c.value);
    }
    for (const QString& name : rects) {
        const QString path = kRoot + QStringLiteral("/forms/") + name;
        const TRect* r = RectOf(after, name);
        SetXmlValue(xml.get(), fileName, path, r->Left, QStringLiteral("left"));
        SetXmlValue(xml.get(), fileName, path, r->Top, QStringLiteral("top"));
        SetXmlValue(xml.get(), fileName, path, r->Right, QStringLiteral("right"));
        SetXmlValue(xml.get(), fileName, path, r->Bottom, QStringLiteral("bottom"));
    }
    xml->Save();
}
