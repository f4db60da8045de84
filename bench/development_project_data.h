#pragma once

#include <QString>

// A development project of the template for the project's benchmarks: the objects part's
// section gets `rows` object rows (existing and projected objects of both kinds, drawn in turn
// from the shipped objects dictionary with its names used twice); every other section table,
// the forest-use object sections among them, gets rows / 100 rows with dictionary keys, so that
// each kind of section is written and printed as well. Every section counts as one with
// content. Exits the program when SQLite refuses a statement.
void generateDevelopmentProject(const QString& file, int rows);
