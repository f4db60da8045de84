/*
 * Loads an XML file into a document and reads or writes the text or an attribute of the first
 * element a path selects. The constructor finishes any interrupted save and then loads the file,
 * and Save writes the document back only when something was loaded. GetXmlValue and SetXmlValue
 * take either a wrapper the caller holds or, when that is null, build one on fileName for the call
 * alone. Only such a call-local wrapper is saved by SetXmlValue; a caller's own wrapper stays
 * unsaved until the caller calls Save.
 */
#include "core/txml.h"

#include <optional>

#include "platform/base/error.h"
#include "platform/base/number.h"
#include "platform/base/save_file.h"

TXml::TXml(const QString& fn) : fileName(fn) {
    // An empty name loads nothing, so xmlRoot keeps its default-constructed value.
    if (!fn.isEmpty()) {
        // A save of the file killed while it wrote in place is completed before it is read.
        static_cast<void>(base::recoverSave(fn));
        xmlRoot = xml::Document::loadOrEmpty(fn);
    }
}

void TXml::Save() const {
    if (loaded()) {
        xmlRoot.save(fileName);
    }
}

QString TXml::XmlToStr(const QString& s) {
    QString out = s;
    // For example "a\nb" with a literal backslash and n becomes "a", a carriage return, then "b";
    // StrToXml turns it back.
    return out.replace(QLatin1String("\\n"), QLatin1String("\r"));
}

QString TXml::StrToXml(const QString& s) {
    QString out = s;
    return out.replace(QLatin1String("\r"), QLatin1String("\\n"));
}

namespace {

// Doubles and floats are written through base::numberToText so numbers get one textual form; other
// types use QVariant::toString, so an int 5 gives "5".
QString valueText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return base::numberToText(value.toDouble());
        default:
            return value.toString();
    }
}

}  // namespace

QString GetXmlValue(TXml* xml, const QString& fileName, const QString& path,
                    const QString& attribute) {
    // The call-local wrapper lives only until the function returns, and xml points into it.
    std::optional<TXml> own;
    if (xml == nullptr) {
        own.emplace(fileName);
        xml = &*own;
    }
    const xml::Element node = xml->xmlRoot.select(path);
    if (node.isNull()) {
        return QString();
    }
    if (attribute.isEmpty()) {
        return node.text();
    }
    if (!node.hasAttribute(attribute)) {
        // The message names the wrapper's own file name, so a fileName argument passed beside a
        // non-null xml never appears in it.
        throw base::Error(QStringLiteral("В элементе \"%1\" файла \"%2\" нет атрибута \"%3\"")
                              .arg(path, xml->fileName, attribute));
    }
    return node.attribute(attribute);
}

bool SetXmlValue(TXml* xml, const QString& fileName, const QString& path, const QVariant& value,
                 const QString& attribute) {
    std::optional<TXml> own;
    if (xml == nullptr) {
        own.emplace(fileName);
        xml = &*own;
    }
    xml::Element node = xml->xmlRoot.select(path);
    if (node.isNull()) {
        return false;
    }
    if (attribute.isEmpty()) {
        node.setText(valueText(value));
    } else {
        node.setAttribute(attribute, valueText(value));
    }
    // A caller's wrapper is left unsaved.
    if (own) {
        own->Save();
    }
    return true;
}
