#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/template.h"

namespace report {

// Template files: our own XML form of a Report, read with Qt. Nothing in a file runs code;
// callbacks are attached by the owner after loading (Report::findBand, beforeBandPrint).
// Lengths in millimetres ('.' as the decimal separator), booleans "1"/"0" or "true"/"false".
//
// <report name="..." font="DejaVu Sans" size="8">          font and size: defaults of <text>
//   <variable name="UsageType">value</variable>
//   <page name="..." width="210" height="297" orientation="portrait|landscape"
//         margin-left="10" margin-top="10" margin-right="10" margin-bottom="10">
//     <title> <page-header> <page-footer> <summary>         bands, see below
//     <data dataset="frQ" repeat-header="0" new-page="0" blank-row="0">
//       <filter field="ObjID" equals="[frQObj.ObjID]"/>
//       <header> <band> <footer>                             bands of the data band
//       <group fields="A;B" condition="[frQ.A]"> <header> <footer> </group>
//       <data ...> a detail data band, printed after each row </data>
//     </data>
//   </page>
// </report>
// A band: <band name="..." height="5" visible="1"> with <text> cells:
//   <text name="..." left="0" top="0" width="20" height="5" font="..." size="8" bold="0"
//         italic="0" underline="0" align="left|center|right" valign="top|center|bottom"
//         frame="all|none|left top right bottom" frame-width="0.2" format="0.00" wrap="1"
//         stretch="0" merge="0">text with [dataset.Field] references</text>
// Unknown elements and attributes are errors, so that a misspelt setting is never lost.

enum class MissingFile {
    Error,  // a missing file is base::Error
    Empty,  // a missing file gives an empty report (no pages), which prepares no pages
};

// Reads a template file. A file that cannot be read or is not a valid template is
// base::Error; a missing file is as the policy says. A report without a name is named
// after the file.
Report loadTemplate(const QString& fileName, MissingFile missing = MissingFile::Error);
Report parseTemplate(const QByteArray& xml, const QString& sourceName);

// Writes the template (callbacks are not part of it), replacing the file atomically.
QByteArray templateXml(const Report& report);
void saveTemplate(const Report& report, const QString& fileName);

}  // namespace report
