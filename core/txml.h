#pragma once

#include <QString>
#include <QVariant>

#include "platform/xml/document.h"

// The small XML wrapper the settings file is read and written through. Single owner.
// Creating it on a file that is missing or not well-formed gives an empty document: nothing
// can be selected or set, and nothing is saved. A file that is there but cannot be read is
// base::Error naming it (see xml::Document::loadOrEmpty). The wrapper shows nothing: what else
// fails (running out of memory) is an exception, and a save that fails is base::Error, both for the
// window that called to show.
class TXml {
  public:
    explicit TXml(const QString& fn);

    xml::Document xmlRoot;
    QString fileName;

    bool loaded() const { return !xmlRoot.isEmpty(); }

    // Saves the document under its file name, atomically; an empty document writes nothing.
    void Save() const;

    // "\n" (backslash, n) sequences and carriage returns converted both ways.
    static QString XmlToStr(const QString& s);
    static QString StrToXml(const QString& s);
};

// The text of the first element on the path, or of its attribute when one is named. Empty
// text when no element matches; an attribute the element lacks is base::Error.
// With xml null, a wrapper is made on the file for this call.
QString GetXmlValue(TXml* xml, const QString& fileName, const QString& path,
                    const QString& attribute = QString());

// Sets the text of the first element on the path, or its attribute; false when no element
// matches. With xml null, a wrapper is made on the file and saved afterwards when it changed.
bool SetXmlValue(TXml* xml, const QString& fileName, const QString& path, const QVariant& value,
                 const QString& attribute = QString());
