#include "core/settings.h"

#include <QFile>
#include <QFileInfo>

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

// Keeps a damaged settings file beside itself before the template replaces it; an existing
// copy is never overwritten.
void keepDamaged(const QString& fileName) {
    QString copy = fileName + QStringLiteral(".bak");
    for (int n = 1; QFileInfo::exists(copy); ++n) {
        copy = fileName + QStringLiteral(".bak%1").arg(n);
    }
    QFile damaged(fileName);
    if (!damaged.open(QIODevice::ReadOnly)) {
        throw base::Error(
            QStringLiteral("Не удалось сохранить копию файла настроек \"%1\"").arg(fileName));
    }
    base::saveFileOrThrow(copy, damaged.readAll());
}

int readInt(const QString& text, bool* ok) {
    return text.trimmed().toInt(ok, 10);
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

void EnsureConfig(const QString& fileName) {
    xml::Document doc;
    if (QFileInfo::exists(fileName)) {
        doc = xml::Document::loadOrEmpty(fileName);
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
                if (forms.firstChild(name).isNull()) {
                    xml::Element e = forms.appendChild(name);
                    e.setAttribute(QStringLiteral("left"), QStringLiteral("0"));
                    e.setAttribute(QStringLiteral("top"), QStringLiteral("0"));
                    e.setAttribute(QStringLiteral("right"), QStringLiteral("1000"));
                    e.setAttribute(QStringLiteral("bottom"), QStringLiteral("800"));
                }
            }
        }
    } else {
        doc = templateDocument();
    }
    doc.setEncoding(QStringLiteral("UTF-8"));
    doc.save(fileName);
}

void LoadSettings(const QString& appFolder, TSettings& s, const QString& fileName) {
    TXml xml(fileName);
    const QString base = kRoot + QStringLiteral("/settings/");
    s.DicFile = GetXmlValue(&xml, fileName, base + QStringLiteral("dictionary_file"));
    if (s.DicFile.isEmpty()) {
        s.DicFile = appFolder + QStringLiteral("forestry_dictionary.db");
    }
    bool ok = false;
    s.RumbFormat = readInt(GetXmlValue(&xml, fileName, base + QStringLiteral("rumb_format")), &ok);
    if (!ok) {
        s.RumbFormat = 0;
    }
    s.WinScale = readInt(GetXmlValue(&xml, fileName, base + QStringLiteral("win_scale")), &ok);
    if (!ok) {
        s.WinScale = 100;
    }
    for (const QString& name : WindowElements()) {
        const QString path = kRoot + QStringLiteral("/forms/") + name;
        if (xml.xmlRoot.select(path).isNull()) {
            continue;
        }
        TRect* r = RectOf(s, name);
        int* parts[] = {&r->Left, &r->Top, &r->Right, &r->Bottom};
        const char* attrs[] = {"left", "top", "right", "bottom"};
        for (int i = 0; i < 4; ++i) {
            const QString text = GetXmlValue(&xml, fileName, path, QString::fromLatin1(attrs[i]));
            const int v = readInt(text, &ok);
            if (!ok) {
                throw base::Error(
                    QStringLiteral("'%1' не является допустимым целым значением").arg(text));
            }
            *parts[i] = v;
        }
    }
}

void TSettings::SaveSettings(const QString& fileName) const {
    TXml xml(fileName);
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
