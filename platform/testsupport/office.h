#pragma once

#include <QString>

namespace testsupport {

// Opens DOCX or XLSX files the way a person's office program would: LibreOffice, headless and
// with a profile of its own, converts each to PDF next to itself (one start for all of them:
// it takes seconds). Returns the PDF files' names in the order given; an empty name, with a
// test failure, for a file that was not converted.
QStringList officeToPdf(const QStringList& files);

// The page count of a PDF file (pdfinfo), -1 when it cannot be read.
int pdfPageCount(const QString& pdf);

}  // namespace testsupport
