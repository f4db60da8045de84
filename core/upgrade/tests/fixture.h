#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Databases for the upgrade tests: a template with a few dictionary rows of the tests' own, and
// a project database of an older version built from it.

namespace upgradetest {

// Runs SQL text on a database file with the bare C API (the file is created when missing).
void exec(const QString& file, const QString& sql);
// The rows of a statement, NULL as a null QVariant.
std::vector<QVariantList> rows(const QString& file, const QString& sql);
QVariant scalar(const QString& file, const QString& sql);

// Copies the template the build delivers into `folder` (which ends with '/') and adds the
// dictionary rows the legacy values of the old project refer to. Returns the template's file.
QString makeTemplate(const QString& folder);

// The rows of the old project that carry legacy values, by table (as the copy list spells it):
// the conversions change them, so they are checked one by one instead of column by column.
struct LegacyRows {
    QMap<QString, QSet<qint64>> ids;
};

// An old project database (version "0.48") at `file`, made from the template's tables: every
// table of the copy list with rows whose identifiers have gaps (2, 3, 17, 40), blobs in the
// documents, a few tables of older layouts (Partners and Documents without the current columns,
// the old Pol_DocumentStructure), two tables spelled in other letter case and rows with legacy
// codes. rowsPerTable adds that many further generic rows to each table (for larger fixtures).
LegacyRows makeOldProject(const QString& templateFile, const QString& file,
                          int extraRowsPerTable = 0);

// Every row of every table of the copy list in `original` is in `project` under its ID, and,
// except the legacy rows and the section tree that is rebuilt, holds the same values in every
// column both tables have.
::testing::AssertionResult holdsEveryRow(const QString& original, const QString& project,
                                         const LegacyRows& legacy);

// The total of rows over the copy list's tables.
qint64 totalRows(const QString& file);

// The names in a folder, sorted (without "." and "..").
QStringList filesIn(const QString& folder);

}  // namespace upgradetest
