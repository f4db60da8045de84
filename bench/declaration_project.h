#pragma once

#include <QString>

// A project of the template with a forest declaration, its header and `objects` forest
// objects, for the declaration's benchmarks. Each object has one forest layer row, 20 appendix
// rows (four of each kind 1 to 4, two of each scheme kind) and `points` measured points (two on
// its tie line, the rest on its contour); ten documents carry files. Exits the program when
// SQLite refuses a statement.
void generateDeclarationProject(const QString& file, int objects, int points = 10);

// The project file "forestry.db" in folder (ending with '/'): a writable copy of the delivered
// template with the declaration above. Exits the program when there is no template.
QString makeDeclarationProject(const QString& folder, int objects, int points = 10);
