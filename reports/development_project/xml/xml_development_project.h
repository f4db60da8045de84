#pragma once

#include <QString>
#include <QtGlobal>

#include "reports/xml_common/xml_tags.h"

class ExportFiles;
class QWidget;
class TdmFDac;

// The forest development project as the agency's XML document 5.2.1 (root
// forestDevelopmentProject), with the files of the attached documents beside it.
//
// The writer reads the project database itself, through the connection module it is given:
// the header row, Pol_DocumentStructure with d_DocumentStruct, Pol_Introduction, Pol_Comments,
// every section table, Partners, Documents and the dictionaries. It does not look at the
// dialog's datasets, so the dialog posts its pending edits and writes the sections'
// Table_Number (the content measure) before it runs the writer: a section whose
// Pol_DocumentStructure row has no Table_Number gets no title and is reported.
//
// The writer shows nothing: what it finds wrong is in findings(), for the caller to show
// (RunDevelopmentProjectXml shows each in an error box owned by dm.ownerWindow()). The document
// is built in dm.xml.
//
// One writer serves one run: CreateXml once, CheckXml at most once.
class TXmlDevelopmentProject {
  public:
    // REQUIRES: dm is connected to the project database and outlives the writer.
    // headerId: the ID of the ForestDevelopmentProject row to write (a missing row writes
    // an empty header, reported as such).
    TXmlDevelopmentProject(TdmFDac& dm, qint64 headerId);
    ~TXmlDevelopmentProject();
    TXmlDevelopmentProject(const TXmlDevelopmentProject&) = delete;
    TXmlDevelopmentProject& operator=(const TXmlDevelopmentProject&) = delete;

    // The name the save dialog proposes for the target: "forestDevelopmentProject_<guid>".
    QString proposedName() const;

    // Creates the target folder (the caller's choice, asked with proposedName) and its "files"
    // subfolder (an existing folder is used as it is), writes the attachment files there and
    // saves the document as "forestDevelopmentProject.xml", replacing a file of that name.
    // False for an empty target (the choice was cancelled): nothing created or found. True:
    // the file was written, with or without errors (see CheckOK, findings). Database errors, a
    // file that cannot be written and a stored date that is not a date are base::Error; the
    // folder then stays as it was: the document and its attachment files take their names
    // together at the end (ExportFiles).
    bool CreateXml(const QString& target);

    // What the writer found wrong, in order (see CheckOK).
    xmlcommon::Findings& findings() { return findings_; }
    // The window the caller owns its boxes by: the connection module's.
    QWidget* owner() const;

    // Validates XmlFile against the schema file: empty text when valid, otherwise
    // "Ошибка XML-файла:", the file, and the reason wrapped after every 55 characters.
    // A schema that cannot be loaded is base::Error.
    QString CheckXml(const QString& xsdName) const;

    // True when CreateXml starts; false after the first missing required value, after every
    // failed INN or OGRN check, a contract without a date, an attachment without a name and an
    // object section holding rows the document has no place for (a state other than existing
    // or projected, no object, or an object of no known kind of infrastructure).
    bool CheckOK = true;
    QString XmlPath;  // the chosen folder, ending with '/'
    QString imgPath;  // XmlPath + "files/"
    QString XmlFile;  // XmlPath + "forestDevelopmentProject.xml", once saved
    QString DocGUID;  // the document's identifier (serviceInfo/guid), made with the writer
    int TabNo = 0;    // sections written so far (their running number)
    // The files of the run's output folder, while CreateXml writes them (not owned).
    ExportFiles* exportFiles = nullptr;

  private:
    TdmFDac& dm_;
    qint64 headerId_;
    xmlcommon::Findings findings_{CheckOK};
};

// The schema of the document, relative to the application folder.
QString DevelopmentProjectXsd();
// The document's namespace: the agency's namespace base + "/xmlns/forestDevelopmentProject/5.2.1".
QString DevelopmentProjectNamespace();

// What the dialog's XML command came to.
enum class DevelopmentProjectXmlResult {
    Cancelled,  // the user cancelled the choice of the folder: nothing was shown
    Written,  // written and valid: "Создание xml-файла успешно завершено." was shown
    WrittenWithErrors,  // written with errors, not valid or not checked: "... выполнено с
                        // ошибками." shown
};

// The XML command of the project dialog, after the dialog has posted its edits and computed
// its sections' content measures: writes the document, validates it against the schema under
// dm.AppPath when no error was found (an invalid file's reasons, or why the schema could not be
// loaded, are shown, captioned "Ошибка"), and shows the final notice ("Информация"), owned by
// owner (null: dm.ownerWindow()). Errors of CreateXml pass to the caller.
DevelopmentProjectXmlResult RunDevelopmentProjectXml(TdmFDac& dm, qint64 headerId,
                                                     QWidget* owner = nullptr);
