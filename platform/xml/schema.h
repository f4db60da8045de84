#pragma once

#include <QString>
#include <QStringList>

namespace xml {

// Validates an XML file against an XSD 1.0 schema file and gives the reasons of every
// validation error, in document order; an empty list means the file is valid.
//
// The schema's imports, includes and redefines are read from files only, resolved relative to
// the file that names them, with '\' read as '/' (the agency's schema sets are written on
// Windows: schemaLocation="..\..\commonTypes\cTypes\4.1\cTypes.xsd"). Nothing is fetched from
// the network. A schema that cannot be loaded or compiled (a missing file, an import that
// cannot be found, a malformed schema), or an instance that cannot be read or parsed, is
// base::Error with the reason: never "valid".
QStringList validate(const QString& xmlFile, const QString& xsdFile);

}  // namespace xml
