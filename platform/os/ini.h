#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace os {

// An INI file read the way the desktop reads one: "[section]" lines open a section, "key=value"
// lines give values; section and key names match without regard to case; names and values are
// trimmed and a value wrapped in one pair of matching quotes loses them; lines starting with
// ';' are comments; lines without '=' are passed over. When a name occurs twice, the first one
// counts. The text is read as the desktop reads it: UTF-16 by its byte-order mark, UTF-8 when
// it is valid UTF-8 (with or without a byte-order mark), else the Windows Russian code page
// (CP1251).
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

    // The file holds lines other than blanks and comments, yet not one section could be read
    // from it (not a text of the encodings above, or no "[section]" line at all).
    bool nothingRead() const { return hasContent_ && sections_.isEmpty(); }

  private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> values;
    };
    const Section* find(const QString& section) const;

    QList<Section> sections_;
    bool hasContent_ = false;
};

}  // namespace os
