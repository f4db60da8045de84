#pragma once

#include <QByteArray>
#include <QString>

#include "reports/xml_common/xml_tags.h"

class ExportFiles;

namespace fgis {
class TXMLDocument;
}

namespace federal305 {

class TdmFederalReport;
class TdmForestFireSecurity;
class TdmForestProtection;

// The writer of one 3.0.5 report document (fire security or forest protection): it reads the
// data module's current header row and its rows, the partner, document and attachment rows of
// the project database, builds the document through the typed binding, writes the attachment
// files (and their signatures) into ImgPath, saves the document to XmlFile and, when nothing
// was found wrong, validates it against the report's schema under the application folder.
// Missing required values (the first only) and identifiers in a wrong format (every one) are
// recorded in findings(), and the schema's verdict in ValidationMessage, for the caller to show
// (the dialog shows them in boxes owned by the connection module's window); the writer shows
// nothing. A document with findings is written but not validated.
//
// One writer per export; it changes nothing in the database. Failures while building (an SQL
// error, a file that cannot be written, a line code or contract date that is no number or date)
// are base::Error: the document is then not saved, and no attachment file of the run takes its
// name either (the folder stays as the earlier export left it).
class TXmlFederalReport305 {
  public:
    QString XmlPath;  // the output folder, ending with '/'
    QString XmlFile;  // the document's full name
    QString ImgPath;  // the folder of the attachment files, ending with '/'
    QString DocGUID;  // written as serviceInfo/guid
    // The files of the output folder while CreateXml writes them (not owned): the document
    // and the attachment files take their names together once all are written.
    // REQUIRES: XmlFile and ImgPath lie below XmlPath.
    ExportFiles* Files = nullptr;

    // True when the document was written without a problem found and passed its schema.
    bool CreateXml();
    // Empty, or "Ошибка XML-файла:" with the reasons when the written document failed its
    // schema (ValidateXml), or why the schema could not be loaded.
    QString ValidationMessage;

    // The value without leading and trailing blanks and control characters; an empty one with
    // rtIsRequired clears CheckOk and tells "Не заполнено поле \"<Content>\"." (Row 0) or
    // "Не указано поле \"<Content>\" в строке: <Row>", by the first-error rule.
    // A value that cannot be filed unchanged (xmlcommon::refusalOf: a stored text of another code
    // page, a character XML does not allow inside it) is a finding naming Content (when given)
    // and Row, and gives empty text.
    QString tag_str(const QString& Content, int Row, const QString& Value, TTagRefTypes TagType);
    // A value filed as it is (not trimmed), or empty text where it cannot be filed unchanged: a
    // finding naming Content and the row in writing.
    QString filed(const QString& Content, const QString& Value);
    // The tag routines; their row in writing (TagWriter::RowInWriting) names a refused value of
    // a report row, also one the binding refuses by its element.
    xmlcommon::TagWriter& tags() { return tags_; }

    // True while CreateXml has found nothing wrong.
    bool CheckOk = true;
    // What CreateXml found wrong, in order (the first missing value, every failed check).
    xmlcommon::Findings& findings() { return findings_; }

    // The schema the document is validated against, under the application folder.
    QString SchemaFile() const;

  protected:
    explicit TXmlFederalReport305(TdmFederalReport* module) : module_(module) {}
    // Builds the report's document through its own binding and saves it to XmlFile
    // (SaveDocument).
    virtual void WriteDocument(bool& CheckOk) = 0;
    // Writes the document's text as XmlFile, with the attachment files of the run.
    void SaveDocument(const QByteArray& text);
    // Makes the writer's tag routines decide on every value the document's elements do not take
    // as it is (the binding's TextNotTaken): nothing is filed changed.
    void TakeTextsAsTheyAre(fgis::TXMLDocument& document);
    TdmFederalReport* module_;

  private:
    xmlcommon::Findings findings_{CheckOk};
    xmlcommon::TagWriter tags_{findings_, QString(), xmlcommon::PlaceForm::Row};

  public:
    virtual ~TXmlFederalReport305() = default;
};

class TXmlForestFireSecurity_v3_0_5 : public TXmlFederalReport305 {
  public:
    explicit TXmlForestFireSecurity_v3_0_5(TdmForestFireSecurity* dm_p);
    TdmForestFireSecurity* dmFfs;

  protected:
    void WriteDocument(bool& CheckOk) override;
};

class TXmlForestProtection_v3_0_5 : public TXmlFederalReport305 {
  public:
    explicit TXmlForestProtection_v3_0_5(TdmForestProtection* dm_p);
    TdmForestProtection* dmFpt;

  protected:
    void WriteDocument(bool& CheckOk) override;
};

}  // namespace federal305
