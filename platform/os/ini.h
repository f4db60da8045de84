#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace os {

// An INI file read the way the desktop reads one: "[section]" lines open a section, "key=value"
// lines give values; section and key names match without regard to case; names and values are
// trimmed and a value wrapped in one pair of matching quotes loses them; lines starting with
// ';' are comments; lines without '=' are passed over. When a name occurs twice, the first one
// counts. The text is in the system code page (UTF-8 when it starts with a byte-order mark).
//
// A missing or unreadable file reads as a file without sections.
class IniFile {
  public:
    explicit IniFile(const QString& fileName);

    // The section names in file order, each once.
    QStringList sections() const;

    // The value of key in section, or defaultValue when either is missing.
    QString readString(const QString& section, const QString& key,
                       const QString& defaultValue = QString()) const;

  private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    const Section* find(const QString& section) const;

    QList<Section> sections_;
};

}  // namespace os
