#pragma once

// A project made from the seed template, in a folder that is both the application folder (with
// the staged schemas and dictionary database beside it) and the project folder.

#include "core/testing/project_fixture.h"

namespace usagetest {

inline const QString kAppDir = forestrytest::appDir();

class Project : public forestrytest::Project {
  public:
    explicit Project(const char* rows = "") : forestrytest::Project(QString::fromUtf8(rows)) {}
};

}  // namespace usagetest
